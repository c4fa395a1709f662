// The module-data reader against the one it replaces, on random module
// texts: CR, LF and CR LF line ends, lines longer than the line buffer, no
// final line end, every type code with good and damaged values, names of
// objects, images and global variables, motions the host reads from the
// same FILE, short and damaged lists, keywords that only begin a line, and
// custom blocks. The records, the results, the positions and the FILE's
// own position after each block are compared.
#include <random>
#include "files/custom_data.h"
#include "files/module_data.h"
#include "fixture.h"
#include "host/variable.h"
#include "hostsim/sim_config.h"
#include "reference/module_read_today.h"

namespace {

constexpr const char* kNames[] = {"Box", "Light", "pic", "alpha", "beta", "none", "(none)", "Motion"};

std::string Pick(std::mt19937& r, std::initializer_list<const char*> words) {
    return *(words.begin() + r() % words.size());
}

std::string Number(std::mt19937& r) {
    switch (r() % 6) {
    case 0: return std::to_string(static_cast<int>(r() % 2001) - 1000);
    case 1: return std::to_string((static_cast<double>(r() % 200001) - 100000) / 7.0);
    case 2: return Pick(r, {"0x10", "010", "-0", "1e5", "+3.5", "inf", "nan", "5000000000"});
    case 3: return Pick(r, {"", "x", "-", ".", "1e", " "});
    default: return std::to_string(r() % 256);
    }
}

// The value text of an entry of type code `code` (sometimes another's).
std::string Value(std::mt19937& r, int code) {
    if (r() % 10 == 0) code = static_cast<int>(r() % 40);
    switch (code) {
    case QY_ARG_STRING:
        if (r() % 10 == 0) return std::string(1100 + r() % 600, 's');  // beyond the line buffer
        return Pick(r, {"two words", "   spaced", "", "(null)", "a\tb"});
    case QY_ARG_OBJECT:
    case QY_ARG_GLOBAL:
    case QY_ARG_IMAGE: return kNames[r() % 8];
    case QY_ARG_MOTION:
        if (r() % 3 == 0) return "(none)";
        return "Motion\nTextMotion Box 1\n  Key 0 " + Number(r) + " 2 3\n" + (r() % 2 ? "Key 1 4 5 6\n" : "") + "x";
    default: {
        std::string v = Number(r);
        for (int n = static_cast<int>(r() % 4); n > 0; --n) v += " " + Number(r);
        return v;
    }
    }
}

std::string EntryLine(std::mt19937& r) {
    switch (r() % 22) {
    case 21: {  // name, type code and value starting anywhere in the line's first 40 characters
        auto blanks = [&r] {
            std::string b(1 + r() % 6, ' ');
            for (char& c : b)
                if (r() % 3 == 0) c = '\t';
            return b;
        };
        std::string line = std::string(1 + r() % 34, 'n') + blanks();
        line += Pick(r, {"2", "9", "38", "39", "3x", "007", "x", "-2", "6"});
        if (r() % 8) line += blanks() + Pick(r, {"1.5", "-7", "word w", "1 2 3"});
        if (r() % 6 == 0) line += blanks();
        return line;
    }
    case 0: return "";
    case 1: return "Lonely";
    case 2: return std::string(300 + r() % 100, 'n') + " 9 5";  // a name beyond its buffer
    case 3: return Pick(r, {"EndModuleDataX", "FormatEntriesQ 2 q", "BeginCustomModuleData", "EntryE 99 1"});
    case 4: {  // NULs in and after names, type codes of other forms, names of 15 to 17 characters
        std::string line = Pick(r, {"na@me 2 1.5", "name@ 2 1.5", "name 2@ 5", "@ 9 1", "name +5 7", "name 007 3",
                                    "name 12x 4", "name 38 1", "name 39 1", "n\t\t 3 1 2 3",
                                    "fifteen_charsXX 9 4", "sixteen_charsXXX 9 4", "seventeen_charsXX@ 9 4"});
        for (char& c : line)
            if (c == '@') c = '\0';
        return line;
    }
    default: {
        const int code = static_cast<int>(r() % 39);
        std::string line = "\t\te" + std::to_string(r() % 1000) + " " + std::to_string(code) + " " + Value(r, code);
        if (r() % 15 == 0) line = "e " + Pick(r, {"x", "-3", "40", " 2"}) + " 1";
        return line;
    }
    }
}

std::string CustomBlock(std::mt19937& r) {
    std::string block = "BeginCustomModuleData\nCMVersion 1\n";
    const int flags = static_cast<int>(r() % 3);
    block += "CMFlags " + std::to_string(flags) + "\nCMLength 9\ncustombegin\n";
    if (flags == CUSTOM_UUENCODED) {
        std::string bytes(r() % 200, '\0');
        for (auto& c : bytes) c = static_cast<char>(r());
        BuffData* text = nullptr;
        QY_AllocBuffData(&text);
        QY_UUEncode(bytes.data(), static_cast<int32_t>(bytes.size()), text);
        std::string encoded(text->Data, text->Used);
        QY_FreeBuffData(&text);
        block += encoded.substr(12, encoded.size() - 12 - 10);  // its lines without begin and end
    } else {
        block += "  raw line\nsecond\n";
    }
    return block + "customend\nEndCustomModuleData\n";
}

// A text of a few blocks with junk between them, its line ends made CR,
// LF or CR LF (one kind per text or per line), perhaps without the last.
std::string RandomModuleText(std::mt19937& r) {
    std::string text;
    for (int blocks = 1 + static_cast<int>(r() % 3); blocks > 0; --blocks) {
        if (r() % 3 == 0) text += "junk before\n";
        text += Pick(r, {"BeginModuleData a", "BeginExtensionData b", "BeginModeData c", "BeginModuleDataX"}) + "\n";
        if (r() % 4 == 0) text += "ignored\n";
        text += Pick(r, {"\tFormatType 0", "FormatType 3", "FormatType x", "FormatType -1\nFormatType 0"}) + "\n";
        for (int lists = static_cast<int>(r() % 4); lists > 0; --lists) {
            const int entries = static_cast<int>(r() % 12);
            int claimed = entries;
            if (r() % 4 == 0) claimed = static_cast<int>(r() % 20);
            text += "\tFormatEntries " + (r() % 12 ? std::to_string(claimed) : std::string("")) + " list" +
                    std::to_string(r() % 5) + "\n";
            for (int i = 0; i < entries; ++i) text += EntryLine(r) + "\n";
        }
        if (r() % 4 == 0) text += CustomBlock(r);
        if (r() % 8) text += Pick(r, {"EndModuleData", "EndModuleData trailing"}) + "\n";
    }
    const int ends = static_cast<int>(r() % 4);  // 0 LF, 1 CR LF, 2 CR, 3 mixed
    std::string out;
    for (char c : text) {
        if (c != '\n') {
            out += c;
            continue;
        }
        const int kind = ends == 3 ? static_cast<int>(r() % 3) : ends;
        out += kind == 0 ? "\n" : kind == 1 ? "\r\n" : "\r";
    }
    if (!out.empty() && r() % 3 == 0) out.erase(out.find_last_not_of("\r\n") + 1);
    return out;
}

// Everything a record holds, as text: lists, entries (values by type, the
// pointers of looked-up names as they are), custom data.
std::string Describe(const DataFormat* record) {
    if (!record) return "(no record)";
    std::string d = "lists " + std::to_string(record->ListCount) + " custom " + std::to_string(record->CustomFlags);
    if (record->Custom) d += " [" + std::string(record->Custom->Data, record->Custom->Used) + "]";
    for (const FormatEntryList* l = record->Lists; l; l = l->Next) {
        d += "\nlist " + std::string(l->Name ? l->Name : "(null)") + " " + std::to_string(l->Count) + " " +
             std::to_string(l->Flags) + " " + std::to_string(l->Tag);
        for (int32_t i = 0; l->Entries && i < l->Count; ++i) {
            const Arg& a = l->Entries[i];
            d += "\n  " + std::string(a.Name ? a.Name : "(null)") + " " + std::to_string(a.Type) + " " +
                 std::to_string(a.Flags) + " ";
            void* pointer = nullptr;
            std::memcpy(&pointer, a.Value, sizeof pointer);
            if (a.Type == QY_ARG_STRING)
                d += pointer ? static_cast<const char*>(pointer) : "(null)";
            else if (a.Type == QY_ARG_MOTION)
                d += pointer ? "motion " + sim::config::MotionText(pointer) : "(none)";
            else
                d += std::string(reinterpret_cast<const char*>(a.Value), sizeof a.Value);
        }
    }
    return d;
}

class ModuleReadDifferential : public ModeFixture {
protected:
    void SetUp() override {
        ModeFixture::SetUp();
        AddSceneObject("Box");
        AddSceneObject("Light");
        sim::config::AddImage("pic");
        a_.Name = const_cast<char*>("alpha");
        b_.Name = const_cast<char*>("beta");
        b_.Index = 1;
        host.iface->SortedVariables = &globals_;
    }
    void TearDown() override {
        host.iface->SortedVariables = nullptr;
        ModeFixture::TearDown();
    }

private:
    Variable a_{}, b_{};
    Variable* items_[2] = {&a_, &b_};
    VariableList globals_{2, 0, items_};
};

TEST_F(ModuleReadDifferential, ReadModuleFileAsBefore) {
    std::mt19937 random(4122);
    const std::string path = Path("in.txt");
    for (int run = 0; run < 1500; ++run) {
        const std::string text = RandomModuleText(random);
        SCOPED_TRACE("run " + std::to_string(run) + ": " + text.substr(0, 300));
        WriteFile(path, text);
        const char* header = random() % 5 == 0 ? "BeginExtensionData" : nullptr;
        DataFormat* now = nullptr;
        DataFormat* before = nullptr;
        const size_t blocksAtStart = host.LiveBlocks();
        const int32_t rcNow = ReadModuleFile(path.c_str(), &now, header);
        const size_t blocksNow = host.LiveBlocks() - blocksAtStart;
        const int32_t rcBefore = module_read_today::ReadModuleFile(path.c_str(), &before, header);
        EXPECT_EQ(rcNow, rcBefore);
        EXPECT_EQ(host.LiveBlocks() - blocksAtStart - blocksNow, blocksNow);  // the same host blocks held
        EXPECT_EQ(Describe(now), Describe(before));
        FormatFree(&now, 0);
        FormatFree(&before, 0);
        ASSERT_EQ(host.LiveBlocks(), blocksAtStart);
    }
}

// Block after block from one FILE, as a caller reading several blocks does:
// the same results, positions and FILE positions after each.
TEST_F(ModuleReadDifferential, ReadModuleDataLeavesTheFileWhereItWas) {
    std::mt19937 random(1120);
    const std::string path = Path("in.txt");
    for (int run = 0; run < 600; ++run) {
        const std::string text = RandomModuleText(random);
        SCOPED_TRACE("run " + std::to_string(run) + ": " + text.substr(0, 300));
        WriteFile(path, text);
        FILE* fileNow = std::fopen(path.c_str(), "rb");
        FILE* fileBefore = std::fopen(path.c_str(), "rb");
        ASSERT_TRUE(fileNow && fileBefore);
        const int32_t limit = static_cast<int32_t>(text.size());
        int32_t posNow = 0, posBefore = 0;
        char lineNow[MODULE_LINE_SIZE], lineBefore[MODULE_LINE_SIZE];
        for (int guard = 0; guard < 10 && posBefore < limit; ++guard) {
            DataFormat* now = nullptr;
            DataFormat* before = nullptr;
            const int32_t rcNow = ReadModuleData(fileNow, lineNow, &posNow, limit, &now, nullptr, 0,
                                                 host.iface->SortedVariables, nullptr);
            const int32_t rcBefore = module_read_today::ReadModuleData(fileBefore, lineBefore, &posBefore, limit,
                                                                       &before, nullptr, 0,
                                                                       host.iface->SortedVariables, nullptr);
            EXPECT_EQ(rcNow, rcBefore);
            EXPECT_EQ(posNow, posBefore);
            EXPECT_EQ(std::ftell(fileNow), std::ftell(fileBefore));
            EXPECT_STREQ(lineNow, lineBefore);
            EXPECT_EQ(Describe(now), Describe(before));
            FormatFree(&now, 0);
            FormatFree(&before, 0);
            if (!rcBefore) break;
        }
        std::fclose(fileNow);
        std::fclose(fileBefore);
    }
}

}  // namespace
