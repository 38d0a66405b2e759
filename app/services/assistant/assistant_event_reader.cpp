#include "services/assistant/assistant_event_reader.h"

#include "services/assistant/assistant_exception.h"

#include <nlohmann/json.hpp>

#include <QStringDecoder>


namespace zelmora::assistant {

namespace {

// How far `bytes` hold whole, well-formed UTF-8 sequences; `broken` when a
// malformed one follows (otherwise what follows is the start of a sequence
// the next bytes may still complete).
struct Utf8Prefix {
  qsizetype length;
  bool broken;
};

Utf8Prefix wellFormedPrefix(const QByteArray& bytes) {
  const qsizetype size = bytes.size();
  qsizetype i = 0;
  while (i < size) {
    const auto lead = static_cast<unsigned char>(bytes.at(i));
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    unsigned char low = 0x80;   // the range of the second byte: no overlong
    unsigned char high = 0xBF;  // forms, no surrogates, nothing past U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return {i, true};
    }
    for (int k = 1; k < length; ++k) {
      if (i + k >= size) return {i, false};
      const auto next = static_cast<unsigned char>(bytes.at(i + k));
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return {i, true};
    }
    i += length;
  }
  return {size, false};
}

}  // namespace

bool AssistantEventReader::feed(const QByteArray& bytes, const Sink& sink) {
  if (_broken) throw AssistantDecodeError("Malformed UTF-8 in the streamed answer");
  QByteArray all = _carry + bytes;
  const Utf8Prefix whole = wellFormedPrefix(all);
  _carry = all.mid(whole.length);
  all.truncate(whole.length);
  // Every character stays, U+FEFF too; only a byte-order mark that opens the
  // stream is not part of its first line.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString text = decoder.decode(all);
  if (!_started && !text.isEmpty()) {
    _started = true;
    if (text.at(0) == QChar(0xFEFF)) text.remove(0, 1);
  }
  // The lines before malformed bytes are read first: their events, or a
  // failure the server sent, come before the decoding failure.
  if (!readLines(text, sink)) return false;
  if (whole.broken) {
    _broken = true;
    throw AssistantDecodeError("Malformed UTF-8 in the streamed answer");
  }
  return true;
}

bool AssistantEventReader::readLines(const QString& text, const Sink& sink) {
  qsizetype start = 0;
  const qsizetype size = text.size();
  if (_afterCr && size > 0) {
    _afterCr = false;
    if (text.at(0) == u'\n') start = 1;
  }
  for (qsizetype i = start; i < size; ++i) {
    const QChar c = text.at(i);
    if (c != u'\n' && c != u'\r') continue;
    bool going = true;
    if (_partialLine.isEmpty()) {
      going = line(QStringView(text).mid(start, i - start), sink);
    } else {
      _partialLine += QStringView(text).mid(start, i - start);
      going = line(std::exchange(_partialLine, QString()), sink);
    }
    if (!going) return false;
    if (c == u'\r') {
      if (i + 1 < size) {
        if (text.at(i + 1) == u'\n') ++i;
      } else {
        _afterCr = true;
      }
    }
    start = i + 1;
  }
  _partialLine += QStringView(text).mid(start);
  return true;
}

bool AssistantEventReader::finish(const Sink& sink) {
  if (_broken || !_carry.isEmpty()) throw AssistantDecodeError("Malformed UTF-8 in the streamed answer");
  if (!_partialLine.isEmpty() && !line(std::exchange(_partialLine, QString()), sink)) return false;
  return dispatch(sink);
}

bool AssistantEventReader::line(QStringView text, const Sink& sink) {
  if (text.isEmpty()) return dispatch(sink);
  if (!text.startsWith(u"data:")) return true;  // "event:", "id:", comments
  QStringView rest = text.mid(5);
  qsizetype skip = 0;
  while (skip < rest.size() && rest.at(skip).isSpace()) ++skip;
  _data.push_back(rest.mid(skip).toString());
  return true;
}

bool AssistantEventReader::dispatch(const Sink& sink) {
  if (_data.isEmpty()) return true;
  const QString text = _data.join(u'\n');
  _data.clear();
  Json event;
  try {
    event = parseJson(text.toUtf8());
  } catch (const JsonReadError& e) {
    throw AssistantDecodeError(std::string("Malformed event of the streamed answer: ") + e.what());
  }
  if (!event.is_object()) throw AssistantDecodeError("An event of the streamed answer is not an object");
  const auto type = event.find("type");
  if (type != event.end() && type->is_string() && type->get<std::string>() == "error") {
    const auto code = event.find("code");
    if (code != event.end() && code->is_string()) throw AssistantException(qs(code->get<std::string>()));
    throw AssistantException(QStringLiteral("CHAT_UNAVAILABLE"));
  }
  return sink(std::move(event));
}

}  // namespace zelmora::assistant
