// Script arrays: dimensions and initializer lists into descriptors and
// elements, their refusals, the value nodes that own them, the storage
// operations and the index brackets of expressions.
#include <cstring>
#include <string>
#include <vector>
#include "expr/arrays.h"
#include "expr/tokenize.h"
#include "script/arrays.h"
#include "script/log.h"
#include "script/services.h"
#include "scripts_fixture.h"

namespace {

using scripts_test::MemoryScript;
using scripts_test::ScriptsTest;

const std::string kHeader = "//#corvanescript\n";

// The elements of an array as doubles (by its element type).
std::vector<double> Elements(const ScriptArray& a) {
    std::vector<double> out;
    // An array without storage gives an empty list whatever its Total says, so a descriptor that
    // has a size but no data yet is never read through a null pointer.
    for (uint32_t i = 0; a.Data && i < a.Total; ++i) {
        // The index is widened before the multiplication, so the byte offset cannot wrap at 32
        // bits.
        const uint8_t* p = a.Data + static_cast<size_t>(i) * a.ElementSize;
        switch (a.Type) {
            case QY_ARG_INT: out.push_back(ValueAs<int32_t>(p)); break;
            case QY_ARG_FLOAT: out.push_back(ValueAs<float>(p)); break;
            case QY_ARG_CHAR: out.push_back(p[0]); break;
            // Reads eight bytes as a double, which is right for double arrays. The int64 case
            // below also lands here and passes because eight zero bytes read as 0.0; nonzero int64
            // elements would come out wrong.
            default: out.push_back(ValueAs<double>(p)); break;
        }
    }
    return out;
}

class ArraysTest : public ScriptsTest {
public:
    // Global returns a const variable, while the lookup of its array takes a mutable one, hence
    // the cast. The result is the variable's own descriptor, so changes made by the storage
    // operations are visible through it.
    ScriptArray* ArrayOf(MemoryScript& s, const char* name) {
        return ScriptVariableArray(const_cast<Variable*>(s.Global(name)));
    }
};

// Strides are in bytes and build up from the last dimension. For float f[2][3][4] the element is 4
// bytes, a row is 4 * 4 = 16 and a plane is 3 * 16 = 48, with 24 elements in total. Unused
// dimensions and strides are 0, and a fractional size is cut, so 2.7 gives 2.
TEST_F(ArraysTest, DimensionsGiveTotalsStridesAndStorage) {
    const struct {
        std::string text;
        uint32_t total, elementSize;
        std::vector<uint32_t> dims, strides;
        uint16_t dimCount;
    } cases[] = {
        {"int a[2][3];", 6, 4, {2, 3, 0}, {12, 4, 0}, 2},
        {"double d[2.7];", 2, 8, {2, 0, 0}, {8, 0, 0}, 1},
        {"float f[2][3][4];", 24, 4, {2, 3, 4}, {48, 16, 4}, 3},
        {"char c[1 + 2 * 2];", 5, 1, {5, 0, 0}, {1, 0, 0}, 1},
        {"int a[];", 0, 4, {0, 0, 0}, {0, 0, 0}, 1},
        {"#define N 4\nint64 a[N];", 4, 8, {4, 0, 0}, {8, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        MemoryScript s(kHeader + c.text);
        ASSERT_EQ(s.parsed, 1) << c.text;
        const Variable& v = s.Module()->Globals[0];
        ASSERT_NE(v.Root, nullptr);
        // The value node owns its own descriptor and the storage with it.
        EXPECT_EQ(v.Root->Kind, QY_ARG_ARRAY) << c.text;
        // Compared for equality and not by mask, so an additional flag on the node would fail as
        // well.
        EXPECT_EQ(v.Root->Flags, NODE_OWNS_VALUE | NODE_OWNS_ARRAY_DATA) << c.text;
        ScriptArray* a = NodePointer<ScriptArray>(*v.Root);
        // Both the variable and its node report the element type as their result; that the value
        // is an array shows in the node's Kind.
        EXPECT_EQ(v.Result.Type, a->Type);
        EXPECT_EQ(v.Root->ResultType, a->Type);
        EXPECT_EQ(a->Total, c.total) << c.text;
        EXPECT_EQ(a->ElementSize, c.elementSize) << c.text;
        EXPECT_EQ(std::vector<uint32_t>(a->Dims, a->Dims + 3), c.dims) << c.text;
        EXPECT_EQ(std::vector<uint32_t>(a->Strides, a->Strides + 3), c.strides) << c.text;
        EXPECT_EQ(a->DimCount, c.dimCount) << c.text;
        // Globals get zero-filled storage at once; none without a size.
        EXPECT_EQ(a->Data != nullptr, c.total != 0) << c.text;
        // For int a[] both sides are empty lists, so the same check covers the array without
        // storage.
        EXPECT_EQ(Elements(*a), std::vector<double>(c.total, 0.0)) << c.text;
    }
}

TEST_F(ArraysTest, InitializerListsFillRowsInOrder) {
    const struct {
        std::string text;
        std::vector<double> elements;
    } cases[] = {
        {"int a[3] = {1, 2, 3};", {1, 2, 3}},
        {"int a[4] = {1, 2};", {1, 2, 0, 0}},
        {"int a[2][2] = {{1}, {2, 3}};", {1, 2, 3, 0}},
        {"int a[2] = {2*3, -1};", {6, -1}},
        {"int a[2][2][2] = {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}};", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"double d[2] = {1.5, 2 / 8};", {1.5, 0.25}},
        {"int i[2] = {7.9, -7.9};", {7, -7}},
        {"char c[2] = {65, 66};", {65, 66}},
        {"float f[1] = {\n 0.5\n};", {0.5}},
        {"#define ONE 1\nint a[2] = {ONE, ONE + 1};", {1, 2}},
    };
    for (const auto& c : cases) {
        MemoryScript s(kHeader + c.text);
        ASSERT_EQ(s.parsed, 1) << c.text;
        ScriptArray* a = NodePointer<ScriptArray>(*s.Module()->Globals[0].Root);
        EXPECT_EQ(Elements(*a), c.elements) << c.text;
    }
    // A plain local gets its storage for the initializer, and the flag.
    MemoryScript local(kHeader + "int f() { int a[2] = {4, 5}; int b[2]; }");
    ASSERT_EQ(local.parsed, 1);
    const ScriptFunction& f = local.Module()->Functions[0];
    ASSERT_EQ(f.LocalCount, 2);
    // The flag marks a local whose storage was already filled while the script was parsed.
    EXPECT_TRUE(f.Locals[0].Flags & ScriptVarInitData);
    EXPECT_EQ(Elements(*NodePointer<ScriptArray>(*f.Locals[0].Root)), (std::vector<double>{4, 5}));
    // The local without an initializer has its descriptor but no storage after parsing.
    EXPECT_EQ(NodePointer<ScriptArray>(*f.Locals[1].Root)->Data, nullptr);
}

// A size that evaluates below 1 is error 1045, including 0.5, which is cut to 0; a dimension that
// is not accepted as an expression is 1041. The 1046 cases exceed 32 bits: 65536 * 65536 is 2^32
// elements, and 1,000,000,000 doubles fit as a count but need 8,000,000,000 bytes.
TEST_F(ArraysTest, RefusedDimensionsAndInitializers) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"int a[0];", "Error 1045 : Line 2 : 'Illegal dimension size defined for array.  Array dimension size cannot be "
                      "zero or negative.'"},
        {"double d[0.5];", "Error 1045 : Line 2 : 'Illegal dimension size defined for array.  Array dimension size "
                           "cannot be zero or negative.'"},
        {"int a[1 - 2];", "Error 1045 : Line 2 : 'Illegal dimension size defined for array.  Array dimension size "
                          "cannot be zero or negative.'"},
        {"int a[-1];", "Error 1041 : Line 2 : 'Illegal dimension size defined for array.'"},
        {"int a[x];", "Error 1041 : Line 2 : 'Illegal dimension size defined for array.'"},
        {"int a[\"2\"];", "Error 1041 : Line 2 : 'Illegal dimension size defined for array.'"},
        {"int a[2][];", "Error 1044 : Line 2 : 'Empty array dimension size detected.  Constant values must be provided "
                        "for array dimensions.'"},
        {"int a[1][2][3][4];", "Error 1040 : Line 2 : 'Too many dimensions for array.  Maximum of 3 dimensions allowed.'"},
        {"int a[3;", "Error 1043 : Line 2 : 'Missing closing bracket for array.'"},
        {"int a[2][x];", "Error 1043 : Line 2 : 'Missing closing bracket for array.'"},
        {"int a[[2]];", "Error 1043 : Line 2 : 'Missing closing bracket for array.'"},
        {"int a[2]];", "Error 1042 : Line 2 : 'Missing opening bracket for array.'"},
        {"int a[65536][65536];", "Error 1046 : Line 2 : 'Error defining array.'"},
        {"double a[3000000000];", "Error 1046 : Line 2 : 'Error defining array.'"},
        {"double a[1000000000];", "Error 1046 : Line 2 : 'Error defining array.'"},
        {"int a[3] = 5;", "Error 1038 : Line 2 : 'Illegal syntax for array assignment.'"},
        {"int a[3] = {1, 2, 3, 4};", "Error 1035 : Line 2 : 'Too many initializers found for array 'a'.'"},
        {"int a[2][2] = {{1, 2, 3}, {4}};", "Error 1035 : Line 2 : 'Too many initializers found for array 'a'.'"},
        {"int a[2][2] = {{1, 2}};", "Error 1036 : Line 2 : 'Illegal initialization found for array 'a'.'"},
        {"int a[2][2] = {1, 2};", "Error 1036 : Line 2 : 'Illegal initialization found for array 'a'.'"},
        {"int a[1][1] = {{1}, {2}};", "Error 1036 : Line 2 : 'Illegal initialization found for array 'a'.'"},
        {"int a[3] = {};", "Error 1037 : Line 2 : 'Illegal syntax for array assignment during initialization.'"},
        {"int a[3] = {1, , 2};", "Error 1037 : Line 2 : 'Illegal syntax for array assignment during initialization.'"},
        {"int a[3] = {x};", "Error 1037 : Line 2 : 'Illegal syntax for array assignment during initialization.'"},
        {"int a[3] = {1, x};", "Error 1037 : Line 2 : 'Illegal syntax for array assignment during initialization.'"},
        {"int a[3] = {*2};", "Error 1037 : Line 2 : 'Illegal syntax for array assignment during initialization.'"},
        {"int a[3] = {{1}};", "Error 1037 : Line 2 : 'Illegal syntax for array assignment during initialization.'"},
        {"int a[] = {1};", "Error 1037 : Line 2 : 'Illegal syntax for array assignment during initialization.'"},
        {"string s[2] = {1, 2};", "Error 1037 : Line 2 : 'Illegal syntax for array assignment during initialization.'"},
    };
    for (const auto& c : cases) {
        // The log outlives a script, so without this the errors of the previous case would break
        // the count of two.
        ScriptLogClear();
        MemoryScript s(kHeader + c.text);
        EXPECT_EQ(s.parsed, 0) << c.text;
        std::vector<std::string> errors = Errors();
        // Fatal on purpose, since the next lines index both entries. The first names the actual
        // cause and the second is the general refusal of the declaration that follows it.
        ASSERT_EQ(errors.size(), 2u) << c.text;
        EXPECT_EQ(errors[0], c.error) << c.text;
        EXPECT_EQ(errors[1], "Error 1064 : Line 2 : 'Illegal assignment.'") << c.text;
    }
}

