#include "services/assistant/assistant_event_reader.h"

#include "services/assistant/assistant_exception.h"

#include <nlohmann/json.hpp>

#include <QStringDecoder>

namespace zelmora::assistant {

namespace {

// Where an incomplete UTF-8 sequence at the end of `bytes` begins (its size when there is none).
qsizetype incompleteTail(const QByteArray& bytes) {
  const qsizetype size = bytes.size();
  for (qsizetype i = size - 1; i >= 0 && i >= size - 4; --i) {
    const auto b = static_cast<unsigned char>(bytes.at(i));
    if ((b & 0xC0) == 0x80) continue;
    if (b < 0xC0) return size;
    const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    return size - i < length ? i : size;
  }
  return size;
}

QString strictUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) throw AssistantDecodeError("Malformed UTF-8 in the streamed answer");
  return text;
}

}  // namespace

bool AssistantEventReader::feed(const QByteArray& bytes, const Sink& sink) {
  QByteArray all = _carry + bytes;
  const qsizetype cut = incompleteTail(all);
  _carry = all.mid(cut);
  all.truncate(cut);
  const QString text = strictUtf8(all);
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
  if (!_carry.isEmpty()) throw AssistantDecodeError("Malformed UTF-8 in the streamed answer");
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
