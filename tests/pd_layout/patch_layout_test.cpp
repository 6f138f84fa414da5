// What a Pd user sees first, laid out as Pure Data lays it out: every box of
// the help patches and the example patch computed from the patch font's
// metrics, as Pd's text layout does it (atoms joined by spaces, a line
// break after each semicolon, lines wrapped at the box's width in
// characters, 60 where none is set, at the last space that fits), so that
// no two boxes overlap, no cord runs over a box, every box lies inside the
// window the patch opens, and an object's inlets do not touch each other.
// Metrics of font size 12 (DejaVu Sans Mono, Debian's Pd 0.53): 7 px a
// character; a line is 15 px in Pd's window and 16 px in Pd's own table,
// and the larger is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFontWidth = 7, kLineHeight = 16;
constexpr int kLeft = 2, kRight = 2, kTop = 3, kBottom = 2;  // Pd's text margins
constexpr int kIoWidth = 7;                                  // an inlet's or outlet's width
constexpr int kBoxWidth = 60;  // characters a line holds where no width is set

struct Box {
  std::string text;  // as Pd shows it, or the object's class and arguments
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int inlets = 0, outlets = 0;
};

struct Patch {
  int width = 0, height = 0, font = 0;
  std::vector<Box> boxes;
  struct Cord {
    int from, outlet, to, inlet;
  };
  std::vector<Cord> cords;
};

// The records of a patch file, each split into atoms; escaped commas and
// semicolons stay atoms of their own ("\," and "\;").
std::vector<std::vector<std::string>> records(const std::string& text) {
  std::vector<std::vector<std::string>> out(1);
  std::string atom;
  const auto endAtom = [&] {
    if (!atom.empty()) out.back().push_back(atom);
    atom.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      atom += c;
      atom += text[++i];
    } else if (c == ';') {
      endAtom();
      out.emplace_back();
    } else if (c == ',' || c == ' ' || c == '\n' || c == '\t') {
      endAtom();
      if (c == ',') out.back().push_back(",");
    } else {
      atom += c;
    }
  }
  endAtom();
  if (out.back().empty()) out.pop_back();
  return out;
}

// Pd's text of atoms: joined by spaces, no space before a comma or a
// semicolon, a line break after a semicolon.
std::string shownText(const std::vector<std::string>& atoms) {
  std::string s;
  for (const std::string& a : atoms) {
    const bool punct = a == "\\," || a == "\\;";
    if (punct && !s.empty() && s.back() == ' ') s.pop_back();
    std::string shown = a;
    if (a.size() == 2 && a[0] == '\\') shown = a.substr(1);
    s += shown;
    s += a == "\\;" ? '\n' : ' ';
  }
  if (!s.empty()) s.pop_back();
  return s;
}

// The lines Pd breaks the text into at `limit` characters.
std::vector<std::string> wrap(const std::string& text, int limit) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string para; std::getline(in, para);) {
    while (static_cast<int>(para.size()) > limit) {
      size_t cut = para.rfind(' ', limit);
      if (cut == std::string::npos || cut == 0) {
        lines.push_back(para.substr(0, limit));
        para = para.substr(limit);
      } else {
        lines.push_back(para.substr(0, cut));
        para = para.substr(cut + 1);
      }
    }
    lines.push_back(para);
  }
  return lines;
}

// Inlets and outlets of the classes these patches use.
const std::map<std::string, std::pair<int, int>>& ioCounts() {
  static const std::map<std::string, std::pair<int, int>> counts = {
      {"korvid~", {11, 1}}, {"selvan~", {11, 1}}, {"loadbang", {0, 1}}, {"metro", {2, 1}},
      {"delay", {2, 1}},    {"dac~", {2, 0}},     {"declare", {0, 0}},  {"*~", {2, 1}},
      {"pd", {0, 0}},       {"f", {2, 1}},        {"+", {2, 1}},        {"sel", {2, 2}}};
  return counts;
}