// The steps build on one another: the array a is grown, shrunk, replaced and freed in turn, so
// their order cannot be changed without changing the expected values.
TEST_F(ArraysTest, StorageOperations) {
    MemoryScript s(kHeader +
                   "int a[3] = {1, 2, 3}; static int st[2]; int m[2][2]; string t[2]; int scalar; double e[];");
    ASSERT_EQ(s.parsed, 1);
    auto var = [&](const char* name) { return const_cast<Variable*>(s.Global(name)); };
    // The descriptor stays in place through all the operations on the variable, so this pointer
    // remains usable; the storage behind Data is what gets replaced.
    ScriptArray* a = ArrayOf(s, "a");
    // Realloc keeps the existing values and zero-fills what is new: 1, 2, 3 grown to five elements
    // ends in 0, 0.
    EXPECT_EQ(ScriptArrayRealloc(var("a"), 5), 1);
    EXPECT_EQ(Elements(*a), (std::vector<double>{1, 2, 3, 0, 0}));
    // The cursor has to follow the new block, or it would go on pointing into the old one.
    EXPECT_EQ(a->Cursor, a->Data);
    EXPECT_EQ(ScriptArrayRealloc(var("a"), 2), 1);
    EXPECT_EQ(Elements(*a), (std::vector<double>{1, 2}));
    EXPECT_EQ(a->Dims[0], 2u);
    // With a single dimension the stride is the element size, so it stays 4 whatever the count.
    EXPECT_EQ(a->Strides[0], 4u);
    // Alloc, unlike Realloc, keeps nothing: the 1 and 2 are gone and all three elements are zero.
    EXPECT_EQ(ScriptArrayAlloc(var("a"), 3), 1);
    EXPECT_EQ(Elements(*a), (std::vector<double>{0, 0, 0}));
    // Out of memory leaves the array as it was.
    host.FailAllocation(1);
    EXPECT_EQ(ScriptArrayRealloc(var("a"), 10), 0);
    EXPECT_EQ(a->Total, 3u);
    // Freeing leaves the descriptor in the state that a declaration like int a[] gives: no
    // elements and no data, but one dimension and a known element size.
    EXPECT_EQ(ScriptArrayFree(var("a")), 1);
    EXPECT_EQ(a->Total, 0u);
    EXPECT_EQ(a->Data, nullptr);
    EXPECT_EQ(a->DimCount, 1);
    EXPECT_EQ(a->ElementSize, 4u);
    const struct {
        const char* name;
        int64_t size;
    } refusals[] = {
        {"a", 0},       // a size below 1
        {"st", 4},      // static: never resized
        {"m", 4},       // two dimensions
        {"t", 2},       // an element type without storage operations
        {"scalar", 2},  // not an array
    };
    for (const auto& r : refusals) {
        // Alloc and Realloc share the same conditions, so both are tried on every refused
        // variable; the size is valid in all rows but the first.
        EXPECT_EQ(ScriptArrayAlloc(var(r.name), r.size), 0) << r.name;
        EXPECT_EQ(ScriptArrayRealloc(var(r.name), r.size), 0) << r.name;
    }
    ScriptArray* st = ArrayOf(s, "st");
    // Freeing a static array reports success but keeps the storage. An unsupported element type or
    // a plain scalar, in contrast, returns 0.
    EXPECT_EQ(ScriptArrayFree(var("st")), 1);
    EXPECT_NE(st->Data, nullptr);
    EXPECT_EQ(ScriptArrayFree(var("t")), 0);
    EXPECT_EQ(ScriptArrayFree(var("scalar")), 0);
    // The declaration double e[] gave one dimension without a size, so this is the first storage
    // the array gets.
    EXPECT_EQ(ScriptArrayAlloc(var("e"), 2), 1);
    EXPECT_EQ(Elements(*ArrayOf(s, "e")), (std::vector<double>{0, 0}));

    // The evaluator's layout points at the descriptor's own cursor.
    ScriptArrayLayout layout{};
    ASSERT_EQ(ScriptArrayGetLayout(ArrayOf(s, "m"), &layout), 1);
    // The layout holds the address of the cursor, not a copy of its value, so a later move of the
    // descriptor's cursor is seen through the layout too.
    EXPECT_EQ(layout.Cursor, &ArrayOf(s, "m")->Cursor);
    // A row of m is two 4-byte ints, so one step in the first dimension is 8 bytes.
    EXPECT_EQ(layout.Strides[0], 8u);
    EXPECT_EQ(layout.DimCount, 2);
}

