// The headless runner end to end: the demo scene driven by scripts, the protocol's output lines,
// determinism, and every kind of bad input the runner meets.
#include <gtest/gtest.h>

#include <fstream>

#include "support/run_process.h"

namespace sbs::test {
namespace {

// Arguments shared by the demo tests. They give no --dt, so frames take the default step: the dump
// test below finds 30 frames lasting 0.5 s, which is 1/60 s each.
const std::vector<std::string> kDemo = {"--headless", "--scene", "demo"};

// Takes the "text" of each line, in order. A line without one gives an empty string instead of
// being dropped, so the result has as many entries as the input and size checks still count lines.
std::vector<std::string> texts(const std::vector<Json>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.value("text", ""));
  return out;
}

// Compares the two outputs byte for byte, so nothing that varies between processes may be printed,
// such as wall-clock times or pointers. The check for empty output matters because two runs that
// print nothing would also compare equal.
TEST(Runner, TheSameScriptGivesTheSameOutput) {
  const std::string script = "press\ndrag 0.5 20\nseconds 2\ndump tag:Player Spinner\nrelease\nseconds 3\n";
  const ProcessResult a = runSidebyside(kDemo, script);
  const ProcessResult b = runSidebyside(kDemo, script);
  EXPECT_EQ(a.exitCode, 0);
  EXPECT_FALSE(a.out.empty());
  EXPECT_EQ(a.out, b.out);
}

TEST(Runner, DemoWalkerCrossesEachGateOnceAndTheDelayedCallRuns) {
  // 4.5 s at 2 units a second is 9 units of walking, which must be enough for the walker to leave
  // the third gate as well as enter it.
  const ProcessResult r = runSidebyside(kDemo, "seconds 4.5\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::vector<std::string> logs = texts(r.of("log"));
  // The walker (radius 0.4, 2 units a second) reaches the first gate's face at z = 1.75 - 0.4 after
  // 0.675 s, before the one-second call.
  const std::vector<std::string> expected = {"Walker entered Gate1", "Walker has walked for one second",
                                             "Walker left Gate1",    "Walker entered Gate2",
                                             "Walker left Gate2",    "Walker entered Gate3",
                                             "Walker left Gate3"};
  // The whole list is compared, so a repeated enter, a missing leave, an extra log line or a
  // changed order each fail here.
  EXPECT_EQ(logs, expected);
  ASSERT_FALSE(r.of("scene").empty());
  EXPECT_EQ(r.of("scene").front()["name"], "demo");
}

TEST(Runner, DumpLinesCarryFrameTimeSceneStoreAndNodes) {
  const ProcessResult r =
      runSidebyside(kDemo, "frames 30\ndump tag:Player Gates/Gate1\nseconds 1\ndump Spinner\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const auto dumps = r.of("dump");
  // This stops the test before the dumps are indexed below.
  ASSERT_EQ(dumps.size(), 2u);
  const Json& d = dumps[0];
  EXPECT_EQ(d["frame"], 30);
  EXPECT_NEAR(d["time"].get<double>(), 0.5, 1e-6);
  EXPECT_EQ(d["scene"], "demo");
  EXPECT_TRUE(d["store"].is_object());
  // Nodes are keyed by the selector as the script wrote it, while "path" holds the place in the
  // tree that it resolved to: tag:Player resolves to Walker.
  const Json& walker = d["nodes"]["tag:Player"];
  EXPECT_EQ(walker["path"], "Walker");
  EXPECT_EQ(walker["active"], true);
  EXPECT_EQ(walker["activeInHierarchy"], true);
  // 25 physics steps of 0.02 s at 2 units per second from z = 0.
  EXPECT_NEAR(walker["position"][2].get<double>(), 1.0, 1e-4);
  EXPECT_EQ(walker["components"]["DemoWalker"]["speed"], 2);
  EXPECT_TRUE(walker["components"].contains("SphereCollider"));
  EXPECT_EQ(d["nodes"]["Gates/Gate1"]["path"], "Gates/Gate1");
  // Time runs on across commands: 30 frames make 0.5 s, and "seconds 1" brings it to 1.5 s.
  EXPECT_NEAR(dumps[1]["time"].get<double>(), 1.5, 1e-6);
  // The spinner turns a full circle every 2 s: after 1.5 s it has turned 270 degrees about y.
  const Json& spinner = dumps[1]["nodes"]["Spinner"];
  const double yaw = spinner["eulerAngles"][1].get<double>();
  // At 180 degrees a second one 1/60 s frame turns the spinner 3 degrees, so the tolerance of 1
  // degree still catches a run that is a single frame off.
  EXPECT_NEAR(yaw, 270.0, 1.0) << spinner.dump();
}

// The first script line is valid, yet no scene opens: the script is checked as a whole before
// anything is loaded. Both bad lines are reported in one go, counted from 1, and the exit code is
// 2, as for bad options.
TEST(Runner, ScriptErrorsAreReportedWithTheirLinesAndNothingRuns) {
  const ProcessResult r = runSidebyside(kDemo, "frames 2\nfly away\nseconds x\n");
  EXPECT_EQ(r.exitCode, 2);
  const auto errors = texts(r.of("error"));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("line 2: unknown command \"fly\""), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("line 3:"), std::string::npos) << errors[1];
  EXPECT_TRUE(r.of("scene").empty());
}

// A selector can only be resolved during the run, so this failure exits with 1, not 2. The dump is
// still printed with null for that selector, and the second dump at frame 3 shows that the later
// commands were carried out.
TEST(Runner, ASelectorThatMatchesNothingIsAnErrorAndTheRunGoesOn) {
  const ProcessResult r = runSidebyside(kDemo, "dump tag:Nobody\nframes 3\ndump tag:Player\n");
  EXPECT_EQ(r.exitCode, 1);
  const auto errors = texts(r.of("error"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("line 1: selector \"tag:Nobody\""), std::string::npos) << errors[0];
  const auto dumps = r.of("dump");
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_TRUE(dumps[0]["nodes"]["tag:Nobody"].is_null());
  EXPECT_EQ(dumps[1]["frame"], 3);
}

TEST(Runner, BadOptionsAndMissingScenesAreRefused) {
  // Exit code 2 means the command line was refused: a zero time step, a size given as a single
  // number, two options that both choose the scene, and an unknown option. A well-formed command
  // whose scene cannot be opened exits with 1.
  EXPECT_EQ(runSidebyside({"--headless", "--dt", "0"}).exitCode, 2);
  EXPECT_EQ(runSidebyside({"--headless", "--size", "12"}).exitCode, 2);
  EXPECT_EQ(runSidebyside({"--headless", "--scene", "demo", "--level", "2"}).exitCode, 2);
  EXPECT_EQ(runSidebyside({"--headless", "--bogus"}).exitCode, 2);
  const ProcessResult missing = runSidebyside({"--headless", "--scene-file", "/nonexistent/scene.json"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_FALSE(missing.of("error").empty());
  // A scene name that tries to leave the assets folder is refused, not opened.
  const ProcessResult escape = runSidebyside({"--headless", "--scene", "../../etc/passwd"});
  EXPECT_EQ(escape.exitCode, 1);
}

TEST(Runner, ASceneMissingWhatItsBehavioursLookUpRunsReportsAndFails) {
  // A couple controller with nothing around it: no carriers, no camera, no overlay.
  const std::string dir = tempDir();
  const std::string lonely = dir + "/lonely.json";
  std::ofstream(lonely) << R"({"name":"lonely","nodes":[{"name":"Couple","tag":"Player",
    "components":[{"type":"PlayerControl"}]}]})";
  const ProcessResult r = runSidebyside({"--headless", "--scene-file", lonely},
                                        "press\ndrag 1 10\nrelease\nseconds 1\ndump tag:Player\n");
  EXPECT_EQ(r.exitCode, 1);
  const auto errors = texts(r.of("error"));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("PlayerControl"), std::string::npos) << errors.front();
  // It still walked: the controller does what it can.
  const auto dumps = r.of("dump");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_GT(dumps[0]["nodes"]["tag:Player"]["position"][2].get<double>(), 1.0);
  // The last line says why a run that played on exits 1.
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back()["event"], "exit") << r.out;
  EXPECT_EQ(r.lines.back()["code"], 1);
  EXPECT_EQ(r.lines.back()["why"], std::to_string(errors.size()) +
                                       (errors.size() == 1 ? " error line" : " error lines") +
                                       " above: any error line fails a run");
}

