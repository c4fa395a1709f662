// libFuzzer target: the rename rewriter over arbitrary text. The input is
// the old name, a line end, the new name, a line end, then the text; both
// scanners (item names at bracket heads, names outside them) and the
// published token-list forms run over it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "expr/rename.h"
#include "fuzz/fuzz_scene.h"
#include "hostsim/sim_host.h"
#include "mode/host.h"
#include "mode/shell.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartMode();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t first = input.find('\n');
    size_t second = first == std::string::npos ? first : input.find('\n', first + 1);
    if (second == std::string::npos) return 0;
    std::string oldName = input.substr(0, first);
    std::string newName = input.substr(first + 1, second - first - 1);
    std::string text = input.substr(second + 1);
    const char* pair[2] = {oldName.c_str(), newName.c_str()};
    void* table[1] = {pair};
    sim::Host& host = sim::Host::Get();
    size_t before = host.LiveBlocks();
    for (bool bracketNames : {true, false}) {
        std::string out;
        std::string_view unwritable;
        if (RewriteNames(text, bracketNames, table, 1, out, &unwritable) &&
            (out.size() > kRenameMaxText || !unwritable.empty()))
            std::abort();
        NameRun* list = nullptr;
        int32_t position = 0, count = 0;
        auto make = bracketNames ? CreateBracketTokenList : CreateTokenList;
        make(text.c_str(), &list, &position, static_cast<int32_t>(text.size()), &count);
        std::vector<char> buffer(kRenameBufferSize);
        ReplaceTokens(text.c_str(), list, table, 1, buffer.data());
        DestroyTokenList(&list);
    }
    if (host.LiveBlocks() != before) std::abort();
    return 0;
}
