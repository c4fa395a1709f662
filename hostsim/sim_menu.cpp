// The `menu` command: the host's File menu as the user sees it, after the
// host has asked every item with a callback for its label (event 1).
//   ---                       a separator
//   LABEL (kind 2)            an item of the host's kind 2
//   LABEL -> COMMAND [K+M]    an item that runs a command (its key, if any)
//   LABEL {filemenu: SERVER}  instance data: the export server it names
//   LABEL {filemenu_recent: N}  instance data: the recent-file index
#include <cstdint>
#include <cstring>
#include <string>
#include "host/fileio_server.h"
#include "hostsim/sim_host.h"

namespace {

using MenuCallback = int64_t (*)(void* item, int64_t unused, int32_t event, int64_t word);
constexpr int32_t kLabelEvent = 1;

void AskLabels(sim::MenuNode& node) {
    for (auto& child : node.children) {
        if (child->callback) reinterpret_cast<MenuCallback>(child->callback)(child.get(), 0, kLabelEvent, 0);
        AskLabels(*child);
    }
}

std::string CommandText(sim::Host& host, const void* command) {
    for (const auto& [name, c] : host.commands) {
        if (&c != command) continue;
        std::string text = " -> " + name;
        if (c.key) text += " [" + std::string(1, static_cast<char>(c.key)) + "+" + std::to_string(c.modifier) + "]";
        return text;
    }
    return " -> (unknown command)";
}

std::string DataText(const sim::MenuNode& node) {
    std::string text;
    for (const auto& [key, bytes] : node.instanceData) {
        std::string value;
        if (key == "filemenu" && bytes.size() >= sizeof(FileIOServer*)) {
            const FileIOServer* server = nullptr;
            std::memcpy(&server, bytes.data(), sizeof server);
            value = server ? std::string(server->Name, strnlen(server->Name, sizeof server->Name)) : "(none)";
        } else if (key == "filemenu_recent" && bytes.size() >= sizeof(int32_t)) {
            int32_t index = 0;
            std::memcpy(&index, bytes.data(), sizeof index);
            value = std::to_string(index);
        } else {
            value = std::to_string(bytes.size()) + " bytes";
        }
        text += " {" + key + ": " + value + "}";
    }
    return text;
}

void Print(sim::Host& host, const sim::MenuNode& node, int depth) {
    for (const auto& child : node.children) {
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        if (child->kind == 1) {
            line += "---";
        } else {
            line += child->label;
            if (child->kind == 2) line += " (kind 2)";
            if (child->command) line += CommandText(host, child->command);
            line += DataText(*child);
        }
        host.Print(line);
        Print(host, *child, depth + 1);
    }
}

}  // namespace

SIM_COMMAND("menu", "menu                 the host's File menu with the mode's entries") {
    if (!args.empty()) return 1;
    for (auto& top : host.menuRoot.children) {
        if (top->label != "File") continue;
        AskLabels(*top);
        host.Print("File");
        Print(host, *top, 1);
        return 0;
    }
    host.Print("menu: the host has no File menu");
    return 1;
}
