/*
 * Frames a KeyboardTextView with optional prefix, suffix and clear button, and opens, reports and
 * closes the keyboard panel for it. A tap gives the view focus and calls showKeyboard(), which
 * builds the overlay and slides it in one frame later; each height report also pads and scrolls
 * the enclosing scroll area. hideKeyboard() starts the slide out, and finishClose() removes the
 * panel after a delay. _overlay, _opening, _closing and the two timers together hold this state,
 * so a change to one path has to leave them consistent for the others.
 */
#include "keyboard/virtual_keyboard_text_field.h"

#include "components/theme.h"
#include "keyboard/keyboard.h"
#include "keyboard/keyboard_context.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/keyboard_style.h"
#include "keyboard/scroll_area_keyboard_inset.h"
#include "keyboard/text_controller.h"
#include "keyboard/text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

namespace zelmora::keyboard {

// The round cross that clears the field. It acts on press, and it accepts both press and release
// because the field behind it would take a release as a tap and open the keyboard.
class ClearButton final : public QWidget {
 public:
  ClearButton(double iconSize, QWidget* parent) : QWidget(parent), _iconSize(iconSize) {
    setObjectName(QStringLiteral("keyboardFieldClear"));
    setFocusPolicy(Qt::NoFocus);
    // The extra 10 px enlarge the touch area: paintEvent() takes 5 off each side again, so an icon
    // size of 20 gives a 30 px button with a 20 px circle.
    const int side = int(iconSize) + 10;
    setFixedSize(side, side);
  }
  std::function<void()> onPress;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    e->accept();
    if (e->button() == Qt::LeftButton && onPress) {
      // Runs a copy, so the callable stays alive even if the handler replaces onPress or deletes
      // this button.
      auto fn = onPress;
      fn();
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(5, 5, -5, -5);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::theme::grey);
    p.drawEllipse(circle);
    QPen pen(ui::theme::white, std::max(1.5, _iconSize / 12));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const double d = circle.width() * 0.2;
    const QPointF c = circle.center();
    p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
    p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
  }

 private:
  double _iconSize;
};

namespace {
// True for any landscape screen, however small, and for a portrait one whose short side is over
// 1000: 800x480 and 1080x1920 pass, 720x1280 does not.
bool largeScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  const QSize s = screen->size();
  return std::min(s.width(), s.height()) > 1000 || s.width() > s.height();
}

std::optional<QString> readClipboardText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
  if (!data || !data->hasText()) return std::nullopt;
  return data->text();
}
}  // namespace

