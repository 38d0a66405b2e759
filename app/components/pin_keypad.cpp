/*
 * Collects up to four digits in a row of slots and reports them through two callbacks. Taps change
 * the slots, then the boxes are repainted from them, then the callbacks run. The loading flag
 * blocks both kinds of tap and swaps the key rows for the spinner. Slots fill from the left and
 * empty from the right, so a filled last slot means a full PIN.
 */
#include "components/pin_keypad.h"

#include "components/icons.h"
#include "components/loading_widget.h"
#include "components/round_number_box_widget.h"
#include "components/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::ui {

PinKeypad::PinKeypad(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pinPad"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  _boxes = new QWidget;
  auto* boxRow = new QHBoxLayout(_boxes);
  boxRow->setContentsMargins(0, 0, 0, 0);
  boxRow->setSpacing(16);
  for (size_t i = 0; i < 4; ++i) {
    auto* box = new QWidget;
    box->setFixedWidth(60);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(4);
    _digitLabels[i] = new QLabel;
    _digitLabels[i]->setObjectName(QStringLiteral("pinDigit%1").arg(i + 1));
    _digitLabels[i]->setAlignment(Qt::AlignHCenter);
    _digitLabels[i]->setFont(theme::font(34, QFont::ExtraBold));
    _digitLabels[i]->setMinimumHeight(46);
    boxColumn->addWidget(_digitLabels[i]);
    _digitLines[i] = new QWidget;
    _digitLines[i]->setFixedHeight(3);
    _digitLines[i]->setAutoFillBackground(true);
    boxColumn->addWidget(_digitLines[i]);
    boxRow->addWidget(box);
  }
  column->addWidget(_boxes, 0, Qt::AlignHCenter);

  auto* pad = new QWidget;
  pad->setObjectName(QStringLiteral("pinKeypad"));
  auto* rows = new QVBoxLayout(pad);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(10);
  const int side = 60;
  // Each key is stored under its own digit, so digitKey(7) finds 7 wherever its row stands.
  auto makeRow = [&](std::initializer_list<int> digits) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    for (int d : digits) {
      _keys[size_t(d)] = new RoundNumberBoxWidget(d, [this, d] { tapDigit(d); }, side, side);
      layout->addWidget(_keys[size_t(d)]);
    }
    return row;
  };
  _keyRows[0] = makeRow({1, 2, 3});
  _keyRows[1] = makeRow({4, 5, 6});
  _keyRows[2] = makeRow({7, 8, 9});
  _keyRows[3] = new QWidget;
  {
    auto* layout = new QHBoxLayout(_keyRows[3]);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    // Empty space where the other rows have their first key, so 0 starts further to the right.
    layout->addSpacing(94);
    _keys[0] = new RoundNumberBoxWidget(0, [this] { tapDigit(0); }, side, side);
    layout->addWidget(_keys[0]);
    _backspace = new QPushButton;
    _backspace->setObjectName(QStringLiteral("pinBackspace"));
    _backspace->setFlat(true);
    _backspace->setCursor(Qt::PointingHandCursor);
    _backspace->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    connect(_backspace, &QPushButton::clicked, this, [this] { tapBackspace(); });
    layout->addWidget(_backspace);
    layout->addStretch(1);
  }
  _spinnerRow = new QWidget;
  {
    auto* layout = new QHBoxLayout(_spinnerRow);
    layout->setContentsMargins(0, 0, 0, 0);
    _spinner = new LoadingWidget(36);
    layout->addWidget(_spinner, 0, Qt::AlignCenter);
  }
  // A hidden row takes no room in the layout, so the spinner row can stand among the key rows and
  // be shown in their place.
  rows->addWidget(_keyRows[0]);
  rows->addWidget(_keyRows[1]);
  rows->addWidget(_keyRows[2]);
  rows->addWidget(_spinnerRow);
  rows->addWidget(_keyRows[3]);
  column->addWidget(pad, 0, Qt::AlignHCenter);
  // 540 / 9 gives the same 60 px the keys were made with, but _keySide is still 0, so the call
  // goes through and gives the backspace key its size and icon.
  fitKeys(540);
  setLoading(false);
  repaintBoxes();
}

