/*
 * Lays out and runs a tap form whose mode string decides what is shown and what the submit button
 * does. The constructor creates the text controllers and the scroll area once, while _build
 * replaces the widgets inside that area when the state changes. _submit marks the page busy,
 * rebuilds it, awaits the repository or the keg work, then either closes the page or rebuilds it
 * with the error. An edit form opens the keg modes through _openAction, which pushes a second
 * form, waits for its route's result and reloads the tap. These coroutines can outlive the page,
 * so after a wait they test a QPointer and _closed before touching members.
 */
#include "screens/taps/tap_form_page.h"

#include "components/dialog_manager.h"
#include "components/navigator.h"
#include "components/taps/tap_illustration.h"
#include "components/taps/tap_presentation.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "screens/taps/tap_history.h"
#include "services/taps/taps_cz_demo.h"
#include "services/platform/haptic_feedback.h"
#include "services/scanning/scanner_channel.h"
#include "services/taps/taps_repository.h"
#include "state/app_state_model.h"
#include "state/taps/tap_keg_rules.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

// Counted with QString::size(), so in UTF-16 units, after trimming: 120 units pass and 121 do not.
// A character outside the basic plane, such as an emoji, takes two of them.
constexpr int tapNameLimit = 120;

// Shows the instant in the device's local time with zero padding: 5 March 2024, 9:07 becomes
// "05.03.2024 09:07".
QString tapFormDate(const DateTime& instant) {
  const DateTime local = instant.toLocal();
  return QStringLiteral("%1.%2.%3 %4:%5")
      .arg(local.day(), 2, 10, QLatin1Char('0'))
      .arg(local.month(), 2, 10, QLatin1Char('0'))
      .arg(local.year(), 4, 10, QLatin1Char('0'))
      .arg(local.hour(), 2, 10, QLatin1Char('0'))
      .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

// A body column no wider than 600, centred in the scroll area.
class TapFormColumn final : public QWidget {
 public:
  explicit TapFormColumn(QWidget* parent = nullptr) : QWidget(parent) {}
  QSize sizeHint() const override { return QWidget::sizeHint().boundedTo(QSize(600, QWIDGETSIZE_MAX)); }
};

}  // namespace

