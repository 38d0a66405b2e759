// InPas SmartSale: the request builder, the CRC, the stream reader and the
// reply parser with its debug lines.

#include "services/bank/bank_terminal_service.h"
#include "services/bank/inpas_stream_reader.h"
#include "utils/debug_log.h"

#include "bank_terminals/inpas_terminal_stand_in.h"

#include <gtest/gtest.h>

namespace zelmora::bank {
namespace {

using standin::InPasTerminalStandIn;

// Adjacent string literals are joined before the conversion, so callers can write a frame's
// checksum apart from its body.
QByteArray inPasHex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

TEST(InPasCodec, Crc16OfTheCheckText) {
  EXPECT_EQ(BankTerminalService::crc16("123456789"), 0xFEE8);
  EXPECT_EQ(BankTerminalService::crc16msb("123456789"), 0xE8FE);  // sent as FE, then E8
  // No input gives 0, which shows that the checksum starts from zero and has no final inversion.
  EXPECT_EQ(BankTerminalService::crc16(QByteArray()), 0);
  BankTerminalService service;
  // The last two bytes are taken as the checksum of everything before them, and their order
  // matters: the same pair swapped is refused.
  EXPECT_TRUE(service.checkCrc16msb(QByteArray("123456789") + inPasHex("FEE8")));
  EXPECT_FALSE(service.checkCrc16msb(QByteArray("123456789") + inPasHex("E8FE")));
  // One byte is too short to hold a checksum, and the answer is false rather than a read outside
  // the array.
  EXPECT_FALSE(service.checkCrc16msb(inPasHex("02")));
}

TEST(InPasCodec, RequestsToTheByte) {
  BankTerminalService service;
  // The device setup's connection test: only field 25 = "26".
  EXPECT_EQ(service.createInPasMessageToTerminal(QStringLiteral("26")), inPasHex("0205001902003236" "25D3"));

  InPasRequestFields purchase;
  purchase.toPayWithBankTerminal = QStringLiteral("15050");
  purchase.currencyCode = QStringLiteral("643");
  const QByteArray frame = service.createInPasMessageToTerminal(QStringLiteral("1"), QStringLiteral("T1"),
                                                                QString::fromLatin1(inPasSoftwareId), purchase);
  // A field is its number, a two-byte length with the low byte first, and the value. For example,
  // 00 05 00 and then 15050 is field 0 with five characters. 0x59 is field 89, and sizeof is
  // reduced by one to leave out the closing zero of the text.
  QByteArray fields = inPasHex("19010031") + inPasHex("1B02005431") + inPasHex("0005003135303530") + inPasHex("040300363433") +
                      QByteArray(1, '\x59') + QByteArray(1, char(sizeof(inPasSoftwareId) - 1)) + QByteArray(1, '\0') +
                      QByteArray(inPasSoftwareId);
  // The high length byte is fixed at zero, so this expected frame is right only while the fields
  // take at most 255 bytes.
  QByteArray expected = QByteArray(1, '\x02') + QByteArray(1, char(fields.size())) + QByteArray(1, '\0') + fields;
  // The checksum covers the start byte and the length as well as the fields, so it can be computed
  // only once these are in place. Its high byte is appended first.
  const quint16 crc = InPasTerminalStandIn::crc(expected);
  expected += char(crc >> 8);
  expected += char(crc & 0xFF);
  EXPECT_EQ(frame.toHex(), expected.toHex());

  InPasRequestFields refund = purchase;
  refund.rrn = QStringLiteral("123456789012");
  refund.authCode = QStringLiteral("AB12");
  // Requests and replies share one field layout, so the reply parser can read the request back and
  // show which number each value was given.
  const auto parsed = service.parseInPasTerminalResponse(
      service.createInPasMessageToTerminal(QStringLiteral("4"), std::nullopt, QString::fromLatin1(inPasSoftwareId), refund));
  EXPECT_EQ(parsed.at(25), QStringLiteral("4"));
  EXPECT_EQ(parsed.at(0), QStringLiteral("15050"));
  EXPECT_EQ(parsed.at(13), QStringLiteral("AB12"));
  EXPECT_EQ(parsed.at(14), QStringLiteral("123456789012"));
  // The terminal id was passed as nullopt, and an absent value leaves its field out instead of
  // sending it empty.
  EXPECT_FALSE(parsed.count(27));
  // Fields 13 and 14 come after 89, in that order.
  const QByteArray refundFrame =
      service.createInPasMessageToTerminal(QStringLiteral("4"), std::nullopt, QString::fromLatin1(inPasSoftwareId), refund);
  EXPECT_LT(refundFrame.indexOf(QByteArray(inPasSoftwareId)), refundFrame.indexOf("AB12"));
  EXPECT_LT(refundFrame.indexOf("AB12"), refundFrame.indexOf("123456789012"));
}

TEST(InPasCodec, AValueOutsideAsciiFailsBeforeAnythingIsSent) {
  BankTerminalService service;
  try {
    service.createInPasMessageToTerminal(QStringLiteral("1"), QStringLiteral("Т-01"));  // Cyrillic Т
    ADD_FAILURE() << "built";
  } catch (const RequestBuildError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("InPas field 27 holds a character outside ASCII"));
  }
  // The length field has two bytes, so 65535 characters is the limit and this value is one too
  // long.
  EXPECT_THROW(service.createInPasMessageToTerminal(QString(65536, u'1')), RequestBuildError);
  try {
    BankTerminalService::getMostSignificantByteOfString(QString(65536, u'1'));
  } catch (const RequestBuildError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Length must be between 0 and 65535."));
  }
  // 65535 is FF FF, the largest length that fits.
  EXPECT_EQ(BankTerminalService::getMostSignificantByteOfString(QString(65535, u'1')), 0xFF);
  // 300 is 01 2C in hexadecimal, so its low byte is 2C.
  EXPECT_EQ(BankTerminalService::getLeastSignificantByteOfString(QString(300, u'1')), 0x2C);
}

TEST(InPasCodec, ParserKeepsWhatReadsAndMasksCardNumbersInItsLines) {
  BankTerminalService service;
  // Field 39 appears twice and with differing spacing, to show which value wins and that its
  // spaces are kept.
  const QByteArray reply = InPasTerminalStandIn::frame({{25, "1"},
                                                       {39, "001"},
                                                       {14, "123456789012"},
                                                       {19, "PAN 4276380012345678"},
                                                       {90, "0^TOTAL^150.50~~1^CARD^4276380012345678~2^ONLY"},
                                                       {39, " 1 "},
                                                       {27, QByteArray("\xD2\x31", 2)}});  // "Т1" in Windows-1251
  DebugLogCapture log;
  const auto fields = service.parseInPasTerminalResponse(reply);
  EXPECT_EQ(fields.at(39), QStringLiteral(" 1 "));  // a later field replaces the earlier one
  EXPECT_EQ(fields.at(27), QStringLiteral("Т1"));
  // The twelve digits of the RRN are masked like a card number: eight stars and the last four.
  EXPECT_TRUE(log.contains(QStringLiteral("Field 14 (RRN): ********9012")));
  EXPECT_TRUE(log.contains(QStringLiteral("Field 25 (Operation Code): 1")));
  EXPECT_TRUE(log.contains(QStringLiteral("Field 39 (Transaction Status):  1 ")));
  EXPECT_TRUE(log.contains(QStringLiteral("Field 19 (Additional Response Data): PAN ************5678")));
  EXPECT_TRUE(log.contains(QStringLiteral("Field 90 (Print Data)")));
  // The line shows a row's first and third parts, with the third one masked. The row "2^ONLY" has
  // no third part, which gives "No Value" below.
  EXPECT_TRUE(log.contains(QStringLiteral("1: ************5678")));
  EXPECT_TRUE(log.contains(QStringLiteral("2: No Value")));
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(QStringLiteral("4276380012345678"))) << line.toStdString();

