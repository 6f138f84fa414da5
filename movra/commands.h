// The two subcommands of movra, after the command line has been read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace movra {

// Limits of the command line, stated in --help.
constexpr int kMaxRate = 192000;
constexpr int kMaxBlock = 16384;
constexpr double kMaxSeconds = 3600.0;

// Exit statuses.
constexpr int kExitBadInput = 2;
constexpr int kExitRunFailure = 1;

// A bad input: the message names it and the program exits with status 2.
struct UsageError {
  std::string message;
};
// A failure while running: status 1.
struct RunFailure {
  std::string message;
};

struct InfoRequest {
  std::string classOrPath;
  std::vector<std::string> folders;  // --path
};

struct RenderRequest {
  std::string classOrPath;
  std::vector<std::string> folders;  // --path
  std::string output;
  std::string sampleFormat;  // --format, empty for the usual one
  // Numbers as typed; empty when not given. runRender checks them.
  std::string rate;     // default 44100
  std::string block;    // default 64
  std::string seconds;  // exactly one of seconds and samples
  std::string samples;
  std::vector<std::string> inlets;  // K=SOURCE, as typed
};

// Both throw UsageError or RunFailure; they return normally on success.
void runInfo(const InfoRequest& request);
void runRender(const RenderRequest& request);

}  // namespace movra
