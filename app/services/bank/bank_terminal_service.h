#pragma once
// The codecs and transports of the bank terminals: Sber TTK2 (BER-TLV frames,
// texts in Windows-1251), InPas SmartSale (numbered fields under a CRC-16),
// PBF (JSON over HTTP) and the kiosk's refund calls. The service keeps no
// state of its own: every owner makes its own instance; the request-id
// counters live in cloudInformationBox.
//
//   BankTerminalService service;
//   QByteArray frame = service.createTLVMessageForTerminal("PUR", check, group, 15050, id);
//   auto records = service.decodeTLVStrict(reply);          // throws TtkFormatError
//   quint32 id = co_await service.allocateDirectSberRequestId(device);

#include "records/sales_fwd.h"
#include "services/bank/bank_errors.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace zelmora::bank {

// One decoded TTK2 field, in frame order.
struct TlvRecord {
  QString tag;     // upper-case hex of the tag bytes ("5F0A")
  int length = 0;  // bytes of the value
  QString data;    // the value as Windows-1251 text
  QByteArray raw;  // the value's bytes
  QString hex;     // upper-case hex of the value
};
using TlvRecords = std::vector<TlvRecord>;

// The "data" of the first record with `tag`, or nullopt.
std::optional<QString> tlvTagValue(const TlvRecords& records, const QString& tag);

// Markers of the TTK2 frame header.
inline constexpr quint8 ttkRequestMarker0 = 0x96;
inline constexpr quint8 ttkReplyMarker0 = 0x97;
inline constexpr quint8 ttkMarker1 = 0xF2;
inline constexpr char ttkSenderId[] = "zelmoraPOS";
// A TTK2 frame: two bytes of length (of the markers and fields), `marker0`
// and ttkMarker1, the fields.
QByteArray ttkFrame(quint8 marker0, const QByteArray& tlvs);

// InPas control bytes and the software id sent in field 89.
inline constexpr quint8 inPasStx = 0x02;
inline constexpr quint8 inPasAck = 0x06;
inline constexpr quint8 inPasNak = 0x15;
inline constexpr quint8 inPasEot = 0x04;
inline constexpr char inPasSoftwareId[] = "EFT:SW:Zelmora;;;SA:;2;";

// The optional named values of an InPas request; an absent one leaves its field out.
struct InPasRequestFields {
  std::optional<QString> commandType;            // field 65
  std::optional<QString> toPayWithBankTerminal;  // field 0, kopecks as digits
  std::optional<QString> currencyCode;           // field 4
  std::optional<QString> rrn;                    // field 14
  std::optional<QString> authCode;               // field 13
};

// The named values of a PBF request.
struct PbfRequestValues {
  std::optional<QString> rrn;
  std::optional<QString> authCode;
  std::optional<QString> currencyCode;
  std::optional<QString> toPayWithBankTerminal;  // kopecks as digits; absent: no amount
};

// How a PBF exchange ended. `refused`: the request never left (no connection,
// no such host, connect time-out, loopback refusal), so nothing can have been
// charged. `unknown`: it may have reached the terminal and no readable 200
// answer came back (time-out, broken link, non-200, not JSON).
struct PbfReply {
  enum class Kind { answered, refused, unknown };
  Kind kind = Kind::unknown;
  std::optional<Json> body;  // the decoded JSON of a 200 answer (kind answered)
  int statusCode = 0;        // 0 when no answer arrived
};

// What a PBF reply says. `noResult`: not an object with a "response" object
// holding a non-empty text responseCode, so the outcome is not known.
struct PbfReading {
  enum class Kind { approved, declined, noResult };
  Kind kind = Kind::noResult;
  std::optional<QString> responseCode;       // the text code, when there is one
  std::optional<QString> referenceNumber;    // response.referenceNumber as text
  std::optional<QString> authorizationCode;  // response.authorizationCode as text
};

class BankTerminalService final {
 public:
  BankTerminalService() = default;

  // ---- Sber TTK2 ---------------------------------------------------------

