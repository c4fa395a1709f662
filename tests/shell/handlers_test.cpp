// The message handlers: which host calls each slot and code leads to, under
// which conditions.
#include <gtest/gtest.h>
#include <cstdarg>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>
#include "files/module_data.h"
#include "host/data_format.h"
#include "host/object_record.h"
#include "host/variable.h"
#include "hostsim/sim_expr.h"
#include "hostsim/sim_host.h"
#include "mode/host_names.h"
#include "mode/mode_globals.h"
#include "mode/shell.h"
#include "files/pending.h"
#include "ui/panel.h"

namespace {

std::vector<std::string> gControlTexts;
// The recorder is a plain function without access to the fixture, so SetUp leaves the address of
// the name field here for it to compare.
void* gNameField = nullptr;

// Records what the handlers show in the test's own name field; the panel's
// other calls are not looked at.
int64_t RecordingControlSet(int64_t property, void* control, ...) {
    // Other controls are turned away before the variable arguments are read, since for them these
    // need not be a text and a length.
    if (!control || control != gNameField) return 0;
    va_list args;
    va_start(args, control);
    const char* text = va_arg(args, const char*);
    int64_t length = va_arg(args, int64_t);
    va_end(args);
    gControlTexts.push_back(std::to_string(property) + " " + (control ? "control" : "null") + " " +
                            std::string(text ? text : "(null)") + " " + std::to_string(length));
    return 0;
}

// The host's event record: word 3 the detail, detail word 6 the subject.
struct Event {
    void* event[16] = {};
    void* detail[16] = {};
    void* subject[16] = {};
    // Without the detail, word 3 stays null while the subject is still filled in, so the chain
    // breaks at its first link. The words point into this same object, so a copied Event would
    // lead back to the original.
    explicit Event(bool withDetail = true) {
        if (withDetail) event[3] = detail;
        detail[6] = subject;
    }
};

class HandlerTest : public ::testing::Test {
protected:
    sim::Host& host = sim::Host::Get();
    void* panel[51] = {};
    // The mode's own FilePanelControls, kept because the tests put panel or null in its place.
    void** modeTable = nullptr;
    char nameField = 0;
    ObjectRecord object{};
    HostItem item{};
    VariableList sorted{};

    void SetUp() override {
        host.Reset();
        // The recorder is registered after Reset and before StartMode, so the name is there when
        // the mode binds its host functions.
        host.AddFunction("qyControlSet", &RecordingControlSet);
        gControlTexts.clear();
        ASSERT_TRUE(host.StartMode(InitMode));
        modeTable = FilePanelControls;
        panel[11] = &nameField;
        gNameField = &nameField;
        object.Name = const_cast<char*>("Cube");
        item.Data = &object;
    }
    void TearDown() override {
        FilePanelControls = modeTable;  // the mode's own table goes back for shutdown
        // The current item and the sorted list can be members of this fixture, which end with the
        // test, so the host lets go of them before shutdown.
        host.iface->CurrentItem = nullptr;
        host.iface->SortedVariables = nullptr;
        host.ShutdownMode();
    }
};

}  // namespace

