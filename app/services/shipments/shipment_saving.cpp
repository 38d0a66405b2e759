/*
 * Carries one shipment from the form to the cloud and turns the outcome into a reply. save()
 * leaves the photo path in the shared state and hands the document to the submission, which calls
 * back into the send lambda; that lambda posts the shipment and puts the answer's body into the
 * same shared state, where save() reads it to name a refusal. If the outcome stays open, the
 * cloud's rows are searched before a reply is given. The shared state has room for one path and
 * one body, so saves have to run one after another.
 */
#include "services/shipments/shipment_saving.h"

#include "services/shipments/shipments_repository.h"
#include "services/stock/stock_document_submission.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QFile>

namespace zelmora::shipments {

namespace {

cloud::InterceptorHttpClient::Options rxOneSaveAttempt() {
  cloud::InterceptorHttpClient::Options options;
  options.attempts = 1;  // a repeat could store the shipment twice
  return options;
}

// Refused means the cloud did answer no; Unknown leaves open whether the shipment was stored. HTTP
// 404 is Refused, HTTP 500 is Unknown, and HTTP 200 is judged by the `statusCode` in its body: 200
// is Saved, 400 is Refused, a missing or non-numeric one is Unknown.
stock::CreateOutcome rxOutcomeOf(const stock::ShipmentSaveAnswer& answer) {
  if (answer.httpStatus >= 400 && answer.httpStatus < 500) return stock::CreateOutcome::Refused;
  if (answer.httpStatus != 200 || !answer.body || !answer.body->is_object()) return stock::CreateOutcome::Unknown;
  const Json* code = json::member(*answer.body, "statusCode");
  if (!code || !code->is_number()) return stock::CreateOutcome::Unknown;
  return code->get<double>() == 200 ? stock::CreateOutcome::Saved : stock::CreateOutcome::Refused;
}

}  // namespace

stock::StockDocumentSubmission::Calls ShipmentSaving::lookUpCalls(stock::ShipmentsRepository* repository) {
  stock::StockDocumentSubmission::Calls calls;
  // Holds the bare pointer, so the repository has to outlive these calls.
  calls.loadPeriod = [repository](QString host, DateTime start, DateTime end) {
    return repository->loadShipmentRowsByToken(std::move(host), start, end);
  };
  // `sent` is the kept document, not the bare shipment, so the shipment is taken out first; a
  // document without one matches no row.
  calls.same = [](const Json& listed, const Json& sent) {
    const Json* shipment = json::member(sent, "shipment");
    return shipment && sameShipment(listed, *shipment);
  };
  return calls;
}

struct ShipmentSaving::Shared {
  bool alive = true;  // cleared when the owner goes
  std::optional<Json> lastBody;  // the last answer's decoded body
  std::optional<QString> photoPath;
};

// The shared state and the repository have to exist before renewSubmission(), which captures both.
ShipmentSaving::ShipmentSaving()
    : _shared(std::make_shared<Shared>()),
      _repository(std::make_unique<stock::ShipmentsRepository>(rxOneSaveAttempt())) {
  renewSubmission();
}

// Tells a save() that is still waiting not to touch the members when it resumes.
ShipmentSaving::~ShipmentSaving() { _shared->alive = false; }

// Replaces the submission, and with it any open outcome, while the repository and the shared state
// stay the same.
void ShipmentSaving::renewSubmission() {
  stock::ShipmentsRepository* repository = _repository.get();
  std::shared_ptr<Shared> shared = _shared;
  stock::StockDocumentSubmission::Calls calls = lookUpCalls(repository);
  calls.send = [repository, shared](QString host, Json document) -> QCoro::Task<stock::CreateOutcome> {
    // The frame's own copy: a renewed submission drops this lambda while the save runs.
    const std::shared_ptr<Shared> kept = shared;
    std::optional<QByteArray> image;
    if (kept->photoPath) image = photoBase64(*kept->photoPath);
    Json shipment = document["shipment"];
    QCoro::Task<stock::ShipmentSaveAnswer> saving =
        repository->saveShipment(std::move(host), std::move(image), std::move(shipment));
    const stock::ShipmentSaveAnswer answer = co_await std::move(saving);
    // Stored before the outcome is returned, because save() classifies a refusal from it. After a
    // 4xx it is none.
    kept->lastBody = answer.body;
    co_return rxOutcomeOf(answer);
  };
  _submission = std::make_unique<stock::StockDocumentSubmission>(QString::fromLatin1(keptKind), std::move(calls));
}

// A missing date or photo path is written as null, so the three keys are present in any case.
Json ShipmentSaving::keptDocument(const Json& shipment, const std::optional<QString>& photoPath) {
  Json kept = Json::object();
  const Json* date = json::member(shipment, "shipmentDate");
  kept["createdDateTime"] = date ? *date : Json();
  kept["shipment"] = shipment;
  kept["photoPath"] = photoPath ? Json(u8(*photoPath)) : Json();
  return kept;
}

std::optional<Json> ShipmentSaving::keptShipment(const QString& cloudPrefix) {
  return stock::StockDocumentSubmission::keptDocument(QString::fromLatin1(keptKind), cloudPrefix);
}

void ShipmentSaving::adopt(const stock::KeptDocument& kept) { _submission->adopt(kept); }

std::optional<QByteArray> ShipmentSaving::photoBase64(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  // readAll() reports no failure itself; without this check a half-read photo would be sent as if
  // complete.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes.toBase64();
}

QCoro::Task<ShipmentSaveReply> ShipmentSaving::save(QString host, QString cloudPrefix, Json shipment,
                                                    std::optional<QString> photoPath) {
  // The shared part outlives this object while a request runs.
  const std::shared_ptr<Shared> shared = _shared;
  // Drops the previous answer, so that a refusal is not classified from an older body.
  shared->lastBody.reset();
  shared->photoPath = photoPath;
  const Json document = keptDocument(shipment, photoPath);
  // This and the key are read before submit(), so they describe the state in which this save
  // began.
  const bool hadUnknown = _submission->outcomeUnknown();
  const QString keptKey = _submission->keptKey();
  QCoro::Task<stock::CreateOutcome> submitting = _submission->submit(host, cloudPrefix, document);
  const stock::CreateOutcome outcome = co_await std::move(submitting);
  if (!shared->alive) co_return ShipmentSaveReply::Failed;
  if (outcome == stock::CreateOutcome::Saved) co_return ShipmentSaveReply::Saved;
  if (outcome == stock::CreateOutcome::Refused) {
    const ShipmentSaveReply reply = classifyShipmentSaveReply(shared->lastBody);
    if (reply == ShipmentSaveReply::Saved) co_return ShipmentSaveReply::Failed;  // refused without a body
    // A duplicate with no earlier unknown outcome is returned at once, as is any other refusal,
    // such as a missing document number.
    if (reply != ShipmentSaveReply::Duplicate || !hadUnknown) co_return reply;
  }
  // An unknown outcome, or a duplicate that may be our own earlier send.
  QCoro::Task<stock::StockDocumentSubmission::LookUp> looking = _submission->lookUp(host, document);
  const stock::StockDocumentSubmission::LookUp found = co_await std::move(looking);
  if (!shared->alive) co_return ShipmentSaveReply::Failed;
  if (found == stock::StockDocumentSubmission::LookUp::Found) {
    QCoro::Task<void> forgetting = stock::StockDocumentSubmission::forgetCopy(keptKey);
    co_await std::move(forgetting);
    // The row found already proves the save, so the reply is Saved even though the owner is gone;
    // returning here keeps renewSubmission() off dead members.
    if (!shared->alive) co_return ShipmentSaveReply::Saved;
    renewSubmission();  // settled: the next shipment starts afresh
    co_return ShipmentSaveReply::Saved;
  }
  // Nothing was found: a refused duplicate belongs to another shipment, while an unknown outcome
  // is reported as Failed and the submission is left in place for the next try.
  if (outcome == stock::CreateOutcome::Refused) co_return ShipmentSaveReply::Duplicate;
  co_return ShipmentSaveReply::Failed;
}

}  // namespace zelmora::shipments
