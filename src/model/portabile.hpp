// Two library features of C++20 that some standard libraries still lack
// (the one the WebAssembly build links, among them): the standard ones where
// the library has them, otherwise the same meaning written out.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace model {

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
// The object representation of `d` read as an `A`.
template <class A, class D>
requires(sizeof(A) == sizeof(D) && std::is_trivially_copyable_v<A> &&
         std::is_trivially_copyable_v<D>) A bit_cast(const D& d)
noexcept {
  A a;
  std::memcpy(&a, &d, sizeof a);
  return a;
}
#endif

#if defined(__cpp_lib_smart_ptr_for_overwrite)
using std::make_unique_for_overwrite;
#else
// An array of `n` elements left uninitialised (default-initialised).
template <class T>
requires std::is_unbounded_array_v<T> std::unique_ptr<T> make_unique_for_overwrite(std::size_t n) {
  return std::unique_ptr<T>(new std::remove_extent_t<T>[n]);
}
#endif

}  // namespace model
