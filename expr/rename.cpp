/*
 * Finds name runs in raw expression text and splices in new names from a sorted table.
 * ScanNameRuns yields byte spans in ascending order, and BuildRewrite copies the text between them
 * while FindRename looks up each span. RewriteNames does both steps in one call; the token list
 * functions instead hand the spans out as a linked list that ReplaceTokens takes back later. The
 * spans are offsets, so a list belongs to the text it was scanned from.
 */
#include "expr/rename.h"
#include <cstring>
#include "mode/host.h"

namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A '.' continues a run, so 'a.b' is looked up as one name, while IsNameToken refuses a new name
// with a dot.
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '.'; }

// Steps over number text as the tokenizer reads it (digits with one '.', an
// exponent with its sign), so that the 'e5' of '1e5' is never a name.
size_t SkipNumber(std::string_view t, size_t i) {
    bool dot = false;
    // A second '.' ends the number: '1.2.3' is stepped over as '1.2' and then '.3'.
    while (i < t.size() && (IsDigit(t[i]) || (t[i] == '.' && !dot))) {
        if (t[i] == '.') dot = true;
        ++i;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        // The exponent letter is consumed even without digits after it, so '2exp' leaves the run
        // 'xp'.
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        while (i < t.size() && IsDigit(t[i])) ++i;
    }
    return i;
}

bool StartsNumber(std::string_view t, size_t i) {
    return IsDigit(t[i]) || (t[i] == '.' && i + 1 < t.size() && IsDigit(t[i + 1]));
}

// At a '[': where the name scan goes on. A bracket read whose head ends in
// ':' is skipped whole; with an '@' the time part after it is scanned.
size_t SkipBracketText(std::string_view t, size_t open) {
    // Counts inner '[' so that the ']' acted on is the one matching open.
    int depth = 0;
    for (size_t i = open + 1; i < t.size(); ++i) {
        if (t[i] == '[') {
            ++depth;
        } else if (t[i] == ']') {
            if (depth > 0) {
                --depth;
                continue;
            }
            int back = 0;
            // Walks back from the closing bracket; back keeps characters of inner brackets from
            // deciding. The last outer '@' or ':' wins: '[a:b@t]' returns the index of '@', so t
            // is scanned next, while '[a:b]' returns the index after ']'.
            for (size_t j = i; j-- > open + 1;) {
                char c = t[j];
                if (c == ']') {
                    ++back;
                } else if (c == '[') {
                    --back;
                } else if (back == 0 && c == '@') {
                    return j;
                } else if (back == 0 && c == ':') {
                    return i + 1;
                }
            }
            return i + 1;
        }
    }
    return open + 1;  // no closing ']': an ordinary character
}

}  // namespace

// With bracketNames, the item name at a bracket's head becomes a run, and names met after that
// head or outside brackets become runs too. Without it, SkipBracketText decides which part of a
// bracket is scanned.
bool ScanNameRuns(std::string_view t, bool bracketNames, std::vector<NameSpan>& runs) {
    runs.clear();
    size_t i = 0;
    bool head = false;  // a '[' met: the next run is an item name
    while (i < t.size()) {
        char c = t[i];
        if (c == '[') {
            if (bracketNames) {
                head = true;
                ++i;
            } else {
                i = SkipBracketText(t, i);
            }
            continue;
        }
        if (c == ']' && head) {
            head = false;  // a bracket that closed before any name: no item head
            ++i;
            continue;
        }
        if (IsNameStart(c)) {
            size_t start = i;
            size_t length;
            if (head) {
                // The head reaches to the first '@' or ']', and the item name is what precedes its
                // last ':'. In '[ab:c@t]' start is 1, end 5 and colon 4, so length is 4 - 1 - 1 =
                // 2, 'ab'.
                size_t end = i;
                while (end < t.size() && t[end] != '@' && t[end] != ']') ++end;
                size_t colon = end;
                while (colon > start && t[colon - 1] != ':') --colon;
                // A head without ':' gives a run of length 0, which still counts as a run.
                length = colon > start ? colon - 1 - start : 0;
                i = end;
                head = false;
            } else {
                while (i < t.size() && IsNameChar(t[i])) ++i;
                length = i - start;
            }
            // These limits also make start and length fit the 16-bit fields of NameRun. One run
            // over a limit discards the whole scan.
            if (length > kRenameMaxName || start > kRenameMaxPosition) {
                runs.clear();
                return false;
            }
            runs.push_back({start, length});
            continue;
        }
        if (StartsNumber(t, i)) {
            i = SkipNumber(t, i);
            continue;
        }
        ++i;
    }
    return true;
}

