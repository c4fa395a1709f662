/*
 * Checks the line readers, the path helpers and the name helpers, mostly through tables of input
 * and expected output. ReadAll and ReadAll2 write bytes to a temporary file and collect lines
 * until the reader is done, so both readers can be run over the same cases. GetNextLine is driven
 * by a position and a limit, GetNextLine2 by its return value. Output buffers are filled
 * beforehand with junk or # characters, which shows both results that were not written and writes
 * past the allowed size.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "util/text.h"

namespace {

// A file opened for binary reading that holds exactly `bytes`.
struct TempFile {
    FILE* f;
    // The length is passed explicitly so that NUL bytes reach the file too. The rewind is needed
    // before the stream can switch from writing to reading at the first byte.
    explicit TempFile(const std::string& bytes) : f(std::tmpfile()) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
    }
    ~TempFile() { std::fclose(f); }
};

// Every line GetNextLine gives, the way the mode's readers loop.
std::vector<std::string> ReadAll(const std::string& bytes, int32_t flags, int32_t limit = -1) {
    TempFile file(bytes);
    // A negative limit stands for the whole content. Tests pass another one to make the limit
    // shorter or longer than the file.
    if (limit < 0) limit = static_cast<int32_t>(bytes.size());
    std::vector<std::string> lines;
    int32_t pos = 0;
    char buffer[64];
    // The guard ends the loop after 100 lines if a reader fails to move the position forward.
    for (int guard = 0; pos < limit && guard < 100; ++guard) {
        EXPECT_EQ(GetNextLine(file.f, buffer, &pos, limit, flags), 1);
        lines.push_back(buffer);
    }
    // The position must land on the limit exactly, even when the file ends earlier: three bytes
    // read with limit 50 must still leave it at 50.
    EXPECT_EQ(pos, limit);
    return lines;
}

std::vector<std::string> ReadAll2(const std::string& bytes, int32_t flags) {
    TempFile file(bytes);
    std::vector<std::string> lines;
    char buffer[64];
    for (int guard = 0; guard < 100 && GetNextLine2(file.f, buffer, flags); ++guard) lines.push_back(buffer);
    // The call that reports the end must also leave an empty string, not the text of the last
    // line.
    EXPECT_STREQ(buffer, "");
    return lines;
}

using Lines = std::vector<std::string>;

struct LineCase {
    const char* name;
    std::string bytes;
    // Bit 1 removes the line end and bit 2 skips leading blanks, so 3 does both.
    int32_t flags;
    Lines expected;   // GetNextLine
    Lines expected2;  // GetNextLine2
};

TEST(LineReaders, LineEndsBlanksAndLimits) {
    // The two readers differ in two rows. A kept lone CR at the end stays CR with GetNextLine but
    // becomes LF with GetNextLine2, and a last line of blanks gives an empty line only with
    // GetNextLine. The NUL row passes its length of 5, since a plain literal would stop at the
    // first byte.
    const LineCase cases[] = {
        {"blanks CR LF", std::string("  a\r\nb"), 3, {"a", "b"}, {"a", "b"}},
        {"lone CR", "a\rb", 3, {"a", "b"}, {"a", "b"}},
        {"LF CR gives an empty line", "a\n\rb", 3, {"a", "", "b"}, {"a", "", "b"}},
        {"last single byte", "a\nb", 3, {"a", "b"}, {"a", "b"}},
        {"one byte file", "x", 3, {"x"}, {"x"}},
        {"ends in lone CR", "a\r", 3, {"a"}, {"a"}},
        {"line end kept without flag 1", "a\r\nb\r", 2, {"a\n", "b\r"}, {"a\n", "b\n"}},
        {"blanks kept without flag 2", " \t a\n", 1, {" \t a"}, {" \t a"}},
        {"NUL and TAB skipped", std::string("\0\t a\n", 5), 3, {"a"}, {"a"}},
        {"blank-only last line", "a\n   ", 3, {"a", ""}, {"a"}},
        {"empty file", "", 3, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAll(c.bytes, c.flags), c.expected);
        EXPECT_EQ(ReadAll2(c.bytes, c.flags), c.expected2);
    }
}

TEST(LineReaders, PositionCountsEveryByteConsumed) {
    TempFile file("  a\r\nb");
    char buffer[16];
    int32_t pos = 0;
    // Two blanks, the letter and both bytes of CR LF make 5, although the line holds one
    // character. The file position must agree, so no byte read ahead is left uncounted.
    GetNextLine(file.f, buffer, &pos, 6, 3);
    EXPECT_STREQ(buffer, "a");
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(std::ftell(file.f), 5);
    GetNextLine(file.f, buffer, &pos, 6, 3);
    EXPECT_STREQ(buffer, "b");
    EXPECT_EQ(pos, 6);
    // At the limit nothing more is read.
    GetNextLine(file.f, buffer, &pos, 6, 3);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(pos, 6);
}

TEST(LineReaders, LimitShortOfTheFileAndFileShortOfTheLimit) {
    // The byte at the limit stays in the line whatever it is.
    EXPECT_EQ(ReadAll("ab\rcd", 3, 3), (Lines{"ab"}));
    // The flags come second and the limit third. With limit 3 the CR is the last byte allowed, and
    // without flag 1 it stays in the line.
    EXPECT_EQ(ReadAll("ab\rcd", 2, 3), (Lines{"ab\r"}));
    // Limit 2 ends the line after ab although no line end follows, and cd is never returned.
    EXPECT_EQ(ReadAll("abcd", 3, 2), (Lines{"ab"}));
    // A file shorter than its measured length still ends the caller's loop.
    EXPECT_EQ(ReadAll("ab\ncd", 3, 50), (Lines{"ab", "cd"}));
    // The file ends right after the CR, and the position must jump to 50 within that same call.
    // Otherwise the loop would collect an extra empty line.
    EXPECT_EQ(ReadAll("ab\r", 3, 50), (Lines{"ab"}));
    // Blanks after the last line end still count as a line, which comes out empty once they are
    // skipped.
    EXPECT_EQ(ReadAll("ab\n  ", 3, 50), (Lines{"ab", ""}));
}

TEST(LineReaders, LongLinesAreCutAndTheRestDropped) {
    std::string longLine(3000, 'x');
    std::string bytes = longLine + "\r\nnext\n";
    {
        TempFile file(bytes);
        // The 16 extra bytes are a guard area behind the size the reader may use.
        std::vector<char> buffer(kTextBufferSize + 16, '#');
        int32_t pos = 0;
        int32_t limit = static_cast<int32_t>(bytes.size());
        GetNextLine(file.f, buffer.data(), &pos, limit, 3);
        EXPECT_EQ(std::strlen(buffer.data()), kTextBufferSize - 1);
        EXPECT_EQ(buffer[kTextBufferSize], '#');  // nothing past the 1,024 bytes
        // The dropped characters count as well: 3000 letters plus CR LF. The next call therefore
        // starts at the following line and not in the middle of the cut one.
        EXPECT_EQ(pos, 3002);
        GetNextLine(file.f, buffer.data(), &pos, limit, 3);
        EXPECT_STREQ(buffer.data(), "next");
    }
    {
        TempFile file(bytes);
        std::vector<char> buffer(kTextBufferSize + 16, '#');
        ASSERT_EQ(GetNextLine2(file.f, buffer.data(), 3), 1);
        EXPECT_EQ(std::strlen(buffer.data()), kTextBufferSize - 1);
        EXPECT_EQ(buffer[kTextBufferSize], '#');
        ASSERT_EQ(GetNextLine2(file.f, buffer.data(), 3), 1);
        EXPECT_STREQ(buffer.data(), "next");
    }
    {
        // The sized forms keep size - 1 characters.
        TempFile file("abcdefgh\nij\n");
        // Size 4 leaves room for three letters and the terminator at indexes 0 to 3, so the # at
        // index 4 must survive.
        char small[5 + 1] = "#####";
        int32_t pos = 0;
        GetNextLineSized(file.f, small, 4, &pos, 12, 3);
        EXPECT_STREQ(small, "abc");
        EXPECT_EQ(small[4], '#');
        // All eight letters and the LF were consumed, though only three letters were kept. The
        // next read on the same stream starts at ij.
        EXPECT_EQ(pos, 9);
        EXPECT_EQ(GetNextLine2Sized(file.f, small, 4, 3), 1);
        EXPECT_STREQ(small, "ij");
    }
}

TEST(PathText, GrabPath) {
    // Leading spaces and tabs are skipped and the path ends at the first CR or LF. Spaces inside
    // it are kept, as in "a b".
    struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"  \tC:\\dir\\file.qys\r\nrest", "C:\\dir\\file.qys"},
        {"plain", "plain"},
        {"   \r\n", ""},
        {"", ""},
        {"a b\nc", "a b"},
    };
    for (const auto& c : cases) {
        char source[64];
        std::strcpy(source, c.source);
        // The junk text makes sure that an empty result is really written.
        char out[64] = "junk";
        EXPECT_EQ(GrabPath(source, out), 1);
        EXPECT_STREQ(out, c.expected) << c.source;
        EXPECT_STREQ(source, c.source);  // the source stays as it was
    }
    // No line end occurs here, so the cut at 1,023 characters is what ends the copy.
    std::string longPath(2000, 'p');
    std::vector<char> out(kTextBufferSize + 8, '#');
    GrabPath(longPath.c_str(), out.data());
    EXPECT_EQ(std::strlen(out.data()), kTextBufferSize - 1);
    EXPECT_EQ(out[kTextBufferSize], '#');
}

TEST(PathText, StripExtension) {
    // The cut is at the last dot of the last path part, so a.b.c gives a.b. A dot in a folder name
    // does not count, and neither does one that begins the file name. Both slash styles separate
    // parts.
    struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"scene.qys", "scene"},
        {"a.b.c", "a.b"},
        {".hidden", ".hidden"},
        {"x", "x"},
        {"", ""},
        {"noext", "noext"},
        {"my.folder/file", "my.folder/file"},
        {"my.folder\\file", "my.folder\\file"},
        {"my.folder/file.lwo", "my.folder/file"},
        {"dir/.profile", "dir/.profile"},
    };
    for (const auto& c : cases) {
        // The name is shortened in place, so each case works on a writable copy.
        char name[64];
        std::strcpy(name, c.name);
        StripExtension(name);
        EXPECT_STREQ(name, c.expected) << c.name;
    }
    // There is no result to compare; the call only has to return.
    StripExtension(nullptr);
}

TEST(PathText, FindFileName) {
    // The path is split at the last slash, backslash or drive colon. The slash itself is dropped,
    // but the colon stays with the directory, so C:box.qys gives C: and box.qys. A path whose only
    // separator is its first character is not split at all.
    struct {
        const char* path;
        const char* name;
        const char* directory;
    } cases[] = {
        {"C:\\scenes\\box.qys", "box.qys", "C:\\scenes"},
        {"/home/u/box.qys", "box.qys", "/home/u"},
        {"mixed\\dir/box", "box", "mixed\\dir"},
        {"C:\\box.qys", "box.qys", "C:"},
        {"C:box.qys", "box.qys", "C:"},
        {"box.qys", "box.qys", ""},
        {"/box", "/box", ""},
        {"\\box", "\\box", ""},
        {"dir/", "", "dir"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        char name[64] = "junk", directory[64] = "junk";
        FindFileName(c.path, name, directory);
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(directory, c.directory) << c.path;
    }
    // Outputs never pass 1,023 characters and the terminator.
    std::string longPath = std::string(1500, 'd') + "/" + std::string(1500, 'n');
    std::vector<char> name(kTextBufferSize + 8, '#'), directory(kTextBufferSize + 8, '#');
    FindFileName(longPath.c_str(), name.data(), directory.data());
    EXPECT_EQ(std::strlen(name.data()), kTextBufferSize - 1);
    EXPECT_EQ(std::strlen(directory.data()), kTextBufferSize - 1);
    EXPECT_EQ(name[kTextBufferSize], '#');
    EXPECT_EQ(directory[kTextBufferSize], '#');
}

TEST(PathText, GetMultiSelectPath) {
    // A selection is a run of strings closed by an empty one. The written \0 and the literal's own
    // terminator together form that end.
    const char single[] = "/scenes/box.qys\0";
    // With more than one string the first is the directory and the rest are file names, so index 1
    // means b.lwo.
    const char multiple[] = "/scenes\0a.qys\0b.lwo\0";
    // This directory already ends in a slash, so joining must not add a second: the result is /a,
    // not //a.
    const char root[] = "/\0a\0";
    // A lone string is a complete path and answers only to index 0. When the result is 0 the
    // output keeps its earlier text.
    struct {
        const char* selection;
        int32_t index;
        int32_t result;
        const char* path;
    } cases[] = {
        {single, 0, 1, "/scenes/box.qys"},
        {single, 1, 0, "unchanged"},
        {single, -1, 0, "unchanged"},
        {multiple, 0, 1, "/scenes/a.qys"},
        {multiple, 1, 1, "/scenes/b.lwo"},
        {multiple, 2, 0, "unchanged"},
        {root, 0, 1, "/a"},
        {"\0", 0, 0, "unchanged"},
    };
    for (const auto& c : cases) {
        char path[64] = "unchanged";
        EXPECT_EQ(GetMultiSelectPath(c.selection, path, c.index), c.result) << c.index;
        EXPECT_STREQ(path, c.path) << c.index;
    }
    // Built piece by piece because the inner NUL would end a C string. The joined path would be
    // 1,801 characters long and has to be cut.
    std::string big = std::string(900, 'd') + std::string(1, '\0') + std::string(900, 'n') + std::string(2, '\0');
    std::vector<char> path(kTextBufferSize + 8, '#');
    EXPECT_EQ(GetMultiSelectPath(big.data(), path.data(), 0), 1);
    EXPECT_EQ(std::strlen(path.data()), kTextBufferSize - 1);
    EXPECT_EQ(path[kTextBufferSize], '#');
}

TEST(Names, LegalNamesAndCharacterClasses) {
    // Both functions return 1 when they changed the text and 0 otherwise. QY_StringMakeLegalName
    // replaces a leading digit or dot and each character not allowed in names, while
    // SpacesToUnderScores touches spaces alone. Replacement goes byte by byte, so the two-byte
    // last letter of the caf row becomes two underscores.
    struct {
        const char* name;
        int32_t legalResult;
        const char* legal;
        int32_t spacesResult;
        const char* spaces;
    } cases[] = {
        {"1st box.v2", 1, "_st_box.v2", 1, "1st_box.v2"},
        {"Box_01", 0, "Box_01", 0, "Box_01"},
        {"a-b c!", 1, "a_b_c_", 1, "a-b_c!"},
        {".x", 1, "_x", 0, ".x"},
        {"caf\xc3\xa9", 1, "caf__", 0, "caf\xc3\xa9"},
        {"", 0, "", 0, ""},
    };
    for (const auto& c : cases) {
        char a[32], b[32];
        std::strcpy(a, c.name);
        std::strcpy(b, c.name);
        EXPECT_EQ(QY_StringMakeLegalName(a), c.legalResult) << c.name;
        EXPECT_STREQ(a, c.legal);
        EXPECT_EQ(SpacesToUnderScores(b), c.spacesResult) << c.name;
        EXPECT_STREQ(b, c.spaces);
    }
    // The second argument decides whether a dot is accepted: 1 allows it, while 0 and 2 do not.
    EXPECT_EQ(IsIdentChar('.', 0), 0);
    EXPECT_EQ(IsIdentChar('.', 2), 0);
    EXPECT_EQ(IsIdentChar('.', 1), 1);
    EXPECT_EQ(IsIdentStartChar('7'), 0);
    EXPECT_EQ(IsIdentChar('7', 0), 1);
    // High bytes must be refused in both forms a caller can pass: as 128 to 255, and as the
    // negative value a signed char gives, such as -23 for 0xE9.
    for (int c = 0x80; c < 0x100; ++c) {
        EXPECT_EQ(IsIdentStartChar(c), 0);
        EXPECT_EQ(IsIdentChar(static_cast<signed char>(c), 1), 0);
    }
}

}  // namespace
