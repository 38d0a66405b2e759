#pragma once
// What the kitchen check card opens lives with the screens: the product page,
// the check comment sheet and the label printing. The kitchen screen fills
// these once (app/screens/kitchen/kitchen_item_hooks.cpp); an empty hook
// leaves its part out of the card.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zelmora::ui {

struct KitchenItemHooks {
  using CheckPtr = std::shared_ptr<sales::Check>;
  using RecordPtr = std::shared_ptr<sales::ProductDateTimesObject>;

  // ProductPage in a full-height sheet.
  std::function<void(QWidget* context, AppStateModel& model, std::shared_ptr<sales::Product> product)> openProductPage;
  // CheckCommentSheet at its natural height.
  std::function<void(QWidget* context, AppStateModel& model, CheckPtr check)> openCheckComment;
  // The label job key of a line ("productLabels:…"); none when labels are not built in.
  std::function<std::optional<QString>(const AppStateModel& model, const sales::Check& check,
                                       const sales::ProductDateTimesObject& record)>
      labelKey;
  // Whether the stored job of `key` still owes copies.
  std::function<bool(const QString& key)> labelPending;
  // Prepares the line's job (one at a time across the app); answers its key
  // when there is something to print.
  std::function<QCoro::Task<std::optional<QString>>(AppStateModel& model, CheckPtr check, RecordPtr record)>
      prepareLabel;
  // Prints the jobs in the label sheet; completes when it has closed.
  std::function<QCoro::Task<void>(QWidget* context, QStringList keys)> showLabels;

  static KitchenItemHooks& instance();
};

}  // namespace zelmora::ui
