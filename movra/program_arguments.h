// The program's arguments as UTF-8 text, whatever the system passes to main.
// One implementation per system (program_arguments_posix.cpp,
// program_arguments_windows.cpp), chosen by the build.
#pragma once

#include <string>
#include <vector>

namespace movra {

class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv);
  int count() const { return static_cast<int>(pointers_.size()) - 1; }
  char** values() { return pointers_.data(); }  // count() of them, then a null

 private:
  std::vector<std::string> text_;
  std::vector<char*> pointers_;
};

}  // namespace movra
