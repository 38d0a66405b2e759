/*
 * Signs a staff member in by PIN and hands the result to the rest of the application. A completed
 * entry on the keypad starts _startPinCodeAuth(), which asks the shared throttle, looks the PIN up
 * through the model, builds a StaffMember from the entry found, stores it in the model and then
 * sends the rebuild event. _error, _success and _loading carry the state of an attempt; a step
 * that changes them calls rebuild(), which copies them to the keypad and the lock message. The
 * page can be destroyed while a coroutine waits, so the code after a wait goes through a guarded
 * pointer or through locals taken beforehand.
 */
#include "screens/login/login_terminal_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/dialog_manager.h"
#include "components/icons.h"
#include "components/leading_logo.h"
#include "components/loading_widget.h"
#include "components/pin_keypad.h"
#include "components/rebuild_events.h"
#include "components/round_number_box_widget.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "screens/common/centred_scroll_column.h"
#include "utils/json.h"
#include "state/app_state_model.h"
#include "records/staff_member.h"
#include "screens/common/sign_out.h"
#include "screens/login/sign_in_errors.h"
#include "services/signin/pin_attempts.h"
#include "utils/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// The text form of a value; an absent value becomes "null", which the users of the code treat as absent.
QString textForm(const Json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end() || it->is_null()) return QStringLiteral("null");
  if (it->is_string()) return qs(it->get<std::string>());
  return qs(jsonText(*it));
}

// The prefix comes from the caller, not from the entry. Absent id, name and roleId become empty
// strings, while fields such as inn and fiscalName stay unset, so a reader can tell a missing one
// from an empty one.
std::shared_ptr<sales::StaffMember> staffMemberFromEntry(const Json& entry, const QString& cloudPrefix) {
  auto m = std::make_shared<sales::StaffMember>();
  m->id = json::lenientText(entry, "_id").value_or(QString());
  m->cloudPrefix = cloudPrefix;
  m->name = json::lenientText(entry, "name").value_or(QString());
  m->fiscalName = json::lenientText(entry, "fiscalName");
  m->inn = json::lenientText(entry, "inn");
  m->roleId = json::lenientText(entry, "roleId").value_or(QString());
  const auto modules = entry.find("accessModules");
  // The member gets its own copy of the modules, and it is an object in every case: a missing key,
  // a null or an array gives {}. Readers can look up a module without testing the type first.
  m->accessModules = std::make_shared<Json>(modules != entry.end() && modules->is_object() ? *modules : Json::object());
  m->tipsQrCode = json::lenientText(entry, "tipsQrCode");
  m->tipsQrCodeBmp = json::lenientText(entry, "tipsQrCodeBmp");
  m->tipsQrCodeSber = json::lenientText(entry, "tipsQrCodeSber");
  m->tipsQrCodeSberBmp = json::lenientText(entry, "tipsQrCodeSberBmp");
  m->tipsNetmonetCode = textForm(entry, "tipsNetmonetCode");
  m->tipsSberCode = textForm(entry, "tipsSberCode");
  m->scheduleAdmin = json::lenientFlag(entry, "scheduleAdmin");
  m->kassaAdmin = json::lenientFlag(entry, "kassaAdmin");
  return m;
}

}  // namespace

LoginTerminalPage::LoginTerminalPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : SessionPage(model, rebuildEvents, parent) {
  setObjectName(QStringLiteral("loginTerminalPage"));
  const auto& t = l10n::l10n(this);
  appBar()->setLeading(new LeadingLogo);
  appBar()->setTitle(t.terminal07bc8804ca());  // "Вход в терминал"
  _cloudExit = appBarIconButton("cloudExitButton", Icon::Logout, 30);
  connect(_cloudExit, &QPushButton::clicked, this, [this] { confirmCloudExit(); });
  appBar()->setActions(appBarActionRow(_cloudExit));

  auto* scroll = makePageScrollArea();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 24, 16, 24);
  column->setSpacing(16);
  column->setAlignment(Qt::AlignHCenter);

  auto* title = new QLabel(t.terminal779c5ab957());  // "ПИН-КОД СОТРУДНИКА"
  title->setObjectName(QStringLiteral("pinTitle"));
  title->setAlignment(Qt::AlignHCenter);
  title->setFont(theme::font(22, QFont::DemiBold));
  column->addWidget(title, 0, Qt::AlignHCenter);

  _pad = new PinKeypad;
  // The PIN passed in is ignored because the coroutine reads typedPin() itself. Its task is not
  // kept: a QCoro task starts at once and runs on without an owner.
  _pad->setOnComplete([this](const QString&) { _startPinCodeAuth(); });
  _pad->setOnChanged([this](bool erased) {
    // Only erasing drops the last error and with it the red boxes; typing a digit leaves it in
    // place.
    if (erased) _error.reset();
    rebuild();
  });
  _lockLabel = makeSignInErrorLabel("pinLockMessage");
  _pad->insertBelowBoxes(_lockLabel);
  column->addWidget(_pad, 0, Qt::AlignHCenter);
  column->addStretch(1);
  scroll->setWidget(content);
  setBody(scroll);
  _pad->fitKeys(window() ? window()->height() : height());
  // Has to follow the creation of _pad, _lockLabel and _cloudExit, since rebuild() uses all three
  // without a null test.
  rebuild();
}