// Index 1 is the place right after the boxes, so a second inserted widget would land above the
// first. The cast relies on the constructor's QVBoxLayout.
void PinKeypad::insertBelowBoxes(QWidget* widget) {
  static_cast<QVBoxLayout*>(layout())->insertWidget(1, widget);
}

void PinKeypad::fitKeys(int windowHeight) {
  // A ninth of the window's height, at least 40: 900 gives 100, while 300 gives 33 and is raised
  // to 40.
  const int side = std::max(40, windowHeight / 9);
  if (side == _keySide) return;
  _keySide = side;
  for (auto* key : _keys)
    if (key) key->setFixedSize(side, side);
  _backspace->setFixedSize(side, side);
  _backspace->setIcon(makeIcon(Icon::Backspace, 33, theme::isDarkMode() ? theme::white : theme::black));
  _backspace->setIconSize(QSize(33, 33));
}

// Empty slots are skipped, so a half-typed PIN comes back shorter than four characters.
QString PinKeypad::typedPin() const {
  QString pin;
  for (const auto& slot : _slots)
    if (slot) pin += QString::number(*slot);
  return pin;
}

// Empties the slots without running _onChanged and leaves the box colour as it was.
void PinKeypad::clear() {
  _slots = {};
  repaintBoxes();
}

void PinKeypad::tapDigit(int digit) {
  if (_loading) return;  // the keys are hidden while a check runs
  for (auto& slot : _slots) {
    if (!slot) {
      slot = digit;
      break;
    }
  }
  repaintBoxes();
  if (_onChanged) _onChanged(false);
  // Tested after _onChanged has run: if that callback clears the pad, the last slot is empty again
  // and no PIN is reported.
  if (_slots[3] && _onComplete) _onComplete(typedPin());
}

void PinKeypad::tapBackspace() {
  if (_loading) return;
  // Walks from the right to drop the last digit typed: 1, 2, 3 becomes 1, 2. An empty pad stays
  // empty.
  for (auto it = _slots.rbegin(); it != _slots.rend(); ++it) {
    if (*it) {
      it->reset();
      break;
    }
  }
  repaintBoxes();
  if (_onChanged) _onChanged(true);
}

// The slots are left alone, so typedPin still answers the PIN while it is being checked.
void PinKeypad::setLoading(bool loading) {
  _loading = loading;
  for (QWidget* row : _keyRows) row->setVisible(!loading);
  _spinnerRow->setVisible(loading);
}

void PinKeypad::setBoxColour(QColor colour) {
  _colour = colour;
  repaintBoxes();
}

void PinKeypad::repaintBoxes() {
  const bool dark = theme::isDarkMode();
  const QColor digitColour = _colour.isValid() ? _colour : (dark ? theme::white : theme::black);
  const QColor lineColour = _colour.isValid() ? _colour : theme::lineLight;
  // The remembered colours start out invalid and so differ from any real one, which makes the
  // constructor's call set every style sheet.
  const bool digitChanged = digitColour != _shownDigitColour;
  const bool lineChanged = lineColour != _shownLineColour;
  _shownDigitColour = digitColour;
  _shownLineColour = lineColour;
  for (size_t i = 0; i < 4; ++i) {
    _digitLabels[i]->setText(_slots[i] ? QString::number(*_slots[i]) : QString());
    if (digitChanged) _digitLabels[i]->setStyleSheet(QStringLiteral("color: %1;").arg(digitColour.name()));
    if (lineChanged) _digitLines[i]->setStyleSheet(QStringLiteral("background: %1;").arg(lineColour.name()));
  }
}

}  // namespace zelmora::ui
