// Computes arbitrary bytes as an expression twice, through the compiled
// form (a flat program where the compiler made one) and through the tree
// walk alone, from the same variable values; the two must leave the same
// results, messages, tree, host calls and allocations, and nothing may
// crash or leak (a text without a program need only compile alike: its walk
// may hang on addresses, as '<' between two texts does; see Outcome::Differ).
// Seeds: fuzz/corpus/eval_differential/.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "tests/expr_eval/compare_harness.h"

namespace {

compare::Harness* gHarness = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!gHarness) {
        gHarness = new compare::Harness;
        if (!gHarness->Start()) std::abort();
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    gHarness->Settle();
    size_t before = gHarness->host.LiveBlocks();
    compare::Harness::Outcome o = gHarness->Compare(text, size, 2);
    if (o.Differ()) {
        std::fprintf(stderr, "text: %s\n%s\n", text.c_str(), gHarness->Explain(text, size, 2).c_str());
        std::abort();
    }
    gHarness->Settle();
    if (gHarness->host.LiveBlocks() != before) std::abort();
    return 0;
}
