/*
 * Ties the button to a chat panel living in the window's overlay and to the controller behind it.
 * State notices run refreshFromState, which compares the tab and session key with the last ones
 * seen and closes or drops what no longer fits; a left click runs toggle, which makes the
 * controller and panel when they are missing. Both paths share _open, which changes before the
 * panel is shown or hidden. A controller is built from the session's values at that moment, so a
 * new key calls for a new controller.
 */
#include "components/assistant/assistant_button.h"

#include "components/assistant/assistant_placement.h"
#include "components/assistant/assistant_small_views.h"
#include "components/overlay_host.h"
#include "l10n/localization.h"
#include "services/assistant/assistant_last_chat.h"
#include "services/store/store.h"
#include "state/app_state_model.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace zelmora::ui {

using assistant::AssistantController;
using assistant::AssistantRepository;

namespace {
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }
}  // namespace

// The callbacks hold the model by reference, so the model must outlive the session and the button
// that keeps it.
AssistantSession assistantSessionOf(AppStateModel& model) {
  AssistantSession s;
  s.cloudPrefix = [&model]() { return model.getCloudPrefix(); };
  s.token = [&model]() -> std::optional<QString> {
    // An empty terminal token counts as none and falls through to the staff token.
    if (auto token = model.getTerminalToken(); present(token)) return token;
    return model.getStaffToken();
  };
  s.apiHost = [&model]() { return model.getCloudApiUrl(); };
  s.tabIndex = [&model]() { return model.currentTabIndex(); };
  s.box = []() -> store::Box* {
    store::Store* st = store::Store::instance();
    return st ? st->box(QString::fromLatin1(store::boxes::cloudInformationBox)) : nullptr;
  };
  s.notifier = &model;
  return s;
}

AssistantButton::AssistantButton(AssistantSession session, QWidget* parent)
    : QWidget(parent), _session(std::move(session)) {
  setObjectName(QStringLiteral("assistantButton"));
  setCursor(Qt::PointingHandCursor);
  _closeMark = new AssistantCloseMark(true, this);
  _closeMark->hide();
  if (_session.notifier) _listening = listen(*_session.notifier, [this]() { refreshFromState(); });
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) { applicationState(state); });
  refreshFromState();
}

AssistantButton::~AssistantButton() {
  // The panel is a child of the overlay or window, not of the button, so it must be deleted here,
  // and before the controller whose raw pointer it was given.
  if (_panel) delete _panel.data();
  if (_controller) _controller->dispose();
}

// Joins prefix, token and host as "prefix|token|host", so a change in any of them reads as a new
// session. Without a token or a prefix there is no session.
std::optional<QString> AssistantButton::computeSessionKey() const {
  const auto token = _session.token ? _session.token() : std::nullopt;
  const auto prefix = _session.cloudPrefix ? _session.cloudPrefix() : std::nullopt;
  if (!present(token) || !present(prefix)) return std::nullopt;
  return *prefix + u'|' + *token + u'|' + (_session.apiHost ? _session.apiHost() : QString());
}

// Runs at construction, on each state notice and after each toggle, so it must cope with nothing
// having changed. The tab is checked first; if that closes the panel, the session step finds _open
// false and does not close it again.
void AssistantButton::refreshFromState() {
  const int tab = _session.tabIndex ? _session.tabIndex() : 0;
  if (_lastTab != tab) {
    _lastTab = tab;
    if (_open) close();
  }
  const auto key = computeSessionKey();
  if (key != _sessionKey) {
    _sessionKey = key;
    if (_controller) {
      _controller->dispose();
      // The panel listens to it until it goes.
      if (_panel) _panel->deleteLater();
      _controller.reset();
    }
    _keyboardInset = 0;
    if (_open) close();
  }
  const bool shown = bool(_sessionKey);
  // Without a session the button shrinks to nothing and takes no room in the header.
  setFixedSize(shown ? QSize(48, 48) : QSize(0, 0));
  const auto& t = l10n::l10n(this);
  const QString name = _open ? t.assistantClose() : t.assistantOpen();
  if (name != accessibleName()) {
    setAccessibleName(name);
    setToolTip(name);
  }
  // A large screen: its shortest side is at least 600.
  const QSize screen = window()->size();
  _closeMark->setLarge(std::min(screen.width(), screen.height()) >= 600);
  _closeMark->setVisible(_open);
  _closeMark->move((48 - _closeMark->width()) / 2, (48 - _closeMark->height()) / 2);
  // Most notices of the app change nothing it shows: then it is not drawn again.
  const std::pair<bool, bool> drawn{shown, _open};
  if (drawn == _drawn) return;
  _drawn = drawn;
  update();
}

