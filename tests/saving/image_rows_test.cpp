// Image export: SaveQYImage, the two row providers and their protocol, and
// the sample image servers writing the same file through either interface.
#include <cmath>
#include "fixture.h"
#include "files/servers.h"
#include "servers/text_formats.h"

namespace {

// A 2 x 2 image: row 0 red, green; row 1 blue, white; alpha 10 20 / 30 255.
struct TestImage {
    // Three bytes a pixel, top row first, with no padding between the rows.
    uint8_t rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    uint8_t alpha[4] = {10, 20, 30, 255};
    HostImage image{};
    // The image points into this object's own arrays, so a TestImage must outlive each use of its
    // image and must not be copied: the copy would still point at the first one's arrays.
    explicit TestImage(bool withAlpha) {
        image.RGB = rgb;
        // A null alpha plane is how an image says it has no alpha.
        image.Alpha = withAlpha ? alpha : nullptr;
        image.Width = 2;
        image.Height = 2;
    }
};

// What a writer was handed.
struct Log {
    std::vector<std::string> calls;
    std::vector<std::vector<uint8_t>> rows, alphas;
    std::vector<std::vector<float>> floats;
    // Rows are numbered from 0, so the initial -1 matches no row and lets the writer run to the
    // end.
    int32_t stopAt = -1;  // the row index that answers -1
};
// The callbacks below are plain functions that ignore their first argument, so they share this one
// log. SetUp empties it, and a test that runs a provider again assigns a new Log first.
Log gLog;

// Records the flags as the last number, which lets a test see that they were handed through:
// "Begin 2x2 1" is a call with IMAGE_ROWS_ALPHA.
int32_t Begin1(void*, uint32_t w, uint32_t h, uint32_t flags) {
    gLog.calls.push_back("Begin " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(flags));
    return 0;
}
int32_t Row1(void*, int32_t index, const uint8_t* rgb, const uint8_t* alpha) {
    gLog.calls.push_back("Row " + std::to_string(index) + (alpha ? " alpha" : ""));
    // The 6 bytes and the 2 alpha values below fit only an image 2 pixels wide. They are copied
    // during the call, so the log does not depend on how long the provider keeps its buffer.
    gLog.rows.emplace_back(rgb, rgb + 6);
    if (alpha) gLog.alphas.emplace_back(alpha, alpha + 2);
    // The row is logged before the refusal, so a stopped run still shows the row that stopped it.
    return index == gLog.stopAt ? -1 : 0;
}
// Serves both writer kinds. Its status is where a test reads success or failure, as the providers
// return -1 in either case.
int32_t End(void*, int32_t status) {
    gLog.calls.push_back("End " + std::to_string(status));
    return 0;
}
int32_t Begin2(void*, uint32_t w, uint32_t h) {
    gLog.calls.push_back("Begin " + std::to_string(w) + "x" + std::to_string(h));
    return 0;
}
// Row2 gets untyped pixels and is not told their format, so Writer2 leaves it here. Only the
// writer made last can be run.
int32_t gFormat = 0;
int32_t Row2(void*, int32_t index, const void* pixels) {
    gLog.calls.push_back("Row " + std::to_string(index));
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    if (gFormat == IMAGE_PIXEL_RGB8 || gFormat == IMAGE_PIXEL_RGBA8) {
        // Two pixels a row: 6 bytes for RGB or 8 with alpha, and likewise 6 or 8 floats below.
        gLog.rows.emplace_back(bytes, bytes + (gFormat == IMAGE_PIXEL_RGB8 ? 6 : 8));
    } else {
        std::vector<float> values(gFormat == IMAGE_PIXEL_RGB_FLOAT ? 6 : 8);
        // Copied as bytes, which needs no alignment of the provider's buffer.
        std::memcpy(values.data(), pixels, values.size() * sizeof(float));
        gLog.floats.push_back(values);
    }
    return index == gLog.stopAt ? -1 : 0;
}

class ImageRows : public SavingTest {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        gLog = Log{};
    }
    ImageRowWriter Writer1(HostImage* image) {
        ImageRowWriter w{};
        w.Begin = Begin1;
        w.Row = Row1;
        w.End = End;
        w.Image = image;
        return w;
    }
    // Also sets gFormat, so call it right before the run it is meant for, even when the image
    // stays the same.
    ImageRowWriter2 Writer2(HostImage* image, int32_t format) {
        gFormat = format;
        ImageRowWriter2 w{};
        w.Format = format;
        w.Begin = Begin2;
        w.Row = Row2;
        w.End = End;
        w.Image = image;
        return w;
    }
    const FileIOServer* Server(const std::string& name) const {
        // The walk starts behind the list head, which is no server itself. An unknown name gives
        // null, which the caller has to check.
        for (const FileIOServer* s = gFileServerTable->ExportHead.Next; s; s = s->Next)
            if (name == s->Name) return s;
        return nullptr;
    }
};

