/*
 * Turns an accepted order into a local check in steps, so that an interrupted attempt can go on
 * where it stopped. createCheckForAcceptedOrder wraps the run and reports an exception as false.
 * The run finds or creates the check, completes the order lines from the catalog and adds them one
 * by one, then adds a delivery line and a discount where they apply. A steps record, stored under
 * a key made from the order, is saved as the work advances and deleted at the end. Additions are
 * queued as operations, whose delivery is started once all of them are in the queue.
 */
#include "state/orders/app_state_model_orders.h"

#include "records/check.h"
#include "records/discount.h"
#include "records/guest_table.h"
#include "records/modifier.h"
#include "records/organization.h"
#include "records/pending_operation.h"
#include "records/product.h"
#include "records/product_category.h"
#include "services/orders/order_rules.h"
#include "services/pricing/pricing_engine.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>

namespace zelmora {

namespace s = zelmora::sales;

namespace {

// Minimum used when the order's organization gives none: a check total below 1000000 then pays for
// delivery, unless the order is marked freeDelivery.
constexpr double acceptedOrderFreeDeliveryDefault = 1000000;
constexpr double acceptedOrderDeliveryFallbackPrice = 0.01;

store::Box* acceptedOrderStepsBox() {
  return &store::requireOpenedBox(store::boxes::dataBox);
}

// An unset selection becomes JSON null and a whole number becomes an integer, so 2.0 is written as
// 2 while 2.5 stays a floating-point value.
Json acceptedOrderSelection(const std::optional<double>& n) {
  if (!n) return nullptr;
  if (std::isfinite(*n) && *n == std::floor(*n)) return qint64(*n);
  return *n;
}

// The result is a fresh object and never a null pointer: missing or null input gives an empty
// array when `list` is set, else an empty object. Copying keeps the line from sharing its JSON
// with the catalog product.
s::JsonPtr acceptedOrderDeepCopy(const s::ConstJsonPtr& v, bool list) {
  if (!v || v->is_null()) return std::make_shared<Json>(list ? Json::array() : Json::object());
  return std::make_shared<Json>(*v);
}

// The steps record of one order's check: which lines are in, the line whose
// operation is queued but not yet in the check, the discount.
struct AcceptedOrderSteps {
  QString checkTechnicalName;
  int linesDone = 0;  // order lines, then the delivery line
  // Uses the same numbering as linesDone, so with 3 order lines the delivery line has index 3.
  // Empty when no line is waiting to go into the check.
  std::optional<int> pendingIndex;
  QString pendingUniqueId;
  // Operation number given to the pending line. It is written to JSON only together with
  // pendingIndex.
  qint64 pendingNumber = 0;
  bool discountDone = false;

