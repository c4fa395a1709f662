// The unique-name functions against their former implementation (copy every
// name, sort, binary-search) over random scenes and proposed names: the same
// result and the same name, every time.
#include <random>
#include <string>
#include <vector>
#include "host/host_function.h"
#include "host/variable.h"
#include "objects_fixture.h"
#include "reference/names_today.h"

namespace {

// Builds a random scene and hands its name sources to the host; the tests then give one proposed
// name to both implementations. The host holds raw pointers into the members below, so RandomScene
// has to be followed by ReleaseScene.
class UniqueNamesAgainstToday : public ObjectsHost {
protected:
    // The fixed seed repeats the same scenes and names on each run, so a scene number in a failure
    // message can be reached again. One draw more or less changes what is drawn after it.
    std::mt19937 random{2024};

    // Gives 0 to n - 1. n must not be zero, since it divides; callers that pass a container's size
    // check for empty first.
    size_t Pick(size_t n) { return random() % n; }

    // Names that collide: a few bases, numbered suffixes of several widths,
    // long names at the buffer's edge, blanks to be made legal.
    std::string RandomName() {
        static const char* bases[] = {"Box", "box", "Box_v2", "A", "", "_", "Box_", "My Box", "Null", "B_1"};
        std::string name;
        switch (Pick(10)) {
        case 0: name = std::string(240 + Pick(20), 'x'); break;
        case 1: name = "B_" + std::string(Pick(2) ? 1 + Pick(3) : 250 + Pick(7), '0'); break;
        default: name = bases[Pick(std::size(bases))];
        }
        switch (Pick(4)) {
        case 0: break;
        case 1: name += "_" + std::to_string(Pick(25)); break;
        // Up to three leading zeros before 1 to 12, so equal numbers occur in different widths:
        // "_7", "_07" and "_0007" can share a base.
        case 2: name += "_" + std::string(Pick(4), '0') + std::to_string(1 + Pick(12)); break;
        default: name += Pick(2) ? "_" : "_a";
        }
        return name;
    }

    std::vector<std::unique_ptr<Variable>> variables;
    std::vector<Variable*> variableItems;
    VariableList sortedVariables{};
    std::vector<std::unique_ptr<HostFunction>> functions;
    std::vector<HostFunction*> functionItems;
    std::vector<ObjectRecord*> shaders;
    std::vector<std::string> texts;  // names of variables and functions
    std::vector<std::string> used;   // every name given to the scene

    // A scene of items (some unnamed, some children), effects, shader
    // objects, global variables and host functions.
    void RandomScene() {
        ClearScene();
        used.clear();
        std::vector<ObjectRecord*> items;
        const size_t itemCount = Pick(60);
        for (size_t i = 0; i < itemCount; ++i) {
            std::string name = RandomName();
            used.push_back(name);
            // About one item in 15 has no name. Its drawn name is in used all the same, so a probe
            // taken from there may turn out to be free.
            const char* text = Pick(15) == 0 ? nullptr : name.c_str();
            // The first item is at top level because there is no parent yet; after that about one
            // in three goes under an earlier item, which may itself be a child.
            items.push_back(items.empty() || Pick(3) ? Top(text) : Child(items[Pick(items.size())], text));
        }
        for (size_t i = Pick(4); i > 0; --i) sim::scene::AddEffect(Pick(5) ? RandomName().c_str() : nullptr);
        for (size_t i = Pick(3); i > 0; --i) {
            shaders.push_back(Make(RandomName().c_str()));
            sim::scene::AddShaderObject(shaders.back());
        }
        // The texts are all drawn before the records take pointers to them. Pushing another one
        // later could move the strings and leave the Name fields pointing at released memory.
        texts.clear();
        for (size_t i = Pick(8); i > 0; --i) texts.push_back(RandomName());
        used.insert(used.end(), texts.begin(), texts.end());
        variables.clear();
        variableItems.clear();
        functions.clear();
        functionItems.clear();
        for (size_t i = 0; i < texts.size(); ++i) {
            if (Pick(2)) {
                variables.push_back(std::make_unique<Variable>());
                variables.back()->Name = texts[i].data();
                variableItems.push_back(variables.back().get());
            } else {
                functions.push_back(std::make_unique<HostFunction>());
                functions.back()->Name = texts[i].data();
                functionItems.push_back(functions.back().get());
            }
        }
        sortedVariables.Count = static_cast<int32_t>(variableItems.size());
        sortedVariables.Items = variableItems.data();
        host.iface->SortedVariables = &sortedVariables;
        // The host's field is typed as a pointer to functions but receives an array of function
        // pointers, hence the cast. The array belongs to functionItems, which must not grow while
        // the host holds it.
        host.iface->HostFunctionTable = reinterpret_cast<HostFunction*>(functionItems.data());
        host.iface->HostFunctionCount = static_cast<uint32_t>(functionItems.size());
    }

