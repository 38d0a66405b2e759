#pragma once
// A refused check change: carries the Russian text shown to the user. It is a
// PricingError so that a screen catches every refusal of a check flow (editing
// or pricing) in one place.

#include "services/pricing/pricing_error.h"

namespace zelmora::check_editing {

class CheckEditError : public pricing::PricingError {
 public:
  using pricing::PricingError::PricingError;
};

[[noreturn]] inline void refuseEdit(const char* userTextUtf8) { throw CheckEditError(QString::fromUtf8(userTextUtf8)); }

namespace texts {
// Moving lines.
inline constexpr const char* transferForbidden = "Перенос в оплаченный, онлайн или тот же чек запрещён";
inline constexpr const char* nothingSelected = "Не выбраны товары для переноса";
inline constexpr const char* differentModes = "У чеков разные режимы скидок. Перенесите в новый чек";
inline constexpr const char* differentDiscounts = "В чеках разные акции. Перенесите товары в новый чек";
inline constexpr const char* quantityChanged = "Количество товара изменилось. Повторите выбор";
inline constexpr const char* contentsChanged = "Состав чека изменился. Повторите выбор";
// A move that would leave a check below zero.
inline constexpr const char* negativeTotal = "Сумма списания превышает сумму к оплате";
// Recorded changes.
inline constexpr const char* discountsForbidden = "Изменение скидок запрещено";
inline constexpr const char* paidOrOnlineForbidden = "Изменение оплаченного или онлайн-чека запрещено";
inline constexpr const char* belowThreshold = "Сумма чека ниже порога активации акции";
inline constexpr const char* badDiscountKind = "Этот тип или размер акции нельзя применить к выбранному товару или чеку";
inline constexpr const char* checkChangeForbidden = "Изменение чека запрещено";
inline constexpr const char* finishPaymentFirst = "Сначала необходимо проверить и завершить оплату чека.";
inline constexpr const char* codeCountMismatch = "Количество кодов маркировки не совпадает с количеством товара";
inline constexpr const char* codeAlreadyAdded = "Этот код уже добавлен.";
}  // namespace texts

}  // namespace zelmora::check_editing
