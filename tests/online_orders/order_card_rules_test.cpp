// The order card's texts worked out without widgets: colours, amounts,
// quantities, the make-until label on the terminal's wall clock, the phone
// and address texts, the delivery block, the product groups and the
// timestamps line with its line break.

#include "components/order_item/order_card_rules.h"
#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "utils/clock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace oc = order_card;
using sales::Number;
using sales::Order;

// The lookup has no widget to start from and must resolve to Russian, because the expected labels
// below are Russian texts.
const l10n::AppLocalizations& ru() { return l10n::l10n(nullptr); }

// Takeaway, phone, address and products stay unset, so a test adds only the parts it is about. An
// order without takeaway is not a delivery, which the hall cases use.
Order order() {
  Order o;
  o.orderTechnicalName = QStringLiteral("o-1");
  o.orderNumber = Number(qint64(1024));
  o.orderState = Order::stateCreated;
  return o;
}

// Without a constructorId the line stays a plain one, which productGroups puts into the group that
// has no id.
std::shared_ptr<sales::Product> line(const char* name, double quantity, const char* constructorId = nullptr) {
  auto p = std::make_shared<sales::Product>();
  p->name = QString::fromUtf8(name);
  p->setQuantity(sales::quantityNumber(quantity));
  if (constructorId) p->constructorId = QString::fromLatin1(constructorId);
  return p;
}

// Each call makes a modifier group of its own with one option, so modifierRows has to gather its
// rows across groups. A missing applied value leaves the option's quantity unset, which is
// different from zero.
void addOption(sales::Product& p, const char* name, std::optional<double> applied) {
  auto g = std::make_shared<sales::Modifier>();
  auto o = std::make_shared<sales::ModifierOption>();
  o->name = QString::fromUtf8(name);
  if (applied) o->appliedQuantity = sales::quantityNumber(*applied);
  g->options.push_back(o);
  p.modifiers.push_back(g);
}

TEST(OrderCardRules, ColoursAmountsAndQuantities) {
  struct ColourCase {
    std::optional<QString> text;
    QRgb argb;
  };
  // Six digits get a full alpha, with or without the hash sign; eight digits carry their alpha
  // first, so 80112233 is half transparent. A wrong length, letters outside hex, an empty text and
  // a missing one fall back to 0xFF24AC5C.
  const ColourCase colours[] = {
      {QStringLiteral("#FF0000"), 0xFFFF0000}, {QStringLiteral("80112233"), 0x80112233},
      {QStringLiteral("#12345"), 0xFF24AC5C},  {QStringLiteral("zzzzzz"), 0xFF24AC5C},
      {QStringLiteral(""), 0xFF24AC5C},        {std::nullopt, 0xFF24AC5C},
      {QStringLiteral("#1122334455"), 0xFF24AC5C},
  };
  for (const auto& c : colours)
    EXPECT_EQ(oc::hexToColor(c.text).rgba(), c.argb) << c.text.value_or(QStringLiteral("null")).toStdString();

  // Whole amounts lose their decimals, others are padded to two, and a missing amount becomes a
  // dash.
  EXPECT_EQ(oc::formatAmount(1500), "1500");
  EXPECT_EQ(oc::formatAmount(1500.5), "1500.50");
  EXPECT_EQ(oc::formatAmount(std::nullopt), "—");
  EXPECT_EQ(oc::money(1290.5, QStringLiteral("RUB")), "1290.50 ₽");
  EXPECT_EQ(oc::money(12, QStringLiteral("AED")), "12 د.إ");
  // A currency without a known sign is shown by its code.
  EXPECT_EQ(oc::money(12, QStringLiteral("CHF")), "12 CHF");

  struct QuantityCase {
    double quantity;
    bool byWeight;
    std::optional<QString> label;
  };
  // Goods sold by weight show the amount with its unit. For pieces the label appears only when it
  // says something: 1, 0 and negative values give none, 0.333333333 is cut to six decimals and
  // 0.25 gets no trailing zeros.
  const QuantityCase quantities[] = {
      {2.5, true, QStringLiteral("2.5 г")},     {3, false, QStringLiteral("×3")},
      {1, false, std::nullopt},                 {0, false, std::nullopt},
      {-2, false, std::nullopt},                {0.333333333, false, QStringLiteral("×0.333333")},
      {0.25, false, QStringLiteral("×0.25")},
  };
  for (const auto& c : quantities) {
    auto p = line("x", c.quantity);
    p->sellByWeight = c.byWeight;
    EXPECT_EQ(oc::productQuantityLabel(*p, ru()), c.label) << c.quantity;
  }
  auto none = line("x", 1);
  // Removes the quantity that line() has set, to tell a missing quantity from an explicit 1.
  none->quantity.reset();
  EXPECT_EQ(oc::productQuantityLabel(*none, ru()), std::nullopt) << "no quantity counts 1";
}

