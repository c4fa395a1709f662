/*
 * Checks the sorted variable list, the flattened variable hierarchy and the table of host
 * functions, including what the compiler does with functions added later. Variables are made
 * through the sim helpers, after which the tests read the list the host holds. Functions are added
 * with RebuildWithGroup, and calls to them are then compiled against the new table.
 */
#include <string>
#include <vector>
#include "expr/hostfunc.h"
#include "expr/names.h"
#include "expr/varlist.h"
#include "expr_support.h"

namespace {

using VarListTest = ExprTest;

// A null list gives no names, so a missing list fails as a readable comparison.
std::vector<std::string> Names(const VariableList* list) {
    std::vector<std::string> out;
    for (int32_t i = 0; list && i < list->Count; ++i) out.push_back(list->Items[i]->Name);
    return out;
}

TEST_F(VarListTest, ListOfATreeIsSortedAndIndexed) {
    // Made out of order, with e and a as children of c: the list must cover every level and ignore
    // the nesting when it sorts.
    Variable* c = sim::AddExpressionVariable(host, "c", "1");
    sim::AddExpressionVariable(host, "e", "1", c);
    sim::AddExpressionVariable(host, "a", "1", c);
    sim::AddExpressionVariable(host, "d", "1");
    sim::AddExpressionVariable(host, "b", "1");
    VariableList* list = host.iface->SortedVariables;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // Each variable stores its own position in the list.
    for (int32_t i = 0; i < list->Count; ++i) EXPECT_EQ(list->Items[i]->Index, static_cast<uint32_t>(i));

    // A rename is picked up when the host lists again.
    sim::RenameExpressionVariable(host, c, "zz");
    EXPECT_EQ(Names(host.iface->SortedVariables), (std::vector<std::string>{"a", "b", "d", "e", "zz"}));
}

TEST_F(VarListTest, HierarchyFlattensDepthFirstAndSkipsParentedChainMembers) {
    Variable* a = sim::AddExpressionVariable(host, "a", "1");
    Variable* a1 = sim::AddExpressionVariable(host, "a1", "1", a);
    sim::AddExpressionVariable(host, "a11", "1", a1);
    sim::AddExpressionVariable(host, "a2", "1", a);
    sim::AddExpressionVariable(host, "b", "1");
    VariableHierarchyEntry* entries = nullptr;
    // Starting at a also takes in its sibling b, hence 5.
    EXPECT_EQ(GetHierarchyListVar(a, &entries), 5);
    ASSERT_NE(entries, nullptr);
    const char* order[] = {"a", "a1", "a11", "a2", "b"};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(entries[i].Index, i);
        EXPECT_STREQ(entries[i].Var->Name, order[i]);
    }
    // One entry past the counted ones has a null Var and ends the array.
    EXPECT_EQ(entries[5].Var, nullptr);
    FreeHierarchyListVar(&entries);
    EXPECT_EQ(entries, nullptr);

    // A chain whose second member has a parent: counted, not written.
    uint32_t count = 0;
    CountVariableHierarchy(a1, &count);
    EXPECT_EQ(count, 2u);  // a1 and a2; a1's own children are not walked
    EXPECT_EQ(GetHierarchyListVar(a1, &entries), 0);
    FreeHierarchyListVar(&entries);
}

