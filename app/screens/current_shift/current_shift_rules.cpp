/*
 * Turns a shift record into labelled, formatted rows for its card and settles small questions
 * about registers, typed amounts, report kinds and panel width. The functions take what they need
 * as arguments and leave the shift unchanged, so a card can call them again on each repaint. The
 * amounts in both tables go through moneyText, and expectedCashInDrawer supplies the last row of
 * paymentRows. shiftRegister is also what the card's print and cash actions use to find their
 * device.
 */
#include "screens/current_shift/current_shift_rules.h"

#include "components/account_currency.h"
#include "components/device_mode.h"
#include "keyboard/keyboard_geometry.h"
#include "l10n/app_localizations.h"
#include "l10n/default_names.h"
#include "l10n/discount_description.h"
#include "l10n/terminal_messages.h"
#include "records/printer_device.h"
#include "records/shift.h"
#include "screens/common/entered_amount.h"
#include "state/shifts/shift_closing.h"
#include "utils/date_time.h"
#include "utils/money.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zelmora::ui::current_shift {

QString moneyText(double amount, QStringView currencyCode) { return ruMoneyText(amount, currencyCode); }

// The local parts are copied into a plain QDateTime, so Qt formats them without a second zone
// conversion. Seconds are dropped, not rounded: 14:05:59 shows as 14:05.
QString dateText(const DateTime& instant, const QLocale& locale) {
  const DateTime local = instant.toLocal();
  const QDateTime shown(QDate(local.year(), local.month(), local.day()), QTime(local.hour(), local.minute()));
  return locale.toString(shown, QStringLiteral("dd MMMM, HH:mm"));
}

QString shiftTitle(const sales::Shift& shift, const l10n::AppLocalizations& t) {
  if (shift.shiftNumber) return t.terminal3d78fa7650(shift.shiftNumber->toString());  // "Кассовая смена № {0}"
  return t.terminal39115a991e();                                                       // "Кассовая смена"
}

// Withdrawals are subtracted by absolute value, so the sign they are stored with does not matter.
// Plan 5000, opening cash 1000, deposits 500 and withdrawals of 300 or -300 both give 6200. A
// missing opening cash counts as 0.
double expectedCashInDrawer(const sales::Shift& shift) {
  return shift.totalCashPlan.toDouble() + sales::valueOr0(shift.startedCash) + shift.totalTransactionsIn.toDouble() -
         std::fabs(shift.totalTransactionsOut.toDouble());
}

std::vector<ShiftRow> paymentRows(const sales::Shift& shift, const l10n::AppLocalizations& t,
                                  const PaymentRowInputs& inputs) {
  const QString& code = inputs.currencyCode;
  auto money = [&code](double amount) { return moneyText(amount, code); };
  std::vector<ShiftRow> rows;
  rows.push_back({t.terminal84a44d4451(), money(shift.totalCheckSum.toDouble()), true, QStringLiteral("revenue")});  // "Выручка"
  rows.push_back(
      {t.terminaldc1978fa86(), money(shift.nonFiscalRevenue.toDouble()), true, QStringLiteral("nonFiscalRevenue")});  // "Нефискальная выручка"
  // The labels are Russian source texts that pass through the message translation below; the keys
  // identify the rows whatever the language.
  const struct {
    const char* label;
    const char* key;
    const sales::Number& value;
  } prepayments[] = {
      {"Внесено предоплат", "totalPrepayments", shift.totalPrepayments},
      {"Возвращено предоплат", "totalPrepaymentRefunds", shift.totalPrepaymentRefunds},
      {"Зачтено предоплат", "totalAppliedPrepayment", shift.totalAppliedPrepayment},
  };
  for (const auto& p : prepayments) {
    // Prepayment rows appear only when their sum is not zero, unlike the revenue and deposit rows,
    // which are shown even at 0.
    if (p.value.toDouble() == 0) continue;
    rows.push_back({l10n::localizeTerminalMessage(t, QString::fromUtf8(p.label)), money(p.value.toDouble()), false,
                    QString::fromLatin1(p.key)});
  }
  if (shift.income) {
    std::vector<std::pair<QString, std::optional<sales::Number>>> entries(shift.income->begin(), shift.income->end());
    // Sorting a copy by technical name keeps the order of the method rows independent of how the
    // income container orders its entries.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return QString::compare(a.first, b.first) < 0; });
    for (const auto& [name, amount] : entries) {
      // Prepayments already have their own rows above, so this entry would show them twice.
      if (name == u"prepaid") continue;
      // Without a lookup function, or when it knows no method of that name, the income entry gets
      // no row.
      const std::optional<QString> methodName = inputs.paymentMethodName ? inputs.paymentMethodName(name) : std::nullopt;
      if (!methodName) continue;
      QString value;
      // The cash row shows the shift's cash plan, the same figure expectedCashInDrawer starts
      // from, and not the income entry.
      if (name == u"cash") {
        value = money(shift.totalCashPlan.toDouble());
      } else if (name == u"idgen") {
        value = t.terminal862b2b1fad(money(shift.totalAppliedCertificate.toDouble()));  // "{0} (не уч.)"
      } else {
        value = money(sales::valueOr0(amount));
      }
      rows.push_back({l10n::localizeDefaultName(t, methodName, u"paymentMethod"), value, false, name});
    }
  }
  rows.push_back({t.terminal8f3e1253f4(), money(shift.totalTransactionsIn.toDouble()), false,  // "Внесения"
                  QStringLiteral("transactionsIn")});
  rows.push_back({t.terminal381fdd0a7b(), money(std::fabs(shift.totalTransactionsOut.toDouble())), false,  // "Изъятия"
                  QStringLiteral("transactionsOut")});
  rows.push_back({t.terminald19a905a0b(), money(expectedCashInDrawer(shift)), true,  // "Нал. в кассе (расчётно)"
                  QStringLiteral("cashInDrawer")});
  return rows;
}

