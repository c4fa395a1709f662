/*
 * Plays the host side for a mode: publishes host functions by name, tracks memory handed out and
 * drives the mode from start to shutdown. Registrars fill the provider and command tables, and
 * Host::Reset() builds a zeroed interface, installs the core services and then runs the providers.
 * The interface's function pointers lead to plain functions that forward to the single Host, while
 * services found by name log each call before acting on it. StartMode registers a descriptor and
 * sends the start-up messages; ShutdownMode takes it out of the lists again. Questions from the
 * mode are answered from a queue, so a run needs no user.
 */
#include "hostsim/sim_host.h"
#include <dlfcn.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "hostsim/sim_functions.h"

namespace sim {
namespace {

// A function-local static, since registrars in other source files run during static
// initialisation, in no fixed order between files. The vector is built at first use, whichever
// registrar comes first.
std::vector<std::pair<const char*, Provider>>& Providers() {
    static std::vector<std::pair<const char*, Provider>> providers;
    return providers;
}

std::map<std::string, Command>& CommandTable() {
    static std::map<std::string, Command> commands;
    return commands;
}

std::string Hex(uint64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

// Building a std::string from a null pointer is undefined, so a null argument is logged as
// "(null)" instead.
std::string Text(const char* s) { return s ? s : "(null)"; }

// A message of this style is a status line: shown without asking anything.
constexpr int64_t kStatusLineStyle = 0x40;

void* CallAlloc(uint64_t count, uint64_t size) { return Host::Get().Alloc(count, size); }
void CallFree(void* block) { Host::Get().Free(block); }
void* CallRealloc(void* block, uint64_t size) { return Host::Get().Realloc(block, size); }
void* CallGetSymbol(const char* name) { return Host::Get().Lookup(name); }
void* CallGetPlatformSymbol(const char* name) { return Host::Get().LookupPlatform(name); }

// ---- the host services the stand-in always offers ----

// cv: place 1 a one-line message, place 2 the two-line error box.
void CvMessage(const char* text, int64_t) {
    Host& h = Host::Get();
    h.Record("cv1 " + Text(text));
    h.ShowBox("Message", Text(text));
}
void CvErrorBox(const char* first, const char* second) {
    Host& h = Host::Get();
    h.Record("cv2 " + Text(first) + " | " + Text(second));
    h.ShowBox("Error", Text(first) + "\n" + Text(second));
}
// The index is the place number: 1 is the message, 2 the error box, and the remaining entries are
// null. The array's own address is published as "cv", so callers index it and cast the entry to
// its signature.
void* gCvTable[8] = {nullptr, reinterpret_cast<void*>(&CvMessage), reinterpret_cast<void*>(&CvErrorBox)};

// Static so that the pointer DrFunction returns outlives the call. The next "Content" request
// overwrites it, and text beyond 1023 characters is cut.
char gContentText[1024];
const char* DrFunction(const char* name) {
    Host& h = Host::Get();
    h.Record("dr " + Text(name));
    if (!name || std::strcmp(name, "Content") != 0 || !h.contentDirectory) return "";
    std::snprintf(gContentText, sizeof gContentText, "%s", h.contentDirectory->c_str());
    return gContentText;
}

int64_t MessageSend(void*, const char* caption, int64_t style, const char* text, void*) {
    Host& h = Host::Get();
    h.Record("qyMessageSend " + Hex(static_cast<uint64_t>(style)) + " [" + Text(caption) + "] " + OneLine(Text(text)));
    // An exact comparison, not a bit test: style 0x40 is a status line, but 0x41 would be shown as
    // a box and take an answer from the queue.
    if (style == kStatusLineStyle) {
        h.status.push_back("status [" + Text(caption) + "] " + OneLine(Text(text)));
        return 0;
    }
    h.ShowBox(Text(caption), Text(text));
    return h.AnswerQuestion();
}

void NotifyModes(void* context, void* item, int32_t slot, uint64_t code) {
    Host& h = Host::Get();
    h.Record("NotifyModes " + std::to_string(slot) + " " + Hex(code));
    h.DeliverToModes(context, item, slot, code);
}

// A descriptor, when given, decides the match; the name counts only without one. The first match
// that has a dispatcher gets the message, whatever its message mask says, and the loop ends there,
// so a handler that changes h.modes cannot upset the iteration.
void NotifyMode(void* record, ModeDescriptor* mode, const char* name, int32_t slot, uint64_t code) {
    Host& h = Host::Get();
    h.Record("NotifyMode " + Text(mode ? mode->Name : name) + " " + std::to_string(slot) + " " + Hex(code));
    for (ModeDescriptor* m : h.modes) {
        bool match = mode ? m == mode : (name && std::strcmp(m->Name, name) == 0);
        if (match && m->Dispatcher) {
            m->Dispatcher(record, nullptr, slot, code);
            return;
        }
    }
}

void NotifyExtension(void* record, void* extension, const char* name, int64_t, int32_t slot, uint64_t code) {
    Host& h = Host::Get();
    h.Record("NotifyExtension " + Text(name) + " " + std::to_string(slot) + " " + Hex(code));
    for (auto& e : h.extensions) {
        // An extension's handle is the address of its entry in h.extensions. It holds only until
        // that vector grows and moves its entries; look-up by name has no such limit.
        bool match = extension ? static_cast<void*>(&e) == extension : (name && e.name == name);
        if (match && e.dispatcher) {
            e.dispatcher(record, nullptr, slot, code);
            return;
        }
    }
}

void UpdateQYInterface(uint64_t flags) { Host::Get().Record("UpdateQYInterface " + Hex(flags)); }

// Stores the pointer, not a copy of the data. A repeated name replaces the earlier pointer, and
// each addition clears the sorted flag until GlobalListSort is called again.
void* GlobalDataAdd(void*, const char* name, void* data, int64_t, int64_t) {
    Host& h = Host::Get();
    h.Record("GlobalDataAdd " + Text(name));
    if (!name) return nullptr;
    h.globalData[name] = data;
    h.globalListSorted = false;
    return data;
}

int64_t GlobalListSort(void*, int64_t flags) {
    Host& h = Host::Get();
    h.Record("GlobalListSort " + std::to_string(flags));
    h.globalListSorted = true;
    return 1;
}

void* CommandInternalCreate(const char* name, const char* group, int64_t, CommandCallback callback, int32_t key,
                            int32_t modifier) {
    Host& h = Host::Get();
    h.Record("qyCommandInternalCreate " + Text(name) + " " + Text(group) + " " + std::to_string(key) + " " +
             std::to_string(modifier));
    if (!name) return nullptr;
    // The returned handle is the address of the map entry, which std::map keeps in place as others
    // are added. Creating the same name again overwrites that entry, so an older handle then shows
    // the new command.
    HostCommand& c = h.commands[name];
    c = HostCommand{name, Text(group), callback, key, modifier};
    return &c;
}

// Searches depth first: an item is tested before its children, and its whole subtree before its
// next neighbour. With equal labels the first in that order wins. The starting node's own label is
// not tested.
MenuNode* FindMenu(MenuNode& node, const std::string& label) {
    for (auto& child : node.children) {
        if (child->label == label) return child.get();
        if (MenuNode* found = FindMenu(*child, label)) return found;
    }
    return nullptr;
}

void* MenuItemFind(const char* name, int64_t) {
    Host& h = Host::Get();
    h.Record("qyMenuItemFind " + Text(name));
    return name ? FindMenu(h.menuRoot, name) : nullptr;
}

// Keeps two views of the menu tree in step: the owning children vectors used on this side, and the
// HostNode links a mode can walk. A null parent means the top level.
void* MenuItemCreate(void*, int32_t kind, const char* label, void* parent, int64_t, int64_t, void* command,
                     void* callback, int64_t) {
    Host& h = Host::Get();
    h.Record("qyMenuItemCreate " + std::to_string(kind) + " " + Text(label));
    MenuNode* p = parent ? static_cast<MenuNode*>(parent) : &h.menuRoot;
    auto node = std::make_unique<MenuNode>();
    node->label = label ? label : "";
    node->kind = kind;
    node->command = command;
    node->callback = callback;
    node->parent = p;
    MenuNode* raw = node.get();
    // A top-level item shows a null Parent in its head, although node->parent points to menuRoot;
    // the root is thus not exposed through the links.
    raw->head.Parent = p == &h.menuRoot ? nullptr : &p->head;
    if (p->children.empty()) {
        p->head.FirstChild = &raw->head;
    } else {
        // The last child must be read before the push_back below, which would make the new node
        // its own neighbour. Adding B after A gives A.Next = B and B.Prev = A, and the parent's
        // FirstChild stays A.
        MenuNode* last = p->children.back().get();
        last->head.Next = &raw->head;
        raw->head.Prev = &last->head;
    }
    p->children.push_back(std::move(node));
    return raw;
}

void* DataInstanceCreate(void* item, const char* key, int64_t, int64_t size) {
    Host& h = Host::Get();
    h.Record("qyDataInstanceCreate " + Text(key));
    if (!item || size < 0) return nullptr;
    // The item is taken to be a MenuNode. Creating a key again resizes and zeroes its data, and a
    // pointer from the earlier call may dangle if the vector had to grow.
    auto& data = static_cast<MenuNode*>(item)->instanceData[Text(key)];
    data.assign(static_cast<size_t>(size), 0);
    return data.data();
}

void* DataInstanceGet(void* item, const char* key, int64_t, int64_t) {
    Host& h = Host::Get();
    h.Record("qyDataInstanceGet " + Text(key));
    if (!item || !key) return nullptr;
    auto& data = static_cast<MenuNode*>(item)->instanceData;
    auto it = data.find(key);
    // An instance of size 0 is reported like an absent one, as it has no bytes to point to.
    return it == data.end() || it->second.empty() ? nullptr : it->second.data();
}

void* MenuItemName(void* item, const char* label, int64_t) {
    Host& h = Host::Get();
    h.Record("qyMenuItemName " + Text(label));
    if (item && label) static_cast<MenuNode*>(item)->label = label;
    return item;
}

// The menu functions the mode binds but the stand-in does not model.
void* MenuOther() {
    Host::Get().Record("qyMenu (other)");
    return nullptr;
}
const char* const kOtherMenuNames[] = {
    "qyMenuSearch", "qyMenuCreate", "qyMenuDestroy", "qyMenuActivate", "qyMenuItemRefCreate", "qyMenuItemDestroy",
    "qyMenuItemIcon", "qyMenuItemHide", "qyMenuItemShow", "qyMenuItemGhost", "qyMenuItemUnghost",
    "qyMenuItemBoolOn", "qyMenuItemBoolOff", "qyMenuItemStyleSet", "qyMenuItemStyleClear",
    "qyMenuFindNoSeparator", "qyMenuFindChildItemPos", "qyMenuCurrentDeactivate", "qyMenuWindowCreate",
    "qyMenuMouseOverWindow", "qyMenuItemExecute", "qyMenuAccess"};

}  // namespace

std::string OneLine(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF pair is dropped and its LF writes the separator, so "a\r\nb\rc"
        // becomes "a | b | c" and not "a |  | b | c".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' || text[i] == '\r')
            out += " | ";
        else
            out += text[i];
    }
    return out;
}

ProviderRegistrar::ProviderRegistrar(const char* name, Provider fn) { Providers().push_back({name, fn}); }

CommandRegistrar::CommandRegistrar(const char* name, const char* usage, CommandFn fn) {
    // Two files claiming one word would silently hide one of them.
    if (CommandTable().count(name)) std::fprintf(stderr, "hostsim: command \"%s\" registered twice\n", name);
    // After the warning the later registration still replaces the earlier one.
    CommandTable()[name] = Command{name, usage, fn};
}

const std::map<std::string, Command>& Commands() { return CommandTable(); }

Host& Host::Get() {
    // Allocated and not deleted, so no Host destructor runs at exit. Reset() calls the providers
    // inside this initialiser: a provider must use the Host& it is given, because calling
    // Host::Get() there during the first Reset() would re-enter the initialisation of this static,
    // which is undefined.
    static Host* host = [] {
        Host* h = new Host;
#ifdef FILEMODE_BUILD_APP_DIR
        h->appDir_ = FILEMODE_BUILD_APP_DIR;
#endif
        h->Reset();
        return h;
    }();
    return *host;
}

void Host::SetApplicationDirectory(const std::string& dir) {
    appDir_ = dir;
    // ModeLibraryPath() appends a relative path directly, so the slash must be there. An empty
    // folder becomes "/".
    if (appDir_.empty() || appDir_.back() != '/') appDir_ += '/';
    if (iface) {
        std::snprintf(iface->ApplicationDirectory, sizeof iface->ApplicationDirectory, "%s", appDir_.c_str());
        std::snprintf(iface->BaseDirectory, sizeof iface->BaseDirectory, "%s", appDir_.c_str());
    }
}

void Host::Reset() {
    // Must come first: the mode's shutdown callback may still need the interface, symbols and
    // blocks that are dropped below.
    if (ModeRunning()) ShutdownMode();
    if (iface) std::free(iface);
    iface = static_cast<HostInterface*>(std::calloc(1, sizeof(HostInterface)));
    iface->HostAlloc = CallAlloc;
    iface->HostFree = CallFree;
    iface->HostRealloc = CallRealloc;
    iface->HostGetSymbol = CallGetSymbol;
    iface->HostGetPlatformSymbol = CallGetPlatformSymbol;
    iface->GlobalDataAdd = GlobalDataAdd;
    iface->GlobalListSort = GlobalListSort;
    iface->GlobalDataList = &globalData;
    SetApplicationDirectory(appDir_);
    // Blocks of an earlier host are forgotten, not freed: their owner is gone.
    blocks_.Clear();
    small_.Clear();
    pool_.Release();
    allocations_ = 0;
    liveBytes_ = peakBytes_ = 0;
    failAt_ = 0;
    symbols_.clear();
    platformSymbols_.clear();
    intVars_.clear();
    doubleVars_.clear();
    closers_.clear();
    missing_.clear();
    without.clear();
    answers.clear();
    output.clear();
    boxes.clear();
    status.clear();
    calls.clear();
    modes.clear();
    extensions.clear();
    commands.clear();
    menuRoot.children.clear();
    // The head's FirstChild would otherwise point to a menu node that was just destroyed.
    menuRoot.head = HostNode{};
    globalData.clear();
    globalListSorted = false;
    contentDirectory.reset();
    std::free(ownDescriptor_);
    ownDescriptor_ = nullptr;
    mode = nullptr;
    modeShutDown_ = false;
    initResult = 0;
    InstallCoreServices();
    // Providers run last, so they find the core services in place and can replace one by adding a
    // symbol of the same name.
    for (auto& [name, fn] : Providers()) fn(*this);
}

void Host::InstallCoreServices() {
    AddSymbol("cv", gCvTable);
    AddFunction("qyMessageSend", &MessageSend);
    AddFunction("NotifyModes", &NotifyModes);
    AddFunction("NotifyMode", &NotifyMode);
    AddFunction("NotifyExtension", &NotifyExtension);
    AddFunction("UpdateQYInterface", &UpdateQYInterface);
    AddFunction("qyGlobalDataAdd", &GlobalDataAdd);
    AddFunction("qyGlobalListSort", &GlobalListSort);
    AddFunction("qyCommandInternalCreate", &CommandInternalCreate);
    AddFunction("qyMenuItemFind", &MenuItemFind);
    AddFunction("qyMenuItemCreate", &MenuItemCreate);
    AddFunction("qyDataInstanceCreate", &DataInstanceCreate);
    AddFunction("qyDataInstanceGet", &DataInstanceGet);
    AddFunction("qyMenuItemName", &MenuItemName);
    for (const char* name : kOtherMenuNames) AddFunction(name, &MenuOther);
    // The host's own menu the mode adds its entries to.
    auto file = std::make_unique<MenuNode>();
    file->label = "File";
    file->parent = &menuRoot;
    menuRoot.head.FirstChild = &file->head;
    menuRoot.children.push_back(std::move(file));
    Int("iInterface_Active", 1);
    Int("iLoad_History", 0);
    Int("iInterface_Configuration", 0);
    Int("iEdit_Object", 0);
    Double("dFPS", 30.0);
}

int32_t& Host::Int(const std::string& name, int32_t initial) {
    // emplace leaves an existing entry alone, so `initial` counts only at first use:
    // Int("iInterface_Active") returns the 1 set by InstallCoreServices, not 0. Map entries do not
    // move, which keeps both the reference and the published address valid until Reset() clears
    // the map.
    auto [it, added] = intVars_.emplace(name, initial);
    if (added) AddSymbol(name, &it->second);
    return it->second;
}

double& Host::Double(const std::string& name, double initial) {
    auto [it, added] = doubleVars_.emplace(name, initial);
    if (added) AddSymbol(name, &it->second);
    return it->second;
}

void Host::SetContentDirectory(std::optional<std::string> dir) {
    // Presence of the text and of the "dr" symbol go together; setting contentDirectory directly
    // would leave the symbol as it was.
    contentDirectory = std::move(dir);
    if (contentDirectory)
        AddFunction("dr", &DrFunction);
    else
        RemoveSymbol("dr");
}

// Inline: a read makes a hundred thousand small blocks, each through here.
inline void Host::CountBytes(uint64_t added, uint64_t released) {
    // The peak is taken after both changes, so a resize counts only its net growth: with 100 bytes
    // live, resizing that block to 150 gives a peak of 150, not 250, even if both blocks existed
    // for a moment.
    liveBytes_ = liveBytes_ + added - released;
    if (liveBytes_ > peakBytes_) peakBytes_ = liveBytes_;
}

// Tries the small-block store, then a kept block from the pool, then the C library. Only the last
// two are entered in blocks_, as small_ keeps its own record. A request for 0 bytes asks the C
// library for 1, since malloc(0) may return null and look like a failure, but is recorded as 0.
inline void* Host::NewBlock(uint64_t bytes, bool zeroed) {
    if (SmallBlocks::kLargest && bytes <= SmallBlocks::kLargest) return small_.Alloc(bytes);
    void* block = pool_.Take(bytes, zeroed);
    if (!block) block = zeroed ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
    if (block) blocks_.Put(block, bytes);
    return block;
}

// Counts an allocation asked for and sizes it: false when the switch fails
// it or count × size does not fit.
inline bool Host::Admit(uint64_t count, uint64_t size, uint64_t* bytes) {
    ++allocations_;
    // After FailAllocation(3) the counter goes 3, 2, 1, 0 and the third request fails; at 0 the
    // switch is off, so the fourth is served again. Refused requests are included in
    // AllocationCount().
    if (failAt_ > 0 && --failAt_ == 0) return false;
    return !__builtin_mul_overflow(count, size, bytes);  // no division per allocation
}

void* Host::Alloc(uint64_t count, uint64_t size) {
    uint64_t bytes;
    if (!Admit(count, size, &bytes)) return nullptr;
    void* block = NewBlock(bytes);
    if (block) CountBytes(bytes, 0);
    return block;
}

void* Host::AllocRecords(uint64_t count, uint64_t size, const void* record) {
    uint64_t bytes;
    if (!Admit(count, size, &bytes)) return nullptr;
    // Clearing is not asked for because Fill writes all count × size bytes.
    void* block = NewBlock(bytes, false);
    if (!block) return nullptr;
    BlockPool::Fill(static_cast<unsigned char*>(block), count, size, static_cast<const unsigned char*>(record));
    CountBytes(bytes, 0);
    return block;
}

void Host::Free(void* block) {
    if (!block) return;
    uint64_t size = 0;
    // A block is recorded in either small_ or blocks_, so both are asked before the pointer is
    // called foreign. Taking it out also yields the size that LiveBytes() must drop by.
    if (small_.Take(block, &size)) {
        CountBytes(0, size);
        return;
    }
    if (!blocks_.Take(block, &size)) {
        std::fprintf(stderr, "hostsim: HostFree of a block the host did not allocate\n");
        std::abort();
    }
    CountBytes(0, size);
    // When Keep accepts the block, the pool holds it for a later NewBlock and it must not be freed
    // here.
    if (!pool_.Keep(block, size)) std::free(block);
}

// Resizes a block and zeroes what it gains. A null block acts as Alloc, which does its own
// counting. Size 0 does not free: the caller still holds a live block of 0 bytes. On failure null
// is returned and the old block stays valid and tracked.
void* Host::Realloc(void* block, uint64_t size) {
    if (!block) return Alloc(1, size);
    uint64_t old = 0;
    const bool small = small_.Find(block, &old);
    const uint64_t* known = small ? nullptr : blocks_.Find(block);
    if (!small && !known) {
        std::fprintf(stderr, "hostsim: HostRealloc of a block the host did not allocate\n");
        std::abort();
    }
    ++allocations_;
    if (failAt_ > 0 && --failAt_ == 0) return nullptr;  // the block stays as it was
    if (small) {  // moves to a block of the new size
        // The new block is obtained before the old one is given up, so a failure loses nothing.
        // Only the smaller of the two sizes is copied, and NewBlock's default asks for zeroed
        // memory, which covers the rest.
        void* moved = NewBlock(size);
        if (!moved) return nullptr;
        std::memcpy(moved, block, old < size ? old : size);
        small_.Take(block, &old);
        CountBytes(size, old);
        return moved;
    }
    // Copied now because `known` points into the table and is no use after the Erase. The entry is
    // removed first since realloc may move the block, and it is stored again under the resulting
    // address. A large block shrunk to a small size stays in blocks_.
    old = *known;
    blocks_.Erase(block);
    void* grown = std::realloc(block, size ? size : 1);
    if (!grown) {
        blocks_.Put(block, old);  // the block stays as it was
        return nullptr;
    }
    // realloc leaves the added bytes undefined: growing from 100 to 160 clears the 60 bytes from
    // offset 100.
    if (size > old) std::memset(static_cast<char*>(grown) + old, 0, size - old);
    blocks_.Put(grown, size);
    CountBytes(size, old);
    return grown;
}


void Host::AddSymbol(const std::string& name, void* address) { symbols_[name] = address; }
void Host::RemoveSymbol(const std::string& name) { symbols_.erase(name); }
void Host::AddPlatformSymbol(const std::string& name, void* address) { platformSymbols_[name] = address; }
void Host::RemovePlatformSymbol(const std::string& name) { platformSymbols_.erase(name); }

void* Host::Lookup(const char* name) {
    if (!name) return nullptr;
    // Checked before everything else, so a name listed here is hidden even if the host or a mode
    // publishes it.
    if (without.count(name)) {
        missing_.insert(name);
        return nullptr;
    }
    auto it = symbols_.find(name);
    if (it != symbols_.end()) return it->second;
    // Server plug-ins reach the mode's published names through the host.
    // The mode's own look-up may ask the servers, which may ask the host
    // again: that second round answers from the host's own names only.
    if (inModeLookup_) return nullptr;
    inModeLookup_ = true;
    void* found = nullptr;
    for (ModeDescriptor* m : modes) {
        // Modes are asked in list order and the first non-null answer wins; StartMode puts the
        // mode under test in front.
        if (m && m->GetModeGlobal && (found = m->GetModeGlobal(name))) break;
    }
    inModeLookup_ = false;
    // Only the outer look-up notes a miss. A nested one returned above without noting it, as the
    // outer search may still succeed.
    if (!found) missing_.insert(name);
    return found;
}

void* Host::LookupPlatform(const char* name) {
    if (!name) return nullptr;
    if (without.count(name)) {
        missing_.insert(name);
        return nullptr;
    }
    auto it = platformSymbols_.find(name);
    if (it == platformSymbols_.end()) {
        missing_.insert(name);
        return nullptr;
    }
    return it->second;
}

bool Host::LoadModeLibrary(const std::string& path, ModeLibrary& lib) {
    lib = ModeLibrary{};
    // RTLD_NOW makes unresolved functions fail here, with a message, and not at their first call.
    // RTLD_LOCAL keeps the library's names from satisfying libraries loaded later.
    lib.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle) {
        const char* err = dlerror();
        lib.error = err ? err : "cannot load " + path;
        return false;
    }
    lib.init = reinterpret_cast<InitModeFn>(dlsym(lib.handle, "InitMode"));
    lib.initFunction = reinterpret_cast<InitFunctionFn>(dlsym(lib.handle, "InitFunction"));
    lib.fglob = static_cast<void**>(dlsym(lib.handle, "fglob"));
    if (!lib.init) {
        lib.error = path + ": no InitMode";
        return false;
    }
    return true;
}