// Binary search, so an unsorted table misses names. A new name is returned as a view into the
// table's record and must not outlive it.
int32_t FindRename(std::string_view name, std::string_view* out, RenameTable table, int32_t count) {
    if (out) *out = name;
    if (!table || count <= 0) return 0;
    int32_t lo = 0, hi = count - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        const char* const* rec = static_cast<const char* const*>(table[mid]);
        const char* old = rec ? rec[0] : nullptr;
        if (!old) old = "";
        // Byte compare as unsigned values; string_view compares char_traits<char>,
        // which is unsigned per the standard's lt for char.
        int cmp = name.compare(old);
        if (cmp == 0) {
            // A record without a new name counts as a miss and keeps the old name.
            if (out) *out = rec[1] ? std::string_view(rec[1]) : name;
            return rec[1] ? 1 : 0;
        }
        if (cmp < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return 0;
}

bool IsNameToken(std::string_view name) {
    if (name.empty() || !IsNameStart(name[0])) return false;
    for (char c : name)
        if (!IsNameStart(c) && !IsDigit(c)) return false;
    return true;
}

namespace {

// Builds the rewritten text from the runs; false when it would exceed the
// text limit, or when a new name is no name token (*unwritable names it):
// spliced in, it would read as other tokens and change what the text means.
bool BuildRewrite(std::string_view t, const std::vector<NameSpan>& runs, RenameTable table, int32_t count,
                  std::string& out, std::string_view* unwritable) {
    out.clear();
    size_t from = 0;
    for (const NameSpan& r : runs) {
        // ReplaceTokens passes runs from its caller, so order and range are checked before substr
        // uses them.
        if (r.Start < from || r.Start + r.Length > t.size()) return false;
        out.append(t.substr(from, r.Start - from));
        std::string_view renamed;
        // Just names the table replaces are tested; an untouched run may hold '.' or ':'.
        if (FindRename(t.substr(r.Start, r.Length), &renamed, table, count) && !IsNameToken(renamed)) {
            if (unwritable) *unwritable = renamed;
            out.clear();
            return false;
        }
        out.append(renamed);
        from = r.Start + r.Length;
        if (out.size() > kRenameMaxText) return false;
    }
    out.append(t.substr(from));
    // Checked again because the tail after the last run was added since the test in the loop.
    return out.size() <= kRenameMaxText;
}

// length is an upper bound: memchr stops at the first NUL, and a null text or a length of 0 or
// less gives an empty view.
std::string_view ViewOf(const char* text, int32_t length) {
    if (!text || length <= 0) return {};
    const void* nul = std::memchr(text, 0, static_cast<size_t>(length));
    size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : static_cast<size_t>(length);
    return std::string_view(text, n);
}

int32_t MakeTokenList(const char* text, NameRun** list, int32_t* position, int32_t length, int32_t* count,
                      bool bracketNames) {
    if (position) *position = 0;
    if (count) *count = 0;
    if (!list) return 0;
    std::string_view t = ViewOf(text, length);
    std::vector<NameSpan> runs;
    // The result can be ignored: a broken limit clears runs, so no node is made and 0 is returned.
    ScanNameRuns(t, bracketNames, runs);
    // New nodes go behind those already in the list, so *list must be null or a valid chain on
    // entry.
    NameRun** tail = list;
    while (*tail) tail = &(*tail)->Next;
    int32_t made = 0;
    for (const NameSpan& r : runs) {
        auto* node = static_cast<NameRun*>(HostAllocBlock(1, sizeof(NameRun)));
        // Nodes linked before the failure stay in the list and are counted, so the return may
        // still be 1.
        if (!node) {
            ReportOutOfMemory();
            break;
        }
        node->Start = static_cast<uint16_t>(r.Start);
        node->Length = static_cast<uint16_t>(r.Length);
        node->Next = nullptr;
        *tail = node;
        tail = &node->Next;
        ++made;
    }
    if (position) *position = static_cast<int32_t>(t.size());
    if (count) *count = made;
    return made > 0 ? 1 : 0;
}

}  // namespace

bool RewriteNames(std::string_view text, bool bracketNames, RenameTable table, int32_t count, std::string& out,
                  std::string_view* unwritable) {
    std::vector<NameSpan> runs;
    if (!ScanNameRuns(text, bracketNames, runs) || runs.empty()) return false;
    if (!BuildRewrite(text, runs, table, count, out, unwritable)) return false;
    // A table can map a name to itself, so the texts are compared. After false, out may hold a
    // partial or equal text and must not be used.
    return out != text;
}

int32_t CreateTokenList(const char* text, NameRun** list, int32_t* position, int32_t length, int32_t* count) {
    return MakeTokenList(text, list, position, length, count, false);
}

int32_t CreateBracketTokenList(const char* text, NameRun** list, int32_t* position, int32_t length, int32_t* count) {
    return MakeTokenList(text, list, position, length, count, true);
}

int32_t ReplaceTokens(const char* text, NameRun* list, RenameTable table, int32_t count, char* out) {
    if (!out) return 0;
    // Emptied first, so the failures below leave an empty string.
    out[0] = 0;
    if (!text || !list) return 0;
    std::string_view t(text);
    std::vector<NameSpan> runs;
    for (NameRun* r = list; r; r = r->Next) runs.push_back({r->Start, r->Length});
    std::string result;
    if (!BuildRewrite(t, runs, table, count, result, nullptr)) return 0;
    // Copied after the whole build succeeded. At most 4095 bytes plus the terminator fill the
    // 4096-byte buffer. An unchanged text also returns 1, unlike RewriteNames.
    std::memcpy(out, result.data(), result.size());
    out[result.size()] = 0;
    return 1;
}

void DestroyTokenList(NameRun** list) {
    if (!list) return;
    NameRun* r = *list;
    while (r) {
        // Read before the node is freed.
        NameRun* next = r->Next;
        HostFreeBlock(r);
        r = next;
    }
    *list = nullptr;
}

// Works from the last digit to the left: in 'Light09' the 9 becomes 0 and the 0 becomes 1, giving
// 'Light10'.
std::string IncrementNameNumber(std::string_view name) {
    size_t digits = 0;
    while (digits < name.size() && IsDigit(name[name.size() - 1 - digits])) ++digits;
    std::string out(name);
    if (digits == 0) return out + "1";
    // '123' has three digits, so two zeros and '1' are appended: '123001'. '7' becomes '71'.
    if (digits == name.size()) {
        // Only digits: they stay and get a number of their own.
        out.append(digits > 1 ? digits - 1 : 0, '0');
        return out + "1";
    }
    // Decimal increment of the trailing digits, keeping their count.
    size_t i = out.size();
    while (i > out.size() - digits) {
        --i;
        if (out[i] != '9') {
            ++out[i];
            return out;
        }
        out[i] = '0';
    }
    // Reached when the digits were all nines: 'Light99' is now 'Light00', and the inserted 1 makes
    // 'Light100'.
    out.insert(out.size() - digits, 1, '1');
    return out;
}
