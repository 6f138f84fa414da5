// A plain lilv host for the installed-package test: finds a plugin by URI
// where lilv looks by default (LV2_PATH as the user has it, else the
// system's folders), runs it for half a second at 48 kHz and prints its
// output's peak. Control inputs hold their defaults from the Turtle, CV
// inputs the values given as SYMBOL=VALUE (0 otherwise), and an event input
// gets a MIDI note-on at the first frame.
//   movra_lv2_render URI [SYMBOL=VALUE]...
// Exit status 0 when the plugin ran and every output sample is finite with
// a peak above 0.001; 1 otherwise; 2 for a bad command line.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000;
constexpr int kFrames = 24000;
constexpr int kBlock = 256;

// The URIs mapped so far; a URI's id is its index plus one. Entries are only ever appended, so an
// id stays valid for the whole run.
std::vector<std::string> uris;

// Returns the same id for the same URI: the first one mapped gets 1, the next new one 2. Zero is
// never given out, as LV2 reserves it for "no URID".
LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri) {
  for (size_t i = 0; i < uris.size(); ++i)
    if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
  uris.emplace_back(uri);
  return static_cast<LV2_URID>(uris.size());
}

// Owns one lilv node. It must go before its world is freed, which holds because the nodes are
// locals of render and main frees the world after render returns.
struct Node {
  Node(LilvWorld* w, const char* uri) : node(lilv_new_uri(w, uri)) {}
  ~Node() { lilv_node_free(node); }
  LilvNode* node;
};

