/*
 * Lays out the app bar's row and paints a status onto it. Process-wide hooks supply the optional
 * assistant button, the pages to open and the binding that feeds the status. The constructor reads
 * the assistant and binding hooks once, so they must be installed before a row is made, while the
 * page hooks are looked up at each click. A click emits a signal and then pushes the hook's page
 * on the root navigator.
 */
#include "components/trailing_buttons.h"

#include "components/app_bar_button.h"
#include "components/icons.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/notification_badge.h"
#include "components/rebuild_events.h"
#include "components/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>

namespace zelmora::ui {

namespace {
// A function-local static is made at first use, so the hooks exist even if setHooks() runs during
// static initialisation.
TrailingHooks& installedHooks() {
  static TrailingHooks hooks;
  return hooks;
}

}  // namespace

TrailingStatus trailingStatusFrom(bool hasRelayBoxDevice, bool terminalTokenStored, bool relayReachable,
                                  bool cloudReachable, bool fullSyncRunning, int runningLoadingJobs,
                                  qint64 transferNotifications, qint64 realizationNotifications) {
  TrailingStatus s;
  s.showRelayLight = hasRelayBoxDevice && terminalTokenStored;
  s.relayReachable = relayReachable;
  s.cloudReachable = cloudReachable;
  // Either source is enough: no full sync but one loading job gives true, no full sync and zero
  // jobs gives false.
  s.syncing = fullSyncRunning || runningLoadingJobs > 0;
  s.notificationCount = transferNotifications + realizationNotifications;
  return s;
}

void TrailingButtons::setHooks(TrailingHooks hooks) { installedHooks() = std::move(hooks); }

const TrailingHooks& TrailingButtons::hooks() { return installedHooks(); }

TrailingButtons::TrailingButtons(RebuildEvents* rebuildEvents, QWidget* extraButton, QWidget* parent)
    : QWidget(parent), _rebuildEvents(rebuildEvents) {
  setObjectName(QStringLiteral("trailingButtons"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, theme::appBarTrailingInset, 0);
  row->setSpacing(0);

  if (hooks().assistantButton)
    if (QWidget* assistant = hooks().assistantButton()) row->addWidget(assistant, 0, Qt::AlignVCenter);

  auto* relaySlot = new QWidget;
  relaySlot->setObjectName(QStringLiteral("relayLightSlot"));
  relaySlot->setFixedSize(theme::appBarButtonSide, theme::appBarButtonSide);
  _relayLight = new IconView(Icon::Router, 34, theme::white, relaySlot);
  _relayLight->setObjectName(QStringLiteral("relayLight"));
  _relayLight->move((theme::appBarButtonSide - 34) / 2, (theme::appBarButtonSide - 34) / 2);
  row->addWidget(relaySlot);

  _syncButton = appBarButton("syncButton");
  auto* stack = new QStackedLayout(_syncButton);
  // Margins of 7 leave 34 of the button's 48 pixels, just the size of the cloud icon.
  stack->setContentsMargins(7, 7, 7, 7);
  _cloudIcon = new IconView(Icon::CloudOff, 34, theme::red);
  _cloudIcon->setObjectName(QStringLiteral("cloudIcon"));
  // Presses go straight to the button underneath, whichever of the two stacked widgets is on top.
  _cloudIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
  _spinner = new LoadingWidget(26, 4, theme::white);
  _spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
  stack->addWidget(_cloudIcon);
  stack->addWidget(_spinner);
  row->addWidget(_syncButton);
  connect(_syncButton, &QPushButton::clicked, this, &TrailingButtons::openQueue);

  if (extraButton) row->addWidget(extraButton, 0, Qt::AlignVCenter);

  _settingsButton = appBarButton("settingsButton");
  auto* gear = new IconView(Icon::Settings, 32, theme::white);
  gear->setAttribute(Qt::WA_TransparentForMouseEvents);
  _badge = new NotificationBadge(0, gear, -7, -9, 18, 18, 10, _settingsButton);
  _badge->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The x formula keeps the right edge 9 pixels beyond the 32-pixel gear: a width of 41 gives x =
  // 8 and a width of 45 gives x = 4, both ending at 49. The top lies 7 pixels above the gear, at y
  // = 1.
  const QSize badgeSize = _badge->minimumSize();
  // The gear sits centred in the square; the bubble may stick out of it.
  _badge->setGeometry((theme::appBarButtonSide - 32) / 2 - (badgeSize.width() - 32 - 9),
                      (theme::appBarButtonSide - 32) / 2 - 7, badgeSize.width(), badgeSize.height());
  row->addWidget(_settingsButton);
  connect(_settingsButton, &QPushButton::clicked, this, &TrailingButtons::openSettings);

  // Paints the default status; _statusShown is still false, so the equality check in setStatus()
  // lets it through.
  setStatus(_status);
  _relayLight->parentWidget()->setVisible(false);
  // Comes last because the binding may call setStatus() at once, which uses the light, both
  // stacked widgets and the badge.
  if (hooks().bind) hooks().bind(*this);
}

void TrailingButtons::setStatus(const TrailingStatus& status) {
  // Every notice of the app brings the status; most bring the one shown.
  if (_statusShown && status == _status) return;
  _statusShown = true;
  _status = status;
  _relayLight->parentWidget()->setVisible(status.showRelayLight);
  _relayLight->set(Icon::Router, status.relayReachable ? theme::white : theme::red);
  // The cast relies on the QStackedLayout that the constructor put on this button; another layout
  // type there would make it undefined behaviour.
  auto* stack = static_cast<QStackedLayout*>(_syncButton->layout());
  stack->setCurrentWidget(status.syncing ? static_cast<QWidget*>(_spinner) : _cloudIcon);
  _cloudIcon->set(status.cloudReachable ? Icon::CloudDone : Icon::CloudOff,
                  status.cloudReachable ? theme::white : theme::red);
  _badge->setCount(status.notificationCount);
}

void TrailingButtons::openQueue() {
  // Emitted before the checks, so listeners hear of the click even when there is no navigator or
  // no page to open.
  Q_EMIT queueOpened();
  Navigator* nav = Navigator::root();
  if (!nav || !hooks().queuePage) return;
  if (QWidget* page = hooks().queuePage())
    nav->push(page, {.kind = RouteKind::Sheet, .barrierDismissible = false, .fullHeight = true});
}

void TrailingButtons::openSettings() {
  Q_EMIT settingsOpened();
  Navigator* nav = Navigator::root();
  if (!nav || !hooks().settingsPage) return;
  if (QWidget* page = hooks().settingsPage(_rebuildEvents)) nav->push(page, {.name = QStringLiteral("/settings")});
}

}  // namespace zelmora::ui
