// hostsim commands of the search for referenced files and objects: FileScan
// and ObjectSearch as a scene server calls them (with hostsim's one
// first-miss flag), the alternate files, the path functions, the current
// directory, the project directory and the search paths.
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "host/object_record.h"
#include "host/scene_load_counts.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_scene.h"
#include "mode/mode_globals.h"

namespace {

// None of the calls below passes this size on, so it has to cover the longest path a mode function
// writes.
constexpr size_t kPathSize = 1024;

// The first-miss flag a scene server keeps for one scene load.
int32_t gFirstMiss = 0;

// The result may be null, and callers test it before reading a field.
ModeGlobals* Globals(sim::Host& host) { return static_cast<ModeGlobals*>(host.ModeGlobal("fglob")); }

// "WORD: found PATH" or "WORD: not found".
void Result(sim::Host& host, const std::string& word, int32_t found, const char* path) {
    // The path is read only when found is nonzero, so a miss prints nothing of the buffer.
    host.Print(word + (found ? ": found " + std::string(path) : ": not found"));
}

// The file name of a stored path without its folder and extension.
std::string ItemName(const std::string& stored) {
    // Slash, backslash and colon all end a folder part: "Objects/car.v2.lwo" gives "car.v2" and
    // "C:car.lwo" gives "car". A name whose only dot comes first, such as ".car", is kept whole.
    size_t slash = stored.find_last_of("/\\:");
    std::string name = slash == std::string::npos ? stored : stored.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Ten characters always fit a long long, so no overflow test is needed after strtoll. "-5" is
// accepted, "12x" is refused because parsing stops at the x, and value is left alone on refusal.
bool Whole(const std::string& text, int64_t& value) {
    if (text.empty() || text.size() > 10) return false;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end) return false;
    value = v;
    return true;
}

}  // namespace

// The flag belongs to the process rather than to a host object, so it is put back to 0 whenever
// this provider runs.
SIM_PROVIDER(SearchCommandState) { gFirstMiss = 0; }

SIM_COMMAND("filescan", "filescan SCENE STORED   FileScan as a scene server calls it: found PATH or not found") {
    using FileScanFn = int32_t (*)(char*, int32_t*, const char*, const char*, int64_t);
    auto scan = host.ModeFunction<FileScanFn>("FileScan");
    if (args.size() != 2 || !scan) return 1;
    char out[kPathSize] = "";
    // The flag goes in by address and keeps what FileScan leaves there for the next filescan or
    // objectsearch, until "scan flag" sets it. The temporary from StartPath lives until the call
    // returns, so its c_str stays valid.
    int32_t found = scan(out, &gFirstMiss, sim::StartPath(args[0]).c_str(), args[1].c_str(), 0);
    Result(host, "filescan", found, out);
    return 0;
}

SIM_COMMAND("scan", "scan [flag 0|1]      the first-miss flag: print it, or set it (0: a new scene load)") {
    if (args.empty()) {
        host.Print("scan: flag=" + std::to_string(gFirstMiss));
        return 0;
    }
    if (args.size() != 2 || args[0] != "flag" || (args[1] != "0" && args[1] != "1")) return 1;
    gFirstMiss = args[1] == "1" ? 1 : 0;
    return 0;
}

SIM_COMMAND("objectsearch", "objectsearch SCENE STORED [LAYER]   ObjectSearch for a new object record named after the file") {
    using AddFn = int32_t (*)(ObjectRecord**, uint32_t);
    using InitFn = void (*)(ObjectRecord*);
    using RenameFn = void (*)(ObjectRecord*, const char*);
    using SiblingFn = int32_t (*)(ObjectRecord*, ObjectRecord*, int32_t);
    using SearchFn = int32_t (*)(ObjectRecord**, int32_t*, const char*, const char*, SceneLoadCounts*, int64_t, int32_t);
    auto add = host.ModeFunction<AddFn>("QY_ObjectAdd");
    auto init = reinterpret_cast<InitFn>(host.Lookup("InitObjectInfo"));
    auto rename = host.ModeFunction<RenameFn>("QY_ObjectRename");
    auto link = host.ModeFunction<SiblingFn>("QY_ObjectSiblingSet");
    auto search = host.ModeFunction<SearchFn>("ObjectSearch");
    int64_t layer = 0;
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && !Whole(args[2], layer))) return 1;
    // All five functions must be present before a record is made, so a refusal here leaves no
    // half-prepared object behind.
    if (!add || !init || !rename || !link || !search) return 1;
    ObjectRecord* object = nullptr;
    // Both the return value and the pointer are tested, as the steps below use the record
    // directly.
    if (!add(&object, OBJECT_GEOMETRIC) || !object) {
        host.Print("objectsearch: no record made");
        return 1;
    }
    init(object);
    // The call takes two records, so the root inside the host interface is cast to one to serve as
    // the first.
    link(reinterpret_cast<ObjectRecord*>(&host.iface->ObjectRoot), object, 1);
    // The name is set before the search, from the stored path: "Objects/car.lwo" names the object
    // "car".
    rename(object, ItemName(args[1]).c_str());
    // Zeroed here, so the printed figures belong to this one search.
    SceneLoadCounts counts{};
    // The object pointer goes in by address and may come back changed or null, which is why it is
    // tested again before its fields are printed.
    int32_t result = search(&object, &gFirstMiss, sim::StartPath(args[0]).c_str(), args[1].c_str(), &counts, 0,
                            static_cast<int32_t>(layer));
    host.Print("objectsearch: " + std::to_string(result) + " found=" + std::to_string(counts.ObjectsFound) +
               " missing=" + std::to_string(counts.ObjectsMissing) + " points=" + std::to_string(counts.PointsLoaded) +
               " polygons=" + std::to_string(counts.PolygonsLoaded));
    if (object)
        host.Print(std::string("object: (") + sim::scene::TypeName(object->Type) + ") path=" +
                   (object->Path ? object->Path : "") + " name=" + (object->Name ? object->Name : ""));
    return 0;
}