std::vector<ShiftRow> closedShiftRows(const sales::Shift& shift, const l10n::AppLocalizations& t,
                                      QStringView currencyCode) {
  std::vector<ShiftRow> rows;
  if (shift.closedCash)
    rows.push_back({l10n::localizeTerminalMessage(t, QStringLiteral("Закрыто наличными")),
                    moneyText(shift.closedCash->toDouble(), currencyCode), true, QStringLiteral("closedCash")});
  if (shift.closedCard)
    rows.push_back({l10n::localizeTerminalMessage(t, QStringLiteral("Закрыто безналичными")),
                    moneyText(shift.closedCard->toDouble(), currencyCode), true, QStringLiteral("closedCard")});
  // The difference depends on the closing time alone, so it can appear even when neither closing
  // sum is present.
  if (shift.closedDateTime)
    rows.push_back({l10n::localizeTerminalMessage(t, QStringLiteral("Разница (факт − план)")),
                    moneyText(shift_closing::shiftLack(shift, false), currencyCode), true, QStringLiteral("lack")});
  return rows;
}

DevicePtr shiftRegister(const std::vector<DevicePtr>& registers, const sales::Shift& shift,
                        const std::optional<QString>& terminalOrganizationId) {
  DevicePtr found;
  // The loop runs on after a match, so a later matching register replaces an earlier one.
  for (const DevicePtr& device : registers) {
    if (!device || (device->type != u"ATOL" && device->type != u"SHTRIKH")) continue;
    if (device->businessUnitId == shift.businessUnitId && device->organizationId == terminalOrganizationId)
      found = device;
  }
  return found;
}

std::optional<sales::Number> readTransactionAmount(const QString& text) {
  static const QRegularExpression pattern(QString::fromLatin1(transactionAmountPattern));
  // The pattern is checked before the text is read: "12,5" and an unfinished "12," pass, while
  // "12.345" and ",5" give none.
  if (text.isEmpty() || !pattern.match(text).hasMatch()) return std::nullopt;
  return readEnteredAmount(text);
}

bool isExecutableAmount(const std::optional<sales::Number>& amount) { return amount && amount->toDouble() > 0; }

std::vector<ReportKind> reportKinds(bool shiftIsOpen) {
  std::vector<ReportKind> kinds;
  if (shiftIsOpen) kinds.push_back({"x", "X-отчет"});
  kinds.push_back({"discounts", "Отчет по скидкам"});
  kinds.push_back({"revenue", "Выручка по типам оплат"});
  kinds.push_back({"hourly", "Выручка почасовая"});
  kinds.push_back({"products", "Продажи блюд"});
  return kinds;
}

// A 1280 by 800 screen is wide because of its orientation, 1200 by 1300 because its short side
// exceeds 1000; 800 by 1280 is not wide.
bool isWideLayout(double width, double height) { return std::min(width, height) > 1000 || width > height; }

double leftPanelWidth(const QString& deviceMode, bool wideLayout, double screenWidth) {
  if (keyboard::isPhoneMode(deviceMode)) return screenWidth;
  // At a screen width of 1280 the wide layout gives 0.4 * 1280 - 15 = 497; at 800 the other one
  // gives 0.5 * 800 - 15 = 385.
  return (wideLayout ? 0.4 : 0.5) * screenWidth - 15;
}

}  // namespace zelmora::ui::current_shift
