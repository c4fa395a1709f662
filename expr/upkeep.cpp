/*
 * Keeps variable names, expression texts and object links consistent when variables are renamed or
 * merged and when loaded links have to be connected. AdjustVariableNames runs the whole rename: it
 * records the old names, picks free ones, applies them to the variables and then rewrites the
 * expressions that mention them. The rename table is tied to the variables only by their position
 * in the WalkVariables order, so the tree must keep its shape from CreateRenameTable to
 * ApplyRenameTable. Separately, AdjustExpressions walks the object tree and turns the table
 * indices stored in links into pointers.
 */
#include "expr/upkeep.h"
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "expr/entry.h"
#include "host/expression_link.h"
#include "host/host_interface.h"
#include "host/object_record.h"
#include "host/variable.h"
#include "mode/host.h"
#include "mode/host_names.h"
#include "mode/info_history.h"
#include "objects/objects.h"

namespace {

// Depth-first, a variable before its children.
template <class F>
void WalkVariables(Variable* first, F&& visit) {
    // Siblings are handled by the loop and only child levels recurse. Next and FirstChild are read
    // after the visit, so a visitor may change v's name or text but must not free v.
    for (Variable* v = first; v; v = v->Next) {
        visit(v);
        WalkVariables(v->FirstChild, visit);
    }
}

// A text that would take a name it cannot hold stays as it was; compiled
// again, it reports the old name's failed look-up as usual.
void ReportUnwritableRename(Variable* v, std::string_view name) {
    std::string line = "Expression of '" + std::string(v->Name ? v->Name : "") + "' not renamed: '" +
                       std::string(name) + "' cannot be written in an expression";
    if (gHost) InfoHistoryAddLine(gHost->InfoHistoryList, line.c_str(), 0, 0);
    CompileExpression(v);
}

void RewriteExpressions(Variable* first, int32_t count, RenameEntry** table, bool bracketNames) {
    std::string rewritten;
    WalkVariables(first, [&](Variable* v) {
        if (!v->Expression) return;
        std::string_view unwritable;
        if (!RewriteNames(v->Expression, bracketNames, reinterpret_cast<RenameTable>(table), count, rewritten,
                          &unwritable)) {
            // A default string_view has a null data pointer, so this asks whether RewriteNames
            // named a culprit. Without one the text simply stays as it is.
            if (unwritable.data()) ReportUnwritableRename(v, unwritable);
            return;
        }
        char* copy = HostStrDup(rewritten.c_str());
        if (!copy) {
            ReportOutOfMemory();  // the text stays as it was
            return;
        }
        // The old text is freed only once its replacement exists. The new text is not compiled
        // here.
        HostFreeBlock(v->Expression);
        v->Expression = copy;
    });
}

// A null name compares like an empty one. The order is by byte value, so "Zeta" comes before
// "alpha".
int CompareBytes(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

}  // namespace

void CompileVariableValue(Variable* variable, int32_t mode) {
    CompileExpression(variable);
    if (mode & COMPILE_MODE_COMPUTE) ComputeExpression(variable);
}

void CompileVariableTree(Variable* first, int32_t mode) {
    int32_t which = mode & 3;
    if (which != COMPILE_MODE_ALL && which != COMPILE_MODE_FAILED) return;
    for (Variable* v = first; v; v = v->Next) {
        // ErrorText is tested before compiling, and children are visited whether or not their
        // parent was selected.
        if (which == COMPILE_MODE_ALL || v->ErrorText) CompileVariableValue(v, mode);
        CompileVariableTree(v->FirstChild, mode);
    }
}

void SendModifyEquationMessage(Variable* variable, void* event) {
    auto* e = static_cast<HostEvent*>(event);
    auto* detail = e ? static_cast<HostEvent*>(e->Word[3]) : nullptr;
    auto* subject = detail ? static_cast<HostEvent*>(detail->Word[6]) : nullptr;
    // The variable is handed over inside the event itself. If one of the nested pointers is
    // missing this step is skipped, but the notification still goes out.
    if (subject) subject->Word[4] = variable;
    if (NotifyModes) NotifyModes(event, nullptr, 14, 128);
}

void SendModifyEquationMessageAll(Variable* first, void* event) {
    // One event serves all the variables, so each message overwrites the variable set by the one
    // before.
    WalkVariables(first, [&](Variable* v) { SendModifyEquationMessage(v, event); });
}

void AdjustItemExpressions(HierarchyListEntry* table1, int32_t count1, HierarchyListEntry* table2, int32_t count2,
                           HierarchyListEntry* table3, int32_t count3, ObjectRecord* item) {
    if (!item) return;
    HierarchyListEntry* tables[3] = {table1, table2, table3};
    int32_t counts[3] = {count1, count2, count3};
    for (ExpressionLink* link = GetItemExpressionData(item).Links; link; link = link->Next) {
        // The flag also protects the data: after the first pass Target holds a pointer instead of
        // an index, and Slot may point into a target's slot array, which a second pass would take
        // for a loaded block and free.
        if (link->Kind & EXPRESSION_LINK_RESOLVED) continue;  // each link is resolved once
        link->Kind |= EXPRESSION_LINK_RESOLVED;
        // Until it is resolved, Target carries a number. With which = 1 and count2 = 5, index 4
        // gives table2[4].Object, while index 5 gives a null target.
        uint64_t index = reinterpret_cast<uint64_t>(link->Target);
        uint32_t which = link->Kind & EXPRESSION_LINK_TABLE_MASK;
        ObjectRecord* target = nullptr;
        // Indices and kinds come from a loaded file: anything unknown names no target.
        if (index != EXPRESSION_LINK_NO_TARGET && which < 3 && tables[which] && counts[which] > 0 &&
            index < static_cast<uint64_t>(counts[which]))
            target = tables[which][index].Object;
        link->Target = target;
        auto* loaded = static_cast<LoadedSlotDescription*>(link->Slot);
        if (!loaded) continue;
        // Cleared first so that a link without a matching slot does not keep a pointer to the
        // block freed below.
        link->Slot = nullptr;
        ItemExpressionData data = target ? GetItemExpressionData(target) : ItemExpressionData{};
        uint32_t k = loaded->Words[4];
        if (target && data.Slots && k < data.SlotCount) {
            ExpressionSlot& slot = data.Slots[k];
            slot.Number = k;
            slot.Values[0] = loaded->Words[10];
            slot.Values[1] = loaded->Words[11];
            slot.Motion = &target->Motion;
            // Owner is the item that holds the link, not the target, and it is set only when a
            // slot was found.
            link->Owner = item;
            link->Slot = &slot;
        }
        HostFreeBlock(loaded);
    }
}

void AdjustExpressions(HierarchyListEntry* table1, int32_t count1, HierarchyListEntry* table2, int32_t count2,
                       ObjectRecord* first, void*, HierarchyListEntry* table3, int32_t count3) {
    for (ObjectRecord* item = first; item; item = item->Next) {
        AdjustItemExpressions(table1, count1, table2, count2, table3, count3, item);
        AdjustExpressions(table1, count1, table2, count2, item->FirstChild, nullptr, table3, count3);
    }
}

int64_t ReplaceObjectVariableNames(Variable* first, int32_t count, RenameEntry** pairs, int32_t) {
    // Returns 1 even if single expressions could not be rewritten; those are handled one by one in
    // RewriteExpressions.
    RewriteExpressions(first, count, pairs, true);
    return 1;
}

int64_t ReplaceVariableNames(Variable* first, int32_t count, RenameEntry** entries) {
    RewriteExpressions(first, count, entries, false);
    return 1;
}

int32_t CreateRenameTable(Variable* first, int32_t count, RenameEntry** table) {
    if (!table) return 0;
    // An earlier table is freed using the new count, so it must have been created with that same
    // count.
    if (*table) FreeRenameTable(count, table);
    if (count <= 0) return 1;
    // Later steps take a null NewName to mean no rename, and nothing in this function sets that
    // field, so the block is relied on to arrive zeroed.
    auto* entries = static_cast<RenameEntry*>(HostAllocBlock(static_cast<uint64_t>(count), sizeof(RenameEntry)));
    if (!entries) {
        ReportOutOfMemory();
        return 0;
    }
    *table = entries;
    int32_t i = 0;
    bool ok = true;
    WalkVariables(first, [&](Variable* v) {
        if (i >= count || !ok) return;
        entries[i].Position = static_cast<uint32_t>(i);
        // A variable without a name still uses up its entry, which keeps the positions in step
        // with the walk.
        if (v->Name && !(entries[i].OldName = HostStrDup(v->Name))) ok = false;
        ++i;
    });
    if (!ok) {
        ReportOutOfMemory();
        FreeRenameTable(count, table);
        return 0;
    }
    return 1;
}

void FreeRenameTable(int32_t count, RenameEntry** table) {
    if (!table || !*table) return;
    for (int32_t i = 0; i < count; ++i) {
        HostFreeBlock((*table)[i].OldName);
        HostFreeBlock((*table)[i].NewName);
    }
    HostFreeBlock(*table);
    *table = nullptr;
}

void ApplyRenameTable(Variable* first, RenameEntry* table, int32_t count) {
    if (!table) return;
    int32_t i = 0;
    WalkVariables(first, [&](Variable* v) {
        if (i >= count) return;
        // The index advances before the NewName test so that skipped entries keep the table
        // aligned. The table must therefore still be in walk order, not sorted.
        const RenameEntry& e = table[i++];
        if (!e.NewName) return;
        // The variable gets its own copy because FreeRenameTable frees the strings in the table.
        char* copy = HostStrDup(e.NewName);
        if (!copy) {
            ReportOutOfMemory();
            return;
        }
        HostFreeBlock(v->Name);
        v->Name = copy;
    });
}

void SortRenameEntries(RenameEntry** entries, int32_t count) {
    if (!entries || count <= 1) return;
    // Sorts pointers by new name and leaves the entries in place. AdjustVariableNames needs
    // old-name order and sorts its own list.
    std::sort(entries, entries + count,
              [](const RenameEntry* a, const RenameEntry* b) { return CompareBytes(a->NewName, b->NewName) < 0; });
}

int32_t ResolveVariableNameClashes(Variable* existing, Variable* merged, int32_t count, RenameEntry* table,
                                   int32_t listCount, NameListEntry** masterList) {
    if (!table || count <= 0) return 1;
    std::vector<std::string> existingNames;
    WalkVariables(existing, [&](Variable* v) {
        if (v->Name) existingNames.emplace_back(v->Name);
    });
    // Sorted because taken looks names up with binary_search.
    std::sort(existingNames.begin(), existingNames.end());
    std::set<std::string> given;  // names already handed to merged variables
    auto inMaster = [&](const std::string& name) {
        NameListEntry* found = nullptr;
        return masterList && listCount > 0 && NameListSearch(name.c_str(), masterList, listCount, &found) == 1;
    };
    auto taken = [&](const std::string& name) {
        return inMaster(name) || std::binary_search(existingNames.begin(), existingNames.end(), name) ||
               given.count(name) != 0;
    };
    int32_t i = 0;
    bool ok = true;
    WalkVariables(merged, [&](Variable* v) {
        if (i >= count || !ok) return;
        RenameEntry& e = table[i++];
        if (!v->Name) return;
        std::string candidate = v->Name;
        while (taken(candidate) && candidate.size() <= kRenameMaxName) candidate = IncrementNameNumber(candidate);
        // Leaving NewName null marks the variable as not renamed, and both ApplyRenameTable and
        // the list built in AdjustVariableNames skip it.
        if (candidate.size() > kRenameMaxName || candidate == v->Name) return;  // too long: the name stays
        if (!(e.NewName = HostStrDup(candidate.c_str()))) {
            ok = false;
            return;
        }
        given.insert(candidate);
    });
    if (!ok) ReportOutOfMemory();
    return ok ? 1 : 0;
}

int64_t AdjustVariableNames(Variable* existing, Variable* merged, int32_t count, int32_t listCount,
                            NameListEntry** masterList) {
    RenameEntry* table = nullptr;
    if (count <= 0) return 1;
    if (!CreateRenameTable(merged, count, &table)) return 0;
    if (!ResolveVariableNameClashes(existing, merged, count, table, listCount, masterList)) {
        FreeRenameTable(count, &table);
        return 0;
    }
    ApplyRenameTable(merged, table, count);
    std::vector<RenameEntry*> renamed;
    for (int32_t i = 0; i < count; ++i)
        if (table[i].NewName && table[i].OldName) renamed.push_back(&table[i]);
    if (!renamed.empty()) {
        // The list holds pointers into table, so sorting it leaves the walk order intact: old
        // names b, a stay in that order in the table while the list reads a, b. The table can be
        // freed only after the rewrite below.
        std::stable_sort(renamed.begin(), renamed.end(), [](const RenameEntry* a, const RenameEntry* b) {
            return CompareBytes(a->OldName, b->OldName) < 0;
        });
        ReplaceVariableNames(merged, static_cast<int32_t>(renamed.size()), renamed.data());
    }
    FreeRenameTable(count, &table);
    return 1;
}
