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
#include <cstdint>
#include <cstring>

#include "contracts/voice_engine-inl.h"
#include "hwy/highway.h"
#include "korvid.h"
#include "korvid_arithmetic.h"
#include "korvid_forms.h"

HWY_BEFORE_NAMESPACE();
namespace korvid {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using movra::HWY_NAMESPACE::ExactFloor;
using movra::HWY_NAMESPACE::Floats;

struct Rule {
  using Processor = mydsp;

  // Input 10 is never read.
  using Inputs = movra::HWY_NAMESPACE::InputVectors;

  struct State {
    float modPhase, carPhase;
    int ramp, rampCounting, rampReset;
    float elapsed, elapsedCounting, elapsedReset;
  };

  // The note counters of each sample, the one serial stage besides the
  // phases.
  template <int kCapacity>
  struct Counters {
    HWY_ALIGN int ramp[kCapacity];
    HWY_ALIGN float elapsed[kCapacity];
  };

  enum Term { kRatioTerm, kIndexTerm, kFreqTerm, kGainTerm, kAmpTerm, kTermCount };
  static constexpr int kTerms = kTermCount;

  static const float* Sine() { return mydsp::ftbl9; }
  static float InvRate(const mydsp& v) { return v.fInvSampleRate; }
  static State Load(const mydsp& v) {
    return {v.fModPhase[1],   v.fCarPhase[1], v.iRampCount[1],     v.iRampSelect[0],
            v.iRampSelect[1], v.fElapsed[1],  v.fElapsedSelect[0], v.fElapsedSelect[1]};
  }
  static void Store(mydsp& v, const State& s) {
    movra::putState(v.iRampSelect[0], s.rampCounting);
    movra::putState(v.fElapsedSelect[0], s.elapsedCounting);
    movra::putState(v.fCarPhase[0], s.carPhase);
    movra::putState(v.fCarPhase[1], s.carPhase);
    movra::putState(v.fModPhase[0], s.modPhase);
    movra::putState(v.fModPhase[1], s.modPhase);
    movra::putState(v.fElapsed[0], s.elapsed);
    movra::putState(v.fElapsed[1], s.elapsed);
    movra::putState(v.iRampCount[0], s.ramp);
    movra::putState(v.iRampCount[1], s.ramp);
  }

  // Ramp counter and elapsed count of samples start .. start + len - 1. The
  // reset holds the note for every value that does not truncate to 0, so the
  // pairs are only ever indexed by 0 or 1.
  template <int kCapacity>
  static HWY_INLINE void Count(State& s, const Inputs& x, int start, int len,
                               Counters<kCapacity>& c) {
    const float* reset = x.in[kReset] + start;
    const float* duration = x.in[kDuration] + start;
    if (kCapacity > 1 && CountInClosedForm(s, reset, duration, len, c)) return;
    int ramp = s.ramp, rampCounting = s.rampCounting;
    float elapsed = s.elapsed, elapsedCounting = s.elapsedCounting;
    for (int i = 0; i < len; ++i) {
      const bool hold = !(reset[i] > -1.0f && reset[i] < 1.0f);
      const int next = ramp + 1;
      rampCounting = next < 101 ? next : 100;
      ramp = hold ? s.rampReset : rampCounting;
      const float nextElapsed = elapsed + 1.0f;
      elapsedCounting = duration[i] < nextElapsed ? duration[i] : nextElapsed;
      elapsed = hold ? s.elapsedReset : elapsedCounting;
      c.ramp[i] = ramp;
      c.elapsed[i] = elapsed;
    }
    s.ramp = ramp;
    s.rampCounting = rampCounting;
    s.elapsed = elapsed;
    s.elapsedCounting = elapsedCounting;
  }

