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
// - Large blocks (a check's JSON text, a reply body) live in their own pages,
//   handed back when freed: with the allocator's sliding thresholds they came
//   to sit inside the heap and left holes there that never went back.
void tuneMemoryAllocator();

// Hands the heap's free pages back to the system (after a pass that let a lot
// go); what is in use stays where it is.
void releaseFreeMemory();

}  // namespace zelmora
