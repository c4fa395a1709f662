// The stand-in host: fills the HostInterface, tracks host allocations,
// answers name look-ups, drives the mode through its start-up messages and
// shutdown, shows message boxes and answers questions from a queue of
// scripted answers. One per process (sim::Host::Get()).
//
// What a test usually does:
//   sim::Host& host = sim::Host::Get();
//   host.Reset();                         // fresh interface, symbols, queues
//   host.answers.push_back({sim::Answer::Yes});
//   ASSERT_TRUE(host.StartMode(&InitMode));   // the statically linked mode:
//       // InitMode, code 1 on slot 30, code 2 then 4 on slot 31, then the
//       // interface-create callback (and InitFunction when one is given,
//       // with a new group of the host's chained last in FunctionGroupList)
//   host.Dispatch(31, 0x200000);          // any later message
//   void* p = host.ModeGlobal("fglob");   // the descriptor's GetModeGlobal
//   host.ShutdownMode();                  // ModeShutdown, once
//   host.Close();                         // releases what the host owns
//   EXPECT_EQ(host.LiveBlocks(), 0u);
// The real library: `sim::ModeLibrary lib; host.LoadModeLibrary(
//   host.ModeLibraryPath(), lib)` (dlopen), then `host.StartMode(lib.init,
//   lib.initFunction)`.
//
// What the stand-in records:
//   host.boxes   every box shown: "box [Caption] text", line ends as " | ";
//                cv place 1 is shown as "box [Message] text", cv place 2
//                (the two-line error box) as "box [Error] line1 | line2".
//                The same lines go to host.output (and stdout when echo).
//   host.calls   one text per host call of interest, e.g. "NotifyModes 31 0x8",
//                "UpdateQYInterface 0x80000", "GlobalDataAdd RePositionObject",
//                "qyCommandInternalCreate Load File 79 16",
//                "qyMessageSend 0x484", "qyControlSet 10 ...", and the
//                registration calls of hostsim/sim_functions ("ArgType 6",
//                "PublishFunction LoadScene").
//   host.commands  commands created by qyCommandInternalCreate, by name;
//                host.RunCommand("Save Scene") runs one.
//   host.menuRoot  the menu tree (the host's "File" menu is a child of it).
//   host.globalData  entries added to the host's global data list.
//   host.status  status lines: "status [Caption] text" (qyMessageSend with
//                style 0x40, which takes no answer and gives 0), and the
//                "progress P text" and "print [Caption] text" lines of
//                qyMessagePrintProgress and qyMessagePrint (hostsim/sim_scripts).
// Answers: a question (qyMessageSend) takes the next answer: ok 1, cancel 2,
// yes 4, no 7; an empty queue or a File answer gives no (7) and prints a
// line saying so. Requesters (from the utilities' stand-in) take File answers.
// Dialogs (hostsim/sim_panels.cpp) take Choice, Check, Ok and Cancel; a
// question meeting a Choice or Check answer takes it as no.
// Host variables: host.Int("iInterface_Active") (default 1),
// host.Int("iLoad_History"), host.Int("iInterface_Configuration"),
// host.Int("iEdit_Object"), host.Double("dFPS") (default 30): references to
// the storage the mode binds; other files add their own with the same calls.
// host.SetContentDirectory("...") makes "dr" answer "Content" with it;
// std::nullopt removes "dr". Missing required names a mode asked for are
// listed by host.MissingNames().
//
// Other files add to it without editing this one:
//   SIM_PROVIDER(name) { host.AddSymbol("qyFoo", ...); }   runs at every Reset()
//   SIM_COMMAND("word", "usage line") { ...; return 0; }   a hostsim command
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include "host/host_interface.h"
#include "hostsim/sim_block_pool.h"
#include "hostsim/sim_block_table.h"
#include "hostsim/sim_small_blocks.h"

struct FunctionGroup;

namespace sim {

struct Answer {
    enum Kind { Yes, No, Ok, Cancel, File, Choice, Check } kind;
    std::vector<std::string> paths = {};  // File: one path, or a folder then names
    std::vector<int> numbers = {};        // Choice: the entry; Check: the entries
};

using InitModeFn = int64_t (*)(HostInterface*, ModeDescriptor*);
using InitFunctionFn = int64_t (*)(HostInterface*, FunctionGroup* group);
using CommandCallback = int64_t (*)();

// A mode library loaded with dlopen.
struct ModeLibrary {
    void* handle = nullptr;
    InitModeFn init = nullptr;
    InitFunctionFn initFunction = nullptr;  // absent until the library has it
    void** fglob = nullptr;                 // address of the exported pointer
    std::string error;
};

struct HostCommand {
    std::string name;
    std::string group;
    CommandCallback callback = nullptr;
    int32_t key = 0;
    int32_t modifier = 0;
};

// A menu item: a host record, so it starts with the common head (its
// first child, its neighbours and parent are kept there too).
struct MenuNode {
    HostNode head{};
    std::string label;
    int32_t kind = 0;          // 0 item, 1 separator, 2 the host's kind 2
    void* command = nullptr;
    void* callback = nullptr;
    MenuNode* parent = nullptr;
    std::vector<std::unique_ptr<MenuNode>> children;
    std::map<std::string, std::vector<unsigned char>> instanceData;
};

class Host {
public:
    static Host& Get();

