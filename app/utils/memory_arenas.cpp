/*
 * Caps glibc's malloc at one arena; elsewhere the call does nothing.
 */
#include "utils/memory_arenas.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zelmora {

void useOneMemoryArena() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace zelmora
