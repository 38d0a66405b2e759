#pragma once
// The state of one kitchen check card: the appearance read at the last paint,
// the comment map, the prepared rows, the running finish sweeps and presses,
// and the label-retry keys the card watches. It survives the grid's
// reconfigurations of its card.

#include "components/kitchen_item/kitchen_card_rows.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace zelmora::ui {

class KitchenItemWidget;

class KitchenItemWidgetState final {
 public:
  static constexpr qint64 sweepMs = 240;
  static constexpr qint64 pressMs = 85;
  static constexpr double pressedScale = 0.985;
  static constexpr int sweepAlphaDark = 85;
  static constexpr int sweepAlphaLight = 58;

  explicit KitchenItemWidgetState(KitchenItemWidget& card);
  ~KitchenItemWidgetState();

  bool dark = false;
  std::map<QString, QString> productComments;
  std::map<QString, QColor> finishSweepColors;
  std::set<QString> pressedKeys;
  std::vector<KitchenPreparedRow> rows;
  // The header's total with its currency symbol, worked out with the rows.
  QString totalText;

  // When a sweep or press of a key began, on the clock's monotonic ms.
  std::map<QString, qint64> sweepStartedMs;
  std::map<QString, qint64> pressChangedMs;

  // Creation and every new configuration: the comment map, then the rows.
  void prepare();
  void _rebuildCommentsCache();
  void _prepareRows();
  void _checkTotalLabel();
  std::optional<QString> getProductComment(const sales::ProductDateTimesObject& record) const;

  // Taps (terminal mode only; the card checks before calling).
  void onLineTap(std::shared_ptr<sales::ProductDateTimesObject> record);
  void onConstructorTap(std::shared_ptr<sales::ProductDateTimesObject> first);
  QCoro::Task<void> _animateAndMarkProductAsFinished(std::shared_ptr<sales::ProductDateTimesObject> record);
  QCoro::Task<void> markProductAsFinished(std::shared_ptr<sales::ProductDateTimesObject> record);

  // Label-retry keys: record → key, and the keys whose job still owes copies.
  std::map<const sales::ProductDateTimesObject*, QString> labelKeys;
  std::set<QString> pendingLabelKeys;
  bool labelRetryShown(const sales::ProductDateTimesObject& record) const;
  void _productLabelRetry(const sales::ProductDateTimesObject& record);

 private:
  void _watchLabelKeys();
  void _unwatchLabelKeys();
  void _labelKeyChanged(const QString& key);

  KitchenItemWidget& _card;
  std::vector<quint64> _labelWatches;
};

// Prepares the labels of a finished line (the whole constructor for a
// component) and opens the label sheet while `context` is still there.
QCoro::Task<void> _printProductLabels(QPointer<QWidget> context, AppStateModel& model,
                                      std::shared_ptr<sales::Check> check,
                                      std::shared_ptr<sales::ProductDateTimesObject> record);

}  // namespace zelmora::ui
