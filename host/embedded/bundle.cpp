// Loading bundles and creating instances of their class.
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "host/embedded/host_state.h"
#include "host/embedded/instance_state.h"
#include "host/embedded/shared_object.h"

namespace movra {
namespace host {

// Shared between a Bundle and every instance it creates, so the shared object closes only when the
// last of them goes. cls points into the host's class list, which owns the record.
struct Bundle::State {
  std::string path;
  std::string name;
  void* handle = nullptr;
  int mainResult = 0;
  std::vector<std::string> loadLines;
  ClassRecord* cls = nullptr;

  ~State() {
    if (handle) detail::closeSharedObject(handle);
  }
};

namespace {

Bundle::LoadResult failure(LoadStatus status, const std::string& path, const std::string& why) {
  Bundle::LoadResult result;
  result.status = status;
  result.error = "cannot load " + path + ": " + why;
  return result;
}

// "<name>~" for ".../<name>~.mxo".
std::string className(const std::string& path) {
  // With no separator in the path, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
  // path is taken. "a/b/gain~.mxo" becomes "gain~.mxo" here and "gain~" below.
  std::string name = path.substr(path.find_last_of(detail::kFolderSeparators) + 1);
  const std::string suffix = ".mxo";
  // The strict comparison leaves a file called just ".mxo" with its full name instead of an empty
  // one.
  if (name.size() > suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
    name.resize(name.size() - suffix.size());
  }
  return name;
}

}  // namespace

Bundle::LoadResult Bundle::load(const std::string& path) {
  const detail::FileKind kind = detail::fileKind(path);
  if (kind == detail::FileKind::Missing) {
    return failure(LoadStatus::NoFile, path, "no such file");
  }
  if (kind == detail::FileKind::Folder) {
    return failure(LoadStatus::NotABundle, path, "a directory, not a bundle file");
  }

  std::string why;
  void* handle = detail::openSharedObject(path, &why);
  if (!handle) {
    return failure(LoadStatus::NotABundle, path, "not a loadable bundle (" + why + ")");
  }
  void* entry = detail::ownSymbol(handle, "main");
  if (!entry) {
    // No State owns the handle yet, so this path has to close it itself.
    detail::closeSharedObject(handle);
    return failure(LoadStatus::NoMain, path, "the bundle has no entry point main");
  }

  // Once it holds the handle, this State closes the object on every later return, including the
  // one for a main that threw.
  auto bundleState = std::make_shared<State>();
  bundleState->path = path;
  bundleState->name = className(path);
  bundleState->handle = handle;

  detail::HostState& host = detail::state();
  // setup names its class from loadingName. Both host fields are saved and put back, so a load
  // started while another main runs does not disturb the outer one. Clearing settingUp means a
  // main that never calls setup leaves it null.
  const std::string previousName = std::exchange(host.loadingName, bundleState->name);
  ClassRecord* previousClass = std::exchange(host.settingUp, nullptr);
  const size_t firstLine = host.console.size();
  std::string thrown;
  // callForeign catches whatever main throws, so the host fields are restored either way.
  const bool returned = detail::callForeign(
      [&] { bundleState->mainResult = reinterpret_cast<int (*)()>(entry)(); }, &thrown);
  // Must be read before settingUp is restored. If main calls setup more than once, this is the
  // class from the last call.
  bundleState->cls = host.settingUp;
  // Copies only what main added: with 5 lines kept before the call and 2 posted during it, indexes
  // 5 and 6.
  for (size_t i = firstLine; i < host.console.size(); ++i) {
    bundleState->loadLines.push_back(host.console[i]);
  }
  host.loadingName = previousName;
  host.settingUp = previousClass;
  if (!returned) {
    // Any class main set up before it threw is never handed out.
    return failure(LoadStatus::NotABundle, path, "its main let an exception out" + thrown);
  }

  LoadResult result;
  result.status = LoadStatus::Loaded;
  result.bundle.reset(new Bundle(std::move(bundleState)));
  return result;
}

Bundle::Bundle(std::shared_ptr<State> state) : state_(std::move(state)) {}
Bundle::~Bundle() = default;

const std::string& Bundle::path() const {
  return state_->path;
}
const std::string& Bundle::name() const {
  return state_->name;
}
int Bundle::mainResult() const {
  return state_->mainResult;
}
const std::vector<std::string>& Bundle::loadLines() const {
  return state_->loadLines;
}
bool Bundle::hasClass() const {
  return state_->cls != nullptr;
}
const ClassRecord& Bundle::classRecord() const {
  return *state_->cls;
}

std::unique_ptr<Instance> Bundle::create(std::string* error) {
  return create({}, error);
}

std::unique_ptr<Instance> Bundle::create(const std::vector<atom>& args, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot create an instance from " + state_->path + ": " + why;
    return std::unique_ptr<Instance>();
  };
  ClassRecord* cls = state_->cls;
  if (!cls) return fail("its main registered no class");
  if (!cls->newRoutine) return fail("its class has no creation routine");

  // The routine takes a non-const atom pointer, so it gets a copy and cannot change the caller's
  // arguments.
  std::vector<atom> argv(args);
  void* record = nullptr;
  std::string thrown;
  if (!detail::callForeign(
          [&] {
            record = detail::routineAs<t_newroutine>(cls->newRoutine)(
                intern(cls->name), short(argv.size()), argv.empty() ? nullptr : argv.data());
          },
          &thrown)) {
    return fail("the creation routine let an exception out" + thrown);
  }
  if (!record) return fail("the creation routine returned no record");
  // infoOf knows only live records from newobject, so a pointer from elsewhere is refused here
  // before an Instance can wrap it.
  detail::ObjectInfo* info = detail::infoOf(record);
  if (!info) return fail("the creation routine returned a record not made by newobject");

  auto instanceState = std::make_unique<Instance::State>();
  // Sharing the State is what keeps the routines' code mapped after the Bundle is destroyed.
  instanceState->bundle = state_;
  // Taken from the record, not from the bundle: the two can differ when main set up several
  // classes.
  instanceState->cls = info->cls;
  instanceState->record = record;
  instanceState->info = info;
  return std::unique_ptr<Instance>(new Instance(std::move(instanceState)));
}

}  // namespace host
}  // namespace movra