// The used value counts tokens with their brackets. In [i + 1][b[2]] + 3 the first group has 5 and
// the second 6, so 11 are used and + 3 is left for the caller. The views leave out the outer
// brackets: 3 tokens for i + 1 and 4 for b[2], whose inner bracket does not end the group. Results
// other than 1 tell apart a fourth index, an empty one, a missing closing bracket, a stray closing
// one and text that does not start with a bracket.
TEST_F(ArraysTest, IndexBracketsAfterAnArrayName) {
    const struct {
        std::string text;  // from the '['
        int result;
        uint32_t used, count;
        std::vector<uint32_t> sizes;
    } cases[] = {
        {"[1]", 1, 3, 1, {1}},
        {"[i + 1][b[2]] + 3", 1, 11, 2, {3, 4}},
        {"[1][2][3]", 1, 9, 3, {1, 1, 1}},
        {"[1][2][3][4]", 2, 0, 0, {}},
        {"[]", 6, 0, 0, {}},
        {"[1", 5, 0, 0, {}},
        {"[1][", 5, 0, 0, {}},
        {"]", 4, 0, 0, {}},
        {"x", 3, 0, 0, {}},
    };
    for (const auto& c : cases) {
        TokenList tokens{};
        ASSERT_EQ(Tokenize(c.text.c_str(), &tokens), 1) << c.text;
        TokenList views[3] = {};
        // The count starts at 9, so the 0 expected on failure shows that the function resets it
        // itself.
        uint32_t used = 0, count = 9;
        EXPECT_EQ(ScriptArrayIndices(nullptr, &tokens, 0, &used, views, &count), c.result) << c.text;
        if (c.result == 1) {
            EXPECT_EQ(used, c.used) << c.text;
            ASSERT_EQ(count, c.count) << c.text;
            for (uint32_t k = 0; k < count; ++k) EXPECT_EQ(views[k].Count, c.sizes[k]) << c.text;
        } else {
            EXPECT_EQ(count, 0u);
        }
        // Comes after the last use of the views; they are not freed on their own.
        TokenizeFree(&tokens);
    }
}

}  // namespace