TEST(Runner, ADamagedStorePlaysOnAndTheLastLineSaysWhyTheRunFails) {
  const std::string dir = tempDir();
  const std::string store = dir + "/store.json";
  std::ofstream(store) << "{\"Level\":";
  const ProcessResult r = runSidebyside({"--headless", "--store", store}, "frames 30\ndump tag:Player\n");
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_EQ(r.of("error").size(), 1u) << r.out;
  EXPECT_EQ(r.of("dump").size(), 1u) << "the game went on after reporting the store";
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back()["event"], "exit") << r.out;
  EXPECT_EQ(r.lines.back()["why"], "1 error line above: any error line fails a run");
  // A clean run has no such line.
  const ProcessResult clean = runSidebyside({"--headless"}, "frames 1\n");
  EXPECT_EQ(clean.exitCode, 0);
  EXPECT_TRUE(clean.of("exit").empty()) << clean.out;
}

// The file has three separate faults: an unknown component type, a position with two numbers, and
// a size that is a string. All three must be listed, so validation goes on past the first. Places
// are written as paths into the JSON with indices from 0, so /nodes/1 is node B.
TEST(Validate, ABrokenFileListsItsProblemsAndExitsOne) {
  const std::string dir = tempDir();
  const std::string bad = dir + "/bad.json";
  std::ofstream(bad) << R"({"name":"bad","nodes":[{"name":"A","components":[{"type":"NoSuchType"}]},
    {"name":"B","position":[1,2],"components":[{"type":"BoxCollider","size":"big"}]}]})";
  const ProcessResult r = runSidebyside({"validate", bad});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find(bad + ": /nodes/0/components/0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(bad + ": /nodes/1/position"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(bad + ": /nodes/1/components/0/size"), std::string::npos) << r.out;

  // The shipped demo scene is the counterpart: a validator that rejected every file would pass the
  // checks above but fail here.
  const ProcessResult good = runSidebyside({"validate", std::string(SBS_ASSETS_DIR) + "/scenes/demo.json"});
  EXPECT_EQ(good.exitCode, 0) << good.out;
}

