// The stand-in host's module-data services, image chain, motion reader, and
// the modes and extensions the configuration file is written for.
#include "hostsim/sim_config.h"
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>
#include "host/arg.h"
#include "hostsim/sim_host.h"

namespace sim::config {
namespace {

struct State {
    std::map<ModeDescriptor*, Owner> modeOwners;
    std::map<HostExtension*, Owner> extensionOwners;
    std::vector<void*> blocks;  // modes, extensions, images: released at Reset
};
State& S() {
    static State s;
    return s;
}

std::string Text(const char* t) { return t ? t : "(null)"; }

std::string HexCode(uint64_t code) {
    char b[32];
    std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(code));
    return b;
}

int64_t NotifyMode(void* record, ModeDescriptor* mode, const char* name, int32_t slot, uint64_t code) {
    Host& h = Host::Get();
    ModeDescriptor* target = nullptr;
    for (ModeDescriptor* m = h.iface->ModeList; m && !target; m = m->Next)
        if (mode ? m == mode : (name && strncmp(m->Name, name, sizeof m->Name) == 0)) target = m;
    h.Record("NotifyMode " + (target ? std::string(target->Name, strnlen(target->Name, 64)) : Text(name)) + " " +
             std::to_string(slot) + " " + HexCode(code) + (record ? "" : " null"));
    if (!target) return 0;
    auto owner = S().modeOwners.find(target);
    if (owner != S().modeOwners.end()) return owner->second(static_cast<DataFormat*>(record), code);
    return target->Dispatcher ? target->Dispatcher(record, nullptr, slot, code) : 0;
}

int64_t NotifyExtension(void* record, void* extension, const char* name, int64_t, int32_t slot, uint64_t code) {
    Host& h = Host::Get();
    HostExtension* target = nullptr;
    for (HostNode& chain : h.iface->ExtensionLists)
        for (auto* e = static_cast<HostExtension*>(chain.Next); e && !target; e = e->Next)
            if (extension ? e == extension : (name && strncmp(e->Name, name, sizeof e->Name) == 0)) target = e;
    h.Record("NotifyExtension " + (target ? std::string(target->Name) : Text(name)) + " " + std::to_string(slot) +
             " " + HexCode(code) + (record ? "" : " null"));
    if (!target) return 0;
    auto owner = S().extensionOwners.find(target);
    return owner != S().extensionOwners.end() ? owner->second(static_cast<DataFormat*>(record), code) : 0;
}

FormatEntryList* DataFormatNew(DataFormat* record, const char* name, int32_t count) { return NewList(record, name, count); }

// Frees the lists and entry arrays, and only the names, texts and motions
// the records own.
void DataFormatClear(DataFormat* record, int32_t) {
    if (!record) return;
    Host& h = Host::Get();
    for (FormatEntryList* list = record->Lists; list;) {
        FormatEntryList* next = list->Next;
        bool owns = list->Flags & FORMAT_LIST_OWNS_NAMES;
        for (int32_t i = 0; list->Entries && i < list->Count; ++i) {
            Arg& a = list->Entries[i];
            void* value;
            std::memcpy(&value, a.Value, sizeof value);
            if (owns) h.Free(a.Name);
            if (a.Type == QY_ARG_STRING && (a.Flags & ARG_FLAG_OWNS_TEXT)) h.Free(value);
            if (a.Type == QY_ARG_MOTION && owns) h.Free(value);
        }
        if (owns) h.Free(list->Name);
        h.Free(list->Entries);
        h.Free(list);
        list = next;
    }
    record->Lists = nullptr;
    record->ListCount = 0;
}

void* ImageLoadUniversal(int64_t, const char* path, int64_t, int64_t, int64_t flags) {
    Host& h = Host::Get();
    h.Record("qyImageLoadUniversal " + Text(path) + " " + HexCode(static_cast<uint64_t>(flags)));
    if (!path) return nullptr;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return AddImage(name);
}

// Stand-in motion text: the lines after the "Motion" line up to and
// including one beginning "EndMotion" are kept in the block as text.
constexpr size_t kMotionTextSize = MOTION_BLOCK_SIZE - 8;
int64_t ParseMotion(void* file, char* line, int32_t* position, int32_t limit, int64_t, void* block) {
    if (!file || !position || !block) return 0;
    FILE* f = static_cast<FILE*>(file);
    char* text = static_cast<char*>(block) + 8;
    size_t used = std::strlen(text);
    while (*position < limit) {
        int c;
        std::string l;
        while (*position < limit && (c = std::fgetc(f)) != EOF) {
            ++*position;
            if (c == '\n') break;
            if (c != '\r') l += static_cast<char>(c);
        }
        if (std::feof(f)) *position = limit;
        size_t start = l.find_first_not_of(" \t");
        std::string trimmed = start == std::string::npos ? "" : l.substr(start);
        if (line) std::snprintf(line, 1024, "%s", trimmed.c_str());
        if (used + trimmed.size() + 2 < kMotionTextSize) {
            std::memcpy(text + used, trimmed.c_str(), trimmed.size());
            used += trimmed.size();
            text[used++] = '\n';
            text[used] = 0;
        }
        if (trimmed.rfind("EndMotion", 0) == 0) return 1;
    }
    return 0;
}

}  // namespace

