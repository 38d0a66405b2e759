#pragma once

namespace zelmora {

// Sets the process's allocator up for a terminal. Call before the workers start.
// - One heap for every thread: the store's workers decode values that the UI
//   thread later frees, and a free into another thread's heap is slow and
//   keeps that heap's pages; a terminal runs few threads, so one heap costs no
//   contention and keeps memory down.
// - Freed small blocks are merged at once instead of piling up for a later
//   large request to sweep: after a big check or list is let go, that sweep
//   runs over cold memory and stalls whoever asks next, often the UI thread.
void tuneMemoryAllocator();

}  // namespace zelmora
