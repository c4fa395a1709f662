// Damaged and hostile module files: what a count or a claim in the file may
// cost, and reading with the host's allocations failing.
#include <cstdio>
#include "files/module_data.h"
#include "fixture.h"
#include "mode/host_names.h"

namespace {

class HostileFiles : public ModeFixture {
protected:
    // The most host memory reading the file took, per byte of the file.
    double PeakPerByte(const std::string& text) {
        WriteFile(Path("in.txt"), text);
        uint64_t before = host.LiveBytes();
        host.ResetPeakBytes();
        DataFormat* record = nullptr;
        ReadModuleFile(Path("in.txt").c_str(), &record, nullptr);
        double perByte = static_cast<double>(host.PeakBytes() - before) / static_cast<double>(text.size());
        FormatFree(&record, 0);
        EXPECT_EQ(host.LiveBytes(), before);
        return perByte;
    }
    static std::string Repeat(const std::string& s, size_t n) {
        std::string out;
        out.reserve(s.size() * n);
        for (size_t i = 0; i < n; ++i) out += s;
        return out;
    }
};

// A file of F bytes costs the host at most kBytesPerFileByte times F: an
// entry takes at least two bytes of the file and one 80-byte record (twice
// while its array grows) and its name.
constexpr double kBytesPerFileByte = 90;

}  // namespace

TEST_F(HostileFiles, CountsCostOnlyWhatTheFileHolds) {
    const std::string head = "BeginModuleData a\nFormatType 0\n";
    const size_t n = 100000;
    struct Case {
        const char* what;
        std::string body;
        double atMost;  // bytes of host memory per byte of the file
    };
    const Case cases[] = {
        {"a claimed count with blank lines", "FormatEntries 199999 L\n" + Repeat("\n", 2 * n), 1},
        {"a claimed count with one entry", "FormatEntries 199999 L\n" + Repeat("\n", 2 * n) + "x 9 1\n", 1},
        {"the densest entries", "FormatEntries 199999 L\n" + Repeat("a\n", n), kBytesPerFileByte},
        {"the densest entries, just past a doubling", "FormatEntries 131075 L\n" + Repeat("a\n", 65537),
         kBytesPerFileByte},
        {"named entries", "FormatEntries 599999 L\n" + Repeat("a 9 1\n", n), kBytesPerFileByte},
        {"entries after half the file", "FormatEntries 199999 L\n" + Repeat("\n", n) + Repeat("a\n", n / 2),
         kBytesPerFileByte},
        {"list headers", Repeat("FormatEntries 99 L\n", n / 10), kBytesPerFileByte},
    };
    for (const Case& c : cases) {
        double perByte = PeakPerByte(head + c.body + "EndModuleData\n");
        EXPECT_LE(perByte, c.atMost) << c.what;
        std::printf("%s: %.1f host bytes per file byte\n", c.what, perByte);
    }
}

// The entry array holds every entry read and one more record; the count
// the list states is what was read.
TEST_F(HostileFiles, ListsGrowToTheEntriesRead) {
    for (int entries : {1, 2, 3, 17, 64, 65, 1000}) {
        WriteFile(Path("in.txt"), "BeginModuleData a\nFormatType 0\nFormatEntries " + std::to_string(entries + 1) +
                                      " L\n" +
                                      Repeat("e 9 7\n", static_cast<size_t>(entries)) + "EndModuleData\n");
        DataFormat* record = nullptr;
        ASSERT_EQ(ReadModuleFile(Path("in.txt").c_str(), &record, nullptr), 1);
        FormatEntryList* list = FindList(record, "L");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Count, entries);
        for (int i = 0; i < entries; ++i) ASSERT_EQ(Value<int32_t>(list->Entries[i]), 7) << entries;
        Arg* made = qyNewArg(1);  // the spare record stays as the host made it
        EXPECT_EQ(std::memcmp(&list->Entries[entries], made, sizeof(Arg)), 0) << entries;
        HostFreeBlock(made);
        FormatFree(&record, 0);
    }
}

// A motion the host does not accept leaves no block behind and no value.
TEST_F(HostileFiles, MotionTheHostRefusesIsReleased) {
    WriteFile(Path("in.txt"), "BeginModuleData a\nFormatType 0\nFormatEntries 1 L\n\t\tm 12 Motion");
    size_t before = host.LiveBlocks();
    DataFormat* record = nullptr;
    ReadModuleFile(Path("in.txt").c_str(), &record, nullptr);
    ASSERT_NE(record, nullptr);
    FormatEntryList* list = FindList(record, "L");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count, 1);
    EXPECT_EQ(Value<void*>(list->Entries[0]), nullptr);
    EXPECT_EQ(host.LiveBlocks(), before + 5);  // record, list, its name, entries, the entry's name
    FormatFree(&record, 0);
}

// Every allocation of a read failed in turn: whatever was read is released.
TEST_F(HostileFiles, ReadingWithEachAllocationFailed) {
    WriteFile(Path("in.txt"), "BeginModuleData a\nFormatType 0\nFormatEntries 9 L\n" + Repeat("e 6 text\n", 9) +
                                  "FormatEntries 2 M\n\t\tm 12 Motion\nTextMotion m 0\n\t\tn 9 1\nEndModuleData\n");
    uint64_t start = host.AllocationCount();
    DataFormat* record = nullptr;
    ASSERT_EQ(ReadModuleFile(Path("in.txt").c_str(), &record, nullptr), 1);
    FormatFree(&record, 0);
    uint64_t total = host.AllocationCount() - start;
    ASSERT_GT(total, 20u);
    size_t live = host.LiveBlocks();
    for (uint64_t n = 1; n <= total; ++n) {
        host.FailAllocation(static_cast<int>(n));
        record = nullptr;
        ReadModuleFile(Path("in.txt").c_str(), &record, nullptr);
        FormatFree(&record, 0);
        host.FailAllocation(0);
        EXPECT_EQ(host.LiveBlocks(), live) << "allocation " << n;
    }
}
