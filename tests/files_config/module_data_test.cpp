// The module-data text format: writing, reading back, and damaged input.
#include <cmath>
#include <limits>
#include "files/custom_data.h"
#include "files/module_data.h"
#include "fixture.h"
#include "host/motion_keys.h"
#include "host/variable.h"

namespace {

// Texts go through real files in the scratch folder: ReadText puts its text in in.txt and
// WriteText returns what the writer left in out.txt. A record returned by ReadText belongs to the
// test, which releases it with FormatFree.
class ModuleData : public ModeFixture {
protected:
    // Reads the first block of a text; the record or null.
    DataFormat* ReadText(const std::string& text, int32_t* result = nullptr, const char* header = nullptr) {
        WriteFile(Path("in.txt"), text);
        DataFormat* record = nullptr;
        int32_t rc = ReadModuleFile(Path("in.txt").c_str(), &record, header);
        if (result) *result = rc;
        return record;
    }
    // The custom bytes a record read holds; the record is freed.
    static std::string KeptCustomBytes(DataFormat* record) {
        EXPECT_NE(record, nullptr);
        char* kept = nullptr;
        uint32_t count = 0;
        CustomBufferGet(record, &kept, &count);
        // The bytes are copied before the record is freed, so the string returned does not depend
        // on the record's memory.
        std::string bytes(kept ? kept : "", count);
        FormatFree(&record, 0);
        return bytes;
    }
    std::string WriteText(DataFormat* record, const char* name = "Block") {
        // An out.txt left by an earlier write is removed first, so the text returned can only come
        // from this write.
        std::remove(Path("out.txt").c_str());
        EXPECT_EQ(WriteModuleFile(Path("out.txt").c_str(), record, nullptr, name, 1), 1);
        return ReadFile(Path("out.txt"));
    }
};

}  // namespace

