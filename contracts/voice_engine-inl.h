// The compute loop shared by both voices: a modulator and a carrier table
// oscillator, the carrier's increment depending on the modulator's value.
// A voice supplies only its stages (a Rule, see below); this engine owns the
// state load and write-back, the chunking, the phase steps and the order in
// which inputs are read and outputs written. Included once per instruction
// set by the voices' kernel files.
//
// Two forms come from the same stages:
// - Plain: the rule sample by sample on one lane, the reference every other
//   form is compared with;
// - Chunked: per chunk of up to kChunk samples, first everything that does
//   not depend on a phase for the whole chunk on full vectors, then the two
//   phase recurrences (the only serial work), then lookups, carrier
//   increments and outputs on full vectors again.
//
// A Rule provides:
//   using Processor;                 the voice's mydsp
//   struct Inputs(float**);          the input vectors of one call
//   struct State { float modPhase, carPhase; ... };  what carries between samples
//   template <int kCapacity> struct Counters;  per-sample serial values
//   static constexpr int kTerms;     phase-independent terms per sample
//   static const float* Sine();
//   static float InvRate(const Processor&);
//   static State Load(const Processor&);  static void Store(Processor&, const State&);
//   static void Count(State&, const Inputs&, int start, int len, Counters<k>&);
//   static V Prepare(d, const Inputs&, int j, const Counters<k>&, int i, V inv,
//                    float* const* terms);
//       the modulator's increment of samples j.. (i in the chunk), and each
//       term k of them stored at terms[k] + i
//   static V CarrierIncrement(d, V modulator, const float* const* terms, int i, V inv);
//   static V Output(d, V carrier, const float* const* terms, int i);
// (The terms pass through memory: vectors of scalable instruction sets
// cannot be held in arrays or structures.)

#if defined(MOVRA_VOICE_ENGINE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MOVRA_VOICE_ENGINE_INL_H_
#undef MOVRA_VOICE_ENGINE_INL_H_
#else
#define MOVRA_VOICE_ENGINE_INL_H_
#endif

#include <type_traits>
#include <utility>

