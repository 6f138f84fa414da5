// selvan's compute under arbitrary inputs, lengths, call splits and rates.
#include <cstdint>
#include <vector>

#include "tests/fuzz/voice_harness.h"
#include "voices/selvan/selvan.h"

namespace {

struct SelvanTraits {
  // Every input enters the sound; magnitudes up to 1e8 keep every sum and
  // product finite at any rate, 0 included (which gives silence).
  static bool clean(const float* s) {
    for (int k = 0; k < fuzz::kInputs; ++k) {
      if (!fuzz::moderate(s[k])) return false;
    }
    return true;
  }

  static bool stateValid(const selvan::mydsp& d, int rate) {
    return d.iSampleRate == rate && fuzz::phaseInRange(d.fModPhase[1]) &&
           fuzz::phaseInRange(d.fCarPhase[1]) &&
           fuzz::bitsOf(d.fModPhase[0]) == fuzz::bitsOf(d.fModPhase[1]) &&
           fuzz::bitsOf(d.fCarPhase[0]) == fuzz::bitsOf(d.fCarPhase[1]);
  }

  static std::vector<std::uint32_t> stateBits(const selvan::mydsp& d) {
    return {static_cast<std::uint32_t>(d.iSampleRate),
            fuzz::bitsOf(d.fInvSampleRate),
            fuzz::bitsOf(d.fModPhase[0]),
            fuzz::bitsOf(d.fModPhase[1]),
            fuzz::bitsOf(d.fCarPhase[0]),
            fuzz::bitsOf(d.fCarPhase[1])};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::runVoiceCase<selvan::mydsp, SelvanTraits>(data, size);
  return 0;
}
