// The contract of a signal processor: counts, set-up for a sampling rate,
// control description, and block computation.
#pragma once

class UI;

class dsp {
 public:
  virtual int getNumInputs() = 0;
  virtual int getNumOutputs() = 0;
  virtual void buildUserInterface(UI* ui) = 0;
  virtual void init(int samplingRate) = 0;
  virtual void compute(int count, float** inputs, float** outputs) = 0;

 protected:
  // A processor owns no resources; it is released through its concrete type,
  // never through dsp*, so the destructor stays out of the dispatch table.
  ~dsp() = default;
};
