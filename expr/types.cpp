/*
 * Holds the size, layout and class tables of the value types and moves values from one type to
 * another, both for standalone Arg values and for expression nodes. A conversion looks up the
 * class of the source and branches on it: scalars pass through ReadScalar and WriteScalar, vectors
 * between Args go component by component, and text or arrays are taken over whole. Args and nodes
 * both record in flags whether they own the block their value points to, and storing an Arg in a
 * node moves that ownership across. The two packed-layout functions derive argument offsets from
 * the same tables.
 */
#include "expr/types.h"
#include <cmath>
#include <cstring>
#include "host/host_function.h"
#include "host/variable.h"
#include "mode/host.h"
#include "mode/mode_globals.h"
#include "script/pending.h"

// Each size is the product of the two numbers at the same index of kArgTypeLayout, for example 24
// = 8 * 3 at index 3 and 12 = 4 * 3 at index 29. Change both tables together: packed arguments are
// stepped over by size but aligned by component size.
const uint32_t kArgTypeSize[QY_ARG_TYPE_COUNT] = {
    8, 8, 8, 24, 32, 1, 8, 3, 4, 4,     // 0-9
    4, 8, 8, 8, 8, 4, 8, 4, 8, 8,       // 10-19
    8, 8, 8, 8, 8, 8, 8, 8, 4, 12,      // 20-29
    16, 12, 16, 8, 8, 8, 8, 8, 8,       // 30-38
};

const uint32_t kArgTypeLayout[QY_ARG_TYPE_COUNT][2] = {
    {8, 1}, {8, 1}, {8, 1}, {8, 3}, {8, 4}, {1, 1}, {8, 1}, {1, 3}, {1, 4}, {4, 1},
    {4, 1}, {8, 1}, {8, 1}, {8, 1}, {8, 1}, {4, 1}, {8, 1}, {4, 1}, {8, 1}, {8, 1},
    {8, 1}, {8, 1}, {8, 1}, {8, 1}, {8, 1}, {8, 1}, {8, 1}, {8, 1}, {4, 1}, {4, 3},
    {4, 4}, {4, 3}, {4, 4}, {8, 1}, {8, 1}, {8, 1}, {8, 1}, {8, 1}, {8, 1},
};

// Classes are bit masks that TypesCompatible combines with AND. The value 63 has all six low bits
// set and so meets every non-zero class in the table, while a type of class 0 meets nothing
// through the mask, not even another type of class 0.
const uint32_t ArgTypeClass[QY_ARG_TYPE_COUNT + 1] = {
    1, 1, 1, 2, 4, 1, 8, 2, 4, 1,       // 0-9
    0, 0, 0, 63, 0, 0, 0, 0, 0, 0,      // 10-19
    0, 0, 0, 0, 0, 0, 0, 0, 1, 2,       // 20-29
    4, 2, 4, 1, 8, 0, 63, 0, 32, 0,     // 30-39
};

