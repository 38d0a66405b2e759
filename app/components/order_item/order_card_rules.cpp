/*
 * Turns an order record into the finished texts, marks and yes/no answers that an order card lays
 * out. The functions keep no state: each works from its arguments, apart from the terminal's time
 * zone, which toLocal() brings in. Formatters for amounts, quantities and times come first, and
 * the label builders further down call them. Where a row can be left out, an empty string or an
 * empty optional says so, and the caller tests for that before it creates a widget.
 */
#include "components/order_item/order_card_rules.h"

#include "components/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/discount_description.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/number.h"
#include "services/orders/order_rules.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

namespace zelmora::ui::order_card {

namespace s = zelmora::sales;

namespace {

// A missing value and one made only of blanks both come out empty, so callers need a single
// isEmpty() test.
QString trimmedOfOrderCard(const std::optional<QString>& v) { return v ? v->trimmed() : QString(); }
// Pads with zeros: 7 gives "07", 18 stays "18".
QString twoDigitsOfOrderCard(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); }

// True for an empty string too, so the caller has to check the length as well. Only ASCII digits
// and letters pass.
bool hexDigitsOfOrderCard(const QString& text) {
  for (const QChar c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
  return true;
}

}  // namespace

QColor hexToColor(const std::optional<QString>& color) {
  if (!color) return theme::green;
  QString hex = *color;
  if (hex.startsWith(u'#')) hex.remove(0, 1);
  if (hex.size() == 6) hex.prepend(QStringLiteral("FF"));
  // Six digits have become eight by now: "#FCE000" is "FFFCE000", while "80FCE000" keeps its own
  // alpha. The digits are checked before parsing because toUInt gives 0 for bad text, which would
  // be a fully transparent colour.
  if (hex.size() != 8 || !hexDigitsOfOrderCard(hex)) return theme::green;
  return QColor::fromRgba(hex.toUInt(nullptr, 16));
}

QString formatAmount(std::optional<double> amount) {
  // NaN and infinity get the dash too, not just a missing amount.
  if (!amount || !std::isfinite(*amount)) return QStringLiteral("—");
  QString text = QString::number(*amount, 'f', 2);
  if (text.endsWith(QStringLiteral(".00"))) text.chop(3);
  // A small negative such as -0.004 rounds to "-0.00" and has lost its decimals above; the sign
  // goes as well, so that it does not read as a negative zero.
  if (text == QStringLiteral("-0")) text = QStringLiteral("0");
  return text;
}

QString formatQuantity(double quantity) {
  if (!std::isfinite(quantity)) return QString::number(quantity);
  // The bound keeps the cast within qint64, since converting a double beyond that range is
  // undefined. Larger whole values take the path below and still come out without decimals.
  if (quantity == std::trunc(quantity) && std::fabs(quantity) < 1e15) return QString::number(qint64(quantity));
  // 0.25 is "0.250000" here and "0.25" after the loop. A value that rounds to a whole one, such as
  // 2.0000001, is cut to "2." and then loses the point. The loop stops at the point, so zeros of
  // the whole part survive.
  QString text = QString::number(quantity, 'f', 6);
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  return text;
}

QString money(double amount, const QString& currencyCode) {
  return formatAmount(amount) + u' ' + l10n::currencySymbol(currencyCode);
}

QString timeText(const DateTime& instant) {
  const DateTime local = instant.toLocal();
  return twoDigitsOfOrderCard(local.hour()) + u':' + twoDigitsOfOrderCard(local.minute());
}

QString fullDateText(const DateTime& instant, const QString& languageTag) {
  // The wall-clock fields are handed to ICU as a GMT instant, so its zone cannot shift them.
  const DateTime local = instant.toLocal();
  const DateTime wall =
      DateTime::utc(local.year(), local.month(), local.day(), local.hour(), local.minute(), local.second());
  UErrorCode status = U_ZERO_ERROR;
  // Western digits, as every other time on the card.
  const QByteArray tag = (languageTag.isEmpty() ? QByteArrayLiteral("ru") : languageTag.toLatin1()) + "@numbers=latn";
  // MMMM gives the month in the form used beside a day number, which Russian inflects.
  icu::SimpleDateFormat format(icu::UnicodeString(u"HH:mm, dd MMMM"), icu::Locale(tag.constData()), status);
  // Without a usable formatter the label falls back to the time alone, with no date.
  if (U_FAILURE(status)) return timeText(instant);
  // The formatter takes ownership of the zone, so nothing is deleted here. The zone has to be set
  // before formatting, or the default one would shift the wall-clock fields.
  format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"GMT")));
  icu::UnicodeString out;
  format.format(double(wall.millisecondsSinceEpoch()), out);
  // Both classes hold UTF-16, so the buffer is read as it is. The length is passed because the
  // buffer need not end in a null character, and QString copies the text before `out` goes away.
  return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

