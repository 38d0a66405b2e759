#pragma once

namespace zelmora {

// Lets every thread allocate from one heap. The store's workers decode values
// that the UI thread later frees, and a free into another thread's heap is
// slow and keeps that heap's pages; a terminal runs few threads, so one heap
// costs no contention and keeps memory down. Call before the workers start.
void useOneMemoryArena();

}  // namespace zelmora
