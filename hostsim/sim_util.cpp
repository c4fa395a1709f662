// The stand-in's file dialog, directory browser, window-control query and
// render abort: the requesters answer from the host's queue of scripted
// answers.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "hostsim/sim_host.h"
#include "platform/dialogs.h"

namespace {

std::string Text(const char* s) { return s ? s : ""; }

// "desc|pattern|desc|pattern" from the platform's double-NUL filter list.
std::string FilterText(const char* filter) {
    std::string out;
    if (!filter) return "(none)";
    // Each step skips one string and its NUL; an empty string ends the list. "Text\0*.txt\0\0"
    // gives "Text|*.txt", while a list that starts with a NUL gives an empty result rather than
    // "(none)".
    for (const char* p = filter; *p; p += std::strlen(p) + 1) {
        if (!out.empty()) out += '|';
        out += p;
    }
    return out;
}

std::string Hex(uint64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

// Index of the first character after the last separator of either kind: 3 for "/a/b.txt", 0 when
// there is no separator.
size_t NameOffset(const std::string& path) {
    size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? 0 : sep + 1;
}

// Fills the record as the explorer-style dialog does: "fullpath\0\0" for one
// path, "folder\0name1\0name2\0\0" for a folder with names. False when the
// selection does not fit the caller's buffer (the dialog then fails).
bool FillSelection(FileDialogRecord* r, const std::vector<std::string>& paths) {
    // The caller must pass at least one path. The selection is built in a string that counts its
    // NULs, so its size is the exact number of bytes the buffer needs: "/a/b.txt" takes 8
    // characters plus two NULs, 10 bytes.
    std::string selection;
    std::string title;
    size_t offset;
    if (paths.size() == 1) {
        selection = paths[0];
        selection += '\0';
        offset = NameOffset(paths[0]);
        title = paths[0].substr(offset);
    } else {
        for (const auto& p : paths) {
            selection += p;
            selection += '\0';
        }
        // Here paths[0] is the folder, and the first name starts just past its NUL: for "/a" and
        // "b.txt" the offset is 3.
        offset = paths[0].size() + 1;
        title = paths[1];
    }
    selection += '\0';
    // Checked before anything is written, so a failure leaves the record untouched. The offset
    // limit is there because FileOffset holds 16 bits.
    if (!r->File || selection.size() > r->FileSize || offset > 0xffff) return false;
    std::memcpy(r->File, selection.data(), selection.size());
    r->FileOffset = static_cast<uint16_t>(offset);
    size_t dot = paths.size() == 1 ? paths[0].find_last_of('.') : std::string::npos;
    // A dot counts only inside the file name. "/a/b.txt" has its dot at 4 and gives 5; "/a.d/file"
    // has its dot at 2, before the name at 5, and gives 0. Several names also give 0.
    r->ExtensionOffset = dot != std::string::npos && dot >= offset ? static_cast<uint16_t>(dot + 1) : 0;
    if (r->FileTitle && r->FileTitleSize) {
        // The title is cut to leave room for its NUL; unlike the selection, a title that is too
        // long does not fail the dialog.
        size_t n = std::min<size_t>(title.size(), r->FileTitleSize - 1);
        std::memcpy(r->FileTitle, title.data(), n);
        r->FileTitle[n] = '\0';
    }
    return true;
}

int32_t FileDialog(FileDialogRecord* r, int32_t kind) {
    sim::Host& host = sim::Host::Get();
    if (!r) return 0;
    // The length is bounded by FileSize, so a buffer without a NUL is not read past its end.
    std::string name = r->File ? std::string(r->File, strnlen(r->File, r->FileSize)) : "";
    host.Print("requester \"" + Text(r->Title) + "\" dir=" + Text(r->InitialDirectory) + " name=" + name);
    host.Record(std::string("FileDialog ") + (kind == 1 ? "save" : "open") + " size=" + std::to_string(r->StructSize) +
                " flags=" + Hex(r->Flags) + " title=" + Text(r->Title) + " filter=" + FilterText(r->Filter) +
                " dir=" + Text(r->InitialDirectory) + " name=" + name + " owner=" + Hex(reinterpret_cast<uintptr_t>(r->Owner)) +
                " instance=" + Hex(reinterpret_cast<uintptr_t>(r->Instance)));
    // Only a file answer or a cancel is meant for a requester; anything else
    // stays queued for the box it was meant for.
    if (host.answers.empty()) return 0;
    // Only looks at the front answer. The reference points into the queue, so the code after
    // TakeAnswer uses the taken copy instead.
    const sim::Answer& next = host.answers.front();
    if (next.kind != sim::Answer::File && next.kind != sim::Answer::Cancel) return 0;
    sim::Answer answer = *host.TakeAnswer();
    // The answer is already used up here, also when it cancels or names no path. This test is what
    // gives FillSelection its non-empty list.
    if (answer.kind == sim::Answer::Cancel || answer.paths.empty()) return 0;
    if (!FillSelection(r, answer.paths)) {
        host.Record("FileDialog failed: selection too long");
        return 0;
    }
    return 1;
}

// The directory browser: a File answer names the directory chosen.
int64_t FileBrowser(char* result, int64_t resultSize, char* name, int64_t nameSize, const char* start,
                    const char* title) {
    sim::Host& host = sim::Host::Get();
    // The size is tested before the cast, since a negative one would turn into a huge size_t.
    std::string initial = name && nameSize > 0 ? std::string(name, strnlen(name, static_cast<size_t>(nameSize))) : "";
    host.Print("requester \"" + Text(title) + "\" dir=" + Text(start) + " name=" + initial);
    host.Record("wpFileBrowser size=" + std::to_string(resultSize) + " name size=" + std::to_string(nameSize));
    if (host.answers.empty()) return 0;
    const sim::Answer& next = host.answers.front();
    if (next.kind != sim::Answer::File && next.kind != sim::Answer::Cancel) return 0;
    sim::Answer answer = *host.TakeAnswer();
    // A null result is noticed only after the answer was taken, so the answer is consumed all the
    // same.
    if (answer.kind == sim::Answer::Cancel || answer.paths.empty() || !result) return 0;
    const std::string& chosen = answer.paths[0];
    // The path and its NUL must both fit: 9 characters need a resultSize of at least 10. A longer
    // path returns 0 and leaves result unwritten, instead of being cut.
    if (resultSize <= 0 || chosen.size() >= static_cast<size_t>(resultSize)) return 0;
    std::memcpy(result, chosen.c_str(), chosen.size() + 1);
    return 1;
}

// The host's main window control, its window and the program instance.
char gMainWindowControl, gMainWindow, gInstance;

// Property 29: the owner window and the instance handle of a control.
int64_t ControlGet(int64_t property, void* control, ...) {
    sim::Host& host = sim::Host::Get();
    std::string call = "wpControlGet " + std::to_string(property) + " " + Hex(reinterpret_cast<uintptr_t>(control));
    // Returns before touching the variable arguments, because their number and types are known
    // here only for property 29.
    if (property != 29) {
        host.Record(call);
        return 0;
    }
    va_list args;
    va_start(args, control);
    // The arguments must be read in the order the caller passes them, owner first. Either pointer
    // may be null and is then skipped, and the call still returns 1.
    void** owner = va_arg(args, void**);
    void** instance = va_arg(args, void**);
    va_end(args);
    if (owner) *owner = &gMainWindow;
    if (instance) *instance = &gInstance;
    host.Record(call + " owner=" + Hex(reinterpret_cast<uintptr_t>(&gMainWindow)) +
                " instance=" + Hex(reinterpret_cast<uintptr_t>(&gInstance)));
    return 1;
}

// Nothing is stopped; the call is only recorded with its two arguments.
int64_t AbortRender(int64_t a, int64_t b) {
    sim::Host::Get().Record("AbortRender " + std::to_string(a) + " " + std::to_string(b));
    return 0;
}

}  // namespace

SIM_PROVIDER(UtilServices) {
    // Hands out the address of a one-byte placeholder. It serves as a distinct non-null identity
    // and has no control structure behind it.
    host.iface->WindowControl = &gMainWindowControl;
    host.AddPlatformSymbol(kFileDialogSymbol, reinterpret_cast<void*>(&FileDialog));
    host.AddPlatformSymbol("wpControlGet", reinterpret_cast<void*>(&ControlGet));
    host.AddPlatformSymbol("wpFileBrowser", reinterpret_cast<void*>(&FileBrowser));
    host.AddFunction("AbortRender", &AbortRender);
}

namespace {

using FileRequestFn = int64_t (*)(char*, int32_t, char*, int32_t, char*, const char*, const char*, int32_t, int32_t,
                                  const char*);
using ConfirmFn = int64_t (*)(int32_t, int32_t, ...);

}  // namespace

SIM_COMMAND("request", "request open|save \"Title\" [DIR [NAME]]   run the mode's file requester") {
    auto request = reinterpret_cast<FileRequestFn>(host.ModeGlobal("QY_FileRequest"));
    // The request function is looked up on each run and may be absent; that case prints the same
    // usage text as bad arguments.
    if (!request || args.size() < 2 || (args[0] != "open" && args[0] != "save")) {
        std::fprintf(stderr, "hostsim: usage: request open|save \"Title\" [DIR [NAME]]\n");
        return 1;
    }
    // Static, so that 100,000 bytes stay off the stack. The contents last from one run to the
    // next.
    static char buffer[100000];
    // Both start empty, so the result line prints valid text even if the request leaves them
    // alone.
    char name[512] = "", directory[1024] = "";
    if (args.size() > 3) std::snprintf(name, sizeof name, "%s", args[3].c_str());
    bool save = args[0] == "save";
    int64_t result = request(buffer, sizeof buffer, name, sizeof name, directory, args.size() > 2 ? args[2].c_str() : "",
                             args[1].c_str(), save ? 0x802 : 0, save ? 1 : 0, nullptr);
    // A cancel is a normal outcome and returns 0; 1 is kept for wrong usage.
    if (!result) {
        host.Print("request: cancelled");
        return 0;
    }
    host.Print("request: dir=" + std::string(directory) + " name=" + name);
    // The mode's callers walk the selection with GetMultiSelectPath (no
    // published name): read it the same way here.
    const char* folder = buffer;
    // For a single path the second NUL follows at once, so entry is empty and folder is the whole
    // path. "/a\0b\0c\0\0" instead prints "/a/b" and "/a/c".
    const char* entry = folder + std::strlen(folder) + 1;
    if (!*entry) host.Print("  " + std::string(folder));
    for (; *entry; entry += std::strlen(entry) + 1) host.Print("  " + std::string(folder) + "/" + entry);
    return 0;
}

SIM_COMMAND("confirm", "confirm KIND \"text\" [\"text\"...]   show a ConfirmMessage box (at most 4 texts)") {
    auto confirm = reinterpret_cast<ConfirmFn>(host.ModeGlobal("ConfirmMessage"));
    // Five arguments are the kind plus four texts, which is what keeps the index into t below 4.
    if (!confirm || args.empty() || args.size() > 5) {
        std::fprintf(stderr, "hostsim: usage: confirm KIND \"text\" [\"text\"...]\n");
        return 1;
    }
    // Text that does not start with a number gives kind 0.
    int32_t kind = static_cast<int32_t>(std::strtol(args[0].c_str(), nullptr, 10));
    // All four texts are passed whatever the count, so the unused ones must be valid empty
    // strings.
    const char* t[4] = {"", "", "", ""};
    int32_t count = static_cast<int32_t>(args.size()) - 1;
    for (int32_t i = 0; i < count; ++i) t[i] = args[static_cast<size_t>(i) + 1].c_str();
    int64_t answer = confirm(kind, count, t[0], t[1], t[2], t[3]);
    host.Print("confirm: " + std::to_string(answer));
    return 0;
}
