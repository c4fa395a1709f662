// The stand-in host's module-data services, image chain, motion reader, and
// the modes and extensions the configuration file is written for.
#include "hostsim/sim_config.h"
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>
#include "host/arg.h"
#include "host/motion_keys.h"
#include "hostsim/sim_host.h"

namespace sim::config {

// Answers the host's data-saving calls from records that tests put on the host's own chains.
// AddMode, AddExtension and AddImage hang zeroed records on those chains, and the first two also
// remember an owner callback. NotifyMode and NotifyExtension find the record by pointer or name
// and hand the call to its owner, which may add lists through NewList; DataFormatClear frees such
// lists again. ParseMotion fills a motion block from a text file, and MotionText gives the lines
// it kept. ProvideConfigServices drops the records and owners held so far, so records have to be
// added after it has run.
std::string Text(const char* t) { return t ? t : "(null)"; }

namespace {

struct State {
    std::map<ModeDescriptor*, Owner> modeOwners;
    std::map<HostExtension*, Owner> extensionOwners;
    // Freed with std::free, so what goes in must come from calloc or strdup and not from
    // Host::Alloc.
    std::vector<void*> blocks;  // modes, extensions, images: released at Reset
};
State& S() {
    // Built at the first call, so the state is ready however early a caller needs it.
    static State s;
    return s;
}


// Appends a record with Next and Prev links at the tail of a chain.
template <class T> void AppendLinked(T** head, T* node) {
    // `head` walks from the chain's first link to the Next field of its last node, so one
    // assignment serves empty and filled chains alike. With A and B on the chain it ends at B's
    // Next and `prev` is B. The node's own Next is not written here: it must already be null.
    T* prev = nullptr;
    while (*head) {
        prev = *head;
        head = &(*head)->Next;
    }
    node->Prev = prev;
    *head = node;
}

std::string HexCode(uint64_t code) {
    // 32 bytes hold "0x", the 16 digits a 64-bit code can need, and the terminator.
    char b[32];
    std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(code));
    return b;
}

// A given mode pointer decides alone: when it is not on the list, the name is not tried. The
// owner's answer comes first, then that of the mode's own Dispatcher, and 0 when there is neither.
int64_t NotifyMode(void* record, ModeDescriptor* mode, const char* name, int32_t slot, uint64_t code) {
    Host& h = Host::Get();
    ModeDescriptor* target = nullptr;
    for (ModeDescriptor* m = h.iface->ModeList; m && !target; m = m->Next)
        if (mode ? m == mode : (name && strncmp(m->Name, name, sizeof m->Name) == 0)) target = m;
    // Recorded before the owner runs, so calls the owner makes appear after this line; a call that
    // finds no mode is recorded too, under the name asked for. The name is read with a bound
    // because it may fill its field without a terminator.
    h.Record("NotifyMode " + (target ? std::string(target->Name, strnlen(target->Name, 64)) : Text(name)) + " " +
             std::to_string(slot) + " " + HexCode(code) + (record ? "" : " null"));
    if (!target) return 0;
    auto owner = S().modeOwners.find(target);
    if (owner != S().modeOwners.end()) return owner->second(static_cast<DataFormat*>(record), code);
    return target->Dispatcher ? target->Dispatcher(record, nullptr, slot, code) : 0;
}

// Works like NotifyMode over all the extension chains, but without a dispatcher to fall back on:
// an extension that has no owner answers 0. Once a target is found, the remaining chains are
// passed over by the `!target` test.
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
        // Read before the list is freed, since the link lies inside it.
        FormatEntryList* next = list->Next;
        bool owns = list->Flags & FORMAT_LIST_OWNS_NAMES;
        for (int32_t i = 0; list->Entries && i < list->Count; ++i) {
            Arg& a = list->Entries[i];
            void* value;
            // The value field holds a pointer as raw bytes; copying them out avoids reading the
            // field through another type.
            std::memcpy(&value, a.Value, sizeof value);
            if (owns) h.Free(a.Name);
            // A text has its own ownership flag, independent of the list's: a list that borrows
            // its names can still hold texts to free.
            if (a.Type == QY_ARG_STRING && (a.Flags & ARG_FLAG_OWNS_TEXT)) h.Free(value);
            if (a.Type == QY_ARG_MOTION && owns && value) {
                // The channels go first, because the pointers to them are kept inside the motion
                // block freed next.
                ReleaseMotionChannels(value);
                h.Free(value);
            }
        }
        if (owns) h.Free(list->Name);
        h.Free(list->Entries);
        h.Free(list);
        list = next;
    }
    // Left empty, so the record can take new lists and a second clear finds nothing to free.
    record->Lists = nullptr;
    record->ListCount = 0;
}

// Stand-in motion blocks, laid out as the host's motion block where the
// export servers read it: word 6 points at the values (position x, y, z),
// kept inside the block; the lines read are kept as text after them.
constexpr size_t kMotionValuesAt = 1024;
// The values area before it runs from byte 1024 to 2047, room for 128 doubles; the text takes the
// rest of the block. ParseMotion and MotionText therefore need a block of at least
// MOTION_BLOCK_SIZE bytes.
constexpr size_t kMotionTextAt = 2048;
constexpr size_t kMotionTextSize = MOTION_BLOCK_SIZE - kMotionTextAt;

