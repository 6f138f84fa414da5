/*
 * Chooses a libsndfile format code from a file name, writes one-channel float samples under such a
 * code, and reads one-channel files into memory. The code from outputFormatFor is what
 * checkOutputLength and the AtomicAudioWriter constructor take. A writer goes from construction
 * through calls of write to a single commit; its members file_, fd_ and tempPath_ record what is
 * still open or on disk, so that discard can undo exactly that at any point. Bad input leaves as
 * AudioInputError, a failure to create or write the file as AudioWriteError.
 */
#include "movra/audio_file.h"

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "movra/file_system.h"

namespace movra {
namespace {

struct NamedSubtype {
  const char* name;
  int subtype;
};

constexpr NamedSubtype kSubtypes[] = {
    {"float", SF_FORMAT_FLOAT},   {"double", SF_FORMAT_DOUBLE}, {"pcm16", SF_FORMAT_PCM_16},
    {"pcm24", SF_FORMAT_PCM_24},  {"pcm32", SF_FORMAT_PCM_32},  {"pcm8", SF_FORMAT_PCM_S8},
    {"u8", SF_FORMAT_PCM_U8},     {"ulaw", SF_FORMAT_ULAW},     {"alaw", SF_FORMAT_ALAW},
    {"vorbis", SF_FORMAT_VORBIS}, {"opus", SF_FORMAT_OPUS},
};

// Without --format: the first of these that the container takes.
constexpr int kUsualSubtypes[] = {SF_FORMAT_PCM_16, SF_FORMAT_FLOAT, SF_FORMAT_VORBIS,
                                  SF_FORMAT_OPUS, SF_FORMAT_MPEG_LAYER_III};

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Extensions that libsndfile's own list does not name, with the sample
// format they imply (0: the container's usual one).
struct ExtensionAlias {
  const char* extension;
  int major;
  int subtype;
};
constexpr ExtensionAlias kAliases[] = {
    {"aif", SF_FORMAT_AIFF, 0},
    {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
};

// Major format (and implied sample format) for an extension; major 0 when
// libsndfile knows none.
ExtensionAlias formatForExtension(const std::string& ext) {
  // Aliases come first because libsndfile's list gives a container but no sample format, hence the
  // 0 in what the loop below returns.
  for (const ExtensionAlias& a : kAliases)
    if (ext == a.extension) return a;
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO info{};
    // The command takes an index in format and replaces it with the major format code, so the
    // index is set afresh on each round.
    info.format = i;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info);
    if (info.extension && ext == info.extension) return {nullptr, info.format, 0};
  }
  return {nullptr, 0, 0};
}

// Asks for one channel, which is all the writer produces. The 44100 Hz is only a probe; the
// writer's constructor repeats the check with the real rate.
bool accepted(int format) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = format;
  return sf_format_check(&info) != 0;
}

// libsndfile's message for the last error of `file` (null: of the last
// open), without the line end that its Windows system messages carry.
std::string sndfileError(SNDFILE* file) {
  std::string why = sf_strerror(file);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' '))
    why.pop_back();
  return why;
}

// Gives "." for "out.wav", "/" for "/out.wav" and "a" for "a/out.wav"; without the second case the
// root would come out as an empty string.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(fs::kFolderSeparators);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(fs::kFolderSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string sampleFormatNames() {
  std::string names;
  for (const NamedSubtype& s : kSubtypes) {
    if (!names.empty()) names += ", ";
    names += s.name;
  }
  return names;
}

int outputFormatFor(const std::string& path, const std::string& sampleFormat) {
  const std::string name = fileNameOf(path);
  // Searched in the name alone, so that the dot in "v1.2/out" is not taken for an extension. A dot
  // in first place (".wav") or last place ("out.") gives none either.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
    throw AudioInputError{"output file '" + path +
                          "' has no extension to tell its format (.wav, .aiff, .flac, ...)"};
  const std::string ext = lower(name.substr(dot + 1));
  const ExtensionAlias known = formatForExtension(ext);
  const int major = known.major;
  if (major == 0)
    throw AudioInputError{"no audio format is known for the extension '." + ext + "'"};

  if (!sampleFormat.empty()) {
    for (const NamedSubtype& s : kSubtypes) {
      if (sampleFormat != s.name) continue;
      if (!accepted(major | s.subtype))
        throw AudioInputError{"sample format '" + sampleFormat + "' cannot be written to a ." +
                              ext + " file"};
      return major | s.subtype;
    }
    throw AudioInputError{"unknown sample format '" + sampleFormat +
                          "' (known: " + sampleFormatNames() + ")"};
  }
  // WAV holds the samples exactly as computed.
  if (major == SF_FORMAT_WAV) return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  // Without this step ".opus" would get Vorbis: the Ogg container takes neither of the first two
  // usual subtypes, and Vorbis stands before Opus in that list.
  if (known.subtype != 0 && accepted(major | known.subtype)) return major | known.subtype;
  for (int subtype : kUsualSubtypes)
    if (accepted(major | subtype)) return major | subtype;
  throw AudioInputError{"no mono sample format is known for ." + ext + " files"};
}