  // A value that runs into the CRC ends the parsing; what came before stays.
  QByteArray cut = InPasTerminalStandIn::frame({{25, "1"}, {39, "1"}});
  // The five bytes go in just before the checksum. They announce field 14 with 16 bytes, of which
  // only "12" is present.
  cut.insert(cut.size() - 2, QByteArray("\x0E\x10\x00" "12", 5));
  DebugLogCapture cutLog;
  const auto partial = service.parseInPasTerminalResponse(cut);
  // The two earlier fields are returned although the inserted bytes no longer match the frame's
  // checksum. Checking that is a separate step, done with checkCrc16msb.
  EXPECT_EQ(partial.size(), 2u);
  EXPECT_TRUE(cutLog.contains(QStringLiteral("field 14")));
  // A frame with no fields gives an empty map, and so does a lone start byte; neither throws.
  EXPECT_TRUE(service.parseInPasTerminalResponse(inPasHex("0200000000")).empty());
  EXPECT_TRUE(service.parseInPasTerminalResponse(inPasHex("02")).empty());
}

TEST(InPasCodec, MaskingLeavesShortNumbersAlone) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Masking begins at 12 digits in a row and keeps the last four: 16 digits become 12 stars and
  // 5678. Letters end a run, and the amount 15050 is too short to be touched.
  const Case cases[] = {{"12345678901", "12345678901"},
                        {"123456789012", "********9012"},
                        {"a4276380012345678b 15050", "a************5678b 15050"},
                        {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(maskCardNumbers(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
}

TEST(InPasStream, FramesAreCutByStartLengthAndCrc) {
  const QByteArray reply = InPasTerminalStandIn::frame({{25, "1"}, {39, "1"}, {14, "123456789012"}});
  using K = InPasStreamEvent::Kind;
  struct Case {
    const char* name;
    QList<QByteArray> chunks;
    QList<K> kinds;
  };
  QByteArray broken = reply;
  // Byte 5 belongs to the length of the first field, not to the length of the frame. The reader
  // therefore still cuts the frame at the right place, and only the checksum fails.
  broken[5] = char(broken.at(5) ^ 1);
  const Case cases[] = {
      {"whole", {reply}, {K::frame}},
      {"split in two", {reply.left(7), reply.mid(7)}, {K::frame}},
      {"byte by byte", [&] {
         // One-byte chunks make the reader keep a partly received start, length and body between
         // calls.
         QList<QByteArray> l;
         for (char c : reply) l.push_back(QByteArray(1, c));
         return l;
       }(), {K::frame}},
      {"glued to an ACK", {QByteArray(1, '\x06') + reply}, {K::control, K::frame}},
      {"ACK after the frame", {reply + QByteArray(1, '\x06')}, {K::frame, K::control}},
      {"two frames", {reply + reply}, {K::frame, K::frame}},
      {"wrong CRC", {broken}, {K::badFrame}},
      {"stray bytes between frames", {QByteArray("\xFF\x00\x15", 3), reply}, {K::control, K::frame}},
      {"a control byte value inside a frame", {InPasTerminalStandIn::frame({{6, QByteArray("\x06\x15\x04", 3)}})}, {K::frame}},
  };
  // In the stray-bytes case FF and 00 vanish and only 15 is reported. Within a frame the length
  // decides, so 06, 15 and 04 in a value are plain data.
  for (const Case& c : cases) {
    InPasStreamReader reader;
    QList<K> got;
    for (const QByteArray& chunk : c.chunks) {
      for (const InPasStreamEvent& e : reader.feed(chunk)) got.push_back(e.kind);
    }
    EXPECT_EQ(got, c.kinds) << c.name;
    // Nothing may stay buffered, because a leftover byte would be joined to the next reply.
    EXPECT_EQ(reader.pending(), 0) << c.name;
  }
}

}  // namespace
}  // namespace zelmora::bank
