// Writes the SuperCollider class file <Unit>.sc of every voice of the list
// it is built with, from the voice's table: the class comment, *ar with one
// argument per inlet the table gives an argument (with its default) and
// the usual mul and add, and the check that refuses demand-rate inputs.
//   movra_sc_class_files <folder>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "contracts/voice_table.h"
#include "movra_voices.h"

namespace {

// Lines are filled up to this many columns, a tab counting as four.
constexpr int kWidth = 88;

int columns(const std::string& line) {
  int n = 0;
  for (char c : line) n += c == '\t' ? 4 : 1;
  return n;
}

// `first`, then the words, filled into lines; continuation lines start
// with `indent`.
std::string filled(const std::string& first, const std::vector<std::string>& words,
                   const std::string& indent) {
  std::string text, line = first;
  for (const std::string& word : words) {
    if (columns(line + " " + word) > kWidth) {
      text += line + "\n";
      line = indent + word;
    } else {
      line += " " + word;
    }
  }
  return text + line + "\n";
}

std::string classFile(const movra::VoiceTable& t) {
  std::string text;
  for (size_t at = 0; t.scComment[at];) {
    const std::string comment(t.scComment + at);
    const size_t end = comment.find('\n');
    text += "// " + comment.substr(0, end) + "\n";
    at += end + 1;
  }
  std::vector<std::string> arguments, inputs = {"'audio',"};
  for (int k = 0; k < t.inletCount; ++k) {
    const char* value = t.views[k].scDefault;
    if (!value) {
      inputs.push_back("0,");
      continue;
    }
    const std::string name = t.inlets[k].symbol;
    arguments.push_back(name + (*value ? std::string(" = ") + value : std::string()) + ",");
    inputs.push_back(name + ",");
  }
  arguments.push_back("mul = 1.0,");
  arguments.push_back("add = 0.0|");
  inputs.back().pop_back();
  inputs.back() += ").madd(mul, add)";

  const std::string unit = t.scUnit;
  text += unit + " : UGen {\n";
  text += filled("\t*ar { |" + arguments[0],
                 std::vector<std::string>(arguments.begin() + 1, arguments.end()), "\t\t");
  for (size_t at = 0; t.scPrelude && t.scPrelude[at];) {
    const std::string prelude(t.scPrelude + at);
    const size_t end = prelude.find('\n');
    text += "\t\t" + prelude.substr(0, end) + "\n";
    at += end + 1;
  }
  text += filled("\t\t^this.multiNew(" + inputs[0],
                 std::vector<std::string>(inputs.begin() + 1, inputs.end()), "\t\t\t");
  text += "\t}\n\n";
  text += "\tcheckInputs {\n";
  text += "\t\tinputs.do { |input, i|\n";
  text += "\t\t\tif(input.rate == \\demand) {\n";
  text += "\t\t\t\t^\"input % is demand rate; " + unit +
          " takes audio rate, control rate or numbers\"\n";
  text += "\t\t\t\t.format(i)\n";
  text += "\t\t\t}\n";
  text += "\t\t};\n";
  text += "\t\t^this.checkValidInputs\n";
  text += "\t}\n";
  text += "}\n";
  return text;
}

template <class... Voices>
bool writeAll(const std::string& dir, movra::VoiceList<Voices...>) {
  bool ok = true;
  for (const movra::VoiceTable* t : {&Voices::kTable...}) {
    const std::string path = dir + "/" + t->scUnit + ".sc";
    std::ofstream f(path);
    f << classFile(*t);
    if (!f) {
      std::cerr << "cannot write " << path << "\n";
      ok = false;
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: movra_sc_class_files <folder>\n";
    return 2;
  }
  return writeAll(argv[1], movra::Voices{}) ? 0 : 1;
}
