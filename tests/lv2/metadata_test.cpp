// The bundle's description: the four plugins and their classes, port
// numbering, symbols, ranges and the ports taken from the voices' inlet
// tables, read through lilv; and the Turtle checked by lv2_validate and
// serdi, whose verdicts are read from their output and exit status.
#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bridges/lv2/control_ports.h"
#include "tests/lv2/default_controls.h"
#include "tests/lv2/lilv_host.h"
#include "tests/support/shell_command.h"
#ifndef _WIN32
#include "tests/lv2/run_command.h"
#endif
#include "voices/korvid/korvid.h"
#include "voices/selvan/selvan.h"

namespace {

// Prefix for the predicates and classes looked up below; a local name such as "index" or "CVPort"
// is appended to give the full URI.
constexpr const char* kLv2 = "http://lv2plug.in/ns/lv2core#";
const char* const kIds[] = {"selvan", "korvid", "selvan-cv", "korvid-cv"};

// Owns one URI node for a scope. Copying is deleted because two owners would free the same node
// twice.
class Node {
 public:
  Node(LilvWorld* w, const std::string& uri) : node_(lilv_new_uri(w, uri.c_str())) {}
  ~Node() { lilv_node_free(node_); }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  const LilvNode* get() const { return node_; }

 private:
  LilvNode* node_;
};

// What the Turtle says about one port, read statement by statement rather
// than through lilv's port index, so gaps and duplicates show.
struct PortFacts {
  // Indices and symbols are vectors so that a port stating two of them shows up as size 2, and one
  // stating none as size 0.
  std::vector<int> indices;
  std::vector<std::string> symbols;
  std::set<std::string> types;
  bool hasDefault = false, hasMinimum = false, hasMaximum = false;
  float minimum = 0, defaultValue = 0, maximum = 0;
  std::vector<float> points;
  std::vector<std::string> labels;
};

// GoogleTest builds a new fixture for each test, so each one loads its own world and no test sees
// what another made lilv read.
class Lv2Metadata : public ::testing::Test {
 protected:
  LilvWorld* world() const { return host.world(); }

  // Finds the plugin's lv2:port statements, then queries each port node for the properties of
  // interest. An unknown id gives an empty list, so callers must check the size before indexing.
  std::vector<PortFacts> portsOf(const std::string& id) {
    const std::string uri = movra_lv2::kUriBase + id;
    // lilv reads a plugin's own file when it is first asked about it.
    const LilvPlugin* plugin = host.plugin(id);
    if (!plugin) return {};
    // Called for its side effect, the count being dropped: the statement queries below go straight
    // to the world and would not make lilv load the plugin's data themselves.
    lilv_plugin_get_num_ports(plugin);
    Node subject(world(), uri);
    Node port(world(), std::string(kLv2) + "port");
    std::vector<PortFacts> facts;
    // The null object is a wildcard, so this returns whatever the plugin names as a port.
    LilvNodes* ports = lilv_world_find_nodes(world(), subject.get(), port.get(), nullptr);
    LILV_FOREACH(nodes, i, ports) {
      const LilvNode* p = lilv_nodes_get(ports, i);
      PortFacts f;
      each(p, std::string(kLv2) + "index",
           [&](const LilvNode* v) { f.indices.push_back(lilv_node_as_int(v)); });
      each(p, std::string(kLv2) + "symbol",
           [&](const LilvNode* v) { f.symbols.push_back(lilv_node_as_string(v)); });
      each(p, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type",
           [&](const LilvNode* v) { f.types.insert(lilv_node_as_uri(v)); });
      // The flag tells a stated default of 0 from no default at all, since defaultValue starts at
      // 0 as well. Minimum and maximum work the same way.
      each(p, std::string(kLv2) + "default", [&](const LilvNode* v) {
        f.hasDefault = true;
        f.defaultValue = lilv_node_as_float(v);
      });
      each(p, std::string(kLv2) + "minimum", [&](const LilvNode* v) {
        f.hasMinimum = true;
        f.minimum = lilv_node_as_float(v);
      });
      each(p, std::string(kLv2) + "maximum", [&](const LilvNode* v) {
        f.hasMaximum = true;
        f.maximum = lilv_node_as_float(v);
      });
      // A scale point is itself a node with a value and a label, hence the nested query. Points
      // and labels are collected separately, so their counts can be checked on their own.
      each(p, std::string(kLv2) + "scalePoint", [&](const LilvNode* sp) {
        each(sp, "http://www.w3.org/1999/02/22-rdf-syntax-ns#value",
             [&](const LilvNode* v) { f.points.push_back(lilv_node_as_float(v)); });
        each(sp, "http://www.w3.org/2000/01/rdf-schema#label",
             [&](const LilvNode* v) { f.labels.push_back(lilv_node_as_string(v)); });
      });
      facts.push_back(f);
    }
    lilv_nodes_free(ports);
    // Query results come in no promised port order. Sorting by index lets the tests compare
    // ports[i] with i.
    std::sort(facts.begin(), facts.end(), [](const PortFacts& a, const PortFacts& b) {
      return a.indices.empty() || (!b.indices.empty() && a.indices[0] < b.indices[0]);
    });
    return facts;
  }

