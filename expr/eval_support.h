// Small services the evaluator's files share: value bytes of an Arg, the
// shared message buffer, host Arg records and the host's message box.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "expr/expr_node.h"
#include "host/arg.h"

constexpr size_t kArgValueSize = 32;
constexpr size_t kEvalMessageBufferSize = 1024;

inline uint8_t* ArgValueBytes(Arg& a) { return reinterpret_cast<uint8_t*>(&a.Value); }
inline const uint8_t* ArgValueBytes(const Arg& a) { return reinterpret_cast<const uint8_t*>(&a.Value); }

// Copies a 32-byte value area eight bytes at a time: values are written that
// way, and a wider read of narrower fresh writes stalls.
inline void CopyValueWords(uint8_t* dst, const uint8_t* src) {
    for (size_t i = 0; i < kArgValueSize; i += 8) ValueSet(dst + i, ValueAs<uint64_t>(src + i));
}

inline const char* ArgText(const Arg& a) { return ValueAs<const char*>(a.Value); }
inline bool ArgOwnsText(const Arg& a) { return (a.Flags & 2u) != 0; }
inline bool IsTextType(uint32_t type) { return type == QY_ARG_STRING || type == 34; }

// The 1,024-byte buffer that a context's formatted messages go through.
char* EvalMessageBuffer(uint32_t context);

// Nonzero while the host shows its interface.
bool InterfaceActive();
// qyMessageSend (0, caption, style, text, 0); 0 when the host has none.
int64_t HostMessageBox(const char* caption, uint32_t style, const char* text);

// Host Arg records: qyNewArg (count), and a reset through qyInitArg (arg, 1)
// (which releases what the record owns). Without the host's functions a
// zero-filled block and a plain clear stand in.
Arg* NewHostArgs(int32_t count);
void ResetHostArg(Arg* arg);

// Releases the text an Arg owns (flag 2) and clears the flag.
void ReleaseArgText(Arg& a);
