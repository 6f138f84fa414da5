/*
 * Builds a lilv world over a fixed search path, looks plugins up in it by URI and runs each as an
 * activated instance. The host also keeps the URI table behind urid:map, which plugins reach
 * through a handle pointing back to it. A LilvHost therefore has to outlive the instances made
 * from it.
 */
#include "tests/lv2/lilv_host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include "bridges/lv2/control_ports.h"

LilvHost::LilvHost() : world_(lilv_world_new()) {
  map_.handle = this;
  map_.map = mapUri;
  // Only the build's bundles (the product's and the test voices') and LV2's
  // own (core.lv2, atom.lv2, ...): an installed copy in ~/.lv2 must not
  // stand in for the one under test.
#ifdef _WIN32
  const std::string separator = ";";
#else
  const std::string separator = ":";
#endif
  const std::string path = std::string(MOVRA_LV2_DIR) + separator + MOVRA_TEST_VOICE_LV2_DIR +
                           separator + MOVRA_LV2_OWN_BUNDLES;
  LilvNode* value = lilv_new_string(world_, path.c_str());
  // Set before lilv_world_load_all, which searches this path.
  lilv_world_set_option(world_, LILV_OPTION_LV2_PATH, value);
  lilv_node_free(value);
  lilv_world_load_all(world_);
}

LilvHost::~LilvHost() {
  lilv_world_free(world_);
}

const LilvPlugin* LilvHost::plugin(const std::string& id) const {
  const std::string uri = movra_lv2::kUriBase + id;
  LilvNode* node = lilv_new_uri(world_, uri.c_str());
  const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
  lilv_node_free(node);
  return p;
}

LV2_URID LilvHost::map(const char* uri) {
  // An ID is the position in uris_ plus one: the first URI gets 1, the second 2, a repeated one
  // its earlier number. 0 is never given out, since LV2 reserves it.
  for (size_t i = 0; i < uris_.size(); ++i) {
    if (uris_[i] == uri) return static_cast<LV2_URID>(i + 1);
  }
  uris_.emplace_back(uri);
  return static_cast<LV2_URID>(uris_.size());
}

LV2_URID LilvHost::mapUri(LV2_URID_Map_Handle handle, const char* uri) {
  return static_cast<LilvHost*>(handle)->map(uri);
}

PluginInstance::PluginInstance(LilvHost& host, const std::string& id, double rate, int maxBlock,
                               bool noMap)
    : maxBlock_(maxBlock) {
  const LilvPlugin* plugin = host.plugin(id);
  // instance_ stays null, so valid() is false and the destructor does nothing.
  if (!plugin) return;
  int n = 0;
  mapFeature_ = {LV2_URID__map, host.mapFeature()};
  if (!noMap) features_[n++] = &mapFeature_;
  if (maxBlock > 0) {
    // The option points at the member maxBlock_, not the parameter, so it stays readable after the
    // constructor returns.
    options_[0] = {
        LV2_OPTIONS_INSTANCE,    0,         host.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
        host.map(LV2_ATOM__Int), &maxBlock_};
    options_[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    optionsFeature_ = {LV2_OPTIONS__options, options_};
    features_[n++] = &optionsFeature_;
  }
  // The null ends the list; with both features n is 2, the last slot.
  features_[n] = nullptr;
  instance_ = lilv_plugin_instantiate(plugin, rate, features_);
  if (instance_) lilv_instance_activate(instance_);
}

PluginInstance::~PluginInstance() {
  if (!instance_) return;
  lilv_instance_deactivate(instance_);
  lilv_instance_free(instance_);
}
