// Values of module-data entries: the value text of an entry parsed by its
// type code, names resolved through the reader's look-up lists.
#pragma once
#include <cstdint>
#include <cstdio>
#include "host/arg.h"
#include "host/hierarchy.h"

struct HostImage;
struct VariableList;

// What a reader resolves OBJECT, GLOBAL and IMAGE values through.
struct ModuleLookups {
    HierarchyListEntry* Objects;
    int32_t ObjectCount;
    VariableList* GlobalsA;
    HierarchyListEntry* Shaders;
    int32_t ShaderCount;
    VariableList* GlobalsB;
    HierarchyListEntry* Effects;
    int32_t EffectCount;
    HostImage* Images;
};

// Parses the value text of an entry whose Type is set. A MOTION value
// reads the motion's lines into `line` through the host; `text` may point
// into `line`, since it is not read once that has begun. Numbers may be
// read from the text in 8-byte steps up to `room` (NULL: not past the text).
void ParseFormatEntryValue(FILE* file, char* line, int32_t* position, int32_t limit, Arg& a, const char* text,
                           const ModuleLookups& l, const char* room);
