/*
 * Finds a guest by scanned card or typed phone, shows the guest's data, lets the cashier choose
 * how many bonus points and gift cents to spend, and hands the choice to a callback. Scanner,
 * camera and suggestion taps meet in _lookUp, typing goes through a delayed suggestion request,
 * and a reply with a guest goes to _applyFoundGuest, which then loads the gift balance. Requests
 * are tied together by _generation: a reply is applied only while its number is current. State
 * changes end in _refresh, which rebuilds everything below the phone field. Closing by any route
 * runs _onClosed once.
 */
#include "screens/check_guest/guest_attachment_sheet.h"

#include "components/account_currency.h"
#include "components/app_bar.h"
#include "components/bottom_sheet.h"
#include "components/camera_scanner_view.h"
#include "components/icons.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/overlay_host.h"
#include "components/sound_player.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/gift_certificate_purchase.h"
#include "records/guest.h"
#include "records/guest_grade.h"
#include "records/organization.h"
#include "screens/check_guest/guest_cloud_answer.h"
#include "screens/check_guest/guest_texts.h"
#include "screens/scanning/scan_beep.h"
#include "services/guests/guests_repository.h"
#include "services/pricing/pricing_engine.h"
#include "services/queue/gift_certificates_repository.h"
#include "services/scanning/scanned_code_rules.h"
#include "services/scanning/scanner_channel.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Has to stand before the ZXing includes, since a macro affects only the headers read after it.
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cmath>

namespace zelmora::ui {

namespace {

constexpr int guestSuggestionDelayMs = 500;
constexpr int guestQrSize = 200;
// Blank border on each side of a code, in pixels: a 200 pixel image leaves 200 - 2 * 20 = 160 for
// the modules.
constexpr int guestQrMargin = 20;

QLabel* guestSheetLabel(const QString& text, int size, QFont::Weight weight = QFont::Normal,
                        const QColor& colour = theme::black) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setFont(theme::font(size, weight));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
  return label;
}

QPushButton* guestSheetButton(const char* name, const QString& text, const QColor& colour) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromLatin1(name));
  button->setMinimumHeight(48);
  button->setFont(theme::font(15, QFont::Bold));
  // The placeholders are not in reading order: %2 is the background of the disabled state and %3
  // the text colour, matching the order of the arg call.
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 8px;"
                                       " padding: 0 18px; } QPushButton:disabled { background: %2; }")
                            .arg(colour.name(), theme::lightGrey.name(), theme::white.name()));
  return button;
}

QWidget* guestSheetBadge(const QString& text, const QColor& colour) {
  auto* badge = new QLabel(text);
  badge->setFont(theme::font(14, QFont::Bold));
  badge->setStyleSheet(
      QStringLiteral("color: %2; background: %1; border-radius: 6px; padding: 4px 10px;")
          .arg(colour.name(), theme::white.name()));
  // The Maximum policy keeps the badge as narrow as its text instead of letting the column stretch
  // it.
  badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return badge;
}

QCheckBox* guestSheetSwitch(const char* name, const QString& text, bool on) {
  auto* box = new QCheckBox(text);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(on);
  box->setFont(theme::font(16));
  box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 10px; } QCheckBox::indicator { width: 24px; height: 24px; }"));
  box->setMinimumHeight(36);
  return box;
}

}  // namespace

// Declared ahead because the constructor and _wide need it, while the definition stands further
// down.
static QString guestSheetDeviceMode(const QWidget* sheet);

