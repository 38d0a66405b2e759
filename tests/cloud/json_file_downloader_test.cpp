/*
 * Checks the downloader that reads a statistics file as JSON, either straight from its URL or in
 * Base64 chunks from an endpoint of the cloud. A read tries the URL first unless its last argument
 * asks for chunks only; a 404 there ends it, while a 503 or a timeout moves it on to the chunks.
 * Chunks are asked for by offset, must agree with each other on version, total size and encoding,
 * and are joined, unzipped if need be and parsed. Whatever goes wrong has to surface as
 * FormatException or JsonFileDownloadException, and the last test holds the downloader to that
 * with random damage.
 */
#include "cloud_fixture.h"

#include "services/cloud/json_file_downloader.h"
#include "services/cloud/plain_http_client.h"

#include <random>

using namespace zelmora;
using namespace zelmora::cloud;
using namespace zelmora::cloud::testing;

namespace {

// Supplies a session, the cloud client and helpers that build chunk answers. The prefix "p" stored
// here is what puts targetCloudPrefix=p at the front of the chunk requests.
class DownloaderTest : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    session->setText("terminalToken", "t");
    session->setText("cloudPrefix", "p");
    api = makeClient();
  }
  // Takes the cloud client by plain pointer, so it must not outlive the fixture. The factory
  // supplies a separate plain client for the direct fetch, which keeps the session's headers out
  // of it. directMs limits that fetch in real milliseconds.
  JsonFileDownloader downloader(qint64 directMs = 6000) {
    return JsonFileDownloader(api.get(), [] { return std::make_unique<PlainHttpClient>(); }, directMs, 20000);
  }
  // Already has a query of its own, which the downloader must keep when it adds the file name and
  // offset.
  QUrl chunkEndpoint() const { return QUrl(cloud.url("/reportFileChunk?source=journal")); }
  // Offsets and the total count raw bytes, not Base64 characters: "[1" at offset 0 is 2 bytes, so
  // the next offset is 2. nextOffset is always written, as null for the last chunk, while encoding
  // is left out unless given, and leaving it out means the bytes are not zipped.
  static QByteArray chunk(qint64 offset, qint64 total, const char* version, const QByteArray& bytes,
                          std::optional<qint64> next, const char* encoding = nullptr) {
    Json j{{"offset", offset}, {"totalSize", total}, {"version", version}, {"data", bytes.toBase64().toStdString()}};
    if (encoding) j["encoding"] = encoding;
    j["nextOffset"] = next ? Json(*next) : Json(nullptr);
    return jsonBytes(j);
  }
  // Fails the test unless `read` fails with exactly this format error.
  void expectFormatError(const QString& fileUrl, const char* message, bool chunksOnly = true) {
    // Any other type of exception passes the catch below and fails the test through the framework,
    // so the type is checked along with the text.
    auto d = downloader();
    try {
      runTask(d.read(fileUrl, chunkEndpoint(), chunksOnly));
      ADD_FAILURE() << "no error for " << message;
    } catch (const FormatException& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }

  // Starts from the settings in force, so that only the two caps change. Call it before the read
  // it is meant for.
  void setCaps(qint64 maxBytes, qint64 maxUnzippedBytes) {
    CloudSettings s = cloudSettings();
    s.jsonFileMaxBytes = maxBytes;
    s.jsonFileMaxUnzippedBytes = maxUnzippedBytes;
    setCloudSettings(s);
  }

  // Used by each downloader made here through a plain pointer, so it has to stay in place while
  // one of them is reading.
  std::unique_ptr<InterceptorHttpClient> api;
  // A path without a host, usable as it is for a relative URL or through cloud.url() for a full
  // one. Its folder and the "checks_" start are both needed to be accepted.
  const QString file = QStringLiteral("/temporary-files/statistics/checks_2024-03_ab12.json");
};