LoginTerminalPage::~LoginTerminalPage() { dispose(); }

RoundNumberBoxWidget* LoginTerminalPage::digitKey(int digit) const { return _pad->digitKey(digit); }
QPushButton* LoginTerminalPage::backspaceKey() const { return _pad->backspaceKey(); }
QLabel* LoginTerminalPage::digitBox(int slot) const { return _pad->digitBox(slot); }
LoadingWidget* LoginTerminalPage::spinner() const { return _pad->spinner(); }

void LoginTerminalPage::resizeEvent(QResizeEvent* event) {
  PageScreen::resizeEvent(event);
  _pad->fitKeys(window() ? window()->height() : height());
}

QString LoginTerminalPage::typedPin() const { return _pad->typedPin(); }

// An error wins over a success. The default QColor is an invalid colour and stands for "no
// colour".
QColor LoginTerminalPage::boxColour() const {
  if (_error) return theme::red;
  if (_success) return theme::green;
  return {};
}

void LoginTerminalPage::tapDigit(int digit) { _pad->tapDigit(digit); }

void LoginTerminalPage::tapBackspace() { _pad->tapBackspace(); }

void LoginTerminalPage::rebuild() {
  if (isDisposed()) return;
  _pad->setBoxColour(boxColour());
  _pad->setLoading(_loading);
  _cloudExit->setVisible(_model.staffHasAccessToCloudExit());
  // A wrong PIN shows only as red boxes; the text line is for the lock alone.
  const bool locked = _error && *_error == QLatin1String(kTooManyAttempts);
  _lockLabel->setVisible(locked);
  if (locked) _lockLabel->setText(l10n::l10n(this).terminal85932cc743());  // "Слишком много попыток входа. Пожалуйста, попробуйте позднее."
}

QCoro::Task<void> LoginTerminalPage::_startPinCodeAuth() {
  // Everything needed after the page may be gone is taken before the first wait. The model is held
  // by plain reference, so it must outlive the page.
  QPointer<LoginTerminalPage> self(this);
  AppStateModel& model = _model;
  QPointer<RebuildEvents> events = _rebuildEvents;
  _loading = true;
  rebuild();
  const QString pin = typedPin();
  auto& throttle = signin::PinAttemptThrottle::instance();
  // The lock is tested before the lookup, and an attempt made during it is not recorded as another
  // failure.
  if (throttle.isLocked()) {
    // Waiting out the lock: no PIN, the right one included, is looked at.
    _error = QString::fromLatin1(kTooManyAttempts);
    _success = false;
    _loading = false;
    rebuild();
    co_return;
  }
  // The keys stay hidden while the hashes are compared on a thread of their own.
  QCoro::Task<std::shared_ptr<Json>> finding = model.findTerminalStaffEntryByPinOffUi(pin);
  const std::shared_ptr<Json> entry = co_await std::move(finding);
  // A page closed during the lookup drops the answer, and neither a failure nor a success is
  // recorded. Past this test members are used directly, as no other wait comes before the success
  // delay.
  if (!self || self->isDisposed()) co_return;
  if (!entry) {
    throttle.recordFailure();
    _error = QString::fromLatin1(kInvalidPinCode);
    _success = false;
    _loading = false;
    rebuild();
    co_return;
  }
  // The prefix may not be in the model yet, so storage is tried once and the result tested again.
  // The dereference further down relies on this.
  if (!model.getCloudPrefix()) model.loadCloudPrefixFromStorage();
  if (!model.getCloudPrefix()) {
    // A known PIN but no cloud to sign in to: the keypad comes back, digits kept.
    _loading = false;
    rebuild();
    co_return;
  }
  // Recorded only once both the PIN and the prefix are there; the return above leaves the throttle
  // as it was.
  throttle.recordSuccess();
  auto member = staffMemberFromEntry(*entry, *model.getCloudPrefix());
  _error.reset();
  _success = true;
  rebuild();
  // _loading is still true here, so the green boxes show for 400 ms while the keypad stays in its
  // loading state.
  co_await delay(successDelayMs);
  // Only the page's own display depends on the page being alive. If it was closed during the
  // delay, the sign-in below still completes with the model, the member and the guarded events.
  if (self && !self->isDisposed()) {
    self->_loading = false;
    self->rebuild();
  }
  std::shared_ptr<sales::Check> noCheck;  // named: temporaries inside co_await are not safe with this compiler
  co_await model.setCurrentCheck(noCheck);
  model.setAuthenticatedStaffMember(std::move(member));
  // Sent last, so whoever rebuilds on it finds the current check cleared and the new staff member
  // already set.
  if (events) events->add(QString::fromLatin1(kRebuildAuthenticatedWithPinTrue));
}

void LoginTerminalPage::confirmCloudExit() {
  QPointer<LoginTerminalPage> self(this);
  // The dialog's callback may run after the page has gone, hence the guarded pointer instead of
  // this.
  DialogManager::showMaterialConfirmationDialog(this, cloudExitQuestion(), [self] {
    if (self) self->_signOutOfCloud();
  });
}

QCoro::Task<void> LoginTerminalPage::_signOutOfCloud() {
  co_await signOutOfCloud(_model, _rebuildEvents);
}

}  // namespace zelmora::ui
