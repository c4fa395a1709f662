// Index lists the module-data reader resolves names through, and reading
// one block from a module file.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include "files/module_data.h"
#include "files/module_data_lines.h"
#include "host/object_record.h"
#include "mode/host.h"
#include "objects/objects.h"

namespace {

// One entry per element of a chain; `next` follows the chain and `pointer`
// gives what the entry points to. The entry after the last is zero.
template <class Next, class Pointer>
int32_t BuildChainList(void* first, HierarchyListEntry** list, Next next, Pointer pointer) {
    if (!list) return 0;
    *list = nullptr;
    if (!first) return 0;
    auto* entries = static_cast<HierarchyListEntry*>(HostAllocBlock(2, sizeof(HierarchyListEntry)));
    if (!entries) {
        ReportOutOfMemory();
        return 0;
    }
    int32_t count = 0;
    for (void* node = first; node; node = next(node)) {
        if (count > 0) {
            auto* grown = static_cast<HierarchyListEntry*>(
                HostReallocBlock(entries, sizeof(HierarchyListEntry) * static_cast<uint64_t>(count + 2)));
            if (!grown) {
                HostFreeBlock(entries);
                ReportOutOfMemory();
                return 0;
            }
            entries = grown;
        }
        entries[count] = HierarchyListEntry{static_cast<uint32_t>(count), 0, pointer(node)};
        ++count;
        entries[count] = HierarchyListEntry{};
    }
    *list = entries;
    return count;
}

}  // namespace

// Effects are the host's items (Next, then Name): the entry points at the
// effect itself, whose name readers take from its HostItem place.
int32_t GetEffectList(void* firstEffect, HierarchyListEntry** list) {
    return BuildChainList(
        firstEffect, list, [](void* node) -> void* { return static_cast<HostItem*>(node)->Next; },
        [](void* node) { return reinterpret_cast<ObjectRecord*>(node); });
}

// Shader-object nodes are host items: the entry points at the object record
// the node carries.
int32_t GetShaderObjectList(HostItem* firstShader, HierarchyListEntry** list) {
    return BuildChainList(
        firstShader, list, [](void* node) -> void* { return static_cast<HostItem*>(node)->Next; },
        [](void* node) { return static_cast<HostItem*>(node)->Data; });
}

int32_t GetObjectIndexFromPointer(HierarchyListEntry* list, int32_t count, void* pointer, uint32_t* index) {
    if (index) *index = 0;
    if (!list || count < 1) return 0;
    for (int32_t i = 0; i < count; ++i) {
        if (list[i].Object == pointer) {
            if (index) *index = list[i].Index;
            return 1;
        }
    }
    return 0;
}

void BuildObjectList(SceneIndexLists& lists) {
    lists.Objects = nullptr;
    lists.ObjectCount = 0;
    if (!gHost) return;
    auto* first = static_cast<ObjectRecord*>(gHost->ObjectRoot.Next);
    if (first) lists.ObjectCount = static_cast<int32_t>(GetHierarchyList(first, &lists.Objects));
    if (!lists.Objects) lists.ObjectCount = 0;
}

void BuildShaderAndEffectLists(SceneIndexLists& lists) {
    if (!gHost) return;
    lists.ShaderCount = GetShaderObjectList(gHost->ShaderObjectList, &lists.Shaders);
    lists.EffectCount = GetEffectList(gHost->EffectList, &lists.Effects);
}

void FreeSceneIndexLists(SceneIndexLists& lists) {
    if (lists.Objects) FreeHierarchyList(&lists.Objects);
    HostFreeBlock(lists.Shaders);
    HostFreeBlock(lists.Effects);
    lists = SceneIndexLists{};
}

int32_t ReadModuleData(FILE* file, char* line, int32_t* position, int32_t limit, DataFormat** record,
                       HierarchyListEntry* objects, int32_t objectCount, VariableList* globals, const char* header) {
    if (!file || !line || !position || !record) return 0;
    // With a caller's header only that header starts a block.
    bool found = false;
    while (ReadDataLine(file, line, position, limit)) {
        if (header ? LineStarts(line, header)
                   : (LineStarts(line, "BeginModuleData") || LineStarts(line, "BeginExtensionData") ||
                      LineStarts(line, "BeginModeData"))) {
            found = true;
            break;
        }
    }
    if (!found) return 0;
    SceneIndexLists lists;
    BuildShaderAndEffectLists(lists);
    int32_t result = ParseModuleData(file, line, position, limit, objects, objectCount, globals, record, lists.Shaders,
                                     lists.ShaderCount, lists.Effects, lists.EffectCount,
                                     gHost ? static_cast<HostImage*>(gHost->ImageList) : nullptr,
                                     gHost ? static_cast<int32_t>(gHost->ImageCount) : 0);
    FreeSceneIndexLists(lists);
    return result;
}

int32_t ReadModuleFile(const char* path, DataFormat** record, const char* header) {
    if (!path || !record) return 0;
    FILE* file = std::fopen(path, "rb");
    if (!file) return 0;
    // The file is read through to its end: a larger buffer takes it in a
    // fraction of the system calls.
    constexpr size_t kBuffer = size_t{64} << 10;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBuffer]);
    if (buffer) std::setvbuf(file, buffer.get(), _IOFBF, kBuffer);
    SceneIndexLists lists;
    BuildObjectList(lists);
    int32_t limit = DataFileLength(file);
    int32_t position = 0;
    char line[MODULE_LINE_SIZE];
    int32_t result = ReadModuleData(file, line, &position, limit, record, lists.Objects, lists.ObjectCount,
                                    gHost ? gHost->SortedVariables : nullptr, header);
    FreeSceneIndexLists(lists);
    std::fclose(file);
    return result;
}
