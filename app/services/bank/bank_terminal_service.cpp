#include "services/bank/bank_terminal_service.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "services/store/hive_write_protector.h"
#include "services/store/store.h"
#include "utils/async_lock.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <QRandomGenerator>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cmath>

namespace zelmora::bank {

namespace {

constexpr char bankCp1251[] = "windows-1251";
constexpr quint32 maxSberRequestId = 4294967294u;
const QString sberCounterKeyPrefix = QStringLiteral("directSberRequestIdCounter_");

// Windows-1251 bytes of the text, or nullopt at the first character it cannot hold.
std::optional<QByteArray> bankToCp1251(const QString& text) {
  if (text.isEmpty()) return QByteArray();
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(bankCp1251, &status);
  if (U_FAILURE(status) || !converter) return std::nullopt;
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  QByteArray out(text.size() * 2 + 4, Qt::Uninitialized);
  const int32_t written =
      ucnv_fromUChars(converter, out.data(), int32_t(out.size()), reinterpret_cast<const UChar*>(text.utf16()),
                      int32_t(text.size()), &status);
  ucnv_close(converter);
  if (U_FAILURE(status)) return std::nullopt;
  out.truncate(written);
  return out;
}

QString bankFromCp1251(const QByteArray& bytes) {
  if (bytes.isEmpty()) return QString();
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(bankCp1251, &status);
  if (U_FAILURE(status) || !converter) return QString::fromLatin1(bytes);
  QString out(bytes.size() + 1, Qt::Uninitialized);
  const int32_t written = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                        bytes.constData(), int32_t(bytes.size()), &status);
  ucnv_close(converter);
  if (U_FAILURE(status)) return QString::fromLatin1(bytes);
  out.truncate(written);
  return out;
}

QByteArray ttkTagBytes(const QString& tag) {
  QString hex = tag;
  if (hex.size() % 2 != 0) hex.prepend(u'0');
  return QByteArray::fromHex(hex.toLatin1());
}

QByteArray ttkBerLength(qsizetype length) {
  QByteArray out;
  if (length < 128) {
    out.append(char(length));
    return out;
  }
  QByteArray digits;
  quint64 rest = quint64(length);
  while (rest > 0) {
    digits.prepend(char(rest & 0xFF));
    rest >>= 8;
  }
  out.append(char(0x80 | digits.size()));
  out.append(digits);
  return out;
}

QByteArray ttkRequestIdBytes(quint32 requestId) {
  QByteArray out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = char((requestId >> (8 * i)) & 0xFF);
  return out;
}

QByteArray ttkFrameWithHeader(const QByteArray& tlvs) { return ttkFrame(ttkRequestMarker0, tlvs); }

// The length counted through the hex text of marker and fields, as the terminal's own tools do.
QByteArray ttkFrameCountedThroughHex(const QByteArray& tlvs) {
  QByteArray body;
  body.append(char(ttkRequestMarker0));
  body.append(char(ttkMarker1));
  body.append(tlvs);
  const auto length = BankTerminalService::calculateMessageLengthBytes(BankTerminalService::bytesToHex(body));
  QByteArray out;
  out.append(char(length[0]));
  out.append(char(length[1]));
  out.append(body);
  return out;
}

QString ttkUpperHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()).toUpper(); }

QString ttkTrimmedValue(const TlvRecords& records, const char* tag) {
  return tlvTagValue(records, QString::fromLatin1(tag)).value_or(QString()).trimmed();
}

QByteArray inPasFieldBytes(int number, const QString& value) {
  const quint8 low = BankTerminalService::getLeastSignificantByteOfString(value);
  const quint8 high = BankTerminalService::getMostSignificantByteOfString(value);
  QByteArray out;
  out.append(char(number));
  out.append(char(low));
  out.append(char(high));
  try {
    out.append(BankTerminalService::stringToAsciiBytes(value));
  } catch (const RequestBuildError&) {
    throw RequestBuildError(QStringLiteral("InPas field %1 holds a character outside ASCII").arg(number));
  }
  return out;
}

QString inPasFieldLabel(int number) {
  switch (number) {
    case 14: return QStringLiteral("Field 14 (RRN)");
    case 25: return QStringLiteral("Field 25 (Operation Code)");
    case 27: return QStringLiteral("Field 27 (Terminal ID)");
    case 39: return QStringLiteral("Field 39 (Transaction Status)");
    case 19: return QStringLiteral("Field 19 (Additional Response Data)");
    default: return QString();
  }
}

}  // namespace

