#pragma once
// The first screens' fonts, made ready before the screens measure their texts.
// The font database (Qt keeps one per process, behind a lock of its own) is
// filled on a worker thread; each font's engine and glyphs live in the cache of
// the thread that draws with them, so the UI thread makes those itself, one
// font per event-loop turn, so that no turn holds it over a frame.

#include "services/store/pending.h"

namespace zelmora::ui {

// Starts filling the font database off the UI thread (once per process) and,
// when it is filled, warms the first screens' fonts on the UI thread in turns.
// Every call returns the same result: done once the database is filled.
store::Pending<void> startFontWarmup();

}  // namespace zelmora::ui
