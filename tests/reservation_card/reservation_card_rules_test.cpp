// What a reservation card and its preorder show, worked out without widgets:
// subtitles, titles, facts, colours and who may manage or edit; the preorder
// price texts in Russian conventions and the price field's rules; the
// per-gram suffix in every language.

#include "components/reservations/reservation_card_rules.h"
#include "components/reservations/reservation_preorder.h"
#include "components/reservations/reservation_price_text.h"
#include "components/reservations/reservation_seat_button.h"
#include "components/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/number.h"
#include "records/product.h"
#include "records/reservation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace rc = reservation_card;
namespace rp = reservation_price;

// The function-local static builds the Russian catalogue on first use and keeps it until the
// program ends, so the reference handed out stays valid in each test.
const l10n::AppLocalizations& ru() {
  static const auto catalog = l10n::lookupAppLocalizations(l10n::Locale(QStringLiteral("ru")));
  return *catalog;
}

// The smallest record the tests start from: no number, guest count, phone, table or prepayment, so
// a case adds just the fields it is about. The organization id "org1" matters to the management
// test, which compares it with the terminal's own.
Json base(const char* status, const char* type = "reservation") {
  return Json{{"_id", "r1"},
              {"type", type},
              {"organizationId", "org1"},
              {"organizationName", "Центральная"},
              {"startDateTime", "2024-03-05T16:00:00.000Z"},
              {"status", status}};
}
// The id is taken from the same JSON that is read, so erasing "_id" from the JSON yields a
// reservation without an id. The management test relies on this.
std::shared_ptr<sales::Reservation> read(const Json& j) { return sales::Reservation::fromJson(j, json::optString(j, "_id")); }

// The parts of a subtitle stand in a fixed order, joined by " · ": number, draft mark, then the
// call to act when due. A case with several parts, such as number 3, draft and due, pins that
// order.
TEST(ReservationCardRules, SubtitlesByStatusDueAndNumber) {
  struct Case {
    const char* status;
    const char* type;
    bool due;
    // Null means the record has no such field at all, which differs from an empty string.
    const char* number;
    const char* subtitle;
  };
  // Being due replaces "Подтверждено" but not "Черновик", so a due draft shows both texts. The
  // type picks the wording: guests are seated for a reservation, a check is opened for an order. A
  // status outside the known set, here "archived", falls back to "Статус не указан" instead of
  // failing.
  const Case cases[] = {
      {"draft", "reservation", false, nullptr, "Черновик"},
      {"draft", "reservation", true, nullptr, "Черновик · Пора посадить гостей"},
      {"confirmed", "reservation", true, nullptr, "Пора посадить гостей"},
      {"confirmed", "reservation", true, "15", "№ 15 · Пора посадить гостей"},
      {"confirmed", "order", true, nullptr, "Пора открыть чек"},
      {"draft", "order", true, "3", "№ 3 · Черновик · Пора открыть чек"},
      {"confirmed", "reservation", false, "15", "№ 15 · Подтверждено"},
      {"seated", "reservation", false, nullptr, "Гости за столом"},
      {"seated", "order", false, nullptr, "Чек открыт"},
      {"completed", "reservation", false, nullptr, "Завершено"},
      {"cancelled", "reservation", false, nullptr, "Отменено"},
      {"no_show", "reservation", false, nullptr, "Гости не пришли"},
      {"archived", "reservation", false, nullptr, "Статус не указан"},
  };
  for (const Case& c : cases) {
    Json j = base(c.status, c.type);
    // The null check leaves the key out. Without it a null char pointer would be turned into a
    // string, which is undefined behaviour.
    if (c.number) j["reservationNumber"] = c.number;
    EXPECT_EQ(rc::subtitle(ru(), *read(j), c.due), QString::fromUtf8(c.subtitle)) << c.status << " " << c.type;
  }
}

TEST(ReservationCardRules, TitlesShowTheEndsDateOnlyOnAnotherDay) {
  struct Case {
    DateTime start;
    // No end gives a title with the start alone, without a dash.
    std::optional<DateTime> end;
    const char* title;
  };
  // The calendar day decides, not the length of the stay: 23:00 to 01:00 lasts two hours and still
  // shows the second date. The last row has equal clock times a day apart and also pins the
  // leading zeros and the two-digit year, 2009 as "09".
  const Case cases[] = {
      {DateTime::utc(2024, 3, 5, 19, 0), std::nullopt, "05.03.24 · 19:00"},
      {DateTime::utc(2024, 3, 5, 19, 0), DateTime::utc(2024, 3, 5, 21, 30), "05.03.24 · 19:00–21:30"},
      {DateTime::utc(2024, 3, 5, 23, 0), DateTime::utc(2024, 3, 6, 1, 0), "05.03.24 · 23:00–06.03.24 01:00"},
      {DateTime::utc(2009, 12, 31, 9, 5), DateTime::utc(2010, 1, 1, 9, 5), "31.12.09 · 09:05–01.01.10 09:05"},
  };
  for (const Case& c : cases) EXPECT_EQ(rc::title(c.start, c.end), QString::fromUtf8(c.title));
}

