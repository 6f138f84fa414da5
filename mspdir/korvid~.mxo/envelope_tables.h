// korvid's nine envelope shapes, each a piecewise-linear breakpoint function
// sampled at the 101 integer positions 0..100 (percent of the note's
// duration).
#pragma once

namespace korvid {

constexpr int kEnvelopeCount = 9;
constexpr int kEnvelopeSize = 101;  // positions 0..100, nothing beyond

// Writes entries 0..100 of envelope `envelope` (0..8) into `table`.
void fillEnvelopeTable(int envelope, float* table);

}  // namespace korvid
