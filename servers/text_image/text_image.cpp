// Sample image export library: two servers that write the sample image
// format, one for each interface of the mode's row providers. "Text Image
// v1" (version 1.0) asks for alpha rows, bottom up; "Text Image v2" (version
// 2.0) asks for float pixels, with alpha when the image has it, top down.
// For one image both write the same bytes. Built against host/ alone.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include "host/data_format.h"
#include "host/fileio_server.h"
#include "servers/text_formats.h"

#define SERVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// What a server collects from the rows before it writes the file; the
// writer record's context.
struct Collect {
    textformats::Image image;
    bool begun = false;
    bool failed = false;
    bool ended = false;
    int32_t status = -1;
    bool alpha = false;                       // version 1.0: alpha rows come with the rows
    int32_t format = IMAGE_PIXEL_RGB_FLOAT;   // version 2.0: the pixels asked for
};

int32_t End(void* context, int32_t status) {
    auto* c = static_cast<Collect*>(context);
    c->ended = true;
    c->status = status;
    return 0;
}

// Rows arrive with indices counting from 0; bottom up the image's last row
// comes first.
bool StoreRow(Collect& c, int32_t index, bool bottomUp, const uint8_t* rgb, const uint8_t* alpha) {
    if (!c.begun || index < 0 || static_cast<uint32_t>(index) >= c.image.height) return false;
    const uint32_t y = bottomUp ? c.image.height - 1 - static_cast<uint32_t>(index) : static_cast<uint32_t>(index);
    const size_t width = c.image.width;
    if (width == 0) return true;  // rows without pixels
    std::memcpy(&c.image.rgb[y * width * 3], rgb, width * 3);
    if (c.image.alpha && alpha) std::memcpy(&c.image.alphaPlane[y * width], alpha, width);
    return true;
}

void Start(Collect& c, uint32_t width, uint32_t height, bool alpha) {
    c.image.width = width;
    c.image.height = height;
    c.image.alpha = alpha;
    c.image.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    if (alpha) c.image.alphaPlane.assign(static_cast<size_t>(width) * height, 0);
    c.begun = true;
}

int32_t Write(const Collect& c, const char* path) {
    if (!c.ended || c.status != 0 || c.failed || !path || !*path) return 0;
    FILE* f = std::fopen(path, "wb");
    if (!f) return 0;
    bool ok = textformats::WriteImage(f, c.image);
    return std::fclose(f) == 0 && ok;
}

// ---- version 1.0: byte rows with an alpha row when there is one ----

int32_t Begin1(void* context, uint32_t width, uint32_t height, uint32_t) {
    auto* c = static_cast<Collect*>(context);
    Start(*c, width, height, c->alpha);
    return 0;
}

int32_t Row1(void* context, int32_t row, const uint8_t* rgb, const uint8_t* alpha) {
    auto* c = static_cast<Collect*>(context);
    if (!rgb || (c->alpha && !alpha) || !StoreRow(*c, row, true, rgb, alpha)) {
        c->failed = true;
        return -1;
    }
    return 0;
}

// Has the mode's row provider deliver the frame's image into the writer,
// then writes the file.
template <class Writer, class Begin, class Row>
int32_t Pull(ImageExportFrame* frame, Collect& c, Writer& writer, Begin begin, Row row, uint32_t flags) {
    writer.Context = &c;
    writer.Begin = begin;
    writer.Row = row;
    writer.End = End;
    writer.Image = frame->Image;
    frame->RowProvider(0, &writer, flags);
    return Write(c, frame->File);
}

int32_t SaveVersion1(int32_t version, int64_t, ImageExportFrame* frame, int64_t) {
    if (version != 1 || !frame || !frame->RowProvider) return 0;
    Collect c;
    c.alpha = frame->Image && frame->Image->Alpha;
    ImageRowWriter writer{};
    return Pull(frame, c, writer, Begin1, Row1, IMAGE_ROWS_ALPHA);
}

// ---- version 2.0: float rows ----

int32_t Begin2(void* context, uint32_t width, uint32_t height) {
    auto* c = static_cast<Collect*>(context);
    Start(*c, width, height, c->format == IMAGE_PIXEL_RGBA_FLOAT);
    return 0;
}

// The nearest integer to value x 255, kept within a byte.
uint8_t ToByte(float value) {
    double scaled = std::round(static_cast<double>(value) * 255.0);
    if (!(scaled > 0)) return 0;  // NaN too
    return static_cast<uint8_t>(scaled > 255 ? 255 : scaled);
}

int32_t Row2(void* context, int32_t row, const void* pixels) {
    Collect& c = *static_cast<Collect*>(context);
    const int channels = c.format == IMAGE_PIXEL_RGBA_FLOAT ? 4 : 3;
    if (!pixels || !c.begun) {
        c.failed = true;
        return -1;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(c.image.width) * 3), alpha(c.image.width);
    const auto* bytes = static_cast<const unsigned char*>(pixels);
    for (uint32_t x = 0; x < c.image.width; x++) {
        for (int k = 0; k < channels; k++) {
            float value;
            std::memcpy(&value, bytes + (static_cast<size_t>(x) * channels + k) * sizeof value, sizeof value);
            (k < 3 ? rgb[x * 3 + k] : alpha[x]) = ToByte(value);
        }
    }
    if (!StoreRow(c, row, false, rgb.data(), alpha.data())) {
        c.failed = true;
        return -1;
    }
    return 0;
}

int32_t SaveVersion2(int32_t version, int64_t, ImageExportFrame* frame, int64_t) {
    if (version != 2 || !frame || !frame->RowProvider) return 0;
    Collect c;
    c.format = frame->Format == IMAGE_PIXEL_RGBA8 ? IMAGE_PIXEL_RGBA_FLOAT : IMAGE_PIXEL_RGB_FLOAT;
    ImageRowWriter2 writer{};
    writer.Format = c.format;
    return Pull(frame, c, writer, Begin2, Row2, IMAGE_ROWS_TOP_DOWN);
}

char kTim[] = "tim", kTimText[] = "Text Image";
char* kExtensions[] = {kTim, nullptr};
char* kDescriptions[] = {kTimText, nullptr};

void Fill(FileIOServer* record, const char* name, float version, SaveImageFn save) {
    std::snprintf(record->Name, sizeof record->Name, "%s", name);
    record->Type = SERVER_EXPORT_IMAGE;
    record->Flags = SERVER_ACTIVE;
    record->Version = version;
    record->ExtensionCount = 1;
    record->Extensions = kExtensions;
    record->Descriptions = kDescriptions;
    record->SaveImage = save;
}

}  // namespace

SERVER_EXPORT int32_t InitTextImageV1(HostInterface*, FileIOServer* r) {
    Fill(r, "Text Image v1", 1.0f, SaveVersion1);
    return 1;
}
SERVER_EXPORT int32_t InitTextImageV2(HostInterface*, FileIOServer* r) {
    Fill(r, "Text Image v2", 2.0f, SaveVersion2);
    return 1;
}

SERVER_EXPORT const char* const FileExportServers[] = {"InitTextImageV1", "InitTextImageV2", nullptr};
