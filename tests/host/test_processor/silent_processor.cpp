/*
 * Describes an empty box and touches no signals: instanceInit clears the call record, and compute
 * only counts calls and notes the last length.
 */
#include "tests/host/test_processor/silent_processor.h"

namespace silenttest {

void mydsp::buildUserInterface(UI* ui) {
  ui->openVerticalBox("silenttest");
  ui->closeBox();
}

void mydsp::init(int samplingRate) {
  instanceInit(samplingRate);
}

void mydsp::instanceInit(int samplingRate) {
  iSampleRate = samplingRate;
  iComputeCalls = 0;
  iLastCount = -1;
}

void mydsp::compute(int count, float**, float**) {
  ++iComputeCalls;
  iLastCount = count;
}

}  // namespace silenttest
