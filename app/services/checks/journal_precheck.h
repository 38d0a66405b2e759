#pragma once
// The journal's reprint of an open check's guest bill: the bill lines, the
// guests number, the tips QR values and the payload of the kitchen's bill,
// sent to every bill device of the check's organization. Unlike the check
// editor's bill it stamps nothing on the check and reloads no tables, and a
// device's own error text is shown as the device wrote it.
//
//   JournalPrecheckPeers peers{sendHost, billHost, relayBoxFor, recordPrinting, tellUser};
//   co_await reprintPrecheck(peers, check);

#include "services/kitchen/kitchen_bill.h"

#include <functional>

namespace zelmora::checks {

struct JournalPrecheckPeers {
  kitchen::KitchenSendHost* send = nullptr;
  kitchen::KitchenBillHost* bill = nullptr;
  // The relay box that takes the commands of a register attached to one, or null.
  std::function<kitchen::DevicePtr(const sales::PrinterDevice& device)> relayBoxFor;
  // Records the bill in the check's history (CHECK_PRINT_PRECHECK).
  std::function<QCoro::Task<void>(kitchen::CheckPtr check)> recordPrinting;
  std::function<QCoro::Task<void>(QString text)> tellUser;
};

// "Сотрудник, выбивший чек, не найден. ..."
QString journalPrecheckStaffText();
// "При печати пречека произошла ошибка - закончилась бумага, либо открыта крышка фискального регистратора. ..."
QString journalPrecheckPaperText();

// The bill on every device; true when at least one device printed it.
QCoro::Task<bool> printJournalPrecheck(JournalPrecheckPeers peers, kitchen::CheckPtr check);

// The button (the precheck-loading flag is set here and cleared however it
// ends); the print is recorded only when some device printed it.
QCoro::Task<void> reprintPrecheck(JournalPrecheckPeers peers, kitchen::CheckPtr check);

}  // namespace zelmora::checks
