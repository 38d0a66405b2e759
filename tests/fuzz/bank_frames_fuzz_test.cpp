// The bank terminals' replies as the stand-ins write them, then damaged:
// spliced, cut, with lengths that lie and BER lengths of any size. The TTK2
// decoder fails only with its six errors, the InPas stream reader and parser
// take anything and log no card number, PBF replies and HTTP answers read or
// are no result.

#include "fuzz_support.h"

#include "bank_terminals/inpas_terminal_stand_in.h"
#include "bank_terminals/ttk_wire.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/bank_totals.h"
#include "services/bank/inpas_stream_reader.h"
#include "services/bank/sber_frame_reader.h"
#include "services/cloud/http_answer_reader.h"
#include "support/ttk_errors.h"
#include "support/run_task.h"
#include "utils/debug_log.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QRegularExpression>

namespace zelmora::fuzz {
namespace {

using bank::BankTerminalService;
using bank::TtkFormatError;

using zelmora::testing::isNamedTtkError;

using standin::ttk::Field;

// QByteArray(value) copies up to the first zero byte, so a value that holds one needs a Field
// built by hand. The literal's own bytes go out unchanged: text that must be cp1251, like the
// purchase's tag 89, does not come through here.
Field text(const char* tag, const char* value) { return {standin::ttk::tag(tag), QByteArray(value)}; }

// Replies of the Sber stand-in's shape: a purchase, an interim, a status
// answer without request id, totals with a long slip.
std::vector<QByteArray> sberReplies() {
  const QByteArray id = standin::ttk::idBytes(0x01020304);
  return {
      standin::ttk::replyFrame({text("81", "PUR"), text("82", "zelmoraPOS"), text("83", "A-2024-000"), {standin::ttk::tag("5F0A"), id},
                                text("A1", "Y"), text("9B", "00"), text("98", "612345678901"), text("8C", "C12345"),
                                {standin::ttk::tag("89"), standin::ttk::cp1251(QStringLiteral("ЧЕК\nСумма: 150,50"))}}),
      standin::ttk::replyFrame({text("81", "INF"), text("82", "zelmoraPOS"), text("83", "A"), {standin::ttk::tag("5F0A"), id},
                                text("1F70", "1"), text("1F71", "Вставьте карту"), text("9D", "00912345")}),
      standin::ttk::replyFrame({text("81", "SRV"), text("82", "zelmoraPOS"), text("83", "A-2024-000"), text("A5", "0000"),
                                text("A1", "Y"), text("9B", "00"), text("98", "612345678901"), text("8C", "C1")}),
      standin::ttk::replyFrame({text("81", "TOT"), {standin::ttk::tag("89"), QByteArray(700, 'z')}, text("A5", "4134")}),
  };
}

// One BER field of any tag form and length form: the length may tell the truth or not.
QByteArray berField(Random& random) {
  QByteArray tag;
  if (random.oneIn(2)) {
    // With the low five bits cleared the tag is one byte long, as all five set would announce more
    // tag bytes: 0xDF becomes 0xC0.
    tag += char(random.byte() & ~0x1F);
  } else {
    // All five low bits set opens a longer tag: 0x41 becomes 0x5F. Up to three bytes with the top
    // bit set follow, and a byte with it clear closes the tag.
    tag += char(random.byte() | 0x1F);
    for (int i = random.below(4); i-- > 0;) tag += char(random.byte() | 0x80);
    if (!random.oneIn(8)) tag += char(random.byte() & 0x7F);  // else the tag never ends
  }
  const QByteArray value = random.bytes(random.oneIn(10) ? 300 : 20);
  qint64 length = value.size();
  // One field in four gets a length unrelated to its value. The product stays below 2^48, so it
  // fits qint64 but can be far beyond 32 bits.
  if (random.oneIn(4)) length = qint64(random.below(std::size_t(1) << 32)) * (random.oneIn(2) ? 1 : 65536);
  QByteArray lengthBytes;
  // The short form holds only lengths below 0x80. Half of those still take the long form, so a
  // decoder also meets lengths written in more bytes than they need.
  if (length < 0x80 && random.oneIn(2)) {
    lengthBytes += char(length);
  } else {
    int k = 1 + random.below(8);
    // A count of 0 gives the byte 0x80, BER's indefinite length, and 127 gives 0xFF, which BER
    // reserves.
    if (random.oneIn(10)) k = random.oneIn(2) ? 0 : 127;
    lengthBytes += char(0x80 | k);
    // Big-endian, and a small k cuts the high bytes off: 300 is 00 01 2C with k = 3 but only 2C,
    // that is 44, with k = 1. Shifting a 64-bit value by 64 or more is undefined, so places from
    // the ninth up are written as zero.
    for (int i = k - 1; i >= 0; --i) lengthBytes += char(i < 8 ? (quint64(length) >> (8 * i)) & 0xFF : 0);
  }
  return tag + lengthBytes + value;
}

// The two length bytes count the two fixed bytes and the body but not themselves: a body of 10
// bytes is announced as 00 0C.
QByteArray withHeader(const QByteArray& body, Random& random) {
  QByteArray frame = QByteArray("\x97\xF2", 2) + body;
  qsizetype announced = frame.size();
  // The offset runs from -2 to 2 and may be 0. An empty body announces 2, so the result does not
  // fall below zero.
  if (random.oneIn(6)) announced += random.below(qsizetype(5)) - 2;
  return QByteArray(1, char((announced >> 8) & 0xFF)) + QByteArray(1, char(announced & 0xFF)) + frame;
}

// Rounds go in threes: a body of random BER fields, a damaged reply with its length repaired, and
// a damaged reply left as it is. An exception of another type than TtkFormatError is not caught
// here and fails the test.
TEST(BankFramesFuzz, Ttk2RepliesDecodeOrFailWithTheDecodersErrors) {
  BankTerminalService service;
  Random random(seed(20261222));
  const std::vector<QByteArray> seeds = sberReplies();
  // Undamaged replies must decode first, otherwise refusals of the damaged ones would prove
  // nothing.
  for (const QByteArray& s : seeds) ASSERT_NO_THROW(service.decodeTLVStrict(s));
  const int count = rounds(3000);
  int decoded = 0;
  for (int round = 0; round < count; ++round) {
    QByteArray frame;
    if (round % 3 == 0) {
      QByteArray body;
      for (int i = random.below(6); i-- > 0;) body += berField(random);
      frame = withHeader(body, random);
    } else {
      frame = mutateBytes(random, random.pick(seeds), seeds);
      if (round % 3 == 1 && frame.size() >= 4) {  // the length made true again: the damage reaches the fields
        const qsizetype announced = frame.size() - 2;
        frame[0] = char((announced >> 8) & 0xFF);
        frame[1] = char(announced & 0xFF);
      }
    }
    try {
      const bank::TlvRecords records = service.decodeTLVStrict(frame);
      qsizetype total = 0;
      for (const bank::TlvRecord& r : records) {
        EXPECT_EQ(r.length, r.raw.size());
        total += r.raw.size();
      }
      // Four bytes of the frame are header, so the values together must fit in the rest; reading
      // past the end or counting bytes twice breaks this. It also means that a frame shorter than
      // four bytes may not decode, even to no records.
      EXPECT_LE(total, frame.size() - 4);
      (void)service.getDirectSberResponseRequestId(records);
      (void)service.isApprovedSberStatusWithoutRequestId(records, QStringLiteral("A-2024-000"));
      ++decoded;
    } catch (const TtkFormatError& e) {
      EXPECT_TRUE(isNamedTtkError(e.message())) << e.message().toStdString() << "\n" << frame.toHex().toStdString();
    }
  }
  // A decoder that refused nearly everything would pass the checks above; of 3000 rounds more than
  // 300 must decode.
  EXPECT_GT(decoded, count / 10);
}

// The damaged stream reaches the reader in pieces of 1 to 80 bytes, so a header or a value can be
// split anywhere. Frames are read only after the whole stream is in.
TEST(BankFramesFuzz, SplicedTtk2StreamsEndCleanly) {
  Random random(seed(20261223));
  const std::vector<QByteArray> seeds = sberReplies();
  const int count = rounds(400);
  for (int round = 0; round < count; ++round) {
    QByteArray stream;
    for (int f = random.below(4); f-- > 0;) stream += random.pick(seeds);
    stream = mutateBytes(random, stream, seeds);
    bank::SberFrameReader reader;
    for (qsizetype at = 0; at < stream.size();) {
      const qsizetype n = 1 + random.below(qsizetype(80));
      reader.feed(stream.mid(at, n));
      at += n;
    }
    // The end is announced before the first read, so that a frame cut short has no further bytes
    // to wait for.
    reader.endStream();
    bool ended = false;
    // A reader that kept returning frames without using up its bytes would loop forever; 64 reads
    // are the limit, and running out of them fails the round.
    for (int guard = 0; guard < 64 && !ended; ++guard) {
      try {
        (void)*testing::runTask(reader.readFrame(), std::chrono::seconds(10));
      } catch (const TtkFormatError&) {
        ended = true;
      } catch (const bank::TerminalSocketError&) {
        ended = true;
      }
    }
    EXPECT_TRUE(ended) << stream.toHex().toStdString();
  }
}

// InPas fields as the stand-in writes them, with the print data's "~" and "^".
std::vector<QByteArray> inPasReplies() {
  using standin::InPasTerminalStandIn;
  // The first reply carries a 16-digit number inside field 90 and 12 digits in field 14: the log
  // check needs such runs in its input to have something to find.
  return {InPasTerminalStandIn::frame({{25, "1"}, {39, "1"}, {0, "15050"}, {14, "612345678901"}, {13, "C12345"},
                                       {27, "00912345"}, {90, "0^Карта^4276123456781234~1^Сумма^150.50~~2^^"},
                                       {19, "ОДОБРЕНО"}}),
          InPasTerminalStandIn::frame({{25, "59"}, {39, "1"}, {90, "0^СВЕРКА^ИТОГИ СОВПАЛИ~"}}),
          InPasTerminalStandIn::frame({{25, "63"}, {39, "0"}, {19, "ОТКАЗ"}, {65, "20"}}),
          InPasTerminalStandIn::frame({{25, "26"}})};
}

// The last two bytes are taken for the CRC whatever damage put there, and are replaced by the CRC
// of all before them, low byte first: 0xABCD is written CD AB. A frame under two bytes has no room
// for one and comes back unchanged.
QByteArray withGoodCrc(QByteArray frame) {
  if (frame.size() < 2) return frame;
  frame.chop(2);
  const quint16 crc = BankTerminalService::crc16msb(frame);
  frame += char(crc & 0xFF);
  frame += char(crc >> 8);
  return frame;
}

// Each stream is read twice: in pieces through the stream reader, whose frames go on to the
// parser, and then as one block given straight to the parser, with no CRC check before it.
TEST(BankFramesFuzz, InPasStreamsAndFramesOfAnyDamage) {
  BankTerminalService service;
  Random random(seed(20261224));
  const std::vector<QByteArray> seeds = inPasReplies();
  for (const QByteArray& s : seeds) ASSERT_TRUE(service.checkCrc16msb(s));
  // Twelve digits in a row or more count as a card number, so the 12-digit value of field 14 may
  // not appear in the log either.
  const QRegularExpression cardRun(QStringLiteral("\\d{12,}"));
  const int count = rounds(2000);
  int frames = 0;
  for (int round = 0; round < count; ++round) {
    QByteArray stream;
    for (int f = 1 + random.below(3); f-- > 0;) {
      QByteArray frame = random.pick(seeds);
      if (!random.oneIn(3)) frame = mutateBytes(random, frame, seeds);
      if (random.oneIn(2)) frame = withGoodCrc(frame);  // damage behind a good CRC reaches the parser
      static const char controls[] = {0x06, 0x15, 0x04, 0x02, 0x00};
      if (random.oneIn(3)) stream += random.pick(controls);
      stream += frame;
    }
    // A new capture for each stream, so a line found below comes from this stream.
    DebugLogCapture log;
    bank::InPasStreamReader reader;
    qsizetype delivered = 0;
    for (qsizetype at = 0; at < stream.size();) {
      const qsizetype n = 1 + random.below(qsizetype(24));
      for (const bank::InPasStreamEvent& e : reader.feed(stream.mid(at, n))) {
        // A control event stands for one byte of the stream, other events for the bytes they
        // carry.
        delivered += e.kind == bank::InPasStreamEvent::Kind::control ? 1 : e.bytes.size();
        if (e.kind == bank::InPasStreamEvent::Kind::frame) {
          ++frames;
          EXPECT_TRUE(service.checkCrc16msb(e.bytes));
          const std::map<int, QString> fields = service.parseInPasTerminalResponse(e.bytes);
          (void)bank::inPasTotalsReceiptText(fields);
        }
      }
      at += n;
    }
    // The reader may drop noise, hence "at most", but it may not deliver a byte twice or make one
    // up.
    EXPECT_LE(delivered + reader.pending(), stream.size());
    (void)service.parseInPasTerminalResponse(stream);
    // The lines are checked after the parser has also had the raw stream, so both ways of reading
    // are covered.
    for (const QString& line : log.lines()) {
      EXPECT_FALSE(cardRun.match(line).hasMatch()) << "a card number in the log: " << line.toStdString();
    }
  }
  // Guards against a reader that finds no frames and so leaves the parser untested: 2000 rounds
  // must give more than 1000 frames.
  EXPECT_GT(frames, count / 2);
}

// The code comes as a string and as a number, the receipt is there or absent, and the last reply
// has no "response" at all.
std::vector<Json> pbfReplies() {
  const auto reply = [](Json response) { return Json{{"response", std::move(response)}}; };
  return {reply({{"responseCode", "0"}, {"responseText", "ОДОБРЕНО"}, {"referenceNumber", "600000000001"},
                 {"authorizationCode", "C00001"}, {"receiptData", "ЧЕК\nСумма: 150.50"}}),
          reply({{"responseCode", "05"}, {"responseText", "ОТКАЗ"}, {"receiptData", "ЧЕК"}}),
          reply({{"responseCode", 0}, {"referenceNumber", "600000000002"}, {"authorizationCode", "C00002"}}),
          Json{{"result", "done"}}};
}

// First the replies are damaged as JSON and read directly, then as HTTP answers whose body is read
// only if it still parses. No call is wrapped in a try, so an exception from any of them fails the
// test.
TEST(BankFramesFuzz, PbfRepliesAndTheirHttpAnswersOfAnyDamage) {
  Random random(seed(20261225));
  const std::vector<Json> replies = pbfReplies();
  const int count = rounds(2000);
  for (int round = 0; round < count; ++round) {
    Json body = random.pick(replies);
    mutateJson(random, body, replies);
    const bank::PbfReading r = BankTerminalService::readPbfReply(body);
    // Money may count as taken only on code "0". The code is optional, and an absent one compares
    // unequal and fails here.
    if (r.kind == bank::PbfReading::Kind::approved) {
      EXPECT_EQ(r.responseCode, QStringLiteral("0"));
    }
    // A refusal has to name its code; a reply without one must be read as some other kind.
    if (r.kind == bank::PbfReading::Kind::declined) {
      EXPECT_TRUE(r.responseCode && !r.responseCode->isEmpty());
    }
  }
  std::vector<QByteArray> answers;
  for (const Json& reply : replies) {
    const QByteArray json = jsonBytes(reply);
    answers.push_back("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(json.size()) + "\r\n\r\n" + json);
    QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Chunks of seven bytes with their size in hex, the last one shorter: 16 bytes of JSON go as
    // 7, 7 and 2.
    for (qsizetype at = 0; at < json.size(); at += 7) {
      const QByteArray piece = json.mid(at, 7);
      chunked += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    answers.push_back(chunked + "0\r\n\r\n");
  }
  // Twenty nines do not fit in 64 bits.
  answers.push_back("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n{}");
  // The largest 64-bit number as a chunk size: read as signed it is -1, and added to an offset it
  // wraps round.
  answers.push_back("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFF\r\n{}\r\n0\r\n\r\n");
  // With neither a length nor chunks, only the closing of the connection ends this body.
  answers.push_back("HTTP/1.0 500 Internal\r\n\r\nbusy");
  for (int round = 0; round < count; ++round) {
    const QByteArray answer = mutateBytes(random, random.pick(answers), answers);
    // Each answer is read with the connection still open and again after the peer has closed it,
    // as the close can complete a body.
    for (bool closed : {false, true}) {
      cloud::HttpAnswerReader reader;
      reader.feed(answer);
      if (closed) reader.peerClosed();
      const QByteArray out = reader.takeBody();
      if (reader.done()) {
        // Removing headers and chunk sizes can only shorten an answer.
        EXPECT_LE(out.size(), answer.size());
        if (const std::optional<Json> reply = tryParseJson(std::string_view(out.constData(), size_t(out.size())))) {
          (void)BankTerminalService::readPbfReply(*reply);
        }
      }
    }
  }
}

}  // namespace
}  // namespace zelmora::fuzz
