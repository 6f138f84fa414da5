// korvid's nine envelope shapes, each a piecewise-linear breakpoint function
// sampled at the 101 integer positions 0..100 (percent of the note's
// duration).
#pragma once

namespace korvid {

constexpr int kEnvelopeCount = 9;
constexpr int kEnvelopeSize = 101;  // positions 0..100, nothing beyond
// Floats each table takes in store: entries 0..100 and room after them, so
// that a whole vector of entries may be loaded from any entry up to 99
// (vectors of up to 28 floats).
constexpr int kEnvelopeStride = 128;

// Writes entries 0..100 of envelope `envelope` (0..8) into `table`.
void fillEnvelopeTable(int envelope, float* table);

}  // namespace korvid