// Registers the descriptor before calling init, so init already finds itself in ModeList and
// CurrentMode. Success is judged by the Dispatcher that init installs, not by its result, which is
// only kept in initResult. After a false return the mode is still registered, until ShutdownMode,
// the next StartMode or Reset().
bool Host::StartMode(InitModeFn init, InitFunctionFn initFunction) {
    if (ModeRunning()) ShutdownMode();
    // No list refers to the old descriptor any more: ShutdownMode, run just above or earlier,
    // unlinked it.
    std::free(ownDescriptor_);
    ownDescriptor_ = static_cast<ModeDescriptor*>(std::calloc(1, sizeof(ModeDescriptor)));
    mode = ownDescriptor_;
    modeShutDown_ = false;
    mode->Next = iface->ModeList;
    iface->ModeList = mode;
    modes.insert(modes.begin(), mode);
    iface->CurrentMode = mode;
    initResult = init ? init(iface, mode) : 0;
    if (!mode->Dispatcher) return false;
    Dispatch(30, 0x1);
    Dispatch(31, 0x2);
    Dispatch(31, 0x4);
    if (mode->InterfaceCreate) mode->InterfaceCreate();
    // The host's own group for the module's functions, chained with the
    // others before the module fills it.
    if (initFunction) initFunction(iface, NewFunctionGroup(*this));
    return true;
}

