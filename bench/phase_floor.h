// The reference every figure is divided by: one oscillator's phase step
// alone (add, exact floor, subtract), with the floor the voices use in this
// build on this processor.
#pragma once

// Nanoseconds per step, measured once per run (the best of several
// timings) and kept for every benchmark's ratio counter.
double phaseFloorNanoseconds();

// Runs n steps over the increments from the given phase; returns the last
// phase.
float phaseSteps(const float* increments, int n, float phase);

// Increments of a 440 Hz tone with a slow vibrato at 44100 Hz.
const float* phaseIncrements(int n);
