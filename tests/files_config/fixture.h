// The mode started in the stand-in host, with a scratch folder and helpers
// to build and inspect module-data records.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include "host/arg.h"
#include "host/data_format.h"
#include "host/object_record.h"
#include "hostsim/sim_config.h"
#include "hostsim/sim_host.h"
#include "mode/host.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"

// SetUp runs before each test and TearDown after it, so every test starts from a reset host and an
// empty folder. A derived fixture that overrides SetUp calls this one first, because the mode is
// not started and dir is empty until then.
class ModeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host.Reset();
        ASSERT_TRUE(host.StartMode(&InitMode));
        char tmpl[] = "/tmp/filemode_cfg_XXXXXX";
        // mkdtemp writes the chosen name over the six X characters, so tmpl has to be a writable
        // array and not a pointer to a literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        host.ShutdownMode();
        host.Close();
        std::string cmd = "rm -rf '" + dir + "'";
        [[maybe_unused]] int rc = std::system(cmd.c_str());
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    static void WriteFile(const std::string& path, const std::string& text) {
        // The temporary stream closes the file at the end of the statement, so a reader can open
        // it at once.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // An object record in the scene (settings are read only while it holds one).
    ObjectRecord* AddSceneObject(const char* name) {
        auto* o = static_cast<ObjectRecord*>(host.Alloc(1, sizeof(ObjectRecord)));
        o->Tag = TAG_OBJECT_RECORD;
        o->Name = HostStrDup(name);
        o->Next = static_cast<ObjectRecord*>(host.iface->ObjectRoot.Next);
        // New objects go to the head of the list, so the one added last is met first.
        host.iface->ObjectRoot.Next = o;
        return o;
    }

    static DataFormat* NewRecord() {
        auto* r = static_cast<DataFormat*>(HostAllocBlock(1, sizeof(DataFormat)));
        r->Tag = TAG_DATA_FORMAT;
        return r;
    }
    static FormatEntryList* FindList(DataFormat* r, const char* name) {
        for (FormatEntryList* l = r ? r->Lists : nullptr; l; l = l->Next)
            if (l->Name && std::strcmp(l->Name, name) == 0) return l;
        return nullptr;
    }
    template <class T> static T Value(const Arg& a, int i = 0) {
        T v;
        std::memcpy(&v, a.Value + i * sizeof(T), sizeof(T));
        return v;
    }
    // T comes from the argument: 0.25f stores 4 bytes and 0.25 stores 8, so the literal's type
    // must fit the entry's type code.
    template <class T> static void SetValue(Arg& a, T v, int i = 0) { std::memcpy(a.Value + i * sizeof(T), &v, sizeof(T)); }

    sim::Host& host = sim::Host::Get();
    std::string dir;
};
