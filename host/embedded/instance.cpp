// Instances: inlets and outlets, the signal chain, messages and freeing.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "host/embedded/instance_state.h"

namespace movra {
namespace host {

namespace {

const std::vector<PerformEntry> kNoChain;
const std::vector<std::string> kNoOutlets;
// Counts the ending null, so an assist text has at most 511 characters.
constexpr size_t kAssistCapacity = 512;

// Returning false lets a caller report and leave in one statement; a null error just drops the
// text.
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

Instance::Instance(std::unique_ptr<State> state) : state_(std::move(state)) {}

Instance::~Instance() {
  free();
}

void* Instance::record() const {
  return state_->record;
}

const ClassRecord& Instance::classRecord() const {
  return *state_->cls;
}

int Instance::signalInlets() const {
  return state_->info ? state_->info->signalInlets : 0;
}
// An object without signal inlets still counts as having one, so 0 gives 1 while 3 gives 3.
int Instance::inlets() const {
  return std::max(1, signalInlets());
}
int Instance::outlets() const {
  return int(outletTypes().size());
}

// Only the exact text "signal" counts: outlets of types "signal", "bang" and "signal" give 2.
int Instance::signalOutlets() const {
  const auto& types = outletTypes();
  return int(std::count(types.begin(), types.end(), std::string("signal")));
}

const std::vector<std::string>& Instance::outletTypes() const {
  return state_->info ? state_->info->outletTypes : kNoOutlets;
}

// Rebuilds the chain by sending "dsp", whose routine calls dsp_addv for each entry it wants. The
// entries may hold the addresses of the given vectors, so those must stay valid for as long as the
// chain is performed.
bool Instance::compile(int vectorLength, const std::vector<float*>& inputs,
                       const std::vector<float*>& outputs, std::string* error) {
  detail::ObjectInfo* info = state_->info;
  if (!info) return fail(error, "the instance is freed");
  if (int(inputs.size()) != signalInlets() || int(outputs.size()) != signalOutlets()) {
    return fail(error, "the instance has " + std::to_string(signalInlets()) +
                           " signal inlets and " + std::to_string(signalOutlets()) +
                           " signal outlets, given " + std::to_string(inputs.size()) +
                           " input and " + std::to_string(outputs.size()) + " output vectors");
  }
  const BoundSelector* dsp = info->cls ? info->cls->find("dsp") : nullptr;
  if (!dsp || !dsp->routine) return fail(error, "the class binds no \"dsp\"");

  // Inlets first, then outlets, as the "dsp" routine expects them.
  state_->signals.clear();
  for (float* v : inputs) state_->signals.push_back(t_signal{vectorLength, v});
  for (float* v : outputs) state_->signals.push_back(t_signal{vectorLength, v});
  state_->signalPointers.clear();
  // Addresses are taken only once signals is complete, since push_back may move the elements while
  // the vector grows.
  for (t_signal& s : state_->signals) state_->signalPointers.push_back(&s);
  // Each inlet and outlet is reported with a count of 1. Two inputs and one output give three
  // ones, with the output at position 2.
  state_->connections.assign(state_->signals.size(), 1);

  // dsp_addv appends, so entries of an earlier compile must go first. A routine that adds nothing
  // leaves the chain empty, and compile still returns true.
  info->chain.clear();
  detail::HostState& host = detail::state();
  // dsp_addv is not told which object it serves and appends to host.compiling. The previous value
  // is put back afterwards, so a compile started inside another one leaves the outer one's target
  // intact.
  detail::ObjectInfo* previous = std::exchange(host.compiling, info);
  std::string thrown;
  const bool returned = detail::callForeign(
      [&] {
        detail::routineAs<t_dspmethod>(dsp->routine)(state_->record, state_->signalPointers.data(),
                                                     state_->connections.data());
      },
      &thrown);
  host.compiling = previous;
  if (!returned) {
    // Entries added before the exception would form a partial chain that perform() could run.
    info->chain.clear();
    return fail(error, "the \"dsp\" routine let an exception out" + thrown);
  }
  return true;
}

const std::vector<PerformEntry>& Instance::chain() const {
  return state_->info ? state_->info->chain : kNoChain;
}

bool Instance::inChain() const {
  return !chain().empty();
}

// Runs the entries in the order dsp_addv added them and stops at the first failure; the entries
// before it have already done their work.
bool Instance::perform(std::string* error) {
  detail::ObjectInfo* info = state_->info;
  if (!info || info->chain.empty()) return fail(error, "the instance is not in the signal chain");
  for (PerformEntry& entry : info->chain) {
    t_int* w = entry.w.data();
    t_int* next = nullptr;
    std::string thrown;
    if (!detail::callForeign([&] { next = entry.routine(w); }, &thrown)) {
      return fail(error, "the perform routine let an exception out" + thrown);
    }
    // A routine must return the address just past its own entry. With count 3, w[0] is the host's
    // word and w[1] to w[3] are the arguments, so the result must be w + 4.
    if (next != w + entry.count + 1) {
      return fail(error, "the perform routine returned w + " + std::to_string(next - w) +
                             ", not w + " + std::to_string(entry.count + 1));
    }
  }
  return true;
}

// Runs a single entry and hands back the routine's own result, without the check on the returned
// address that perform() makes.
t_int* Instance::performEntry(std::size_t index) {
  detail::ObjectInfo* info = state_->info;
  if (!info || index >= info->chain.size()) return nullptr;
  PerformEntry& entry = info->chain[index];
  return entry.routine(entry.w.data());
}

void Instance::clearChain() {
  if (state_->info) state_->info->chain.clear();
}

// The live counter goes away with the bookkeeping, so after free() the saved copy answers.
int Instance::dspFreeCount() const {
  return state_->info ? state_->info->dspFreeCount : state_->dspFreesAtFree;
}

// Without a bound "assist" routine the reply carries the initial text, cut to the buffer's
// capacity, and no posted lines.
AssistReply Instance::assist(long kind, long index, const std::string& initialText) {
  AssistReply reply;
  std::vector<char> buffer(kAssistCapacity, '\0');
  std::memcpy(buffer.data(), initialText.data(), std::min(initialText.size(), kAssistCapacity - 1));
  detail::ObjectInfo* info = state_->info;
  const BoundSelector* bound = info && info->cls ? info->cls->find("assist") : nullptr;
  if (bound && bound->routine) {
    const auto& console = detail::state().console;
    // Lines the routine posts land after this position in the same console vector, which is how
    // they are told apart from older ones.
    const size_t firstLine = console.size();
    detail::routineAs<t_assistmethod>(bound->routine)(state_->record, nullptr, kind, index,
                                                      buffer.data());
    for (size_t i = firstLine; i < console.size(); ++i) reply.posted.push_back(console[i]);
  }
  // A routine that fills all 512 bytes would leave no ending null, and the conversion to a string
  // would read past the buffer.
  buffer.back() = '\0';
  reply.text = buffer.data();
  return reply;
}

bool Instance::send(const std::string& selector, const std::vector<atom>& args,
                    std::string* error) {
  detail::ObjectInfo* info = state_->info;
  if (!info) return fail(error, "the instance is freed");
  const BoundSelector* bound = info->cls ? info->cls->find(selector) : nullptr;
  if (!bound || !bound->routine) return fail(error, "the class binds no \"" + selector + "\"");
  // The routine is about to be called with the signature that belongs to A_GIMME. One bound with
  // other codes, such as A_CANT, takes different parameters, so it is refused here.
  if (bound->types.empty() || bound->types[0] != A_GIMME) {
    return fail(error, "\"" + selector + "\" is not a message with arguments");
  }
  // The routine takes non-const atoms, so it works on a copy and cannot change the caller's
  // arguments.
  std::vector<atom> argv(args);
  detail::routineAs<t_gimmemethod>(bound->routine)(
      state_->record, intern(selector), short(argv.size()), argv.empty() ? nullptr : argv.data());
  return true;
}

// Runs once per record; later calls, including the destructor's, return at once. The class's free
// routine comes first, while the record and its bookkeeping still exist, because it may call
// z_dsp_free, which looks the record up.
void Instance::free() {
  if (!state_->record) return;
  detail::ObjectInfo* info = state_->info;
  if (info && info->cls && info->cls->freeRoutine) {
    detail::routineAs<t_freeroutine>(info->cls->freeRoutine)(state_->record);
  }
  // Must come before the erase, which destroys the ObjectInfo that info points to.
  if (info) state_->dspFreesAtFree = info->dspFreeCount;
  detail::state().objects.erase(state_->record);
  std::free(state_->record);
  state_->record = nullptr;
  state_->info = nullptr;
}

bool Instance::freed() const {
  return state_->record == nullptr;
}

}  // namespace host
}  // namespace movra