namespace {

// A scalar value read out of its own type, for the conversion table.
struct Scalar {
    // Tells which one of the fields below ReadScalar has filled. The others stay uninitialised, so
    // a reader must switch on From first.
    enum { Float64, Char, Int32, Float32, Int64 } From;
    double D;
    uint8_t C;
    int32_t I;
    float F;
    int64_t L;
};

// TIME, FRAME and DOUBLE share one representation, a double. For a type that is not scalar the
// result is false and s is left unset.
bool ReadScalar(uint32_t type, const uint8_t* v, Scalar& s) {
    switch (type) {
        case QY_ARG_TIME:
        case QY_ARG_FRAME:
        case QY_ARG_DOUBLE: s.From = Scalar::Float64; s.D = ValueAs<double>(v); return true;
        case QY_ARG_CHAR: s.From = Scalar::Char; s.C = v[0]; return true;
        case QY_ARG_INT: s.From = Scalar::Int32; s.I = ValueAs<int32_t>(v); return true;
        case QY_ARG_FLOAT: s.From = Scalar::Float32; s.F = ValueAs<float>(v); return true;
        case QY_ARG_INT64: s.From = Scalar::Int64; s.L = ValueAs<int64_t>(v); return true;
        default: return false;
    }
}

// Writes s into a value area of the scalar type `to`; false when `to` is
// not one of the scalar destinations.
bool WriteScalar(uint32_t to, const Scalar& s, uint8_t* v) {
    // Only the bytes of the destination type are written: a CHAR changes v[0] and an INT the first
    // four bytes, and the rest of the value area keeps its old contents.
    switch (to) {
        case QY_ARG_TIME:
        case QY_ARG_FRAME:
        case QY_ARG_DOUBLE: {
            double d = 0;
            switch (s.From) {
                case Scalar::Float64: d = s.D; break;
                case Scalar::Char: d = s.C; break;
                case Scalar::Int32: d = s.I; break;
                case Scalar::Float32: d = s.F; break;
                case Scalar::Int64: d = static_cast<double>(s.L); break;
            }
            ValueSet(v, d);
            return true;
        }
        case QY_ARG_CHAR: {
            uint8_t c = 0;
            switch (s.From) {
                // Goes through a 64-bit integer because casting an out-of-range double straight to
                // uint8_t is undefined. The low 8 bits remain: 300.7 becomes 300 and then 44, and
                // -1.0 becomes 255.
                case Scalar::Float64: c = static_cast<uint8_t>(TruncToInt64(s.D)); break;
                case Scalar::Char: c = s.C; break;
                case Scalar::Int32: c = static_cast<uint8_t>(s.I); break;
                case Scalar::Float32: c = static_cast<uint8_t>(TruncToInt64(s.F)); break;
                case Scalar::Int64: c = static_cast<uint8_t>(s.L); break;
            }
            v[0] = c;
            return true;
        }
        case QY_ARG_INT: {
            int32_t i = 0;
            switch (s.From) {
                case Scalar::Float64: i = TruncToInt32(s.D); break;
                case Scalar::Char: i = s.C; break;
                case Scalar::Int32: i = s.I; break;
                case Scalar::Float32: i = TruncToInt32(s.F); break;
                // Keeps the low 32 bits instead of saturating, so 4294967301 becomes 5. The
                // floating-point sources above behave differently: out of range they give
                // INT32_MIN.
                case Scalar::Int64: i = static_cast<int32_t>(static_cast<uint32_t>(s.L)); break;
            }
            ValueSet(v, i);
            return true;
        }
        case QY_ARG_FLOAT: {
            float f = 0;
            switch (s.From) {
                case Scalar::Float64: f = static_cast<float>(s.D); break;
                case Scalar::Char: f = s.C; break;
                case Scalar::Int32: f = static_cast<float>(s.I); break;
                case Scalar::Float32: f = s.F; break;
                case Scalar::Int64: f = static_cast<float>(s.L); break;
            }
            ValueSet(v, f);
            return true;
        }
        case QY_ARG_INT64: {
            int64_t l = 0;
            switch (s.From) {
                case Scalar::Float64: l = TruncToInt64(s.D); break;
                case Scalar::Char: l = s.C; break;
                case Scalar::Int32: l = s.I; break;
                case Scalar::Float32: l = TruncToInt64(s.F); break;
                case Scalar::Int64: l = s.L; break;
            }
            ValueSet(v, l);
            return true;
        }
        default: return false;
    }
}

// Component element kinds of the vector types.
enum class Comp { F64, F32, I32, Colour, None };

Comp ComponentKind(uint32_t type) {
    switch (type) {
        case QY_ARG_VECTORD3:
        case QY_ARG_VECTORD4: return Comp::F64;
        case QY_ARG_VECTORF3:
        case QY_ARG_VECTORF4: return Comp::F32;
        case QY_ARG_VECTORI3:
        case QY_ARG_VECTORI4: return Comp::I32;
        case QY_ARG_RGB:
        case QY_ARG_RGBA: return Comp::Colour;
        default: return Comp::None;
    }
}

// A double holds every float and int32_t exactly, so reading a component loses nothing; rounding
// or truncation can only happen when ConvertVector writes it.
double ReadComponent(Comp k, const uint8_t* v, int i) {
    switch (k) {
        case Comp::F64: return ValueAs<double>(v + 8 * i);
        case Comp::F32: return ValueAs<float>(v + 4 * i);
        case Comp::I32: return ValueAs<int32_t>(v + 4 * i);
        default: return 0;
    }
}

// Vector source of n components into a vector destination of n components.
void ConvertVector(uint32_t dstType, uint8_t* dst, uint32_t srcType, const uint8_t* src, int n) {
    Comp dk = ComponentKind(dstType);
    Comp sk = ComponentKind(srcType);
    if (dk == Comp::None || dk == Comp::Colour) return;
    // A destination with another component count is left unchanged; a vector is neither cut nor
    // extended.
    if (kArgTypeLayout[dstType][1] != static_cast<uint32_t>(n)) return;
    if (sk == Comp::Colour) {
        // Colour components are not read as numbers, so the destination becomes zero. The cleared
        // area is sized for four components, also when n is 3.
        std::memset(dst, 0, dk == Comp::F64 ? 32 : 16);
        return;
    }
    // Starts as a copy of the destination so that the bytes behind the last component survive the
    // final 32-byte copy: three floats replace bytes 0 to 11 and leave 12 to 31 as they were.
    uint8_t out[32];
    std::memcpy(out, dst, 32);
    for (int i = 0; i < n; ++i) {
        // With equal component kinds the bytes are copied as they are, with no detour through
        // double.
        if (dk == sk) {
            uint32_t c = kArgTypeLayout[dstType][0];
            std::memcpy(out + c * i, src + c * i, c);
            continue;
        }
        double d = ReadComponent(sk, src, i);
        // Integer components truncate toward zero: 1.9 gives 1, -1.9 gives -1, and 3e9 is out of
        // range and gives INT32_MIN.
        if (dk == Comp::F64) ValueSet(out + 8 * i, d);
        else if (dk == Comp::F32) ValueSet(out + 4 * i, static_cast<float>(d));
        else ValueSet(out + 4 * i, TruncToInt32(d));
    }
    std::memcpy(dst, out, 32);
}

// Clears both the pointer and the flag after freeing, so a second call does nothing. Borrowed text
// is left alone.
void ReleaseArgText(Arg* arg) {
    if (arg->Flags & ARG_FLAG_OWNS_TEXT) {
        HostFreeBlock(ValueAs<void*>(arg->Value));
        ValueSet<void*>(arg->Value, nullptr);
        arg->Flags &= ~ARG_FLAG_OWNS_TEXT;
    }
}

}  // namespace

