// Binding host names by name into the mode's pointers.
#pragma once

struct BoundName {
    const char* Name;
    void** Slot;
};

// NULL-terminated tables built from every folder's host_names.inc.
extern const BoundName kHostNames[];
extern const BoundName kPlatformNames[];
extern const BoundName kGuiNames[];
extern const BoundName kSceneOpNames[];
extern const BoundName kMenuNames[];
extern const BoundName kLazyNames[];

// Looks every name of the table up (HostGetSymbol or HostGetPlatformSymbol)
// and stores the answer, NULL included.
void BindNameTable(const BoundName* table, bool platform);
// Binds one name of kLazyNames at its point of use; returns the pointer.
void* BindLazyName(const char* name);
// Looks one name of kHostNames or kLazyNames up again into its pointer;
// returns the pointer (NULL for a name of neither table).
void* RebindName(const char* name);
