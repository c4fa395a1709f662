// The custom block that closes a module-data body: raw text lines or
// uuencoded bytes, optionally compressed by the stream library.
#include <cstdlib>
#include <cstring>
#include "files/custom_data.h"
#include "files/custom_data_compress.h"
#include "files/module_data_lines.h"
#include "files/module_data_numbers.h"
#include "mode/host.h"

namespace {

void WriteBuff(FILE* file, const BuffData* buffer) {
    if (buffer && buffer->Used) std::fwrite(buffer->Data, 1, buffer->Used, file);
}

}  // namespace

// Returns 1 when there is nothing to store, so 0 is left for bytes that existed but could not be
// encoded.
int32_t WriteCustomModuleData(DataFormat* record, FILE* file) {
    if (!record || !file) return 1;
    BuffData* custom = record->Custom;
    uint32_t flags = record->CustomFlags;
    if (!custom || flags == 0 || custom->Used == 0) return 1;
    if (flags & CUSTOM_RAW) {
        // Raw wins over encoding; the flags written say so, or the reader
        // would try to decode the raw lines.
        flags &= ~static_cast<uint32_t>(CUSTOM_UUENCODED | CUSTOM_COMPRESSED);
        std::fprintf(file, "BeginCustomModuleData\nCMVersion 1\nCMFlags %d\nCMLength %d\ncustombegin\n",
                     static_cast<int32_t>(flags), static_cast<int32_t>(custom->Used));
        WriteBuff(file, custom);
        // "customend" must start a line of its own, since that is how the reader finds it. Data
        // "abc" is written as "abc" and LF while CMLength stays 3: the added LF is not counted.
        char last = custom->Data[custom->Used - 1];
        if (last != '\n' && last != '\r') std::fputc('\n', file);
        std::fputs("customend\nEndCustomModuleData\n", file);
        return 1;
    }
    // With neither the raw nor the uuencoded flag no block is written at all, and that counts as
    // success.
    if (!(flags & CUSTOM_UUENCODED)) return 1;
    // The record keeps its bytes: compression works on a copy, and the flags
    // written say what was applied.
    BuffData* packed = nullptr;
    if (flags & CUSTOM_COMPRESSED) {
        packed = CompressCustomBytes(custom->Data, custom->Used);
        // The flag has to go when the plain bytes are encoded instead, or the reader would try to
        // expand data that was never compressed.
        if (!packed) flags &= ~static_cast<uint32_t>(CUSTOM_COMPRESSED);
    }
    const BuffData* source = packed ? packed : custom;
    // CMLength is the record's own byte count, before compression and encoding, not the size of
    // the text that follows.
    std::fprintf(file, "BeginCustomModuleData\nCMVersion 1\nCMFlags %d\nCMLength %d\n", static_cast<int32_t>(flags),
                 static_cast<int32_t>(custom->Used));
    bool written = false;
    BuffData* text = nullptr;
    // The whole text is built in memory first, so a failed encoding leaves no partial lines in the
    // file. QY_UUEncode supplies the "custombegin" and "customend" lines itself.
    if (QY_AllocBuffData(&text)) {
        if (QY_UUEncode(source->Data, static_cast<int32_t>(source->Used), text) == 1) {
            WriteBuff(file, text);
            written = true;
        }
        QY_FreeBuffData(&text);
    }
    if (!written) {
        std::fputs("custombegin\ncustomend\n", file);
        ReportOutOfMemory();
    }
    QY_FreeBuffData(&packed);
    std::fputs("EndCustomModuleData\n", file);
    return written ? 1 : 0;
}

namespace {

// Collects the lines up to "customend" (consumed); 0 when the file ends first.
int32_t CollectUntilEnd(FILE* file, char* line, int32_t* position, int32_t limit, BuffData* into) {
    for (;;) {
        if (!ReadDataLine(file, line, position, limit)) return 0;
        if (LineStarts(line, "customend")) return 1;
        // With no buffer the lines are still consumed, which keeps the file position right for
        // whatever follows the block.
        if (into) {
            size_t n = std::strlen(line);
            if (QY_BuffWrite(into, line, static_cast<int32_t>(n)) != 1 || QY_BuffWrite(into, "\n", 1) != 1) {
                // Out of memory: the data is dropped, the block still read to its end.
                into = nullptr;
            }
        }
    }
}

}  // namespace

int32_t ReadCustomModuleData(FILE* file, char* line, int32_t* position, int32_t limit, DataFormat* record) {
    if (!file || !line || !position || !record) return 0;
    uint32_t flags = 0;
    if (!ReadDataLine(file, line, position, limit)) return 0;
    // Each turn handles the line already in `line`; unrecognised ones, CMVersion and CMLength
    // among them, are passed over. CMFlags must come before "custombegin", because `flags` starts
    // at 0 and decides how the data is read.
    for (;;) {
        if (LineStarts(line, "EndCustomModuleData")) return 1;
        if (LineStarts(line, "CMFlags")) {
            size_t n = std::strlen(line);
            // Skips the seven letters and one separator; a line of only seven characters stops at
            // its terminating 0 instead of going past it.
            flags = static_cast<uint32_t>(ParseLenientInt(line + (n < 8 ? n : 8)));
            record->CustomFlags = flags;
        } else if (LineStarts(line, "custombegin") && (flags & CUSTOM_UUENCODED)) {
            BuffData* text = nullptr;
            // The loop has already consumed the "custombegin" line, and QY_UUDecode refuses text
            // without it, so it is put back here.
            bool ok = QY_AllocBuffData(&text) && QY_BuffWrite(text, "custombegin\n", 12) == 1;
            if (!ok) QY_FreeBuffData(&text);
            int32_t complete = CollectUntilEnd(file, line, position, limit, text);
            if (!complete) {
                QY_FreeBuffData(&text);
                return 0;
            }
            // The old data is released only now that the block is known to be complete; a file
            // ending earlier leaves it in the record.
            QY_FreeBuffData(&record->Custom);
            if (text && QY_BuffWrite(text, "customend\n", 10) == 1 && QY_AllocBuffData(&record->Custom)) {
                if (QY_UUDecode(text, record->Custom) != 1) QY_FreeBuffData(&record->Custom);
            }
            QY_FreeBuffData(&text);
            if ((flags & CUSTOM_COMPRESSED) && record->Custom) {
                // Expansion reads from the record's buffer, so that is freed only after the new
                // one exists. On NULL the bytes stay as decoded.
                BuffData* expanded = ExpandCustomBytes(record->Custom->Data, record->Custom->Used);
                if (expanded) {
                    QY_FreeBuffData(&record->Custom);
                    record->Custom = expanded;
                }
            }
        } else if (LineStarts(line, "custombegin") && (flags & CUSTOM_RAW)) {
            // Raw lines go straight into the record, each ended with LF. If the allocation fails,
            // Custom stays NULL and the lines are read and discarded.
            QY_FreeBuffData(&record->Custom);
            QY_AllocBuffData(&record->Custom);
            if (!CollectUntilEnd(file, line, position, limit, record->Custom)) return 0;
        }
        if (!ReadDataLine(file, line, position, limit)) return 0;
    }
}