GuestAttachmentSheet::GuestAttachmentSheet(AppStateModel& state, std::shared_ptr<sales::Check> check,
                                           GuestSheetResult onResult, QWidget* parent)
    : QWidget(parent),
      _state(state),
      _check(std::move(check)),
      _onResult(std::move(onResult)),
      _guests(std::make_shared<guests::GuestsRepository>()),
      _player(new SoundPlayer(this)) {
  setObjectName(QStringLiteral("guestAttachmentSheet"));
  // The caps are worked out on this copy, so putting a candidate guest's personal discount on it
  // never touches the open check. Without a check an empty one stands in, and the calculations
  // need no null test.
  _checkCopy = _check ? _check->makeCopy() : std::make_shared<sales::Check>();
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new AppBar(this);
  bar->setTitle(t.terminal3c675d7315());  // "ПОИСК ГОСТЕЙ"
  // The sheet covers the whole window: its own way out, with nothing handed back.
  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("guestSheetClose"));
  close->setIcon(makeIcon(Icon::Close, 24, theme::white));
  close->setIconSize(QSize(24, 24));
  close->setAutoRaise(true);
  close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  connect(close, &QToolButton::clicked, this, [this] { closeSheet(); });
  bar->setLeading(close);
  column->addWidget(bar);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget;
  scroll->setWidget(body);
  column->addWidget(scroll, 1);

  const bool wide = _wide();
  // QHBoxLayout and QVBoxLayout share only the base class, so one branch is cast to give the
  // conditional expression a common type.
  QBoxLayout* row = wide ? static_cast<QBoxLayout*>(new QHBoxLayout(body)) : new QVBoxLayout(body);
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(16);
  _camera = new CameraScannerView(CameraCodeFormat::ean13 | CameraCodeFormat::ean8 | CameraCodeFormat::code128, body);
  _camera->setObjectName(QStringLiteral("guestCamera"));
  _camera->setFixedSize(400, 300);
  _camera->setCornerRadius(16);
  // A terminal in a landscape class holds its camera sideways.
  if (guestSheetDeviceMode(this).endsWith(u"Landscape")) _camera->setQuarterTurns(3);
  row->addWidget(_camera, 0, wide ? Qt::AlignTop : Qt::AlignHCenter);
  // The task returned by onDetect is dropped here and runs on by itself. It takes the codes by
  // value because the signal's vector may be gone after the first suspension.
  connect(_camera, &CameraScannerView::detected, this,
          [this](const std::vector<DetectedCode>& codes) { onDetect(codes); });

  auto* guestColumnWidget = new QWidget(body);
  auto* guestColumn = new QVBoxLayout(guestColumnWidget);
  guestColumn->setContentsMargins(0, 0, 0, 0);
  guestColumn->setSpacing(12);
  guestColumn->addWidget(guestSheetLabel(
      t.terminal0a5ae6b8e4(), 16));  // "Отсканируйте штрихкод карты лояльности гостя, либо введите его номер телефона."

  _phone = new keyboard::KeyboardTextController(this);
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = _phone;
  o.placeholder = t.terminalc87b1ae542();  // "Телефон / имя гостя"
  o.showClearButton = false;
  o.prefix = new IconView(Icon::PhoneUpright, 22, theme::grey);
  // Spinner and status icon share the suffix slot of the field, and _refresh never shows both at
  // once.
  auto* suffix = new QWidget;
  auto* suffixRow = new QHBoxLayout(suffix);
  suffixRow->setContentsMargins(0, 0, 0, 0);
  _phoneSpinner = new LoadingWidget(20, 0, std::nullopt, suffix);
  _phoneStatus = new IconView(Icon::CheckCircle, 24, theme::green, suffix);
  _phoneStatus->setObjectName(QStringLiteral("guestLookupStatus"));
  suffixRow->addWidget(_phoneSpinner);
  suffixRow->addWidget(_phoneStatus);
  o.suffix = suffix;
  o.onChanged = [this](const QString& text, const keyboard::TextValue&) { onPhoneChanged(text); };
  o.onClear = [] {};
  _phoneField = new keyboard::VirtualKeyboardTextField(std::move(o), guestColumnWidget);
  _phoneField->setObjectName(QStringLiteral("guestPhoneField"));
  guestColumn->addWidget(_phoneField);

  // An empty placeholder, so that the first _refresh already has a widget in the layout to
  // replace.
  _dynamic = new QWidget(guestColumnWidget);
  _dynamicColumn = new QVBoxLayout(_dynamic);
  _dynamicColumn->setContentsMargins(0, 0, 0, 0);
  guestColumn->addWidget(_dynamic);
  guestColumn->addStretch(1);
  row->addWidget(guestColumnWidget, 1);

  QPointer<GuestAttachmentSheet> self(this);
  // The previous receiver has to be read before install replaces it. _onClosed needs it to hand
  // the scanner back.
  _scansBefore = scanning::ScannerChannel::installed();
  // The scanner channel may hold this function longer than the sheet lives, so it goes through a
  // QPointer and also ignores codes that arrive after closing.
  scanning::ScannerChannel::install(this, [self](const QString& code) {
    if (self && !self->_closed) self->onBarcodeScanned(code);
  });
  // The widgets used by _refresh all exist by now. The camera starts last, when detections can
  // already be shown.
  _refresh();
  _camera->start();
}

// The repositories stay with the calls still under way, which finish and are dropped.
GuestAttachmentSheet::~GuestAttachmentSheet() { _onClosed(); }

GuestAttachmentSheet* GuestAttachmentSheet::show(AppStateModel& state, std::shared_ptr<sales::Check> check,
                                                 GuestSheetResult onResult) {
  auto* sheet = new GuestAttachmentSheet(state, std::move(check), std::move(onResult));
  // The sheet is not dismissible by the user through the route itself, which leaves the close
  // button and adding the guest as the ways out built here.
  Route* route = showModalBottomSheet(Navigator::root(), sheet, {.fullHeight = true, .dismissible = false});
  if (route) {
    QPointer<GuestAttachmentSheet> guard(sheet);
    // Covers a route that ends without closeSheet, for example when the navigator pops it. After
    // closeSheet the second call to _onClosed does nothing.
    QObject::connect(route, &Route::finished, sheet, [guard] {
      if (guard) guard->_onClosed();
    });
  }
  return sheet;
}

// The layout class of the window the sheet covers.
static QString guestSheetDeviceMode(const QWidget* sheet) {
  // The navigator's host is preferred because the constructor asks for the class before the sheet
  // has been placed in its route. A host that has no size yet gives way to the sheet's own window.
  const QWidget* host = Navigator::root() ? static_cast<const QWidget*>(Navigator::root()->host()) : nullptr;
  if (!host || host->size().isEmpty()) host = sheet->window();
  const QSize size = host ? host->size() : QSize(1280, 800);
  return AppStateModel::getDeviceMode(size.width(), size.height());
}

// Only this one class puts camera and guest side by side. The camera rotation in the constructor
// tests for the ending "Landscape" and so covers more classes than this does.
bool GuestAttachmentSheet::_wide() const { return guestSheetDeviceMode(this) == u"tabletLandscape"; }

QString GuestAttachmentSheet::_currencySign() const { return accountCurrencySymbol(_state); }

double GuestAttachmentSheet::_percentOfBonuses() const {
  const auto id = _state.getTerminalOrganization();
  const auto organization = id ? _state.getOrganizationById(*id) : nullptr;
  // No terminal organization, an unknown one, or one without the setting all mean that bonuses may
  // cover up to 100 percent.
  if (!organization || !organization->percentOfBonusesInCheck) return 100;
  return organization->percentOfBonusesInCheck->toDouble();
}

bool GuestAttachmentSheet::_allowGuestCreation() const {
  const auto id = _state.getTerminalOrganization();
  const auto organization = id ? _state.getOrganizationById(*id) : nullptr;
  // Creation is off unless the organization exists and allows it explicitly.
  return organization && organization->allowGuestCreation.value_or(false);
}

