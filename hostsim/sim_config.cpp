// The stand-in host's module-data services, image chain, motion reader, and
// the modes and extensions the configuration file is written for.
#include "hostsim/sim_config.h"
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>
#include "host/arg.h"
#include "host/motion_keys.h"
#include "hostsim/sim_host.h"

namespace sim::config {

std::string Text(const char* t) { return t ? t : "(null)"; }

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


// Appends a record with Next and Prev links at the tail of a chain.
template <class T> void AppendLinked(T** head, T* node) {
    T* prev = nullptr;
    while (*head) {
        prev = *head;
        head = &(*head)->Next;
    }
    node->Prev = prev;
    *head = node;
}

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
            if (a.Type == QY_ARG_MOTION && owns && value) {
                ReleaseMotionChannels(value);
                h.Free(value);
            }
        }
        if (owns) h.Free(list->Name);
        h.Free(list->Entries);
        h.Free(list);
        list = next;
    }
    record->Lists = nullptr;
    record->ListCount = 0;
}

// Stand-in motion blocks, laid out as the host's motion block where the
// export servers read it: word 6 points at the values (position x, y, z),
// kept inside the block; the lines read are kept as text after them.
constexpr size_t kMotionValuesAt = 1024;
constexpr size_t kMotionTextAt = 2048;
constexpr size_t kMotionTextSize = MOTION_BLOCK_SIZE - kMotionTextAt;

// Reads a line of the file into `out` (leading blanks dropped); false at the limit.
bool ReadMotionLine(FILE* f, int32_t* position, int32_t limit, std::string& out) {
    out.clear();
    if (*position >= limit) return false;
    int c;
    while (*position < limit && (c = std::fgetc(f)) != EOF) {
        ++*position;
        if (c == '\n') break;
        if (c != '\r') out += static_cast<char>(c);
    }
    if (std::feof(f)) *position = limit;
    size_t start = out.find_first_not_of(" \t");
    out = start == std::string::npos ? "" : out.substr(start);
    return true;
}

void KeepMotionText(void* block, const std::string& line) {
    char* text = static_cast<char*>(block) + kMotionTextAt;
    size_t used = strnlen(text, kMotionTextSize);
    if (used + line.size() + 2 >= kMotionTextSize) return;
    std::memcpy(text + used, line.data(), line.size());
    text[used + line.size()] = '\n';
    text[used + line.size() + 1] = 0;
}

void* Block(Host& h, uint64_t size) { return h.Alloc(1, size); }

// One channel with its key record and its 32 keys, each key holding two
// blocks, as the host's motions have; false when memory ran out (what was
// made stays on the block and is released with it).
bool GiveKeyedChannel(Host& h, MotionChannels* head) {
    auto* channel = static_cast<MotionChannel*>(h.Alloc(1, sizeof(MotionChannel)));
    if (!channel) return false;
    head->Channels = channel;
    head->ChannelCount = 1;
    channel->Key = static_cast<MotionKeyRecord*>(h.Alloc(1, sizeof(MotionKeyRecord)));
    channel->Keys = static_cast<MotionKeyRecord*>(h.Alloc(MOTION_CHANNEL_KEYS, sizeof(MotionKeyRecord)));
    if (!channel->Key || !channel->Keys) return false;
    for (void*& b : channel->Key->Block)
        if (!(b = Block(h, 16))) return false;
    for (int k = 0; k < MOTION_CHANNEL_KEYS; ++k)
        for (void*& b : channel->Keys[k].Block)
            if (!(b = Block(h, 16))) return false;
    return true;
}

// The lines the sample export server's "WriteMotion" writes: "TextMotion
// NAME COUNT", then "Key FRAME X Y Z" lines. The first line that is no key
// is left for the caller.
int64_t ParseMotion(void* file, char* line, int32_t* position, int32_t limit, int64_t, void* block) {
    if (!file || !position || !block) return 0;
    FILE* f = static_cast<FILE*>(file);
    auto* words = static_cast<double**>(block);
    auto* values = reinterpret_cast<double*>(static_cast<char*>(block) + kMotionValuesAt);
    words[6] = values;
    if (!static_cast<MotionChannels*>(block)->Channels) GiveKeyedChannel(Host::Get(), static_cast<MotionChannels*>(block));
    std::string l;
    if (!ReadMotionLine(f, position, limit, l)) return 0;
    KeepMotionText(block, l);
    for (;;) {
        long at = std::ftell(f);
        int32_t before = *position;
        if (!ReadMotionLine(f, position, limit, l)) break;
        if (l.rfind("Key ", 0) != 0) {
            std::fseek(f, at, SEEK_SET);
            *position = before;
            break;
        }
        KeepMotionText(block, l);
        double frame = 0;
        std::sscanf(l.c_str(), "Key %lf %lf %lf %lf", &frame, &values[0], &values[1], &values[2]);
    }
    if (line) std::snprintf(line, 1024, "%s", l.c_str());
    return 1;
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
    AppendLinked(&record->Lists, list);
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
    AppendLinked(reinterpret_cast<HostExtension**>(&h.iface->ExtensionLists[chain & 3].Next), e);
    S().extensionOwners[e] = std::move(owner);
    S().blocks.push_back(e);
    return e;
}

