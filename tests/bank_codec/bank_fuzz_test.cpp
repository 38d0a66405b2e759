// Seeded random and cut-off input into every reader of terminal bytes: each
// ends, never crashes, and fails only with the errors it names.

#include "records/check.h"
#include "records/fiscal_group.h"
#include "fuzz/fuzz_support.h"
#include "services/cloud/http_answer_reader.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/inpas_stream_reader.h"
#include "services/bank/sber_frame_reader.h"
#include "support/ttk_errors.h"
#include "support/run_task.h"
#include "utils/debug_log.h"

#include "bank_terminals/inpas_terminal_stand_in.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <random>

namespace zelmora::bank {
namespace {

// The size is drawn from 0 to maxSize inclusive, so an empty array is a possible result. The
// buffer starts uninitialised, and the loop must overwrite every byte of it.
QByteArray randomBytes(std::mt19937& rng, int maxSize) {
  std::uniform_int_distribution<int> size(0, maxSize);
  std::uniform_int_distribution<int> byte(0, 255);
  QByteArray out(size(rng), Qt::Uninitialized);
  for (char& c : out) c = char(byte(rng));
  return out;
}

// The length prefix is two bytes, high byte first, and counts the body without itself: a body of
// 300 bytes gets 01 2C. Only the low 16 bits of the size are written, so a body must stay below
// 65536 bytes.
QByteArray withTtkLength(QByteArray body) {
  const qsizetype n = body.size();
  return QByteArray(1, char((n >> 8) & 0xFF)) + QByteArray(1, char(n & 0xFF)) + body;
}

using zelmora::testing::isNamedTtkError;

// The last seed is built by hand instead of by the service. Its 400-byte value is too long for a
// one-byte length, and it also makes the high byte of the frame's prefix non-zero. No seed may be
// empty, because the mutation loop draws an index up to size minus one.
QList<QByteArray> ttkSeeds() {
  BankTerminalService service;
  sales::Check check;
  check.checkHumanName = QStringLiteral("A-2024-000123");
  sales::FiscalGroup group;
  group.bankPaymentRRN = QStringLiteral("123456789012");
  QByteArray big = BankTerminalService::encodeBinaryTLV(QStringLiteral("9F1A"), QByteArray(400, 'q'));
  return {service.createTLVMessageForTerminal(QStringLiteral("PUR"), check, group, 15050, 10),
          service.createSberStatusRequestMessage(QStringLiteral("A-2024-000"), 10),
          service.createSberCancellationMessage(15050, QStringLiteral("A"), 11, QStringLiteral("R"), QStringLiteral("T")),
          service.terminalCheckTotalsTlv(), withTtkLength(QByteArray("\x97\xF2", 2) + big)};
}

// Only TtkFormatError is caught, so an exception of another type leaves the loop and fails the
// test.
TEST(BankFuzz, DecodeTlvStrictFailsOnlyWithItsSixErrors) {
  BankTerminalService service;
  // The fixed seed repeats the same inputs from run to run with the same standard library, so a
  // failing input can be reproduced.
  std::mt19937 rng(20241215);
  QList<QByteArray> inputs;
  for (int i = 0, count = fuzz::rounds(3000); i < count; ++i) {
    // Odd rounds carry a correct prefix and the 97 F2 marker, so the random part is read as TLV
    // data. Even rounds replace the body with up to 40 raw bytes, which mostly test the framing
    // checks.
    QByteArray body = QByteArray("\x97\xF2", 2) + randomBytes(rng, 200);
    inputs.push_back(i % 2 ? withTtkLength(body) : randomBytes(rng, 40));
  }
  for (const QByteArray& seed : ttkSeeds()) {
    // The cuts run from the empty array up to and including the uncut seed.
    for (qsizetype cut = 0; cut <= seed.size(); ++cut) inputs.push_back(seed.left(cut));
    for (int i = 0; i < 500; ++i) {
      // One byte at a random place is overwritten, possibly in the length prefix and possibly with
      // the value it already had.
      QByteArray mutated = seed;
      mutated[std::uniform_int_distribution<qsizetype>(0, seed.size() - 1)(rng)] =
          char(std::uniform_int_distribution<int>(0, 255)(rng));
      inputs.push_back(mutated);
    }
  }
  int decoded = 0;
  for (const QByteArray& input : inputs) {
    try {
      const TlvRecords records = service.decodeTLVStrict(input);
      qsizetype total = 0;
      for (const TlvRecord& r : records) {
        EXPECT_EQ(r.length, r.raw.size());
        total += r.raw.size();
      }
      // The 4 stands for two prefix bytes and two marker bytes, so 10 bytes of input allow at most
      // 6 bytes of values. The sizes are signed: an input shorter than 4 bytes that decoded would
      // give a negative limit and fail here.
      EXPECT_LE(total, input.size() - 4);
      ++decoded;
    } catch (const TtkFormatError& e) {
      EXPECT_TRUE(isNamedTtkError(e.message())) << e.message().toStdString();
    }
  }
  // Without this count the test would also pass if the decoder rejected everything.
  EXPECT_GT(decoded, 100);  // the mutations also reach the decoding of real fields
}

TEST(BankFuzz, TheFrameReaderEndsOnEveryStream) {
  std::mt19937 rng(7);
  const QList<QByteArray> seeds = ttkSeeds();
  for (int i = 0, count = fuzz::rounds(2000); i < count; ++i) {
    QByteArray stream;
    const int frames = std::uniform_int_distribution<int>(0, 4)(rng);
    // Zero frames leave the stream empty, so the reader may meet the end without any data before
    // it.
    for (int f = 0; f < frames; ++f) stream += seeds.at(std::uniform_int_distribution<int>(0, int(seeds.size()) - 1)(rng));
    // When the round number divides by 15, both changes apply and the noise directly follows a cut
    // frame.
    if (i % 3 == 0) stream = stream.left(std::uniform_int_distribution<qsizetype>(0, stream.size())(rng));
    if (i % 5 == 0) stream += randomBytes(rng, 30);
    SberFrameReader reader;
    qsizetype at = 0;
    while (at < stream.size()) {
      // The last chunk may ask for more than is left. mid() then returns what remains, and the
      // loop stops because the position has passed the end.
      const qsizetype n = std::uniform_int_distribution<qsizetype>(1, 64)(rng);
      reader.feed(stream.mid(at, n));
      at += n;
    }
    // The end is announced before the first read, so the reads work on buffered bytes and finish
    // with one of the closed-connection errors unless a bad length comes first.
    reader.endStream();
    QByteArray got;
    bool ended = false;
    // The guard turns a reader that returns frames forever into a failed check instead of a
    // hanging test.
    for (int guard = 0; guard < 50 && !ended; ++guard) {
      try {
        got += *testing::runTask(reader.readFrame(), std::chrono::seconds(2));
      } catch (const TtkFormatError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Invalid TTK2 message length: "))) << e.message().toStdString();
        ended = true;
      } catch (const TerminalSocketError& e) {
        EXPECT_TRUE(e.message() == QStringLiteral("Sber terminal connection was closed") ||
                    e.message() == QStringLiteral("Sber terminal connection was closed before complete TTK2 frame"))
            << e.message().toStdString();
        ended = true;
      }
    }
    EXPECT_TRUE(ended);
    // This holds only because readFrame returns a frame together with its length prefix.
    EXPECT_TRUE(stream.startsWith(got));  // frames come out in order, whole, nothing invented
  }
}

TEST(BankFuzz, TheInPasStreamReaderAndParserTakeAnything) {
  std::mt19937 rng(35);
  BankTerminalService service;
  // Field 90 mixes rows of three, two, no and four parts, so the print-data parsing also meets
  // irregular rows.
  const QByteArray reply = standin::InPasTerminalStandIn::frame(
      {{25, "1"}, {39, "1"}, {14, "123456789012"}, {90, "0^A^1~1^B~~2^C^D^E"}, {19, "x"}});
  int frames = 0;
  for (int i = 0, count = fuzz::rounds(5000); i < count; ++i) {
    QByteArray stream;
    // The four shapes are plain noise, noise behind a start byte, a cut reply, and a control byte
    // with two replies in which one byte is overwritten.
    switch (i % 4) {
      case 0: stream = randomBytes(rng, 120); break;
      case 1: stream = QByteArray(1, '\x02') + randomBytes(rng, 60); break;
      case 2: stream = reply.left(std::uniform_int_distribution<qsizetype>(0, reply.size())(rng)); break;
      default: {
        stream = QByteArray(1, '\x06') + reply + reply;
        stream[std::uniform_int_distribution<qsizetype>(0, stream.size() - 1)(rng)] =
            char(std::uniform_int_distribution<int>(0, 255)(rng));
      }
    }
    InPasStreamReader reader;
    qsizetype at = 0;
    qsizetype delivered = 0;
    while (at < stream.size()) {
      const qsizetype n = std::uniform_int_distribution<qsizetype>(1, 16)(rng);
      for (const InPasStreamEvent& e : reader.feed(stream.mid(at, n))) {
        // A control event counts as one byte and other events count the bytes they hold. The sum
        // may stay below the input, because stray bytes are dropped without an event.
        delivered += e.kind == InPasStreamEvent::Kind::control ? 1 : e.bytes.size();
        if (e.kind == InPasStreamEvent::Kind::frame) {
          ++frames;
          // The checksum is verified again outside the reader, so a frame event must carry a CRC
          // the service accepts.
          EXPECT_TRUE(service.checkCrc16msb(e.bytes));
          (void)service.parseInPasTerminalResponse(e.bytes);
        }
      }
      at += n;
    }
    EXPECT_LE(delivered + reader.pending(), stream.size());
    // The parser alone, on whatever bytes come.
    (void)service.parseInPasTerminalResponse(stream);
  }
  // With 5000 rounds, 1250 send two replies with one byte overwritten. That byte usually spoils
  // one of them, which leaves about one good frame per round.
  EXPECT_GT(frames, 1000);
}

// Arrays and objects are possible only down to depth 3. At depth 4 the draw is limited to plain
// values, which ends the recursion.
Json randomJson(std::mt19937& rng, int depth) {
  const int kind = std::uniform_int_distribution<int>(0, depth > 3 ? 4 : 6)(rng);
  switch (kind) {
    case 0: return nullptr;
    case 1: return std::uniform_int_distribution<int>(-5, 5)(rng);
    case 2: return std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    // "05" is a near miss of the approving code "0", so a reader comparing only the first
    // character would be caught.
    case 3: return std::uniform_int_distribution<int>(0, 2)(rng) == 0 ? "0" : "05";
    case 4: return 0.5;
    case 5: {
      Json a = Json::array();
      for (int i = std::uniform_int_distribution<int>(0, 3)(rng); i > 0; --i) a.push_back(randomJson(rng, depth + 1));
      return a;
    }
    default: {
      static const char* keys[] = {"response", "responseCode", "referenceNumber", "authorizationCode", "receiptData", "x"};
      Json o = Json::object();
      for (int i = std::uniform_int_distribution<int>(0, 4)(rng); i > 0; --i) {
        // A key drawn twice overwrites its earlier value, so the object can have fewer members
        // than the loop has turns.
        o[keys[std::uniform_int_distribution<int>(0, 5)(rng)]] = randomJson(rng, depth + 1);
      }
      return o;
    }
  }
}

TEST(BankFuzz, PbfRepliesOfAnyShape) {
  std::mt19937 rng(300);
  int approved = 0;
  for (int i = 0, count = fuzz::rounds(5000); i < count; ++i) {
    Json body = randomJson(rng, 0);
    // Every third round places the random value under "response", so the reader gets past the
    // outer object often enough.
    if (i % 3 == 0) body = Json{{"response", randomJson(rng, 1)}};
    const PbfReading r = BankTerminalService::readPbfReply(body);
    if (r.kind == PbfReading::Kind::approved) {
      ++approved;
      EXPECT_EQ(r.responseCode, QStringLiteral("0"));
    }
    if (r.kind == PbfReading::Kind::declined) {
      EXPECT_TRUE(r.responseCode && !r.responseCode->isEmpty());
    }
  }
  EXPECT_GT(approved, 0);
  // HTTP answers cut anywhere or made of noise: no whole answer, or one that reads.
  const QByteArray whole[] = {
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 24\r\n\r\n{\"response\":{\"a\":\"b\"}}\n\n",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"a\":\r\n3\r\n\"b\"\r\n1\r\n}\r\n0\r\n\r\n",
      "HTTP/1.0 500 Internal\r\n\r\nbusy"};
  // The reader fed the bytes at once; true with the status and body of a whole answer.
  const auto readHttpAnswer = [](const QByteArray& bytes, bool closed, int* code, QByteArray* out) {
    // The bytes go in before the close is reported, since an answer without a length ends only
    // when the peer closes.
    cloud::HttpAnswerReader reader;
    reader.feed(bytes);
    if (closed) reader.peerClosed();
    *code = reader.statusCode();
    *out = reader.takeBody();
    return reader.done();
  };
  // The first answer's length of 24 covers 22 bytes of JSON and two newlines, so a cut inside the
  // newlines is still incomplete.
  for (const QByteArray& answer : whole) {
    for (qsizetype cut = 0; cut <= answer.size(); ++cut) {
      int code = 0;
      QByteArray out;
      // The 500 answer has no length, so a cut such as "bus" followed by the close can count as
      // whole.
      if (readHttpAnswer(answer.left(cut), cut < answer.size(), &code, &out)) {
        EXPECT_TRUE(code == 200 || code == 500);
        (void)tryParseJson(std::string_view(out.constData(), size_t(out.size())));
      }
    }
  }
  int code = 0;
  QByteArray out;
  // The chunks of 5, 3 and 1 bytes join into a 9-byte body, and the zero chunk finishes it with no
  // close reported.
  ASSERT_TRUE(readHttpAnswer(whole[1], false, &code, &out));
  EXPECT_EQ(out, QByteArray("{\"a\":\"b\"}"));
  // Results are ignored here; the reader only has to return. Rounds with a valid status line are
  // the odd ones, so they never report a close.
  for (int i = 0, count = fuzz::rounds(3000); i < count; ++i) {
    QByteArray noise = (i % 2 ? QByteArray("HTTP/1.1 200 OK\r\n") : QByteArray()) + randomBytes(rng, 80);
    (void)readHttpAnswer(noise, i % 4 == 0, &code, &out);
  }
}

}  // namespace
}  // namespace zelmora::bank