SIM_COMMAND("alternate", "alternate STORED     LoadAlternateFile into the alternate directories: found PATH or not found") {
    using AlternateFn = int32_t (*)(char*, const char*, int64_t, char**, int32_t*);
    auto alternate = host.ModeFunction<AlternateFn>("LoadAlternateFile");
    ModeGlobals* g = Globals(host);
    if (args.size() != 1 || !alternate || !g) return 1;
    char out[kPathSize] = "";
    // The order in which the arguments are evaluated does not matter: out passes only the buffer's
    // address, and Result reads the text after the search has returned. The mode's own directory
    // table and count are used, the count by address.
    Result(host, "alternate", alternate(out, args[0].c_str(), 0, g->AlternateDirs, &g->AlternateDirCount), out);
    return 0;
}

SIM_COMMAND("searchtemp", "searchtemp STORED    SearchTempPaths: found PATH or not found") {
    auto search = host.ModeFunction<int32_t (*)(char*, const char*)>("SearchTempPaths");
    if (args.size() != 1 || !search) return 1;
    char out[kPathSize] = "";
    Result(host, "searchtemp", search(out, args[0].c_str()), out);
    return 0;
}

SIM_COMMAND("path", "path abs NAME | path strip PATH [FLAGS] | path rel PATH BASE   GetAbsolutePath, StripContent, StripPath") {
    // Starts as an empty string, so a function that writes nothing still gives a valid, empty path
    // line. The results of the calls are not examined.
    char out[kPathSize] = "";
    if (args.size() == 2 && args[0] == "abs") {
        auto fn = host.ModeFunction<int32_t (*)(char*, const char*)>("GetAbsolutePath");
        if (!fn) return 1;
        fn(out, args[1].c_str());
    } else if ((args.size() == 2 || args.size() == 3) && args[0] == "strip") {
        auto fn = host.ModeFunction<void (*)(char*, const char*, uint32_t)>("StripContent");
        int64_t flags = 0;
        // Whole accepts ten digits, which reach beyond 32 bits: 4294967295 passes, 4294967296 is
        // refused here before the cast could wrap it to 0.
        if (!fn || (args.size() == 3 && (!Whole(args[2], flags) || flags < 0 || flags > UINT32_MAX))) return 1;
        fn(out, args[1].c_str(), static_cast<uint32_t>(flags));
    } else if (args.size() == 3 && args[0] == "rel") {
        auto fn = host.ModeFunction<void (*)(char*, const char*, const char*)>("StripPath");
        if (!fn) return 1;
        fn(out, args[1].c_str(), args[2].c_str());
    } else {
        return 1;
    }
    host.Print("path: " + std::string(out));
    return 0;
}

SIM_COMMAND("pwd", "pwd                  the process's current directory") {
    if (!args.empty()) return 1;
    char cwd[PATH_MAX];
    host.Print("pwd: " + std::string(getcwd(cwd, sizeof cwd) ? cwd : "(unknown)"));
    return 0;
}

SIM_COMMAND("cd", "cd DIR               change the process's current directory (as another module might)") {
    if (args.size() != 1) return 1;
    // The change holds for the whole process, so later relative paths resolve from the new
    // directory. DIR is used as typed, without StartPath.
    if (chdir(args[0].c_str()) != 0) {
        host.Print("cd: cannot change to " + args[0]);
        return 1;
    }
    return 0;
}

SIM_COMMAND("project", "project [DIR]        set the host's ProjectDirectory (a plain copy), or print it") {
    HostInterface* i = host.iface;
    if (args.empty()) {
        // The length is bounded by the field, so a directory that fills it without a NUL is not
        // read past its end.
        host.Print("project: " + std::string(i->ProjectDirectory, strnlen(i->ProjectDirectory, sizeof i->ProjectDirectory)));
        return 0;
    }
    // A text as long as the field is refused too, since the NUL needs the last byte; snprintf
    // below therefore never shortens it.
    if (args.size() != 1 || args[0].size() >= sizeof i->ProjectDirectory) return 1;
    std::snprintf(i->ProjectDirectory, sizeof i->ProjectDirectory, "%s", args[0].c_str());
    return 0;
}

SIM_COMMAND("searchpath", "searchpath add DIR   append an additional search path as the configuration does") {
    ModeGlobals* g = Globals(host);
    if (args.size() != 2 || args[0] != "add" || !g || args[1].size() >= MODE_PATH_SIZE) return 1;
    if (g->SearchPathCount >= SEARCH_PATH_SLOTS) {
        host.Print("searchpath: full");
        return 0;
    }
    // A negative count is treated as an empty list, which keeps the index in range. With a count
    // of 2 the path goes into slot 2 and the count becomes 3.
    int32_t n = g->SearchPathCount < 0 ? 0 : g->SearchPathCount;
    std::snprintf(g->SearchPaths[n], MODE_PATH_SIZE, "%s", args[1].c_str());
    g->SearchPathCount = n + 1;
    return 0;
}
