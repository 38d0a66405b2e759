#pragma once
// An allocator for records made and dropped by the hundred, such as the lines
// of a check while it is priced. A line record is larger than what the C
// library keeps in its per-thread cache, so each of its allocations would
// search the heap's bins and each free would merge neighbours; here freed
// blocks of one size wait in a short per-thread list for the next request.

#include <cstddef>
#include <new>

namespace zelmora::utils {

namespace detail {

// Blocks of `Size` bytes freed on this thread, at most `kept` of them.
template <std::size_t Size>
class BlockList {
 public:
  static void* take() {
    if (gone()) return ::operator new(Size);
    BlockList& list = local();
    if (list._head) {
      Block* b = list._head;
      list._head = b->next;
      --list._count;
      return b;
    }
    return ::operator new(Size);
  }

  static void give(void* p) noexcept {
    // A record let go while the thread ends, after its list is gone.
    if (gone() || local()._count >= kept) {
      ::operator delete(p, Size);
      return;
    }
    BlockList& list = local();
    auto* b = static_cast<Block*>(p);
    b->next = list._head;
    list._head = b;
    ++list._count;
  }

  ~BlockList() {
    gone() = true;
    while (_head) {
      Block* b = _head;
      _head = b->next;
      ::operator delete(b, Size);
    }
  }

 private:
  struct Block {
    Block* next;
  };
  static_assert(Size >= sizeof(Block));
  static constexpr int kept = 1024;

  static BlockList& local() {
    thread_local BlockList list;
    return list;
  }
  // Trivially destructible, so it can still be read once the list is destroyed.
  static bool& gone() {
    thread_local bool value = false;
    return value;
  }

  Block* _head = nullptr;
  int _count = 0;
};

}  // namespace detail

template <class T>
struct PooledAllocator {
  using value_type = T;

  PooledAllocator() = default;
  template <class U>
  PooledAllocator(const PooledAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    if (n == 1) return static_cast<T*>(detail::BlockList<sizeof(T)>::take());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }

  void deallocate(T* p, std::size_t n) noexcept {
    if (n == 1)
      detail::BlockList<sizeof(T)>::give(p);
    else
      ::operator delete(p, n * sizeof(T));
  }

  template <class U>
  friend bool operator==(const PooledAllocator&, const PooledAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace zelmora::utils