uint32_t ArgTypeSizeOf(uint32_t type) { return type < QY_ARG_TYPE_COUNT ? kArgTypeSize[type] : 0; }
uint32_t ArgComponentSize(uint32_t type) { return type < QY_ARG_TYPE_COUNT ? kArgTypeLayout[type][0] : 0; }
uint32_t ArgTypeClassOf(uint32_t type) { return type < QY_ARG_TYPE_COUNT ? ArgTypeClass[type] : 0; }

void InitArgTypeTables() {
    // Without the globals block the call has no effect, so fglob must be set before this runs.
    if (!fglob) return;
    for (uint32_t t = 0; t < QY_ARG_TYPE_COUNT; ++t) {
        fglob->ArgTypeSize[t] = kArgTypeSize[t];
        fglob->ArgTypeLayout[t].ComponentSize = kArgTypeLayout[t][0];
        fglob->ArgTypeLayout[t].ComponentCount = kArgTypeLayout[t][1];
    }
}

// INT64 ranks 0 although ReadScalar accepts it, so a rank of 0 does not mean that a type is not
// scalar.
uint32_t NumericTypeRank(uint32_t type) {
    switch (type) {
        case QY_ARG_DOUBLE: return 20;
        case QY_ARG_FRAME: return 19;
        case QY_ARG_TIME: return 18;
        case QY_ARG_FLOAT: return 17;
        case QY_ARG_INT: return 16;
        case QY_ARG_CHAR: return 15;
        default: return 0;
    }
}

int TypesCompatible(uint32_t first, uint32_t second, uint32_t nodeFlags) {
    if (first == second || first == QY_ARG_ARBITRARY || second == QY_ARG_ARBITRARY) return 1;
    uint32_t a = ArgTypeClassOf(first);
    uint32_t b = ArgTypeClassOf(second);
    if (a & b) return 1;
    // With NODE_CAST only the class of the first type decides, and the VOID rule below is not
    // reached.
    if (nodeFlags & NODE_CAST) return (a & ARG_CLASS_SCALAR) ? 1 : 0;
    // This rule is one-sided: VOID as the first type accepts a scalar second, but the swapped pair
    // gets no match from this line.
    return (first == QY_ARG_VOID && (b & ARG_CLASS_SCALAR)) ? 1 : 0;
}