// The largest number of points this guest may spend on the check. It is computed afresh on every
// call, since the total depends on the personal discount that _applyFoundGuest puts on the copy.
double GuestAttachmentSheet::bonusCap() const {
  if (!_guest || !_guest->bonus) return 0;
  const auto engine = _state.checkEditingPricingEngine();
  return maxBonusesInCheck(*_checkCopy, _guest->bonus->toDouble(), _percentOfBonuses(),
                           [&engine](const std::shared_ptr<sales::Check>& c) { return engine.getCheckTotal(c); });
}

// The largest gift amount in cents. Points come first: the points actually applied, limited by
// bonusCap, go into the calculation, so changing them can change this cap as well.
qint64 GuestAttachmentSheet::giftCap() const {
  if (!_guest) return 0;
  const auto engine = _state.checkEditingPricingEngine();
  return maxGiftCentsInCheck(*_checkCopy, _spending.appliedBonusPoints(bonusCap()), _spending.balanceCents,
                             [&engine](const std::shared_ptr<sales::Check>& c) { return engine.getCheckTotal(c); });
}

bool GuestAttachmentSheet::canAdd() const { return _spending.canAdd(_guest != nullptr); }

// The button appears only for a phone that can be normalized, with no guest chosen and no search
// running. The search test also blocks a second press while a creation is under way.
bool GuestAttachmentSheet::creationOffered() const {
  return !_guest && !_searching && _allowGuestCreation() &&
         sales::GiftCertificatePurchase::normalizePhone(_phone->text()).has_value();
}

// Zero means that no timer is pending, so the method can be called at any time.
void GuestAttachmentSheet::_cancelDebounce() {
  if (_debounce) appClock().cancel(_debounce);
  _debounce = 0;
}

QCoro::Task<void> GuestAttachmentSheet::onBarcodeScanned(QString code) {
  // A repeated read of the last code is ignored, because a card held in front of a reader keeps
  // reporting the same text. Another code in between makes the first one acceptable again. Camera
  // and scanner share this memory.
  if (_closed || _searching || _lastScanned == code) co_return;
  _lastScanned = code;
  auto lookup = _lookUp(code, std::nullopt, true);
  co_await std::move(lookup);
}

QCoro::Task<void> GuestAttachmentSheet::onDetect(std::vector<DetectedCode> codes) {
  QPointer<GuestAttachmentSheet> self(this);
  for (const DetectedCode& detected : codes) {
    // The sheet may have been closed or destroyed while the previous code of the list was looked
    // up, so the pointer is tested before each further code.
    if (!self || self->_closed) co_return;
    const QString text = scanning::cameraCodeText(detected.rawBytes, detected.text);
    // Several codes in one frame are handled in turn: with A and B, the lookup of A is awaited
    // first, and only then is B compared and looked up.
    if (text.isEmpty() || self->_searching || self->_lastScanned == text) continue;
    self->_lastScanned = text;
    auto lookup = self->_lookUp(text, std::nullopt, true);
    co_await std::move(lookup);
  }
}

QCoro::Task<void> GuestAttachmentSheet::selectSuggestion(int row) {
  // The row was captured when the card was built and the list may have changed since, hence the
  // range test.
  if (_closed || row < 0 || row >= int(_suggestions.size())) co_return;
  // Copied out first, because _lookUp clears the suggestions.
  const QString phone = _suggestions[size_t(row)].first;
  auto lookup = _lookUp(std::nullopt, phone, false);
  co_await std::move(lookup);
}

// The common path of scans and chosen suggestions, which pass a barcode or a phone respectively.
// It drops the old guest at once, so a guest from an earlier search cannot be added while the new
// one is awaited.
QCoro::Task<void> GuestAttachmentSheet::_lookUp(std::optional<QString> barcode, std::optional<QString> phone,
                                                bool fromScan) {
  _cancelDebounce();
  // Every new search takes its own number. If this one is 5 and the cashier types before the
  // reply, onPhoneChanged makes it 6, and the reply for 5 is dropped below.
  const int generation = ++_generation;
  _suggestions.clear();
  _guest.reset();
  _searching = true;
  if (fromScan) {
    // Set in advance but not visible yet: _refresh hides both the icon and the text while
    // _searching is true.
    _outcome = Outcome::notFound;
    playScanBeep(_state, *_player);
  } else {
    // The flag makes onPhoneChanged return early if the field reports this text as a change.
    // Otherwise that would raise the generation and cancel the lookup being started.
    _settingPhone = true;
    _phone->setText(phone.value_or(QString()));
    _settingPhone = false;
    _phoneField->hideKeyboard();
  }
  _refresh();
  // From here on the sheet may be deleted during the wait, so what is needed later is held in
  // locals: a guarded pointer, a shared repository and the host.
  QPointer<GuestAttachmentSheet> self(this);
  std::shared_ptr<guests::GuestsRepository> repository = _guests;
  const QString host = _state.getCloudApiUrl();
  // A reply that does not read ends the search as not found.
  QCoro::Task<Json> asking = guestCloudAnswer(repository->findGuestByBarcodeOrPhoneNumber(host, barcode, phone),
                                              QStringLiteral("Could not read the guest lookup: "));
  const Json answer = co_await std::move(asking);
  if (!self || self->_closed || self->_generation != generation) co_return;
  // Looking up a key is meant for objects only, so any other answer, null included, goes to end()
  // and counts as not found.
  const auto found = answer.is_object() ? answer.find("foundGuest") : answer.end();
  if (found == answer.end() || !found->is_object()) {
    self->_outcome = Outcome::notFound;
  } else {
    self->_applyFoundGuest(*found, false, fromScan);
  }
  self->_searching = false;
  // Wallet codes belong to the previous guest, so their section is closed and the button for them
  // comes back.
  self->_qrShown = false;
  self->_qrLoading = false;
  self->_refresh();
}

