// The mode started in the stand-in host with the sample servers of the IO
// folder, a scratch folder for the files it loads, and helpers to add fake
// import servers and to read and check the scene.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include "files/loading.h"
#include "history_lines.h"
#include "files/servers.h"
#include "host/fileio_server.h"
#include "host/geometry.h"
#include "host/object_record.h"
#include "hostsim/sim_host.h"
#include "hostsim/sim_panels.h"
#include "mode/host.h"
#include "mode/info_history.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"
#include "objects/objects.h"

class LoadingTest : public ::testing::Test {
protected:
    sim::Host& host = sim::Host::Get();
    std::string dir;

    void SetUp() override {
        char tmpl[] = "/tmp/filemode_load_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        if (!StartsMode()) return;
        host.Reset();
        Prepare();
        ASSERT_TRUE(host.StartMode(&InitMode));
        host.calls.clear();
        host.output.clear();
        host.boxes.clear();
    }
    void TearDown() override {
        if (StartsMode()) {
            EXPECT_EQ(sim::panels::ClosedPanelUses(), 0) << "a handle of a closed panel was used";
            host.ShutdownMode();
            host.Close();
            EXPECT_EQ(host.LiveBlocks(), 0u);
        }
        std::string cmd = "rm -rf '" + dir + "'";
        [[maybe_unused]] int rc = std::system(cmd.c_str());
    }
    // Runs before the mode starts (a test's own host set-up).
    virtual void Prepare() {}
    // False: each test starts the mode itself (EachFailure does).
    virtual bool StartsMode() const { return true; }

