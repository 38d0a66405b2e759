#include "services/cloud/http_answer_reader.h"

#include <algorithm>
#include <optional>

namespace zelmora::cloud {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "HTTP/1.x" SP 3DIGIT [SP reason]; the status, or -1.
int statusOf(const QByteArray& line, QByteArray* version, QByteArray* reason) {
  if (line.size() < 12 || !line.startsWith("HTTP/1.") || !isDigit(line.at(7)) || !isBlank(line.at(8))) return -1;
  qsizetype at = 8;
  while (at < line.size() && isBlank(line.at(at))) ++at;
  if (line.size() - at < 3 || !isDigit(line.at(at)) || !isDigit(line.at(at + 1)) || !isDigit(line.at(at + 2))) {
    return -1;
  }
  const int code = (line.at(at) - '0') * 100 + (line.at(at + 1) - '0') * 10 + (line.at(at + 2) - '0');
  at += 3;
  if (at < line.size() && !isBlank(line.at(at))) return -1;
  if (code < 100) return -1;
  *version = line.left(8);
  *reason = line.mid(at).trimmed();
  return code;
}

}  // namespace

HttpAnswerReader::HttpAnswerReader(QByteArrayView requestMethod) : _headRequest(requestMethod == "HEAD") {}

void HttpAnswerReader::feed(QByteArrayView bytes) {
  if (_stage == Stage::done || _stage == Stage::malformed || bytes.isEmpty()) return;
  // Read bytes go once they are half of what is kept: a byte at a time stays linear.
  if (_pos > 0 && _pos >= _pending.size() / 2) {
    _pending.remove(0, _pos);
    _scan = std::max<qsizetype>(0, _scan - _pos);
    _pos = 0;
  }
  _pending.append(bytes);
  run();
}

void HttpAnswerReader::peerClosed() {
  if (_stage == Stage::untilClose) _stage = Stage::done;
  // The last chunk came and the link closed between trailer lines: the body is whole, only its end mark is missing.
  if (_stage == Stage::trailers && _pos == _pending.size()) _stage = Stage::done;
}

void HttpAnswerReader::fail(const QString& why) {
  _stage = Stage::malformed;
  _fault = why;
  _pending.clear();
  _pos = 0;
  _scan = 0;
}

bool HttpAnswerReader::takeLine(QByteArray* line, qsizetype limit) {
  const qsizetype end = _pending.indexOf('\n', std::max(_pos, _scan));
  if (end < 0) {
    _scan = _pending.size();
    if (_pending.size() - _pos > limit) fail(QStringLiteral("a head line past its bound"));
    return false;
  }
  if (end - _pos > limit) {
    fail(QStringLiteral("a head line past its bound"));
    return false;
  }
  qsizetype length = end - _pos;
  if (length > 0 && _pending.at(end - 1) == '\r') --length;
  *line = _pending.mid(_pos, length);
  _headBytes += end + 1 - _pos;
  _pos = end + 1;
  _scan = _pos;
  return true;
}

bool HttpAnswerReader::takeCounted(qsizetype available) {
  const qsizetype n = qsizetype(std::min<qint64>(_remaining, available));
  _body.append(_pending.constData() + _pos, n);
  _pos += n;
  _remaining -= n;
  return _remaining == 0;
}