// Makes the guest in a reply the current one. `created` marks a guest just made by createGuest,
// and `fromScan` says that the phone field does not show the guest's number yet.
void GuestAttachmentSheet::_applyFoundGuest(const Json& found, bool created, bool fromScan) {
  std::shared_ptr<sales::Guest> guest;
  try {
    guest = sales::Guest::fromJson(found);
  } catch (...) {
    // current_exception is valid only inside the handler. After logging, the guest stays null and
    // the record is treated as not found.
    debugLog(u"Could not read the found guest: " + errorText(std::current_exception()));
  }
  if (!guest) {
    _outcome = Outcome::notFound;
    return;
  }
  _guest = guest;
  _outcome = Outcome::found;
  if (fromScan) {
    _settingPhone = true;
    _phone->setText(guest->phone);
    _settingPhone = false;
  }
  // Has to be set before a cap is computed, since both caps are taken from the total of this copy.
  // A guest without a discount clears the one left by the previous guest.
  _checkCopy->appliedPersonalDiscount = guest->personalDiscount;
  // A missing, zero or negative balance all count as having no points.
  const bool noPoints = !guest->bonus || guest->bonus->toDouble() <= 0;
  _spending.startOver(created || noPoints);
  _qrCodes.reset();
  // Called last because it reads _guest. It runs up to its first wait at once, so the old balance
  // is reset before this method returns.
  loadGiftBalance();
}

void GuestAttachmentSheet::onPhoneChanged(const QString& text) {
  // Text put in by the sheet itself is not a search.
  if (_settingPhone || _closed) return;
  _cancelDebounce();
  // Raised even for text too short to search, so that a reply still on its way cannot fill the
  // list after the field was shortened.
  const int generation = ++_generation;
  _outcome = Outcome::none;
  _guest.reset();
  _suggestions.clear();
  const QString trimmed = text.trimmed();
  // Measured after trimming: "12 " counts as two characters and asks nothing, "123" starts a
  // search. The spinner is on from the first moment, including the delay before the request.
  _searching = trimmed.size() > 2;
  _refresh();
  if (trimmed.size() <= 2) return;
  _debounce = appClock().callAfter(
      guestSuggestionDelayMs,
      [this, generation, trimmed] {
        // The timer has fired, so its id is forgotten and _cancelDebounce will not try to cancel
        // it later.
        _debounce = 0;
        // Everything is passed as parameters instead of captures. Parameters are copied into the
        // coroutine frame, while captures would go with the temporary lambda object at the first
        // suspension.
        [](QPointer<GuestAttachmentSheet> self, std::shared_ptr<guests::GuestsRepository> repository, QString host,
           int generation, QString text) -> QCoro::Task<void> {
          QCoro::Task<Json> asking =
              guestCloudAnswer(repository->fetchGuestSuggestions(std::move(host), std::move(text)),
                               QStringLiteral("Could not read the guest suggestions: "));
          const Json answer = co_await std::move(asking);
          if (!self || self->_closed || self->_generation != generation) co_return;
          self->_suggestions.clear();
          const auto list = answer.is_object() ? answer.find("suggestions") : answer.end();
          if (list != answer.end() && list->is_array()) {
            for (const Json& s : *list) {
              // Entries that are not objects are skipped. A missing or non-text phone or name
              // becomes an empty string, and the card is still listed.
              if (!s.is_object()) continue;
              const auto phone = s.find("phone");
              const auto name = s.find("name");
              self->_suggestions.emplace_back(
                  phone != s.end() && phone->is_string() ? QString::fromStdString(phone->get<std::string>()) : QString(),
                  name != s.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString());
            }
          }
          self->_searching = false;
          self->_qrShown = false;
          self->_qrLoading = false;
          self->_refresh();
        }(QPointer<GuestAttachmentSheet>(this), _guests, _state.getCloudApiUrl(), generation, trimmed);
      },
      this);
}

QCoro::Task<void> GuestAttachmentSheet::createGuest() {
  if (!creationOffered()) co_return;
  const std::optional<QString> phone = sales::GiftCertificatePurchase::normalizePhone(_phone->text());
  if (!phone) co_return;
  // Creating does not raise the number, it only remembers it. If the text was edited or a scan
  // came in meanwhile, the numbers differ and the created guest is not applied.
  const int generation = _generation;
  _searching = true;
  _refresh();
  QPointer<GuestAttachmentSheet> self(this);
  std::shared_ptr<guests::GuestsRepository> repository = _guests;
  const QString host = _state.getCloudApiUrl();
  const sales::Guest guest = sales::Guest::fromPhone(*phone);
  QCoro::Task<Json> creating =
      guestCloudAnswer(repository->createGuest(host, guest), QStringLiteral("Could not read the created guest: "));
  const Json answer = co_await std::move(creating);
  if (!self || self->_closed) co_return;
  if (self->_generation == generation) {
    const auto found = answer.is_object() ? answer.find("foundGuest") : answer.end();
    // Passing `created` as true makes the spending start over as for a guest without points. With
    // an unusable answer no guest is set, and the create button is offered again.
    if (found != answer.end() && found->is_object()) self->_applyFoundGuest(*found, true, false);
  }
  self->_searching = false;
  self->_refresh();
}

QCoro::Task<void> GuestAttachmentSheet::showQrCodes() {
  // _qrShown is set before the request goes out, so a second press while it is loading stops here.
  if (_closed || !_guest || _qrShown) co_return;
  const int generation = _generation;
  _qrCodes.reset();
  _qrLoading = true;
  _qrShown = true;
  _refresh();
  QPointer<GuestAttachmentSheet> self(this);
  std::shared_ptr<guests::GuestsRepository> repository = _guests;
  const QString host = _state.getCloudApiUrl();
  const QString realId = _guest->realId.value_or(QString());
  QCoro::Task<Json> asking =
      guestCloudAnswer(repository->generateLoyaltyQrCodes(host, realId), QStringLiteral("Could not read the wallet codes: "));
  const Json answer = co_await std::move(asking);
  // A newer guest's codes are its own: a late reply for the last one is dropped.
  if (!self || self->_closed || self->_generation != generation) co_return;
  const auto codes = answer.is_object() ? answer.find("qrCodes") : answer.end();
  // Left empty when the answer has no such object, which _buildQrCodes shows as the failure text.
  if (codes != answer.end() && codes->is_object()) self->_qrCodes = *codes;
  self->_qrLoading = false;
  self->_refresh();
}

