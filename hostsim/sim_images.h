// The stand-in host's images: qyImageLoadUniversal puts every file it is
// given on the image chain and reads the sample image format
// (servers/text_formats.h) into RGB, Alpha, Width and Height; any other
// file gives an image without pixels. The `images` command lists them.
#pragma once
#include <string>
#include "host/data_format.h"

namespace sim::images {

// The first image of that name on the host's chain, or NULL.
HostImage* FindImage(const std::string& name);

}  // namespace sim::images