    // A fresh host: new interface record and symbol tables, providers run
    // again, queues and records emptied. A mode still running is shut down.
    void Reset();

    HostInterface* iface = nullptr;

    // The application folder (absolute, ending in '/'); ApplicationDirectory
    // and BaseDirectory of the interface. Kept across Reset().
    void SetApplicationDirectory(const std::string& dir);
    const std::string& ApplicationDirectory() const { return appDir_; }
    std::string ModeLibraryPath() const { return appDir_ + "modules/Modes/File/filemode.so"; }

    // Allocation through the host, tracked.
    void* Alloc(uint64_t count, uint64_t size);
    // An allocation as Alloc counts it of `count` records, each a copy of
    // `record` (`size` bytes): one pass over a large array, where clearing
    // it and then setting each record would take two.
    void* AllocRecords(uint64_t count, uint64_t size, const void* record);
    void Free(void* block);
    void* Realloc(void* block, uint64_t size);
    size_t LiveBlocks() const { return blocks_.Size() + small_.Size(); }
    // Bytes of the live blocks, and the most they came to since the last
    // ResetPeakBytes() (or Reset()).
    uint64_t LiveBytes() const { return liveBytes_; }
    uint64_t PeakBytes() const { return peakBytes_; }
    void ResetPeakBytes() { peakBytes_ = liveBytes_; }
    bool Owns(const void* block) const {
        uint64_t size;
        return small_.Find(block, &size) || blocks_.Find(block) != nullptr;
    }
    // Fail the n-th allocation from now (1: the next one); 0 switches it off.
    void FailAllocation(int n) { failAt_ = n; }
    uint64_t AllocationCount() const { return allocations_; }

    // Symbols for HostGetSymbol and HostGetPlatformSymbol.
    void AddSymbol(const std::string& name, void* address);
    void RemoveSymbol(const std::string& name);
    void AddPlatformSymbol(const std::string& name, void* address);
    void RemovePlatformSymbol(const std::string& name);
    void* Lookup(const char* name);          // own names, then loaded modes' GetModeGlobal
    // Names the host lacks (host or platform symbols), whatever the files
    // add; emptied by Reset().
    std::set<std::string> without;
    void* LookupPlatform(const char* name);
    template <class F> void AddFunction(const std::string& name, F* fn) { AddSymbol(name, reinterpret_cast<void*>(fn)); }
    bool HasSymbol(const std::string& name) const { return symbols_.count(name) != 0; }

    // Host variables: storage that stays put until the next Reset(); made
    // (and published under its name) at first use.
    int32_t& Int(const std::string& name, int32_t initial = 0);
    double& Double(const std::string& name, double initial = 0.0);
    // "dr": answers dr("Content") with the text; nullopt: no "dr" at all.
    void SetContentDirectory(std::optional<std::string> dir);
    std::optional<std::string> contentDirectory;

    // The mode lifecycle. StartMode calls init with the interface and a
    // fresh descriptor, then (when InitMode installed a dispatcher) code 1 on
    // slot 30, code 2 and code 4 on slot 31, the interface-create callback,
    // and initFunction when given (with a new group of the host's, chained
    // last in FunctionGroupList). False when InitMode installed nothing.
    bool StartMode(InitModeFn init, InitFunctionFn initFunction = nullptr);
    bool LoadModeLibrary(const std::string& path, ModeLibrary& lib);  // dlopen
    // Runs the descriptor's shutdown callback once; later calls do nothing.
    void ShutdownMode();
    bool ModeRunning() const { return mode != nullptr && !modeShutDown_; }
    int64_t initResult = 0;
    ModeDescriptor* mode = nullptr;          // the mode under test
    // Sends one message to the mode under test (0 when it is not running).
    int64_t Dispatch(int32_t slot, uint64_t code, void* context = nullptr, void* item = nullptr);
    // The mode's published name look-up (NULL when it is not running).
    void* ModeGlobal(const char* name);
    // ModeGlobal as a function pointer of type F.
    template <class F> F ModeFunction(const char* name) { return reinterpret_cast<F>(ModeGlobal(name)); }