// The facts are compared as a whole vector, so a fact that is missing, extra or out of place fails
// the case. Phone comes first, then guests, venue and check; prepayment and status change follow
// the venue.
TEST(ReservationCardRules, FactsInTheirOrder) {
  const QString rub = QStringLiteral("₽");
  using F = rc::FactIcon;
  struct Case {
    const char* name;
    // Laid over the base record key by key. A null value, as for the organization name, stays in
    // the record as an explicit null and does not remove the key.
    Json changes;
    // The moment of the status change is passed in already as local time, so the expected texts do
    // not depend on the time zone of the machine running the test.
    std::optional<DateTime> changedLocal;
    std::vector<rc::Fact> facts;
  };
  // An order shows no guests fact, even with a guest count of 4. An empty prepayments list still
  // gives a line with 0,00, while a record without the list gives none. A stored amount is in
  // cents: 123456789 becomes 1 234 567,89 with no-break spaces between the thousands. Staff and
  // time of a status change are each optional, and the text closes up around whichever is absent.
  const Case cases[] = {
      {"the bare record", Json::object(), std::nullopt,
       {{F::guests, u"Количество гостей не указано"_qs}, {F::venue, u"Центральная"_qs}}},
      {"an order without a venue name", Json{{"type", "order"}, {"organizationName", nullptr}, {"guestCount", 4}},
       std::nullopt, {{F::venue, u"Заведение не указано"_qs}}},
      {"phone, guests, check",
       Json{{"guestPhone", "+79990001122"}, {"guestCount", 4}, {"checkTechnicalName", "c-1"}, {"checkHumanName", "12"}},
       std::nullopt,
       {{F::phone, u"+79990001122"_qs}, {F::guests, u"Гостей: 4"_qs}, {F::venue, u"Центральная"_qs}, {F::check, u"Чек № 12"_qs}}},
      {"an empty prepayments list", Json{{"prepayments", Json::array()}}, std::nullopt,
       {{F::guests, u"Количество гостей не указано"_qs}, {F::venue, u"Центральная"_qs},
        {F::prepayment, u"Внесена предоплата: 0,00 ₽"_qs}}},
      {"a stored amount", Json{{"availablePrepaymentCents", 123456789}}, std::nullopt,
       {{F::guests, u"Количество гостей не указано"_qs}, {F::venue, u"Центральная"_qs},
        {F::prepayment, u"Внесена предоплата: 1\u00A0234\u00A0567,89 ₽"_qs}}},
      {"seated with staff and time", Json{{"status", "seated"}, {"statusChangedStaffName", "Анна"}},
       DateTime::utc(2024, 3, 5, 19, 7),
       {{F::guests, u"Количество гостей не указано"_qs}, {F::venue, u"Центральная"_qs},
        {F::statusChange, u"Посадка: Анна · 05.03.24, 19:07"_qs}}},
      {"a seated order, staff only", Json{{"status", "seated"}, {"type", "order"}, {"statusChangedStaffName", "Анна"}},
       std::nullopt, {{F::venue, u"Центральная"_qs}, {F::statusChange, u"Чек открыт: Анна"_qs}}},
      {"cancelled, time only", Json{{"status", "cancelled"}}, DateTime::utc(2024, 3, 5, 8, 0),
       {{F::guests, u"Количество гостей не указано"_qs}, {F::venue, u"Центральная"_qs},
        {F::statusChange, u"Отменено · 05.03.24, 08:00"_qs}}},
      {"no-show", Json{{"status", "no_show"}, {"statusChangedStaffName", "Олег"}}, std::nullopt,
       {{F::guests, u"Количество гостей не указано"_qs}, {F::venue, u"Центральная"_qs},
        {F::statusChange, u"Неявка: Олег"_qs}}},
  };
  for (const Case& c : cases) {
    Json j = base("confirmed");
    // Whole top-level values are replaced, so a case can also override the "confirmed" status and
    // the type that base() sets.
    for (auto it = c.changes.begin(); it != c.changes.end(); ++it) j[it.key()] = it.value();
    EXPECT_EQ(rc::facts(ru(), *read(j), rub, c.changedLocal), c.facts) << c.name;
  }
}