  // The TLV of a text value in Windows-1251; a character outside it throws RequestBuildError.
  static QByteArray encodeCustomTLV(const QString& tag, const QString& text);
  static QByteArray encodeBinaryTLV(const QString& tag, const QByteArray& value);
  static QString bytesToHex(const QByteArray& bytes);  // lower-case
  // [high, low] of the byte count of a hex text (its length / 2).
  static std::array<quint8, 2> calculateMessageLengthBytes(const QString& hex);

  // `operation` "PUR" or "REF"; ERN = the check's name cut to 10 characters.
  QByteArray createTLVMessageForTerminal(const QString& operation, const sales::Check& check,
                                         const sales::FiscalGroup& fiscalGroup, qint64 amountKopecks,
                                         quint32 requestId) const;
  QByteArray createSberStatusRequestMessage(const QString& ern, quint32 requestId) const;
  QByteArray createSberCancellationMessage(qint64 amountKopecks, const QString& ern, quint32 requestId,
                                           const QString& rrn, const QString& bankTerminalNumber) const;
  QByteArray terminalCheckTotalsTlv() const;

  // Throws TtkFormatError with one of the six texts; never a partial result.
  TlvRecords decodeTLVStrict(const QByteArray& frame) const;
  std::optional<quint32> getDirectSberResponseRequestId(const TlvRecords& records) const;
  bool isApprovedSberStatusWithoutRequestId(const TlvRecords& records, const QString& ern) const;

  // The next request id of the terminal, written to the store (and on disk)
  // before it is returned, all under the counter key's write lock.
  QCoro::Task<quint32> allocateDirectSberRequestId(const sales::PrinterDevice& device) const;
  static QString _directSberTerminalStorageKey(const sales::PrinterDevice& device);  // the device key
  static QString _directSberRequestIdCounterKey(const sales::PrinterDevice& device);
  static QString directSberRequestIdHex(quint32 requestId);  // 8 upper-case hex digits

  // ---- Direct Sber journal (direct_sber_journal.cpp) ----------------------
  // One record per terminal; every write is locked and on disk when it completes.
  std::optional<Json> loadDirectSberOperation(const sales::PrinterDevice& device) const;
  QCoro::Task<void> saveDirectSberOperation(const sales::PrinterDevice& device, Json record) const;
  QCoro::Task<void> updateDirectSberOperation(const sales::PrinterDevice& device, Json patch) const;
  QCoro::Task<bool> updateDirectSberOperationIfCurrent(const sales::PrinterDevice& device, Json expected,
                                                       Json patch) const;
  QCoro::Task<void> clearDirectSberOperation(const sales::PrinterDevice& device) const;
  bool isCurrentDirectSberOperation(const sales::PrinterDevice& device, const Json& operation) const;
  // Throws std::invalid_argument unless `operation` is a final purchase of the closed `check`.
  QCoro::Task<bool> resolveDirectSberOperationForClosedCheck(const sales::PrinterDevice& device, Json operation,
                                                             const sales::Check& check) const;
  static bool _sameDirectSberOperation(const std::optional<Json>& stored, const Json& operation);
  static QString _directSberOperationKey(const sales::PrinterDevice& device);
  static QString _resolvedDirectSberOperationKey(const sales::PrinterDevice& device, const QString& sessionId);

  // ---- Relay box: stop and totals (sber_cancellation_trellion.cpp) -------
  // The decoded reply of a 200 answer, else nullopt; nothing is thrown.
  QCoro::Task<std::optional<Json>> stopSberPaymentThroughTrellion(const sales::PrinterDevice& trellion,
                                                                  QString sessionId,
                                                                  bool abandonUncommitted = false) const;
  QCoro::Task<std::optional<Json>> sberCheckTotalsThroughTrellion(const sales::PrinterDevice& bankTerminal,
                                                                  const sales::PrinterDevice& trellion,
                                                                  qint64 timeoutMs = 60000) const;

