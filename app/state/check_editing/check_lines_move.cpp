#include "state/check_editing/check_lines_move.h"

#include "records/check.h"
#include "records/check_operation_number.h"
#include "records/discount.h"
#include "records/fiscal_group.h"
#include "records/guest_table.h"
#include "records/pending_operation.h"
#include "records/product.h"
#include "records/serving.h"
#include "services/check_editing/check_edit_error.h"
#include "services/check_editing/check_lines.h"
#include "services/pricing/pricing_engine.h"
#include "services/store/box.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

namespace zelmora::check_editing {

namespace {

using CheckPtr = std::shared_ptr<sales::Check>;
using LinePtr = std::shared_ptr<sales::Product>;

constexpr const char* targetGoneTextOfMove = "Чек назначения больше не доступен";

bool sameNumberOfMove(const std::optional<sales::Number>& a, const sales::Number& b) {
  return a && a->toDouble() == b.toDouble();
}

// With `deferred`, an operation's `check` is left null and a copy of the
// check is kept beside it, to be written when the operation is queued.
using DeferredChecksOfMove = std::vector<std::shared_ptr<const sales::Check>>;

PendingOperation operationOfMove(AppStateModel& model, const sales::Check& check, Json data, const char* type,
                                 DeferredChecksOfMove* deferred) {
  PendingOperation op = PendingOperation::generateNewPendingOperationV3(
      check.checkHumanName, check.checkOperationNumber, check.checkTechnicalName, Json::object(), model.getTerminalId(),
      QString::fromLatin1(type));
  // The data holds the whole check: taken over, not copied.
  op.operationData = std::make_shared<const Json>(std::move(data));
  if (deferred) deferred->push_back(check.makeCopy());
  return op;
}

Json checkJsonOfMove(const sales::Check& check, const DeferredChecksOfMove* deferred) {
  return deferred ? Json(nullptr) : check.toJson();
}

Json headOfMove(const sales::Check& check, const DeferredChecksOfMove* deferred) {
  Json data = Json::object();
  data["check"] = checkJsonOfMove(check, deferred);
  data["checkTechnicalName"] = u8(check.checkTechnicalName);
  return data;
}

Json transferOf(const Json& transfers, const std::optional<QString>& sourceLineId) {
  if (!sourceLineId || !transfers.is_object()) return nullptr;
  const auto it = transfers.find(u8(*sourceLineId));
  return it == transfers.end() ? Json(nullptr) : *it;
}

// The line's price in the terminal's organization, when it has its own there.
void takeOrganizationPrice(AppStateModel& model, sales::Product& line) {
  const std::optional<QString> org = model.getTerminalOrganization();
  if (!org || !line.pricesPerOrganization) return;
  if (const auto* v = line.pricesPerOrganization->find(*org); v && *v) line.price = **v;
}

// The check's discount operation after the move, as the discount change records it.
PendingOperation discountOperationOfMove(AppStateModel& model, sales::Check& check, bool guard,
                                         DeferredChecksOfMove* deferred) {
  if (guard) model.ensureCheckCanBeEdited(check);
  if (!model.canEditCheckPrices(check)) refuseEdit(texts::discountsForbidden);
  const auto engine = model.checkEditingPricingEngine();
  engine._validateCheckDiscountTotal(check);
  engine.refreshCheckProductsPricesWithDiscounts(check);
  sales::raiseCheckOperationNumber(check);
  const bool remains = check.appliedDiscount || (check.appliedDiscounts && !check.appliedDiscounts->empty());
  Json data = headOfMove(check, deferred);
  data["appliedDiscount"] = check.appliedDiscount ? check.appliedDiscount->toJson() : Json(nullptr);
  data["afterTransfer"] = true;
  if (check.appliedDiscounts) data["appliedDiscounts"] = sales::discountListToJson(*check.appliedDiscounts);
  return operationOfMove(model, check, std::move(data), remains ? "UPDATE_CHECK_DISCOUNT" : "DELETE_CHECK_DISCOUNT",
                         deferred);
}

std::shared_ptr<sales::Serving> servingOf(const sales::Check& check, const sales::Number& number) {
  for (const auto& s : check.servings)
    if (s && s->servingNumber.toDouble() == number.toDouble()) return s;
  return nullptr;
}

void restoreSelections(AppStateModel& model, std::optional<double> serving, std::optional<double> guest) {
  model.setSelectedServingNumber(serving);
  model.setSelectedTablePersonNumber(guest);
}

}  // namespace

std::vector<SelectedLineItem> getSelectedItems(const sales::Check* checkCopy, const sales::Check& current) {
  std::vector<SelectedLineItem> out;
  if (!checkCopy) return out;
  for (const auto& serving : checkCopy->servings) {
    if (!serving || !serving->tablePersonsNumbers) continue;
    for (const sales::Number& guest : *serving->tablePersonsNumbers) {
      for (const auto& line : current.productsOrdered) {
        if (!line || !line->selected) continue;
        if (!sameNumberOfMove(line->servingNumber, serving->servingNumber) ||
            !sameNumberOfMove(line->tablePersonNumber, guest))
          continue;
        out.push_back({line->makeCopy(), serving->servingNumber, guest});
      }
    }
  }
  return out;
}

namespace {

void removeMovedLinesOfMove(AppStateModel& model, const std::vector<SelectedLineItem>& items, sales::Check& source,
                            const sales::Check& preparedSource, const Json& transfers,
                            std::vector<PendingOperation>& operations, DeferredChecksOfMove* deferred) {
  for (const SelectedLineItem& item : items) {
    const std::optional<QString>& id = item.product->uniqueIdInCheck;
    if (!id) continue;
    const auto at = std::find_if(source.productsOrdered.begin(), source.productsOrdered.end(), [&](const LinePtr& l) {
      return l && l->uniqueIdInCheck == id && sameNumberOfMove(l->servingNumber, item.servingNumber) &&
             sameNumberOfMove(l->tablePersonNumber, item.tablePersonNumber);
    });
    if (at == source.productsOrdered.end()) continue;
    sales::raiseCheckOperationNumber(source);
    const Json transfer = transferOf(transfers, id);
    if (item.product->selectedQuantity.toDouble() == item.product->quantityValue()) {
      std::erase_if(source.productsOrdered, [&](const LinePtr& l) { return l && l->uniqueIdInCheck == id; });
      Json data = headOfMove(source, deferred);
      data["uniqueIdInCheck"] = u8(*id);
      data["productName"] = u8(item.product->name);
      data["transfer"] = transfer;
      data["servingNumber"] = item.servingNumber.toJson();
      data["tablePersonNumber"] = item.tablePersonNumber.toJson();
      operations.push_back(operationOfMove(model, source, std::move(data), "DELETE_PRODUCT_FROM_CHECK", deferred));
      continue;
    }
    const auto kept = std::find_if(preparedSource.productsOrdered.begin(), preparedSource.productsOrdered.end(),
                                   [&](const LinePtr& l) { return l && l->uniqueIdInCheck == id; });
    if (kept == preparedSource.productsOrdered.end()) continue;
    LinePtr part = (*kept)->makeCopy();
    takeOrganizationPrice(model, *part);
    const Json diff = generateProductDiff(source, *part, id, item.servingNumber, item.tablePersonNumber);
    for (auto& l : source.productsOrdered)
      if (l && l->uniqueIdInCheck == id) {
        l = part;
        break;
      }
    Json data = headOfMove(source, deferred);
    data["product"] = part->toJson();
    data["transfer"] = transfer;
    data["servingNumber"] = item.servingNumber.toJson();
    data["tablePersonNumber"] = item.tablePersonNumber.toJson();
    data["diff"] = diff;
    operations.push_back(operationOfMove(model, source, std::move(data), "ADD_PRODUCT_TO_CHECK", deferred));
  }
}

}  // namespace

void removeMovedFromCurrentCheck(AppStateModel& model, const std::vector<SelectedLineItem>& items,
                                 sales::Check& source, const sales::Check& preparedSource, const Json& transfers,
                                 std::vector<PendingOperation>& operations) {
  removeMovedLinesOfMove(model, items, source, preparedSource, transfers, operations, nullptr);
}

LineMovePlan buildLineMovePlan(AppStateModel& model, const std::vector<SelectedLineItem>& items,
                               const sales::Check& source, const sales::Check& preparedSource,
                               const std::vector<std::pair<QString, LinePtr>>& moved, CheckPtr target,
                               const Json& transfers, bool guardTarget, bool deferChecks) {
  LineMovePlan plan;
  DeferredChecksOfMove* deferred = deferChecks ? &plan.checksOfOperations : nullptr;
  plan.source = source.makeCopy();
  plan.source->appliedDiscounts = preparedSource.appliedDiscounts;
  plan.target = std::move(target);
  sales::Check& from = *plan.source;
  sales::Check& to = *plan.target;
  removeMovedLinesOfMove(model, items, from, preparedSource, transfers, plan.operations, deferred);

  // The target's servings; a kept serving gets a moved line's guest it lacks, so the line is shown.
  for (const SelectedLineItem& item : items) {
    std::shared_ptr<sales::Serving> serving = servingOf(to, item.servingNumber);
    if (!serving) {
      serving = std::make_shared<sales::Serving>();
      serving->servingNumber = item.servingNumber;
      if (const auto own = servingOf(source, item.servingNumber)) {
        serving->sentToKitchen = own->sentToKitchen;
        if (own->tablePersonsNumbers) *serving->tablePersonsNumbers = *own->tablePersonsNumbers;
      }
      to.servings.push_back(serving);
      sales::raiseCheckOperationNumber(to);
      Json data = headOfMove(to, deferred);
      data["servingNumber"] = serving->servingNumber.toJson();
      data["sentToKitchen"] = serving->sentToKitchen ? Json(*serving->sentToKitchen) : Json(nullptr);
      Json guests = Json::array();
      for (const auto& g : *serving->tablePersonsNumbers) guests.push_back(g.toJson());
      data["tablePersonsNumbers"] = guests;
      plan.operations.push_back(operationOfMove(model, to, std::move(data), "ADD_SERVING_TO_CHECK", deferred));
      continue;
    }
    const auto& guests = *serving->tablePersonsNumbers;
    const bool listed = std::any_of(guests.begin(), guests.end(), [&](const sales::Number& g) {
      return g.toDouble() == item.tablePersonNumber.toDouble();
    });
    if (listed) continue;
    serving->tablePersonsNumbers->push_back(item.tablePersonNumber);
    sales::raiseCheckOperationNumber(to);
    Json data = headOfMove(to, deferred);
    data["tablePersonNumber"] = item.tablePersonNumber.toJson();
    data["servingNumber"] = item.servingNumber.toJson();
    plan.operations.push_back(operationOfMove(model, to, std::move(data), "ADD_TABLE_PERSON_TO_SERVING", deferred));
  }

  // The target's lines.
  for (const SelectedLineItem& item : items) {
    const auto m = std::find_if(moved.begin(), moved.end(),
                                [&](const auto& pair) { return pair.second && pair.first == item.product->uniqueIdInCheck; });
    if (m == moved.end()) continue;
    LinePtr line = m->second->makeCopy();
    line->servingNumber = item.servingNumber;
    line->tablePersonNumber = item.tablePersonNumber;
    takeOrganizationPrice(model, *line);
    bool replaced = false;
    for (auto& l : to.productsOrdered)
      if (l && l->uniqueIdInCheck == line->uniqueIdInCheck) {
        l = line;
        replaced = true;
        break;
      }
    if (!replaced) to.productsOrdered.push_back(line);
    sales::raiseCheckOperationNumber(to);
    to.productsDateTimes = model.updateProductsSentToKitchenDatetimes(to);
    Json data = Json::object();
    data["checkTechnicalName"] = u8(to.checkTechnicalName);
    data["product"] = line->toJson();
    data["transfer"] = transferOf(transfers, m->first);
    data["servingNumber"] = item.servingNumber.toJson();
    data["tablePersonNumber"] = item.tablePersonNumber.toJson();
    data["diff"] = generateProductDiff(to, *line, line->uniqueIdInCheck, item.servingNumber, item.tablePersonNumber);
    data["check"] = checkJsonOfMove(to, deferred);
    data["updateProductsDateTimes"] = true;
    data["uniqueIdInCheck"] = line->uniqueIdInCheck ? Json(u8(*line->uniqueIdInCheck)) : Json(nullptr);
    plan.operations.push_back(operationOfMove(model, to, std::move(data), "ADD_PRODUCT_TO_CHECK", deferred));
  }

  // Both checks re-priced, their discounts recorded: source first.
  plan.operations.push_back(discountOperationOfMove(model, from, true, deferred));
  plan.operations.push_back(discountOperationOfMove(model, to, guardTarget, deferred));
  return plan;
}

QCoro::Task<void> queueOperationsDurably(AppStateModel& model, std::vector<PendingOperation> operations,
                                         std::function<bool()> stillValid,
                                         std::vector<std::shared_ptr<const sales::Check>> checks) {
  AppStateModel::Guard guard(model);
  std::vector<std::pair<store::Key, store::Value>> entries;
  entries.reserve(operations.size());
  for (std::size_t i = 0; i < operations.size(); ++i) {
    // Each operation carries a whole check: the UI thread serves its events between them.
    if (i > 0 && stillValid) {
      co_await QCoro::sleepFor(std::chrono::milliseconds(0));
      if (!guard) co_return;
      if (!stillValid()) refuseEdit(texts::contentsChanged);
    }
    if (i < checks.size() && checks[i]) {
      // The check the operation carries, written now, one operation per turn of the loop.
      Json data = *operations[i].operationData;
      data["check"] = checks[i]->toJson();
      operations[i].operationData = std::make_shared<const Json>(std::move(data));
    }
    entries.emplace_back(store::Key(model.pendingOperationKey(operations[i])),
                         store::Value::fromJson(operations[i].toJson()));
  }
  store::Store* s = store::Store::instance();
  store::Box* box = s ? s->box(QString::fromLatin1(store::boxes::pendingOperationsBox)) : nullptr;
  if (!box || !box->isOpen()) throw store::BoxClosedError();
  store::Write written = box->putAll(entries);
  co_await written;
  if (guard) model.notify(area::checks | area::checkEditing);
}

QCoro::Task<CheckPtr> moveProducts(AppStateModel& model, std::vector<SelectedLineItem> items, LineMoveTarget where) {
  AppStateModel::Guard guard(model);
  CheckPtr source = model.getCurrentCheck();
  if (!source) refuseEdit(texts::contentsChanged);
  model.ensureCheckCanBeEdited(*source);

  CheckPtr target;
  std::shared_ptr<sales::GuestTable> table;
  if (where.newCheck) {
    table = where.tableId ? model.getTableById(*where.tableId) : nullptr;
    if (!table) refuseEdit(targetGoneTextOfMove);
    target = std::make_shared<sales::Check>();
    target->checkHumanName = QString();
    target->checkTechnicalName = QStringLiteral("transfer-preview");
    target->cloudPrefix = source->cloudPrefix;
    target->organizationId = source->organizationId;
    for (const auto& g : source->fiscalGroups)
      if (g) target->fiscalGroups.push_back(g->makeCopy());
  } else {
    target = model.getLocalCheckByTechnicalName(where.checkTechnicalName);
    if (!target) refuseEdit(targetGoneTextOfMove);
    model.ensureCheckCanBeEdited(*target);
  }

  TransferSelection selection;
  for (const SelectedLineItem& item : items)
    if (item.product->uniqueIdInCheck)
      selection.emplace_back(*item.product->uniqueIdInCheck, item.product->selectedQuantity.toDouble());
  const CheckTransfer prepared = model.prepareCheckTransfer(source, target, selection, where.newCheck);

  // A dry run over copies: the re-pricing and discount checks of both results
  // refuse the move before anything is created or queued.
  if (where.newCheck) {
    CheckPtr preview = prepared.target->makeCopy();
    preview->tableName = table->name;
    preview->servings.clear();
    (void)buildLineMovePlan(model, items, *source, *prepared.source, prepared.moved, preview, Json::object(), false, true);
  }

  const std::optional<double> servingBefore = model.getSelectedServingNumber();
  const std::optional<double> guestBefore = model.getSelectedTablePersonNumber();
  const std::shared_ptr<sales::GuestTable> tableBefore = model.getCurrentTable();
  CheckPtr realTarget;
  if (where.newCheck) {
    model.setCurrentTable(table);
    AppStateCheckEditing::NewCheckOptions options;
    options.doNotCompletePendingOperations = true;
    options.doNotCreateServingsAndTablePersons = true;
    options.transferSource = prepared.target;
    QCoro::Task<CheckPtr> creating = model.createNewCheck(options);
    CheckPtr created = co_await std::move(creating);
    if (!guard) co_return CheckPtr();
    realTarget = created->makeCopy();
    realTarget->tableName = table->name;
    const auto hall = table->hallId ? model.getHallById(*table->hallId) : nullptr;
    realTarget->hallName = hall ? std::optional<QString>(hall->name) : std::nullopt;
    realTarget->servings.clear();
    realTarget->productsOrdered = prepared.target->productsOrdered;
    realTarget->appliedDiscounts = prepared.target->appliedDiscounts;
  } else {
    realTarget = prepared.target;
  }

  LineMovePlan plan;
  try {
    CheckPtr sourceCopy = source->makeCopy();
    sourceCopy->appliedDiscounts = prepared.source->appliedDiscounts;
    const Json transfers = generateCheckTransferData(*sourceCopy, *realTarget, prepared.moved);
    plan = buildLineMovePlan(model, items, *source, *prepared.source, prepared.moved, realTarget, transfers, true, true);
    // Nothing may change either check while the batch is made ready.
    const CheckPtr storedTarget = where.newCheck ? CheckPtr() : model.getLocalCheckByTechnicalName(realTarget->checkTechnicalName);
    const QString sourceName = source->checkTechnicalName;
    const QString targetName = realTarget->checkTechnicalName;
    const bool newCheck = where.newCheck;
    auto unchanged = [&model, sourceName, targetName, newCheck, storedSource = model.getLocalCheckByTechnicalName(sourceName),
                      storedTarget] {
      const CheckPtr current = model.currentCheckInMemory();
      return current && current->checkTechnicalName == (newCheck ? targetName : sourceName) &&
             model.getLocalCheckByTechnicalName(sourceName) == storedSource &&
             (newCheck || model.getLocalCheckByTechnicalName(targetName) == storedTarget);
    };
    QCoro::Task<void> writing = queueOperationsDurably(model, plan.operations, unchanged, plan.checksOfOperations);
    co_await std::move(writing);
  } catch (...) {
    if (guard && where.newCheck) {
      // The new check stays, empty; the waiter is back on the check the lines were to leave.
      model.setCurrentTable(tableBefore);
      QCoro::Task<void> back = model.setCurrentCheck(source);
      (void)back;
    }
    throw;
  }
  if (!guard) co_return CheckPtr();

  model.setLastUpdateTime(appClock().now());
  {
    QCoro::Task<void> storing = model.updateInLocalChecks(plan.source);
    co_await std::move(storing);
  }
  if (!guard) co_return CheckPtr();
  {
    QCoro::Task<void> storing = model.updateInLocalChecks(plan.target);
    co_await std::move(storing);
  }
  if (!guard) co_return CheckPtr();
  for (const SelectedLineItem& item : items) {
    model.setSelectedServingNumber(item.servingNumber.toDouble());
    model.setSelectedTablePersonNumber(item.tablePersonNumber.toDouble());
  }
  if (items.empty()) restoreSelections(model, servingBefore, guestBefore);
  if (!where.newCheck)
    model.setCurrentTable(model.getTableByNameAndHallName(plan.target->tableName.value_or(QString()),
                                                          plan.target->hallName.value_or(QString())));
  {
    QCoro::Task<void> current = model.setCurrentCheck(plan.target);
    co_await std::move(current);
  }
  if (!guard) co_return CheckPtr();
  bool tableMode = false;
  try {
    tableMode = model.tableModeOn();
  } catch (const std::exception&) {
    // A stored value that is not a flag: no table mode.
  }
  if (tableMode) model.startTablesReload();
  // Delivery is started, not waited for; a failed run is retried by the next sync pass.
  [](AppStateModel* m) -> QCoro::Task<void> {
    try {
      co_await m->completePendingOperations();
    } catch (const std::exception& e) {
      debugLog(QStringLiteral("Could not deliver queued operations: ") + QString::fromUtf8(e.what()));
    }
  }(&model);
  co_return plan.target;
}

}  // namespace zelmora::check_editing
