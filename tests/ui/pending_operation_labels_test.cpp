// The queue screen's labels: readable types with their check numbers and
// amounts, status names, and creation times in local time.

#include "screens/pending_operations/pending_operation_labels.h"
#include "utils/date_time.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::ui {
namespace {

// Each row gives an operation's technical type, its data as JSON text, the check number and the
// currency, with the label expected from them. An empty label means that no readable text exists
// for that combination, as for an unknown type or a transaction that is neither "in" nor "out".
TEST(PendingOperationLabels, TypesFromTheTable) {
  struct Case {
    const char* type;
    const char* data;
    const char* number;  // nullptr: none
    const char* currency;
    const char* label;
  };
  // The rows also fix how amounts print: 1500 has no decimals, 99.5 keeps its one, and a currency
  // without a symbol in the table, such as CHF, appears as its code. The data "null" parses to a
  // JSON null rather than an object, and the label must cope with that as if the flag were absent.
  const Case cases[] = {
      {"EXECUTE_TRANSACTION", R"({"transaction":{"type":"in","amount":1500}})", nullptr, "RUB", "Внесение 1500₽ в кассу"},
      {"EXECUTE_TRANSACTION", R"({"transaction":{"type":"in","amount":99.5}})", nullptr, "EUR", "Внесение 99.5€ в кассу"},
      {"EXECUTE_TRANSACTION", R"({"transaction":{"type":"out","amount":200}})", nullptr, "CHF", "Выплата 200CHF из кассы"},
      {"EXECUTE_TRANSACTION", R"({"transaction":{"type":"correction","amount":200}})", nullptr, "RUB", ""},
      {"CHECK_PAY", R"({"partialPayment":true})", "1234567", "RUB", "Частичная оплата чека №1234567"},
      {"CHECK_PAY", R"({"partialPayment":false})", "1234567", "RUB", "Закрытие чека №1234567"},
      {"CHECK_PAY", "null", "7", "RUB", "Закрытие чека №7"},
      {"UPDATE_CHECK_DISCOUNT", R"({"afterTransfer":true})", "12", "RUB", "Пересчёт чека №12 после переноса товаров"},
      {"DELETE_CHECK_DISCOUNT", R"({"afterTransfer":true})", "12", "RUB", "Пересчёт чека №12 после переноса товаров"},
      {"UPDATE_CHECK_DISCOUNT", R"({})", "12", "RUB", "Применение акции к чеку №12"},
      {"DELETE_CHECK_DISCOUNT", R"({"afterTransfer":false})", "12", "RUB", "Удаление акции из чека №12"},
      {"UPDATE_CHECK_STAFF", "{}", "5", "RUB", "Передача чека №5 другому сотруднику"},
      {"MARK_PRODUCT_FINISHED", R"({"product":{"name":"Борщ"}})", "5", "RUB", "Отдача позиции Борщ"},
      {"ADD_PRODUCT_TO_CHECK", "{}", "42", "RUB", "Добавление товара в чек №42"},
      {"ADD_PRODUCT_TO_CHECK", "{}", nullptr, "RUB", "Добавление товара в чек №"},
      {"OPEN_SHIFT", "{}", nullptr, "RUB", "ОТКРЫТИЕ СМЕНЫ"},
      {"CREATE_RESERVATION", "{}", nullptr, "RUB", "Создание бронирования"},
      {"MARK_CHECK_FISCAL_RETURNED", "{}", "9", "RUB", "Возврат чека №9"},
      {"SOMETHING_NEW", "{}", "9", "RUB", ""},
  };
  for (const Case& c : cases) {
    // A null pointer becomes an absent number, which is not the same as an empty string; the label
    // then ends at "№" with nothing after it.
    const std::optional<QString> number = c.number ? std::optional<QString>(QString::fromUtf8(c.number)) : std::nullopt;
    EXPECT_EQ(getOperationTypeByTechnicalName(QString::fromLatin1(c.type), Json::parse(c.data), number,
                                              QString::fromLatin1(c.currency)),
              QString::fromUtf8(c.label))
        << c.type << " " << c.data;
  }
}

TEST(PendingOperationLabels, StatusNames) {
  EXPECT_EQ(getStatusNameByTechnicalName(QStringLiteral("done")), QStringLiteral("СИНХРОНИЗОВАНО"));
  EXPECT_EQ(getStatusNameByTechnicalName(QStringLiteral("loading")), QStringLiteral("ОТПРАВЛЯЕТСЯ"));
  EXPECT_EQ(getStatusNameByTechnicalName(QStringLiteral("pending")), QStringLiteral("ОЖИДАЕТ СОЕДИНЕНИЯ"));
  // A status without a name and an absent status both give an empty string, so the caller needs no
  // special case for either.
  EXPECT_EQ(getStatusNameByTechnicalName(QStringLiteral("failed")), QString());
  EXPECT_EQ(getStatusNameByTechnicalName(std::nullopt), QString());
}

TEST(PendingOperationLabels, TimesAreShownInLocalTime) {
  // The test run's zone is Europe/Moscow (UTC+3): 21:30 UTC is already the next day there.
  const DateTime utc = DateTime::utc(2024, 3, 5, 21, 30);
  // 21:30 UTC on 5 March plus three hours is 00:30 on 6 March, so both the day and the hour show
  // whether the conversion took place.
  EXPECT_EQ(pendingOperationTimeText(utc.microsecondsSinceEpoch()), QStringLiteral("06.03, 00:30"));
}

}  // namespace
}  // namespace zelmora::ui