VirtualKeyboardTextField::VirtualKeyboardTextField(VirtualKeyboardTextFieldOptions options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _controller(_options.controller) {
  setObjectName(QStringLiteral("virtualKeyboardTextField"));
  setAttribute(Qt::WA_InputMethodEnabled, false);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(_options.margin);
  outer->setSpacing(0);

  _inner = new QWidget(this);
  _inner->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  const QMargins padding = _options.padding.value_or(largeScreen() ? QMargins(14, 8, 14, 8) : QMargins(4, 1, 4, 1));
  auto* row = new QHBoxLayout(_inner);
  row->setContentsMargins(padding);
  row->setSpacing(0);
  outer->addWidget(_inner);

  // Adding the prefix and suffix to the row makes them children of _inner, so they are deleted
  // with the field.
  if (_options.prefix) row->addWidget(_options.prefix, 0, Qt::AlignVCenter);
  _view = new KeyboardTextView(_controller, _inner);
  const bool dark = isDark();
  _view->setTextColor(dark ? ui::theme::white : ui::theme::black);
  _view->setFontSize(_options.fontSize, _options.fontWeight);
  _view->setInnerPadding(_options.innerPadding);
  _view->setLines(_options.minLines, _options.maxLines);
  _view->setTextAlignment(_options.textAlign);
  _view->setPlaceholder(_options.placeholder.value_or(QString()),
                        _options.placeholderColor.value_or(ui::theme::grey));
  _view->setEnabled(_options.enabled);
  _view->setObscured(_options.obscureText);
  // The filter sees the view's focus changes, which show the cursor and turn the watch for outside
  // presses on and off.
  _view->installEventFilter(this);
  row->addWidget(_view, 1);
  connect(_view, &KeyboardTextView::tapped, this, [this] { onTap(); });

  _clear = new ClearButton(_options.clearIconSize, _inner);
  // The button changes no text itself; emptying the controller is up to onClear.
  _clear->onPress = [this] {
    if (_options.enabled && _options.onClear) _options.onClear();
  };
  row->addWidget(_clear, 0, Qt::AlignVCenter);
  if (_options.suffix) row->addWidget(_options.suffix, 0, Qt::AlignRight | Qt::AlignVCenter);

  if (_controller) connect(_controller, &KeyboardTextController::changed, this, [this] { updateClearButton(); });
  updateClearButton();
}

VirtualKeyboardTextField::~VirtualKeyboardTextField() {
  // Both timers' callbacks work on this field, so they are cancelled before anything else goes.
  if (_removalTimer) appClock().cancel(_removalTimer);
  if (_frameTimer) appClock().cancel(_frameTimer);
  if (qApp) qApp->removeEventFilter(this);
  // The panel goes with the field, without callbacks.
  removePanel();
  // The scroll area may be going too (it deletes its inset then): let it
  // drop this field's padding once the deletions are over.
  if (_scrollInset) {
    // By the time the queued call runs this field is gone, so its address serves only as a key and
    // is never dereferenced. If the inset is deleted first, Qt drops the call.
    const QObject* key = this;
    QMetaObject::invokeMethod(
        _scrollInset.data(), [inset = _scrollInset.data(), key] { inset->release(key, true); }, Qt::QueuedConnection);
  }
}

bool VirtualKeyboardTextField::hasPanel() const { return _overlay != nullptr; }

KeyboardOverlay* VirtualKeyboardTextField::overlay() const { return _overlay; }

bool VirtualKeyboardTextField::isDark() const { return systemDarkMode(); }

VirtualKeyboard* VirtualKeyboardTextField::keyboard() const { return _overlay ? _overlay->keyboard() : nullptr; }

bool VirtualKeyboardTextField::hasKeyboardFocus() const { return _view->hasFocus(); }

// Measures the placeholder along with the texts, so the field keeps its width when it is emptied.
// The view's result already includes its inner padding; only what lies around the view is added
// here.
int VirtualKeyboardTextField::widthToHold(const QStringList& texts) const {
  int widest = _view->widthToHold(_options.placeholder.value_or(QString()));
  for (const QString& text : texts) widest = std::max(widest, _view->widthToHold(text));
  int width = widest + _options.margin.left() + _options.margin.right();
  if (const QLayout* row = _inner->layout()) width += row->contentsMargins().left() + row->contentsMargins().right();
  if (_options.prefix) width += _options.prefix->sizeHint().width();
  if (_options.suffix) width += _options.suffix->sizeHint().width();
  if (_options.showClearButton && !_options.readOnly) width += _clear->sizeHint().width();
  return width;
}

void VirtualKeyboardTextField::updateClearButton() {
  const bool shown =
      _options.showClearButton && _controller && !_controller->text().isEmpty() && !_options.readOnly;
  // A hidden button takes no room in the row, so the view widens into its place.
  _clear->setVisible(shown);
}

void VirtualKeyboardTextField::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Only the first show takes the focus; a field hidden and shown again leaves it where it is.
  // Focus alone shows the cursor but does not open the keyboard.
  if (_options.autofocus && !_autofocusDone) {
    _autofocusDone = true;
    _view->setFocus(Qt::OtherFocusReason);
  }
}

void VirtualKeyboardTextField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = isDark();
  // The box is drawn slightly smaller than its place, with 1.5 px left free at the bottom, where
  // the shade painted first stays visible as a shadow.
  const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(_options.margin)).adjusted(0.5, 0.5, -0.5, -1.5);
  if (!_options.flat) {
    p.setPen(Qt::NoPen);
    p.setBrush(ui::theme::shade(30));
    p.drawRoundedRect(box.adjusted(-0.5, -0.5, 0.5, 1.5), 10, 10);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(_options.backgroundColor.value_or(dark ? QColor::fromRgba(style::nearBlack) : ui::theme::white));
  p.drawRoundedRect(box, 10, 10);
  const QColor decoration = _options.decorationColor.value_or(dark ? QColor::fromRgba(style::nearBlack)
                                                                   : ui::theme::transparent);
  if (decoration.alpha() > 0) {
    p.setBrush(decoration);
    p.drawRoundedRect(QRectF(_inner->geometry()), 10, 10);
  }
}

void VirtualKeyboardTextField::mousePressEvent(QMouseEvent* e) { e->accept(); }

