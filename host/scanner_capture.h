#pragma once
// Keyboard-style barcode scanners type a code as a fast burst of characters
// ended by Enter. The capture recognises such bursts among ordinary typing.

#include <QString>

#include <cstdint>

namespace zelmora::host {

struct ScannerState {
  static constexpr std::uint32_t maxGapMs = 50;
  static constexpr int minCodeLength = 6;
  static constexpr int bufferLimit = 4096;
  static constexpr char16_t groupSeparator = 29;  // kept: GS1 marking codes carry it

  QString buffer;
  std::uint32_t lastTime = 0;  // the event time of the last character, in ms

  void clear() { buffer.clear(); }
};

// Feeds one UTF-16 code unit typed at `time` (ms, wrapping); returns the finished code or an empty text.
QString FeedScannerCharacter(ScannerState& state, char16_t character, std::uint32_t time);

}  // namespace zelmora::host
