// Locale-free number texts of the module-data format.
#pragma once
#include <cstddef>
#include <cstdint>

// Lenient readers: leading blanks and TABs skipped, an optional sign, the
// longest decimal prefix; no digits give 0, the rest is ignored. `end`
// (optional) receives the first character not used. Every reader here
// may be given `room`: the text lies in a buffer whose bytes may all be
// read up to there, past the text's end, so that numbers are read from
// 16-byte looks and their digits 8 bytes at a time; the results are the same.
int64_t ParseLenientInt(const char* text, const char** end = nullptr, const char* room = nullptr);
double ParseLenientDouble(const char* text, const char** end = nullptr, const char* room = nullptr);

// Reads up to `count` numbers the way the C scanner's %lf, %d and %i do
// (white space skipped before each, the scan ends at the first text that is
// no number); values not read are left as they are. Returns how many were read.
int ScanDoubles(const char* text, double* out, int count, const char* room = nullptr);
int ScanInts(const char* text, int32_t* out, int count, bool autoBase, const char* room = nullptr);

// "%f": fixed notation, six digits after the point, appended at `out`
// (at least 340 bytes); returns the length written.
int FormatFixed(double value, char* out);
