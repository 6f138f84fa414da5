// The voices of the web module: every voice of the list the module is built
// with, in the list's order, from its table and its WebView.
#include "bridges/web/voices.h"

#include <array>

#include "hostglue/processor_binding.h"
#include "movra_voices.h"

namespace movra_web {
namespace {

// The page's control of each inlet, in inlet order.
template <class V>
struct Controls {
  static constexpr int kCount = V::kTable.inletCount;
  static constexpr std::array<movra::ControlInfo, kCount> make() {
    std::array<movra::ControlInfo, kCount> controls{};
    for (int k = 0; k < kCount; ++k)
      controls[k] = movra::webControl(V::kTable, movra::WebViewOf<V>::kView, k);
    return controls;
  }
  static constexpr std::array<movra::ControlInfo, kCount> kControls = make();
};

template <class P>
dsp* create() {
  return new P;
}
template <class P>
void release(dsp* processor) {
  deleteProcessorAs<P>(processor);
}

template <class V>
constexpr Voice voiceOf() {
  static_assert(V::kTable.inletCount <= kMaxInlets, "more inlets than the module's compute takes");
  using P = typename V::Processor;
  return {&V::kTable, Controls<V>::kControls.data(), &movra::WebViewOf<V>::kView, &create<P>,
          &release<P>};
}

template <class... Vs>
constexpr std::array<Voice, sizeof...(Vs)> voicesOf(movra::VoiceList<Vs...>) {
  return {voiceOf<Vs>()...};
}

constexpr auto kVoices = voicesOf(movra::Voices{});

}  // namespace

int voiceCount() {
  return static_cast<int>(kVoices.size());
}

const Voice& voice(int index) {
  return kVoices[static_cast<size_t>(index)];
}

}  // namespace movra_web
