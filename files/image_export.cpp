// Image export: SaveQYImage hands an image to an image export server, which
// pulls it row by row from one of two row providers (interface versions 1.0
// and 2.0) inside its SaveFile.
#include <cstring>
#include "files/saving.h"
#include "mode/host.h"

namespace {

constexpr float kVersion1 = 1.0f;
constexpr float kVersion2 = 2.0f;
constexpr int32_t kStop = -1;

size_t BytesPerPixel(int32_t format) {
    switch (format) {
    case IMAGE_PIXEL_RGB8: return 3;
    case IMAGE_PIXEL_RGB_FLOAT: return 3 * sizeof(float);
    case IMAGE_PIXEL_RGBA8: return 4;
    case IMAGE_PIXEL_RGBA_FLOAT: return 4 * sizeof(float);
    default: return 0;
    }
}

// The frame both providers share after Begin: row buffers of the image's
// width (through HostAlloc), the rows in the order the flags ask for, and
// End with the status. `convert` (y, row buffer, alpha buffer) fills the
// buffers from image row y; `deliver` (index, row buffer, alpha buffer)
// hands them on and answers -1 to stop; `end` (status) ends. An image
// without pixels, an overflowing size or a buffer not allocated ends with
// -1 without rows.
template <class Convert, class Deliver, class End>
void DeliverRows(const HostImage& image, uint32_t flags, size_t bytesPerPixel, bool alphaBuffer, Convert convert,
                 Deliver deliver, End end) {
    const uint32_t width = image.Width, height = image.Height;
    if (height == 0) {
        end(0);
        return;
    }
    size_t plane = 0, rowBytes = 0;
    if ((width > 0 && !image.RGB) || __builtin_mul_overflow(static_cast<size_t>(width), size_t{3}, &plane) ||
        __builtin_mul_overflow(plane, static_cast<size_t>(height), &plane) ||
        __builtin_mul_overflow(static_cast<size_t>(width), bytesPerPixel, &rowBytes)) {
        end(kStop);
        return;
    }
    auto* row = static_cast<uint8_t*>(HostAllocBlock(rowBytes ? rowBytes : 1, 1));
    auto* alpha = alphaBuffer ? static_cast<uint8_t*>(HostAllocBlock(width ? width : 1, 1)) : nullptr;
    if (!row || (alphaBuffer && !alpha)) {
        ReportOutOfMemory();
        HostFreeBlock(row);
        HostFreeBlock(alpha);
        end(kStop);
        return;
    }
    const bool topDown = (flags & IMAGE_ROWS_TOP_DOWN) != 0;
    int32_t status = 0;
    for (uint32_t i = 0; i < height; ++i) {
        const uint32_t y = topDown ? i : height - 1 - i;
        convert(y, row, alpha);
        if (deliver(static_cast<int32_t>(i), row, alpha) == kStop) {
            status = kStop;
            break;
        }
    }
    end(status);
    HostFreeBlock(row);
    HostFreeBlock(alpha);
}

void PutFloat(uint8_t* at, float value) { std::memcpy(at, &value, sizeof value); }

}  // namespace

int32_t SaveQYImage(int64_t, const char* file, HostImage* image, FileIOServer* server) {
    if (!server || !server->SaveFile) return 0;
    ImageExportFrame frame{};
    frame.File = file;
    frame.Image = image;
    if (server->Version == kVersion1) {
        frame.Format = IMAGE_PIXEL_RGB8;
        frame.RowProvider = WriteImageRowsRGB;
        return server->SaveImage(1, 0, &frame, 0);
    }
    if (server->Version == kVersion2) {
        frame.Format = image && image->Alpha ? IMAGE_PIXEL_RGBA8 : IMAGE_PIXEL_RGB8;
        frame.RowProvider = WriteImageRowsTyped;
        return server->SaveImage(2, 0, &frame, 0);
    }
    return 0;
}

int32_t WriteImageRowsRGB(int64_t, void* record, uint32_t flags) {
    auto* writer = static_cast<ImageRowWriter*>(record);
    if (!writer || !writer->Image) return kStop;
    const HostImage& image = *writer->Image;
    if (writer->Begin) writer->Begin(writer->Context, image.Width, image.Height, flags);
    const bool alphaRows = image.Alpha && (flags & IMAGE_ROWS_ALPHA);
    const size_t width = image.Width;
    DeliverRows(
        image, flags, 3, alphaRows,
        [&](uint32_t y, uint8_t* row, uint8_t* alpha) {
            if (width == 0) return;  // rows without pixels: there may be no plane
            std::memcpy(row, image.RGB + y * width * 3, width * 3);
            if (alphaRows) std::memcpy(alpha, image.Alpha + y * width, width);
        },
        [&](int32_t index, const uint8_t* row, const uint8_t* alpha) {
            return writer->Row ? writer->Row(writer->Context, index, row, alphaRows ? alpha : nullptr) : 0;
        },
        [&](int32_t status) {
            if (writer->End) writer->End(writer->Context, status);
        });
    return kStop;
}

int32_t WriteImageRowsTyped(int64_t, void* record, uint32_t flags) {
    auto* writer = static_cast<ImageRowWriter2*>(record);
    if (!writer || !writer->Image) return kStop;
    const HostImage& image = *writer->Image;
    if (writer->Begin) writer->Begin(writer->Context, image.Width, image.Height);
    const int32_t format = writer->Format;
    const size_t bytes = BytesPerPixel(format);
    if (!bytes) return kStop;
    const size_t width = image.Width;
    DeliverRows(
        image, flags, bytes, false,
        [&](uint32_t y, uint8_t* row, uint8_t*) {
            const uint8_t* rgb = image.RGB + y * width * 3;
            const uint8_t* alpha = image.Alpha ? image.Alpha + y * width : nullptr;
            for (size_t x = 0; x < width; ++x) {
                uint8_t* out = row + x * bytes;
                const uint8_t a = alpha ? alpha[x] : 0;
                switch (format) {
                case IMAGE_PIXEL_RGB8: std::memcpy(out, rgb + x * 3, 3); break;
                case IMAGE_PIXEL_RGBA8:
                    std::memcpy(out, rgb + x * 3, 3);
                    out[3] = a;
                    break;
                default:
                    for (int k = 0; k < 3; ++k) PutFloat(out + k * sizeof(float), static_cast<float>(rgb[x * 3 + k] / 255.0));
                    if (format == IMAGE_PIXEL_RGBA_FLOAT) PutFloat(out + 3 * sizeof(float), static_cast<float>(a / 255.0));
                    break;
                }
            }
        },
        [&](int32_t index, const uint8_t* row, const uint8_t*) {
            return writer->Row ? writer->Row(writer->Context, index, row) : 0;
        },
        [&](int32_t status) {
            if (writer->End) writer->End(writer->Context, status);
        });
    return kStop;
}
