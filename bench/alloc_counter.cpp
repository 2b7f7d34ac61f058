#include "alloc_counter.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

// A sanitizer brings its own malloc; ours would fight it, so there only operator new is counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
#define SBS_COUNT_C_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define SBS_COUNT_C_ALLOCATIONS 0
#endif
#endif
#ifndef SBS_COUNT_C_ALLOCATIONS
#if defined(__GLIBC__)
#define SBS_COUNT_C_ALLOCATIONS 1
#else
#define SBS_COUNT_C_ALLOCATIONS 0
#endif
#endif

namespace {

// Plain thread-locals in the executable: reaching them never allocates, which matters inside malloc.
thread_local uint64_t t_allocations = 0;
thread_local int t_paused = 0;

inline void counted() {
  if (t_paused == 0) ++t_allocations;
}

}  // namespace

namespace sbs::bench {

uint64_t allocationCount() { return t_allocations; }
bool countsCAllocations() { return SBS_COUNT_C_ALLOCATIONS != 0; }
NotCounted::NotCounted() { ++t_paused; }
NotCounted::~NotCounted() { --t_paused; }

}  // namespace sbs::bench

#if SBS_COUNT_C_ALLOCATIONS
// glibc lets a program replace malloc and friends (its own code calls them through these names too);
// the replacements count and hand over to glibc's allocator, so malloc_usable_size and the rest
// still agree with them.
extern "C" {
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-inconsistent-declaration-parameter-name)
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
void __libc_free(void* p);

void* malloc(size_t size) {
  counted();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  counted();
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  // Shrinking or growing in place still goes through the allocator: every call counts.
  counted();
  return __libc_realloc(p, size);
}
void* reallocarray(void* p, size_t count, size_t size) {
  size_t total = 0;
  if (__builtin_mul_overflow(count, size, &total)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(p, total);
}
void* memalign(size_t alignment, size_t size) {
  counted();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(size_t size) {
  counted();
  return __libc_valloc(size);
}
void* pvalloc(size_t size) {
  counted();
  return __libc_pvalloc(size);
}
void free(void* p) { __libc_free(p); }
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-inconsistent-declaration-parameter-name)
}
#endif

// operator new in every form. Where malloc is counted above it counts these too; otherwise they
// count for themselves.
namespace {

void* allocate(std::size_t size) noexcept {
  if (!SBS_COUNT_C_ALLOCATIONS) counted();
  return std::malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
  if (!SBS_COUNT_C_ALLOCATIONS) counted();
  const auto align = static_cast<std::size_t>(alignment);
  const std::size_t rounded =
      ((size ? size : 1) + align - 1) / align * align;  // aligned_alloc wants a multiple
  return std::aligned_alloc(align, rounded);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* p = allocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateAligned(size, alignment);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
