/*
 * Derives what a check card shows from a check and its records, keeping no state: each result
 * depends on the arguments alone. Where several sources compete, the order of the tests is the
 * precedence and the first match wins. The header functions lean on one another, since a table
 * name suppresses the queue number. The money texts go through whole cents or a fixed two digits,
 * while discount amounts are printed in their shortest form.
 */
#include "screens/checks/check_list_item_rules.h"

#include "l10n/app_localizations.h"
#include "records/check.h"
#include "records/discount.h"
#include "records/fiscal_group.h"
#include "records/payment_method.h"
#include "utils/money.h"

#include <algorithm>
#include <cmath>

namespace zelmora::ui::check_card {

namespace {

// A missing number counts as 0, so a test for "> 0" treats absent and zero alike.
double valueOf(const std::optional<sales::Number>& n) { return n ? n->toDouble() : 0.0; }

QString trimmedOrNone(const std::optional<QString>& s) { return s ? s->trimmed() : QString(); }

}  // namespace

bool isOpenCheck(const sales::Check& check) { return !check.closedDateTime && !check.deleted.value_or(false); }

// A check can carry several of these marks at once, so the order decides: one both closed and
// deleted is deleted, and a printed precheck hides whether the kitchen has the order.
HeaderState headerState(const sales::Check& check) {
  if (check.deleted.value_or(false)) return HeaderState::deleted;
  if (check.closedDateTime) return HeaderState::closed;
  if (check.precheckPrintedDateTime) return HeaderState::precheck;
  if (!check.sentToKitchenDateTime) return HeaderState::open;
  return HeaderState::kitchen;
}

// A returned amount counts only beside a positive paid total, but one line with a returned
// quantity is enough by itself, whatever the totals say. Null lines are skipped.
bool isCheckReturned(const sales::Check& check) {
  if (valueOf(check.checkPaidTotal) > 0 && valueOf(check.fiscalReturnAmount) > 0) return true;
  return std::any_of(check.productsOrdered.begin(), check.productsOrdered.end(),
                     [](const auto& line) { return line && valueOf(line->fiscalReturnQuantity) > 0; });
}

QString moneyWithoutZeroCents(double amount) {
  // Rounding comes before the test for zero cents: 1249.999 becomes "1250.00" and then "1250".
  QString s = QString::number(amount, 'f', 2);
  if (s.endsWith(QStringLiteral(".00"))) s.chop(3);
  return s;
}

QString twoDecimals(double amount) { return QString::number(amount, 'f', 2); }

QString plainNumber(double value) {
  // NaN, infinities and huge values must not reach the cast, whose result would be undefined
  // outside the range of qint64. The rest prints with 15 significant digits, which hides binary
  // noise: 0.1 + 0.2 gives "0.3".
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e15) {
    return QString::number(qint64(value));
  }
  return QString::number(value, 'g', 15);
}

QString checkTotalString(const sales::Check& check, double total) {
  // Presence decides, not size: a paid total of 0 still replaces the given total.
  const double amount = check.checkPaidTotal ? check.checkPaidTotal->toDouble() : total;
  qint64 cents = money::toCents(amount).value_or(0) - check.electronicCertificateCents();
  // A certificate above the amount gives 0 rather than a negative header. With 125050 cents and a
  // certificate of 25050, 100000 cents remain and the text is "1000".
  cents = std::clamp<qint64>(cents, 0, 1000000000000LL);
  return moneyWithoutZeroCents(double(cents) / 100.0);
}

std::optional<QString> headerNumber(const sales::Check& check) {
  // A kiosk check shows its queue number or nothing; it never falls through to the online order
  // number. Its queue number is taken even when 0, while the last test below demands a positive
  // one.
  if (check.kioskApiKey) {
    if (check.electronicQueueNumber) return check.electronicQueueNumber->toString();
    return std::nullopt;
  }
  if (check.onlineOrderNumber) return check.onlineOrderNumber->toString();
  if (headerTableName(check)) return std::nullopt;
  if (check.electronicQueueNumber && check.electronicQueueNumber->toDouble() > 0) {
    return check.electronicQueueNumber->toString();
  }
  return std::nullopt;
}

std::optional<QString> headerTableName(const sales::Check& check) {
  // A name of blanks alone counts as no table, which also lets headerNumber go on to the queue
  // number.
  const QString t = trimmedOrNone(check.tableName);
  if (t.isEmpty()) return std::nullopt;
  return t;
}

int chipTextSize(const std::optional<QString>& number, const std::optional<QString>& table) {
  QString joined;
  if (number) joined = *number;
  if (number && table) joined += QStringLiteral(" · ");
  if (table) joined += *table;
  // The separator counts as three characters: "A12" alone gets 19, but "7 · A" has five and gets
  // 16.
  return joined.size() < 4 ? 19 : 16;
}