void HttpAnswerReader::run() {
  while (true) {
    const qsizetype available = _pending.size() - _pos;
    switch (_stage) {
      case Stage::head: {
        QByteArray line;
        if (!takeLine(&line, maxHeadBytes - _headBytes)) return;
        if (line.isEmpty()) {
          if (!_lines.isEmpty()) headEnded();  // blank lines before a status line are passed over
          break;
        }
        if (_lines.isEmpty()) {
          QByteArray version;
          QByteArray reason;
          if (statusOf(line, &version, &reason) < 0) {
            fail(QStringLiteral("not an HTTP/1 status line"));
            return;
          }
        }
        _lines.push_back(line);
        break;
      }
      case Stage::lengthBody:
        if (available == 0) return;
        if (takeCounted(available)) _stage = Stage::done;
        break;
      case Stage::chunkSize: {
        QByteArray line;
        if (!takeLine(&line, maxHeadBytes)) return;
        qint64 size = 0;
        qsizetype at = 0;
        while (at < line.size() && hexValue(line.at(at)) >= 0) {
          if (at == 15) {
            fail(QStringLiteral("a chunk size past its bound"));
            return;
          }
          size = size * 16 + hexValue(line.at(at));
          ++at;
        }
        const qsizetype digits = at;
        while (at < line.size() && isBlank(line.at(at))) ++at;
        // Chunk extensions (";name=value") are read past.
        if (digits == 0 || (at < line.size() && line.at(at) != ';')) {
          fail(QStringLiteral("an invalid chunk size"));
          return;
        }
        if (size == 0) {
          _headBytes = 0;
          _stage = Stage::trailers;
        } else {
          _remaining = size;
          _stage = Stage::chunkData;
        }
        break;
      }
      case Stage::chunkData:
        if (available == 0) return;
        if (takeCounted(available)) _stage = Stage::chunkDataEnd;
        break;
      case Stage::chunkDataEnd: {
        if (available == 0) return;
        if (_pending.at(_pos) == '\n') {
          _pos += 1;
        } else if (_pending.at(_pos) == '\r') {
          if (available < 2) return;
          if (_pending.at(_pos + 1) != '\n') {
            fail(QStringLiteral("a chunk without its line end"));
            return;
          }
          _pos += 2;
        } else {
          fail(QStringLiteral("a chunk longer than its size"));
          return;
        }
        _scan = _pos;
        _stage = Stage::chunkSize;
        break;
      }
      case Stage::trailers: {
        // Trailer fields are read past: nothing here asks for one.
        QByteArray line;
        if (!takeLine(&line, maxHeadBytes - _headBytes)) return;
        if (line.isEmpty()) _stage = Stage::done;
        break;
      }
      case Stage::untilClose:
        if (available == 0) return;
        _body.append(_pending.constData() + _pos, available);
        _pos = _pending.size();
        _scan = _pos;
        return;
      case Stage::done:
      case Stage::malformed:
        return;
    }
  }
}

void HttpAnswerReader::headEnded() {
  QByteArray version;
  QByteArray reason;
  const int code = statusOf(_lines.front(), &version, &reason);
  if (code >= 100 && code < 200) {
    // 101 would hand the link to another protocol, which these clients never ask for: no answer follows
    // that they could read, so it is refused rather than skipped or taken as final.
    if (code == 101) {
      fail(QStringLiteral("a protocol switch nobody asked for"));
      return;
    }
    // An interim answer (100 Continue, 102 Processing, 103 Early Hints): the final one follows.
    _lines.clear();
    _headBytes = 0;
    return;
  }
  _status = code;
  _reason = reason;
  for (qsizetype i = 1; i < _lines.size(); ++i) {
    const QByteArray& line = _lines.at(i);
    if (isBlank(line.front())) {
      // A folded line continues the field before it, read as one space.
      if (!_headers.isEmpty()) _headers.back().second += ' ' + line.trimmed();
      continue;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;  // not a field: passed over, as devices have always been read
    const QByteArray name = line.left(colon).trimmed();
    if (name.isEmpty()) continue;
    _headers.push_back({name, line.mid(colon + 1).trimmed()});
  }
  _lines.clear();
  _headDone = true;

  if (_headRequest || code == 204 || code == 304) {
    _stage = Stage::done;
    return;
  }
  QList<QByteArray> codings;
  std::optional<qint64> length;
  for (const auto& [name, value] : _headers) {
    if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
      for (const QByteArray& part : value.split(',')) {
        QByteArray coding = part;
        if (const qsizetype semi = coding.indexOf(';'); semi >= 0) coding.truncate(semi);
        coding = coding.trimmed().toLower();
        if (!coding.isEmpty()) codings.push_back(coding);
      }
    } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
      // A list of one value repeated is that value; anything else can frame no body.
      for (const QByteArray& part : value.split(',')) {
        const QByteArray digits = part.trimmed();
        if (digits.isEmpty() || digits.size() > 15 || !std::all_of(digits.begin(), digits.end(), isDigit)) {
          fail(QStringLiteral("an invalid Content-Length"));
          return;
        }
        const qint64 n = digits.toLongLong();
        if (length && *length != n) {
          fail(QStringLiteral("conflicting Content-Length values"));
          return;
        }
        length = n;
      }
    }
  }
  if (!codings.isEmpty()) {
    // The transfer coding frames the body; a Content-Length beside it is not read.
    if (version == "HTTP/1.0") {
      fail(QStringLiteral("a transfer coding in an HTTP/1.0 answer"));
      return;
    }
    for (qsizetype i = 0; i + 1 < codings.size(); ++i) {
      if (codings.at(i) == "chunked") {
        fail(QStringLiteral("chunked coding applied twice or not last"));
        return;
      }
    }
    _stage = codings.back() == "chunked" ? Stage::chunkSize : Stage::untilClose;
    return;
  }
  if (length) {
    _remaining = *length;
    _stage = *length == 0 ? Stage::done : Stage::lengthBody;
    return;
  }
  _stage = Stage::untilClose;
}

}  // namespace zelmora::cloud