TEST(ReservationCardRules, ColoursManagementAndTheCancelQuestion) {
  // The terminal's organization equals the record's "org1", which makes the reservation this
  // terminal's own.
  const rc::CardInputs own{.due = false, .hasTerminalToken = true, .terminalOrganization = u"org1"_qs};
  rc::CardInputs other = own;
  other.terminalOrganization = u"org2"_qs;
  rc::CardInputs otherAll = other;
  // The right to edit all organizations is the single difference from the inputs above, so the
  // checks below show exactly what that right adds.
  otherAll.canEditAllOrganizations = true;
  // Nothing is set here, so the defaults of CardInputs apply; a confirmed record must be
  // manageable under them.
  const rc::CardInputs cloudOnly{};
  struct Case {
    const char* status;
    bool due;
    QColor colour;
    bool pending;
  };
  // Orange covers both what is due and what is still a draft; the pending frame tells them apart,
  // as it is true just for the draft that is not due. Seated and completed share green, while
  // confirmed, cancelled and no-show share grey.
  const Case colours[] = {{"confirmed", true, theme::orange, false}, {"draft", true, theme::orange, false},
                          {"draft", false, theme::orange, true},     {"confirmed", false, theme::grey, false},
                          {"cancelled", false, theme::grey, false},  {"no_show", false, theme::grey, false},
                          {"seated", false, theme::green, false},    {"completed", false, theme::green, false}};
  for (const Case& c : colours) {
    EXPECT_EQ(rc::cardColour(*read(base(c.status)), c.due), c.colour) << c.status;
    EXPECT_EQ(rc::pendingFrame(*read(base(c.status)), c.due), c.pending) << c.status;
  }

  const auto confirmed = read(base("confirmed"));
  EXPECT_TRUE(rc::isManageable(*confirmed, own));
  EXPECT_TRUE(rc::isManageable(*confirmed, cloudOnly));
  // Three separate permissions are pinned for a record of another organization. It is neither
  // manageable nor editable by default; the right to edit all organizations opens editing but
  // still brings no status buttons. A seated reservation stays closed to editing even with that
  // right.
  EXPECT_FALSE(rc::isManageable(*confirmed, other));
  EXPECT_FALSE(rc::isEditable(*confirmed, other));
  EXPECT_TRUE(rc::isEditable(*confirmed, otherAll));
  EXPECT_FALSE(rc::offersStatusButtons(*confirmed, otherAll));
  EXPECT_FALSE(rc::isEditable(*read(base("seated")), otherAll));
  Json noId = base("confirmed");
  // Dropping the id makes read() return a record without one. It remains manageable, so the
  // missing buttons below come from the id and not from a lack of rights.
  noId.erase("_id");
  EXPECT_TRUE(rc::isManageable(*read(noId), own));
  EXPECT_FALSE(rc::offersStatusButtons(*read(noId), own)) << "cancel and no-show need the record's id";

  const QString plain = u"Отменить бронирование? Оно будет перенесено в архив."_qs;
  EXPECT_EQ(rc::cancelQuestion(ru(), *confirmed), plain);
  Json withFailed = base("confirmed");
  // One prepayment is enough for the longer question, even with the status "failed": the extra
  // sentence does not wait for a confirmed payment.
  withFailed["prepayments"] = Json::parse(R"([{"prepaymentTechnicalName":"p1","businessUnitId":"bu1",
      "businessUnitInn":"7701234567","amountCents":50000,"currency":"RUB","status":"failed",
      "createdDateTime":"2024-03-05T10:00:00.000Z"}])");
  EXPECT_EQ(rc::cancelQuestion(ru(), *read(withFailed)),
            plain + u" Предоплата сохранится. Вернуть её можно в подробностях бронирования."_qs);
  EXPECT_EQ(rc::statusChangeFailure(std::nullopt), u"Не удалось изменить статус бронирования. Попробуйте ещё раз."_qs);
  // An empty error text counts as no text, so the user gets the fallback sentence and not a blank
  // dialog. A text that says something is passed through unchanged.
  EXPECT_EQ(rc::statusChangeFailure(u""_qs), rc::statusChangeFallback());
  EXPECT_EQ(rc::statusChangeFailure(u"Статус бронирования уже изменён."_qs), u"Статус бронирования уже изменён."_qs);
}