// Returns the program's exit status. The map, options, features and port buffers are locals that
// the instance may point to, so each path frees the instance before they go out of scope.
int render(LilvWorld* world, char** argv, std::map<std::string, float>& given) {
  Node uri(world, argv[1]);
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri.node);
  if (!plugin) {
    std::printf("%s: not found\n", argv[1]);
    return 1;
  }

  LV2_URID_Map map{nullptr, mapUri};
  int32_t maxBlock = kBlock;
  // Tells the plugin that no run is longer than 256 frames. The zeroed second entry ends the list,
  // as the null pointer ends the features.
  const LV2_Options_Option options[2] = {
      {LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
       mapUri(nullptr, LV2_ATOM__Int), &maxBlock},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  const LV2_Feature mapFeature{LV2_URID__map, &map};
  const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
  const LV2_Feature* features[] = {&mapFeature, &optionsFeature, nullptr};
  LilvInstance* instance = lilv_plugin_instantiate(plugin, kRate, features);
  if (!instance) {
    std::printf("%s: cannot be instantiated\n", argv[1]);
    return 1;
  }

  Node input(world, LV2_CORE__InputPort), output(world, LV2_CORE__OutputPort),
      control(world, LV2_CORE__ControlPort), cv(world, LV2_CORE__CVPort),
      audio(world, LV2_CORE__AudioPort), atom(world, LV2_ATOM__AtomPort);
  const uint32_t ports = lilv_plugin_get_num_ports(plugin);
  std::vector<float> mins(ports), maxs(ports), defaults(ports);
  lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defaults.data());
  // Sized once and never resized afterwards, because the plugin keeps the addresses passed to
  // connect_port.
  std::vector<float> controls(ports, 0.0f);
  std::vector<std::vector<float>> buffers(ports, std::vector<float>(kBlock, 0.0f));
  std::vector<uint64_t> events(256, 0);  // 8-byte aligned, as atoms need
  std::vector<uint32_t> outputs;
  // Connects every port, including kinds this host does not use, since a plugin may access any
  // port when it runs.
  for (uint32_t p = 0; p < ports; ++p) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
    const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
    const bool in = lilv_port_is_a(plugin, port, input.node);
    if (lilv_port_is_a(plugin, port, control.node)) {
      // lilv reports a missing default as NaN.
      controls[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
      if (given.count(symbol)) controls[p] = given[symbol];
      lilv_instance_connect_port(instance, p, &controls[p]);
    } else if (lilv_port_is_a(plugin, port, cv.node) && in) {
      // Filled once here and not touched by the run loop, so the value holds for the whole render.
      buffers[p].assign(kBlock, given.count(symbol) ? given[symbol] : 0.0f);
      lilv_instance_connect_port(instance, p, buffers[p].data());
    } else if (lilv_port_is_a(plugin, port, audio.node) && !in) {
      // Only audio outputs count towards the peak; a CV output falls to the last branch and is not
      // measured.
      outputs.push_back(p);
      lilv_instance_connect_port(instance, p, buffers[p].data());
    } else if (lilv_port_is_a(plugin, port, atom.node) && in) {
      lilv_instance_connect_port(instance, p, events.data());
    } else {
      lilv_instance_connect_port(instance, p, buffers[p].data());
    }
  }
  if (outputs.empty()) {
    lilv_instance_free(instance);
    std::printf("%s: no audio output\n", argv[1]);
    return 1;
  }

  // One note-on (A3, velocity 100) at the first frame, then empty sequences.
  auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(events.data());
  // Rewrites the sequence header before each block, so the note is not played again. atom.size
  // leaves out the atom's own header: an empty sequence is 8 bytes, and one with the note is 8 +
  // 16 + 8 = 32, the 3 message bytes being padded to 8.
  const auto fill = [&](bool note) {
    seq->atom.type = mapUri(nullptr, LV2_ATOM__Sequence);
    seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
    seq->body.unit = 0;
    seq->body.pad = 0;
    if (!note) return;
    struct {
      LV2_Atom_Event event;
      uint8_t msg[8];
    } ev{};
    ev.event.time.frames = 0;
    ev.event.body.type = mapUri(nullptr, LV2_MIDI__MidiEvent);
    // The event's own size is the bare message length, without the padding.
    ev.event.body.size = 3;
    ev.msg[0] = LV2_MIDI_MSG_NOTE_ON;
    ev.msg[1] = 57;
    ev.msg[2] = 100;
    // Events start right after the sequence header, which is where seq + 1 points.
    std::memcpy(reinterpret_cast<uint8_t*>(seq + 1), &ev, sizeof ev);
    seq->atom.size += sizeof(LV2_Atom_Event) + lv2_atom_pad_size(3);
  };

  lilv_instance_activate(instance);
  float peak = 0.0f;
  bool finite = true;
  // Whole blocks only: 24000 / 256 is 93.75, so 94 blocks run, 24064 frames in all.
  for (int done = 0; done < kFrames; done += kBlock) {
    fill(done == 0);
    lilv_instance_run(instance, kBlock);
    for (uint32_t p : outputs)
      for (float v : buffers[p]) {
        // fmax ignores a NaN operand, so a NaN sample would leave no trace in the peak; the flag
        // records it.
        if (!std::isfinite(v)) finite = false;
        peak = std::fmax(peak, std::fabs(v));
      }
  }
  lilv_instance_deactivate(instance);
  lilv_instance_free(instance);
  std::printf("%s: peak %.6f%s\n", argv[1], peak, finite ? "" : ", samples not finite");
  return finite && peak > 0.001f ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: movra_lv2_render URI [SYMBOL=VALUE]...\n");
    return 2;
  }
  std::map<std::string, float> given;
  for (int i = 2; i < argc; ++i) {
    const char* eq = std::strchr(argv[i], '=');
    if (!eq) {
      std::fprintf(stderr, "movra_lv2_render: '%s' is not SYMBOL=VALUE\n", argv[i]);
      return 2;
    }
    // The first '=' splits. A repeated symbol keeps its last value, and strtof gives 0 for text
    // that does not start with a number.
    given[std::string(static_cast<const char*>(argv[i]), eq)] = std::strtof(eq + 1, nullptr);
  }
  LilvWorld* world = lilv_world_new();
  lilv_world_load_all(world);
  const int status = render(world, argv, given);
  lilv_world_free(world);
  return status;
}