// Every type code written and read back, with the exact text written.
TEST_F(ModuleData, EveryTypeRoundTrips) {
    // The cube and the image must be known to the host before the text is read back: the file
    // holds only their names, and the reader has to arrive at the same two pointers.
    ObjectRecord* cube = AddSceneObject("Cube");
    HostImage* image = sim::config::AddImage("wood.png");
    DataFormat* record = NewRecord();
    FormatEntryList* list = sim::config::NewList(record, "Values", 20);
    Arg* e = list->Entries;
    const char* names[] = {"Time", "Vec3", "Vec4", "Char", "Text", "Rgb", "Rgba", "Int", "Obj", "NoObj",
                           "NoMotion", "Float", "VecF3", "VecF4", "VecI3", "VecI4", "Big", "Img", "Void", "Tiny"};
    // The names point at string literals and not at host blocks, so nothing may free them the way
    // the names of a record read from a file are freed.
    for (int i = 0; i < 20; ++i) e[i].Name = const_cast<char*>(names[i]);
    e[0].Type = QY_ARG_TIME; SetValue(e[0], -2.25);
    e[1].Type = QY_ARG_VECTORD3; for (int k = 0; k < 3; ++k) SetValue(e[1], 1.5 * k, k);
    // For k = 0 the product is negative zero, which "%f" prints with its sign. That is why the
    // expected Vec4 line starts with -0.000000.
    e[2].Type = QY_ARG_VECTORD4; for (int k = 0; k < 4; ++k) SetValue(e[2], -0.5 * k, k);
    // 200 does not fit a signed char, so this value shows that the byte is written and read as
    // unsigned.
    e[3].Type = QY_ARG_CHAR; e[3].Value[0] = 200;
    // The literal is passed by value and becomes a const char*, so the entry stores the pointer
    // and not the characters.
    e[4].Type = QY_ARG_STRING; SetValue(e[4], "two words");
    e[5].Type = QY_ARG_RGB; e[5].Value[0] = 255; e[5].Value[1] = 128; e[5].Value[2] = 0;
    e[6].Type = QY_ARG_RGBA; for (int k = 0; k < 4; ++k) e[6].Value[k] = static_cast<uint8_t>(10 * k);
    e[7].Type = QY_ARG_INT; SetValue(e[7], int32_t{-42});
    e[8].Type = QY_ARG_OBJECT; SetValue(e[8], cube);
    // Entries 9 and 10 get a type but no value. Their null pointers are written as "(none)" and
    // must come back as null.
    e[9].Type = QY_ARG_OBJECT;
    e[10].Type = QY_ARG_MOTION;
    e[11].Type = QY_ARG_FLOAT; SetValue(e[11], 0.25f);
    e[12].Type = QY_ARG_VECTORF3; for (int k = 0; k < 3; ++k) SetValue(e[12], 2.0f * k, k);
    e[13].Type = QY_ARG_VECTORF4; for (int k = 0; k < 4; ++k) SetValue(e[13], 0.5f + k, k);
    e[14].Type = QY_ARG_VECTORI3; for (int k = 0; k < 3; ++k) SetValue(e[14], int32_t(k - 1), k);
    e[15].Type = QY_ARG_VECTORI4; for (int k = 0; k < 4; ++k) SetValue(e[15], int32_t(k * 100), k);
    e[16].Type = QY_ARG_INT64; SetValue(e[16], int64_t{5000000000});
    e[17].Type = QY_ARG_IMAGE; SetValue(e[17], image);
    e[18].Type = QY_ARG_VOID;
    // The value is smaller than the six decimals of "%f" can show, so it is written as 0.000000
    // and reads back as exactly 0. The loss is expected here.
    e[19].Type = QY_ARG_DOUBLE; SetValue(e[19], 0.0000001);

    std::string text = WriteText(record);
    EXPECT_EQ(text,
              "BeginModuleData Block\n"
              "\tFormatType 0\n"
              "\tFormatEntries 20 Values\n"
              "\t\tTime 0 -2.250000\n"
              "\t\tVec3 3 0.000000 1.500000 3.000000\n"
              "\t\tVec4 4 -0.000000 -0.500000 -1.000000 -1.500000\n"
              "\t\tChar 5 200\n"
              "\t\tText 6 two words\n"
              "\t\tRgb 7 255 128 0\n"
              "\t\tRgba 8 0 10 20 30\n"
              "\t\tInt 9 -42\n"
              "\t\tObj 11 Cube\n"
              "\t\tNoObj 11 (none)\n"
              "\t\tNoMotion 12 (none)\n"
              "\t\tFloat 28 0.250000\n"
              "\t\tVecF3 29 0.000000 2.000000 4.000000\n"
              "\t\tVecF4 30 0.500000 1.500000 2.500000 3.500000\n"
              "\t\tVecI3 31 -1 0 1\n"
              "\t\tVecI4 32 0 100 200 300\n"
              "\t\tBig 33 5000000000\n"
              "\t\tImg 37 wood.png\n"
              "\t\tVoid 14 \n"
              "\t\tTiny 2 0.000000\n"
              "EndModuleData\n");
    EXPECT_EQ(record->Lists, nullptr);  // the writer hands the lists to the host to clear
    HostFreeBlock(record);

    int32_t rc = 0;
    DataFormat* back = ReadText(text, &rc);
    ASSERT_EQ(rc, 1);
    ASSERT_NE(back, nullptr);
    FormatEntryList* l = FindList(back, "Values");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Count, 20);
    EXPECT_EQ(l->Flags, 5u);
    const Arg* a = l->Entries;
    EXPECT_STREQ(a[0].Name, "Time");
    EXPECT_EQ(Value<double>(a[0]), -2.25);
    EXPECT_EQ(Value<double>(a[1], 2), 3.0);
    EXPECT_EQ(Value<double>(a[2], 3), -1.5);
    EXPECT_EQ(a[3].Value[0], 200);
    EXPECT_STREQ(Value<const char*>(a[4]), "two words");
    // Masking first lets the entry carry other flags as well; only the owned-text bits have to be
    // set.
    EXPECT_EQ(a[4].Flags & ARG_FLAG_OWNS_TEXT, ARG_FLAG_OWNS_TEXT);
    EXPECT_EQ(a[5].Value[1], 128);
    EXPECT_EQ(a[6].Value[3], 30);
    EXPECT_EQ(Value<int32_t>(a[7]), -42);
    EXPECT_EQ(Value<ObjectRecord*>(a[8]), cube);
    EXPECT_EQ(Value<ObjectRecord*>(a[9]), nullptr);
    EXPECT_EQ(Value<void*>(a[10]), nullptr);
    EXPECT_EQ(Value<float>(a[11]), 0.25f);
    EXPECT_EQ(Value<float>(a[12], 2), 4.0f);
    EXPECT_EQ(Value<float>(a[13], 3), 3.5f);
    EXPECT_EQ(Value<int32_t>(a[14], 0), -1);
    EXPECT_EQ(Value<int32_t>(a[15], 3), 300);
    EXPECT_EQ(Value<int64_t>(a[16]), 5000000000);
    EXPECT_EQ(Value<HostImage*>(a[17]), image);
    EXPECT_EQ(a[18].Type, QY_ARG_VOID);
    EXPECT_EQ(Value<double>(a[19]), 0.0);
    size_t before = host.LiveBlocks();
    FormatFree(&back, 0);
    EXPECT_EQ(back, nullptr);
    // Only a drop in the block count is asked for here; MotionEntryReadByTheHost checks an exact
    // number.
    EXPECT_LT(host.LiveBlocks(), before);
}