QString makeUntilLabel(const s::Order& order, const DateTime& now, const l10n::AppLocalizations& t) {
  if (!order.makeUntilDateTime) return {};
  // A due time read with a zone is shown on this terminal's wall clock.
  const DateTime due = order.makeUntilDateTime->toLocal();
  const DateTime today = now.toLocal();
  const QString time = twoDigitsOfOrderCard(due.hour()) + u':' + twoDigitsOfOrderCard(due.minute());
  // Both sides are local calendar days. At 23:50 a due time of 00:10 falls on the next day and so
  // carries its date, although it is only twenty minutes away.
  if (due.year() == today.year() && due.month() == today.month() && due.day() == today.day())
    return t.terminal811a036cfa(time);  // "К {0}"
  return t.terminalec2314f288(time, twoDigitsOfOrderCard(due.day()), twoDigitsOfOrderCard(due.month()));  // "К {0}, {1}.{2}"
}

QString headerPhoneLabel(const s::Order& order, const l10n::AppLocalizations& t) {
  QString phone = order.clientPhone.trimmed();
  // A number stored without the plus gets one. phoneUrl() applies the same rule, so the label and
  // the link agree.
  if (!phone.isEmpty() && !phone.startsWith(u'+')) phone.prepend(u'+');
  const QString extension = trimmedOfOrderCard(order.clientAdditionalPhone);
  if (extension.isEmpty()) return phone;
  if (phone.isEmpty()) return t.terminale12524c6c9(extension);  // "доб. {0}"
  return phone + t.terminalb86e66ab28(extension);  // " · доб. {0}"
}

std::optional<QUrl> phoneUrl(const s::Order& order) {
  QString phone = order.clientPhone.trimmed();
  if (phone.isEmpty()) return std::nullopt;
  if (!phone.startsWith(u'+')) phone.prepend(u'+');
  QUrl url;
  // The link holds the main number only; the extension appears in the header label but is not
  // dialled.
  url.setScheme(QStringLiteral("tel"));
  url.setPath(phone);
  return url;
}

QString guestNameText(const s::Order& order, const l10n::AppLocalizations& t) {
  const QString name = order.clientName.trimmed();
  if (order.kioskApiKey && !name.isEmpty()) return t.terminal36e5e249f9(name);  // "КИОСК · {0}"
  return name;
}

QString orderNumberText(const s::Order& order) {
  if (order.kioskApiKey && order.electronicQueueNumber) return order.electronicQueueNumber->toString();
  const QString number = order.orderNumber.toString();
  // A number that prints as "null" counts as missing, and the empty result makes the card leave
  // out the number box.
  return number == QStringLiteral("null") ? QString() : number;
}

QString deliveryAddressText(const s::Order& order, const l10n::AppLocalizations& t) {
  QStringList parts;
  const QString city = trimmedOfOrderCard(order.clientCity);
  const QString address = trimmedOfOrderCard(order.clientAddress);
  // The city is looked for inside the address without regard to case, so "казань, Баумана 5" does
  // not get "Казань" in front. Without an address the city stands alone.
  if (!city.isEmpty() && !address.toLower().contains(city.toLower())) parts << city;
  if (!address.isEmpty()) parts << address;
  const QString flat = trimmedOfOrderCard(order.clientAddressFlat);
  const QString entrance = trimmedOfOrderCard(order.clientAddressEntrance);
  const QString floor = trimmedOfOrderCard(order.clientAddressFloor);
  const QString intercom = trimmedOfOrderCard(order.clientAddressIntercom);
  if (!flat.isEmpty()) parts << t.terminalda2af72e08(flat);              // "кв. / офис {0}"
  if (!entrance.isEmpty()) parts << t.terminaldf136b0715(entrance);      // "подъезд {0}"
  if (!floor.isEmpty()) parts << t.terminal369e730582(floor);            // "этаж {0}"
  if (!intercom.isEmpty()) parts << t.terminaleafbdab697(intercom);      // "домофон {0}"
  return parts.join(QStringLiteral(", "));
}

