/*
 * Keeps the working data behind one kitchen card and carries a tap through to a finished line and
 * its labels. prepare() rebuilds the comments, rows, label watches and total from the card's
 * current check. A line tap runs sweep, finish and press as one coroutine, while a constructor tap
 * goes straight to the finish; both then prepare print jobs through the hooks. Animation maps are
 * keyed by finishAnimationKey, so they survive a swap of check objects, whereas label keys hang on
 * record addresses and must be rebuilt with the rows.
 */
#include "components/kitchen_item/kitchen_item_widget_state.h"

#include "components/account_currency.h"
#include "components/kitchen_item/kitchen_item_hooks.h"
#include "components/kitchen_item/kitchen_item_widget.h"
#include "records/check.h"
#include "services/store/box.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "state/kitchen/kitchen_finish.h"
#include "services/pricing/pricing_engine.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// Null while no store instance exists, so callers test the box before watching or unwatching.
store::Box* dataBoxOfKitchenCard() {
  store::Store* s = store::Store::instance();
  return s ? s->box(QString::fromLatin1(store::boxes::dataBox)) : nullptr;
}

}  // namespace

// One shared set for all cards, built on first use. Any hook may be empty, so the code here tests
// each one before calling it.
KitchenItemHooks& KitchenItemHooks::instance() {
  static KitchenItemHooks hooks;
  return hooks;
}

KitchenItemWidgetState::KitchenItemWidgetState(KitchenItemWidget& card) : _card(card) {}

// The watch callbacks capture this, so they must be gone before the state is.
KitchenItemWidgetState::~KitchenItemWidgetState() { _unwatchLabelKeys(); }

// Rows come before the label watches, which walk them to find the records that need a key.
void KitchenItemWidgetState::prepare() {
  _rebuildCommentsCache();
  _prepareRows();
  _watchLabelKeys();
  _checkTotalLabel();
}

void KitchenItemWidgetState::_checkTotalLabel() {
  const std::shared_ptr<sales::Check>& check = _card.check();
  if (!check) {
    totalText.clear();
    return;
  }
  const AppStateModel& model = _card._model;
  // A closed check shows its stored paid total; an open one, or a closed one without that total,
  // is priced again by the engine.
  const double amount = check->closedDateTime && check->checkPaidTotal
                            ? check->checkPaidTotal->toDouble()
                            : model.checkEditingPricingEngine().getCheckTotal(check);
  totalText = kitchen_card::totalText(amount, check->electronicCertificateCents(), accountCurrencySymbol(model));
}

void KitchenItemWidgetState::_rebuildCommentsCache() {
  productComments = _card.check() ? kitchen_card::productComments(*_card.check()) : std::map<QString, QString>{};
}

void KitchenItemWidgetState::_prepareRows() {
  rows = _card.check() ? kitchen_card::prepareRows(*_card.check()) : std::vector<KitchenPreparedRow>{};
}

// The key joins product, serving and person, so the same product ordered by two persons can carry
// two different comments. No entry gives nullopt, not an empty text.
std::optional<QString> KitchenItemWidgetState::getProductComment(const sales::ProductDateTimesObject& record) const {
  const auto it =
      productComments.find(kitchen_card::productCommentKey(record.realId, record.servingNumber, record.tablePersonNumber));
  if (it == productComments.end()) return std::nullopt;
  return it->second;
}

// ---- Finishing ------------------------------------------------------------------------

void KitchenItemWidgetState::onLineTap(std::shared_ptr<sales::ProductDateTimesObject> record) {
  if (!record) return;
  _card._model.setLastUpdateTime(appClock().now());
  _animateAndMarkProductAsFinished(std::move(record));
}

// No sweep guards this path, so a finished record is turned away here, before the update time
// moves.
void KitchenItemWidgetState::onConstructorTap(std::shared_ptr<sales::ProductDateTimesObject> first) {
  if (!first || kitchen_card::isFinished(*first)) return;
  _card._model.setLastUpdateTime(appClock().now());
  markProductAsFinished(std::move(first));
}

QCoro::Task<void> KitchenItemWidgetState::_animateAndMarkProductAsFinished(
    std::shared_ptr<sales::ProductDateTimesObject> record) {
  const QString key = kitchen_card::finishAnimationKey(*record);
  // Runs before the first wait, so a second tap during the sweep finds the key and leaves without
  // starting another.
  if (kitchen_card::isFinished(*record) || finishSweepColors.count(key)) co_return;
  // The card owns this state, so once the pointer reads null after a wait no member may be
  // touched.
  QPointer<KitchenItemWidget> card(&_card);
  finishSweepColors[key] = kitchen_card::timerColor(*record);
  sweepStartedMs[key] = appClock().monotonicMs();
  _card._animationStarted();

  auto sweeping = delay(sweepMs);
  co_await std::move(sweeping);
  // A card gone mid-sweep records nothing.
  if (!card) co_return;
  // Not awaited: the task runs up to its own first wait, which puts the stamp on the record before
  // the sweep entry is removed, and the press goes on while the finish is still being stored.
  markProductAsFinished(record);
  finishSweepColors.erase(key);
  sweepStartedMs.erase(key);
  pressedKeys.insert(key);
  pressChangedMs[key] = appClock().monotonicMs();
  _card._animationStarted();

  auto pressing = delay(pressMs);
  co_await std::move(pressing);
  if (!card) co_return;
  pressedKeys.erase(key);
  pressChangedMs[key] = appClock().monotonicMs();
  _card._animationStarted();
}