TEST(OrderCardRules, MakeUntilLabelOnTheWallClock) {
  // The tests run in Europe/Moscow (UTC+3).
  const DateTime now = DateTime::local(2024, 6, 1, 12, 0);
  struct Case {
    const char* what;
    std::optional<DateTime> due;
    QString label;
  };
  // The date is added only when the due day differs from today, and both are compared after the
  // change to local time: 15:30 UTC becomes 18:30 of the same day and gets no date.
  const Case cases[] = {
      {"local today", DateTime::local(2024, 6, 1, 18, 30), QStringLiteral("К 18:30")},
      {"a later day", DateTime::local(2024, 6, 5, 18, 30), QStringLiteral("К 18:30, 05.06")},
      {"UTC today, shown in local time", DateTime::utc(2024, 6, 1, 15, 30), QStringLiteral("К 18:30")},
      // 22:30 UTC on 1 June is 01:30 on 2 June in Moscow: not today.
      {"UTC late evening is tomorrow here", DateTime::utc(2024, 6, 1, 22, 30), QStringLiteral("К 01:30, 02.06")},
      {"none", std::nullopt, QString()},
  };
  for (const Case& c : cases) {
    Order o = order();
    o.makeUntilDateTime = c.due;
    EXPECT_EQ(oc::makeUntilLabel(o, now, ru()), c.label) << c.what;
  }
}