// A text box at x, y: its width given in characters (0: as wide as its
// longest line, at most kBoxWidth).
Box textBox(int x, int y, const std::string& text, int widthChars) {
  const std::vector<std::string> lines = wrap(text, widthChars ? widthChars : kBoxWidth);
  int columns = widthChars;
  if (!columns)
    for (const std::string& l : lines) columns = std::max(columns, static_cast<int>(l.size()));
  Box b;
  b.text = text;
  b.x1 = x;
  b.y1 = y;
  b.x2 = x + columns * kFontWidth + kLeft + kRight;
  b.y2 = y + static_cast<int>(lines.size()) * kLineHeight + kTop + kBottom;
  return b;
}

// Splits off a trailing ", f N" (the box width in characters).
int takeWidth(std::vector<std::string>& atoms) {
  const size_t n = atoms.size();
  if (n >= 3 && atoms[n - 3] == "," && atoms[n - 2] == "f") {
    const int w = std::stoi(atoms[n - 1]);
    atoms.resize(n - 3);
    return w;
  }
  return 0;
}

Patch readPatch(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  Patch p;
  int depth = 0;
  for (std::vector<std::string> r : records(text.str())) {
    if (r.size() >= 2 && r[0] == "#N" && r[1] == "canvas") {
      if (++depth == 1) {
        p.width = std::stoi(r[4]);
        p.height = std::stoi(r[5]);
        p.font = std::stoi(r[6]);
      }
      continue;
    }
    if (r.size() < 2 || r[0] != "#X") continue;
    const std::string& kind = r[1];
    if (depth > 1) {
      // A subpatch is one box of its parent, where it is restored.
      if (kind == "restore" && --depth == 1) {
        std::vector<std::string> atoms(r.begin() + 4, r.end());
        const int w = takeWidth(atoms);
        Box b = textBox(std::stoi(r[2]), std::stoi(r[3]), shownText(atoms), w);
        p.boxes.push_back(b);
      }
      continue;
    }
    if (kind == "connect") {
      p.cords.push_back({std::stoi(r[2]), std::stoi(r[3]), std::stoi(r[4]), std::stoi(r[5])});
      continue;
    }
    if (kind == "coords" || kind == "declare") continue;
    const int x = std::stoi(r[2]), y = std::stoi(r[3]);
    std::vector<std::string> atoms(r.begin() + 4, r.end());
    const int w = takeWidth(atoms);
    if (kind == "text") {
      p.boxes.push_back(textBox(x, y, shownText(atoms), w));
    } else if (kind == "msg") {
      Box b = textBox(x, y, shownText(atoms), w);
      b.x2 += (b.y2 - b.y1) / 4;  // the flag on the right
      b.inlets = b.outlets = 1;
      p.boxes.push_back(b);
    } else if (kind == "floatatom") {
      Box b = textBox(x, y, std::string(std::stoi(atoms.at(0)), '0'), std::stoi(atoms.at(0)));
      b.text = "floatatom";
      b.inlets = b.outlets = 1;
      p.boxes.push_back(b);
    } else if (kind == "obj") {
      Box b = textBox(x, y, shownText(atoms), w);
      const std::string cls = atoms.empty() ? "" : atoms[0];
      if (cls == "t" || cls == "trigger" || cls == "unpack") {
        b.inlets = 1;
        b.outlets = static_cast<int>(atoms.size()) - 1;
      } else {
        const auto io = ioCounts().find(cls);
        EXPECT_NE(io, ioCounts().end()) << path << ": add [" << cls << "] to the class table";
        if (io != ioCounts().end()) std::tie(b.inlets, b.outlets) = io->second;
      }
      p.boxes.push_back(b);
    } else {
      ADD_FAILURE() << path << ": a record this test does not lay out: #X " << kind;
    }
  }
  return p;
}

// The x of the left edge of inlet (or outlet) k of n on the box.
int ioX(const Box& b, int k, int n) {
  return n <= 1 ? b.x1 : b.x1 + (b.x2 - b.x1 - kIoWidth) * k / (n - 1);
}

bool overlap(const Box& a, const Box& b) {
  return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// Whether the segment from (ax, ay) to (bx, by) enters the box.
bool crosses(double ax, double ay, double bx, double by, const Box& r) {
  // Clip the segment against the box (Liang-Barsky).
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - r.x1, r.x2 - ax, ay - r.y1, r.y2 - ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] <= 0) return false;
    } else {
      const double t = q[i] / p[i];
      if (p[i] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
  }
  return t1 - t0 > 1e-9;
}

