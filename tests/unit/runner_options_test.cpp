// The headless runner's command line: what each option takes, and every kind of value it refuses
// with the message a script author sees. Numbers are plain decimal, as a person types them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/decimal_text.h"
#include "platform/app/headless.h"

namespace sbs {
namespace {

// Checks the runner's command line at two levels: parseRunnerOptions with whole argument lists,
// and the decimal parsers with single texts. Each test walks a table of rows, and a row that
// should be refused names the part of the message it expects. joined puts brackets round each
// argument for the trace, so that an empty argument or a stray space shows up when a row fails.
std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += "[" + a + "]";
  return s;
}

TEST(RunnerOptions, TakesDecimalValuesOfEveryOption) {
  struct Case {
    std::vector<std::string> args;
    // The lowest value is written as -2147483647 - 1 in the table, because in -2147483648 the
    // minus is applied to 2147483648, which does not fit a 32-bit int.
    int level;
    uint32_t seed;
    double dt;
    Vec2 size;
  };
  // An option that a row leaves out is expected at its default: level 1, seed 1, a frame time of
  // 1/60 and a size of 540 by 960.
  const Case cases[] = {
      {{"--level", "0"}, 0, 1, 1.0 / 60.0, {540, 960}},
      {{"--level", "-3"}, -3, 1, 1.0 / 60.0, {540, 960}},
      {{"--level", "-2147483648"}, -2147483647 - 1, 1, 1.0 / 60.0, {540, 960}},
      {{"--level", "2147483647"}, 2147483647, 1, 1.0 / 60.0, {540, 960}},
      {{"--level", "007"}, 7, 1, 1.0 / 60.0, {540, 960}},
      {{"--seed", "4294967295", "--dt", "0.02"}, 1, 4294967295u, 0.02, {540, 960}},
      {{"--seed", "0", "--dt", ".5"}, 1, 0, 0.5, {540, 960}},
      {{"--dt", "1e-3", "--size", "1x16384"}, 1, 1, 0.001, {1, 16384}},
      {{"--dt", "1"}, 1, 1, 1.0, {540, 960}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    RunnerOptions o;
    std::string error;
    ASSERT_TRUE(parseRunnerOptions(c.args, o, error)) << error;
    EXPECT_EQ(o.level, c.level);
    EXPECT_EQ(o.seed, c.seed);
    EXPECT_DOUBLE_EQ(o.dt, c.dt);
    EXPECT_EQ(o.size, c.size);
  }
}

TEST(RunnerOptions, RefusesWhatIsNotAPlainDecimalInItsRange) {
  struct Case {
    std::vector<std::string> args;
    // Searched for within the error, so a row may stop at the range; rows that go on with "got"
    // also pin the echo of the argument.
    std::string says;
  };
  const std::string level = "--level needs a whole number in decimal digits from -2147483648 to 2147483647";
  const std::string seed = "--seed needs a whole number from 0 to 4294967295";
  const std::string dt = "--dt needs a frame time in seconds from 0.000001 to 1";
  const std::string size = "--size needs WIDTHxHEIGHT in whole pixels from 1 to 16384";
  // Several rows sit one past a limit, such as 2147483648, 4294967296 and 540x16385. "0x960" is no
  // hexadecimal here: it splits at the x into width 0, below the minimum of 1, and height 960.
  const Case cases[] = {
      {{"--level", "0x10"}, level + ", got \"0x10\""},
      {{"--level", " 3"}, level + ", got \" 3\""},
      {{"--level", "3 "}, level},
      {{"--level", "3abc"}, level + ", got \"3abc\""},
      {{"--level", ""}, level + ", got \"\""},
      {{"--level", "+3"}, level},
      {{"--level", "-"}, level},
      {{"--level", "3.0"}, level},
      {{"--level", "1e2"}, level},
      {{"--level", "2147483648"}, level},
      {{"--level", "-2147483649"}, level},
      {{"--level", "99999999999999999999999"}, level},
      {{"--level"}, "--level needs a value"},
      {{"--seed", "-1"}, seed},
      {{"--seed", "4294967296"}, seed},
      {{"--seed", "0x1F"}, seed},
      {{"--seed", "1e3"}, seed},
      {{"--dt", "0"}, dt},
      {{"--dt", "1e-300"}, dt},  // a float frame time of nothing: game time would stand still
      {{"--dt", "1.5"}, dt},
      {{"--dt", " 0.02"}, dt},
      {{"--dt", "0x1p-6"}, dt},
      {{"--dt", "inf"}, dt},
      {{"--dt", "nan"}, dt},
      {{"--dt", "1e400"}, dt},
      {{"--size", "12"}, size},
      {{"--size", "540.5x960"}, size},
      {{"--size", "0x960"}, size},
      {{"--size", "540x16385"}, size},
      {{"--size", "540x 960"}, size},
      {{"--size", "x"}, size},
      {{"--level", "1", "--scene", "demo"}, "give at most one of --level, --scene and --scene-file"},
      {{"--verbose"}, "unknown option \"--verbose\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    // New for each row, so nothing left by a refused command line reaches the next.
    RunnerOptions o;
    std::string error;
    EXPECT_FALSE(parseRunnerOptions(c.args, o, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(DecimalText, IntegersAndNumbersAsTyped) {
  struct Case {
    const char* text;
    bool integer;  // read by parseDecimalInteger within int32
    bool number;   // read by parseDecimalNumber
    double value;
  };
  // The two ends of the exponent differ: 1e-400 is too small for a double and reads as 0, while
  // 1e400 is too large and is refused. Leading zeros do not count towards the size, so the long
  // row ending in 12 is simply 12.
  const Case cases[] = {
      {"0", true, true, 0},
      {"-0", true, true, 0},
      {"42", true, true, 42},
      {"-17", true, true, -17},
      {"000000000000000000000000012", true, true, 12},
      {"2.5", false, true, 2.5},
      {"-.5", false, true, -0.5},
      {"5.", false, true, 5},
      {"1e3", false, true, 1000},
      {"1E-3", false, true, 0.001},
      {"2e+2", false, true, 200},
      {"1e-400", false, true, 0},
      {"", false, false, 0},
      {"-", false, false, 0},
      {".", false, false, 0},
      {"+1", false, false, 0},
      {" 1", false, false, 0},
      {"1 ", false, false, 0},
      {"0x10", false, false, 0},
      {"1e", false, false, 0},
      {"1e+", false, false, 0},
      {"e3", false, false, 0},
      {"1.2.3", false, false, 0},
      {"--1", false, false, 0},
      {"inf", false, false, 0},
      {"nan", false, false, 0},
      {"1e400", false, false, 0},
      {"1,5", false, false, 0},
      {"١", false, false, 0},  // an Arabic-Indic digit is not one of ours
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A value no row expects, so a parser that returned true without storing a result would be
    // caught.
    int64_t n = -99;
    EXPECT_EQ(parseDecimalInteger(c.text, -2147483648LL, 2147483647LL, n), c.integer);
    // After a refusal nothing is asked of n, and the same goes for d below.
    if (c.integer) {
      EXPECT_EQ(static_cast<double>(n), c.value);
    }
    double d = -99;
    EXPECT_EQ(parseDecimalNumber(c.text, d), c.number);
    if (c.number) {
      EXPECT_DOUBLE_EQ(d, c.value);
    }
  }
}

TEST(DecimalText, IntegerBoundsHoldAtTheirEdges) {
  int64_t n = 0;
  // Both bounds are included: a range of the single value 5 takes 5.
  EXPECT_TRUE(parseDecimalInteger("5", 5, 5, n));
  EXPECT_FALSE(parseDecimalInteger("4", 5, 9, n));
  EXPECT_FALSE(parseDecimalInteger("10", 5, 9, n));
  EXPECT_TRUE(parseDecimalInteger("999999999999999999", 0, 999999999999999999LL, n));
  // Compared as integers, since a double cannot hold all 18 digits.
  EXPECT_EQ(n, 999999999999999999LL);
  // Longer than any range can hold, yet no overflow on the way.
  EXPECT_FALSE(parseDecimalInteger("9223372036854775808", INT64_MIN / 10, INT64_MAX / 10, n));
  // Far below what 64 bits hold: it must be refused, not wrap round to something that might land
  // between -5 and 5.
  EXPECT_FALSE(parseDecimalInteger("-99999999999999999999", -5, 5, n));
}

}  // namespace
}  // namespace sbs
