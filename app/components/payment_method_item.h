#pragma once
// One tender row of the payment screen: icon, name, the amount field and,
// on the cash row, the change badge. The selected row glows in its accent
// colour; a disabled row is faded and ignores taps.

#include "components/tap_key_widget.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zelmora::sales {
class PaymentMethod;
}

namespace zelmora::ui {

// Two decimals of an amount, through whole cents.
QString moneyTwoDecimals(double amount);
// The accent colour of a tender's colour name (light grey when it has none).
QColor tenderAccentColor(const QString& colorName);

class PaymentMethodItem final : public TapKeyWidget {
  Q_OBJECT

 public:
  static constexpr int rowHeight = 104;

  PaymentMethodItem(std::shared_ptr<sales::PaymentMethod> tender, const QString& selectedTechnicalName,
                    std::function<void(std::shared_ptr<sales::PaymentMethod>)> onTap, double appliedTotal,
                    double payableTotal, bool disabled, int width, QWidget* parent = nullptr);

  // The texts the row shows (set by the screen: the localized name and the
  // change badge's catalog text).
  void setTexts(const QString& name, const QString& changeText);

  const std::shared_ptr<sales::PaymentMethod>& tender() const { return _tender; }
  bool selected() const { return _selected; }
  bool disabled() const { return _disabled; }
  QString amountText() const;
  const QString& nameText() const { return _name; }
  // The change of the cash row, 0 elsewhere.
  double _countChange() const;
  QString changeText() const { return _countChange() > 0 ? _changeText : QString(); }
  void tap() override;
  // Repaints when the tender's amount (read as painted) is not the one last painted.
  void refreshAmount();

  QSize sizeHint() const override { return {_w, rowHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QString> _paintedAmount;
  std::shared_ptr<sales::PaymentMethod> _tender;
  bool _selected;
  std::function<void(std::shared_ptr<sales::PaymentMethod>)> _onTap;
  double _appliedTotal;
  double _payableTotal;
  bool _disabled;
  int _w;
  QString _name;
  QString _changeText;
};

// The bonus row: heart, "Бонусами" and the bonus amount; pink glow while selected.
class PaymentMethodItemBonuses final : public TapKeyWidget {
  Q_OBJECT

 public:
  PaymentMethodItemBonuses(double bonusesAmount, const QString& selectedTechnicalName,
                           std::function<void(QString)> onTap, bool disabled, int width, const QString& label,
                           QWidget* parent = nullptr);
  bool selected() const { return _selected; }
  bool disabled() const { return _disabled; }
  QString amountText() const;
  void tap() override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _amount;
  bool _selected;
  std::function<void(QString)> _onTap;
  bool _disabled;
  int _w;
  QString _label;
};

}  // namespace zelmora::ui
