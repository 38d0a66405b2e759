#include "screens/login/login_terminal_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/dialog_manager.h"
#include "components/icons.h"
#include "components/leading_logo.h"
#include "components/loading_widget.h"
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

std::shared_ptr<sales::StaffMember> staffMemberFromEntry(const Json& entry, const QString& cloudPrefix) {
  auto m = std::make_shared<sales::StaffMember>();
  m->id = json::lenientText(entry, "_id").value_or(QString());
  m->cloudPrefix = cloudPrefix;
  m->name = json::lenientText(entry, "name").value_or(QString());
  m->fiscalName = json::lenientText(entry, "fiscalName");
  m->inn = json::lenientText(entry, "inn");
  m->roleId = json::lenientText(entry, "roleId").value_or(QString());
  const auto modules = entry.find("accessModules");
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
  appBar()->setTitle(t.terminal07bc8804ca());
  _cloudExit = appBarIconButton("cloudExitButton", Icon::Logout, 30);
  connect(_cloudExit, &QPushButton::clicked, this, [this] { confirmCloudExit(); });
  appBar()->setActions(appBarActionRow(_cloudExit));

  auto* scroll = makePageScrollArea();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 24, 16, 24);
  column->setSpacing(16);
  column->setAlignment(Qt::AlignHCenter);

  auto* title = new QLabel(t.terminal779c5ab957());
  title->setObjectName(QStringLiteral("pinTitle"));
  title->setAlignment(Qt::AlignHCenter);
  title->setFont(theme::font(22, QFont::DemiBold));
  column->addWidget(title, 0, Qt::AlignHCenter);

  auto* boxes = new QWidget;
  auto* boxRow = new QHBoxLayout(boxes);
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
  column->addWidget(boxes, 0, Qt::AlignHCenter);

  _lockLabel = makeSignInErrorLabel("pinLockMessage");
  column->addWidget(_lockLabel);

  column->addWidget(buildKeypad(), 0, Qt::AlignHCenter);
  column->addStretch(1);
  scroll->setWidget(content);
  setBody(scroll);
  resizeKeys();
  rebuild();
}

LoginTerminalPage::~LoginTerminalPage() { dispose(); }

QWidget* LoginTerminalPage::buildKeypad() {
  auto* pad = new QWidget;
  pad->setObjectName(QStringLiteral("pinKeypad"));
  auto* rows = new QVBoxLayout(pad);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(10);
  const int side = 60;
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
  rows->addWidget(_keyRows[0]);
  rows->addWidget(_keyRows[1]);
  rows->addWidget(_keyRows[2]);
  rows->addWidget(_spinnerRow);
  rows->addWidget(_keyRows[3]);
  return pad;
}

void LoginTerminalPage::resizeEvent(QResizeEvent* event) {
  PageScreen::resizeEvent(event);
  resizeKeys();
}

void LoginTerminalPage::resizeKeys() {
  const QWidget* w = window() ? window() : this;
  const int side = std::max(40, w->height() / 9);
  if (side == _keySide) return;
  _keySide = side;
  for (auto* key : _keys)
    if (key) key->setFixedSize(side, side);
  _backspace->setFixedSize(side, side);
  _backspace->setIcon(makeIcon(Icon::Backspace, 33, theme::isDarkMode() ? theme::white : theme::black));
  _backspace->setIconSize(QSize(33, 33));
}

QString LoginTerminalPage::typedPin() const {
  QString pin;
  for (const auto& slot : _slots)
    if (slot) pin += QString::number(*slot);
  return pin;
}

QColor LoginTerminalPage::boxColour() const {
  if (_error) return theme::red;
  if (_success) return theme::green;
  return {};
}

void LoginTerminalPage::tapDigit(int digit) {
  if (_loading) return;  // the keypad is hidden while a check runs
  for (auto& slot : _slots) {
    if (!slot) {
      slot = digit;
      break;
    }
  }
  rebuild();
  if (_slots[3]) _startPinCodeAuth();
}

