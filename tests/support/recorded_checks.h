// Failed SBS_ASSERT checks recorded instead of aborting, for as long as a RecordedChecks lives, so
// a test sees both the check of a misuse and whatever the call does after it (the refusal, the
// log line, the value a release build goes on with).
//
//   RecordedChecks checks;
//   EXPECT_FALSE(physics.raycast(origin, Vec3(0.0f), 1.0f, hit));
//   EXPECT_TRUE(checks.fired());
#pragma once

#include <string>
#include <vector>

#include "platform/core/assert.h"

namespace sbs::test {

class RecordedChecks {
 public:
  RecordedChecks() : previous_(setAssertHandler(record)) { slot() = &failed_; }
  ~RecordedChecks() {
    setAssertHandler(previous_);
    slot() = nullptr;
  }
  RecordedChecks(const RecordedChecks&) = delete;
  RecordedChecks& operator=(const RecordedChecks&) = delete;

  // The conditions of the checks that failed, in order.
  const std::vector<std::string>& failed() const { return failed_; }
  // Whether a check failed since the last clear(), where checks are kept (a build without them
  // answers true, so the test's other expectations still run).
  bool fired() const { return !kAssertsEnabled || !failed_.empty(); }
  // Whether none failed since the last clear().
  bool quiet() const { return failed_.empty(); }
  void clear() { failed_.clear(); }

 private:
  static std::vector<std::string>*& slot() {
    static std::vector<std::string>* failed = nullptr;
    return failed;
  }
  static void record(const char* condition, const char* /*file*/, int /*line*/) {
    if (slot()) slot()->emplace_back(condition);
  }

  std::vector<std::string> failed_;
  AssertHandler previous_;
};

}  // namespace sbs::test