TEST(ReservationPriceTexts, RussianConventionsAndHalfAwayFromZero) {
  const QString rub = QStringLiteral("₽");
  struct Case {
    double price;
    double quantity;
    const char* perGram;
    const char* text;
  };
  // A quantity of 1 drops the multiplication. A price shows at least two decimals and keeps more
  // when it has them, up to eight: 0.123456789 becomes 0,12345679. The total is rounded to two.
  // The quantity is written with a point and rounded for display alone: 0.333 shows as ×0.33, yet
  // the total is 100 × 0.333 = 33,30, and 2.999 shows as ×3 with a total of 29,99.
  const Case cases[] = {
      {150, 2, "", "150,00 ₽ ×2 = 300,00 ₽"},
      {0.5, 250, "/г", "0,50 ₽/г ×250 = 125,00 ₽"},
      {0.125, 1, "", "0,125 ₽"},
      {12, 1, "", "12,00 ₽"},
      {1234.5, 1, "", "1\u00A0234,50 ₽"},
      {0.123456789, 1, "", "0,12345679 ₽"},
      {0.005, 1, "", "0,005 ₽"},
      {0.125, 3, "", "0,125 ₽ ×3 = 0,38 ₽"},  // 0.375 rounds away from zero
      {-0.125, 3, "", "-0,125 ₽ ×3 = -0,38 ₽"},
      {100, 1.5, "", "100,00 ₽ ×1.5 = 150,00 ₽"},
      {100, 0.333, "", "100,00 ₽ ×0.33 = 33,30 ₽"},
      {10, 2.999, "", "10,00 ₽ ×3 = 29,99 ₽"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rp::preorderPriceText(c.price, c.quantity, rub, QString::fromUtf8(c.perGram)), QString::fromUtf8(c.text))
        << c.price << " × " << c.quantity;
  // The thousands separator repeats for each group of three digits and is a no-break space, so an
  // amount cannot be split over two lines.
  EXPECT_EQ(rp::moneyText(1000000, u"€"_qs), u"1\u00A0000\u00A0000,00 €"_qs);
}

// A null result marks text the field refuses, which must stay distinct from the valid price 0.
TEST(ReservationPriceTexts, ThePriceFieldTakesPricesFromZeroToAMilliard) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // An empty field counts as 0. Comma and point both work as the decimal sign, and "12," is
  // accepted because it is what the field holds while "12,5" is being typed. The upper bound of
  // 1000000000 is included, and one hundredth more is refused. Exponents, signs, spaces, a leading
  // comma and a second comma are refused too.
  const Case cases[] = {{"", 0.0},        {"1500", 1500.0}, {"12,5", 12.5},        {"12.5", 12.5},
                        {"12,", 12.0},    {"0", 0.0},       {"1000000000", 1e9},   {"1000000000,01", std::nullopt},
                        {"1000000001", std::nullopt},       {"1e3", std::nullopt}, {"-5", std::nullopt},
                        {",5", std::nullopt},               {"1,2,3", std::nullopt}, {"1 500", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(rp::fieldPriceValue(QString::fromUtf8(c.text)), c.value) << c.text;

  // The number keeps whether it was an integer or a double, so 150 and 150.0 give different texts.
  // The price text uses a point, while the quantity text below uses a comma.
  EXPECT_EQ(rp::fieldPriceText(sales::Number(qint64(150))), u"150"_qs);
  EXPECT_EQ(rp::fieldPriceText(sales::Number(150.0)), u"150.0"_qs);
  EXPECT_EQ(rp::fieldPriceText(sales::Number(12.5)), u"12.5"_qs);
  EXPECT_EQ(rp::fieldQuantityText(2), u"2"_qs);
  EXPECT_EQ(rp::fieldQuantityText(1.5), u"1,5"_qs);
}

TEST(ReservationPreorderRows, GroupsOptionsAndQuantityLabels) {
  // The rows are mixed on purpose: constructor 9 stands between the two parts of constructor 7,
  // some rows have no quantity, one is sold by weight, one option is applied 0 times, and the last
  // element is a plain string.
  const Json preorder = Json::parse(R"({"productsOrdered":[
      {"_id":"a","name":"Суп","price":150,"quantity":2},
      {"_id":"c1","name":"Лаваш","price":50,"constructorId":"7"},
      {"_id":"w","name":"Сыр","price":0.5,"quantity":250,"sellByWeight":true},
      {"_id":"c2","name":"Соус","price":30,"constructorId":"9"},
      {"_id":"c3","name":"Мясо","price":200,"constructorId":"7"},
      {"_id":"m","name":"Кофе","price":120,"quantity":2,"modifiers":[{"_id":"g1","realId":"g1","name":"Добавки","options":[
        {"name":"сироп","addPrice":30,"appliedQuantity":2},
        {"name":"сливки","addPrice":20,"appliedQuantity":0},
        {"name":"корица","addPrice":10,"appliedQuantity":1}]}]},
      "not a line"]})");
  const auto products = ReservationPreorder::products(&preorder);
  // An assertion and not an expectation, because the lines below index into the list up to
  // products[5].
  ASSERT_EQ(products.size(), 6u) << "a line that is not a map is left out";
  std::vector<QString> groups;
  // "Мясо" joins "Лаваш" under constructor 7 although "Соус" lies between them, and within a group
  // the rows keep their order. Products without a constructor id belong to no group.
  for (const auto& [id, list] : ReservationPreorder::getGroupedConstructorProducts(products)) {
    QString names = id + u':';
    for (const auto& p : list) names += p->name + u' ';
    groups.push_back(names);
  }
  EXPECT_EQ(groups, (std::vector<QString>{u"7:Лаваш Мясо "_qs, u"9:Соус "_qs}));

  const QString rub = QStringLiteral("₽");
  // The first argument is null throughout this test, and the labels and prices still come out in
  // Russian. A piece count reads "×2", but a weight reads "250 г" with no multiplication sign.
  EXPECT_EQ(ReservationPreorder::productQuantityLabel(nullptr, *products[0]), u"×2"_qs);
  EXPECT_EQ(ReservationPreorder::productQuantityLabel(nullptr, *products[1]), QString()) << "1 or less: no label";
  EXPECT_EQ(ReservationPreorder::productQuantityLabel(nullptr, *products[2]), u"250 г"_qs);
  EXPECT_EQ(ReservationPreorder::preorderPriceText(nullptr, rub, *products[0]), u"150,00 ₽ ×2 = 300,00 ₽"_qs);
  EXPECT_EQ(ReservationPreorder::preorderPriceText(nullptr, rub, *products[2]), u"0,50 ₽/г ×250 = 125,00 ₽"_qs);
  // After the filter the indexes shift: options[1] is "корица", the third option in the JSON,
  // since "сливки" was applied 0 times.
  const auto options = ReservationPreorder::appliedModifierOptions(*products[5]);
  ASSERT_EQ(options.size(), 2u) << "an option applied 0 times is not shown";
  EXPECT_EQ(options[0]->name, u"сироп"_qs);
  // An option's quantity is its own count times that of the product: syrup applied 2 times to 2
  // coffees gives ×4, and 30 × 4 = 120. For cinnamon it is 1 × 2 = 2, so 10 × 2 = 20.
  EXPECT_EQ(ReservationPreorder::preorderPriceText(nullptr, rub, *products[5], options[0].get()),
            u"30,00 ₽ ×4 = 120,00 ₽"_qs);
  EXPECT_EQ(ReservationPreorder::preorderPriceText(nullptr, rub, *products[5], options[1].get()),
            u"10,00 ₽ ×2 = 20,00 ₽"_qs);

  // A missing key, an empty list and an explicit null all mean a preorder without rows.
  for (const char* empty : {R"({})", R"({"productsOrdered":[]})", R"({"productsOrdered":null})"}) {
    const Json j = Json::parse(empty);
    EXPECT_TRUE(ReservationPreorder::products(&j).empty()) << empty;
  }
}