void Host::ShutdownMode() {
    if (!mode || modeShutDown_) return;
    // Set before the callback so that a nested ShutdownMode returns at once. It also makes
    // ModeRunning() false, so Dispatch and ModeGlobal already answer 0 and null during the
    // callback, while Lookup still reaches the mode through `modes`.
    modeShutDown_ = true;
    if (mode->Shutdown) mode->Shutdown();
    // The host forgets the mode.
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i] == mode) modes.erase(modes.begin() + static_cast<std::ptrdiff_t>(i));
    // `link` is the address of the pointer that leads to the current entry, so removing the first
    // mode and removing a later one are the same assignment. The descriptor's memory stays until
    // the next StartMode or Reset().
    for (ModeDescriptor** link = &iface->ModeList; *link; link = &(*link)->Next)
        if (*link == mode) {
            *link = mode->Next;
            break;
        }
    if (iface->CurrentMode == mode) iface->CurrentMode = nullptr;
}

int64_t Host::Dispatch(int32_t slot, uint64_t code, void* context, void* item) {
    // Sends straight to the mode without looking at its message mask, unlike DeliverToModes.
    if (!ModeRunning() || !mode->Dispatcher) return 0;
    return mode->Dispatcher(context, item, slot, code);
}

void* Host::ModeGlobal(const char* name) {
    if (!ModeRunning() || !mode->GetModeGlobal) return nullptr;
    return mode->GetModeGlobal(name);
}

