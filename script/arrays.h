// Script arrays: reading dimensions and initializer lists of declarations,
// the storage operations of array variables, and the index brackets after
// an array name in expressions.
#pragma once
#include <cstdint>
#include "host/script.h"
#include "host/token.h"
#include "script/types.h"

// Results of the declaration readers: 1 read, else a refusal.
enum ScriptArrayRefusal : int {
    ARRAY_NOTHING = 0,        // no dimension read; an initializer with nothing in it
    ARRAY_READ = 1,
    ARRAY_FOURTH_BRACKET = 2,
    ARRAY_NOT_CONSTANT = 3,   // not a constant number (or of another type)
    ARRAY_NO_OPEN = 4,        // ']' without '['
    ARRAY_NO_CLOSE = 5,
    ARRAY_EMPTY = 6,
    ARRAY_NOT_POSITIVE = 7,
    ARRAY_TOO_MANY = 8,       // more elements than the dimension holds
    ARRAY_MISSING_LIST = 9,   // a missing '{', ',' or '}' between inner lists
    ARRAY_TOO_LARGE = 10,     // a size or a product beyond 32 bits
};

// The message codes the declarations report for a refusal.
uint32_t ScriptDimensionErrorCode(int refusal);
uint32_t ScriptInitializerErrorCode(int refusal);

// From the '[' at tokens[open]; used: tokens from that '[' through the
// last ']' read. Fills out on success.
int ScriptParseArrayDimensions(ScriptArray* out, const ScriptTypeEntry* type, TokenList* tokens, uint32_t open,
                               uint32_t* used);
// From the '{' at tokens[open]: the elements into the array's storage from
// its start. used: tokens through the closing '}'.
int ScriptParseArrayInitializer(ScriptArray* array, const ScriptTypeEntry* type, TokenList* tokens, uint32_t open,
                                uint32_t* used);
// One list of at most `limit` elements from the '{' at tokens[open].
int ScriptParseInitializerLevel(ScriptArray* array, const ScriptTypeEntry* type, TokenList* tokens, uint32_t open,
                                uint32_t* used, uint32_t limit);
// Stores the value at the cursor and moves the cursor on by one element.
int ScriptArrayStoreNextElement(ScriptArray* array, const Arg* value);

// The descriptor an array variable's value node owns; NULL for any other.
ScriptArray* ScriptVariableArray(Variable* variable);
// Element types the storage operations accept.
bool ScriptArrayStorageType(uint32_t type);
// One-dimensional storage of `size` elements, zero-filled (Alloc), or
// keeping the first elements (Realloc); 0 refused (the array unchanged).
int ScriptArrayAlloc(Variable* variable, int64_t size);
int ScriptArrayRealloc(Variable* variable, int64_t size);
// Releases the storage; a static array is left alone (1).
int ScriptArrayFree(Variable* variable);