// The arguments are moved into the members, so the body has to read _tap and _organization; the
// parameters of the same meaning are empty by then.
_TapFormPage::_TapFormPage(AppStateModel& model, QString mode, std::shared_ptr<sales::DraftTap> tap,
                           std::shared_ptr<sales::Organization> organization,
                           std::shared_ptr<taps::TapsRepository> client, QString host,
                           std::optional<QString> cloudPrefix, QWidget* parent)
    : _TapScaffold(parent),
      _model(model),
      _mode(std::move(mode)),
      _tap(std::move(tap)),
      _organization(std::move(organization)),
      _client(std::move(client)),
      _host(std::move(host)),
      _cloudPrefix(std::move(cloudPrefix)),
      _operationId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  setObjectName(QStringLiteral("TapFormPage"));
  _name = new keyboard::KeyboardTextController(_tap ? _tap->name : QString(), this);
  // Typing, the clear button and a text set in code all move the save controls.
  connect(_name, &keyboard::KeyboardTextController::changed, this, [this] { _updateControls(); });
  // The controllers belong to the page and not to the input widgets, so typed text survives the
  // widgets being thrown away by _build. _field copies the object name set here onto the input it
  // creates.
  const auto text = [this](const char* name) {
    auto* controller = new keyboard::KeyboardTextController(QString(), this);
    controller->setObjectName(QString::fromLatin1(name));
    return controller;
  };
  _name->setObjectName(QStringLiteral("tapNameField"));
  _quantity = text("tapQuantityField");
  _comment = text("tapCommentField");
  _kegCost = text("tapKegCostField");
  _buyerInn = text("tapBuyerInnField");
  _stateContractId = text("tapStateContractField");
  // (1) the only legal entity is the chosen one.
  if (const auto units = _businessUnitCandidates(); units.size() == 1) _businessUnitId = units.front().first;
  // (4) a disconnect writes off what is left.
  if (_mode == u"finish" && _tap && _tap->currentKeg)
    _quantity->setText(taps::shortestDecimalText(_tap->currentKeg->remainingLitres));
  _scroll = new QScrollArea();
  _scroll->setObjectName(QStringLiteral("tapFormScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  setBody(_scroll);
  // Only whether taps are offered: the form is built again when that changes.
  listenTo(model, area::session | area::references);
  // The first layout comes before the kegs are requested, so a connect form is first built with
  // _kegsLoaded still false and its camera button has to stay disabled until that changes.
  _build();
  if (_connect()) {
    // (2) the hardware scanner, while the form lives; the demo cloud has no marks to scan.
    if (!_demoCloud()) {
      QPointer<_TapFormPage> self(this);
      // The handler holds a QPointer because the channel may call it after the page is gone.
      // Dropping the returned task does not stop the work: a QCoro task starts at once and runs on
      // without its handle.
      scanning::ScannerChannel::push(this, [self](const QString& code) {
        if (!self) return;
        QCoro::Task<void> handling = self->_onHardwareScan(code);
        (void)handling;
      });
      _scannerInstalled = true;
    }
    // (3) the kegs, after the first frame.
    QTimer::singleShot(0, this, [this] {
      QCoro::Task<void> loading = _loadImportedKegs();
      (void)loading;
    });
  }
}

_TapFormPage::~_TapFormPage() {
  // The fields go with the page; their controllers are the page's children.
  _closed = true;
  _releaseScanner();
}

// The route exists only once the form has been pushed, so it arrives after construction. The
// current busy state is copied to it here, since an earlier _setBusy had no route to tell.
void _TapFormPage::attachRoute(Route* route) {
  _route = route;
  if (_route) _route->setBlocksPop(_busy);
}

// The organization is looked up again in the model because the form's own pointer dates from when
// it was opened, and draftDrinksEnabled may have been switched off since. A changed cloud prefix
// also makes the form unavailable, as its host and tap were given for the old one.
bool _TapFormPage::_available() const {
  if (_model.getCloudPrefix() != _cloudPrefix || !_model.staffCanUseTaps() || !_organization) return false;
  const auto organization = _model.getOrganizationById(_organization->id);
  return organization && organization->draftDrinksEnabled;
}

QString _TapFormPage::_title() const {
  const auto& t = l10n::l10n(this);
  if (_mode == u"create") return t.tapsAdd();  // "Add tap"
  if (_mode == u"edit") return _tap ? _tap->name : QString();
  if (_mode == u"connect") return t.tapsConnect();
  if (_mode == u"sale") return t.tapsDemoPour();
  if (_mode == u"finish") return t.tapsFinish();
  return {};
}

// Compares the trimmed text with the stored name, so "Bar 1  " is no change against "Bar 1". A new
// tap is compared with an empty string, which makes a field of spaces count as unchanged.
bool _TapFormPage::_hasChanges() const { return _name->text().trimmed() != (_tap ? _tap->name : QString()); }

bool _TapFormPage::_canSave() const {
  const QString name = _name->text().trimmed();
  return !_busy && _hasChanges() && !name.isEmpty() && name.size() <= tapNameLimit;
}

// A new tap is identified by the first 24 of the 32 hex digits left once the hyphens are taken out
// of the operation id. As that id is fixed for the page, a second attempt after an error sends the
// same creationId. An existing tap sends its _id instead.
Json _TapFormPage::_tapMap() const {
  Json map = Json::object();
  if (!_tap) map["creationId"] = u8(QString(_operationId).remove(QLatin1Char('-')).left(24));
  if (_tap) map["_id"] = u8(_tap->id);
  map["organizationId"] = u8(_organization ? _organization->id : QString());
  map["name"] = u8(_name->text().trimmed());
  return map;
}

_TapHistory* _TapFormPage::history() const { return _history.data(); }

QString _TapFormPage::errorText() const { return _errorLabel ? _errorLabel->text() : QString(); }

// Keeps the flag and the route's pop block in step. It repaints nothing, so callers that stay on
// the page follow it with _build to enable or disable the fields and buttons.
void _TapFormPage::_setBusy(bool busy) {
  _busy = busy;
  if (_route) _route->setBlocksPop(busy);
}

// Setting _closed first makes a second call do nothing and tells waiting coroutines to stop. The
// pop block is lifted before the route is popped. A form without a route is marked closed but
// nothing is popped.
void _TapFormPage::_close() {
  if (_closed) return;
  _closed = true;
  _releaseScanner();
  _setBusy(false);
  Navigator* navigator = _route ? _route->navigator() : Navigator::of(this);
  if (navigator && _route) navigator->popRoute(_route, true);
}

// Runs the one action the form stands for, or the deletion when remove is true. A call while busy,
// closed or unavailable returns without effect, which keeps a double click from starting two
// requests.
QCoro::Task<void> _TapFormPage::_submit(bool remove) {
  if (_closed || _busy || !_available()) co_return;
  QPointer<_TapFormPage> self(this);
  _setBusy(true);
  _error = nullptr;
  _build();
  std::exception_ptr failure;
  try {
    // The local pointer keeps the repository alive through the wait even if the page, and its own
    // reference, is destroyed meanwhile.
    const std::shared_ptr<taps::TapsRepository> client = _client;
    if (remove) {
      QCoro::Task<void> deleting = client->deleteTap(_host, _tap ? _tap->id : QString());
      co_await std::move(deleting);
    } else if (_edit()) {
      // The name is checked again because _submit does not go through _canSave. Throwing puts a
      // bad name on the same path as a failed request, so it ends up in _error and is shown on the
      // form.
      const QString name = _name->text().trimmed();
      if (name.isEmpty() || name.size() > tapNameLimit) throw taps::TapsRequestError("INVALID_TAP_NAME");
      QCoro::Task<Json> saving = client->saveTap(_host, _tapMap());
      co_await std::move(saving);
    } else if (_connect()) {
      QCoro::Task<void> connecting = _connectWork();
      co_await std::move(connecting);
    } else {
      QCoro::Task<void> operating = _operationWork();
      co_await std::move(operating);
    }
  } catch (...) {
    // The exception is only kept here and is handled below, after the page is known to exist
    // still; writing _error at this point could touch a destroyed object.
    failure = std::current_exception();
  }
  if (!self || self->_closed) co_return;
  if (!failure) {
    _close();
    co_return;
  }
  // A failure leaves the form open with its text intact. Busy is cleared before _build, since the
  // layout reads it to decide what is enabled.
  _error = failure;
  _setBusy(false);
  _build();
}

// The mode is taken by value so that it lives in the coroutine's frame; the caller's temporary
// string is gone by the time the wait ends.
QCoro::Task<void> _TapFormPage::_openAction(QString mode) {
  QPointer<_TapFormPage> self(this);
  Navigator* navigator = Navigator::of(this);
  if (!navigator || _busy) co_return;
  auto* form = new _TapFormPage(_model, mode, _tap, _organization, _client, _host, _cloudPrefix);
  Route* route = navigator->push(form, {.name = QStringLiteral("/tapForm")});
  form->attachRoute(route);
  // The page stays usable underneath while the other form is open and may even be destroyed. An
  // empty or false result, as an empty QVariant gives, means there is nothing to reload.
  const QVariant answer = co_await route->result();
  if (!self || self->_closed || !answer.toBool()) co_return;
  _setBusy(true);
  _error = nullptr;
  _build();
  try {
    const std::shared_ptr<taps::TapsRepository> client = _client;
    QCoro::Task<sales::DraftTapList> loading = client->loadTaps(_host, _organization->id);
    const sales::DraftTapList list = co_await std::move(loading);
    if (!self || self->_closed) co_return;
    std::shared_ptr<sales::DraftTap> found;
    for (const auto& tap : list) {
      if (_tap && tap->id == _tap->id) found = tap;
    }
    // The tap is no longer in the organization's list, so there is nothing left to edit and this
    // page closes too.
    if (!found) {
      _close();
      co_return;
    }
    // Only the tap is replaced. The name controller is left alone, so an unsaved name stays in the
    // field and is now compared with the reloaded tap's name.
    _tap = found;
    // The history was made for the old tap object. The pointer is cleared at once although
    // deletion is deferred, so the _build below creates a new history instead of reattaching this
    // one.
    if (_history) _history->deleteLater();
    _history = nullptr;
  } catch (...) {
    if (!self || self->_closed) co_return;
    // When the reload fails, the previous _tap and its history stay on the page and the error is
    // shown with them.
    _error = std::current_exception();
  }
  _setBusy(false);
  _build();
}

// The deletion is started from the dialog's callback, not from the awaited answer, which is
// ignored. The callback holds a QPointer because the dialog may outlast the page.
QCoro::Task<void> _TapFormPage::_askDelete() {
  QPointer<_TapFormPage> self(this);
  platform::lightHapticFeedback();
  const QString message = l10n::l10n(this).tapsDeleteConfirm();  // "Delete this tap?"
  QCoro::Task<bool> asking = DialogManager::showMaterialConfirmationDialog(this, message, [self] {
    if (!self) return;
    QCoro::Task<void> deleting = self->_submit(true);
    (void)deleting;
  });
  co_await std::move(asking);
}

// The access rule is looked at on every notice; the page is laid out anew
// only when it changes, so a sync's notice never takes a field from under
// the keyboard.
void _TapFormPage::rebuild() {
  // _builtAvailable is an optional: while empty it differs from both true and false, so a notice
  // before the first layout would build the page.
  if (_builtAvailable != _available()) _build();
}

QWidget* _TapFormPage::_label(const QString& text, bool required) {
  auto* label = new QLabel();
  label->setTextFormat(Qt::RichText);
  const QString colour = theme::isDarkMode() ? theme::white.name() : theme::black.name();
  // The label is rich text, so the caller's text is escaped and "A<B" appears as written. Passing
  // both values to one arg call also keeps a "%1" inside the text from being taken for a
  // placeholder.
  QString html = QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour, text.toHtmlEscaped());
  if (required) html += QStringLiteral("<span style=\"color:%1\"> *</span>").arg(theme::red.name());
  label->setText(html);
  label->setFont(theme::font(17));
  return label;
}