  Json toJson() const {
    Json j = Json::object();
    j["checkTechnicalName"] = u8(checkTechnicalName);
    j["linesDone"] = linesDone;
    if (pendingIndex) {
      j["pendingLine"] = Json{{"index", *pendingIndex},
                              {"uniqueIdInCheck", u8(pendingUniqueId)},
                              {"checkOperationNumber", pendingNumber}};
    }
    j["discountDone"] = discountDone;
    return j;
  }
  // Rejects a record without a check name, since the check is looked up by it; other fields of a
  // missing or wrong type keep their defaults. The pending line needs both its index and its
  // unique id. A missing operation number stays 0, which the std::max in addLine then passes over.
  static std::optional<AcceptedOrderSteps> fromJson(const Json& j) {
    if (!j.is_object() || !j.contains("checkTechnicalName") || !j["checkTechnicalName"].is_string())
      return std::nullopt;
    AcceptedOrderSteps st;
    st.checkTechnicalName = qs(j["checkTechnicalName"].get<std::string>());
    if (j.contains("linesDone") && j["linesDone"].is_number_integer()) st.linesDone = j["linesDone"].get<int>();
    if (j.contains("pendingLine") && j["pendingLine"].is_object()) {
      const Json& p = j["pendingLine"];
      if (p.contains("index") && p["index"].is_number_integer() && p.contains("uniqueIdInCheck") &&
          p["uniqueIdInCheck"].is_string()) {
        st.pendingIndex = p["index"].get<int>();
        st.pendingUniqueId = qs(p["uniqueIdInCheck"].get<std::string>());
        if (p.contains("checkOperationNumber") && p["checkOperationNumber"].is_number_integer())
          st.pendingNumber = p["checkOperationNumber"].get<qint64>();
      }
    }
    st.discountDone = j.contains("discountDone") && j["discountDone"].is_boolean() && j["discountDone"].get<bool>();
    return st;
  }
};

// Both arguments are taken by value, so the coroutine keeps its own copies while the write is
// under way and the caller may go on changing its steps.
QCoro::Task<void> saveAcceptedOrderSteps(QString key, AcceptedOrderSteps steps) {
  store::Box* box = acceptedOrderStepsBox();
  co_await box->safePut(store::Key(key), store::Value::fromJson(steps.toJson()));
}

qint64 raiseAcceptedCheckNumber(s::Check& check) {
  // A check without a number counts as 0, so its first operation gets 1, and a check at 7 gets 8.
  // Callers raise the number before they serialise the check, so that the check and its operation
  // carry the same one.
  const qint64 next = (check.checkOperationNumber ? check.checkOperationNumber->toInt() : 0) + 1;
  check.checkOperationNumber = s::Number(next);
  return next;
}

// `takeaway` is the order's takeawayKind: 0 reads the inside flag, 1 the takeaway flag, 2 the
// delivery flag. An unset flag or another kind applies nothing.
bool acceptedOptionAutoApplies(const s::ModifierOption& option, int takeaway) {
  if (takeaway == 0) return option.autoApplyInside.value_or(false);
  if (takeaway == 1) return option.autoApplyTakeaway.value_or(false);
  if (takeaway == 2) return option.autoApplyDelivery.value_or(false);
  return false;
}

// Puts the applied options of `group` into the line: into its group of the
// same realId when it has one (an option already applied there keeps its
// quantity), else as a group of its own.
void putAutoAppliedGroup(s::Product& line, const std::shared_ptr<s::Modifier>& group) {
  auto existing = std::find_if(line.modifiers.begin(), line.modifiers.end(),
                               [&](const std::shared_ptr<s::Modifier>& m) { return m && m->realId == group->realId; });
  if (existing == line.modifiers.end()) {
    // The group goes in whole, with the options that were not applied too; the merge below picks
    // out the chosen ones.
    line.modifiers.push_back(group);
    return;
  }
  for (const auto& option : group->options) {
    if (!option || !option->isChosen()) continue;
    // Options are matched by name. One that is present but not chosen takes the automatic
    // quantity, while one already chosen with quantity 3 keeps 3.
    auto same = std::find_if((*existing)->options.begin(), (*existing)->options.end(),
                             [&](const std::shared_ptr<s::ModifierOption>& o) { return o && o->name == option->name; });
    if (same == (*existing)->options.end()) {
      (*existing)->options.push_back(option);
    } else if (!(*same)->isChosen()) {
      (*same)->appliedQuantity = option->appliedQuantity;
    }
  }
}

// Started and not waited for; a failure of the delivery never reaches the acceptance.
QCoro::Task<void> deliverAcceptedOrderOperations(AppStateModel* state) {
  try {
    co_await state->completePendingOperations();
  } catch (...) {
    debugLog(u"Could not deliver queued operations: " + errorText(std::current_exception()));
  }
}

}  // namespace

// Must give the same text on each attempt for an order, or the stored progress is not found. The
// order's id comes first; the technical name serves orders without an id.
QString AppStateOrders::acceptedOrderStepsKey(const s::Order& order) {
  return QStringLiteral("acceptedOrderCheck_") + order.id.value_or(order.orderTechnicalName.value_or(QString()));
}

// The result tells whether an exception came out of the steps, not whether a check was created: it
// is also true when the order's check was complete already. After false, a steps record that was
// saved remains, so calling again for the same order continues from it.
QCoro::Task<bool> AppStateOrders::createCheckForAcceptedOrder(s::Order order, bool doNotSetCheckAsCurrent) {
  std::exception_ptr failure;
  try {
    QCoro::Task<void> steps = _runAcceptedOrderSteps(std::move(order), doNotSetCheckAsCurrent);
    co_await std::move(steps);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    debugLog(u"createCheckForAcceptedOrder failed: " + errorText(failure));
    co_return false;
  }
  co_return true;
}

QCoro::Task<void> AppStateOrders::_runAcceptedOrderSteps(s::Order order, bool doNotSetCheckAsCurrent) {
  AppStateModel& st = self();
  // Each co_await gives control away, so the guard is tested before the state or the check is used
  // again. A false guard ends the run quietly and leaves the steps record for a later attempt.
  AppStateModel::Guard guard(st);
  st.setLastUpdateTime(appClock().now());
  const QString stepsKey = acceptedOrderStepsKey(order);
  store::Box* box = acceptedOrderStepsBox();

  // A check this order already has: continued from its first step not done.
  std::optional<AcceptedOrderSteps> steps = AcceptedOrderSteps::fromJson(box->getJson(store::Key(stepsKey)));
  // The record leads to the check by name. When there is no record, or that check is not found,
  // the local checks are searched by the order's id instead.
  std::shared_ptr<s::Check> check = steps ? st.getLocalCheckByTechnicalName(steps->checkTechnicalName) : nullptr;
  if (!check && order.id) {
    for (const auto& local : st.getLocalChecks()) {
      if (local && local->onlineOrderId == order.id && !local->deleted.value_or(false)) {
        // Complete already (its steps record went at the end): one order, one check.
        if (!steps) co_return;
        check = local;
      }
    }
  }

  if (!check) {
    if (st.tableModeOn() && !doNotSetCheckAsCurrent) {
      // An order that names neither a table nor a hall goes to the table with this fixed name. If
      // there is no such table, the current one stays selected.
      if (!order.tableId && !order.tableName && !order.hallId && !order.hallName) {
        if (auto online = st.getTableByName(QStringLiteral("ОНЛАЙН СТОЛ"))) st.setCurrentTable(online);
      } else {
        st.setCurrentTable(_getTableForOrder(order));
      }
    }
    AppStateCheckEditing::NewCheckOptions options;
    options.order = orders::orderForCheck(order);
    // This run starts the delivery of the queue itself, after the lines and the discount have been
    // queued.
    options.doNotCompletePendingOperations = true;
    QCoro::Task<std::shared_ptr<s::Check>> creating = st.createNewCheck(std::move(options));
    check = co_await std::move(creating);
    if (!guard) co_return;
    steps = AcceptedOrderSteps{};
    steps->checkTechnicalName = check->checkTechnicalName;
    // Saved before a line is added, so an attempt broken off later finds this check with linesDone
    // 0 instead of creating a second one.
    QCoro::Task<void> saving = saveAcceptedOrderSteps(stepsKey, *steps);
    co_await std::move(saving);
    if (!guard) co_return;
  } else {
    if (!steps) {
      steps = AcceptedOrderSteps{};
      steps->checkTechnicalName = check->checkTechnicalName;
    }
    QCoro::Task<void> selecting = st.setCurrentCheck(check);
    co_await std::move(selecting);
    if (!guard) co_return;
  }

  const pricing::PricingEngine engine = st.checkEditingPricingEngine();
  const std::optional<QString> organization = st.getTerminalOrganization();
  const QString organizationId = organization.value_or(QString());
  const int takeaway = order.takeawayKind();
  const bool yandex = order.yandexEatsOrderId.has_value();
  const bool thirdParty = order.thirdPartyOrder;
  const auto& catalogModifiers = st.modifiers();

  // B to D: a copy of one order line with the terminal's catalog data.
  auto completeLine = [&](const s::Product& orderLine) {
    // Works on a copy, so the order keeps its lines as they came and a later attempt can build the
    // line from them again.
    std::shared_ptr<s::Product> line = orderLine.makeCopy();
    line->ignoreMarkCheckError = false;
    if (!check->servings.empty()) {
      line->servingNumber = s::Number(qint64(1));
      line->tablePersonNumber = s::Number(qint64(1));
    }
    // Third-party orders bring their own prices. With the per-organization maps emptied, the
    // option pricing further down finds no local price and falls back to the order's addPrice.
    if (thirdParty) {
      line->pricesPerOrganization = std::make_shared<s::NumberMap>();
      line->priceWithDiscounts = line->price;
      for (const auto& group : line->modifiers) {
        if (!group) continue;
        for (auto& option : group->options) {
          if (!option) continue;
          option->addPricesPerOrganization = std::make_shared<s::NumberMap>();
          option->addPriceWithDiscounts = s::Number(s::valueOr0(option->addPrice));
        }
      }
    }
    if (line->constructorId) {
      // The ordered quantity is multiplied by the count stored for this constructor: quantity 2
      // with count 3 gives 6. A missing quantity or count is taken as 1.
      double count = 1;
      if (order.constructorQuantityMap && order.constructorQuantityMap->is_object()) {
        const auto it = order.constructorQuantityMap->find(u8(*line->constructorId));
        if (it != order.constructorQuantityMap->end() && it->is_number()) count = it->get<double>();
      }
      line->setQuantity(s::quantityNumber((line->quantity ? line->quantity->toDouble() : 1.0) * count));
    }
    bool matched = false;
    // Matching is by realId. A line without one, or without a catalog product, skips this block
    // and keeps what the order gave it, apart from the fiscal group filled in after the loop.
    for (const auto& product : st.products()) {
      if (!product || !line->realId || product->realId != line->realId) continue;
      matched = true;
      line->category = product->category;
      line->categories = product->categories;
      line->businessUnitId = product->businessUnitId;
      line->needCheckMark = product->needCheckMark;
      line->checkMarkByGtin = product->checkMarkByGtin;
      line->alcohol = product->alcohol;
      line->alcoholLight = product->alcoholLight;
      line->alcoholKran = product->alcoholKran;
      line->barcodes = product->barcodes;
      line->costsPerOrganization = product->costsPerOrganization ? std::make_shared<s::NumberMap>(*product->costsPerOrganization)
                                                                 : std::make_shared<s::NumberMap>();
      line->ingredients = acceptedOrderDeepCopy(product->ingredients, true);
      line->preparations = acceptedOrderDeepCopy(product->preparations, true);
      line->cookingTime = product->cookingTime;
      line->cookingTimeMultiplier = product->cookingTimeMultiplier;
      if (line->constructorId) {
        QString name;
        if (auto combo = st.getProductConstructorCategory(*line)) {
          name = combo->name;
        } else if (!line->categoryIds().isEmpty()) {
          const QString first = line->categoryIds().front();
          for (const auto& category : st.categories())
            if (category && category->id == first) name = category->name;
        }
        line->categoryNameForPrinting = name;
      }
      if (!line->fiscalGroupNumber) {
        if (auto n = pricing::PricingEngine::getFiscalGroupNumberForBusinessUnitInCheck(*check, product->businessUnitId))
          line->fiscalGroupNumber = s::Number(qint64(*n));
      }
      const bool gift = line->isGiftCertificate();
      // Yandex and third-party lines keep the price from the order for both price fields. Other
      // lines take the catalog price, except gift certificates, whose price in the order stands.
      // The price is set before the engine works out the discounted one, because the engine is
      // handed this same line.
      if (yandex || thirdParty) {
        line->pricesPerOrganization = std::make_shared<s::NumberMap>();
        line->priceWithDiscounts = line->price;
      } else {
        if (gift) {
          line->pricesPerOrganization = std::make_shared<s::NumberMap>();
        } else {
          line->price = s::Number(engine.getProductPriceWithoutDiscount(*product));
        }
        line->priceWithDiscounts = s::Number(engine.getProductPriceWithDiscount(line, *check));
      }
      // C: the options the terminal applies by itself for this kind of order.
      if (!thirdParty && !gift) {
        for (const auto& offered : engine.getModifiersAvailable()) {
          if (!offered) continue;
          const bool listed = std::any_of(product->modifiersAvailable.begin(), product->modifiersAvailable.end(),
                                          [&](const std::optional<QString>& id) { return id == offered->realId; });
          if (!listed) continue;
          // Copied first, because the loop below writes applied quantities into the options.
          std::shared_ptr<s::Modifier> group = offered->makeCopy();
          bool applied = false;
          for (auto& option : group->options) {
            if (!option || !acceptedOptionAutoApplies(*option, takeaway)) continue;
            const double quantity = s::valueOr0(option->autoApplyQuantity);
            // A positive autoApplyQuantity such as 2 is used as it is. An unset, zero or negative
            // one becomes 1, so an applied option does not go in with quantity 0.
            option->appliedQuantity = quantity > 0 ? *option->autoApplyQuantity : s::Number(qint64(1));
            applied = true;
          }
          if (applied) putAutoAppliedGroup(*line, group);
        }
      }
      // D: prices and costs of the applied options.
      for (const auto& group : line->modifiers) {
        if (!group) continue;
        std::shared_ptr<s::Modifier> catalogGroup;
        for (const auto& m : catalogModifiers)
          if (m && m->realId == group->realId) catalogGroup = m;
        for (auto& option : group->options) {
          if (!option || !option->isChosen()) continue;
          if (thirdParty) option->addPriceWithDiscounts = s::Number(s::valueOr0(option->addPrice));
          if (!yandex) {
            // The price listed for the terminal's organization replaces addPrice: with addPrice 50
            // and 60 listed, the option costs 60. If nothing is listed, addPrice stays, or becomes
            // 0 when unset. It must be settled before the engine is asked for the discounted price
            // of this option.
            std::optional<s::Number> perOrganization;
            if (option->addPricesPerOrganization && organization) {
              if (const auto* v = option->addPricesPerOrganization->find(organizationId); v && *v) perOrganization = *v;
            }
            option->addPrice = perOrganization ? *perOrganization : s::Number(s::valueOr0(option->addPrice));
            option->addPriceWithDiscounts = s::Number(engine.getModifierOptionPriceWithDiscount(line, option, check.get()));
          } else if (option->addPrice && option->addPrice->toDouble() > 0) {
            // A paid option of a Yandex order takes yandexEatsPrice as its discounted price when
            // there is one, else addPrice. Free options are left as they came.
            option->addPriceWithDiscounts = option->yandexEatsPrice ? option->yandexEatsPrice : option->addPrice;
          }
          if (catalogGroup) {
            for (const auto& catalogOption : catalogGroup->options)
              if (catalogOption && catalogOption->name == option->name)
                option->costsPerOrganization = catalogOption->costsPerOrganization;
          }
        }
      }
    }
    // A line without a catalog match may still carry its own business unit, which is enough to
    // look up the fiscal group.
    if (!matched && line->businessUnitId && !line->fiscalGroupNumber) {
      if (auto n = pricing::PricingEngine::getFiscalGroupNumberForBusinessUnitInCheck(*check, line->businessUnitId))
        line->fiscalGroupNumber = s::Number(qint64(*n));
    }
    return line;
  };

  // E: one line into the check, its operation queued first. A line whose
  // operation an earlier attempt queued only goes into the check.
  auto addLine = [&st, &check, &steps, stepsKey, guard](int index,
                                                               std::shared_ptr<s::Product> line) -> QCoro::Task<void> {
    QString uniqueId;
    if (steps->pendingIndex == index) {
      // The id and number noted in the earlier attempt are reused. A new id would no longer match
      // the one in the operation.
      uniqueId = steps->pendingUniqueId;
      const qint64 number = check->checkOperationNumber ? check->checkOperationNumber->toInt() : 0;
      // Keeps the check's number from falling behind the pending operation: a check at 4 with
      // pending number 5 goes to 5, and a check at 6 stays at 6.
      check->checkOperationNumber = s::Number(std::max(number, steps->pendingNumber));
    } else {
      const qint64 number = raiseAcceptedCheckNumber(*check);
      uniqueId = uuidV4();
      // Noted and saved before queueing, so an attempt broken off after the operation was queued
      // finds the same id and does not queue a second one.
      steps->pendingIndex = index;
      steps->pendingUniqueId = uniqueId;
      steps->pendingNumber = number;
      QCoro::Task<void> noting = saveAcceptedOrderSteps(stepsKey, *steps);
      co_await std::move(noting);
      if (!guard) co_return;
      // The id must be on the line before it is serialised. The check in the data already has its
      // raised number but not this line, which travels beside it as `product`.
      line->uniqueIdInCheck = uniqueId;
      Json data = Json::object();
      data["check"] = check->toJson();
      data["checkTechnicalName"] = u8(check->checkTechnicalName);
      data["product"] = line->toJson();
      data["servingNumber"] = acceptedOrderSelection(st.getSelectedServingNumber());
      data["tablePersonNumber"] = acceptedOrderSelection(st.getSelectedTablePersonNumber());
      data["diff"] = st.generateProductDiffWithCurrentCheck(*line, std::nullopt, check.get());
      data["uniqueIdInCheck"] = u8(uniqueId);
      const PendingOperation operation = PendingOperation::generateNewPendingOperationV3(
          check->checkHumanName, s::Number(number), check->checkTechnicalName, data, st.getTerminalId(),
          QStringLiteral("ADD_PRODUCT_TO_CHECK"));
      QCoro::Task<void> queueing = st.addToPendingOperations(operation);
      co_await std::move(queueing);
      if (!guard) co_return;
    }
    // Needed after a resumed attempt, where the line was built anew and does not carry the pending
    // id yet.
    line->uniqueIdInCheck = uniqueId;
    QCoro::Task<void> upserting = st.upsertProductInCheck(check, line, uniqueId);
    co_await std::move(upserting);
    if (!guard) co_return;
    // The higher count and the cleared pending line go into one save: after index 2 the record
    // says 3 lines done and none pending, so a later attempt starts at index 3.
    steps->linesDone = index + 1;
    steps->pendingIndex.reset();
    steps->pendingUniqueId.clear();
    QCoro::Task<void> saving = saveAcceptedOrderSteps(stepsKey, *steps);
    co_await std::move(saving);
  };

  const s::ProductList orderLines = order.productsOrdered;
  const int lineCount = int(orderLines.size());
  // A resumed run with linesDone 2 of 5 starts at index 2. An empty entry is skipped without a
  // save; the next real line moves the count past it.
  for (int i = steps->linesDone; i < lineCount; ++i) {
    if (!orderLines[std::size_t(i)]) continue;
    std::shared_ptr<s::Product> line = completeLine(*orderLines[std::size_t(i)]);
    // The task reads the captures of addLine, which live in this coroutine's frame, so it has to
    // be awaited here and not left running.
    QCoro::Task<void> adding = addLine(i, std::move(line));
    co_await std::move(adding);
    if (!guard) co_return;
  }

  // F: the paid delivery line.
  if (steps->linesDone <= lineCount && takeaway == 2 && !order.unusualOrder) {
    bool due = false;
    if (thirdParty) {
      due = s::valueOr0(order.deliveryCost) > 0;
    } else if (!yandex) {
      double minimum = acceptedOrderFreeDeliveryDefault;
      if (order.spot) {
        if (auto org = st.getOrganizationById(*order.spot); org && org->freeDeliveryMinimum)
          minimum = org->freeDeliveryMinimum->toDouble();
      }
      // The total is taken from a copy so that onlineOrderTotalCents can be cleared for the
      // calculation while the check keeps it. The applied bonus is added back: a total of 900 with
      // a bonus of 150 counts as 1050 and reaches a minimum of 1000.
      auto copy = check->makeCopy();
      copy->onlineOrderTotalCents.reset();
      const double amount = engine.getCheckTotal(copy) + s::valueOr0(order.appliedBonus);
      due = amount < minimum && !order.freeDelivery;
    } else {
      due = order.deliveryCost.has_value();
    }
    // Without a catalog product whose realId is `delivery`, no line is added even when delivery is
    // due.
    std::shared_ptr<s::Product> catalogDelivery = due ? st.getProductByRealId(QStringLiteral("delivery")) : nullptr;
    if (catalogDelivery) {
      std::shared_ptr<s::Product> line = catalogDelivery->makeCopy();
      line->setQuantity(s::Number(qint64(1)));
      // The order's own delivery cost comes first, then the organization's catalog price. The
      // small fallback price is for a product that has no prices per organization at all.
      std::optional<s::Number> price = order.deliveryCost;
      if (!price) {
        if (line->pricesPerOrganization && !line->pricesPerOrganization->empty()) {
          if (const auto* v = line->pricesPerOrganization->find(organizationId); v && *v) price = *v;
        } else {
          price = s::Number(acceptedOrderDeliveryFallbackPrice);
        }
      }
      line->price = price;
      if (thirdParty) {
        line->pricesPerOrganization = std::make_shared<s::NumberMap>();
        line->priceWithDiscounts = price;
      }
      if (!line->fiscalGroupNumber) {
        if (auto n = pricing::PricingEngine::getFiscalGroupNumberForBusinessUnitInCheck(*check, line->businessUnitId))
          line->fiscalGroupNumber = s::Number(qint64(*n));
      }
      if (!check->servings.empty()) {
        line->servingNumber = s::Number(qint64(1));
        line->tablePersonNumber = s::Number(qint64(1));
      }
      QCoro::Task<void> adding = addLine(lineCount, std::move(line));
      co_await std::move(adding);
      if (!guard) co_return;
    }
  }

  // G: the discount the order found.
  if (check->appliedDiscount) {
    if (!steps->discountDone) {
      // Prices are refreshed and the number raised before the check is serialised, so the
      // operation carries the resulting state. discountDone is set after queueing; a later attempt
      // that finds it set refreshes the prices without queueing again.
      st.ensureCheckCanBeEdited(*check);
      engine._validateCheckDiscountTotal(*check);
      st.refreshCheckProductsPricesWithDiscounts(*check);
      const qint64 number = raiseAcceptedCheckNumber(*check);
      Json data = Json::object();
      data["check"] = check->toJson();
      data["checkTechnicalName"] = u8(check->checkTechnicalName);
      data["appliedDiscount"] = check->appliedDiscount->toJson();
      const PendingOperation operation = PendingOperation::generateNewPendingOperationV3(
          check->checkHumanName, s::Number(number), check->checkTechnicalName, data, st.getTerminalId(),
          QStringLiteral("UPDATE_CHECK_DISCOUNT"));
      QCoro::Task<void> queueing = st.addToPendingOperationsDurable(operation);
      co_await std::move(queueing);
      if (!guard) co_return;
      steps->discountDone = true;
      QCoro::Task<void> saving = saveAcceptedOrderSteps(stepsKey, *steps);
      co_await std::move(saving);
      if (!guard) co_return;
    } else {
      st.refreshCheckProductsPricesWithDiscounts(*check);
    }
  }

  deliverAcceptedOrderOperations(&st);
  QCoro::Task<void> storing = st.updateInLocalChecks(check);
  co_await std::move(storing);
  if (!guard) co_return;
  // Deleted last, because a check without a record counts as complete on the next call. If the run
  // ends before this, the next attempt skips the steps already done and repeats the closing part.
  QCoro::Task<void> forgetting = box->safeDelete(store::Key(stepsKey));
  co_await std::move(forgetting);
}

}  // namespace zelmora
