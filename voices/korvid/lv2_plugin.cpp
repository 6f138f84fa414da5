// korvid played from MIDI: korvid's own LV2 plugin, in place of the generic
// control plugin (its table declares it as Voice::Lv2Plugin). The voice is monophonic and its
// envelopes have their own duration, so a note-on always restarts it (the latest note wins) and
// note-off does nothing. A note-on sets the carrier from the note number and the amplitude from the
// velocity and puts a one-sample reset pulse at the event's frame; the run is split there, so the
// note starts on that frame. Before the first note, and after "all sound off" (controller 120), the
// reset is held and the output is silent.
#include "voices/korvid/lv2_plugin.h"

#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>

#include "bridges/lv2/held_buffers.h"
#include "bridges/lv2/host_features.h"
#include "bridges/lv2/plugins.h"
#include "contracts/sampling_rate.h"
#include "hostglue/fp_mode.h"
#include "voices/korvid/note_pitch.h"

namespace korvid {
namespace {

using movra_lv2::controlValue;
using movra_lv2::findMap;
using movra_lv2::newOrNull;
using movra_lv2::pieceLength;
using movra_lv2::PluginInfo;
using movra_lv2::PortInfo;
using movra_lv2::PortKind;

constexpr int kAllSoundOff = 120;

// The voice's controls, then the MIDI input and the output.
constexpr std::array<PortInfo, lv2_port::kCount> kPorts =
    movra_lv2::controlsThen<Voice, lv2_port::kCount>(
        {{PortKind::kMidiIn, "midi", "MIDI in", -1, 0, 0, 0, nullptr, false, nullptr, 0,
          "note-on starts a note at its frame; note-off is ignored"},
         movra_lv2::kOutPort});
static_assert(movra::controlCount(Voice::kTable) == lv2_port::kMidi,
              "the controls come before the MIDI port");

constexpr PluginInfo kPlugin = {
    Voice::kTable.lv2Id, Voice::kTable.lv2Name, true, true, true, kPorts.data(),
    lv2_port::kCount,    Voice::kTable.summary};

struct KorvidInstance {
  explicit KorvidInstance(int piece) : held(piece) {}

  mydsp processor;
  movra_lv2::HeldBuffers<kInletCount> held;
  float rate = 0.0f;
  LV2_URID midiEvent = 0;
  float noteHz[128] = {};
  const float* controls[lv2_port::kMidi] = {};
  const LV2_Atom_Sequence* midi = nullptr;
  float* out = nullptr;

  // The note being played.
  bool silent = true;  // reset held until the next note-on
  bool pulse = false;  // a reset pulse is due at the next rendered frame
  float carrier = 0.0f;
  float velocity = 0.0f;

  // As a new instance: the voice's state and no note yet.
  void startOver() {
    processor.instanceInit(processor.iSampleRate);
    silent = true;
    pulse = false;
    carrier = 0.0f;
    velocity = 0.0f;
  }

  float control(int port) const {
    const PortInfo& info = kPorts[port];
    return controlValue(info, controls[port] ? *controls[port] : info.defaultValue);
  }

  // Every inlet but the reset, from the controls and the note.
  void holdInputs() {
    held.hold(kDuration, control(lv2_port::kDur) * rate);
    held.hold(kAmplitude, control(lv2_port::kAmp) * velocity);
    held.hold(kCarrier, carrier);
    held.hold(kCarrierScale, control(lv2_port::kFreqScale));
    held.hold(kIndexHigh, control(lv2_port::kIndexHigh));
    held.hold(kIndexLow, control(lv2_port::kIndexLow));
    held.hold(kRatio, control(lv2_port::kRatio));
    held.hold(kAmpSelector, control(lv2_port::kAmpShape));
    held.hold(kIndexSelector, control(lv2_port::kIndexShape));
    held.hold(kUnused, 0.0f);
  }

  void compute(int from, int to) {
    for (int pos = from; pos < to;) {
      const int left = to - pos;
      const int n = left < held.capacity() ? left : held.capacity();
      float* o = out + pos;
      processor.compute(n, held.prepare(n), &o);
      pos += n;
    }
  }

  // Frames from..to with the inputs as they are now.
  void render(int from, int to) {
    if (from >= to) return;
    if (pulse) {
      held.hold(kReset, 1.0f);
      compute(from, from + 1);
      pulse = false;
      ++from;
    }
    held.hold(kReset, silent ? 1.0f : 0.0f);
    compute(from, to);
  }

  void apply(const uint8_t* msg, uint32_t size) {
    if (size < 3) return;
    const uint8_t status = msg[0] & 0xF0;
    if (status == LV2_MIDI_MSG_NOTE_ON && msg[2] > 0) {
      carrier = noteHz[msg[1] & 0x7F];
      velocity = velocityGain(msg[2] & 0x7F);
      silent = false;
      pulse = true;
      holdInputs();
    } else if (status == LV2_MIDI_MSG_CONTROLLER && msg[1] == kAllSoundOff) {
      silent = true;
      pulse = false;
    }
  }
};

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
  const LV2_URID_Map* map = findMap(features);
  if (!map) return nullptr;
  auto* x = newOrNull<KorvidInstance>(pieceLength(features, map));
  if (!x) return nullptr;
  const int samplingRate = truncatedSamplingRate(rate);
  x->processor.init(samplingRate);
  x->rate = static_cast<float>(samplingRate);
  x->midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
  for (int n = 0; n < 128; ++n) x->noteHz[n] = noteFrequency(n);
  return x;
}

void connect(LV2_Handle h, uint32_t port, void* data) {
  auto* x = static_cast<KorvidInstance*>(h);
  if (port < lv2_port::kMidi) {
    x->controls[port] = static_cast<const float*>(data);
  } else if (port == lv2_port::kMidi) {
    x->midi = static_cast<const LV2_Atom_Sequence*>(data);
  } else if (port == lv2_port::kOut) {
    x->out = static_cast<float*>(data);
  }
}

// A host reinitialises an instance by deactivating and activating it: silent
// again until the next note-on, the phases back at their start.
void activate(LV2_Handle h) {
  static_cast<KorvidInstance*>(h)->startOver();
}

// Computed with flush-to-zero, as the perform routine computes (the
// controls and the note's inputs too); the host's thread gets its own mode
// back.
void run(LV2_Handle h, uint32_t count) {
  const fpmode::FlushedCall flushed;
  auto* x = static_cast<KorvidInstance*>(h);
  const int total = static_cast<int>(count);
  x->holdInputs();
  int pos = 0;
  if (x->midi) {
    LV2_ATOM_SEQUENCE_FOREACH(x->midi, ev) {
      if (ev->body.type != x->midiEvent) continue;
      // Frames out of order or past the block are taken as the nearest
      // frame that is still to come.
      int64_t frame = ev->time.frames;
      if (frame < pos) frame = pos;
      if (frame > total) frame = total;
      x->render(pos, static_cast<int>(frame));
      pos = static_cast<int>(frame);
      x->apply(reinterpret_cast<const uint8_t*>(ev + 1), ev->body.size);
    }
  }
  x->render(pos, total);
}

const LV2_Descriptor kDescriptor =
    movra_lv2::describe(movra_lv2::PluginUri<Voice, &movra_lv2::kNoSuffix>::get(), instantiate,
                        connect, activate, run, movra_lv2::deleteInstance<KorvidInstance>);

}  // namespace

const LV2_Descriptor* Lv2Plugin::descriptor() {
  return &kDescriptor;
}

const PluginInfo& Lv2Plugin::controls() {
  return kPlugin;
}

}  // namespace korvid