  template <class F>
  void each(const LilvNode* subject, const std::string& predicate, F f) {
    // Calls f for each object of (subject, predicate, ?), and not at all when there is none. The
    // nodes belong to the collection freed at the end, so f must copy what it wants to keep.
    Node pred(world(), predicate);
    LilvNodes* values = lilv_world_find_nodes(world(), subject, pred.get(), nullptr);
    LILV_FOREACH(nodes, i, values) f(lilv_nodes_get(values, i));
    lilv_nodes_free(values);
  }

  LilvHost host;
};

TEST_F(Lv2Metadata, FourPluginsKorvidAnInstrument) {
  for (const char* id : kIds) {
    const LilvPlugin* p = host.plugin(id);
    ASSERT_NE(p, nullptr) << id;
    EXPECT_TRUE(lilv_plugin_verify(p)) << id;
    const std::string cls = lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(p)));
    // The whole id is compared, so korvid-cv, which has no MIDI port, is expected to be a
    // GeneratorPlugin like the other two.
    const std::string expected =
        std::string(kLv2) + (std::string(id) == "korvid" ? "InstrumentPlugin" : "GeneratorPlugin");
    EXPECT_EQ(expected, cls) << id;
  }
}

// Hosts save a plugin's URI in every session, so it is fixed for good; the
// manifest gives each plugin the project's version, lv2:minorVersion 100 x
// major + minor and lv2:microVersion the patch number, each once.
TEST_F(Lv2Metadata, FixedUrisAndTheProjectsVersion) {
  EXPECT_STREQ(movra_lv2::kUriBase, "urn:movra:lv2:");
  const int minor = 100 * MOVRA_VERSION_MAJOR + MOVRA_VERSION_MINOR;
  for (const char* id : kIds) {
    SCOPED_TRACE(id);
    ASSERT_NE(host.plugin(id), nullptr);
    Node subject(world(), movra_lv2::kUriBase + std::string(id));
    std::vector<int> minors, micros;
    each(subject.get(), std::string(kLv2) + "minorVersion",
         [&](const LilvNode* v) { minors.push_back(lilv_node_as_int(v)); });
    each(subject.get(), std::string(kLv2) + "microVersion",
         [&](const LilvNode* v) { micros.push_back(lilv_node_as_int(v)); });
    EXPECT_EQ(minors, std::vector<int>{minor});
    EXPECT_EQ(micros, std::vector<int>{MOVRA_VERSION_PATCH});
  }
}