// For each slot, starts from a message that shows the name and then takes away one condition at a
// time. The first row has no sorted variables, so slot 31 works without them, while slot 11 needs
// them.
TEST_F(HandlerTest, CurrentItemNameGoesToTheNameField) {
    struct Case {
        int32_t slot;
        uint64_t code;
        bool panelTable, currentItem, dataRecord, name, sortedVariables;
        bool shown;
    };
    const Case cases[] = {
        {31, 0x200000, true, true, true, true, false, true},
        {31, 0x200000, true, false, true, true, false, false},  // no current item
        {31, 0x200000, true, true, false, true, false, false},  // item without data record
        {31, 0x200000, true, true, true, false, false, false},  // record without a name
        {31, 0x200000, false, true, true, true, false, false},  // no panel yet
        {11, 0x100000, true, true, true, true, true, true},
        {11, 0x100000, true, true, true, true, false, false},   // no sorted variables: slot 11 is silent
        {11, 0x100000, true, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + " code " + std::to_string(c.code));
        gControlTexts.clear();
        FilePanelControls = c.panelTable ? panel : nullptr;
        item.Data = c.dataRecord ? &object : nullptr;
        object.Name = c.name ? const_cast<char*>("Cube") : nullptr;
        host.iface->CurrentItem = c.currentItem ? &item : nullptr;
        host.iface->SortedVariables = c.sortedVariables ? &sorted : nullptr;
        EXPECT_EQ(host.Dispatch(c.slot, c.code), 0);
        // In "10 control Cube 5", 10 is the property and 5 the length: four letters and the
        // closing NUL.
        if (c.shown)
            EXPECT_EQ(gControlTexts, (std::vector<std::string>{"10 control Cube 5"}));
        else
            EXPECT_TRUE(gControlTexts.empty());
    }
}

TEST_F(HandlerTest, CodesWithoutActionAndSlotsOutsideTheTableDoNothing) {
    // With the sorted table in place, slot 11 cannot be silent just for want of it.
    host.iface->SortedVariables = &sorted;
    const struct {
        int32_t slot;
        uint64_t code;
    } cases[] = {{31, 0x40}, {14, 0x400}, {11, 0x100}, {12, 0x1}, {-1, 0x1}, {64, 0x1}, {31, 0x8}};
    for (const auto& c : cases) {
        // Counts are taken before each message, so a host call or an allocation shows even when
        // the answer is 0.
        size_t calls = host.calls.size();
        uint64_t allocations = host.AllocationCount();
        EXPECT_EQ(host.Dispatch(c.slot, c.code), 0);
        EXPECT_EQ(host.calls.size(), calls) << c.slot << " " << c.code;
        EXPECT_EQ(host.AllocationCount(), allocations);
    }
    EXPECT_EQ(DispatchModeMessage(nullptr, nullptr, 1000, 1), 0);
}

TEST_F(HandlerTest, ExpressionRenameRefreshesTheInterfaceAndFreesItsList) {
    Variable variable{};
    variable.Name = const_cast<char*>("old");
    Event event;
    event.subject[4] = &variable;
    event.subject[14] = const_cast<char*>("new");
    size_t live = host.LiveBlocks();
    // Calls from the start of the mode are cleared so that the comparison below covers just this
    // message, its two refreshes and their order.
    host.calls.clear();
    host.Dispatch(14, 0x10, event.event);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"UpdateQYInterface 0x80000", "UpdateQYInterface 0x20000"}));
    EXPECT_EQ(host.LiveBlocks(), live);

    // A broken chain, or no memory for the list: nothing changes; the
    // latter shows the error box.
    host.calls.clear();
    Event noDetail(false);
    noDetail.subject[4] = &variable;
    host.Dispatch(14, 0x10, noDetail.event);
    host.Dispatch(14, 0x10, nullptr);
    EXPECT_TRUE(host.calls.empty());
    // Each round fails one of the first four allocations. The live count proves that whatever was
    // allocated before the failure is freed, and no refresh may be sent. FailAllocation(0) ends
    // the failing before the checks.
    for (int fail = 1; fail <= 4; ++fail) {
        host.boxes.clear();
        host.calls.clear();
        host.FailAllocation(fail);
        host.Dispatch(14, 0x10, event.event);
        host.FailAllocation(0);
        EXPECT_EQ(host.boxes, (std::vector<std::string>{
                                  "box [Error] There isn't enough memory available | to perform this operation!"}));
        EXPECT_EQ(host.CountCalls("UpdateQYInterface"), 0u);
        EXPECT_EQ(host.LiveBlocks(), live);
    }
}

