/*
 * Fetches one JSON file by either of two routes and returns it parsed. read() accepts only URLs
 * that filePattern() matches, then tries a direct download with a client of its own. Network
 * errors, time-outs and certain statuses lead on to readChunks(), which asks the API client for
 * piece after piece and checks each against the ones before. Both routes finish in
 * decodeJsonFile(), but only the chunked one undoes Base64 and gzip. Content that is malformed or
 * too large ends the read with a FormatException and is not tried by the other route.
 */
#include "services/cloud/json_file_downloader.h"

#include "services/cloud/cloud_settings.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrlQuery>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <zlib.h>

namespace zelmora::cloud {

namespace {
// One per process, rebuilt only when the public site setting changes.
const QRegularExpression& filePattern() {
  static QString origin;
  static QRegularExpression pattern;
  if (!pattern.isValid() || pattern.pattern().isEmpty() || origin != cloudSettings().publicSiteOrigin()) {
    origin = cloudSettings().publicSiteOrigin();
    // Group 1 is the bare file name: "/temporary-files/statistics/checks_ab-1.json?x=2" gives
    // "checks_ab-1.json". The name cannot hold a slash or a second dot, a fragment is refused, and
    // \z, unlike $, does not let a trailing newline through.
    pattern = QRegularExpression(
      QStringLiteral("\\A(?:") + QRegularExpression::escape(origin) +
      QStringLiteral(")?/temporary-files/statistics/((?:checks|checks_table)_[A-Za-z0-9_-]{1,100}\\.json)"
                     "(?:\\?[^#]*)?\\z"));
  }
  return pattern;
}

// A number written as 5.0 is a float to the parser and fails this test.
bool isWholeNumber(const Json& v) { return v.is_number_integer(); }

[[noreturn]] void badChunk() { throw FormatException("Invalid JSON file chunk"); }
[[noreturn]] void tooLarge() { throw FormatException("JSON file too large"); }
}  // namespace

QByteArray decodeStrictBase64(const QByteArray& text) {
  if (text.size() % 4 != 0) throw FormatException("Invalid Base64 length");
  qsizetype padding = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                          c == '/';
    if (c == '=') {
      ++padding;
    } else if (!alphabet || padding > 0) {
      throw FormatException("Invalid Base64 character");
    }
  }
  // The loop accepts any run of "=" at the end, so "A===" gets as far as this test.
  if (padding > 2) throw FormatException("Invalid Base64 padding");
  auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw FormatException("Invalid Base64 data");
  return *decoded;
}

void checkStrictUtf8(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end an error; a stateful decoder would hold it back
  // and wait for more bytes.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  // decode() returns a lazy object, and the conversion to QString does the decoding. Without this
  // variable hasError() would have nothing to report.
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) throw FormatException("Invalid UTF-8");
}

QByteArray gunzip(const QByteArray& bytes, qint64 maxBytes) {
  z_stream zs{};
  // Window bits of 15 plus 16 make zlib accept the gzip format only, not a bare zlib stream.
  if (inflateInit2(&zs, 15 + 16) != Z_OK) throw FormatException("Invalid gzip data");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = uInt(bytes.size());
  QByteArray out;
  char buffer[65536];
  int rc = Z_OK;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof(buffer);
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      throw FormatException("Invalid gzip data");
    }
    const qsizetype produced = qsizetype(sizeof(buffer) - zs.avail_out);
    // A small body can expand a thousandfold: stop before holding more than allowed.
    if (out.size() + produced > maxBytes) {
      inflateEnd(&zs);
      tooLarge();
    }
    out.append(buffer, produced);
    // Input used up with room left in the buffer means the stream stopped short of its end. A full
    // buffer proves nothing, as zlib may still hold output, so the loop goes on.
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
      inflateEnd(&zs);
      throw FormatException("Invalid gzip data: truncated");
    }
  } while (rc != Z_STREAM_END);
  // Bytes after the end of the stream, even a second gzip member, make the input invalid.
  const bool trailing = zs.avail_in != 0;
  inflateEnd(&zs);
  if (trailing) throw FormatException("Invalid gzip data: trailing bytes");
  return out;
}

