/*
 * Builds sales records in memory and turns report rows into short strings, so a test can state its
 * input and expected output in a few words. The builders share the constants below, which ties a
 * check and its groups to the shift unless a test passes another shift name. Lines join a group by
 * number, 1 by default, so the numbers given to reportLine and reportGroup must agree. Output goes
 * through rowText into string lists, which expectRows compares.
 */
#pragma once
// Small builders of checks, groups, lines and discounts for the report tests.

#include "records/check.h"
#include "records/discount.h"
#include "records/fiscal_group.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/payment_method.h"
#include "records/product.h"
#include "records/shift.h"
#include "services/sales_reports/shift_report_document.h"
#include "support/named_check.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace zelmora::testing::reports {

inline const QString kPrefix = QStringLiteral("demo");
inline const QString kOrg = QStringLiteral("org1");
inline const QString kShift = QStringLiteral("S1");

inline std::shared_ptr<sales::Shift> reportShift(const QString& name = kShift, const QString& unit = QStringLiteral("bu1")) {
  auto s = std::make_shared<sales::Shift>();
  s->cloudPrefix = kPrefix;
  s->organizationId = kOrg;
  s->shiftTechnicalName = name;
  s->businessUnitId = unit;
  s->businessUnitName = QStringLiteral("ООО Ромашка");
  s->shiftNumber = sales::Number(qint64(12));
  s->startedDateTime = DateTime::utc(2026, 3, 5, 6, 0);
  return s;
}

// An unset paid leaves paidTotal unset, which is not the same as 0: reportCheck skips such a group
// in its sum, and salesGroupPaid adds up the tenders instead. The tenders are not checked against
// paid, so a test may make them differ.
inline std::shared_ptr<sales::FiscalGroup> reportGroup(int number, std::optional<double> paid,
                                                      std::initializer_list<std::pair<const char*, double>> tenders,
                                                      const QString& shift = kShift) {
  auto g = std::make_shared<sales::FiscalGroup>();
  g->fiscalGroupNumber = sales::Number(qint64(number));
  g->shiftTechnicalName = shift;
  g->businessUnitId = QStringLiteral("bu1");
  g->businessUnitNds = sales::Number(qint64(4));
  if (paid) g->paidTotal = sales::Number(*paid);
  sales::TenderMap map;
  for (const auto& [tender, amount] : tenders) map.set(QString::fromUtf8(tender), sales::Number(amount));
  g->paymentMethods = map;
  return g;
}

// Id, name and realId all derive from name, so two lines with the same name share the realId by
// which the product sales merge lines into one row.
inline std::shared_ptr<sales::Product> reportLine(const QString& name, std::optional<double> price, double quantity,
                                                 int group = 1) {
  auto p = std::make_shared<sales::Product>();
  p->id = name;
  p->name = name;
  p->realId = u"id-" + name;
  if (price) p->price = sales::Number(*price);
  p->setQuantity(sales::Number(quantity));
  p->fiscalGroupNumber = sales::Number(qint64(group));
  return p;
}

// appliedQuantity is per unit of the line: 2 on a line of 3 makes 6 in the product sales. Each
// call adds a modifier of its own, with this one option.
inline void addOption(sales::Product& line, const QString& name, double addPrice, double appliedQuantity) {
  auto option = std::make_shared<sales::ModifierOption>();
  option->name = name;
  option->addPrice = sales::Number(addPrice);
  option->appliedQuantity = sales::Number(appliedQuantity);
  auto modifier = std::make_shared<sales::Modifier>();
  modifier->name = QStringLiteral("Добавки");
  modifier->options.push_back(option);
  line.modifiers.push_back(modifier);
}

// amount is the figure of the rule and appliedCents the money it moved; nothing here ties the two,
// so a test must give a matching pair, such as 10 percent and 1000 on a 100.00 line. A surcharge
// has both negative. An empty id leaves the field unset.
inline std::shared_ptr<sales::Discount> reportDiscount(const QString& id, const QString& name, const QString& type,
                                                      double amount, std::optional<qint64> appliedCents,
                                                      bool automated = false) {
  auto d = std::make_shared<sales::Discount>();
  if (!id.isEmpty()) d->id = id;
  d->name = name;
  d->type = type;
  d->amount = sales::Number(amount);
  d->appliedTotalCents = appliedCents;
  d->automated = automated;
  return d;
}

inline std::shared_ptr<sales::Check> reportCheck(const QString& name, std::optional<DateTime> closed,
                                                std::vector<std::shared_ptr<sales::FiscalGroup>> groups,
                                                std::vector<std::shared_ptr<sales::Product>> lines) {
  auto c = zelmora::testing::namedCheck(name, kPrefix, kOrg);
  c->closedDateTime = closed;
  // The sum runs over the groups of every shift, so 90 here and 50 in S0 give 140. If no group has
  // a paid total, the check's stays unset instead of 0.
  double paid = 0;
  bool anyPaid = false;
  for (const auto& g : groups) {
    if (g->paidTotal) {
      paid += g->paidTotal->toDouble();
      anyPaid = true;
    }
  }
  if (anyPaid) c->checkPaidTotal = sales::Number(paid);
  // The loop above has to come before this move, which empties the vector.
  c->fiscalGroups = std::move(groups);
  c->productsOrdered = std::move(lines);
  return c;
}

inline std::shared_ptr<sales::PaymentMethod> reportMethod(const char* technicalName, const QString& name, bool income,
                                                         int order) {
  auto m = std::make_shared<sales::PaymentMethod>();
  m->technicalName = QString::fromUtf8(technicalName);
  m->name = name;
  m->countAsIncome = income;
  m->order = sales::Number(qint64(order));
  return m;
}

// A row as "type|text|count|value|alignment" with absent keys left out at the end.
inline QString rowText(const Json& row) {
  QStringList parts;
  parts << qs(row.value("type", std::string()));
  for (const char* key : {"text", "count", "value", "alignment"}) {
    // The key's first letter keeps a count apart from a value when one of them is absent, as in
    // "pair|t=Кол-во: 1|v=10,00". contains comes first because reading an absent key of a const
    // Json is undefined.
    if (row.contains(key)) parts << QString::fromLatin1(key).left(1) + u'=' + qs(row[key].get<std::string>());
  }
  return parts.join(u'|');
}

inline QStringList documentRows(const sales_reports::ShiftReportDocument& document) {
  const Json rows = parseJson(u8(document.reportRows));
  QStringList out;
  for (const Json& row : rows) out << rowText(row);
  return out;
}

inline QStringList layoutRows(const sales_reports::ShiftReportRows& rows) {
  QStringList out;
  for (const Json& row : rows.json()) out << rowText(row);
  return out;
}

// Row by row, so a failure names the first row that differs.
inline void expectRows(const QStringList& actual, const QStringList& expected) {
  for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
    const QString a = i < actual.size() ? actual[i] : QStringLiteral("<none>");
    const QString e = i < expected.size() ? expected[i] : QStringLiteral("<none>");
    EXPECT_EQ(a.toStdString(), e.toStdString()) << "row " << i;
  }
}

}  // namespace zelmora::testing::reports
