#pragma once
// The guest bill ("ПРЕЧЕК") of an open check: what the bill needs of the
// terminal beyond the kitchen send's host, and its pure parts: which devices
// print it, the bill lines under their guests with the winning discount of
// each line, the register payload and what a device's answer means. The
// flow itself is the kitchen send's (KitchenSend::executePrecheckPrinting,
// printPrecheck, printReservation).

#include "records/sales_fwd.h"
#include "services/kitchen/kitchen_send.h"

#include <QByteArray>

namespace zelmora::pricing {
class PricingEngine;
}

namespace zelmora::kitchen {

// What a bill on a network receipt printer is printed with.
struct PosPrecheck {
  CheckPtr check;
  int guestsNumber = 0;
  DevicePtr device;
  sales::ProductList lines;
  std::optional<QString> tipsQrImagePath;
  double totalCost = 0;
  std::optional<QString> staffName;
  std::optional<QString> tipsNetmonetCode;
  std::optional<QString> tipsSberCode;
  std::optional<QString> reservationNumber;
};

class KitchenBillHost {
 public:
  virtual ~KitchenBillHost() = default;

  virtual pricing::PricingEngine pricingEngine() const = 0;
  // The marking codes the check still lacks, as the text to show; none when complete.
  virtual std::optional<QString> checkMarkingError(const sales::Check& check) const = 0;
  virtual std::shared_ptr<sales::StaffMember> staffMemberForTerminal(const QString& id) const = 0;
  virtual std::shared_ptr<sales::Organization> organizationById(const QString& id) const = 0;
  // The app-wide flag that keeps the bill button disabled.
  virtual void setPrecheckLoading(bool value) = 0;
  // Queues CHECK_PRINT_PRECHECK with the check as it is now.
  virtual QCoro::Task<void> queuePrecheckPrinting(CheckPtr check) = 0;
  // printPrecheck through the relay box `box` for a register of `deviceType`.
  virtual QCoro::Task<std::optional<QString>> printPrecheckOnRelayBox(DevicePtr box, QString deviceType,
                                                                      Json payload) = 0;
  // False when the register reports no paper or an open cover; a platform failure raises.
  virtual QCoro::Task<bool> hasPaperAndIsClosed(DevicePtr device) = 0;
  // The receipt printer's answer text.
  virtual QCoro::Task<QString> printPrecheckOnPosPrinter(PosPrecheck bill) = 0;
  // Both Bluetooth permissions (scan, then connect) granted.
  virtual QCoro::Task<bool> bluetoothPermissionsGranted() = 0;
};

// ---- Texts -----------------------------------------------------------------------
QString precheckStaffUnknownText();
QString precheckFailedText();
QString precheckPaperText();
QString bluetoothPermissionsText();
// A device's own failure, with the advice to print the bill later.
QString precheckReportedText(const QString& errorString);

// ---- Devices ---------------------------------------------------------------------
// The device prints bills for the terminal's organization (a receipt printer
// only when it is bound to this terminal; label printers never).
bool printsPrecheck(const sales::PrinterDevice& device, const std::optional<QString>& terminalOrganization,
                    bool boundToThisTerminal);

// ---- Lines -------------------------------------------------------------------------
// The highest table-person number of the servings; in the stacked mode also of the lines.
int precheckGuestsNumber(const sales::Check& check);
// The discount printed on one line (a copy), or null.
std::shared_ptr<sales::Discount> precheckWinningDiscount(const pricing::PricingEngine& engine,
                                                         const sales::Product& line, const sales::Check& check);
// One check line as the bill prints it under guest `tablePersonNumber`.
std::shared_ptr<sales::Product> prepareProductForPrecheck(const pricing::PricingEngine& engine,
                                                          const std::shared_ptr<sales::Product>& line,
                                                          const sales::Check& check,
                                                          const sales::Number& tablePersonNumber);
// The bill lines: by serving and guest, prepared; without servings the lines as stored.
sales::ProductList precheckLines(const pricing::PricingEngine& engine, const sales::Check& check);

// ---- Tips QR -----------------------------------------------------------------------
// Where the downloaded tips QR image is kept: "<documents>/images/tips_qr_code.bmp"
// (ZELMORA_DOCUMENTS_DIR names the documents folder).
QString tipsQrImagePath();
// Only a 200 answer whose body is a picture is worth printing.
bool isTipsQrImage(int statusCode, const QByteArray& body);
// A device's tips QR link and, for a device on the network, the image to fetch
// (Sber's code replaces Netmonet's).
struct TipsQrChoice {
  std::optional<QString> url;
  std::optional<QString> download;
};
TipsQrChoice chooseTipsQr(const sales::Organization* organization, const sales::StaffMember& staff,
                          const sales::PrinterDevice& device);
// The fetched image's file (5 s limit), or none.
QCoro::Task<std::optional<QString>> downloadTipsQr(QString url);

// ---- Payload and answers ---------------------------------------------------------
struct PrecheckPayloadInput {
  int guestsNumber = 0;
  std::optional<QString> staffName;
  std::optional<QString> reservationNumber;
  DateTime now;
  sales::ProductList lines;
  double totalCost = 0;
  std::optional<QString> tipsQrCode;
  std::optional<QString> tipsQrCodeUrl;
  std::optional<QString> tipsNetmonetCode;
  std::optional<QString> tipsSberCode;
};
// printPrecheck / printPrecheckStrikh, keys in the register's order (without
// the Bluetooth address the channel's ATOL adds last).
Json precheckPayload(const sales::Check& check, const sales::PrinterDevice& device, const PrecheckPayloadInput& in);

enum class PrecheckAnswerKind { failed, printed, reported };
struct PrecheckAnswer {
  PrecheckAnswerKind kind = PrecheckAnswerKind::failed;
  std::optional<QString> checkTechnicalName;
  QString errorString;
};
// Null, "FAIL", a text that is no JSON object and {"printError": true} failed;
// an object with a non-null `errorString` reported; any other object printed.
PrecheckAnswer readPrecheckAnswer(const std::optional<QString>& reply);

// ---- One bill print (the kitchen send's and the journal's) ------------------------
struct PrecheckRun {
  CheckPtr copy;  // the printed check (a copy)
  double totalCost = 0;
  int guestsNumber = 0;
  sales::ProductList lines;
  std::shared_ptr<sales::Organization> organization;
};
// The check priced, then stacked for the bill, with the terminal organization.
std::shared_ptr<PrecheckRun> makePrecheckRun(KitchenBillHost& bill, const sales::Check& check,
                                             const std::optional<QString>& terminalOrganization);
// The payload of one device: the run's figures, the opener's name and tips
// codes, the tips QR (fetched for a device on the network).
QCoro::Task<PrecheckPayloadInput> precheckPayloadInputFor(KitchenBillHost& bill, std::shared_ptr<const PrecheckRun> run,
                                                          DevicePtr device, DateTime now);
PosPrecheck posPrecheckOf(const PrecheckRun& run, DevicePtr device, const PrecheckPayloadInput& in);

}  // namespace zelmora::kitchen