TEST(ReservationSeatEntries, TheFirstSheetOffersTheReservedTableOnlyWhenFree) {
  // The pointer gives access to a mutable record, so the table can be set directly after reading.
  auto atTable = read(base("confirmed"));
  atTable->tableId = u"t2"_qs;
  // Joins id and text of each entry, so one comparison covers what is offered, in which order and
  // under which id.
  auto names = [](const std::vector<SeatEntry>& entries) {
    std::vector<QString> out;
    for (const auto& e : entries) out.push_back(e.id + u'=' + e.name);
    return out;
  };
  // The last argument tells whether the reserved table is free. When it is not, the "assigned"
  // entry disappears, but the next one still speaks of another table, because the reservation does
  // have one. Without a reserved table the wording becomes "Выбрать стол".
  EXPECT_EQ(names(ReservationSeatButton::placeEntries(ru(), *atTable, u"2"_qs, true)),
            (std::vector<QString>{u"assigned=На стол 2"_qs, u"table=Выбрать другой стол"_qs,
                                  u"check=Привязать к открытому чеку"_qs}));
  EXPECT_EQ(names(ReservationSeatButton::placeEntries(ru(), *atTable, u"2"_qs, false)),
            (std::vector<QString>{u"table=Выбрать другой стол"_qs, u"check=Привязать к открытому чеку"_qs}));
  EXPECT_EQ(names(ReservationSeatButton::placeEntries(ru(), *read(base("confirmed")), std::nullopt, false)),
            (std::vector<QString>{u"table=Выбрать стол"_qs, u"check=Привязать к открытому чеку"_qs}));
  // A seated reservation leads to its check; before that the type decides between opening a check
  // and seating guests, and a draft can be seated just like a confirmed record.
  EXPECT_EQ(ReservationSeatButton::label(ru(), *read(base("seated"))), u"ОТКРЫТЬ ЧЕК"_qs);
  EXPECT_EQ(ReservationSeatButton::label(ru(), *read(base("confirmed", "order"))), u"ВЫБИТЬ ЧЕК"_qs);
  EXPECT_EQ(ReservationSeatButton::label(ru(), *read(base("draft"))), u"ПОСАДИТЬ"_qs);
}