QWidget* _TapFormPage::_field(const QString& label, keyboard::KeyboardTextController* field, bool number,
                              bool readOnly, bool required) {
  auto* block = new QWidget();
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  if (!label.isEmpty()) column->addWidget(_label(label, required));
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = field;
  o.fontSize = 17;
  o.readOnly = readOnly;
  if (readOnly) o.backgroundColor = theme::pressedShade;
  // Accepts digits with one optional point or comma and up to three digits after it: "12,345"
  // passes, "12.3456" does not. The empty string passes as well, so the field can be cleared.
  if (number) o.numberInputRegex = QStringLiteral("^\\d*[.,]?\\d{0,3}$");
  QPointer<_TapFormPage> self(this);
  o.onChanged = [self](const QString&, const keyboard::TextValue&) {
    if (self) self->_updateControls();
  };
  o.onClear = [self, field] {
    field->clear();
    if (self) self->_updateControls();
  };
  auto* input = new keyboard::VirtualKeyboardTextField(std::move(o));
  input->setObjectName(field->objectName());
  input->setEnabled(!_busy && !readOnly);
  column->addWidget(input);
  // The name input is remembered so that _updateControls can switch it without a rebuild, which
  // would take the field away from the keyboard.
  if (field == _name) _nameField = input;
  return block;
}

