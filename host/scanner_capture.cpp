/*
 * Gathers characters in the caller's ScannerState and returns a code when Enter ends a burst of at
 * least six; a longer pause, another control character or a full buffer starts afresh.
 */
#include "host/scanner_capture.h"

namespace zelmora::host {

QString FeedScannerCharacter(ScannerState& state, char16_t character, std::uint32_t time) {
  // Unsigned difference: a clock that wrapped round still gives the right gap.
  if (static_cast<std::uint32_t>(time - state.lastTime) > ScannerState::maxGapMs) state.clear();
  // Updated for dropped characters too, so the gap is measured between neighbours: 50 ms continues
  // a burst, 51 ms ends it.
  state.lastTime = time;
  if (character == u'\r' || character == u'\n') {
    QString code;
    if (state.buffer.size() >= ScannerState::minCodeLength) code = state.buffer;
    // Enter empties the buffer either way, so the line feed of a CR LF pair returns nothing.
    state.clear();
    return code;
  }
  if (character < 32 && character != ScannerState::groupSeparator) {
    state.clear();
    return {};
  }
  // The character that meets a full buffer is dropped with it.
  if (state.buffer.size() >= ScannerState::bufferLimit) {
    state.clear();
    return {};
  }
  state.buffer.append(QChar(character));
  return {};
}

}  // namespace zelmora::host
