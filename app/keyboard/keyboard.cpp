/*
 * Keeps a panel of key widgets in step with a keyboard model. A key press goes to the model, and
 * when the model asks for a repaint, refresh() either hands the existing buttons new faces or, if
 * the rows themselves changed, rebuilds them. Building ends in relayout(), which reads the host's
 * size and mode afresh, sizes the panel and places the chip and keys. An old button may still be
 * handling its press at that moment, so it is silenced and deleted later.
 */
#include "keyboard/keyboard.h"

#include "keyboard/keyboard_context.h"
#include "keyboard/keyboard_style.h"
#include "keyboard/text_controller.h"
#include "l10n/localization.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace zelmora::keyboard {

using A = VirtualKeyboardKeyAction;

namespace {
QString pasteLabel(const QObject* context) { return l10n::l10n(context).keyboardPaste(); }
}  // namespace

PasteChip::PasteChip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("keyboardPasteChip"));
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(pasteLabel(this));
}

void PasteChip::setDark(bool dark) {
  _dark = dark;
  update();
}

void PasteChip::setTextColor(const QColor& c) {
  _textColor = c;
  update();
}

QFont PasteChip::labelFont() const {
  QFont f = font();
  f.setPixelSize(14);
  f.setWeight(QFont::Light);
  return f;
}

// Leaves 15 on each side of the text and 5 above and below it: a label of 40 by 17 gives a pill of
// 70 by 27. Both panelHeight() and relayout() use this size, so the chip fits the space kept for
// it.
QSize PasteChip::pillSize() const {
  QFontMetrics m(labelFont());
  return {m.horizontalAdvance(pasteLabel(this)) + 30, m.height() + 10};
}

void PasteChip::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() == Qt::LeftButton && _onPress) {
    // Called through a copy, so the callback may replace _onPress while it runs.
    auto fn = _onPress;
    fn();
  }
}

void PasteChip::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

void PasteChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(_dark ? style::pasteChipDark : style::pasteChipLight));
  p.drawRoundedRect(QRectF(rect()), 20, 20);
  p.setFont(labelFont());
  p.setPen(_textColor);
  p.drawText(rect(), Qt::AlignCenter, pasteLabel(this));
}

VirtualKeyboard::VirtualKeyboard(VirtualKeyboardConfig config, QWidget* host, QWidget* parent)
    : QWidget(parent), _config(std::move(config)), _host(host) {
  setObjectName(QStringLiteral("virtualKeyboard"));
  setAttribute(Qt::WA_AcceptTouchEvents);
  setFocusPolicy(Qt::NoFocus);
  _model = std::make_unique<VirtualKeyboardModel>(_config.controller, _config.numberInputRegex, _config.onKey,
                                                  _config.onPaste, _config.clipboardText);
  _model->setOnRepaint([this] { refresh(); });
  // Decided once, here: a panel built without clipboard text has no chip for its whole life.
  if (_config.clipboardText) {
    _chip = new PasteChip(this);
    _chip->setOnPress([this] { _model->pastePressed(); });
  }
  auto& context = KeyboardContext::instance();
  // The layouts must match the cloud language before the first keys are built below.
  _model->updateLayouts(context.cloudLanguage());
  connect(&context, &KeyboardContext::cloudLanguageChanged, this,
          [this] { _model->updateLayouts(KeyboardContext::instance().cloudLanguage()); });
  rebuildKeys();
}

VirtualKeyboard::~VirtualKeyboard() {
  // A report still pending is dropped with the panel.
  _model->cancelPendingReport();
  // The callback holds a pointer to this panel, so it is removed before the members are torn down.
  _model->setOnRepaint({});
}

PanelInputs VirtualKeyboard::panelInputs() const {
  PanelInputs in;
  // _host turns null when the host is deleted; then the parent stands in, and without a parent the
  // panel's own size is used.
  QWidget* host = _host ? _host.data() : parentWidget();
  const auto& context = KeyboardContext::instance();
  in.deviceMode = context.deviceMode(host);
  in.screenWidth = host ? host->width() : width();
  in.screenHeight = host ? host->height() : height();
  const QMarginsF insets = context.systemInsets(host);
  in.topInset = insets.top();
  in.bottomInset = insets.bottom();
  in.heightInPercent = _config.heightInPercent;
  in.pasteChip = _config.clipboardText.has_value();
  // Counts the rows last built, so _rows has to be up to date before anything asks for a height.
  in.rows = int(_rows.size());
  return in;
}

