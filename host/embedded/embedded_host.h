// The embedded host: a library that defines the host interface
// (host/host_api.h) for real, so that a program linked with it can load
// bundles, create instances, run their signal chain and send them messages.
//
// Thread use: every call here is made from one thread, except that
// Instance::perform may run on another thread while no other call on the
// same instance is in progress.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/host_api.h"

namespace movra {
namespace host {

// ---------------------------------------------------------------------------
// Process-wide settings and the console. The host interface is a set of
// global C functions, so one host serves the whole process.

// The rate, in Hz, that sys_getsr returns from now on. Starts at 44100.
void setSamplingRate(float hz);
float samplingRate();

// Every line posted through post since the start or the last clearConsole,
// oldest first, each exactly as formatted.
const std::vector<std::string>& consoleLines();
void clearConsole();

// Receives each posted line as it is posted (in addition to keeping it).
// Pass an empty function to stop forwarding.
using ConsoleSink = std::function<void(const std::string& line)>;
void setConsoleSink(ConsoleSink sink);

// ---------------------------------------------------------------------------
// Message arguments.

// The interned symbol for a name: the same pointer for equal names, valid for
// the life of the process.
symbol* intern(const std::string& name);

atom floatAtom(float value);
atom longAtom(long value);
atom symbolAtom(const std::string& name);

// ---------------------------------------------------------------------------
// Classes, as registered by a bundle's main through setup and addmess.

struct BoundSelector {
  std::string selector;      // the host's own copy of the text
  method routine = nullptr;  // called according to the first type code
  std::vector<short> types;  // the codes given, without the ending 0
};

struct ClassRecord {
  std::string name;              // the bundle's file name without ".mxo": "<name>~"
  short size = 0;                // record size given to setup
  method newRoutine = nullptr;   // called as t_newroutine
  method freeRoutine = nullptr;  // called as t_freeroutine; may be null
  method menuRoutine = nullptr;
  std::vector<short> creationTypes;      // codes given to setup, without the ending 0
  std::vector<BoundSelector> selectors;  // in the order addmess bound them
  bool signalClass = false;              // z_add_signalmethod was called

  // The binding for a selector, or null when the class does not bind it.
  const BoundSelector* find(const std::string& selector) const;
};

// ---------------------------------------------------------------------------
// Bundles.

enum class LoadStatus {
  Loaded,      // the bundle is loaded and its main has run
  NoFile,      // nothing readable at the path
  NotABundle,  // not loadable as a shared object (dlopen's reason in error), or its main threw
  NoMain,      // loaded, but it exports no entry point main
};

class Instance;

// One loaded bundle. Several bundles, and the same bundle several times, may
// be loaded at once; instances keep their bundle's code loaded until they
// are freed, even when the Bundle object goes first.
class Bundle {
 public:
  struct LoadResult {
    std::unique_ptr<Bundle> bundle;  // set when status is Loaded
    LoadStatus status = LoadStatus::NoFile;
    std::string error;  // one line naming the path and the reason; empty when loaded
  };

  // Opens the file with dlopen(path, RTLD_NOW | RTLD_LOCAL), then calls its
  // main once. Never throws for a bad file, nor when main lets an exception
  // out (NotABundle); the reason is in the result.
  static LoadResult load(const std::string& path);

  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  const std::string& path() const;
  // The file name without ".mxo" ("<name>~"), the name of the class main registers.
  const std::string& name() const;
  int mainResult() const;  // what main returned

  // Lines posted while main ran (they are also in consoleLines()).
  const std::vector<std::string>& loadLines() const;

  // Whether main registered a class with setup; classRecord() is valid only
  // then.
  bool hasClass() const;
  const ClassRecord& classRecord() const;

  // Creates an instance through the class's creation routine, with no
  // creation arguments or with the given ones. Returns null, with the reason
  // in *error when given, if the bundle has no class or the routine returns
  // no record or lets an exception out.
  std::unique_ptr<Instance> create(std::string* error = nullptr);
  std::unique_ptr<Instance> create(const std::vector<atom>& args, std::string* error = nullptr);

  struct State;  // internal

 private:
  explicit Bundle(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

// ---------------------------------------------------------------------------
// Instances.

// One routine added to the chain by dsp_addv.
struct PerformEntry {
  t_perfroutine routine = nullptr;
  int count = 0;            // n given to dsp_addv
  void** vector = nullptr;  // the argument vector given to dsp_addv
  // The host's pointer convention: w[0] belongs to the host, w[1..count] are
  // copies of vector[0..count-1] taken when dsp_addv was called.
  std::vector<t_int> w;
};

struct AssistReply {
  std::string text;                 // the buffer after the call
  std::vector<std::string> posted;  // console lines posted during the call
};

class Instance {
 public:
  // Frees the instance if free() has not been called.
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // The record the creation routine returned; null once freed.
  void* record() const;
  const ClassRecord& classRecord() const;

  // Inlets and outlets as the instance created them.
  int signalInlets() const;   // the count given to z_dsp_setup (0 if never called)
  int inlets() const;         // the object keeps a first inlet even with no signal inlet
  int outlets() const;        // every outlet_new
  int signalOutlets() const;  // outlets created with type "signal"
  const std::vector<std::string>& outletTypes() const;

  // Compiles this instance's signal chain: builds one t_signal per signal
  // inlet, then one per signal outlet, all of vectorLength samples over the
  // caller's vectors (which must outlive the chain), sends "dsp" and keeps
  // what dsp_addv gives. Replaces any earlier chain. Fails, with the reason in
  // *error, when the vector counts do not match the signal inlets and outlets,
  // the class binds no "dsp" or its "dsp" routine lets an exception out.
  bool compile(int vectorLength, const std::vector<float*>& inputs,
               const std::vector<float*>& outputs, std::string* error = nullptr);

  // The routines of the current chain, in the order they were added.
  const std::vector<PerformEntry>& chain() const;
  bool inChain() const;  // the chain holds at least one routine

  // Runs one signal vector: calls every routine of the chain with &w[0] and
  // checks that it returns &w[0] + count + 1. Returns false, with the reason
  // in *error, when the chain is empty or a routine returns anything else or
  // lets an exception out.
  bool perform(std::string* error = nullptr);

  // Calls the chain's routine at `index` once and returns exactly what it
  // returned, unchecked (null if there is no such routine).
  t_int* performEntry(std::size_t index = 0);

  // Takes the instance out of the signal chain without telling it, as a host
  // does when it stops processing.
  void clearChain();

  // How many times the instance called z_dsp_free (which also takes it out
  // of the chain); still answered once the instance is freed.
  int dspFreeCount() const;

  // Sends "assist" with (record, null, kind, index, buffer). The buffer holds
  // initialText first and has room for 512 bytes.
  AssistReply assist(long kind, long index, const std::string& initialText = std::string());

  // Sends a message bound with code 8: the routine gets (record, selector,
  // argument count, arguments). Returns false, with the reason in *error,
  // when the class does not bind the selector with code 8.
  bool send(const std::string& selector, const std::vector<atom>& args = {},
            std::string* error = nullptr);

  // Calls the class's free routine, then frees the record. Later calls do
  // nothing.
  void free();
  bool freed() const;

  struct State;  // internal

 private:
  friend class Bundle;
  explicit Instance(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace host
}  // namespace movra