TEST(Runner, AScriptThatIsNotAReadableFileIsRefusedAndNothingRuns) {
  const std::string dir = tempDir();
  struct Case {
    std::string path;
    std::string says;
  };
  const Case cases[] = {
      {dir, "it is a folder"},
      {dir + "/none.txt", "No such file"},
      {dir + "/none/deeper.txt", "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ProcessResult r = runSidebyside({"--headless", "--scene", "demo", "--script", c.path});
    EXPECT_EQ(r.exitCode, 2);
    const auto errors = texts(r.of("error"));
    ASSERT_EQ(errors.size(), 1u) << r.out;
    EXPECT_NE(errors[0].find("cannot read the script \"" + c.path + "\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    EXPECT_TRUE(r.of("scene").empty());
  }
}

TEST(Runner, SecondsThatWouldRunPastTheFrameCapAreRefused) {
  // Past the longest a command may ask for: refused when the script is read.
  const ProcessResult far = runSidebyside(kDemo, "seconds 1e300\n");
  EXPECT_EQ(far.exitCode, 2);
  ASSERT_EQ(far.of("error").size(), 1u);
  EXPECT_NE(texts(far.of("error"))[0].find("from 0 to 1000000"), std::string::npos) << far.out;
  // Within it, but at a frame time so short that it would take more frames than a command may run:
  // refused at run time, and the script goes on.
  std::vector<std::string> tiny = kDemo;
  tiny.insert(tiny.end(), {"--dt", "0.000001"});
  const ProcessResult r = runSidebyside(tiny, "seconds 1000\ndump tag:Player\n");
  EXPECT_EQ(r.exitCode, 1);
  const auto errors = texts(r.of("error"));
  ASSERT_EQ(errors.size(), 1u) << r.out;
  EXPECT_NE(errors[0].find("line 1: seconds 1000 at --dt 1e-06 needs"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("more than the 100000000"), std::string::npos) << errors[0];
  ASSERT_EQ(r.of("dump").size(), 1u);
  EXPECT_EQ(r.of("dump")[0]["frame"], 0);
}

// --level N and a stored level N open the same scene, by the game's one cycle rule: 0 and the
// negatives too, as a store edited by hand may hold them.
TEST(Runner, LevelOptionOpensWhatTheSameStoredLevelOpens) {
  const std::string dir = tempDir();
  struct Case {
    int level;
    const char* scene;
  };
  const Case cases[] = {{1, "level1"},  {5, "level5"}, {0, "level5"},          {-3, "level2"},
                        {-5, "level5"}, {8, "level3"}, {2147483647, "level2"}, {-2147483647 - 1, "level2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const ProcessResult byOption =
        runSidebyside({"--headless", "--level", std::to_string(c.level)}, "frames 1\n");
    const std::string store = dir + "/store" + std::to_string(c.level) + ".json";
    std::ofstream(store) << "{\"Level\":" << c.level << "}";
    const ProcessResult byStore = runSidebyside({"--headless", "--store", store}, "frames 1\n");
    ASSERT_FALSE(byOption.of("scene").empty()) << byOption.out;
    ASSERT_FALSE(byStore.of("scene").empty()) << byStore.out;
    EXPECT_EQ(byOption.of("scene")[0]["name"], c.scene);
    EXPECT_EQ(byStore.of("scene")[0]["name"], c.scene);
    EXPECT_TRUE(byOption.of("error").empty()) << byOption.out;
    EXPECT_TRUE(byStore.of("error").empty()) << byStore.out;
  }
}

// A tap a button cannot take is still made (its two frames run), and a click-ignored line says why,
// so a script that clicks too early or the wrong button shows it.
TEST(Runner, AClickTheButtonCannotTakeIsReportedWithItsReason) {
  const std::string dir = tempDir();
  const std::string scene = dir + "/buttons.json";
  auto button = [](const std::string& name, int y, const std::string& extra,
                   const std::string& size = "200,100", const std::string& buttonFields = "") {
    return R"({"name":")" + name + R"(","layer":"UI")" + extra +
           R"(,"components":[{"type":"RectTransform","anchorMin":[0.5,0.5],"anchorMax":[0.5,0.5],"sizeDelta":[)" +
           size + R"(],"anchoredPosition":[0,)" + std::to_string(y) + R"(]},{"type":"Button")" +
           buttonFields + "}]}";
  };
  std::ofstream(scene)
      << R"({"name":"buttons","nodes":[{"name":"Canvas","layer":"UI","components":[{"type":"Canvas"}],"children":[)"
      << button("Open", 600, "") << "," << button("Hidden", 300, R"(,"active":false)") << ","
      << button("Locked", 0, "", "200,100", R"(,"interactable":false)") << ","
      << button("Off", -300, "", "200,100", R"(,"enabled":false)") << "," << button("Under", -600, "") << ","
      << button("Over", -600, "") << "," << button("Flat", -800, "", "0,0") << "]}]}";
  struct Case {
    const char* button;
    const char* reason;  // empty: the tap reaches it
  };
  const Case cases[] = {{"Open", ""},
                        {"Hidden", "hidden"},
                        {"Locked", "not interactable"},
                        {"Off", "disabled"},
                        {"Under", "covered by \"Canvas/Over\""},
                        {"Over", ""},
                        {"Flat", "its rect has no area"}};
  std::string script;
  for (const Case& c : cases) script += std::string("click Canvas/") + c.button + "\n";
  script += "dump Canvas\n";
  const ProcessResult r = runSidebyside({"--headless", "--scene-file", scene}, script);
  EXPECT_EQ(r.exitCode, 0) << r.out;  // a line to read, not a failure
  const auto ignored = r.of("click-ignored");
  size_t next = 0;
  int frame = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    if (*c.reason) {
      ASSERT_LT(next, ignored.size()) << r.out;
      const Json& line = ignored[next++];
      EXPECT_EQ(line["selector"], std::string("Canvas/") + c.button);
      EXPECT_EQ(line["path"], std::string("Canvas/") + c.button);
      EXPECT_EQ(line["reason"], c.reason);
      EXPECT_EQ(line["frame"], frame);  // written before the tap's two frames
    }
    frame += 2;
  }
  EXPECT_EQ(next, ignored.size()) << r.out;
  ASSERT_EQ(r.of("dump").size(), 1u);
  EXPECT_EQ(r.of("dump")[0]["frame"], frame);
}

}  // namespace
}  // namespace sbs::test