Json decodeJsonFile(const QByteArray& bytes) {
  checkStrictUtf8(bytes);
  try {
    return parseJson(bytes);
  } catch (const JsonReadError& e) {
    // Rethrown as FormatException so callers have one type to catch for bad content.
    throw FormatException(e.what());
  }
}

JsonFileDownloader::JsonFileDownloader(HttpClient* apiClient, ClientFactory clientFactory, qint64 directTimeoutMs,
                                       qint64 chunkTimeoutMs)
    : apiClient(apiClient),
      clientFactory(std::move(clientFactory)),
      directTimeout(directTimeoutMs),
      chunkTimeout(chunkTimeoutMs) {}

std::optional<QString> JsonFileDownloader::matchFileUrl(const QString& fileUrl) {
  const auto m = filePattern().match(fileUrl);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1);
}

QCoro::Task<Json> JsonFileDownloader::read(QString fileUrl, QUrl chunkEndpoint, bool chunksOnly) {
  const auto fileName = matchFileUrl(fileUrl);
  if (!fileName) throw FormatException("Unsupported JSON file URL");
  if (chunksOnly) co_return co_await readChunks(*fileName, chunkEndpoint);

  // A bare path matched without its origin, so the public site's origin is put in front.
  const QUrl url(fileUrl.contains(QStringLiteral("://")) ? fileUrl : cloudSettings().publicSiteOrigin() + fileUrl);
  std::unique_ptr<HttpClient> plain = clientFactory();
  // C++ does not allow co_await inside a catch handler, so the handlers only set this flag and the
  // chunked read starts after them.
  bool fallBack = false;
  try {
    // Head and every gap in the body are bounded by the direct time-out.
    auto trigger = std::make_shared<AbortTrigger>();
    HttpRequest r;
    r.url = url;
    r.abortTrigger = trigger;
    r.headTimeoutMs = directTimeout;
    StreamedResponse answer = co_await plain->send(std::move(r));
    if (answer.statusCode == 200) {
      const qint64 maxBytes = cloudSettings().jsonFileMaxBytes;
      bool lengthOk = false;
      const qint64 announced = answer.header("content-length").trimmed().toLongLong(&lengthOk);
      // Refuses an oversized file before its body is read. A missing or unreadable length leaves
      // the limit to the size test after reading.
      if (lengthOk && announced > maxBytes) {
        answer.body->cancel();
        trigger->fire();
        tooLarge();
      }
      QByteArray body;
      try {
        body = co_await answer.body->readAll(directTimeout);
      } catch (...) {
        trigger->fire();
        // The outer handlers sort this out: a time-out or client error falls back to chunks,
        // anything else reaches the caller.
        throw;
      }
      trigger->fire();
      plain->close();
      if (body.size() > maxBytes) tooLarge();
      co_return decodeJsonFile(body);
    }
    answer.body->cancel();
    trigger->fire();
    static const int fallbackStatuses[] = {408, 429, 500, 502, 503, 504, 599};
    if (std::find(std::begin(fallbackStatuses), std::end(fallbackStatuses), answer.statusCode) ==
        std::end(fallbackStatuses)) {
      // Other statuses, such as 404, end the read: this exception passes through the last handler,
      // which closes the client and rethrows.
      throw JsonFileDownloadException();
    }
    fallBack = true;
  } catch (const TimeoutException&) {
    fallBack = true;
  } catch (const ClientException&) {
    fallBack = true;
  } catch (...) {
    plain->close();
    throw;
  }
  plain->close();
  if (fallBack) co_return co_await readChunks(*fileName, chunkEndpoint);
  throw JsonFileDownloadException();
}

