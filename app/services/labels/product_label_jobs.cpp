// The label jobs of ProductLabels: made from a finished kitchen line, kept in
// `dataBox`, printed copy by copy on every target printer.

#include "services/labels/product_labels.h"

#include "records/check.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/product_date_times_object.h"
#include "services/catalog/product_information.h"
#include "services/check_editing/check_lines.h"
#include "services/labels/label_printer_failure.h"
#include "services/labels/sticker_texts.h"
#include "services/store/store.h"
#include "utils/async_lock.h"
#include "utils/clock.h"

#include <QSet>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <exception>
#include <map>
#include <set>

namespace zelmora::labels {

namespace {

// The standard URL namespace for name-based UUIDs. Another value would change every job key, and
// stored jobs would no longer be found.
const QUuid& urlNamespace() {
  static const QUuid ns(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
  return ns;
}

// May be null, which read() takes as no record; writing goes through requireJobsBox instead.
store::Box* jobsBox() { return store::openedBox(store::boxes::dataBox); }

store::Box& requireJobsBox() { return store::requireOpenedBox(store::boxes::dataBox); }

Json numberOrNull(const std::optional<sales::Number>& n) { return n ? n->toJson() : Json(nullptr); }

// Held in memory for the whole process, so a job cut off by a restart does not stay marked as
// running.
std::set<QString>& runningKeys() {
  static std::set<QString> keys;
  return keys;
}

// One lock per address, shared by all jobs. Entries are not removed, so the returned reference
// stays valid.
AsyncLock& printerLock(const QString& address) {
  static std::map<QString, std::unique_ptr<AsyncLock>> locks;
  auto& slot = locks[address];
  if (!slot) slot = std::make_unique<AsyncLock>();
  return *slot;
}

// Fractions are cut off, so 2.0 and 2.9 both read as 2; null, text and other kinds read as 0.
qint64 intOf(const Json& value) {
  if (value.is_number_integer() || value.is_number_unsigned()) return value.get<qint64>();
  if (value.is_number_float()) return qint64(value.get<double>());
  return 0;
}

bool targetDone(const Json& target, qint64 copies) {
  const Json* completed = json::member(target, "completed");
  return completed && intOf(*completed) >= copies;
}

// A number as a label shows it: a whole number without decimals, else its
// shortest digits.
QString plainNumber(double value) {
  // 250.0 gives "250" and 0.5 gives "0.5". The finite and size tests come first because casting a
  // value outside the qint64 range is undefined.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
  return QString::number(value, 'g', 15);
}

QString deviceLabel(const sales::PrinterDevice& device) {
  if (device.name && !device.name->isEmpty()) return *device.name;
  return device.ipAddress.value_or(QString());
}

// Label printer failures keep their own kind; other exceptions get the kind "Exception" in front
// of what().
QString failureText(const std::exception& e) {
  if (const auto* f = dynamic_cast<const LabelPrinterFailure*>(&e)) return f->text();
  return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
}

// Takes the key out of the running set however printPending ends, including by an exception, so
// the job can be started again.
struct RunningKey {
  QString key;
  ~RunningKey() { runningKeys().erase(key); }
};

// Key and record are taken by value because the coroutine still needs them after it suspends, when
// the caller's own may be gone.
QCoro::Task<void> storeRecord(QString key, Json record, bool flush) {
  store::Box& box = requireJobsBox();
  auto writing = box.putJson(key, record);
  co_await std::move(writing);
  if (flush) {
    auto flushing = box.flush();
    co_await std::move(flushing);
  }
}

}  // namespace

AsyncLock& ProductLabels::_jobs() {
  static AsyncLock lock;
  return lock;
}

bool ProductLabels::isRunning(const QString& key) { return runningKeys().count(key) > 0; }

// The name from which the job key is hashed. A JSON array with explicit nulls keeps each value in
// its place, so serving 2 without a person differs from person 2 without a serving. Changing the
// order or form of any value changes the keys and cuts the link to stored jobs.
QByteArray ProductLabels::keyName(const LabelJobsState& state, const sales::Check& check,
                                  const sales::ProductDateTimesObject& line) {
  Json values = Json::array();
  values.push_back(textOrNull(state.cloudPrefix()));
  values.push_back(textOrNull(state.terminalOrganization()));
  values.push_back(check.checkTechnicalName.toStdString());
  values.push_back(textOrNull(line.uniqueId));
  values.push_back(textOrNull(line.realId));
  values.push_back(textOrNull(line.constructorId));
  values.push_back(numberOrNull(line.servingNumber));
  values.push_back(numberOrNull(line.tablePersonNumber));
  values.push_back(line.productPrintedDateTime ? Json(line.productPrintedDateTime->toUtc().toIso8601().toStdString())
                                               : Json(nullptr));
  values.push_back(check_editing::buildModifierSignature(line.modifiers).toStdString());
  return jsonBytes(values);
}

// Version 5 UUIDs are computed from the name, so the same line gives the same key each time;
// prepare() relies on this to recognise a job it has already made.
QString ProductLabels::key(const LabelJobsState& state, const sales::Check& check,
                           const sales::ProductDateTimesObject& line) {
  const QUuid uuid = QUuid::createUuidV5(urlNamespace(), keyName(state, check, line));
  return QString::fromLatin1(kKeyPrefix) + uuid.toString(QUuid::WithoutBraces).toLower();
}

std::optional<Json> ProductLabels::read(const QString& key) {
  store::Box* box = jobsBox();
  if (!box) return std::nullopt;
  Json record = box->getJson(key);
  if (!record.is_object()) return std::nullopt;
  return record;
}

// True while at least one target is short of copies: with 3 copies and targets at 3 and 2, the job
// is pending. A record without a target array is not.
bool ProductLabels::pending(const QString& key) {
  const auto record = read(key);
  if (!record) return false;
  const Json* copiesValue = json::member(*record, "copies");
  const qint64 copies = copiesValue ? intOf(*copiesValue) : 0;
  const Json* targets = json::member(*record, "targets");
  if (!targets || !targets->is_array()) return false;
  for (const Json& target : *targets)
    if (!targetDone(target, copies)) return true;
  return false;
}

int ProductLabels::copies(const sales::Product& catalogProduct, double remainingQuantity) {
  // Written as a negation so that NaN gives 0 as well.
  if (!(remainingQuantity > 0)) return 0;
  if (catalogProduct.sellByWeight) return 1;
  const double up = std::ceil(remainingQuantity);
  // 2.3 becomes 3 labels. The cap is applied before the cast, since a double too large for int has
  // no defined conversion.
  return up > 1e6 ? 1000000 : int(up);
}

QCoro::Task<std::optional<QString>> ProductLabels::prepare(const LabelJobsState& state,
                                                           std::shared_ptr<sales::Check> check,
                                                           std::shared_ptr<sales::ProductDateTimesObject> line) {
  const QString jobKey = key(state, *check, *line);
  // A stored job is not built again: its key is returned while copies are due, and nothing once it
  // is done. Texts and printers thus stay as they were when it was first prepared.
  if (read(jobKey)) co_return pending(jobKey) ? std::optional<QString>(jobKey) : std::nullopt;

  // The ordered line the record belongs to, else the catalog's product.
  const QString signature = check_editing::buildModifierSignature(line->modifiers);
  std::shared_ptr<sales::Product> ordered;
  for (const auto& product : check->productsOrdered) {
    if (!product || product->realId != line->realId) continue;
    if (!(product->servingNumber == line->servingNumber) || !(product->tablePersonNumber == line->tablePersonNumber))
      continue;
    if (check_editing::buildModifierSignature(product->modifiers) != signature) continue;
    ordered = product;
    break;
  }
  if (!ordered && line->realId) ordered = state.catalog().getProductByRealId(*line->realId);
  if (!ordered) co_return std::nullopt;

  // Works on a copy, because the modifiers are replaced below and the order's or catalog's product
  // must not change.
  auto copy = ordered->makeCopy();
  const double remaining = line->remainingQuantity();
  if (!(remaining > 0)) co_return std::nullopt;
  sales::ModifierList modifiers;
  for (const auto& group : line->modifiers)
    if (group) modifiers.push_back(group->makeCopy());
  copy->modifiers = std::move(modifiers);

  const catalog::ProductInformation information(state.catalog());
  if (!information.needsMarking(*copy)) co_return std::nullopt;
  const auto catalogProduct = information.catalogProduct(copy);

  const std::optional<QString> organization = state.terminalOrganization();
  const QSet<QString> places(catalogProduct->cookingPlaces.begin(), catalogProduct->cookingPlaces.end());
  Json targets = Json::array();
  for (const auto& device : state.devices()) {
    if (!device || device->type != QLatin1String("STICKER_PRINTER") || device->organizationId != organization) continue;
    bool serves = false;
    // One cooking place in common with the product is enough.
    for (const auto& place : device->cookingPlaces) serves = serves || places.contains(place);
    if (!serves) continue;
    // The whole device is stored with the target, so printing later uses its settings as they were
    // now. "submitted" marks a copy handed over but not yet counted in "completed".
    targets.push_back(Json{{"device", device->toJson()}, {"completed", 0}, {"submitted", false}, {"error", nullptr}});
  }
  // Returns before anything is stored, so a later call looks at the devices afresh.
  if (targets.empty()) co_return std::nullopt;

  const DateTime manufactured = line->productFinishedDateTime.value_or(appClock().nowUtc());
  QString useBy = QStringLiteral("-");
  if (catalogProduct->consumeUntil) {
    // The value is in hours: 1.5 becomes 90 minutes, and 0.33 becomes 19.8, rounded to 20.
    const double minutes = std::round(catalogProduct->consumeUntil->toDouble() * 60.0);
    useBy = stickerDateText(manufactured.addMinutes(qint64(minutes)).toLocal());
  }

  QString title = copy->name + QStringLiteral(", ");
  // Sold by the piece with weight 250, the title ends in ", 1 шт. (250 г)"; sold by weight with
  // 320 remaining, it ends in ", 320 г".
  if (!catalogProduct->sellByWeight) {
    title += QStringLiteral("1 шт.");
    const double weight = catalogProduct->weight ? catalogProduct->weight->toDouble() : 0;
    if (weight > 0) title += QStringLiteral(" (") + plainNumber(weight) + QStringLiteral(" г)");
  } else {
    title += plainNumber(remaining) + QStringLiteral(" г");
  }

  // The order matters to the layout in label_raster.cpp: the first line is large and bold, the
  // third, here the use-by date, is bold, and the last gets a narrower width.
  QStringList lines;
  lines << title;
  lines << QStringLiteral("Изготовлено: ") + stickerDateText(manufactured.toLocal());
  lines << QStringLiteral("Годен до: ") + useBy;
  const QString storage = storageConditionText(catalogProduct->holdingTemperature.value_or(QString()));
  lines << QStringLiteral("Усл. хранения: ") + (storage.isEmpty() ? QStringLiteral("-") : storage);
  if (catalogProduct->businessUnitId) {
    if (auto unit = state.businessUnitName(*catalogProduct->businessUnitId)) lines << *unit;
  }
  if (organization) {
    if (auto address = state.organizationAddress(*organization); address && !address->isEmpty()) lines << *address;
  }
  lines << QStringLiteral("Состав блюд и КБЖУ указаны на фиск. чеке");

  Json textLines = Json::array();
  for (const QString& text : lines) textLines.push_back(text.toStdString());
  Json record{{"name", copy->name.toStdString()},
              {"manufactured", manufactured.toIso8601().toStdString()},
              {"lines", std::move(textLines)},
              {"copies", copies(*catalogProduct, remaining)},
              {"targets", std::move(targets)}};
  // The record is written and flushed before the key is handed out, so a returned key has a stored
  // job behind it.
  auto storing = storeRecord(jobKey, std::move(record), true);
  co_await std::move(storing);
  co_return jobKey;
}

QCoro::Task<void> ProductLabels::printPending(QString key, ProgressCallback onProgress) {
  if (isRunning(key)) co_return;
  // No suspension lies between the test above and this insert, so another call on the same thread
  // cannot slip in with the same key.
  runningKeys().insert(key);
  const RunningKey running{key};

  auto stored = read(key);
  if (!stored) co_return;
  // Shared with the onSubmitted callbacks, which change the same record while a copy is being
  // printed.
  auto record = std::make_shared<Json>(std::move(*stored));
  QStringList lines;
  if (const Json* texts = json::member(*record, "lines"); texts && texts->is_array()) {
    for (const Json& text : *texts)
      if (text.is_string()) lines << QString::fromStdString(text.get<std::string>());
  }
  // Rendered once for all targets and copies. If it throws, the run ends with the stored record
  // unchanged.
  const QByteArray bitmap = render(lines);

  const Json* copiesValue = json::member(*record, "copies");
  const qint64 copies = copiesValue ? intOf(*copiesValue) : 0;
  const Json* targets = json::member(*record, "targets");
  const std::size_t count = targets && targets->is_array() ? targets->size() : 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Finished targets are passed over, so a repeated run goes on with the remaining ones.
    if (targetDone((*record)["targets"][i], copies)) continue;
    const Json deviceJson = (*record)["targets"][i].value("device", Json::object());
    const Json* idValue = json::member(deviceJson, "_id");
    std::optional<QString> id;
    if (idValue && idValue->is_string()) id = QString::fromStdString(idValue->get<std::string>());
    std::shared_ptr<sales::PrinterDevice> device;
    std::optional<QString> unreadable;
    try {
      device = sales::PrinterDevice::fromJson(deviceJson, id);
    } catch (const std::exception& e) {
      unreadable = failureText(e);
    }
    // Saved here and not in the handler, because co_await is not allowed inside a catch block. The
    // other targets still get their turn.
    if (unreadable) {
      (*record)["targets"][i]["error"] = unreadable->toStdString();
      auto saving = storeRecord(key, *record, false);
      co_await std::move(saving);
      continue;
    }
    // The port as stored: a device without one has a lock of its own.
    const QString address = device->ipAddress.value_or(QString()) + QLatin1Char(':') +
                            (device->port ? QString::number(*device->port) : QString());
    AsyncLock& lock = printerLock(address);
    auto locking = lock.lock();
    // Held over all copies for this target, so another job's labels for the same address do not
    // come in between.
    AsyncLock::Guard guard = co_await std::move(locking);

    std::optional<QString> failure;
    try {
      (*record)["targets"][i]["error"] = nullptr;
      // With 3 copies and 1 completed, this run shows 2/3 and then 3/3.
      while (intOf((*record)["targets"][i]["completed"]) < copies) {
        Json& target = (*record)["targets"][i];
        const qint64 done = intOf(target["completed"]);
        if (onProgress) {
          onProgress(deviceLabel(*device) + QStringLiteral(": ") + QString::number(done + 1) + QLatin1Char('/') +
                     QString::number(copies));
        }
        // True when an earlier run stopped between handing the copy over and counting it;
        // printCopy is then told to deal with the status alone.
        const bool statusOnly = target.value("submitted", false) == true;
        // Records the handover, with a flush, before the copy is counted, so an interruption
        // leaves a trace of it. The lambda is no coroutine itself: storeRecord's by-value
        // parameters carry all it needs after the return.
        SubmittedCallback onSubmitted = [record, key, i]() -> QCoro::Task<void> {
          (*record)["targets"][i]["submitted"] = true;
          return storeRecord(key, *record, true);
        };
        auto printing = printCopy(*device, bitmap, std::move(onSubmitted), statusOnly);
        co_await std::move(printing);
        Json& after = (*record)["targets"][i];
        // The count goes up and the mark is cleared in one write, so the stored job does not show
        // a counted copy as still outstanding.
        after["completed"] = intOf(after["completed"]) + 1;
        after["submitted"] = false;
        auto saving = storeRecord(key, *record, true);
        co_await std::move(saving);
      }
    } catch (const std::exception& e) {
      failure = failureText(e);
    } catch (...) {
      failure = QStringLiteral("Exception: ") + QString::fromUtf8(printerMessages::printerError);
    }
    // Released before the error is saved, so that other jobs waiting for this printer can go on.
    guard.release();
    // The failed target keeps its count and its submitted mark, from which a later run resumes;
    // this run moves on to the next target.
    if (failure) {
      (*record)["targets"][i]["error"] = failure->toStdString();
      auto saving = storeRecord(key, *record, false);
      co_await std::move(saving);
    }
  }
}

}  // namespace zelmora::labels
