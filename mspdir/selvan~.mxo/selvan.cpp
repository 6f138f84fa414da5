#include "selvan.h"

#include <cmath>
#include <mutex>

#include "contracts/oscillator_pair.h"
#include "contracts/phase_scan.h"
#include "contracts/table_oscillator.h"

namespace selvan {

float mydsp::sSineStore[movra::kSineTableSize];
const float* const mydsp::ftbl0 = sSineStore;

// The table's values never change, so it is filled once per load; a later
// fill would only store the same values while other instances read them.
void mydsp::fillTables() {
  static std::once_flag filled;
  std::call_once(filled, [] { movra::fillSineTable(sSineStore); });
}

void mydsp::buildUserInterface(UI* ui) {
  ui->openVerticalBox("selvan");
  ui->closeBox();
}

void mydsp::init(int samplingRate) {
  fillTables();
  instanceInit(samplingRate);
}

void mydsp::instanceInit(int samplingRate) {
  iSampleRate = samplingRate;
  fInvSampleRate = 1.0f / static_cast<float>(iSampleRate);
  fModPhase[0] = 0.0f;
  fModPhase[1] = 0.0f;
  fCarPhase[0] = 0.0f;
  fCarPhase[1] = 0.0f;
}

namespace {

// Writes one state value with a store of its own. The next call reads each
// value with a load of its size; stores the compiler merged into one wider
// store would not be forwarded to those loads, which would then wait until
// the whole previous call had retired.
template <class T>
inline void putState(T& member, T value) {
  *static_cast<volatile T*>(&member) = value;
}

// What carries to the next call, one value per store.
void storeState(mydsp& v, float modPhase, float carPhase) {
  putState(v.fModPhase[0], modPhase);
  putState(v.fModPhase[1], modPhase);
  putState(v.fCarPhase[0], carPhase);
  putState(v.fCarPhase[1], carPhase);
}

// The eleven input vectors of one call, named as in the per-sample rules.
struct Inputs {
  explicit Inputs(float** v)
      : in0(v[0]),
        in1(v[1]),
        in2(v[2]),
        in3(v[3]),
        in4(v[4]),
        in5(v[5]),
        in6(v[6]),
        in7(v[7]),
        in8(v[8]),
        in9(v[9]),
        in10(v[10]) {}
  const float *in0, *in1, *in2, *in3, *in4, *in5, *in6, *in7, *in8, *in9, *in10;
};

#if !defined(MOVRA_X86)

// Per-sample transcription of the voice: the clearest form, and the one
// used where SSE is not available.
void computeDirect(mydsp& v, int count, float** inputs, float* out0) {
  const Inputs x(inputs);
  // State in locals: the output may alias an input, so members would be
  // reloaded after every store.
  const float* table = mydsp::ftbl0;
  const float inv = v.fInvSampleRate;
  float modPhase = v.fModPhase[1];
  float carPhase = v.fCarPhase[1];
  for (int i = 0; i < count; ++i) {
    const float fm = (x.in5[i] * x.in6[i]) + (x.in7[i] + x.in8[i]);
    modPhase = movra::wrapPhase((fm * inv) + modPhase);
    const float m = movra::sineLookup(table, modPhase);
    const float fc = ((x.in9[i] * x.in10[i]) * m) + ((x.in0[i] * x.in1[i]) + x.in2[i]);
    carPhase = movra::wrapPhase((fc * inv) + carPhase);
    const float c = movra::sineLookup(table, carPhase);
    out0[i] = (x.in3[i] * x.in4[i]) * c;
  }
  storeState(v, modPhase, carPhase);
}

#else

using movra::pair::kChunk;
using movra::pair::kLag;
using movra::scan::kPad;

// Below this many samples the chunked forms' start-up costs more than it
// saves.
constexpr int kChunkedFrom = 8;

// The per-sample form on SSE lanes (lane 0 only), with the floor of Wrap:
// the same operations as computeDirect, without the conversions between
// floats and registers.
template <class Wrap>
inline __attribute__((always_inline)) void computeSteps(mydsp& v, int count, float** inputs,
                                                        float* out0) {
  const Inputs x(inputs);
  const float* table = mydsp::ftbl0;
  const __m128 inv = _mm_set_ss(v.fInvSampleRate);
  __m128 modPhase = _mm_set_ss(v.fModPhase[1]);
  __m128 carPhase = _mm_set_ss(v.fCarPhase[1]);
  for (int i = 0; i < count; ++i) {
    const __m128 fm = _mm_add_ss(_mm_mul_ss(_mm_load_ss(x.in5 + i), _mm_load_ss(x.in6 + i)),
                                 _mm_add_ss(_mm_load_ss(x.in7 + i), _mm_load_ss(x.in8 + i)));
    modPhase = Wrap::template wrap<1>(_mm_add_ss(_mm_mul_ss(fm, inv), modPhase));
    const __m128 m = movra::pair::lookup1(table, modPhase);
    const __m128 depth = _mm_mul_ss(_mm_load_ss(x.in9 + i), _mm_load_ss(x.in10 + i));
    const __m128 base = _mm_add_ss(_mm_mul_ss(_mm_load_ss(x.in0 + i), _mm_load_ss(x.in1 + i)),
                                   _mm_load_ss(x.in2 + i));
    const __m128 fc = _mm_add_ss(_mm_mul_ss(depth, m), base);
    carPhase = Wrap::template wrap<1>(_mm_add_ss(_mm_mul_ss(fc, inv), carPhase));
    const __m128 amp = _mm_mul_ss(_mm_load_ss(x.in3 + i), _mm_load_ss(x.in4 + i));
    _mm_store_ss(out0 + i, _mm_mul_ss(amp, movra::pair::lookup1(table, carPhase)));
  }
  storeState(v, _mm_cvtss_f32(modPhase), _mm_cvtss_f32(carPhase));
}

// Both oscillators' phases, carried from chunk to chunk.
struct Phases {
  float mod, car;
};

// One chunk (samples start to start + len - 1) with each oscillator's
// phases for the whole chunk found at once (movra::scan), and the
// table lookups four at a time. chunk.modInc holds the modulator's
// increments, padded with zeros. Each pass reads sample i of its inputs
// before the last pass writes sample i of the output, so the output may
// share memory with an input.
template <class Wrap, int kLanes>
inline __attribute__((always_inline)) void scannedChunk(const Inputs& x, int start, int len,
                                                        float inv, movra::pair::Chunk& chunk,
                                                        Phases& phases, float* out0) {
  using movra::scan::lookup4;
  const float* table = mydsp::ftbl0;
  const __m128 invLanes = _mm_set1_ps(inv);
  float* inc = chunk.modInc;
  float* phase = chunk.values;  // up to kChunk + kPad - 1 entries written
  const int whole = len & ~3;   // samples in groups of four

  phases.mod = movra::scan::scanPhasesOn<Wrap, kLanes>(inc, len, phases.mod, phase);

  // fc = ((in9 x in10) x m) + ((in0 x in1) + in2); the increment is fc x inv.
  for (int i = 0; i < whole; i += 4) {
    const int j = start + i;
    const __m128 m = lookup4(table, _mm_load_ps(phase + i));
    const __m128 depth = _mm_mul_ps(_mm_loadu_ps(x.in9 + j), _mm_loadu_ps(x.in10 + j));
    const __m128 base = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(x.in0 + j), _mm_loadu_ps(x.in1 + j)),
                                   _mm_loadu_ps(x.in2 + j));
    _mm_store_ps(inc + i, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(depth, m), base), invLanes));
  }
  for (int i = whole; i < len; ++i) {
    const int j = start + i;
    const float m = movra::sineLookup(table, phase[i]);
    inc[i] = (((x.in9[j] * x.in10[j]) * m) + ((x.in0[j] * x.in1[j]) + x.in2[j])) * inv;
  }
  phases.car = movra::scan::scanPhasesOn<Wrap, kLanes>(inc, len, phases.car, phase);

  float* out = out0 + start;
  for (int i = 0; i < whole; i += 4) {
    const int j = start + i;
    const __m128 amp = _mm_mul_ps(_mm_loadu_ps(x.in3 + j), _mm_loadu_ps(x.in4 + j));
    _mm_storeu_ps(out + i, _mm_mul_ps(amp, lookup4(table, _mm_load_ps(phase + i))));
  }
  for (int i = whole; i < len; ++i) {
    const int j = start + i;
    out[i] = (x.in3[j] * x.in4[j]) * movra::sineLookup(table, phase[i]);
  }
}