QByteArray ttkFrame(quint8 marker0, const QByteArray& tlvs) {
  const qsizetype n = 2 + tlvs.size();
  QByteArray out;
  out.reserve(n + 2);
  out.append(char((n >> 8) & 0xFF));
  out.append(char(n & 0xFF));
  out.append(char(marker0));
  out.append(char(ttkMarker1));
  out.append(tlvs);
  return out;
}

std::optional<QString> tlvTagValue(const TlvRecords& records, const QString& tag) {
  for (const TlvRecord& record : records) {
    if (record.tag == tag) return record.data;
  }
  return std::nullopt;
}

QString maskCardNumbers(const QString& text) {
  QString out = text;
  qsizetype i = 0;
  while (i < out.size()) {
    if (!out.at(i).isDigit()) {
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < out.size() && out.at(end).isDigit()) ++end;
    if (end - i >= 12) {
      for (qsizetype k = i; k < end - 4; ++k) out[k] = u'*';
    }
    i = end;
  }
  return out;
}

// ---- TTK2 -----------------------------------------------------------------

QByteArray BankTerminalService::encodeBinaryTLV(const QString& tag, const QByteArray& value) {
  QByteArray out = ttkTagBytes(tag);
  out.append(ttkBerLength(value.size()));
  out.append(value);
  return out;
}

QByteArray BankTerminalService::encodeCustomTLV(const QString& tag, const QString& text) {
  const std::optional<QByteArray> bytes = bankToCp1251(text);
  if (!bytes) {
    throw RequestBuildError(QStringLiteral("TTK2 tag %1 holds a character outside Windows-1251").arg(tag));
  }
  return encodeBinaryTLV(tag, *bytes);
}

QString BankTerminalService::bytesToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

std::array<quint8, 2> BankTerminalService::calculateMessageLengthBytes(const QString& hex) {
  const qsizetype n = hex.size() / 2;
  return {quint8((n >> 8) & 0xFF), quint8(n & 0xFF)};
}

QByteArray BankTerminalService::createTLVMessageForTerminal(const QString& operation, const sales::Check& check,
                                                            const sales::FiscalGroup& fiscalGroup,
                                                            qint64 amountKopecks, quint32 requestId) const {
  QByteArray tlvs;
  tlvs += encodeCustomTLV(QStringLiteral("01"), operation);
  tlvs += encodeCustomTLV(QStringLiteral("02"), QString::fromLatin1(ttkSenderId));
  tlvs += encodeCustomTLV(QStringLiteral("03"), check.checkHumanName.left(10));
  tlvs += encodeCustomTLV(QStringLiteral("04"), QString::number(amountKopecks));
  tlvs += encodeCustomTLV(QStringLiteral("08"), QStringLiteral("0b11000000"));
  if (fiscalGroup.bankPaymentRRN) tlvs += encodeCustomTLV(QStringLiteral("18"), *fiscalGroup.bankPaymentRRN);
  tlvs += encodeBinaryTLV(QStringLiteral("5F02"), QByteArray(1, '\0'));
  tlvs += encodeCustomTLV(QStringLiteral("3E"), QStringLiteral("65000"));
  tlvs += encodeBinaryTLV(QStringLiteral("5F0A"), ttkRequestIdBytes(requestId));
  return ttkFrameCountedThroughHex(tlvs);
}

QByteArray BankTerminalService::createSberStatusRequestMessage(const QString& ern, quint32 requestId) const {
  QByteArray tlvs;
  tlvs += encodeCustomTLV(QStringLiteral("01"), QStringLiteral("SRV"));
  tlvs += encodeCustomTLV(QStringLiteral("02"), QString::fromLatin1(ttkSenderId));
  tlvs += encodeCustomTLV(QStringLiteral("03"), ern);
  tlvs += encodeCustomTLV(QStringLiteral("04"), QStringLiteral("000000000000"));
  tlvs += encodeCustomTLV(QStringLiteral("1A"), QStringLiteral("B"));
  tlvs += encodeBinaryTLV(QStringLiteral("5F02"), QByteArray(1, '\0'));
  tlvs += encodeCustomTLV(QStringLiteral("17"), directSberRequestIdHex(requestId));
  tlvs += encodeCustomTLV(QStringLiteral("3E"), QStringLiteral("65000"));
  return ttkFrameWithHeader(tlvs);
}