HostImage* AddImage(const std::string& name) {
    Host& h = Host::Get();
    auto* image = static_cast<HostImage*>(std::calloc(1, sizeof(HostImage)));
    image->Name = strdup(name.c_str());
    AppendLinked(reinterpret_cast<HostImage**>(&h.iface->ImageList), image);
    h.iface->ImageCount += 1;
    S().blocks.push_back(image);
    S().blocks.push_back(image->Name);
    return image;
}

void ReleaseMotionChannels(void* block) {
    if (!block) return;
    Host& h = Host::Get();
    auto* head = static_cast<MotionChannels*>(block);
    for (int32_t i = 0; head->Channels && i < head->ChannelCount; ++i) {
        MotionChannel& c = head->Channels[i];
        if (c.Key) for (void* b : c.Key->Block) h.Free(b);
        h.Free(c.Key);
        for (int k = 0; c.Keys && k < MOTION_CHANNEL_KEYS; ++k)
            for (void* b : c.Keys[k].Block) h.Free(b);
        h.Free(c.Keys);
    }
    h.Free(head->Channels);
    head->Channels = nullptr;
    head->ChannelCount = 0;
}

std::string MotionText(const void* block) {
    if (!block) return "";
    const char* text = static_cast<const char*>(block) + kMotionTextAt;
    return std::string(text, strnlen(text, kMotionTextSize));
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
    host.AddFunction("ParseMotion", &ParseMotion);
}

namespace {

// "%g" of a value whose shortest exact digits number six or fewer: those
// digits are what rounding to six gives, set out as %g sets them out
// (fixed from 1e-4 up to below 1e6, else d.ddde+XX; no trailing zeros).
// False for other values, for subnormal ones (too few bits for the
// shortest digits to be the rounded ones), infinities and NaNs.
bool AppendShortNumber(std::string& out, double v) {
    if (v != 0 && !(std::fabs(v) >= std::numeric_limits<double>::min())) return false;
    char b[32];
    auto [end, ec] = std::to_chars(b, b + sizeof b, v, std::chars_format::scientific);
    if (ec != std::errc()) return false;
    const char* p = b;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[8];
    int count = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') continue;
        if (*p < '0' || *p > '9' || count == 6) return false;
        digits[count++] = *p;
    }
    if (p == end) return false;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    if (exponent < -4 || exponent >= 6) {  // to_chars sets it out as %g does
        out.append(b, end);
        return true;
    }
    if (negative) out += '-';
    if (exponent < 0) {
        out.append("0.");
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(digits, static_cast<size_t>(count));
        return true;
    }
    const int whole = exponent + 1;
    if (count <= whole) {
        out.append(digits, static_cast<size_t>(count));
        out.append(static_cast<size_t>(whole - count), '0');
        return true;
    }
    out.append(digits, static_cast<size_t>(whole));
    out += '.';
    out.append(digits + whole, static_cast<size_t>(count - whole));
    return true;
}

}  // namespace

void sim::config::AppendNumber(std::string& out, double v) {
    if (AppendShortNumber(out, v)) return;  // the shortest digits are cheap; rounding to six is not
    char b[64];
    auto [end, ec] = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 6);
    out.append(b, ec == std::errc() ? end : b);
}

