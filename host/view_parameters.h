// The host's view-parameter record (tag 28). The meaning of each value is
// the host's; the names follow the codes by which other modules reach them.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint16_t TAG_VIEW_PARAMETERS = 28;

struct ViewParameters {
    uint16_t Tag;
    uint16_t Pad2;
    uint32_t Value0;       // code 0
    uint32_t Value1;       // code 1
    uint32_t Pad12;
    double Vector5[3];     // code 5
    double Vector6[3];     // code 6
    double Pair3[2];       // code 3
    int32_t Pair4[2];      // code 4
    double Vector7[3];     // code 7
    double Vector8[3];     // code 8
    double Pair9[2];       // code 9
    double Vector10[3];    // code 10
    double Vector11[3];    // code 11
    double Scalar12;       // code 12
    double Vector13[3];    // code 13
    double Vector14[3];    // code 14
    double Scalar15;       // code 15
    double OffsetValue;    // no code
    float Scalar16;        // code 16
    uint32_t Pad276;
    double RatioA;         // no code
    double RatioB;         // no code
    uint8_t Flag17;        // code 17
    uint8_t Pad297[3];
    uint32_t Value18;      // code 18
};
static_assert(offsetof(ViewParameters, Tag) == 0);
static_assert(offsetof(ViewParameters, Value0) == 4);
static_assert(offsetof(ViewParameters, Value1) == 8);
static_assert(offsetof(ViewParameters, Vector5) == 16);
static_assert(offsetof(ViewParameters, Vector6) == 40);
static_assert(offsetof(ViewParameters, Pair3) == 64);
static_assert(offsetof(ViewParameters, Pair4) == 80);
static_assert(offsetof(ViewParameters, Vector7) == 88);
static_assert(offsetof(ViewParameters, Vector8) == 112);
static_assert(offsetof(ViewParameters, Pair9) == 136);
static_assert(offsetof(ViewParameters, Vector10) == 152);
static_assert(offsetof(ViewParameters, Vector11) == 176);
static_assert(offsetof(ViewParameters, Scalar12) == 200);
static_assert(offsetof(ViewParameters, Vector13) == 208);
static_assert(offsetof(ViewParameters, Vector14) == 232);
static_assert(offsetof(ViewParameters, Scalar15) == 256);
static_assert(offsetof(ViewParameters, OffsetValue) == 264);
static_assert(offsetof(ViewParameters, Scalar16) == 272);
static_assert(offsetof(ViewParameters, RatioA) == 280);
static_assert(offsetof(ViewParameters, RatioB) == 288);
static_assert(offsetof(ViewParameters, Flag17) == 296);
static_assert(offsetof(ViewParameters, Value18) == 300);
static_assert(sizeof(ViewParameters) == 304);
static_assert(sizeof(float) == 4 && sizeof(double) == 8);