void Host::DeliverToModes(void* context, void* item, int32_t slot, uint64_t code) {
    // The slot indexes ModeMessageMask below, so it must be in range. With a mask of 0x6 for slot
    // 31, code 0x2 is delivered and code 0x8 is not.
    if (slot < 0 || slot >= MODE_SLOT_COUNT) return;
    std::vector<ModeDescriptor*> targets = modes;  // a handler may change the list
    for (ModeDescriptor* m : targets)
        if (m && m->Dispatcher && (m->ModeMessageMask[slot] & code)) m->Dispatcher(context, item, slot, code);
}

std::optional<Answer> Host::TakeAnswer() {
    if (answers.empty()) return std::nullopt;
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

int64_t Host::AnswerQuestion() {
    // The answer leaves the queue even when its kind does not suit a question, so the next
    // question sees the one after it.
    std::optional<Answer> a = TakeAnswer();
    if (!a) {
        Print("answer: none queued, taken as no");
        return 7;
    }
    switch (a->kind) {
        case Answer::Ok: return 1;
        case Answer::Cancel: return 2;
        case Answer::Yes: return 4;
        case Answer::No: return 7;
        case Answer::File: break;
    case Answer::Choice:
    case Answer::Check:
        Print("answer: a dialog answer to a question, taken as no");
        return 7;
    }
    Print("answer: a file answer to a question, taken as no");
    return 7;
}

void Host::Print(const std::string& line) {
    if (keepOutput) output.push_back(line);
    if (echo) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}

void Host::PrintLines(std::string_view lines) {
    if (keepOutput) {
        // One more than the number of LFs, for a last line that lacks its LF.
        output.reserve(output.size() + static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n')) + 1);
        for (size_t at = 0; at < lines.size();) {
            size_t end = lines.find('\n', at);
            if (end == std::string_view::npos) end = lines.size();
            output.emplace_back(lines.substr(at, end - at));
            // Steps over the LF: "a\nb\n" gives "a" and "b", and then `at` equals the size, so no
            // empty third line is added.
            at = end + 1;
        }
    }
    if (echo) {
        std::fwrite(lines.data(), 1, lines.size(), stdout);
        std::fflush(stdout);
    }
}

void Host::ShowBox(const std::string& caption, const std::string& text) {
    std::string line = "box [" + caption + "] " + OneLine(text);
    boxes.push_back(line);
    Print(line);
}

// A plain text prefix, not a whole word: "NotifyMode" also counts the "NotifyModes" calls, and
// "NotifyModes 3" also counts slot 31. An empty prefix counts every call.
size_t Host::CountCalls(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

// A result of -1 is ambiguous if the command's own callback can return -1.
int64_t Host::RunCommand(const std::string& name) {
    auto it = commands.find(name);
    if (it == commands.end() || !it->second.callback) return -1;
    return it->second.callback();
}

void Host::Close() {
    // Taken out of the member before running, so a closer may call AtClose without disturbing this
    // loop; what it adds waits for the next Close(). A second Close() does not run the same
    // closers again.
    auto closers = std::move(closers_);
    closers_.clear();
    for (auto& fn : closers) fn();
}

}  // namespace sim
