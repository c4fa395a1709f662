// The name rules of the saves: extensions forced per kind, the number split
// of the incremental names, the export's extension handling, and the
// file-exists test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <string>
#include "files/save_support.h"
#include "files/saving.h"

namespace {

// Copies the text into a 1,024-byte buffer but tells ForceSaveExtension that it has just size
// bytes, so a small limit can be tested without a small array. A refusal comes back as the prefix
// plus whatever the buffer then holds, which lets a test also see that the text was left as it
// was.
std::string Forced(const std::string& text, SaveKindId kind, size_t size = 64) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    return ForceSaveExtension(buffer, size, kind) ? buffer : "(does not fit) " + std::string(buffer);
}

TEST(SaveNames, ExtensionForcedPerKind) {
    const struct {
        const char* text;
        const char* scene;
        const char* project;
    } cases[] = {
        {"a.qys", "a.qys", "a.cpj"},
        {"a.cpj", "a.qys", "a.cpj"},
        {"notes.txt", "notes.txt.qys", "notes.txt.cpj"},
        {"abc", "abc.qys", "abc.cpj"},
        {"ab", "ab.qys", "ab.cpj"},
        {".cpj", ".cpj.qys", ".cpj.cpj"},  // at most 4 characters: always appended
        {"x.qys.cpj", "x.qys", "x.qys.cpj"},
        {"A.QYS", "A.QYS.qys", "A.QYS.cpj"},  // bytes compared, case counts
        {"", ".qys", ".cpj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Forced makes a fresh copy per call, so the scene result cannot leak into the project
        // check on the next line.
        EXPECT_EQ(Forced(c.text, SAVE_KIND_SCENE), c.scene);
        EXPECT_EQ(Forced(c.text, SAVE_KIND_PROJECT), c.project);
    }
    // Nothing is written past the buffer: "abcd.txt" + ".qys" needs 13 bytes.
    EXPECT_EQ(Forced("abcd.txt", SAVE_KIND_SCENE, 12), "(does not fit) abcd.txt");
    // 8 characters of name, 4 of extension and the terminator make 13, so this is the smallest
    // size that succeeds.
    EXPECT_EQ(Forced("abcd.txt", SAVE_KIND_SCENE, 13), "abcd.txt.qys");
}

TEST(SaveNames, LinkedExtensions) {
    const struct {
        const char* text;
        const char* scene;
        const char* lightWave;
    } cases[] = {
        {"b.lws", "b.qys", "b.lws"},
        {"b", "b.qys", "b.lws"},
        {"/s/a.qys", "/s/a.qys", "/s/a.lws"},
        {"x.qys.lws", "x.qys.qys", "x.qys.lws"},  // the other extension gives way, then own is appended
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The function edits its argument in place, so the two directions need separate copies of
        // the same text.
        char scene[64], lightWave[64];
        std::snprintf(scene, sizeof scene, "%s", c.text);
        std::snprintf(lightWave, sizeof lightWave, "%s", c.text);
        // The last argument picks the extension: false forces .qys, true forces .lws.
        ASSERT_TRUE(ForceLinkedExtension(scene, sizeof scene, false));
        ASSERT_TRUE(ForceLinkedExtension(lightWave, sizeof lightWave, true));
        EXPECT_STREQ(scene, c.scene);
        EXPECT_STREQ(lightWave, c.lightWave);
    }
}

TEST(SaveNames, NumberSplits) {
    const struct {
        const char* name;
        bool file;  // SplitFileNumber, else SplitTrailingNumber
        const char* rest;
        uint32_t number;
    } cases[] = {
        {"shot_9", false, "shot_", 9},
        {"shot", false, "shot", 0},
        {"8", false, "8", 0},
        {"x12", false, "x", 12},
        {"123", false, "1", 23},  // the first character is never taken
        {"", false, "", 0},
        {"a4294967295", false, "a", 4294967295u},
        {"a4294967296", false, "a4294967296", 0},  // too large for 32 bits: no number
        {"a.qys", true, "a.qys", 0},               // five characters: the extension stays
        {"walk0003.qys", true, "walk", 3},
        {"take12.cpj", true, "take", 12},
        {"walk9999.qys", true, "walk", 9999},
        {"walk.qys", true, "walk", 0},
        {"v2.tar.gz", true, "v2.tar.gz", 0},  // ".gz" is no three-character extension
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char name[64];
        std::snprintf(name, sizeof name, "%s", c.name);
        // 77 appears in no row, so the rows that expect 0 prove that the function stores a number
        // even when the name has none.
        uint32_t number = 77;
        if (c.file)
            SplitFileNumber(name, &number);
        else
            SplitTrailingNumber(name, &number);
        // For walk0003.qys both the extension and the digits are gone from the name, leaving walk,
        // and the leading zeros do not survive in the number 3.
        EXPECT_STREQ(name, c.rest);
        EXPECT_EQ(number, c.number);
    }
}

TEST(SaveNames, StripNonNumericExtension) {
    const struct {
        const char* name;
        const char* stripped;
    } cases[] = {{"shot.001", "shot.001"}, {"shot.tga", "shot"}, {".tga", ".tga"}, {"a.tga", "a"},
                 {"shot.0a1", "shot"},     {"robot", "robot"},   {"", ""},         {"ab.c", "ab.c"}};
    // An extension of three digits counts as a frame number and stays, while a single letter, as
    // in .0a1, is enough to have it removed. A name that is nothing but an extension is kept,
    // since stripping it would leave an empty name.
    for (const auto& c : cases) {
        char name[32];
        std::snprintf(name, sizeof name, "%s", c.name);
        StripNonNumericExtension(name);
        EXPECT_STREQ(name, c.stripped) << c.name;
    }
}

TEST(SaveNames, ServerExtension) {
    FileIOServer server{};
    char obj[] = "obj";
    char* extensions[] = {obj, nullptr};
    // The array ends with a null entry that ExtensionCount does not include, hence one extension
    // and two slots.
    server.Extensions = extensions;
    server.ExtensionCount = 1;
    char name[16] = "robot.lwo";
    ASSERT_TRUE(AddServerExtension(name, sizeof name, &server));
    EXPECT_STREQ(name, "robot.obj");
    // The numeric ending is part of the name here, so the server's extension is added after it:
    // frame.001.obj takes 13 characters and a terminator, which fits the 16 bytes.
    std::snprintf(name, sizeof name, "%s", "frame.001");
    ASSERT_TRUE(AddServerExtension(name, sizeof name, &server));
    EXPECT_STREQ(name, "frame.001.obj");
    // Does not fit: unchanged.
    std::snprintf(name, sizeof name, "%s", "abcdefghijkl");
    // 12 characters plus .obj and the terminator need 17 bytes, one more than the buffer has.
    EXPECT_FALSE(AddServerExtension(name, sizeof name, &server));
    EXPECT_STREQ(name, "abcdefghijkl");
    // A server without extensions: only the extension is stripped.
    server.Extensions = nullptr;
    // ExtensionCount is still 1, so the null Extensions pointer alone has to be enough to mean
    // that there is nothing to append.
    std::snprintf(name, sizeof name, "%s", "robot.lwo");
    ASSERT_TRUE(AddServerExtension(name, sizeof name, &server));
    EXPECT_STREQ(name, "robot");
}

TEST(SaveNames, JoinWithSlashOrBareName) {
    char out[16];
    // An empty directory adds no slash, because /walk0001.qys would name a file in the root
    // folder.
    ASSERT_TRUE(JoinSavePath(out, sizeof out, "", "walk0001.qys"));
    EXPECT_STREQ(out, "walk0001.qys");
    ASSERT_TRUE(JoinSavePath(out, sizeof out, "/s", "a.qys"));
    EXPECT_STREQ(out, "/s/a.qys");
    // 7 characters of directory, the slash, 10 of name and the terminator need 19 bytes. On
    // failure the output is emptied, so no cut path is left that could name another file.
    EXPECT_FALSE(JoinSavePath(out, sizeof out, "/scenes", "a_long.qys"));
    EXPECT_STREQ(out, "");
}

TEST(SaveNames, FileExistsOnlyForRegularFiles) {
    char tmpl[] = "/tmp/filemode_exists_XXXXXX";
    // mkdtemp replaces the X characters in place, which is why the template is a writable array
    // and not a string literal.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before it is tested.
    std::ofstream(dir + "/a.qys") << "x";
    EXPECT_EQ(FileExists((dir + "/a.qys").c_str()), 1);
    EXPECT_EQ(FileExists(dir.c_str()), 0);  // a folder opens for reading here
    EXPECT_EQ(FileExists((dir + "/none.qys").c_str()), 0);
    EXPECT_EQ(FileExists(""), 0);
    EXPECT_EQ(FileExists(nullptr), 0);
    // rmdir removes empty folders only, so the file has to go first.
    std::remove((dir + "/a.qys").c_str());
    rmdir(dir.c_str());
}

}  // namespace
