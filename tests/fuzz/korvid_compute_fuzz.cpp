// korvid's compute under arbitrary inputs, lengths, call splits and rates.
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/fuzz/voice_harness.h"
#include "voices/korvid/korvid.h"

namespace {

struct KorvidTraits {
  // Clean: a reset that truncates to 0 or 1, a positive finite duration,
  // finite selectors (any value picks a table), and the other read inputs
  // within 1e8. Input 10 is never read.
  static bool clean(const float* s) {
    if (!(s[0] > -1.0f && s[0] < 2.0f)) return false;
    if (!(s[1] > 0.0f && std::isfinite(s[1]))) return false;
    for (int k = 2; k <= 7; ++k) {
      if (!fuzz::moderate(s[k])) return false;
    }
    return std::isfinite(s[8]) && std::isfinite(s[9]);
  }

  static bool stateValid(const korvid::mydsp& d, int rate) {
    return d.iSampleRate == rate && d.iRampSelect[1] == 0 && d.iRampCount[1] >= 0 &&
           d.iRampCount[1] <= 100 && d.iRampCount[0] == d.iRampCount[1] &&
           fuzz::bitsOf(d.fElapsedSelect[1]) == 0 && !std::isnan(d.fElapsed[1]) &&
           fuzz::bitsOf(d.fElapsed[0]) == fuzz::bitsOf(d.fElapsed[1]) &&
           fuzz::phaseInRange(d.fModPhase[1]) && fuzz::phaseInRange(d.fCarPhase[1]) &&
           fuzz::bitsOf(d.fModPhase[0]) == fuzz::bitsOf(d.fModPhase[1]) &&
           fuzz::bitsOf(d.fCarPhase[0]) == fuzz::bitsOf(d.fCarPhase[1]);
  }

  // The counting values iRampSelect[0] and fElapsedSelect[0] are scratch,
  // written before they are read in every sample, so they are not compared.
  static std::vector<std::uint32_t> stateBits(const korvid::mydsp& d) {
    return {static_cast<std::uint32_t>(d.iSampleRate),
            static_cast<std::uint32_t>(d.iRampSelect[1]),
            static_cast<std::uint32_t>(d.iRampCount[0]),
            static_cast<std::uint32_t>(d.iRampCount[1]),
            fuzz::bitsOf(d.fElapsedSelect[1]),
            fuzz::bitsOf(d.fElapsed[0]),
            fuzz::bitsOf(d.fElapsed[1]),
            fuzz::bitsOf(d.fInvSampleRate),
            fuzz::bitsOf(d.fModPhase[0]),
            fuzz::bitsOf(d.fModPhase[1]),
            fuzz::bitsOf(d.fCarPhase[0]),
            fuzz::bitsOf(d.fCarPhase[1])};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::runVoiceCase<korvid::mydsp, KorvidTraits>(data, size);
  return 0;
}
