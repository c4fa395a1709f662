// Effects named by OBJECT values: the host's effects are host items, read by
// their own name, in the configuration file and in module files alike.
#include "files/config.h"
#include "files/module_data.h"
#include "fixture.h"
#include "hostsim/sim_scene.h"

namespace {

class Effects : public ModeFixture {
protected:
    void SetUp() override {
        ModeFixture::SetUp();
        AddSceneObject("Box");  // settings are read only while the scene holds an object
    }
};

// Short and long names: a long one is what ran far past a 32-byte item when
// its text was walked as a link.
const std::string kNames[] = {"Fog", std::string(600, 'G') + "low"};

}  // namespace

TEST_F(Effects, ConfigurationSettingsReadWithEffectsInTheScene) {
    for (const std::string& name : kNames) sim::scene::AddEffect(name.c_str());
    WriteFile(Path("short.cfg"), "QYCONFIG 3\nBeginConfigSettings");
    EXPECT_EQ(LoadConfig(Path("short.cfg").c_str()), 1);

    // Another mode's block names each effect: it is handed the effect itself.
    std::vector<void*> got;
    sim::config::AddMode("Other", [&](DataFormat* record, uint64_t code) -> int64_t {
        if (code == 0x800 && record && record->Lists)
            for (int32_t i = 0; i < record->Lists->Count; ++i) {
                void* value;
                std::memcpy(&value, record->Lists->Entries[i].Value, sizeof value);
                got.push_back(value);
            }
        return 0;
    });
    std::string text = "QYCONFIG 3\n\nBeginConfigSettings\nBeginModeConfigData Other\n\tFormatType 0\n"
                       "\tFormatEntries 3 L\n";
    for (const std::string& name : kNames) text += "\t\tE 11 " + name + "\n";
    text += "\t\tBox 11 Box\nEndModuleData\nEndConfigSettings\n";
    WriteFile(Path("named.cfg"), text);
    ASSERT_EQ(LoadConfig(Path("named.cfg").c_str()), 1);
    auto* effects = static_cast<HostItem*>(host.iface->EffectList);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], effects);
    EXPECT_EQ(got[1], effects->Next);
    EXPECT_EQ(got[2], host.iface->ObjectRoot.Next);
}

TEST_F(Effects, ModuleFileObjectValuesNameEffectsAndWriteTheirNames) {
    std::vector<HostItem*> effects;
    for (const std::string& name : kNames) effects.push_back(sim::scene::AddEffect(name.c_str()));
    sim::scene::AddEffect(nullptr);  // a nameless effect matches nothing
    std::string text = "BeginModuleData M\n\tFormatType 0\n\tFormatEntries 3 L\n";
    for (const std::string& name : kNames) text += "\t\tE 11 " + name + "\n";
    text += "\t\tMissing 11 Nothing\nEndModuleData\n";
    WriteFile(Path("m.txt"), text);
    DataFormat* record = nullptr;
    ASSERT_EQ(ReadModuleFile(Path("m.txt").c_str(), &record, nullptr), 1);
    ASSERT_NE(record, nullptr);
    FormatEntryList* list = FindList(record, "L");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count, 3);
    EXPECT_EQ(Value<void*>(list->Entries[0]), effects[0]);
    EXPECT_EQ(Value<void*>(list->Entries[1]), effects[1]);
    EXPECT_EQ(Value<void*>(list->Entries[2]), nullptr);

    // Written back, an effect value carries the effect's own name.
    std::remove(Path("out.txt").c_str());
    ASSERT_EQ(WriteModuleFile(Path("out.txt").c_str(), record, nullptr, "M", 1), 1);
    FormatFree(&record, 0);
    EXPECT_EQ(ReadFile(Path("out.txt")), text.substr(0, text.find("\t\tMissing")) + "\t\tMissing 11 (none)\nEndModuleData\n");
}