const char* ArgTypeName(uint32_t type, int keywordForm) {
    if (type >= QY_ARG_TYPE_COUNT) return "UNKNOWN";
    return keywordForm ? kArgTypeNames[type].Keyword : kArgTypeNames[type].Name;
}

int GetArgTypeName(uint32_t type, char* buffer, int keywordForm) {
    if (buffer) std::strcpy(buffer, ArgTypeName(type, keywordForm));
    return 1;
}

// With the packed flag, arguments of 1, 8 and 4 bytes get pads 0, 7 and 0: they start at 0, 8 and
// 16 and the total is 20, with no padding at the end. Without the flag they start at 0, 1 and 9
// and the total is 13.
uint32_t PackedArgLayout(uint32_t functionFlags, const uint32_t* types, uint32_t count, uint8_t* pads) {
    bool aligned = (functionFlags & HOST_FUNCTION_PACKED) != 0;
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t t = types[i];
        uint32_t a = ArgComponentSize(t);
        uint32_t s = ArgTypeSizeOf(t);
        if (aligned && t == QY_ARG_OBJECT) a = s = 4;
        // The test of a avoids a modulo by zero for codes outside the tables. The outer % a turns
        // a full step into 0 when the offset is already aligned: for offset 16 and a = 8 the inner
        // part gives 8 and the pad is 0.
        uint32_t pad = (aligned && a) ? ((a - offset % a) % a) % 8 : 0;
        if (pads) pads[i] = static_cast<uint8_t>(pad);
        offset += pad + s;
    }
    return offset;
}

// Must give the same offsets as PackedArgLayout for the same types, so a change to the padding
// rule belongs in both loops.
uint32_t PackedArgLayoutNodes(uint32_t functionFlags, ExprNode* args, uint32_t count) {
    bool aligned = (functionFlags & HOST_FUNCTION_PACKED) != 0;
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t t = args[i].Kind;
        uint32_t a = ArgComponentSize(t);
        uint32_t s = ArgTypeSizeOf(t);
        if (aligned && t == QY_ARG_OBJECT) a = s = 4;
        uint32_t pad = (aligned && a) ? ((a - offset % a) % a) % 8 : 0;
        args[i].Align = static_cast<uint8_t>(pad);
        offset += pad + s;
    }
    return offset;
}

int64_t TruncToInt64(double v) {
    // Written as a negated range test because comparisons with NaN are false, which sends NaN down
    // this path too. The upper bound is exclusive since 2^63 itself does not fit in an int64_t.
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(v);
}

void ResetArgValue(Arg* arg) {
    if (!arg) return;
    // Has to come before the memset, which would wipe the only pointer to an owned text.
    ReleaseArgText(arg);
    std::memset(arg->Value, 0, sizeof arg->Value);
    arg->Type = QY_ARG_DOUBLE;
}

int AssignArgValue(Arg* dst, const Arg* src) {
    if (!dst || !src) return 0;
    // Returning here keeps self-assignment from releasing the very text that is to be copied.
    if (dst == src) return 1;
    int same = dst->Type == src->Type ? 1 : 2;
    ReleaseArgText(dst);
    dst->Type = src->Type;
    // A text pointer is copied without the ownership flag, so dst only borrows it and must not be
    // used after src's text is freed.
    std::memcpy(dst->Value, src->Value, sizeof dst->Value);
    return same;
}

void ConvertArgValue(Arg* dst, const Arg* src) {
    if (!dst || !src || dst == src) return;
    if (dst->Type == QY_ARG_ARBITRARY) {
        std::memcpy(dst->Value, src->Value, sizeof dst->Value);
        return;
    }
    uint32_t cls = ArgTypeClassOf(src->Type);
    switch (cls) {
        case 0: std::memcpy(dst->Value, src->Value, sizeof dst->Value); return;
        case ARG_CLASS_SCALAR: {
            Scalar s;
            // If the destination is not a scalar type, WriteScalar refuses and dst keeps its
            // value.
            if (ReadScalar(src->Type, src->Value, s)) WriteScalar(dst->Type, s, dst->Value);
            return;
        }
        case ARG_CLASS_VEC3: ConvertVector(dst->Type, dst->Value, src->Type, src->Value, 3); return;
        case ARG_CLASS_VEC4: ConvertVector(dst->Type, dst->Value, src->Type, src->Value, 4); return;
        // Here dst takes over the source's type as well; the other branches leave dst->Type as it
        // was.
        case ARG_CLASS_TEXT:
        case ARG_CLASS_ARRAY: AssignArgValue(dst, src); return;
        default: return;
    }
}

