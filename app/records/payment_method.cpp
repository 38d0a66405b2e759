/*
 * Reads a tender kind from its map and writes it back, picking icon and colour from technicalName
 * as the last step of a read. The pair is left out of the written form, so code that changes
 * technicalName afterwards has to call chooseIcon again.
 */
#include "records/payment_method.h"

#include "records/record_json.h"

namespace zelmora::sales {

// Kinds outside the four named here, "cash" among them, take the last branch, so an unknown kind
// still gets an icon and a colour.
void PaymentMethod::chooseIcon() {
  if (technicalName == u"card") {
    icon = QStringLiteral("credit_card");
    color = QStringLiteral("purple");
  } else if (technicalName == u"qr") {
    icon = QStringLiteral("qr_code");
    color = QStringLiteral("blue");
  } else if (technicalName == u"idgen") {
    icon = QStringLiteral("gift");
    color = QStringLiteral("pink");
  } else if (technicalName == u"online") {
    icon = QStringLiteral("phone");
    color = QStringLiteral("orange");
  } else {
    icon = QStringLiteral("banknotes");
    color = QStringLiteral("green");
  }
}

std::shared_ptr<PaymentMethod> PaymentMethod::fromJson(const Json& json, const std::optional<QString>& id) {
  if (!json.is_object()) json::fail("paymentMethod", "a map");
  auto m = std::make_shared<PaymentMethod>();
  m->id = id;
  m->name = rj::reqText(json, "name");
  m->technicalName = rj::reqText(json, "technicalName");
  m->order = rj::optNumber(json, "order");
  m->countAsIncome = rj::optFlag(json, "countAsIncome");
  m->appliedAmount = rj::optNumber(json, "appliedAmount");
  m->enabled = rj::optFlag(json, "enabled");
  m->chooseIcon();
  return m;
}

Json PaymentMethod::toJson() const {
  rj::ObjectWriter w;
  w.put("_id", rj::text(id));
  w.put("name", u8(name));
  w.put("technicalName", u8(technicalName));
  w.put("order", rj::number(order));
  // Unset flags become definite on writing: countAsIncome turns into false, enabled into true.
  w.put("countAsIncome", countAsIncome.value_or(false));
  w.put("enabled", enabled.value_or(true));
  return w.take();
}

QString PaymentMethod::toString() const {
  return name + u" (order: " + rj::show(order) + u", technicalName: " + technicalName + u", appliedAmount: " +
         rj::show(appliedAmount) + u")";
}

}  // namespace zelmora::sales