QByteArray BankTerminalService::createSberCancellationMessage(qint64 amountKopecks, const QString& ern,
                                                              quint32 requestId, const QString& rrn,
                                                              const QString& bankTerminalNumber) const {
  QByteArray tlvs;
  tlvs += encodeCustomTLV(QStringLiteral("01"), QStringLiteral("VOI"));
  tlvs += encodeCustomTLV(QStringLiteral("02"), QString::fromLatin1(ttkSenderId));
  tlvs += encodeCustomTLV(QStringLiteral("03"), ern);
  tlvs += encodeCustomTLV(QStringLiteral("04"), QString::number(amountKopecks).rightJustified(12, u'0'));
  tlvs += encodeCustomTLV(QStringLiteral("17"), QStringLiteral("QSELECT"));
  tlvs += encodeCustomTLV(QStringLiteral("18"), rrn);
  tlvs += encodeCustomTLV(QStringLiteral("5F65"), bankTerminalNumber);
  tlvs += encodeBinaryTLV(QStringLiteral("5F02"), QByteArray(1, '\0'));
  tlvs += encodeCustomTLV(QStringLiteral("3E"), QStringLiteral("65000"));
  tlvs += encodeBinaryTLV(QStringLiteral("5F0A"), ttkRequestIdBytes(requestId));
  return ttkFrameWithHeader(tlvs);
}

QByteArray BankTerminalService::terminalCheckTotalsTlv() const {
  QByteArray tlvs;
  tlvs += encodeCustomTLV(QStringLiteral("01"), QStringLiteral("SRV"));
  tlvs += encodeCustomTLV(QStringLiteral("02"), QString::fromLatin1(ttkSenderId));
  tlvs += encodeCustomTLV(QStringLiteral("03"), QStringLiteral("00000000"));
  tlvs += encodeCustomTLV(QStringLiteral("1A"), QStringLiteral("2"));
  return ttkFrameCountedThroughHex(tlvs);
}

TlvRecords BankTerminalService::decodeTLVStrict(const QByteArray& frame) const {
  const qsizetype size = frame.size();
  if (size < 4) throw TtkFormatError(QStringLiteral("TTK2 response is shorter than header"));
  const auto* b = reinterpret_cast<const quint8*>(frame.constData());
  const qint64 announced = qint64(b[0]) * 256 + b[1];
  if (announced < 2 || announced + 2 != size) {
    throw TtkFormatError(QStringLiteral("TTK2 response length mismatch: expected=%1 actual=%2")
                             .arg(announced + 2)
                             .arg(size));
  }
  TlvRecords records;
  qsizetype pos = 4;
  while (pos < size) {
    const qsizetype tagStart = pos;
    const quint8 first = b[pos++];
    if ((first & 0x1F) == 0x1F) {
      bool ended = false;
      while (pos < size) {
        const quint8 next = b[pos++];
        if ((next & 0x80) == 0) {
          ended = true;
          break;
        }
      }
      if (!ended) throw TtkFormatError(QStringLiteral("Incomplete BER tag"));
    }
    const QByteArray tag = frame.mid(tagStart, pos - tagStart);
    if (pos >= size) throw TtkFormatError(QStringLiteral("Missing BER tag length"));
    const quint8 c = b[pos++];
    qint64 length = c;
    if (c & 0x80) {
      const int k = c & 0x7F;
      if (k == 0 || pos + k > size) throw TtkFormatError(QStringLiteral("Invalid BER extended length"));
      length = 0;
      for (int i = 0; i < k; ++i) {
        // More length bytes than the frame can hold: the value runs past the end anyway.
        if (length > size) {
          length = qint64(size) + 1;
          pos += k - i;
          break;
        }
        length = (length << 8) | b[pos++];
      }
    }
    if (length > size - pos) throw TtkFormatError(QStringLiteral("Incomplete BER tag data"));
    TlvRecord record;
    record.tag = ttkUpperHex(tag);
    record.length = int(length);
    record.raw = frame.mid(pos, length);
    record.data = bankFromCp1251(record.raw);
    record.hex = ttkUpperHex(record.raw);
    records.push_back(std::move(record));
    pos += length;
  }
  if (pos != size) throw TtkFormatError(QStringLiteral("TTK2 response has trailing bytes"));
  return records;
}

std::optional<quint32> BankTerminalService::getDirectSberResponseRequestId(const TlvRecords& records) const {
  for (const TlvRecord& record : records) {
    if (record.tag != u"5F0A") continue;
    if (record.raw.size() != 4) return std::nullopt;
    const auto* b = reinterpret_cast<const quint8*>(record.raw.constData());
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
  }
  return std::nullopt;
}

