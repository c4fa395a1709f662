// The stand-in host's image loader and the `images` command.
#include "hostsim/sim_images.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "hostsim/sim_config.h"
#include "hostsim/sim_host.h"
#include "servers/text_formats.h"

namespace sim::images {
namespace {

// Owns the blocks that Plane allocates. Images hold bare pointers to them, so this list is what
// lets ImageProvider free them all.
std::vector<void*>& Planes() {
    static std::vector<void*> planes;
    return planes;
}

std::string Hex(uint64_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
    return b;
}

// Copies the bytes into a malloc block that Planes keeps, so the caller must not free it. Empty
// input or a failed allocation gives null; a null RGB is what makes the command print (no pixels).
uint8_t* Plane(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    auto* plane = static_cast<uint8_t*>(std::malloc(bytes.size()));
    if (!plane) return nullptr;
    std::memcpy(plane, bytes.data(), bytes.size());
    Planes().push_back(plane);
    return plane;
}

void* ImageLoadUniversal(int64_t, const char* path, int64_t, int64_t, int64_t flags) {
    Host& h = Host::Get();
    // Recorded before the path is checked, so a call with a null path still shows up. Flags of 16
    // read as 0x10.
    h.Record("qyImageLoadUniversal " + std::string(path ? path : "(null)") + " " + Hex(static_cast<uint64_t>(flags)));
    if (!path) return nullptr;
    const char* name = path;
    // The chain gets only the part after the last slash of either kind: maps/wood.img is listed as
    // wood.img, while the file is read by its full path.
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    HostImage* image = config::AddImage(name);
    textformats::Image pixels;
    // The image is already added by now, so a failed read still returns it, with these fields left
    // as AddImage set them.
    if (textformats::ReadImage(path, pixels)) {
        image->Width = pixels.width;
        image->Height = pixels.height;
        image->RGB = Plane(pixels.rgb);
        if (pixels.alpha) image->Alpha = Plane(pixels.alphaPlane);
    }
    return image;
}

}  // namespace

HostImage* FindImage(const std::string& name) {
    for (auto* image = static_cast<HostImage*>(Host::Get().iface->ImageList); image; image = image->Next)
        if (image->Name && name == image->Name) return image;
    return nullptr;
}

}  // namespace sim::images

namespace {

using namespace sim::images;

SIM_PROVIDER(ImageProvider) {
    // Once this has run, RGB and Alpha pointers from earlier loads must no longer be used.
    for (void* plane : Planes()) std::free(plane);
    Planes().clear();
    host.AddFunction("qyImageLoadUniversal", &ImageLoadUniversal);
}

}  // namespace

SIM_COMMAND("images", "images               the host's images: image NAME WxH rgb|rgba, or (no pixels)") {
    if (!args.empty()) return 1;
    for (auto* image = static_cast<HostImage*>(host.iface->ImageList); image; image = image->Next) {
        std::string line = "image " + std::string(image->Name ? image->Name : "(none)");
        if (image->RGB)
            line += " " + std::to_string(image->Width) + "x" + std::to_string(image->Height) +
                    (image->Alpha ? " rgba" : " rgb");
        else
            line += " (no pixels)";
        host.Print(line);
    }
    return 0;
}
