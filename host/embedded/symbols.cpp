// Interned symbols and message atoms.
#include <memory>
#include <string>
#include <unordered_map>

#include "host/embedded/embedded_host.h"

namespace movra {
namespace host {

namespace {

// The symbol first, so a symbol* is also the entry's address.
struct Interned {
  symbol sym;
  std::string name;
};

}  // namespace

symbol* intern(const std::string& name) {
  static std::unordered_map<std::string, std::unique_ptr<Interned>> table;
  std::unique_ptr<Interned>& entry = table[name];
  if (!entry) {
    entry.reset(new Interned{{nullptr}, name});
    entry->sym.s_name = entry->name.c_str();
  }
  return &entry->sym;
}

atom floatAtom(float value) {
  atom a{};
  a.a_type = A_FLOAT;
  a.a_w.w_float = value;
  return a;
}

atom longAtom(long value) {
  atom a{};
  a.a_type = A_LONG;
  a.a_w.w_long = value;
  return a;
}

atom symbolAtom(const std::string& name) {
  atom a{};
  a.a_type = A_SYM;
  a.a_w.w_sym = intern(name);
  return a;
}

}  // namespace host
}  // namespace movra
