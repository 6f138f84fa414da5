// Audio files through libsndfile: choosing an output format from a file name,
// writing a render atomically, and reading a mono input file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace movra {

// Thrown for files that cannot be used as given (bad name, format, content).
struct AudioInputError {
  std::string message;
};
// Thrown when writing fails part way (disk full, I/O error).
struct AudioWriteError {
  std::string message;
};

// libsndfile format code for path's extension and an optional sample format
// name (empty: the container's usual one; 32-bit float for .wav).
// Throws AudioInputError.
int outputFormatFor(const std::string& path, const std::string& sampleFormat);

// Whether a file of this format keeps samples beyond -1..1 (float formats);
// others clip or distort them.
bool holdsSamplesBeyondFullScale(int format);

// Throws AudioInputError when a file of this format cannot hold `frames`
// samples of one channel: WAV and AIFF headers count the bytes in 32 bits,
// which a longer file overflows (a reader would see a fraction of it).
void checkOutputLength(const std::string& path, int format, int64_t frames);

// Names accepted by outputFormatFor, for --help.
std::string sampleFormatNames();

// Writes to a temporary file beside the target and renames it into place on
// commit(); until then, and if anything fails, the target is untouched and
// the temporary file is removed.
class AtomicAudioWriter {
 public:
  // Throws AudioInputError when the target's folder does not exist or the
  // format refuses this rate, AudioWriteError when the temporary file cannot
  // be created or written.
  AtomicAudioWriter(const std::string& path, int format, int samplingRate);
  ~AtomicAudioWriter();
  AtomicAudioWriter(const AtomicAudioWriter&) = delete;
  AtomicAudioWriter& operator=(const AtomicAudioWriter&) = delete;

  // Throws AudioWriteError.
  void write(const float* samples, int count);
  void commit();

 private:
  void discard();

  std::string path_;
  std::string tempPath_;
  int fd_ = -1;
  void* file_ = nullptr;  // SNDFILE*
};

// The samples of a one-channel audio file, at most maxFrames of them.
// Throws AudioInputError when the file cannot be read, has more than one
// channel, or its rate is not samplingRate.
std::vector<float> readMonoFile(const std::string& path, int samplingRate, int64_t maxFrames);

}  // namespace movra
