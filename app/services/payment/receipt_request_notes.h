#pragma once
// The durable note that a fiscal group's receipt was asked of its register
// and no answer has been recorded yet: the register may have printed it. It
// lives in dataBox beside the check (not in the check's JSON), is written
// before the command leaves and removed when the answer is recorded (printed,
// or refused with an error text). A time-out or a crash leaves it, so a later
// reprint asks the cashier first.
//
// A printed receipt is recorded in four writes: the note takes the register's
// answer (the MARK_CHECK_FISCAL_PRINTED that reports it), the check is stored
// with the receipt, the mark is queued, the note goes. A restart that finds a
// note with its mark finishes the recording from it and never asks the
// register for a second document.

#include "records/pending_operation.h"
#include "records/sales_fwd.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zelmora::payment {

class PaymentHost;

QString receiptRequestNoteKey(const QString& checkTechnicalName, double fiscalGroupNumber);

// The note is there (dataBox must be open; false without a store).
bool receiptRequested(const sales::Check& check, const sales::FiscalGroup& group);
bool receiptRequested(const QString& checkTechnicalName, double fiscalGroupNumber);
// Completes once the note is on disk.
QCoro::Task<void> noteReceiptRequested(QString checkTechnicalName, double fiscalGroupNumber);
QCoro::Task<void> clearReceiptRequested(QString checkTechnicalName, double fiscalGroupNumber);

// The register printed: its answer and the operation that reports it, on disk.
QCoro::Task<void> noteReceiptPrinted(QString checkTechnicalName, double fiscalGroupNumber, PendingOperation mark);

struct PrintedReceiptNote {
  QString checkTechnicalName;
  double fiscalGroupNumber = 0;
  PendingOperation mark;  // its "check" is the check with the receipt
};
// The notes that hold a printed receipt whose recording a crash cut short.
std::vector<PrintedReceiptNote> printedReceiptNotes();

// Records the receipt the register printed for the group `fiscalGroupNumber`
// of `check` (already written into it, `mark` made of it): the answer first,
// then the check, then the queue, then the note goes. `step` hears each write
// that is done ("receiptNoted", "printedCheckStored", "markPrintedDurable").
QCoro::Task<void> recordPrintedReceipt(PaymentHost& host, std::shared_ptr<sales::Check> check,
                                       double fiscalGroupNumber, PendingOperation mark,
                                       std::function<void(const char*)> step = {});

}  // namespace zelmora::payment
