#pragma once
// Cuts an InPas terminal's TCP stream into what it means. TCP may split a
// reply over several chunks or glue it to a control byte, so chunks are
// buffered: a frame is 0x02, a two-byte little-endian length L, L field
// bytes and a two-byte CRC; a single byte between frames is a control byte
// (ACK, NAK, EOT; any other stray byte is dropped). Only a whole frame is
// judged by its CRC.
//
//   InPasStreamReader reader;
//   for (const InPasStreamEvent& e : reader.feed(chunk)) { ... }

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace zelmora::bank {

struct InPasStreamEvent {
  enum class Kind {
    control,   // one control byte between frames (`control`)
    frame,     // a whole frame with the right CRC (`bytes`)
    badFrame,  // a whole frame whose CRC is wrong (`bytes`)
  };
  Kind kind = Kind::control;
  quint8 control = 0;
  QByteArray bytes;
};

class InPasStreamReader final {
 public:
  // Everything that became whole with this chunk, in stream order.
  std::vector<InPasStreamEvent> feed(const QByteArray& chunk);
  // Bytes of a frame begun and not yet whole.
  qsizetype pending() const { return _buffer.size() - _head; }
  void clear();

 private:
  QByteArray _buffer;
  qsizetype _head = 0;
};

}  // namespace zelmora::bank
