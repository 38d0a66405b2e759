#pragma once
// The durable note that a fiscal group's receipt was asked of its register
// and no answer has been recorded yet: the register may have printed it. It
// lives in dataBox beside the check (not in the check's JSON), is written
// before the command leaves and removed when the answer is recorded (printed,
// or refused with an error text). A time-out or a crash leaves it, so a later
// reprint asks the cashier first.

#include "records/sales_fwd.h"
#include "utils/task_fwd.h"

#include <QString>

namespace zelmora::payment {

QString receiptRequestNoteKey(const QString& checkTechnicalName, double fiscalGroupNumber);

// The note is there (dataBox must be open; false without a store).
bool receiptRequested(const sales::Check& check, const sales::FiscalGroup& group);
bool receiptRequested(const QString& checkTechnicalName, double fiscalGroupNumber);
// Completes once the note is on disk.
QCoro::Task<void> noteReceiptRequested(QString checkTechnicalName, double fiscalGroupNumber);
QCoro::Task<void> clearReceiptRequested(QString checkTechnicalName, double fiscalGroupNumber);

}  // namespace zelmora::payment
