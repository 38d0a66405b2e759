#pragma once
// The reject and accept buttons of an initiated transfer or realization: no
// confirmation; while either call of the card runs both are disabled and the
// running one shows the progress mark in place of its icon and text.

#include <QPushButton>

#include <functional>
#include <vector>

namespace zelmora::ui {

class StockDecisionButton final : public QPushButton {
  Q_OBJECT

 public:
  StockDecisionButton(bool accept, bool busy, bool enabled, bool phonePortrait, bool dark, std::function<void()> onPress,
                      QWidget* parent = nullptr);
  bool isAccept() const { return _accept; }
  bool isBusy() const { return _busy; }
  // As wide as its icon and text (QPushButton alone counts only its own text).
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  bool _accept;
  bool _busy;
};

// Reject, then accept; none unless the status is "initiated".
std::vector<QWidget*> makeStockDecisionButtons(bool initiated, bool accepting, bool rejecting, bool phonePortrait,
                                               bool dark, std::function<void()> onAccept, std::function<void()> onReject,
                                               QWidget* parent);

}  // namespace zelmora::ui
