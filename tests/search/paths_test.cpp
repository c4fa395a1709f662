// The path functions: dropping a leading component, the path to store for a
// file, a path relative to a base, full paths worked out from the text, and
// the current directory.
#include "search_fixture.h"

namespace {

using PathsTest = SearchTest;

TEST(StripLeadingPathComponent, Table) {
    const struct {
        const char* path;
        int32_t result;
        const char* out;
    } cases[] = {
        {"C:\\a\\b", 1, "a\\b"}, {"a\\b", 1, "b"}, {"b", 0, ""},         {"", 0, ""},
        {"\\\\srv\\x", 1, "srv\\x"}, {"/a/b", 1, "a/b"}, {"x:", 1, ""}, {"a//b", 1, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char out[64] = "";
        EXPECT_EQ(StripLeadingPathComponent(c.path, out), c.result);
        if (c.result) {
            EXPECT_STREQ(out, c.out);
        }
        // In place, as the search uses it.
        char same[64];
        std::snprintf(same, sizeof same, "%s", c.path);
        EXPECT_EQ(StripLeadingPathComponent(same, same), c.result);
        EXPECT_STREQ(same, c.result ? c.out : c.path);
    }
    char out[8];
    EXPECT_EQ(StripLeadingPathComponent(nullptr, out), 0);
    // C:\a\b gives a\b, then b, then no more.
    char walk[] = "C:\\a\\b";
    std::vector<std::string> seen;
    while (StripLeadingPathComponent(walk, walk)) seen.push_back(walk);
    EXPECT_EQ(seen, (std::vector<std::string>{"a\\b", "b"}));
}

TEST(LexicalFullPath, Table) {
    const struct {
        const char* base;
        const char* name;
        const char* full;
    } cases[] = {
        {"/p", "a/./b", "/p/a/b"},   {"/p", "../a", "/a"},        {"/p", "a//b///", "/p/a/b"},
        {"/p", "/x/../y", "/y"},     {"/p", "../../../a", "/a"}, {"/p", "", "/p"},
        {"/p", "a\\b", "/p/a/b"},    {"rel", "a", "/rel/a"},     {"/", "..", "/"},
        {"/p/q/", ".", "/p/q"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::LexicalFullPath(c.base, c.name), c.full) << c.base << " " << c.name;
}

TEST_F(PathsTest, GetAbsolutePathWorksFromTheProjectDirectoryText) {
    const std::string content = P("content");
    const struct {
        const char* project;  // relative ones count from the content directory
        const char* name;
        std::string full;
    } cases[] = {
        {"/proj", ".", "/proj"},
        {"/proj", "..", "/"},
        {"/proj", "a//b", "/proj/a/b"},
        {"/proj", "/abs/./x", "/abs/x"},
        {"/proj/", "sub/../f.tob", "/proj/f.tob"},
        {"work", "f.tob", content + "/work/f.tob"},
        {"", "f.tob", content + "/f.tob"},
        {"../up", "f", P("up/f")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.project) + " " + c.name);
        SetProject(c.project);
        std::string before = Cwd();
        char out[MODE_PATH_SIZE] = "junk";
        EXPECT_EQ(GetAbsolutePath(out, c.name), 1);
        EXPECT_EQ(out, c.full);
        EXPECT_EQ(Cwd(), before);  // the current directory is not used or changed
    }
    EXPECT_TRUE(fs.directories.empty());
    // Too long: 0 and nothing written; NULL name: 0.
    SetProject("/proj");
    char out[MODE_PATH_SIZE] = "junk";
    EXPECT_EQ(GetAbsolutePath(out, std::string(1100, 'a').c_str()), 0);
    EXPECT_STREQ(out, "");
    std::snprintf(out, sizeof out, "junk");
    EXPECT_EQ(GetAbsolutePath(out, nullptr), 0);
    EXPECT_STREQ(out, "");
    // 1,023 characters fit exactly.
    std::string name = "/" + std::string(1022, 'n');
    EXPECT_EQ(GetAbsolutePath(out, name.c_str()), 1);
    EXPECT_EQ(out, name);
    // Without a content directory the base directory anchors the project.
    host.SetContentDirectory(std::nullopt);
    RebindName("dr");
    SetProject("rel");
    EXPECT_EQ(GetAbsolutePath(out, "f"), 1);
    EXPECT_EQ(out, platform::LexicalFullPath(host.ApplicationDirectory(), "rel/f"));
}

TEST_F(PathsTest, StripContentAndStripPath) {
    const struct {
        const char* project;
        const char* path;
        uint32_t absolute;
        const char* out;
    } cases[] = {
        {"/proj", "/proj/obj/a.tob", 0, "obj/a.tob"},
        {"/proj", "/PROJ/obj/a.tob", 0, "/PROJ/obj/a.tob"},    // Linux names differ by case
        {"/proj", "/projX/a.tob", 0, "/projX/a.tob"},          // a longer sibling name
        {"/proj//", "/proj/obj/a.tob", 0, "obj/a.tob"},        // trailing separators
        {"/proj", "/proj\\obj\\a.tob", 0, "obj\\a.tob"},
        {"/proj", "/proj", 0, "/proj"},
        {"/", "/a/b", 0, "a/b"},                                // the root keeps its '/'
        {"", "/proj/a", 0, "/proj/a"},
        {"/proj", "obj/../a.tob", 1, "/proj/a.tob"},            // UseAbsolutePaths
        {"/proj", "/proj/obj/a.tob", 1, "/proj/obj/a.tob"},
    };
    host.Int("iInterface_Active") = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.project) + " " + c.path);
        SetProject(c.project);
        fglob->UseAbsolutePaths = c.absolute;
        char out[MODE_PATH_SIZE] = "junk";
        StripContent(out, c.path, 0);
        EXPECT_STREQ(out, c.out);
        EXPECT_EQ(Project(), c.project);  // only a copy is trimmed
        if (!c.absolute) {
            StripPath(out, c.path, c.project);
            EXPECT_STREQ(out, c.out);
        }
    }
    fglob->UseAbsolutePaths = 0;
    // The output may be the path given.
    SetProject("/proj");
    char same[MODE_PATH_SIZE] = "/proj/obj/a.tob";
    StripContent(same, same, 0);
    EXPECT_STREQ(same, "obj/a.tob");
    std::snprintf(same, sizeof same, "%s", "/base/x/y");
    StripPath(same, same, "/base");
    EXPECT_STREQ(same, "x/y");
    std::snprintf(same, sizeof same, "%s", "sub/../f");
    EXPECT_EQ(GetAbsolutePath(same, same), 1);
    EXPECT_STREQ(same, "/proj/f");
    char out[MODE_PATH_SIZE] = "junk";
    StripPath(out, "/a/b", nullptr);
    EXPECT_STREQ(out, "/a/b");
    StripContent(out, nullptr, 0);
    EXPECT_STREQ(out, "");
    // Batch work: the project directory becomes the content directory first
    // (not with flag 1).
    host.Int("iInterface_Active") = 0;
    const std::string content = P("content");
    SetProject("/proj");
    StripContent(out, "/proj/a.tob", 1);
    EXPECT_STREQ(out, "a.tob");
    EXPECT_EQ(Project(), "/proj");
    StripContent(out, (content + "/obj/a.tob").c_str(), 0);
    EXPECT_STREQ(out, "obj/a.tob");
    EXPECT_EQ(Project(), content);
    // Too long for the buffer: empty, never cut.
    std::string longPath = "/other/" + std::string(1100, 'z');
    std::snprintf(out, sizeof out, "junk");
    StripContent(out, longPath.c_str(), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(PathsTest, SetCurDirChangesTheProcessDirectory) {
    SetCurDir(P("content").c_str());
    EXPECT_EQ(Cwd(), P("content"));
    SetCurDir(nullptr);
    SetCurDir("");
    EXPECT_EQ(Cwd(), P("content"));
    EXPECT_EQ(fs.directories, std::vector<std::string>{P("content")});
    SetCurDir(P("nowhere").c_str());  // a folder that is not there changes nothing
    EXPECT_EQ(Cwd(), P("content"));
}

TEST_F(PathsTest, StartUpAndShutdownMakeTheContentDirectoryCurrent) {
    // The fixture started the mode with the content directory as project.
    EXPECT_EQ(Cwd(), P("content"));
    Folder("elsewhere");
    ASSERT_EQ(chdir(P("elsewhere").c_str()), 0);
    host.ShutdownMode();
    EXPECT_EQ(Cwd(), P("content"));
}

}  // namespace