TEST(OrderCardRules, GuestPhoneNumberAndAddress) {
  struct PhoneCase {
    QString phone;
    std::optional<QString> extension;
    QString label;
    std::optional<QString> url;
  };
  // The number is trimmed and gets a plus if it has none. The extension appears in the label but
  // not in the call link, and without a number there is no link, even when an extension is known.
  const PhoneCase phones[] = {
      {QStringLiteral(" 79990001122 "), std::nullopt, QStringLiteral("+79990001122"), QStringLiteral("tel:+79990001122")},
      {QStringLiteral("+79990001122"), QStringLiteral(" 12 "), QStringLiteral("+79990001122 · доб. 12"),
       QStringLiteral("tel:+79990001122")},
      {QStringLiteral(""), QStringLiteral("12"), QStringLiteral("доб. 12"), std::nullopt},
      {QStringLiteral("  "), std::nullopt, QString(), std::nullopt},
  };
  for (const auto& c : phones) {
    Order o = order();
    o.clientPhone = c.phone;
    o.clientAdditionalPhone = c.extension;
    EXPECT_EQ(oc::headerPhoneLabel(o, ru()), c.label);
    const auto url = oc::phoneUrl(o);
    // Turned into an optional text so that a missing link and an empty one do not compare equal.
    EXPECT_EQ(url ? std::optional<QString>(url->toString()) : std::nullopt, c.url) << c.label.toStdString();
  }

  Order kiosk = order();
  kiosk.kioskApiKey = QStringLiteral("kiosk-key");
  // The queue number goes ahead of the order number 1024, which comes back once it is reset below.
  kiosk.electronicQueueNumber = Number(qint64(17));
  kiosk.clientName = QStringLiteral(" Гость ");
  EXPECT_EQ(oc::orderNumberText(kiosk), "17") << "the kiosk's queue number";
  EXPECT_EQ(oc::guestNameText(kiosk, ru()), "КИОСК · Гость");
  kiosk.electronicQueueNumber.reset();
  EXPECT_EQ(oc::orderNumberText(kiosk), "1024");
  EXPECT_EQ(oc::guestNameText(order(), ru()), "");

  struct AddressCase {
    const char* city;
    const char* address;
    QString text;
  };
  // The city is put in front only if the address does not already have it, ignoring case: "kazan,
  // Lenin street 1" stays as it is. Without an address the city still leads the details.
  const AddressCase addresses[] = {
      {"Kazan", "kazan, Lenin street 1", QStringLiteral("kazan, Lenin street 1, кв. / офис 5, этаж 3")},
      {"Kazan", "Lenin street 1", QStringLiteral("Kazan, Lenin street 1, кв. / офис 5, этаж 3")},
      {"Kazan", nullptr, QStringLiteral("Kazan, кв. / офис 5, этаж 3")},
  };
  for (const auto& c : addresses) {
    Order o = order();
    o.clientCity = QString::fromUtf8(c.city);
    if (c.address) o.clientAddress = QString::fromUtf8(c.address);
    o.clientAddressFlat = QStringLiteral(" 5 ");
    // A blank entrance leaves no trace in the text, and the flat is trimmed, so only flat 5 and
    // floor 3 follow the address.
    o.clientAddressEntrance = QStringLiteral("  ");
    o.clientAddressFloor = QStringLiteral("3");
    EXPECT_EQ(oc::deliveryAddressText(o, ru()), c.text);
  }
}

TEST(OrderCardRules, DeliveryBlockParts) {
  // The first four flags build the order, the last two are what the block must show.
  struct Case {
    const char* what;
    bool internal;
    bool address;
    bool route;
    bool price;
    bool shown;
    bool priceShown;
  };
  // An internal order loses its price before the block is judged. With an address the block stays
  // without the price; with the price alone nothing is left and the block goes.
  const Case cases[] = {
      {"nothing to show", false, false, false, false, false, false},
      {"everything", false, true, true, true, true, true},
      {"internal with address and price: no price", true, true, false, true, true, false},
      {"internal with a price alone: no block", true, false, false, true, false, false},
      {"route alone", false, false, true, false, true, false},
  };
  for (const Case& c : cases) {
    Order o = order();
    o.takeaway = Number(qint64(2));
    o.internal = c.internal;
    if (c.address) o.clientAddress = QStringLiteral("ул. Ленина, 1");
    if (c.route) {
      // The distance is padded to two decimals, 12.3 to "12.30", and the time is rounded to whole
      // minutes, 24.6 to 25.
      o.deliveryEstimatedRange = Number(12.3);
      o.deliveryEstimatedTime = Number(24.6);
    }
    if (c.price) o.deliveryCost = Number(qint64(250));
    const oc::DeliveryBlock b = oc::deliveryBlock(o, ru());
    EXPECT_EQ(b.shown, c.shown) << c.what;
    EXPECT_EQ(b.price.has_value(), c.priceShown) << c.what;
    if (c.route) {
      EXPECT_EQ(b.route, QStringLiteral("12.30 км"));
      EXPECT_EQ(b.traffic, QStringLiteral("По пробкам ≈ 25 мин"));
    }
  }
  Order hall = order();
  // An address alone does not make a delivery: takeaway is unset here, so the block stays hidden.
  hall.clientAddress = QStringLiteral("ул. Ленина, 1");
  EXPECT_FALSE(oc::deliveryBlock(hall, ru()).shown) << "only deliveries";
}