// Port numbers 0..n-1 each once, one symbol per port and no symbol twice,
// every default, scale point and range in order.
TEST_F(Lv2Metadata, PortsConsecutiveUniqueAndInRange) {
  for (const char* id : kIds) {
    SCOPED_TRACE(id);
    const std::vector<PortFacts> ports = portsOf(id);
    // Without this, a plugin that was not found would pass, as the loop below would have nothing
    // to check.
    ASSERT_FALSE(ports.empty());
    std::set<std::string> symbols;
    for (size_t i = 0; i < ports.size(); ++i) {
      const PortFacts& p = ports[i];
      ASSERT_EQ(p.indices.size(), 1u) << "port " << i;
      // The list is sorted, so comparing with the position finds both faults: indices 0, 1, 3 fail
      // at i = 2 with 3, and 0, 1, 1 fail there with 1.
      EXPECT_EQ(p.indices[0], static_cast<int>(i));
      ASSERT_EQ(p.symbols.size(), 1u) << "port " << i;
      EXPECT_TRUE(symbols.insert(p.symbols[0]).second) << "symbol twice: " << p.symbols[0];
      if (p.hasMinimum || p.hasMaximum || p.hasDefault) {
        // A port states all three values or none; audio ports, for instance, may have none.
        // Stopping here keeps the comparisons below from using the zeros PortFacts starts with.
        ASSERT_TRUE(p.hasMinimum && p.hasMaximum && p.hasDefault) << p.symbols[0];
        EXPECT_LT(p.minimum, p.maximum) << p.symbols[0];
        EXPECT_GE(p.defaultValue, p.minimum) << p.symbols[0];
        EXPECT_LE(p.defaultValue, p.maximum) << p.symbols[0];
        for (float v : p.points) {
          EXPECT_GE(v, p.minimum) << p.symbols[0];
          EXPECT_LE(v, p.maximum) << p.symbols[0];
        }
      }
    }
  }
}

// The CV variants are the inlets as they are: in0..in10 as CV inputs in
// inlet order, named from the inlet tables, then the audio output.
TEST_F(Lv2Metadata, CvVariantsFollowTheInletTables) {
  struct Variant {
    const char* id;
    const movra::InletInfo* inlets;
  } variants[] = {{"selvan-cv", selvan::kInlets}, {"korvid-cv", korvid::kInlets}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.id);
    const LilvPlugin* plugin = host.plugin(v.id);
    ASSERT_NE(plugin, nullptr);
    const std::vector<PortFacts> ports = portsOf(v.id);
    // Eleven inlets, 0 to 10, plus the output at index 11. A shorter list must stop the test
    // before the fixed indices below are used.
    ASSERT_EQ(ports.size(), 12u);
    for (int k = 0; k < 11; ++k) {
      EXPECT_EQ(ports[k].symbols[0], "in" + std::to_string(k));
      EXPECT_TRUE(ports[k].types.count(std::string(kLv2) + "CVPort"));
      EXPECT_TRUE(ports[k].types.count(std::string(kLv2) + "InputPort"));
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, k);
      // lilv hands over a new node for a port's name, so it has to be freed here. The inlet's own
      // symbol appears as the port's name, while the port's symbol is in0 to in10.
      LilvNode* name = lilv_port_get_name(plugin, port);
      EXPECT_STREQ(v.inlets[k].symbol, lilv_node_as_string(name));
      lilv_node_free(name);
    }
    EXPECT_EQ(ports[11].symbols[0], "out");
    EXPECT_TRUE(ports[11].types.count(std::string(kLv2) + "AudioPort"));
    EXPECT_TRUE(ports[11].types.count(std::string(kLv2) + "OutputPort"));
  }
}

// The control variants' symbols are those of the inlets they drive;
// korvid's two shape selectors enumerate 0..8 with a name each.
TEST_F(Lv2Metadata, ControlVariantsNamedAfterTheirInlets) {
  const std::vector<PortFacts> selvanPorts = portsOf("selvan");
  ASSERT_EQ(selvanPorts.size(), 12u);
  for (int k = 0; k < 11; ++k) EXPECT_EQ(selvanPorts[k].symbols[0], selvan::kInlets[k].symbol);

  const movra_lv2::PluginInfo& table = korvidControls();
  const std::vector<PortFacts> korvidPorts = portsOf("korvid");
  ASSERT_EQ(korvidPorts.size(), static_cast<size_t>(table.portCount));
  for (int p = 0; p < korvid_port::kMidi; ++p)
    EXPECT_EQ(korvidPorts[p].symbols[0], korvid::kInlets[table.ports[p].inlet].symbol);
  for (int p : {korvid_port::kAmpShape, korvid_port::kIndexShape}) {
    const PortFacts& shape = korvidPorts[p];
    std::vector<float> points = shape.points;
    std::sort(points.begin(), points.end());
    ASSERT_EQ(points.size(), 9u) << shape.symbols[0];
    for (int v = 0; v < 9; ++v) EXPECT_EQ(points[v], static_cast<float>(v));
    EXPECT_EQ(std::set<std::string>(shape.labels.begin(), shape.labels.end()).size(), 9u);
  }
  const PortFacts& midi = korvidPorts[korvid_port::kMidi];
  EXPECT_TRUE(midi.types.count("http://lv2plug.in/ns/ext/atom#AtomPort"));
}

