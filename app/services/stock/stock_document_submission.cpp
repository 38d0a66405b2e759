#include "services/stock/stock_document_submission.h"

#include "services/store/store.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

namespace zelmora::stock {

CreateOutcome classifyCreateAnswer(int httpStatus, const QByteArray& body) {
  if (httpStatus >= 400 && httpStatus < 500) return CreateOutcome::Refused;
  if (httpStatus != 200) return CreateOutcome::Unknown;
  const std::optional<Json> reply = tryParseJson(body.toStdString());
  const Json* code = reply && reply->is_object() ? json::member(*reply, "statusCode") : nullptr;
  // A 200 that is not the cloud's answer tells nothing of what it stored.
  if (!code || !code->is_number()) return CreateOutcome::Unknown;
  return code->get<double>() == 200 ? CreateOutcome::Saved : CreateOutcome::Refused;
}

struct StockDocumentSubmission::State {
  QString kind;
  Calls calls;
  std::optional<Json> unknownDocument;  // sent, outcome not known
};

StockDocumentSubmission::StockDocumentSubmission(QString kind, Calls calls) : _state(std::make_shared<State>()) {
  _state->kind = std::move(kind);
  _state->calls = std::move(calls);
}

StockDocumentSubmission::~StockDocumentSubmission() = default;

bool StockDocumentSubmission::outcomeUnknown() const { return _state->unknownDocument.has_value(); }

QString StockDocumentSubmission::storeKey(const QString& kind) { return QStringLiteral("keptStockDocument.") + kind; }

std::optional<Json> StockDocumentSubmission::keptDocument(const QString& kind, const QString& cloudPrefix) {
  store::Box* box = store::openedBox(store::boxes::cloudInformationBox);
  if (!box) return std::nullopt;
  try {
    const Json kept = box->getJson(store::Key(storeKey(kind)));
    if (!kept.is_object() || json::lenientText(kept, "cloudPrefix") != cloudPrefix) return std::nullopt;
    const Json* document = json::member(kept, "document");
    if (!document || !document->is_object()) return std::nullopt;
    return *document;
  } catch (...) {
    debugLog(u"Could not read a kept stock document: " + errorText(std::current_exception()));
    return std::nullopt;
  }
}

QCoro::Task<bool> StockDocumentSubmission::keep(QString kind, QString cloudPrefix, Json document) {
  store::Box* box = store::openedBox(store::boxes::cloudInformationBox);
  if (!box) co_return false;
  Json kept = Json::object();
  kept["cloudPrefix"] = u8(cloudPrefix);
  kept["document"] = std::move(document);
  std::exception_ptr error;
  try {
    QCoro::Task<void> putting = box->safePut(store::Key(storeKey(kind)), store::Value::fromJson(kept));
    co_await std::move(putting);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    debugLog(u"Could not keep a stock document: " + errorText(error));
    co_return false;
  }
  co_return true;
}

QCoro::Task<void> StockDocumentSubmission::forget(QString kind) {
  store::Box* box = store::openedBox(store::boxes::cloudInformationBox);
  if (!box) co_return;
  std::exception_ptr error;
  try {
    QCoro::Task<void> deleting = box->safeDelete(store::Key(storeKey(kind)));
    co_await std::move(deleting);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) debugLog(u"Could not forget a stock document: " + errorText(error));
}

namespace {

QCoro::Task<StockDocumentSubmission::LookUp> lookUpIn(std::shared_ptr<const StockDocumentSubmission::Calls> calls,
                                                      QString host, Json document) {
  using LookUp = StockDocumentSubmission::LookUp;
  const std::optional<QString> createdText = json::lenientText(document, "createdDateTime");
  const std::optional<DateTime> created = createdText ? DateTime::tryParse(*createdText) : std::nullopt;
  if (!created || !calls->loadPeriod) co_return LookUp::Unknown;
  const DateTime local = created->toLocal();
  const DateTime start = DateTime::local(local.year(), local.month(), local.day());
  const DateTime end = DateTime::local(local.year(), local.month(), local.day(), 23, 59, 59, 999);
  QCoro::Task<std::optional<Json>> loading = calls->loadPeriod(std::move(host), start, end);
  const std::optional<Json> rows = co_await std::move(loading);
  if (!rows || !rows->is_array()) co_return LookUp::Unknown;
  for (const Json& row : *rows)
    if (calls->same(row, document)) co_return LookUp::Found;
  co_return LookUp::NotFound;
}

}  // namespace

QCoro::Task<StockDocumentSubmission::LookUp> StockDocumentSubmission::lookUp(QString host, Json document) {
  auto calls = std::make_shared<const Calls>(_state->calls);
  QCoro::Task<LookUp> looking = lookUpIn(std::move(calls), std::move(host), std::move(document));
  const LookUp found = co_await std::move(looking);
  co_return found;
}

QCoro::Task<CreateOutcome> StockDocumentSubmission::submit(QString host, QString cloudPrefix, Json document) {
  // The state outlives this object while the request runs.
  const std::shared_ptr<State> state = _state;
  const auto calls = std::make_shared<const Calls>(state->calls);
  if (state->unknownDocument) {
    QCoro::Task<LookUp> looking = lookUpIn(calls, host, *state->unknownDocument);
    const LookUp found = co_await std::move(looking);
    if (found == LookUp::Unknown) co_return CreateOutcome::Unknown;
    if (found == LookUp::Found) {
      state->unknownDocument.reset();
      QCoro::Task<void> forgetting = forget(state->kind);
      co_await std::move(forgetting);
      co_return CreateOutcome::Saved;
    }
    state->unknownDocument.reset();
  }
  QCoro::Task<bool> keeping = keep(state->kind, cloudPrefix, document);
  const bool kept = co_await std::move(keeping);
  if (!kept) co_return CreateOutcome::Refused;
  QCoro::Task<CreateOutcome> sending = calls->send(std::move(host), document);
  const CreateOutcome outcome = co_await std::move(sending);
  if (outcome == CreateOutcome::Unknown) {
    state->unknownDocument = std::move(document);
    co_return outcome;
  }
  QCoro::Task<void> forgetting = forget(state->kind);
  co_await std::move(forgetting);
  co_return outcome;
}

}  // namespace zelmora::stock
