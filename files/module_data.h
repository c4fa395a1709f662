// The module-data text format: named lists of typed entries written as
// text, read back with names of objects, global variables and images
// resolved.
#pragma once
#include <cstdint>
#include <cstdio>
#include "host/data_format.h"
#include "host/hierarchy.h"
#include "host/host_interface.h"

struct VariableList;

using FormatListWriter = int32_t (*)(FILE* file, FormatEntryList* list);

// Writing.
void WriteFormats(DataFormat* record, FILE* file, FormatListWriter writer);
int32_t FormatSave2(FILE* file, FormatEntryList* list);
// 1, or 0 when the record is null or its custom bytes could not be written.
int32_t WriteModuleData(FILE* file, DataFormat* record, const char* keyword, const char* name);
int32_t WriteModuleFile(const char* path, DataFormat* record, const char* keyword, const char* name, int32_t mode);

// Reading. `line` is the caller's buffer of at least 1,024 bytes.
int32_t ReadModuleFile(const char* path, DataFormat** record, const char* header);
int32_t ReadModuleData(FILE* file, char* line, int32_t* position, int32_t limit, DataFormat** record,
                       HierarchyListEntry* objects, int32_t objectCount, VariableList* globals, const char* header);
int32_t ParseModuleData(FILE* file, char* line, int32_t* position, int32_t limit, HierarchyListEntry* objects,
                        int32_t objectCount, VariableList* globals, DataFormat** record, HierarchyListEntry* shaders,
                        int32_t shaderCount, HierarchyListEntry* effects, int32_t effectCount, HostImage* images,
                        int32_t imageCount);
int32_t FormatPreLoad(FILE* file, char* line, int32_t* position, int32_t limit, DataFormat* record,
                      HierarchyListEntry* objects, int32_t objectCount, VariableList* globalsA,
                      HierarchyListEntry* shaders, int32_t shaderCount, VariableList* globalsB,
                      HierarchyListEntry* effects, int32_t effectCount, HostImage* images, int32_t imageCount);
int32_t FormatFree(DataFormat** record, int32_t keep);

// Skips to the body of a block (from the line after its header) the way
// ParseModuleData does: 1 with the first body line in `line`; 0 at an
// "EndModuleData" first (no body) or when the limit comes first (*ended 1).
int32_t SkipToModuleBody(FILE* file, char* line, int32_t* position, int32_t limit, int32_t* ended);

// Index lists: arrays of {Index, pointer} ending with a zero entry,
// allocated through the host (release with HostFreeBlock).
int32_t GetEffectList(void* firstEffect, HierarchyListEntry** list);
int32_t GetShaderObjectList(HostItem* firstShader, HierarchyListEntry** list);
int32_t GetObjectIndexFromPointer(HierarchyListEntry* list, int32_t count, void* pointer, uint32_t* index);

// The three look-up lists of a reader over the current scene.
struct SceneIndexLists {
    HierarchyListEntry* Objects = nullptr;
    int32_t ObjectCount = 0;
    HierarchyListEntry* Shaders = nullptr;
    int32_t ShaderCount = 0;
    HierarchyListEntry* Effects = nullptr;
    int32_t EffectCount = 0;
};
void BuildShaderAndEffectLists(SceneIndexLists& lists);
void BuildObjectList(SceneIndexLists& lists);
void FreeSceneIndexLists(SceneIndexLists& lists);