// An empty onPressed gives a disabled button with no click handler; callers pass nullptr while the
// page is busy.
QPushButton* _TapFormPage::_actionButton(const QString& label, const QString& icon, std::function<void()> onPressed,
                                         bool destructive) {
  const bool phone = [&] {
    const QWidget* w = window();
    return AppStateModel::getDeviceMode(w ? w->width() : 0, w ? w->height() : 0) == u"phonePortrait";
  }();
  auto* b = new QPushButton(icon + QStringLiteral("  ") + label.toUpper());
  b->setCursor(Qt::PointingHandCursor);
  b->setEnabled(bool(onPressed));
  const QColor colour = destructive ? theme::red : theme::green;
  // The placeholders are filled by number, not by position: the button colour, the font size, the
  // grey of the disabled state, then the white of the text.
  b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%4;border:none;border-radius:10px;"
                                  "padding:10px 16px;font-size:%2px;font-weight:600}"
                                  "QPushButton:disabled{background:%3}")
                       .arg(colour.name())
                       .arg(phone ? 12 : 14)
                       .arg(theme::lightGrey.name(), theme::white.name()));
  if (onPressed) connect(b, &QPushButton::clicked, this, [onPressed] { onPressed(); });
  return b;
}

// Needs both _tap and its current keg, as neither is checked here; _build calls it only when they
// exist. The texts are escaped piece by piece and the tags added afterwards, so a product name
// cannot alter the markup.
QString _TapFormPage::_kegSummary() const {
  const auto& t = l10n::l10n(this);
  const auto& keg = _tap->currentKeg;
  const QString amounts = keg->productName + QStringLiteral(" · ") + t.tapsRemaining() + QStringLiteral(": ") +
                          tapLitres(t, keg->remainingLitres) + QStringLiteral(" / ") +
                          tapLitres(t, keg->capacityLitres);
  const QString connected = t.tapsConnected() + QStringLiteral(": ") + tapFormDate(keg->connectedDateTime);
  QString html = amounts.toHtmlEscaped() + QStringLiteral("<br>") + connected.toHtmlEscaped();
  if (keg->expiresDateTime) {
    const QString expires = QStringLiteral(" · ") + t.tapsExpires() + QStringLiteral(": ") + tapFormDate(*keg->expiresDateTime);
    html += QStringLiteral("<b>") + expires.toHtmlEscaped() + QStringLiteral("</b>");
  }
  return html;
}