// Each URL breaks one rule: another host, a name not starting with "checks_", a name too long, a
// fragment, another folder. Chunks-only is off, so both ways of reading were open, and still no
// request went out.
TEST_F(DownloaderTest, RejectsUnsupportedFileUrlsBeforeAnyRequest) {
  const QString longName(101, u'a');
  const QString urls[] = {
      "https://elsewhere.example/temporary-files/statistics/checks_x.json",
      cloud.url("/temporary-files/statistics/orders_x.json"),
      cloud.url("/temporary-files/statistics/checks_" + longName + ".json"),
      cloud.url("/temporary-files/statistics/checks_x.json#frag"),
      cloud.url("/temporary-files/other/checks_x.json"),
  };
  for (const QString& url : urls) {
    SCOPED_TRACE(url.toStdString());
    expectFormatError(url, "Unsupported JSON file URL", false);
  }
  EXPECT_TRUE(cloud.http().requests().isEmpty());
  // The other side of the length limit: 100 characters pass where 101 failed. The "table_" part
  // does not count towards it, and a query after the name is allowed.
  EXPECT_TRUE(JsonFileDownloader::matchFileUrl(cloud.url("/temporary-files/statistics/checks_table_" +
                                                         QString(100, u'z') + ".json?sig=1")));
}

TEST_F(DownloaderTest, RelativeUrlIsFetchedDirectlyFromThePublicSite) {
  cloud.putStatisticsFile("checks_2024-03_ab12.json", "{\"checks\":[1,2]}");
  auto d = downloader();
  auto value = runTask(d.read(file + "?sig=abc", chunkEndpoint()));
  ASSERT_TRUE(value);
  EXPECT_EQ(jsonText(*value), "{\"checks\":[1,2]}");
  const auto direct = cloud.http().requestsTo(file);
  ASSERT_EQ(direct.size(), 1);
  EXPECT_EQ(direct[0].query.queryItemValue("sig"), "abc");
  // The direct request goes out without the session's token, while the query of the file's own URL
  // is kept.
  EXPECT_FALSE(direct[0].hasHeader("Authorization"));
  EXPECT_TRUE(cloud.http().requestsTo("/reportFileChunk").isEmpty());
}

TEST_F(DownloaderTest, DirectStatusDecidesBetweenFailureAndChunks) {
  // The last argument is the chunk size: the 3 bytes of [1] are served as 2 bytes at offset 0 and
  // 1 byte at offset 2, hence the two requests expected below.
  cloud.putStatisticsFile("checks_2024-03_ab12.json", "[1]", false, 2);
  // A queued answer is served once ahead of the stored file. A 404 says the file is not there, so
  // asking for it in chunks would be pointless, and none are requested.
  cloud.http().queue("GET", file, HttpAnswer::json("{}", 404));
  auto d = downloader();
  EXPECT_THROW(runTask(d.read(cloud.url(file), chunkEndpoint())), JsonFileDownloadException);
  EXPECT_TRUE(cloud.http().requestsTo("/reportFileChunk").isEmpty());

  cloud.http().queue("GET", file, HttpAnswer::json("{}", 503));
  auto value = runTask(d.read(cloud.url(file), chunkEndpoint()));
  ASSERT_TRUE(value);
  EXPECT_EQ(jsonText(*value), "[1]");
  const auto chunks = cloud.http().requestsTo("/reportFileChunk");
  ASSERT_EQ(chunks.size(), 2);
  EXPECT_EQ(chunks[0].url.query(), "targetCloudPrefix=p&source=journal&fileName=checks_2024-03_ab12.json&offset=0");
  EXPECT_EQ(chunks[1].query.queryItemValue("offset"), "2");
  // The first request names no version; later ones repeat the version the first answer gave, which
  // ties all the chunks to one state of the file.
  EXPECT_EQ(chunks[1].query.queryItemValue("version"), "v1");
}

TEST_F(DownloaderTest, DirectTimeoutSwitchesToChunks) {
  cloud.putStatisticsFile("checks_2024-03_ab12.json", "{\"a\":1}");
  HttpAnswer never;
  never.neverAnswer = true;
  cloud.http().queue("GET", file, never);
  // Short because this wait passes in real time: the direct request is never answered and has to
  // run out.
  auto d = downloader(150);
  auto value = runTask(d.read(cloud.url(file), chunkEndpoint()));
  ASSERT_TRUE(value);
  EXPECT_EQ(jsonText(*value), "{\"a\":1}");
  EXPECT_EQ(cloud.http().requestsTo("/reportFileChunk").size(), 1);
}

