/*
 * Pairs one exception type with the fixed texts it can carry. refuse takes a UTF-8 constant such
 * as those in texts, makes a QString of it and throws, so control leaves the calling step at once.
 * A catcher reads the words back through userText, or as UTF-8 bytes through what().
 */
#pragma once
// A refused pricing step: carries the Russian text shown to the user (and
// matched by the message translation, so the texts are kept byte for byte).

#include <QString>

#include <stdexcept>

namespace zelmora::pricing {

class PricingError : public std::runtime_error {
 public:
  explicit PricingError(const QString& userText);
  // The reference points into the exception object, so copy the text if it must outlive the catch
  // block.
  const QString& userText() const { return _userText; }

 private:
  QString _userText;
};

// Expects null-terminated UTF-8. As it never returns, a function with a result may end in this
// call without a return statement.
[[noreturn]] void refuse(const char* userTextUtf8);

namespace texts {
// Totals and coupons.
inline constexpr const char* overdraw = "Сумма списания превышает сумму к оплате";
inline constexpr const char* badOnlineTotal = "Некорректная итоговая сумма онлайн-заказа";
// Stacked discounts.
inline constexpr const char* mixedModes = "В чеке смешаны старый и новый способы применения скидок";
// Goods sold by weight can meet the whole-number rule because the weight is counted in grams: 250
// g is 250, not 0.25.
inline constexpr const char* stackedQuantity =
    "Для нескольких акций количество товара должно быть целым и больше нуля. Вес указывается в целых граммах";
inline constexpr const char* duplicateDiscount =
    "Список акций содержит повторяющуюся акцию или акцию без идентификатора";
inline constexpr const char* badDiscountKind = "Этот тип или размер акции нельзя применить к выбранному товару или чеку";
inline constexpr const char* partialSelection =
    "Для применения акций к части товара необходимо разделить его количество";
// Names the case of several discounts, which optionQuantity leaves out, so the two are separate
// texts.
inline constexpr const char* stackedOptionQuantity = "Для нескольких акций количество модификатора должно быть целым числом";
inline constexpr const char* badBasePrice = "Некорректная исходная цена товара или модификатора";
inline constexpr const char* fixPriceConflict =
    "Фиксированную цену нельзя совмещать с другими акциями или устанавливать выше исходной цены";
// One text covers both ends of the allowed range, below zero and above the maximum retail price.
inline constexpr const char* negativeOrAboveMrp =
    "Выбранные акции дают отрицательную цену или превышают максимальную розничную цену";
inline constexpr const char* optionMissing = "Выбранный модификатор отсутствует в товаре";
// Fiscal lines and allocation.
inline constexpr const char* lineQuantity =
    "Количество товара должно быть положительным целым числом. Вес указывается в целых граммах";
inline constexpr const char* optionQuantity = "Количество модификатора должно быть целым числом";
inline constexpr const char* noPositions = "Нет подходящих позиций для применения этой суммы";
inline constexpr const char* allocationFailed = "Не удалось распределить сумму по позициям фискального чека";
// Speaks of the price after discounts, while priceAboveMrp makes no mention of them.
inline constexpr const char* frozenAboveMrp = "Цена после применения акций превышает максимальную розничную цену";
inline constexpr const char* priceAboveMrp = "Цена превышает максимальную розничную цену";
inline constexpr const char* fiscalSumMismatch = "Сумма фискальных позиций не совпадает с рассчитанной суммой чека";
// Fiscal preparation.
inline constexpr const char* badGiftCertificate =
    "Проверьте отправителя, получателя, количество и номинал подарочного сертификата";
inline constexpr const char* badReduction = "Некорректная сумма уменьшения фискального чека";
inline constexpr const char* badCertificateAmount = "Некорректная сумма списания сертификата";
inline constexpr const char* certificateAlreadyApplied = "Нельзя изменить сумму уже применённого сертификата";
inline constexpr const char* badBonusOrCertificate = "Некорректная сумма списания бонусов или сертификата";
// Line parts.
inline constexpr const char* badLineQuantity = "Некорректное количество товара";
inline constexpr const char* badSelectionQuantity = "Некорректное количество товара для выбранной акции";
inline constexpr const char* codeCountMismatch = "Количество кодов маркировки не совпадает с количеством товара";
inline constexpr const char* scanCodesFirst = "Перед разделением маркированного товара отсканируйте коды всех единиц";
}  // namespace texts

}  // namespace zelmora::pricing
