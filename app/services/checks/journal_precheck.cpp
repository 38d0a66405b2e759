/*
 * Prints the guest bill of a check on the devices that take it and records the print if at least
 * one succeeded. reprintPrecheck raises the loading flag, checks who opened the check and awaits
 * printJournalPrecheck, which prepares one PrecheckRun and awaits journalBillOnDevice for one
 * device after another. Print errors are shown where they arise, in journalBillOnDevice, and only
 * an outcome travels back up. The loading flag lives in the bill host and is lowered at several
 * levels, so each way out leaves it off.
 */
#include "services/checks/journal_precheck.h"

#include "records/check.h"
#include "records/printer_device.h"
#include "records/staff_member.h"
#include "services/fiscal_registers/register_router.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::checks {

namespace {

// notPrinted leaves the remaining devices their turn. stopRun ends the walk, and is used when
// asking for the Bluetooth permissions fails or the register reports that it is not ready.
enum class JournalBillOutcome { printed, notPrinted, stopRun };

// The peers are a reference into the caller's frame, so the task has to be awaited before that
// frame ends, as the calls here do.
QCoro::Task<void> journalBillTell(const JournalPrecheckPeers& peers, QString text) {
  if (!peers.tellUser) co_return;
  auto telling = peers.tellUser(std::move(text));
  co_await std::move(telling);
}

QCoro::Task<JournalBillOutcome> journalBillOnDevice(JournalPrecheckPeers peers, kitchen::DevicePtr device,
                                                    std::shared_ptr<const kitchen::PrecheckRun> run) {
  // Both hosts are bare pointers in the peers and must outlive this coroutine. The copy of the
  // check is reached through run, which the coroutine holds itself.
  kitchen::KitchenBillHost& bill = *peers.bill;
  kitchen::KitchenSendHost& send = *peers.send;
  const sales::Check& copy = *run->copy;
  auto preparing = kitchen::precheckPayloadInputFor(bill, run, device, send.now());
  const kitchen::PrecheckPayloadInput in = co_await std::move(preparing);
  Json payload = kitchen::precheckPayload(copy, *device, in);
  payload.erase("reservationNumber");  // the journal prints no reservation

  // The reply stays empty when no relay box is found or the device type matches no branch;
  // readPrecheckAnswer judges that case as well.
  std::optional<QString> reply;
  // C++ does not allow co_await inside a catch handler, so the handler only sets this flag and the
  // message is awaited after it. platformFailed below serves the same purpose.
  bool sendFailed = false;
  try {
    // This test must come before the type tests: an attached register has a type of its own, and
    // an ATOL one would otherwise be sent to the direct channel.
    if (fiscal_registers::isAttachedToRelayBox(*device)) {
      // One relay box: the one that takes this register's commands.
      if (const kitchen::DevicePtr box = peers.relayBoxFor ? peers.relayBoxFor(*device) : nullptr) {
        auto sending = bill.printPrecheckOnRelayBox(box, device->type, std::move(payload));
        reply = co_await std::move(sending);
      }
    } else if (device->type == QLatin1String("ATOL")) {
      payload["bluetoothMacAddress"] = textOrNull(device->bluetoothMacAddress);
      // Only a register with a Bluetooth address needs the permissions; for others the key above
      // is null and the question is skipped.
      if (device->bluetoothMacAddress) {
        bool granted = false;
        bool platformFailed = false;
        try {
          auto asking = bill.bluetoothPermissionsGranted();
          granted = co_await std::move(asking);
        } catch (const std::exception& e) {
          debugLog(QStringLiteral("Could not ask for the Bluetooth permissions: ") + QString::fromUtf8(e.what()));
          platformFailed = true;
        }
        if (platformFailed) {
          bill.setPrecheckLoading(false);
          auto told = journalBillTell(peers, kitchen::precheckFailedText());
          co_await std::move(told);
          co_return JournalBillOutcome::stopRun;
        }
        // A refusal is told to the user but does not end the attempt; the paper check and the
        // print still follow.
        if (!granted) {
          auto told = journalBillTell(peers, kitchen::bluetoothPermissionsText());
          co_await std::move(told);
        }
      }
      bool ready = true;
      try {
        auto asking = bill.hasPaperAndIsClosed(device);
        ready = co_await std::move(asking);
      } catch (const std::exception& e) {
        // No answer counts as ready: the print itself tells.
        debugLog(QStringLiteral("Could not ask the register for its paper: ") + QString::fromUtf8(e.what()));
      }
      if (!ready) {
        bill.setPrecheckLoading(false);
        auto told = journalBillTell(peers, journalPrecheckPaperText());
        co_await std::move(told);
        co_return JournalBillOutcome::stopRun;
      }
      auto calling = send.callPrintingChannel(QStringLiteral("printPrecheck"), std::move(payload));
      reply = co_await std::move(calling);
    } else if (device->type == QLatin1String("SHTRIKH")) {
      auto calling = send.callPrintingChannel(QStringLiteral("printPrecheckStrikh"), std::move(payload));
      reply = co_await std::move(calling);
    } else if (device->type == QLatin1String("POS_PRINTER")) {
      // The POS printer gets a structure built from the run and the input, not the Json payload,
      // so a change made to the payload does not reach it.
      auto printing = bill.printPrecheckOnPosPrinter(kitchen::posPrecheckOf(*run, device, in));
      reply = co_await std::move(printing);
    }
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not print the bill on \"") + device->name.value_or(QString()) +
             QStringLiteral("\": ") + QString::fromUtf8(e.what()));
    sendFailed = true;
  }
  if (sendFailed) {
    bill.setPrecheckLoading(false);
    auto told = journalBillTell(peers, kitchen::precheckFailedText());
    co_await std::move(told);
    co_return JournalBillOutcome::notPrinted;
  }

  // The flag goes down before any answer text is awaited, so the loading state does not last as
  // long as the message.
  bill.setPrecheckLoading(false);
  const kitchen::PrecheckAnswer answer = kitchen::readPrecheckAnswer(reply);
  switch (answer.kind) {
    case kitchen::PrecheckAnswerKind::printed: co_return JournalBillOutcome::printed;
    case kitchen::PrecheckAnswerKind::reported: {
      auto told = journalBillTell(peers, answer.errorString);
      co_await std::move(told);
      co_return JournalBillOutcome::notPrinted;
    }
    // This kind leaves the switch and gets the general failure text below, since there is no
    // device text to show.
    case kitchen::PrecheckAnswerKind::failed: break;
  }
  auto told = journalBillTell(peers, kitchen::precheckFailedText());
  co_await std::move(told);
  co_return JournalBillOutcome::notPrinted;
}

}  // namespace

