// The guest bill's flow as members of the kitchen send: the bill action with
// its refusals and stamps, the print on every bill device, the tips QR image,
// the reservation's print buttons.

#include "records/organization.h"
#include "records/staff_member.h"
#include "services/cloud/local_http.h"
#include "services/fiscal_registers/register_router.h"
#include "services/kitchen/kitchen_bill.h"
#include "services/pricing/pricing_engine.h"
#include "utils/debug_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::kitchen {

namespace {

// The bill waits for this download before a device's payload is built, so the limit bounds how
// long a slow image can hold up that device.
constexpr qint64 tipsQrDownloadMs = 5000;

// An unset code and an empty one both count as no code.
bool hasTextOfBill(const std::optional<QString>& text) { return text && !text->isEmpty(); }

struct TipsChoiceOfBill {
  std::optional<QString> url;       // tipsQrCodeUrl
  std::optional<QString> download;  // the image to fetch, for a device on the network
};

// Which tips QR code a device prints: Sber's replaces Netmonet's.
TipsChoiceOfBill chooseTipsOfBill(const sales::Organization* organization, const sales::StaffMember& staff,
                                  const sales::PrinterDevice& device) {
  // Each organization flag must be on and the staff member must have a code of that kind,
  // otherwise that service is skipped. Both fields stay empty when nothing matches.
  TipsChoiceOfBill choice;
  if (!organization) return choice;
  const bool netmonet = organization->tipsNetmonet.value_or(false);
  const bool sber = organization->tipsSber.value_or(false);
  if (!netmonet && !sber) return choice;
  const bool onNetwork = device.ipAddress.has_value();
  // A device without an IP address gets the plain code and nothing to fetch. A networked one
  // prefers the bitmap link, falls back to the code, and fetches whichever was taken.
  const auto take = [&](const std::optional<QString>& code, const std::optional<QString>& bitmap) {
    if (!onNetwork) {
      choice.url = code;
      choice.download.reset();
      return;
    }
    choice.url = hasTextOfBill(bitmap) ? bitmap : code;
    choice.download = choice.url;
  };
  if (hasTextOfBill(staff.tipsQrCode) && netmonet) take(staff.tipsQrCode, staff.tipsQrCodeBmp);
  // Order decides the winner: with both flags on and both codes filled, this second call
  // overwrites both fields. If the Sber code is empty, the Netmonet choice from the line above
  // stays.
  if (hasTextOfBill(staff.tipsQrCodeSber) && sber) take(staff.tipsQrCodeSber, staff.tipsQrCodeSberBmp);
  return choice;
}

// The downloaded image's file, or none: a slow, failing or non-image answer prints no QR.
QCoro::Task<std::optional<QString>> downloadTipsQrOfBill(QString url) {
  try {
    QCoro::Task<cloud::HttpResponse> fetching = cloud::local_http::get(QUrl(url), tipsQrDownloadMs);
    const cloud::HttpResponse response = co_await std::move(fetching);
    // The answer is checked before the file is opened, so a rejected one does not truncate an
    // image already stored at the path.
    if (!isTipsQrImage(response.statusCode, response.body)) co_return std::nullopt;
    const QString path = tipsQrImagePath();
    // mkpath also succeeds when the folder already exists, so this stops only when the folder
    // cannot be made.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) co_return std::nullopt;
    QFile file(path);
    // A short write counts as a failure, so a partly stored image is not reported as a usable
    // path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(response.body) != response.body.size())
      co_return std::nullopt;
    // QFile buffers its writes, so the file is closed to push the last bytes to disk before the
    // path is handed to a printer.
    file.close();
    co_return path;
  } catch (const std::exception& e) {
    // The exception ends here and the caller gets no path, so a failed fetch costs the bill its QR
    // image but not the print.
    debugLog(QStringLiteral("Could not download the tips QR code: ") + QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}

}  // namespace

TipsQrChoice chooseTipsQr(const sales::Organization* organization, const sales::StaffMember& staff,
                          const sales::PrinterDevice& device) {
  const TipsChoiceOfBill choice = chooseTipsOfBill(organization, staff, device);
  return TipsQrChoice{choice.url, choice.download};
}

QCoro::Task<std::optional<QString>> downloadTipsQr(QString url) { return downloadTipsQrOfBill(std::move(url)); }

// Gathers what is the same for all devices of one bill, so that pricing runs once and the devices
// print the same figures. It works on a copy, which leaves the edited check out of the preparation
// for printing.
std::shared_ptr<PrecheckRun> makePrecheckRun(KitchenBillHost& bill, const sales::Check& check,
                                             const std::optional<QString>& terminalOrganization) {
  auto run = std::make_shared<PrecheckRun>();
  {
    // The engine lives only inside this block and is gone before the run is returned, so it is not
    // held while devices print.
    const pricing::PricingEngine engine = bill.pricingEngine();
    run->copy = check.makeCopy();
    // The total is taken before the next line replaces the copy with the prepared one. The guest
    // count and the lines after it are read from the prepared copy, so moving any of these steps
    // changes what they are computed from.
    run->totalCost = engine.getCheckTotal(run->copy);
    run->copy = engine.prepareStackedPrecheck(run->copy);
    run->guestsNumber = precheckGuestsNumber(*run->copy);
    run->lines = precheckLines(engine, *run->copy);
  }
  // Without a terminal organization the pointer stays null, and the tips codes and QR are then
  // left out further down.
  if (terminalOrganization) run->organization = bill.organizationById(*terminalOrganization);
  return run;
}

// Adds to the shared run what depends on the staff member and the device. The run is taken by
// value as a shared pointer, so the coroutine holds it and the reference to its check stays valid
// across the download.
QCoro::Task<PrecheckPayloadInput> precheckPayloadInputFor(KitchenBillHost& bill, std::shared_ptr<const PrecheckRun> run,
                                                          DevicePtr device, DateTime now) {
  const sales::Check& copy = *run->copy;
  std::shared_ptr<sales::StaffMember> staff;
  // An unknown or unset opener leaves the staff pointer null. The input is still built, just
  // without a name, codes or QR.
  if (copy.openedById) staff = bill.staffMemberForTerminal(*copy.openedById);

  PrecheckPayloadInput in;
  in.guestsNumber = run->guestsNumber;
  in.now = now;
  in.lines = run->lines;
  in.totalCost = run->totalCost;
  if (staff) {
    in.staffName = staff->name;
    const sales::Organization* organization = run->organization.get();
    if (organization && organization->tipsNetmonet.value_or(false)) in.tipsNetmonetCode = staff->netmonetTipsCode();
    if (organization && organization->tipsSber.value_or(false)) in.tipsSberCode = staff->sberTipsCode();
    // The QR is looked up only for a check with servings, while the two text codes above are
    // filled for a check without servings as well.
    if (!copy.servings.empty()) {
      const TipsChoiceOfBill tips = chooseTipsOfBill(organization, *staff, *device);
      in.tipsQrCodeUrl = tips.url;
      if (tips.download) {
        auto downloading = downloadTipsQrOfBill(*tips.download);
        // A failed download leaves this empty while the URL set above remains, so the payload can
        // still carry the link.
        in.tipsQrCode = co_await std::move(downloading);
      }
    }
  }
  co_return in;
}

// Joins the shared run with the values found for one device. Just the downloaded file's path is
// passed on, not the URL, so a device without an IP address, for which nothing is downloaded, gets
// no QR image here.
PosPrecheck posPrecheckOf(const PrecheckRun& run, DevicePtr device, const PrecheckPayloadInput& in) {
  PosPrecheck pos;
  pos.check = run.copy;
  pos.guestsNumber = run.guestsNumber;
  pos.device = std::move(device);
  pos.lines = run.lines;
  pos.tipsQrImagePath = in.tipsQrCode;
  pos.totalCost = run.totalCost;
  pos.staffName = in.staffName;
  pos.tipsNetmonetCode = in.tipsNetmonetCode;
  pos.tipsSberCode = in.tipsSberCode;
  pos.reservationNumber = in.reservationNumber;
  return pos;
}

// ---- The bill action --------------------------------------------------------------

QCoro::Task<void> KitchenSend::executePrecheckPrinting(bool preorderCheck, std::function<void()> resetSearch) {
  // The check is held locally because the member may point elsewhere after a suspension. The steps
  // run in a fixed order: refusals, stamps, queue, save, print, delivery. Each refusal clears the
  // loading flag before it tells the user, and leaves the check unstamped.
  const CheckPtr check = _check;
  KitchenBillHost* bill = billHost;
  if (!check || !bill) {
    if (bill) bill->setPrecheckLoading(false);
    co_return;
  }
  KitchenSendHost& host = _host;
  // A preorder bill skips the marking check but still needs a known staff member.
  if (!preorderCheck) {
    if (const std::optional<QString> marking = bill->checkMarkingError(*check)) {
      bill->setPrecheckLoading(false);
      auto told = host.tellUser(*marking);
      co_await std::move(told);
      co_return;
    }
  }
  if (!check->openedById || !bill->staffMemberForTerminal(*check->openedById)) {
    bill->setPrecheckLoading(false);
    auto told = host.tellUser(precheckStaffUnknownText());
    co_await std::move(told);
    co_return;
  }
  // The search is reset only once the refusals are passed, so a refused bill leaves it as it was.
  // The callback may be empty.
  if (resetSearch) resetSearch();

  // An earlier send time is kept; only a check that has none gets the current moment, in UTC.
  if (!check->sentToKitchenDateTime) check->sentToKitchenDateTime = host.now().toUtc();
  // A missing number counts as 0, so the first action writes 1, and a check at 4 goes to 5.
  const qint64 next = (check->checkOperationNumber ? check->checkOperationNumber->toInt() : 0) + 1;
  check->checkOperationNumber = sales::Number(next);
  check->productsDateTimes = host.updateProductsSentToKitchenDatetimes(*check);
  {
    // Queued after the stamps, so the check handed over already has its new operation number and
    // product times. It also comes before the print, so a printer failure does not lose the queued
    // operation.
    auto queued = bill->queuePrecheckPrinting(check);
    co_await std::move(queued);
  }
  host.recordLocalEdit();
  {
    auto saved = host.saveCheck(check);
    co_await std::move(saved);
  }
  {
    auto printing = printPrecheck(check);
    co_await std::move(printing);
  }
  try {
    // By now the operation is queued, the check saved and the print attempted, so a failed start
    // is logged and not raised to the caller.
    host.startQueueDelivery();
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not start the queue delivery after the bill: ") + QString::fromUtf8(e.what()));
  }
}

// ---- The bill print ---------------------------------------------------------------

QCoro::Task<void> KitchenSend::printPrecheck(CheckPtr check) {
  KitchenBillHost* bill = billHost;
  if (!check || !bill) co_return;
  KitchenSendHost& host = _host;
  const bool reservation = _reservationMode;

  // printReservation calls this method directly, past the staff check of executePrecheckPrinting,
  // so reservation mode repeats that check here.
  if (reservation && (!check->openedById || !bill->staffMemberForTerminal(*check->openedById))) {
    bill->setPrecheckLoading(false);
    auto told = host.tellUser(precheckStaffUnknownText());
    co_await std::move(told);
    co_return;
  }

  const std::optional<QString> organization = host.terminalOrganization();
  const std::shared_ptr<const PrecheckRun> run = makePrecheckRun(*bill, *check, organization);

  bool anyDevice = false;
  // The list is kept in a local because the loop suspends at each device and the host's own list
  // may change meanwhile.
  const std::vector<DevicePtr> devices = host.devices();
  for (const DevicePtr& device : devices) {
    if (!device || !printsPrecheck(*device, organization, host.isDeviceBoundToThisTerminal(*device))) continue;
    anyDevice = true;
    auto printing = _printPrecheckOnDevice(device, run);
    const bool goOn = co_await std::move(printing);
    // False means the user was already told of something that stops the whole bill: the remaining
    // devices and the table reload below are skipped.
    if (!goOn) co_return;
  }
  // The per-device code clears the loading flag, so with no matching device it has to be cleared
  // here. Outside reservation mode the bill is then stamped as printed although no paper came out.
  if (!anyDevice) {
    bill->setPrecheckLoading(false);
    if (!reservation) {
      auto stamping = _stampPrecheckPrinted(run->copy->checkTechnicalName);
      co_await std::move(stamping);
    }
  }
  if (!reservation && host.tableModeOn()) host.reloadTables();
}

// The current check is looked up again because the user may have opened another one while the bill
// was printing. If the names differ, nothing is stamped or saved.
QCoro::Task<void> KitchenSend::_stampPrecheckPrinted(QString checkTechnicalName) {
  const CheckPtr current = _host.currentCheck();
  if (!current || current->checkTechnicalName != checkTechnicalName) co_return;
  current->precheckPrintedDateTime = _host.now().toLocal();
  auto saved = _host.saveCheck(current);
  co_await std::move(saved);
}

// Prints the bill on one device and returns whether to go on with the next. False comes only from
// the ATOL branch, for refused Bluetooth permissions or a register that is not ready; failures in
// the print itself still return true.
QCoro::Task<bool> KitchenSend::_printPrecheckOnDevice(DevicePtr device, std::shared_ptr<const PrecheckRun> run) {
  // Dereferenced without a test: printPrecheck, the caller, has already returned if there is no
  // bill host.
  KitchenBillHost& bill = *billHost;
  KitchenSendHost& host = _host;
  const sales::Check& copy = *run->copy;
  const bool reservation = _reservationMode;

  auto preparing = precheckPayloadInputFor(bill, run, device, host.now());
  PrecheckPayloadInput in = co_await std::move(preparing);
  // Set before the payload is built, because both the payload and the POS printer's data read it
  // from this input.
  if (reservation) in.reservationNumber = copy.checkHumanName;
  Json payload = precheckPayload(copy, *device, in);

  std::optional<QString> reply;
  try {
    // The relay box test comes first, so a register attached to the box goes there whatever its
    // type. If there is no box, or no branch matches the type, the reply stays empty and is read
    // as such below.
    if (fiscal_registers::isAttachedToRelayBox(*device)) {
      // One box: the terminal organization's; its answer alone counts.
      if (const DevicePtr box = host.relayBox()) {
        auto sending = bill.printPrecheckOnRelayBox(box, device->type, std::move(payload));
        reply = co_await std::move(sending);
      }
    } else if (device->type == QLatin1String("ATOL")) {
      payload["bluetoothMacAddress"] = textOrNull(device->bluetoothMacAddress);
      bool ready = false;
      // Starts as true so that a register without a Bluetooth address skips the permission
      // question and goes straight to the paper check.
      bool permitted = true;
      try {
        if (device->bluetoothMacAddress) {
          auto asking = requestBluetoothPermissions();
          permitted = co_await std::move(asking);
        }
        if (permitted) {
          auto asking = bill.hasPaperAndIsClosed(device);
          ready = co_await std::move(asking);
        }
      } catch (const std::exception& e) {
        debugLog(QStringLiteral("Could not ask the register for its paper: ") + QString::fromUtf8(e.what()));
        // A failed question counts as not ready, so the user sees the paper message and the bill
        // stops.
        ready = false;
      }
      // No message here, since requestBluetoothPermissions has already shown one.
      if (!permitted) {
        bill.setPrecheckLoading(false);
        co_return false;
      }
      if (!ready) {
        bill.setPrecheckLoading(false);
        auto told = host.tellUser(precheckPaperText());
        co_await std::move(told);
        co_return false;
      }
      auto calling = host.callPrintingChannel(QStringLiteral("printPrecheck"), std::move(payload));
      reply = co_await std::move(calling);
    } else if (device->type == QLatin1String("SHTRIKH")) {
      auto calling = host.callPrintingChannel(QStringLiteral("printPrecheckStrikh"), std::move(payload));
      reply = co_await std::move(calling);
    } else if (device->type == QLatin1String("POS_PRINTER")) {
      // The receipt printer gets the structured data instead of the JSON payload the registers
      // take.
      auto printing = bill.printPrecheckOnPosPrinter(posPrecheckOf(*run, device, in));
      reply = co_await std::move(printing);
    }
  } catch (const std::exception& e) {
    // The platform failed this device; the next one is tried.
    debugLog(QStringLiteral("Could not print the bill on \"") + device->name.value_or(QString()) +
             QStringLiteral("\": ") + QString::fromUtf8(e.what()));
    bill.setPrecheckLoading(false);
    co_return true;
  }

  // Cleared before the answer is handled, so the loading state does not last while a message is
  // shown to the user.
  bill.setPrecheckLoading(false);
  const PrecheckAnswer answer = readPrecheckAnswer(reply);
  // A failed answer leaves the check unstamped. A printed one stamps the check the answer names,
  // and stamps nothing if it names none. A reported one stamps the copied check and also shows the
  // error text.
  switch (answer.kind) {
    case PrecheckAnswerKind::failed: {
      auto told = host.tellUser(precheckFailedText());
      co_await std::move(told);
      break;
    }
    case PrecheckAnswerKind::printed:
      if (!reservation && answer.checkTechnicalName) {
        auto stamping = _stampPrecheckPrinted(*answer.checkTechnicalName);
        co_await std::move(stamping);
      }
      break;
    case PrecheckAnswerKind::reported: {
      if (!reservation) {
        auto stamping = _stampPrecheckPrinted(copy.checkTechnicalName);
        co_await std::move(stamping);
      }
      auto told = host.tellUser(precheckReportedText(answer.errorString));
      co_await std::move(told);
      break;
    }
  }
  co_return true;
}

// ---- Bluetooth ---------------------------------------------------------------------

QCoro::Task<bool> KitchenSend::requestBluetoothPermissions() {
  KitchenBillHost* bill = billHost;
  // Without a bill host nobody can be asked, so the permission counts as refused and the user is
  // told.
  bool granted = false;
  if (bill) {
    auto asking = bill->bluetoothPermissionsGranted();
    granted = co_await std::move(asking);
  }
  if (granted) co_return true;
  auto told = _host.tellUser(bluetoothPermissionsText());
  co_await std::move(told);
  co_return false;
}

// ---- Reservation mode --------------------------------------------------------------

QCoro::Task<void> KitchenSend::printReservation(QString action) {
  // A second press while one print runs is dropped, as is a press when printing is blocked or no
  // callback is set.
  if (_printingReservation || reservationPrintBlocked || !onReservationPrint) co_return;
  _printingReservation = true;
  // Clears the flag when the coroutine ends by any path, an exception included. Without it one
  // failure would block all later reservation prints.
  struct Busy {
    bool& flag;
    ~Busy() { flag = false; }
  } busy{_printingReservation};

  // A local copy of the callback keeps its captures alive through the wait, even if the member is
  // replaced meanwhile.
  const auto ask = onReservationPrint;
  auto asking = ask(action);
  const CheckPtr check = co_await std::move(asking);
  if (!check) co_return;
  // The answered check becomes the edited one, because in reservation mode the kitchen tickets
  // read the check from this member and not from the host.
  _check = check;

  if (action == QLatin1String("PRINT_RESERVATION_PRECHECK")) {
    auto printing = printPrecheck(check);
    co_await std::move(printing);
    co_return;
  }
  if (check->servings.empty()) {
    // The last argument is false, so lines already sent to the kitchen are printed again.
    auto printing = printForCookingPlaces(check->productsOrdered, std::nullopt, std::nullopt, false);
    co_await std::move(printing);
    co_return;
  }
  const int guests = checks::maxGuestsNumber(check->servings);
  // The loop suspends while printing, so it walks its own copy of the serving list.
  const sales::ServingList servings = check->servings;
  for (const auto& serving : servings) {
    if (!serving) continue;
    // Lines are matched by serving number alone, so a line without a table person is included. A
    // serving without lines prints nothing and does not end the loop.
    sales::ProductList lines;
    for (const auto& line : check->productsOrdered)
      if (line && line->servingNumber && line->servingNumber->toDouble() == serving->servingNumber.toDouble())
        lines.push_back(line);
    auto printing = printForCookingPlaces(std::move(lines), guests, serving->servingNumber.toInt(), false);
    const PrintAnswer answer = co_await std::move(printing);
    if (isPrintError(answer)) break;
  }
}

}  // namespace zelmora::kitchen
