// The script records' arrays (defines, the define index, globals, locals,
// functions) grow one record at a time; their room doubles from 4 records
// so that a long script is not copied once per declaration.
#pragma once
#include <cstddef>
#include <cstdint>

// Makes room for record `count` (0-based) in *array of records of `size`
// bytes and zero-fills it. false when memory ran out (the array unchanged).
bool GrowRecordArray(void** array, int32_t count, size_t size);

template <class T>
bool GrowRecords(T** array, int32_t count) {
    void* block = *array;
    if (!GrowRecordArray(&block, count, sizeof(T))) return false;
    *array = static_cast<T*>(block);
    return true;
}