DeliveryBlock deliveryBlock(const s::Order& order, const l10n::AppLocalizations& t) {
  DeliveryBlock b;
  // Kind 2 is delivery. For other kinds the block keeps its defaults, with `shown` false.
  if (order.takeawayKind() != 2) return b;
  b.address = deliveryAddressText(order, t);
  // Route and traffic are set as a pair or not at all. The card tests `route` alone before it
  // reads `traffic`, so keep them together.
  if (order.deliveryEstimatedRange && order.deliveryEstimatedTime) {
    b.route = t.terminalf1c73953fe(QString::number(order.deliveryEstimatedRange->toDouble(), 'f', 2));  // "{0} км"
    b.traffic = t.terminal868da9a0ab(  // "По пробкам ≈ {0} мин"
        QString::number(std::llround(order.deliveryEstimatedTime->toDouble())));  // "По пробкам ≈ {0} мин"
  }
  if (!order.internal && order.deliveryCost) b.price = order.deliveryCost->toDouble();
  // The price is tested for presence, not for its amount: a cost of 0 is enough to show the block,
  // even with no address and no route.
  b.shown = !b.address.isEmpty() || b.route || b.price;
  return b;
}

std::optional<QString> productQuantityLabel(const s::Product& line, const l10n::AppLocalizations& t) {
  // A missing quantity counts as 1 and so gives no label.
  const double quantity = line.quantity ? line.quantity->toDouble() : 1.0;
  // The rule for 1 covers goods sold by weight too. Fractions are labelled: 0.5 of a piece gives
  // "×0.5".
  if (quantity == 1 || quantity <= 0) return std::nullopt;
  if (line.sellByWeight) return t.terminal00e7f9b49a(formatQuantity(quantity));  // "{0} г"
  return u"×" + formatQuantity(quantity);
}

QStringList modifierRows(const s::Product& line) {
  QStringList rows;
  for (const auto& group : line.modifiers) {
    if (!group) continue;
    for (const auto& option : group->options) {
      if (!option) continue;
      const double applied = option->appliedQuantity ? option->appliedQuantity->toDouble() : 0.0;
      // Options that were not applied leave no row. An amount above 0 and up to 1 is listed by
      // name alone.
      if (applied <= 0) continue;
      QString row = option->name;
      if (applied > 1) row += QStringLiteral(" × ") + formatQuantity(applied);
      rows << row.toUpper();
    }
  }
  return rows;
}

std::vector<ProductGroup> productGroups(const s::Order& order) {
  // Two passes give the display order. Lines A, X of constructor 1, B, Y of constructor 1 and Z of
  // constructor 2 come out as A, B, {X, Y}, {Z}. Null lines are dropped, and a group is created
  // together with its first line, so it is never empty.
  std::vector<ProductGroup> out;
  for (const auto& line : order.productsOrdered)
    if (line && !line->constructorId) out.push_back({std::nullopt, {line}, 1});
  for (const auto& line : order.productsOrdered) {
    if (!line || !line->constructorId) continue;
    // Plain groups hold no id and so never equal the one looked for. Later lines of a constructor
    // join the group that its first line opened.
    auto it = std::find_if(out.begin(), out.end(), [&](const ProductGroup& g) { return g.constructorId == line->constructorId; });
    if (it != out.end()) {
      it->lines.push_back(line);
      continue;
    }
    ProductGroup g{line->constructorId, {line}, 1};
    // Read once, when the group is opened. A missing map, a missing entry or one that is not a
    // number leaves the multiplier at 1.
    if (order.constructorQuantityMap && order.constructorQuantityMap->is_object()) {
      const auto found = order.constructorQuantityMap->find(line->constructorId->toStdString());
      if (found != order.constructorQuantityMap->end() && found->is_number())
        g.multiplier = qint64(std::llround(found->get<double>()));
    }
    out.push_back(std::move(g));
  }
  return out;
}

SourceMark sourceMark(const s::Order& order, bool withAssistant) {
  // The first match wins, so an order with several sources shows one mark. A kiosk key has to
  // contain text to count, and the guest app is what remains when no test succeeds.
  if (withAssistant && order.orderedViaAssistant) return SourceMark::assistant;
  if (order.thirdPartyOrder) return SourceMark::thirdParty;
  if (order.webOrder) return SourceMark::web;
  if (order.kioskApiKey && !order.kioskApiKey->isEmpty()) return SourceMark::kiosk;
  return SourceMark::guestApp;
}

MarketplaceMark marketplaceMark(const s::Order& order) {
  if (order.yandexEatsPlatform == QStringLiteral("YE")) return MarketplaceMark::yandexEats;
  if (order.yandexEatsPlatform == QStringLiteral("DC")) return MarketplaceMark::deliveryClub;
  return MarketplaceMark::none;
}

