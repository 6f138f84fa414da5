// movra: loads an external's bundle and either describes it (info) or renders
// its outlet to an audio file (render).
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "movra/audio_file.h"
#include "movra/commands.h"
#include "movra/program_arguments.h"

namespace {

const char kSourceHelp[] = R"(
SOURCE for --in K=SOURCE (K counts from 0: inlet K is "Audio Input K+1"):
  NUMBER            the inlet holds the number for the whole render
  T:V,T:V,...       breakpoints, T in seconds in non-decreasing order: the
                    first value holds before the first point, the last after
                    the last, and the value moves linearly in between; two
                    points at one time make a step, the later one holding
                    from that time on
  @FILE             the samples of a one-channel audio file at the render's
                    rate, then zeros after its end
Inlets without --in hold 0. Console lines of the external go to standard error
as "[CLASS] line".

Exit status: 0 done, 2 bad input, 1 failure while running.
)";

// Returns the status it was given, so a caller can report and leave in one statement.
int fail(int status, const std::string& message) {
  std::fprintf(stderr, "movra: error: %s\n", message.c_str());
  return status;
}

// CLI11 answers anything before a command with "A subcommand is required";
// this names what was typed instead. It also checks what is required before
// what was not expected, so a mistyped option would read as a missing one:
// what the command did not expect is named first.
std::string parseError(const CLI::App& app, const CLI::ParseError& e) {
  // get_subcommands without arguments lists the commands found on the command line, not those
  // declared. It is empty when parsing failed before reaching one.
  if (!app.get_subcommands().empty()) {
    const std::vector<std::string> unexpected = app.get_subcommands().front()->remaining();
    if (dynamic_cast<const CLI::RequiredError*>(&e) && !unexpected.empty()) {
      return CLI::ExtrasError(unexpected).what();
    }
    return e.what();
  }
  const std::vector<std::string> typed = app.remaining();
  if (typed.empty()) return "a command is required: info or render";
  const std::string& first = typed.front();
  // rfind with position 0 can match only at the start, so this is a prefix test: '--rate' is
  // called an option, 'rendr' a command.
  const char* kind = first.rfind('-', 0) == 0 ? "unknown option '" : "unknown command '";
  return kind + first + "': the commands are info and render";
}

// What is printed is the result of info and help and the summary of a
// render: when it cannot be written (a full disk), the command has failed.
int exitStatus(int status) {
  // Cleared first, so that a nonzero value after the flush comes from the flush itself.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  // A status that already tells of a failure is kept. ferror catches a write that failed earlier,
  // when the buffer filled, even if this last flush succeeds; errno no longer gives the reason
  // then, so the message stays general.
  if (status != 0 || (flushed && !std::ferror(stdout))) return status;
  const std::string why = !flushed && errno != 0 ? std::strerror(errno) : "a write failed";
  return fail(movra::kExitRunFailure, "cannot write the standard output: " + why);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"movra: renders the sound of the korvid~ and selvan~ externals to audio files"};
  app.require_subcommand(1);
  // Paths begin with '/' on POSIX systems; CLI11 would read them as options
  // on Windows (and so would the subcommands, which copy this setting).
  app.allow_windows_style_options(false);
  app.footer("Run 'movra render --help' for the SOURCE forms.");
  app.set_version_flag("--version", std::string("movra ") + MOVRA_VERSION,
                       "print the version and exit");

  movra::InfoRequest info;
  CLI::App* infoCmd = app.add_subcommand(
      "info",
      "Load a bundle and print its console lines, selectors, inlets, outlets and "
      "assistance texts");
  infoCmd->add_option("CLASS", info.classOrPath, "class name (korvid~, selvan~) or bundle path")
      ->required();
  infoCmd->add_option("--path", info.folders, "also look for bundles in DIR (repeatable)")
      ->type_name("DIR")
      ->allow_extra_args(false);

  movra::RenderRequest render;
  const std::string rateHelp =
      "sampling rate in Hz, 1 to " + std::to_string(movra::kMaxRate) + " (default 44100)";
  const std::string blockHelp =
      "signal vector length, 1 to " + std::to_string(movra::kMaxBlock) + " (default 64)";
  const std::string secondsHelp =
      "length in seconds, more than 0, at most " + std::to_string(int(movra::kMaxSeconds));
  CLI::App* renderCmd =
      app.add_subcommand("render", "Run one instance and write its outlet to an audio file");
  renderCmd->footer(kSourceHelp);
  renderCmd->add_option("CLASS", render.classOrPath, "class name (korvid~, selvan~) or bundle path")
      ->required();
  renderCmd
      ->add_option("-o,--output", render.output,
                   "audio file to write; .wav gives 32-bit float, other extensions their "
                   "usual format")
      ->type_name("FILE")
      ->required();
  // An empty value would read as "not given"; these refuse it outright.
  const auto notEmpty = [](const std::string& value) {
    return value.empty() ? std::string("is empty") : std::string();
  };
  renderCmd->add_option("--rate", render.rate, rateHelp)->type_name("HZ")->check(notEmpty);
  renderCmd->add_option("--block", render.block, blockHelp)->type_name("N")->check(notEmpty);
  renderCmd->add_option("--seconds", render.seconds, secondsHelp)->type_name("S")->check(notEmpty);
  renderCmd->add_option("--samples", render.samples, "length in samples, 1 to 3600 seconds' worth")
      ->type_name("N")
      ->check(notEmpty);
  renderCmd->add_option("--in", render.inlets, "what inlet K receives (repeatable; see below)")
      ->type_name("K=SOURCE")
      ->allow_extra_args(false);
  renderCmd
      ->add_option("--format", render.sampleFormat, "sample format: " + movra::sampleFormatNames())
      ->type_name("NAME");
  renderCmd->add_option("--path", render.folders, "also look for bundles in DIR (repeatable)")
      ->type_name("DIR")
      ->allow_extra_args(false);

  try {
    movra::ProgramArguments arguments(argc, argv);
    app.parse(arguments.count(), arguments.values());
  } catch (const CLI::CallForHelp& e) {
    return exitStatus(app.exit(e));
  } catch (const CLI::CallForAllHelp& e) {
    return exitStatus(app.exit(e));
  } catch (const CLI::CallForVersion& e) {
    // Through stdio, as the rest is printed, so a failed write is seen once.
    std::printf("%s\n", e.what());
    return exitStatus(0);
  } catch (const CLI::ParseError& e) {
    return fail(movra::kExitBadInput, parseError(app, e) + " (see movra --help)");
  }

  try {
    if (infoCmd->parsed()) {
      movra::runInfo(info);
    } else {
      movra::runRender(render);
    }
  } catch (const movra::UsageError& e) {
    return fail(movra::kExitBadInput, e.message);
  } catch (const movra::RunFailure& e) {
    return fail(movra::kExitRunFailure, e.message);
  } catch (const std::exception& e) {
    return fail(movra::kExitRunFailure, e.what());
  }
  return exitStatus(0);
}
