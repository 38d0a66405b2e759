/*
 * Gives the payment steps one shared wording for each message, through inline functions that take
 * no parameters and keep no state. The texts have no placeholders, so a caller can show what it
 * gets without filling anything in.
 */
#pragma once
// The payment's Russian user texts that more than one step shows.

#include <QString>

namespace zelmora::payment::texts {

inline QString giftCancellationPending() {
  return QStringLiteral("Отмена предыдущей оплаты ещё не подтверждена. Проверьте подключение к интернету.");
}
inline QString certificateWithCorrection() {
  return QStringLiteral("Для оплаты сертификатом выполните возврат исходного чека и создайте новый чек.");
}
// Advance mode raises this same sentence from a literal of its own in _payAdvance, so a new
// wording has to be set there as well.
inline QString staffNotSignedIn() {
  return QStringLiteral("Сотрудник не авторизован. Выполните авторизацию через пин-код и повторите действие.");
}
// _payAdvance also holds its own literal of this one.
inline QString staffWithoutInn() {
  return QStringLiteral("У сотрудника не указан ИНН. Проставьте сотруднику ИНН и повторите действие.");
}
inline QString groupAlreadyPaid() {
  return QStringLiteral("Эта часть чека уже оплачена. Повторная оплата не требуется.");
}
inline QString paymentRecordUnreadable() {
  return QStringLiteral("Не удалось прочитать сохранённую оплату чека. Откройте оплату повторно.");
}
inline QString paymentChangeUnavailable() { return QStringLiteral("Изменение способа оплаты недоступно."); }
inline QString groupMissing() { return QStringLiteral("Фискальная группа не найдена в чеке."); }
inline QString noRelayBox() { return QStringLiteral("Trellion организации не найден."); }
inline QString noBankSheet() { return QStringLiteral("Банковский терминал недоступен."); }

}  // namespace zelmora::payment::texts
