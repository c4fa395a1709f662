/*
 * Gives access to a view record's fields by number and fills unset fields with defaults. Getting
 * and setting by code both go through one table of offsets and widths, where the code is the row
 * index. A separate pass stamps the record's tag and replaces unset values, including some in
 * fields the table does not name.
 */
#include "util/view_parameters.h"
#include <cstddef>
#include <cstring>
#include "host/view_parameters.h"

namespace {

struct CodedField {
    size_t Offset;
    size_t Width;  // 0: the code names no field
};

// The row's position is its code, so the empty row for code 2 must stay to keep the later codes in
// place.
constexpr CodedField kFields[] = {
    {offsetof(ViewParameters, Value0), 4},
    {offsetof(ViewParameters, Value1), 4},
    {0, 0},
    {offsetof(ViewParameters, Pair3), 2 * 8},
    {offsetof(ViewParameters, Pair4), 2 * 4},
    {offsetof(ViewParameters, Vector5), 3 * 8},
    {offsetof(ViewParameters, Vector6), 3 * 8},
    {offsetof(ViewParameters, Vector7), 3 * 8},
    {offsetof(ViewParameters, Vector8), 3 * 8},
    {offsetof(ViewParameters, Pair9), 2 * 8},
    {offsetof(ViewParameters, Vector10), 3 * 8},
    {offsetof(ViewParameters, Vector11), 3 * 8},
    {offsetof(ViewParameters, Scalar12), 8},
    {offsetof(ViewParameters, Vector13), 3 * 8},
    {offsetof(ViewParameters, Vector14), 3 * 8},
    {offsetof(ViewParameters, Scalar15), 8},
    {offsetof(ViewParameters, Scalar16), 4},
    {offsetof(ViewParameters, Flag17), 1},
    {offsetof(ViewParameters, Value18), 4},
};
constexpr int32_t kCodeCount = static_cast<int32_t>(sizeof kFields / sizeof kFields[0]);
static_assert(kCodeCount == 19);

const CodedField* FieldOf(int32_t code) {
    if (code < 0 || code >= kCodeCount || kFields[code].Width == 0) return nullptr;
    return &kFields[code];
}

// "Unset": zero or negative. A value that is not a number stays.
template <class T>
void DefaultIfUnset(T& value, T fallback) {
    if (T{0} >= value) value = fallback;
}

}  // namespace

// Hands out a pointer into the record itself, so writes through it change the record; for a code
// without a field, *address is left as it was.
void GetViewParameters(ViewParameters* record, int32_t code, void** address) {
    const CodedField* field = FieldOf(code);
    if (!record || !address || !field) return;
    *address = reinterpret_cast<uint8_t*>(record) + field->Offset;
}

void SetViewParameters(ViewParameters* record, int32_t code, const void* value) {
    const CodedField* field = FieldOf(code);
    if (!record || !value || !field) return;
    // The table row alone decides the size, so value must point to at least that many bytes: 16
    // for code 3, 1 for code 17.
    std::memcpy(reinterpret_cast<uint8_t*>(record) + field->Offset, value, field->Width);
}

void VerifyViewParameters(ViewParameters* record) {
    if (!record) return;
    record->Tag = TAG_VIEW_PARAMETERS;
    DefaultIfUnset(record->RatioA, 1.0);
    DefaultIfUnset(record->RatioB, 0.75);
    DefaultIfUnset(record->Pair9[0], 400.0);
    DefaultIfUnset(record->Pair9[1], 1.0);
    DefaultIfUnset(record->Pair3[0], 1.0);
    DefaultIfUnset(record->Pair3[1], 1.0);
    if (record->Pair4[0] < 1) record->Pair4[0] = 5;
    if (record->Pair4[1] < 1) record->Pair4[1] = 6;
    DefaultIfUnset(record->Scalar16, 100.0f);
    DefaultIfUnset(record->Scalar15, 4.0);
    DefaultIfUnset(record->Scalar12, 4.0);
    // Only an exact zero counts as unset here, because the default is itself negative: -3 stays, 0
    // becomes -10.
    if (record->OffsetValue == 0.0) record->OffsetValue = -10.0;
}