// Loads the gift balance of the current guest. It is called for a new guest and again by the retry
// button, and ends with a balance, with balanceFailed, or without asking at all.
QCoro::Task<void> GuestAttachmentSheet::loadGiftBalance() {
  // Kept to recognise the guest after the wait. The pointer comparison adds to the generation
  // test, because creating a guest sets _guest without raising the number.
  const std::shared_ptr<sales::Guest> guest = _guest;
  const int generation = _generation;
  _spending.resetBalance();
  // A guest without a realId has nothing to ask the balance by, and for a check from an online
  // order it is not requested. The balance then stays reset and is not marked as failed.
  if (!guest || !guest->realId || (_check && _check->onlineOrderId)) {
    _refresh();
    co_return;
  }
  _spending.balanceLoading = true;
  _refresh();
  if (!_gifts) _gifts = std::make_shared<queue::GiftCertificatesRepository>();
  QPointer<GuestAttachmentSheet> self(this);
  std::shared_ptr<queue::GiftCertificatesRepository> gifts = _gifts;
  const QString host = _state.getCloudApiUrl();
  Json body = Json::object();
  body["action"] = "balance";
  body["clientId"] = guest->realId->toStdString();
  // A failed request answers null, which has no balance.
  QCoro::Task<Json> asking =
      guestCloudAnswer(gifts->request(host, std::move(body)), QStringLiteral("Could not load the gift balance: "));
  const Json answer = co_await std::move(asking);
  if (!self || self->_closed || self->_generation != generation || self->_guest != guest) co_return;
  const auto cents = answer.is_object() ? answer.find("balanceCents") : answer.end();
  // Only a JSON integer is accepted: 1500 is taken as 1500 cents, while 1500.0, a text or a
  // missing value marks the load as failed and brings up the retry button.
  if (cents != answer.end() && cents->is_number_integer()) {
    self->_spending.balanceCents = cents->get<qint64>();
  } else {
    self->_spending.balanceFailed = true;
  }
  self->_spending.balanceLoading = false;
  self->_refresh();
}

void GuestAttachmentSheet::setEarnBonus(bool on) {
  _spending.setEarnBonus(on);
  _refresh();
}

void GuestAttachmentSheet::setSpendBonus(bool on) {
  _spending.setSpendBonus(on);
  _refresh();
}

void GuestAttachmentSheet::setSpendGift(bool on) {
  _spending.setSpendGift(on);
  _refresh();
}

// `value` is in points, already divided by 100 by the slider's slots.
void GuestAttachmentSheet::moveBonusSlider(double value) {
  const double cap = bonusCap();
  const auto engine = _state.checkEditingPricingEngine();
  const std::shared_ptr<sales::Check> copy = _checkCopy;
  const qint64 balance = _spending.balanceCents;
  // The gift limit is passed as a function of the points, because it has to be worked out for the
  // new number of points and not for the one still stored.
  _spending.moveBonusSlider(value, cap, [&](qint64 points) {
    return maxGiftCentsInCheck(*copy, points, balance,
                               [&engine](const std::shared_ptr<sales::Check>& c) { return engine.getCheckTotal(c); });
  });
  _refresh();
}

void GuestAttachmentSheet::moveGiftSlider(double cents) {
  _spending.moveGiftSlider(cents, giftCap());
  _refresh();
}

void GuestAttachmentSheet::addToCheck() {
  // Tested again here, since the button's enabled state is only as fresh as the last _refresh.
  if (_closed || !canAdd()) return;
  // Result, guest and callback are copied before closing, because the sheet may be destroyed with
  // its route. After closeSheet no member is used, and whatever the callback shows comes after the
  // sheet was told to close.
  const GuestSpendingResult result = _spending.result(bonusCap(), giftCap());
  const std::shared_ptr<sales::Guest> guest = _guest;
  const GuestSheetResult callback = _onResult;
  closeSheet();
  if (callback) callback(guest, result.bonusPoints, result.giftCents);
}

void GuestAttachmentSheet::closeSheet() {
  // Runs before the route is popped, so scans and late replies are already shut out while it goes
  // away.
  _onClosed();
  Navigator* navigator = Navigator::of(this);
  Route* route = navigator ? navigator->routeOf(this) : nullptr;
  // A route that is no longer active is already on its way out and must not be popped a second
  // time.
  if (navigator && route && route->isActive()) navigator->popRoute(route);
}

void GuestAttachmentSheet::_onClosed() {
  // The close button, the route's finished signal and the destructor can all lead here for the
  // same sheet, so everything below runs once.
  if (_closed) return;
  _closed = true;
  _cancelDebounce();
  // Makes the replies still under way out of date, in addition to the _closed flag they test.
  ++_generation;
  if (_camera) _camera->stop();
  if (_player) _player->stop();
  // Names this sheet as the owner and passes the receiver saved in the constructor, so that scans
  // go back to whoever had them before.
  scanning::ScannerChannel::handBack(this, _scansBefore);
}