// A complete event costs two allocations, one for each name; with a broken chain, no event or no
// item, nothing is allocated. In each case the live count returns to its start, so the copies are
// temporary.
TEST_F(HandlerTest, ObjectRenameCopiesBothNamesOnlyWithACompleteEvent) {
    host.iface->SortedVariables = &sorted;
    Event event;
    event.subject[4] = const_cast<char*>("OldCube");
    Event noDetail(false);
    noDetail.subject[4] = const_cast<char*>("OldCube");
    size_t live = host.LiveBlocks();
    const struct {
        void* context;
        void* item;
        uint64_t copies;
    } cases[] = {{event.event, &object, 2}, {noDetail.event, &object, 0}, {nullptr, &object, 0},
                 {event.event, nullptr, 0}};
    for (const auto& c : cases) {
        uint64_t before = host.AllocationCount();
        host.Dispatch(11, 0x10, c.context, c.item);
        EXPECT_EQ(host.AllocationCount() - before, c.copies);
        EXPECT_EQ(host.LiveBlocks(), live);
    }
    host.FailAllocation(2);
    host.Dispatch(11, 0x10, event.event, &object);
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.LiveBlocks(), live);
}

TEST_F(HandlerTest, ModeMessageTwoBindsAgainAndCreatesTheCommandsAgain) {
    // StartMode in SetUp made the eleven commands, so the 22 below means that the message made
    // each once more.
    EXPECT_EQ(host.CountCalls("qyCommandInternalCreate"), 11u);
    ASSERT_NE(FileCommandHandles[0], nullptr);
    EXPECT_EQ(FileCommandHandles[3], &host.commands["Clear Scene"]);

    // A name the host lost is cleared, a name it gained is found.
    void* update = reinterpret_cast<void*>(UpdateQYInterface);
    // The name has to be bound at first, so that the null further down can only come from binding
    // again.
    ASSERT_NE(update, nullptr);
    host.RemoveSymbol("UpdateQYInterface");
    host.AddFunction("SceneSaveOrvo", +[](const char*, int64_t, int64_t, int64_t) -> int64_t { return 1; });
    host.Dispatch(31, 0x2);
    EXPECT_EQ(UpdateQYInterface, nullptr);
    EXPECT_NE(SceneSaveOrvo, nullptr);
    EXPECT_EQ(host.CountCalls("qyCommandInternalCreate"), 22u);

    // Without the command service no command is made and the handles stay
    // empty; the menu is still built.
    host.RemoveSymbol("qyCommandInternalCreate");
    host.ShutdownMode();
    EXPECT_EQ(FileCommandHandles[0], nullptr);
    host.calls.clear();
    ASSERT_TRUE(host.StartMode(InitMode));
    // The mode was started anew, so TearDown must put back the table of this start and not the one
    // kept by SetUp.
    modeTable = FilePanelControls;
    EXPECT_EQ(host.CountCalls("qyCommandInternalCreate"), 0u);
    for (void* handle : FileCommandHandles) EXPECT_EQ(handle, nullptr);
    EXPECT_NE(qyMenuItemCreate, nullptr);
}