  // The counters of a run without a serial loop, where that gives their
  // values bit for bit: no sample resets, the duration D keeps its bits and
  // is a finite number from 1 on, and e0 + 1, ..., e0 + len are all exact
  // (e0 >= 0, e0 + len exact below 2^24). The ramp of sample i is then
  // min(ramp0 + i + 1, 100) and the elapsed count D < e0 + i + 1 ? D :
  // e0 + i + 1: once cut to D the count stays D, as D < D + 1. Returns
  // false, having written nothing, where the conditions fail.
  template <int kCapacity>
  static HWY_INLINE bool CountInClosedForm(State& s, const float* reset, const float* duration,
                                           int len, Counters<kCapacity>& c) {
    const float e0 = s.elapsed;
    const float d = duration[0];
    const float last = e0 + static_cast<float>(len);
    if (!(e0 >= 0.0f && last < 16777216.0f && d >= 1.0f && d < 3.0e38f && s.ramp <= 100 &&
          static_cast<double>(last) == static_cast<double>(e0) + static_cast<double>(len)))
      return false;
    // Every duration with D's bits, every reset within (-1, 1).
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const int n = static_cast<int>(hn::Lanes(df));
    const auto held = hn::BitCast(di, hn::Set(df, d));
    auto off = hn::Zero(di);
    int i = 0;
    for (; i + n <= len; i += n) {
      const auto r = hn::LoadU(df, reset + i);
      const auto running = hn::And(hn::Gt(r, hn::Set(df, -1.0f)), hn::Lt(r, hn::Set(df, 1.0f)));
      off = hn::Or(off,
                   hn::VecFromMask(di, hn::Ne(hn::BitCast(di, hn::LoadU(df, duration + i)), held)));
      off = hn::Or(off, hn::BitCast(di, hn::VecFromMask(df, hn::Not(running))));
    }
    bool counting = hn::AllTrue(di, hn::Eq(off, hn::Zero(di)));
    for (; i < len; ++i) {
      uint32_t b, bits;
      std::memcpy(&b, duration + i, sizeof b);
      std::memcpy(&bits, &d, sizeof bits);
      counting &= (b == bits) & (reset[i] > -1.0f) & (reset[i] < 1.0f);
    }
    if (!counting) return false;
    // step holds i + 1 in every lane; built once, as Iota goes through memory.
    auto step = hn::Iota(di, 1);
    const auto dv = hn::Set(df, d);
    i = 0;
    for (; i + n <= len; i += n, step = hn::Add(step, hn::Set(di, n))) {
      hn::StoreU(hn::Min(hn::Add(hn::Set(di, s.ramp), step), hn::Set(di, 100)), di, c.ramp + i);
      const auto elapsed = hn::Add(hn::Set(df, e0), hn::ConvertTo(df, step));
      hn::StoreU(hn::IfThenElse(hn::Lt(dv, elapsed), dv, elapsed), df, c.elapsed + i);
    }
    for (; i < len; ++i) {
      const int ramp = s.ramp + i + 1;
      c.ramp[i] = ramp < 101 ? ramp : 100;
      const float elapsed = e0 + static_cast<float>(i + 1);
      c.elapsed[i] = d < elapsed ? d : elapsed;
    }
    s.ramp = s.rampCounting = c.ramp[len - 1];
    s.elapsed = s.elapsedCounting = c.elapsed[len - 1];
    return true;
  }

  // Index n of the envelope table ftbl<n> that selectors v pick: v in 0..7,
  // compared exactly, picks 8 - v; everything else, NaN included, picks 0.
  // -0 equals 0, so it picks ftbl8.
  template <class D>
  static HWY_INLINE hn::Vec<hn::RebindToSigned<D>> EnvelopeIndex(D d, Floats<D> v) {
    const hn::RebindToSigned<D> di;
    // Only a v within 0..7 is converted; a whole number survives the round
    // trip through int unchanged.
    const auto inRange = hn::And(hn::Ge(v, hn::Zero(d)), hn::Le(v, hn::Set(d, 7.0f)));
    const auto c = hn::IfThenElse(inRange, v, hn::Set(d, -1.0f));
    const auto n = hn::ConvertTo(di, c);
    const auto whole = hn::And(hn::Eq(hn::ConvertTo(d, n), c), hn::Ge(c, hn::Zero(d)));
    return hn::IfThenElseZero(hn::RebindMask(di, whole), hn::Sub(hn::Set(di, 8), n));
  }

