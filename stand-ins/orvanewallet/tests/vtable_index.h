#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

// The vtable slot that a pointer to a virtual member function names, as the
// Itanium C++ ABI lays such a pointer out: a function-pointer-sized field
// `ptr` and a this-adjustment `adj`. On x86-64 a virtual function has
// ptr = 1 + byte offset in the vtable (odd; code addresses are even). On
// 32-bit ARM code addresses may be odd (Thumb), so the ABI moves the flag to
// adj's low bit: ptr = byte offset, adj = 2 * adjustment + 1.
// Gives no value for a non-virtual function or one reached through a base
// at a non-zero offset.
struct itanium_pmf {
  std::uintptr_t ptr;
  std::ptrdiff_t adj;
};

template <typename Pmf>
std::optional<std::size_t> vtable_index(Pmf pmf) {
  static_assert(sizeof(Pmf) == sizeof(itanium_pmf), "not an Itanium member function pointer");
  itanium_pmf raw;
  std::memcpy(&raw, &pmf, sizeof raw);
#if defined(__arm__)
  if ((raw.adj & 1) == 0 || (raw.adj >> 1) != 0) return std::nullopt;
  const std::uintptr_t offset = raw.ptr;
#else
  if ((raw.ptr & 1) == 0 || raw.adj != 0) return std::nullopt;
  const std::uintptr_t offset = raw.ptr - 1;
#endif
  return offset / sizeof(void*);
}
