// What shutdown releases besides the start-up tables: the expression
// variables, the alternate directories and the File popup.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "host/variable.h"
#include "hostsim/sim_host.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"

namespace {

std::vector<int64_t> gDeleteCalls;
int64_t RecordingDeleteAllVariables(int64_t flag) {
    gDeleteCalls.push_back(flag);
    return 1;
}

char* HostText(sim::Host& host, const char* text) {
    auto* copy = static_cast<char*>(host.Alloc(1, std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

}  // namespace

TEST(Shutdown, ReleasesTheVariablesAskingTheHostOnlyWithItsInterface) {
    sim::Host& host = sim::Host::Get();
    const struct {
        bool interfaceActive, hostDeletes;
        size_t deleteCalls;
    } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.interfaceActive) + " " + std::to_string(c.hostDeletes));
        host.Reset();
        gDeleteCalls.clear();
        if (c.hostDeletes)
            host.AddFunction("DeleteAllVariables", &RecordingDeleteAllVariables);
        else
            host.RemoveSymbol("DeleteAllVariables");
        ASSERT_TRUE(host.StartMode(InitMode));
        Variable root{};
        host.iface->VariableRoot = &root;
        // The sorted table is the mode's to free: its array, then the record.
        auto* sorted = static_cast<VariableList*>(host.Alloc(1, sizeof(VariableList)));
        sorted->Items = static_cast<Variable**>(host.Alloc(2, sizeof(Variable*)));
        sorted->Count = 1;
        sorted->Items[0] = &root;
        host.iface->SortedVariables = sorted;
        host.Int("iInterface_Active") = c.interfaceActive ? 1 : 0;
        host.ShutdownMode();
        EXPECT_EQ(gDeleteCalls.size(), c.deleteCalls);
        if (!gDeleteCalls.empty()) {
            EXPECT_EQ(gDeleteCalls[0], 1);
        }
        EXPECT_EQ(host.iface->VariableRoot, nullptr);
        EXPECT_EQ(host.iface->SortedVariables, nullptr);
        host.Close();
        EXPECT_EQ(host.LiveBlocks(), 0u);
    }
}

TEST(Shutdown, FreesAlternateDirectoriesAndThePopupWithItsOwnedLabels) {
    sim::Host& host = sim::Host::Get();
    static const char kFixedLabel[] = "Load";
    // Entry kinds per slot; -1: no entries array at all (the labels array
    // was made, the entries array was not).
    const std::vector<std::vector<int>> popups = {{1, 2, 0, 2, 3}, {}, {-1}};
    for (const auto& kinds : popups) {
        SCOPED_TRACE(kinds.size());
        host.Reset();
        ASSERT_TRUE(host.StartMode(InitMode));
        ModeGlobals* g = fglob;
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->AlternateDirs, nullptr);
        g->AlternateDirs[0] = HostText(host, "/alt/one");
        g->AlternateDirs[2] = HostText(host, "/alt/three");  // slot 1 left empty
        g->AlternateDirCount = 3;

        FreeFilePopupEntries();  // the popup the panel built gives way to the test's own
        g->PopupLabels = static_cast<char**>(host.Alloc(POPUP_SLOTS, sizeof(char*)));
        if (kinds != std::vector<int>{-1}) {
            g->PopupEntries = static_cast<PopupEntry**>(host.Alloc(POPUP_SLOTS, sizeof(PopupEntry*)));
            for (size_t i = 0; i < kinds.size(); ++i) {
                // An entry begins with its u32 kind.
                auto* entry = static_cast<uint32_t*>(host.Alloc(1, 24));
                *entry = static_cast<uint32_t>(kinds[i]);
                g->PopupEntries[i] = reinterpret_cast<PopupEntry*>(entry);
                g->PopupLabels[i] = kinds[i] == 2 ? HostText(host, "Server") : const_cast<char*>(kFixedLabel);
            }
        }
        host.ShutdownMode();  // a fixed label freed by mistake aborts here
        host.Close();
        EXPECT_EQ(host.LiveBlocks(), 0u);
    }
}
