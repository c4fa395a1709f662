// The mode started in the stand-in host with its side panel built, plus
// helpers to work the panel's controls by slot and to make scene items.
#pragma once
#include <string>
#include <vector>
#include "hostsim/sim_panels.h"
#include "loading/fixture.h"
#include "mode/host_calls.h"
#include "ui/panel.h"

class PanelTest : public LoadingTest {
protected:
    void* Slot(int32_t slot) const { return PanelControl(slot); }
    int64_t Value(int32_t slot) const { return ControlValue(Slot(slot)); }
    std::string FieldText(int32_t slot) const {
        char text[1024];
        ControlGetText(Slot(slot), text, sizeof text);
        return text;
    }

    // The item names in hierarchy order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const std::string& line : Tree()) names.push_back(line.substr(line.find_first_not_of(' '), line.find(" (") -
                                                                                line.find_first_not_of(' ')));
        return names;
    }

    // The output printed by a command line since the last call.
    std::vector<std::string> Output(const std::string& line, int64_t expected = 0) {
        host.output.clear();
        EXPECT_EQ(Run(line), expected) << line;
        return host.output;
    }
    // Answers queued as hostsim's `answer` takes them.
    void Answer(const std::string& words) { ASSERT_EQ(Run("answer " + words), 0); }
};
