#pragma once
// The kitchen check card: one check on the kitchen screen, its lines grouped
// by serving with their cooking timers. The grid creates one card per check,
// keyed by checkTechnicalName, and hands it a changed check with setCheck();
// the card keeps its running finish feedback across that. Rows and the
// comment map are prepared on creation and on setCheck() only; painting
// reads what was prepared.

#include <QString>
#include <QWidget>

#include <memory>

namespace zelmora {
class AppStateModel;
}
namespace zelmora::sales {
class Check;
}

namespace zelmora::ui {

class KitchenItemWidgetState;

class KitchenItemWidget final : public QWidget {
  Q_OBJECT

 public:
  KitchenItemWidget(AppStateModel& model, std::shared_ptr<sales::Check> check, QWidget* parent = nullptr);
  ~KitchenItemWidget() override;

  // The grid's identity of the card: the check's checkTechnicalName.
  const QString& key() const { return _key; }
  const std::shared_ptr<sales::Check>& check() const { return _check; }
  // A new configuration for the same card (the grid's rebuild after a notice):
  // comments and rows are prepared again, sweeps and presses go on.
  void setCheck(std::shared_ptr<sales::Check> check);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

  KitchenItemWidgetState& state() { return *_state; }
  const KitchenItemWidgetState& state() const { return *_state; }

 private:
  friend class KitchenItemWidgetState;

  AppStateModel& _model;
  std::shared_ptr<sales::Check> _check;
  QString _key;
  std::unique_ptr<KitchenItemWidgetState> _state;
};

}  // namespace zelmora::ui
