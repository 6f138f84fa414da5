#include "movra/program_arguments.h"

namespace movra {

// The system passes the bytes as typed; UTF-8 locales keep them UTF-8.
ProgramArguments::ProgramArguments(int argc, char** argv) : pointers_(argv, argv + argc) {
  pointers_.push_back(nullptr);
}

}  // namespace movra