QCoro::Task<Json> JsonFileDownloader::readChunks(QString fileName, QUrl chunkEndpoint) {
  qint64 offset = 0;
  std::optional<std::string> version;
  std::optional<qint64> totalSize;
  std::optional<std::string> encoding;
  QByteArray buffer;
  while (true) {
    QUrl url = chunkEndpoint;
    // Each turn starts from the endpoint's own query, so offsets of earlier pieces do not pile up.
    QUrlQuery query(url.query(QUrl::FullyEncoded));
    query.addQueryItem(QStringLiteral("fileName"), QString::fromUtf8(QUrl::toPercentEncoding(fileName)));
    query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
    if (version) {
      // Encoded beforehand because QUrlQuery leaves "+" as it is, which many servers read as a
      // space: "a+b" goes out as "a%2Bb".
      query.addQueryItem(QStringLiteral("version"),
                         QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(*version))));
    }
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    HttpResponse answer = co_await apiClient->get(url, {}, chunkTimeout);
    if (answer.statusCode != 200) throw JsonFileDownloadException();

    Json chunk;
    try {
      chunk = decodeJsonFile(answer.body);
    } catch (const FormatException&) {
      badChunk();
    }
    if (!chunk.is_object()) badChunk();
    // Returns null for a missing key. The pointers lead into `chunk` and are good for this turn
    // only.
    const auto field = [&chunk](const char* key) -> const Json* {
      const auto it = chunk.find(key);
      return it == chunk.end() ? nullptr : &*it;
    };
    const Json* off = field("offset");
    const Json* total = field("totalSize");
    const Json* ver = field("version");
    const Json* data = field("data");
    // The piece must start where the gathered bytes end; a repeated or skipped one would corrupt
    // the file.
    if (!off || !isWholeNumber(*off) || off->get<qint64>() != offset) badChunk();
    if (!total || !isWholeNumber(*total) || total->get<qint64>() < 0) badChunk();
    if (!ver || !ver->is_string() || ver->get<std::string>().empty()) badChunk();
    if (!data || !data->is_string()) badChunk();
    const QString dataText = QString::fromStdString(data->get<std::string>());
    // Stops oversized text before decoding. 1,048,576 bytes need 349,526 groups of four, hence
    // 1,398,104 characters; unpadded, these could hold 1,048,578 bytes, so the decoded size is
    // tested as well.
    if (dataText.size() > maxChunkDataChars) badChunk();
    // Size and version are fixed by the first piece, so parts of two different files cannot be
    // joined.
    if (totalSize && *totalSize != total->get<qint64>()) badChunk();
    if (version && *version != ver->get<std::string>()) badChunk();
    // The whole file is announced with the first chunk: refuse it before gathering it.
    if (total->get<qint64>() > cloudSettings().jsonFileMaxBytes) tooLarge();

    const Json* enc = field("encoding");
    std::string chunkEncoding = "identity";
    if (enc && !enc->is_null()) {
      if (!enc->is_string()) throw FormatException("Invalid JSON file encoding");
      chunkEncoding = enc->get<std::string>();
    }
    if ((chunkEncoding != "identity" && chunkEncoding != "gzip") || (encoding && *encoding != chunkEncoding)) {
      throw FormatException("Invalid JSON file encoding");
    }

    // toLatin1() turns characters outside Latin-1 into "?", which the decoder refuses.
    const QByteArray bytes = decodeStrictBase64(dataText.toLatin1());
    const qint64 size = total->get<qint64>();
    const qint64 newOffset = offset + bytes.size();
    const Json* next = field("nextOffset");
    // For 2,500,000 bytes in full pieces, the offsets run 1,048,576, then 2,097,152, then
    // 2,500,000. The first two must be named in `nextOffset`; at the last it must be missing or
    // null.
    const bool last = newOffset >= size;
    bool nextOk = false;
    if (last) {
      nextOk = !next || next->is_null();
    } else {
      nextOk = next && isWholeNumber(*next) && next->get<qint64>() == newOffset;
    }
    // An empty piece is allowed only for an empty file; otherwise the offset would stand still and
    // the loop would not end.
    if (bytes.size() > maxChunkBytes || newOffset > size || (bytes.isEmpty() && size != 0) || !nextOk) {
      throw FormatException("Invalid JSON file offset");
    }

    version = ver->get<std::string>();
    totalSize = size;
    encoding = chunkEncoding;
    buffer += bytes;
    offset = newOffset;
    if (!next || next->is_null()) {
      // The pieces are slices of one gzip stream, so they are unzipped only once joined.
      // `totalSize` counts the packed bytes; the unpacked ones have their own limit.
      if (*encoding == "gzip") buffer = gunzip(buffer, cloudSettings().jsonFileMaxUnzippedBytes);
      co_return decodeJsonFile(buffer);
    }
  }
}

}  // namespace zelmora::cloud
