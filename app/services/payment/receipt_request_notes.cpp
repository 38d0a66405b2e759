#include "services/payment/receipt_request_notes.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "services/store/store.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

namespace zelmora::payment {

namespace {
store::Box* notesBox() { return store::openedBox(store::boxes::dataBox); }
}  // namespace

QString receiptRequestNoteKey(const QString& checkTechnicalName, double fiscalGroupNumber) {
  return QStringLiteral("receiptRequested_") + checkTechnicalName + QLatin1Char('_') + numberText(fiscalGroupNumber);
}

bool receiptRequested(const QString& checkTechnicalName, double fiscalGroupNumber) {
  store::Box* box = notesBox();
  return box && box->containsKey(receiptRequestNoteKey(checkTechnicalName, fiscalGroupNumber));
}

bool receiptRequested(const sales::Check& check, const sales::FiscalGroup& group) {
  return receiptRequested(check.checkTechnicalName, group.fiscalGroupNumber.toDouble());
}

QCoro::Task<void> noteReceiptRequested(QString checkTechnicalName, double fiscalGroupNumber) {
  store::Box* box = notesBox();
  if (!box) co_return;
  Json note = Json::object();
  note["checkTechnicalName"] = checkTechnicalName.toStdString();
  note["fiscalGroupNumber"] = fiscalGroupNumber;
  auto write = box->safePut(receiptRequestNoteKey(checkTechnicalName, fiscalGroupNumber), store::Value::fromJson(note));
  co_await std::move(write);
}

QCoro::Task<void> clearReceiptRequested(QString checkTechnicalName, double fiscalGroupNumber) {
  store::Box* box = notesBox();
  if (!box) co_return;
  auto removal = box->safeDelete(receiptRequestNoteKey(checkTechnicalName, fiscalGroupNumber));
  co_await std::move(removal);
}

}  // namespace zelmora::payment
