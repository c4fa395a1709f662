// The stand-in host's scene, project, linked-scene and motion writers, and
// the hostsim commands that save: `linked`, `export "SERVER"` and
// `export image NAME "SERVER" PATH`.
//
// SceneSaveOrvo and SceneSaveProject write the sample scene format (the
// items, their hierarchy, names, object files with their layer numbers and
// positions), so a saved scene loads back the same; the two linked writers
// write a small text naming the scene; MotionSaveOrvo writes the item's
// position as the sample motion format. Each prints `host NAME ARGS -> R`;
// a path that cannot be written gives 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "host/fileio_server.h"
#include "host/object_record.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_images.h"
#include "hostsim/sim_mode_symbols.h"
#include "servers/host_scene.h"

namespace {

std::string Text(const char* s) { return s ? s : "(null)"; }

// Writes a file with `write`: 1, or 0 when it could not be written.
template <class Write> int64_t WriteFile(const char* path, Write write) {
    if (!path || !*path) return 0;
    FILE* f = std::fopen(path, "wb");
    if (!f) return 0;
    bool ok = write(f);
    return std::fclose(f) == 0 && ok ? 1 : 0;
}

int64_t SaveScene(const char* name, const char* path) {
    sim::Host& h = sim::Host::Get();
    auto* first = static_cast<const ObjectRecord*>(h.iface->ObjectRoot.Next);
    int64_t result =
        WriteFile(path, [&](FILE* f) { return textformats::WriteScene(f, textformats::SceneItemsOf(first)); });
    h.Print("host " + std::string(name) + " " + Text(path) + " -> " + std::to_string(result));
    return result;
}

int64_t SceneSaveOrvo(const char* path, int64_t, int64_t, int64_t) { return SaveScene("SceneSaveOrvo", path); }
int64_t SceneSaveProject(const char* path, int64_t, int64_t, int64_t) { return SaveScene("SceneSaveProject", path); }

int64_t SaveLinked(const char* name, const char* version, const char* lightWave, const char* scene, int64_t word) {
    int64_t result = WriteFile(lightWave, [&](FILE* f) {
        return std::fprintf(f, "LINKEDSCENE %s\nScene %s\n", version, scene ? scene : "") > 0;
    });
    sim::Host::Get().Print("host " + std::string(name) + " " + Text(lightWave) + " " + Text(scene) + " " +
                           std::to_string(word) + " -> " + std::to_string(result));
    return result;
}

int64_t SceneSaveLinkedLightWave(const char* lightWave, const char* scene, int64_t word) {
    return SaveLinked("SceneSaveLinkedLightWave", "5.5", lightWave, scene, word);
}
int64_t SceneSaveLinkedLightWave6(const char* lightWave, const char* scene, int64_t word) {
    return SaveLinked("SceneSaveLinkedLightWave6", "6.5", lightWave, scene, word);
}

int64_t MotionSaveOrvo(const char* path, ObjectRecord* object, void* motion) {
    int64_t result = WriteFile(path, [&](FILE* f) {
        return textformats::WriteMotion(f, {textformats::PositionKey(static_cast<const MotionBlock*>(motion))});
    });
    sim::Host::Get().Print("host MotionSaveOrvo " + Text(path) + " " + Text(object ? object->Name : nullptr) +
                           " -> " + std::to_string(result));
    return result;
}

// A 32-bit word: decimal or 0x hex.
bool Word(const std::string& text, uint32_t& word) {
    if (text.empty() || text.size() > 12 || text[0] == '-') return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (*end || v > 0xFFFFFFFFull) return false;
    word = static_cast<uint32_t>(v);
    return true;
}

std::string Name(const FileIOServer* s) { return std::string(s->Name, strnlen(s->Name, sizeof s->Name)); }

// The first export server of that display name (FindExportServer: the
// first active one, for the menu's items).
FileIOServer* ExportServer(sim::Host& host, const std::string& name, bool activeOnly) {
    auto* table = static_cast<FileIOServerTable*>(host.ModeGlobal("TarnexFileLists"));
    for (FileIOServer* s = table ? table->ExportHead.Next : nullptr; s; s = s->Next)
        if (Name(s) == name && (!activeOnly || (s->Flags & SERVER_ACTIVE))) return s;
    return nullptr;
}

// The File-menu item whose "filemenu" data is the server.
sim::MenuNode* MenuItemOf(sim::MenuNode& node, const FileIOServer* server) {
    auto it = node.instanceData.find("filemenu");
    if (it != node.instanceData.end() && it->second.size() == sizeof server) {
        const FileIOServer* stored;
        std::memcpy(&stored, it->second.data(), sizeof stored);
        if (stored == server) return &node;
    }
    for (auto& child : node.children)
        if (sim::MenuNode* found = MenuItemOf(*child, server)) return found;
    return nullptr;
}

using MenuCallback = int64_t (*)(void* item, int64_t unused, int32_t event, int64_t word);

// The mode's export callback by its symbol (FileMenuExportItem keeps to the
// mode; its C++ name is mangled).
MenuCallback ExportCallback() {
    return reinterpret_cast<MenuCallback>(sim::ModeInternalSymbol("_Z18FileMenuExportItemPvlil"));
}

int ExportThroughMenu(sim::Host& host, const std::string& name) {
    FileIOServer* server = ExportServer(host, name, true);
    if (!server) {
        host.Print("export: no server " + name);
        return 1;
    }
    sim::MenuNode* item = MenuItemOf(host.menuRoot, server);
    // Until the File menu carries the server, a host item made with its data.
    sim::MenuNode made;
    if (!item) {
        made.label = "Save " + name + " As...";
        made.callback = reinterpret_cast<void*>(ExportCallback());
        auto& data = made.instanceData["filemenu"];
        data.resize(sizeof server);
        std::memcpy(data.data(), &server, sizeof server);
        item = &made;
    }
    auto callback = reinterpret_cast<MenuCallback>(item->callback);
    if (!callback) {
        host.Print("export: no callback for " + name);
        return 1;
    }
    host.Print("export " + name + ": " + std::to_string(callback(item, 0, 0, 0)));
    return 0;
}

int ExportImage(sim::Host& host, const std::vector<std::string>& args) {
    using SaveImageFn = int32_t (*)(int64_t, const char*, HostImage*, FileIOServer*);
    auto save = host.ModeFunction<SaveImageFn>("SaveQYImage");
    if (!save) return 1;
    HostImage* image = sim::images::FindImage(args[1]);
    if (!image) {
        host.Print("export image: no image " + args[1]);
        return 1;
    }
    FileIOServer* server = ExportServer(host, args[2], false);
    if (!server) {
        host.Print("export: no server " + args[2]);
        return 1;
    }
    host.Print("export image " + args[1] + ": " + std::to_string(save(0, args[3].c_str(), image, server)));
    return 0;
}

}  // namespace

