// Script bodies computed as compiled (code lines with programs where the
// compiler made them) against the tree walk alone: the same calls from the
// same state must leave the same values, types, messages, locals, code
// lines, trees and host calls.
#include <string>
#include <vector>
#include "../expr_eval/compare_harness.h"
#include "expr/fast_program.h"
#include "expr/stacks.h"
#include "script/executor.h"
#include "scripts_fixture.h"

namespace {

using scripts_test::ScriptsTest;
using Writer = compare::Harness::Writer;

const char kScript[] =
    "//#corvanescript\n"
    "double g = 0.5;\n"
    "int fact(int n) { int r = 1; if (n > 1) r = n * fact(n - 1); return(r); }\n"
    "int loop(int turns) { int i = 0; while (i < turns) i = i + 1; return(i); }\n"
    "double halves(double d, int k) { while (k > 0) { d = d * 0.5; k = k - 1; } return(d); }\n"
    "double mixed(int a, double b) { int k = 7; double e = 0; char c = 0; float f = 1;\n"
    "    k = a * b + 0.75; e = k / 3; c = a + 200; f = b / 3; k = -2; e = 2 * 3 + 1;\n"
    "    g = g + e; a = a - 1; if (a) e = e + 1; return(k + e + c + f); }\n"
    "double copy(double d) { double e = 0; e = d; e = -e; return(e); }\n"
    "int div(int n) { double q = 0; q = n / 0; q = n % 0; if (q != q) return(1); return(0); }\n"
    "int big(double d) { int k = 0; k = d * 1000; return(k); }\n"
    "int outside(int n) { int k = 0; int v[2] = {1, 2}; k = k + 1; v[n] = 5; k = k + 2; return(k); }\n"
    "int nested(int n) { int s = 0; int j = 0; while (n > 0) { j = n; while (j > 0) { s = s + j; j = j - 1; }\n"
    "    if (s > 100) break; n = n - 1; } return(s); }\n"
    "int counter(int by) { static int calls = 0; calls = calls + by; return(calls); }\n"
    "double conds(double x) { double r = 0; if (x) r = 1; if (x > 2 && x < 5) r = r + 10;\n"
    "    if (!(x - 3)) r = r + 100; while (sin(x) > 2) r = r - 1; return(r); }\n";

class ScriptDifferential : public ScriptsTest {
public:
    // Everything a call leaves behind: what eval printed, the host's calls,
    // the argument stack, and every function's locals, result, message and
    // code lines (with their trees).
    std::string Run(const std::string& text, bool reference) {
        SetEvalReferenceWalk(reference);
        Put("p.cva", kScript);
        Init();
        Writer w{true, {}};
        for (int round = 0; round < 2; ++round) {
            host.calls.clear();
            w.Text("eval ", Eval(text));
            w.Line();
            for (const std::string& c : host.calls) w.Text("  call ", c);
            w.Num(" stack ", static_cast<uint64_t>(gScriptArgStacks.Stacks[0].Top + 1));
            w.Line();
            ScriptRecord* r = Find("p");
            for (int32_t i = 0; r && r->Module && i < r->Module->GlobalCount; ++i)
                compare::Harness::State(w, &r->Module->Globals[i]);
            for (int32_t i = 0; r && r->Module && i < r->Module->FunctionCount; ++i) {
                ScriptFunction& f = r->Module->Functions[i];
                w.Text(f.Name, "");
                w.Text(" ", compare::TextOrNull(f.ErrorText));
                w.Num(" t", f.Result.Type);
                w.Bytes(" ", f.Result.Value, sizeof f.Result.Value);
                for (int32_t k = 0; k < f.LocalCount; ++k) compare::Harness::State(w, &f.Locals[k]);
                w.Line();
                Lines(w, f.Root.Next);
            }
        }
        SetEvalReferenceWalk(false);
        return w.Out;
    }

    // How many code lines of the script's functions carry a program.
    int Programs() {
        int n = 0;
        ScriptRecord* r = Find("p");
        for (int32_t i = 0; r && r->Module && i < r->Module->FunctionCount; ++i)
            n += Programs(r->Module->Functions[i].Root.Next);
        return n;
    }

private:
    static void Lines(Writer& w, Variable* first) {
        for (Variable* line = first; line; line = line->Next) {
            w.Text("  line", "");
            compare::Harness::State(w, line);
            if (line->Root) compare::Harness::Node(w, *line->Root, false);
            w.Line();
            Lines(w, line->FirstChild);
            if (line->Control) Lines(w, line->Control->ElseFirst);
        }
    }
    static int Programs(Variable* first) {
        int n = 0;
        for (Variable* line = first; line; line = line->Next) {
            n += line->Root && RootFastProgram(line->Root);
            n += Programs(line->FirstChild);
            if (line->Control) n += Programs(line->Control->ElseFirst);
        }
        return n;
    }
};

TEST_F(ScriptDifferential, CallsLeaveWhatTheWalkLeaves) {
    const std::vector<std::string> calls = {
        "p.fact(10)", "p.fact(0)", "p.loop(1000)", "p.loop(-3)", "p.halves(3, 1100)", "p.halves(-0.0, 2)",
        "p.mixed(3, 2.5)", "p.mixed(0, -1e300)", "p.mixed(1, 0.1) + p.mixed(2, 0.2)", "p.copy(1.5)",
        "p.div(4)", "p.div(0)", "p.big(1.5)", "p.big(-2.25)", "p.outside(1)", "p.outside(7)",
        "p.outside(1) + p.outside(9)", "p.nested(5)", "p.nested(30)", "p.conds(0)", "p.conds(3)", "p.conds(4)",
        "p.counter(2) + p.counter(3)", "p.fact(p.loop(4)) + p.halves(p.loop(2), 1)",
    };
    for (const std::string& text : calls) {
        SCOPED_TRACE(text);
        std::string fast = Run(text, false);
        std::string walk = Run(text, true);
        EXPECT_EQ(fast, walk) << compare::FirstDifference(fast, walk);
    }
    Put("p.cva", kScript);
    Init();
    // The loops' conditions and the numeric assignments took their programs.
    EXPECT_GT(Programs(), 25);
}

// With the evaluation stack's frames nearly used up, code lines whose
// programs would run above the open frames take the walk where it has no
// room, and give its messages.
TEST_F(ScriptDifferential, LittleRoomAboveTheOpenFramesGoesTheWalksWay) {
    EvalStack& s = gEvalStacks.Stacks[0];
    for (int32_t frames : {990, 994, 995, 996, 997}) {
        SCOPED_TRACE(frames);
        std::string out[2];
        for (int reference = 0; reference < 2; ++reference) {
            SetEvalReferenceWalk(reference);
            Put("p.cva", kScript);
            Init();
            s.FrameIndex = frames;
            Command("eval", {}, "p.loop(3) + p.fact(3)");
            s.FrameIndex = -1;
            s.Top = 0;
            for (const std::string& line : host.output) out[reference] += line + "\n";
            for (const std::string& box : host.boxes) out[reference] += box + "\n";
            host.boxes.clear();
        }
        SetEvalReferenceWalk(false);
        EXPECT_EQ(out[0], out[1]);
    }
}

}  // namespace