void checkOutputLength(const std::string& path, int format, int64_t frames) {
  const int major = format & SF_FORMAT_TYPEMASK;
  if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_AIFF) return;
  int64_t bytes = 0;  // per sample
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      bytes = 1;
      break;
    case SF_FORMAT_PCM_16:
      bytes = 2;
      break;
    case SF_FORMAT_PCM_24:
      bytes = 3;
      break;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      bytes = 4;
      break;
    case SF_FORMAT_DOUBLE:
      bytes = 8;
      break;
    default:
      return;
  }
  // The header's own chunks take a few hundred bytes of the 32-bit count.
  constexpr int64_t kDataBytes = 0xFFFFFFFFLL - 4096;
  // Dividing the limit keeps the test free of the overflow that frames * bytes would risk. With
  // 4-byte samples, 4294963199 / 4 lets 1073740799 frames through.
  if (frames <= kDataBytes / bytes) return;
  const std::string name = fileNameOf(path);
  throw AudioInputError{std::to_string(frames) + " samples of " + std::to_string(bytes) +
                        " bytes do not fit a ." + lower(name.substr(name.rfind('.') + 1)) +
                        " file, which holds at most 4 GiB of them; write .w64, .rf64 or .caf, "
                        "or choose a smaller --format"};
}

bool holdsSamplesBeyondFullScale(int format) {
  const int subtype = format & SF_FORMAT_SUBMASK;
  return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

AtomicAudioWriter::AtomicAudioWriter(const std::string& path, int format, int samplingRate)
    : path_(path) {
  const std::string folder = folderOf(path);
  const fs::Kind folderKind = fs::kindOf(folder);
  if (folderKind == fs::Kind::Missing)
    throw AudioInputError{"folder '" + folder + "' of the output file does not exist"};
  if (folderKind != fs::Kind::Folder)
    throw AudioInputError{"'" + folder + "' of the output file's path is not a folder"};
  if (fs::kindOf(path) == fs::Kind::Folder)
    throw AudioInputError{"output '" + path + "' is a folder"};

  SF_INFO info{};
  info.samplerate = samplingRate;
  info.channels = 1;
  info.format = format;
  if (!sf_format_check(&info))
    throw AudioInputError{"this output format does not take a sampling rate of " +
                          std::to_string(samplingRate) + " Hz"};

  const std::string name = fileNameOf(path);
  // The final name needs its own test: the temporary name is cut and could be created even where
  // the rename to the full name would fail. A result of 0 or less sets no limit.
  const long nameMax = fs::nameMax(folder);
  if (nameMax > 0 && name.size() > static_cast<std::size_t>(nameMax))
    throw AudioInputError{"output file name is too long: " + std::to_string(name.size()) +
                          " bytes, the folder takes at most " + std::to_string(nameMax)};

  // Hidden and beside the target, so that the rename stays on one file system;
  // the name part is cut so that the suffix always fits.
  std::string temp = folder + "/." + name.substr(0, 200) + ".movra-XXXXXX";
  fd_ = fs::createTemporary(temp);
  if (fd_ < 0)
    throw AudioWriteError{"cannot create a file in '" + folder + "': " + std::strerror(errno)};
  // Set only once the file exists, so that discard has a path to remove exactly when there is a
  // file.
  tempPath_ = temp;
  fs::removeOnInterrupt(tempPath_);

  // The final 0 leaves the descriptor open when libsndfile closes the file, because commit still
  // has to sync it and discard to close it.
  SNDFILE* file = sf_open_fd(fd_, SFM_WRITE, &info, 0);
  if (!file) {
    // On a fresh empty file only a system error is a failure of the disk;
    // anything else is a format refusing these settings.
    const bool systemError = sf_error(nullptr) == SF_ERR_SYSTEM;
    const std::string why = sndfileError(nullptr);
    // A constructor that throws gets no destructor call, so the descriptor and the temporary file
    // are released here.
    discard();
    if (!systemError) throw AudioInputError{"cannot write '" + path + "': " + why};
    throw AudioWriteError{"cannot write '" + path + "': " + why};
  }
  file_ = file;
  // Integer formats clip rather than wrap samples beyond full scale.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AtomicAudioWriter::~AtomicAudioWriter() {
  discard();
}

// Can run at any stage and more than once, since each step resets the member it tested. libsndfile
// closes first because it may still write the header through the descriptor.
void AtomicAudioWriter::discard() {
  if (file_) sf_close(static_cast<SNDFILE*>(file_));
  file_ = nullptr;
  if (fd_ >= 0) fs::closeFile(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) fs::removeFile(tempPath_);
  tempPath_.clear();
  fs::keepOnInterrupt();
}

void AtomicAudioWriter::write(const float* samples, int count) {
  SNDFILE* file = static_cast<SNDFILE*>(file_);
  if (sf_writef_float(file, samples, count) != count)
    throw AudioWriteError{"writing '" + path_ + "' failed: " + sndfileError(file)};
}

// To be called once, after the last write. The data is synced before the rename, so that the
// target's name does not come to stand for data still on its way to the disk. A throw before the
// rename leaves the temporary file to the destructor.
void AtomicAudioWriter::commit() {
  SNDFILE* file = static_cast<SNDFILE*>(file_);
  sf_write_sync(file);
  const int closed = sf_close(file);
  // Cleared before the result is looked at: the handle is gone even when closing failed, so the
  // message has to come from the error number and discard must not close it again.
  file_ = nullptr;
  if (closed != 0)
    throw AudioWriteError{"writing '" + path_ + "' failed: " + sf_error_number(closed)};
  if (fs::syncFile(fd_) != 0)
    throw AudioWriteError{"writing '" + path_ + "' failed: " + std::strerror(errno)};
  const int fd = fd_;
  // Likewise given up before closing, so that a failed close is not repeated by discard on a
  // number that may by then belong to another file.
  fd_ = -1;
  if (fs::closeFile(fd) != 0)
    throw AudioWriteError{"writing '" + path_ + "' failed: " + std::strerror(errno)};
  if (fs::replaceFile(tempPath_, path_) != 0)
    throw AudioWriteError{"cannot move the render into '" + path_ + "': " + std::strerror(errno)};
  tempPath_.clear();
  fs::keepOnInterrupt();
}

std::vector<float> readMonoFile(const std::string& path, int samplingRate, int64_t maxFrames) {
  const int fd = fs::openForReading(path);
  if (fd < 0)
    throw AudioInputError{"cannot read audio file '" + path + "': " + std::strerror(errno)};
  SF_INFO info{};
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
  if (!file) {
    const std::string why = sndfileError(nullptr);
    // Until closer exists below, the descriptor has to be closed by hand; SF_FALSE tells
    // libsndfile to leave it to the caller.
    fs::closeFile(fd);
    throw AudioInputError{"cannot read audio file '" + path + "': " + why};
  }
  struct Closer {
    SNDFILE* f;
    int fd;
    ~Closer() {
      sf_close(f);
      fs::closeFile(fd);
    }
  } closer{file, fd};
  // libsndfile reads a file whose data stops short of its header's length as
  // a shorter file; its log is the only place that tells.
  char log[2048] = "";
  sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
  if (std::strstr(log, "should be"))
    throw AudioInputError{"audio file '" + path +
                          "' is truncated: its header promises more data than it holds"};
  if (info.channels != 1)
    throw AudioInputError{"audio file '" + path + "' has " + std::to_string(info.channels) +
                          " channels; only one-channel files can feed an inlet"};
  if (info.samplerate != samplingRate)
    throw AudioInputError{"audio file '" + path + "' is at " + std::to_string(info.samplerate) +
                          " Hz, the render at " + std::to_string(samplingRate) + " Hz"};
  // A longer file is read only as far as asked: 10 s at 44100 Hz for a 2 s render gives 88200
  // samples, not 441000. A shorter one gives a shorter vector, without padding.
  const int64_t frames = info.frames < maxFrames ? info.frames : maxFrames;
  std::vector<float> samples(static_cast<std::size_t>(frames > 0 ? frames : 0));
  const sf_count_t got =
      sf_readf_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  if (got != static_cast<sf_count_t>(samples.size()))
    throw AudioInputError{"audio file '" + path +
                          "' ends early or is damaged: " + sndfileError(file)};
  return samples;
}

}  // namespace movra