// The reader's edge cases: spacing, short lines, empty lists, number forms.
TEST_F(ModuleData, ReadsEntryLinesLeniently) {
    // List L claims nine entries and has nine lines that are not blank, good and bad ones mixed. A
    // bad line still takes its place in the array, so the indices below follow the order of the
    // lines.
    DataFormat* r = ReadText(
        "  BeginModuleData  x\n"
        "junk before the type\n"
        "FormatType 0\n"
        "\tFormatEntries 9 L\n"
        "\t\tScale 2 1.500000\n"
        "\n"
        "   \n"
        "\t\tLabel 6    two words  \n"
        "\t\tLonely\n"
        "\t\tV 32 010 0x10 3 4\n"
        "\t\tNeg -1 5\n"
        "\t\tHigh 39 5\n"
        "\t\tSigned 9 +17xyz\n"
        "\t\tRound 3 1e2 -2.5E-1 .5\n"
        "\t\tWide 33 -9223372036854775807\n"
        "\tFormatEntries 0 Empty\n"
        "EndModuleDataAndMore\n");
    ASSERT_NE(r, nullptr);
    FormatEntryList* l = FindList(r, "L");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Count, 9);  // blank lines do not count
    const Arg* a = l->Entries;
    EXPECT_STREQ(a[0].Name, "Scale");
    EXPECT_EQ(Value<double>(a[0]), 1.5);
    // Blanks between the type code and the text are dropped, while the two at the end of the line
    // belong to the text.
    EXPECT_STREQ(Value<const char*>(a[1]), "two words  ");
    // "Lonely" has no type code, so the line cannot be split. Its name is lost too: the entry
    // becomes "(none)", an int of 0.
    EXPECT_STREQ(a[2].Name, "(none)");
    EXPECT_EQ(a[2].Type, QY_ARG_INT);
    EXPECT_EQ(Value<int32_t>(a[2]), 0);
    // Integers follow the C prefixes: 010 is octal and gives 8, 0x10 is hexadecimal and gives 16,
    // and plain digits are decimal.
    const int32_t octalHex[] = {8, 16, 3, 4};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Value<int32_t>(a[3], k), octalHex[k]);
    // Type codes outside 0..38 read as the failed-split entry.
    EXPECT_STREQ(a[4].Name, "(none)");
    EXPECT_EQ(a[4].Type, QY_ARG_INT);
    EXPECT_STREQ(a[5].Name, "(none)");
    // The sign is accepted and the number ends at the first character that is not a digit, so
    // "+17xyz" gives 17.
    EXPECT_EQ(Value<int32_t>(a[6]), 17);
    EXPECT_EQ(Value<double>(a[7], 0), 100.0);
    EXPECT_EQ(Value<double>(a[7], 1), -0.25);
    EXPECT_EQ(Value<double>(a[7], 2), 0.5);
    EXPECT_EQ(Value<int64_t>(a[8]), -9223372036854775807);
    FormatEntryList* empty = FindList(r, "Empty");
    ASSERT_NE(empty, nullptr);
    // A stated count of 0 still makes a list, which is why the record holds two.
    EXPECT_EQ(empty->Count, 0);
    EXPECT_EQ(r->ListCount, 2u);
    FormatFree(&r, 0);
}

