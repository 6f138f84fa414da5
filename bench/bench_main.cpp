// Runs the benchmarks after measuring the phase step they are compared to,
// so that the reference is taken before anything else warms or loads the
// processor.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/phase_floor.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::fprintf(stderr, "phase step alone: %.3f ns\n", phaseFloorNanoseconds());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