int VirtualKeyboard::panelHeight() const {
  const PanelInputs in = panelInputs();
  // Rounded up, so a fractional height does not cut off the bottom of the last row.
  return int(std::ceil(keyboard::panelHeight(in, _chip ? _chip->pillSize().height() : 0)));
}

QString VirtualKeyboard::labelFor(const VirtualKeyboardKey& key) const {
  if (key.keyType == VirtualKeyboardKeyType::string) {
    return (_model->shiftState().upper() ? key.capsText : key.text).value_or(QString());
  }
  // The same key reads differently by page: on the letters page switchNumeric shows "123", on the
  // numeric page it shows "ABC" and switchSymbols shows "#+=". Keys drawn as icons fall through to
  // an empty label.
  const auto page = _model->keyboardType();
  if (key.isAction(A::switchNumeric)) {
    return page == VirtualKeyboardType::alphanumeric ? QStringLiteral("123") : QStringLiteral("ABC");
  }
  if (key.isAction(A::switchSymbols)) {
    return page == VirtualKeyboardType::numeric ? QStringLiteral("#+=") : QStringLiteral("123");
  }
  return QString();
}

KeyFace VirtualKeyboard::faceFor(const VirtualKeyboardKey& key, const QString& mode) const {
  KeyFace face;
  face.label = labelFor(key);
  face.dark = _dark;
  face.textColor = _config.textColor;
  face.phone = isPhoneMode(mode);
  face.phoneLandscape = isPhoneLandscapeMode(mode);
  face.letterSize = _config.fontSize;
  face.shiftOn = _model->shiftState().shift;
  face.capsLock = _model->shiftState().alwaysCaps;
  face.dimmed = key.isAction(A::switchLanguage) && !_model->languageSwitchEnabled();
  face.margins = keyFaceMargins(key, mode);
  return face;
}

void VirtualKeyboard::refresh() {
  const KeyboardRows rows = _model->rows();
  // Different keys need new widgets. When only shift or caps lock changed, the rows compare equal
  // and the buttons stay, so a held key keeps its press and its repeat.
  if (rows != _rows) {
    rebuildKeys();
    return;
  }
  const QString mode = panelInputs().deviceMode;
  for (auto& row : _buttons) {
    for (auto* b : row) b->setFace(faceFor(b->key(), mode));
  }
}

void VirtualKeyboard::rebuildKeys() {
  // The key being pressed may be among the old ones: let it finish its press.
  for (auto& row : _buttons) {
    for (auto* b : row) {
      // deleteLater() acts only once control is back in the event loop, so the old key is hidden
      // now, which also releases it and stops its timers. Clearing the repeat callback keeps a
      // press() still running on it from starting new ones.
      b->hide();
      b->setOnTap({});
      b->setOnRepeat({});
      b->deleteLater();
    }
  }
  _buttons.clear();
  // Set before relayout(), which takes the row count and the key widths from _rows.
  _rows = _model->rows();
  for (const auto& row : _rows) {
    QList<KeyboardKeyButton*> buttons;
    for (const auto& key : row) {
      auto* b = new KeyboardKeyButton(key, this);
      if (key.isAction(A::switchLanguage) && !_model->languageSwitchEnabled()) {
        // Dead with one layout; assistive technologies see it disabled.
        b->setEnabled(false);
      } else {
        b->setOnTap([this, key] { _model->pressKey(key); });
      }
      // The first press goes through pressKey() and the repeats through onKeyPress(). The key is
      // captured by value because the callback outlives this loop.
      if (key.isAction(A::backspace)) b->setOnRepeat([this, key] { _model->onKeyPress(key); });
      buttons.append(b);
    }
    _buttons.append(buttons);
  }
  relayout();
  // Children added to a visible parent stay hidden until shown; showing them after the layout
  // avoids a flash at the wrong place.
  for (auto& row : _buttons) {
    for (auto* b : row) b->show();
  }
}