// Draws a QR code as a square image. Empty text or a failure in the encoder gives the plain
// background, so the caller always gets an image of the asked size.
QImage GuestAttachmentSheet::qrImage(const QString& text, int size, const QColor& dark, const QColor& light) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(light);
  if (text.isEmpty()) return image;
  try {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    // The writer adds no border of its own, because guestQrMargin already leaves one.
    writer.setMargin(0);
    // Zero for width and height lets the writer return its smallest matrix, one cell per module,
    // which is scaled below.
    const ZXing::BitMatrix matrix = writer.encode(text.toStdString(), 0, 0);
    const int inner = size - 2 * guestQrMargin;
    if (matrix.width() <= 0 || inner <= 0) return image;
    // Fractional on purpose: 25 modules in 160 pixels give 6.4 pixels each. The half pixel added
    // to each rectangle below lets neighbours overlap, which closes the thin gaps such rounding
    // would leave.
    const double cell = double(inner) / matrix.width();
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark);
    for (int y = 0; y < matrix.height(); ++y)
      for (int x = 0; x < matrix.width(); ++x)
        if (matrix.get(x, y))
          painter.drawRect(QRectF(guestQrMargin + x * cell, guestQrMargin + y * cell, cell + 0.5, cell + 0.5));
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not draw a wallet code: ") + QString::fromUtf8(e.what()));
  }
  return image;
}

// Brings the screen in line with the state. It must be called after every change, since the rows
// below the field are built from current values and do not follow them on their own.
void GuestAttachmentSheet::_refresh() {
  if (!_dynamic) return;
  _phoneSpinner->setVisible(_searching);
  _phoneStatus->setVisible(!_searching && _outcome != Outcome::none);
  if (_outcome == Outcome::found) _phoneStatus->set(Icon::CheckCircle, theme::green);
  if (_outcome == Outcome::notFound) _phoneStatus->set(Icon::Close, theme::red);

  // The column below the field is built again; the field and the camera stay.
  QWidget* old = _dynamic;
  QWidget* parentWidget = old->parentWidget();
  auto* holder = qobject_cast<QVBoxLayout*>(parentWidget->layout());
  _dynamic = new QWidget(parentWidget);
  _dynamicColumn = new QVBoxLayout(_dynamic);
  _dynamicColumn->setContentsMargins(0, 0, 0, 0);
  _dynamicColumn->setSpacing(12);
  if (holder) delete holder->replaceWidget(old, _dynamic);  // the old item is ours to free
  old->hide();
  // Deleted later and not at once, because this method is often reached from a signal of a button
  // inside the old column, which must survive until its handler returns.
  old->deleteLater();

  const auto& t = l10n::l10n(this);
  const bool wide = _wide();
  // While suggestions are listed or a search is running the text stays away, even if the outcome
  // already says not found.
  if (!_guest && _outcome == Outcome::notFound && !_searching && _suggestions.empty()) {
    auto* text = guestSheetLabel(t.terminal4eb7156b97(), 16, QFont::Normal,  // "По данному штрихкоду карты / номеру телефона гостей не найдено."
                                 theme::red);  // "По данному штрихкоду карты / номеру телефона гостей не найдено."
    text->setObjectName(QStringLiteral("guestNotFoundText"));
    _dynamicColumn->addWidget(text);
  }
  for (int i = 0; i < int(_suggestions.size()); ++i) {
    auto* card = new QPushButton;
    card->setObjectName(QStringLiteral("guestSuggestion"));
    card->setMinimumHeight(52);
    card->setStyleSheet(QStringLiteral("QPushButton { background: %2; border: 1px solid %1; border-radius: 8px; }")
                            .arg(theme::lightGrey.name(), theme::white.name()));
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(14, 6, 14, 6);
    auto* phone = guestSheetLabel(_suggestions[size_t(i)].first, 16, QFont::Bold);
    // The labels lie on top of the button, so they let mouse events through. Otherwise a tap on
    // the text would not press the card.
    phone->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* name = guestSheetLabel(_suggestions[size_t(i)].second, 16);
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    cardRow->addWidget(phone);
    cardRow->addWidget(name, 1);
    // The row number is captured, not the phone. selectSuggestion reads the list when tapped and
    // checks the range.
    connect(card, &QPushButton::clicked, this, [this, i] { selectSuggestion(i); });
    _dynamicColumn->addWidget(card);
  }
  if (_guest) {
    _buildGuestData(_dynamicColumn, wide);
    _buildSpending(_dynamicColumn);
  }
  if (creationOffered()) {
    auto* create = guestSheetButton("guestCreateButton", t.terminal299bbbac67(), theme::green);  // "СОЗДАТЬ КАРТУ ГОСТЯ"
    connect(create, &QPushButton::clicked, this, [this] { createGuest(); });
    _dynamicColumn->addWidget(create);
  }
  // Stands outside the guest condition, but placed so that the codes come between the spending
  // rows and the buttons.
  if (_qrShown) _buildQrCodes(_dynamicColumn, wide);
  if (_guest) {
    auto* buttons = wide ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    buttons->setSpacing(12);
    if (!_qrShown) {
      auto* qr = guestSheetButton("guestQrButton", t.terminal6420469a7a(), theme::darkBackground);  // "ПОКАЗАТЬ QR-КОДЫ"
      connect(qr, &QPushButton::clicked, this, [this] { showQrCodes(); });
      buttons->addWidget(qr);
    }
    auto* add = guestSheetButton("guestAddButton", t.terminalc6957f47c6(), theme::green);  // "ДОБАВИТЬ ГОСТЯ В ЧЕК"
    add->setEnabled(canAdd());
    connect(add, &QPushButton::clicked, this, [this] { addToCheck(); });
    buttons->addWidget(add);
    _dynamicColumn->addLayout(buttons);
  }
}