std::vector<std::shared_ptr<sales::FiscalGroup>> fiscalGroupsWithProducts(const sales::Check& check) {
  std::vector<std::shared_ptr<sales::FiscalGroup>> groups;
  for (const auto& g : check.fiscalGroups) {
    if (!g) continue;
    const bool hasLine = std::any_of(check.productsOrdered.begin(), check.productsOrdered.end(), [&](const auto& line) {
      // A line without a group number belongs to no group. Each group is tested once against the
      // lines, so it appears once however many lines it has.
      return line && line->fiscalGroupNumber && line->fiscalGroupNumber->toDouble() == g->fiscalGroupNumber.toDouble();
    });
    if (hasLine) groups.push_back(g);
  }
  sales::sortByFiscalGroupNumber(groups);
  return groups;
}

bool fiscalDotGreen(const sales::FiscalGroup& group) {
  // A group with fiscalization switched off needs no fiscal data to be green; otherwise both the
  // number and the sign must be filled.
  if (group.fiscalization == false) return true;
  return !group.fiscalNumber.value_or(QString()).isEmpty() && !group.fiscalSign.value_or(QString()).isEmpty();
}

bool shouldPrintTableHeader(const sales::Check& check) {
  if (check.servings.empty()) return true;
  // Once there are servings, at least one line must point to an existing serving number; lines
  // without a number don't count.
  return std::any_of(check.productsOrdered.begin(), check.productsOrdered.end(), [&](const auto& line) {
    if (!line || !line->servingNumber) return false;
    return std::any_of(check.servings.begin(), check.servings.end(), [&](const auto& s) {
      return s && s->servingNumber.toDouble() == line->servingNumber->toDouble();
    });
  });
}

QString lineDiscountText(const l10n::AppLocalizations& t, const sales::Discount& d, const QString& currency) {
  const QString n = d.name.toUpper();
  const double a = d.amount.toDouble();
  const bool fix = d.type == u"fix_price";
  // A negative amount is a markup, and its sign is flipped because the wording already expresses
  // it: -10 is passed on as "10". Each type other than fix_price is written as a percentage here.
  if (a < 0) {
    return fix ? t.terminal8067b23179(n, plainNumber(-a), currency)  // "N (НАЦЕНКА +A ₽)"
               : t.terminal15bd5fe845(n, plainNumber(-a));           // "N (НАЦЕНКА +A %)"
  }
  if (fix) return t.terminal06461c4a51(n, plainNumber(a), currency);  // "N (ФИКС A ₽)"
  return n + QStringLiteral(" (") + plainNumber(a) + QStringLiteral(" %)");
}

QString checkDiscountText(const l10n::AppLocalizations& t, const sales::Discount& d, const QString& currency) {
  const QString& n = d.name;
  const double a = d.amount.toDouble();
  // Unlike the line text, this one keeps the name's case and tells three kinds apart; a type that
  // fits none gives an empty text. An amount of 0 takes the discount wording.
  if (d.type == u"fix_price") {
    return a < 0 ? t.terminal472a5ba202(n, plainNumber(-a), currency)  // "Наценка: N (+A₽ за товар)"
                 : t.terminal6ee331fc4a(n, plainNumber(a), currency);  // "Скидка: N (A₽ фикс. цена за товар)"
  }
  if (d.isPercentage()) {
    return a < 0 ? t.terminal5300aa3e7e(n, plainNumber(-a))  // "Наценка: N (+A%)"
                 : t.terminal5d1ee6d155(n, plainNumber(a));  // "Скидка: N (A%)"
  }
  if (d.type == u"reduction") {
    return a < 0 ? t.terminal69e24380e6(n, plainNumber(-a), currency)  // "Наценка: N (+A₽)"
                 : t.terminaldddbac96e5(n, plainNumber(a), currency);  // "Скидка: N (-A₽)"
  }
  return QString();
}

QString tenderText(const l10n::AppLocalizations& t, const sales::FiscalGroup& group,
                   const std::vector<std::shared_ptr<sales::PaymentMethod>>& methods, const QString& currency,
                   const std::function<QString(const QString&)>& localizeName) {
  if (!group.paymentMethods) return QString();
  QString out;
  for (const auto& [key, amountNumber] : *group.paymentMethods) {
    const double amount = amountNumber.toDouble();
    // Written as a negation so that NaN is skipped along with zero and negative amounts.
    if (!(amount > 0)) continue;
    // Prepayment has a text of its own and must not reach the lookup by technical name. There, a
    // key that matches no method adds nothing.
    if (key == u"prepaid") {
      out += t.terminale5a4e760c6(twoDecimals(amount), currency);  // "Предоплата: A ₽ "
      continue;
    }
    for (const auto& m : methods) {
      if (m && m->technicalName == key) {
        out += localizeName(m->name) + QStringLiteral(": ") + twoDecimals(amount) + u' ' + currency + u' ';
      }
    }
  }
  return out;
}

}  // namespace zelmora::ui::check_card
