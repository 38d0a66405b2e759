// TTK2: the four requests to the byte, the field encoder, the strict reply
// decoder and the tests callers make on its records.

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "services/bank/bank_terminal_service.h"

#include <gtest/gtest.h>

namespace zelmora::bank {
namespace {

// Lets the expected frames be written as hex digits.
QByteArray ttkHex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

sales::Check checkNamed(const QString& name) {
  sales::Check check;
  check.checkHumanName = name;
  return check;
}

// The first two bytes, 0044, give 68, the number of bytes that follow them. The name is cut to ten
// characters in tag 03, the amount goes as plain digits in tag 04, and id 10 closes the frame as
// 0A000000, low byte first.
TEST(Ttk2Requests, PurchaseOf150_50ForA2024_000123WithRequestId10) {
  BankTerminalService service;
  sales::FiscalGroup group;
  const QByteArray frame = service.createTLVMessageForTerminal(QStringLiteral("PUR"), checkNamed(QStringLiteral("A-2024-000123")),
                                                               group, 15050, 10);
  EXPECT_EQ(frame.toHex().toUpper(),
            QByteArray("004496F20103505552020A7A656C6D6F7261504F53030A412D323032342D30303004053135303530080A"
                       "306231313030303030305F0201003E0536353030305F0A040A000000"));
  // The strict decoder also takes the app's own request, which starts with 96F2 where the replies
  // below start with 97F2.
  const TlvRecords records = service.decodeTLVStrict(frame);
  EXPECT_EQ(tlvTagValue(records, QStringLiteral("03")), QStringLiteral("A-2024-000"));
  EXPECT_EQ(tlvTagValue(records, QStringLiteral("04")), QStringLiteral("15050"));
  EXPECT_FALSE(tlvTagValue(records, QStringLiteral("18")));  // no RRN on the group: no tag 18
  EXPECT_EQ(service.getDirectSberResponseRequestId(records), 10u);
}

// Compared with the purchase, the frame gains tag 18 with a length byte and twelve digits. That is
// 14 bytes, so the length goes from 68 to 82, or 0052. The new field stands before 5F02, and the
// order matters because the whole frame is compared.
TEST(Ttk2Requests, RefundCarriesTheGroupsRrnBeforeTheFixedFields) {
  BankTerminalService service;
  sales::FiscalGroup group;
  group.bankPaymentRRN = QStringLiteral("123456789012");
  const QByteArray frame = service.createTLVMessageForTerminal(QStringLiteral("REF"), checkNamed(QStringLiteral("A-2024-000123")),
                                                               group, 15050, 10);
  EXPECT_EQ(frame.toHex().toUpper(),
            QByteArray("005296F20103524546020A7A656C6D6F7261504F53030A412D323032342D30303004053135303530080A"
                       "30623131303030303030180C3132333435363738393031325F0201003E0536353030305F0A040A000000"));
}

// In the status request the queried id goes in tag 17 as text, 000A2AF3 for 666355, and there is
// no 5F0A. The cancellation does carry 5F0A with its own id 11. Both pad the amount in tag 04 to
// twelve digits, so 15050 becomes 000000015050, unlike in a purchase.
TEST(Ttk2Requests, StatusCancellationAndTotals) {
  BankTerminalService service;
  EXPECT_EQ(service.createSberStatusRequestMessage(QStringLiteral("A-2024-000"), 666355).toHex().toUpper(),
            QByteArray("004596F20103535256020A7A656C6D6F7261504F53030A412D323032342D303030040C303030303030303030303030"
                       "1A01425F020100170830303041324146333E053635303030"));
  EXPECT_EQ(service
                .createSberCancellationMessage(15050, QStringLiteral("A-2024-000"), 11, QStringLiteral("123456789012"),
                                               QStringLiteral("00912345"))
                .toHex()
                .toUpper(),
            QByteArray("006196F20103564F49020A7A656C6D6F7261504F53030A412D323032342D303030040C303030303030303135303530"
                       "17075153454C454354180C3132333435363738393031325F650830303931323334355F0201003E05363530303"
                       "05F0A040B000000"));
  // Totals share the SRV operation with the status request. The value in tag 1A differs, and eight
  // zeros stand where a check name would be.
  EXPECT_EQ(service.terminalCheckTotalsTlv().toHex().toUpper(),
            QByteArray("002096F20103535256020A7A656C6D6F7261504F53030830303030303030301A0132"));
}

// In Windows-1251 each of these five characters takes one byte, so the length is 05; in UTF-8 it
// would be larger. A character outside the code page makes the builder throw, so no frame goes out
// with a substitute in it. The second throw comes from the terminal number, which shows that the
// check is not limited to the check name.
TEST(Ttk2Requests, TextsAreWindows1251AndAnUnmappableCharacterFailsTheBuilder) {
  EXPECT_EQ(BankTerminalService::encodeCustomTLV(QStringLiteral("03"), QStringLiteral("Чек№1")),
            ttkHex("0305D7E5EAB931"));
  BankTerminalService service;
  EXPECT_THROW(service.createSberStatusRequestMessage(QStringLiteral("чек 🙂"), 1), RequestBuildError);
  EXPECT_THROW(service.createSberCancellationMessage(100, QStringLiteral("E"), 1, QStringLiteral("R1"), QStringLiteral("漢")),
               RequestBuildError);
}

// Up to 127 the length is a single byte. From 128 on, the first byte is 80 plus the number of
// length bytes that follow, high byte first: 300 is 012C, two bytes, hence 82012C. The sizes sit
// on both sides of each step where another byte is needed.
TEST(Ttk2Fields, LongFormLengthsAndTags) {
  struct Case {
    int size;
    QByteArray lengthBytes;
  };
  const Case cases[] = {{0, ttkHex("00")}, {127, ttkHex("7F")}, {128, ttkHex("8180")}, {255, ttkHex("81FF")},
                        {256, ttkHex("820100")}, {300, ttkHex("82012C")}, {65535, ttkHex("82FFFF")}, {65536, ttkHex("83010000")}};
  for (const Case& c : cases) {
    // Tag 81 takes one byte, so the length field starts at offset 1.
    const QByteArray tlv = BankTerminalService::encodeBinaryTLV(QStringLiteral("81"), QByteArray(c.size, 'x'));
    EXPECT_EQ(tlv.mid(1, c.lengthBytes.size()), c.lengthBytes) << c.size;
    // The total size proves that no extra length byte slipped in between the length and the data.
    EXPECT_EQ(tlv.size(), 1 + c.lengthBytes.size() + c.size) << c.size;
  }
  EXPECT_EQ(BankTerminalService::encodeBinaryTLV(QStringLiteral("5F0A"), ttkHex("0A000000")), ttkHex("5F0A040A000000"));
  EXPECT_EQ(BankTerminalService::encodeBinaryTLV(QStringLiteral("A"), QByteArray()), ttkHex("0A00"));  // odd: a leading 0
  EXPECT_EQ(BankTerminalService::bytesToHex(ttkHex("00AB")), QStringLiteral("00ab"));
  // The argument is hex text, two digits per byte. 600 digits are 300 bytes, which gives 01 and
  // 2C.
  const auto length = BankTerminalService::calculateMessageLengthBytes(QString(2 * 300, u'0'));
  EXPECT_EQ(length[0], 0x01);
  EXPECT_EQ(length[1], 0x2C);
  // This text form has the high byte first, the reverse of the bytes in tag 5F0A. Id 10 is
  // 0000000A here and 0A000000 there.
  EXPECT_EQ(BankTerminalService::directSberRequestIdHex(666355), QStringLiteral("000A2AF3"));
  EXPECT_EQ(BankTerminalService::directSberRequestIdHex(10), QStringLiteral("0000000A"));
}

TEST(Ttk2Decoder, RecordsInFrameOrder) {
  BankTerminalService service;
  // 81 "PUR", 5F0A 4 bytes, 1F7C "60", A0 "ОК" in Windows-1251, 9F1A with a 130-byte value.
  QByteArray body = ttkHex("97F2") + ttkHex("8103505552") + ttkHex("5F0A040A000000") + ttkHex("1F7C023630") + ttkHex("A002CECA") +
                    ttkHex("9F1A8182") + QByteArray(130, 'z');
  // The length counts the body with its leading 97F2 but not its own two bytes. Here that is 157,
  // so the frame starts with 009D.
  QByteArray frame = QByteArray(1, char(body.size() >> 8)) + QByteArray(1, char(body.size() & 0xFF)) + body;
  const TlvRecords records = service.decodeTLVStrict(frame);
  // Fatal, because the lines below index the records.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].tag, QStringLiteral("81"));
  EXPECT_EQ(records[1].tag, QStringLiteral("5F0A"));
  EXPECT_EQ(records[1].length, 4);
  EXPECT_EQ(records[1].hex, QStringLiteral("0A000000"));
  EXPECT_EQ(records[2].tag, QStringLiteral("1F7C"));
  // The text is decoded from Windows-1251, while raw keeps the two original bytes.
  EXPECT_EQ(records[3].data, QStringLiteral("ОК"));
  EXPECT_EQ(records[3].raw, ttkHex("CECA"));
  EXPECT_EQ(records[4].tag, QStringLiteral("9F1A"));
  EXPECT_EQ(records[4].length, 130);
}

// The messages are compared word for word, so rewording one in the decoder breaks this test. The
// mismatch message counts whole frames: an announced length of 1 plus its own two bytes gives
// expected=3.
TEST(Ttk2Decoder, SixFormatErrors) {
  struct Case {
    const char* frame;
    const char* message;
  };
  // In 9F9F the second byte has its high bit set, which promises a third that is not there. Length
  // byte 80 announces no length bytes at all, and 82 followed by 01 announces two but has one. The
  // last frame's length would be -1 as a signed 64-bit number, so it must be checked against the
  // bytes left before it is used as an offset.
  const Case cases[] = {
      {"0002", "TTK2 response is shorter than header"},
      {"000197F2", "TTK2 response length mismatch: expected=3 actual=4"},
      {"000697F2810150", "TTK2 response length mismatch: expected=8 actual=7"},  // one byte announced beyond
      {"000397F29F", "Incomplete BER tag"},
      {"000497F29F9F", "Incomplete BER tag"},
      {"000397F281", "Missing BER tag length"},
      {"000497F28180", "Invalid BER extended length"},
      {"000597F2818201", "Invalid BER extended length"},
      {"000697F281030102", "Incomplete BER tag data"},
      {"000697F2818105FF", "Incomplete BER tag data"},
      {"000C97F28188FFFFFFFFFFFFFFFF", "Incomplete BER tag data"},  // an 8-byte length far past the end
  };
  BankTerminalService service;
  for (const Case& c : cases) {
    try {
      service.decodeTLVStrict(ttkHex(c.frame));
      // Reached when the decoder accepts the frame. An exception of another type would leave the
      // loop and fail the test too.
      ADD_FAILURE() << c.frame << " decoded";
    } catch (const TtkFormatError& e) {
      EXPECT_EQ(e.message(), QString::fromLatin1(c.message)) << c.frame;
    }
  }
}

// The four bytes are read low byte first. FEFFFFFF gives 4294967294, which needs an unsigned
// 32-bit id. If the first 5F0A has three bytes there is no id, even when a well-formed one
// follows.
TEST(Ttk2Decoder, RequestIdNeedsExactlyFourBytes) {
  BankTerminalService service;
  struct Case {
    TlvRecords records;
    std::optional<quint32> id;
  };
  // Fills in tag, raw and length and leaves the hex and text fields empty, so the id has to come
  // from the raw bytes.
  auto rec = [](const char* tag, const QByteArray& raw) {
    TlvRecord r;
    r.tag = QString::fromLatin1(tag);
    r.raw = raw;
    r.length = int(raw.size());
    return r;
  };
  const Case cases[] = {
      {{rec("5F0A", ttkHex("0A000000"))}, 10u},
      {{rec("5F0A", ttkHex("FEFFFFFF"))}, 4294967294u},
      {{rec("5F0A", ttkHex("0A0000")), rec("5F0A", ttkHex("0B000000"))}, std::nullopt},  // the first one counts
      {{rec("81", ttkHex("0A000000"))}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(service.getDirectSberResponseRequestId(c.records), c.id);
}

TEST(Ttk2Decoder, ApprovedStatusWithoutRequestIdPassesEveryTestInOrder) {
  BankTerminalService service;
  auto text = [](const char* tag, const char* data) {
    TlvRecord r;
    r.tag = QString::fromLatin1(tag);
    r.data = QString::fromLatin1(data);
    r.raw = QByteArray(data);
    r.length = int(r.raw.size());
    return r;
  };
  // The baseline that passes. The blanks around 0000 are deliberate: the error code must be
  // accepted after trimming.
  const TlvRecords good = {text("81", "SRV"), text("82", "zelmoraPOS"), text("83", "A-2024-000"), text("A5", " 0000 "),
                           text("A1", "Y"),   text("9B", "00"),         text("98", "123456789012"), text("8C", "AB12")};
  EXPECT_TRUE(service.isApprovedSberStatusWithoutRequestId(good, QStringLiteral("A-2024-000")));
  EXPECT_FALSE(service.isApprovedSberStatusWithoutRequestId(good, QStringLiteral("A-2024-001")));
  struct Change {
    const char* tag;
    const char* data;
  };
  // Each entry spoils one field of the baseline, so a failure names the test that was lost. Two
  // blanks in tag 98 count as no RRN.
  const Change changes[] = {{"81", "PUR"}, {"82", "other"}, {"A5", "4311"}, {"A1", "N"},
                            {"9B", "05"},  {"98", "  "},    {"8C", ""}};
  for (const Change& change : changes) {
    TlvRecords records = good;
    for (TlvRecord& r : records) {
      // The whole record is replaced, so raw and length change along with the text.
      if (r.tag == QString::fromLatin1(change.tag)) r = text(change.tag, change.data);
    }
    EXPECT_FALSE(service.isApprovedSberStatusWithoutRequestId(records, QStringLiteral("A-2024-000"))) << change.tag;
  }
  // An answer that carries a request id is not of this kind and is refused, although its other
  // fields are good.
  TlvRecords withId = good;
  TlvRecord id;
  id.tag = QStringLiteral("5F0A");
  id.raw = ttkHex("0A000000");
  withId.push_back(id);
  EXPECT_FALSE(service.isApprovedSberStatusWithoutRequestId(withId, QStringLiteral("A-2024-000")));
  TlvRecords noError = good;
  // The offset 3 is the position of A5 in the baseline, so reordering that list would remove
  // another record.
  noError.erase(noError.begin() + 3);  // A5 missing counts as none
  EXPECT_TRUE(service.isApprovedSberStatusWithoutRequestId(noError, QStringLiteral("A-2024-000")));
}

// The key joins prefix, organization and device with underscores. The device part is the id when
// there is one, otherwise address and port, so giving a device an id moves its stored data to
// another key. With everything empty the two underscores remain in front of unknown:0. The counter
// key adds its own prefix to the same text, which gives each terminal a separate count.
TEST(Ttk2DeviceKey, PrefixOrganizationAndIdOrAddress) {
  sales::PrinterDevice device;
  device.cloudPrefix = QStringLiteral("abc");
  device.organizationId = QStringLiteral("org1");
  device.ipAddress = QStringLiteral("192.168.1.20");
  device.port = 8888;
  EXPECT_EQ(BankTerminalService::_directSberTerminalStorageKey(device), QStringLiteral("abc_org1_192.168.1.20:8888"));
  EXPECT_EQ(BankTerminalService::_directSberRequestIdCounterKey(device),
            QStringLiteral("directSberRequestIdCounter_abc_org1_192.168.1.20:8888"));
  device.id = QStringLiteral("dev-7");
  EXPECT_EQ(BankTerminalService::_directSberTerminalStorageKey(device), QStringLiteral("abc_org1_dev-7"));
  sales::PrinterDevice bare;
  EXPECT_EQ(BankTerminalService::_directSberTerminalStorageKey(bare), QStringLiteral("__unknown:0"));
}

}  // namespace
}  // namespace zelmora::bank
