// Start-up (code 1 on slot 30, codes 2 and 4 on slot 31), the mode's
// message handlers and the shutdown callback.
#include <cstdio>
#include <cstring>
#include "expr/pending.h"
#include "expr/types.h"
#include "files/pending.h"
#include "files/search.h"
#include "files/servers.h"
#include "host/data_format.h"
#include "host/fileio_server.h"
#include "host/object_record.h"
#include "host/variable.h"
#include "mode/host.h"
#include "mode/host_binding.h"
#include "mode/host_calls.h"
#include "mode/host_names.h"
#include "mode/info_history.h"
#include "mode/mode_globals.h"
#include "mode/stream_bridge.h"
#include "mode/published_names.h"
#include "mode/shell.h"
#include "script/manager.h"
#include "ui/popup_entry.h"
#include "ui/export_list.h"
#include "ui/dialogs.h"
#include "ui/file_menu.h"
#include "ui/panel.h"
#include "ui/settings_helpers.h"

// Runs parallel to kFileCommands: handle i belongs to command i. Entries stay NULL until mode
// message 2 and are cleared again at shutdown.
void* FileCommandHandles[FILE_COMMAND_COUNT];
void* WriteMotionExport = nullptr;

namespace {

// Code 1 runs once: a second one would load the servers again and lose the
// first tables.
bool gStartedUp = false;

// One file command as passed to qyCommandInternalCreate. Key and Modifier together must tell
// commands apart: 'S' with 16 saves the scene, 'S' with 8 saves it incrementally. A pair of zeros
// means no key is given.
struct FileCommand {
    const char* Name;
    int64_t (*Callback)();
    int32_t Key;
    int32_t Modifier;
};

// The array size is fixed by FILE_COMMAND_COUNT; an entry left out would be zero-filled and still
// be created as a command with a null name.
constexpr FileCommand kFileCommands[FILE_COMMAND_COUNT] = {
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

// The event record of object and expression events, read by 64-bit word:
// word 3 the detail record, whose word 6 is the subject.
void* Word(void* record, int index) { return record ? static_cast<void**>(record)[index] : nullptr; }
// Follows event word 3, then word 6 of that record. Word passes NULL through, so a missing link
// gives NULL instead of a bad read, and callers may chain a further Word onto the result.
void* EventSubject(void* event) { return Word(Word(event, 3), 6); }
constexpr int SUBJECT_OLD_NAME = 4;   // object renames
constexpr int SUBJECT_VARIABLE = 4;   // expression events
constexpr int SUBJECT_NEW_NAME = 14;  // expression renames

// Shared by the mode and object messages for a changed current item. It does nothing if there is
// no item, no name or no rename control. The length passed includes the ending zero.
void ShowCurrentItemName() {
    if (!gHost || !gHost->CurrentItem || !gHost->CurrentItem->Data) return;
    void* field = PanelControl(PANEL_RENAME);
    const char* name = gHost->CurrentItem->Data->Name;
    if (!field || !name) return;
    ControlSetText(field, name, static_cast<int64_t>(std::strlen(name)) + 1);
}

// Looks the pointer up afresh on each call, and leaves it NULL without a host or a lookup
// function, so users must test it.
void RebindContentHandle() {
    dr = gHost && gHost->HostGetSymbol ? reinterpret_cast<decltype(dr)>(gHost->HostGetSymbol("dr")) : nullptr;
}

void RecompileAll(int32_t mode) { CompileVariableTree(gHost ? gHost->VariableRoot : nullptr, mode); }

// Expects fglob to be set; ModeStartup checks that before it calls StartUp. Only settings are
// written here: the paths and popup tables are left alone.
void SetDefaults() {
    ModeGlobals& g = *fglob;
    g.UseAbsolutePaths = 0;
    g.ConvertAbsPath = 0;
    g.NameFilterLWS = 1;
    g.NameFilterQYS = 0;
    g.LinkedMotionMover = 3;
    g.LinkedMotionQuery = 1;
    g.MessageSave = 0;
    g.UseLWContentDirectory = 0;
    g.AutoProjectScan = 0;
    g.AbsolutePathsNotify = 1;
    g.ExactMatch = 0;
    g.Additive = 0;
    g.ItemNameFilter = 1;
    g.BaseName = 1;
    g.LinkedLWSceneSaveType = 0;
    g.InterfaceConfigLoaded = 0;
    g.Reserved4 = 0;
    g.DisplayScenePanel = 1;
    g.ClearSceneActive = 0;
    g.ScriptDebugDump = 0;
    g.ProjectQuery = 1;
    g.ProjectImageSave = 1;
    g.ProjDirObjFormat = 0;
    g.AlternateDirCount = 0;
    // An existing array is reused. If the allocation fails the defaults stand and AlternateDirs
    // stays NULL, so users must test it.
    if (!g.AlternateDirs) {
        g.AlternateDirs = static_cast<char**>(HostAllocBlock(ALTERNATE_DIR_SLOTS, sizeof(char*)));
        if (!g.AlternateDirs) ReportOutOfMemory();
    }
    // These are pointers to host variables and stay NULL if the name was not bound.
    if (iInterface_Configuration) *iInterface_Configuration = 0;
    if (iLoad_History) *iLoad_History = 1;
}

// Runs once per start, from ModeStartup, with fglob and gHost set. The file server table has to
// exist before the servers are loaded into it, and the filters and import formats are built from
// the loaded table. Failures do not stop the sequence; later steps run with what there is.
void StartUp() {
    BuildHostFunctionTable();
    ResetSearchCounters();
    ResetRecentFileTable();
    // All 25 slots get the placeholder text, while the count of 0 says that none is in use.
    for (auto& path : fglob->SearchPaths) std::snprintf(path, sizeof path, "%s", "(none)");
    fglob->SearchPathCount = 0;
    fglob->SearchPathScroll = 0;
    // A history already held by the host is kept, with its lines.
    if (!gHost->InfoHistoryList) {
        gHost->InfoHistoryList = static_cast<InfoHistory*>(HostAllocBlock(1, sizeof(InfoHistory)));
        if (!gHost->InfoHistoryList) ReportOutOfMemory();
    }
    CreateNamedConstants();
    InitArgTypeTables();
    FilePanelControls = nullptr;
    SetDefaults();
    ReadContentDirectory();
    AllocateFileServerTable();
    PublishModeGlobals();
    BindStreamLibrary();
    // Without a table the servers, filters and object formats are skipped, and the remaining steps
    // still run.
    if (gFileServerTable) {
        LoadFileImportServers(gHost, gFileServerTable);
        LoadFileExportServers(gHost, gFileServerTable);
        BuildFileFilters(gFileServerTable);
        BuildObjectImportFormats(gFileServerTable, &fglob->ObjectImportFormats, &fglob->ObjectImportFormatCount);
    }
    // Looked up after the export servers are loaded, because the pointer leads into one of their
    // libraries.
    WriteMotionExport = GetExportGlobal("WriteMotion");
    CreateModeEvalStacks();
    BuildImageExportList();
}

// Host and platform names are bound again here, in addition to the pass in InitMode, and the scene
// operations for the first time. If qyCommandInternalCreate is still NULL after that, no command
// is made and the handles stay NULL.
void BindSceneOperationsAndCreateCommands() {
    BindHostFunctions();
    BindPlatformFunctions();
    BindNameTable(kSceneOpNames, false);
    if (!qyCommandInternalCreate) return;
    for (int i = 0; i < FILE_COMMAND_COUNT; ++i) {
        const FileCommand& c = kFileCommands[i];
        FileCommandHandles[i] = qyCommandInternalCreate(c.Name, "File", 0, c.Callback, c.Key, c.Modifier);
    }
}

// The names are bound before the menu is built.
void BindMenusAndBuildMenu() {
    BindGuiFunctions();
    BindNameTable(kMenuNames, false);
    BuildFileMenu();
}

// A one-entry rename list of host copies {old, new} for the expression
// rename; out of memory shows the error box and changes nothing.
void RenameExpressionVariable(Variable* variable, const char* newName) {
    if (!variable || !variable->Name || !newName) return;
    // Whole rename records, so the rename code may read every field.
    RenameEntry** list = static_cast<RenameEntry**>(HostAllocBlock(1, sizeof(RenameEntry*)));
    RenameEntry* entry = static_cast<RenameEntry*>(HostAllocBlock(1, sizeof(RenameEntry)));
    // The pair holds copies, so it does not depend on the variable's own Name while the tree under
    // VariableRoot is being rewritten.
    char* oldCopy = HostStrDup(variable->Name);
    char* newCopy = HostStrDup(newName);
    if (list && entry && oldCopy && newCopy) {
        entry->OldName = oldCopy;
        entry->NewName = newCopy;
        list[0] = entry;
        ReplaceVariableNames(gHost->VariableRoot, 1, list);
        // The interface is refreshed only after a rename that was carried out, and only if the
        // host function is bound.
        if (UpdateQYInterface) {
            UpdateQYInterface(0x80000);
            UpdateQYInterface(0x20000);
        }
    } else {
        ReportOutOfMemory();
    }
    // Success and failure both end here: the list, the entry and both texts live only for this
    // call.
    HostFreeBlock(oldCopy);
    HostFreeBlock(newCopy);
    HostFreeBlock(entry);
    HostFreeBlock(list);
}

// The event carries the old name and the item the new one. Without an event there is no old name
// to search for, so every expression is recompiled instead. A missing name on either side changes
// nothing.
void RenameObjectInExpressions(void* event, void* item) {
    if (!event) {
        RecompileAll(COMPILE_ALL);
        return;
    }
    // The old name sits in word 4 of the subject, reached through event words 3 and 6.
    void* subject = EventSubject(event);
    const char* oldName = static_cast<const char*>(Word(subject, SUBJECT_OLD_NAME));
    const ObjectRecord* object = static_cast<const ObjectRecord*>(item);
    if (!oldName || !object || !object->Name) return;
    char* oldCopy = HostStrDup(oldName);
    char* newCopy = HostStrDup(object->Name);
    if (oldCopy && newCopy) {
        // Unlike the expression rename, the entry and the one-element list live on the stack, so
        // only the two texts need freeing. The braces zero the fields not set here.
        RenameEntry pair{};
        pair.OldName = oldCopy;
        pair.NewName = newCopy;
        RenameEntry* list[1] = {&pair};
        ReplaceObjectVariableNames(gHost->VariableRoot, 1, list, 0);
    } else {
        ReportOutOfMemory();
    }
    HostFreeBlock(oldCopy);
    HostFreeBlock(newCopy);
}

}  // namespace

// Clears the scene path as well; LoadContentDirectory alone leaves ScenePath as it is.
void ReadContentDirectory() {
    if (!gHost) return;
    gHost->ScenePath[0] = 0;
    LoadContentDirectory();
}

// ProjectDirectory is emptied first, so a missing lookup or a NULL answer cannot leave the earlier
// directory in place. The current directory is then set from the field, which snprintf cuts to fit
// if the answer is too long.
void LoadContentDirectory() {
    if (!gHost) return;
    RebindContentHandle();
    gHost->ProjectDirectory[0] = 0;
    if (dr) {
        const char* content = dr("Content");
        std::snprintf(gHost->ProjectDirectory, sizeof gHost->ProjectDirectory, "%s", content ? content : "");
    }
    SetCurDir(gHost->ProjectDirectory);
}

// Answers 0 whether or not it did anything. The flag is set before StartUp runs, so a start-up
// message arriving during it is ignored.
int64_t ModeStartup(void*, void*, uint64_t code) {
    if (code == MODE_STARTUP && fglob && gHost && !gStartedUp) {
        gStartedUp = true;
        StartUp();
    }
    return 0;
}

// Handles the mode messages after InitMode. Unknown codes are ignored and the answer is 0 in each
// case; a failed settings collection is reported through gSettingsCollectFailed, not through the
// result.
int64_t ModeMessageHandler(void* context, void* item, uint64_t code) {
    if (!fglob || !gHost) return 0;
    switch (code) {
        case MODE_BIND_SCENE_OPERATIONS: BindSceneOperationsAndCreateCommands(); break;
        case MODE_BIND_MENUS: BindMenusAndBuildMenu(); break;
        case MODE_APPLY_SETTINGS: {
            // Only a module-data record with at least one list carries settings.
            DataFormat* record = static_cast<DataFormat*>(context);
            if (record && record->Tag == TAG_DATA_FORMAT && record->Lists) ApplyModeSettings(record);
            break;
        }
        case MODE_COLLECT_SETTINGS:
            // The answer means "nothing to save"; a failure is recorded apart.
            if (context && !CollectModeSettings(static_cast<DataFormat*>(context))) gSettingsCollectFailed = true;
            break;
        case MODE_CURRENT_ITEM_CHANGED: ShowCurrentItemName(); break;
        case MODE_RECOMPILE_ALL: RecompileAll(COMPILE_ALL); break;
        default: break;
    }
    (void)item;
    return 0;
}

int64_t ExpressionMessageHandler(void* context, void*, uint64_t code) {
    if (!fglob || !gHost) return 0;
    // Event words 3 and 6, then word 4 of the subject. The result is NULL for an event without a
    // variable, which the recompile codes do not need and the other codes test for.
    Variable* variable = static_cast<Variable*>(Word(EventSubject(context), SUBJECT_VARIABLE));
    switch (code) {
        case EXPRESSION_RECOMPILE_ALL:
        case EXPRESSION_RECOMPILE_ALL2: RecompileAll(COMPILE_ALL); break;
        case EXPRESSION_DROP_TREE:
            if (variable) {
                // The tree is dropped first, then error 7 is set on the variable, which itself
                // stays in place.
                DestroyExpressionTree(&variable->Root);
                SetExpressionError(variable, nullptr, 7);
            }
            break;
        case EXPRESSION_NAME_CHANGED:
            if (variable)
                RenameExpressionVariable(variable,
                                         static_cast<const char*>(Word(EventSubject(context), SUBJECT_NEW_NAME)));
            break;
        case EXPRESSION_TEXT_CHANGED:
            if (variable) CompileExpression(variable);
            break;
        default: break;
    }
    return 0;
}

// Object events matter only to expressions and the rename field, and are ignored while there is no
// sorted variable list. ReleaseVariables clears that list, so they also stop during shutdown.
// Added and loaded items recompile with COMPILE_FAILED, not COMPILE_ALL.
int64_t ObjectMessageHandler(void* context, void* item, uint64_t code) {
    if (!fglob || !gHost || !gHost->SortedVariables) return 0;
    switch (code) {
        case OBJECT_ITEM_ADDED:
        case OBJECT_RECHECK_FAILED:
        case OBJECT_LOADED: RecompileAll(COMPILE_FAILED); break;
        case OBJECT_NAME_CHANGED: RenameObjectInExpressions(context, item); break;
        case OBJECT_CURRENT_ITEM_CHANGED: ShowCurrentItemName(); break;
        default: break;
    }
    return 0;
}

// The variables are deleted through the host only while its interface is active. The sorted list
// is freed as a container: its Items array and itself, not the variables it points to.
void ReleaseVariables() {
    if (!gHost) return;
    if (iInterface_Active && *iInterface_Active && DeleteAllVariables) DeleteAllVariables(1);
    gHost->VariableRoot = nullptr;
    if (VariableList* list = gHost->SortedVariables) {
        HostFreeBlock(list->Items);
        HostFreeBlock(list);
        gHost->SortedVariables = nullptr;
    }
}

// Entries and labels share an index, so each label is released while its entry can still tell
// whether the label is owned. The walk ends at the first NULL or after 128 slots. Labels of other
// entry types are not freed, only dropped with the array.
void FreeFilePopupEntries() {
    if (!fglob) return;
    PopupEntry** entries = fglob->PopupEntries;
    // The labels array is made first: when the entries array could not be
    // made it is there alone, and holds no copies.
    for (int i = 0; entries && i < POPUP_SLOTS && entries[i]; ++i) {
        // Export-server entries own a copy of their label.
        if (fglob->PopupLabels && entries[i]->Type == POPUP_EXPORT) {
            HostFreeBlock(fglob->PopupLabels[i]);
            fglob->PopupLabels[i] = nullptr;
        }
        HostFreeBlock(entries[i]);
        entries[i] = nullptr;
    }
    HostFreeBlock(fglob->PopupLabels);
    fglob->PopupLabels = nullptr;
    HostFreeBlock(entries);
    fglob->PopupEntries = nullptr;
}

// Undoes InitMode and StartUp. What fglob points to is released before the block itself, and the
// servers are unloaded before their table is freed. Only gHost is required; the steps that need
// fglob are skipped if it is gone. gHost itself stays set.
void ModeShutdown() {
    if (!gHost) return;
    HostFreeBlock(FilePanelControls);
    FilePanelControls = nullptr;
    // Its callbacks live in the mode.
    DestroyMotionPluginWindow();
    ReleaseVariables();
    FreeHostFunctionTable(&gHost->HostFunctionTable);
    if (fglob) {
        FreeFormatList(&fglob->ObjectImportFormats);
        fglob->ObjectImportFormats = nullptr;
        fglob->ObjectImportFormatCount = 0;
        FreePublishedTable(&fglob->PublishedTable, fglob->PublishedCount);
        fglob->PublishedCount = 0;
    }
    // This also clears the host's InfoHistoryList, so no dangling pointer is left there.
    FreeInfoHistory(gHost->InfoHistoryList);
    if (fglob) {
        if (fglob->AlternateDirs) {
            // Bounded by the count and by the array size, so a count above 1024 cannot run past
            // the end.
            for (int i = 0; i < fglob->AlternateDirCount && i < ALTERNATE_DIR_SLOTS; ++i) {
                HostFreeBlock(fglob->AlternateDirs[i]);
                fglob->AlternateDirs[i] = nullptr;
            }
            HostFreeBlock(fglob->AlternateDirs);
            fglob->AlternateDirs = nullptr;
        }
        fglob->AlternateDirCount = 0;
    }
    FreeImageExportList();
    if (gFileServerTable) UnloadFileServers(gHost, gFileServerTable);
    WriteMotionExport = nullptr;  // it pointed into an export library just released
    FreeFilePopupEntries();
    FreeNamedConstants();
    FreeFileServerTable();
    // From here on the message handlers answer 0, because they test fglob first.
    HostFreeBlock(fglob);
    fglob = nullptr;
    // Looked up again so that the directory can be restored from the host's current answer;
    // ProjectDirectory is the fallback when the lookup gives nothing.
    RebindContentHandle();
    if (dr)
        SetCurDir(dr("Content"));
    else
        SetCurDir(gHost->ProjectDirectory);
    // The three freeing operations only: nothing is recompiled once the
    // tables above are gone.
    ScriptsShutdown();
    FreeModeEvalStacks();
    ForgetPivotUpdater();
    ForgetLayerIndexLookup();
    for (auto& handle : FileCommandHandles) handle = nullptr;
    // Lets a later InitMode and start-up message run the whole sequence again.
    gStartedUp = false;
}