// One chunk with the two phase recurrences stepped together
// (movra::pair::run), for modulators too fast for guessing: everything
// that does not depend on a phase is computed for the whole chunk first.
// chunk.modInc holds the modulator's increments.
template <class Wrap>
inline __attribute__((always_inline)) void pairedChunk(const Inputs& x, int start, int len,
                                                       float inv, movra::pair::Chunk& chunk,
                                                       Phases& phases, float* out0) {
  // The carrier frequency's terms without the modulator, padded with zeros
  // for the steps after the chunk's last sample.
  alignas(16) float base[kChunk + kLag];   // (in0 x in1) + in2
  alignas(16) float depth[kChunk + kLag];  // in9 x in10
  alignas(16) float amp[kChunk];           // in3 x in4
  // Every input of the chunk is read here, before any output of it is
  // written, so the output may share memory with an input.
  MOVRA_INDEPENDENT_ITERATIONS
  for (int i = 0; i < len; ++i) {
    const int j = start + i;
    base[i] = (x.in0[j] * x.in1[j]) + x.in2[j];
    depth[i] = x.in9[j] * x.in10[j];
    amp[i] = x.in3[j] * x.in4[j];
  }
  for (int q = len; q < len + kLag; ++q) base[q] = depth[q] = 0.0f;
  // fc = (depth x m) + base; the increment is fc x inv.
  const __m128 invLane = _mm_set_ss(inv);
  __m128 both = movra::pair::loadPhases(phases.mod, phases.car);
  movra::pair::run<Wrap>(mydsp::ftbl0, chunk, len, both, [&](int i, __m128 m) {
    const __m128 fc = _mm_add_ss(_mm_mul_ss(_mm_load_ss(depth + i), m), _mm_load_ss(base + i));
    return _mm_mul_ss(fc, invLane);
  });
  phases.mod = movra::pair::modPhaseOf(both);
  phases.car = movra::pair::carPhaseOf(both);
  float* out = out0 + start;
  for (int i = 0; i < len; ++i) out[i] = amp[i] * chunk.carrier(i);
}