SIM_PROVIDER(SaveServices) {
    host.AddFunction("SceneSaveOrvo", &SceneSaveOrvo);
    host.AddFunction("SceneSaveProject", &SceneSaveProject);
    host.AddFunction("SceneSaveLinkedLightWave", &SceneSaveLinkedLightWave);
    host.AddFunction("SceneSaveLinkedLightWave6", &SceneSaveLinkedLightWave6);
    host.AddFunction("MotionSaveOrvo", &MotionSaveOrvo);
}

SIM_COMMAND("linked", "linked [as] [WORD]   CorvaneSaveLinkedScene (WORD) or ...As (WORD), WORD 0 by default") {
    const bool as = !args.empty() && args[0] == "as";
    size_t at = as ? 1 : 0;
    uint32_t word = 0;
    if (args.size() > at + 1 || (args.size() == at + 1 && !Word(args[at], word))) return 1;
    auto save = host.ModeFunction<int64_t (*)(uint32_t)>(as ? "CorvaneSaveLinkedSceneAs" : "CorvaneSaveLinkedScene");
    if (!save) return 1;
    host.Print(std::string(as ? "linked as: " : "linked: ") + std::to_string(save(word)));
    return 0;
}

SIM_COMMAND("export", "export \"SERVER\" | export image NAME \"SERVER\" PATH   a File-menu export item; an image through SaveQYImage") {
    if (!host.ModeRunning()) return 1;
    if (args.size() == 1) return ExportThroughMenu(host, args[0]);
    if (args.size() == 4 && args[0] == "image") return ExportImage(host, args);
    return 1;
}
