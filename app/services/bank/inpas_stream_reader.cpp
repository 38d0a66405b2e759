/*
 * Collects stream chunks in a buffer and cuts whole frames and control bytes from it. _head marks
 * the first byte not yet consumed, and an incomplete frame stays there until a later feed()
 * completes it.
 */
#include "services/bank/inpas_stream_reader.h"

#include "services/bank/bank_terminal_service.h"

namespace zelmora::bank {

std::vector<InPasStreamEvent> InPasStreamReader::feed(const QByteArray& chunk) {
  std::vector<InPasStreamEvent> events;
  // Used bytes are dropped once they make up at least half: with 60 of 100 used, 40 move; with 40
  // used, nothing does.
  if (_head > 0 && _head >= _buffer.size() - _head) {
    _buffer.remove(0, _head);
    _head = 0;
  }
  _buffer.append(chunk);
  const auto* b = reinterpret_cast<const quint8*>(_buffer.constData());
  const qsizetype size = _buffer.size();
  while (_head < size) {
    const quint8 first = b[_head];
    if (first != inPasStx) {
      // Between frames: a control byte, or a stray byte that means nothing.
      if (first == inPasAck || first == inPasNak || first == inPasEot) {
        InPasStreamEvent e;
        e.kind = InPasStreamEvent::Kind::control;
        e.control = first;
        events.push_back(std::move(e));
      }
      ++_head;
      continue;
    }
    if (size - _head < 3) break;
    // Bytes 05 00 give length 5, so the whole frame is 3 + 5 + 2 = 10 bytes.
    const qsizetype length = qsizetype(b[_head + 1]) | (qsizetype(b[_head + 2]) << 8);
    const qsizetype whole = 3 + length + 2;
    if (size - _head < whole) break;
    InPasStreamEvent e;
    e.bytes = _buffer.mid(_head, whole);
    const quint16 crc = BankTerminalService::crc16(e.bytes.first(whole - 2));
    // The CRC covers everything before it and comes high byte first, unlike the length.
    const bool good = quint8(e.bytes.at(whole - 2)) == quint8(crc >> 8) && quint8(e.bytes.at(whole - 1)) == quint8(crc);
    e.kind = good ? InPasStreamEvent::Kind::frame : InPasStreamEvent::Kind::badFrame;
    events.push_back(std::move(e));
    _head += whole;
  }
  if (_head >= _buffer.size()) {
    _buffer.clear();
    _head = 0;
  }
  return events;
}

void InPasStreamReader::clear() {
  _buffer.clear();
  _head = 0;
}

}  // namespace zelmora::bank
