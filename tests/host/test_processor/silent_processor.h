// A test processor without inputs, outputs or controls.
#pragma once

#include "tests/support/stand_in_processor.h"

namespace silenttest {

// The zero template arguments declare no inputs and no outputs, so block must not touch the
// pointers it is given.
class mydsp : public standin::Processor<mydsp, 0, 0> {
 public:
  int iSampleRate;
  int iComputeCalls;
  int iLastCount;

  static constexpr Entry kDescription[] = {openVerticalBox("silenttest"), closeBox()};

  void instanceInit(int samplingRate) override {
    iSampleRate = samplingRate;
    iComputeCalls = 0;
    // Means no block yet, as no real length is negative.
    iLastCount = -1;
  }

  void block(int count, float**, float**) {
    ++iComputeCalls;
    iLastCount = count;
  }
};

}  // namespace silenttest
