// Both declaration passes over texts in memory: globals with their types,
// values and flags, directives and substitution, function headers,
// parameters and locals, and every refusal with its code, line and text.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "expr/eval_support.h"
#include "script/log.h"
#include "scripts_fixture.h"

namespace {

using scripts_test::MemoryScript;
using scripts_test::ScriptsTest;

const std::string kHeader = "//#corvanescript\n";

// Turns a variable's stored value into text by its current type, reading the raw value bytes as
// that type. A string returns early, so the 64-byte buffer does not limit its length, and a null
// one becomes "(null)" because a std::string cannot be built from a null pointer.
std::string ValueText(const Variable& v) {
    const Arg& r = v.Result;
    char buffer[64];
    switch (r.Type) {
        case QY_ARG_INT: std::snprintf(buffer, sizeof buffer, "%d", ValueAs<int32_t>(r.Value)); break;
        case QY_ARG_FLOAT: std::snprintf(buffer, sizeof buffer, "%g", ValueAs<float>(r.Value)); break;
        // A char prints as its number, not as a letter: 'A' gives 65.
        case QY_ARG_CHAR: std::snprintf(buffer, sizeof buffer, "%d", r.Value[0]); break;
        case QY_ARG_STRING: return ValueAs<const char*>(r.Value) ? ValueAs<const char*>(r.Value) : "(null)";
        // Whatever has no case of its own is read as a double. That covers double itself and a
        // dyna without an initializer, which gives "u:dyna=0".
        default: std::snprintf(buffer, sizeof buffer, "%g", ValueAs<double>(r.Value)); break;
    }
    return buffer;
}

// "name:type=value" (arrays "name:type[Total]"), then " static" and the
// other script flags that are set.
std::string Describe(const Variable& v) {
    std::string text = std::string(v.Name) + ":" + kArgTypeNames[v.Result.Type].Keyword;
    // Only the node tells an array from a plain variable, as the result type is the element type
    // in both cases. An array shows its element count and no values: "int a[3]" gives "a:int[3]".
    if (v.Root && v.Root->Kind == QY_ARG_ARRAY)
        text += "[" + std::to_string(NodePointer<ScriptArray>(*v.Root)->Total) + "]";
    else
        text += "=" + ValueText(v);
    if (v.Flags & ScriptVarStatic) text += " static";
    // The slot is written right behind the word, so the first parameter reads "parameter10000" and
    // the second "parameter10001".
    if (v.Flags & ScriptVarParameter) text += " parameter" + std::to_string(v.ParameterSlot);
    return text;
}

// Lists the globals in the order the module stores them, which is by name: "int z; double a;"
// gives a, then z. A refused parse has no module; the loop condition tests for that first, so the
// list is simply empty.
std::vector<std::string> Globals(const MemoryScript& s) {
    std::vector<std::string> out;
    for (int32_t i = 0; s.Module() && i < s.Module()->GlobalCount; ++i) {
        // A global's Index must equal its place in the sorted array, not its place in the source.
        EXPECT_EQ(s.Module()->Globals[i].Index, static_cast<uint32_t>(i));
        out.push_back(Describe(s.Module()->Globals[i]));
    }
    return out;
}

// "RET NAME(lines H-B) locals: ..." for every function.
std::vector<std::string> Functions(const MemoryScript& s) {
    std::vector<std::string> out;
    for (int32_t i = 0; s.Module() && i < s.Module()->FunctionCount; ++i) {
        const ScriptFunction& f = s.Module()->Functions[i];
        EXPECT_EQ(f.Tag, TAG_SCRIPT_FUNCTION);
        // Owner must point at the record inside this very MemoryScript, which is why the script is
        // taken by reference: a copy's record would lie at another address.
        EXPECT_EQ(f.Owner, &s.record);
        std::string text = std::string(kArgTypeNames[f.ReturnType].Keyword) + " " + f.Name + "(lines " +
                           std::to_string(f.HeaderLine) + "-" + std::to_string(f.BodyLine) + ")";
        // The first parameter brings the word " params " with it, so a function without parameters
        // shows none. The word "locals" is written in either case.
        for (int32_t k = 0; k < f.ParameterCount; ++k) text += std::string(k ? ", " : " params ") + f.Parameters[k]->Name;
        text += " locals";
        // Parameters turn up here a second time, because they are also stored among the function's
        // locals.
        for (int32_t k = 0; k < f.LocalCount; ++k) text += std::string(k ? ", " : " ") + Describe(f.Locals[k]);
        out.push_back(text);
    }
    return out;
}

class DeclarationsTest : public ScriptsTest {
public:
    // Parses a text that has to be refused and returns the error lines it logged. The log is
    // shared between parses, so without the clear the errors of an earlier case would be returned
    // too. A text that parses fails the check on parsed, so legal texts must not be passed in.
    std::vector<std::string> ErrorsOf(const std::string& text) {
        ScriptLogClear();
        MemoryScript s(kHeader + text);
        EXPECT_EQ(s.parsed, 0) << text;
        EXPECT_EQ(s.Module(), nullptr);
        return Errors();
    }
};

// The expected lists are in name order, not source order. Some rows pin down lenient behaviour
// that a stricter parser would break: "static int;" declares nothing and is accepted, and "int a b
// c;" declares a and c but not b. Others fix where substitution applies: "N" within quotes stays
// as it is, while F * F with F as max(1, 2) computes 2 * 2 = 4.
TEST_F(DeclarationsTest, GlobalsTheirTypesValuesAndFlags) {
    const struct {
        std::string text;
        std::vector<std::string> globals;
    } cases[] = {
        {"int a, b = 2, c;", {"a:int=0", "b:int=2", "c:int=0"}},
        {"int z; double a;", {"a:double=0", "z:int=0"}},
        {"static int a;", {"a:int=0 static"}},
        {"static int;", {}},
        {"int f(int a); static double g(double x);", {}},
        {"double d = 1.5 * 2; int i = 7 / 2; float f = 0.25;", {"d:double=3", "f:float=0.25", "i:int=3"}},
        {"int s = sin(0) + max(1, 2);", {"s:int=2"}},
        {"dyna x = 2; dyna t = \"t\"; dyna u;", {"t:string=t", "u:dyna=0", "x:double=2"}},
        {"string s = \"a\" + \"b\"; string e;", {"e:string=(null)", "s:string=ab"}},
        {"char c = 'A';", {"c:char=65"}},
        {"int a[3], b;", {"a:int[3]", "b:int=0"}},
        {"int a b c;", {"a:int=0", "c:int=0"}},
        // Directives and substitution.
        {"#define N 10\nint a[N]; int x = N+1;", {"a:int[10]", "x:int=11"}},
        {"#define A 1\n#define B A\nint b = B;", {"b:int=1"}},
        {"#define N 10\nstring s = \"N\";", {"s:string=N"}},
        {"#define N 10 // ten\nint a = N;", {"a:int=10"}},
        {"#define TWO \\\n 2\nint a = TWO;", {"a:int=2"}},
        {"#define F max(1, 2)\nint a = F * F;", {"a:int=4"}},
    };
    // The text is streamed into the checks because the table rows have no names; it is the only
    // thing that tells which case failed.
    for (const auto& c : cases) {
        MemoryScript s(kHeader + c.text);
        EXPECT_EQ(s.parsed, 1) << c.text;
        EXPECT_EQ(Globals(s), c.globals) << c.text;
        EXPECT_EQ(s.record.ErrorText, nullptr) << c.text;
        // The second pass over the globals checks what Describe leaves out: the persistent flag,
        // the source line, the declared-type flag and the shape of the value node.
        for (int32_t i = 0; s.Module() && i < s.Module()->GlobalCount; ++i) {
            const Variable& v = s.Module()->Globals[i];
            EXPECT_TRUE(v.Flags & ScriptVarPersistent);
            EXPECT_EQ(v.SourceLine >= 2, true);
            // rfind with position 0 tests whether the text starts with "dyna". The expectation
            // therefore holds for a whole row: a row beginning with dyna must declare nothing but
            // dyna variables, and the others none, or this check fails for the odd one.
            EXPECT_EQ((v.Result.Flags & ARG_FLAG_DECLARED_TYPE) != 0, c.text.rfind("dyna", 0) != 0) << v.Name;
            // Every variable holds one value node, whatever its initializer.
            ASSERT_NE(v.Root, nullptr);
            // Even "sin(0) + max(1, 2)" must end as one node holding 2, with no expression tree
            // left below it.
            EXPECT_EQ(v.Root->ChildCount, 0);
        }
    }
}

// A module keeps two views of its defines: Defines in reading order and DefineIndex sorted by
// name. ZED, ALPHA, MID is read and ALPHA, MID, ZED is indexed. Earlier defines are already
// substituted in the stored text, so "ALPHA + ZED" becomes "2", then "+ ", then "1".
TEST_F(DeclarationsTest, DefinesAreIndexedInNameOrder) {
    MemoryScript s(kHeader + "#define ZED 1\n#define ALPHA 2\n#define MID ALPHA + ZED\n");
    // An assertion rather than an expectation: it ends the test here, before a null module is
    // dereferenced below.
    ASSERT_EQ(s.parsed, 1);
    ScriptModule* m = s.Module();
    ASSERT_EQ(m->DefineCount, 3);
    // Both counts have to be 3 before the entries 0 to 2 are read.
    ASSERT_EQ(m->DefineIndexCount, 3);
    EXPECT_STREQ(m->DefineIndex[0].Name, "ALPHA");
    EXPECT_STREQ(m->DefineIndex[1].Name, "MID");
    // The blanks between a substituted name and the next token go.
    EXPECT_STREQ(m->DefineIndex[1].Text, "2+ 1");
    EXPECT_STREQ(m->DefineIndex[2].Name, "ZED");
    EXPECT_STREQ(m->Defines[0].Name, "ZED");  // the records keep reading order
    // This compares pointers, not characters: the index entry shares the text of its record
    // instead of holding a copy. MID was read third, hence Defines[2], and sorts second, hence
    // DefineIndex[1].
    EXPECT_EQ(m->DefineIndex[1].Text, m->Defines[2].Expression);
}

TEST_F(DeclarationsTest, RefusalsReportTheirCodesLinesAndTexts) {
    const struct {
        std::string text;
        std::vector<std::string> errors;
    } cases[] = {
        {"x = 3;",
         {"Error 1033 : Line 2 : 'Unrecognized type specified for variable.'",
          "Error 1064 : Line 2 : 'Illegal assignment.'"}},
        {"static x;",
         {"Error 1032 : Line 2 : 'Illegal type specified after 'static' type identifier.'",
          "Error 1064 : Line 2 : 'Illegal assignment.'"}},
        {"\n\nint 5(x);", {"Error 1034 : Line 4 : 'Illegal use of parentheses in a variable definition'",
                            "Error 1064 : Line 4 : 'Illegal assignment.'"}},
        {"int;", {"Error 1054 : Line 2 : 'Type missing argument name.'", "Error 1064 : Line 2 : 'Illegal assignment.'"}},
        {"int a, a;", {"Error 1051 : Line 2 : 'Variable already exists.'", "Error 1064 : Line 2 : 'Illegal assignment.'"}},
        {"int , a;",
         {"Error 1052 : Line 2 : 'Comma seperator encountered prior to a legal token.'",
          "Error 1064 : Line 2 : 'Illegal assignment.'"}},
        {"int 5;",
         {"Error 1053 : Line 2 : 'Illegal token specified after type.  The token after a type specifier must be a valid "
          "variable name.'",
          "Error 1064 : Line 2 : 'Illegal assignment.'"}},
        {"int a = ;", {"Error 1050 : Line 2 : 'Missing assignment after '=''", "Error 1064 : Line 2 : 'Illegal assignment.'"}},
        {"int a = , b;",
         {"Error 1049 : Line 2 : 'Missing assignment after '=''", "Error 1064 : Line 2 : 'Illegal assignment.'"}},
        {"int a = sin(1;",
         {"Error 1047 : Line 2 : 'Missing close parentheses for a function during variable assignment.'",
          "Error 1064 : Line 2 : 'Illegal assignment.'"}},
        // An initializer that compiles but leaves an error when computed is
        // 1048; one that does not compile is refused without a message of
        // its own.
        {"int a = \"text\";",
         {"Error 1048 : Line 2 : 'Incompatible assignment while intializing variable 'a'.'",
          "Error 1064 : Line 2 : 'Illegal assignment.'"}},
        {"int a = nosuch;", {"Error 1064 : Line 2 : 'Illegal assignment.'"}},
        {"int a = 'abc';", {"Error 1057 : Line 2 : 'Illegal token.'", "Error 1063 : Line 2 : 'Preprocessor error.'"}},
        {"int a = {{{{1}}}};", {"Error 1065 : Line 2 : 'Illegal token.'"}},
        {"int a" + std::string(8200, ' ') + "b;", {"Error 1065 : Line 2 : 'Illegal token.'"}},
        {"int f() { x;\n", {"Error 1066 : Line 2 : 'Closing brace not found.'"}},
        // Directives.
        {"#define int 5\n",
         {"Error 1055 : Line 2 : 'Error, you cannot specify a define for a reserved type.  Use a different name for the "
          "define.'",
          "Error 1067 : Line 2 : 'Illegal preprocessor definition.'"}},
        {"#define X\n",
         {"Error 1056 : Line 2 : 'Illegal define specified.'", "Error 1067 : Line 2 : 'Illegal preprocessor definition.'"}},
        {"#define X \n",
         {"Error 1056 : Line 2 : 'Illegal define specified.'", "Error 1067 : Line 2 : 'Illegal preprocessor definition.'"}},
        {"#define 5 6\n",
         {"Error 1056 : Line 2 : 'Illegal define specified.'", "Error 1067 : Line 2 : 'Illegal preprocessor definition.'"}},
        {"#define X Y\n#define X Z\n", {"Error 1068 : Line 3 : 'Error: #define 'X' previously defined.'"}},
        {"#pragma once now\n", {"Error 1070 : Line 2 : 'Unknown preprocessor definition.'"}},
        {"#1 2 3\n", {"Error 1071 : Line 2 : 'Unknown preprocessor definition.'"}},
        {"#define A \"open\n", {"Error 1072 : Line 2 : 'Illegal token.'"}},
        {"#include lib.h\n",
         {"Error 1060 : Line 2 : 'Illegal token following #include directive.'",
          "Error 1069 : Line 2 : '#include directive failed.'"}},
        {"#include 5\n",
         {"Error 1058 : Line 2 : 'Illegal token following #include directive.'",
          "Error 1069 : Line 2 : '#include directive failed.'"}},
        {"#include <lib.h\n",
         {"Error 1059 : Line 2 : 'Missing closing '>' for #include directive.'",
          "Error 1069 : Line 2 : '#include directive failed.'"}},
        // A define that brings back its own name never ends.
        {"#define A A + 1\nint x = A;", {"Error 1057 : Line 3 : 'Illegal token.'", "Error 1063 : Line 3 : 'Preprocessor error.'"}},
        {"#define A B\n#define B A\nint x = A;",
         {"Error 1057 : Line 4 : 'Illegal token.'", "Error 1063 : Line 4 : 'Preprocessor error.'"}},
        // Headers and parameters (the parameter list without a line).
        {"int f(int a, static int b) {}",
         {"Error in 'mem': 'Argument 2 of function 'f' is declared as static.  Function arguments may not be declared as "
          "static.'",
          "Error 1013 : Line 2 : 'Function 'f' incorrectly defined.'",
          "Error 1024 : Line 2 : 'Illegal function definition.'"}},
        {"int f(float) {}",
         {"Error in 'mem': 'The token following the type identifier 'float', of argument 1, is not a valid name.'",
          "Error 1013 : Line 2 : 'Function 'f' incorrectly defined.'",
          "Error 1024 : Line 2 : 'Illegal function definition.'"}},
        {"int f int a {}",
         {"Error in 'mem': 'Function 'f' has an illegal token between it's name and the opening parentheses of it's "
          "argument list.'",
          "Error 1013 : Line 2 : 'Function 'f' incorrectly defined.'",
          "Error 1024 : Line 2 : 'Illegal function definition.'"}},
        {"int f(x a) {}",
         {"Error in 'mem': 'Argument 1 of function 'f' is of an unrecognized type.  Identifier 'x' is unknown or invalid "
          "in this context.'",
          "Error 1013 : Line 2 : 'Function 'f' incorrectly defined.'",
          "Error 1024 : Line 2 : 'Illegal function definition.'"}},
        {"int f(int a b) {}",
         {"Error in 'mem': 'Invalid token following definition of argument 1 of function 'f'.'",
          "Error 1013 : Line 2 : 'Function 'f' incorrectly defined.'",
          "Error 1024 : Line 2 : 'Illegal function definition.'"}},
        {"int f(int a, 5) {}",
         {"Error in 'mem': 'Function 'f' has an illegal token where an argument type specifier is required.'",
          "Error 1013 : Line 2 : 'Function 'f' incorrectly defined.'",
          "Error 1024 : Line 2 : 'Illegal function definition.'"}},
        {"int f {}", {"Error 1009 : Line 2 : 'Illegal function definition'", "Error 1024 : Line 2 : 'Illegal function definition.'"}},
        {"int f 5(a) {}",
         {"Error 1010 : Line 2 : 'Missing function name before open parentheses'",
          "Error 1024 : Line 2 : 'Illegal function definition.'"}},
        {"int f(a)) {}",
         {"Error 1011 : Line 2 : 'Close parentheses found without matching open parentheses'",
          "Error 1024 : Line 2 : 'Illegal function definition.'"}},
        {"int f((a) {}",
         {"Error 1012 : Line 2 : 'Open parentheses found without matching close parentheses'",
          "Error 1024 : Line 2 : 'Illegal function definition.'"}},
        {"int g;\nint g() {}",
         {"Error 1014 : Line 3 : 'Function 'g' already defined as a global variable.'",
          "Error 1024 : Line 3 : 'Illegal function definition.'"}},
        {"int f() {}\nint f() {}",
         {"Error 1015 : Line 3 : 'Function with the name 'f' already defined.'",
          "Error 1024 : Line 3 : 'Illegal function definition.'"}},
        {"foo f() {}",
         {"Error 1019 : Line 2 : 'Unrecognized type specified for a function return variable.'",
          "Error 1024 : Line 2 : 'Illegal function definition.'"}},
        {"5 f() {}",
         {"Error 1020 : Line 2 : 'Opening brace specified without function name and/or argument list.'",
          "Error 1024 : Line 2 : 'Illegal function definition.'"}},
        {"{}", {"Error 1057 : Line 2 : 'Illegal token.'", "Error 1021 : Line 2 : 'Preprocessor error.'"}},
        {"int f() {}\n}", {"Error 1026 : Line 3 : 'Closing brace found prior to opening brace.'"}},
        // Locals.
        {"int f(int a)\n{\n  int a;\n}",
         {"Error 1051 : Line 4 : 'Variable already exists.'", "Error 1029 : Line 4 : 'Illegal local variable definition.'"}},
        {"int f() { static int s = \"text\"; }",
         {"Error 1048 : Line 2 : 'Incompatible assignment while intializing variable 's'.'",
          "Error 1030 : Line 2 : 'Illegal local variable definition.'"}},
        {"int f() { static int s = nosuch; }", {"Error 1030 : Line 2 : 'Illegal local variable definition.'"}},
        {"int f() { 'abc'; }", {"Error 1057 : Line 2 : 'Illegal token.'", "Error 1028 : Line 2 : 'Preprocessor error.'"}},
        {"int f() { if (a) { } }", {}},
        {"int f() {\n x" + std::string(8200, ' ') + "y; }", {"Error 1031 : Line 3 : 'Illegal token.'"}},
    };
    for (const auto& c : cases) {
        // The one row without errors is a legal text. ErrorsOf expects a refusal and would fail on
        // it, so it is skipped here and parsed on its own after the loop.
        if (c.errors.empty()) continue;
        EXPECT_EQ(ErrorsOf(c.text), c.errors) << c.text;
    }
    ScriptLogClear();
    // The undeclared a in the condition is no error here, since these passes read declarations and
    // not the statements' expressions.
    MemoryScript ok(kHeader + "int f() { if (a) { } }");
    EXPECT_EQ(ok.parsed, 1);
}

// A failed parse ends its log with a line naming the script and the pass that gave up. "x = 3;"
// already stops at the variables, while "int f( {}" gets through that pass and fails at the
// functions.
TEST_F(DeclarationsTest, FailedParsesLogTheirPassAndKeepTheFirstText) {
    ScriptLogClear();
    MemoryScript s(kHeader + "x = 3;", "Fail");
    EXPECT_EQ(s.parsed, 0);
    std::vector<std::string> log = Log();
    // back() on an empty vector is undefined, so the test has to stop here if nothing was logged.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Script 'Fail' failed parsing variables.");
    ScriptLogClear();
    MemoryScript f(kHeader + "int f( {}", "Fn");
    EXPECT_EQ(Log().back(), "Script 'Fn' failed parsing functions.");
    // The stored error is dropped with the compiled data.
    EXPECT_EQ(s.record.ErrorText, nullptr);
    // Two errors of one level: both logged, the first text kept.
    ScriptRecord record{};
    // Name is a plain char pointer, so the literal needs the cast; nothing may write through it.
    record.Name = const_cast<char*>("two");
    ScriptLogClear();
    ScriptErrorSet(&record, "first", ERROR_COMPILE, 3, 1033);
    ScriptErrorSet(&record, "second", ERROR_COMPILE, 0, 1064);
    EXPECT_STREQ(record.ErrorText, "first");
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Error 1033 : Line 3 : 'first'", "Error in 'two': 'second'"}));
    // Clearing takes no text and resets the record alone. The log keeps its two lines.
    ScriptErrorSet(&record, nullptr, ERROR_CLEAR, 0, 0);
    EXPECT_EQ(record.ErrorText, nullptr);
    EXPECT_EQ(record.Flags & 7u, 0u);
    EXPECT_EQ(Errors().size(), 2u);  // clearing logs nothing
}

TEST_F(DeclarationsTest, FunctionsParametersLocalsAndLines) {
    const struct {
        std::string text;
        std::vector<std::string> functions;
    } cases[] = {
        {"int f(int a, double b)\n{\n  int c; static double s = 2;\n  if (a) { int hidden; }\n}",
         {"int f(lines 2-4) params a, b locals a:int=0 parameter10000, b:double=0 parameter10001, c:int=0, "
          "s:double=2 static"}},
        {"void z() {}\ndouble a() { }", {"double a(lines 3-3) locals", "void z(lines 2-2) locals"}},
        // The first statement of any kind sets the body's line.
        {"int f()\n{\n\n  if (a) {\n    x = 1;\n  }\n}", {"int f(lines 2-5) locals"}},
        {"int f(int b, int b) { }", {"int f(lines 2-2) params b, b locals b:int=0 parameter10000, b:int=0 parameter10001"}},
        {"int f(int x) { static x; int y = 5; }", {"int f(lines 2-2) params x locals x:int=0 parameter10000, y:int=5"}},
        {"int f(int a);\nint f(int a) { }", {"int f(lines 3-3) params a locals a:int=0 parameter10000"}},
    };
    for (const auto& c : cases) {
        ScriptLogClear();
        MemoryScript s(kHeader + c.text);
        EXPECT_EQ(s.parsed, 1) << c.text;
        EXPECT_EQ(Functions(s), c.functions) << c.text;
    }
    MemoryScript s(kHeader + "int f(int a)\n{\n  return(a);\n}");
    // The reference points into the module that s holds, so it is valid only as long as s is.
    const ScriptFunction& f = s.Module()->Functions[0];
    // The body starts right after its '{'.
    EXPECT_EQ(f.BodyPosition, kHeader.size() + std::string("int f(int a)\n{").size());
    // Before any call the result has type double, although f is declared int.
    EXPECT_EQ(f.Result.Type, QY_ARG_DOUBLE);
    // Root.Next heads the list of code lines. It is still null because the declaration passes only
    // note where the body starts and compile none of its statements.
    EXPECT_EQ(f.Root.Next, nullptr);
}

}  // namespace