// The index handed to the writer counts deliveries, not image rows: bottom up, "Row 0" carries
// blue and white, the image's row 1, with its alpha 30 and 255.
TEST_F(ImageRows, BottomUpGivesTheLastRowFirst) {
    TestImage t(true);
    ImageRowWriter w = Writer1(&t.image);
    // -1 is the result of a complete run too; the 0 in "End 0" is what tells it from a failed one.
    EXPECT_EQ(WriteImageRowsRGB(0, &w, IMAGE_ROWS_ALPHA), -1);
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{"Begin 2x2 1", "Row 0 alpha", "Row 1 alpha", "End 0"}));
    EXPECT_EQ(gLog.rows[0], (std::vector<uint8_t>{0, 0, 255, 255, 255, 255}));
    EXPECT_EQ(gLog.alphas[0], (std::vector<uint8_t>{30, 255}));
    EXPECT_EQ(gLog.rows[1], (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));
    // Top down, no alpha asked for: no alpha rows.
    gLog = Log{};
    EXPECT_EQ(WriteImageRowsRGB(0, &w, IMAGE_ROWS_TOP_DOWN), -1);
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{"Begin 2x2 2", "Row 0", "Row 1", "End 0"}));
    EXPECT_EQ(gLog.rows[0], (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));
}

TEST_F(ImageRows, StopsAndEdgeCases) {
    TestImage t(false);
    ImageRowWriter w = Writer1(&t.image);
    // Row 0 answers -1, so row 1 is not sent, yet End is still called and gets -1.
    gLog.stopAt = 0;
    WriteImageRowsRGB(0, &w, 0);
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{"Begin 2x2 0", "Row 0", "End -1"}));
    // Height 0: no rows, status 0.
    gLog = Log{};
    t.image.Height = 0;
    WriteImageRowsRGB(0, &w, 0);
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{"Begin 2x0 0", "End 0"}));
    // No pixels, or a size that overflows: End -1 without rows.
    for (auto [width, height, pixels] : {std::tuple{2u, 2u, false}, std::tuple{0xFFFFFFFFu, 0xFFFFFFFFu, true}}) {
        gLog = Log{};
        t.image.Width = width;
        t.image.Height = height;
        t.image.RGB = pixels ? t.rgb : nullptr;
        WriteImageRowsRGB(0, &w, 0);
        // Exactly Begin and End; asserted first because the next line indexes the second call.
        ASSERT_EQ(gLog.calls.size(), 2u);
        EXPECT_EQ(gLog.calls[1], "End -1");
    }
    // No writer or no image: -1 at once.
    gLog = Log{};
    EXPECT_EQ(WriteImageRowsRGB(0, nullptr, 0), -1);
    w.Image = nullptr;
    EXPECT_EQ(WriteImageRowsRGB(0, &w, 0), -1);
    ImageRowWriter2 w2 = Writer2(nullptr, 0);
    EXPECT_EQ(WriteImageRowsTyped(0, &w2, 0), -1);
    // Unlike the failures above, these return before Begin, so there is no End to pair with it
    // either.
    EXPECT_TRUE(gLog.calls.empty());
}

// Begin has been called by the time the buffers are allocated, so each failure must still reach
// End with -1 and send no row.
TEST_F(ImageRows, EachAllocationFailing) {
    TestImage t(true);
    ImageRowWriter w = Writer1(&t.image);
    // With alpha wanted there are two allocations to refuse, the first in one pass and the second
    // in the other.
    for (int n : {1, 2}) {
        gLog = Log{};
        Clean();
        host.FailAllocation(n);
        WriteImageRowsRGB(0, &w, IMAGE_ROWS_ALPHA);
        // Switched off before the checks, so that nothing after the run meets the failure.
        host.FailAllocation(0);
        EXPECT_EQ(gLog.calls, (std::vector<std::string>{"Begin 2x2 1", "End -1"}));
        EXPECT_EQ(Boxes(), std::vector<std::string>{
                               "box [Error] There isn't enough memory available | to perform this operation!"});
    }
    ImageRowWriter2 w2 = Writer2(&t.image, IMAGE_PIXEL_RGBA_FLOAT);
    gLog = Log{};
    host.FailAllocation(1);
    WriteImageRowsTyped(0, &w2, 0);
    host.FailAllocation(0);
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{"Begin 2x2", "End -1"}));
}

