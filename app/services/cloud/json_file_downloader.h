#pragma once
// Reads a large JSON file the cloud prepared (statistics and check exports):
// directly from its file URL, else in validated pieces of at most 1 MiB
// through the cloud's chunk endpoint; then joins, unzips and decodes it.

#include "services/cloud/http_types.h"
#include "utils/json.h"

#include <functional>
#include <stdexcept>

namespace zelmora::cloud {

// An answer whose status allows neither success nor the chunked fallback.
class JsonFileDownloadException : public std::runtime_error {
 public:
  JsonFileDownloadException() : std::runtime_error("JsonFileDownloadException") {}
};

// Malformed input: a URL, a chunk, Base64, UTF-8, gzip or JSON; or a file
// larger than the settings allow.
class FormatException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsonFileDownloader final {
 public:
  using ClientFactory = std::function<std::unique_ptr<HttpClient>()>;
  static constexpr qint64 maxChunkBytes = 1048576;
  static constexpr qint64 maxChunkDataChars = 1398104;

  JsonFileDownloader(HttpClient* apiClient, ClientFactory clientFactory, qint64 directTimeoutMs = 6000,
                     qint64 chunkTimeoutMs = 20000);

  QCoro::Task<Json> read(QString fileUrl, QUrl chunkEndpoint, bool chunksOnly = false);

  // The captured file name of a supported file URL, or nullopt.
  static std::optional<QString> matchFileUrl(const QString& fileUrl);

  HttpClient* const apiClient;
  const ClientFactory clientFactory;
  const qint64 directTimeout;
  const qint64 chunkTimeout;

 private:
  QCoro::Task<Json> readChunks(QString fileName, QUrl chunkEndpoint);
};

// Decoders of the downloader, strict: they throw FormatException.
QByteArray decodeStrictBase64(const QByteArray& text);
void checkStrictUtf8(const QByteArray& bytes);
// Fails with "JSON file too large" once the output would pass `maxBytes`.
QByteArray gunzip(const QByteArray& bytes, qint64 maxBytes);
Json decodeJsonFile(const QByteArray& bytes);  // strict UTF-8, then JSON

}  // namespace zelmora::cloud
