// korvid~'s per-sample rule, written once as stages for the shared voice
// engine, and compiled for every instruction set Highway targets:
//   counters: reset s, ramp (0..100) and elapsed count (capped at in1)
//   position x from elapsed / in1, weights w0, w1, envelopes E(in8), E(in9)
//   A = E(in8) * in2, I = (E(in9) * (in5 - in6)) + in6, f = in3 * in4
//   modulator phase from ((in7 * f) * inv) + previous, value m
//   carrier phase from (((((m * in7) * I) + 1) * f) * inv) + previous, value c
//   out = g * (c * A), g = ramp * 0.01
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "voices/korvid/korvid_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// foreach_target.h must come first.
#include "contracts/voice_engine-inl.h"
#include "hwy/highway.h"
#include "voices/korvid/korvid.h"
#include "voices/korvid/korvid_counters-inl.h"
#include "voices/korvid/korvid_envelopes-inl.h"
#include "voices/korvid/korvid_forms.h"

HWY_BEFORE_NAMESPACE();
namespace korvid {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The phase-independent terms of each sample.
enum Term { kRatioTerm, kIndexTerm, kFreqTerm, kGainTerm, kAmpTerm, kTermCount };

struct Rule {
  using Processor = mydsp;

  // Input 10 is never read.
  using Inputs = movra::HWY_NAMESPACE::InputVectors;

  struct State {
    float modPhase, carPhase;
    NoteState note;
  };

  template <int kCapacity>
  using Counters = HWY_NAMESPACE::Counters<kCapacity>;

  static constexpr int kTerms = kTermCount;

  static const float* Sine() { return mydsp::ftbl9; }
  static float InvRate(const mydsp& v) { return v.fInvSampleRate; }
  static State Load(const mydsp& v) {
    return {v.fModPhase[1],
            v.fCarPhase[1],
            {v.iRampCount[1], v.iRampSelect[0], v.iRampSelect[1], v.fElapsed[1],
             v.fElapsedSelect[0], v.fElapsedSelect[1]}};
  }
  static void Store(mydsp& v, const State& s) {
    movra::putState(v.iRampSelect[0], s.note.rampCounting);
    movra::putState(v.fElapsedSelect[0], s.note.elapsedCounting);
    movra::putState(v.fCarPhase[0], s.carPhase);
    movra::putState(v.fCarPhase[1], s.carPhase);
    movra::putState(v.fModPhase[0], s.modPhase);
    movra::putState(v.fModPhase[1], s.modPhase);
    movra::putState(v.fElapsed[0], s.note.elapsed);
    movra::putState(v.fElapsed[1], s.note.elapsed);
    movra::putState(v.iRampCount[0], s.note.ramp);
    movra::putState(v.iRampCount[1], s.note.ramp);
  }

  // The note counters of samples start .. start + len - 1 and, for a chunk,
  // its envelope survey.
  template <int kCapacity>
  static HWY_INLINE void Count(State& s, const Inputs& x, int start, int len,
                               Counters<kCapacity>& c) {
    CountNotes(s.note, x, start, len, c);
    if constexpr (Counters<kCapacity>::kSurveyed) Survey(x, start, len, c);
  }

  template <class D, class C>
  static HWY_INLINE Floats<D> Prepare(D d, const Inputs& x, int j, const C& c, int i, Floats<D> inv,
                                      float* const* terms) {
    const auto in = [&](int inlet) { return lane::Load(d, x.in[inlet] + j); };
    // The loads go out in about the order written. A call of one sample
    // reads the modulator's frequency (ratio * freq) first, as it heads the
    // chain that every later step waits for; vectors read it after the
    // envelopes' inputs, the order that measures faster where the inputs'
    // lines compete for the same cache sets.
    Value<D> freq, ratio;
    const auto frequencies = [&] {
      freq = lane::Mul(in(kCarrier), in(kCarrierScale));
      ratio = in(kRatio);
    };
    if constexpr (kOneLane<D>) frequencies();
    Value<D> ea, eb;
    const auto step = lane::Iota(d, i + 1);
    EnvelopesAt(d, x, j, c, i, step, ea, eb);
    const auto low = in(kIndexLow);
    if constexpr (!kOneLane<D>) frequencies();
    // The gain is negative exactly where the ramp is, and then +0 (see
    // lane::Max).
    const auto gain =
        lane::Max(lane::Mul(lane::ToFloat(d, RampsAt(d, c, i, step)), lane::Set(d, 0.01f)),
                  lane::Set(d, 0.0f));
    lane::Store(ratio, d, terms[kRatioTerm] + i);
    lane::Store(lane::Add(lane::Mul(eb, lane::Sub(in(kIndexHigh), low)), low), d,
                terms[kIndexTerm] + i);
    lane::Store(freq, d, terms[kFreqTerm] + i);
    lane::Store(gain, d, terms[kGainTerm] + i);
    lane::Store(lane::Mul(ea, in(kAmplitude)), d, terms[kAmpTerm] + i);
    return lane::Vector(d, lane::Mul(lane::Mul(ratio, freq), lane::Of(d, inv)));
  }

  template <class D>
  static HWY_INLINE Floats<D> CarrierIncrement(D d, Floats<D> m, const float* const* terms, int i,
                                               Floats<D> inv) {
    const auto term = [&](int t) { return lane::Load(d, terms[t] + i); };
    const auto mi = lane::Mul(lane::Mul(lane::Of(d, m), term(kRatioTerm)), term(kIndexTerm));
    const auto fc = lane::Mul(lane::Add(mi, lane::Set(d, 1.0f)), term(kFreqTerm));
    return lane::Vector(d, lane::Mul(fc, lane::Of(d, inv)));
  }

  template <class D>
  static HWY_INLINE Floats<D> Output(D d, Floats<D> c, const float* const* terms, int i) {
    const auto term = [&](int t) { return lane::Load(d, terms[t] + i); };
    return lane::Vector(d, lane::Mul(term(kGainTerm), lane::Mul(lane::Of(d, c), term(kAmpTerm))));
  }
};

using Engine = movra::HWY_NAMESPACE::VoiceEngine<Rule>;

void Plain(mydsp& v, int count, float** inputs, float* out) {
  Engine::Plain(v, count, inputs, out);
}
void Chunked(mydsp& v, int count, float** inputs, float* out) {
  Engine::Chunked(v, count, inputs, out);
}
void Compute(mydsp& v, int count, float** inputs, float* out) {
  Engine::Compute(v, count, inputs, out);
}
Forms FormsOfTarget() {
  return {&Plain, &Chunked, &Compute, hwy::TargetName(HWY_TARGET)};
}

}  // namespace HWY_NAMESPACE
}  // namespace korvid
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace korvid {

HWY_EXPORT(FormsOfTarget);

Forms formsOfChosenTarget() {
  return HWY_DYNAMIC_DISPATCH(FormsOfTarget)();
}

}  // namespace korvid
#endif  // HWY_ONCE
