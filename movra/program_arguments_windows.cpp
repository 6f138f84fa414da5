#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "host/windows_text.h"
#include "movra/program_arguments.h"

namespace movra {

// main's argv holds the arguments in the ANSI code page, which loses what it
// cannot spell; the wide command line has them all. Console output is UTF-8
// too.
ProgramArguments::ProgramArguments(int argc, char** argv) {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (wide) {
    for (int i = 0; i < n; ++i) text_.push_back(narrow(wide[i]));
    LocalFree(wide);
  } else {
    text_.assign(argv, argv + argc);
  }
  for (std::string& arg : text_) pointers_.push_back(arg.data());
  pointers_.push_back(nullptr);
  SetConsoleOutputCP(CP_UTF8);
}

}  // namespace movra