void GuestAttachmentSheet::_buildGuestData(QVBoxLayout* column, bool wide) {
  const auto& t = l10n::l10n(this);
  const sales::Guest& g = *_guest;
  const QString sign = _currencySign();
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("guestData"));
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(6);
  const bool positive = g.bonus && g.bonus->toDouble() > 0;
  const QColor bonusColour = positive ? theme::green : theme::red;
  // The number is shown as the record has it, negative included, and in red unless it is above
  // zero. A missing balance reads as 0.
  const QString bonusText = g.bonus ? g.bonus->toString() : QStringLiteral("0");
  if (wide) {
    auto* top = new QHBoxLayout;
    top->addWidget(guestSheetLabel(g.phone, 24, QFont::Bold));
    QString name = g.name.value_or(QString());
    // The grade is added in the wide layout only, and only when the state knows the id, for
    // example "Name - Grade".
    if (g.gradeId)
      if (const auto grade = _state.getGuestGradeById(*g.gradeId)) name += QStringLiteral(" - ") + grade->name;
    auto* nameLabel = guestSheetLabel(name, 24, QFont::Bold);
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(nameLabel, 1);
    rows->addLayout(top);
    auto* second = new QHBoxLayout;
    second->addWidget(guestSheetLabel(
        t.terminal614c822763(guestWholeCurrencyText(sales::valueOr0(g.gross), sign)), 16));  // "Оборот: {0}"
    auto* bonus = guestSheetLabel(bonusText + u' ' + t.bonusUnit(sales::valueOr0(g.bonus)), 18, QFont::Bold,
                                  bonusColour);
    bonus->setObjectName(QStringLiteral("guestBonus"));
    bonus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    second->addWidget(bonus, 1);
    rows->addLayout(second);
  } else {
    rows->addWidget(guestSheetLabel(g.phone, 28, QFont::Bold));
    rows->addWidget(guestSheetLabel(g.name.value_or(QStringLiteral("-")), 28, QFont::Bold));
    auto* bonus = guestSheetLabel(t.terminalc48beb9e21(bonusText), 18, QFont::Bold, bonusColour);  // "{0} баллов"
    bonus->setObjectName(QStringLiteral("guestBonus"));
    rows->addWidget(bonus);
  }
  rows->addWidget(guestSheetLabel(t.terminal2f54595714(g.address.value_or(QStringLiteral("-"))), 16));  // "Адрес: {0}"
  // Without a birthdate the row holds the dash alone.
  rows->addWidget(guestSheetLabel(g.birthdate ? t.terminal1c739748a4(guestBirthdayText(g.birthdate))  // "День рождения: {0}"
                                              : QStringLiteral("-"),
                                  16));
  // A discount of zero gets no badge, the same as a missing one.
  if (g.personalDiscount && g.personalDiscount->toDouble() > 0)
    rows->addWidget(guestSheetBadge(t.terminal7f69167834(g.personalDiscount->toString()),  // "Личная скидка: {0} %"
                                    theme::green));  // "Личная скидка: {0} %"
  if (g.freeDelivery.value_or(false))
    rows->addWidget(guestSheetBadge(t.terminal25cba51947(), theme::green));  // "У гостя бесплатная доставка!"
  const bool hard = g.hardGuest.value_or(false);
  const bool black = g.blacklist.value_or(false);
  if (hard || black) {
    auto* flags = wide ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    if (hard) flags->addWidget(guestSheetBadge(t.terminalda4f2b0894(), theme::orange));  // "СЛОЖНЫЙ"
    if (black) flags->addWidget(guestSheetBadge(QStringLiteral("BLACKLIST"), theme::black));
    flags->addStretch(1);
    rows->addLayout(flags);
  }
  column->addWidget(box);
}

// Adds the switches and sliders for paying with points and certificates. The values live in
// _spending, so they survive the rebuilding of these widgets.
void GuestAttachmentSheet::_buildSpending(QVBoxLayout* column) {
  const auto& t = l10n::l10n(this);
  const sales::Guest& g = *_guest;
  const bool hasPoints = g.bonus && g.bonus->toDouble() > 0;
  if (hasPoints) {
    auto* spend = guestSheetSwitch("guestSpendBonusSwitch", t.terminal6c04ec090e(), _spending.spendBonus);  // "Потратить баллы"
    // The setter ends in _refresh, which replaces this very box. The zero timer lets the box
    // finish its own signal first, and with `this` as context the call is dropped if the sheet is
    // gone.
    connect(spend, &QCheckBox::toggled, this, [this](bool on) { QTimer::singleShot(0, this, [this, on] { setSpendBonus(on); }); });
    column->addWidget(spend);
  }
  // Offered for every guest, also without points, since earning does not depend on the balance.
  auto* earn = guestSheetSwitch("guestEarnBonusSwitch", t.terminald29e2ef5ab(), _spending.earnBonus);  // "Накопить баллы"
  connect(earn, &QCheckBox::toggled, this, [this](bool on) { QTimer::singleShot(0, this, [this, on] { setEarnBonus(on); }); });
  column->addWidget(earn);
  const qint64 gifts = giftCap();
  // The switch waits for a loaded balance and for an amount that can be spent on this check.
  if (!_spending.balanceLoading && !_spending.balanceFailed && gifts > 0) {
    // Shown in Russian in every interface language.
    auto* spendGift = guestSheetSwitch("guestSpendGiftSwitch", QStringLiteral("Потратить сертификаты"), _spending.spendGift);
    connect(spendGift, &QCheckBox::toggled, this,
            [this](bool on) { QTimer::singleShot(0, this, [this, on] { setSpendGift(on); }); });
    column->addWidget(spendGift);
  }
  if (_spending.spendBonus && g.bonus && g.bonus->toDouble() != 0) {
    const double cap = bonusCap();
    auto* line = guestSheetLabel(t.terminal4a5ab7af0a(QString::number(_spending.bonusToSpend),  // "Оплатить бонусами: {0} / {1}"
                                                      guestWholeCurrencyText(cap, _currencySign())),
                                 16, QFont::Bold);  // "Оплатить бонусами: {0} / {1}"
    line->setObjectName(QStringLiteral("guestBonusLine"));
    column->addWidget(line);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("guestBonusSlider"));
    // The slider counts hundredths of a point, since QSlider holds integers: a cap of 12.5 gives a
    // range of 0 to 1250. Rounding down keeps the end from passing the cap.
    slider->setRange(0, int(std::floor(cap * 100)));
    // With a cap of 12.5, 12 chosen points stand at 1200, while 13 no longer fit and the handle
    // starts at 0.
    const qint64 position = _spending.bonusToSpend > 0 && double(_spending.bonusToSpend) <= cap ? _spending.bonusToSpend : 0;
    // Set before the signals are connected. Otherwise each rebuild would report a change, which
    // would lead to another rebuild.
    slider->setValue(int(position * 100));
    // A drag is applied once, on release. The value is read at that moment, because the slider may
    // be gone when the timer runs.
    connect(slider, &QSlider::sliderReleased, this,
            [this, slider] { QTimer::singleShot(0, this, [this, v = slider->value()] { moveBonusSlider(v / 100.0); }); });
    // Takes the changes made without dragging, such as keys or the wheel. During a drag they are
    // skipped, because the rebuild would take the slider away from under the finger.
    connect(slider, &QSlider::valueChanged, this, [this, slider](int v) {
      if (!slider->isSliderDown()) QTimer::singleShot(0, this, [this, v] { moveBonusSlider(v / 100.0); });
    });
    column->addWidget(slider);
  }
  _buildGiftBar(column);
}