TEST(OrderCardRules, ProductGroupsAndModifierRows) {
  Order o = order();
  auto soup = line("Суп", 1);
  addOption(*soup, "Сметана", 2);
  addOption(*soup, "Хлеб", 1);
  // Zero and unset quantities both mean the option was not chosen, so neither gives a row. A
  // quantity of 1 gives a row without a count.
  addOption(*soup, "Лук", 0);
  addOption(*soup, "Чеснок", std::nullopt);
  auto a1 = line("Основа", 1, "7");
  auto b1 = line("Булка", 1, "9");
  auto a2 = line("Соус", 2, "7");
  auto a3 = line("Сыр", 1, "7");
  addOption(*a1, "Острый", 1);
  addOption(*a3, "Двойной", 3);
  // The lines of constructor 7 are split up by the soup and by constructor 9. Grouping has to
  // bring a1, a2 and a3 together and keep their order.
  o.productsOrdered = {a1, soup, b1, a2, a3};
  // Only constructor 7 has an entry, so 9 shows what happens when the map does not know an id.
  o.constructorQuantityMap = std::make_shared<Json>(Json{{"7", 3}});
  const auto groups = oc::productGroups(o);
  // The groups are indexed below, so a wrong count must end the test here.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_FALSE(groups[0].constructorId) << "plain lines first";
  EXPECT_EQ(groups[0].lines.front(), soup);
  EXPECT_EQ(groups[1].constructorId, QStringLiteral("7"));
  // The pointers are compared, so the groups must hold the order's own lines and not copies.
  EXPECT_EQ(groups[1].lines, (std::vector<std::shared_ptr<sales::Product>>{a1, a2, a3}));
  EXPECT_EQ(groups[1].multiplier, 3);
  EXPECT_EQ(groups[2].constructorId, QStringLiteral("9"));
  EXPECT_EQ(groups[2].multiplier, 1) << "missing counts 1";
  EXPECT_EQ(oc::modifierRows(*soup), (QStringList{"СМЕТАНА × 2", "ХЛЕБ"}));
  EXPECT_EQ(oc::modifierRows(*a3), QStringList{"ДВОЙНОЙ × 3"});
}