// The panel has no resize handler that calls this, so it has to be called when the host changes
// size. The inputs are read once at the top and shared by the chip, the rows and the faces.
void VirtualKeyboard::relayout() {
  _dark = systemDarkMode();
  const PanelInputs in = panelInputs();
  const QString& mode = in.deviceMode;
  const int total = panelHeight();
  if (width() != int(in.screenWidth) || height() != total) resize(int(in.screenWidth), total);

  double y = panelTopInset(in);
  if (_chip) {
    _chip->setDark(_dark);
    _chip->setTextColor(_config.textColor);
    const QSize pill = _chip->pillSize();
    y += pasteChipPillMargin;
    _chip->setGeometry(int((in.screenWidth - pill.width()) / 2), int(y), pill.width(), pill.height());
    y += pill.height() + pasteChipPillMargin;
  }
  // From here y is the top of the first row. The inset, chip margins and gap added up so far have
  // to agree with what keyboard::panelHeight() counts, or the rows would not fit the panel.
  y += keyAreaGap;
  _keyboardHeight = keyboard::keyboardHeight(in);
  const double rowHeight = _rows.isEmpty() ? 0 : _keyboardHeight / double(_rows.size());
  const double side = sideSpace(mode);
  const double rowWidth = std::max(0.0, in.screenWidth - 2 * side);
  for (int r = 0; r < _rows.size(); ++r) {
    const auto widths = rowKeyWidths(_rows, r, _model->keyboardType(), rowWidth, mode);
    double used = 0;
    for (double w : widths) used += w;
    // Centres a row narrower than the room: with side 4, rowWidth 360 and keys adding up to 320,
    // it starts at 4 + 20 = 24.
    double x = side + (rowWidth - used) / 2;
    const double top = y + r * rowHeight;
    for (int k = 0; k < _buttons[r].size() && k < widths.size(); ++k) {
      auto* b = _buttons[r][k];
      // Edges are rounded, not widths, so neighbours share an edge and no gap or overlap builds
      // up. Three keys of 33.4 starting at 0 get the edges 0, 33, 67 and 100.
      const int left = int(std::round(x));
      const int right = int(std::round(x + widths[k]));
      b->setGeometry(left, int(std::round(top)), right - left, int(std::round(top + rowHeight)) - int(std::round(top)));
      b->setFace(faceFor(b->key(), mode));
      x += widths[k];
    }
  }
  update();
  if (total != _lastPanelHeight) {
    // Stored before the signal, so a slot that calls relayout() again does not set off another one
    // at the same height. The first signal comes from the constructor, before anyone can connect;
    // a new owner has to read panelHeight() itself.
    _lastPanelHeight = total;
    Q_EMIT panelHeightChanged();
  }
}

QList<KeyboardKeyButton*> VirtualKeyboard::keyButtons() const {
  QList<KeyboardKeyButton*> all;
  for (const auto& row : _buttons) all.append(row);
  return all;
}

// Compares the labels as drawn now: a key with the texts "a" and "A" is found as "A" only while
// the shift state is upper.
KeyboardKeyButton* VirtualKeyboard::keyWithLabel(const QString& label) const {
  for (const auto& row : _buttons) {
    for (auto* b : row) {
      if (b->face().label == label) return b;
    }
  }
  return nullptr;
}

KeyboardKeyButton* VirtualKeyboard::actionKey(VirtualKeyboardKeyAction action) const {
  for (const auto& row : _buttons) {
    for (auto* b : row) {
      if (b->key().isAction(action)) return b;
    }
  }
  return nullptr;
}

void VirtualKeyboard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgba(_dark ? style::panelDark : style::panelLight));
}

// A press on the panel's background or between keys stays on the panel.
void VirtualKeyboard::mousePressEvent(QMouseEvent* e) { e->accept(); }
void VirtualKeyboard::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

// Touches that miss the keys end here as well, instead of going on to the parent or coming back as
// mouse events.
bool VirtualKeyboard::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      e->accept();
      return true;
    default:
      return QWidget::event(e);
  }
}

}  // namespace zelmora::keyboard
