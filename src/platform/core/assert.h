// SBS_ASSERT: a check of how the engine is called, kept in the dev and ci builds and compiled out
// of the release build (the SBS_ASSERTS CMake option; it does not follow NDEBUG).
//
//   SBS_ASSERT(i < children_.size());
//
// A failed check prints "file:line: assertion failed: condition" on stderr and aborts, so a misuse
// stops where it happens instead of surfacing later as a freed node or a corrupt list. Calls that
// can refuse a misuse (Node::setParent on a cycle, say) do so in every build, logging why, and
// assert as well: a release build goes on with the refusal, a dev build stops at it.
#pragma once

namespace sbs {

// What a failed check does. The default prints the line above and aborts; a test may install one
// that records the failure and returns, so the refusal that follows the check can be seen too.
using AssertHandler = void (*)(const char* condition, const char* file, int line);
// Installs `handler` (null: the default) and returns the one it replaces.
AssertHandler setAssertHandler(AssertHandler handler);
void assertFailed(const char* condition, const char* file, int line);

// True where SBS_ASSERT checks (tests that expect a check to fire read it).
#if SBS_ASSERTS
inline constexpr bool kAssertsEnabled = true;
#else
inline constexpr bool kAssertsEnabled = false;
#endif

}  // namespace sbs

#if SBS_ASSERTS
#define SBS_ASSERT(condition) \
  (static_cast<bool>(condition) ? static_cast<void>(0) : ::sbs::assertFailed(#condition, __FILE__, __LINE__))
#else
// Not evaluated, but still compiled: a variable only the check reads is not "unused" here.
#define SBS_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