  // ---- Relay box: card payments (bank_terminal_trellion.cpp) --------------
  // The relay box runs the operation as a session named `sessionId`; a start
  // sent again for a known session does not start a second one. Each call
  // answers the decoded reply of a 200 answer, else nullopt; nothing is thrown.
  static constexpr qint64 trellionStartDeadlineMs = 5000;
  static constexpr qint64 trellionStatusDeadlineMs = 3000;
  // `bankTerminal` and `check` are the devices' and the check's JSON forms;
  // for "REF" with `originalRrn` the check copy carries it as bankPaymentRRN.
  QCoro::Task<std::optional<Json>> startSberPaymentThroughTrellion(double operationAmount, Json bankTerminal,
                                                                   Json check, sales::PrinterDevice trellion,
                                                                   QString sessionId, QString tag,
                                                                   std::optional<QString> originalRrn = std::nullopt) const;
  QCoro::Task<std::optional<Json>> getSberPaymentStatusThroughTrellion(sales::PrinterDevice trellion,
                                                                       QString sessionId) const;
  // The start request's body, keys in wire order.
  static Json trellionStartBody(double operationAmount, const Json& bankTerminal, const Json& check,
                                const QString& sessionId, const QString& tag,
                                const std::optional<QString>& originalRrn);

  // ---- InPas SmartSale ---------------------------------------------------

  // Fields 25, 65, 27, 0, 4, 89, 13, 14 in that order. Throws RequestBuildError
  // for a value outside ASCII or longer than 65,535 characters: nothing is sent.
  QByteArray createInPasMessageToTerminal(const QString& operationCode,
                                          const std::optional<QString>& terminalId = std::nullopt,
                                          const std::optional<QString>& softwareId = std::nullopt,
                                          const InPasRequestFields& fields = {}) const;
  // The CRC-16/UMTS of the bytes with its two bytes swapped (low 8 bits: the CRC's high byte).
  static quint16 crc16msb(const QByteArray& bytes);
  static quint16 crc16(const QByteArray& bytes);  // the plain register value
  // The last two bytes are the CRC of the bytes before them, high byte first.
  bool checkCrc16msb(const QByteArray& frame) const;
  static QByteArray stringToAsciiBytes(const QString& text);  // throws RequestBuildError outside ASCII
  static quint8 getMostSignificantByteOfString(const QString& text);   // throws over 65,535
  static quint8 getLeastSignificantByteOfString(const QString& text);  // throws over 65,535
  // Field number → value (Windows-1251). Writes the debug lines, runs of 12 or
  // more digits masked to their last four.
  std::map<int, QString> parseInPasTerminalResponse(const QByteArray& frame) const;

  // ---- PBF over HTTP -----------------------------------------------------

  // POST http://ip:port/api/1/ecr/transaction, bounded by the purchase window.
  static constexpr qint64 pbfDeadlineMs = 300000;
  QCoro::Task<PbfReply> sendPbfExchange(const sales::PrinterDevice& device, QString operation, QString uid,
                                        PbfRequestValues values) const;
  // The decoded 200 answer, or nullopt for anything else.
  QCoro::Task<std::optional<Json>> sendPbfMessage(const sales::PrinterDevice& device, QString operation, QString uid,
                                                  PbfRequestValues values) const;
  // Reads a decoded reply; never throws.
  static PbfReading readPbfReply(const Json& body);
  // The request body (keys in wire order).
  static Json pbfRequestBody(const QString& operation, const QString& uid, const PbfRequestValues& values);

  // ---- Kiosk -------------------------------------------------------------
  // Each answers the decoded reply of a 200 answer, nullopt otherwise; none throws.

  QCoro::Task<std::optional<Json>> startSberPaymentReturnThroughKiosk(qint64 amountKopecks,
                                                                      const sales::FiscalGroup& fiscalGroup,
                                                                      const sales::PrinterDevice& kiosk) const;
  static constexpr qint64 kioskStatusDeadlineMs = 5000;
  QCoro::Task<std::optional<Json>> getSberPaymentReturnStatusThroughKiosk(const sales::PrinterDevice& kiosk,
                                                                          QString sessionId) const;
  // Answers only a JSON object.
  static constexpr qint64 kioskTotalsDeadlineMs = 90000;
  QCoro::Task<std::optional<Json>> sberCheckTotalsThroughKiosk(const sales::PrinterDevice& kiosk) const;
};

// Masks every run of 12 or more digits to its last four ("************1234").
QString maskCardNumbers(const QString& text);

}  // namespace zelmora::bank
