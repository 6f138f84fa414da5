// korvid~'s per-sample rule, written once as stages for the shared voice
// engine, and compiled for every instruction set Highway targets:
//   counters: reset s, ramp (0..100) and elapsed count (capped at in1)
//   position x from elapsed / in1, weights w0, w1, envelopes E(in8), E(in9)
//   A = E(in8) * in2, I = (E(in9) * (in5 - in6)) + in6, f = in3 * in4
//   modulator phase from ((in7 * f) * inv) + previous, value m
//   carrier phase from (((((m * in7) * I) + 1) * f) * inv) + previous, value c
//   out = g * (c * A), g = ramp * 0.01
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "korvid_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// foreach_target.h must come first.
#include "contracts/voice_engine-inl.h"
#include "hwy/highway.h"
#include "korvid.h"
#include "korvid_counters-inl.h"
#include "korvid_envelopes-inl.h"
#include "korvid_forms.h"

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
  static HWY_INLINE Floats<D> Prepare(D d, const Inputs& x, int j, const C& c, int i,
                                      Floats<D> inv, float* const* terms) {
    // The modulator's frequency (ratio * freq) first: in a one-sample call
    // it heads the chain that every later step waits for, and the loads go
    // out in about the order written.
    if constexpr (!C::kSurveyed) {
      const float freq = x.in[kCarrier][j] * x.in[kCarrierScale][j];
      const float ratio = x.in[kRatio][j];
      Floats<D> eav, ebv;
      PickedEnvelopes(d, x, j, c.elapsed + i, eav, ebv);
      const float ea = hn::GetLane(eav), eb = hn::GetLane(ebv);
      const float low = x.in[kIndexLow][j];
      const int ramp = c.ramp[i];
      const float gain = HWY_UNLIKELY(ramp < 0) ? 0.0f : static_cast<float>(ramp) * 0.01f;
      terms[kRatioTerm][i] = ratio;
      terms[kIndexTerm][i] = (eb * (x.in[kIndexHigh][j] - low)) + low;
      terms[kFreqTerm][i] = freq;
      terms[kGainTerm][i] = gain;
      terms[kAmpTerm][i] = ea * x.in[kAmplitude][j];
      return hn::Set(d, (ratio * freq) * hn::GetLane(inv));
    }
    const auto freq = hn::Mul(x.at(d, kCarrier, j), x.at(d, kCarrierScale, j));
    const auto ratio = x.at(d, kRatio, j);
    const hn::RebindToSigned<D> di;
    const auto step = hn::Add(hn::Iota(di, 1), hn::Set(di, i));
    Floats<D> ea, eb;
    EnvelopesAt(d, x, j, c, i, step, ea, eb);
    const auto low = x.at(d, kIndexLow, j);
    // The gain is negative exactly where the ramp is, and then +0 (the
    // maximum gives its second operand where the comparison fails).
    const auto gain = hn::Max(
        hn::Mul(hn::ConvertTo(d, RampsAt(d, c, i, step)), hn::Set(d, 0.01f)), hn::Zero(d));
    hn::StoreU(ratio, d, terms[kRatioTerm] + i);
    hn::StoreU(hn::Add(hn::Mul(eb, hn::Sub(x.at(d, kIndexHigh, j), low)), low), d,
               terms[kIndexTerm] + i);
    hn::StoreU(freq, d, terms[kFreqTerm] + i);
    hn::StoreU(gain, d, terms[kGainTerm] + i);
    hn::StoreU(hn::Mul(ea, x.at(d, kAmplitude, j)), d, terms[kAmpTerm] + i);
    return hn::Mul(hn::Mul(ratio, freq), inv);
  }

  template <class D>
  static HWY_INLINE Floats<D> CarrierIncrement(D d, Floats<D> m, const float* const* terms, int i,
                                               Floats<D> inv) {
    if constexpr (hn::MaxLanes(D()) == 1) {
      const float mi = (hn::GetLane(m) * terms[kRatioTerm][i]) * terms[kIndexTerm][i];
      return hn::Set(d, ((mi + 1.0f) * terms[kFreqTerm][i]) * hn::GetLane(inv));
    }
    const auto mi = hn::Mul(hn::Mul(m, hn::LoadU(d, terms[kRatioTerm] + i)),
                            hn::LoadU(d, terms[kIndexTerm] + i));
    const auto fc = hn::Mul(hn::Add(mi, hn::Set(d, 1.0f)), hn::LoadU(d, terms[kFreqTerm] + i));
    return hn::Mul(fc, inv);
  }

  template <class D>
  static HWY_INLINE Floats<D> Output(D d, Floats<D> c, const float* const* terms, int i) {
    if constexpr (hn::MaxLanes(D()) == 1) {
      return hn::Set(d, terms[kGainTerm][i] * (hn::GetLane(c) * terms[kAmpTerm][i]));
    }
    return hn::Mul(hn::LoadU(d, terms[kGainTerm] + i),
                   hn::Mul(c, hn::LoadU(d, terms[kAmpTerm] + i)));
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