TEST_F(ImageRows, TypedFormats) {
    TestImage plain(false), alpha(true);
    // 0: bytes; 5: bytes with alpha (0 without a plane); top down.
    ImageRowWriter2 w = Writer2(&alpha.image, IMAGE_PIXEL_RGB8);
    WriteImageRowsTyped(0, &w, IMAGE_ROWS_TOP_DOWN);
    EXPECT_EQ(gLog.rows[0], (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));
    gLog = Log{};
    w = Writer2(&alpha.image, IMAGE_PIXEL_RGBA8);
    WriteImageRowsTyped(0, &w, 0);  // bottom up
    EXPECT_EQ(gLog.calls, (std::vector<std::string>{"Begin 2x2", "Row 0", "Row 1", "End 0"}));
    // Alpha is interleaved after each pixel: blue with 30, then white with 255.
    EXPECT_EQ(gLog.rows[0], (std::vector<uint8_t>{0, 0, 255, 30, 255, 255, 255, 255}));
    gLog = Log{};
    w = Writer2(&plain.image, IMAGE_PIXEL_RGBA8);
    WriteImageRowsTyped(0, &w, IMAGE_ROWS_TOP_DOWN);
    // Without a plane the fourth byte is 0, not 255.
    EXPECT_EQ(gLog.rows[1], (std::vector<uint8_t>{0, 0, 255, 0, 255, 255, 255, 0}));
    // 4 and 6: byte / 255.0; without alpha the fourth float is 0.0.
    gLog = Log{};
    w = Writer2(&plain.image, IMAGE_PIXEL_RGBA_FLOAT);
    WriteImageRowsTyped(0, &w, IMAGE_ROWS_TOP_DOWN);
    EXPECT_EQ(gLog.floats[1], (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f}));
    gLog = Log{};
    w = Writer2(&alpha.image, IMAGE_PIXEL_RGB_FLOAT);
    WriteImageRowsTyped(0, &w, IMAGE_ROWS_TOP_DOWN);
    EXPECT_EQ(gLog.floats[0], (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}));
    gLog = Log{};
    w = Writer2(&alpha.image, IMAGE_PIXEL_RGBA_FLOAT);
    WriteImageRowsTyped(0, &w, IMAGE_ROWS_TOP_DOWN);
    // The alpha of the first pixel, 10, becomes about 0.0392. The division is done in double and
    // then narrowed, hence the comparison that allows for rounding.
    EXPECT_FLOAT_EQ(gLog.floats[0][3], static_cast<float>(10 / 255.0));
    // Another format: -1 right after Begin, no rows, no End.
    gLog = Log{};
    w = Writer2(&alpha.image, 3);
    // The -1 alone would not show the refusal, as a full run returns it too; the absent End does.
    EXPECT_EQ(WriteImageRowsTyped(0, &w, 0), -1);
    EXPECT_EQ(gLog.calls, std::vector<std::string>{"Begin 2x2"});
}

struct FrameSeen {
    int32_t version = 0;
    ImageExportFrame frame{};
    int calls = 0;
};
FrameSeen gFrame;
// Keeps a copy of the frame, since the pointer need not be valid after the call. It returns 7, a
// value unlike 0 or 1, so the test can tell that SaveQYImage passes the server's own result on.
int32_t SaveImage(int32_t version, int64_t zero1, ImageExportFrame* frame, int64_t zero2) {
    EXPECT_EQ(zero1, 0);
    EXPECT_EQ(zero2, 0);
    ++gFrame.calls;
    gFrame.version = version;
    gFrame.frame = *frame;
    return 7;
}

