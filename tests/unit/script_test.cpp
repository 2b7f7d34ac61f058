// The headless runner's script language: commands, comments, quoting and every kind of bad line.
#include <gtest/gtest.h>

#include "platform/app/script.h"
#include "platform/app/selector.h"
#include "platform/scene/scene.h"

namespace sbs {
namespace {

using Kind = ScriptCommand::Kind;

// One script holds each command form plus a comment line, a trailing comment and a blank line.
// These three produce no command, so twelve lines give ten commands, while line numbers still
// count them.
TEST(Script, ParsesEveryCommand) {
  const Script s = parseScript(
      "# a comment\n"
      "frames 3\n"
      "seconds 1.5   # trailing comment\n"
      "press\n"
      "press 10 20\n"
      "release\n"
      "axis -0.5\n"
      "drag 1 12\n"
      "click \"tag:UIM/Game Interface/ZuanShi/Retry\"\n"
      "dump tag:Player tag:Player/Man\n"
      "\n"
      "quit\n",
      "s.txt");
  // The message after << is evaluated only when the assertion fails, so front() is never called on
  // an empty list.
  ASSERT_TRUE(s.problems.empty()) << formatProblem(s.problems.front());
  ASSERT_EQ(s.commands.size(), 10u);
  EXPECT_EQ(s.commands[0].kind, Kind::Frames);
  EXPECT_EQ(s.commands[0].count, 3);
  EXPECT_EQ(s.commands[0].line, 2);
  EXPECT_DOUBLE_EQ(s.commands[1].value, 1.5);
  // A bare press and one with X Y are the same kind of command; hasPosition tells them apart, so
  // check it before using the coordinates.
  EXPECT_FALSE(s.commands[2].hasPosition);
  EXPECT_TRUE(s.commands[3].hasPosition);
  EXPECT_FLOAT_EQ(s.commands[3].y, 20.0f);
  EXPECT_EQ(s.commands[4].kind, Kind::Release);
  EXPECT_DOUBLE_EQ(s.commands[5].value, -0.5);
  // For "drag 1 12" the axis value comes first and the whole-number count second.
  EXPECT_EQ(s.commands[6].count, 12);
  // The quotes keep the space in "Game Interface" inside one selector and are stripped from the
  // result.
  EXPECT_EQ(s.commands[7].selectors, (std::vector<std::string>{"tag:UIM/Game Interface/ZuanShi/Retry"}));
  EXPECT_EQ(s.commands[8].selectors, (std::vector<std::string>{"tag:Player", "tag:Player/Man"}));
  EXPECT_EQ(s.commands[9].kind, Kind::Quit);
  EXPECT_EQ(s.commands[9].line, 12);
}

TEST(Script, ReportsEveryBadLineWithItsNumber) {
  struct Case {
    const char* line;
    const char* message;  // a part of the message
  };
  // Several rows are text a lenient number parser would accept: hex, inf, nan, a leading plus.
  // 1e39 fits a double but not a float, while 1e400 fits neither. Keep one problem per row, since
  // the checks below pair them by index.
  const Case cases[] = {
      {"jump 3", "unknown command \"jump\""},
      {"frames", "usage: frames N"},
      {"frames 2.5", "whole number"},
      {"frames -1", "whole number"},
      {"frames 0x10", "whole number"},
      {"frames 1e3", "whole number"},
      {"frames 100000001", "whole number of frames from 0 to 100000000"},
      {"seconds abc", "number of seconds"},
      {"seconds 1e300", "number of seconds from 0 to 1000000"},
      {"seconds 1000000.5", "number of seconds from 0 to 1000000"},
      {"seconds -1", "number of seconds"},
      {"seconds inf", "number of seconds"},
      {"seconds 0x10", "number of seconds"},
      {"drag 1 +3", "drag needs an axis value"},
      {"drag 0x1 3", "drag needs an axis value"},
      {"axis 1e400", "axis needs a number"},
      {"axis 1e39", "axis needs a number"},
      {"drag 5e300 1", "drag needs an axis value"},
      {"press 1e40 4", "two numbers"},
      {"press 1,2 3", "two numbers"},
      {"press 10", "usage: press [X Y]"},
      {"press a b", "two numbers"},
      {"drag 1", "usage: drag V N"},
      {"axis nan", "axis needs a number"},
      {"dump", "usage: dump SELECTOR"},
      {"click \"tag:UIM", "unterminated double quote"},
      {"quit now", "usage: quit"},
  };
  std::string text = "frames 1\n";
  for (const auto& c : cases) text += std::string(c.line) + "\n";
  const Script s = parseScript(text, "bad.txt");
  // This has to stop the test on a mismatch, because the loop indexes problems by case.
  ASSERT_EQ(s.problems.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(s.problems[i].file, "bad.txt");
    EXPECT_EQ(s.problems[i].where, "line " + std::to_string(i + 2)) << cases[i].line;
    EXPECT_NE(s.problems[i].message.find(cases[i].message), std::string::npos)
        << cases[i].line << " -> " << s.problems[i].message;
  }
  EXPECT_EQ(formatProblem(s.problems[0]),
            "bad.txt: line 2: unknown command \"jump\" (frames, seconds, press, "
            "release, axis, drag, click, dump, quit)");
}

// Both upper limits are inclusive: 100000000 frames parse here, while 100000001 is refused in the
// test above.
TEST(Script, TheLongestCommandsStillParse) {
  const Script s =
      parseScript("frames 100000000\nseconds 1000000\nseconds 0\ndrag -2.5e-1 100000000\n", "s.txt");
  ASSERT_TRUE(s.problems.empty()) << formatProblem(s.problems.front());
  ASSERT_EQ(s.commands.size(), 4u);
  EXPECT_EQ(s.commands[0].count, kMaxScriptFrames);
  EXPECT_DOUBLE_EQ(s.commands[1].value, kMaxScriptSeconds);
  // An exponent is fine in an axis value, -2.5e-1 giving -0.25, though a frame count such as 1e3
  // is refused.
  EXPECT_DOUBLE_EQ(s.commands[3].value, -0.25);
}

TEST(Selector, ResolvesTagsPathsAndChildPaths) {
  Scene scene("s");
  Node* root = scene.addRoot("Couple");
  // The tag differs from the node's name, so a lookup by name could not pass for a lookup by tag.
  root->tag = "Player";
  Node* man = root->addChild("Man");
  Node* ui = scene.addRoot("Canvas");
  Node* retry = ui->addChild("Game Interface")->addChild("Retry");
  std::string err;
  // A tag selects the starting node and the rest of the path descends through its children;
  // without a tag, the path starts at a root's name.
  EXPECT_EQ(resolveSelector(scene, "tag:Player", err), root);
  EXPECT_EQ(resolveSelector(scene, "tag:Player/Man", err), man);
  EXPECT_EQ(resolveSelector(scene, "Canvas/Game Interface/Retry", err), retry);
  // A failed lookup returns null and puts the reason in err. The string is shared, so check it
  // right after its own call.
  EXPECT_EQ(resolveSelector(scene, "tag:Nobody", err), nullptr);
  EXPECT_NE(err.find("no active node has the tag \"Nobody\""), std::string::npos);
  EXPECT_EQ(resolveSelector(scene, "tag:Player/Woman", err), nullptr);
  // The tag matched here, so the message names the node where the descent stopped, "Couple", not
  // the tag.
  EXPECT_NE(err.find("\"Couple\" has no child \"Woman\""), std::string::npos);
  EXPECT_EQ(resolveSelector(scene, "Missing/Path", err), nullptr);
  EXPECT_NE(err.find("no node at that path"), std::string::npos);
}

}  // namespace
}  // namespace sbs
