// Writing module data: one line per entry, numbers without the locale.
#include <cinttypes>
#include <cstring>
#include "files/custom_data.h"
#include "files/module_data.h"
#include "files/module_data_numbers.h"
#include "files/pending.h"
#include "host/arg.h"
#include "host/object_record.h"
#include "host/variable.h"
#include "mode/host.h"
#include "mode/host_names.h"

namespace {

// Names end at the first blank or TAB when read, and no text may add a line:
// such characters are written as '_'.
void PutName(FILE* file, const char* name) {
    // A null name is written as one word without blanks, so the name field stays present and the
    // type code or line end after it keeps its place.
    if (!name) name = "(null)";
    for (const char* p = name; *p; ++p) {
        char c = *p;
        // The replacement is one way: "my name" is written as "my_name" and is read back with the
        // underscore.
        std::fputc((c == ' ' || c == '\t' || c == '\n' || c == '\r') ? '_' : c, file);
    }
}

// Unlike PutName this keeps blanks and TABs, because the text is the last thing on its line. Only
// line breaks are replaced, so a text of two lines becomes one line joined by '_'.
void PutText(FILE* file, const char* text) {
    if (!text) text = "(null)";
    for (const char* p = text; *p; ++p) std::fputc((*p == '\n' || *p == '\r') ? '_' : *p, file);
}

// Only a null pointer gives "(none)". An empty string gives an empty value, which is how callers
// tell an item without a name from no item at all.
void PutNameOrNone(FILE* file, const char* name) { PutText(file, name ? name : "(none)"); }

// The host's effect that an OBJECT value points at, or NULL: effects are
// host items and carry their name in the HostItem place.
const HostItem* HostEffectOf(const void* value) {
    if (!value || !gHost) return nullptr;
    // The value is compared by address and not read through, so it may point at another kind of
    // record.
    for (auto* e = static_cast<const HostItem*>(gHost->EffectList); e; e = e->Next)
        if (e == value) return e;
    return nullptr;
}

// Copies element i of type T out of the raw value bytes, which need not be aligned for T.
// Get<float>(a, 2), for example, copies bytes 8 to 11. The caller keeps i within the size that the
// entry's type implies.
template <class T> T Get(const Arg& a, int i = 0) {
    T v;
    std::memcpy(&v, a.Value + i * sizeof(T), sizeof(T));
    return v;
}

void PutDoubles(FILE* file, const Arg& a, int n) {
    // Fixed notation has no exponent, and the largest double has 309 digits before the decimal
    // point, hence the long buffer.
    char text[340];
    for (int i = 0; i < n; ++i) {
        FormatFixed(Get<double>(a, i), text);
        // Only the second and later numbers get a leading blank, since PutEntry has already
        // written one after the type code.
        std::fprintf(file, i ? " %s" : "%s", text);
    }
}

void PutFloats(FILE* file, const Arg& a, int n) {
    char text[340];
    for (int i = 0; i < n; ++i) {
        // Widening a float to double is exact, so both kinds share one formatter.
        FormatFixed(static_cast<double>(Get<float>(a, i)), text);
        std::fprintf(file, i ? " %s" : "%s", text);
    }
}

void PutInts(FILE* file, const Arg& a, int n) {
    for (int i = 0; i < n; ++i) std::fprintf(file, i ? " %d" : "%d", Get<int32_t>(a, i));
}

void PutBytes(FILE* file, const Arg& a, int n) {
    // Bytes are written as decimal numbers, not characters: the letter A is written as 65.
    for (int i = 0; i < n; ++i) std::fprintf(file, i ? " %d" : "%d", static_cast<int>(a.Value[i]));
}

// The motion's lines go through a scratch file first, so that a motion the
// writer cannot write leaves "(none)" rather than a "Motion" line with no
// motion after it, which would swallow the next entry when read.
void PutMotion(FILE* file, void* motion) {
    // With no motion or no scratch file the length stays 0, and the value becomes "(none)".
    FILE* scratch = motion ? std::tmpfile() : nullptr;
    long length = 0;
    if (scratch) {
        WriteMotion(scratch, nullptr, motion, 1, 4);
        std::fflush(scratch);
        // The position after the last write is the size of the motion text. A failed ftell gives
        // -1, which the test below treats like an empty motion.
        length = std::ftell(scratch);
    }
    if (length <= 0) {
        std::fputs("(none)\n", file);
    } else {
        std::fputs("Motion\n", file);
        std::rewind(scratch);
        char chunk[4096];
        size_t n;
        int last = '\n';
        while ((n = std::fread(chunk, 1, sizeof chunk, scratch)) > 0) {
            std::fwrite(chunk, 1, n, file);
            // After the loop this holds the final byte of the whole motion, which decides whether
            // a line break must be added so that the next entry starts on its own line.
            last = static_cast<unsigned char>(chunk[n - 1]);
        }
        if (last != '\n') std::fputc('\n', file);
    }
    // Closing a file made by tmpfile also deletes it.
    if (scratch) std::fclose(scratch);
}

// Writes two TABs, the name, the type code and the value, with blanks between the last three. The
// type code decides how the bytes in Value are read, so it must match what was stored there.
void PutEntry(FILE* file, const Arg& a) {
    std::fputs("\t\t", file);
    PutName(file, a.Name);
    std::fprintf(file, " %d ", static_cast<int32_t>(a.Type));
    switch (a.Type) {
    case QY_ARG_TIME:
    case QY_ARG_FRAME:
    case QY_ARG_DOUBLE: PutDoubles(file, a, 1); break;
    case QY_ARG_VECTORD3: PutDoubles(file, a, 3); break;
    case QY_ARG_VECTORD4: PutDoubles(file, a, 4); break;
    case QY_ARG_CHAR: PutBytes(file, a, 1); break;
    case QY_ARG_STRING: PutText(file, Get<const char*>(a)); break;
    case QY_ARG_RGB: PutBytes(file, a, 3); break;
    case QY_ARG_RGBA: PutBytes(file, a, 4); break;
    case QY_ARG_INT:
    case QY_ARG_CHANNEL_INT: PutInts(file, a, 1); break;
    case QY_ARG_OBJECT: {
        auto* object = Get<ObjectRecord*>(a);
        const char* name = nullptr;
        // The effect list is searched first because an effect keeps its name at another place than
        // an ObjectRecord. Reading object->Name is right only once the pointer is known not to be
        // an effect.
        if (const HostItem* effect = HostEffectOf(object))
            name = effect->Name ? effect->Name : "";
        else if (object)
            name = object->Name ? object->Name : "";
        PutNameOrNone(file, name);
        break;
    }
    case QY_ARG_MOTION: PutMotion(file, Get<void*>(a)); return;  // ends its own lines
    case QY_ARG_GLOBAL: {
        auto* var = Get<Variable*>(a);
        PutNameOrNone(file, var ? (var->Name ? var->Name : "") : nullptr);
        break;
    }
    case QY_ARG_FLOAT: PutFloats(file, a, 1); break;
    case QY_ARG_VECTORF3: PutFloats(file, a, 3); break;
    case QY_ARG_VECTORF4: PutFloats(file, a, 4); break;
    case QY_ARG_VECTORI3: PutInts(file, a, 3); break;
    case QY_ARG_VECTORI4: PutInts(file, a, 4); break;
    case QY_ARG_INT64: std::fprintf(file, "%" PRId64, Get<int64_t>(a)); break;
    case QY_ARG_IMAGE: {
        auto* image = Get<HostImage*>(a);
        PutNameOrNone(file, image ? (image->Name ? image->Name : "") : nullptr);
        break;
    }
    // An unlisted type gets an empty value but still its own line, so the number of entries
    // matches the count in the list header.
    default: break;
    }
    std::fputc('\n', file);
}

}  // namespace

