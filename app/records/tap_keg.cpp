/*
 * Reads kegs in two shapes, one connected to a tap and one offered for connection, and checks
 * scanned labels against the latter. A connected keg must carry its volumes and connection time or
 * the read fails, while an offered keg does without a capacity or expiry it cannot read. For the
 * label check, the scan and the stored code go through the same trimming before they are compared.
 */
#include "records/tap_keg.h"

#include "records/record_json.h"

#include <QRegularExpression>

#include <algorithm>

namespace zelmora::sales {

namespace {

// The part of a marking code that names the item: no symbology prefix, no
// leading GS, nothing from the first remaining GS on.
QString kegMarkPart(const QString& code) {
  // The order matters: a GS behind the symbology prefix leads the text only once that prefix is
  // gone, and a leading GS left in place would make the cut below return nothing. For example,
  // "]d2", GS, "010460000000001221ABC", GS, "93xy" gives "010460000000001221ABC".
  QString text = code.trimmed();
  static const QRegularExpression symbology(QStringLiteral("^\\](?:d2|Q3|C1)"));
  text.remove(symbology);
  qsizetype start = 0;
  while (start < text.size() && text.at(start) == QChar(0x1D)) ++start;
  text = text.mid(start);
  const qsizetype gs = text.indexOf(QChar(0x1D));
  return gs < 0 ? text : text.left(gs);
}

double tapKegLitres(const Json& json, std::string_view key) {
  // The key is checked first because operator[] on a const object must not be used with a missing
  // key.
  const Json* v = json.is_object() && json.contains(key) ? &json[std::string(key)] : nullptr;
  if (!v || !v->is_number()) json::fail(key, "a number");
  // The range is not checked, so zero and negative volumes are accepted; remainingFraction allows
  // for them.
  return v->get<double>();
}

}  // namespace

std::shared_ptr<TapKeg> TapKeg::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("currentKeg", "a map");
  auto k = std::make_shared<TapKeg>();
  k->id = rj::reqId(json);
  k->productName = rj::reqText(json, "productName");
  k->cis = rj::reqText(json, "cis");
  k->gtin = rj::optText(json, "gtin");
  k->ingredientId = rj::optText(json, "ingredientId");
  k->businessUnitId = rj::optText(json, "businessUnitId");
  k->capacityLitres = tapKegLitres(json, "capacityLitres");
  k->remainingLitres = tapKegLitres(json, "remainingLitres");
  k->connectedDateTime = rj::reqDateTime(json, "connectedDateTime");
  // Anything but a readable date text is no expiry, never a failed keg.
  const auto expiry = json.find("expiresDateTime");
  if (expiry != json.end() && expiry->is_string()) k->expiresDateTime = DateTime::tryParse(qs(expiry->get<std::string>()));
  return k;
}

Json TapKeg::toJson() const {
  rj::ObjectWriter w(10);
  w.put("_id", u8(id));
  w.put("productName", u8(productName));
  w.put("cis", u8(cis));
  w.put("gtin", rj::text(gtin));
  w.put("ingredientId", rj::text(ingredientId));
  w.put("businessUnitId", rj::text(businessUnitId));
  w.put("capacityLitres", capacityLitres);
  w.put("remainingLitres", remainingLitres);
  w.put("connectedDateTime", rj::dateIso(connectedDateTime.toUtc()));
  w.put("expiresDateTime", expiresDateTime ? rj::dateIso(expiresDateTime->toUtc()) : Json());
  return w.take();
}

double TapKeg::remainingFraction() const {
  // Written as a negation so that NaN is caught along with zero and negative capacities, before
  // the division.
  if (!(capacityLitres > 0)) return 0;
  // 12.5 of 50 litres gives 0.25; 55 of 50 is held at 1 and a negative remainder at 0.
  return std::clamp(remainingLitres / capacityLitres, 0.0, 1.0);
}

ImportedTapKeg ImportedTapKeg::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("kegs element", "a map");
  ImportedTapKeg k;
  k.id = rj::reqId(json);
  k.cis = json::optString(json, "cis").value_or(QString());
  k.gtin = json::optString(json, "gtin").value_or(QString());
  k.productName = json::optString(json, "productName").value_or(QString());
  if (json.contains("capacityMl") && json["capacityMl"].is_number()) {
    const double ml = json["capacityMl"].get<double>();
    // The cloud sends millilitres here: 30000 becomes 30.0 litres. Zero, a negative or a
    // non-number leaves the capacity unset.
    if (ml > 0) k.capacityLitres = ml / 1000.0;
  }
  if (json.contains("expirationDate") && json["expirationDate"].is_string())
    k.expiry = DateTime::tryParse(qs(json["expirationDate"].get<std::string>()));
  return k;
}

bool ImportedTapKeg::matchesBarcode(const QString& scanned) const {
  // The dot has to match line breaks too, or a serial containing one would be refused.
  static const QRegularExpression itemPattern(QStringLiteral("^01\\d{14}21.+$"),
                                              QRegularExpression::DotMatchesEverythingOption);
  const QString part = kegMarkPart(scanned);
  if (!itemPattern.match(part).hasMatch()) return false;
  // \d in the pattern means any Unicode digit; the item code is ASCII only.
  for (qsizetype i = 2; i < 16; ++i) {
    // Indexes 2 to 15 are the 14 digits after "01". The match above guarantees at least 19
    // characters, so at() stays in range.
    if (part.at(i) < u'0' || part.at(i) > u'9') return false;
  }
  // The serial is compared too, case included, so another keg of the same item does not match. An
  // empty stored code never matches, as the scanned part is not empty here.
  return part == kegMarkPart(cis);
}

}  // namespace zelmora::sales
