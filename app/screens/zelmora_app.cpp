/*
 * Runs the application's main widget from start-up to the home tabs. The constructor installs
 * process-wide hooks that capture the view or the model, and the destructor withdraws them.
 * startChecks sends the stored tokens for verification and leaves the pending replies in the
 * model, where each serves two waiters: initAuth decides whether to load the data, and
 * watchTokenCheck signs out on a rejected token. The outcome becomes a Phase, and showPhase swaps
 * the navigator's root to match. Later rebuild events and language changes update the home
 * scaffold in place.
 */
#include "screens/zelmora_app.h"

#include "components/assistant/assistant_button.h"
#include "components/dialog_manager.h"
#include "components/layout_direction.h"
#include "components/navigator.h"
#include "components/overlay_host.h"
#include "components/rebuild_events.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "components/ui_text.h"
#include "keyboard/keyboard_context.h"
#include "l10n/app_locale.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "state/app_state_model.h"
#include "records/cloud_information.h"
#include "records/printer_device.h"
#include "records/staff_member.h"
#include "screens/checks/checks_page.h"
#include "screens/finances/finances_page.h"
#include "screens/goods_availability/goods_availability_page.h"
#include "screens/statistics/statistics_page.h"
#include "screens/common/connection_error_page.h"
#include "screens/common/global_loading_widget.h"
#include "screens/home/tab_placeholder_page.h"
#include "screens/kitchen/kitchen_page.h"
#include "screens/online_orders/delivery_stats_page.h"
#include "screens/online_orders/delivery_stats_page.h"
#include "screens/online_orders/online_orders_page.h"
#include "screens/reservations/reservations_page.h"
#include "screens/orders/spot_orders_page.h"
#include "screens/pending_operations/pending_operations_queue.h"
#include "screens/settings/settings_page.h"
#include "services/signin/session_sign_in_calls.h"
#include "services/signin/users_repository.h"
#include "utils/debug_log.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace zelmora::ui {

namespace {

// Serves both as the error text looked for in a staff reply and as the message of the exception
// initAuth throws, which runInitAuth compares. The two uses must stay equal.
const char* const kConnectionErrorText = "CONNECTION_ERROR";

// An empty token counts as no token, so it neither starts a check nor signs anyone in.
bool present(const std::optional<QString>& token) { return token && !token->isEmpty(); }

QString staffName(const AppStateModel& model) {
  const auto& staff = model.getAuthenticatedStaffMember();
  return staff ? staff->name : QString();
}

// Runs `task` and hands its answer to whoever waits on the returned result.
QCoro::Task<void> settle(QCoro::Task<Json> task, std::shared_ptr<store::Pending<Json>::State> state) {
  try {
    // The value is stored before the waiters resume, since they read it at once. An exception is
    // stored the same way and reaches the waiters instead of ending in this detached coroutine.
    state->value.emplace(co_await std::move(task));
    state->resumeWaiters();
  } catch (...) {
    state->finishError(std::current_exception());
  }
}

// A QCoro task starts running when it is called and goes on after its Task object is dropped, so
// the result of settle() can be ignored. The shared state lives in the coroutine's frame until the
// reply arrives, and several waiters can share one request.
store::Pending<Json> started(QCoro::Task<Json> task) {
  store::Pending<Json> pending;
  settle(std::move(task), pending.state());
  return pending;
}

// Keeps a subscription for as long as the object it is parented to.
class SubscriptionHolder final : public QObject {
 public:
  // The holder is a child of `owner`, so Qt deletes it with the owner and the subscription ends
  // there.
  SubscriptionHolder(QObject* owner, Subscription s) : QObject(owner), _s(std::move(s)) {}