QCoro::Task<void> KitchenItemWidgetState::markProductAsFinished(std::shared_ptr<sales::ProductDateTimesObject> record) {
  QPointer<KitchenItemWidget> card(&_card);
  AppStateModel& model = _card._model;
  std::shared_ptr<sales::Check> check = _card.check();
  if (!check || !record) co_return;
  // The grid may have handed the card a new check object meanwhile: finish its record of that line.
  if (std::find(check->productsDateTimes.begin(), check->productsDateTimes.end(), record) ==
      check->productsDateTimes.end()) {
    const QString key = kitchen_card::finishAnimationKey(*record);
    std::shared_ptr<sales::ProductDateTimesObject> same;
    for (const auto& r : check->productsDateTimes)
      if (r && kitchen_card::finishAnimationKey(*r) == key) same = r;
    if (!same || kitchen_card::isFinished(*same)) co_return;
    record = same;
  }
  // The stamp is made before the first wait, so the card repaints it at once.
  auto finishing = kitchen::markProductAsFinished(model, check, record);
  _card._contentChanged();
  co_await std::move(finishing);
  if (!AppStateModel::Guard(model)) co_return;
  // Label work starts only after the finish has completed. The card may be gone by now; the
  // context is then null, and jobs are still prepared but not shown.
  _printProductLabels(QPointer<QWidget>(card.data()), model, std::move(check), std::move(record));
}

QCoro::Task<void> _printProductLabels(QPointer<QWidget> context, AppStateModel& model,
                                      std::shared_ptr<sales::Check> check,
                                      std::shared_ptr<sales::ProductDateTimesObject> record) {
  const KitchenItemHooks& hooks = KitchenItemHooks::instance();
  if (!hooks.prepareLabel || !check || !record) co_return;
  AppStateModel::Guard alive(model);
  sales::ProductDateTimesList records;
  // A plain line prints for itself; a constructor prints for all its records of the same serving
  // and person. With three records for person 1 and two for person 2, finishing one of person 1's
  // prepares three.
  if (!record->constructorId) {
    records.push_back(record);
  } else {
    for (const auto& r : check->productsDateTimes) {
      if (!r || r->constructorId != record->constructorId) continue;
      if (r->servingNumber != record->servingNumber || r->tablePersonNumber != record->tablePersonNumber) continue;
      records.push_back(r);
    }
  }
  QStringList keys;
  try {
    for (const auto& r : records) {
      auto preparing = hooks.prepareLabel(model, check, r);
      const std::optional<QString> key = co_await std::move(preparing);
      if (!alive) co_return;
      // Records may share a job: keys A, A, B are shown as A, B, in record order.
      if (key && !keys.contains(*key)) keys.push_back(*key);
    }
  } catch (const std::exception& e) {
    // A job that could not be stored prints nothing; the jobs before it still do.
    debugLog(QStringLiteral("Could not prepare product labels: ") + QString::fromUtf8(e.what()));
  }
  if (!context || keys.isEmpty() || !hooks.showLabels) co_return;
  auto showing = hooks.showLabels(context.data(), keys);
  co_await std::move(showing);
}

// ---- Label-retry buttons ------------------------------------------------------------------

bool KitchenItemWidgetState::labelRetryShown(const sales::ProductDateTimesObject& record) const {
  const auto it = labelKeys.find(&record);
  return it != labelKeys.end() && pendingLabelKeys.count(it->second);
}

// Shows the existing job again by its key; nothing is prepared anew.
void KitchenItemWidgetState::_productLabelRetry(const sales::ProductDateTimesObject& record) {
  const KitchenItemHooks& hooks = KitchenItemHooks::instance();
  const auto it = labelKeys.find(&record);
  if (it == labelKeys.end() || !hooks.showLabels) return;
  hooks.showLabels(&_card, QStringList{it->second});
}

// Starts from empty maps, so a missing check or hook leaves no stale keys or watches behind.
void KitchenItemWidgetState::_watchLabelKeys() {
  _unwatchLabelKeys();
  labelKeys.clear();
  pendingLabelKeys.clear();
  const KitchenItemHooks& hooks = KitchenItemHooks::instance();
  const std::shared_ptr<sales::Check>& check = _card.check();
  if (!hooks.labelKey || !check) return;
  // A set, so records sharing a key get one watch between them.
  std::set<QString> keys;
  auto add = [&](const std::shared_ptr<sales::ProductDateTimesObject>& r) {
    if (!r) return;
    const std::optional<QString> key = hooks.labelKey(_card._model, *check, *r);
    if (!key) return;
    labelKeys[r.get()] = *key;
    keys.insert(*key);
  };
  for (const KitchenPreparedRow& row : rows) {
    if (row.kind == KitchenRowType::product) add(row.record);
    for (const auto& r : row.constructorRecords) add(r);
  }
  store::Box* box = dataBoxOfKitchenCard();
  for (const QString& key : keys) {
    if (hooks.labelPending && hooks.labelPending(key)) pendingLabelKeys.insert(key);
    if (box) _labelWatches.push_back(box->watch(store::Key(key), [this, key] { _labelKeyChanged(key); }));
  }
}

void KitchenItemWidgetState::_unwatchLabelKeys() {
  if (_labelWatches.empty()) return;
  if (store::Box* box = dataBoxOfKitchenCard())
    for (quint64 id : _labelWatches) box->unwatch(id);
  _labelWatches.clear();
}

// A write to the box need not change whether the job is pending. The card is laid out again only
// when that answer flips, so a pending job stored again as pending costs nothing.
void KitchenItemWidgetState::_labelKeyChanged(const QString& key) {
  const KitchenItemHooks& hooks = KitchenItemHooks::instance();
  const bool pending = hooks.labelPending && hooks.labelPending(key);
  if (pending == bool(pendingLabelKeys.count(key))) return;
  if (pending) {
    pendingLabelKeys.insert(key);
  } else {
    pendingLabelKeys.erase(key);
  }
  _card._contentChanged();
}

}  // namespace zelmora::ui
