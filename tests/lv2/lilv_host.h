// A small LV2 host on lilv for the tests: loads the bundle the build made,
// instantiates a plugin with urid:map and, optionally, the maximum block
// length option, and runs it block by block.
#pragma once

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <string>
#include <vector>

class LilvHost {
 public:
  // The world sees the bundles' folders (the product's and the test
  // voices') and the system's LV2 bundles.
  LilvHost();
  ~LilvHost();
  LilvHost(const LilvHost&) = delete;
  LilvHost& operator=(const LilvHost&) = delete;

  LilvWorld* world() const { return world_; }

  // The plugin whose URI is the project's base followed by `id`, or nullptr.
  const LilvPlugin* plugin(const std::string& id) const;

  LV2_URID map(const char* uri);
  LV2_URID_Map* mapFeature() { return &map_; }

 private:
  static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);

  LilvWorld* world_;
  LV2_URID_Map map_;
  std::vector<std::string> uris_;
};

class PluginInstance {
 public:
  // maxBlock 0 passes no options feature. noMap leaves urid:map out too.
  PluginInstance(LilvHost& host, const std::string& id, double rate, int maxBlock = 0,
                 bool noMap = false);
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  bool valid() const { return instance_ != nullptr; }
  void connect(uint32_t port, void* data) { lilv_instance_connect_port(instance_, port, data); }
  void run(uint32_t frames) { lilv_instance_run(instance_, frames); }
  // Deactivates and activates again, as a host does to reinitialise it.
  void reactivate() {
    lilv_instance_deactivate(instance_);
    lilv_instance_activate(instance_);
  }

 private:
  LilvInstance* instance_ = nullptr;
  int32_t maxBlock_ = 0;
  LV2_Options_Option options_[2] = {};
  LV2_Feature mapFeature_{};
  LV2_Feature optionsFeature_{};
  const LV2_Feature* features_[3] = {};
};