#include "contracts/dsp.h"
#include "contracts/phase_step-inl.h"
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace movra {
namespace HWY_NAMESPACE {

// The input vectors of one call, read through the caller's pointer array:
// the engine reads every input of a chunk before it writes that chunk's
// output, so the pointers stay valid whatever shares memory with the output.
struct InputVectors {
  explicit InputVectors(float** v) : in(v) {}
  const float* const* in;
  template <class D>
  HWY_INLINE Floats<D> at(D d, int inlet, int j) const {
    return hn::LoadU(d, in[inlet] + j);
  }
};

template <class Rule>
struct VoiceEngine {
  using Processor = typename Rule::Processor;
  using Inputs = typename Rule::Inputs;
  using State = typename Rule::State;
  static constexpr int kTerms = Rule::kTerms;

  // Samples per chunk: the buffers stay in the first-level cache.
  static constexpr int kChunk = 256;
  // Samples per group of the pipelined phase loop, and the groups by which
  // the modulator runs ahead of the carrier and the outputs behind it.
  static constexpr int kGroup = 32;
  static constexpr int kLead = 1;
  // Below this many samples a call takes the plain form: the chunked one's
  // set-up would cost more than it saves.
  static constexpr int kChunkedFrom = 8;
  // Groups whose increments reach this size wrap so often that the floor at
  // every step costs less than the mispredicted wrap branches.
  static constexpr float kBranchLimit = 0.25f;

  using D1 = hn::CappedTag<float, 1>;
  using DV = hn::ScalableTag<float>;

  // What the engine needs of a Rule (the list above), checked here so that a
  // voice missing a piece is told so in one line rather than deep inside a
  // form.
  static_assert(std::is_base_of_v<dsp, Processor>, "Rule::Processor must be a dsp");
  static_assert(std::is_constructible_v<Inputs, float**>,
                "Rule::Inputs must be made from the call's input pointers");
  static_assert(std::is_same_v<decltype(State::modPhase), float> &&
                    std::is_same_v<decltype(State::carPhase), float>,
                "Rule::State must hold the phases as float modPhase and carPhase");
  static_assert(kTerms >= 1, "Rule::kTerms must count at least one term");
  static_assert(std::is_same_v<decltype(Rule::Sine()), const float*>,
                "Rule::Sine() must give the table");
  static_assert(std::is_same_v<decltype(Rule::InvRate(std::declval<const Processor&>())), float>,
                "Rule::InvRate(const Processor&) must give a float");
  static_assert(std::is_same_v<decltype(Rule::Load(std::declval<const Processor&>())), State>,
                "Rule::Load(const Processor&) must give the State");
  static_assert(std::is_void_v<decltype(Rule::Store(std::declval<Processor&>(),
                                                    std::declval<const State&>()))>,
                "Rule::Store(Processor&, const State&) must exist");
  static_assert(std::is_void_v<
                    decltype(Rule::Count(std::declval<State&>(), std::declval<const Inputs&>(), 0,
                                         0, std::declval<typename Rule::template Counters<1>&>()))>,
                "Rule::Count(State&, const Inputs&, int, int, Counters<k>&) must exist");

  // The per-sample rule on one lane. kQuickWrap takes each phase step by
  // StepPhase, the wrap behind a branch (the form for short calls), instead
  // of the rule's floor at every step.
  template <bool kQuickWrap = false>
  static void Plain(Processor& v, int count, float** inputs, float* out) {
    PlainSteps<kQuickWrap>(v, count, inputs, out);
  }

  // Plain's loop, inlined where it is called, so that a call with a known
  // count compiles to straight-line code. The quick form keeps the phases
  // as scalars and looks up by SineLookupOne: nothing on the path from one
  // phase to the next is moved between lanes.
  template <bool kQuickWrap>
  static HWY_INLINE void PlainSteps(Processor& v, int count, float** inputs, float* out) {
    const Inputs x(inputs);
    const D1 d1;
    const float* sine = Rule::Sine();
    const auto inv = hn::Set(d1, Rule::InvRate(v));
    State s = Rule::Load(v);
    typename Rule::template Counters<1> counters;
    float term[kTerms];
    float* terms[kTerms];
    for (int t = 0; t < kTerms; ++t) terms[t] = term + t;
    if constexpr (kQuickWrap) {
      float modPhase = s.modPhase;
      float carPhase = s.carPhase;
      for (int i = 0; i < count; ++i) {
        Rule::Count(s, x, i, 1, counters);
        const float modInc = hn::GetLane(Rule::Prepare(d1, x, i, counters, 0, inv, terms));
        modPhase = StepPhase(modInc, modPhase);
        const uintptr_t modNext = LikelyNextEntry(modPhase, modInc);
        PrefetchEntry(sine, modNext);
        const auto m = SineLookupOne(d1, sine, modPhase);
        const float carInc = hn::GetLane(Rule::CarrierIncrement(d1, m, terms, 0, inv));
        carPhase = StepPhase(carInc, carPhase);
        // The carrier's increment moves with the modulator, from one sample
        // to the next, by more than a table line, so this sample's would
        // name the wrong line most of the time: the next one is guessed at
        // the modulator's likely next value instead (the entry whose line
        // was just asked for, read without interpolation), with this
        // sample's terms.
        const float carNextInc = hn::GetLane(
            Rule::CarrierIncrement(d1, hn::Set(d1, EntryNear(sine, modNext)), terms, 0, inv));
        PrefetchEntry(sine, LikelyNextEntry(carPhase, carNextInc));
        const auto c = SineLookupOne(d1, sine, carPhase);
        hn::StoreU(Rule::Output(d1, c, terms, 0), d1, out + i);
      }
      s.modPhase = modPhase;
      s.carPhase = carPhase;
    } else {
      auto modPhase = hn::Set(d1, s.modPhase);
      auto carPhase = hn::Set(d1, s.carPhase);
      for (int i = 0; i < count; ++i) {
        Rule::Count(s, x, i, 1, counters);
        const auto modInc = Rule::Prepare(d1, x, i, counters, 0, inv, terms);
        modPhase = WrapPhase(d1, hn::Add(modInc, modPhase));
        const auto m = SineLookup(d1, sine, modPhase);
        const auto carInc = Rule::CarrierIncrement(d1, m, terms, 0, inv);
        carPhase = WrapPhase(d1, hn::Add(carInc, carPhase));
        const auto c = SineLookup(d1, sine, carPhase);
        hn::StoreU(Rule::Output(d1, c, terms, 0), d1, out + i);
      }
      s.modPhase = hn::GetLane(modPhase);
      s.carPhase = hn::GetLane(carPhase);
    }
    Rule::Store(v, s);
  }

  // One chunk's buffers.
  struct Chunk {
    HWY_ALIGN float modInc[kChunk];
    HWY_ALIGN float modPhase[kChunk];
    HWY_ALIGN float carInc[kChunk];
    HWY_ALIGN float carPhase[kChunk];
    HWY_ALIGN float terms[kTerms][kChunk];
    typename Rule::template Counters<kChunk> counters;
  };

  static void Chunked(Processor& v, int count, float** inputs, float* out) {
    const Inputs x(inputs);
    const float inv = Rule::InvRate(v);
    State s = Rule::Load(v);
    Chunk c;
    for (int start = 0; start < count; start += kChunk) {
      const int len = count - start < kChunk ? count - start : kChunk;
      DoChunk(x, start, len, inv, s, c, out + start);
    }
    Rule::Store(v, s);
  }

  // A call of one sample, in straight-line code: no loop that keeps every
  // input's address in a register, and so none of the register saves the
  // longer forms need.
  static HWY_INLINE void One(Processor& v, float** inputs, float* out) {
    PlainSteps<true>(v, 1, inputs, out);
  }

  // Length-dependent choice between the forms. A call of one sample runs
  // right here, so it costs no further call; longer ones go on in a
  // function of their own, which keeps their register saves off its path.
  static HWY_INLINE void Compute(Processor& v, int count, float** inputs, float* out) {
    if (HWY_LIKELY(count == 1)) {
      One(v, inputs, out);
    } else {
      Longer(v, count, inputs, out);
    }
  }

  // Compute's calls of more than one sample.
  static HWY_NOINLINE void Longer(Processor& v, int count, float** inputs, float* out) {
    if (count < kChunkedFrom) {
      PlainSteps<true>(v, count, inputs, out);
    } else {
      Chunked(v, count, inputs, out);
    }
  }

 private:
  // Calls f(d, i) for i = from, from + Lanes(d), ... up to `to`, on full
  // vectors and then on one lane for the rest.
  template <class F>
  static HWY_INLINE void ForLanes(int from, int to, F f) {
    const DV d;
    const int n = static_cast<int>(hn::Lanes(d));
    int i = from;
    for (; i + n <= to; i += n) f(d, i);
    const D1 d1;
    for (; i < to; ++i) f(d1, i);
  }

  // Whether any increment of inc[from .. to) is not below kBranchLimit in
  // size (not-a-number included).
  static HWY_INLINE bool WrapsOften(const float* inc, int from, int to) {
    bool often = false;
    ForLanes(from, to, [&](auto d, int i) {
      const auto small = hn::Lt(hn::Abs(hn::LoadU(d, inc + i)), hn::Set(d, kBranchLimit));
      often |= !hn::AllTrue(d, small);
    });
    return often;
  }

  // phase[i] for i in [from, to): each from the one before, by StepPhase or,
  // where wraps come at almost every step, by the floor every time.
  static HWY_INLINE float Steps(const float* inc, int from, int to, float p, float* phase) {
    if (HWY_UNLIKELY(WrapsOften(inc, from, to))) {
      for (int i = from; i < to; ++i) phase[i] = p = StepPhaseBranchFree(inc[i], p);
    } else {
      // Unrolled: the loop's own count and branch would cost as much as the
      // add chain.
      int i = from;
      for (; i + 4 <= to; i += 4) {
        phase[i] = p = StepPhase(inc[i], p);
        phase[i + 1] = p = StepPhase(inc[i + 1], p);
        phase[i + 2] = p = StepPhase(inc[i + 2], p);
        phase[i + 3] = p = StepPhase(inc[i + 3], p);
      }
      for (; i < to; ++i) phase[i] = p = StepPhase(inc[i], p);
    }
    return p;
  }

  static HWY_INLINE void DoChunk(const Inputs& x, int start, int len, float inv, State& s, Chunk& c,
                                 float* out) {
    const float* sine = Rule::Sine();
    // The serial counters, then every phase-independent term. Every input
    // sample of the chunk is read here, before any output of it is written,
    // so the output may share memory with any input.
    Rule::Count(s, x, start, len, c.counters);
    float* terms[kTerms];
    for (int t = 0; t < kTerms; ++t) terms[t] = c.terms[t];
    ForLanes(0, len, [&](auto d, int i) {
      const auto modInc = Rule::Prepare(d, x, start + i, c.counters, i, hn::Set(d, inv), terms);
      hn::StoreU(modInc, d, c.modInc + i);
    });

    // The phases, group by group: the modulator kLead groups ahead of the
    // carrier, so that the two recurrences are independent within one
    // iteration and overlap, and the outputs kLead groups behind. A vector
    // load of phases that were just written one by one would wait for those
    // stores to leave the processor; kLead groups later they have.
    float modPhase = s.modPhase;
    float carPhase = s.carPhase;
    const int groups = (len + kGroup - 1) / kGroup;
    const auto from = [](int q) { return q * kGroup; };
    const auto to = [len](int q) { return len - q * kGroup < kGroup ? len : (q + 1) * kGroup; };
    for (int q = 0; q < kLead && q < groups; ++q)
      modPhase = Steps(c.modInc, from(q), to(q), modPhase, c.modPhase);
    for (int q = 0; q < groups + kLead; ++q) {
      if (q + kLead < groups) {
        modPhase = Steps(c.modInc, from(q + kLead), to(q + kLead), modPhase, c.modPhase);
      }
      if (q < groups) {
        ForLanes(from(q), to(q), [&](auto d, int i) {
          const auto m = SineLookup(d, sine, hn::LoadU(d, c.modPhase + i));
          hn::StoreU(Rule::CarrierIncrement(d, m, terms, i, hn::Set(d, inv)), d, c.carInc + i);
        });
        carPhase = Steps(c.carInc, from(q), to(q), carPhase, c.carPhase);
      }
      if (q >= kLead) {
        ForLanes(from(q - kLead), to(q - kLead), [&](auto d, int i) {
          const auto carrier = SineLookup(d, sine, hn::LoadU(d, c.carPhase + i));
          hn::StoreU(Rule::Output(d, carrier, terms, i), d, out + i);
        });
      }
    }
    s.modPhase = modPhase;
    s.carPhase = carPhase;
  }
};

}  // namespace HWY_NAMESPACE
}  // namespace movra
HWY_AFTER_NAMESPACE();

#endif  // MOVRA_VOICE_ENGINE_INL_H_