    // Runs `action` with the n-th allocation failing, n = 1, 2, ... until a
    // run makes fewer than n allocations; the mode is started afresh for
    // each run and `prepare` runs before the failure is armed. After each:
    // a whole hierarchy, no handle of a closed panel used, nothing left.
    void EachFailure(const std::function<void()>& prepare, const std::function<void()>& action) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            host.Reset();
            ASSERT_TRUE(host.StartMode(&InitMode));
            prepare();
            const int closedUses = sim::panels::ClosedPanelUses();
            uint64_t start = host.AllocationCount();
            host.FailAllocation(n);
            action();
            bool reached = host.AllocationCount() - start >= static_cast<uint64_t>(n);
            host.FailAllocation(0);
            ExpectWhole();
            EXPECT_EQ(sim::panels::ClosedPanelUses(), closedUses);
            host.ShutdownMode();
            host.Close();
            ASSERT_EQ(host.LiveBlocks(), 0u);
            if (!reached) break;
        }
    }

    // A new Null after the last top-level item, current unless told not.
    ObjectRecord* AddNull(const char* name, bool current = true) {
        ObjectRecord* o = nullptr;
        if (!QY_ObjectNullAdd(&o)) return nullptr;
        QY_ObjectRename(o, name);
        QY_ObjectSiblingSet(ObjectRootNode(), o, 1);
        if (current) SetCurrentObject(o);
        return o;
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A flat object file: three points, one triangle.
    std::string Box(const std::string& name = "box.tob") const {
        return Write(name, "TEXTOBJECT 1\nPoint 0 0 0\nPoint 1 0 0\nPoint 0 1 0\nPolygon 0 1 2\n");
    }

    HostInterface* H() const { return host.iface; }
    ObjectRecord* First() const { return static_cast<ObjectRecord*>(host.iface->ObjectRoot.Next); }
    ObjectRecord* Current() const { return host.iface->CurrentItem ? host.iface->CurrentItem->Data : nullptr; }

    // The hierarchy: one line per item, two blanks a level, "Name (type)".
    std::vector<std::string> Tree() const {
        std::vector<std::string> lines;
        std::function<void(ObjectRecord*, int)> walk = [&](ObjectRecord* o, int depth) {
            for (; o; o = o->Next) {
                lines.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + (o->Name ? o->Name : "(none)") +
                                " (" + std::to_string(o->Type) + ")");
                walk(o->FirstChild, depth + 1);
            }
        };
        walk(First(), 0);
        return lines;
    }

    // Every link agrees with its neighbours, each parent counts its
    // children, and ItemCount counts the items: no half-linked hierarchy.
    void ExpectWhole(bool countItems = true) const {
        uint32_t items = 0;
        std::set<const ObjectRecord*> seen;
        std::function<void(ObjectRecord*, ObjectRecord*)> walk = [&](ObjectRecord* first, ObjectRecord* parent) {
            ObjectRecord* prev = nullptr;
            int32_t children = 0;
            for (ObjectRecord* o = first; o; o = o->Next) {
                ASSERT_TRUE(seen.insert(o).second) << "an item linked twice";
                EXPECT_EQ(o->Prev, prev) << (o->Name ? o->Name : "?");
                EXPECT_EQ(o->Parent, parent) << (o->Name ? o->Name : "?");
                EXPECT_TRUE(host.Owns(o));
                ++items;
                ++children;
                walk(o->FirstChild, o);
                prev = o;
            }
            if (parent) {
                EXPECT_EQ(parent->ChildCount, children) << (parent->Name ? parent->Name : "?");
            }
        };
        walk(First(), nullptr);
        if (countItems) {
            EXPECT_EQ(H()->ItemCount, items);
        }
    }

    ObjectRecord* Find(const std::string& name) const {
        std::function<ObjectRecord*(ObjectRecord*)> walk = [&](ObjectRecord* o) -> ObjectRecord* {
            for (; o; o = o->Next) {
                if (o->Name && name == o->Name) return o;
                if (ObjectRecord* f = walk(o->FirstChild)) return f;
            }
            return nullptr;
        };
        return walk(First());
    }

    // A fake server first on its chain, released at shutdown.
    FileIOServer* AddServer(bool import, uint32_t type, uint32_t flags, const char* name) {
        auto* s = static_cast<FileIOServer*>(HostAllocBlock(1, sizeof(FileIOServer)));
        FileIOServer* head = import ? &gFileServerTable->ImportHead : &gFileServerTable->ExportHead;
        s->Next = head->Next;
        s->Prev = head;
        if (head->Next) head->Next->Prev = s;
        head->Next = s;
        s->Type = type;
        s->Flags = flags;
        std::snprintf(s->Name, sizeof s->Name, "%s", name);
        ++(import ? gFileServerTable->ImportCount : gFileServerTable->ExportCount);
        return s;
    }
    // A fake import server asked before the sample ones.
    FileIOServer* AddImport(uint32_t type, uint32_t flags, const char* name, IdentifyFileFn identify,
                            FileCallback load) {
        FileIOServer* s = AddServer(true, type, flags, name);
        s->IdentifyFile = identify;
        s->LoadFile = load;
        return s;
    }

    // The boxes shown, without the blanks that pad a line before " | ".
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (std::string b : host.boxes) {
            for (size_t at; (at = b.find("  |")) != std::string::npos;) b.erase(at, 1);
            while (!b.empty() && b.back() == ' ') b.pop_back();
            out.push_back(b);
        }
        return out;
    }

    size_t Calls(const std::string& prefix) const { return host.CountCalls(prefix); }
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : host.calls)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
        return out;
    }
    std::vector<std::string> History() const { return HistoryLines(host.iface->InfoHistoryList); }
    // Output lines starting with a prefix.
    std::vector<std::string> Printed(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : host.output)
            if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
        return out;
    }
    int64_t Run(const std::string& line) {
        std::vector<std::string> words;
        std::string word;
        bool quoted = false;
        for (char c : line) {
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ' ' && !quoted) {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty()) words.push_back(word);
        std::vector<std::string> args(words.begin() + 1, words.end());
        size_t at = line.find(' ');
        return sim::Commands().at(words[0]).fn(host, args, at == std::string::npos ? "" : line.substr(at + 1));
    }
};