TEST_F(ImageRows, SaveQYImageFillsTheFrame) {
    TestImage alpha(true), plain(false);
    FileIOServer server{};
    server.Type = SERVER_EXPORT_IMAGE;
    server.SaveImage = SaveImage;
    // Version 1.0 gets the RGB provider and format 0 even for an image with alpha. Version 2.0
    // gets the typed provider, with format 5 for alpha and 0 without. 1.5 matches neither: the
    // server is not called and the result is 0.
    const struct {
        float version;
        HostImage* image;
        int32_t result, called, format;
        ImageRowProviderFn provider;
    } cases[] = {
        {1.0f, &alpha.image, 7, 1, 0, WriteImageRowsRGB}, {2.0f, &alpha.image, 7, 2, 5, WriteImageRowsTyped},
        {2.0f, &plain.image, 7, 2, 0, WriteImageRowsTyped}, {1.5f, &alpha.image, 0, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        gFrame = FrameSeen{};
        server.Version = c.version;
        // The 9 does not reach the server: SaveImage above expects 0 in both of its spare
        // arguments.
        EXPECT_EQ(SaveQYImage(9, "out.tim", c.image, &server), c.result);
        EXPECT_EQ(gFrame.version, c.called);
        // With no call there is no frame to look at.
        if (!c.called) continue;
        EXPECT_STREQ(gFrame.frame.File, "out.tim");
        EXPECT_EQ(gFrame.frame.Image, c.image);
        EXPECT_EQ(gFrame.frame.Format, c.format);
        EXPECT_EQ(gFrame.frame.RowProvider, c.provider);
        // Joined by OR, so a single bit set in one of the four fails the check.
        EXPECT_EQ(gFrame.frame.Reserved0 | gFrame.frame.Reserved8 | gFrame.frame.Reserved24 | gFrame.frame.Reserved48, 0u);
    }
    // No server, or a server without a save function, gives 0 rather than a crash.
    EXPECT_EQ(SaveQYImage(0, "out.tim", &alpha.image, nullptr), 0);
    server.SaveImage = nullptr;
    server.Version = 1.0f;
    EXPECT_EQ(SaveQYImage(0, "out.tim", &alpha.image, &server), 0);
}

// Both sample servers write the same bytes, which read back as the image.
TEST_F(ImageRows, BothSampleServersWriteTheSameFile) {
    const FileIOServer* v1 = Server("Text Image v1");
    const FileIOServer* v2 = Server("Text Image v2");
    ASSERT_NE(v1, nullptr);
    ASSERT_NE(v2, nullptr);
    for (bool withAlpha : {true, false}) {
        SCOPED_TRACE(withAlpha);
        TestImage t(withAlpha);
        const std::string one = Path("one.tim"), two = Path("two.tim");
        // SaveQYImage takes a pointer to a non-const server, while Server finds a const one.
        ASSERT_EQ(SaveQYImage(0, one.c_str(), &t.image, const_cast<FileIOServer*>(v1)), 1);
        ASSERT_EQ(SaveQYImage(0, two.c_str(), &t.image, const_cast<FileIOServer*>(v2)), 1);
        // With the two files equal, reading back the first one covers both.
        EXPECT_EQ(Read(one), Read(two));
        textformats::Image back;
        ASSERT_TRUE(textformats::ReadImage(one.c_str(), back));
        EXPECT_EQ(back.width, 2u);
        EXPECT_EQ(back.height, 2u);
        EXPECT_EQ(back.alpha, withAlpha);
        EXPECT_EQ(back.rgb, std::vector<uint8_t>(t.rgb, t.rgb + 12));
        if (withAlpha) {
            EXPECT_EQ(back.alphaPlane, std::vector<uint8_t>(t.alpha, t.alpha + 4));
            // Each pixel is rgb and alpha in hex, top row first: red with alpha 10 is ff00000a,
            // green with 20 is 00ff0014, blue with 30 is 0000ff1e.
            EXPECT_EQ(Read(one), "TEXTIMAGE 1\nSize 2 2 rgba\nRow ff00000a 00ff0014\nRow 0000ff1e ffffffff\n");
        }
    }
    // No pixels in rows that are there: 0 wide, 2 high, no plane, as the
    // host loads "Size 0 2 rgb" with two empty rows.
    HostImage narrow{};
    // Width stays 0 and the pixel pointer null. That counts as success here because the rows have
    // nothing in them; the 2 x 2 image below has the same null pointer and fails.
    narrow.Height = 2;
    for (const FileIOServer* server : {v1, v2}) {
        SCOPED_TRACE(server->Name);
        const std::string out = Path("narrow.tim");
        ASSERT_EQ(SaveQYImage(0, out.c_str(), &narrow, const_cast<FileIOServer*>(server)), 1);
        EXPECT_EQ(Read(out), "TEXTIMAGE 1\nSize 0 2 rgb\nRow\nRow\n");
    }
    // An image without pixels is not written.
    HostImage empty{};
    empty.Width = 2;
    empty.Height = 2;
    EXPECT_EQ(SaveQYImage(0, Path("none.tim").c_str(), &empty, const_cast<FileIOServer*>(v1)), 0);
    EXPECT_EQ(SaveQYImage(0, Path("none.tim").c_str(), &empty, const_cast<FileIOServer*>(v2)), 0);
    // Both servers were given this name, so one check covers the two of them.
    EXPECT_FALSE(Exists(Path("none.tim")));
}

}  // namespace
