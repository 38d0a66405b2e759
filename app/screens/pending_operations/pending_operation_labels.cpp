/*
 * Turns the raw type, status and time of a queued operation into the Russian text shown for it.
 * The type label is found in stages: first the types whose text depends on the operation's data or
 * has words after the check number, then a table of fixed labels, then a table whose labels end in
 * the number. The JSON helpers read that data leniently, so a missing or oddly typed value gives
 * an empty text or false instead of an exception. Nothing is kept between calls except the two
 * constant tables.
 */
#include "screens/pending_operations/pending_operation_labels.h"

#include "l10n/discount_description.h"
#include "utils/date_time.h"

#include <nlohmann/json.hpp>

#include <map>

namespace zelmora::ui {

namespace {

// Walks down one key per level and returns a pointer into `data`, so the result lives only as long
// as `data` does. It gives nullptr as soon as a level is not an object or lacks the key, which
// also covers a null `data`. A key that is present with the value null still gives a pointer, so
// callers check for that themselves.
const Json* path(const Json& data, std::initializer_list<const char*> keys) {
  const Json* at = &data;
  for (const char* key : keys) {
    if (!at->is_object()) return nullptr;
    const auto it = at->find(key);
    if (it == at->end()) return nullptr;
    at = &*it;
  }
  return at;
}

// Only a JSON boolean counts: the number 1 or the string "true" gives false, as does a missing
// key.
bool isTrue(const Json& data, std::initializer_list<const char*> keys) {
  const Json* v = path(data, keys);
  return v && v->is_boolean() && v->get<bool>();
}

// Missing and null both become the empty text, so a label loses that part but is still built.
QString textAt(const Json& data, std::initializer_list<const char*> keys) {
  const Json* v = path(data, keys);
  if (!v || v->is_null()) return {};
  if (v->is_string()) return qs(v->get<std::string>());
  return qs(jsonText(*v));  // a number as the data writes it
}

}  // namespace

QString getStatusNameByTechnicalName(const std::optional<QString>& status) {
  // No status becomes the empty string, which matches none of the names below and so ends in the
  // empty result.
  const QString s = status.value_or(QString());
  if (s == QLatin1String("done")) return QStringLiteral("СИНХРОНИЗОВАНО");
  if (s == QLatin1String("loading")) return QStringLiteral("ОТПРАВЛЯЕТСЯ");
  if (s == QLatin1String("pending")) return QStringLiteral("ОЖИДАЕТ СОЕДИНЕНИЯ");
  return {};
}

QString getOperationTypeByTechnicalName(const QString& type, const Json& data,
                                        const std::optional<QString>& checkHumanName, const QString& currencyCode) {
  // Without a check number the labels below simply end after "№".
  const QString number = checkHumanName.value_or(QString());
  if (type == QLatin1String("EXECUTE_TRANSACTION")) {
    const QString kind = textAt(data, {"transaction", "type"});
    const QString amount = textAt(data, {"transaction", "amount"});
    const QString sign = l10n::currencySymbol(currencyCode);
    if (kind == QLatin1String("in")) return QStringLiteral("Внесение ") + amount + sign + QStringLiteral(" в кассу");
    if (kind == QLatin1String("out")) return QStringLiteral("Выплата ") + amount + sign + QStringLiteral(" из кассы");
    // A transaction that is neither "in" nor "out" gets no label; the tables below have no entry
    // for this type either.
    return {};
  }
  // Has to come before the tables: both discount types also stand in `numbered`. With
  // afterTransfer true and number 12 the label is "Пересчёт чека №12 после переноса товаров";
  // without the flag UPDATE_CHECK_DISCOUNT falls through to "Применение акции к чеку №12".
  if ((type == QLatin1String("UPDATE_CHECK_DISCOUNT") || type == QLatin1String("DELETE_CHECK_DISCOUNT")) &&
      isTrue(data, {"afterTransfer"}))
    return QStringLiteral("Пересчёт чека №") + number + QStringLiteral(" после переноса товаров");
  if (type == QLatin1String("UPDATE_CHECK_STAFF"))
    return QStringLiteral("Передача чека №") + number + QStringLiteral(" другому сотруднику");
  if (type == QLatin1String("MARK_PRODUCT_FINISHED")) return QStringLiteral("Отдача позиции ") + textAt(data, {"product", "name"});
  if (type == QLatin1String("CHECK_PAY"))
    return (isTrue(data, {"partialPayment"}) ? QStringLiteral("Частичная оплата чека №") : QStringLiteral("Закрытие чека №")) +
           number;

  // Labels without a number.
  static const std::map<QString, QString> plain = {
      {QStringLiteral("CREATE_RESERVATION"), QStringLiteral("Создание бронирования")},
      {QStringLiteral("PRINT_RESERVATION_PREORDER"), QStringLiteral("Печать предзаказа на кухню")},
      {QStringLiteral("PRINT_RESERVATION_PRECHECK"), QStringLiteral("Печать пречека бронирования")},
      {QStringLiteral("UPDATE_RESERVATION_PREORDER"), QStringLiteral("Изменение предзаказа бронирования")},
      {QStringLiteral("UPDATE_RESERVATION"), QStringLiteral("Изменение бронирования")},
      {QStringLiteral("CHANGE_RESERVATION_STATUS"), QStringLiteral("Изменение статуса бронирования")},
      {QStringLiteral("SEAT_RESERVATION"), QStringLiteral("Посадка гостей по бронированию")},
      {QStringLiteral("CREATE_RESERVATION_PREPAYMENT"), QStringLiteral("Начало внесения предоплаты")},
      {QStringLiteral("UPDATE_RESERVATION_PREPAYMENT"), QStringLiteral("Результат внесения предоплаты")},
      {QStringLiteral("OPEN_SHIFT"), QStringLiteral("ОТКРЫТИЕ СМЕНЫ")},
      {QStringLiteral("CLOSE_SHIFT"), QStringLiteral("ЗАКРЫТИЕ СМЕНЫ")},
      {QStringLiteral("MARK_CHECK_FISCAL_PRINTED"), QStringLiteral("Успешная печать фискального чека")},
      {QStringLiteral("CREATE_NEW_CHECK"), QStringLiteral("Создание чека")},
  };
  // The table is a function static, built at the first call that gets this far and then reused.
  if (const auto it = plain.find(type); it != plain.end()) return it->second;

  // Labels followed directly by the check number.
  static const std::map<QString, QString> numbered = {
      {QStringLiteral("MAKE_CHECK_EDITABLE"), QStringLiteral("Редактирование чека/подачи в чеке №")},
      {QStringLiteral("CANCEL_PRECHECK"), QStringLiteral("Отмена пречека в чеке №")},
      {QStringLiteral("UPDATE_CHECK_TABLE"), QStringLiteral("Присвоение стола чеку №")},
      {QStringLiteral("UPDATE_CHECK_GUEST"), QStringLiteral("Привязка гостя к чеку №")},
      {QStringLiteral("DELETE_CHECK_GUEST"), QStringLiteral("Удаление гостя из чека №")},
      {QStringLiteral("UPDATE_CHECK_DISCOUNT"), QStringLiteral("Применение акции к чеку №")},
      {QStringLiteral("DELETE_CHECK_DISCOUNT"), QStringLiteral("Удаление акции из чека №")},
      {QStringLiteral("UPDATE_CHECK_COMMENT"), QStringLiteral("Обновление комментария/идентификатора в чеке №")},
      {QStringLiteral("ADD_SERVING_TO_CHECK"), QStringLiteral("Добавление подачи в чек №")},
      {QStringLiteral("DELETE_SERVING_FROM_CHECK"), QStringLiteral("Удаление подачи из чека №")},
      {QStringLiteral("ADD_TABLE_PERSON_TO_SERVING"), QStringLiteral("Добавление гостя в подачу, чек №")},
      {QStringLiteral("DELETE_TABLE_PERSON_FROM_SERVING"), QStringLiteral("Удаление гостя из подачи, чек №")},
      {QStringLiteral("ADD_PRODUCT_TO_CHECK"), QStringLiteral("Добавление товара в чек №")},
      {QStringLiteral("DELETE_PRODUCT_FROM_CHECK"), QStringLiteral("Удаление товара из чека №")},
      {QStringLiteral("SEND_CHECK_TO_KITCHEN"), QStringLiteral("Отправка на кухню чека №")},
      {QStringLiteral("CHECK_PRINT_PRECHECK"), QStringLiteral("Печать пречека для чека №")},
      {QStringLiteral("MARK_CHECK_DELETED"), QStringLiteral("Удаление чека №")},
      {QStringLiteral("MARK_CHECK_FISCAL_RETURNED"), QStringLiteral("Возврат чека №")},
  };
  // The number is appended as is, so each label in the table must end where the number belongs.
  if (const auto it = numbered.find(type); it != numbered.end()) return it->second + number;
  return {};
}

QString pendingOperationTimeText(qint64 epochUs) {
  // Stored in UTC; the cashier reads the terminal's own clock.
  const DateTime local = DateTime::fromMicrosecondsSinceEpoch(epochUs, false);
  // Day, month, hour and minute are padded to two digits with zeros: 5 March, 9:07 gives "05.03,
  // 09:07".
  return QStringLiteral("%1.%2, %3:%4")
      .arg(local.day(), 2, 10, QLatin1Char('0'))
      .arg(local.month(), 2, 10, QLatin1Char('0'))
      .arg(local.hour(), 2, 10, QLatin1Char('0'))
      .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace zelmora::ui