QString timestampsText(const s::Order& order, const TimestampNames& names, const l10n::AppLocalizations& t,
                       const QString& languageTag) {
  // Parts run from the last stage of the order back to its creation; a stage without a time adds
  // nothing.
  QStringList parts;
  const bool delivery = order.takeawayKind() == 2;
  const bool declined = order.orderState == s::Order::stateDeclined;
  if (delivery && order.courierDeliveredDateTime)
    parts << t.terminal7658d5e373(timeText(*order.courierDeliveredDateTime));  // "Отдан гостю {0}"
  if (order.finishedDateTime) {
    // Declined is tested first, so that a declined delivery is not said to have left.
    const QString what = declined   ? t.terminal4909c5ca0e()   // "Отклонён"
                         : delivery ? t.terminal3abfcc9359()   // "Уехал"
                                    : t.terminal97b8648c72();  // "Готов"
    parts << what + u' ' + timeText(*order.finishedDateTime);
  }
  if (order.courierAppliedDateTime) {
    QString courier;
    // The courier is raw JSON, so its shape is checked step by step. Without a usable name the
    // general text is used, and the time is shown either way.
    if (order.courierApplied && order.courierApplied->is_object()) {
      const auto name = order.courierApplied->find("name");
      if (name != order.courierApplied->end() && name->is_string())
        courier = QString::fromStdString(name->get<std::string>()).trimmed();
    }
    const QString who = courier.isEmpty() ? t.terminalbc2fa3fc83()         // "Курьер назначен"
                                          : t.terminald603783ff5(courier);  // "Курьер {0}"
    parts << who + u' ' + timeText(*order.courierAppliedDateTime);
  }
  for (const auto& [placeId, finished] : order.cookingPlacesFinishDateTimeMap) {
    // A place whose entry has no time yet is passed over.
    if (!finished) continue;
    // Calling an unset std::function would throw, so it is tested first. An unset lookup and a
    // blank name both lead to the general word.
    QString place = names.cookingPlace ? names.cookingPlace(placeId) : QString();
    if (place.trimmed().isEmpty()) place = t.terminal03f251ba35();  // "Цех"
    parts << t.terminal8d12716d45(place, timeText(*finished));        // "{0} ОК {1}"
  }
  if (order.acceptedDateTime) {
    const QString spot = order.acceptedSpot && names.organization ? names.organization(*order.acceptedSpot).trimmed()
                                                                   : QString();
    parts << (spot.isEmpty() ? t.terminal9b812f24a8(timeText(*order.acceptedDateTime))            // "\nПринят {0}"
                             : t.terminal2144e34b6e(timeText(*order.acceptedDateTime), spot));  // "\nПринят {0} в {1}"
  }
  if (order.createdDateTime)
    parts << t.terminal49472409b6(fullDateText(*order.createdDateTime, languageTag));  // "Создан {0}"
  QString text = parts.join(QStringLiteral("  •  "));
  // The acceptance text begins with a line break, so joining gives "Готов 18:20  •  \nПринят
  // 18:00". The separator before the break is removed, or the first line would end in a dangling
  // dot.
  text.replace(QStringLiteral("  •  \n"), QStringLiteral("\n"));
  return text;
}

bool showsReadyBadge(const s::Order& order, const CardFacts& facts, int period) {
  // Cannot hold together with showsWaitingStatus(): both want the cooking state, but they need
  // opposite values of kitchenFinished.
  return facts.sameOrganization && order.orderState == s::Order::stateCooking && facts.kitchenFinished &&
         period == 0 && !order.canceledByClient && !order.internal && !order.unusualOrder;
}

bool showsWaitingStatus(const s::Order& order, const CardFacts& facts) {
  return !order.canceledByClient && order.orderState == s::Order::stateCooking && !facts.kitchenFinished;
}

std::optional<QString> cutleryText(const s::Order& order, const l10n::AppLocalizations& t) {
  const bool counted = order.cutleryAmount.has_value();
  const double amount = counted ? order.cutleryAmount->toDouble() : 0.0;
  // Kind 0, which the card marks as on site, never has the row. Otherwise it appears when cutlery
  // is asked for or the count is at least 1. Asked for without a count, or with 0, reads "нужны";
  // a count of 3 reads "3 шт." even if the flag is not set.
  if (order.takeawayKind() == 0 || !(order.cutleryNeeded || (counted && amount >= 1))) return std::nullopt;
  if (!counted || amount < 1) return t.terminal55e71a051f();  // "нужны"
  return t.terminal83375000ae(formatQuantity(amount));       // "{0} шт."
}

}  // namespace zelmora::ui::order_card
