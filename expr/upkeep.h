// Expression upkeep: recompiling the host's variables, the modify-equation
// message, re-pointing the expression links of loaded items, rewriting
// expression texts when items or variables are renamed, and unique names for
// the variables of a merged scene.
#pragma once
#include <cstdint>
#include "expr/rename.h"
#include "host/hierarchy.h"

struct Variable;
struct ObjectRecord;

// One entry of a rename table (host layout: the first two fields are the
// {old, new} pair that the rewriting functions read).
struct RenameEntry {
    char* OldName;   // owned copy
    char* NewName;   // owned copy, or NULL: keeps its name
    void* Reserved;  // left zero
    uint32_t Position;
    uint32_t Pad32;
};
static_assert(sizeof(RenameEntry) == 32);

constexpr int32_t COMPILE_MODE_ALL = 1;
constexpr int32_t COMPILE_MODE_FAILED = 2;
constexpr int32_t COMPILE_MODE_COMPUTE = 4;

void CompileVariableTree(Variable* first, int32_t mode);
void CompileVariableValue(Variable* variable, int32_t mode);
void SendModifyEquationMessageAll(Variable* first, void* event);
void SendModifyEquationMessage(Variable* variable, void* event);

// Tables: arrays of {index, record} entries (HierarchyListEntry layout).
void AdjustExpressions(HierarchyListEntry* table1, int32_t count1, HierarchyListEntry* table2, int32_t count2,
                       ObjectRecord* first, void* ignored, HierarchyListEntry* table3, int32_t count3);
void AdjustItemExpressions(HierarchyListEntry* table1, int32_t count1, HierarchyListEntry* table2, int32_t count2,
                           HierarchyListEntry* table3, int32_t count3, ObjectRecord* item);

int64_t ReplaceObjectVariableNames(Variable* first, int32_t count, RenameEntry** pairs, int32_t flags);
int64_t ReplaceVariableNames(Variable* first, int32_t count, RenameEntry** entries);

int32_t CreateRenameTable(Variable* first, int32_t count, RenameEntry** table);
void FreeRenameTable(int32_t count, RenameEntry** table);
void ApplyRenameTable(Variable* first, RenameEntry* table, int32_t count);
int32_t ResolveVariableNameClashes(Variable* existing, Variable* merged, int32_t count, RenameEntry* table,
                                   int32_t listCount, NameListEntry** masterList);
int64_t AdjustVariableNames(Variable* existing, Variable* merged, int32_t count, int32_t listCount,
                            NameListEntry** masterList);
void SortRenameEntries(RenameEntry** entries, int32_t count);
