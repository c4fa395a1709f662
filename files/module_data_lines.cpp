// Line reading for the module-data and configuration readers.
#include "files/module_data_lines.h"
#include <cstring>

// TEMPORARY until the shared sized line reader lands.
static void ReadLineSized(FILE* file, char* line, int32_t size, int32_t* position, int32_t limit) {
    int32_t n = 0;
    line[0] = 0;
    int c;
    while (*position < limit && (c = std::fgetc(file)) != EOF) {
        ++*position;
        if (c == 0 || c == '\t' || c == ' ') continue;
        std::ungetc(c, file);
        --*position;
        break;
    }
    while (*position < limit && (c = std::fgetc(file)) != EOF) {
        ++*position;
        if (c == '\r') {
            int d = std::fgetc(file);
            if (d == '\n') ++*position;
            else if (d != EOF) std::ungetc(d, file);
            break;
        }
        if (c == '\n') break;
        if (n < size - 1) line[n++] = static_cast<char>(c);
    }
    line[n] = 0;
    if (std::feof(file)) *position = limit;
}

int32_t ReadDataLine(FILE* file, char* line, int32_t* position, int32_t limit) {
    line[0] = 0;
    if (!file || *position >= limit) return 0;
    int32_t before = *position;
    ReadLineSized(file, line, MODULE_LINE_SIZE, position, limit);
    if (*position <= before) *position = limit;  // no progress: the file ended early
    return 1;
}

bool LineStarts(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

int32_t DataFileLength(FILE* file) {
    if (!file || std::fseek(file, 0, SEEK_END) != 0) return 0;
    long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (length < 0 || length > 0x7FFFFFFF) return 0;
    return static_cast<int32_t>(length);
}
