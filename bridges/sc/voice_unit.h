// One voice processor as a SuperCollider server unit generator: 11 inputs
// in the processor's inlet order, one audio-rate output.
//
// The unit struct is raw memory to the server (it is neither constructed nor
// destroyed as a C++ object), so everything in it is set by the constructor
// function. The processor and the buffers that hold control-rate and constant
// inputs live in one block from the server's real-time allocator, released by
// the destructor function.
#pragma once

#include <SC_PlugIn.h>

#include <cstdint>
#include <new>

#include "bridges/held_inputs.h"
#include "contracts/sampling_rate.h"
#include "hostglue/fp_mode.h"

namespace movra_sc {

// Set by each plug-in's load function; the unit functions call the server
// through it.
extern InterfaceTable* ft;

template <class Processor, int kInputs>
struct VoiceUnit : public Unit {
  Processor* processor;  // inside `memory`, aligned for Processor
  void* memory;          // the real-time block, or null
  float* inputs[kInputs];
  // The inputs that are not audio rate, each in a buffer of its own.
  movra_bridge::HeldInputs<kInputs> held;
  // Those that may change from block to block (control rate); constants
  // are filled once.
  int changing[kInputs];
  int changingCount;

  // The server calls these through pointers to functions of Unit*; they
  // have that type.
  static void ctor(Unit* base);
  static void dtor(Unit* base);
  static void nextAudio(Unit* base, int count);
  static void nextHeld(Unit* base, int count);

  // The unit generator's name, for the one line a misused unit prints.
  inline static const char* sName = "";

  static void define(const char* name) {
    sName = name;
    (*ft->fDefineUnit)(name, sizeof(VoiceUnit), &ctor, &dtor, 0);
  }
};

template <class Processor, int kInputs>
void VoiceUnit<Processor, kInputs>::ctor(Unit* base) {
  VoiceUnit* unit = static_cast<VoiceUnit*>(base);
  unit->processor = nullptr;
  unit->memory = nullptr;
  unit->held.clear();
  unit->changingCount = 0;
  // The server takes the rate and the numbers of inputs and outputs from
  // the synth definition without checking them against the unit generator.
  if (unit->mCalcRate != calc_FullRate || int(unit->mNumInputs) != kInputs ||
      unit->mNumOutputs != 1) {
    (*ft->fPrint)(
        "%s: runs at audio rate with %d inputs and 1 output only; this one stays silent\n", sName,
        kInputs);
    SETCALC(*ft->fClearUnitOutputs);
    (*ft->fClearUnitOutputs)(unit, 1);
    return;
  }

  const int length = unit->mBufLength;
  int nonAudio = 0;
  for (int k = 0; k < kInputs; ++k) nonAudio += INRATE(k) != calc_FullRate;
  const size_t processorBytes = sizeof(Processor) + alignof(Processor);
  const size_t bytes = processorBytes + size_t(nonAudio) * size_t(length) * sizeof(float);
  unit->memory = (*ft->fRTAlloc)(unit->mWorld, bytes);
  // The server's line and calc function for a failed allocation; the
  // first sample, which the macro leaves as the output's memory held, is
  // cleared here for the units that read it.
  if (!unit->memory) (*ft->fClearUnitOutputs)(unit, 1);
  ClearUnitIfMemFailed(unit->memory);

  uintptr_t at = reinterpret_cast<uintptr_t>(unit->memory);
  at = (at + alignof(Processor) - 1) & ~uintptr_t(alignof(Processor) - 1);
  unit->processor = new (reinterpret_cast<void*>(at)) Processor();
  // The server's sampling rate, truncated, as every host gives it.
  unit->processor->init(truncatedSamplingRate(unit->mWorld->mFullRate.mSampleRate));

  float* buffers = reinterpret_cast<float*>(static_cast<char*>(unit->memory) + processorBytes);
  for (int k = 0; k < kInputs; ++k) {
    if (INRATE(k) == calc_FullRate) {
      unit->inputs[k] = IN(k);
      continue;
    }
    // Control rate and constants: the value held through the block.
    unit->inputs[k] = buffers;
    buffers += length;
    unit->held.attach(k, unit->inputs[k], length, IN0(k));
    if (INRATE(k) != calc_ScalarRate) unit->changing[unit->changingCount++] = k;
  }

  unit->mCalcFunc = nonAudio == 0 ? &nextAudio : &nextHeld;

  // The first output sample for the constructors of the units that read this
  // one, computed on a copy: the processor itself starts its stream at the
  // first block, as in every other host.
  const fpmode::FlushedCall flushed;
  Processor first(*unit->processor);
  first.compute(1, unit->inputs, unit->mOutBuf);
}

template <class Processor, int kInputs>
void VoiceUnit<Processor, kInputs>::dtor(Unit* base) {
  VoiceUnit* unit = static_cast<VoiceUnit*>(base);
  if (!unit->memory) return;
  unit->processor->~Processor();
  (*ft->fRTFree)(unit->mWorld, unit->memory);
}

template <class Processor, int kInputs>
void VoiceUnit<Processor, kInputs>::nextAudio(Unit* base, int count) {
  VoiceUnit* unit = static_cast<VoiceUnit*>(base);
  const fpmode::FlushedCall flushed;
  unit->processor->compute(count, unit->mInBuf, unit->mOutBuf);
}

template <class Processor, int kInputs>
void VoiceUnit<Processor, kInputs>::nextHeld(Unit* base, int count) {
  VoiceUnit* unit = static_cast<VoiceUnit*>(base);
  const fpmode::FlushedCall flushed;
  for (int j = 0; j < unit->changingCount; ++j) {
    const int k = unit->changing[j];
    unit->held.hold(k, IN0(k));
  }
  unit->held.prepare(count);
  unit->processor->compute(count, unit->inputs, unit->mOutBuf);
}

}  // namespace movra_sc
