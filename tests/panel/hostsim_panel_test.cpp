// hostsim end to end: the panel, menu, control and item commands, their
// output forms and refusals.
#include <gtest/gtest.h>
#include <string>
#include "hostsim_run.h"

namespace {

class HostsimPanel : public ::testing::Test {
protected:
    HostsimScratch scratch;
    // Options go to the start of hostsim, the session is its command lines, and the result carries
    // the exit status and the printed text.
    HostsimRun Run(const std::string& options, const std::string& session) { return scratch.Session(options, session); }
};

TEST_F(HostsimPanel, ControlsByCaptionAndTheirRefusals) {
    // A refusal gives status 1. An unknown control or panel is also named in the output, while a
    // control of the wrong kind or a value out of range prints nothing there. Paths has three
    // Delete buttons, so #4 does not exist. The last entry runs two lines, the second reading back
    // what the first switched.
    const struct {
        const char* line;
        int status;
        const char* printed;
    } cases[] = {
        {"press Nothing", 1, "press: no such control Nothing\n"},
        {"press \"Paths/Delete#4\"", 1, "press: no such control Paths/Delete#4\n"},
        {"press Number", 1, ""},
        {"type Number many", 1, ""},
        {"type Add 3", 1, ""},
        {"pick File 35", 1, ""},
        {"pick Number 0", 1, ""},
        {"toggle Add", 1, ""},
        {"items Add", 1, ""},
        {"resize -3", 1, ""},
        {"panel \"No Such\"", 1, "panel: no open panel No Such\n"},
        {"panel create", 0, "panel: created\n"},
        {"toggle \"Exact Match\"\noption ExactMatch", 0, "ExactMatch = 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // One session per case, so the status and the output belong to that case alone.
        HostsimRun run = Run("", std::string(c.line) + "\n");
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.printed);
    }
}

TEST_F(HostsimPanel, WithoutTheControlPortThereIsNoPanel) {
    // A panel that cannot be built does not fail the session: the status stays 0. No answer is
    // queued, so both boxes are taken as no.
    HostsimRun run = Run("--without qyPortGet", "panel\npanel create\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "box [Tarnex:InterfaceCreate] Can't find Control port\nanswer: none queued, taken as no\n"
              "box [Tarnex:InterfaceCreate] Can't find Control port\nanswer: none queued, taken as no\n"
              "panel: not created\n");
}

TEST_F(HostsimPanel, NumberedNullsRenameSelectionAndItem) {
    // After Add the first new null is current while the selection is still empty. Select then
    // matches the three by the start of their names, yet typing a name changes just the current
    // one: Null_01 becomes Lamp and Null_03 keeps its name.
    HostsimRun run = Run("", "add null Box\ncurrent Box\ntype Number 3\npress Add\nselection\n"
                             "type Select Null_0\nselection\ntype Name Lamp\nitem Lamp\nitem Null_03\n"
                             "recent add /scenes/a.qys\nrecent\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "added Box\ncurrent Box\n"
              "selected: (none)\n"
              "selected: Null_01 Null_02 Null_03\n"
              "Lamp (null) pos=0,0,0 draw=- master=- flags=0x0 path=-\n"
              "Null_03 (null) pos=0,0,0 draw=- master=- flags=0x0 path=-\n"
              "1. /scenes/a.qys | 1. /scenes/a.qys\n"
              "2. empty | 2. empty\n3. empty | 3. empty\n4. empty | 4. empty\n5. empty | 5. empty\n"
              "6. empty | 6. empty\n7. empty | 7. empty\n8. empty | 8. empty\n");
}

}  // namespace