void VirtualKeyboardTextField::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  // A press on the frame or the row's padding counts as a tap like one on the text, unless the
  // pointer has left the field before the release.
  if (rect().contains(e->position().toPoint())) onTap();
}

void VirtualKeyboardTextField::onTap() {
  if (!_options.enabled) return;
  _view->setFocus(Qt::MouseFocusReason);
  showKeyboard();
}

// Serves two watches: the view's focus, and, while the view has focus, the events of the whole
// application. It returns false throughout, so no event is held back.
bool VirtualKeyboardTextField::eventFilter(QObject* watched, QEvent* e) {
  if (watched == _view) {
    if (e->type() == QEvent::FocusIn) {
      qApp->installEventFilter(this);
      _view->setCursorShown(true);
    } else if (e->type() == QEvent::FocusOut) {
      qApp->removeEventFilter(this);
      // An open panel keeps the cursor visible after the focus has gone; finishClose() hides it
      // later.
      _view->setCursorShown(hasPanel());
    }
    return false;
  }
  // A press outside the field while it has no panel takes its focus away;
  // presses on any keyboard panel do not count.
  if (e->type() == QEvent::MouseButtonPress && !_overlay && watched->isWindowType() && window() &&
      watched == window()->windowHandle()) {
    // The native window gets a press before the widgets do, and with window coordinates, as
    // childAt() needs them. The condition above skips the widgets' own events for the same press.
    const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
    QWidget* under = window()->childAt(pos);
    const bool onField = under && (under == this || isAncestorOf(under));
    if (!onField && !KeyboardOverlay::isOnAnyPanel(under)) _view->clearFocus();
  }
  return false;
}

void VirtualKeyboardTextField::showKeyboard() {
  if (_overlay) {
    // A show request during the close keeps the panel: the pending removal is dropped.
    if (_closing) {
      if (_removalTimer) appClock().cancel(_removalTimer);
      _removalTimer = 0;
      _closing = false;
    }
    // A tap on the field while its panel is open also comes here, so onKeyboardShown can run more
    // than once for one opening.
    _overlay->showPanel();
    _view->setCursorShown(true);
    if (_options.onKeyboardShown) _options.onKeyboardShown();
    reportKeyboardHeight();
    return;
  }
  // _closing without an overlay means finishClose() is just taking the panel down; a new one must
  // not start in the middle of that.
  if (_opening || _closing) return;
  _opening = true;
  // Resets the flag on every way out, including the return when there is no host; left set, it
  // would block all later openings.
  struct ClearOpening {
    bool& flag;
    ~ClearOpening() { flag = false; }
  } clearOpening{_opening};

  auto& context = KeyboardContext::instance();
  QWidget* host = context.overlayHostFor(this);
  if (!host) return;
  const double heightInPercent = context.deviceMode(host) == u"phonePortrait" ? 26 : 35;
  // The clipboard is read once per opening, so this panel is not handed text copied later.
  std::optional<QString> clipboardText = readClipboardText();

  VirtualKeyboardConfig config;
  config.controller = _controller;
  if (_options.numberInputRegex) config.numberInputRegex = InputFilter(*_options.numberInputRegex);
  config.onKey = [this](const VirtualKeyboardKey& key) { onKeyPress(key); };
  config.onPaste = [this](const QString& text) { onPaste(text); };
  config.heightInPercent = heightInPercent;
  config.textColor = isDark() ? ui::theme::white : ui::theme::black;
  config.fontSize = style::keyFontSize;
  config.clipboardText = std::move(clipboardText);

  auto* keyboard = new VirtualKeyboard(std::move(config), host);
  _overlay = new KeyboardOverlay(host, keyboard);
  _overlay->show();
  _lastReportedHeight = -1;
  // The report waits for a later turn and compares heights there, so a burst of size changes that
  // ends in one height gives one report.
  connect(_overlay, &KeyboardOverlay::panelSizeChanged, this, [this] {
    appClock().callAfter(0, [this] { reportHeightIfChanged(); }, this);
  });
  // hideKeyboard() leaves the removal to a timer, so the watcher is not destroyed inside its own
  // callback.
  _watcher = std::make_unique<OutsideTapWatcher>(host, [this] { hideKeyboard(); });
  _view->setCursorShown(true);

  // The panel starts below its place and slides in after the next frame.
  QPointer<KeyboardOverlay> entry = _overlay;
  _frameTimer = appClock().callAfter(
      0,
      [this, entry] {
        _frameTimer = 0;
        // The panel may have been closed, or replaced by another one, since this was scheduled.
        if (!entry || entry != _overlay) return;
        _overlay->showPanel();
        if (_options.onKeyboardShown) _options.onKeyboardShown();
        reportKeyboardHeight();
      },
      this);
}