// The per-gram suffix of a price sold by weight names grams in every language.
TEST(ReservationPriceTexts, PerGramSuffixNamesGramsInEveryLanguage) {
  struct Case {
    const char* language;
    const char* suffix;
    const char* withSign;
  };
  // The letter follows the script of the language: Cyrillic for Russian and Kazakh, Arabic for
  // Arabic, Latin for the rest.
  const Case cases[] = {{"ru", "/г", "₽/г"}, {"en", "/g", "₽/g"}, {"de", "/g", "₽/g"}, {"es", "/g", "₽/g"},
                        {"fr", "/g", "₽/g"}, {"tr", "/g", "₽/g"}, {"kk", "/г", "₽/г"}, {"ar", "/غ", "₽/غ"}};
  for (const Case& c : cases) {
    const auto t = l10n::lookupAppLocalizations(l10n::Locale(QString::fromLatin1(c.language)));
    // The suffix alone and the suffix with a currency sign are two separate catalogue entries, so
    // both are checked to keep a translation from changing one without the other.
    EXPECT_EQ(t->terminal43e3fb7f2f(), QString::fromUtf8(c.suffix)) << c.language;
    EXPECT_EQ(t->terminal7927c2f557(u"₽"_qs), QString::fromUtf8(c.withSign)) << c.language;
  }
}

}  // namespace
}  // namespace zelmora::ui::testing

namespace zelmora::ui::testing {
namespace {

// The confirmations pass through the message translation: in English every
// part reads English, the prepayment sentence included.
TEST(ReservationCardRules, TheQuestionsReadInEnglish) {
  const auto en = l10n::lookupAppLocalizations(l10n::Locale(QStringLiteral("en")));
  Json j = base("confirmed");
  j["prepayments"] = Json::parse(R"([{"prepaymentTechnicalName":"p1","businessUnitId":"bu1",
      "businessUnitInn":"7701234567","amountCents":50000,"currency":"RUB","status":"failed",
      "createdDateTime":"2024-03-05T10:00:00.000Z"}])");
  // The first text is what the card rules produce, the second what the user must read after
  // localizeTerminalMessage. The longer question consists of several sentences, and each of them
  // has to be translated.
  struct Case {
    QString russian;
    QString english;
  };
  const Case cases[] = {
      {rc::cancelQuestion(*en, *read(j)),
       u"Cancel the reservation? It will be moved to the archive. The prepayment will be kept. You can refund it in the "
       u"reservation details."_qs},
      {rc::cancelQuestion(*en, *read(base("confirmed"))), u"Cancel the reservation? It will be moved to the archive."_qs},
      {rc::noShowQuestion(), en->terminal7967988358()},
      {rc::statusChangeFallback(), u"Could not change the reservation status. Try again."_qs},
  };
  // The Russian conversion to a standard string is needed just for the failure message, which
  // names the sentence left untranslated.
  for (const Case& c : cases) EXPECT_EQ(l10n::localizeTerminalMessage(*en, c.russian), c.english) << c.russian.toStdString();
}

}  // namespace
}  // namespace zelmora::ui::testing