 private:
  Subscription _s;
};

// The hooks keep a reference to `model` and are stored statically in TrailingButtons, so they must
// be cleared before the model goes. ~ZelmoraApp does that.
void installTrailingHooks(AppStateModel& model) {
  TrailingHooks hooks;
  hooks.bind = [&model](TrailingButtons& row) {
    // The update closure holds the row weakly: once the row is destroyed, a call returns without
    // touching it.
    QPointer<TrailingButtons> target(&row);
    auto update = [&model, target] {
      if (!target) return;
      target->setStatus(trailingStatusFrom(!model.getDevicesOfType({QStringLiteral("TRELLION")}).empty(),
                                           present(model.getTerminalToken()), model.boxConnectionAlive(),
                                           model.cloudConnectionAlive(), model.fullSyncRunning(),
                                           model.runningJobCount(), model.transfersNotificationCount,
                                           model.realizationsNotificationCount));
    };
    // Fills in the status once by hand, so a new row is right from the start and does not wait for
    // the first notice.
    update();
    // The bound relay (devices), the token (session), the links' state and the jobs: the box's comes with the
    // checks' and the queue's notices, the cloud's with the catalog's, the references', the orders' and the
    // sync's; the warehouse counts with the session's.
    new SubscriptionHolder(&row, listen(model,
                                        area::devices | area::session | area::checks | area::queue | area::catalog |
                                            area::references | area::orders | area::sync,
                                        update));
  };
  hooks.assistantButton = [&model]() -> QWidget* { return new AssistantButton(assistantSessionOf(model)); };
  hooks.queuePage = [&model]() -> QWidget* { return new PendingOperationsQueue(model); };
  hooks.settingsPage = [&model](RebuildEvents* events) -> QWidget* { return new SettingsPage(model, events); };
  TrailingButtons::setHooks(std::move(hooks));
}

}  // namespace

// The terminal check goes first, and its success skips the staff check. When no check passes, the
// coroutine ends normally without loading anything, which runInitAuth treats as a reason to show
// the home page. It reads the checks from the model, so startChecks must have stored them before.
QCoro::Task<void> initAuth(AppStateModel& model) {
  if (const auto check = model.terminalTokenCheck()) {
    const Json reply = co_await store::Pending<Json>(*check);
    if (reply.is_object() && !signin::hasError(reply)) {
      co_await model.loadAll(nullptr);
      co_return;
    }
  }
  // No terminal check, or any error of it (no connection included): the staff check decides.
  if (const auto check = model.staffTokenCheck()) {
    // Awaits a Pending built from the stored one, because watchTokenCheck waits on the same reply.
    const Json reply = co_await store::Pending<Json>(*check);
    // A lost connection is reported by exception to tell it apart from a refused token, which ends
    // quietly and leads to the home page.
    if (signin::replyError(reply) == QLatin1String(kConnectionErrorText))
      throw std::runtime_error(kConnectionErrorText);
    if (reply.is_object() && !signin::hasError(reply)) co_await model.loadAll(nullptr);
  }
}

TabPageBuilder ZelmoraApp::homeTabPages(AppStateModel& model) {
  return [&model](const NavigationItem& entry, RebuildEvents* events) -> TabPage* {
    // A tab needs its name both in this list and in a branch below. A name missing here gets
    // nullptr even if a branch exists for it. The names are compared as data, so they must not be
    // translated.
    static const QStringList known = {QStringLiteral("Продажи"), QStringLiteral("Заказы"), QStringLiteral("Раздача"),
                                      QStringLiteral("Брони"),   QStringLiteral("Касса"),  QStringLiteral("Финансы"),
                                      QStringLiteral("Чеки"),    QStringLiteral("Наличие"), QStringLiteral("Доставки")};
    if (!known.contains(entry.name)) return nullptr;  // an empty box
    if (entry.name == QStringLiteral("Касса")) return new SpotOrdersPage(model, events);
    if (entry.name == QStringLiteral("Раздача")) return new KitchenPage(model, events);
    if (entry.name == QStringLiteral("Чеки")) return new ChecksPage(model, events);
    if (entry.name == QStringLiteral("Заказы")) return new OnlineOrdersPage(model, events);
    if (entry.name == QStringLiteral("Доставки")) return new DeliveryStatsPage(model, events);
    // Both exist only in staff sessions; the flag names a session signed in by phone.
    const bool staffByPhone = present(model.getStaffToken());
    if (entry.name == QStringLiteral("Финансы")) return new FinancesPage(model, events, staffByPhone);
    if (entry.name == QStringLiteral("Продажи")) return new StatisticsPage(model, events, staffByPhone);
    if (entry.name == QStringLiteral("Брони")) return new ReservationsPage(model, events, false);
    if (entry.name == QStringLiteral("Наличие")) return new GoodsAvailabilityPage(model, events);
    return new TabPlaceholderPage(model, entry.name, events);
  };
}