// The overlay stays alive while it slides out. _closing turns further calls into no-ops, so there
// is one removal timer at a time, and showKeyboard() can still cancel it.
void VirtualKeyboardTextField::hideKeyboard() {
  if (!_overlay || _closing) return;
  _closing = true;
  _overlay->hidePanel();
  _removalTimer = appClock().callAfter(style::removalMs, [this] { finishClose(); }, this);
}

void VirtualKeyboardTextField::finishClose() {
  _removalTimer = 0;
  // The panel goes before the focus: clearing the focus sends FocusOut, whose handler keeps the
  // cursor while hasPanel() is true. The explicit setCursorShown(false) below covers a view that
  // had already lost the focus.
  removePanel();
  releaseScrollArea();
  // Cleared before the callbacks, so a handler may open the keyboard again.
  _closing = false;
  _view->clearFocus();
  _view->setCursorShown(false);
  if (_options.onKeyboardHidden) _options.onKeyboardHidden();
  if (_options.onKeyboardHeightChanged) _options.onKeyboardHeightChanged(0);
}

// Shared by finishClose() and the destructor, so it calls none of the option callbacks. It may run
// with no panel open.
void VirtualKeyboardTextField::removePanel() {
  _watcher.reset();
  if (_frameTimer) appClock().cancel(_frameTimer);
  _frameTimer = 0;
  if (_overlay) {
    KeyboardOverlay* overlay = _overlay;
    // Cleared before the deletion, so code that runs during it already finds no panel.
    _overlay = nullptr;
    delete overlay;
  }
  _lastReportedHeight = -1;
}

void VirtualKeyboardTextField::reportKeyboardHeight() {
  if (!_overlay) return;
  const double h = _overlay->panelHeight();
  // Stored before the scrolling and the callback, so a height check that either of them leads to
  // finds nothing new to report.
  _lastReportedHeight = h;
  keepAbovePanel();
  if (_options.onKeyboardHeightChanged) _options.onKeyboardHeightChanged(h);
}

void VirtualKeyboardTextField::keepAbovePanel() {
  QWidget* host = _overlay ? _overlay->parentWidget() : nullptr;
  if (!host) return;
  QScrollArea* area = ScrollAreaKeyboardInset::scrollAreaOf(this);
  auto* inset = ScrollAreaKeyboardInset::of(area);
  // The field may have moved to another scroll area, or out of one, since the last report; the old
  // area then gets its padding and position back.
  if (_scrollInset && _scrollInset != inset) releaseScrollArea();
  if (!inset) return;
  _scrollInset = inset;
  // The panel's place once it has slid in, whatever the slide has reached.
  const int panelTop = host->mapToGlobal(QPoint(0, host->height() - _overlay->panelHeight())).y();
  // With a host 800 px high and a panel of 280, panelTop is the host's y 520 in screen
  // coordinates.
  inset->keepAbove(this, panelTop);
}

void VirtualKeyboardTextField::releaseScrollArea() {
  if (_scrollInset) _scrollInset->release(this);
  // Forgotten after the release, so the destructor does not release the same inset again.
  _scrollInset = nullptr;
}

void VirtualKeyboardTextField::reportHeightIfChanged() {
  // Before the panel is first shown its first report is still to come.
  if (!_overlay || _lastReportedHeight < 0) return;
  if (_overlay->panelHeight() != _lastReportedHeight) reportKeyboardHeight();
}

void VirtualKeyboardTextField::onKeyPress(const VirtualKeyboardKey& key) {
  if (key.isAction(VirtualKeyboardKeyAction::enter)) {
    // The close only starts here: onSubmitted runs while the panel is still sliding out, and
    // onKeyboardHidden follows later. Enter does not call onChanged.
    hideKeyboard();
    if (_options.onSubmitted) _options.onSubmitted();
    return;
  }
  // Runs for every key but enter, whether or not the text changed.
  if (_options.onChanged && _controller) _options.onChanged(_controller->text(), _controller->value());
}

void VirtualKeyboardTextField::onPaste(const QString&) {
  // Reports the controller's whole text, not the pasted piece.
  if (_options.onChanged && _controller) _options.onChanged(_controller->text(), _controller->value());
}

}  // namespace zelmora::keyboard
