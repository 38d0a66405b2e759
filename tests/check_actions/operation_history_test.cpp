// The history texts of check and reservation records, the return amounts
// walked from the oldest record, labels and dates, and the history view.

#include "l10n/localization.h"
#include "records/discount.h"
#include "screens/checks/operation_history_view.h"
#include "services/checks/operation_history.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelmora::checks {
namespace {

// A small catalog for the texts: one product, pizza, and one discount, d10. An id outside it takes
// the path for deleted entries, so "gone" becomes удалённый товар and "zz" becomes Удалённая акция
// (zz).
HistoryLookups lookups(QString currency = QStringLiteral("RUB")) {
  HistoryLookups l;
  l.productName = [](const QString& id) -> std::optional<QString> {
    if (id == u"pizza") return QStringLiteral("Пицца");
    return std::nullopt;
  };
  l.discountById = [](const QString& id) -> std::shared_ptr<sales::Discount> {
    if (id != u"d10") return nullptr;
    auto d = std::make_shared<sales::Discount>();
    d->id = id;
    d->name = QStringLiteral("Счастливый час");
    d->type = QStringLiteral("percentage");
    d->amount = sales::Number(10);
    return d;
  };
  // RUB is written as ₽ in the expected texts, while CHF, used in the label test, is written as
  // its code.
  l.currencyCode = std::move(currency);
  return l;
}

// A missing key and a value that is not a string both read as empty, so "" in a table means that
// there is no text in that part. It does not prove that the key exists; the size check in the
// check table covers the number of parts.
QString part(const Json& parts, const char* key) {
  return parts.contains(key) && parts[key].is_string() ? qs(parts[key].get<std::string>()) : QString();
}
// Joins just the texts of the spans. Whether a span is bold is not compared.
QString spansText(const Json& parts) {
  QString out;
  if (parts.contains("discountSpans"))
    for (const Json& r : parts["discountSpans"]) out += qs(r["text"].get<std::string>());
  return out;
}
Json record(const char* type, Json data) { return Json{{"type", type}, {"operationData", std::move(data)}}; }

TEST(OperationHistory, CheckTypesTable) {
  // The expected columns are green, red, first bold, regular, second bold and the joined discount
  // spans. They are compared exactly, so a part that brings its own space, such as "Отменён "
  // before "пречек", must keep it.
  struct Case {
    const char* what;
    Json record;
    const char* green;
    const char* red;
    const char* boldOne;
    const char* regular;
    const char* boldTwo;
    const char* spans;
  };
  // Some cases worked through: prepayments are summed over the groups, so 200, 100 and a group
  // without any give 300.00. A correction check ignores partialPayment. A percentage of -15 is a
  // surcharge and reads +15%. A line going from 1 to 3 shows +2 in green, and from 3 to 1 shows -2
  // in red. A discount whose appliedQuantity goes from 2 to 3 is reported as one added, кол-во: 1,
  // and not as a removal with an addition.
  const Case cases[] = {
      {"opened", Json{{"type", "CREATE_NEW_CHECK"}, {"operationData", {{"openedBy", "Анна"}}}}, "", "", "",
       "Чек открыт сотрудником ", "Анна", ""},
      {"guest without name", record("UPDATE_CHECK_GUEST", {{"clientPhone", "79001234567"}}), "", "", "",
       "Гость добавлен в чек: ", "+79001234567 (без имени)", ""},
      {"guest whose phone has its plus", record("UPDATE_CHECK_GUEST", {{"clientPhone", "+79991112233"}, {"clientName", "Анна"}}),
       "", "", "", "Гость добавлен в чек: ", "+79991112233 (Анна)", ""},
      {"comment with badge", record("UPDATE_CHECK_COMMENT", {{"comments", "у окна"}, {"badgeString", "VIP"}}), "", "",
       "", "Обновлен комментарий чека: ", "у окна ИНФО: VIP", ""},
      {"serving", record("ADD_SERVING_TO_CHECK", {{"servingNumber", 2}}), "", "", "", "Подача 2 добавлена в чек", "",
       ""},
      {"guest to serving", record("DELETE_TABLE_PERSON_FROM_SERVING", {{"tablePersonNumber", 3}, {"servingNumber", 1}}),
       "", "", "", "Гость 3 удалён из подачи 1", "", ""},
      {"line removed", record("DELETE_PRODUCT_FROM_CHECK", {{"productName", "Суп"}}), "", "Суп", "",
       " полностью удалён(-а) из чека", "", ""},
      {"line removed without name", record("DELETE_PRODUCT_FROM_CHECK", Json::object()), "", "", "",
       "Товар полностью удалён(-а) из чека", "", ""},
      {"precheck", record("CHECK_PRINT_PRECHECK", Json::object()), "", "", "", "Напечатан ", "пречек", ""},
      {"precheck cancelled", record("CANCEL_PRECHECK", Json::object()), "", "Отменён ", "", "пречек", "", ""},
      {"finished", record("MARK_PRODUCT_FINISHED", {{"product", {{"name", "Суп"}, {"quantity", 2}}}}), "", "",
       "Отмечено готовым: ", "Суп x 2", "", ""},
      {"pay partly with prepayments of two groups",
       record("CHECK_PAY", {{"partialPayment", true},
                            {"check", {{"checkPaidTotal", 1500},
                                       {"fiscalGroups", Json::array({{{"paymentMethods", {{"prepaid", 200}}}},
                                                                     {{"paymentMethods", {{"prepaid", 100}}}},
                                                                     {{"paymentMethods", Json::object()}}})}}}}),
       " Учтена предоплата: 300.00 ₽ ", "", "", "Чек частично оплачен, внесено ", "1500.00 ₽", ""},
      {"correction check whatever partialPayment says",
       record("CHECK_PAY", {{"partialPayment", true}, {"check", {{"checkPaidTotal", 99.5}, {"correctionCheck", true}}}}),
       "", "", "", "Оформлен чек коррекции на сумму ", "99.50 ₽", ""},
      {"closed", record("CHECK_PAY", {{"check", {{"checkPaidTotal", 10}}}}), "", "", "", "Чек закрыт с суммой ",
       "10.00 ₽", ""},
      {"return with its own amount", record("MARK_CHECK_FISCAL_RETURNED", {{"returnAmount", 150}}), "",
       "Оформлен возврат чека на сумму 150.00 ₽", "", "", "", ""},
      {"return correction", record("MARK_CHECK_FISCAL_RETURNED", {{"fiscalCorrection", true}}), "",
       "Оформлена возвратная коррекция чека", "", "", "", ""},
      {"deleted", record("MARK_CHECK_DELETED", Json::object()), "", "Чек удалён", "", "", "", ""},
      {"printed mark", record("MARK_CHECK_FISCAL_PRINTED", Json::object()), "", "", "",
       "Проверка фиск. чека завершена", " успешно", ""},
      {"unknown type", record("SOMETHING_ELSE", Json::object()), "", "", "", "", "", ""},
      {"check surcharge in percent", record("UPDATE_CHECK_DISCOUNT", {{"appliedDiscount", {{"name", "Банкет"}, {"type", "percentage"}, {"amount", -15}}}}),
       "", "", "", "К чеку применена наценка", " Банкет (+15%)", ""},
      {"check reduction", record("UPDATE_CHECK_DISCOUNT", {{"appliedDiscount", {{"name", "Купон"}, {"type", "reduction"}, {"amount", 100}}}}),
       "", "", "", "К чеку применена скидка", " Купон (-100 ₽)", ""},
      {"stacked mode, every promotion removed", record("UPDATE_CHECK_DISCOUNT", {{"appliedDiscounts", Json::array()}}),
       "", "", "", "Из чека удалены все акции", "", ""},
      {"after a transfer without texts", record("DELETE_CHECK_DISCOUNT", {{"afterTransfer", true}}), "", "", "",
       "Чек пересчитан после переноса товаров", "", ""},
      {"after a transfer with texts",
       record("UPDATE_CHECK_DISCOUNT", {{"afterTransfer", true}, {"appliedDiscounts", Json::array({"d10"})}}), "", "",
       "", "Чек пересчитан после переноса товаров: ", "Счастливый час (−10%)", ""},
      {"pizza from 1 to 3 with cheese",
       record("ADD_PRODUCT_TO_CHECK", {{"diff", {{"realId", "pizza"}, {"quantityBefore", 1}, {"quantityAfter", 3},
                                                 {"quantityDelta", 2},
                                                 {"modifiersChanged", {{"after", Json::array({"Добавки:Сыр:1"})}}}}}}),
       "+2 Пицца", "", "", " (1 * Сыр)", "", ""},
      {"pizza from 3 to 1", record("ADD_PRODUCT_TO_CHECK", {{"diff", {{"realId", "pizza"}, {"quantityBefore", 3}, {"quantityAfter", 1}, {"quantityDelta", -2}}}}),
       "", "-2 Пицца", "", "", "", ""},
      {"a product gone from the catalog",
       record("ADD_PRODUCT_TO_CHECK", {{"diff", {{"realId", "gone"}, {"quantityBefore", 1}, {"quantityAfter", 2}, {"quantityDelta", 1}}}}),
       "+1 удалённый товар", "", "", "", "", ""},
      {"options added and removed",
       record("ADD_PRODUCT_TO_CHECK", {{"diff", {{"realId", "pizza"},
                                                 {"modifiersChanged", {{"added", Json::array({"Добавки:Сыр:2"})},
                                                                       {"removed", Json::array({"Добавки:Лук:1"})}}}}}}),
       "", "", "", "В Пицца добавлен(-ы) модификатор(-ы): 2 * Сыр. Из Пицца удален(-ы) модификатор(-ы): 1 * Лук.", "", ""},
      {"options removed from a gone product",
       record("ADD_PRODUCT_TO_CHECK", {{"diff", {{"realId", "gone"},
                                                 {"modifiersChanged", {{"removed", Json::array({"Добавки:Лук:1"})}}}}}}),
       "", "", "", "Из удалённого товара удален(-ы) модификатор(-ы): 1 * Лук.", "", ""},
      {"line discount 2 → 3",
       record("ADD_PRODUCT_TO_CHECK", {{"diff", {{"realId", "pizza"}, {"quantityBefore", 1}, {"quantityAfter", 1}, {"quantityDelta", 0},
                                                 {"discountChanged", {{"from", {{"_id", "x"}, {"name", "X"}, {"type", "percentage"}, {"amount", 5}, {"appliedQuantity", 2}}},
                                                                      {"to", {{"_id", "x"}, {"name", "X"}, {"type", "percentage"}, {"amount", 5}, {"appliedQuantity", 3}}}}}}}}),
       "Пицца", "", "", "", "", " [В товар «Пицца» добавлены акции: X (−5%; кол-во: 1)]"},
      {"one-discount mode a → b with unknown ids",
       record("ADD_PRODUCT_TO_CHECK", {{"diff", {{"realId", "pizza"}, {"discountChanged", {{"from", "a"}, {"to", "b"}}}}}}),
       "", "", "", "", "",
       " В товар «Пицца» добавлены акции: Удалённая акция (b); Из товара «Пицца» удалены акции: Удалённая акция (a)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The null last argument means that no translation catalog is given, and the texts then come
    // out in Russian.
    const Json parts = getCheckOperationText(lookups(), c.record, nullptr);
    // ASSERT ends the whole test here, so later cases do not run after a wrong count. Six also
    // holds for the unknown type, whose parts are all empty.
    ASSERT_EQ(parts.size(), 6u) << "a check record always has the six parts";
    EXPECT_EQ(part(parts, "greenPart"), QString::fromUtf8(c.green));
    EXPECT_EQ(part(parts, "redPart"), QString::fromUtf8(c.red));
    EXPECT_EQ(part(parts, "boldPartOne"), QString::fromUtf8(c.boldOne));
    EXPECT_EQ(part(parts, "regularPart"), QString::fromUtf8(c.regular));
    EXPECT_EQ(part(parts, "boldPartTwo"), QString::fromUtf8(c.boldTwo));
    EXPECT_EQ(spansText(parts), QString::fromUtf8(c.spans));
  }
}

TEST(OperationHistory, DiscountDescriptions) {
  const HistoryLookups l = lookups();
  // The values differ in shape: an unknown id, an object with just a name, one without name and
  // id, one with an id in place of the name, a bare number and a nested list. Six values give five
  // texts, because 7 is dropped and the nested list is flattened.
  const Json values = Json::array({"zz", Json{{"name", "Без суммы"}}, Json{{"type", "percentage"}, {"amount", 3}},
                                   Json{{"_id", "i1"}, {"type", "fix_price"}, {"amount", 99}}, 7,
                                   Json::array({Json{{"name", "В списке"}}})});
  // A missing name falls back to the _id, as for i1, and then to Неизвестная акция. An object
  // without type and amount gets no bracket after its name.
  EXPECT_EQ(_historyDiscounts(l, &values, nullptr),
            (QStringList{QStringLiteral("Удалённая акция (zz)"), QStringLiteral("Без суммы"),
                         QStringLiteral("Неизвестная акция (−3%)"), QStringLiteral("i1 (Фикс. цена на товар 99 ₽)"),
                         QStringLiteral("В списке")}));
  // Equal rules by id, or without ids by type, amount, modifiers and name.
  EXPECT_TRUE(sameRule(Json("a"), Json{{"_id", "a"}, {"amount", 1}}));
  // Neither object has an _id and all but the names agree, so the name decides. In the next pair
  // the shared _id settles it, so renaming a promotion does not turn it into another rule.
  EXPECT_FALSE(sameRule(Json{{"name", "A"}, {"type", "percentage"}, {"amount", 1}},
                        Json{{"name", "B"}, {"type", "percentage"}, {"amount", 1}}));
  EXPECT_TRUE(sameRule(Json{{"_id", "a"}, {"name", "A"}, {"type", "percentage"}, {"amount", 1}},
                       Json{{"_id", "a"}, {"name", "B"}, {"type", "percentage"}, {"amount", 1}}));
}

TEST(OperationHistory, ReturnAmountsAreWalkedFromTheOldestRecord) {
  // total is the cumulative sum returned for the check up to and including this return, and own is
  // the amount of this one return, put in just when given.
  const auto ret = [](double total, std::optional<double> own = std::nullopt) {
    Json data{{"check", {{"checkTechnicalName", "c1"}, {"fiscalReturnAmount", total}}}};
    if (own) data["returnAmount"] = *own;
    return Json{{"type", "MARK_CHECK_FISCAL_RETURNED"}, {"checkTechnicalName", "c1"}, {"operationData", data}};
  };
  // Newest first: 500 (newer), 300 (older).
  std::vector<Json> records{ret(500), ret(300)};
  // The amounts are differences, so they are worked out from the end of the list: 300 with nothing
  // before it stays 300.00, then 500 - 300 gives 200.00. Walked from the front, the newest return
  // would be shown as 500.
  auto entries = getOperationHistory(lookups(), records, QStringLiteral("c1"), std::nullopt);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(part(entries[0]["textObject"], "redPart"), QStringLiteral("Оформлен возврат чека на сумму 200.00 ₽"));
  EXPECT_EQ(part(entries[1]["textObject"], "redPart"), QStringLiteral("Оформлен возврат чека на сумму 300.00 ₽"));
  // A lower cumulative amount than the one before it in the walk gives no amount; its own amount always wins.
  records = {ret(200), ret(300), ret(100, 150.0)};
  // From the end: the oldest shows its own 150 although its total is 100. The next takes that
  // total as its base and not the 150, so 300 - 100 gives 200.00. The newest has 200 after 300;
  // the difference would be -100, so its text goes without a sum.
  entries = getOperationHistory(lookups(), records, QStringLiteral("c1"), std::nullopt);
  EXPECT_EQ(part(entries[0]["textObject"], "redPart"), QStringLiteral("Оформлен возврат чека"));
  EXPECT_EQ(part(entries[1]["textObject"], "redPart"), QStringLiteral("Оформлен возврат чека на сумму 200.00 ₽"));
  EXPECT_EQ(part(entries[2]["textObject"], "redPart"), QStringLiteral("Оформлен возврат чека на сумму 150.00 ₽"));
}

TEST(OperationHistory, LabelsDatesAndCurrency) {
  // The first record carries three dates, which fixes the preference: historyDateTime comes before
  // the other two. The values x and y would show up at once if one of them were taken.
  const std::vector<Json> records{
      Json{{"type", "MARK_CHECK_DELETED"}, {"checkTechnicalName", "mine"}, {"historyLabel", "Чек № 7"},
           {"historyDateTime", "2026-01-02T10:00:00Z"}, {"localCreatedDateTime", "x"}, {"createdDateTime", "y"}},
      Json{{"type", "MARK_CHECK_DELETED"}, {"checkTechnicalName", "other"}, {"historyLabel", "Чек № 45"},
           {"createdDateTime", "2026-01-02T09:00:00Z"}},
      Json{{"type", "PRINT_RESERVATION_PRECHECK"}, {"reservationId", "r1"}, {"historyLabel", "Бронь 12"},
           {"after", Json::object()}, {"localCreatedDateTime", "2026-01-02T08:00:00"}},
      Json{{"type", "MARK_CHECK_DELETED"}, {"checkTechnicalName", "third"}, {"historyLabel", "Заказ курьеру"}},
      Json{{"type", "CHECK_PAY"}, {"checkTechnicalName", "mine"}, {"operationData", {{"check", {{"checkPaidTotal", 5}}}}}},
  };
  // The check being viewed is "mine". Records of other checks and of the reservation are not
  // filtered out, so five records give five entries, and the labels tell the foreign ones apart.
  const auto entries = getOperationHistory(lookups(QStringLiteral("CHF")), records, QStringLiteral("mine"), std::nullopt);
  ASSERT_EQ(entries.size(), 5u);
  // A record of the viewed check gets a null label even though it came with Чек № 7; labels appear
  // on records that belong elsewhere.
  EXPECT_TRUE(entries[0]["historyLabel"].is_null());
  EXPECT_EQ(entries[0]["createdDateTime"], "2026-01-02T10:00:00Z");
  EXPECT_EQ(entries[1]["historyLabel"], "Чек № 45");
  EXPECT_EQ(entries[2]["historyLabel"], "Бронь 12");
  EXPECT_EQ(entries[2]["type"], "PRINT_RESERVATION_PRECHECK");
  EXPECT_EQ(entries[3]["historyLabel"], "Заказ курьеру");
  EXPECT_EQ(part(entries[4]["textObject"], "boldPartTwo"), QStringLiteral("5.00 CHF"));
  // In English the labels and texts follow the catalog.
  const auto english = l10n::lookupAppLocalizations(l10n::Locale(QStringLiteral("en")));
  // With a catalog the stored label is rebuilt in its language, so even Чек № 45 changes.
  // Inequality is tested and not the English wording, so the catalog's phrasing can change without
  // touching this test. The catalog is passed as a raw pointer, and english keeps it alive during
  // the call.
  const auto translated = getOperationHistory(lookups(), records, QStringLiteral("mine"), std::nullopt, english.get());
  EXPECT_NE(part(translated[0]["textObject"], "redPart"), QStringLiteral("Чек удалён"));
  EXPECT_NE(translated[1]["historyLabel"], "Чек № 45");
}

Json reservationRecord(const char* type, Json before, Json after) {
  Json r{{"type", type}, {"reservationId", "r1"}, {"before", std::move(before)}};
  // A null after leaves the key out, which differs from an empty object: without after no text is
  // made, while an empty one is still read, as in the case of the deleted check.
  if (!after.is_null()) r["after"] = std::move(after);
  return r;
}

// Turns a list of entries into one line for the table: key=value, with | between the parts of an
// entry and / between entries. The keys are taken in a fixed order, so their order inside the JSON
// does not matter.
QString joined(const std::vector<Json>& maps) {
  QStringList out;
  for (const Json& m : maps) {
    QStringList parts;
    // These entries need not carry all the parts, unlike those of check records. A key present
    // with an empty value is still printed, so a bare boldPartTwo= at the end of an expectation is
    // meant and differs from an absent key.
    for (const char* k : {"greenPart", "redPart", "boldPartOne", "regularPart", "boldPartTwo"})
      if (m.contains(k)) parts << QString::fromLatin1(k) + QStringLiteral("=") + part(m, k);
    out << parts.join(QLatin1Char('|'));
  }
  return out.join(QStringLiteral(" / "));
}

TEST(OperationHistory, ReservationRulesTable) {
  // 150000 is in cents, so the text shows 1500.00. The confirmed card result is what the received
  // case adds: its before side has the same prepayment name without any result.
  const Json card150 = Json{{"prepaymentTechnicalName", "p1"},
                            {"paymentMethodsCents", {{"card", 150000}}},
                            {"paymentResults", {{"card", {{"status", "confirmed"}}}}}};
  const Json line = Json{{"uniqueIdInCheck", "u1"}, {"name", "Стейк"}, {"quantity", 2}, {"servingNumber", 1},
                         {"tablePersonNumber", 1},
                         {"modifiers", Json::array({{{"realId", "m"}, {"options", Json::array({{{"name", "Соус"}, {"appliedQuantity", 1}}})}}})}};
  // The copy differs from line in servingNumber alone, so a single move is expected and not a
  // removal with an addition.
  Json moved = line;
  moved["servingNumber"] = 2;
  struct Case {
    const char* what;
    Json record;
    const char* text;
  };
  // An error replaces the changes: with guests going from 2 to 4 just Нет связи is shown, while a
  // creation gives nothing even with an error. A value equal on both sides gives nothing either,
  // nor does an unknown status such as archived. A refund of 5000 cents reads 50.00, and the key
  // sbp is printed as it is, while card becomes Карта. A removed line shows its whole quantity,
  // -2, with serving, guest and options.
  const Case cases[] = {
      {"creation, even with an error", Json{{"type", "CREATE_RESERVATION"}, {"error", "x"}, {"after", Json::object()}}, ""},
      {"an error alone", Json{{"type", "UPDATE_RESERVATION"}, {"error", "Нет связи"}, {"before", {{"guestCount", 2}}}, {"after", {{"guestCount", 4}}}},
       "redPart=Нет связи"},
      {"no after", reservationRecord("UPDATE_RESERVATION", {{"guestCount", 2}}, nullptr), ""},
      {"guest count 2 → 4", reservationRecord("UPDATE_RESERVATION", {{"guestCount", 2}}, {{"guestCount", 4}}),
       "regularPart=Изменено количество гостей: |boldPartTwo=4"},
      {"comment cleared", reservationRecord("UPDATE_RESERVATION", {{"comments", "у окна"}}, {{"comments", ""}}),
       "redPart=Комментарий бронирования удалён"},
      {"nothing changed", reservationRecord("UPDATE_RESERVATION", {{"guestName", "Ия"}}, {{"guestName", "Ия"}}), ""},
      {"start without zone", reservationRecord("UPDATE_RESERVATION", Json::object(), {{"startDateTime", "2026-12-14T19:30:00"}}),
       "regularPart=Изменено начало бронирования: |boldPartTwo=14.12.26 · 19:30"},
      {"turned into an order", reservationRecord("UPDATE_RESERVATION", Json::object(), {{"type", "order"}}),
       "regularPart=Изменён тип: |boldPartTwo=Заказ"},
      {"unknown status", reservationRecord("CHANGE_RESERVATION_STATUS", {{"status", "draft"}}, {{"status", "archived"}}), ""},
      {"cancelled", reservationRecord("CHANGE_RESERVATION_STATUS", {{"status", "draft"}}, {{"status", "cancelled"}}),
       "redPart=Бронирование отменено"},
      {"seated without table", reservationRecord("SEAT_RESERVATION", Json::object(), {{"checkTechnicalName", "c"}}),
       "regularPart=Гости посажены|boldPartTwo="},
      {"seated at a table", reservationRecord("SEAT_RESERVATION", Json::object(), {{"checkTechnicalName", "c"}, {"tableName", "5"}, {"checkHumanName", "17"}}),
       "regularPart=Гости посажены за стол 5|boldPartTwo=. Чек № 17"},
      {"an order's check", reservationRecord("SEAT_RESERVATION", Json::object(), {{"type", "order"}, {"checkTechnicalName", "c"}}),
       "regularPart=Чек открыт|boldPartTwo="},
      {"check deleted", reservationRecord("RESERVATION_CHECK_DELETED", {{"checkHumanName", "9"}}, Json::object()),
       "redPart=Чек № 9 удалён|regularPart=, бронирование снова подтверждено"},
      {"card prepayment received", reservationRecord("UPDATE_RESERVATION_PREPAYMENT", {{"prepayments", Json::array({{{"prepaymentTechnicalName", "p1"}}})}},
                                                     {{"prepayments", Json::array({card150})}}),
       "greenPart=Получена предоплата: 1500.00 ₽ · Карта"},
      {"still confirmed", reservationRecord("UPDATE_RESERVATION_PREPAYMENT", {{"prepayments", Json::array({card150})}},
                                            {{"prepayments", Json::array({card150})}}),
       ""},
      {"a refund without results, listed once, and an sbp key",
       reservationRecord("UPDATE_RESERVATION_PREPAYMENT", {{"prepayments", Json::array({{{"prepaymentTechnicalName", "p1"}}})}},
                         {{"prepayments", Json::array({{{"prepaymentTechnicalName", "p1"},
                                                        {"refunds", Json::array({{{"requestId", "r"}, {"paymentMethodsCents", {{"sbp", 5000}}}}})}}})}}),
       "redPart=Возвращена предоплата: 50.00 ₽ · sbp"},
      {"advance receipt", reservationRecord("UPDATE_RESERVATION_PREPAYMENT", {{"prepayments", Json::array({{{"prepaymentTechnicalName", "p1"}}})}},
                                            {{"prepayments", Json::array({{{"prepaymentTechnicalName", "p1"}, {"fiscalStatus", "confirmed"},
                                                                           {"fiscalResult", {{"evidence", {{"fiscalNumber", 321}}}}}}})}}),
       "regularPart=Напечатан чек аванса |boldPartTwo=ФД № 321"},
      {"preorder line moved", reservationRecord("UPDATE_RESERVATION_PREORDER", {{"preorder", {{"productsOrdered", Json::array({line})}}}},
                                                {{"preorder", {{"productsOrdered", Json::array({moved})}}}}),
       "boldPartOne=Стейк|regularPart= перенесён в подачу №2, гостю 1"},
      {"preorder line removed", reservationRecord("UPDATE_RESERVATION_PREORDER", {{"preorder", {{"productsOrdered", Json::array({line})}}}},
                                                  {{"preorder", Json::object()}}),
       "redPart=-2 Стейк|regularPart= (подача №1, гость 1) (Соус * 1)"},
      {"a serving added with a guest", reservationRecord("UPDATE_RESERVATION_PREORDER", Json::object(),
                                                         {{"preorder", {{"servings", Json::array({{{"servingNumber", 1}, {"tablePersonsNumbers", {2}}}})}}}}),
       "greenPart=Добавлена подача №1 / greenPart=Гость 2 добавлен в подачу №1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One record may give several entries, as a new serving with its guest does, and an empty
    // string stands for no text.
    EXPECT_EQ(joined(getReservationOperationText(c.record, nullptr)), QString::fromUtf8(c.text));
  }
}

TEST(OperationHistoryView, DateLinesBordersAndEmptyEntries) {
  const auto entry = [](const char* when, Json parts) {
    return Json{{"textObject", std::move(parts)}, {"type", ""}, {"historyLabel", nullptr}, {"createdDateTime", when}};
  };
  // The keys are there but hold nothing, so the view has to judge by content and not by the
  // presence of keys.
  const Json empty = Json{{"greenPart", ""}, {"regularPart", ""}, {"discountSpans", Json::array()}};
  const Json text = Json{{"regularPart", "Чек отправлен на кухню"}};
  const Json spansOnly = Json{{"discountSpans", Json::array({{{"text", "акция"}, {"bold", true}}})}};
  {
    // Both entries fall on one day and no date line is expected. The second has spans and no other
    // part, which is enough for a line of its own.
    ui::OperationHistory view(Qt::gray, false, QStringLiteral("tabletLandscape"),
                              {entry("2026-03-05T10:00:00", text), entry("2026-03-05T11:00:00", spansOnly)});
    EXPECT_EQ(view.lines(), (QStringList{QStringLiteral("10:00:00 Чек отправлен на кухню"), QStringLiteral("11:00:00 акция")}));
    EXPECT_TRUE(view.hasBorder());
  }
  {
    // Two days give two date lines, each above the first shown entry of its day. The 23:00 entry
    // is empty and vanishes, and 05.03.26 then stands above 22:00, once and not twice.
    ui::OperationHistory view(Qt::gray, false, QStringLiteral("phonePortrait"),
                              {entry("2026-03-06T09:00:00", text), entry("2026-03-05T23:00:00", empty),
                               entry("2026-03-05T22:00:00", text)});
    EXPECT_EQ(view.lines(), (QStringList{QStringLiteral("06.03.26"), QStringLiteral("09:00:00 Чек отправлен на кухню"),
                                         QStringLiteral("05.03.26"), QStringLiteral("22:00:00 Чек отправлен на кухню")}));
  }
  {
    // The one entry has no text, so the view has no lines and draws no border around nothing.
    ui::OperationHistory view(Qt::gray, false, QStringLiteral("tabletLandscape"), {entry("2026-03-05T10:00:00", empty)});
    EXPECT_TRUE(view.lines().isEmpty());
    EXPECT_FALSE(view.hasBorder());
  }
  // A time with a zone designator is shown in local time.
  const QDateTime utc = QDateTime::fromString(QStringLiteral("2024-05-01T21:30:00Z"), Qt::ISODate);
  EXPECT_EQ(ui::OperationHistory::localTimeOf(QStringLiteral("2024-05-01T21:30:00Z")), utc.toLocalTime());
}

}  // namespace
}  // namespace zelmora::checks
