// Expression upkeep: texts that follow renames, merged variables with unique
// names, and the expression links of loaded items.
#include "eval_fixture.h"
#include "expr/upkeep.h"
#include "host/expression_link.h"
#include "host/object_record.h"

namespace {

class Upkeep : public EvalTest {
protected:
    // Builds a sibling list in the given order. A null text leaves Expression null, which is how a
    // variable without an expression looks to the upkeep code.
    Variable* Chain(std::initializer_list<std::pair<const char*, const char*>> vars) {
        Variable* first = nullptr;
        // Points at the pointer to fill next, first the head and then each Next field, so the
        // first variable needs no special case.
        Variable** link = &first;
        for (auto [name, text] : vars) {
            Variable* v = NewVariable(name);
            // The text is copied into a host block, because upkeep code replaces expression texts
            // and a literal could not be freed.
            if (text) v->Expression = HostStrDup(text);
            *link = v;
            link = &v->Next;
        }
        return first;
    }
    static std::string Text(const Variable* v) { return v->Expression ? v->Expression : "(none)"; }
};

TEST_F(Upkeep, RenamesRewriteExpressionTexts) {
    Variable* first = Chain({{"v1", "[Box:xpos] + f(Box)"}, {"v2", "Box.t * speed"}, {"v3", nullptr}});
    Variable* child = Chain({{"c", "[Box:chan[1]@t] + speedy"}});
    // The child checks that the rewrite goes down the tree as well as along the Next chain.
    first->FirstChild = child;
    const char* oldName = "Box";
    const char* newName = "Crate";
    const char* pair[2] = {oldName, newName};
    // The entry is only two pointers long, so an item rename may read no field beyond the old and
    // new names through it.
    RenameEntry* pairs[1] = {reinterpret_cast<RenameEntry*>(pair)};
    EXPECT_EQ(ReplaceObjectVariableNames(first, 1, pairs, 0), 1);
    EXPECT_EQ(Text(first), "[Crate:xpos] + f(Crate)");
    // "Box.t" is a single name, so renaming the item Box leaves it alone.
    EXPECT_EQ(Text(first->Next), "Box.t * speed");
    EXPECT_EQ(Text(first->Next->Next), "(none)");
    EXPECT_EQ(Text(child), "[Crate:chan[1]@t] + speedy");

    RenameEntry entry{HostStrDup("speed"), HostStrDup("rate"), nullptr, 0, 0};
    RenameEntry* entries[1] = {&entry};
    EXPECT_EQ(ReplaceVariableNames(first, 1, entries), 1);
    // The same text now follows a variable rename, while "speedy" in the child stays because only
    // whole names match.
    EXPECT_EQ(Text(first->Next), "Box.t * rate");
    EXPECT_EQ(Text(child), "[Crate:chan[1]@t] + speedy");
    HostFreeBlock(entry.OldName);
    HostFreeBlock(entry.NewName);
    first->FirstChild = nullptr;
}

TEST_F(Upkeep, MergedVariablesGetUniqueNames) {
    Variable* existing = Chain({{"a", nullptr}, {"b2", nullptr}});
    // 'a' and 'b2' collide with existing variables and 'Light' with an item, while 'b' is free.
    // The texts refer to each other, so every new name must reach the other merged texts too.
    Variable* merged = Chain({{"a", "b2 + a"}, {"b2", "a * 2"}, {"b", "b + b2"}, {"Light", "Light"}});
    Variable* twin = Chain({{"q", "q"}});  // a child of the merged 'b'
    merged->Next->Next->FirstChild = twin;
    Variable* twin2 = Chain({{"q", "1"}});
    twin->Next = twin2;
    // The master name list: an item named Light (and Light1 too).
    NameListEntry light{HostStrDup("Light"), nullptr, nullptr, 0, 1, nullptr, 0, 0};
    NameListEntry light1{HostStrDup("Light1"), nullptr, nullptr, 1, 1, nullptr, 0, 0};
    NameListEntry* master[2] = {&light, &light1};
    // The merged tree holds six variables: four in the chain and two named q below 'b'.
    ASSERT_EQ(AdjustVariableNames(existing, merged, 6, 2, master), 1);
    Variable* m = merged;
    EXPECT_STREQ(m->Name, "a1");
    // Both renames land in one text: b2 became b3 and a became a1, so "b2 + a" turns into "b3 +
    // a1".
    EXPECT_EQ(Text(m), "b3 + a1");
    EXPECT_STREQ(m->Next->Name, "b3");
    EXPECT_EQ(Text(m->Next), "a1 * 2");
    EXPECT_STREQ(m->Next->Next->Name, "b");
    EXPECT_EQ(Text(m->Next->Next), "b + b3");
    // Light1 is taken by the master list too, so the number goes on to 2.
    EXPECT_STREQ(m->Next->Next->Next->Name, "Light2");
    // Names no one else uses stay, even when two merged variables share one.
    EXPECT_STREQ(twin->Name, "q");
    EXPECT_STREQ(twin2->Name, "q");
    // Only the merged side gives way; variables that were there before keep their names.
    EXPECT_STREQ(existing->Name, "a");
    EXPECT_STREQ(existing->Next->Name, "b2");
    merged->Next->Next->FirstChild = nullptr;
    HostFreeBlock(light.Name);
    HostFreeBlock(light1.Name);
}

TEST_F(Upkeep, ExpressionLinksArePointedOnceAndChecked) {
    auto* owner = static_cast<ObjectRecord*>(HostAllocBlock(1, sizeof(ObjectRecord)));
    auto* target = static_cast<ObjectRecord*>(HostAllocBlock(1, sizeof(ObjectRecord)));
    ExpressionSlot slots[2] = {};
    // The target offers two slots, 0 and 1, so a link that asks for slot 2 is the first one out of
    // range.
    SetItemExpressionData(target, {nullptr, slots, 2, 0});
    HierarchyListEntry table[2] = {{0, 0, owner}, {1, 0, target}};
    // Builds what a file load leaves on a link: word 4 is the slot number, and words 10 and 11 are
    // the values expected in the slot afterwards.
    auto loaded = [](uint32_t slot) {
        auto* d = static_cast<LoadedSlotDescription*>(HostAllocBlock(1, sizeof(LoadedSlotDescription)));
        d->Words[4] = slot;
        d->Words[10] = 7;
        d->Words[11] = 9;
        return d;
    };
    // Good link; index out of range; unknown table kind; slot beyond the count; no target.
    ExpressionLink links[5] = {
        {&links[1], 0, {}, loaded(1), reinterpret_cast<void*>(uint64_t(1)), nullptr},
        {&links[2], 0, {}, loaded(0), reinterpret_cast<void*>(uint64_t(2)), nullptr},
        {&links[3], 5, {}, loaded(0), reinterpret_cast<void*>(uint64_t(1)), nullptr},
        {&links[4], 0, {}, loaded(2), reinterpret_cast<void*>(uint64_t(1)), nullptr},
        {nullptr, 1, {}, nullptr, reinterpret_cast<void*>(EXPRESSION_LINK_NO_TARGET), nullptr},
    };
    SetItemExpressionData(owner, {links, nullptr, 0, 0});
    // Four of the five links carry a loaded description, hence the difference of four below,
    // failed links included.
    size_t live = host.LiveBlocks();
    AdjustExpressions(table, 2, nullptr, 0, owner, nullptr, nullptr, 0);
    EXPECT_EQ(host.LiveBlocks(), live - 4);  // every loaded description released
    EXPECT_EQ(links[0].Target, target);
    EXPECT_EQ(links[0].Slot, &slots[1]);
    EXPECT_EQ(links[0].Owner, owner);
    // The slot takes its own index as its number, along with the two loaded values.
    EXPECT_EQ(slots[1].Number, 1u);
    EXPECT_EQ(slots[1].Values[0], 7u);
    EXPECT_EQ(slots[1].Values[1], 9u);
    EXPECT_EQ(slots[1].Motion, &target->Motion);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(links[i].Slot, nullptr) << i;
    // links[1] asks for table 2, which is not known, and links[2] for entry 5 of a table with two
    // entries, so neither finds a target.
    EXPECT_EQ(links[1].Target, nullptr);
    EXPECT_EQ(links[2].Target, nullptr);
    // The item was found and is kept, but slot 2 lies beyond its two slots, so only Slot stays
    // null.
    EXPECT_EQ(links[3].Target, target);
    EXPECT_EQ(links[4].Target, nullptr);
    // A second pass leaves resolved links as they are.
    AdjustExpressions(table, 2, nullptr, 0, owner, nullptr, nullptr, 0);
    EXPECT_EQ(links[0].Target, target);
    EXPECT_EQ(links[0].Slot, &slots[1]);
    HostFreeBlock(owner);
    HostFreeBlock(target);
}

TEST_F(Upkeep, ModifyEquationMessagesWalkTheTree) {
    Variable* first = Chain({{"a", nullptr}, {"b", nullptr}});
    first->FirstChild = Chain({{"c", nullptr}});
    HostEvent event{}, detail{}, subject{};
    // The variable being announced is reached through two steps, event to detail to subject; all
    // three must exist before the call.
    event.Word[3] = &detail;
    detail.Word[6] = &subject;
    host.calls.clear();
    SendModifyEquationMessageAll(first, &event);
    EXPECT_EQ(host.CountCalls("NotifyModes 14 0x80"), 3u);
    // The walk sends a, then its child c, then b: children come before the next sibling, so b is
    // the last one left in the event.
    EXPECT_EQ(subject.Word[4], first->Next);  // the last one sent
    first->FirstChild = nullptr;
}

}  // namespace
