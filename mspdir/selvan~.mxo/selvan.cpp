#include "selvan.h"

#include <mutex>

#include "contracts/oscillator_pair.h"
#include "contracts/table_oscillator.h"

namespace selvan {

float mydsp::ftbl0[movra::kSineTableSize];

void mydsp::buildUserInterface(UI* ui) {
  ui->openVerticalBox("selvan");
  ui->closeBox();
}

void mydsp::init(int samplingRate) {
  // The table's values never change, so it is filled once per load; a later
  // init would only store the same values while other instances read them.
  static std::once_flag filled;
  std::call_once(filled, [] { movra::fillSineTable(ftbl0); });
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

#if !defined(MOVRA_X86)

// Per-sample transcription of the voice: the clearest form, and the one
// used where SSE is not available.
void computeDirect(mydsp& v, int count, float** inputs, float* out0) {
  const float* in0 = inputs[0];
  const float* in1 = inputs[1];
  const float* in2 = inputs[2];
  const float* in3 = inputs[3];
  const float* in4 = inputs[4];
  const float* in5 = inputs[5];
  const float* in6 = inputs[6];
  const float* in7 = inputs[7];
  const float* in8 = inputs[8];
  const float* in9 = inputs[9];
  const float* in10 = inputs[10];
  // State in locals: the output may alias an input, so members would be
  // reloaded after every store.
  const float* table = mydsp::ftbl0;
  const float inv = v.fInvSampleRate;
  float modPhase = v.fModPhase[1];
  float carPhase = v.fCarPhase[1];
  for (int i = 0; i < count; ++i) {
    const float fm = (in5[i] * in6[i]) + (in7[i] + in8[i]);
    modPhase = movra::wrapPhase((fm * inv) + modPhase);
    const float m = movra::sineLookup(table, modPhase);
    const float fc = ((in9[i] * in10[i]) * m) + ((in0[i] * in1[i]) + in2[i]);
    carPhase = movra::wrapPhase((fc * inv) + carPhase);
    const float c = movra::sineLookup(table, carPhase);
    out0[i] = (in3[i] * in4[i]) * c;
  }
  putState(v.fModPhase[0], modPhase);
  putState(v.fModPhase[1], modPhase);
  putState(v.fCarPhase[0], carPhase);
  putState(v.fCarPhase[1], carPhase);
}

#else

using movra::pair::kChunk;
using movra::pair::kLag;

// Below this many samples the pipelined form's start-up costs more than it
// saves.
constexpr int kPipelineFrom = 8;

// The per-sample form on SSE lanes (lane 0 only), with the floor of Wrap:
// the same operations as computeDirect, without the conversions between
// floats and registers.
template <class Wrap>
inline __attribute__((always_inline)) void computeSteps(mydsp& v, int count, float** inputs,
                                                        float* out0) {
  const float* in0 = inputs[0];
  const float* in1 = inputs[1];
  const float* in2 = inputs[2];
  const float* in3 = inputs[3];
  const float* in4 = inputs[4];
  const float* in5 = inputs[5];
  const float* in6 = inputs[6];
  const float* in7 = inputs[7];
  const float* in8 = inputs[8];
  const float* in9 = inputs[9];
  const float* in10 = inputs[10];
  const float* table = mydsp::ftbl0;
  const __m128 inv = _mm_set_ss(v.fInvSampleRate);
  __m128 modPhase = _mm_set_ss(v.fModPhase[1]);
  __m128 carPhase = _mm_set_ss(v.fCarPhase[1]);
  for (int i = 0; i < count; ++i) {
    const __m128 fm = _mm_add_ss(_mm_mul_ss(_mm_load_ss(in5 + i), _mm_load_ss(in6 + i)),
                                 _mm_add_ss(_mm_load_ss(in7 + i), _mm_load_ss(in8 + i)));
    modPhase = Wrap::template wrap<1>(_mm_add_ss(_mm_mul_ss(fm, inv), modPhase));
    const __m128 m = movra::pair::lookup1(table, modPhase);
    const __m128 depth = _mm_mul_ss(_mm_load_ss(in9 + i), _mm_load_ss(in10 + i));
    const __m128 base =
        _mm_add_ss(_mm_mul_ss(_mm_load_ss(in0 + i), _mm_load_ss(in1 + i)), _mm_load_ss(in2 + i));
    const __m128 fc = _mm_add_ss(_mm_mul_ss(depth, m), base);
    carPhase = Wrap::template wrap<1>(_mm_add_ss(_mm_mul_ss(fc, inv), carPhase));
    const __m128 amp = _mm_mul_ss(_mm_load_ss(in3 + i), _mm_load_ss(in4 + i));
    _mm_store_ss(out0 + i, _mm_mul_ss(amp, movra::pair::lookup1(table, carPhase)));
  }
  const float mod = _mm_cvtss_f32(modPhase);
  const float car = _mm_cvtss_f32(carPhase);
  putState(v.fModPhase[0], mod);
  putState(v.fModPhase[1], mod);
  putState(v.fCarPhase[0], car);
  putState(v.fCarPhase[1], car);
}

// The same voice in chunks: everything that does not depend on a phase is
// computed for the whole chunk in loops the compiler vectorises, around the
// two phase recurrences stepped together (movra::pair::run).
template <class Wrap>
inline __attribute__((always_inline)) void computePipelined(mydsp& v, int count, float** inputs,
                                                            float* out0) {
  const float* in0 = inputs[0];
  const float* in1 = inputs[1];
  const float* in2 = inputs[2];
  const float* in3 = inputs[3];
  const float* in4 = inputs[4];
  const float* in5 = inputs[5];
  const float* in6 = inputs[6];
  const float* in7 = inputs[7];
  const float* in8 = inputs[8];
  const float* in9 = inputs[9];
  const float* in10 = inputs[10];
  const float inv = v.fInvSampleRate;
  movra::pair::Chunk chunk;
  // The carrier frequency's terms without the modulator, padded with zeros
  // for the steps after the chunk's last sample.
  alignas(16) float base[kChunk + kLag];   // (in0 x in1) + in2
  alignas(16) float depth[kChunk + kLag];  // in9 x in10
  alignas(16) float amp[kChunk];           // in3 x in4
  __m128 phases = movra::pair::loadPhases(v.fModPhase[1], v.fCarPhase[1]);
  const __m128 invLane = _mm_set_ss(inv);
  for (int start = 0; start < count; start += kChunk) {
    const int len = count - start < kChunk ? count - start : kChunk;
    // Every input of the chunk is read here, before any output of it is
    // written, so the output may share memory with an input.
    MOVRA_INDEPENDENT_ITERATIONS
    for (int i = 0; i < len; ++i) {
      const int j = start + i;
      chunk.modInc[i] = ((in5[j] * in6[j]) + (in7[j] + in8[j])) * inv;
      base[i] = (in0[j] * in1[j]) + in2[j];
      depth[i] = in9[j] * in10[j];
      amp[i] = in3[j] * in4[j];
    }
    for (int q = len; q < len + kLag; ++q) base[q] = depth[q] = 0.0f;
    // fc = (depth x m) + base; the increment is fc x inv.
    movra::pair::run<Wrap>(mydsp::ftbl0, chunk, len, phases, [&](int i, __m128 m) {
      const __m128 fc = _mm_add_ss(_mm_mul_ss(_mm_load_ss(depth + i), m), _mm_load_ss(base + i));
      return _mm_mul_ss(fc, invLane);
    });
    float* out = out0 + start;
    for (int i = 0; i < len; ++i) out[i] = amp[i] * chunk.carrier(i);
  }
  const float modPhase = movra::pair::modPhaseOf(phases);
  const float carPhase = movra::pair::carPhaseOf(phases);
  putState(v.fModPhase[0], modPhase);
  putState(v.fModPhase[1], modPhase);
  putState(v.fCarPhase[0], carPhase);
  putState(v.fCarPhase[1], carPhase);
}

// The forms as functions of their own: the pipelined one keeps several
// kilobytes of buffers on the stack, which the per-sample one should not
// pay for.
__attribute__((noinline)) void computeStepsSse2(mydsp& v, int count, float** inputs, float* out0) {
  computeSteps<movra::TruncatingWrap>(v, count, inputs, out0);
}
__attribute__((noinline)) void computePipelinedSse2(mydsp& v, int count, float** inputs,
                                                    float* out0) {
  computePipelined<movra::TruncatingWrap>(v, count, inputs, out0);
}
#if defined(__SSE4_1__)
__attribute__((noinline)) void computeStepsSse41(mydsp& v, int count, float** inputs, float* out0) {
  computeSteps<movra::RoundingWrap>(v, count, inputs, out0);
}
__attribute__((noinline)) void computePipelinedSse41(mydsp& v, int count, float** inputs,
                                                     float* out0) {
  computePipelined<movra::RoundingWrap>(v, count, inputs, out0);
}
#else
// With the SSE4.1 floor in a baseline build, chosen at run time on
// processors that have it.
MOVRA_SSE41_FUNCTION __attribute__((noinline)) void computeStepsSse41(mydsp& v, int count,
                                                                      float** inputs, float* out0) {
  computeSteps<movra::RoundingWrap>(v, count, inputs, out0);
}
MOVRA_SSE41_FUNCTION __attribute__((noinline)) void computePipelinedSse41(mydsp& v, int count,
                                                                          float** inputs,
                                                                          float* out0) {
  computePipelined<movra::RoundingWrap>(v, count, inputs, out0);
}
#endif

#endif  // MOVRA_X86

}  // namespace

void mydsp::compute(int count, float** inputs, float** outputs) {
  // The vector addresses are taken once, at the start of the call.
  float* out0 = outputs[0];
  if (count <= 0) return;
#if defined(MOVRA_X86)
  const bool sse41 = movra::cpuHasSse41();
  if (count < kPipelineFrom) {
    sse41 ? computeStepsSse41(*this, count, inputs, out0)
          : computeStepsSse2(*this, count, inputs, out0);
  } else {
    sse41 ? computePipelinedSse41(*this, count, inputs, out0)
          : computePipelinedSse2(*this, count, inputs, out0);
  }
#else
  computeDirect(*this, count, inputs, out0);
#endif
}

}  // namespace selvan