ZelmoraApp::ZelmoraApp(AppStateModel& model, QWidget* parent)
    : QWidget(parent), _model(model), _rebuildEvents(new RebuildEvents(this)) {
  setObjectName(QStringLiteral("zelmoraApp"));
  setWindowTitle(QStringLiteral("Zelmora"));
  theme::applyApplicationFont();
  _scope = new l10n::LocalizationScope(this);
  // The scope has to exist before applyLanguage() below, which writes the locale into it.
  l10n::LocalizationScope::setAppScope(_scope);
  setMessageLocalizer([this](const QString& text) { return l10n::localizeTerminalMessage(this, text); });
  setCatalogLookup([this](const char* key, const QString& russian) {
    const QString text = l10n::l10n(this).textForKey(QString::fromLatin1(key));
    return text.isEmpty() ? russian : text;
  });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _host = new OverlayHost;
  column->addWidget(_host);
  _navigator = new Navigator(_host, this);
  Navigator::setRootNavigator(_navigator);
  keyboard::KeyboardContext::instance().setOverlayHostResolver([this](QWidget*) -> QWidget* { return _host; });
  model.setSessionCloudCalls(std::make_shared<signin::SessionSignInCalls>());
  installTrailingHooks(model);
  applyLanguage();

  // The on-screen keyboard offers the cloud's language beside English; the
  // cloud information that names it comes with the sign-in and the syncs.
  const auto cloudLanguage = [this]() -> std::optional<QString> {
    // The cloud information may be unreadable, for instance before a sign-in. An exception then
    // counts as no cloud language, so neither the constructor nor the listener fails.
    try {
      const auto info = _model.getCloudInformation();
      return info ? info->language : std::nullopt;
    } catch (...) {
      return std::nullopt;
    }
  };
  keyboard::KeyboardContext::instance().setCloudLanguage(cloudLanguage());
  // The frame rebuilds in the new language when the chosen one changes.
  // The chosen language (session) and the cloud's (its information comes with the sign-in and the passes).
  _languageWatch = listen(model, area::session | area::sync, [this, cloudLanguage, last = model.interfaceLanguage(),
                                  keyboardLanguage = cloudLanguage()]() mutable {
    // Session and sync notices come for many reasons. The keyboard is told only when the cloud's
    // language differs from the last one passed on, and the frame is rebuilt only when the
    // interface language differs from `last`.
    if (auto language = cloudLanguage(); language != keyboardLanguage) {
      keyboardLanguage = std::move(language);
      keyboard::KeyboardContext::instance().setCloudLanguage(keyboardLanguage);
    }
    if (_model.interfaceLanguage() == last) return;
    // Stored before the rebuild, so a notice raised while rebuilding finds no difference and does
    // not start another.
    last = _model.interfaceLanguage();
    applyLanguage();
    // The home scaffold is translated in place, which keeps it and its pages' container alive. The
    // loading and error pages are simply made again; showPhase does not restart the checks.
    if (_home) _home->relocalize();
    if (_phase != Phase::Home) showPhase(_phase);
  });
  connect(_rebuildEvents, &RebuildEvents::event, this, [this](const QString& text) { onRebuildEvent(text); });

  // Runs after the navigator, the language and the hooks are set up, because it shows a page at
  // once and may even reach the home page before returning.
  startChecks();
  // Errors raised before the frame existed are shown now.
  DialogManager::setNavigator(_navigator);
  _model.setKitchenErrorTeller(&DialogManager::showErrorDialog);
}

ZelmoraApp::~ZelmoraApp() {
  // Closed first, so no rebuild event reaches a view that is being taken apart.
  _rebuildEvents->close();
  // The hooks reach into this view and its state object: they go with it.
  TrailingButtons::setHooks({});
  keyboard::KeyboardContext::instance().setOverlayHostResolver(nullptr);
  if (_watchedWindow) _watchedWindow->removeEventFilter(this);
  // Cleared only while it still names this view's navigator, so a frame created in the meantime
  // keeps its own. The root navigator and the application scope below follow the same rule.
  if (DialogManager::navigator() == _navigator) DialogManager::setNavigator(nullptr);
  _model.setKitchenErrorTeller(nullptr);
  if (Navigator::root() == _navigator) Navigator::setRootNavigator(nullptr);
  if (l10n::LocalizationScope::appScope() == _scope) l10n::LocalizationScope::setAppScope(nullptr);
  // Both callbacks capture `this` and would dangle if they outlived the view.
  setMessageLocalizer(nullptr);
  setCatalogLookup(nullptr);
}