  // Entries e and e + 1 of the envelope tables the lanes pick, lane by lane.
  template <class D>
  static HWY_INLINE void EnvelopeEntries(D d, hn::Vec<hn::RebindToSigned<D>> table,
                                         hn::Vec<hn::RebindToSigned<D>> entry, Floats<D>& lo,
                                         Floats<D>& hi) {
    const hn::RebindToSigned<D> di;
    constexpr size_t kMax = HWY_MAX_BYTES / sizeof(float);
    HWY_ALIGN int32_t t[kMax], e[kMax];
    HWY_ALIGN float l[kMax], h[kMax];
    hn::Store(table, di, t);
    hn::Store(entry, di, e);
    for (size_t k = 0; k < hn::Lanes(d); ++k) {
      const float* p = arithmetic::kEnvelopeTables[t[k]] + e[k];
      l[k] = p[0];
      h[k] = p[1];
    }
    lo = hn::Load(d, l);
    hi = hn::Load(d, h);
  }

  // Whether every lane of v has the bits of its first lane, first.
  template <class D>
  static HWY_INLINE bool Uniform(D d, Floats<D> v, float first) {
    const hn::RebindToSigned<D> di;
    return hn::AllTrue(di, hn::Eq(hn::BitCast(di, v), hn::BitCast(di, hn::Set(d, first))));
  }

  // Entries e and e + 1 of the envelope tables that selectors sel pick;
  // sel0 is the first lane's selector. Where every lane picks the same table
  // (same selector bits) and the entries lie within one vector from the
  // first lane's (near, rel the offsets, first that entry), the two vectors
  // are loaded from that table and the lanes picked from them; otherwise
  // the entries are read lane by lane.
  template <class D>
  static HWY_INLINE void Envelope(D d, Floats<D> sel, float sel0,
                                  hn::Vec<hn::RebindToSigned<D>> entry, bool near,
                                  hn::Vec<hn::RebindToSigned<D>> offset, int first, Floats<D>& lo,
                                  Floats<D>& hi) {
    if (HWY_LIKELY(near && Uniform(d, sel, sel0))) {
      const float* t = arithmetic::kEnvelopeTables[hn::GetLane(EnvelopeIndex(d, sel))] + first;
      const auto rel = hn::IndicesFromVec(d, offset);
      lo = hn::TableLookupLanes(hn::LoadU(d, t), rel);
      hi = hn::TableLookupLanes(hn::LoadU(d, t + 1), rel);
    } else {
      EnvelopeEntries(d, EnvelopeIndex(d, sel), entry, lo, hi);
    }
  }