// The validators are Linux programs: the Windows build's Turtle is checked
// with them by tests/windows, outside wine.
#ifndef _WIN32
std::vector<std::string> turtleFiles() {
  std::vector<std::string> files = {std::string(MOVRA_LV2_BUNDLE) + "/manifest.ttl"};
  for (const char* id : kIds) files.push_back(std::string(MOVRA_LV2_BUNDLE) + "/" + id + ".ttl");
  return files;
}

// lv2_validate exits with 0 whatever it finds: its verdict is its last line.
bool validatorFindsNoErrors(const std::string& validate, const std::string& files,
                            std::string* output) {
  // `files` goes into the shell command as it is, so callers quote each path themselves.
  const CommandResult r = runCommand("'" + validate + "' " + files);
  *output = r.output;
  // The text match includes the word before the number, so "Found 10 errors" does not pass as
  // "Found 0 errors".
  return r.status == 0 && r.output.find("Found 0 errors") != std::string::npos;
}

// The manifest names the plugins and their files; it is validated with
// them, and each plugin's file on its own.
TEST(Lv2Turtle, ValidatorAndParserAcceptEveryFile) {
  const std::string validate = findProgram("lv2_validate");
  const std::string serdi = findProgram("serdi");
  ASSERT_FALSE(validate.empty()) << "lv2_validate not found (lilv-utils / lv2-dev)";
  ASSERT_FALSE(serdi.empty()) << "serdi not found";
  const std::vector<std::string> files = turtleFiles();
  std::string all, output;
  // Each path gets its own quotes and a trailing space, so the joined string is a list of separate
  // shell arguments.
  for (const std::string& f : files) all += "'" + f + "' ";
  EXPECT_TRUE(validatorFindsNoErrors(validate, all, &output)) << output;
  for (const std::string& f : files) {
    if (f.find("/manifest.ttl") == std::string::npos) {
      EXPECT_TRUE(validatorFindsNoErrors(validate, "'" + f + "'", &output)) << f << "\n" << output;
    }
    const CommandResult parsed = runCommand("'" + serdi + "' -i turtle -o ntriples '" + f + "'");
    EXPECT_EQ(parsed.status, 0) << f << "\n" << parsed.output;
    // N-Triples writes URIs out in full, so the LV2 namespace must appear in the output. This
    // fails a file that parses with status 0 but holds no LV2 statements, such as an empty one.
    EXPECT_NE(parsed.output.find("lv2core#"), std::string::npos) << f;
  }
}

// The two checks above do see faults: a misspelled class and a syntax error.
TEST(Lv2Turtle, ChecksRejectBrokenTurtle) {
  const std::string validate = findProgram("lv2_validate");
  const std::string serdi = findProgram("serdi");
  ASSERT_FALSE(validate.empty());
  ASSERT_FALSE(serdi.empty());
  // A folder of this build's own: another build's suite may run this test at
  // the same time.
  const std::string dir = testsupport::freshDir(LV2_WORK_DIR, "broken_turtle");
  const std::string misspelled = dir + "/misspelled.ttl";
  std::ofstream(misspelled) << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                               "<urn:x> a lv2:Plugin , lv2:InstrumentPlugn ;\n"
                               "  lv2:port [ a lv2:InputPort , lv2:ControlPort ; lv2:index 0 ;\n"
                               "    lv2:symbol \"0bad\" ] .\n";
  std::string output;
  EXPECT_FALSE(validatorFindsNoErrors(validate, "'" + misspelled + "'", &output)) << output;
  const std::string broken = dir + "/broken.ttl";
  std::ofstream(broken) << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n<urn:x> a lv2:Plugin ";
  EXPECT_NE(runCommand("'" + serdi + "' -i turtle -o ntriples '" + broken + "'").status, 0);
}

#endif  // _WIN32

}  // namespace