// Sets the locale first for text lookups, then the direction twice: through the shared helper and
// on this widget, so a right-to-left language mirrors the frame.
void ZelmoraApp::applyLanguage() {
  const auto& chosen = _model.interfaceLanguage();
  const l10n::Locale locale = l10n::AppLocale::appLocaleFor(chosen);
  _scope->setLocale(locale);
  applyLayoutDirection(locale.languageTag());
  setLayoutDirection(layoutDirectionForLanguage(locale.languageTag()));
}

void ZelmoraApp::startChecks() {
  // Marks this attempt. If a retry raises the count from 1 to 2, a runInitAuth still waiting with
  // 1 finds the mismatch and shows nothing.
  const int generation = ++_generation;
  // Drops the previous attempt's checks, so initAuth cannot read an old reply when a token has
  // since been removed.
  _model.setStaffTokenCheck(std::nullopt);
  _model.setTerminalTokenCheck(std::nullopt);
  if (present(_model.getStaffToken())) {
    auto check = started(_model.verifyStaffToken());
    // The same pending reply goes to the model and to the watcher, so the token is sent once for
    // both.
    _model.setStaffTokenCheck(check);
    watchTokenCheck(check, signin::kInvalidToken);
  }
  if (present(_model.getTerminalToken())) {
    auto check = started(_model.verifyTerminalToken());
    _model.setTerminalTokenCheck(check);
    watchTokenCheck(check, signin::kInvalidTerminalToken);
  }
  // Must come before runInitAuth. Coroutines run at once up to their first real wait, so with no
  // stored token initAuth finishes immediately and the home page is shown inside the next call. In
  // the other order the loading page would replace it.
  showPhase(Phase::Loading);
  runInitAuth(generation);
}

void ZelmoraApp::retry() {
  // The first press moves the phase to Loading, so a second press does nothing and no parallel
  // attempt starts.
  if (_phase != Phase::ConnectionError) return;
  startChecks();
}

QCoro::Task<void> ZelmoraApp::watchTokenCheck(store::Pending<Json> check, const char* rejection) {
  // The view may be destroyed during the wait, so it is checked before any member is used.
  // `rejection` is kept as a bare pointer across the wait, so callers must pass text that outlives
  // it.
  QPointer<ZelmoraApp> self(this);
  Json reply;
  try {
    reply = co_await check;
  } catch (...) {
    // A failed request says nothing about the token, so it stays. initAuth waits on the same check
    // and meets the error itself.
    co_return;
  }
  // Signs out on the exact rejection text alone. A connection error or any other reply leaves the
  // stored token in place.
  if (self && signin::replyError(reply) == QLatin1String(rejection)) co_await self->signOutOnRejectedToken();
}

QCoro::Task<void> ZelmoraApp::signOutOnRejectedToken() {
  QPointer<ZelmoraApp> self(this);
  if (_model.pendingOperationsExist()) {
    // Operations of this session still wait: signing out now would lose them.
    debugLog(QStringLiteral("stored token rejected; sign-out postponed while operations wait in the queue"));
    co_return;
  }
  // The token is removed before the event is sent, so listeners that look at the model find the
  // session already ended. The view is checked again because this waits too.
  co_await _model.removeCloudPrefixAndToken();
  if (self) self->_rebuildEvents->add(QString::fromLatin1(kRebuildAuthenticatedFalse));
}

QCoro::Task<void> ZelmoraApp::runInitAuth(int generation) {
  QPointer<ZelmoraApp> self(this);
  AppStateModel& model = _model;
  // Home is the default outcome: apart from the connection error, every exception caught below
  // still opens the home page, where homeFlags decides what the user sees.
  Phase outcome = Phase::Home;
  try {
    co_await initAuth(model);
  } catch (const std::runtime_error& e) {
    if (QString::fromUtf8(e.what()) == QLatin1String(kConnectionErrorText)) outcome = Phase::ConnectionError;
  } catch (...) {
  }
  // A destroyed view or a newer attempt makes this result void; showing it could cover the page of
  // the attempt now running.
  if (!self || self->_generation != generation) co_return;
  self->showPhase(outcome);
}

