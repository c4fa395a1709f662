// Name-sorted variable lists and the flattening of variable hierarchies.
#pragma once
#include <cstdint>
#include "host/variable.h"

// Builds *list from the chain at first and its descendants (an old list is
// freed first). 1 made; 0 none (empty chain or out of memory).
int64_t CreateVariableList(VariableList** list, Variable* first);
// Frees Items and the record, clears the pointer.
void FreeVariableList(VariableList** list);
void SortVariableList(Variable** items, int32_t count);
// Flattens a chain (root variables with their descendants, depth first,
// children before else branches) into *out (count + 1 entries, the last
// zero). Returns the number written.
int64_t GetHierarchyListVar(Variable* first, VariableHierarchyEntry** out);
void FreeHierarchyListVar(VariableHierarchyEntry** entries);
void CountVariableHierarchy(Variable* first, uint32_t* count);
void CountVariableTree(Variable* variable, uint32_t* count);
void FlattenVariableTree(Variable* variable, VariableHierarchyEntry* entries, uint32_t* position);
int CompareVariableEntry(const VariableHierarchyEntry* a, const VariableHierarchyEntry* b);
void SortVariableEntries(VariableHierarchyEntry* entries, uint32_t count);

// Name comparators (unsigned bytes; a missing name sorts as empty).
int CompareVariableListNames(const Variable* a, const Variable* b);
int CompareVariableArrayNames(const Variable* a, const Variable* b);
// Binary search of a sorted list; the record found, or NULL.
Variable* SearchVariableList(const VariableList* list, const char* name);
// The same over an array of pointers: 1 and the found variable's Index.
int FindVariableIndex(const char* name, Variable* const* items, uint32_t* index, int32_t count);
// The same over an array of records (script globals or locals).
int FindScriptGlobal(const char* name, const Variable* records, uint32_t* index, int32_t count);

// Names of the expression engine that share the items' name space. Each
// hands every name with its record to `add`, in list order, and stops with
// 0 when `add` gives 0; 1 when every name was handed over.
using NameVisitor = int32_t (*)(void* context, const char* name, void* source);
// The global expression variables (the host's SortedVariables).
int32_t ListGlobalVariableNames(NameVisitor add, void* context);
