// The view fits the course on every screen shape: the couple at both edges of the lane, on the
// stair flights and through the endings is in the picture from 3:4 to 9:21, portrait and
// landscape, as it is on the 540x960 window the game is laid out for. Read through the runner's
// dump of each character's on-screen rectangle at the `--size` in use, not from pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace sbs::test {
namespace {

const std::string kLevelsDir = SBS_FIXTURES_DIR "/../levels";
const std::string kDumpCouple = "dump tag:Player/Man tag:Player/Woman";
const std::vector<std::string> kCouple = {"tag:Player/Man", "tag:Player/Woman"};

struct Size {
  int width;
  int height;
  std::string arg() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// The window the game is laid out for, then phones, a tablet and desktop windows in both
// orientations, from 3:4 to 9:21.
const Size kReference{540, 960};
const std::vector<Size> kSizes = {{600, 800},  {390, 844}, {360, 800},  {412, 915},  {360, 840},
                                  {820, 1180}, {800, 600}, {844, 390},  {915, 412},  {840, 360},
                                  {1180, 820}, {960, 540}, {1280, 720}, {1920, 1080}};

struct Rect {
  double x0, y0, x1, y1;
};

Rect rectOf(const Json& node) {
  const Json& r = node.at("screenRect");
  const double x = r.at("x").get<double>(), y = r.at("y").get<double>();
  return {x, y, x + r.at("width").get<double>(), y + r.at("height").get<double>()};
}

bool acrossInside(const Rect& r, const Size& s) { return r.x0 >= 0.0 && r.x1 <= s.width; }
bool upDownInside(const Rect& r, const Size& s) { return r.y0 >= 0.0 && r.y1 <= s.height; }

std::string describe(const Rect& r, const Size& s) {
  std::ostringstream out;
  out << "x " << r.x0 << " to " << r.x1 << ", y " << r.y0 << " to " << r.y1 << " on " << s.arg();
  return out.str();
}

std::vector<Json> dumpsOf(const std::vector<std::string>& args, const std::string& script) {
  const ProcessResult r = runSidebyside(args, script);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  return r.of("dump");
}

// A kept level script with the couple dumped every quarter of a second of its play (and after
// each drag), so what happens between its commands is seen too.
std::string everyQuarterSecond(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "frames") {
      long n = 0;
      words >> n;
      for (; n > 0; n -= 15) out << "frames " << std::min(n, 15L) << "\n" << kDumpCouple << "\n";
    } else if (command == "seconds") {
      double s = 0.0;
      words >> s;
      for (; s > 1e-9; s -= 0.25) out << "seconds " << std::min(s, 0.25) << "\n" << kDumpCouple << "\n";
    } else if (command == "drag") {
      out << line << "\n" << kDumpCouple << "\n";
    } else if (command != "dump") {
      out << line << "\n";
    }
  }
  return out.str();
}

TEST(ViewFit, TheCoupleAtBothEdgesOfTheLaneIsInThePictureAtEveryShape) {
  // Walking, then the man at the left edge, then at the right edge (the woman at the other).
  const std::string script = "press\nframes 30\ndrag -25 3\nframes 20\n" + kDumpCouple +
                             "\ndrag 25 3\nframes 20\n" + kDumpCouple + "\n";
  std::vector<Size> sizes = kSizes;
  sizes.push_back(kReference);
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.arg());
    const std::vector<Json> dumps = dumpsOf({"--headless", "--level", "1", "--size", size.arg()}, script);
    ASSERT_EQ(dumps.size(), 2u);
    for (size_t edge = 0; edge < 2; ++edge)
      for (const std::string& who : kCouple) {
        const Json& node = dumps[edge]["nodes"][who];
        ASSERT_TRUE(node.contains("screenRect")) << node.dump();
        EXPECT_NEAR(std::abs(node["position"][0].get<double>()), 2.0, 1e-4) << who << " is not at the edge";
        const Rect r = rectOf(node);
        EXPECT_TRUE(acrossInside(r, size) && upDownInside(r, size)) << who << ": " << describe(r, size);
        EXPECT_GT(r.x1 - r.x0, std::min(size.width, size.height) * 0.05) << who << " too small to see";
      }
  }
}

