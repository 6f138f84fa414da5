// The table reads of two oscillators per sample, timed alone.
#pragma once

namespace table_lookups {

// out[i] = lookup(a[i]) * lookup(b[i]) for whole vectors of i below n.
void Lookups(const float* table, const float* a, const float* b, int n, float* out);

}  // namespace table_lookups
