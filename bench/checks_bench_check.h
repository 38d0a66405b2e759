#pragma once
// The large checks the check benchmarks read and write: a banquet's lines,
// each with modifier groups of three options, priced for one organization.

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "records/serving.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace zelmora::bench {

struct BenchCheckShape {
  QString technicalName;
  int lines = 200;
  int modifierGroups = 10;
  bool descriptions = false;  // a long description on every line
  bool serving = false;       // one serving with four guests and a kitchen time
};

inline std::shared_ptr<sales::Check> makeBenchCheck(const BenchCheckShape& shape) {
  using namespace zelmora::sales;
  auto c = std::make_shared<Check>();
  c->id = QStringLiteral("id_") + shape.technicalName;
  c->checkHumanName = QStringLiteral("1407091");
  c->checkTechnicalName = shape.technicalName;
  c->cloudPrefix = QStringLiteral("demo");
  c->organizationId = QStringLiteral("org1");
  c->createdDateTime = DateTime::local(2024, 3, 5, 14, 7, 9, 120);
  if (shape.serving) {
    c->sentToKitchenDateTime = DateTime::utc(2024, 3, 5, 11, 7, 9, 120, 456);
    auto serving = std::make_shared<Serving>();
    serving->servingNumber = 1;
    serving->tablePersonsNumbers->assign({1, 2, 3, 4});
    c->servings.push_back(serving);
  }
  c->fiscalGroups.push_back(FiscalGroup::generateNewFiscalGroup(QStringLiteral("bu1"), QStringLiteral("7700000000"),
                                                               Number(6), Number(1), Number(1), Number(42),
                                                               QStringLiteral("shift_1")));
  for (int line = 0; line < shape.lines; ++line) {
    auto p = std::make_shared<Product>();
    p->id = QStringLiteral("doc-%1").arg(line);
    p->name = QStringLiteral("Блюдо номер %1 «с соусом»").arg(line);
    if (shape.descriptions) {
      p->description = QStringLiteral("Описание блюда: \"домашнее\", подаётся горячим\n") + QString(40, u'я');
    }
    p->realId = QStringLiteral("prod-%1").arg(line % 40);
    p->uniqueIdInCheck = QStringLiteral("3f0c9e2a-1111-4222-8333-%1").arg(line, 12, 10, QLatin1Char('0'));
    p->categories = {QStringLiteral("cat1"), QStringLiteral("cat2")};
    p->price = Number(350);
    p->priceWithDiscounts = Number(315.5);
    p->pricesPerOrganization->set("org1", Number(350));
    (*p->availableMap)["org1"] = true;
    p->setQuantity(Number(2));
    p->servingNumber = 1;
    p->tablePersonNumber = line % 4 + 1;
    p->fiscalGroupNumber = 1;
    p->businessUnitId = QStringLiteral("bu1");
    for (int g = 0; g < shape.modifierGroups; ++g) {
      auto group = std::make_shared<Modifier>();
      group->id = QStringLiteral("mg-%1").arg(g);
      group->realId = QStringLiteral("mgReal-%1").arg(g);
      group->name = QStringLiteral("Группа %1").arg(g);
      group->maxGroupAllowed = 2;
      for (int o = 0; o < 3; ++o) {
        auto option = std::make_shared<ModifierOption>();
        option->name = QStringLiteral("Опция %1").arg(o);
        option->addPrice = Number(25.5);
        option->appliedQuantity = o == 0 ? 1 : 0;
        (*option->availableMap)["org1"] = true;
        option->addPricesPerOrganization->set("org1", Number(30));
        group->options.push_back(option);
      }
      p->modifiers.push_back(group);
    }
    c->productsOrdered.push_back(p);
  }
  return c;
}

// The check of the read and write benchmarks: 200 lines of ten modifier
// groups and one serving, the shape of a busy banquet check (3.3 MB of JSON).
inline std::shared_ptr<sales::Check> makeBigCheck() {
  return makeBenchCheck({QStringLiteral("demo_3f0c9e2a-1111-4222-8333-444455556666_1709636829120"), 200, 10, false,
                         true});
}

inline const std::string& bigCheckText() {
  static const std::string text = jsonText(makeBigCheck()->toJson());
  return text;
}

// The checks of the load benchmark: lines of four modifier groups with
// descriptions; the banquet has 1,000 lines (7.7 MB), ordinary checks 8.
inline std::shared_ptr<sales::Check> makeLoadCheck(const QString& name, int lines) {
  return makeBenchCheck({name, lines, 4, true, false});
}

inline const Json& banquetCheckJson() {
  static const Json json = [] {
    Json j = makeLoadCheck(QStringLiteral("banquet"), 1000)->toJson();
    j["_id"] = "id_banquet";
    return j;
  }();
  return json;
}

}  // namespace zelmora::bench
