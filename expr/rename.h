// Name runs of expression texts and their rewriting through rename tables.
// The scanner works on the raw text, so spacing and every other character of
// a rewritten text stay as they were.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One name run of a text; lists are made by CreateTokenList and freed with
// DestroyTokenList. Host layout: other modules walk these lists.
struct NameRun {
    uint16_t Start;
    uint16_t Length;
    NameRun* Next;
};
static_assert(sizeof(NameRun) == 16);
static_assert(offsetof(NameRun, Next) == 8);

// Limits of the rename machinery.
constexpr size_t kRenameMaxName = 255;        // one name or run
constexpr size_t kRenameMaxText = 4095;       // a rewritten text
constexpr size_t kRenameBufferSize = 4096;    // ReplaceTokens' out buffer
constexpr size_t kRenameMaxPosition = 65535;  // a run's start

// A rename table is an array of pointers to records that begin with two text
// pointers {old name, new name}, sorted by old name (bytes as unsigned values).
using RenameTable = void* const*;

// Published forms. Text length is the number of bytes to scan (a NUL ends the
// scan earlier). Return 1 when at least one run was found.
int32_t CreateTokenList(const char* text, NameRun** list, int32_t* position, int32_t length, int32_t* count);
int32_t CreateBracketTokenList(const char* text, NameRun** list, int32_t* position, int32_t length, int32_t* count);
// Writes the rewritten text into out (kRenameBufferSize bytes); out stays
// empty without a list, when the result would not fit or when a new name is
// no name token. Returns 1 when out
// holds a text.
int32_t ReplaceTokens(const char* text, NameRun* list, RenameTable table, int32_t count, char* out);
void DestroyTokenList(NameRun** list);

// 1 and the new name when name is an old name of the table; 0 and name.
int32_t FindRename(std::string_view name, std::string_view* out, RenameTable table, int32_t count);

// The name with its trailing number raised by one, keeping its digit count:
// 'Light' -> 'Light1', 'Light09' -> 'Light10', '123' -> '123001'.
std::string IncrementNameNumber(std::string_view name);

// Runs of a text: item names at bracket heads (bracketNames) or the names
// outside bracket heads. False when a run breaks the limits (a text that is
// then left as it is).
struct NameSpan {
    size_t Start;
    size_t Length;
};
bool ScanNameRuns(std::string_view text, bool bracketNames, std::vector<NameSpan>& runs);

// The text with every run renamed through the table; false (and the text to be
// left unchanged) when it holds no run, breaks a limit or nothing changed, or
// when a run would take a new name that is no name token (*unwritable is set
// to that name).
bool RewriteNames(std::string_view text, bool bracketNames, RenameTable table, int32_t count, std::string& out,
                  std::string_view* unwritable = nullptr);

// One name token of the expression language: a letter or '_', then letters,
// digits and '_'. Only such a name can be written into an expression.
bool IsNameToken(std::string_view name);