    // Other modes and extensions the host knows (for NotifyModes/NotifyMode/
    // NotifyExtension); the mode under test is registered by StartMode.
    std::vector<ModeDescriptor*> modes;
    struct Extension {
        std::string name;
        ModeDispatcher dispatcher;
    };
    std::vector<Extension> extensions;
    void DeliverToModes(void* context, void* item, int32_t slot, uint64_t code);

    // Scripted answers.
    std::deque<Answer> answers;
    std::optional<Answer> TakeAnswer();
    // The question answer codes: ok 1, cancel 2, yes 4, no 7.
    int64_t AnswerQuestion();

    // Output the program prints (and tests read): one entry per line.
    std::vector<std::string> output;
    std::vector<std::string> boxes;
    std::vector<std::string> status;  // status, progress and print lines
    bool echo = false;  // the program sets it: lines also go to stdout
    bool keepOutput = true;  // the program clears it: no one reads its lines back there
    void Print(const std::string& line);
    // Prints each line of `lines` (every one ended by LF) as Print does, in
    // one write: for commands that print many lines.
    void PrintLines(std::string_view lines);
    void ShowBox(const std::string& caption, const std::string& text);

    // Calls the stand-in records, one text per call ("NotifyModes 31 0x2").
    std::vector<std::string> calls;
    void Record(const std::string& call) { calls.push_back(call); }
    size_t CountCalls(const std::string& prefix) const;

    // Commands, menus and global data the mode registered.
    std::map<std::string, HostCommand> commands;
    int64_t RunCommand(const std::string& name);  // -1 when there is none
    MenuNode menuRoot;
    std::map<std::string, void*> globalData;
    bool globalListSorted = false;

    // Required host names the mode asked for and the host lacks.
    std::set<std::string> MissingNames() const { return missing_; }

    // What the host releases when it closes (its scene): run before counting
    // the blocks left.
    void AtClose(std::function<void()> fn) { closers_.push_back(std::move(fn)); }
    void Close();

private:
    void InstallCoreServices();
    void CountBytes(uint64_t added, uint64_t released);
    bool Admit(uint64_t count, uint64_t size, uint64_t* bytes);
    BlockTable blocks_;  // blocks larger than the small ones
    SmallBlocks small_;
    void* NewBlock(uint64_t bytes, bool zeroed = true);  // uncounted; large ones perhaps not zeroed
    BlockPool pool_;  // large freed blocks kept for reuse
    uint64_t allocations_ = 0;
    uint64_t liveBytes_ = 0;
    uint64_t peakBytes_ = 0;
    int failAt_ = 0;
    std::map<std::string, void*> symbols_;
    std::map<std::string, void*> platformSymbols_;
    std::map<std::string, int32_t> intVars_;
    std::map<std::string, double> doubleVars_;
    std::vector<std::function<void()>> closers_;
    std::set<std::string> missing_;
    std::string appDir_;
    ModeDescriptor* ownDescriptor_ = nullptr;
    bool modeShutDown_ = false;
    bool inModeLookup_ = false;
};

using Provider = void (*)(Host&);
struct ProviderRegistrar {
    ProviderRegistrar(const char* name, Provider fn);
};

using CommandFn = int (*)(Host&, const std::vector<std::string>& args, const std::string& rest);
struct Command {
    std::string name;
    std::string usage;
    CommandFn fn;
};
struct CommandRegistrar {
    CommandRegistrar(const char* name, const char* usage, CommandFn fn);
};
const std::map<std::string, Command>& Commands();

// Replaces every line end of a text by " | " (how boxes are printed).
std::string OneLine(const std::string& text);

// The folder the process started in (read before anything can change the
// current directory), and a file argument made absolute against it: the
// mode changes the process's directory, so commands and scripted answers
// name their files this way (an absolute path stays as written).
const std::string& StartFolder();
std::string StartPath(const std::string& path);

}  // namespace sim

#define SIM_CAT2(a, b) a##b
#define SIM_CAT(a, b) SIM_CAT2(a, b)
#define SIM_PROVIDER(fname)                                                       \
    static void fname(::sim::Host& host);                                         \
    static ::sim::ProviderRegistrar SIM_CAT(fname, _registrar)(#fname, fname);    \
    static void fname([[maybe_unused]] ::sim::Host& host)
// Command functions get (host, args, rest): args split with double quotes
// grouping, rest the text after the command word as written.
#define SIM_COMMAND(word, usage)                                                  \
    static int SIM_CAT(sim_cmd_, __LINE__)(::sim::Host&, const std::vector<std::string>&, const std::string&); \
    static ::sim::CommandRegistrar SIM_CAT(sim_cmd_reg_, __LINE__)(word, usage, SIM_CAT(sim_cmd_, __LINE__)); \
    static int SIM_CAT(sim_cmd_, __LINE__)([[maybe_unused]] ::sim::Host& host,   \
                                           [[maybe_unused]] const std::vector<std::string>& args, \
                                           [[maybe_unused]] const std::string& rest)
