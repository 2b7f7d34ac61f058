// The one place that knows where the coroutine library lives. g++ 12 and current libc++ have
// <coroutine> (namespace std); the libc++ that ships with emscripten 3.1.6 has only
// <experimental/coroutine> (namespace std::experimental). Engine code names sbs::coro::... only.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace sbs {
namespace coro = ::std;
}  // namespace sbs
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
// clang 14 warns at every coroutine that the experimental traits are going away; with this
// library they are the only ones there are. Left on for the rest of the file that includes this.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wunknown-warning-option"
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
namespace sbs {
namespace coro = ::std::experimental;
}  // namespace sbs
#else
#error "no coroutine support in this standard library"
#endif
