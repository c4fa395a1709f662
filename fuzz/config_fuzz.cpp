// libFuzzer target: the configuration reader (LoadConfig) over arbitrary
// bytes, with the mode's own block applied and the other owners handed
// theirs, into a scene where every kind of name can be found. Nothing the
// reader makes may be left behind.
#include <cstdint>
#include <cstdlib>
#include <string>
#include "files/config.h"
#include "fuzz/fuzz_scene.h"
#include "mode/mode_globals.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartModeWithScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // A configuration may switch on the message file at a path it names:
    // never while fuzzing, so the key that starts recording is defused.
    std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; (at = text.find("MessageSave", at)) != std::string::npos; at += 11) text[at + 10] = '_';
    sim::Host& host = sim::Host::Get();
    size_t before = host.LiveBlocks();
    LoadConfig(fuzz::WriteInput(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (fglob) {
        fglob->MessageSave = 0;
        fglob->MessagePath[0] = 0;
    }
    fuzz::ForgetRecords();
    if (host.LiveBlocks() != before) std::abort();  // nothing leaked
    return 0;
}
