// libFuzzer target: a sample image file of arbitrary bytes read by the
// reader the stand-in host's image loader uses. What it accepts must hold
// exactly its pixels and write back to a file that reads as the same image.
// Seeds: fuzz/corpus/image_read/.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "servers/text_formats.h"

namespace {

std::string gIn, gOut;

bool Write(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gIn = "/tmp/filemode_image_fuzz_" + std::to_string(getpid()) + ".tim";
    gOut = gIn + ".out";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Write(gIn, data, size)) return 0;
    textformats::Image image;
    if (!textformats::ReadImage(gIn.c_str(), image)) return 0;
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    if (image.rgb.size() != pixels * 3 || image.alphaPlane.size() != (image.alpha ? pixels : 0)) std::abort();
    FILE* f = std::fopen(gOut.c_str(), "wb");
    if (!f) return 0;
    bool written = textformats::WriteImage(f, image);
    if (std::fclose(f) != 0 || !written) std::abort();
    textformats::Image back;
    if (!textformats::ReadImage(gOut.c_str(), back) || back.width != image.width || back.height != image.height ||
        back.alpha != image.alpha || back.rgb != image.rgb || back.alphaPlane != image.alphaPlane)
        std::abort();
    return 0;
}
