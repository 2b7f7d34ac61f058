/*
 * Passes each failed assertion to a replaceable handler, which by default prints it and aborts.
 */
#include "platform/core/assert.h"

#include <cstdio>
#include <cstdlib>

namespace sbs {

namespace {

void printAndAbort(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

// The handler is a function-local static, so it is ready even for an assertion that fails during
// static initialization.
AssertHandler& handlerSlot() {
  static AssertHandler handler = printAndAbort;
  return handler;
}

}  // namespace

AssertHandler setAssertHandler(AssertHandler handler) {
  AssertHandler previous = handlerSlot();
  handlerSlot() = handler ? handler : printAndAbort;
  return previous;
}

void assertFailed(const char* condition, const char* file, int line) { handlerSlot()(condition, file, line); }

}  // namespace sbs