TEST(OrderCardRules, TimestampsLine) {
  Order o = order();
  o.takeaway = Number(qint64(2));
  o.orderState = Order::stateWithCourier;
  // Times are given in UTC and shown three hours later in Moscow: 9:05 becomes 12:05.
  o.createdDateTime = DateTime::utc(2024, 6, 1, 9, 5);
  o.acceptedDateTime = DateTime::utc(2024, 6, 1, 9, 10);
  o.acceptedSpot = QStringLiteral("org-1");
  o.cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp-kitchen"), DateTime::utc(2024, 6, 1, 9, 30));
  o.cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp-gone"), DateTime::utc(2024, 6, 1, 9, 35));
  // A cooking place without a finish time is not done yet and must not appear in the line.
  o.cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp-later"), std::nullopt);
  o.courierAppliedDateTime = DateTime::utc(2024, 6, 1, 9, 40);
  o.courierApplied = std::make_shared<Json>(Json{{"name", " Пётр "}, {"id", "c-1"}});
  o.finishedDateTime = DateTime::utc(2024, 6, 1, 9, 45);
  oc::TimestampNames names;
  // An empty answer means the name is unknown. The place "cp-gone" then gets the general word for
  // a kitchen, while an unknown organization is left out of the accepted part.
  names.cookingPlace = [](const QString& id) { return id == "cp-kitchen" ? QStringLiteral("Кухня") : QString(); };
  names.organization = [](const QString& id) { return id == "org-1" ? QStringLiteral(" Центр ") : QString(); };
  // The newest step comes first and the creation last, with its date. The line break stands before
  // the accepted part and not after a fixed number of parts: four come before it here, three in
  // the next check.
  EXPECT_EQ(oc::timestampsText(o, names, ru(), QStringLiteral("ru")),
            "Уехал 12:45  •  Курьер Пётр 12:40  •  Кухня ОК 12:30  •  Цех ОК 12:35\n"
            "Принят 12:10 в Центр  •  Создан 12:05, 01 июня");

  o.acceptedSpot = QStringLiteral("org-unknown");
  // The applied time remains while the courier's record is gone, so the text says only that a
  // courier was assigned.
  o.courierApplied.reset();
  // The state chooses the word for the finish time: with the courier it reads as departed, here as
  // declined.
  o.orderState = Order::stateDeclined;
  o.courierDeliveredDateTime = DateTime::utc(2024, 6, 1, 10, 0);
  o.cookingPlacesFinishDateTimeMap.clear();
  // The last argument affects the month's name only; the wording still comes from ru(), hence
  // Russian text with "June".
  EXPECT_EQ(oc::timestampsText(o, names, ru(), QStringLiteral("en")),
            "Отдан гостю 13:00  •  Отклонён 12:45  •  Курьер назначен 12:40\nПринят 12:10  •  Создан 12:05, 01 June");

  Order hall = order();
  hall.finishedDateTime = DateTime::utc(2024, 6, 1, 9, 45);
  // A delivery time is set on an order that is no delivery, and the line must ignore it.
  hall.courierDeliveredDateTime = DateTime::utc(2024, 6, 1, 10, 0);
  EXPECT_EQ(oc::timestampsText(hall, names, ru(), QStringLiteral("ru")), "Готов 12:45") << "only a delivery is handed over";
  EXPECT_EQ(oc::timestampsText(order(), names, ru(), QStringLiteral("ru")), "");
}

TEST(OrderCardRules, BadgesWaitingAndCutlery) {
  Order o = order();
  o.orderState = Order::stateCooking;
  // Filled by position, so a change in the order of the CardFacts fields would silently change
  // what these checks mean.
  oc::CardFacts facts{true, true, true, true};
  EXPECT_TRUE(oc::showsReadyBadge(o, facts, 0));
  EXPECT_FALSE(oc::showsReadyBadge(o, facts, 1)) << "today's tab only";
  EXPECT_FALSE(oc::showsWaitingStatus(o, facts));
  // The two badges swap: with the kitchen unfinished the ready badge gives way to the waiting
  // status.
  facts.kitchenFinished = false;
  EXPECT_FALSE(oc::showsReadyBadge(o, facts, 0));
  EXPECT_TRUE(oc::showsWaitingStatus(o, facts));
  facts = {false, true, true, true};
  EXPECT_FALSE(oc::showsReadyBadge(o, facts, 0)) << "another organization's";
  o.canceledByClient = true;
  EXPECT_FALSE(oc::showsWaitingStatus(o, facts));

  struct Case {
    int takeaway;
    bool needed;
    std::optional<double> amount;
    std::optional<QString> pill;
  };
  // An amount of at least one piece is shown as a count even if the flag is off. An amount of 0.5
  // counts as none, so the flag decides: the general word with it, nothing without. Takeaway 0
  // shows no pill whatever the rest says.
  const Case cases[] = {
      {0, true, 2, std::nullopt},        {1, true, std::nullopt, QStringLiteral("нужны")},
      {2, false, 3, QStringLiteral("3 шт.")}, {1, true, 0.5, QStringLiteral("нужны")},
      {1, false, 0.5, std::nullopt},     {2, false, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Order x = order();
    x.takeaway = Number(qint64(c.takeaway));
    x.cutleryNeeded = c.needed;
    if (c.amount) x.cutleryAmount = sales::quantityNumber(*c.amount);
    EXPECT_EQ(oc::cutleryText(x, ru()), c.pill) << c.takeaway << " " << c.needed;
  }
}

}  // namespace
}  // namespace zelmora::ui::testing