// The voice in chunks of up to kChunk samples, each taken by the scanned
// or the paired form.
template <class Wrap, int kLanes = 4>
inline __attribute__((always_inline)) void computeChunked(mydsp& v, int count, float** inputs,
                                                          float* out0) {
  const Inputs x(inputs);
  static_assert(kLag >= kPad, "the chunk's increments have room for the padding");
  const float inv = v.fInvSampleRate;
  movra::pair::Chunk chunk;
  Phases phases{v.fModPhase[1], v.fCarPhase[1]};
  for (int start = 0; start < count; start += kChunk) {
    const int len = count - start < kChunk ? count - start : kChunk;
    float* inc = chunk.modInc;
    // Guessing pays while both increments stay small and keep their sign
    // (movra::scan): a phase that turns back crosses the many small binades
    // near 0 again and again. The modulator's value is at most 1 in size,
    // so the carrier's frequency keeps the sign of (in0 x in1) + in2 while
    // |in9 x in10| is smaller, and its increment is at most the sum of the
    // two in size, times inv.
    MOVRA_INDEPENDENT_ITERATIONS
    for (int i = 0; i < len; ++i) {
      const int j = start + i;
      inc[i] = ((x.in5[j] * x.in6[j]) + (x.in7[j] + x.in8[j])) * inv;
    }
    for (int q = len; q < len + kPad; ++q) inc[q] = 0.0f;
    bool unsuited = !movra::scan::suitsGuessing(inc, len);
    // The carrier's terms are looked at in the chunk's first, middle and
    // last samples only: a wrong choice costs time, never exactness.
    for (int j : {start, start + len / 2, start + len - 1}) {
      const float depth = std::fabs(x.in9[j] * x.in10[j]);
      const float base = std::fabs((x.in0[j] * x.in1[j]) + x.in2[j]);
      unsuited = unsuited || !(depth < base) ||
                 !(std::fabs((depth + base) * inv) <= movra::scan::kGuessLimit);
    }
    if (unsuited) {
      pairedChunk<Wrap>(x, start, len, inv, chunk, phases, out0);
    } else {
      scannedChunk<Wrap, kLanes>(x, start, len, inv, chunk, phases, out0);
    }
  }
  storeState(v, phases.mod, phases.car);
}