// Through whole levels (stair flights, the wide ones too, and the parting and the dance at their
// end) each character is inside the picture across, and up and down, whenever it is at 540x960.
TEST(ViewFit, WhatTheReferenceWindowShowsOfTheCoupleEveryShapeShows) {
  for (const std::string name : {"level1-parting", "level3-parting", "level4-dance", "level5-parting"}) {
    SCOPED_TRACE(name);
    const std::string level = name.substr(5, 1);
    const std::string script = everyQuarterSecond(kLevelsDir + "/" + name + ".txt");
    const auto run = [&](const Size& s) {
      return dumpsOf({"--headless", "--level", level, "--size", s.arg()}, script);
    };
    const std::vector<Json> reference = run(kReference);
    ASSERT_GT(reference.size(), 100u);
    for (const Size& size :
         {Size{600, 800}, Size{390, 844}, Size{360, 840}, Size{844, 390}, Size{800, 600}}) {
      SCOPED_TRACE(size.arg());
      const std::vector<Json> dumps = run(size);
      ASSERT_EQ(dumps.size(), reference.size());
      int misses = 0;
      for (size_t i = 0; i < dumps.size() && misses < 5; ++i)
        for (const std::string& who : kCouple) {
          const Rect ref = rectOf(reference[i]["nodes"][who]);
          const Rect got = rectOf(dumps[i]["nodes"][who]);
          const bool across = !acrossInside(ref, kReference) || acrossInside(got, size);
          const bool upDown = !upDownInside(ref, kReference) || upDownInside(got, size);
          if (across && upDown) continue;
          ++misses;
          ADD_FAILURE() << who << " at " << dumps[i]["time"] << " s: " << describe(got, size) << ", but "
                        << describe(ref, kReference);
        }
    }
  }
}

// Every button a player taps is at least 44 px square (CSS pixels in a browser, points in the
// window) and clear of the labels and the gauge, on small and old phones too, upright and turned.
TEST(ViewFit, EveryButtonIsAThumbWideAndClearOfTheOverlay) {
  const std::vector<std::string> buttons = {"tag:UIM/Mute", "\"tag:UIM/Game Interface/ZuanShi/Continue\"",
                                            "\"tag:UIM/Game Interface/ZuanShi/Retry\""};
  const std::vector<std::string> parts = {"tag:UIM/GemaWate/Level",
                                          "tag:UIM/GemaWate/ZuanShi",
                                          "tag:UIM/Slider/Love_Back/LeftLoveBack",
                                          "tag:UIM/Slider/Love_Back/RightLoveBack",
                                          "tag:UIM/Slider/Love_Back/LineBack",
                                          "\"tag:UIM/Game Interface/Text\"",
                                          "\"tag:UIM/Game Interface/LevelText\""};
  std::string script = "dump";
  for (const auto& s : buttons) script += " " + s;
  for (const auto& s : parts) script += " " + s;
  const auto unquoted = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
    return s;
  };
  std::vector<Size> sizes = kSizes;
  for (const Size s : {Size{360, 640}, Size{375, 667}, Size{640, 360}, Size{667, 375}, kReference})
    sizes.push_back(s);
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.arg());
    const std::vector<Json> dumps =
        dumpsOf({"--headless", "--level", "1", "--size", size.arg()}, script + "\n");
    ASSERT_EQ(dumps.size(), 1u);
    const Json& nodes = dumps[0]["nodes"];
    for (const std::string& button : buttons) {
      const Rect b = rectOf(nodes[unquoted(button)]);
      EXPECT_GE(b.x1 - b.x0, 44.0) << button;
      EXPECT_GE(b.y1 - b.y0, 44.0) << button;
      EXPECT_TRUE(acrossInside(b, size) && upDownInside(b, size)) << button << ": " << describe(b, size);
      for (const std::string& part : parts) {
        const Rect p = rectOf(nodes[unquoted(part)]);
        const bool apart = b.x1 <= p.x0 || p.x1 <= b.x0 || b.y1 <= p.y0 || p.y1 <= b.y0;
        // The end page's buttons share their page with its labels only; the speaker, everything.
        if (button == "tag:UIM/Mute" || part.find("Game Interface") != std::string::npos) {
          EXPECT_TRUE(apart) << button << " at " << describe(b, size) << " touches " << part << " at "
                             << describe(p, size);
        }
      }
    }
  }
}

}  // namespace
}  // namespace sbs::test