bool BankTerminalService::isApprovedSberStatusWithoutRequestId(const TlvRecords& records, const QString& ern) const {
  for (const TlvRecord& record : records) {
    if (record.tag == u"5F0A") return false;
  }
  if (tlvTagValue(records, QStringLiteral("81")) != QStringLiteral("SRV")) return false;
  if (tlvTagValue(records, QStringLiteral("82")) != QString::fromLatin1(ttkSenderId)) return false;
  if (tlvTagValue(records, QStringLiteral("83")) != ern) return false;
  const QString error = ttkTrimmedValue(records, "A5");
  if (!error.isEmpty() && error != u"0" && error != u"0000") return false;
  if (tlvTagValue(records, QStringLiteral("A1")) != QStringLiteral("Y")) return false;
  if (tlvTagValue(records, QStringLiteral("9B")) != QStringLiteral("00")) return false;
  return !ttkTrimmedValue(records, "98").isEmpty() && !ttkTrimmedValue(records, "8C").isEmpty();
}

QString BankTerminalService::_directSberTerminalStorageKey(const sales::PrinterDevice& device) {
  const QString third = device.id ? *device.id
                                  : device.ipAddress.value_or(QStringLiteral("unknown")) + u':' +
                                        QString::number(device.port.value_or(0));
  return device.cloudPrefix.value_or(QString()) + u'_' + device.organizationId.value_or(QString()) + u'_' + third;
}

QString BankTerminalService::_directSberRequestIdCounterKey(const sales::PrinterDevice& device) {
  return sberCounterKeyPrefix + _directSberTerminalStorageKey(device);
}

QString BankTerminalService::directSberRequestIdHex(quint32 requestId) {
  return QStringLiteral("%1").arg(requestId, 8, 16, QLatin1Char('0')).toUpper();
}

QCoro::Task<quint32> BankTerminalService::allocateDirectSberRequestId(const sales::PrinterDevice& device) const {
  store::Store* st = store::Store::instance();
  store::Box* box = st ? st->box(QString::fromLatin1(store::boxes::cloudInformationBox)) : nullptr;
  if (!box || !box->isOpen()) throw store::BoxClosedError();
  const QString key = _directSberRequestIdCounterKey(device);
  // Read, count on and write under one lock: two allocations never see the same last id.
  AsyncLock& lock = store::HiveWriteProtector::lockFor(*box, store::Key(key));
  AsyncLock::Guard guard = co_await lock.lock();
  store::Store* again = store::Store::instance();
  box = again ? again->box(QString::fromLatin1(store::boxes::cloudInformationBox)) : nullptr;
  if (!box || !box->isOpen()) throw store::BoxClosedError();
  const store::Value stored = box->get(store::Key(key));
  qint64 last = 0;
  if (stored.isInt()) {
    last = stored.toInt();
  } else if (stored.isDouble() && std::isfinite(stored.toDouble())) {
    const double whole = std::trunc(stored.toDouble());
    last = whole > 9.0e18 ? std::numeric_limits<qint64>::max() : whole < -9.0e18 ? -1 : qint64(whole);
  } else if (stored.isBigInt()) {
    last = -1;  // beyond every id: start again at 1
  } else {
    const quint32 r = QRandomGenerator::system()->bounded(2147483647u);
    quint32 seed = (r ^ quint32(quint64(appClock().nowUs()) & 0xFFFFFFFFu)) & ~quint32(1);
    if (seed == 0) seed = 1;
    last = seed;
  }
  qint64 next = last >= qint64(maxSberRequestId) || last < 0 ? 0 : last + 1;
  if (next <= 0 || next > qint64(maxSberRequestId)) next = 1;
  store::Write write = box->put(store::Key(key), store::Value(next));
  co_await std::move(write);
  co_return quint32(next);
}

// ---- InPas ----------------------------------------------------------------

QByteArray BankTerminalService::stringToAsciiBytes(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c.unicode() > 0x7F) throw RequestBuildError(QStringLiteral("InPas value holds a character outside ASCII"));
    out.append(char(c.unicode()));
  }
  return out;
}

quint8 BankTerminalService::getMostSignificantByteOfString(const QString& text) {
  if (text.size() > 65535) throw RequestBuildError(QStringLiteral("Length must be between 0 and 65535."));
  return quint8((text.size() >> 8) & 0xFF);
}

quint8 BankTerminalService::getLeastSignificantByteOfString(const QString& text) {
  if (text.size() > 65535) throw RequestBuildError(QStringLiteral("Length must be between 0 and 65535."));
  return quint8(text.size() & 0xFF);
}