  template <class D, class C>
  static HWY_INLINE Floats<D> Prepare(D d, const Inputs& x, int j, const C& counters, int i,
                                      Floats<D> inv, float* const* terms) {
    const hn::RebindToSigned<D> di;
    const auto zero = hn::Zero(d);
    const auto hundred = hn::Set(d, 100.0f);
    // Envelope position x in -0 .. 100: 0 for a negative position; a
    // duration of 0, a negative one or NaN can give a position beyond 100
    // or NaN, both taken as 100.
    const auto p = hn::Div(hn::LoadU(d, counters.elapsed + i), x.at(d, kDuration, j));
    const auto scaled = hn::Mul(p, hundred);
    const auto pos = hn::IfThenElse(hn::Gt(zero, p), zero,
                                    hn::IfThenElse(hn::Le(scaled, hundred), scaled, hundred));
    const auto k = hn::ConvertTo(di, pos);
    const auto fl = ExactFloor(d, pos);
    const auto w1 = hn::Sub(pos, fl);
    const auto w0 = hn::Sub(hn::Add(fl, hn::Set(d, 1.0f)), pos);
    // Position 100 (k = 100) reads entry 100 alone, as the second of the
    // pair 99, 100: no entry beyond 100 takes part.
    const auto entry = hn::Min(k, hn::Set(di, kEnvelopeSize - 2));
    const auto atEnd = hn::RebindMask(d, hn::Gt(k, hn::Set(di, kEnvelopeSize - 2)));
    Floats<D> aLo, aHi, bLo, bHi;
    const auto ampSel = x.at(d, kAmpSelector, j);
    const auto indexSel = x.at(d, kIndexSelector, j);
    if constexpr (hn::MaxLanes(D()) == 1) {
      const int e = hn::GetLane(entry);
      const float* a = arithmetic::kEnvelopeTables[hn::GetLane(EnvelopeIndex(d, ampSel))] + e;
      const float* b = arithmetic::kEnvelopeTables[hn::GetLane(EnvelopeIndex(d, indexSel))] + e;
      aLo = hn::Set(d, a[0]);
      aHi = hn::Set(d, a[1]);
      bLo = hn::Set(d, b[0]);
      bHi = hn::Set(d, b[1]);
    } else {
      // Entries first .. first + n - 1 and the one after are all in the
      // store: first is at most 99.
      const hn::RebindToUnsigned<D> du;
      const int n = static_cast<int>(hn::Lanes(d));
      const int first = hn::GetLane(entry);
      const auto offset = hn::Sub(entry, hn::Set(di, first));
      const bool near = n <= kEnvelopeStride - kEnvelopeSize + 1 &&
                        hn::AllTrue(du, hn::Lt(hn::BitCast(du, offset), hn::Set(du, n)));
      Envelope(d, ampSel, x.in[kAmpSelector][j], entry, near, offset, first, aLo, aHi);
      Envelope(d, indexSel, x.in[kIndexSelector][j], entry, near, offset, first, bLo, bHi);
    }
    const auto ea =
        hn::IfThenElse(atEnd, hn::Mul(w0, aHi), hn::Add(hn::Mul(w0, aLo), hn::Mul(w1, aHi)));
    const auto eb =
        hn::IfThenElse(atEnd, hn::Mul(w0, bHi), hn::Add(hn::Mul(w0, bLo), hn::Mul(w1, bHi)));
    const auto low = x.at(d, kIndexLow, j);
    const auto freq = hn::Mul(x.at(d, kCarrier, j), x.at(d, kCarrierScale, j));
    const auto ratio = x.at(d, kRatio, j);
    const auto g = hn::Mul(hn::ConvertTo(d, hn::LoadU(di, counters.ramp + i)), hn::Set(d, 0.01f));
    hn::StoreU(ratio, d, terms[kRatioTerm] + i);
    hn::StoreU(hn::Add(hn::Mul(eb, hn::Sub(x.at(d, kIndexHigh, j), low)), low), d,
               terms[kIndexTerm] + i);
    hn::StoreU(freq, d, terms[kFreqTerm] + i);
    hn::StoreU(hn::IfThenElse(hn::Gt(zero, g), zero, g), d, terms[kGainTerm] + i);
    hn::StoreU(hn::Mul(ea, x.at(d, kAmplitude, j)), d, terms[kAmpTerm] + i);
    return hn::Mul(hn::Mul(ratio, freq), inv);
  }

  template <class D>
  static HWY_INLINE Floats<D> CarrierIncrement(D d, Floats<D> m, const float* const* terms, int i,
                                               Floats<D> inv) {
    const auto mi = hn::Mul(hn::Mul(m, hn::LoadU(d, terms[kRatioTerm] + i)),
                            hn::LoadU(d, terms[kIndexTerm] + i));
    const auto fc = hn::Mul(hn::Add(mi, hn::Set(d, 1.0f)), hn::LoadU(d, terms[kFreqTerm] + i));
    return hn::Mul(fc, inv);
  }

  template <class D>
  static HWY_INLINE Floats<D> Output(D d, Floats<D> c, const float* const* terms, int i) {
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
