/*
 * Normalizes phone numbers, checks the two parties of a gift certificate and converts the purchase
 * to and from JSON. Reading does not validate, so an incomplete purchase can be loaded and
 * isValid() has to be asked separately. Validation and writing share normalizePhone, so a phone
 * that passes is written in its normalized form.
 */
#include "records/gift_certificate_purchase.h"

#include "records/record_json.h"

namespace zelmora::sales {

std::optional<QString> GiftCertificatePurchase::normalizePhone(const QString& text) {
  QString digits;
  for (QChar c : text) {
    // isDigit() also accepts digits of other scripts; the bound of 128 leaves only 0 to 9.
    if (c.isDigit() && c.unicode() < 128) {
      digits.push_back(c);
    } else if (c == u'+' || c == u'(' || c == u')' || c == u'.' || c == u'-' || c.isSpace()) {
      continue;
    } else {
      return std::nullopt;
    }
  }
  // "8 (000) 000-00-00" becomes "+70000000000". With any other length a leading 8 stays.
  if (digits.size() == 11 && digits.startsWith(u'8')) digits[0] = u'7';
  if (digits.size() >= 10 && digits.size() <= 15 && !digits.startsWith(u'0')) return u'+' + digits;
  return std::nullopt;
}

bool GiftCertificatePurchase::senderValid() const {
  return normalizePhone(senderPhone) && !senderName.trimmed().isEmpty() && senderName.size() <= maxNameLength;
}

// Unlike the sender, the recipient may have an empty name.
bool GiftCertificatePurchase::recipientValid() const {
  return normalizePhone(recipientPhone) && recipientName.size() <= maxNameLength;
}

bool GiftCertificatePurchase::isValid() const {
  return senderValid() && recipientValid() && message.size() <= maxMessageLength;
}

std::shared_ptr<GiftCertificatePurchase> GiftCertificatePurchase::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("giftCertificatePurchase", "a map");
  auto g = std::make_shared<GiftCertificatePurchase>();
  g->senderPhone = rj::optText(json, "senderPhone").value_or(QString());
  g->senderName = rj::optText(json, "senderName").value_or(QString());
  g->recipientPhone = rj::optText(json, "recipientPhone").value_or(QString());
  g->recipientName = rj::optText(json, "recipientName").value_or(QString());
  g->message = rj::optText(json, "message").value_or(QString());
  return g;
}

Json GiftCertificatePurchase::toJson() const {
  rj::ObjectWriter w;
  // A phone that cannot be normalized is written as entered, so unfinished input is not lost.
  w.put("senderPhone", u8(normalizePhone(senderPhone).value_or(senderPhone)));
  w.put("senderName", u8(senderName.trimmed()));
  w.put("recipientPhone", u8(normalizePhone(recipientPhone).value_or(recipientPhone)));
  const QString recipient = recipientName.trimmed();
  if (!recipient.isEmpty()) w.put("recipientName", u8(recipient));
  w.put("message", u8(message.trimmed()));
  return w.take();
}

}  // namespace zelmora::sales
