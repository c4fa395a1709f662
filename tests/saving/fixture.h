// The loading fixture (mode started with the sample servers, a scratch
// folder) with what the saving tests add: the scene path and slot, items
// made current, and files read back.
#pragma once
#include <fstream>
#include <sstream>
#include "files/save_support.h"
#include "files/saving.h"
#include "loading/fixture.h"

class SavingTest : public LoadingTest {
protected:
    void SetScene(const std::string& path) { std::snprintf(H()->ScenePath, sizeof H()->ScenePath, "%s", path.c_str()); }
    std::string Scene() const { return H()->ScenePath; }
    SceneSlot& Slot() const { return H()->SceneSlots[H()->SceneSlotIndex]; }
    bool Exists(const std::string& path) const { return std::ifstream(path).good(); }
    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void AnswerFile(const std::string& path) { host.answers.push_back({sim::Answer::File, {path}}); }
    void Answer(sim::Answer::Kind kind) { host.answers.push_back({kind}); }
    // The "host NAME ..." lines of the stand-in's writers.
    std::vector<std::string> Writes() const { return Printed("host S"); }
    // Makes the item of that name current (the first item when empty).
    ObjectRecord* MakeCurrent(const std::string& name = "") {
        ObjectRecord* record = name.empty() ? First() : Find(name);
        H()->CurrentItem = record ? record->Item : nullptr;
        return record;
    }
    void Clean() {
        host.output.clear();
        host.boxes.clear();
        host.calls.clear();
    }
};
