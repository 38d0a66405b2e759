#pragma once
// The journal's reprint of the fiscal receipts a closed check still lacks:
// group by group on the register of each group's business unit, each printed
// receipt recorded (the register's answer noted, the check stored, then
// MARK_CHECK_FISCAL_PRINTED queued).
//
//   FiscalReprintUi ui{showError, confirm, reloadTables, repaint};
//   co_await printAllUnprintedFiscalGroups(host, check, ui);

#include "services/payment/payment_host.h"

#include <QString>

#include <functional>
#include <optional>

namespace zelmora::checks {

struct FiscalReprintUi {
  std::function<QCoro::Task<void>(QString text)> showError;
  // A yes/no question; true: go on.
  std::function<QCoro::Task<bool>(QString question)> confirm;
  std::function<QCoro::Task<void>()> reloadTables;
  // After each printed group (the card shows the new fiscal data).
  std::function<void()> repaint;
};

// The check's groups that have lines, by ascending number (the check's own objects).
std::vector<payment::FiscalGroupPtr> fiscalGroupsWithProducts(const sales::Check& check);
// Of them, those not printed and not kept out of fiscalization.
std::vector<payment::FiscalGroupPtr> fiscalGroupsToPrint(const sales::Check& check);
bool canPrintFiscalCheck(const sales::Check& check, const std::optional<QString>& fiscalLoadingCheck);

// "При печати фискального чека произошла ошибка. Попробуйте распечатать его позже."
QString reprintFailedText();
QString registerMissingText();  // "Фискальный регистратор для юр. лица не найден."
// Asked before a group whose receipt was sent to the register without a recorded answer.
QString receiptRequestedQuestion();

// The payload of the journal: the receipt's keys of the payment screen with
// the queue and order numbers only for a non-kiosk check under the terminal
// flag, the check's electronic-receipt keys, and no correction keys.
Json journalFiscalCheckPayload(const payment::PaymentHost& host, const sales::Check& check,
                               const sales::FiscalGroup& group, const sales::PrinterDevice& fiscalRegister,
                               const QString& staffName, const std::optional<QString>& staffInn,
                               const sales::ProductList& lines);

// One group: none when printed or nothing was to print, an empty text when the
// cashier stopped the print, else the text to show. The check's group is
// changed only when the receipt was printed and recorded.
QCoro::Task<std::optional<QString>> printJournalFiscalCheck(payment::PaymentHost& host, payment::CheckPtr check,
                                                            payment::FiscalGroupPtr group, FiscalReprintUi ui);

// The groups to print, taken once, in order; stops at the first error. The
// fiscal-loading check is this check while it runs.
QCoro::Task<void> printAllUnprintedFiscalGroups(std::shared_ptr<payment::PaymentHost> host, payment::CheckPtr check,
                                                FiscalReprintUi ui);

// The button: a signed-in staff member with an INN, then every unprinted group.
QCoro::Task<void> reprintFiscalReceipts(std::shared_ptr<payment::PaymentHost> host, payment::CheckPtr check,
                                        FiscalReprintUi ui);

}  // namespace zelmora::checks