TEST_F(ModuleData, BlocksWithoutBodyAndHeaders) {
    // The return code and the record are checked apart, because a block can be read to its end and
    // still give no record. The list count is compared only when there is a record.
    struct Case {
        const char* name;
        std::string text;
        const char* header;
        int32_t rc;
        bool record;
        uint32_t lists;
    };
    // The code is 1 once a block was found and its end or body was reached, even if its type line
    // was missing or unusable and no record was made. It is 0 when no accepted header is found, or
    // when the text stops after the type line. "type then end" and "cut before the body" differ
    // only in the EndModuleData line, and that line decides both the code and the record.
    const Case cases[] = {
        {"end before the body", "BeginModuleData a\nEndModuleData\n", nullptr, 1, false, 0},
        {"type then end", "BeginModuleData a\n\tFormatType 0\nEndModuleData\n", nullptr, 1, true, 0},
        {"short type line is no number", "BeginModuleData a\nFormatType\nEndModuleData\n", nullptr, 1, false, 0},
        {"negative type", "BeginModuleData a\nFormatType -1\nFormatEntries 0 x\nEndModuleData\n", nullptr, 1,
         false, 0},
        {"no header", "FormatType 0\nEndModuleData\n", nullptr, 0, false, 0},
        {"extension keyword", "BeginExtensionData e\nFormatType 0\nFormatEntries 0 x\nEndModuleData\n", nullptr, 1,
         true, 1},
        // With a caller's header only that header starts a block.
        {"caller's header", "BeginModuleData a\nFormatType 0\nFormatEntries 0 a\nEndModuleData\n"
                            "MyData b\nFormatType 0\nFormatEntries 0 b\nFormatEntries 0 c\nEndModuleData\n",
         "MyData", 1, true, 2},
        {"caller's header missing", "BeginModuleData a\nFormatType 0\nEndModuleData\n", "MyData", 0, false, 0},
        {"cut before the body", "BeginModuleData a\nFormatType 0\n", nullptr, 0, false, 0},
        {"list header without name", "BeginModuleData a\nFormatType 0\nFormatEntries 3\nFormatEntries\nEndModuleData\n",
         nullptr, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -1, so a result that was never set cannot pass for a real one.
        int32_t rc = -1;
        DataFormat* r = ReadText(c.text, &rc, c.header);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(r != nullptr, c.record);
        if (r) {
            EXPECT_EQ(r->ListCount, c.lists);
        }
        // Several cases leave r null, so this call also needs FormatFree to accept a pointer to a
        // null record.
        FormatFree(&r, 0);
    }
}

// Counts from the file are checked against what the file can hold, and a
// list stops at the next block keyword.
TEST_F(ModuleData, DamagedCountsAndShortLists) {
    // Huge claims far more entries than this short text could hold, so its count is refused: the
    // list stays, with 0 entries, and the line "A 9 1" goes into no list. Short claims 5 but only
    // B and C follow, so its count becomes 2, and the FormatEntries line of Next is read as a
    // header and not as a third entry.
    DataFormat* r = ReadText(
        "BeginModuleData a\nFormatType 0\n"
        "FormatEntries 99999999 Huge\n\t\tA 9 1\n"
        "FormatEntries -5 Negative\n"
        "FormatEntries 5 Short\n\t\tB 9 2\n\t\tC 9 3\n"
        "FormatEntries 2 Next\n\t\tD 9 4\n\t\tE 9 5\n"
        "EndModuleData\n");
    ASSERT_NE(r, nullptr);
    // Refused counts do not drop their lists: Huge, Negative, Short and Next are all there.
    EXPECT_EQ(r->ListCount, 4u);
    EXPECT_EQ(FindList(r, "Huge")->Count, 0);
    EXPECT_EQ(FindList(r, "Negative")->Count, 0);
    ASSERT_EQ(FindList(r, "Short")->Count, 2);
    EXPECT_STREQ(FindList(r, "Short")->Entries[1].Name, "C");
    ASSERT_EQ(FindList(r, "Next")->Count, 2);
    EXPECT_EQ(Value<int32_t>(FindList(r, "Next")->Entries[1]), 5);
    FormatFree(&r, 0);
}

// A file cut at every length reads without a crash and frees completely.
TEST_F(ModuleData, EveryTruncationReadsAndFrees) {
    DataFormat* record = NewRecord();
    FormatEntryList* list = sim::config::NewList(record, "L", 3);
    list->Entries[0].Name = const_cast<char*>("S");
    list->Entries[0].Type = QY_ARG_STRING;
    SetValue(list->Entries[0], "text");
    list->Entries[1].Name = const_cast<char*>("V");
    list->Entries[1].Type = QY_ARG_VECTORD3;
    list->Entries[2].Name = const_cast<char*>("N");
    list->Entries[2].Type = QY_ARG_INT;
    ASSERT_EQ(CustomBufferInit(record), 1);
    // Encoded data comes back byte for byte, while raw data gains a closing newline when it has
    // none. The exact comparison with "custom bytes" at the end depends on this.
    CustomBufferFlagsSet(record, CUSTOM_UUENCODED);
    ASSERT_EQ(CustomBufferWrite(record, "custom bytes", 12), 1);
    std::string full = WriteText(record);
    CustomBufferFree(record);
    HostFreeBlock(record);
    // The count is taken after the source record is released, so each turn of the loop has to
    // return to exactly this number.
    size_t before = host.LiveBlocks();
    // The lengths run from an empty file to the whole text, both included. Return codes are not
    // looked at, since where a cut starts to matter is not the point; only leftover blocks are.
    // For the shortest cuts r is null.
    for (size_t n = 0; n <= full.size(); ++n) {
        SCOPED_TRACE(n);
        DataFormat* r = ReadText(full.substr(0, n));
        FormatFree(&r, 0);
        EXPECT_EQ(host.LiveBlocks(), before);
    }
    DataFormat* r = ReadText(full);
    ASSERT_NE(r, nullptr);
    char* bytes;
    uint32_t count;
    ASSERT_NE(CustomBufferGet(r, &bytes, &count), nullptr);
    EXPECT_EQ(std::string(bytes, count), "custom bytes");
    EXPECT_EQ(r->CustomFlags, CUSTOM_UUENCODED);
    FormatFree(&r, 0);
}

// Names and texts cannot add lines or split a name when written.
TEST_F(ModuleData, WrittenTextsCannotInjectLines) {
    DataFormat* record = NewRecord();
    FormatEntryList* list = sim::config::NewList(record, "my list", 1);
    list->Entries[0].Name = const_cast<char*>("a\tname");
    list->Entries[0].Type = QY_ARG_STRING;
    // The text imitates the end of the block and a new list header. Written unchanged, it would
    // close the block early and leave a stray line after it.
    SetValue(list->Entries[0], "line\nEndModuleData\r\nFormatEntries 1 X");
    std::string text = WriteText(record, "Block");
    HostFreeBlock(record);
    // Each control character becomes one underscore, so "\r\n" gives two. Blanks are replaced in
    // names, where they would end the name, as "my list" becomes my_list. In a string value they
    // stay, because the text runs to the end of its line.
    EXPECT_EQ(text,
              "BeginModuleData Block\n\tFormatType 0\n\tFormatEntries 1 my_list\n"
              "\t\ta_name 6 line_EndModuleData__FormatEntries 1 X\nEndModuleData\n");
}

// The three custom-block forms, as written and read back.
TEST_F(ModuleData, CustomBlocksRawAndEncoded) {
    // block is compared with the written text exactly. readBack and flagsRead are separate from
    // bytes and flags because a raw block does not return quite what went in.
    struct Case {
        uint32_t flags;
        std::string bytes;
        std::string block;     // the text between the lists and EndModuleData
        std::string readBack;
        uint32_t flagsRead;
    };
    // In the first case CMLength 10 is 5 for "  one", 2 for "\r\n" and 3 for "two". Reading drops
    // the leading blanks, turns "\r\n" into "\n" and ends the last line with a newline. In the
    // encoded case "#" is 32 + 3, the length, and the bits of "abc" split into 24, 22, 9 and 35,
    // which plus 32 give "86)C"; the lone "`" is the line of length 0 that ends the data. The
    // compressed flag alone writes no block at all.
    const Case cases[] = {
        {CUSTOM_RAW, "  one\r\ntwo",
         "BeginCustomModuleData\nCMVersion 1\nCMFlags 1\nCMLength 10\ncustombegin\n  one\r\ntwo\ncustomend\n"
         "EndCustomModuleData\n",
         "one\ntwo\n", CUSTOM_RAW},
        // Raw wins over encoding, and the flags written say so.
        {CUSTOM_RAW | CUSTOM_UUENCODED, "abc",
         "BeginCustomModuleData\nCMVersion 1\nCMFlags 1\nCMLength 3\ncustombegin\nabc\ncustomend\nEndCustomModuleData\n",
         "abc\n", CUSTOM_RAW},
        {CUSTOM_UUENCODED, "abc",
         "BeginCustomModuleData\nCMVersion 1\nCMFlags 2\nCMLength 3\ncustombegin\n#86)C\n`\ncustomend\n"
         "EndCustomModuleData\n",
         "abc", CUSTOM_UUENCODED},
        // A raw line beginning "customend" ends the data early; CMLength is not checked.
        {CUSTOM_RAW, "a\ncustomend x\nb\n",
         "BeginCustomModuleData\nCMVersion 1\nCMFlags 1\nCMLength 16\ncustombegin\na\ncustomend x\nb\n"
         "customend\nEndCustomModuleData\n",
         "a\n", CUSTOM_RAW},
        {CUSTOM_COMPRESSED, "abc", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        DataFormat* record = NewRecord();
        // An empty list is left out of the written text, and the writer has to manage with a null
        // entry array.
        sim::config::NewList(record, "L", 0)->Entries = nullptr;
        // A list without the save flag is not written.
        FormatEntryList* hidden = sim::config::NewList(record, "Hidden", 1);
        hidden->Flags = 0;
        hidden->Entries[0].Name = const_cast<char*>("x");
        ASSERT_EQ(CustomBufferInit(record), 1);
        CustomBufferFlagsSet(record, c.flags);
        ASSERT_EQ(CustomBufferWrite(record, c.bytes.data(), static_cast<int32_t>(c.bytes.size())), 1);
        std::string text = WriteText(record);
        EXPECT_EQ(text, "BeginModuleData Block\n\tFormatType 0\n" + c.block + "EndModuleData\n");
        // The custom buffer is released through the record, so it goes before the block that holds
        // the record.
        CustomBufferFree(record);
        HostFreeBlock(record);
        DataFormat* r = ReadText(text);
        ASSERT_NE(r, nullptr);
        char* bytes;
        uint32_t count;
        CustomBufferGet(r, &bytes, &count);
        EXPECT_EQ(std::string(bytes ? bytes : "", count), c.readBack);
        EXPECT_EQ(r->CustomFlags, c.flagsRead);
        FormatFree(&r, 0);
    }
}

TEST_F(ModuleData, IndexListsAndGlobalLookUp) {
    // Two linked items on the stack: the first points at an object, the second at nothing. Both
    // are counted, so an item without an object keeps its place in the index list.
    HostItem items[2] = {};
    ObjectRecord shaderObject{};
    shaderObject.Name = const_cast<char*>("Shader");
    items[0].Next = &items[1];
    items[0].Data = &shaderObject;
    HierarchyListEntry* list = nullptr;
    ASSERT_EQ(GetShaderObjectList(items, &list), 2);
    EXPECT_EQ(list[0].Object, &shaderObject);
    EXPECT_EQ(list[1].Index, 1u);
    // The array has one more element than the count returned, and its null Object marks the end.
    EXPECT_EQ(list[2].Object, nullptr);
    // The 9 is overwritten with 0 by a successful search, so the check below cannot pass on an
    // untouched value.
    uint32_t index = 9;
    EXPECT_EQ(GetObjectIndexFromPointer(list, 2, &shaderObject, &index), 1);
    EXPECT_EQ(index, 0u);
    // With a count of 0 nothing is searched, although the object sits in the first element.
    EXPECT_EQ(GetObjectIndexFromPointer(list, 0, &shaderObject, &index), 0);
    HostFreeBlock(list);
    // list still holds the address just freed. An empty chain must return 0 and also set the
    // pointer to null, so that no caller goes on with the old one.
    EXPECT_EQ(GetEffectList(nullptr, &list), 0);
    EXPECT_EQ(list, nullptr);

    // A GLOBAL value resolves through the sorted list; a bad Index is refused.
    Variable a{}, b{};
    // alpha stands at place 0 and its Index says 0, so it resolves. beta stands at place 1 of two
    // but carries Index 7, so its entry reads as null, just like gamma, which is not in the list.
    a.Name = const_cast<char*>("alpha");
    a.Index = 0;
    b.Name = const_cast<char*>("beta");
    b.Index = 7;
    Variable* items2[] = {&a, &b};
    VariableList vars{2, 0, items2};
    host.iface->SortedVariables = &vars;
    DataFormat* r = ReadText("BeginModuleData a\nFormatType 0\nFormatEntries 3 G\n"
                             "\t\tx 13 alpha\n\t\ty 13 beta\n\t\tz 13 gamma\nEndModuleData\n");
    // The host was lent local variables. The pointer is taken back before the next ASSERT, which
    // could leave the test early and let the host keep an address on a dead stack frame.
    host.iface->SortedVariables = nullptr;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Value<Variable*>(FindList(r, "G")->Entries[0]), &a);
    EXPECT_EQ(Value<Variable*>(FindList(r, "G")->Entries[1]), nullptr);
    EXPECT_EQ(Value<Variable*>(FindList(r, "G")->Entries[2]), nullptr);
    FormatFree(&r, 0);
}

// A motion entry hands its lines to the host's motion reader; the next
// entry follows it.
TEST_F(ModuleData, MotionEntryReadByTheHost) {
    // The TextMotion and Key lines belong to the value of "move" and are not entries of list M.
    // The host's reader has to stop right after them, or "after" would be swallowed or read
    // wrongly.
    DataFormat* r = ReadText("BeginModuleData a\nFormatType 0\nFormatEntries 2 M\n"
                             "\t\tmove 12 Motion\nTextMotion Box 1\n  Key 0 1.5 -2 3\n\t\tafter 9 7\nEndModuleData\n");
    ASSERT_NE(r, nullptr);
    FormatEntryList* l = FindList(r, "M");
    ASSERT_EQ(l->Count, 2);
    void* motion = Value<void*>(l->Entries[0]);
    // The blanks before "Key" are gone, so the motion reader is handed lines without their
    // indentation.
    EXPECT_EQ(sim::config::MotionText(motion), "TextMotion Box 1\nKey 0 1.5 -2 3\n");
    EXPECT_EQ(static_cast<MotionBlock*>(motion)->Values[1], -2.0);
    EXPECT_STREQ(l->Entries[1].Name, "after");
    EXPECT_EQ(Value<int32_t>(l->Entries[1]), 7);
    size_t before = host.LiveBlocks();
    FormatFree(&r, 0);
    // Record, list, entries, 2 names, list name, motion, and the motion's
    // keyed channel: the channel, its key record and key array, 2 + 64 blocks.
    EXPECT_EQ(host.LiveBlocks(), before - 7 - (3 + 2 + 2 * MOTION_CHANNEL_KEYS));
}

// Compressed custom data: the flags written say what was applied, the record
// keeps its own bytes, and the reader expands them again.
TEST_F(ModuleData, CompressedCustomDataRoundTrips) {
    // No flags are set in this test, so the 258 expected below comes from what CustomBufferInit
    // leaves in the record and from what the writer applied.
    DataFormat* record = NewRecord();
    ASSERT_EQ(CustomBufferInit(record), 1);
    std::string bytes;
    // The seven letters "abcdefg" repeat through all 3000 bytes, which compresses very well.
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>('a' + i % 7);
    // Three writes of 1000 bytes also show that each write adds to the data and does not replace
    // it.
    for (size_t at = 0; at < bytes.size(); at += 1000)
        ASSERT_EQ(CustomBufferWrite(record, bytes.data() + at, 1000), 1);
    std::string text = WriteText(record);
    // CMLength gives the 3000 bytes of the data before compression, not the size of what follows.
    EXPECT_NE(text.find("CMFlags 258\nCMLength 3000\ncustombegin\n"), std::string::npos) << text;
    // Encoding alone would make the 3000 bytes longer by a third, so a file below 1000 characters
    // proves that they were compressed.
    EXPECT_LT(text.size(), 1000u);
    char* kept;
    uint32_t count;
    CustomBufferGet(record, &kept, &count);
    EXPECT_EQ(std::string(kept, count), bytes);  // writing does not change the record
    CustomBufferFree(record);
    HostFreeBlock(record);
    DataFormat* r = ReadText(text);
    ASSERT_NE(r, nullptr);
    CustomBufferGet(r, &kept, &count);
    EXPECT_EQ(std::string(kept, count), bytes);
    EXPECT_EQ(r->CustomFlags, 258u);
    FormatFree(&r, 0);
}

// Custom data flagged as compressed that does not expand is kept as read.
TEST_F(ModuleData, CompressedCustomDataThatDoesNotExpandIsKept) {
    DataFormat* record = NewRecord();
    ASSERT_EQ(CustomBufferInit(record), 1);
    const std::string bytes = "not a compressed stream";
    ASSERT_EQ(CustomBufferWrite(record, bytes.data(), static_cast<int32_t>(bytes.size())), 1);
    // The bytes must stand in the file encoded but not compressed, so that the changed flag line
    // further down makes a false claim about them.
    CustomBufferFlagsSet(record, 2);  // uuencoded, not compressed
    std::string text = WriteText(record);
    CustomBufferFree(record);
    HostFreeBlock(record);
    size_t flags = text.find("CMFlags ");
    ASSERT_NE(flags, std::string::npos) << text;
    size_t end = text.find('\n', flags);
    // The line is checked in full before it is replaced: had the writer compressed after all, the
    // change to 258 would alter nothing and the test would prove nothing.
    ASSERT_EQ(text.substr(flags, end - flags), "CMFlags 2") << text;
    text.replace(flags, end - flags, "CMFlags 258");
    // The expansion fails, and the decoded bytes are returned unchanged instead of an empty buffer
    // or no record.
    EXPECT_EQ(KeptCustomBytes(ReadText(text)), bytes);
}

// Compressed custom data whose encoded header claims 4 GB: the library
// refuses it, and the record keeps the bytes as they were decoded.
TEST_F(ModuleData, CompressedCustomDataClaimingHugeSizesIsKeptAsRead) {
    // The data is built by hand, 4 + 8 + 193 = 205 bytes, which matches the CMLength in the file
    // text. It is then only encoded, so the reader gets past the decoding and meets the false
    // header in the expansion.
    std::string encoded = "QYZ1";
    encoded += std::string(8, '\xff');
    encoded += std::string(193, 'x');
    BuffData* text = nullptr;
    ASSERT_EQ(QY_AllocBuffData(&text), 1);
    ASSERT_EQ(QY_UUEncode(encoded.data(), static_cast<int32_t>(encoded.size()), text), 1);
    std::string file = "BeginModuleData a\nFormatType 0\nBeginCustomModuleData\nCMVersion 1\nCMFlags 258\n"
                       "CMLength 205\n" + std::string(text->Data, text->Used) + "EndCustomModuleData\nEndModuleData\n";
    // The encoded text was copied into file by its length, so the buffer can go before the file is
    // read.
    QY_FreeBuffData(&text);
    EXPECT_EQ(KeptCustomBytes(ReadText(file)), encoded);
}

// Type codes without digits read as 0, as every number text does; a line
// holding only a name and blanks does not split.
TEST_F(ModuleData, EntryTypeCodesReadLeniently) {
    // "abc" and a lone "+" hold no digits and give type 0, a time, and the value after them is
    // still read: 5.5 and 2. "Bare x" also gets type 0 but has no value text, so its value is 0.
    // "Blanks" has nothing after the name except blanks and becomes the "(none)" entry.
    DataFormat* r = ReadText(
        "BeginModuleData a\nFormatType 0\nFormatEntries 4 L\n"
        "\t\tWord abc 5.5\n"
        "\t\tSign + 2\n"
        "\t\tBlanks \t \n"
        "\t\tBare x\n"
        "EndModuleData\n");
    ASSERT_NE(r, nullptr);
    FormatEntryList* l = FindList(r, "L");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Count, 4);
    struct Expect {
        const char* name;
        uint32_t type;
        double value;
    };
    const Expect expected[] = {{"Word", QY_ARG_TIME, 5.5}, {"Sign", QY_ARG_TIME, 2.0}, {"(none)", QY_ARG_INT, 0},
                               {"Bare", QY_ARG_TIME, 0.0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(l->Entries[i].Name, expected[i].name);
        EXPECT_EQ(l->Entries[i].Type, expected[i].type);
        // The entry's type decides how its bytes are read: a time fills a double, while the
        // "(none)" entry holds a 32-bit int.
        if (expected[i].type == QY_ARG_TIME) EXPECT_EQ(Value<double>(l->Entries[i]), expected[i].value);
        else EXPECT_EQ(Value<int32_t>(l->Entries[i]), 0);
    }
    FormatFree(&r, 0);
}

// The extremes of the 64-bit and 32-bit integers are written and read back
// unchanged; texts beyond them saturate.
TEST_F(ModuleData, IntegerExtremesRoundTrip) {
    DataFormat* record = NewRecord();
    FormatEntryList* list = sim::config::NewList(record, "N", 4);
    Arg* e = list->Entries;
    const char* names[] = {"Min64", "Max64", "Min32", "VecMin"};
    for (int i = 0; i < 4; ++i) e[i].Name = const_cast<char*>(names[i]);
    e[0].Type = QY_ARG_INT64; SetValue(e[0], INT64_MIN);
    e[1].Type = QY_ARG_INT64; SetValue(e[1], INT64_MAX);
    e[2].Type = QY_ARG_INT; SetValue(e[2], INT32_MIN);
    e[3].Type = QY_ARG_VECTORI4;
    // Minimum and maximum alternate, so a component that is skipped or read twice shows up as the
    // wrong extreme.
    for (int k = 0; k < 4; ++k) SetValue(e[3], k % 2 ? INT32_MAX : INT32_MIN, k);
    std::string text = WriteText(record);
    HostFreeBlock(record);
    EXPECT_NE(text.find("\t\tMin64 33 -9223372036854775808\n\t\tMax64 33 9223372036854775807\n"
                        "\t\tMin32 9 -2147483648\n\t\tVecMin 32 -2147483648 2147483647 -2147483648 2147483647\n"),
              std::string::npos)
        << text;
    // The second list is put in before the block's end line, so one read covers both the written
    // extremes and two numbers of twenty digits, which no 64-bit integer can hold. They must stop
    // at the limits and not wrap around.
    text.insert(text.find("EndModuleData"), "FormatEntries 2 Over\n\t\tLow 33 -99999999999999999999\n"
                                            "\t\tHigh 33 99999999999999999999\n");
    DataFormat* r = ReadText(text);
    ASSERT_NE(r, nullptr);
    FormatEntryList* l = FindList(r, "N");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Value<int64_t>(l->Entries[0]), INT64_MIN);
    EXPECT_EQ(Value<int64_t>(l->Entries[1]), INT64_MAX);
    EXPECT_EQ(Value<int32_t>(l->Entries[2]), INT32_MIN);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Value<int32_t>(l->Entries[3], k), k % 2 ? INT32_MAX : INT32_MIN);
    FormatEntryList* over = FindList(r, "Over");
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(Value<int64_t>(over->Entries[0]), INT64_MIN);
    EXPECT_EQ(Value<int64_t>(over->Entries[1]), INT64_MAX);
    FormatFree(&r, 0);
}

