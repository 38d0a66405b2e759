/*
 * Prints guest bills, discount reports and test receipts on a network printer. Each print task
 * checks the address, loads the printer profile, builds the complete byte block, and then
 * connects, sends and closes through its own PosPrinterConnection, though the order of the early
 * steps differs between them. The bytes are complete before the first one is sent, so a layout
 * error leaves no partial receipt. The first two tasks answer with JSON text holding either
 * success or an errorString for the user, while the test receipt answers with a TestCheckOutcome.
 */
#include "services/printing/pos_printing.h"

#include "services/printing/capability_profile.h"
#include "services/printing/discount_report.h"
#include "services/printing/guest_bill.h"
#include "services/printing/pos_printer_connection.h"
#include "services/printing/printing_error.h"
#include "services/session/session_keys.h"
#include "services/store/box.h"
#include "services/store/store.h"
#include "utils/app_strings.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QFile>
#include <QImage>

namespace zelmora::printing {

namespace {

QString posReplyText(const Json& reply) { return QString::fromStdString(reply.dump()); }

QString posErrorReply(const QString& message) { return posReplyText(Json{{"errorString", message.toStdString()}}); }

// A variable that is unset, empty or made of spaces only gives the fallback, so the result is not
// blank as long as the fallback is not.
QString printingSettingOr(const char* name, const char* fallback) {
  const QString value = qEnvironmentVariable(name).trimmed();
  return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

// The account's currency code as stored now; "RUB" before the store is open.
QString storedCurrencyCode() {
  // Every gap on the way, from a missing store or a closed box to an absent key, leads to the same
  // default, and so does an exception while reading. A bill is therefore not held up by account
  // data that cannot be read.
  try {
    store::Store* s = store::Store::instance();
    store::Box* box = s ? s->box(QString::fromLatin1(store::boxes::cloudInformationBox)) : nullptr;
    if (!box || !box->isOpen()) return ui::AppStrings::currencyCode(nullptr);
    const QString key = session::key(session::keys::cloudInformation);
    if (!box->containsKey(key)) return ui::AppStrings::currencyCode(nullptr);
    const Json information = box->getJson(key);
    return ui::AppStrings::currencyCode(&information);
  } catch (const std::exception&) {
    return ui::AppStrings::currencyCode(nullptr);
  }
}

std::optional<quint16> devicePort(const sales::PrinterDevice& device) {
  // The range is checked before the cast, because a 16-bit port would wrap: 70000 would turn into
  // 4464.
  if (!device.port || *device.port <= 0 || *device.port > 65535) return std::nullopt;
  return quint16(*device.port);
}

}  // namespace

TipsServiceSettings TipsServiceSettings::fromEnvironment() {
  // The environment is read on each call, so nothing is cached between two bills.
  return {printingSettingOr("ZELMORA_TIPS_SITE_NAME", "tips.zelmora.app"),
          printingSettingOr("ZELMORA_BANK_TIPS_PAGE_URL", "https://pay.zelmora.app/tips")};
}

QString noPrinterConnectionText(const QString& deviceName) {
  return QStringLiteral("Нет соединения с принтером ") + deviceName + QStringLiteral("!\n ПРЕЧЕК НЕ БЫЛ НАПЕЧАТАН!\n");
}

QString precheckNotSentText(const QString& deviceName) {
  return QStringLiteral("Не удалось послать пречек на принтер ") + deviceName +
         QStringLiteral("!\n ЧЕК НЕ БЫЛ НАПЕЧАТАН!\n Проинформируйте сотрудников цеха и свяжитесь с администратором.");
}

QString discountReportNotSentText(const QString& deviceName) {
  return QStringLiteral("Не удалось отправить отчет по скидкам на принтер ") + deviceName +
         QStringLiteral(". Проверьте связь с принтером.");
}

// The arguments are taken by value because the task outlives the call: after the first suspension,
// references to the caller's objects could dangle. Every failure comes back as a reply with
// errorString.
QCoro::Task<QString> printPrecheckOnPosPrinter(sales::Check check, int guestsCount, sales::PrinterDevice device,
                                               sales::ProductList lines, std::optional<QString> tipsQrImagePath,
                                               double total, std::optional<QString> staffName,
                                               std::optional<QString> firstTipsCode,
                                               std::optional<QString> bankTipsCode,
                                               std::optional<QString> reservationNumber) {
  const QString deviceName = device.name.value_or(QString());
  const std::optional<quint16> port = devicePort(device);
  // A device without a usable address or port is turned down before the profile is loaded or a
  // socket is opened.
  if (!device.ipAddress || device.ipAddress->isEmpty() || !port) co_return posErrorReply(precheckNotSentText(deviceName));

  // Optional so that it can be filled inside the try block and still be used for the layout
  // further down.
  std::optional<CapabilityProfile> profile;
  try {
    profile = CapabilityProfile::load();
  } catch (const PrintingError& e) {
    debugLog(QStringLiteral("Could not load the printer profile: ") + QString::fromUtf8(e.what()));
    co_return posErrorReply(precheckNotSentText(deviceName));
  }

  PosPrinterConnection connection;
  auto connecting = connection.connectTo(*device.ipAddress, *port);
  const bool connected = co_await connecting;
  // This is the one failure here with its own message, telling the user that the printer could not
  // be reached at all.
  if (!connected) co_return posErrorReply(noPrinterConnectionText(deviceName));

  QByteArray bytes;
  try {
    GuestBillOptions options;
    options.deviceEncoding = device.deviceEncoding.value_or(QString());
    options.total = total;
    options.staffName = staffName;
    options.firstTipsCode = firstTipsCode;
    options.bankTipsCode = bankTipsCode;
    options.reservationNumber = reservationNumber;
    options.currencyCode = storedCurrencyCode();
    // The time is taken after the connection is up, so a slow connect does not make the printed
    // time early.
    options.printedAt = appClock().now();
    const TipsServiceSettings tips = TipsServiceSettings::fromEnvironment();
    options.firstTipsSiteName = tips.firstTipsSiteName;
    options.bankTipsPageAddress = tips.bankTipsPageAddress;
    if (tipsQrImagePath && !tipsQrImagePath->isEmpty()) {
      QFile file(*tipsQrImagePath);
      // The exception is caught below, so a given image path that cannot be opened stops the whole
      // bill.
      if (!file.open(QIODevice::ReadOnly)) throw PrintingError("the tips image cannot be read");
      // A file that is not a picture is left off the bill.
      options.tipsQrImage = QImage::fromData(file.readAll());
    }
    bytes = buildGuestBillBytes(check, guestsCount, lines, options, *profile);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not lay out the guest bill: ") + QString::fromUtf8(e.what()));
    // The connection is already open at this point, so it is dropped before the failure is
    // reported.
    connection.abort();
    co_return posErrorReply(precheckNotSentText(deviceName));
  }

  auto sending = connection.writeAndFlush(bytes);
  const bool sent = co_await sending;
  if (!sent) {
    connection.abort();
    co_return posErrorReply(precheckNotSentText(deviceName));
  }
  auto closing = connection.close();
  const bool closed = co_await closing;
  // A close that fails or times out is reported as a failed print, unlike in the test receipt,
  // where it is ignored.
  if (!closed) co_return posErrorReply(precheckNotSentText(deviceName));
  // Success is the text "true" in this reply, whereas the discount report answers with a boolean;
  // code that reads both has to accept each form.
  co_return posReplyText(Json{{"success", "true"}, {"checkTechnicalName", check.checkTechnicalName.toStdString()}});
}

QCoro::Task<QString> printDiscountReportOnPosPrinter(sales::PrinterDevice device, QString rowsJson) {
  const QString deviceName = device.name.value_or(QString());
  // The failure reply is built once at the start, since every way out except success returns the
  // same text.
  const QString failure = posErrorReply(discountReportNotSentText(deviceName));
  QString encoding = device.deviceEncoding.value_or(QString());
  // Only the empty encoding is replaced here. "UTF8" is passed on as a name, whereas
  // guestBillCodeTable turns it into no table.
  if (encoding.isEmpty()) encoding = QStringLiteral("CP866");
  QByteArray bytes;
  try {
    const CapabilityProfile profile = CapabilityProfile::load();
    // The report is laid out before the address is checked and before connecting, so bad rows do
    // not open a connection.
    bytes = buildDiscountReportBytes(rowsJson, encoding, profile);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not lay out the discount report: ") + QString::fromUtf8(e.what()));
    co_return failure;
  }
  const std::optional<quint16> port = devicePort(device);
  if (!device.ipAddress || device.ipAddress->isEmpty() || !port) co_return failure;

  PosPrinterConnection connection;
  auto connecting = connection.connectTo(*device.ipAddress, *port);
  const bool connected = co_await connecting;
  if (!connected) co_return failure;
  auto sending = connection.writeAndFlush(bytes);
  const bool sent = co_await sending;
  if (!sent) {
    connection.abort();
    co_return failure;
  }
  auto closing = connection.close();
  const bool closed = co_await closing;
  if (!closed) co_return failure;
  co_return posReplyText(Json{{"success", true}});
}

QByteArray buildTestCheckBytes(const QString& deviceEncoding, const CapabilityProfile& profile) {
  EscPosBuilder printer(profile);
  printer.reset();
  EscPosStyle style;
  style.align = EscPosAlign::center;
  // Uses the same encoding rule as the guest bill, so a test receipt exercises the code table a
  // real bill would use.
  style.codeTable = guestBillCodeTable(deviceEncoding);
  printer.text(QStringLiteral("Тестовый чек"), style);
  printer.feed(2);
  printer.feedAndCut();
  return printer.bytes();
}

QCoro::Task<TestCheckOutcome> printTestCheckOnPosPrinter(std::optional<QString> host, std::optional<qint64> port,
                                                         QString deviceEncoding) {
  // Only the failure branches set the kind. When everything succeeds, the outcome goes back as it
  // was constructed.
  TestCheckOutcome outcome;
  if (!host || host->isEmpty() || !port || *port <= 0 || *port > 65535) {
    outcome.kind = TestCheckOutcome::Kind::failed;
    outcome.error = QStringLiteral("the printer has no address or port");
    co_return outcome;
  }
  PosPrinterConnection connection;
  auto connecting = connection.connectTo(*host, quint16(*port));
  const bool connected = co_await connecting;
  // An unreachable printer gets its own kind without an error text, which lets the caller tell it
  // from a failure in the settings, the layout or the sending.
  if (!connected) {
    outcome.kind = TestCheckOutcome::Kind::notConnected;
    co_return outcome;
  }
  QByteArray bytes;
  try {
    const CapabilityProfile profile = CapabilityProfile::load();
    bytes = buildTestCheckBytes(deviceEncoding, profile);
  } catch (const std::exception& e) {
    // The layout runs after connecting here, so a failure must also drop the open connection.
    connection.abort();
    outcome.kind = TestCheckOutcome::Kind::failed;
    outcome.error = QString::fromUtf8(e.what());
    co_return outcome;
  }
  auto sending = connection.writeAndFlush(bytes);
  const bool sent = co_await sending;
  if (!sent) {
    connection.abort();
    outcome.kind = TestCheckOutcome::Kind::failed;
    outcome.error = QStringLiteral("the printer did not take the receipt");
    co_return outcome;
  }
  auto closing = connection.close();
  co_await closing;  // the receipt went out; a failed close changes nothing
  co_return outcome;
}

}  // namespace zelmora::printing
