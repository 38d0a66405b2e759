/*
 * Prints the fiscal receipts a closed check still lacks, one fiscal group after another, on an
 * ATOL or SHTRIKH register. reprintFiscalReceipts checks the staff member and hands over to
 * printAllUnprintedFiscalGroups, which awaits printJournalFiscalCheck group by group. That
 * coroutine validates, builds the payload, sends it and judges the answer on a copy of the check,
 * and the caller's objects take the result only after it was recorded. The host's fiscal-loading
 * name marks the check being worked on, and canPrintFiscalCheck refuses the check it is given as
 * loading.
 */
#include "services/checks/fiscal_reprint.h"

#include "records/business_unit.h"
#include "records/check.h"
#include "records/checked_km_code.h"
#include "records/fiscal_group.h"
#include "records/pending_operation.h"
#include "records/printer_device.h"
#include "records/product_category.h"
#include "records/shift.h"
#include "records/staff_member.h"
#include "services/fiscal_registers/register_router.h"
#include "services/payment/fiscal_check_payload.h"
#include "services/payment/payment_page_state.h"
#include "services/payment/receipt_request_notes.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>

namespace zelmora::checks {

namespace {

// A line without a group number belongs to no group. The numbers are compared as doubles, so 1 and
// 1.0 name the same group.
bool reprintSameNumber(const std::optional<sales::Number>& a, const sales::Number& b) {
  return a && a->toDouble() == b.toDouble();
}

}  // namespace

QString reprintFailedText() {
  return QStringLiteral("При печати фискального чека произошла ошибка. Попробуйте распечатать его позже.");
}
QString registerMissingText() { return QStringLiteral("Фискальный регистратор для юр. лица не найден."); }
QString receiptRequestedQuestion() {
  return QStringLiteral(
      "Этот чек уже отправлялся на кассу, но ответ не был получен. Убедитесь, что последний чек кассы не этот. "
      "Напечатать чек?");
}

std::vector<payment::FiscalGroupPtr> fiscalGroupsWithProducts(const sales::Check& check) {
  std::vector<payment::FiscalGroupPtr> groups;
  for (const auto& g : check.fiscalGroups) {
    if (!g) continue;
    // A group that no line refers to would give a receipt without positions, so it is left out.
    const bool hasLines = std::any_of(check.productsOrdered.begin(), check.productsOrdered.end(), [&](const auto& l) {
      return l && reprintSameNumber(l->fiscalGroupNumber, g->fiscalGroupNumber);
    });
    if (hasLines) groups.push_back(g);
  }
  sales::sortByFiscalGroupNumber(groups);
  return groups;
}

std::vector<payment::FiscalGroupPtr> fiscalGroupsToPrint(const sales::Check& check) {
  std::vector<payment::FiscalGroupPtr> out;
  // A missing fiscalPrinted counts as not printed, while only a fiscalization equal to false keeps
  // a group out.
  for (const auto& g : fiscalGroupsWithProducts(check))
    if (!g->fiscalPrinted.value_or(false) && g->fiscalization != false) out.push_back(g);
  return out;
}

bool canPrintFiscalCheck(const sales::Check& check, const std::optional<QString>& fiscalLoadingCheck) {
  if (check.productsOrdered.empty() || !check.closedDateTime || check.deleted.value_or(false)) return false;
  // Only this check's own name blocks it; another check being printed does not.
  if (fiscalLoadingCheck && *fiscalLoadingCheck == check.checkTechnicalName) return false;
  return !fiscalGroupsToPrint(check).empty();
}

Json journalFiscalCheckPayload(const payment::PaymentHost& host, const sales::Check& check,
                               const sales::FiscalGroup& group, const sales::PrinterDevice& fiscalRegister,
                               const QString& staffName, const std::optional<QString>& staffInn,
                               const sales::ProductList& lines) {
  payment::FiscalCheckPayloadInput in;
  in.check = &check;
  in.group = &group;
  in.fiscalRegister = &fiscalRegister;
  in.staffName = staffName;
  in.staffInn = staffInn;
  in.lines = lines;
  auto& h = const_cast<payment::PaymentHost&>(host);
  // Without the terminal flag productInformation keeps its default.
  if (h.terminalPrintProductInformationOnFiscalCheckEnabled()) in.productInformation = h.productInformationLines(lines, check);
  const bool numbers = h.terminalPrintElectronicQueueNumberOnFiscalCheckEnabled();
  in.printElectronicQueueNumber = numbers;
  in.withBluetoothMacAddress = fiscalRegister.type == QLatin1String("ATOL");
  const Json built = payment::fiscalCheckPayload(in);
  Json payload = Json::object();
  // The payment payload is copied key by key, so that single keys can be blanked or added on the
  // way without changing the shared builder.
  for (auto it = built.begin(); it != built.end(); ++it) {
    // A kiosk check keeps the key but gets null in it, so the set of keys does not depend on where
    // the check came from.
    if (it.key() == "electronicQueueNumber" && check.kioskApiKey) {
      payload[it.key()] = nullptr;
      continue;
    }
    payload[it.key()] = it.value();
    // The four electronic-receipt keys hang on orderNumber: a built payload without that key gets
    // none of them.
    if (it.key() == "orderNumber") {
      // An unset choice goes out as null, which stays distinct from an explicit false.
      payload["sendFiscalSMS"] = check.sendFiscalSMS ? Json(*check.sendFiscalSMS) : Json();
      payload["sendFiscalEmail"] = check.sendFiscalEmail ? Json(*check.sendFiscalEmail) : Json();
      payload["clientPhone"] = textOrNull(check.clientPhone);
      payload["clientEmail"] = textOrNull(check.clientEmail);
    }
  }
  return payload;
}

// The host is held by reference across every co_await, so the caller must keep it alive until the
// task ends; printAllUnprintedFiscalGroups does so with its own shared_ptr.
QCoro::Task<std::optional<QString>> printJournalFiscalCheck(payment::PaymentHost& host, payment::CheckPtr given,
                                                            payment::FiscalGroupPtr givenGroup, FiscalReprintUi ui) {
  // The receipt is written into a copy; the card's check takes it once recorded.
  payment::CheckPtr check = given->makeCopy();
  // The group is looked up again by number inside the copy, because givenGroup belongs to the
  // caller's check and must stay as it is until the receipt is recorded.
  payment::FiscalGroupPtr group;
  for (const auto& g : check->fiscalGroups)
    if (g && g->fiscalGroupNumber.toDouble() == givenGroup->fiscalGroupNumber.toDouble()) group = g;
  if (!group) co_return reprintFailedText();
  if (std::optional<QString> marking = host.checkMarkingError(*check, group->fiscalGroupNumber.toDouble()))
    co_return marking;
  // None means nothing is wrong, so the run goes on to the next group.
  if (group->fiscalization == false) co_return std::nullopt;
  // A receipt the payment would refuse is not printed from here either.
  try {
    payment::PaymentPageState::_validateFiscalGroupBeforePrinting(*check, *group);
  } catch (const std::exception& e) {
    co_return QString::fromUtf8(e.what());
  }
  auto staff = host.staffMember();
  if (!staff) co_return QStringLiteral("Сотрудник не авторизован. Выполните авторизацию через пин-код и повторите действие.");
  QString staffName = staff->fiscalName && !staff->fiscalName->isEmpty() ? *staff->fiscalName : staff->name;
  std::optional<QString> staffInn = staff->inn;
  // When the business unit remembers the cashier who opened the shift, that person replaces the
  // signed-in one. Name and INN change together and only if the shift has both, so a receipt never
  // pairs one person's name with another's INN.
  if (group->businessUnitId) {
    auto unit = host.businessUnitById(*group->businessUnitId);
    auto shift = host.currentShift(*group->businessUnitId);
    if (unit && unit->rememberCashierAtOpening.value_or(false) && shift && shift->startedByInn &&
        shift->startedByFiscalName) {
      staffName = *shift->startedByFiscalName;
      staffInn = shift->startedByInn;
    }
  }
  // The register must match both the group's business unit and the check's organization. The first
  // match is taken, so with two suitable registers the order of the host's list decides.
  payment::DevicePtr reg;
  for (const auto& device : host.devicesOfType({QStringLiteral("ATOL"), QStringLiteral("SHTRIKH")})) {
    if (device && device->businessUnitId == group->businessUnitId && device->organizationId == check->organizationId) {
      reg = device;
      break;
    }
  }
  if (!reg) co_return registerMissingText();
  sales::ProductList lines;
  const auto categories = host.categories();
  for (const auto& line : check->productsOrdered) {
    if (!line || !reprintSameNumber(line->fiscalGroupNumber, group->fiscalGroupNumber)) continue;
    // The prefix is set on a copy of the line, so it reaches the payload but not the check that is
    // recorded below.
    auto copy = line->makeCopy();
    const QStringList ids = line->categoryIds();
    // Only a line with exactly one category takes that category's prefix. With none or several
    // there is no single source, and the line keeps its own.
    if (ids.size() == 1)
      for (const auto& category : categories)
        if (category && category->id == ids.front()) copy->fiscPrefix = category->fiscPrefix;
    lines.push_back(copy);
  }
  if (lines.empty()) co_return std::nullopt;
  if (std::optional<QString> tap = payment::tapLineError(lines)) co_return tap;

  const QString name = check->checkTechnicalName;
  const double number = group->fiscalGroupNumber.toDouble();
  // The register may have printed a receipt asked of it earlier without an answer.
  if (payment::receiptRequested(name, number) && ui.confirm) {
    auto asking = ui.confirm(receiptRequestedQuestion());
    const bool goOn = co_await std::move(asking);
    // The empty text makes the caller stop without showing an error. Without a confirm callback
    // nothing is asked and the print goes on.
    if (!goOn) co_return QString();
  }
  Json payload = journalFiscalCheckPayload(host, *check, *group, *reg, staffName, staffInn, lines);
  {
    // The note must be written before the command leaves. If the program ends while the register
    // is working, the note remains and the next attempt asks the cashier first.
    auto noting = payment::noteReceiptRequested(name, number);
    co_await std::move(noting);
  }
  fiscal_registers::RegisterReply reply;
  try {
    auto sending = fiscal_registers::sendRegisterCommand(fiscal_registers::RegisterCommand::printFiscalCheck, reg,
                                                         std::move(payload), host.registerRoute(),
                                                         fiscal_registers::atolBluetoothArgument(*reg));
    reply = co_await std::move(sending);
  } catch (const std::exception& e) {
    // The note is left in place here, since a failed exchange does not tell whether the receipt
    // came out.
    debugLog(QStringLiteral("Could not send the receipt to the register: ") + QString::fromUtf8(e.what()));
    co_return reprintFailedText();
  }
  payment::FiscalCheckReply judged;
  try {
    judged = payment::judgeFiscalCheckReply(reply);
  } catch (const std::exception&) {
    // A fiscal sign that is not an integer: nothing is written into the group.
    co_return reprintFailedText();
  }
  // An error from the register is an answer, so the request no longer counts as unanswered.
  // Without this clearing the next attempt would ask the question for nothing.
  if (judged.kind == payment::FiscalCheckReplyKind::registerError) {
    auto clearing = payment::clearReceiptRequested(name, number);
    co_await std::move(clearing);
    co_return judged.errorString.value_or(reprintFailedText());
  }
  if (judged.kind != payment::FiscalCheckReplyKind::printed || !judged.receipt) co_return reprintFailedText();
  // The operation carries the group's shift too.
  PendingOperation marked =
      payment::fiscalPrintedMark(*check, *group, *judged.receipt, host.terminalId(), group->shiftTechnicalName);
  {
    // Recording comes before the caller's objects are touched. If it throws, they keep their old
    // values and printAllUnprintedFiscalGroups turns the exception into the general failure text.
    auto recording = payment::recordPrintedReceipt(host, check, number, std::move(marked));
    co_await std::move(recording);
  }
  // The card's own check shows the receipt now.
  givenGroup->kktSerialNumber = group->kktSerialNumber;
  givenGroup->fnSerialNumber = group->fnSerialNumber;
  givenGroup->fiscalNumber = group->fiscalNumber;
  givenGroup->fiscalSign = group->fiscalSign;
  givenGroup->ofd = group->ofd;
  // This takes the group out of fiscalGroupsToPrint, so a later run does not print it again.
  givenGroup->fiscalPrinted = true;
  // The next group's copy is made from this check, so it has to start from the operation number
  // this recording left.
  given->checkOperationNumber = check->checkOperationNumber;
  try {
    // The receipt is already printed and recorded, so a failed start of the upload is only logged
    // and the group still counts as done.
    host.completePendingOperations();
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not start the upload after a reprint: ") + QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}

QCoro::Task<void> printAllUnprintedFiscalGroups(std::shared_ptr<payment::PaymentHost> host, payment::CheckPtr check,
                                                FiscalReprintUi ui) {
  // The list is fixed before the first print, because each success changes the marks the filter
  // reads.
  const std::vector<payment::FiscalGroupPtr> groups = fiscalGroupsToPrint(*check);
  for (const auto& group : groups) {
    std::optional<QString> error;
    try {
      auto printing = printJournalFiscalCheck(*host, check, group, ui);
      error = co_await std::move(printing);
    } catch (const std::exception& e) {
      debugLog(QStringLiteral("Could not reprint a receipt: ") + QString::fromUtf8(e.what()));
      // An exception becomes an ordinary error text, so the loop has one way to stop.
      error = reprintFailedText();
    }
    if (error) {
      // The loading name is cleared before the message is awaited, so the check is not left marked
      // as loading while the text is on screen. The groups already printed stay printed.
      host->setFiscalLoadingForCheckTechnicalName(std::nullopt);
      if (!error->isEmpty() && ui.showError) {
        auto showing = ui.showError(*error);
        co_await std::move(showing);
      }
      co_return;
    }
    host->setFiscalLoadingForCheckTechnicalName(check->checkTechnicalName);
    if (ui.repaint) ui.repaint();
  }
  // This is also reached when there was no group to print, and the tables are reloaded then too.
  host->setFiscalLoadingForCheckTechnicalName(std::nullopt);
  if (ui.reloadTables) {
    auto reloading = ui.reloadTables();
    co_await std::move(reloading);
  }
}

QCoro::Task<void> reprintFiscalReceipts(std::shared_ptr<payment::PaymentHost> host, payment::CheckPtr check,
                                        FiscalReprintUi ui) {
  host->setFiscalLoadingForCheckTechnicalName(check->checkTechnicalName);
  auto staff = host->staffMember();
  // The signed-in person needs an INN even if the receipt later carries the cashier remembered by
  // the shift.
  std::optional<QString> refusal;
  if (!staff) refusal = QStringLiteral("Сотрудник не авторизован. Выполните авторизацию через пин-код и повторите действие.");
  else if (!staff->inn || staff->inn->isEmpty())
    refusal = QStringLiteral("У сотрудника не указан ИНН. Проставьте сотруднику ИНН и повторите действие.");
  if (refusal) {
    host->setFiscalLoadingForCheckTechnicalName(std::nullopt);
    if (ui.showError) {
      auto showing = ui.showError(*refusal);
      co_await std::move(showing);
    }
    co_return;
  }
  // From here on printAllUnprintedFiscalGroups is responsible for clearing the loading name, both
  // after an error and at the end.
  auto printing = printAllUnprintedFiscalGroups(host, check, ui);
  co_await std::move(printing);
}

}  // namespace zelmora::checks
