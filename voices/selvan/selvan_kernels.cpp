// selvan~'s per-sample rule, written once as lane stages for the shared
// voice engine, and compiled for every instruction set Highway targets:
//   fm = (in5 * in6) + (in7 + in8)
//   modulator phase from (fm * inv) + previous, value m from the table
//   fc = ((in9 * in10) * m) + ((in0 * in1) + in2)
//   carrier phase from (fc * inv) + previous, value c from the table
//   out = (in3 * in4) * c
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "voices/selvan/selvan_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// foreach_target.h must come first.
#include "contracts/voice_engine-inl.h"
#include "hwy/highway.h"
#include "voices/selvan/selvan.h"
#include "voices/selvan/selvan_forms.h"

HWY_BEFORE_NAMESPACE();
namespace selvan {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using movra::HWY_NAMESPACE::Floats;

struct Rule {
  using Processor = mydsp;

  using Inputs = movra::HWY_NAMESPACE::InputVectors;

  struct State {
    float modPhase, carPhase;
  };

  // selvan has no serial state besides the phases.
  template <int kCapacity>
  struct Counters {};
  template <int kCapacity>
  static void Count(State&, const Inputs&, int, int, Counters<kCapacity>&) {}

  // The carrier frequency's depth and base, and the amplitude.
  enum Term { kDepthTerm, kBaseTerm, kAmpTerm, kTermCount };
  static constexpr int kTerms = kTermCount;

  static const float* Sine() { return mydsp::ftbl0; }
  static float InvRate(const mydsp& v) { return v.fInvSampleRate; }
  static State Load(const mydsp& v) { return {v.fModPhase[1], v.fCarPhase[1]}; }
  static void Store(mydsp& v, const State& s) {
    movra::putState(v.fModPhase[0], s.modPhase);
    movra::putState(v.fModPhase[1], s.modPhase);
    movra::putState(v.fCarPhase[0], s.carPhase);
    movra::putState(v.fCarPhase[1], s.carPhase);
  }

  // in3 * in4. Where both are NaN the product is one of the two, and which
  // one depends on the operand order the compiler picked for that form of
  // the loop; the amplitude reaches the output unchanged, so that choice is
  // fixed here: the first factor's NaN, quieted, as the processor gives it
  // for the rule's order. Where the first factor is NaN it is multiplied by
  // itself, which gives that NaN in either order; the product is the same
  // wherever at most one factor is NaN.
  template <class D>
  static HWY_INLINE Floats<D> AmplitudeProduct(D /*d*/, Floats<D> a, Floats<D> b) {
    return hn::Mul(a, hn::IfThenElse(hn::IsNaN(a), a, b));
  }

  template <class D, class C>
  static HWY_INLINE Floats<D> Prepare(D d, const Inputs& x, int j, const C&, int i, Floats<D> inv,
                                      float* const* terms) {
    // The modulator's frequency first: in a one-sample call it heads the
    // chain that every later step waits for, and the loads go out in about
    // the order written.
    const auto fm = hn::Add(hn::Mul(x.at(d, kModFreq, j), x.at(d, kModScale, j)),
                            hn::Add(x.at(d, kModOffsetA, j), x.at(d, kModOffsetB, j)));
    hn::StoreU(hn::Mul(x.at(d, kDepth, j), x.at(d, kDepthScale, j)), d, terms[kDepthTerm] + i);
    hn::StoreU(
        hn::Add(hn::Mul(x.at(d, kCarFreq, j), x.at(d, kCarScale, j)), x.at(d, kCarOffset, j)), d,
        terms[kBaseTerm] + i);
    hn::StoreU(AmplitudeProduct(d, x.at(d, kAmp, j), x.at(d, kAmpScale, j)), d,
               terms[kAmpTerm] + i);
    return hn::Mul(fm, inv);
  }

  template <class D>
  static HWY_INLINE Floats<D> CarrierIncrement(D d, Floats<D> m, const float* const* terms, int i,
                                               Floats<D> inv) {
    const auto depth = hn::LoadU(d, terms[kDepthTerm] + i);
    return hn::Mul(hn::Add(hn::Mul(depth, m), hn::LoadU(d, terms[kBaseTerm] + i)), inv);
  }

  template <class D>
  static HWY_INLINE Floats<D> Output(D d, Floats<D> c, const float* const* terms, int i) {
    return hn::Mul(hn::LoadU(d, terms[kAmpTerm] + i), c);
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
}  // namespace selvan
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace selvan {

HWY_EXPORT(FormsOfTarget);

Forms formsOfChosenTarget() {
  return HWY_DYNAMIC_DISPATCH(FormsOfTarget)();
}

}  // namespace selvan
#endif  // HWY_ONCE
