/*
 * Turns a case into samples by driving its voice's bundle, and parses the table of expected
 * digests. render takes the bundle from bundleFor's cache, sets the host rate before creating the
 * instance, then fills, performs and collects one vector at a time. Failures return an empty or
 * false result.
 */
#include "tests/golden/golden_render.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "host/embedded/embedded_host.h"
#include "hostglue/fp_mode.h"

namespace golden {

namespace {

movra::host::Bundle* bundleFor(Voice voice, std::string* error) {
  static std::map<Voice, std::unique_ptr<movra::host::Bundle>> loaded;
  std::unique_ptr<movra::host::Bundle>& slot = loaded[voice];
  // A failed load leaves the slot null, so the next call tries again.
  if (!slot) {
    auto result =
        movra::host::Bundle::load(voice == Voice::kSelvan ? SELVAN_BUNDLE : KORVID_BUNDLE);
    if (!result.bundle) {
      *error = result.error;
      return nullptr;
    }
    slot = std::move(result.bundle);
  }
  return slot.get();
}

}  // namespace

std::vector<float> render(const Case& c, std::string* error) {
  // perform leaves the flush bits set; the caller's mode comes back after.
  const fpmode::Scoped mode;
  movra::host::Bundle* bundle = bundleFor(c.voice, error);
  if (!bundle) return {};
  movra::host::setSamplingRate(c.hostRate);
  std::unique_ptr<movra::host::Instance> instance = bundle->create(error);
  if (!instance) return {};

  // Sized once and never resized, because the compiled chain keeps using these pointers.
  std::vector<std::vector<float>> in(kInlets, std::vector<float>(c.vectorLength));
  std::vector<float> out(c.vectorLength);
  std::vector<float*> inputs;
  for (auto& v : in) inputs.push_back(v.data());
  std::vector<float> samples;
  samples.reserve(c.samples);
  int compiled = 0;
  for (int start = 0; start < c.samples; start += c.vectorLength) {
    const int length = std::min(c.vectorLength, c.samples - start);
    // 9000 samples in vectors of 64 make 140 full vectors and one of 40, so compile runs twice.
    if (length != compiled) {
      if (!instance->compile(length, inputs, {out.data()}, error)) return {};
      compiled = length;
    }
    for (int k = 0; k < kInlets; ++k) {
      for (int i = 0; i < length; ++i) in[k][i] = c.inlets[k].at(start + i);
    }
    if (!instance->perform(error)) return {};
    // After a short last vector, the rest of out is left over from the one before.
    samples.insert(samples.end(), out.begin(), out.begin() + length);
  }
  return samples;
}

bool readTable(const std::string& path, std::vector<std::pair<std::string, TableEntry>>* rows,
               std::string* error) {
  std::ifstream file(path);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  int number = 0;
  for (std::string line; std::getline(file, line);) {
    // Counts skipped lines too, so the error gives the file's own line number.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name;
    TableEntry entry;
    // Only the digest's length is checked; rows before a bad line stay in *rows.
    if (!(words >> name >> entry.samples >> entry.digest) || entry.digest.size() != 64) {
      *error = path + ":" + std::to_string(number) + ": not \"name samples sha256\"";
      return false;
    }
    rows->emplace_back(name, entry);
  }
  return true;
}

}  // namespace golden
