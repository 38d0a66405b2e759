// Fills the kitchen card's hooks with the screens it opens: the product page,
// the check comment sheet and the label printing.

#include "components/kitchen_item/kitchen_item_hooks.h"

#include "components/navigator.h"
#include "screens/check_editor/check_comment.h"
#include "screens/labels/finished_line_labels.h"
#include "screens/labels/product_labels_sheet.h"
#include "screens/labels/state_label_jobs.h"
#include "screens/order_menu/product_page.h"
#include "services/labels/product_labels.h"
#include "state/app_state_model.h"
#include "utils/async_lock.h"

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

QCoro::Task<std::optional<QString>> prepareLabelOfKitchenItem(AppStateModel& model, KitchenItemHooks::CheckPtr check,
                                                              KitchenItemHooks::RecordPtr record) {
  const AppStateModel::Guard alive(model);
  // Jobs are prepared one at a time across the app.
  auto locking = labels::ProductLabels::_jobs().lock();
  AsyncLock::Guard guard = co_await std::move(locking);
  if (!alive) co_return std::nullopt;
  const StateLabelJobs jobsState(model);
  auto preparing = labels::ProductLabels::prepare(jobsState, std::move(check), std::move(record));
  std::optional<QString> key = co_await std::move(preparing);
  co_return key;
}

const bool kitchenItemHooksFilled = [] {
  KitchenItemHooks& hooks = KitchenItemHooks::instance();
  hooks.openProductPage = [](QWidget* context, AppStateModel& model, std::shared_ptr<sales::Product> product) {
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    ProductPage::open(navigator ? navigator : Navigator::root(), model, std::move(product));
  };
  hooks.openCheckComment = [](QWidget* context, AppStateModel& model, std::shared_ptr<sales::Check> check) {
    showCheckCommentSheet(context, model, std::move(check));
  };
  hooks.labelKey = [](const AppStateModel& model, const sales::Check& check,
                      const sales::ProductDateTimesObject& record) -> std::optional<QString> {
    return labelJobKey(model, check, record);
  };
  hooks.labelPending = [](const QString& key) { return labels::ProductLabels::pending(key); };
  hooks.prepareLabel = prepareLabelOfKitchenItem;
  hooks.showLabels = [](QWidget* context, QStringList keys) { return ProductLabelsSheet::show(context, std::move(keys)); };
  return true;
}();

}  // namespace

// The grid's page calls this, so the linker keeps this file.
void registerKitchenItemHooks() { (void)kitchenItemHooksFilled; }

}  // namespace zelmora::ui
