/*
 * Keeps one entry per check and fiscal group in dataBox, under a key built from both, and moves it
 * through its stages: requested, printed with the mark, removed. Both writers use the same key, so
 * the printed form takes the place of the plain one. recordPrintedReceipt awaits each of its
 * writes before it begins the next, and printedReceiptNotes finds the entries that still carry a
 * mark. When the box is not open, readers report nothing and writers return without an error.
 */
#include "services/payment/receipt_request_notes.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "services/payment/payment_host.h"
#include "services/store/store.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

namespace zelmora::payment {

namespace {
store::Box* notesBox() { return store::openedBox(store::boxes::dataBox); }

// Both the key builder and the scan in printedReceiptNotes depend on this prefix; changing it
// would hide the notes already stored.
const QString& notePrefix() {
  static const QString prefix = QStringLiteral("receiptRequested_");
  return prefix;
}

// Name and number are stored in the value as well as in the key, so a scan need not split the key,
// where the name may itself contain underscores.
Json requestNote(const QString& checkTechnicalName, double fiscalGroupNumber) {
  Json note = Json::object();
  note["checkTechnicalName"] = checkTechnicalName.toStdString();
  note["fiscalGroupNumber"] = fiscalGroupNumber;
  return note;
}
}  // namespace

QString receiptRequestNoteKey(const QString& checkTechnicalName, double fiscalGroupNumber) {
  return notePrefix() + checkTechnicalName + QLatin1Char('_') + numberText(fiscalGroupNumber);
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
  auto write = box->safePut(receiptRequestNoteKey(checkTechnicalName, fiscalGroupNumber),
                            store::Value::fromJson(requestNote(checkTechnicalName, fiscalGroupNumber)));
  co_await std::move(write);
}

QCoro::Task<void> noteReceiptPrinted(QString checkTechnicalName, double fiscalGroupNumber, PendingOperation mark) {
  store::Box* box = notesBox();
  if (!box) co_return;
  Json note = requestNote(checkTechnicalName, fiscalGroupNumber);
  note["printed"] = mark.toJson();
  auto write = box->safePut(receiptRequestNoteKey(checkTechnicalName, fiscalGroupNumber), store::Value::fromJson(note));
  co_await std::move(write);
}

std::vector<PrintedReceiptNote> printedReceiptNotes() {
  std::vector<PrintedReceiptNote> out;
  store::Box* box = notesBox();
  if (!box) return out;
  for (const store::Key& key : box->keys()) {
    // Other data shares this box, and text() is asked for only once the key is known not to be an
    // integer.
    if (key.isInt() || !key.text().startsWith(notePrefix())) continue;
    // The try sits inside the loop, so one unreadable note is logged and the rest are still
    // returned.
    try {
      const Json note = box->get(key).toJson();
      const Json* printed = note.is_object() ? json::member(note, "printed") : nullptr;
      // A note without the mark means the answer is still unknown; it is left for receiptRequested
      // to report.
      if (!printed || !printed->is_object()) continue;
      PrintedReceiptNote found;
      found.checkTechnicalName = QString::fromStdString(note.at("checkTechnicalName").get<std::string>());
      found.fiscalGroupNumber = note.at("fiscalGroupNumber").get<double>();
      found.mark = PendingOperation::fromJson(*printed);
      out.push_back(std::move(found));
    } catch (...) {
      debugLog(u"Could not read the receipt note " + key.text() + u": " + errorText(std::current_exception()));
    }
  }
  return out;
}

QCoro::Task<void> recordPrintedReceipt(PaymentHost& host, std::shared_ptr<sales::Check> check,
                                       double fiscalGroupNumber, PendingOperation mark,
                                       std::function<void(const char*)> step) {
  auto tell = [&step](const char* point) {
    if (step) step(point);
  };
  const QString name = check->checkTechnicalName;
  {
    // The mark is copied here, since the queue needs it again below; only that last use moves it.
    auto noting = noteReceiptPrinted(name, fiscalGroupNumber, mark);
    co_await std::move(noting);
  }
  tell("receiptNoted");
  {
    auto storing = host.updateInLocalChecks(check);
    co_await std::move(storing);
  }
  tell("printedCheckStored");
  {
    auto adding = host.addToPendingOperationsDurable(std::move(mark));
    co_await std::move(adding);
  }
  tell("markPrintedDurable");
  // The note goes last. If an earlier write throws, this line is not reached and the note with its
  // mark stays for printedReceiptNotes.
  auto clearing = clearReceiptRequested(name, fiscalGroupNumber);
  co_await std::move(clearing);
}

QCoro::Task<void> clearReceiptRequested(QString checkTechnicalName, double fiscalGroupNumber) {
  store::Box* box = notesBox();
  if (!box) co_return;
  auto removal = box->safeDelete(receiptRequestNoteKey(checkTechnicalName, fiscalGroupNumber));
  co_await std::move(removal);
}

}  // namespace zelmora::payment
