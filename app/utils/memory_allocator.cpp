#include "utils/memory_allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zelmora {

void tuneMemoryAllocator() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MXFAST, 0);
  // Fixed values also stop the allocator from raising them after each large free.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

void releaseFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace zelmora