TEST_F(HandlerTest, RecompileCodesReachTheRightVariables) {
    // "good" compiles; "bad" names nothing and keeps an error. Both texts are
    // then changed behind the mode's back, so a recompile shows in Value.
    Variable* good = sim::AddExpressionVariable(host, "good", "1+2");
    Variable* bad = sim::AddExpressionVariable(host, "bad", "nosuchname+1");
    const struct {
        int32_t slot;
        uint64_t code;
        bool sortedVariables;
        // The changed texts are 5 and 2*3. A recompile of everything gives 5 and 6; one limited to
        // errors leaves good at 3 and takes bad to 6; no recompile leaves 3 and 0.
        double goodValue, badValue;  // after the message
    } cases[] = {
        {31, 0x20000000, true, 5, 6},  // every variable
        {14, 0x1, true, 5, 6},
        {14, 0x100, true, 5, 6},
        {11, 0x10, true, 5, 6},        // a rename without its event
        {11, 0x1, true, 3, 6},         // only those that hold an error
        {11, 0x200, true, 3, 6},
        {11, 0x800, true, 3, 6},
        {11, 0x1, false, 3, 0},        // slot 11 waits for the sorted table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + " code " + std::to_string(c.code));
        // Each round starts alike: good is compiled to 3, bad holds an error and its Value is set
        // to 0, so that a later change comes from the message under test.
        sim::SetVariableExpression(good, "1+2");
        sim::SetVariableExpression(bad, "nosuchname+1");
        host.Dispatch(31, 0x20000000);
        ASSERT_EQ(good->Value, 3);
        ASSERT_NE(bad->ErrorText, nullptr);
        bad->Value = 0;
        sim::SetVariableExpression(good, "5");
        sim::SetVariableExpression(bad, "2*3");
        // The sorted table is taken away for this one message only and put back before the next
        // round sends its first message.
        VariableList* sortedTable = host.iface->SortedVariables;
        if (!c.sortedVariables) host.iface->SortedVariables = nullptr;
        EXPECT_EQ(host.Dispatch(c.slot, c.code), 0);
        host.iface->SortedVariables = sortedTable;
        EXPECT_EQ(good->Value, c.goodValue);
        EXPECT_EQ(bad->Value, c.badValue);
    }
}

TEST_F(HandlerTest, OneVariableIsRecompiledOrDroppedThroughItsEvent) {
    Variable* v = sim::AddExpressionVariable(host, "v", "nosuchname");
    Event event;
    event.subject[4] = v;
    // Code 0x80 compiles the one variable in the event and 0x4 drops its compiled state. The
    // variable goes from an error to a tree and back to an error, so a stored error is seen both
    // to go and to return.
    host.Dispatch(14, 0x80, event.event);
    EXPECT_NE(v->ErrorText, nullptr);

    // The tree and the stored error go; the text stays.
    sim::SetVariableExpression(v, "4*2");
    host.Dispatch(14, 0x80, event.event);
    EXPECT_EQ(v->ErrorText, nullptr);
    ASSERT_NE(v->Root, nullptr);
    sim::SetVariableExpression(v, "nosuchname");
    host.Dispatch(14, 0x80, event.event);
    ASSERT_NE(v->ErrorText, nullptr);
    host.Dispatch(14, 0x4, event.event);
    EXPECT_EQ(v->Root, nullptr);
    EXPECT_EQ(v->ErrorText, nullptr);
    EXPECT_STREQ(v->Expression, "nosuchname");

    // Without the event, or with a broken chain, nothing is touched.
    sim::SetVariableExpression(v, "4*2");
    Event noDetail(false);
    noDetail.subject[4] = v;
    for (void* context : {static_cast<void*>(nullptr), static_cast<void*>(noDetail.event)}) {
        host.Dispatch(14, 0x80, context);
        host.Dispatch(14, 0x4, context);
        // Root is null from the drop above, and the text would now compile, so a stray compile
        // would show as a tree.
        EXPECT_EQ(v->Root, nullptr);
    }
}

