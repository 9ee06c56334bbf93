#pragma once

#include <cstddef>
#include <new>
#include <vector>

// An allocator that places buffers on 64-byte boundaries (a cache line, two
// AVX2 vectors), so that the row kernels can store whole aligned vectors.
template <class T>
struct TCacheLineAllocator {
  using value_type = T;
  static constexpr std::align_val_t kAlignment{64};

  TCacheLineAllocator() = default;
  template <class U>
  explicit TCacheLineAllocator(const TCacheLineAllocator<U>&) {}

  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, kAlignment); }

  template <class U>
  bool operator==(const TCacheLineAllocator<U>&) const {
    return true;
  }
};

template <class T>
using TAlignedBuffer = std::vector<T, TCacheLineAllocator<T>>;
