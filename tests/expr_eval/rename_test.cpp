// Name runs and text rewriting.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "expr/rename.h"
#include "hostsim/sim_host.h"
#include "mode/host.h"

namespace {

// A rename entry as the list functions read it through a void pointer: the old name first, the new
// name second. Changing the order of the fields would swap the names.
struct Pair {
    const char* OldName;
    const char* NewName;
};

class RenameText : public ::testing::Test {
protected:
    // Runs the rename code without the rest of the mode. The reset brings the live block count to
    // zero, which Rewrite relies on, and gHost must be set first because name runs are allocated
    // through it.
    void SetUp() override {
        sim::Host::Get().Reset();
        gHost = sim::Host::Get().iface;
    }
    void TearDown() override { gHost = nullptr; }

    // Rewrites through the published list functions, as a plug-in would.
    std::string Rewrite(const std::string& text, Pair pair, bool bracket) {
        NameRun* list = nullptr;
        // Both start at -1, so the checks would notice if the list function did not set the count.
        int32_t pos = -1, count = -1;
        int32_t found = bracket ? CreateBracketTokenList(text.c_str(), &list, &pos, (int32_t)text.size(), &count)
                                : CreateTokenList(text.c_str(), &list, &pos, (int32_t)text.size(), &count);
        EXPECT_EQ(found, count > 0 ? 1 : 0);
        void* table[1] = {&pair};
        char out[kRenameBufferSize];
        // Filled with 'x' so that a result without its closing zero, or a buffer that was never
        // written, shows up as wrong text.
        std::memset(out, 'x', sizeof out);
        ReplaceTokens(text.c_str(), list, table, 1, out);
        DestroyTokenList(&list);
        // Destroying the list also clears the caller's pointer, so no freed run can be reached
        // through it.
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(sim::Host::Get().LiveBlocks(), 0u);
        return out[0] ? std::string(out) : text;  // an empty buffer leaves the text
    }
};

TEST_F(RenameText, ItemAndVariableRenames) {
    struct Case {
        const char* text;
        Pair pair;
        // True renames an item, false a variable. The name inside a bracket before the colon
        // belongs to items, while the part after '@' can hold variables: renaming speed changes
        // "[Box:xpos@speed]" but not "[speed:xpos]".
        bool bracket;
        // Only whole names match: "speedy" and "x2" stay, and "Box.t" is one name, different from
        // "Box". Words inside quotes are rewritten as well, so "a b" becomes "q b".
        const char* expected;
    } cases[] = {
        {"[Box:xpos] + f(Box)", {"Box", "Crate"}, true, "[Crate:xpos] + f(Crate)"},
        {"[Box:chan[1]@t]", {"Box", "Crate"}, true, "[Crate:chan[1]@t]"},
        {"Box.t + Box", {"Box", "Crate"}, true, "Box.t + Crate"},
        {"[Box:xpos@Box]", {"Box", "Crate"}, true, "[Crate:xpos@Crate]"},
        {"v[1] + Box", {"Box", "Crate"}, true, "v[1] + Crate"},
        {"speed * 2", {"speed", "rate"}, false, "rate * 2"},
        {"speedy * 2", {"speed", "rate"}, false, "speedy * 2"},
        {"[speed:xpos] + speed", {"speed", "rate"}, false, "[speed:xpos] + rate"},
        {"[Box:xpos@speed]", {"speed", "rate"}, false, "[Box:xpos@rate]"},
        {"2 * 3", {"x", "y"}, false, "2 * 3"},
        {"x+x2+box+x", {"x", "y"}, false, "y+x2+box+y"},
        // Number text is not a name, as the tokenizer reads it.
        {"1e5 + e5 + 2.5E-3", {"e5", "k"}, false, "1e5 + k + 2.5E-3"},
        {"\"a b\" + a", {"a", "q"}, false, "\"q b\" + q"},
        {"   a   ", {"a", "bb"}, false, "   bb   "},
    };
    for (const Case& c : cases) EXPECT_EQ(Rewrite(c.text, c.pair, c.bracket), c.expected) << c.text;
}

TEST_F(RenameText, RunsAndLimits) {
    NameRun* list = nullptr;
    int32_t pos = 0, count = 0;
    const char* text = "ab + [It:x] + c.d";
    EXPECT_EQ(CreateTokenList(text, &list, &pos, (int32_t)std::strlen(text), &count), 1);
    // Only "ab" and "c.d" count as variable names, because the contents of the bracket are
    // skipped. "c.d" starts at offset 14, after "ab + " (5), "[It:x]" (6) and " + " (3).
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list->Start, 0);
    EXPECT_EQ(list->Length, 2);
    EXPECT_EQ(list->Next->Start, 14);
    EXPECT_EQ(list->Next->Length, 3);
    DestroyTokenList(&list);

    // A name over 255 characters or a result over 4,095 leaves the text.
    std::string longName(256, 'n');
    EXPECT_EQ(Rewrite(longName + " + a", {"a", "b"}, false), longName + " + a");
    // 4,001 characters with one name at the front. A new name of 200 characters makes the result
    // 4,200, over the limit, although text and name are each acceptable alone.
    std::string big = "a" + std::string(4000, ' ');
    // The temporary string of z's lives until the end of the full expression, so the pointer in
    // the pair is valid for the whole call.
    EXPECT_EQ(Rewrite(big, {"a", std::string(200, 'z').c_str()}, false), big);
    EXPECT_EQ(CreateTokenList("2 * 3", &list, &pos, 5, &count), 0);
    EXPECT_EQ(list, nullptr);
    // Starts non-empty to prove that a call with nothing to replace empties the buffer, the sign
    // to keep the old text.
    char out[kRenameBufferSize] = "junk";
    EXPECT_EQ(ReplaceTokens("2 * 3", nullptr, nullptr, 0, out), 0);
    EXPECT_EQ(out[0], 0);
}

TEST(RenameNames, IncrementNameNumber) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"Light", "Light1"},     {"Light1", "Light2"},     {"Light09", "Light10"},
                 {"Light009", "Light010"}, {"Light99", "Light100"}, {"123", "123001"},
                 {"x_05", "x_06"},         {"b2", "b3"},             {"a", "a1"}};
    // The digits at the end count up and keep their width: "Light009" gives "Light010", and
    // "Light99" grows to "Light100". A name without a number gets "1", and one made only of digits
    // gets "001" added.
    for (auto& c : cases) EXPECT_EQ(IncrementNameNumber(c.in), c.out) << c.in;
}

TEST(RenameNames, FindRenameComparesUnsignedBytes) {
    Pair a{"A", "1"}, b{"b", "2"}, hi{"\xc3\xa9", "3"};
    // Sorted by unsigned byte: 0x41, 0x62, 0xC3. With signed characters 0xC3 would be -61 and
    // belong before "A", so the order would no longer fit the comparison.
    void* table[] = {&a, &b, &hi};
    std::string_view out;
    EXPECT_EQ(FindRename("\xc3\xa9", &out, table, 3), 1);
    EXPECT_EQ(out, "3");
    EXPECT_EQ(FindRename("c", &out, table, 3), 0);
    // A name that is not in the table comes back as itself, so the caller can use the output
    // either way.
    EXPECT_EQ(out, "c");
}

}  // namespace