// Vector values that are not finite are written as "%f" writes them and read
// back, and the components after them are not lost.
TEST_F(ModuleData, NonFiniteVectorsRoundTrip) {
    const double inf = std::numeric_limits<double>::infinity();
    DataFormat* record = NewRecord();
    FormatEntryList* list = sim::config::NewList(record, "V", 2);
    Arg* e = list->Entries;
    e[0].Name = const_cast<char*>("D");
    e[0].Type = QY_ARG_VECTORD3;
    // The infinities come first and 2.5 last, so a reader that gave up at the word "inf" would
    // lose the 2.5.
    SetValue(e[0], inf, 0);
    SetValue(e[0], -inf, 1);
    SetValue(e[0], 2.5, 2);
    e[1].Name = const_cast<char*>("F");
    e[1].Type = QY_ARG_VECTORF4;
    SetValue(e[1], std::numeric_limits<float>::quiet_NaN(), 0);
    for (int k = 1; k < 4; ++k) SetValue(e[1], 1.0f * k, k);
    std::string text = WriteText(record);
    HostFreeBlock(record);
    EXPECT_NE(text.find("\t\tD 3 inf -inf 2.500000\n\t\tF 30 nan 1.000000 2.000000 3.000000\n"), std::string::npos)
        << text;
    // The writer produces only "inf" and "nan" in lower case. This added line tries the long form,
    // capitals and a signed NaN, again with an ordinary number after them.
    text.insert(text.find("EndModuleData"), "FormatEntries 1 W\n\t\tW 4 Infinity -NAN 1 INF\n");
    DataFormat* r = ReadText(text);
    ASSERT_NE(r, nullptr);
    const Arg* d = FindList(r, "V")->Entries;
    EXPECT_EQ(Value<double>(d[0], 0), inf);
    EXPECT_EQ(Value<double>(d[0], 1), -inf);
    EXPECT_EQ(Value<double>(d[0], 2), 2.5);
    // NaN is not equal to itself, so it is tested with isnan and not with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Value<float>(d[1], 0)));
    EXPECT_EQ(Value<float>(d[1], 3), 3.0f);
    // w refers into the record's entry array, so it is valid only until FormatFree below.
    const Arg& w = FindList(r, "W")->Entries[0];
    EXPECT_EQ(Value<double>(w, 0), inf);
    EXPECT_TRUE(std::isnan(Value<double>(w, 1)));
    EXPECT_EQ(Value<double>(w, 2), 1.0);
    EXPECT_EQ(Value<double>(w, 3), inf);
    FormatFree(&r, 0);
}
