// Prints korvid's nine envelope tables as they are built at instance
// creation, one line per position: the position 0..100, then the entries of
// ftbl0 .. ftbl8. docs/envelopes.gp draws the picture from this output.
#include <cstdio>

#include "voices/korvid/korvid.h"

int main() {
  korvid::mydsp::fillTables();
  const float* tables[] = {korvid::mydsp::ftbl0, korvid::mydsp::ftbl1, korvid::mydsp::ftbl2,
                           korvid::mydsp::ftbl3, korvid::mydsp::ftbl4, korvid::mydsp::ftbl5,
                           korvid::mydsp::ftbl6, korvid::mydsp::ftbl7, korvid::mydsp::ftbl8};
  std::printf("# position ftbl0 ftbl1 ftbl2 ftbl3 ftbl4 ftbl5 ftbl6 ftbl7 ftbl8\n");
  for (int i = 0; i <= 100; ++i) {
    std::printf("%d", i);
    for (const float* t : tables) std::printf(" %.9g", static_cast<double>(t[i]));
    std::printf("\n");
  }
  return 0;
}