QString journalPrecheckStaffText() {
  return QStringLiteral("Сотрудник, выбивший чек, не найден. Выполните авторизацию через пин-код и повторите действие.");
}
QString journalPrecheckPaperText() {
  return QStringLiteral(
      "При печати пречека произошла ошибка - закончилась бумага, либо открыта крышка фискального регистратора. "
      "Попробуйте ещё раз.");
}

QCoro::Task<bool> printJournalPrecheck(JournalPrecheckPeers peers, kitchen::CheckPtr check) {
  if (!check || !peers.send || !peers.bill) co_return false;
  // The run is made once and shared, so the devices print from the same copy of the check even if
  // it is edited between two prints.
  const std::shared_ptr<const kitchen::PrecheckRun> run =
      kitchen::makePrecheckRun(*peers.bill, *check, peers.send->terminalOrganization());

  bool anyDevice = false;
  bool printed = false;
  // The list is held by value, because the loop suspends and the host's own list may change
  // meanwhile.
  const std::vector<kitchen::DevicePtr> devices = peers.send->devices();
  for (const kitchen::DevicePtr& device : devices) {
    if (!device || !kitchen::printsPrecheck(*device, check->organizationId,
                                            peers.send->isDeviceBoundToThisTerminal(*device)))
      continue;
    anyDevice = true;
    auto printing = journalBillOnDevice(peers, device, run);
    const JournalBillOutcome outcome = co_await std::move(printing);
    if (outcome == JournalBillOutcome::printed) printed = true;
    // A bill that an earlier device printed still counts. If the first device printed and the
    // second stops the run, the answer is true and the print is recorded.
    if (outcome == JournalBillOutcome::stopRun) co_return printed;
  }
  // With no matching device journalBillOnDevice never ran, so the flag has to be lowered here.
  if (!anyDevice) peers.bill->setPrecheckLoading(false);
  co_return printed;
}

QCoro::Task<void> reprintPrecheck(JournalPrecheckPeers peers, kitchen::CheckPtr check) {
  if (!check || !peers.bill || !peers.send) co_return;
  peers.bill->setPrecheckLoading(true);
  // The check needs a known opener, who need not be the person signed in now.
  if (!check->openedById || !peers.bill->staffMemberForTerminal(*check->openedById)) {
    peers.bill->setPrecheckLoading(false);
    auto told = journalBillTell(peers, journalPrecheckStaffText());
    co_await std::move(told);
    co_return;
  }
  bool printed = false;
  // Preparing the payload happens outside the try block of journalBillOnDevice, so its exceptions
  // arrive here. printed is set only on a normal return, and after a throw nothing is recorded.
  try {
    auto printing = printJournalPrecheck(peers, check);
    printed = co_await std::move(printing);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not print the bill: ") + QString::fromUtf8(e.what()));
  }
  // Repeated for the path through the handler above, where the flag may still be up.
  peers.bill->setPrecheckLoading(false);
  // The history never shows a bill that no device printed.
  if (printed && peers.recordPrinting) {
    auto recording = peers.recordPrinting(check);
    co_await std::move(recording);
  }
}

}  // namespace zelmora::checks