TEST_F(HandlerTest, TheElevenFileCommandsWithKeysModifiersAndCallbacks) {
    const struct {
        const char* name;
        int64_t (*callback)();
        int32_t key, modifier;
    } table[] = {
        {"Load", CorvaneLoad, 'O', 16},
        {"Load as Sibling", CorvaneLoadSibling, 0, 0},
        {"Load as Child", CorvaneLoadChild, 0, 0},
        {"Clear Scene", CorvaneClearScene, 'N', 16},
        {"Save Scene", CorvaneSaveScene, 'S', 16},
        {"Save Scene As", CorvaneSaveSceneAs, 0, 0},
        {"Save Scene Incrementally", SaveSceneIncrementally, 'S', 8},
        {"Save Project File", CorvaneSaveProject, 'P', 16},
        {"Save Project File As", CorvaneSaveProjectAs, 0, 0},
        {"Save Project File Incrementally", SaveProjectFileIncrementally, 'P', 8},
        {"Save Motion", CorvaneSaveMotion, 0, 0},
    };
    static_assert(std::size(table) == FILE_COMMAND_COUNT);
    std::vector<std::string> expected, created;
    // A row becomes the text the host logs: Load gives "qyCommandInternalCreate Load File 79 16",
    // as 'O' is 79.
    for (const auto& c : table)
        expected.push_back("qyCommandInternalCreate " + std::string(c.name) + " File " + std::to_string(c.key) + " " +
                           std::to_string(c.modifier));
    for (const std::string& call : host.calls)
        if (call.rfind("qyCommandInternalCreate ", 0) == 0) created.push_back(call);
    EXPECT_EQ(created, expected);  // in the table's order
    for (int i = 0; i < FILE_COMMAND_COUNT; ++i) {
        SCOPED_TRACE(table[i].name);
        // Asserted first, because operator[] on a map would add an empty command under a name that
        // is not there.
        ASSERT_EQ(host.commands.count(table[i].name), 1u);
        EXPECT_EQ(host.commands[table[i].name].callback, table[i].callback);
        EXPECT_EQ(FileCommandHandles[i], &host.commands[table[i].name]);
    }
}

TEST_F(HandlerTest, RenamesRewriteTheExpressionTexts) {
    Variable* renamed = sim::AddExpressionVariable(host, "speed", "1");
    // The text uses both names, so each rename below has to change its own and leave the other
    // alone.
    Variable* user = sim::AddExpressionVariable(host, "user", "speed*2 + [OldCube:xpos]");
    // An expression variable's new name arrives in the event's subject.
    Event variableEvent;
    variableEvent.subject[4] = renamed;
    variableEvent.subject[14] = const_cast<char*>("rate");
    host.Dispatch(14, 0x10, variableEvent.event);
    EXPECT_STREQ(user->Expression, "rate*2 + [OldCube:xpos]");
    // An object's old name arrives in the subject, its new one is the item's.
    Event objectEvent;
    objectEvent.subject[4] = const_cast<char*>("OldCube");
    // The new name is read from object.Name, "Cube", so [OldCube:xpos] becomes [Cube:xpos], while
    // rate from the first rename stays.
    host.Dispatch(11, 0x10, objectEvent.event, &object);
    EXPECT_STREQ(user->Expression, "rate*2 + [Cube:xpos]");
}

TEST_F(HandlerTest, SettingsAreCollectedIntoAndAppliedFromAModuleDataRecord) {
    auto* record = static_cast<DataFormat*>(host.Alloc(1, sizeof(DataFormat)));
    record->Tag = TAG_DATA_FORMAT;
    EXPECT_EQ(host.Dispatch(31, 0x1000, nullptr), 0);  // no record: nothing to fill
    // 2 is the value to find again: it is collected into the record here and the global is then
    // zeroed, so it can come back only from the record.
    fglob->LinkedMotionMover = 2;
    EXPECT_EQ(host.Dispatch(31, 0x1000, record), 0);
    ASSERT_NE(record->Lists, nullptr);

    // Only a module-data record with a list is applied.
    fglob->LinkedMotionMover = 0;
    DataFormat empty{};
    empty.Tag = TAG_DATA_FORMAT;
    // A shallow copy that shares the Lists of record and differs only in its tag, so its refusal
    // can rest on nothing else. It owns nothing and is not freed.
    DataFormat notModuleData = *record;
    notModuleData.Tag = TAG_OBJECT_RECORD;
    for (void* context : {static_cast<void*>(nullptr), static_cast<void*>(&empty),
                          static_cast<void*>(&notModuleData)}) {
        EXPECT_EQ(host.Dispatch(31, 0x800, context), 0);
        EXPECT_EQ(fglob->LinkedMotionMover, 0u);
    }
    EXPECT_EQ(host.Dispatch(31, 0x800, record), 0);
    EXPECT_EQ(fglob->LinkedMotionMover, 2u);
    // The record is freed after the last use of notModuleData, which points to the same lists.
    FormatFree(&record, 0);
}