void LoginTerminalPage::tapBackspace() {
  if (_loading) return;
  _error.reset();
  for (auto it = _slots.rbegin(); it != _slots.rend(); ++it) {
    if (*it) {
      it->reset();
      break;
    }
  }
  rebuild();
}

void LoginTerminalPage::rebuild() {
  if (isDisposed()) return;
  const bool dark = theme::isDarkMode();
  const QColor coloured = boxColour();
  const QColor digitColour = coloured.isValid() ? coloured : (dark ? theme::white : theme::black);
  const QColor lineColour = coloured.isValid() ? coloured : QColor(0xE0, 0xE0, 0xE0);
  for (size_t i = 0; i < 4; ++i) {
    _digitLabels[i]->setText(_slots[i] ? QString::number(*_slots[i]) : QString());
    _digitLabels[i]->setStyleSheet(QStringLiteral("color: %1;").arg(digitColour.name()));
    _digitLines[i]->setStyleSheet(QStringLiteral("background: %1;").arg(lineColour.name()));
  }
  _keyRows[0]->setVisible(!_loading);
  _keyRows[1]->setVisible(!_loading);
  _keyRows[2]->setVisible(!_loading);
  _keyRows[3]->setVisible(!_loading);
  _spinnerRow->setVisible(_loading);
  _cloudExit->setVisible(_model.staffHasAccessToCloudExit());
  const bool locked = _error && *_error == QLatin1String(kTooManyAttempts);
  _lockLabel->setVisible(locked);
  if (locked) _lockLabel->setText(l10n::l10n(this).terminal85932cc743());
}

QCoro::Task<void> LoginTerminalPage::_startPinCodeAuth() {
  QPointer<LoginTerminalPage> self(this);
  AppStateModel& model = _model;
  QPointer<RebuildEvents> events = _rebuildEvents;
  _loading = true;
  rebuild();
  const QString pin = typedPin();
  auto& throttle = signin::PinAttemptThrottle::instance();
  if (throttle.isLocked()) {
    // Waiting out the lock: no PIN, the right one included, is looked at.
    _error = QString::fromLatin1(kTooManyAttempts);
    _success = false;
    _loading = false;
    rebuild();
    co_return;
  }
  const std::shared_ptr<Json> entry = model.findTerminalStaffEntryByPin(pin);
  if (!entry) {
    throttle.recordFailure();
    _error = QString::fromLatin1(kInvalidPinCode);
    _success = false;
    _loading = false;
    rebuild();
    co_return;
  }
  if (!model.getCloudPrefix()) model.loadCloudPrefixFromStorage();
  if (!model.getCloudPrefix()) {
    // A known PIN but no cloud to sign in to: the keypad comes back, digits kept.
    _loading = false;
    rebuild();
    co_return;
  }
  throttle.recordSuccess();
  auto member = staffMemberFromEntry(*entry, *model.getCloudPrefix());
  _error.reset();
  _success = true;
  rebuild();
  co_await delay(successDelayMs);
  if (self && !self->isDisposed()) {
    self->_loading = false;
    self->rebuild();
  }
  std::shared_ptr<sales::Check> noCheck;  // named: temporaries inside co_await are not safe with this compiler
  co_await model.setCurrentCheck(noCheck);
  model.setAuthenticatedStaffMember(std::move(member));
  if (events) events->add(QString::fromLatin1(kRebuildAuthenticatedWithPinTrue));
}

void LoginTerminalPage::confirmCloudExit() {
  QPointer<LoginTerminalPage> self(this);
  DialogManager::showMaterialConfirmationDialog(this, cloudExitQuestion(), [self] {
    if (self) self->_signOutOfCloud();
  });
}

QCoro::Task<void> LoginTerminalPage::_signOutOfCloud() {
  co_await signOutOfCloud(_model, _rebuildEvents);
}

}  // namespace zelmora::ui