void ZelmoraApp::showPhase(Phase phase) {
  _phase = phase;
  switch (phase) {
    case Phase::Loading:
      // Cleared before the root is replaced, so the language watch and onRebuildEvent, which test
      // _home, do not reach for a scaffold that is no longer shown.
      _home = nullptr;
      _navigator->setRoot(new GlobalLoadingWidget);
      break;
    case Phase::ConnectionError: {
      _home = nullptr;
      _navigator->setRoot(new ConnectionErrorPage(l10n::l10n(this).terminal5b10c03ea4(), [this] { retry(); },  // "Для изначальной загрузки данных Zelmora необходимо подключение к сети Интернет. Подключите устройство к сети и повторите попытку."
                                                  staffName(_model)));
      break;
    }
    case Phase::Home:
      // An existing scaffold is kept, so showing Home twice does not lose the open tabs. The
      // navigation items are set before the scaffold is built, in the same order as in
      // onRebuildEvent.
      if (!_home) {
        _model.setNavigationItems();
        _home = new PlatformTabScaffold(_model, _rebuildEvents, homeTabPages(_model), homeFlags());
        _navigator->setRoot(_home, {.name = QStringLiteral("/")});
      }
      break;
  }
}

// Starts from the stored tokens and lets the last rebuild event override them. With a staff token
// stored, both signedIn and staffByPhone are true; after an authenticated-false event both become
// false even if the token is still there. pinAccepted becomes true only through the PIN event.
HomeFlags ZelmoraApp::homeFlags() const {
  HomeFlags f;
  const bool terminal = present(_model.getTerminalToken());
  const bool staff = present(_model.getStaffToken());
  f.signedIn = terminal || staff;
  f.staffByPhone = staff;
  f.pinAccepted = false;
  try {
    // The setting may throw when it cannot be read; the display mode then counts as off.
    f.displayMode = _model.terminalDisplayModeEnabled();
  } catch (const std::exception&) {
    f.displayMode = false;
  }
  if (_lastEvent) {
    const QString& e = *_lastEvent;
    if (e == QLatin1String(kRebuildAuthenticatedFalse)) {
      f.signedIn = false;
      f.staffByPhone = false;
    } else if (e == QLatin1String(kRebuildAuthenticatedTrue)) {
      f.signedIn = true;
      f.staffByPhone = false;
    } else if (e == QLatin1String(kRebuildAuthenticatedWithPinTrue)) {
      f.signedIn = true;
      f.staffByPhone = false;
      f.pinAccepted = true;
    } else if (e == QLatin1String(kRebuildAuthenticatedPhone)) {
      f.signedIn = true;
      f.staffByPhone = true;
    }
  }
  return f;
}

void ZelmoraApp::onRebuildEvent(const QString& text) {
  // Recorded even without a scaffold, so an event that comes during loading still shapes the flags
  // once Home is built. A text that is not a rebuild event clears the record, and the flags follow
  // the tokens again.
  _lastEvent = isRebuildEvent(text) ? std::optional<QString>(text) : std::nullopt;
  if (!_home) return;
  _model.setNavigationItems();
  _home->setFlags(homeFlags());
}

QWidget* ZelmoraApp::rootPage() const {
  Route* r = _navigator->rootRoute();
  return r ? r->content() : nullptr;
}

bool ZelmoraApp::canExit() const { return _navigator->canExit(); }

void ZelmoraApp::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The top-level window is known for sure only once the view is shown, and it can change if the
  // view is moved to another parent. The filter then moves along. When the view is itself the
  // window, closeEvent does the job and no filter is needed.
  if (QWidget* w = window(); w && w != _watchedWindow) {
    if (_watchedWindow) _watchedWindow->removeEventFilter(this);
    _watchedWindow = w;
    if (w != this) w->installEventFilter(this);
  }
}

void ZelmoraApp::closeEvent(QCloseEvent* event) {
  if (!canExit()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

bool ZelmoraApp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && !canExit()) {
    // Close events arrive accepted, so returning true alone would let the window close; ignore()
    // is what refuses it, and true keeps the window's own handler from seeing the event.
    event->ignore();  // a page that blocks leaving is open: the window stays
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora::ui