    // Takes apart what RandomScene added beside the items. Clearing the host's pointers matters
    // because the tables and the Name texts live in this fixture, and the next scene empties those
    // vectors.
    void ReleaseScene() {
        for (ObjectRecord*& shader : shaders) QY_FreeObject(&shader);
        shaders.clear();
        host.iface->ShaderObjectList = nullptr;
        for (auto* effect = static_cast<HostItem*>(host.iface->EffectList); effect; effect = effect->Next)
            HostFreeBlock(effect->Name);
        host.iface->EffectList = nullptr;
        host.iface->SortedVariables = nullptr;
        host.iface->HostFunctionTable = nullptr;
        host.iface->HostFunctionCount = 0;
        ClearScene();
    }
};

using NameFn = int32_t (*)(char*, uint32_t);
const struct Pair {
    const char* what;
    NameFn now, before;
} pairs[] = {{"CreateObjectName2", CreateObjectName2, names_today::CreateObjectName2},
             {"CreateObjectNameExclude", CreateObjectNameExclude, names_today::CreateObjectNameExclude}};

// 400 scenes with 12 probes and two functions give 9600 comparisons, so more than 1920 must end in
// a positive result.
TEST_F(UniqueNamesAgainstToday, SameNamesOverRandomScenes) {
    int renamed = 0, compared = 0;
    for (int scene = 0; scene < 400; ++scene) {
        RandomScene();
        for (int probe = 0; probe < 12; ++probe) {
            // A name in use as often as a new one.
            std::string proposed = Pick(2) && !used.empty() ? used[Pick(used.size())] : RandomName();
            // Three probes in four use the normal flags, the rest 0, 1 or 2, so the paths that
            // leave out a flag are compared too.
            const uint32_t flags = Pick(4) ? NAME_FLAGS : static_cast<uint32_t>(Pick(3));
            for (const Pair& p : pairs) {
                char now[512], before[512];
                std::snprintf(now, sizeof now, "%s", proposed.c_str());
                std::snprintf(before, sizeof before, "%s", proposed.c_str());
                const int32_t expected = p.before(before, flags);
                ASSERT_EQ(p.now(now, flags), expected)
                    << p.what << " scene " << scene << " name '" << proposed << "' flags " << flags;
                ASSERT_STREQ(now, before) << p.what << " scene " << scene << " flags " << flags;
                // A positive result is the number of the free candidate. names_test.cpp expects 0
                // from CreateObjectNameExclude even after a rename, so this count rests on
                // CreateObjectName2.
                renamed += expected > 0;
                ++compared;
            }
        }
        ReleaseScene();
    }
    // The scenes do make names collide.
    EXPECT_GT(renamed, compared / 5);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

// Bases about as long as a numbered candidate lets them stay whole: the
// scene holds the name itself and the first candidates of several widths
// (the longer numbers cutting the base short), or else the same candidates
// with one more character of the base, which are not candidates; near
// misses of them too.
TEST_F(UniqueNamesAgainstToday, SameNamesWhereNumbersCutTheBase) {
    // No suffix, a short number, zero-padded ones of 10 and 12 digits, then the largest 32-bit
    // unsigned value and the one after it, which no longer fits.
    const char* const suffixes[] = {"", "_7", "_0000000007", "_000000000007", "_4294967295", "_4294967296"};
    int renamed = 0;
    // From a base that has room for the widest suffix here (13 characters, leaving 5 of the
    // buffer's bytes) to one that fills the buffer up to its terminator.
    for (size_t length = kNameBufferSize - 18; length < kNameBufferSize; ++length) {
        const std::string base(length, 'b');
        for (const char* suffix : suffixes) {
            for (bool longer : {false, true}) {
                ClearScene();
                const std::string proposed = base + suffix;
                Top(proposed.c_str());
                for (uint32_t width : {0u, 1u, 3u, 10u, 11u, 12u}) {
                    for (uint32_t n : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 99u, 100u, 1000000000u}) {
                        uint32_t counter = n - 1, used = width;
                        char number[16], pad[kNameBufferSize], candidate[kNameBufferSize];
                        MakeNumberedName(&counter, &used, number, pad, candidate, base.c_str());
                        Top(((longer ? "b" : "") + std::string(candidate)).c_str());
                        Top((std::string(candidate) + "0").c_str());
                    }
                }
                for (const Pair& p : pairs) {
                    for (uint32_t flags : {NAME_FLAGS, 0u, 1u}) {
                        char now[512], before[512];
                        std::snprintf(now, sizeof now, "%s", proposed.c_str());
                        std::snprintf(before, sizeof before, "%s", proposed.c_str());
                        const int32_t expected = p.before(before, flags);
                        ASSERT_EQ(p.now(now, flags), expected)
                            << p.what << " length " << length << " suffix '" << suffix << "' flags " << flags << " longer " << longer;
                        ASSERT_STREQ(now, before) << p.what << " length " << length << " suffix '" << suffix << "'";
                        renamed += expected > 0;
                    }
                }
            }
        }
    }
    ClearScene();
    // 18 lengths, 6 suffixes, 2 scenes, 2 functions and 3 flag values make 1296 comparisons; the
    // bound shows that taken names did occur among them.
    EXPECT_GT(renamed, 100);
    EXPECT_EQ(host.LiveBlocks(), 0u);
}

}  // namespace