TEST_F(VarListTest, EmptyChainFreesTheOldList) {
    sim::AddExpressionVariable(host, "x", "1");
    VariableList* list = nullptr;
    ASSERT_EQ(CreateVariableList(&list, host.iface->VariableRoot), 1);
    // An empty chain still has to release the list from the call before and clear the pointer;
    // otherwise its blocks would be counted at TearDown.
    EXPECT_EQ(CreateVariableList(&list, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    FreeVariableList(&list);  // nothing left to free
}

TEST_F(VarListTest, FunctionTableIsSortedAndRebuildKeepsCopies) {
    HostFunction** table = HostFunctionArray();
    uint32_t count = HostFunctionTableCount();
    ASSERT_GE(count, 27u);
    // The table ends with a null entry that the count leaves out.
    EXPECT_EQ(table[count], nullptr);
    for (uint32_t i = 1; i < count; ++i) EXPECT_LE(std::strcmp(table[i - 1]->Name, table[i]->Name), 0);
    HostFunction* sin = nullptr;
    ASSERT_EQ(FindHostFunction("sin", table, count, &sin), 1);

    // Unusable records never enter; a later group is appended on rebuild.
    static uint32_t bad[] = {39};
    // Static, because the rebuilt table stays in use until TearDown, after the test body's locals
    // are gone.
    static uint32_t good[] = {QY_ARG_DOUBLE};
    static HostFunction records[5] = {};
    records[0].Name = const_cast<char*>("badtype");
    records[0].ArgCount = 1;
    records[0].ArgTypes = bad;
    records[1].Name = nullptr;
    records[2].Name = const_cast<char*>("toomany");
    // The type array has a single element, so the count has to be refused before the types are
    // read.
    records[2].ArgCount = 257;
    records[2].ArgTypes = good;
    records[3].Name = const_cast<char*>("notypes");
    records[3].ArgCount = 1;
    records[4].Name = const_cast<char*>("added");
    records[4].ArgCount = 1;
    records[4].ArgTypes = good;
    records[4].ReturnType = QY_ARG_DOUBLE;
    RebuildWithGroup(records, 5);
    table = HostFunctionArray();
    // Of the five records only "added" is usable.
    EXPECT_EQ(HostFunctionTableCount(), count + 1);
    HostFunction* again = nullptr;
    ASSERT_EQ(FindHostFunction("sin", table, HostFunctionTableCount(), &again), 1);
    // A rebuild must leave known functions at the same address, since nodes of compiled trees
    // point at them.
    EXPECT_EQ(again, sin);
    HostFunction* added = nullptr;
    EXPECT_EQ(FindHostFunction("added", table, HostFunctionTableCount(), &added), 1);
    for (const char* name : {"badtype", "toomany", "notypes"})
        EXPECT_EQ(FindHostFunction(name, table, HostFunctionTableCount(), nullptr), 0) << name;
    Result r = Compile("added(2)");
    EXPECT_EQ(r.Ok, 1) << r.Message;
}

}  // namespace

namespace {

TEST_F(VarListTest, CallsThatCannotBePackedAreRefused) {
    static uint32_t wide[65];
    static uint32_t loose[33];
    for (uint32_t& t : wide) t = QY_ARG_VECTORD4;   // 65 x 32 bytes
    for (uint32_t& t : loose) t = QY_ARG_ARBITRARY;  // 33 shared records
    static HostFunction records[2] = {};
    records[0].Name = const_cast<char*>("wide");
    records[0].ArgCount = 65;
    records[0].ArgTypes = wide;
    records[1].Name = const_cast<char*>("loose");
    records[1].ArgCount = 33;
    records[1].ArgTypes = loose;
    RebuildWithGroup(records, 2);
    for (const char* name : {"wide", "loose"}) {
        std::string args = "(1";
        // Builds exactly 65 or 33 arguments, so the count matches the record and only the packing
        // can refuse the call.
        for (int i = 1; i < (name[0] == 'w' ? 65 : 33); ++i) args += ",1";
        Result r = Compile(name + args + ")");
        EXPECT_EQ(r.Ok, 0);
        EXPECT_EQ(r.Message, std::string("Function '") + name + "' failed or incorrect arguments");
    }
}

TEST_F(VarListTest, TypeKeywordsInAContextWithoutAScript) {
    Variable* v = sim::AddExpressionVariable(host, "k", "int + 1");
    // A context is given but both its pointers are null. With NODE_CAST the text is treated as a
    // script code line, so the leading type keyword has to end in a stored message.
    ScriptContext none{nullptr, nullptr};
    EXPECT_EQ(CompileExpressionText(v, &none, QY_ARG_EXPRESSION, NODE_CAST), 0);
    EXPECT_STREQ(v->ErrorText, "Script Invalid.");
}

}  // namespace