// Reads a line of the file into `out` (leading blanks dropped); false at the limit.
bool ReadMotionLine(FILE* f, int32_t* position, int32_t limit, std::string& out) {
    out.clear();
    if (*position >= limit) return false;
    int c;
    // `position` counts each byte taken, line ends included, so that it keeps step with the file.
    // A line cut off by the limit still counts as a line.
    while (*position < limit && (c = std::fgetc(f)) != EOF) {
        ++*position;
        if (c == '\n') break;
        if (c != '\r') out += static_cast<char>(c);
    }
    // At the end of the file the position jumps to the limit, so the next call answers false even
    // when the limit was larger than the file.
    if (std::feof(f)) *position = limit;
    size_t start = out.find_first_not_of(" \t");
    out = start == std::string::npos ? "" : out.substr(start);
    return true;
}

void KeepMotionText(void* block, const std::string& line) {
    char* text = static_cast<char*>(block) + kMotionTextAt;
    // The end of the text is found by its terminator, so the text area must be zeroed before the
    // first line is kept.
    size_t used = strnlen(text, kMotionTextSize);
    // Room is needed for the line, its newline and the terminator. A line that does not fit is
    // dropped whole, never cut.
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
    // Hung on the block before the keys are made, so that ReleaseMotionChannels can reach them
    // after a failure part way.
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
    // Answers 0 when the file, position or block is missing or the first line lies past the limit,
    // otherwise 1, even if no key follows.
    if (!file || !position || !block) return 0;
    FILE* f = static_cast<FILE*>(file);
    auto* words = static_cast<double**>(block);
    auto* values = reinterpret_cast<double*>(static_cast<char*>(block) + kMotionValuesAt);
    // Word 6 is byte 48 of the block; it points to byte 1024 of the same block, so the values need
    // no separate release.
    words[6] = values;
    // A block that already has channels keeps them, so parsing into it again does not lose the
    // earlier ones.
    if (!static_cast<MotionChannels*>(block)->Channels) GiveKeyedChannel(Host::Get(), static_cast<MotionChannels*>(block));
    std::string l;
    if (!ReadMotionLine(f, position, limit, l)) return 0;
    KeepMotionText(block, l);
    for (;;) {
        // The file offset and the byte count are noted together and put back together, so the
        // caller reads the foreign line again from its start with a matching count.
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
        // Each key overwrites the values, so the last one stays: after "Key 0 1 2 3" and "Key 5 4
        // 5 6" they are 4, 5, 6. The frame is read just to step over it.
        std::sscanf(l.c_str(), "Key %lf %lf %lf %lf", &frame, &values[0], &values[1], &values[2]);
    }
    // Gives the line that ended the motion, or an empty text when the limit did. The caller's
    // buffer must hold 1024 bytes.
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
    // The pointer is stored, not copied, so the name must live as long as the list.
    list->Name = const_cast<char*>(name);
    list->Flags = FORMAT_LIST_SAVE;
    if (count > 0) {
        list->Entries = static_cast<Arg*>(h.Alloc(static_cast<uint64_t>(count), sizeof(Arg)));
        // Given up before the list is linked, so a failure leaves the record as it was.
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
    // Goes to the end of the list, so modes already there keep their place ahead of it.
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
    // `chain & 3` folds the number into 0..3: 5 means chain 1. The first extension gets a null
    // Prev, not a pointer to the chain's head node.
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
    // The name is a block of its own from strdup, so it is listed for release beside the image.
    S().blocks.push_back(image->Name);
    return image;
}

// Frees from the inside out: the blocks of each key, the key records, then the channel array that
// points to them. The head is emptied at the end, so a second call on the same block finds no
// channels.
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
    // The records are freed first; the fresh State then drops the list of them and the maps that
    // still use their addresses as keys.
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

using sim::config::AppendNumber;

// The caller vouches for the signature F and must check for null before calling.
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

}  // namespace

SIM_COMMAND("config", "config save|load PATH  write or read the host's configuration file") {
    if (args.size() != 2 || (args[0] != "save" && args[0] != "load") || !host.ModeRunning()) return 1;
    auto* fn = ModeFunction<int32_t(const char*)>(host, args[0] == "save" ? "SaveConfig" : "LoadConfig");
    if (!fn) return 1;
    // What the mode's function answers is printed, not judged: the command returns 0 whenever the
    // function could be called.
    host.Print("config " + args[0] + " " + args[1] + ": " + std::to_string(fn(sim::StartPath(args[1]).c_str())));
    return 0;
}

SIM_COMMAND("set", "set NAME VALUE       set a host variable (dFPS, iInterface_Active, iLoad_History, ...)") {
    // Two characters at least: the type letter and something after it.
    if (args.size() != 2 || args[0].size() < 2) return 1;
    const char* text = args[1].c_str();
    char* end = nullptr;
    if (IsDoubleVariable(args[0])) {
        double v = std::strtod(text, &end);
        // Refuses a text with no number at its start or with anything left after it, such as
        // "12x".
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
