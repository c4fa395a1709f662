// A stand-in host with the mode's host names bound and a global block, but
// without starting the mode: the object services need only the host.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "hostsim/sim_host.h"
#include "hostsim/sim_scene.h"
#include "mode/host.h"
#include "mode/host_binding.h"
#include "mode/mode_globals.h"
#include "objects/objects.h"

class ObjectsHost : public ::testing::Test {
protected:
    sim::Host& host = sim::Host::Get();
    ModeGlobals* globals = nullptr;

    void SetUp() override {
        host.Reset();
        gHost = host.iface;
        BindNameTable(kHostNames, false);
        globals = static_cast<ModeGlobals*>(std::calloc(1, sizeof(ModeGlobals)));
        globals->BaseName = 1;
        globals->ItemNameFilter = 1;
        fglob = globals;
    }
    void TearDown() override {
        host.Close();
        fglob = nullptr;
        std::free(globals);
        gHost = nullptr;
    }

    ObjectRecord* Root() { return ObjectRootNode(); }

    // Releases every record of the scene and empties it.
    void ClearScene() {
        std::vector<ObjectRecord*> all, todo;
        for (auto* o = static_cast<ObjectRecord*>(host.iface->ObjectRoot.Next); o; o = o->Next) todo.push_back(o);
        while (!todo.empty()) {
            ObjectRecord* o = todo.back();
            todo.pop_back();
            all.push_back(o);
            for (ObjectRecord* c = o->FirstChild; c; c = c->Next) todo.push_back(c);
        }
        for (ObjectRecord* o : all) QY_FreeObject(&o);
        host.iface->ObjectRoot.Next = nullptr;
        host.iface->ItemCount = 0;
    }

    // A null named `name`, not linked.
    ObjectRecord* Make(const char* name, uint32_t type = OBJECT_NULL) {
        ObjectRecord* object = nullptr;
        EXPECT_EQ(QY_ObjectAdd(&object, type), 1);
        QY_ObjectNullSet(object);
        if (name) QY_ObjectRename(object, name);
        return object;
    }
    // A top-level item appended at the end of the scene.
    ObjectRecord* Top(const char* name) {
        ObjectRecord* object = Make(name);
        InsertHierarchySibling(Root(), object, 1);
        return object;
    }
    // A child appended under `parent`.
    ObjectRecord* Child(ObjectRecord* parent, const char* name) {
        ObjectRecord* object = Make(name);
        if (!parent->FirstChild) {
            parent->FirstChild = object;
            object->Parent = parent;
            ++parent->ChildCount;
            ++host.iface->ItemCount;
        } else {
            InsertHierarchySibling(parent->FirstChild, object, 1);
        }
        return object;
    }
    static std::vector<std::string> Names(ObjectRecord** objects, int32_t count) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < count; ++i)
            names.push_back(objects[i] && objects[i]->Name ? objects[i]->Name : "(none)");
        return names;
    }
    // Calls recorded from `from` on that begin with one of the prefixes.
    std::vector<std::string> CallsFrom(size_t from, const std::vector<std::string>& prefixes) {
        std::vector<std::string> out;
        for (size_t i = from; i < host.calls.size(); ++i)
            for (auto& p : prefixes)
                if (host.calls[i].rfind(p, 0) == 0) {
                    out.push_back(host.calls[i]);
                    break;
                }
        return out;
    }
};
