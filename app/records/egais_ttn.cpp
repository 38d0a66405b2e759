/*
 * Reads an EGAIS waybill from the cloud's JSON, writes it back and derives the supplier's name for
 * display. The lines are handed to EgaisTTNPosition in both directions and are held by value, so
 * copying a waybill copies its lines as well. Supplier, consignee and transport pass through
 * unchecked, so their shape is tested only where they are used.
 */
#include "records/egais_ttn.h"

#include "records/record_json.h"

#include <nlohmann/json.hpp>

namespace zelmora::egais {

namespace rj = sales::rj;

namespace {

// Takes a value of whatever kind; a missing key becomes a JSON null, so toJson writes the key even
// if the source lacked it.
Json ttnAnyValue(const Json& o, std::string_view key) {
  const Json* v = json::member(o, key);
  return v ? *v : Json();
}

QString ttnShown(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }

}  // namespace

std::shared_ptr<EgaisTTN> EgaisTTN::fromJson(const Json& json, std::optional<QString> id) {
  if (!json.is_object()) json::fail("egaisTtn", "a map");
  auto t = std::make_shared<EgaisTTN>();
  t->id = std::move(id);
  t->cloudPrefix = json::reqString(json, "cloudPrefix");
  t->organizationId = json::optString(json, "organizationId");
  t->status = json::optString(json, "status");
  const Json* demo = json::member(json, "demo");
  // A value of another kind, such as 1 or the text "true", counts as false here instead of failing
  // the read.
  t->demo = demo && demo->is_boolean() && demo->get<bool>();
  t->error = json::optString(json, "error");
  t->operationType = json::optString(json, "operationType");
  t->acceptanceNote = json::optString(json, "acceptanceNote");
  t->ttnId = json::optString(json, "ttnId");
  t->ttnNumber = json::optString(json, "ttnNumber");
  t->wbRegId = json::optString(json, "wbRegId");
  t->egaisFixNumber = json::optString(json, "egaisFixNumber");
  t->createdDate = json::optString(json, "createdDate");
  t->shippingDate = json::optString(json, "shippingDate");
  t->shipper = ttnAnyValue(json, "shipper");
  t->consignee = ttnAnyValue(json, "consignee");
  t->transport = ttnAnyValue(json, "transport");
  // Missing or null positions leave the vector empty, and toJson then writes an empty list. Any
  // other non-list value fails.
  if (const Json* positions = json::member(json, "positions"); positions && !positions->is_null()) {
    if (!positions->is_array()) json::fail("positions", "a list");
    t->positions.reserve(positions->size());
    // A line that can't be read fails the whole waybill; no partly filled one is returned.
    for (const Json& element : *positions) t->positions.push_back(EgaisTTNPosition::fromJson(element));
  }
  return t;
}

Json EgaisTTN::toJson() const {
  rj::ObjectWriter w(18);
  w.put("_id", rj::text(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("organizationId", rj::text(organizationId));
  w.put("status", rj::text(status));
  w.put("demo", demo);
  w.put("error", rj::text(error));
  w.put("operationType", rj::text(operationType));
  w.put("acceptanceNote", rj::text(acceptanceNote));
  w.put("ttnId", rj::text(ttnId));
  w.put("ttnNumber", rj::text(ttnNumber));
  w.put("wbRegId", rj::text(wbRegId));
  w.put("egaisFixNumber", rj::text(egaisFixNumber));
  w.put("createdDate", rj::text(createdDate));
  w.put("shippingDate", rj::text(shippingDate));
  w.put("shipper", shipper);
  w.put("consignee", consignee);
  w.put("transport", transport);
  Json list = Json::array();
  for (const EgaisTTNPosition& p : positions) list.push_back(p.toJson());
  w.put("positions", std::move(list));
  return w.take();
}

std::optional<QString> EgaisTTN::shipperName() const {
  if (!shipper.is_object()) return std::nullopt;
  for (const char* key : {"shortName", "fullName"}) {
    const auto it = shipper.find(key);
    // Only a missing or null name moves on to the next key: with shortName null and fullName
    // "Vine" the result is "Vine", but an empty shortName is returned as it is.
    if (it == shipper.end() || it->is_null()) continue;
    // A name that isn't text is shown as its JSON, so the number 12 gives "12".
    return it->is_string() ? qs(it->get<std::string>()) : qs(it->dump());
  }
  return std::nullopt;
}

QString EgaisTTN::toString() const {
  return ttnShown(id) + QStringLiteral(" (ttnNumber: ") + ttnShown(ttnNumber) + QStringLiteral(", wbRegId: ") +
         ttnShown(wbRegId) + QStringLiteral(")");
}

}  // namespace zelmora::egais
