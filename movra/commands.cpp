/*
 * Carries out the info and render requests: one describes an external, the other runs it and
 * writes its first signal outlet to a file. Both go through loadBundle and createInstance and free
 * the instance at the end. A render passes its typed options through checkSettings and
 * parseInlets, compiles the chain, then repeats fill, perform and write block by block until
 * commit. The host's console is shared state, so the places where it is cleared or redirected
 * matter. Errors leave as UsageError for what the user gave and as RunFailure once processing or
 * writing fails.
 */
#include "movra/commands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "host/embedded/embedded_host.h"
#include "movra/audio_file.h"
#include "movra/bundle_search.h"
#include "movra/inlet_signal.h"
#include "movra/inlet_source.h"

namespace movra {
namespace {

namespace eh = movra::host;

enum : long { kInlet = 1, kOutlet = 2 };

// A line the external posted, told apart from movra's own messages.
void printPosted(const std::string& name, const std::string& line) {
  std::fprintf(stderr, "[%s] %s\n", name.c_str(), line.c_str());
}

std::unique_ptr<eh::Bundle> loadBundle(const std::string& classOrPath,
                                       const std::vector<std::string>& userFolders) {
  std::string error;
  const std::string path = findBundle(classOrPath, bundleFolders(userFolders), &error);
  if (path.empty()) throw UsageError{error};
  eh::Bundle::LoadResult loaded = eh::Bundle::load(path);
  switch (loaded.status) {
    case eh::LoadStatus::Loaded:
      break;
    case eh::LoadStatus::NoFile:
      throw UsageError{"cannot read bundle: " + loaded.error};
    case eh::LoadStatus::NotABundle:
      throw UsageError{"not a bundle: " + loaded.error};
    case eh::LoadStatus::NoMain:
      throw UsageError{"bundle has no main: " + loaded.error};
  }
  if (!loaded.bundle->hasClass()) {
    // What the bundle posted is its own account of why; show it first.
    for (const std::string& line : loaded.bundle->loadLines())
      printPosted(loaded.bundle->name(), line);
    throw UsageError{"bundle '" + path + "' registered no class when loaded"};
  }
  return std::move(loaded.bundle);
}

std::unique_ptr<eh::Instance> createInstance(eh::Bundle& bundle) {
  std::string error;
  std::unique_ptr<eh::Instance> instance = bundle.create(&error);
  if (!instance)
    throw UsageError{"cannot create an instance of " + bundle.classRecord().name + ": " + error};
  return instance;
}

// ---------------------------------------------------------------------------
// info

void printLines(const std::vector<std::string>& lines, const char* indent) {
  for (const std::string& line : lines) std::printf("%s%s\n", indent, line.c_str());
}

// An external may post while it answers, as the shared glue does with its controls for inlet 0;
// those lines are printed below the answer.
void printAssist(eh::Instance& instance, long kind, int index) {
  const eh::AssistReply reply = instance.assist(kind, index);
  std::printf("%s %d: %s\n", kind == kInlet ? "inlet" : "outlet", index,
              reply.text.empty() ? "(no text)" : reply.text.c_str());
  for (const std::string& line : reply.posted) std::printf("  posted: %s\n", line.c_str());
}

// ---------------------------------------------------------------------------
// render

// A whole number from lo to hi, as typed for option name.
int64_t wholeNumber(const std::string& name, const std::string& text, int64_t lo, int64_t hi,
                    const std::string& bounds) {
  int64_t v = 0;
  // from_chars takes no leading space or plus sign and stops at the first character that does not
  // fit, so "64x" fails the test on end; a number too large for 64 bits fails through ec.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
    throw UsageError{name + " '" + text + "' is not a whole number " + bounds};
  return v;
}

struct Settings {
  int rate;
  int block;
  int64_t length;  // in samples
};

// Each value that comes back is at least 1, which the render loop needs in order to advance and
// end.
Settings checkSettings(const RenderRequest& r) {
  Settings s{};
  s.rate = r.rate.empty() ? 44100
                          : static_cast<int>(wholeNumber("--rate", r.rate, 1, kMaxRate,
                                                         "from 1 to " + std::to_string(kMaxRate)));
  s.block = r.block.empty()
                ? 64
                : static_cast<int>(wholeNumber("--block", r.block, 1, kMaxBlock,
                                               "from 1 to " + std::to_string(kMaxBlock)));
  // Equal when both are empty and when both are given, so one comparison refuses both cases.
  if (r.seconds.empty() == r.samples.empty())
    throw UsageError{"give the length with exactly one of --seconds and --samples"};
  const int64_t maxSamples = static_cast<int64_t>(kMaxSeconds) * s.rate;
  if (!r.seconds.empty()) {
    double seconds = 0.0;
    const std::string bounds =
        "more than 0 and at most " + std::to_string(static_cast<int>(kMaxSeconds));
    // Written with negations so that a NaN, for which each comparison is false, is refused as
    // well.
    if (!parseSampleValue(r.seconds, &seconds) || !(seconds > 0.0) || !(seconds <= kMaxSeconds))
      throw UsageError{"--seconds '" + r.seconds + "' is not a number " + bounds};
    // Rounds to the nearest sample: 0.5 s at 44100 Hz gives 22050, while 0.00001 s gives 0.441,
    // hence 0, and is refused below.
    s.length = std::llround(seconds * s.rate);
    if (s.length < 1)
      throw UsageError{"--seconds '" + r.seconds + "' is less than one sample at " +
                       std::to_string(s.rate) + " Hz"};
  } else {
    s.length = wholeNumber("--samples", r.samples, 1, maxSamples,
                           "from 1 to " + std::to_string(maxSamples) + " (3600 seconds at " +
                               std::to_string(s.rate) + " Hz)");
  }
  return s;
}

std::map<int, InletSource> parseInlets(const std::vector<std::string>& texts) {
  std::map<int, InletSource> sources;
  for (const std::string& text : texts) {
    const AssignmentParse parsed = parseInletAssignment(text);
    if (!parsed.ok) throw UsageError{"--in '" + text + "': " + parsed.error};
    if (!sources.emplace(parsed.assignment.inlet, parsed.assignment.source).second)
      throw UsageError{"--in gives inlet " + std::to_string(parsed.assignment.inlet) + " twice"};
  }
  return sources;
}

// Needs the final rate and length, since a file is read only up to length samples and must have
// the render's rate. Its failure becomes a UsageError because the user named the file.
InletSignal signalFor(const InletSource& source, int rate, int64_t length) {
  if (const auto* c = std::get_if<ConstantSource>(&source)) return InletSignal::constant(c->value);
  if (const auto* b = std::get_if<BreakpointSource>(&source))
    return InletSignal::breakpoints(b->points, rate);
  const auto& f = std::get<FileSource>(source);
  try {
    return InletSignal::samples(readMonoFile(f.path, rate, length));
  } catch (const AudioInputError& e) {
    throw UsageError{e.message};
  }
}

// "1 sample", "2 samples".
std::string sampleCount(long long n) {
  return std::to_string(n) + (n == 1 ? " sample" : " samples");
}

std::string formatDb(float peak) {
  // Catches silence, whose logarithm would be minus infinity. A peak of 0.5 gives -6.02 dBFS and
  // 1.0 gives 0.00 dBFS.
  if (!(peak > 0.0f)) return "-inf dBFS";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
  return text;
}

}  // namespace

void runInfo(const InfoRequest& request) {
  eh::clearConsole();
  std::unique_ptr<eh::Bundle> bundle = loadBundle(request.classOrPath, request.folders);
  const eh::ClassRecord& cls = bundle->classRecord();
  std::printf("class: %s\nbundle: %s\n", cls.name.c_str(), bundle->path().c_str());
  std::printf("posted at load:\n");
  printLines(bundle->loadLines(), "  ");
  std::printf("selectors:");
  for (const eh::BoundSelector& s : cls.selectors) std::printf(" %s", s.selector.c_str());
  std::printf("\n");

  // Cleared again, so that the lines read after createInstance are those of the creation alone.
  eh::clearConsole();
  std::unique_ptr<eh::Instance> instance = createInstance(*bundle);
  const std::vector<std::string> created = eh::consoleLines();
  if (!created.empty()) {
    std::printf("posted at creation:\n");
    printLines(created, "  ");
  }
  std::printf("inlets: %d (%d signal)\n", instance->inlets(), instance->signalInlets());
  std::printf("outlets: %d (%d signal)\n", instance->outlets(), instance->signalOutlets());
  for (int i = 0; i < instance->inlets(); ++i) printAssist(*instance, kInlet, i);
  for (int i = 0; i < instance->outlets(); ++i) printAssist(*instance, kOutlet, i);
  instance->free();
}

void runRender(const RenderRequest& request) {
  // Everything the user typed is checked before anything is loaded or written.
  const Settings settings = checkSettings(request);
  const int rate = settings.rate;
  const int64_t length = settings.length;
  const std::map<int, InletSource> sources = parseInlets(request.inlets);
  int format = 0;
  try {
    format = outputFormatFor(request.output, request.sampleFormat);
    checkOutputLength(request.output, format, length);
  } catch (const AudioInputError& e) {
    throw UsageError{e.message};
  }

  // Comes before the load because a bundle may already initialise a processor and build its tables
  // in main.
  eh::setSamplingRate(static_cast<float>(rate));
  std::unique_ptr<eh::Bundle> bundle = loadBundle(request.classOrPath, request.folders);
  const std::string name = bundle->classRecord().name;
  // The name is captured by copy because the sink stays set when an exception leaves this
  // function.
  eh::setConsoleSink([name](const std::string& line) { printPosted(name, line); });
  for (const std::string& line : bundle->loadLines()) printPosted(name, line);
  std::unique_ptr<eh::Instance> instance = createInstance(*bundle);

  const int inlets = instance->signalInlets();
  const int outlets = instance->signalOutlets();
  if (outlets < 1) throw UsageError{name + " has no signal outlet to render"};
  std::vector<InletSignal> signals(inlets);
  for (const auto& [k, source] : sources) {
    if (k >= inlets)
      throw UsageError{"--in " + std::to_string(k) + ": " + name + " has " +
                       std::to_string(inlets) + " signal inlets, numbered 0 to " +
                       std::to_string(inlets - 1)};
    signals[k] = signalFor(source, rate, length);
  }

  // Host-owned vectors, one per signal inlet and outlet.
  const int block = settings.block;
  // Sized for a full block once and not resized later, so the pointers in in and out stay valid
  // and a shorter last block uses the start of the same vectors.
  std::vector<std::vector<float>> inStore(inlets, std::vector<float>(block));
  std::vector<std::vector<float>> outStore(outlets, std::vector<float>(block));
  std::vector<float*> in, out;
  for (auto& v : inStore) in.push_back(v.data());
  for (auto& v : outStore) out.push_back(v.data());
  std::string error;
  int compiled = block;
  // Compiled before the writer exists, so a chain that cannot start leaves no temporary file.
  if (!instance->compile(compiled, in, out, &error))
    throw RunFailure{"cannot start the signal chain: " + error};

  // The writer can be neither copied nor moved; the returned temporary is built directly in place.
  // The lambda lets the two kinds of error be told apart without enclosing the writer in a try
  // block that would end its life.
  AtomicAudioWriter writer = [&]() -> AtomicAudioWriter {
    try {
      return AtomicAudioWriter(request.output, format, rate);
    } catch (const AudioInputError& e) {
      throw UsageError{e.message};
    } catch (const AudioWriteError& e) {
      throw RunFailure{e.message};
    }
  }();
  float peak = 0.0f;
  int64_t nonFinite = 0;
  int64_t beyondFullScale = 0;
  try {
    for (int64_t done = 0; done < length;) {
      // For 100 samples in blocks of 64 this gives 64 and then 36, so the chain is compiled again
      // at most once.
      const int n = static_cast<int>(std::min<int64_t>(block, length - done));
      // A last, shorter vector: the chain is compiled again at that length,
      // as a host does when its vector size changes; the instance keeps its state.
      if (n != compiled) {
        compiled = n;
        if (!instance->compile(compiled, in, out, &error))
          throw RunFailure{"cannot restart the signal chain: " + error};
      }
      for (int k = 0; k < inlets; ++k) signals[k].fill(done, n, in[k]);
      if (!instance->perform(&error)) throw RunFailure{"signal processing failed: " + error};
      for (int i = 0; i < n; ++i) {
        // Only the first outlet is measured and written; the others have vectors because the chain
        // is compiled with all of them.
        const float v = out[0][i];
        if (!std::isfinite(v))
          ++nonFinite;
        else
          peak = std::max(peak, std::fabs(v));
        // A NaN fails this comparison, but an infinity passes it and so counts here as well as in
        // nonFinite. Neither enters the peak, which is the largest finite magnitude.
        if (std::fabs(v) > 1.0f) ++beyondFullScale;
      }
      writer.write(out[0], n);
      done += n;
    }
    // Inside the try, since syncing, closing and renaming can fail too. On an exception before the
    // rename the writer's destructor removes the temporary file.
    writer.commit();
  } catch (const AudioWriteError& e) {
    throw RunFailure{e.message};
  }
  // Comes before the sink is reset, so that a line posted while freeing still gets the external's
  // name.
  instance->free();
  eh::setConsoleSink({});

  // Nine significant digits in %.9g are enough to tell any two float peaks apart.
  std::printf("movra: wrote %s (%.6g s at %d Hz) to %s, peak %.9g (%s)\n",
              sampleCount(length).c_str(), static_cast<double>(length) / rate, rate,
              request.output.c_str(), static_cast<double>(peak), formatDb(peak).c_str());
  if (beyondFullScale > 0 && !holdsSamplesBeyondFullScale(format))
    std::fprintf(stderr, "movra: warning: %s beyond full scale %s clipped in %s\n",
                 sampleCount(beyondFullScale).c_str(), beyondFullScale == 1 ? "was" : "were",
                 request.output.c_str());
  if (nonFinite > 0)
    std::fprintf(stderr, "movra: warning: %s %s infinite or not a number\n",
                 sampleCount(nonFinite).c_str(), nonFinite == 1 ? "is" : "are");
}

}  // namespace movra
