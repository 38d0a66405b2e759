/*
 * Reads, writes and copies one serving of a check. The list of table persons sits behind a shared
 * pointer that the code here keeps non-null when it builds a serving, and the deep copy is what
 * separates two servings' lists.
 */
#include "records/serving.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::shared_ptr<Serving> Serving::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("servings element", "a map");
  auto s = std::make_shared<Serving>();
  s->servingNumber = rj::reqNumber(json, "servingNumber");
  // An absent flag is read as false, so a serving whose flag was never set comes back from JSON
  // with it set to false.
  s->sentToKitchen = rj::flagOrFalse(json, "sentToKitchen");
  s->kitchenNotifiedToStartCooking = rj::flagOrFalse(json, "kitchenNotifiedToStartCooking");
  *s->tablePersonsNumbers = rj::numberList(json, "tablePersonsNumbers");
  return s;
}

Json Serving::toJson() const {
  rj::ObjectWriter w(4);
  w.put("servingNumber", servingNumber.toJson());
  w.put("sentToKitchen", rj::flag(sentToKitchen));
  w.put("kitchenNotifiedToStartCooking", rj::flag(kitchenNotifiedToStartCooking));
  w.put("tablePersonsNumbers", tablePersonsNumbers ? rj::numbers(*tablePersonsNumbers) : Json::array());
  return w.take();
}

std::shared_ptr<Serving> Serving::makeDeepCopy() const {
  auto s = std::make_shared<Serving>(*this);
  // A null list becomes an empty one, so the copy's list can be dereferenced without a check.
  s->tablePersonsNumbers = std::make_shared<std::vector<Number>>(
      tablePersonsNumbers ? *tablePersonsNumbers : std::vector<Number>{});
  return s;
}

QString Serving::toString() const {
  QStringList persons;
  if (tablePersonsNumbers) {
    for (const Number& n : *tablePersonsNumbers) persons.push_back(n.toString());
  }
  return u"{servingNumber: " + servingNumber.toString() + u", sentToKitchen: " + rj::show(sentToKitchen) +
         u", tablePersonsNumbers: [" + persons.join(QStringLiteral(", ")) + u"]}";
}

}  // namespace zelmora::sales
