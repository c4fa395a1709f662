// The search for the files and objects a scene names: FileScan and its
// automatic scan, the alternate files, ObjectSearch and its twin scan, and
// the path functions that go with them (full paths, paths to store, the
// current directory).
//
// Every candidate is an absolute path: a directory (taken relative to the
// project directory when it is relative; a relative project directory
// counts from the content directory) joined by '/' with the stored path,
// whose '\' are read as '/'; an absolute stored path stands alone. Buffers
// are 1,024 bytes; a candidate that does not fit is not tried.
#pragma once
#include <cstdint>
#include "host/object_record.h"
#include "host/scene_load_counts.h"

// ---- path functions ----
// out (1,024 bytes) = the full path of name, relative to the project
// directory; worked out from the text, the current directory untouched.
// 1; 0 with out empty for a NULL name or a path that does not fit.
int32_t GetAbsolutePath(char* out, const char* name);
// The path to store for a file: relative to the project directory when it
// lies below it (byte by byte), else unchanged; absolute with
// UseAbsolutePaths. Without flag 1 in batch work the project directory is
// first set to the content directory. out empty when it does not fit.
void StripContent(char* out, const char* path, uint32_t flags);
// path relative to base when it lies below it, else unchanged.
void StripPath(char* out, const char* path, const char* base);
// Makes the directory the process's current directory; NULL or empty: nothing.
void SetCurDir(const char* directory);
// out = path without its first component (the first '/', '\' or ':' ends
// it, one separator after it goes too): 1; 0 for an empty path or one
// without separators. out may be path.
int32_t StripLeadingPathComponent(const char* path, char* out);

// ---- the referenced-file search ----
// 1 with the file's absolute path in out; 0 when it was not found (out
// emptied when the alternate-file question gave nothing). A NULL flag
// reads as a later miss.
int32_t FileScan(char* out, int32_t* firstMiss, const char* scenePath, const char* stored, int64_t unused);
// Asks for an alternate file: non-zero with its absolute path in out; the
// chosen file's directory appended to dirs (at most 1,024 held).
int32_t LoadAlternateFile(char* out, const char* stored, int64_t unused, char** dirs, int32_t* count);
// 1 with the absolute path in out when the file lies under one of the
// alternate directories; 0 (out empty) otherwise.
int32_t SearchTempPaths(char* out, const char* stored);

// ---- the missing-object search ----
// 1 when the object was found (or the search does not apply) or made a Null
// placeholder; 0 when the user chose to abort the scene load.
int32_t ObjectSearch(ObjectRecord** object, int32_t* firstMiss, const char* scenePath, const char* stored,
                     SceneLoadCounts* counts, int64_t unused, int32_t layer);
// The file index of a layer number: 0 below 1, else the host's answer.
int32_t LayerFileIndex(const char* path, int32_t layer);

// ---- life cycle ----
// Start-up: both miss counters 0. Shutdown: the host's layer look-up is
// bound again after a restart.
void ResetSearchCounters();
void ForgetLayerIndexLookup();
