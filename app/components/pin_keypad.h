#pragma once
// The staff PIN pad: four digit boxes over a keypad (digits, backspace) and a
// spinner row that takes the keys' place while a PIN is checked. It only
// collects digits; whoever shows it checks the PIN when the fourth arrives.

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace zelmora::ui {

class LoadingWidget;
class RoundNumberBoxWidget;

class PinKeypad final : public QWidget {
  Q_OBJECT

 public:
  explicit PinKeypad(QWidget* parent = nullptr);

  // Runs with the PIN once its fourth digit is typed.
  void setOnComplete(std::function<void(const QString&)> onComplete) { _onComplete = std::move(onComplete); }
  // Runs after every change of the digits; `erased` for a backspace.
  void setOnChanged(std::function<void(bool erased)> onChanged) { _onChanged = std::move(onChanged); }

  QString typedPin() const;
  void clear();
  void tapDigit(int digit);
  void tapBackspace();
  // While loading the keys give way to the spinner and ignore taps.
  void setLoading(bool loading);
  bool isLoading() const { return _loading; }
  // The colour of the boxes (red on error, green on a match); invalid: the plain look.
  void setBoxColour(QColor colour);
  // Puts `widget` between the boxes and the keys (a message line).
  void insertBelowBoxes(QWidget* widget);
  // The side of a key, from the window's height.
  void fitKeys(int windowHeight);

  RoundNumberBoxWidget* digitKey(int digit) const { return _keys[size_t(digit)]; }
  QPushButton* backspaceKey() const { return _backspace; }
  QLabel* digitBox(int slot) const { return _digitLabels[size_t(slot)]; }
  LoadingWidget* spinner() const { return _spinner; }
  QWidget* boxes() const { return _boxes; }

 private:
  void repaintBoxes();

  std::array<std::optional<int>, 4> _slots{};
  bool _loading = false;
  QColor _colour;
  std::function<void(const QString&)> _onComplete;
  std::function<void(bool)> _onChanged;

  QWidget* _boxes = nullptr;
  std::array<QLabel*, 4> _digitLabels{};
  std::array<QWidget*, 4> _digitLines{};
  // The colours the boxes' style sheets hold: a sheet is set (and the boxes polished again) only when one changes.
  QColor _shownDigitColour;
  QColor _shownLineColour;
  std::array<RoundNumberBoxWidget*, 10> _keys{};
  std::array<QWidget*, 4> _keyRows{};
  QWidget* _spinnerRow = nullptr;
  LoadingWidget* _spinner = nullptr;
  QPushButton* _backspace = nullptr;
  int _keySide = 0;
};

}  // namespace zelmora::ui
