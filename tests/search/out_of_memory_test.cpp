// Every host allocation failing in turn through both searches and both
// alternate steps: no crash, nothing left allocated, and a file or object
// that was found is never lost (a directory that cannot be remembered is
// just not remembered).
#include <functional>
#include "objects/objects.h"
#include "search_fixture.h"

namespace {

const char kBox[] = "TEXTOBJECT 1\nPoint 0 0 0\nPoint 1 0 0\nPoint 0 1 0\nPolygon 0 1 2\n";

class SearchOutOfMemory : public SearchTest {
protected:
    bool OutOfMemoryShown() const {
        for (const std::string& b : host.boxes)
            if (b.find("There isn't enough memory available") != std::string::npos) return true;
        return false;
    }
    // Runs `action` with the n-th allocation failing, n = 1, 2, ... until a
    // run makes fewer than n allocations; `check` looks at each outcome.
    void EachFailure(const std::function<void()>& prepare, const std::function<void(int)>& action) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            TearDown();
            SetUp();
            prepare();
            uint64_t start = host.AllocationCount();
            host.FailAllocation(n);
            action(n);
            bool reached = host.AllocationCount() - start >= static_cast<uint64_t>(n);
            host.FailAllocation(0);
            if (!reached || n > 400) break;
        }
    }
    ObjectRecord* NewRecord() {
        ObjectRecord* o = nullptr;
        if (!QY_ObjectAdd(&o, OBJECT_GEOMETRIC)) return nullptr;
        QY_ObjectSiblingSet(ObjectRootNode(), o, 1);
        QY_ObjectRename(o, "o");
        return o;
    }
};

TEST_F(SearchOutOfMemory, FileScanThroughTheScanAndTheAlternateFile) {
    int remembered = 0, lostDirectory = 0;
    // The parent scan with its history line; then the alternate file of a
    // later miss.
    EachFailure(
        [&] {
            File("p/objs/o.tob");
            File("alt/a.tob");
            Answer(sim::Answer::Yes);
        },
        [&](int) {
            int32_t flag = 0;
            char out[MODE_PATH_SIZE];
            EXPECT_EQ(FileScan(out, &flag, P("p/scenes/s.tsc").c_str(), "objs/o.tob", 0), 1);
            EXPECT_EQ(std::string(out), P("p/objs/o.tob"));
            host.boxes.clear();
            Answer(sim::Answer::Yes);
            AnswerFile(P("alt/a.tob"));
            int32_t found = FileScan(out, &flag, P("p/scenes/s.tsc").c_str(), "gone/a.tob", 0);
            if (found) {
                EXPECT_EQ(std::string(out), P("alt/a.tob"));
                (fglob->AlternateDirCount == 1 ? remembered : lostDirectory)++;
                if (fglob->AlternateDirCount == 0) {
                    EXPECT_TRUE(OutOfMemoryShown());
                }
            } else {
                EXPECT_TRUE(OutOfMemoryShown());  // the requester could not be shown
            }
        });
    EXPECT_GT(remembered, 0);
    EXPECT_GT(lostDirectory, 0);  // the copy failed once, the file was kept
}

TEST_F(SearchOutOfMemory, ObjectSearchThroughTheScanAndTheAlternateObject) {
    int kept = 0, placeholders = 0;
    EachFailure(
        [&] {
            File("p/objs/o.tob", kBox);
            File("alt/a.tob", kBox);
            fglob->AutoProjectScan = 1;
        },
        [&](int) {
            int32_t flag = 0;
            SceneLoadCounts counts{};
            ObjectRecord* first = NewRecord();
            if (!first) return;
            EXPECT_EQ(ObjectSearch(&first, &flag, P("p/scenes/s.tsc").c_str(), "objs/o.tob", &counts, 0, 0), 1);
            // Later: the prompt is not reached; a miss goes to the alternate.
            ObjectRecord* second = NewRecord();
            if (!second) return;
            host.boxes.clear();
            Answer(sim::Answer::Yes);
            AnswerFile(P("alt/a.tob"));
            counts = {};
            EXPECT_EQ(ObjectSearch(&second, &flag, P("p/scenes/s.tsc").c_str(), "gone/a.tob", &counts, 0, 0), 1);
            // A load the server could not finish leaves the object missing.
            if (second->Type == OBJECT_NULL) {
                ++placeholders;
                EXPECT_STREQ(second->Name, "a.tob");
            } else {
                ++kept;
                EXPECT_EQ(counts.ObjectsFound, 1u);
                if (fglob->AlternateDirCount == 0) {
                    EXPECT_TRUE(OutOfMemoryShown());
                }
            }
        });
    EXPECT_GT(kept, 0);
    EXPECT_GT(placeholders, 0);
}

TEST_F(SearchOutOfMemory, TheAlternateDirectoryCopyFailingKeepsTheHit) {
    File("alt/a.tob", kBox);
    // Count the allocations of a run to find the copy: the last one made.
    auto run = [&](int fail) {
        TearDown();
        SetUp();
        File("alt/a.tob", kBox);
        int32_t flag = 1;
        Answer(sim::Answer::Yes);
        AnswerFile(P("alt/a.tob"));
        char out[MODE_PATH_SIZE];
        uint64_t start = host.AllocationCount();
        host.FailAllocation(fail);
        int32_t found = FileScan(out, &flag, P("p/s.tsc").c_str(), "a.tob", 0);
        host.FailAllocation(0);
        return std::make_pair(found, host.AllocationCount() - start);
    };
    auto [found, allocations] = run(0);
    ASSERT_EQ(found, 1);
    ASSERT_EQ(fglob->AlternateDirCount, 1);
    std::tie(found, allocations) = run(static_cast<int>(allocations));
    EXPECT_EQ(found, 1);
    EXPECT_EQ(fglob->AlternateDirCount, 0);
    EXPECT_TRUE(OutOfMemoryShown());
}

}  // namespace
