/*
 * Checks the type tables, the conversions between value records and expression nodes, who frees a
 * text, and the lookups for compatibility, packing and keywords. Make and Holding build the
 * records. The destination's type, or a node's Kind, selects the conversion, but some sources
 * replace that type with their own, so the tests check the type left behind as well as the bytes.
 * The tables are filled when the mode starts, so each test relies on the fixture's SetUp.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include "expr_support.h"
#include "mode/mode_globals.h"
#include "script/types.h"

namespace {

using TypesTest = ExprTest;

// Starts from a zeroed record, so components that a test doesn't set read as 0.
Arg Make(uint32_t type) {
    Arg a{};
    a.Type = type;
    return a;
}

// The C++ type of v has to match the type code. That is why callers spell out uint8_t or int64_t
// where a plain literal would be an int.
template <class T>
Arg Holding(uint32_t type, T v) {
    Arg a = Make(type);
    ValueSet(a.Value, v);
    return a;
}

TEST_F(TypesTest, TablesAreFilledAtStartUp) {
    ASSERT_NE(fglob, nullptr);
    // Size is Component times Count in each row, for instance 4 x 3 = 12 for VECTORF3. Class is a
    // set of bits: 1 for single numbers, 2 for three components, 4 for four, 8 for text, 32 for
    // arrays, and 63 for types that hold all six bits. Rank orders the numbers from CHAR at 15 to
    // DOUBLE at 20; INT64 has class 1 but rank 0.
    struct Row {
        uint32_t Type, Size, Component, Count, Class, Rank;
    } rows[] = {
        {QY_ARG_TIME, 8, 8, 1, 1, 18},     {QY_ARG_FRAME, 8, 8, 1, 1, 19},   {QY_ARG_DOUBLE, 8, 8, 1, 1, 20},
        {QY_ARG_VECTORD3, 24, 8, 3, 2, 0}, {QY_ARG_VECTORD4, 32, 8, 4, 4, 0}, {QY_ARG_CHAR, 1, 1, 1, 1, 15},
        {QY_ARG_STRING, 8, 8, 1, 8, 0},    {QY_ARG_RGB, 3, 1, 3, 2, 0},      {QY_ARG_RGBA, 4, 1, 4, 4, 0},
        {QY_ARG_INT, 4, 4, 1, 1, 16},      {QY_ARG_CHANNEL_INT, 4, 4, 1, 0, 0}, {QY_ARG_GLOBAL, 8, 8, 1, 63, 0},
        {QY_ARG_CONDITION, 4, 4, 1, 0, 0}, {QY_ARG_OPERATOR, 4, 4, 1, 0, 0}, {QY_ARG_FLOAT, 4, 4, 1, 1, 17},
        {QY_ARG_VECTORF3, 12, 4, 3, 2, 0}, {QY_ARG_VECTORI4, 16, 4, 4, 4, 0}, {QY_ARG_INT64, 8, 8, 1, 1, 0},
        {QY_ARG_UNNAMED_TEXT, 8, 8, 1, 8, 0}, {QY_ARG_ARBITRARY, 8, 8, 1, 63, 0}, {QY_ARG_ARRAY, 8, 8, 1, 32, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Type);
        EXPECT_EQ(fglob->ArgTypeSize[r.Type], r.Size);
        EXPECT_EQ(fglob->ArgTypeLayout[r.Type].ComponentSize, r.Component);
        EXPECT_EQ(fglob->ArgTypeLayout[r.Type].ComponentCount, r.Count);
        EXPECT_EQ(ArgTypeClass[r.Type], r.Class);
        EXPECT_EQ(NumericTypeRank(r.Type), r.Rank);
    }
    // 39 serves in these tests as a code without a type: it has no class and no name.
    EXPECT_EQ(ArgTypeClass[39], 0u);
}

TEST_F(TypesTest, Names) {
    char buffer[32];
    struct Case {
        uint32_t Type;
        const char* Name;
        const char* Keyword;
    } cases[] = {{QY_ARG_GLOBAL, "QY_ARG_GLOBAL", "dyna"},
                 {QY_ARG_POINTER_DOUBLE, "QY_ARG_POINTER_DOUBLE", "doubleptr"},
                 {QY_ARG_DOUBLEPOINTER, "QY_ARG_DOUBLEPOINTER", "doubleptr"},
                 {QY_ARG_UNNAMED_TEXT, "UNKNOWN", "UNKNOWN"},
                 {39, "UNKNOWN", "UNKNOWN"},
                 {QY_ARG_CHANNEL_INT, "QY_ARG_CHANNEL_INT", "channelint"}};
    for (const Case& c : cases) {
        // The last argument picks the constant's name (0) or the script keyword (1). The result is
        // 1 even for an unknown code, so a caller has to look at the text to notice one.
        EXPECT_EQ(GetArgTypeName(c.Type, buffer, 0), 1);
        EXPECT_STREQ(buffer, c.Name);
        GetArgTypeName(c.Type, buffer, 1);
        EXPECT_STREQ(buffer, c.Keyword);
    }
}

TEST_F(TypesTest, ScalarConversions) {
    // Fractions are cut toward zero. A double that doesn't fit, or NaN, gives the smallest integer
    // of the destination. Integers narrow by keeping the low bytes: 300 becomes 300 - 256 = 44 as
    // a char, and 0x100000005 becomes 5 as an int. Chars are unsigned, so 200 stays 200.
    struct Case {
        Arg Src;
        uint32_t Dst;
        double Expect;  // read back by the destination's type
    } cases[] = {
        {Holding(QY_ARG_DOUBLE, 3.9), QY_ARG_INT, 3},
        {Holding(QY_ARG_DOUBLE, -3.9), QY_ARG_INT, -3},
        {Holding(QY_ARG_DOUBLE, 1e12), QY_ARG_INT, INT32_MIN},
        {Holding(QY_ARG_DOUBLE, std::nan("")), QY_ARG_INT, INT32_MIN},
        {Holding(QY_ARG_DOUBLE, 1e12), QY_ARG_INT64, 1e12},
        {Holding(QY_ARG_DOUBLE, 1e30), QY_ARG_INT64, static_cast<double>(INT64_MIN)},
        {Holding<int32_t>(QY_ARG_INT, 300), QY_ARG_CHAR, 44},
        {Holding<int32_t>(QY_ARG_INT, -2), QY_ARG_INT64, -2},
        {Holding<int32_t>(QY_ARG_INT, -2), QY_ARG_DOUBLE, -2},
        {Holding<uint8_t>(QY_ARG_CHAR, 200), QY_ARG_INT, 200},
        {Holding<uint8_t>(QY_ARG_CHAR, 200), QY_ARG_TIME, 200},
        {Holding<float>(QY_ARG_FLOAT, 2.5f), QY_ARG_FRAME, 2.5},
        {Holding<float>(QY_ARG_FLOAT, -7.75f), QY_ARG_INT, -7},
        {Holding<int64_t>(QY_ARG_INT64, 0x100000005ll), QY_ARG_INT, 5},
        {Holding<int64_t>(QY_ARG_INT64, 258), QY_ARG_CHAR, 2},
        {Holding(QY_ARG_DOUBLE, 0.1), QY_ARG_FLOAT, static_cast<double>(0.1f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Dst);
        Arg dst = Make(c.Dst);
        ConvertArgValue(&dst, &c.Src);
        EXPECT_EQ(dst.Type, c.Dst);
        double got = 0;
        // The bytes mean different numbers under different types, so each is read by the
        // destination's own. TIME and FRAME hold doubles and take the default branch.
        switch (c.Dst) {
            case QY_ARG_INT: got = ValueAs<int32_t>(dst.Value); break;
            case QY_ARG_INT64: got = static_cast<double>(ValueAs<int64_t>(dst.Value)); break;
            case QY_ARG_CHAR: got = dst.Value[0]; break;
            case QY_ARG_FLOAT: got = ValueAs<float>(dst.Value); break;
            default: got = ValueAs<double>(dst.Value); break;
        }
        EXPECT_EQ(got, c.Expect);
    }
}

TEST_F(TypesTest, VectorTextAndArbitraryConversions) {
    Arg f3 = Make(QY_ARG_VECTORF3);
    float fv[3] = {1.5f, 2.5f, -1.5f};
    std::memcpy(f3.Value, fv, sizeof fv);
    Arg i3 = Make(QY_ARG_VECTORI3);
    ConvertArgValue(&i3, &f3);
    EXPECT_EQ(ValueAs<int32_t>(i3.Value), 1);
    // Integer components lie 4 bytes apart; in the double vector below they lie 8 apart, which
    // puts the third at 16.
    EXPECT_EQ(ValueAs<int32_t>(i3.Value + 4), 2);
    EXPECT_EQ(ValueAs<int32_t>(i3.Value + 8), -1);
    Arg d3 = Make(QY_ARG_VECTORD3);
    ConvertArgValue(&d3, &f3);
    EXPECT_EQ(ValueAs<double>(d3.Value + 16), -1.5);

    Arg rgb = Make(QY_ARG_RGB);
    rgb.Value[0] = 9;
    // Fills the destination with a nonzero pattern first, so the zeros found below must come from
    // the conversion. RGB to VECTORD3 yields a zeroed value, and the 9 is not carried over.
    std::memset(d3.Value, 0x55, sizeof d3.Value);
    ConvertArgValue(&d3, &rgb);
    for (uint8_t b : d3.Value) EXPECT_EQ(b, 0);

    Arg any = Make(QY_ARG_ARBITRARY);
    ConvertArgValue(&any, &f3);
    EXPECT_EQ(any.Type, QY_ARG_ARBITRARY);
    // An ARBITRARY destination takes all 32 raw bytes but keeps its own type code, so the source's
    // type can't be read from it afterwards.
    EXPECT_EQ(std::memcmp(any.Value, f3.Value, 32), 0);

    char text[] = "words";
    Arg s = Holding<char*>(QY_ARG_STRING, text);
    Arg d = Holding(QY_ARG_DOUBLE, 1.0);
    ConvertArgValue(&d, &s);
    // A text turns the double record into a STRING that borrows the pointer. The owner flag must
    // stay clear, because this text is a local array and not a host block.
    EXPECT_EQ(d.Type, QY_ARG_STRING);
    EXPECT_EQ(ValueAs<char*>(d.Value), text);
    EXPECT_EQ(d.Flags & ARG_FLAG_OWNS_TEXT, 0u);

    Arg a = Make(QY_ARG_INT), b = Make(QY_ARG_INT);
    // Int into int gives 1, a text into an int gives 2.
    EXPECT_EQ(AssignArgValue(&a, &b), 1);
    EXPECT_EQ(AssignArgValue(&a, &s), 2);
}

TEST_F(TypesTest, OwnedTextsAreReleasedOnceAndMoveIntoNodes) {
    auto* owned = static_cast<char*>(host.Alloc(1, 4));
    Arg src = Holding<char*>(QY_ARG_STRING, owned);
    src.Flags = ARG_FLAG_OWNS_TEXT;
    ExprNode node{};
    node.Kind = QY_ARG_ARBITRARY;
    // Ownership moves with the pointer: the node gains both owner flags and the source loses its
    // own. Were both left set, the block would be freed twice.
    ConvertNodeValue(&node, &src);
    EXPECT_EQ(node.ResultType, QY_ARG_STRING);
    EXPECT_EQ(node.Flags & (NODE_OWNS_VALUE | NODE_OWNS_TEXT), NODE_OWNS_VALUE | NODE_OWNS_TEXT);
    EXPECT_EQ(src.Flags & ARG_FLAG_OWNS_TEXT, 0u);
    ResetArgValue(&src);  // owns nothing now
    EXPECT_TRUE(host.Owns(owned));
    // The node is now the only owner, so freeing it releases the block.
    FreeExpressionNode(&node);
    EXPECT_FALSE(host.Owns(owned));

    auto* again = static_cast<char*>(host.Alloc(1, 4));
    Arg dst = Holding<char*>(QY_ARG_STRING, again);
    dst.Flags = ARG_FLAG_OWNS_TEXT;
    ResetArgValue(&dst);
    EXPECT_FALSE(host.Owns(again));
    // A reset record is a DOUBLE again, whatever it held before.
    EXPECT_EQ(dst.Type, QY_ARG_DOUBLE);
}

TEST_F(TypesTest, NodeConversionsFollowTheNodeKind) {
    ExprNode n{};
    n.Kind = QY_ARG_INT;
    Arg d = Holding(QY_ARG_DOUBLE, 7.9);
    ConvertNodeValue(&n, &d);
    EXPECT_EQ(ValueAs<int32_t>(n.Value), 7);
    ExprNode v{};
    // A VOID node stores a 64-bit integer, so -2.5 is cut to -2.
    v.Kind = QY_ARG_VOID;
    Arg neg = Holding(QY_ARG_DOUBLE, -2.5);
    ConvertNodeValue(&v, &neg);
    EXPECT_EQ(ValueAs<int64_t>(v.Value), -2);
    ExprNode c{};
    c.Kind = QY_ARG_DOUBLE;
    Arg vec = Make(QY_ARG_VECTORD3);
    ValueSet(vec.Value, 4.0);
    ConvertNodeValue(&c, &vec);
    // The vector's bytes are stored although the node's Kind is DOUBLE; ResultType tells how to
    // read them.
    EXPECT_EQ(c.ResultType, QY_ARG_VECTORD3);
    EXPECT_EQ(ValueAs<double>(c.Value), 4.0);

    // A variable node assigns into the variable it names; a call returning
    // the same type code names none.
    Variable target{};
    target.Result.Type = QY_ARG_INT;
    ExprNode var{};
    var.Kind = QY_ARG_GLOBAL;
    ValueSet<void*>(var.Value, &target);
    // Same kind and same pointer as the variable node; only the call flag differs, so the flag
    // alone has to protect the target.
    ExprNode call = var;
    call.Flags = NODE_CALL;
    // The call goes first, while the target is still an INT. The conversion after it changes the
    // target to DOUBLE, and then an unwanted write could no longer be told apart.
    ConvertNodeValue(&call, &d);
    EXPECT_EQ(target.Result.Type, QY_ARG_INT);
    ConvertNodeValue(&var, &d);
    EXPECT_EQ(target.Result.Type, QY_ARG_DOUBLE);
    // The variable takes over the source's type, so 7.9 isn't cut as it was in the INT node.
    EXPECT_EQ(ValueAs<double>(target.Result.Value), 7.9);
}

TEST_F(TypesTest, Compatibility) {
    // The first results fit the class bits: INT and DOUBLE share 1, VECTORD3 and RGB share 2,
    // while DOUBLE (1) and STRING (8) share none.
    EXPECT_TRUE(TypesCompatible(QY_ARG_INT, QY_ARG_DOUBLE, 0));
    EXPECT_TRUE(TypesCompatible(QY_ARG_VECTORD3, QY_ARG_RGB, 0));
    EXPECT_TRUE(TypesCompatible(QY_ARG_OBJECT, QY_ARG_ARBITRARY, 0));
    EXPECT_TRUE(TypesCompatible(QY_ARG_GLOBAL, QY_ARG_STRING, 0));
    EXPECT_FALSE(TypesCompatible(QY_ARG_DOUBLE, QY_ARG_STRING, 0));
    // The order of the two types matters under NODE_CAST: double then string passes, string then
    // double doesn't. VOID with INT goes the other way and passes only without the flag.
    EXPECT_TRUE(TypesCompatible(QY_ARG_DOUBLE, QY_ARG_STRING, NODE_CAST));
    EXPECT_FALSE(TypesCompatible(QY_ARG_STRING, QY_ARG_DOUBLE, NODE_CAST));
    EXPECT_TRUE(TypesCompatible(QY_ARG_VOID, QY_ARG_INT, 0));
    EXPECT_FALSE(TypesCompatible(QY_ARG_VOID, QY_ARG_INT, NODE_CAST));
    EXPECT_FALSE(TypesCompatible(QY_ARG_OBJECT, QY_ARG_MOTION, 0));
    EXPECT_FALSE(TypesCompatible(QY_ARG_OBJECT, 200, 0));
}

TEST_F(TypesTest, PackedLayoutPadsOnlyForPackedFunctions) {
    uint32_t types[] = {QY_ARG_CHAR, QY_ARG_INT, QY_ARG_OBJECT, QY_ARG_DOUBLE, QY_ARG_RGB, QY_ARG_VECTORF3};
    uint8_t pads[6];
    // char 0, int 4, object (master ID) 8, double 16, rgb 24, vecf3 28.
    EXPECT_EQ(PackedArgLayout(HOST_FUNCTION_PACKED, types, 6, pads), 40u);
    // pads[i] is the gap before argument i. The char ends at 1 and the int starts at 4, so 3. The
    // object ends at 12 and the double starts at 16, so 4. The rgb ends at 27 and the floats start
    // at 28, so 1, and 28 + 12 makes 40.
    EXPECT_EQ(pads[1], 3);
    EXPECT_EQ(pads[2], 0);
    EXPECT_EQ(pads[3], 4);
    EXPECT_EQ(pads[4], 0);
    EXPECT_EQ(pads[5], 1);
    // Without the flag the sizes are simply added, and the object counts 8 bytes instead of 4. The
    // same array is passed again, so gaps left from the first call would show.
    EXPECT_EQ(PackedArgLayout(0, types, 6, pads), 1u + 4 + 8 + 8 + 3 + 12);
    for (uint8_t p : pads) EXPECT_EQ(p, 0);
}

TEST_F(TypesTest, ScriptTypeKeywords) {
    const ScriptTypeEntry* e = nullptr;
    EXPECT_EQ(ScriptTypeLookup("vec", &e), 1);
    EXPECT_EQ(e->Type, QY_ARG_VECTORD4);
    EXPECT_EQ(ScriptTypeLookup("dyna", &e), 1);
    EXPECT_EQ(e->Type, QY_ARG_GLOBAL);
    // Lookup is case-sensitive, and "static" isn't a type keyword.
    EXPECT_EQ(ScriptTypeLookup("Int", &e), 0);
    EXPECT_EQ(ScriptTypeLookup("static", &e), 0);
    // Strictly rising order also rules out a keyword entered twice.
    for (int i = 1; i < SCRIPT_TYPE_KEYWORD_COUNT; ++i)
        EXPECT_LT(std::strcmp(kScriptTypeKeywords[i - 1].Name, kScriptTypeKeywords[i].Name), 0);
    // A caller that only asks whether a word is a type may pass null for the entry.
    for (const ScriptTypeEntry& k : kScriptTypeKeywords) EXPECT_EQ(ScriptTypeLookup(k.Name, nullptr), 1) << k.Name;
}

}  // namespace