FormatEntryList* NewList(DataFormat* record, const char* name, int32_t count) {
    if (!record) return nullptr;
    Host& h = Host::Get();
    auto* list = static_cast<FormatEntryList*>(h.Alloc(1, sizeof(FormatEntryList)));
    if (!list) return nullptr;
    list->Tag = TAG_FORMAT_ENTRY_LIST;
    list->Name = const_cast<char*>(name);
    list->Flags = FORMAT_LIST_SAVE;
    if (count > 0) {
        list->Entries = static_cast<Arg*>(h.Alloc(static_cast<uint64_t>(count), sizeof(Arg)));
        if (!list->Entries) {
            h.Free(list);
            return nullptr;
        }
        list->Count = count;
    }
    FormatEntryList** link = &record->Lists;
    FormatEntryList* prev = nullptr;
    while (*link) {
        prev = *link;
        link = &(*link)->Next;
    }
    list->Prev = prev;
    *link = list;
    record->ListCount += 1;
    return list;
}

ModeDescriptor* AddMode(const std::string& name, Owner owner) {
    Host& h = Host::Get();
    auto* m = static_cast<ModeDescriptor*>(std::calloc(1, sizeof(ModeDescriptor)));
    std::snprintf(m->Name, sizeof m->Name, "%s", name.c_str());
    ModeDescriptor** link = &h.iface->ModeList;
    while (*link) link = &(*link)->Next;
    *link = m;
    S().modeOwners[m] = std::move(owner);
    S().blocks.push_back(m);
    return m;
}

HostExtension* AddExtension(int chain, const std::string& name, Owner owner) {
    Host& h = Host::Get();
    auto* e = static_cast<HostExtension*>(std::calloc(1, sizeof(HostExtension)));
    std::snprintf(e->Name, sizeof e->Name, "%s", name.c_str());
    HostNode& head = h.iface->ExtensionLists[chain & 3];
    HostExtension** link = reinterpret_cast<HostExtension**>(&head.Next);
    HostExtension* prev = nullptr;
    while (*link) {
        prev = *link;
        link = &(*link)->Next;
    }
    e->Prev = prev;
    *link = e;
    S().extensionOwners[e] = std::move(owner);
    S().blocks.push_back(e);
    return e;
}

HostImage* AddImage(const std::string& name) {
    Host& h = Host::Get();
    auto* image = static_cast<HostImage*>(std::calloc(1, sizeof(HostImage)));
    image->Name = strdup(name.c_str());
    HostImage** link = reinterpret_cast<HostImage**>(&h.iface->ImageList);
    HostImage* prev = nullptr;
    while (*link) {
        prev = *link;
        link = &(*link)->Next;
    }
    image->Prev = prev;
    *link = image;
    h.iface->ImageCount += 1;
    S().blocks.push_back(image);
    S().blocks.push_back(image->Name);
    return image;
}

std::string MotionText(const void* block) {
    return block ? std::string(static_cast<const char*>(block) + 8, strnlen(static_cast<const char*>(block) + 8, kMotionTextSize)) : "";
}

}  // namespace sim::config

SIM_PROVIDER(ProvideConfigServices) {
    using namespace sim::config;
    for (void* b : S().blocks) std::free(b);
    S() = State{};
    // These answer with the owner's result, which the configuration file reads.
    host.AddFunction("NotifyMode", &NotifyMode);
    host.AddFunction("NotifyExtension", &NotifyExtension);
    host.AddFunction("qyDataFormatNew", &DataFormatNew);
    host.AddFunction("qyDataFormatClear", &DataFormatClear);
    host.AddFunction("qyImageLoadUniversal", &ImageLoadUniversal);
    host.AddFunction("ParseMotion", &ParseMotion);
}
