/*
 * Produces a sine by stepping a phase through one table shared by all instances, each keeping its
 * own phase and rate. init must run before compute, since it fills the table and resets that
 * state.
 */
#include "tests/voices/sine/sine.h"

#include <mutex>

#include "contracts/table_oscillator.h"

namespace sine {

float mydsp::sSineStore[movra::kSineTableSize];
const float* const mydsp::ftbl0 = sSineStore;

void mydsp::fillTables() {
  static std::once_flag filled;
  // Filled once per process, so a later init never rewrites a table that another instance is
  // reading.
  std::call_once(filled, [] { movra::fillSineTable(sSineStore); });
}

void mydsp::buildUserInterface(UI* ui) {
  ui->openVerticalBox("sine");
  ui->closeBox();
}

void mydsp::init(int samplingRate) {
  fillTables();
  instanceInit(samplingRate);
}

void mydsp::instanceInit(int samplingRate) {
  iSampleRate = samplingRate;
  fInvSampleRate = 1.0f / static_cast<float>(iSampleRate);
  fPhase = 0.0f;
}

// Reads both inputs of a sample before it writes the output of that sample.
void mydsp::compute(int count, float** inputs, float** outputs) {
  const float* freq = inputs[kFreq];
  const float* amp = inputs[kAmp];
  float* out = outputs[0];
  for (int i = 0; i < count; ++i) {
    const float value = amp[i] * movra::sineLookup(ftbl0, fPhase);
    // Advanced after the lookup, so the first sample uses phase 0.
    fPhase = movra::wrapPhase(fPhase + (freq[i] * fInvSampleRate));
    out[i] = value;
  }
}

}  // namespace sine