quint16 BankTerminalService::crc16(const QByteArray& bytes) {
  quint16 reg = 0;
  for (char ch : bytes) {
    const quint8 byte = quint8(ch);
    for (int bit = 7; bit >= 0; --bit) {
      const bool f = (((byte >> bit) & 1) != 0) != ((reg & 0x8000) != 0);
      reg = quint16(reg << 1);
      if (f) reg ^= 0x8005;
    }
  }
  return reg;
}

quint16 BankTerminalService::crc16msb(const QByteArray& bytes) {
  const quint16 crc = crc16(bytes);
  return quint16((crc >> 8) | (crc << 8));
}

bool BankTerminalService::checkCrc16msb(const QByteArray& frame) const {
  if (frame.size() < 2) return false;
  const quint16 computed = crc16(frame.first(frame.size() - 2));
  const quint8 high = quint8(frame.at(frame.size() - 2));
  const quint8 low = quint8(frame.at(frame.size() - 1));
  debugLog(QStringLiteral("InPas CRC received %1, computed %2")
               .arg(quint16((high << 8) | low), 4, 16, QLatin1Char('0'))
               .arg(computed, 4, 16, QLatin1Char('0')));
  return high == quint8(computed >> 8) && low == quint8(computed & 0xFF);
}

QByteArray BankTerminalService::createInPasMessageToTerminal(const QString& operationCode,
                                                             const std::optional<QString>& terminalId,
                                                             const std::optional<QString>& softwareId,
                                                             const InPasRequestFields& fields) const {
  QByteArray body;
  body += inPasFieldBytes(25, operationCode);
  if (fields.commandType) body += inPasFieldBytes(65, *fields.commandType);
  if (terminalId) body += inPasFieldBytes(27, *terminalId);
  if (fields.toPayWithBankTerminal) body += inPasFieldBytes(0, *fields.toPayWithBankTerminal);
  if (fields.currencyCode) body += inPasFieldBytes(4, *fields.currencyCode);
  if (softwareId) body += inPasFieldBytes(89, *softwareId);
  if (fields.authCode) body += inPasFieldBytes(13, *fields.authCode);
  if (fields.rrn) body += inPasFieldBytes(14, *fields.rrn);
  if (body.size() > 65535) throw RequestBuildError(QStringLiteral("Length must be between 0 and 65535."));
  QByteArray out;
  out.reserve(body.size() + 5);
  out.append(char(inPasStx));
  out.append(char(body.size() & 0xFF));
  out.append(char((body.size() >> 8) & 0xFF));
  out.append(body);
  const quint16 crc = crc16(out);
  out.append(char(crc >> 8));
  out.append(char(crc & 0xFF));
  return out;
}

std::map<int, QString> BankTerminalService::parseInPasTerminalResponse(const QByteArray& frame) const {
  std::map<int, QString> fields;
  const qsizetype end = frame.size() - 2;
  const auto* b = reinterpret_cast<const quint8*>(frame.constData());
  qsizetype pos = 3;
  while (pos < end) {
    if (pos + 3 > end) {
      debugLog(QStringLiteral("InPas reply: field header at %1 runs into the CRC").arg(pos));
      break;
    }
    const int number = b[pos];
    const qsizetype length = qsizetype(b[pos + 1]) | (qsizetype(b[pos + 2]) << 8);
    if (pos + 3 + length > end) {
      debugLog(QStringLiteral("InPas reply: field %1 at %2 runs into the CRC").arg(number).arg(pos));
      break;
    }
    fields[number] = bankFromCp1251(frame.mid(pos + 3, length));
    pos += 3 + length;
  }
  for (int number : {14, 25, 27, 39, 19}) {
    const auto it = fields.find(number);
    if (it == fields.end()) continue;
    debugLog(inPasFieldLabel(number) + QStringLiteral(": ") + maskCardNumbers(it->second));
  }
  if (const auto it = fields.find(90); it != fields.end()) {
    debugLog(QStringLiteral("Field 90 (Print Data):"));
    for (const QString& line : it->second.split(u'~')) {
      if (line.trimmed().isEmpty()) continue;
      const QStringList items = line.split(u'^');
      const QString value = items.size() >= 3 ? items.at(2) : QStringLiteral("No Value");
      debugLog(QStringLiteral("  ") + maskCardNumbers(items.at(0)) + QStringLiteral(": ") + maskCardNumbers(value));
    }
  }
  return fields;
}

// ---- PBF and kiosk: bank_terminal_http.cpp ----------------------------------

}  // namespace zelmora::bank
