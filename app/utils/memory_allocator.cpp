#include "utils/memory_allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zelmora {

void tuneMemoryAllocator() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MXFAST, 0);
#endif
}

}  // namespace zelmora
