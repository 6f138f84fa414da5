// Process-wide host state, the sampling-rate setting and the console.
#include "host/embedded/host_state.h"

#include <utility>

namespace movra {
namespace host {
namespace detail {

// The instance is built on the first call, so code that runs during static initialization can use
// it too.
HostState& state() {
  static HostState instance;
  return instance;
}

// Matches only the exact address newobject returned. It uses find rather than operator[], so
// asking about an unknown pointer adds no empty entry.
ObjectInfo* infoOf(void* record) {
  auto& objects = state().objects;
  auto found = objects.find(record);
  return found == objects.end() ? nullptr : found->second.get();
}

void postLine(std::string line) {
  HostState& s = state();
  s.console.push_back(std::move(line));
  // The sink gets the stored element because line has been moved from.
  if (s.sink) s.sink(s.console.back());
}

}  // namespace detail

void setSamplingRate(float hz) {
  detail::state().samplingRate = hz;
}
float samplingRate() {
  return detail::state().samplingRate;
}

const std::vector<std::string>& consoleLines() {
  return detail::state().console;
}
void clearConsole() {
  detail::state().console.clear();
}
// An empty sink stops the forwarding; lines are still kept.
void setConsoleSink(ConsoleSink sink) {
  detail::state().sink = std::move(sink);
}

// If a selector was bound twice, the first binding wins.
const BoundSelector* ClassRecord::find(const std::string& selector) const {
  for (const BoundSelector& bound : selectors) {
    if (bound.selector == selector) return &bound;
  }
  return nullptr;
}

}  // namespace host
}  // namespace movra