void _TapFormPage::_updateControls() {
  if (_nameField) _nameField->setEnabled(!_busy);
  if (_cameraButton) _cameraButton->setEnabled(!_busy && _kegsLoaded);
  // The order of these two lines matters. Outside edit mode _save and _submitButton are the same
  // button, and in the keg modes the name is unchanged, so _canSave is false; the second line then
  // enables the button again by the busy flag alone.
  if (_save) _save->setEnabled(_canSave());
  if (_submitButton) _submitButton->setEnabled(_mode == u"create" ? _canSave() : !_busy);
}

// Throws away the current content and lays out the page from the members. Widgets from an earlier
// build are deleted, so code holding one across this call must use a QPointer.
void _TapFormPage::_build() {
  const auto& t = l10n::l10n(this);
  setTapTitle(_title());
  const bool dark = theme::isDarkMode();
  const QString text = dark ? theme::white.name() : theme::black.name();
  // The history keeps its pages across builds; only a new tap starts it afresh.
  if (_history) _history->setParent(nullptr);
  auto* content = new QWidget();
  auto* outer = new QHBoxLayout(content);
  outer->setContentsMargins(16, 16, 16, 24);
  auto* columnWidget = new TapFormColumn();
  columnWidget->setMaximumWidth(600);
  outer->addStretch(1);
  outer->addWidget(columnWidget, 100);
  outer->addStretch(1);
  _column = new QVBoxLayout(columnWidget);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(14);
  // The old widgets still exist until setWidget below, so the pointers are cleared by hand.
  // Otherwise one that this build does not recreate would lead to a widget about to be deleted.
  _save = nullptr;
  _delete = nullptr;
  _submitButton = nullptr;
  _errorLabel = nullptr;
  _nameField = nullptr;
  _cameraButton = nullptr;
  _expiryWheel = nullptr;
  _builtAvailable = _available();

  if (!_available()) {
    auto* label = new QLabel(t.tapsUnavailable());  // "Taps are unavailable for this venue."
    label->setObjectName(QStringLiteral("tapsUnavailable"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(theme::font(17));
    label->setStyleSheet(QStringLiteral("color:%1").arg(text));
    _column->addStretch(1);
    _column->addWidget(label);
    _column->addStretch(1);
    // Having been detached above, the history has no parent left to delete it, and this layout has
    // no place for it.
    if (_history) _history->deleteLater();
    _history = nullptr;
    _scroll->setWidget(content);
    return;
  }
  const auto& keg = _tap ? _tap->currentKeg : nullptr;
  if (!_edit() && _tap) {
    auto* name = new QLabel(_tap->name);
    name->setFont(theme::font(20, QFont::Bold));
    name->setStyleSheet(QStringLiteral("color:%1").arg(text));
    _column->addWidget(name);
  }
  // A connect form draws the tap even when it has no keg, with a level of 0; the other modes draw
  // it only for a tap with a keg.
  if (_connect() || keg) {
    auto* drawing = new TapIllustration(keg ? keg->remainingFraction() : 0, keg != nullptr);
    drawing->setObjectName(QStringLiteral("tapFormDrawing"));
    drawing->setFixedSize(144, 144);
    _column->addWidget(drawing, 0, Qt::AlignHCenter);
  }
  if (_edit()) _column->addWidget(_field(t.terminal3de49828e8(), _name, false, false, true));  // "Название"
  if (_connect()) _buildConnect(_column);
  if (_mode == u"sale" || _mode == u"finish") _buildOperation(_column);
  if (_mode == u"edit" && _tap) {
    if (keg) {
      auto* summary = new QLabel(_kegSummary());
      summary->setObjectName(QStringLiteral("tapKegSummary"));
      summary->setTextFormat(Qt::RichText);
      summary->setWordWrap(true);
      summary->setFont(theme::font(17));
      summary->setStyleSheet(QStringLiteral("color:%1").arg(text));
      _column->addWidget(summary);
    }
    if (!_history) _history = new _TapHistory(_model, _tap, _client, _host);
    _column->addWidget(_history);
    // Changing a widget's parent hides it, so a history carried over from the last build has to be
    // shown again.
    _history->show();
  }
  if (!_connect() && _error) {
    auto* error = new QLabel(_tapError(t, _error));
    error->setObjectName(QStringLiteral("tapFormError"));
    error->setWordWrap(true);
    error->setFont(theme::font(15));
    error->setStyleSheet(QStringLiteral("color:%1").arg(theme::red.name()));
    _errorLabel = error;
    _column->addWidget(error);
  }
  QPointer<_TapFormPage> self(this);
  // Connecting is offered once a keg with a capacity is chosen; pouring and disconnecting need a
  // keg on the tap. Without these the form has no submit button at all.
  const bool kegSubmit = (_connect() && _selectedKeg && _selectedKeg->capacityLitres) ||
                         ((_mode == u"sale" || _mode == u"finish") && keg);
  if (_mode == u"create" || kegSubmit) {
    const QString title = _mode == u"create" ? t.terminal4864057d62() : _title();  // "Сохранить"
    auto* submit = new QPushButton(title.toUpper());
    if (_connect()) {
      QPixmap icon(40, 40);
      icon.fill(theme::transparent);
      QPainter painter(&icon);
      QSvgRenderer(QStringLiteral(":/assets/images/tap.svg")).render(&painter);
      // Painting has to end before the pixmap is handed to the icon. It is drawn at 40 pixels and
      // shown at 20, which keeps it sharp on dense screens.
      painter.end();
      submit->setIcon(QIcon(icon));
      submit->setIconSize(QSize(20, 20));
    }
    submit->setObjectName(QStringLiteral("tapSubmit"));
    submit->setCursor(Qt::PointingHandCursor);
    submit->setMinimumHeight(48);
    submit->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:10px;"
                                         "font-size:15px;font-weight:600}QPushButton:disabled{background:%2}")
                              .arg(_mode == u"finish" ? theme::red.name() : theme::green.name(),
                                   theme::lightGrey.name(), theme::white.name()));
    submit->setEnabled(_mode == u"create" ? _canSave() : !_busy);
    connect(submit, &QPushButton::clicked, this, [self] {
      if (!self) return;
      QCoro::Task<void> saving = self->_submit();
      (void)saving;
    });
    _submitButton = submit;
    _save = submit;
    _column->addWidget(submit);
  }
  if (_mode == u"edit" && _tap) {
    auto* row = new QWidget();
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    // Makes a click handler that opens a form in the given mode. It keeps the bare character
    // pointer, so only string literals, which last for the whole program, may be passed.
    auto open = [self](const char* mode) -> std::function<void()> {
      return [self, mode] {
        if (!self || self->_busy) return;
        QCoro::Task<void> opening = self->_openAction(QString::fromLatin1(mode));
        (void)opening;
      };
    };
    const bool idle = !_busy;
    if (!keg) {
      QPushButton* b = _actionButton(t.tapsConnect(), QStringLiteral("⊕"), idle ? open("connect") : nullptr, false);
      b->setObjectName(QStringLiteral("tapConnectAction"));
      buttons->addWidget(b);
    }
    // Pouring needs the demo cloud, a demo keg that has not expired and some beer left. The expiry
    // is judged at the moment of the layout.
    if (keg && taps::TapsCzDemo::available(_cloudPrefix) && keg->demo() && !keg->expired(appClock().now()) &&
        keg->remainingLitres > 0) {
      QPushButton* b = _actionButton(t.tapsDemoPour(), QStringLiteral("🍺"), idle ? open("sale") : nullptr, false);
      b->setObjectName(QStringLiteral("tapSaleAction"));
      buttons->addWidget(b);
    }
    if (keg) {
      QPushButton* b = _actionButton(t.tapsFinish(), QStringLiteral("⏏"), idle ? open("finish") : nullptr, true);
      b->setObjectName(QStringLiteral("tapFinishAction"));
      buttons->addWidget(b);
    }
    // A tap can be deleted only while it has no keg and has never had one in its history. While
    // busy, ask stays empty and the button is shown disabled.
    if (!keg && !_tap->hasKegHistory) {
      std::function<void()> ask;
      if (idle) {
        ask = [self] {
          if (!self) return;
          QCoro::Task<void> asking = self->_askDelete();
          (void)asking;
        };
      }
      QPushButton* b = _actionButton(t.terminal8a9c96e1e2(), QStringLiteral("🗑"), ask, true);  // "УДАЛИТЬ"
      b->setObjectName(QStringLiteral("tapDeleteAction"));
      _delete = b;
      buttons->addWidget(b);
    }
    // Unlike the buttons above, this one gets its handler even while busy; _updateControls at the
    // end of the build sets whether it is enabled.
    QPushButton* save = _actionButton(
        t.terminal4864057d62(), QStringLiteral("✓"),  // "Сохранить"
        [self] {
          if (!self) return;
          QCoro::Task<void> saving = self->_submit();
          (void)saving;
        },
        false);
    save->setObjectName(QStringLiteral("tapSaveAction"));
    _save = save;
    buttons->addWidget(save);
    buttons->addStretch(1);
    _column->addWidget(row);
  }
  _column->addStretch(1);
  // Read before the content is replaced, so that a rebuild after an error or a reload does not
  // throw the user back to the top. The first build has no widget yet and starts at 0.
  const int scrolled = _scroll->widget() ? _scroll->verticalScrollBar()->value() : 0;
  _scroll->setWidget(content);
  _scroll->verticalScrollBar()->setValue(scrolled);
  _updateControls();
}

}  // namespace zelmora::ui
