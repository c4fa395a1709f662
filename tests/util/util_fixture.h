// A stand-in host with the mode's host names bound, without starting the
// mode: enough for the utilities, which need only allocation and a few
// host names.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "hostsim/sim_host.h"
#include "mode/host.h"
#include "mode/host_binding.h"

struct BoxShown {
    std::string caption;
    int64_t style;
    std::string text;
};

class UtilHost : public ::testing::Test {
protected:
    static inline std::vector<BoxShown> boxes;
    static inline int64_t nextAnswer = 1;
    static inline int32_t interfaceActive = 1;

    static int64_t FakeMessageSend(int64_t, const char* caption, int64_t style, const char* text, int64_t) {
        boxes.push_back({caption ? caption : "(null)", style, text ? text : "(null)"});
        return nextAnswer;
    }

    sim::Host& host = sim::Host::Get();

    void SetUp() override {
        host.Reset();
        boxes.clear();
        nextAnswer = 1;
        interfaceActive = 1;
        host.AddFunction("qyMessageSend", &FakeMessageSend);
        host.AddSymbol("iInterface_Active", &interfaceActive);
        Bind();
    }
    void Bind() {
        gHost = host.iface;
        BindNameTable(kHostNames, false);
        BindNameTable(kPlatformNames, true);
        BindNameTable(kSceneOpNames, false);
    }
    void TearDown() override { gHost = nullptr; }
};
