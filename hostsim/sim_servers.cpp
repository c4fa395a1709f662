// `servers`: the import and export servers the running mode loaded, then
// its nine file filters.
#include <cstdio>
#include <cstring>
#include <string>
#include "host/fileio_server.h"
#include "hostsim/sim_host.h"
#include "mode/mode_globals.h"

namespace {

// Import and export types of one kind share a word, because PrintChain puts the direction in
// front.
const char* KindName(uint32_t type) {
    switch (type) {
        case SERVER_IMPORT_SCENE: case SERVER_EXPORT_SCENE: return "scene";
        case SERVER_IMPORT_OBJECT: case SERVER_EXPORT_OBJECT: return "object";
        case SERVER_IMPORT_MOTION: case SERVER_EXPORT_MOTION: return "motion";
        case SERVER_IMPORT_IMAGE: case SERVER_EXPORT_IMAGE: return "image";
        default: return "unknown";
    }
}

std::string Hex(uint32_t v) {
    char buf[16];
    // The longest result, "0xffffffff", takes 11 bytes with its NUL, so it always fits.
    std::snprintf(buf, sizeof buf, "0x%x", v);
    return buf;
}

void PrintChain(sim::Host& host, const char* direction, const FileIOServer* s) {
    for (; s; s = s->Next) {
        // The name is read up to its NUL or the end of its array, whichever comes first.
        std::string line = std::string(direction) + " " + KindName(s->Type) + " type " + Hex(s->Type) + " flags " +
                           Hex(s->Flags) + " \"" + std::string(s->Name, strnlen(s->Name, sizeof s->Name)) + "\"";
        // Stops at the count or at the first null entry. The first extension follows a space and
        // the others a comma, as in " lwo,obj".
        for (int32_t i = 0; s->Extensions && i < s->ExtensionCount && s->Extensions[i]; i++)
            line += std::string(i ? "," : " ") + s->Extensions[i];
        host.Print(line);
    }
}

// A filter text with each NUL shown as '|', up to its closing empty string.
std::string ShowFilter(const char* text, size_t size) {
    // Pairs are read as a label, then a pattern: the bytes "A\0*.a\0\0" become "A|*.a||", where
    // the last bar stands for the closing empty string.
    std::string out;
    size_t pos = 0;
    while (pos < size && text[pos]) {
        size_t n = strnlen(text + pos, size - pos);
        out.append(text + pos, n);
        out += '|';
        // If no NUL was left in the array, pos ends one past size; the tests against size then
        // stop the walk before size - pos could wrap.
        pos += n + 1;
        // the pattern of a pair may be empty
        if (pos < size) {
            size_t m = strnlen(text + pos, size - pos);
            out.append(text + pos, m);
            out += '|';
            pos += m + 1;
        }
    }
    return out + '|';
}

}  // namespace

SIM_COMMAND("servers", "servers                 list the loaded import and export servers and the file filters") {
    auto* table = static_cast<FileIOServerTable*>(host.ModeGlobal("TarnexFileLists"));
    auto* g = static_cast<ModeGlobals*>(host.ModeGlobal("fglob"));
    // Both blocks come from the mode, and everything below reads through them, so one missing
    // pointer ends the command.
    if (!table || !g) {
        host.Print("servers: the mode is not running");
        return 1;
    }
    host.Print("servers: " + std::to_string(table->ImportCount) + " import, " + std::to_string(table->ExportCount) +
               " export");
    // The heads are only anchors of the chains; the first server is at Next, and a null there
    // prints nothing.
    PrintChain(host, "import", table->ImportHead.Next);
    PrintChain(host, "export", table->ExportHead.Next);
    // Each row records the array's size while its type is still known, as the text pointer alone
    // no longer carries it and ShowFilter needs the bound.
    const struct {
        const char* name;
        const char* text;
        size_t size;
    } filters[] = {
        {"ImportFilterAll", g->ImportFilterAll, sizeof g->ImportFilterAll},
        {"ImportFilterImages", g->ImportFilterImages, sizeof g->ImportFilterImages},
        {"ImportFilterObjects", g->ImportFilterObjects, sizeof g->ImportFilterObjects},
        {"ImportFilterScenes", g->ImportFilterScenes, sizeof g->ImportFilterScenes},
        {"ImportFilterMotions", g->ImportFilterMotions, sizeof g->ImportFilterMotions},
        {"ExportFilterImages", g->ExportFilterImages, sizeof g->ExportFilterImages},
        {"ExportFilterObjects", g->ExportFilterObjects, sizeof g->ExportFilterObjects},
        {"ExportFilterScenes", g->ExportFilterScenes, sizeof g->ExportFilterScenes},
        {"ExportFilterMotions", g->ExportFilterMotions, sizeof g->ExportFilterMotions},
    };
    for (const auto& f : filters) host.Print(std::string(f.name) + ": " + ShowFilter(f.text, f.size));
    return 0;
}