std::string describe(const Box& b) {
  std::string t = b.text.substr(0, 40);
  std::replace(t.begin(), t.end(), '\n', ' ');
  return "[" + t + "] at " + std::to_string(b.x1) + "," + std::to_string(b.y1);
}

// The patches: every voice's help patch and the example, ';'-separated.
std::vector<std::string> patches() {
  std::vector<std::string> out;
  std::istringstream in(MOVRA_LAYOUT_PATCHES);
  for (std::string p; std::getline(in, p, ';');) out.push_back(p);
  return out;
}

class PatchLayout : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    patch = readPatch(GetParam());
    ASSERT_FALSE(patch.boxes.empty()) << GetParam() << " has no boxes";
  }
  Patch patch;
};

std::string caseName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  name = name.substr(name.rfind('/') + 1);
  name = name.substr(0, name.find('.'));
  std::string out;
  for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

TEST_P(PatchLayout, AtPdsDefaultFont) {
  EXPECT_EQ(patch.font, 12) << "the metrics here are those of font size 12";
}

TEST_P(PatchLayout, NoTwoBoxesOverlap) {
  for (size_t i = 0; i < patch.boxes.size(); ++i)
    for (size_t j = i + 1; j < patch.boxes.size(); ++j)
      EXPECT_FALSE(overlap(patch.boxes[i], patch.boxes[j]))
          << describe(patch.boxes[i]) << " overlaps " << describe(patch.boxes[j]);
}

TEST_P(PatchLayout, EveryBoxInsideTheWindow) {
  for (const Box& b : patch.boxes) {
    EXPECT_GE(b.x1, 0) << describe(b);
    EXPECT_GE(b.y1, 0) << describe(b);
    EXPECT_LE(b.x2, patch.width) << describe(b) << " ends right of the window";
    EXPECT_LE(b.y2, patch.height) << describe(b) << " ends below the window";
  }
}

TEST_P(PatchLayout, InletsAndOutletsDoNotTouch) {
  for (const Box& b : patch.boxes) {
    for (int n : {b.inlets, b.outlets}) {
      if (n > 1) {
        EXPECT_GT(ioX(b, 1, n) - ioX(b, 0, n), kIoWidth)
            << describe(b) << " is too narrow for its " << n << " inlets or outlets";
      }
    }
  }
}

// A cord runs straight from the middle of its outlet, at the bottom of its
// box, down to the middle of its inlet at the top of the other: it must run
// downwards and enter no box on the way, its own two included.
TEST_P(PatchLayout, CordsRunDownAndOverNoBox) {
  const int n = static_cast<int>(patch.boxes.size());
  for (const Patch::Cord& c : patch.cords) {
    ASSERT_TRUE(c.from < n && c.to < n) << "cord " << c.from << " -> " << c.to;
    const Box &a = patch.boxes[c.from], &b = patch.boxes[c.to];
    EXPECT_LT(c.outlet, a.outlets) << describe(a) << " has no outlet " << c.outlet;
    EXPECT_LT(c.inlet, b.inlets) << describe(b) << " has no inlet " << c.inlet;
    const double ax = ioX(a, c.outlet, a.outlets) + kIoWidth / 2.0, ay = a.y2;
    const double bx = ioX(b, c.inlet, b.inlets) + kIoWidth / 2.0, by = b.y1;
    EXPECT_LT(ay, by) << "the cord " << describe(a) << " -> " << describe(b) << " runs upwards";
    for (int k = 0; k < n; ++k) {
      const Box& r = patch.boxes[k];
      // Its own boxes only past the ends: a cord starts and ends on their edges.
      Box inner = r;
      if (k == c.from || k == c.to) {
        inner.y1 += 1;
        inner.y2 -= 1;
      }
      EXPECT_FALSE(crosses(ax, ay, bx, by, inner))
          << "the cord " << describe(a) << " outlet " << c.outlet << " -> " << describe(b)
          << " inlet " << c.inlet << " runs over " << describe(r);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(HelpAndExample, PatchLayout,
                         testing::ValuesIn(patches()),
                         caseName);

}  // namespace