void ReleaseNodeValue(ExprNode* node) {
    if (!node) return;
    void* block = ValueAs<void*>(node->Value);
    if ((node->Flags & NODE_OWNS_VALUE) && block) {
        // The array's storage is released first because the ScriptArray that leads to it lives in
        // the block freed next.
        if (node->Flags & NODE_OWNS_ARRAY_DATA) ScriptArrayReleaseData(static_cast<ScriptArray*>(block));
        HostFreeBlock(block);
        ValueSet<void*>(node->Value, nullptr);
    }
    node->Flags &= ~(NODE_OWNS_VALUE | NODE_OWNS_TEXT | NODE_OWNS_ARRAY_DATA);
}

// Releasing the old value also clears the node's ownership flags, so a borrowed text ends up
// unowned in the node. Only an owned, non-null text sets them again.
void StoreArgInNode(ExprNode* node, Arg* src) {
    if (!node || !src) return;
    ReleaseNodeValue(node);
    std::memcpy(node->Value, src->Value, sizeof node->Value);
    if ((src->Flags & ARG_FLAG_OWNS_TEXT) && ValueAs<void*>(src->Value)) {
        node->Flags |= NODE_OWNS_VALUE | NODE_OWNS_TEXT;
        src->Flags &= ~ARG_FLAG_OWNS_TEXT;
    }
}

void ConvertNodeValue(ExprNode* node, Arg* src) {
    if (!node || !src) return;
    if (node->Kind == QY_ARG_ARBITRARY) {
        node->ResultType = src->Type;
        StoreArgInNode(node, src);
        return;
    }
    uint32_t cls = ArgTypeClassOf(src->Type);
    switch (cls) {
        case 0:
            node->ResultType = src->Type;
            ReleaseNodeValue(node);
            std::memcpy(node->Value, src->Value, sizeof node->Value);
            return;
        case ARG_CLASS_SCALAR: {
            Scalar s;
            if (!ReadScalar(src->Type, src->Value, s)) return;
            // A scalar for a variable node goes into the variable's Result together with its
            // source type; the node's own value and ResultType stay unchanged.
            if (IsVariableNode(*node)) {
                Variable* v = NodePointer<Variable>(*node);
                if (v) AssignArgValue(&v->Result, src);
                return;
            }
            // A VOID node stores a scalar as a 32-bit integer widened to 64 bits: 2.9 is stored as
            // 2, and -1 fills all eight bytes with its sign.
            if (node->Kind == QY_ARG_VOID) {
                int64_t l = 0;
                switch (s.From) {
                    case Scalar::Float64: l = TruncToInt32(s.D); break;
                    case Scalar::Float32: l = TruncToInt32(s.F); break;
                    case Scalar::Int32: l = s.I; break;
                    case Scalar::Int64: l = static_cast<int32_t>(static_cast<uint32_t>(s.L)); break;
                    case Scalar::Char: l = s.C; break;
                }
                ReleaseNodeValue(node);
                ValueSet(node->Value, l);
                node->ResultType = QY_ARG_VOID;
                return;
            }
            uint8_t out[32];
            // Converting into a copy leaves the node's value and ownership untouched when
            // WriteScalar refuses the node's kind.
            std::memcpy(out, node->Value, sizeof out);
            if (WriteScalar(node->Kind, s, out)) {
                ReleaseNodeValue(node);
                std::memcpy(node->Value, out, sizeof out);
                node->ResultType = node->Kind;
            }
            return;
        }
        case ARG_CLASS_VEC3:
        case ARG_CLASS_VEC4: {
            // Vectors are stored in the source's layout, not converted to the node's Kind, so the
            // bytes must be read according to ResultType.
            node->ResultType = src->Type;
            if (ComponentKind(src->Type) == Comp::Colour) return;  // keeps its value bytes
            ReleaseNodeValue(node);
            std::memcpy(node->Value, src->Value, ArgTypeSizeOf(src->Type));
            return;
        }
        case ARG_CLASS_TEXT:
        case ARG_CLASS_ARRAY:
            node->ResultType = src->Type;
            StoreArgInNode(node, src);
            return;
        default:
            node->ResultType = node->Kind;
            StoreArgInNode(node, src);
            return;
    }
}
