// The replay's text form: what goes in comes out bit for bit, it stays text a link can carry, and
// whatever is wrong with a text (damaged, cut short, foreign, past a cap) is refused with a line
// that says what, never half read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/input/replay.h"

namespace sbs {
namespace {

// Checks the replay's text codec by running encodeReplay and decodeReplay against each other.
// sampleReplay builds one replay with many kinds of event, and the tests either compare it field
// by field after a round trip or spoil it and expect a refusal. Damage to the text is done after
// encoding, while values out of range go in before encoding, so that the text's own check still
// matches. Version matching is a separate step, checkReplayVersion, made on a replay that has
// already decoded.
Replay sampleReplay() {
  Replay r;
  r.version = "0.1.0";
  r.commit = "v0.1.0-3-g0514a6c";
  r.scene = "level2";
  // Above 2147483647, so the seed survives only if it is carried as unsigned all the way.
  r.seed = 4000000000u;
  r.touchDevice = true;
  r.reducedMotion = true;
  r.screenSize = {390.0f, 844.0f};
  r.safeArea = {47.0f, 0.0f, 34.0f, 0.0f};
  r.startFrame = 3021;
  r.startTime = 50.35000000000003;
  r.startSteps = 2517;
  r.store = {{"Level", 2}, {"Mute", 1}, {"Teaching", -7}};
  r.state = {{"PlayerCoin", 12}, {"PlayerLv", 2}};
  r.input.position = {195.375f, 600.125f};
  r.input.unstepped = 0.3f;
  r.input.held = true;
  r.input.gestureLocked = true;
  r.input.pointerTouch = 7;
  r.input.touches = {7, 9};
  r.frames = 5000;
  // Sets only x, y and id, so the two events that need z and w or a text are built by hand below.
  auto add = [&r](uint32_t frame, ReplayEventKind kind, float x = 0, float y = 0, int32_t id = 0) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.id = id;
    r.events.push_back(e);
  };
  add(0, ReplayEventKind::FrameTime, 1.0f / 60.0f);  // no whole number of ticks: kept as it is
  add(0, ReplayEventKind::TouchMoved, 196.0f, 601.0f, 7);
  add(1, ReplayEventKind::FrameTime, static_cast<float>(20.0 / 1200.0));
  add(1, ReplayEventKind::TouchEnded, 196.0f, 601.0f, 7);
  add(40, ReplayEventKind::PointerDown, 10.5f, -3.25f);
  add(40, ReplayEventKind::PointerMove, 12.0f, -3.25f);
  // The same value on two frames running, then a new one: the repeat has to come back as an event
  // of its own.
  add(41, ReplayEventKind::Axis, -1.2f);
  add(42, ReplayEventKind::Axis, -1.2f);
  add(43, ReplayEventKind::Axis, 0.7f);
  add(44, ReplayEventKind::PointerUp);
  add(300, ReplayEventKind::SteerKeys, 0, 0, -1);
  add(301, ReplayEventKind::SteerKeys, 0, 0, 1);
  add(302, ReplayEventKind::KeyTap);
  add(303, ReplayEventKind::MuteToggle);
  add(4000, ReplayEventKind::Resize, 844.0f, 390.0f);
  ReplayEvent area;
  area.frame = 4000;
  area.kind = ReplayEventKind::SafeArea;
  area.x = 0;
  area.y = 47.5f;
  area.z = 21;
  area.w = 47.5f;
  r.events.push_back(area);
  ReplayEvent dump;
  // Equal to r.frames, the last frame an event may have; one more is refused in the caps test.
  dump.frame = 5000;
  dump.kind = ReplayEventKind::Dump;
  dump.text = "tag:Player\n\"tag:UIM/Game Interface/ZuanShi/Retry\"";
  r.events.push_back(dump);
  return r;
}

// Compares bytes because == would take 0.0f and -0.0f as equal and a NaN as unequal to itself.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ReplayCodec, WhatGoesInComesOutBitForBit) {
  const Replay in = sampleReplay();
  const std::string text = encodeReplay(in);
  Replay out;
  std::string error;
  ASSERT_TRUE(decodeReplay(text, out, error)) << error;
  EXPECT_EQ(out.version, in.version);
  EXPECT_EQ(out.commit, in.commit);
  EXPECT_EQ(out.scene, in.scene);
  EXPECT_EQ(out.seed, in.seed);
  EXPECT_EQ(out.reducedMotion, in.reducedMotion);
  EXPECT_EQ(out.touchDevice, in.touchDevice);
  EXPECT_EQ(out.screenSize, in.screenSize);
  EXPECT_EQ(out.safeArea.top, 47.0f);
  EXPECT_EQ(out.safeArea.bottom, 34.0f);
  EXPECT_EQ(out.startFrame, in.startFrame);
  EXPECT_EQ(out.startTime, in.startTime);
  EXPECT_EQ(out.startSteps, in.startSteps);
  EXPECT_EQ(out.store, in.store);
  EXPECT_EQ(out.state, in.state);
  EXPECT_EQ(out.input.position, in.input.position);
  EXPECT_TRUE(sameBits(out.input.unstepped, in.input.unstepped));
  EXPECT_TRUE(out.input.held && out.input.gestureLocked && !out.input.keyHold);
  EXPECT_EQ(out.input.touches, in.input.touches);
  EXPECT_EQ(out.input.pointerTouch, 7);
  EXPECT_EQ(out.frames, in.frames);
  // Stops the test on a mismatch, since the loop indexes out.events by the size of in.events.
  ASSERT_EQ(out.events.size(), in.events.size());
  for (size_t i = 0; i < in.events.size(); ++i) {
    SCOPED_TRACE(i);
    const ReplayEvent& a = in.events[i];
    const ReplayEvent& b = out.events[i];
    EXPECT_EQ(a.frame, b.frame);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.id, b.id);
    EXPECT_TRUE(sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z) && sameBits(a.w, b.w));
    EXPECT_EQ(a.text, b.text);
  }
  // Also covers what is not compared above, such as the two zero sides of the safe area.
  EXPECT_EQ(encodeReplay(out), text) << "decoding then encoding gives the same text";
}