void GuestAttachmentSheet::_buildGiftBar(QVBoxLayout* column) {
  if (!_guest) return;
  // Loading is tested before failure, and both end the method, so that no amount is shown before
  // there is a balance.
  if (_spending.balanceLoading) {
    column->addWidget(new LoadingWidget(28, 0), 0, Qt::AlignLeft);
    return;
  }
  if (_spending.balanceFailed) {
    // Shown in Russian in every interface language.
    auto* retry = guestSheetButton("guestGiftRetryButton", QStringLiteral("ОБНОВИТЬ СЕРТИФИКАТЫ"), theme::orange);
    connect(retry, &QPushButton::clicked, this, [this] { loadGiftBalance(); });
    column->addWidget(retry, 0, Qt::AlignLeft);
    return;
  }
  const qint64 cap = giftCap();
  // The line and slider appear only after the certificate switch is turned on, and when both the
  // balance and the cap leave something to spend.
  if (_spending.balanceCents <= 0 || cap == 0 || !_spending.spendGift) return;
  auto* line = guestSheetLabel(QStringLiteral("Оплатить сертификатом: ") + guestGiftAmountText(_spending.giftCents) +
                                   QStringLiteral(" / ") + guestGiftAmountText(cap) + u' ' + _currencySign(),
                               16, QFont::Bold);
  line->setObjectName(QStringLiteral("guestGiftLine"));
  column->addWidget(line);
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(QStringLiteral("guestGiftSlider"));
  // One step is 100 cents. A cap of 1550 gives positions 0 to 15, and position 7 is sent to
  // moveGiftSlider as 700.
  slider->setRange(0, int(cap / 100));
  // The stored amount is limited again, because the cap may have dropped since it was chosen, for
  // instance after more points were applied.
  slider->setValue(int(clampGiftCents(_spending.giftCents, cap) / 100));
  connect(slider, &QSlider::sliderReleased, this,
          [this, slider] { QTimer::singleShot(0, this, [this, v = slider->value()] { moveGiftSlider(v * 100.0); }); });
  // The same split as for the points: a drag counts on release, other changes at once, both
  // through the zero timer because the slider is rebuilt.
  connect(slider, &QSlider::valueChanged, this, [this, slider](int v) {
    if (!slider->isSliderDown()) QTimer::singleShot(0, this, [this, v] { moveGiftSlider(v * 100.0); });
  });
  column->addWidget(slider);
}

// Shows one of three things: a spinner while loading, the failure text when no codes came, or the
// codes themselves.
void GuestAttachmentSheet::_buildQrCodes(QVBoxLayout* column, bool wide) {
  if (_qrLoading) {
    column->addWidget(new LoadingWidget(32, 0), 0, Qt::AlignLeft);
    return;
  }
  if (!_qrCodes) {
    auto* failed = guestSheetLabel(l10n::l10n(this).terminale236f32136(), 16, QFont::Normal,  // "Не удалось показать QR-коды"
                                   theme::red);  // "Не удалось показать QR-коды"
    failed->setObjectName(QStringLiteral("guestQrFailed"));
    column->addWidget(failed);
    return;
  }
  const bool dark = theme::isDarkMode();
  // The modules take the light colour in dark mode, so that the picture blends with the sheet's
  // background.
  const QColor ink = dark ? theme::white : theme::black;
  const QColor paper = dark ? theme::darkBackground : theme::white;
  auto* codes = wide ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
  codes->setSpacing(16);
  for (const auto& [key, label] : {std::pair{"apple", "Apple Wallet:"}, std::pair{"google", "Google Wallet:"}}) {
    auto* cell = new QVBoxLayout;
    cell->addWidget(guestSheetLabel(QString::fromLatin1(label), 16, QFont::Bold));
    const auto it = _qrCodes->find(key);
    // If the answer lacks one of the two codes, its caption stays without a picture and the other
    // is still drawn.
    if (it != _qrCodes->end() && it->is_string()) {
      auto* picture = new QLabel;
      picture->setObjectName(QStringLiteral("guestQr_") + QString::fromLatin1(key));
      picture->setPixmap(QPixmap::fromImage(qrImage(QString::fromStdString(it->get<std::string>()), guestQrSize, ink, paper)));
      picture->setFixedSize(guestQrSize, guestQrSize);
      cell->addWidget(picture);
    }
    cell->addStretch(1);
    codes->addLayout(cell);
  }
  codes->addStretch(1);
  column->addLayout(codes);
}

}  // namespace zelmora::ui
