#pragma once
// The close block of an open shift's card: the counted cash, the card total
// of the settlement (only without integrated bank terminals), and the cancel
// and close buttons. Closing runs the card's ShiftClosingRun; the block plugs
// itself into the card's place for it.

#include <QPointer>
#include <QWidget>

#include <optional>

#include "keyboard/keyboard_fwd.h"
#include "records/number.h"

class QPushButton;

namespace zelmora::shift_closing {
class ShiftClosingRun;
}

namespace zelmora::ui {

class CurrentShiftItem;
class LoadingWidget;

class ShiftCloseBlock final : public QWidget {
 public:
  explicit ShiftCloseBlock(CurrentShiftItem& card, QWidget* parent = nullptr);
  ~ShiftCloseBlock() override;

  const std::optional<sales::Number>& enteredClosedCash() const { return _enteredClosedCash; }
  const std::optional<sales::Number>& enteredClosedCard() const { return _enteredClosedCard; }
  bool isClosingValid() const { return _isClosingValid; }
  shift_closing::ShiftClosingRun* run() const { return _run; }

  void setCashText(const QString& text);
  void setCardText(const QString& text);
  void cancel();
  void close();
  void refresh();

 private:
  void checkClosingValidity();
  void removeFocus();

  QPointer<CurrentShiftItem> _card;
  std::optional<sales::Number> _enteredClosedCash;
  std::optional<sales::Number> _enteredClosedCard;
  bool _isClosingValid = false;
  bool _integrated = false;
  keyboard::KeyboardTextController* _cashText = nullptr;
  keyboard::KeyboardTextController* _cardText = nullptr;
  keyboard::VirtualKeyboardTextField* _cashField = nullptr;
  keyboard::VirtualKeyboardTextField* _cardField = nullptr;
  QPushButton* _cancelButton = nullptr;
  QPushButton* _closeButton = nullptr;
  LoadingWidget* _spinner = nullptr;
  QPointer<shift_closing::ShiftClosingRun> _run;
};

}  // namespace zelmora::ui