// The zipped stream is cut at any byte, so a single chunk cannot be unzipped by itself; the pieces
// have to be joined in order first. The count of 3000 shows that none was lost.
TEST_F(DownloaderTest, GzipFileInManyChunks) {
  QByteArray big = "[";
  for (int i = 0; i < 3000; ++i) big += (i ? "," : "") + QByteArray::number(i);
  big += "]";
  cloud.putStatisticsFile("checks_2024-03_ab12.json", big, true, 1000);
  auto d = downloader();
  auto value = runTask(d.read(cloud.url(file), chunkEndpoint(), true));
  ASSERT_TRUE(value);
  ASSERT_TRUE(value->is_array());
  EXPECT_EQ(value->size(), 3000u);
  EXPECT_GT(cloud.http().requestsTo("/reportFileChunk").size(), 1);
}

TEST_F(DownloaderTest, EveryBadChunkFailsWithItsError) {
  struct Case {
    const char* name;
    std::vector<QByteArray> answers;
    const char* error;
  };
  // Each row spoils one thing in an otherwise sound answer. "[]" at 0 of 2 is the end, so a next
  // offset of 2 is wrong; "[1" at 0 of 4 has to name 2, not 3; an empty chunk naming 0 again would
  // never get further. "W10" is one character short of a Base64 group, and "W1-_" has the right
  // length but uses the URL alphabet.
  const Case cases[] = {
      {"not an object", {"[1]"}, "Invalid JSON file chunk"},
      {"not JSON", {"{nope"}, "Invalid JSON file chunk"},
      {"offset differs", {chunk(5, 2, "v1", "[]", std::nullopt)}, "Invalid JSON file chunk"},
      {"negative total", {chunk(0, -1, "v1", "", std::nullopt)}, "Invalid JSON file chunk"},
      {"empty version", {chunk(0, 2, "", "[]", std::nullopt)}, "Invalid JSON file chunk"},
      {"version changes", {chunk(0, 4, "v1", "[1", 2), chunk(2, 4, "v2", ",2", std::nullopt)},
       "Invalid JSON file chunk"},
      {"total changes", {chunk(0, 4, "v1", "[1", 2), chunk(2, 5, "v1", ",2", std::nullopt)}, "Invalid JSON file chunk"},
      {"unknown encoding", {chunk(0, 2, "v1", "[]", std::nullopt, "br")}, "Invalid JSON file encoding"},
      {"identity then gzip", {chunk(0, 4, "v1", "[1", 2), chunk(2, 4, "v1", ",2", std::nullopt, "gzip")},
       "Invalid JSON file encoding"},
      {"last chunk names a next offset", {chunk(0, 2, "v1", "[]", 2)}, "Invalid JSON file offset"},
      {"middle chunk skips ahead", {chunk(0, 4, "v1", "[1", 3)}, "Invalid JSON file offset"},
      {"chunk beyond total", {chunk(0, 1, "v1", "[]", std::nullopt)}, "Invalid JSON file offset"},
      {"empty chunk of a non-empty file", {chunk(0, 3, "v1", "", 0)}, "Invalid JSON file offset"},
      {"bad Base64",
       {R"({"offset":0,"totalSize":2,"version":"v1","data":"W10","nextOffset":null})"},
       "Invalid Base64 length"},
      {"Base64 outside the standard alphabet",
       {R"({"offset":0,"totalSize":2,"version":"v1","data":"W1-_","nextOffset":null})"},
       "Invalid Base64 character"},
      {"file not UTF-8", {chunk(0, 3, "v1", "\"\xff\"", std::nullopt)}, "Invalid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bad answer is the last in each row, so the read uses up all that was queued; anything
    // left over would be served to the next row.
    for (const QByteArray& a : c.answers) cloud.http().queue("GET", "/reportFileChunk", HttpAnswer::json(a));
    expectFormatError(cloud.url(file), c.error);
  }
}

TEST_F(DownloaderTest, EmptyFileAndFailingChunkRequests) {
  // Zero bytes decode as no JSON at all.
  cloud.http().queue("GET", "/reportFileChunk", HttpAnswer::json(chunk(0, 0, "v1", "", std::nullopt)));
  auto d = downloader();
  // The chunk itself is sound, a total of 0 with no next offset, so the failure comes from parsing
  // the empty text.
  EXPECT_THROW(runTask(d.read(cloud.url(file), chunkEndpoint(), true)), FormatException);
  // A chunk answer other than 200 (retried by the cloud client into 599).
  cloud.http().queue("GET", "/reportFileChunk", HttpAnswer::json("{}", 409));
  EXPECT_THROW(runTask(d.read(cloud.url(file), chunkEndpoint(), true)), JsonFileDownloadException);
}

TEST_F(DownloaderTest, TooLongDataIsRejected) {
  // One Base64 group of 4 beyond the limit, in a valid letter, so it is the size that gets refused
  // and not the characters.
  const QByteArray data(JsonFileDownloader::maxChunkDataChars + 4, 'A');
  const QByteArray body =
      R"({"offset":0,"totalSize":2000000,"version":"v1","data":")" + data + R"(","nextOffset":1048579})";
  cloud.http().queue("GET", "/reportFileChunk", HttpAnswer::json(body));
  expectFormatError(cloud.url(file), "Invalid JSON file chunk");
}

// Covers the cap on the bytes fetched and the cap on the bytes after unzipping. The request counts
// show how early a read stops.
TEST_F(DownloaderTest, SizeCapsStopBombsAndHugeFiles) {
  EXPECT_EQ(CloudSettings::defaults().jsonFileMaxBytes, qint64(64) << 20);
  EXPECT_EQ(CloudSettings::defaults().jsonFileMaxUnzippedBytes, qint64(256) << 20);
  // Both caps are 1 MiB here. The zipped list is far below the first, so only the second can stop
  // it while it unzips to 4 MiB.
  setCaps(1 << 20, 1 << 20);
  // 4 MiB of blanks around an empty list: a few kilobytes once zipped.
  const QByteArray bomb = "[" + QByteArray(4 << 20, ' ') + "]";
  cloud.putStatisticsFile("checks_2024-03_ab12.json", bomb, true);
  expectFormatError(cloud.url(file), "JSON file too large");
  EXPECT_EQ(cloud.http().requestsTo("/reportFileChunk").size(), 1);

  // A total beyond the cap is refused with its first chunk.
  cloud.http().clearRequests();
  // Claims 1048577 bytes, one over the cap, with the next chunk at 1000. A single request
  // afterwards shows that the claim alone ended the read.
  cloud.http().queue("GET", "/reportFileChunk",
                     HttpAnswer::json(chunk(0, (1 << 20) + 1, "v1", QByteArray(1000, ' '), 1000)));
  expectFormatError(cloud.url(file), "JSON file too large");
  EXPECT_EQ(cloud.http().requestsTo("/reportFileChunk").size(), 1);

  // The direct body counts against the same cap.
  setCaps(64, 1 << 20);
  // 102 bytes against a cap of 64, with the direct way left open.
  cloud.putStatisticsFile("checks_2024-03_ab12.json", "[" + QByteArray(100, ' ') + "]");
  expectFormatError(cloud.url(file), "JSON file too large", false);

  // At the caps a file still reads.
  const QByteArray fits = "[" + QByteArray(1000, ' ') + "]";
  // The text is 1002 bytes and the cap on unzipped bytes is exactly that, so the limit itself is
  // still allowed.
  setCaps(fits.size(), fits.size());
  cloud.putStatisticsFile("checks_2024-03_ab12.json", fits, true, 100);
  auto d = downloader();
  auto value = runTask(d.read(cloud.url(file), chunkEndpoint(), true));
  ASSERT_TRUE(value);
  EXPECT_EQ(jsonText(*value), "[]");
}

// Seeded chunk answers, spoilt at random: a read ends with the file or with one
// of the downloader's errors, never with anything else.
TEST_F(DownloaderTest, FuzzedChunkAnswersEndInTheDownloadersErrors) {
  setCaps(1 << 20, 64 << 10);
  QByteArray content = "[";
  for (int i = 0; i < 200; ++i) content += (i ? "," : "") + QByteArray::number(i * 7);
  content += "]";
  const QByteArray zipped = standin::gzipBytes(content);
  // Wrong types, limits of the integer range, and texts that fit one field but not another. Some
  // are harmless where they land, such as "identity" for the encoding, so a changed field does not
  // always spoil the read.
  const std::vector<Json> extremes = {Json(nullptr), Json(-1), Json(0), Json(std::int64_t(INT64_MAX)),
                                      Json(std::uint64_t(UINT64_MAX)), Json(1e300), Json(2.5), Json("x"),
                                      Json("gzip"), Json("identity"), Json::array(), Json::object(), Json(true),
                                      Json(""), Json("W10="), Json("H4sI"), Json(std::int64_t(INT64_MIN))};
  const char* keys[] = {"offset", "totalSize", "version", "data", "encoding", "nextOffset"};
  // The fixed seed gives the same rounds on each run, so a failure can be repeated. Adding or
  // removing a draw shifts all the rounds after it.
  std::mt19937 random(4242);
  int read = 0;
  for (int round = 0; round < 400; ++round) {
    const bool gzip = random() % 2;
    const QByteArray bytes = gzip ? zipped : content;
    const int size = int(bytes.size());
    // From one byte up to the whole file. A size of 10 with pieces of 4 gives offsets 0, 4 and 8,
    // and the last has 2 bytes and a null next offset.
    const int piece = 1 + int(random() % size);
    std::vector<QByteArray> answers;
    for (int offset = 0; offset < size; offset += piece) {
      QByteArray part = bytes.mid(offset, piece);
      // The damage is done at four levels: a byte of the file here, then the value of a field, a
      // missing field, and a byte of the JSON text. Each gets past the checks of the levels above
      // it.
      if (random() % 6 == 0) part[int(random() % part.size())] = char(random() % 256);
      Json j{{"offset", offset},          {"totalSize", size}, {"version", "v1"}, {"data", part.toBase64().toStdString()},
             {"encoding", gzip ? "gzip" : "identity"}, {"nextOffset", offset + piece < size ? Json(offset + piece) : Json(nullptr)}};
      if (random() % 3 == 0) j[keys[random() % 6]] = extremes[random() % extremes.size()];
      if (random() % 8 == 0) j.erase(keys[random() % 6]);
      QByteArray text = jsonBytes(j);
      if (random() % 8 == 0) text[int(random() % text.size())] = char(random() % 256);
      answers.push_back(text);
    }
    for (const QByteArray& a : answers) cloud.http().queue("GET", "/reportFileChunk", HttpAnswer::json(a));
    auto d = downloader();
    try {
      // Only the downloader's two exception types are caught; any other leaves the loop and fails
      // the test.
      const auto value = runTask(d.read(cloud.url(file), chunkEndpoint(), true));
      if (value) ++read;
    } catch (const FormatException&) {
    } catch (const JsonFileDownloadException&) {
    }
  }
  // Makes sure that some rounds still read a file; if all of them failed early, the loop would say
  // little about the later steps.
  EXPECT_GT(read, 0);

  // The decoders alone, on spoilt gzip streams and Base64 texts.
  for (int round = 0; round < 3000; ++round) {
    QByteArray z = zipped;
    // Writes one to three bytes: the limit is drawn anew before each pass, the first pass always
    // runs, and a fourth never can. A write may also put back the value that was there.
    for (int e = 0; e < 1 + int(random() % 3); ++e) z[int(random() % z.size())] = char(random() % 256);
    if (random() % 4 == 0) z.truncate(int(random() % z.size()));
    try {
      decodeJsonFile(gunzip(z, 4096));
    } catch (const FormatException&) {
    }
    // The extra group keeps the length a multiple of four and the text from being empty. A stream
    // cut down to nothing would otherwise make the next line divide by zero.
    QByteArray b64 = z.toBase64() + "AAAA";
    b64[int(random() % b64.size())] = char(random() % 128);
    try {
      // The result does not matter: the text may decode or be refused, but only with a
      // FormatException.
      decodeStrictBase64(b64);
    } catch (const FormatException&) {
    }
  }
}

}  // namespace
