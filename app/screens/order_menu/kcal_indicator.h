#pragma once
// One nutrition ring of the product page: the amount against a daily value,
// the amount (whole) in the middle and a short label below.

#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace zelmora::ui {

class KcalIndicator final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRingSide = 58;

  KcalIndicator(double amount, double dailyValue, QString label, QWidget* parent = nullptr);

  // New inputs: a changed amount moves the ring to it.
  void setInputs(double amount, double dailyValue, QString label);
  double amount() const { return _amount; }
  double dailyValue() const { return _dailyValue; }
  const QString& label() const { return _label; }
  // What the ring shows now (follows the amount).
  double shownValue() const { return _value; }
  // "213" for 212.6.
  static QString centreText(double amount);
  // The filled part of the circle, 0..1 (the daily value is the full circle).
  static double fillFraction(double value, double dailyValue);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _amount;
  double _dailyValue;
  QString _label;
  double _value;
  QVariantAnimation* _animation = nullptr;
};

}  // namespace zelmora::ui