// Marks the panel closed at once but hides it on the next turn of the event loop. The delayed step
// checks _open again, so a panel reopened in between stays up, and the guarded pointers cover a
// button, panel or host gone by then.
void AssistantButton::close() {
  _open = false;
  _keyboardInset = 0;
  if (_controller) _controller->visible(false);
  QPointer<AssistantButton> self(this);
  QTimer::singleShot(0, this, [self]() {
    if (!self || self->_open) return;
    if (self->_panel) {
      self->_panel->releaseFocus();
      self->_panel->hide();
      if (self->_host) self->_host->remove(self->_panel);
    }
  });
  _closeMark->hide();
  update();
}

void AssistantButton::toggle() {
  if (!_sessionKey) return;
  if (!_controller) {
    const QString prefix = _session.cloudPrefix().value_or(QString());
    auto repository = std::make_unique<AssistantRepository>(prefix, _session.apiHost ? _session.apiHost() : QString(),
                                                            _session.token().value_or(QString()));
    // Copied into the callbacks together with the prefix, so they need no pointer to the button
    // and keep using the prefix this controller was made for.
    auto boxOf = _session.box;
    _controller = std::make_unique<AssistantController>(
        std::move(repository),
        [boxOf, prefix](const QString& user) {
          return assistant::readAssistantLastChat(boxOf ? boxOf() : nullptr, prefix, user);
        },
        [boxOf, prefix](const QString& user, const std::optional<QString>& chat) {
          assistant::saveAssistantLastChat(boxOf ? boxOf() : nullptr, prefix, user, chat);
        });
    auto starting = _controller->initialize();
  }
  _open = !_open;
  if (_open) {
    _host = OverlayHost::of(this);
    if (!_panel) {
      QPointer<AssistantButton> self(this);
      // Made inside the overlay, so that it reads the texts of the window's language.
      _panel = new AssistantPanel(
          _controller.get(),
          [self](double h) {
            if (self) self->keyboardHeight(h);
          },
          _host ? static_cast<QWidget*>(_host.data()) : window());
    }
    if (_host) {
      _host->insert(_panel, OverlayLayer::Modal, OverlayPlacement::Manual);
      // Repeating this at each opening is harmless: Qt keeps a filter object once per watched
      // object.
      _host->installEventFilter(this);
    }
    _panel->show();
    place();
    _panel->raise();
  } else {
    _keyboardInset = 0;
    if (_panel) {
      _panel->releaseFocus();
      _panel->hide();
      if (_host) _host->remove(_panel);
    }
  }
  // The chat counts as visible only while the panel is open and the application is in front;
  // applicationState applies the same rule when the application changes state.
  _controller->visible(_open && qApp->applicationState() == Qt::ApplicationActive);
  refreshFromState();
}

void AssistantButton::place() {
  if (!_open || !_panel || !_host) return;
  AssistantPlacementInputs in;
  in.screen = window()->size();
  in.overlay = _host->size();
  // The button's corner is mapped into the overlay's coordinates, as the panel's geometry is set
  // within the overlay.
  in.button = QRectF(mapTo(_host, QPoint(0, 0)), size());
  in.keyboardInset = _keyboardInset;
  _panel->setGeometry(assistantPanelRect(in).toRect());
}

void AssistantButton::keyboardHeight(double height) {
  if (!_open || height == _keyboardInset) return;
  _keyboardInset = height;
  place();
}

void AssistantButton::applicationState(Qt::ApplicationState state) {
  if (_controller) _controller->visible(_open && state == Qt::ApplicationActive);
}

bool AssistantButton::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: the base class gets it next, so the overlay still handles its own
  // resize.
  if (watched == _host && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void AssistantButton::paintEvent(QPaintEvent*) {
  if (!_sessionKey || _open) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPixmap sprite = PelkoSprite::sprite();
  // Only the leftmost square of the sprite is drawn, as wide as the sprite is high, scaled to 32
  // px and centred in the 48 px button (8 + 32 + 8).
  const int side = sprite.height();
  p.drawPixmap(QRectF(8, 8, 32, 32), sprite, QRectF(0, 0, side, side));
}

void AssistantButton::mouseReleaseEvent(QMouseEvent* e) {
  // A release outside the button does nothing, so a press can be called off by dragging away.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) toggle();
}

}  // namespace zelmora::ui
