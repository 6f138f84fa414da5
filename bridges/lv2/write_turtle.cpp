// Writes the bundle's Turtle files: manifest.ttl and one file per plugin,
// from the port tables and the voices' tables, for the voices of the list
// it is built with: every voice's control plugin, then its CV variant.
//   movra_lv2_turtle <bundle directory>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "bridges/lv2/control_ports.h"
#include "contracts/voice_table.h"
#include "movra_voices.h"

namespace {

using movra_lv2::PluginInfo;
using movra_lv2::PortInfo;
using movra_lv2::PortKind;

// Starts every generated file, the manifest included, so a prefix used by any writer below has to
// be declared here.
const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// A Turtle decimal literal that reads back as the same float.
std::string number(float v) {
  char text[32];
  // Nine significant digits are enough to tell any two floats apart: 0.1f is written as
  // 0.100000001.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  std::string s = text;
  // A bare 20 would be a Turtle integer, so it becomes 20.0. Text such as 1e-05 already has an
  // exponent and is left alone.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// Escapes only quotes and backslashes. Line breaks pass through unchanged, and a Turtle string in
// single double quotes cannot contain them, so the text has to be one line.
std::string quoted(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// The LV2 unit of an inlet table's unit text, or nullptr.
const char* unitOf(const std::string& unit) {
  // The result is the local name that writePort puts after the units: prefix; for nullptr it
  // leaves the unit out.
  if (unit == "Hz") return "hz";
  if (unit == "samples") return "frame";
  return nullptr;
}

// The ports of a CV variant: the inlets in order, then the output. The
// strings live in `texts`.
std::vector<PortInfo> cvPorts(const movra::VoiceTable& voice, std::vector<std::string>& texts) {
  const movra::InletInfo* inlets = voice.inlets;
  // The ports keep c_str pointers into these strings, and a reallocation would move the strings
  // and leave those pointers dangling. Three strings are pushed per inlet, so eleven inlets
  // reserve 33; pushing a further string per inlet needs a larger reserve.
  texts.reserve(3 * voice.inletCount);
  std::vector<PortInfo> ports;
  for (int k = 0; k < voice.inletCount; ++k) {
    texts.push_back("in" + std::to_string(k));
    const char* symbol = texts.back().c_str();
    texts.push_back(std::string(inlets[k].symbol));
    const char* name = texts.back().c_str();
    texts.push_back(std::string(inlets[k].meaning) + " (" + inlets[k].unit + ")");
    const char* comment = texts.back().c_str();
    // The zero range is never written, because writePort emits default, minimum and maximum for
    // control inputs only.
    ports.push_back({PortKind::kCvIn, symbol, name, k, 0, 0, 0, unitOf(inlets[k].unit), false,
                     nullptr, 0, comment});
  }
  // A port's index is its position in this vector, so the output has to come last: with eleven
  // inlets it gets index 11, the slot the CV plugin's run passes to compute as the output.
  ports.push_back(movra_lv2::kOutPort);
  return ports;
}

void writePort(std::ostream& o, const PortInfo& p, int index) {
  o << "  [\n";
  switch (p.kind) {
    case PortKind::kControlIn:
      o << "    a lv2:InputPort , lv2:ControlPort ;\n";
      break;
    case PortKind::kCvIn:
      o << "    a lv2:InputPort , lv2:CVPort ;\n";
      break;
    case PortKind::kAudioOut:
      o << "    a lv2:OutputPort , lv2:AudioPort ;\n";
      break;
    case PortKind::kMidiIn:
      o << "    a lv2:InputPort , atom:AtomPort ;\n"
        << "    atom:bufferType atom:Sequence ;\n"
        << "    atom:supports midi:MidiEvent ;\n"
        << "    lv2:designation lv2:control ;\n";
      break;
  }
  o << "    lv2:index " << index << " ;\n";
  o << "    lv2:symbol " << quoted(p.symbol) << " ;\n";
  // The name line is left open. Each optional property below starts with its own semicolon, so the
  // block closes correctly whichever of them are present.
  o << "    lv2:name " << quoted(p.name);
  if (p.comment) o << " ;\n    rdfs:comment " << quoted(p.comment);
  if (p.kind == PortKind::kControlIn) {
    o << " ;\n    lv2:default " << number(p.defaultValue) << " ;\n    lv2:minimum "
      << number(p.minimum) << " ;\n    lv2:maximum " << number(p.maximum);
  }
  if (p.unit) o << " ;\n    units:unit units:" << p.unit;
  if (p.integer) {
    o << " ;\n    lv2:portProperty lv2:integer";
    // The enumeration property depends on points being set, while the scale points themselves are
    // written by pointCount for any kind of port.
    if (p.points) o << " , lv2:enumeration";
  }
  for (int s = 0; s < p.pointCount; ++s) {
    o << " ;\n    lv2:scalePoint [ rdfs:label " << quoted(p.points[s].label) << " ; rdf:value "
      << number(static_cast<float>(p.points[s].value)) << " ]";
  }
  o << "\n  ]";
}

void writePlugin(std::ostream& o, const PluginInfo& plugin, const std::vector<PortInfo>& ports) {
  o << kPrefixes;
  o << "<" << movra_lv2::kUriBase << plugin.id << ">\n";
  o << "  a lv2:Plugin , " << (plugin.instrument ? "lv2:InstrumentPlugin" : "lv2:GeneratorPlugin")
    << " ;\n";
  o << "  doap:name " << quoted(plugin.name) << " ;\n";
  o << "  rdfs:comment " << quoted(plugin.comment) << " ;\n";
  o << "  lv2:optionalFeature lv2:hardRTCapable";
  // The map is listed as optional when it serves only to read the options. A plugin that needs it
  // gets it as a required feature below instead, so it never appears in both lists.
  if (plugin.options && !plugin.needsMap) o << " , urid:map";
  if (plugin.options) o << " , opts:options";
  o << " ;\n";
  if (plugin.needsMap) o << "  lv2:requiredFeature urid:map ;\n";
  if (plugin.options) o << "  opts:supportedOption bufsz:maxBlockLength ;\n";
  o << "  lv2:port\n";
  for (size_t i = 0; i < ports.size(); ++i) {
    writePort(o, ports[i], static_cast<int>(i));
    // The dot after the last port ends the whole plugin statement, so ports must hold at least one
    // entry.
    o << (i + 1 < ports.size() ? " ,\n" : " .\n");
  }
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream f(path);
  f << text;
  return static_cast<bool>(f);
}

// The strings are not owned here: plugin and ports carry plain pointers into the static tables or
// into the caller's texts and names, which have to outlive the entry.
struct Entry {
  PluginInfo plugin;
  std::vector<PortInfo> ports;
};

// For voices A and B the result is control A, control B, CV A, CV B. The two containers are lists
// because adding to a list never moves its elements, so the pointers taken from earlier names and
// texts stay valid as more voices are added.
template <class... Voices>
std::vector<Entry> entries(movra::VoiceList<Voices...>, std::list<std::vector<std::string>>& texts,
                           std::list<std::string>& names) {
  std::vector<Entry> all;
  // The element type is deduced from the braces, so an empty voice list does not compile.
  for (const PluginInfo* plugin : {&movra_lv2::controlPlugin<Voices>()...}) {
    all.push_back({*plugin, {plugin->ports, plugin->ports + plugin->portCount}});
  }
  for (const movra::VoiceTable* voice : {&Voices::kTable...}) {
    names.push_back(std::string(voice->lv2Id) + "-cv");
    const char* id = names.back().c_str();
    names.push_back(std::string(voice->lv2Name) + " (CV)");
    const char* name = names.back().c_str();
    texts.emplace_back();
    // The plugin's own port pointer and count stay empty because writePlugin takes the ports from
    // the entry's vector. With all three flags false, the CV variant is written as a generator
    // without options or a map.
    all.push_back({{id, name, false, false, false, nullptr, 0, voice->cvSummary},
                   cvPorts(*voice, texts.back())});
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: movra_lv2_turtle <bundle directory>\n";
    return 2;
  }
  const std::string dir = argv[1];
  // Both lists are filled by entries and must live as long as all, whose entries point into them.
  std::list<std::vector<std::string>> texts;
  std::list<std::string> names;
  const std::vector<Entry> all = entries(movra::Voices{}, texts, names);

  std::string manifest = std::string(kPrefixes);
  for (const Entry& e : all) {
    // The id ends the plugin's URI and also names its Turtle file, so seeAlso has to match the
    // path written below.
    manifest += std::string("<") + movra_lv2::kUriBase + e.plugin.id + ">\n  a lv2:Plugin ;\n" +
                "  lv2:binary <" + movra_lv2::kBinary + "> ;\n  rdfs:seeAlso <" + e.plugin.id +
                ".ttl> .\n\n";
    std::ostringstream text;
    writePlugin(text, e.plugin, e.ports);
    if (!writeFile(dir + "/" + e.plugin.id + ".ttl", text.str())) {
      std::cerr << "cannot write " << dir << "/" << e.plugin.id << ".ttl\n";
      return 1;
    }
  }
  // Written last, so a failure on any plugin file returns before the manifest is touched.
  if (!writeFile(dir + "/manifest.ttl", manifest)) {
    std::cerr << "cannot write " << dir << "/manifest.ttl\n";
    return 1;
  }
  return 0;
}