// The forms as functions of their own: the chunked one keeps several
// kilobytes of buffers on the stack, which the per-sample one should not
// pay for.
__attribute__((noinline)) void computeStepsSse2(mydsp& v, int count, float** inputs, float* out0) {
  computeSteps<movra::TruncatingWrap>(v, count, inputs, out0);
}
__attribute__((noinline)) void computeChunkedSse2(mydsp& v, int count, float** inputs,
                                                  float* out0) {
  computeChunked<movra::TruncatingWrap>(v, count, inputs, out0);
}
#if defined(__SSE4_1__)
__attribute__((noinline)) void computeStepsSse41(mydsp& v, int count, float** inputs, float* out0) {
  computeSteps<movra::RoundingWrap>(v, count, inputs, out0);
}
__attribute__((noinline)) void computeChunkedSse41(mydsp& v, int count, float** inputs,
                                                   float* out0) {
  computeChunked<movra::RoundingWrap>(v, count, inputs, out0);
}
#else
// With the SSE4.1 floor in a baseline build, chosen at run time on
// processors that have it.
MOVRA_SSE41_FUNCTION __attribute__((noinline)) void computeStepsSse41(mydsp& v, int count,
                                                                      float** inputs, float* out0) {
  computeSteps<movra::RoundingWrap>(v, count, inputs, out0);
}
MOVRA_SSE41_FUNCTION __attribute__((noinline)) void computeChunkedSse41(mydsp& v, int count,
                                                                        float** inputs,
                                                                        float* out0) {
  computeChunked<movra::RoundingWrap>(v, count, inputs, out0);
}
#endif
MOVRA_AVX2_FUNCTION __attribute__((noinline)) void computeChunkedAvx2(mydsp& v, int count,
                                                                      float** inputs, float* out0) {
  computeChunked<movra::RoundingWrap, 8>(v, count, inputs, out0);
}

#endif  // MOVRA_X86

}  // namespace

void mydsp::compute(int count, float** inputs, float** outputs) {
  // The vector addresses are taken once, at the start of the call.
  float* out0 = outputs[0];
  if (count <= 0) return;
#if defined(MOVRA_X86)
  const bool sse41 = movra::cpuHasSse41();
  if (count < kChunkedFrom) {
    sse41 ? computeStepsSse41(*this, count, inputs, out0)
          : computeStepsSse2(*this, count, inputs, out0);
  } else if (movra::cpuHasAvx2()) {
    computeChunkedAvx2(*this, count, inputs, out0);
  } else {
    sse41 ? computeChunkedSse41(*this, count, inputs, out0)
          : computeChunkedSse2(*this, count, inputs, out0);
  }
#else
  computeDirect(*this, count, inputs, out0);
#endif
}

}  // namespace selvan
