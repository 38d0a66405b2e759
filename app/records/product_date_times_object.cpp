#include "records/product_date_times_object.h"

#include "records/record_json.h"
#include "utils/clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelmora::sales {

std::shared_ptr<ProductDateTimesObject> ProductDateTimesObject::fromJson(const Json& json,
                                                                         const std::optional<QString>& id) {
  if (!json.is_object()) json::fail("productsDateTimes element", "a map");
  auto t = std::make_shared<ProductDateTimesObject>();
  t->uniqueId = id;
  t->productPrintedDateTime = rj::optDateTime(json, "productPrintedDateTime");
  t->productFinishedDateTime = rj::optDateTime(json, "productFinishedDateTime");
  t->cookingTime = rj::optNumber(json, "cookingTime").value_or(Number(qint64(defaultCookingMinutes)));
  t->quantity = rj::reqNumber(json, "quantity");
  t->cancelledQuantity = rj::optNumber(json, "cancelledQuantity").value_or(Number(0));
  t->cookingTimeMultiplier = rj::optNumber(json, "cookingTimeMultiplier");
  t->tablePersonNumber = rj::optNumber(json, "tablePersonNumber");
  t->servingNumber = rj::optNumber(json, "servingNumber");
  t->name = rj::reqText(json, "name");
  t->realId = rj::optText(json, "realId");
  t->constructorId = rj::optText(json, "constructorId");
  t->modifiers = modifiersFromJson(json, "modifiers");
  t->computeVisualFields(std::nullopt, true);
  return t;
}

Json ProductDateTimesObject::toJson() const {
  rj::ObjectWriter w(13);
  w.put("name", u8(name));
  w.put("_id", rj::text(uniqueId));
  w.put("quantity", quantity.toJson());
  if (cancelledQuantity.toDouble() > 0) w.put("cancelledQuantity", cancelledQuantity.toJson());
  w.put("cookingTime", rj::number(cookingTime));
  w.put("cookingTimeMultiplier", rj::number(cookingTimeMultiplier));
  w.put("productPrintedDateTime", rj::dateIso(productPrintedDateTime));
  w.put("productFinishedDateTime", rj::dateIso(productFinishedDateTime));
  w.put("tablePersonNumber", rj::number(tablePersonNumber));
  w.put("servingNumber", rj::number(servingNumber));
  w.put("modifiers", modifierListToJson(modifiers));
  w.put("realId", rj::text(realId));
  w.put("constructorId", rj::text(constructorId));
  return w.take();
}

std::shared_ptr<ProductDateTimesObject> ProductDateTimesObject::makeCopy() const {
  auto t = std::make_shared<ProductDateTimesObject>(*this);
  t->modifiers = copyModifiers(modifiers);
  return t;
}

double ProductDateTimesObject::remainingQuantity() const {
  const double q = quantity.toDouble();
  return std::clamp(q - cancelledQuantity.toDouble(), 0.0, std::max(q, 0.0));
}

double ProductDateTimesObject::plannedCookingMinutes() const {
  const double base = cookingTime ? cookingTime->toDouble() : defaultCookingMinutes;
  const double remaining = remainingQuantity();
  if (cookingTimeMultiplier && remaining > 1) return base + (remaining - 1) * cookingTimeMultiplier->toDouble();
  return base;
}

void ProductDateTimesObject::recomputeVisualFields(const std::optional<DateTime>& makeUntil) {
  computeVisualFields(makeUntil, false);
}

namespace {
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
// Symmetric bounds, so a result can be negated.
qint64 truncated(double v) {
  if (std::isnan(v)) return 0;
  return qint64(std::trunc(std::clamp(v, -9.2e18, 9.2e18)));
}
}  // namespace

void ProductDateTimesObject::computeVisualFields(const std::optional<DateTime>& makeUntil, bool fromReader) {
  const DateTime now = appClock().now();
  const double planned = plannedCookingMinutes();
  plannedMinutes = truncated(planned);

  const DateTime printed = productPrintedDateTime ? productPrintedDateTime->toLocal() : now;
  DateTime start = printed;
  if (!fromReader && makeUntil && productPrintedDateTime) {
    // The instant counts, not its digits: the check writes a UTC make-until time
    // as local time, and the timer must read the same before and after.
    const DateTime begin = makeUntil->addMinutes(-truncated(std::ceil(planned)));
    if (begin > printed) start = begin;
  }
  const DateTime end = productFinishedDateTime ? productFinishedDateTime->toLocal() : now;
  elapsedMinutes = end.differenceUs(start) / (60LL * 1000000LL);
  if (!fromReader && elapsedMinutes < 0) elapsedMinutes = 0;

  const QString time = two(printed.hour()) + u':' + two(printed.minute());
  if (printed.year() == now.year() && printed.month() == now.month() && printed.day() == now.day()) {
    startTimeLabel = time;
  } else {
    startTimeLabel = time + u", " + two(printed.day()) + u'.' + two(printed.month());
  }

  const qint64 critical = truncated(planned * 1.8);
  isLate = double(elapsedMinutes) > planned && elapsedMinutes < critical;
  isCritical = elapsedMinutes >= critical;

  // A day's start stands 23 hours before the next one at the least (a clock moved back).
  const DateTime today = DateTime::local(now.year(), now.month(), now.day());
  qint64 until = today.microsecondsSinceEpoch() + 23LL * 3600 * 1000000;
  if (!productFinishedDateTime) {
    // The minutes are cut toward zero: a negative count moves on at its own minute.
    const qint64 next = elapsedMinutes >= 0 ? elapsedMinutes + 1 : elapsedMinutes;
    until = std::min(until, start.microsecondsSinceEpoch() + next * 60LL * 1000000);
  }
  visualFieldsUntilUs = until;
}

QString ProductDateTimesObject::toString() const {
  return u"{uniqueId: " + rj::show(uniqueId) + u", constructorId: " + rj::show(constructorId) + u", realId: " +
         rj::show(realId) + u", name: " + name + u", quantity: " + quantity.toString() +
         u", productPrintedDateTime: " + rj::show(productPrintedDateTime) + u", productFinishedDateTime: " +
         rj::show(productFinishedDateTime) + u"}";
}

}  // namespace zelmora::sales