namespace {

using sim::config::AppendNumber;

template <class F> F* ModeFunction(sim::Host& host, const char* name) {
    return reinterpret_cast<F*>(host.ModeGlobal(name));
}

// A host variable: the type letter of its name says int (i) or double (d).
bool IsDoubleVariable(const std::string& name) { return !name.empty() && name[0] == 'd'; }

std::string NumberText(double v) {
    std::string text;
    AppendNumber(text, v);
    return text;
}

void AppendInteger(std::string& out, int64_t v) {
    char b[24];
    out.append(b, std::to_chars(b, b + sizeof b, v).ptr);
}

// Appends an entry's value as `module show` prints it.
void AppendEntryValue(std::string& out, const Arg& a) {
    // `count` values of type T, each printed by `put`, separated by blanks.
    auto values = [&out, &a]<class T>(T, int count, auto put) {
        for (int i = 0; i < count; ++i) {
            T v;
            std::memcpy(&v, a.Value + sizeof(T) * i, sizeof v);
            if (i) out += ' ';
            put(out, v);
        }
    };
    auto number = [](std::string& o, double v) { AppendNumber(o, v); };
    auto integer = [](std::string& o, int64_t v) { AppendInteger(o, v); };
    const char* text;
    std::memcpy(&text, a.Value, sizeof text);
    switch (a.Type) {
    case QY_ARG_TIME: case QY_ARG_FRAME: case QY_ARG_DOUBLE: return values(0.0, 1, number);
    case QY_ARG_VECTORD3: return values(0.0, 3, number);
    case QY_ARG_VECTORD4: return values(0.0, 4, number);
    case QY_ARG_CHAR: return values(uint8_t{}, 1, integer);
    case QY_ARG_STRING: out += text ? text : "(null)"; return;
    case QY_ARG_RGB: return values(uint8_t{}, 3, integer);
    case QY_ARG_RGBA: return values(uint8_t{}, 4, integer);
    case QY_ARG_INT: case QY_ARG_CHANNEL_INT: return values(int32_t{}, 1, integer);
    case QY_ARG_FLOAT: return values(0.0f, 1, number);
    case QY_ARG_VECTORF3: return values(0.0f, 3, number);
    case QY_ARG_VECTORF4: return values(0.0f, 4, number);
    case QY_ARG_VECTORI3: return values(int32_t{}, 3, integer);
    case QY_ARG_VECTORI4: return values(int32_t{}, 4, integer);
    case QY_ARG_INT64: return values(int64_t{}, 1, integer);
    case QY_ARG_OBJECT: case QY_ARG_GLOBAL: case QY_ARG_IMAGE: case QY_ARG_MOTION:
        out += text ? "(set)" : "(none)";
        return;
    default: return;
    }
}

}  // namespace

SIM_COMMAND("config", "config save|load PATH  write or read the host's configuration file") {
    if (args.size() != 2 || (args[0] != "save" && args[0] != "load") || !host.ModeRunning()) return 1;
    auto* fn = ModeFunction<int32_t(const char*)>(host, args[0] == "save" ? "SaveConfig" : "LoadConfig");
    if (!fn) return 1;
    host.Print("config " + args[0] + " " + args[1] + ": " + std::to_string(fn(sim::StartPath(args[1]).c_str())));
    return 0;
}

SIM_COMMAND("set", "set NAME VALUE       set a host variable (dFPS, iInterface_Active, iLoad_History, ...)") {
    if (args.size() != 2 || args[0].size() < 2) return 1;
    const char* text = args[1].c_str();
    char* end = nullptr;
    if (IsDoubleVariable(args[0])) {
        double v = std::strtod(text, &end);
        if (end == text || *end) return 1;
        host.Double(args[0]) = v;
    } else {
        long v = std::strtol(text, &end, 10);
        if (end == text || *end) return 1;
        host.Int(args[0]) = static_cast<int32_t>(v);
    }
    return 0;
}

SIM_COMMAND("get", "get NAME             print a host variable as NAME = value") {
    if (args.size() != 1 || args[0].size() < 2) return 1;
    host.Print(args[0] + " = " +
               (IsDoubleVariable(args[0]) ? NumberText(host.Double(args[0])) : std::to_string(host.Int(args[0]))));
    return 0;
}

SIM_COMMAND("module", "module show PATH [HEADER]   read a module file: each list, its entries (name type value), the custom data") {
    if (args.size() < 2 || args.size() > 3 || args[0] != "show" || !host.ModeRunning()) return 1;
    auto* read = ModeFunction<int32_t(const char*, DataFormat**, const char*)>(host, "ReadModuleFile");
    auto* release = ModeFunction<int32_t(DataFormat**, int32_t)>(host, "FormatFree");
    if (!read || !release) return 1;
    DataFormat* record = nullptr;
    int32_t rc = read(sim::StartPath(args[1]).c_str(), &record, args.size() == 3 ? args[2].c_str() : nullptr);
    std::string lines = "module " + args[1] + ": " + std::to_string(rc) + (record ? "" : " (no record)") + "\n";
    size_t entries = 0;  // room for lines of a typical length, so that the text is seldom moved
    for (FormatEntryList* l = record ? record->Lists : nullptr; l; l = l->Next)
        entries += static_cast<size_t>(l->Count > 0 ? l->Count : 0) + 1;
    lines.reserve(lines.size() + entries * 40);
    for (FormatEntryList* l = record ? record->Lists : nullptr; l; l = l->Next) {
        lines += "list " + sim::config::Text(l->Name) + " " + std::to_string(l->Count) + "\n";
        for (int32_t i = 0; l->Entries && i < l->Count; ++i) {
            const Arg& a = l->Entries[i];
            ((lines += "  ") += a.Name ? a.Name : "(null)") += ' ';
            AppendInteger(lines, a.Type);
            lines += ' ';
            AppendEntryValue(lines, a);
            lines += '\n';
        }
    }
    if (record) lines += "custom " + std::to_string(record->Custom ? record->Custom->Used : 0) + " bytes\n";
    release(&record, 0);
    host.PrintLines(lines);
    return 0;
}
