/*
 * Exercises the stream library through the forwarders in cstream, which depend on the entries that
 * BindStreamLibrary puts into the shared gStream table. One fixture binds the library from the
 * host's application folder and covers memory streams, typed values, chunked files and
 * compression, including headers that claim false sizes. The other starts unbound and checks that
 * an application folder without the library, or one that is not absolute, leaves the forwarders
 * giving 0. The folder has to be set before binding, and binding has to come before the calls.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include "mode/stream_bridge.h"
#include "mode/stream_published.h"
#include "platform/platform.h"
#include "util_fixture.h"

namespace {

using namespace cstream;

// Binds the library anew for each test and empties the table afterwards, so that no entry carries
// over into a test that expects none.
class StreamLibraryTest : public UtilHost {
protected:
    // The base set-up comes first because the library path is built from the host's application
    // folder. The assertion prints that path, which tells a missing library from a failing one.
    void SetUp() override {
        UtilHost::SetUp();
        BindStreamLibrary();
        ASSERT_NE(gStream.bbopen, nullptr) << StreamLibraryPath();
    }
    void TearDown() override {
        gStream = StreamEntries{};
        UtilHost::TearDown();
    }
    // The process id in the name lets several test processes run at once without sharing a file.
    std::string TempPath(const char* name) {
        return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + name)).string();
    }
};

TEST_F(StreamLibraryTest, BindsEveryEntryFromTheApplicationFolder) {
    int bound = 0;
// CSTREAM_ENTRIES expands this once for each listed entry, so an entry added to the list is
// counted without a change here.
#define COUNT_BOUND(ret, name, params, args) bound += gStream.name != nullptr;
    CSTREAM_ENTRIES(COUNT_BOUND)
#undef COUNT_BOUND
    EXPECT_EQ(bound, kStreamEntryCount);
    EXPECT_EQ(StreamLibraryPath(), host.ApplicationDirectory() + "modules/Modes/File/cstream.so");
}

TEST_F(StreamLibraryTest, MemoryStreamReadsSeeksAndPositions) {
    QYMemoryStream* s = nullptr;
    ASSERT_NE(bbopen(&s), 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Used, 0u);
    const char text[] = "ab\ncd";
    // Only the five characters go in, without the terminator of the array. Writing moves Position
    // along with Used, so a rewind is needed before reading.
    ASSERT_NE(WBBuffer_Block(s, text, 5, 4), 0);
    EXPECT_EQ(s->Used, 5u);
    EXPECT_EQ(s->Position, 5u);
    EXPECT_EQ(std::memcmp(s->Data, text, 5), 0);
    bbrewind(s);
    EXPECT_EQ(s->Position, 0u);

    char c = 0;
    ASSERT_NE(RBBuffer_Char(s, &c), 0);
    EXPECT_EQ(c, 'a');
    ASSERT_NE(RBBuffer_Char(s, &c), 0);
    EXPECT_EQ(c, 'b');
    // Two back from the current position: the first of the two bytes again.
    ASSERT_NE(bbseek(s, -2, BB_SEEK_CUR), 0);
    ASSERT_NE(RBBuffer_Char(s, &c), 0);
    EXPECT_EQ(c, 'a');
    // Position is 1 here, so five back would land at -4. A refused seek has to leave the position
    // as it was.
    EXPECT_EQ(bbseek(s, -5, BB_SEEK_CUR), 0);  // before the start: no move
    EXPECT_EQ(bbtell(s), 1);

    uint32_t saved = 0;
    // Position 1 is saved, the loop runs on to 5, and restoring it makes 'b' the next byte again.
    ASSERT_NE(bbgetpos(s, &saved), 0);
    while (RBBuffer_Char(s, &c)) {
    }
    EXPECT_EQ(s->Position, s->Used);
    ASSERT_NE(bbsetpos(s, &saved), 0);
    ASSERT_NE(RBBuffer_Char(s, &c), 0);
    EXPECT_EQ(c, 'b');
    ASSERT_NE(bbseek(s, 0, BB_SEEK_END), 0);
    EXPECT_EQ(RBBuffer_Char(s, &c), 0);

    // Close takes the address of the pointer so that it can null it, which keeps the caller from
    // using a closed stream.
    ASSERT_NE(bbclose(&s), 0);
    EXPECT_EQ(s, nullptr);
}

// Every typed value through one writer/reader pair of a family.
template <class Target, class W, class R>
void RoundTripAll(Target& t, W write, R read, std::function<void()> rewind) {  // t: rewind may replace it
    // 299 characters, far more than the 16 byte array they are read back into.
    char big[300];
    std::memset(big, 'x', sizeof big - 1);
    big[sizeof big - 1] = '\0';
    const uint8_t block[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_NE(write.Double(t, -1.5e300), 0);
    ASSERT_NE(write.Float(t, 3.25f), 0);
    ASSERT_NE(write.Int(t, -123456789), 0);
    ASSERT_NE(write.Int64(t, INT64_C(-9000000000000000000)), 0);
    ASSERT_NE(write.Short(t, int16_t{-2}), 0);
    ASSERT_NE(write.Char(t, 'q'), 0);
    ASSERT_NE(write.Pad2(t), 0);
    ASSERT_NE(write.String(t, "name"), 0);
    ASSERT_NE(write.Pad(t, 3), 0);
    ASSERT_NE(write.Block(t, block, 6, 2), 0);
    ASSERT_NE(write.String(t, big), 0);
    ASSERT_NE(write.Int(t, 77), 0);
    // The reads from here on repeat the order of the writes, pads included: one left out would
    // shift every value after it.
    rewind();
    double d;
    float f;
    int32_t i;
    int64_t l;
    int16_t s;
    char c;
    char text[16];
    uint8_t got[6];
    ASSERT_NE(read.Double(t, &d), 0);
    EXPECT_EQ(d, -1.5e300);
    ASSERT_NE(read.Float(t, &f), 0);
    EXPECT_EQ(f, 3.25f);
    ASSERT_NE(read.Int(t, &i), 0);
    EXPECT_EQ(i, -123456789);
    ASSERT_NE(read.Int64(t, &l), 0);
    EXPECT_EQ(l, INT64_C(-9000000000000000000));
    ASSERT_NE(read.Short(t, &s), 0);
    EXPECT_EQ(s, -2);
    ASSERT_NE(read.Char(t, &c), 0);
    EXPECT_EQ(c, 'q');
    ASSERT_NE(read.Pad2(t), 0);
    ASSERT_NE(read.String(t, text, sizeof text), 0);
    EXPECT_STREQ(text, "name");
    ASSERT_NE(read.Pad(t, 3), 0);
    ASSERT_NE(read.Block(t, got, 6, 2), 0);
    EXPECT_EQ(std::memcmp(got, block, 6), 0);
    // A longer text keeps what fits and the next value still reads.
    ASSERT_NE(read.String(t, text, sizeof text), 0);
    // The array holds 15 characters and the terminator. The other 284 have to be skipped in the
    // stream, or the 77 behind them would be read from the middle of the text.
    EXPECT_EQ(std::string(text), std::string(15, 'x'));
    ASSERT_NE(read.Int(t, &i), 0);
    EXPECT_EQ(i, 77);
    EXPECT_EQ(read.Int(t, &i), 0);  // nothing left
}

// Gathers the ten functions that share a prefix into one struct, so that RoundTripAll can call
// write.Int or read.Int whatever the target is. Taking decltype of each address keeps the exact
// signature, so the families may differ in their target type.
#define FAMILY(name, P, T)                                                           \
    struct name {                                                                    \
        decltype(&P##Double) Double = P##Double;                                     \
        decltype(&P##Float) Float = P##Float;                                        \
        decltype(&P##Int) Int = P##Int;                                              \
        decltype(&P##Int64) Int64 = P##Int64;                                        \
        decltype(&P##Short) Short = P##Short;                                        \
        decltype(&P##Char) Char = P##Char;                                           \
        decltype(&P##Pad) Pad = P##Pad;                                              \
        decltype(&P##Pad2) Pad2 = P##Pad2;                                           \
        decltype(&P##String) String = P##String;                                     \
        decltype(&P##Block) Block = P##Block;                                        \
    };
FAMILY(WBufferFamily, WBBuffer_, QYMemoryStream*)
FAMILY(RBufferFamily, RBBuffer_, QYMemoryStream*)
FAMILY(WFileFamily, WFile_, FILE*)
FAMILY(RFileFamily, RFile_, FILE*)
FAMILY(WBinaryFamily, WBF_, QYBinaryFile*)
FAMILY(RBinaryFamily, RBF_, QYBinaryFile*)

TEST_F(StreamLibraryTest, TypedValuesInAllThreeFamilies) {
    {
        QYMemoryStream* s = nullptr;
        ASSERT_NE(bbopen(&s), 0);
        RoundTripAll(s, WBufferFamily{}, RBufferFamily{}, [&] { bbrewind(s); });
        bbclose(&s);
    }
    {
        FILE* f = std::tmpfile();
        // The rewind does more than go back: C requires a repositioning between writing and
        // reading on one FILE.
        RoundTripAll(f, WFileFamily{}, RFileFamily{}, [&] { std::rewind(f); });
        std::fclose(f);
    }
    {
        std::string path = TempPath("typed.qyb");
        QYBinaryFile* b = QY_BinaryFileOpen(path.c_str(), QY_BINARY_WRITE, 0x51594F42, nullptr, 3);
        ASSERT_NE(b, nullptr);
        // The values are written inside a chunk, so the reader has to open the same chunk before
        // its first read.
        ASSERT_NE(QY_BinaryChunkOpen(b, 1), 0);
        QYBinaryFile* reader = nullptr;
        RoundTripAll(b, WBinaryFamily{}, RBinaryFamily{}, [&] {
            // A binary file is written and read through separate handles. Rewinding it means
            // closing the writer, opening the path again and putting the reader into b;
            // RoundTripAll holds b by reference, so its reads go to the new handle.
            ASSERT_NE(QY_BinaryFileClose(b), 0);
            uint32_t version = 0;
            reader = QY_BinaryFileOpen(path.c_str(), QY_BINARY_READ, 0x51594F42, &version, 0);
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(version, 3u);
            ASSERT_NE(QY_BinaryChunkOpen(reader, 1), 0);
            b = reader;
        });
        // The writer was already closed during the rewind, which leaves only the reader to close.
        QY_BinaryFileClose(reader);
        std::remove(path.c_str());
    }
}

TEST_F(StreamLibraryTest, ChunksNestFindAndRewind) {
    std::string path = TempPath("chunks.qyb");
    QYBinaryFile* w = QY_BinaryFileOpen(path.c_str(), QY_BINARY_WRITE, 7, nullptr, 1);
    ASSERT_NE(w, nullptr);
    // Chunk A holds 1, then the nested chunk N with 2, then 3. Chunk B follows A and holds 4.
    QY_BinaryChunkOpen(w, 'A');
    WBF_Int(w, 1);
    QY_BinaryChunkOpen(w, 'N');
    WBF_Int(w, 2);
    QY_BinaryChunkClose(w);
    WBF_Int(w, 3);
    QY_BinaryChunkClose(w);
    QY_BinaryChunkOpen(w, 'B');
    WBF_Int(w, 4);
    ASSERT_NE(QY_BinaryFileClose(w), 0);  // closes the open chunk

    EXPECT_EQ(QY_BinaryFileOpen(path.c_str(), QY_BINARY_READ, 8, nullptr, 0), nullptr);  // other format
    // The file was written with format 7: asking for 8 is refused, while 0 opens it.
    QYBinaryFile* r = QY_BinaryFileOpen(path.c_str(), QY_BINARY_READ, 0, nullptr, 0);
    ASSERT_NE(r, nullptr);
    int32_t v = 0;
    ASSERT_NE(QY_BinaryChunkOpen(r, 'B'), 0);  // skips A
    ASSERT_NE(RBF_Int(r, &v), 0);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(RBF_Int(r, &v), 0);  // never past the chunk's end
    QY_BinaryChunkClose(r);
    EXPECT_EQ(QY_BinaryChunkOpen(r, 'A'), 0);  // behind us
    // With no chunk open, the rewind goes back to the start of the file, so A can be found again.
    QY_BinaryChunkRewind(r);
    ASSERT_NE(QY_BinaryChunkOpen(r, 'A'), 0);
    ASSERT_NE(RBF_Int(r, &v), 0);
    EXPECT_EQ(v, 1);
    ASSERT_NE(QY_BinaryChunkOpen(r, 'N'), 0);  // nested in A, after its first value
    ASSERT_NE(RBF_Int(r, &v), 0);
    EXPECT_EQ(v, 2);
    // Closing N puts the reader just behind it, still inside A, where the 3 comes next.
    QY_BinaryChunkClose(r);
    ASSERT_NE(RBF_Int(r, &v), 0);
    EXPECT_EQ(v, 3);
    // With A open, the rewind goes only to the start of A's own data, so 1 is read again and not
    // the file's first chunk header.
    QY_BinaryChunkRewind(r);
    ASSERT_NE(RBF_Int(r, &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(QY_BinaryChunkOpen(r, 'B'), 0);  // not inside A
    QY_BinaryFileClose(r);
    std::remove(path.c_str());
}

TEST_F(StreamLibraryTest, CompressionRoundTrips) {
    std::vector<uint8_t> data(20000);
    // The bytes repeat every 13 places (0, 7, 1, 8, 2 and so on), so the data is sure to shrink,
    // which the size checks below rely on.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 7) % 13);
    std::vector<uint8_t> packed(data.size() + 100);
    // The length works both ways: it carries the room in the output going in and the bytes really
    // used coming out.
    uint32_t packedLength = static_cast<uint32_t>(packed.size());
    ASSERT_NE(QY_compress(packed.data(), &packedLength, data.data(), static_cast<uint32_t>(data.size())), 0);
    EXPECT_LT(packedLength, data.size());
    std::vector<uint8_t> back(data.size());
    uint32_t backLength = static_cast<uint32_t>(back.size());
    ASSERT_NE(QY_uncompress(back.data(), &backLength, packed.data(), packedLength), 0);
    EXPECT_EQ(backLength, data.size());
    EXPECT_EQ(back, data);
    // Ten bytes cannot take the 20000, and the call has to fail instead of passing off a part as
    // the whole.
    uint32_t tooSmall = 10;
    EXPECT_EQ(QY_uncompress(back.data(), &tooSmall, packed.data(), packedLength), 0);

    // Encoded into a file: the size reported is the file's length.
    std::string path = TempPath("encoded.bin");
    FILE* f = std::fopen(path.c_str(), "wb");
    uint32_t size = 0;
    ASSERT_NE(QY_EncodeData(data.data(), static_cast<uint32_t>(data.size()), &size, f), 0);
    std::fclose(f);
    EXPECT_EQ(size, std::filesystem::file_size(path));
    EXPECT_LT(size, data.size());

    QYMemoryStream* s = nullptr;
    ASSERT_NE(bbopen(&s), 0);
    f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(QY_DecodeData(s, f), 0);
    std::fclose(f);
    ASSERT_EQ(s->Used, data.size());
    EXPECT_EQ(std::memcmp(s->Data, data.data(), data.size()), 0);
    // Decoding leaves the stream at its start, so a caller can read without rewinding.
    EXPECT_EQ(s->Position, 0u);

    // Data that is not encoded is refused and leaves the stream alone.
    f = std::fopen(path.c_str(), "wb");
    std::fputs("plain text, not encoded", f);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(QY_DecodeData(s, f), 0);
    std::fclose(f);
    // The stream still holds the 20000 bytes of the decode before, so a refusal neither clears it
    // nor adds to it.
    EXPECT_EQ(s->Used, data.size());
    bbclose(&s);

    // The bound, unpublished file pair works the same way.
    ASSERT_NE(gStream.CompressToFile(path.c_str(), data.data(), 5), 0);
    ASSERT_NE(bbopen(&s), 0);
    ASSERT_NE(gStream.UncompressFromFile(path.c_str(), s), 0);
    EXPECT_EQ(s->Used, 5u);
    bbclose(&s);
    std::remove(path.c_str());
}

namespace {

// An encoded file: "QYZ1", the two sizes the header claims, then the bytes.
std::string EncodedFile(uint32_t count, uint32_t packedSize, const std::string& bytes) {
    std::string text = "QYZ1";
    // Each size is stored low byte first: 4096, which is 0x1000, becomes the bytes 00 10 00 00.
    for (uint32_t v : {count, packedSize})
        for (int i = 0; i < 4; ++i) text += static_cast<char>((v >> (8 * i)) & 0xff);
    return text + bytes;
}

// zlib data of `zeros` zero bytes, made a megabyte at a time.
std::string PackedZeros(uint64_t zeros) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, Z_BEST_SPEED), Z_OK);
    // The input block is never written to, so it stays all zeros and can be fed again on every
    // turn.
    std::vector<unsigned char> in(1 << 20), out(1 << 16);
    std::string packed;
    for (uint64_t left = zeros;;) {
        uint32_t n = static_cast<uint32_t>(left < in.size() ? left : in.size());
        left -= n;
        z.next_in = in.data();
        z.avail_in = n;
        // Only the turn that brings left down to 0 asks zlib to finish. For 4096 zeros that is
        // already the first turn.
        int flush = left ? Z_NO_FLUSH : Z_FINISH;
        int status;
        do {
            // A completely filled output buffer means zlib may hold more, so deflate is called
            // again until some room is left over.
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            status = deflate(&z, flush);
            packed.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (status == Z_STREAM_END) break;
    }
    deflateEnd(&z);
    return packed;
}

// The most memory the decoder took beyond what the process held, in KB,
// measured in a child so that nothing else counts.
long DecodeGrowthKB(const std::string& path) {
    // The result is a code: 0 when the decoder refused the file and grew by no more than 200 MB,
    // 254 when it grew by more, 255 when it did not return 0, and -1 when the child did not exit
    // normally.
    pid_t child = fork();
    if (child == 0) {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        QYMemoryStream* s = nullptr;
        FILE* f = std::fopen(path.c_str(), "rb");
        // A stream or file that cannot be opened counts as 1, so a failed set-up ends as 255 and
        // cannot pass for a refusal.
        int32_t rc = s || !bbopen(&s) || !f ? 1 : QY_DecodeData(s, f);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // ru_maxrss is a peak that does not fall, so memory taken and freed again inside the
        // decoder still counts.
        long grown = after.ru_maxrss - before.ru_maxrss;
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice. An exit status keeps only eight bits, hence small
        // codes and not the growth itself.
        _exit(rc != 0 ? 255 : grown > 200 * 1024 ? 254 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Sizes an encoded header claims are believed only within the file's bytes,
// zlib's largest ratio and the library's ceiling: otherwise 0, nothing made.
TEST_F(StreamLibraryTest, DecodingTrustsNoClaimedSize) {
    // Real data for one byte above the ceiling: the header of the last case tells the truth, so
    // only the ceiling can refuse it.
    std::string packed = PackedZeros(kStreamMaxExpanded + 1);
    std::string exact = PackedZeros(4096);
    struct Case {
        const char* what;
        std::string file;
    };
    // Each case is aimed at one limit. In the third the packed size is true, but so few bytes
    // cannot expand to 4294967295 when deflate reaches only about 1032 to 1.
    const Case cases[] = {
        {"packed size beyond the file", EncodedFile(0xffffffffu, 0xffffffffu, std::string(193, 'x'))},
        {"packed size one beyond the file", EncodedFile(4096, static_cast<uint32_t>(exact.size() + 1), exact)},
        {"expanded beyond zlib's ratio", EncodedFile(0xffffffffu, static_cast<uint32_t>(exact.size()), exact)},
        {"expanded beyond the ceiling",
         EncodedFile(kStreamMaxExpanded + 1, static_cast<uint32_t>(packed.size()), packed)},
    };
    std::string path = TempPath("hostile.bin");
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the child opens it.
        std::ofstream(path, std::ios::binary) << c.file;
        EXPECT_EQ(DecodeGrowthKB(path), 0) << c.what;
        QYMemoryStream* s = nullptr;
        ASSERT_NE(bbopen(&s), 0);
        // The child went through QY_DecodeData; this is the second way into the decoder, and it
        // has to refuse the same file.
        EXPECT_EQ(gStream.UncompressFromFile(path.c_str(), s), 0) << c.what;
        EXPECT_EQ(s->Used, 0u) << c.what;
        bbclose(&s);
    }
    // Within the bounds the same data decodes.
    std::ofstream(path, std::ios::binary) << EncodedFile(4096, static_cast<uint32_t>(exact.size()), exact);
    QYMemoryStream* s = nullptr;
    ASSERT_NE(bbopen(&s), 0);
    // The same packed bytes decode once the header is true, which shows that the refusals above
    // came from the claimed sizes.
    EXPECT_NE(gStream.UncompressFromFile(path.c_str(), s), 0);
    EXPECT_EQ(s->Used, 4096u);
    bbclose(&s);
    std::remove(path.c_str());
}

// Every forwarder called with zero arguments.
template <class R, class... A>
R CallWithZeros(R (*fn)(A...)) {
    // The parameter types are deduced from the function pointer, and A{} gives 0 or null for each,
    // so one template fits every signature.
    return fn(A{}...);
}

// Binds nothing during set-up, so each test can choose the application folder first.
class NoStreamLibraryTest : public UtilHost {};

TEST_F(NoStreamLibraryTest, EveryForwarderGivesZero) {
    std::string empty = std::filesystem::temp_directory_path() / ("nolib" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    host.SetApplicationDirectory(empty);
    BindStreamLibrary();
    EXPECT_EQ(gStream.bbopen, nullptr);
    int nonzero = 0;
// The cast gives the zero the entry's own return type, so the comparison works for pointers as
// well as numbers.
#define CALL_ZERO(ret, name, params, args) nonzero += CallWithZeros(&cstream::name) != static_cast<ret>(0);
    CSTREAM_ENTRIES(CALL_ZERO)
#undef CALL_ZERO
    nonzero += CallWithZeros(&cstream::QY_compress) != 0;
    nonzero += CallWithZeros(&cstream::QY_uncompress) != 0;
    EXPECT_EQ(nonzero, 0);
    QYMemoryStream* s = nullptr;
    // The calls above passed null; this one passes a real pointer and checks that the forwarder
    // leaves it null.
    EXPECT_EQ(cstream::bbopen(&s), 0);
    EXPECT_EQ(s, nullptr);
    std::filesystem::remove_all(empty);
}

TEST_F(NoStreamLibraryTest, NeverLoadsALibraryRelativeToTheCurrentFolder) {
    // The current folder holds modules/Modes/File/cstream.so, but the host's
    // application folder is not absolute: nothing is loaded.
    std::string appDir = host.ApplicationDirectory();
    // The library has to be there, or finding nothing bound below would prove nothing.
    ASSERT_TRUE(platform::FileExists(appDir + kStreamLibraryPath));
    // From here a bare relative library path would lead to the real file, so only the check for an
    // absolute folder can prevent the load.
    ASSERT_TRUE(platform::SetCurrentDir(appDir));
    for (const char* dir : {"", "relative/", "."}) {
        // The folder is written straight into the host's interface, where the binding looks it up;
        // snprintf keeps it within the array and terminated.
        std::snprintf(host.iface->ApplicationDirectory, sizeof host.iface->ApplicationDirectory, "%s", dir);
        BindStreamLibrary();
        EXPECT_EQ(StreamLibraryPath(), "") << dir;
        EXPECT_EQ(gStream.bbopen, nullptr) << dir;
    }
}

}  // namespace