// Returns 0 when the list is not flagged for saving. A flagged list without an entry array counts
// as success, although nothing is written for it.
int32_t FormatSave2(FILE* file, FormatEntryList* list) {
    if (!file || !list || !(list->Flags & FORMAT_LIST_SAVE)) return 0;
    if (!list->Entries) return 1;
    // A negative count is treated as 0, so the header and the loop below agree.
    int32_t count = list->Count > 0 ? list->Count : 0;
    std::fprintf(file, "\tFormatEntries %d ", count);
    PutName(file, list->Name);
    std::fputc('\n', file);
    for (int32_t i = 0; i < count; ++i) PutEntry(file, list->Entries[i]);
    return 1;
}

namespace {

// The lists and the custom block; 0 when the custom bytes were lost.
int32_t WriteRecordBody(DataFormat* record, FILE* file, FormatListWriter writer) {
    if (!record || !file) return 1;
    // The writer's result is not used, so a list that is skipped does not make the record fail.
    // Without a writer the custom block is still written.
    if (writer)
        for (FormatEntryList* list = record->Lists; list; list = list->Next) writer(file, list);
    return WriteCustomModuleData(record, file);
}

}  // namespace

void WriteFormats(DataFormat* record, FILE* file, FormatListWriter writer) { WriteRecordBody(record, file, writer); }

int32_t WriteModuleData(FILE* file, DataFormat* record, const char* keyword, const char* name) {
    if (!file) return 0;
    if (keyword) {
        PutName(file, keyword);
        std::fputc(' ', file);
    } else {
        std::fputs("BeginModuleData ", file);
    }
    PutText(file, name);
    std::fputc('\n', file);
    // Even without a record the block is closed, so the file keeps a matching end line, but the
    // result is 0.
    if (!record) {
        std::fputs("EndModuleData\n", file);
        return 0;
    }
    std::fputs("\tFormatType 0\n", file);
    // A block whose custom bytes were lost is written but reported as failed.
    int32_t complete = WriteRecordBody(record, file, FormatSave2);
    // The clear comes after the body, which is still written from the record's lists.
    if (qyDataFormatClear) qyDataFormatClear(record, 0);
    std::fputs("EndModuleData\n", file);
    return complete;
}

// Mode 0 adds the block to the end of an existing file, mode 1 replaces the file, and other modes
// are refused before anything is opened.
int32_t WriteModuleFile(const char* path, DataFormat* record, const char* keyword, const char* name, int32_t mode) {
    if (!path || (mode != 0 && mode != 1)) return 0;
    FILE* file = std::fopen(path, mode == 0 ? "a+" : "wb");
    if (!file) return 0;
    int32_t result = WriteModuleData(file, record, keyword, name);
    // Buffered output may reach the disk only at the close, so a failure here turns an earlier
    // success into 0.
    if (std::fclose(file) != 0) result = 0;
    return result;
}