TEST(ReplayCodec, IsTextALinkCarriesAsItIsAndReadsFromTheLinkItself) {
  const std::string text = encodeReplay(sampleReplay());
  EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  Replay out;
  std::string error;
  EXPECT_TRUE(decodeReplay("https://example.org/sbs/?x=1#replay=" + text, out, error)) << error;
  // The white space around a pasted text is dropped. The same `out` is filled a second time here,
  // over the first result.
  EXPECT_TRUE(decodeReplay("  " + text + "\r\n", out, error)) << error;
  EXPECT_EQ(out.scene, "level2");
}

TEST(ReplayCodec, AnIdleFrameCostsNothingAndAStepOfDragAFewBytes) {
  Replay r;
  r.version = "0.1.0";
  r.scene = "level1";
  r.frames = 3000;
  // The 3000 frames have no events, so this size is the fixed part that is taken off the dragged
  // size below.
  const size_t idle = encodeReplay(r).size();
  for (uint32_t f = 0; f < 600; ++f) {
    ReplayEvent e;
    e.frame = f;
    e.kind = ReplayEventKind::TouchMoved;
    // Runs from 195 to 202.5 in steps of 1.25, then jumps back by 7.5 every seventh frame, so the
    // budget has to hold for small and larger moves.
    e.x = 195.0f + static_cast<float>(f % 7) * 1.25f;
    e.y = 600.0f;
    r.events.push_back(e);
  }
  const size_t dragged = encodeReplay(r).size();
  EXPECT_LT(idle, 80u);
  // 600 frames at 4 bytes are 2400 bytes, which base64 turns into 3200 characters; 8 more allow
  // for rounding and longer counts.
  EXPECT_LE(dragged - idle, 600u * 4u * 4u / 3u + 8u) << "at most four bytes a dragged frame before base64";
}

struct Refusal {
  const char* name;
  std::string text;
  // Needs only to occur somewhere in the error, so the rest of the wording is free to change.
  const char* says;
};

