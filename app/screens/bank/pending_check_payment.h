#pragma once
// The waiting view shown in place of a check (journal item, check editor,
// payment screen) while a card payment of that check is still being settled.

#include <QWidget>

class QLabel;

namespace zelmora::ui {
class LoadingWidget;
}

namespace zelmora::bank {

class PendingCheckPayment final : public QWidget {
  Q_OBJECT

 public:
  explicit PendingCheckPayment(QWidget* parent = nullptr);
  ui::LoadingWidget* spinner() const { return _spinner; }
  QLabel* text() const { return _text; }

 private:
  ui::LoadingWidget* _spinner;
  QLabel* _text;
};

}  // namespace zelmora::bank