TEST(ReplayCodec, RefusesWhatItCannotPlayExactlyAndSaysWhy) {
  const std::string good = encodeReplay(sampleReplay());
  std::string flipped = good;
  // Whatever stands in the middle, the new character differs from it and stays within the
  // alphabet, so the text gets as far as its check.
  flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
  Replay other = sampleReplay();
  other.version = "0.0.9";
  // Format 2: the header's fourth byte. "SBR\x02" in base64url is "U0JSAg".
  std::string format2 = good;
  // Six characters hold 36 bits: the four header bytes and the top half of the fifth, which
  // becomes zero here. The row expects "format 2", so the format has to be judged before the
  // check, which no longer matches either.
  format2.replace(0, 6, "U0JSAg");
  // Positions in the messages count from one: substr(0, 10) keeps ten characters, so the "+" is
  // character 11. The text that is too long is made of valid characters, which leaves its length
  // as the thing at fault.
  const Refusal cases[] = {
      {"empty", "", "empty"},
      {"white space only", " \n", "empty"},
      {"a character outside base64url", good.substr(0, 10) + "+" + good.substr(11), "character 11 (\"+\")"},
      {"a control byte", good.substr(0, 4) + "\x01" + good.substr(5), "character 5 (byte 1)"},
      {"not a replay", "aGVsbG8gd29ybGQ", "no replay"},
      {"a script", "frames 10", "character 7"},
      {"another format", format2, "format 2"},
      {"one character changed", flipped, "check does not match"},
      {"cut short", good.substr(0, good.size() - 9), "check does not match"},
      {"cut to its header", good.substr(0, 6), "check does not match"},
      {"too long", std::string(kMaxReplayTextBytes + 1, 'A'), "longer than the 8 MiB"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    Replay out;
    // A marker: a decoder that wrote into `out` before it had accepted the whole text would lose
    // it.
    out.scene = "untouched";
    std::string error;
    EXPECT_FALSE(decodeReplay(c.text, out, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(out.scene, "untouched") << "a refused replay leaves nothing half read";
  }
  Replay foreign;
  std::string error;
  // Another version's replay still decodes, which lets the refusal name the version and commit it
  // came from.
  ASSERT_TRUE(decodeReplay(encodeReplay(other), foreign, error)) << error;
  EXPECT_FALSE(checkReplayVersion(foreign, "0.1.0", error));
  EXPECT_NE(error.find("recorded by version 0.0.9 (commit v0.1.0-3-g0514a6c), and this is version 0.1.0"),
            std::string::npos)
      << error;
  EXPECT_TRUE(checkReplayVersion(sampleReplay(), "0.1.0", error));
}

TEST(ReplayCodec, RefusesValuesPastItsCapsEvenWithAGoodCheck) {
  // Each is encoded (so its check is right) with one field out of range.
  auto refused = [](Replay r) {
    Replay out;
    std::string error;
    const bool ok = decodeReplay(encodeReplay(r), out, error);
    return !ok && error.find("damaged") != std::string::npos;
  };
  Replay r = sampleReplay();
  r.screenSize.x = 0.0f;
  EXPECT_TRUE(refused(r)) << "a screen of no width";
  // Starting again from the sample keeps each case to a single fault.
  r = sampleReplay();
  r.events.back().frame = r.frames + 1;
  EXPECT_TRUE(refused(r)) << "an event after the last frame";
  r = sampleReplay();
  // The first event is the FrameTime of frame 0, whose x is the frame's length in seconds.
  r.events.front().x = 2.0f;
  EXPECT_TRUE(refused(r)) << "a frame time past a second";
  r = sampleReplay();
  r.scene.clear();
  EXPECT_TRUE(refused(r)) << "no scene";
  r = sampleReplay();
  r.scene.assign(kMaxReplayString + 1, 'x');
  EXPECT_TRUE(refused(r)) << "a scene name past the cap";
  r = sampleReplay();
  // Adds kMaxReplayValues + 1 distinct keys to the three already in the sample.
  for (size_t i = 0; i <= kMaxReplayValues; ++i) r.store.emplace_back("k" + std::to_string(i), 1);
  EXPECT_TRUE(refused(r)) << "more stored values than a store holds";
  r = sampleReplay();
  r.input.touches.assign(11, 1);
  EXPECT_TRUE(refused(r)) << "more fingers than the input keeps";
}

}  // namespace
}  // namespace sbs
