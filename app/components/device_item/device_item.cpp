/*
 * Shows one device as a card and runs what can be done with it: binding, unbinding, test prints,
 * bank totals and InPas checks. The card's state lives in members, and rebuild() draws all rows
 * anew from them, so an action changes members first and rebuilds after. Long actions are
 * coroutines: they copy what they need, raise a progress flag, wait, and touch the card again only
 * after a guarded pointer shows it still exists. The device itself is shared, so results can be
 * written to it even when the card is gone.
 */
#include "components/device_item/device_item.h"

#include "components/bottom_sheet.h"
#include "components/dialog_manager.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/business_unit.h"
#include "records/cooking_place.h"
#include "records/shift.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/bank_totals.h"
#include "services/bank/sber_cancellation_service.h"
#include "services/bank/sber_demo.h"
#include "services/fiscal_registers/printing_channel.h"
#include "services/fiscal_registers/relay_box_commands.h"
#include "services/kitchen/kitchen_bill.h"
#include "services/labels/label_printer_failure.h"
#include "services/labels/label_raster.h"
#include "services/labels/sticker_printer_connection.h"
#include "services/labels/tspl_commands.h"
#include "services/printing/pos_printing.h"
#include "services/discovery/network_analyzer.h"
#include "services/references/devices_repository.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/technical_name.h"

using zelmora::l10n::localizeTerminalMessage;

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// What the card's form says of the device for the registry.
references::DeviceUpsertOptions formUpsertOptions(const DeviceItem& item) {
  references::DeviceUpsertOptions options;
  options.allTerminalsOfOrganizationSwitch = item.allTerminalsOfOrganizationSwitch;
  options.printPrecheckSwitch = item.printPrecheckSwitch;
  options.printReportsSwitch = item.printReportsSwitch;
  options.communicationThroughTrellionSwitch = item.communicationThroughTrellionSwitch;
  options.deviceCookingPlaceId = item.deviceCookingPlaceId;
  options.deviceEncoding = item.deviceEncoding;
  return options;
}

// An absent text and an empty one both count as missing, so callers need a single test before
// showing or using a value.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// The label has no parent yet; it gets one when its row is added to a layout. Without a colour no
// style sheet is set, and the text keeps the inherited colour.
QLabel* cardLabel(const QString& text, int size = 15, QFont::Weight weight = QFont::Normal,
                  std::optional<QColor> color = std::nullopt) {
  auto* label = new QLabel(text);
  label->setFont(theme::font(size, weight));
  label->setWordWrap(true);
  if (color) label->setStyleSheet(QStringLiteral("color: %1;").arg(color->name()));
  return label;
}

// The object name is more than a label for styling: shownButtons lists the buttons whose name
// starts with "deviceButton", and button() finds one by its full name.
QPushButton* cardButton(const char* name, const QString& text, const QColor& color) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(theme::font(14, QFont::DemiBold));
  b->setMinimumHeight(36);
  b->setStyleSheet(QStringLiteral("QPushButton { color: %3; background: %1; border: none; border-radius: 8px; padding: 6px 14px; }"
                                  "QPushButton:disabled { background: %2; }")
                       .arg(color.name(), theme::lightGrey.name(), theme::white.name()));
  return b;
}

QCheckBox* cardSwitch(const char* name, const QString& text, bool on) {
  auto* box = new QCheckBox(text);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(on);
  box->setFont(theme::font(14));
  box->setCursor(Qt::PointingHandCursor);
  box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 10px; }"
                                    "QCheckBox::indicator { width: 22px; height: 22px; }"
                                    "QCheckBox::indicator:checked { background: %1; border: 2px solid %1; border-radius: 11px; }"
                                    "QCheckBox::indicator:unchecked { border: 2px solid %2; border-radius: 11px; }")
                         .arg(theme::green.name(), theme::lightGrey.name()));
  return box;
}

// A closed picker: the choice in a rounded field with a chevron.
QPushButton* pickerField(const char* name, const QString& text, bool chosen) {
  // The button shows a fixed text and does not follow the choice itself; the choose methods call
  // rebuild(), which makes a new field with the new text.
  auto* b = new QPushButton(text + QStringLiteral("   ▾"));
  b->setObjectName(QString::fromLatin1(name));
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(theme::font(14, chosen ? QFont::DemiBold : QFont::Normal));
  b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: %1; background: transparent; border: 1px solid %2;"
                                  " border-radius: 10px; padding: 8px 12px; }")
                       .arg(chosen ? (theme::isDarkMode() ? theme::white.name() : theme::black.name()) : theme::grey.name(),
                            theme::lightGrey.name()));
  return b;
}

// The action sheets are filled in the order of these two lists and answer with an index, which is
// looked up in the same list. Index 1 of the first list is therefore STICKER_PRINTER, and a new
// entry needs a matching display name.
const QStringList printerSubTypes{QStringLiteral("POS_PRINTER"), QStringLiteral("STICKER_PRINTER")};
const QStringList encodings{QStringLiteral("UTF8"), QStringLiteral("CP866")};

}  // namespace

DeviceItem::DeviceItem(AppStateModel& model, DevicePtr device, bool busy, std::function<void()> onBound,
                       std::function<void()> onUnbound, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _device(std::move(device)),
      _busy(busy),
      _onBound(std::move(onBound)),
      _onUnbound(std::move(onUnbound)),
      _repository(std::make_shared<references::DevicesRepository>()),
      _bankService(std::make_shared<bank::BankTerminalService>()) {
  setObjectName(QStringLiteral("deviceItem"));
  // A QWidget subclass paints a style sheet background only with this attribute; without it the
  // card's fill and border from rebuild() would not appear.
  setAttribute(Qt::WA_StyledBackground, true);
  // initState
  const QString& type = _device->type;
  const bool fiscal = type == u"ATOL" || type == u"SHTRIKH";
  // Starting values by type: a fiscal register starts with all three switches on, a POS_PRINTER
  // with the two printing switches on and this one off, and the other types with all three off.
  allTerminalsOfOrganizationSwitch = fiscal;
  printPrecheckSwitch = fiscal || type == u"POS_PRINTER";
  printReportsSwitch = printPrecheckSwitch;
  if (_device->subType) deviceSubType = *_device->subType;

  // The controller and the field are made once and reused by every rebuild, so the typed name
  // survives while the rows around it are replaced.
  _nameText = new keyboard::KeyboardTextController(this);
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = _nameText;
  o.placeholder = l10n::l10n(this).terminal806e346ed4();  // «"Касса на Ленина", "Кухня №1" и др.»
  o.onChanged = [this](const QString& text, const keyboard::TextValue&) { setDeviceName(text); };
  o.onClear = [this] {
    _nameText->clear();
    setDeviceName(QString());
  };
  o.fontSize = 15;
  _nameField = new keyboard::VirtualKeyboardTextField(o, this);
  _nameField->setObjectName(QStringLiteral("deviceNameField"));
  // Stays hidden until rebuild() places it in an open form.
  _nameField->hide();

  _outer = new QVBoxLayout(this);
  _outer->setContentsMargins(12, 10, 12, 10);
  _outer->setSpacing(0);
  rebuild();
}

DeviceItem::~DeviceItem() {
  // dispose: the InPas link and its timers, the sticker's connection; the controllers go with the card.
  stopListeningToTerminal();
  _closeSocket();
}

void DeviceItem::setBusy(bool busy) {
  // An unchanged value must not rebuild, since that would replace every row, including an open
  // form.
  if (_busy == busy) return;
  _busy = busy;
  rebuild();
}

// ---- Fixed lists ----

QString DeviceItem::getBankProtocolName(const std::optional<QString>& protocol) {
  // An absent protocol equals none of the literals, so it falls through to the null string, as an
  // unknown one does.
  if (protocol == u"inpas") return QStringLiteral("InPas SmartSale");
  if (protocol == u"sber") return QStringLiteral("TTK (Сбер)");
  if (protocol == u"pbf") return QStringLiteral("PBF");
  return {};
}

QString DeviceItem::getEncodingNameFromId(const std::optional<QString>& encoding) {
  // Only listed encodings are shown by name. Anything else, an absent value included, gives the
  // caption that the picker shows as a prompt; the caller passes it on for translation.
  if (encoding && encodings.contains(*encoding)) return *encoding;
  return QStringLiteral("Кодировка символов");
}

QString DeviceItem::getSubtypeNameFromId(const std::optional<QString>& subtype) {
  if (subtype == u"POS_PRINTER") return QStringLiteral("Принтер чеков");
  if (subtype == u"STICKER_PRINTER") return QStringLiteral("Принтер стикеров");
  return QStringLiteral("Тип принтера");
}

QString DeviceItem::getCookingPlaceNameFromId(const std::optional<QString>& id) const {
  if (id) {
    // An id that no cooking place carries any more is treated like no id at all: the caption is
    // returned.
    for (const auto& place : _model.cookingPlaces())
      if (place->id && *place->id == *id) return place->name;
  }
  return QStringLiteral("Цех для подключения");
}

// ---- Form ----

void DeviceItem::checkValidity() {
  // setDeviceName stores an empty text as an absent value, so having a value means that something
  // was typed.
  isNameValid = deviceName.has_value();
  // A business unit is demanded for bank terminals only; for every other type this is true from
  // the start.
  isBusinessUnitValid = businessUnitId.has_value() || _device->type != u"BANK_TERMINAL";
}

bool DeviceItem::canShowDisableButton() const {
  if (!isBound()) return false;
  if (!_model.staffHasAccessToDisableDevices()) return false;
  // A fiscal register cannot be disconnected while a shift is open for its business unit. Other
  // types skip this test once the device is bound and the staff member has the right.
  if (_device->type == u"ATOL" || _device->type == u"SHTRIKH")
    return !_model.getCurrentShift(_device->businessUnitId.value_or(QString()));
  return true;
}

void DeviceItem::setDeviceName(const QString& text) {
  // Keeps the rule that deviceName never holds an empty text, on which checkValidity relies.
  deviceName = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
  checkValidity();
  // Only the bind button follows the name: a rebuild per key would move the field being typed into.
  if (_bindButton) _bindButton->setEnabled(bindAllowed());
}

bool DeviceItem::bindAllowed() const {
  // Binding names this terminal in the registry: without a stored terminal id there is none to name.
  return isNameValid && isBusinessUnitValid && _model.getTerminalId().has_value();
}

void DeviceItem::openForm() {
  // Repeats the condition that disables the connect button, so a call from elsewhere cannot open
  // the form on a busy card either.
  if (_busy) return;
  isEditing = true;
  rebuild();
}

void DeviceItem::cancelForm() {
  isEditing = false;
  // Clears the name and the business unit but leaves the switches, subtype, encoding and cooking
  // place as chosen, so they are still set when the form is opened again. Validity is worked out
  // after the clearing and before the rebuild, because the rebuild reads it for the bind button.
  _nameText->clear();
  businessUnitId.reset();
  deviceName.reset();
  checkValidity();
  rebuild();
}

void DeviceItem::chooseSubType(const QString& subtype) {
  deviceSubType = subtype;
  // The subtype decides which form rows exist: the switches for all terminals, precheck and
  // reports appear for POS_PRINTER and vanish for STICKER_PRINTER. Only a rebuild brings that
  // about.
  rebuild();
}
void DeviceItem::chooseEncoding(const QString& encoding) {
  deviceEncoding = encoding;
  rebuild();
}
void DeviceItem::chooseCookingPlace(const QString& id) {
  deviceCookingPlaceId = id;
  rebuild();
}
void DeviceItem::chooseBusinessUnit(const QString& id) {
  businessUnitId = id;
  // Must come before the rebuild, which creates the bind button anew and enables it from these
  // flags.
  checkValidity();
  rebuild();
}

// ---- Binding ----

QCoro::Task<void> DeviceItem::bindDeviceToCustomer() {
  // Everything used after the first wait is copied into locals here, because the card may be
  // deleted meanwhile and its members with it. The model is held by reference and therefore has to
  // outlive the request.
  QPointer<DeviceItem> self(this);
  DevicePtr device = _device;
  AppStateModel& model = _model;
  const std::shared_ptr<references::DevicesRepository> repository = _repository;
  const std::function<void()> onBound = _onBound;
  // What a refused save puts back.
  const sales::PrinterDevice before = *device;
  isLoading = true;
  device->name = deviceName;
  // The list is replaced by a single entry for this terminal. An id or name the model does not
  // have is sent as JSON null rather than left out.
  device->bindedZelmoraTerminals = std::make_shared<Json>(Json::array(
      {Json{{"terminalId", model.getTerminalId() ? Json(model.getTerminalId()->toStdString()) : Json()},
            {"terminalName", model.getTerminalName() ? Json(model.getTerminalName()->toStdString()) : Json()}}}));
  rebuild();
  const QString& type = device->type;
  if (type == u"ATOL" || type == u"SHTRIKH") {
    // Compares tax numbers without their spaces, so "12 34" and "1234" match. If several business
    // units match, the last one is taken.
    auto digits = [](const std::optional<QString>& inn) {
      return inn ? std::optional<QString>(QString(*inn).remove(u' ')) : std::nullopt;
    };
    for (const auto& unit : model.businessUnits())
      if (digits(unit->inn) == digits(device->inn)) device->businessUnitId = unit->id;
  } else if (type == u"BANK_TERMINAL") {
    device->businessUnitId = businessUnitId;
  } else if (type == u"POS_PRINTER") {
    // A printer joins the registry under the subtype picked in the form, so choosing
    // STICKER_PRINTER turns a POS_PRINTER device into a sticker printer. The reference type shows
    // the new value from here on.
    device->type = deviceSubType;
  }
  const references::DeviceUpsertOptions options = formUpsertOptions(*this);
  const QString host = model.getCloudApiUrl();
  // The request works on its own copy, so later changes to the shared device cannot alter what is
  // being sent.
  const sales::PrinterDevice sent = *device;
  QCoro::Task<Json> save = repository->upsertDeviceByTerminalToken(host, sent, options);
  const Json reply = co_await save;
  // A JSON object is the sign of success; any other reply, such as null or a string, counts as a
  // refusal.
  if (!reply.is_object()) {
    // A save that did not go through: the form stays as it was filled in.
    *device = before;
    debugLog(QStringLiteral("Could not bind the device: the registry answered ") + QString::fromStdString(reply.dump()));
    // The card gone, its page went with it: nothing is left to tell.
    if (!self) co_return;
    self->isLoading = false;
    self->rebuild();
    QCoro::Task<void> shown = DialogManager::showErrorDialog(failedBindingText);
    co_await shown;
    co_return;
  }
  const bool inpas = device->bankTerminalProtocol == u"inpas";
  if (!inpas && self) {
    // The registry's time carries no zone, and the added Z makes it be read as UTC: "T10:00:00"
    // becomes "T10:00:00Z". A reply without a text in updatedDate leaves the device's value as it
    // was.
    if (const auto updated = reply.find("updatedDate"); updated != reply.end() && updated->is_string())
      device->bindedDateTime = DateTime::tryParse(QString::fromStdString(updated->get<std::string>()) + u'Z');
    self->rebuild();
  }
  if (inpas) {
    // For InPas the binding is finished by the terminal test, which belongs to the card. Without
    // the card there is nothing to run it.
    if (!self) co_return;
    // The terminal's answer to a silent test brings its id and ends the binding.
    self->_bindingTest = true;
    self->inPasStartListeningToTerminalAndCheckConnection(true);
    co_return;
  }
  if (self) {
    self->finishBinding();
  } else if (onBound) {
    onBound();  // the page's reload runs also when the card is gone
  }
}

void DeviceItem::resetAfterBinding() {
  // Empties both the form and the name and bind date on the shared device, so everyone holding
  // this device sees them cleared. finishBinding calls the page's callback after this, while
  // updateTerminalId calls it before.
  _device->name.reset();
  _device->bindedDateTime.reset();
  businessUnitId.reset();
  isEditing = false;
  _nameText->clear();
  deviceName.reset();
  isLoading = false;
  allTerminalsOfOrganizationSwitch = communicationThroughTrellionSwitch = printPrecheckSwitch = printReportsSwitch = false;
  deviceCookingPlaceId.reset();
  deviceEncoding = QStringLiteral("CP866");
  checkValidity();
  rebuild();
}

void DeviceItem::finishBinding() {
  resetAfterBinding();
  // The callback is copied to a local first: if it makes the page drop this card, the function
  // being run is not destroyed with the member.
  std::function<void()> onBound = _onBound;
  if (onBound) onBound();
}

QCoro::Task<void> DeviceItem::unbindDeviceFromCustomer() {
  QPointer<DeviceItem> self(this);
  DevicePtr device = _device;
  std::function<void()> onUnbound = _onUnbound;
  const std::shared_ptr<references::DevicesRepository> repository = _repository;
  isLoading = true;
  rebuild();
  const QString host = _model.getCloudApiUrl();
  const sales::PrinterDevice sent = *device;
  QCoro::Task<Json> removing = repository->deleteDeviceByToken(host, sent);
  const Json reply = co_await removing;
  // On a refusal the shared device is untouched, so the card comes back exactly as it was, with an
  // error message.
  if (!reply.is_object()) {
    if (!self) co_return;  // the card and its page are gone
    self->isLoading = false;
    self->rebuild();
    QCoro::Task<void> shown = DialogManager::showErrorDialog(failedUnbindingText);
    co_await shown;
    co_return;
  }
  // The device is cleared only while the card exists; onUnbound below runs in either case, so the
  // page can refresh even after the card has gone.
  if (self) {
    device->name.reset();
    device->bindedDateTime.reset();
    self->isLoading = false;
    self->rebuild();
  }
  if (onUnbound) onUnbound();
}

QCoro::Task<void> DeviceItem::refreshTrellionIpAddress() {
  QPointer<DeviceItem> self(this);
  DevicePtr device = _device;
  AppStateModel& model = _model;
  const std::shared_ptr<references::DevicesRepository> repository = _repository;
  isLoading = true;
  rebuild();
  std::optional<QString> address;
  try {
    // A failed search and one that finds nothing end alike: the address stays empty, the device
    // keeps its old IP and nothing is stored. The failure is told in the log alone.
    QCoro::Task<std::optional<QString>> scan = repository->scanForTrellionIpAddress();
    address = co_await scan;
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not search for the relay box: ") + QString::fromUtf8(e.what()));
  }
  if (address) {
    // Written to the shared device and stored without asking for the card, so a found address is
    // kept even if the page was closed during the search.
    device->ipAddress = address;
    QCoro::Task<void> stored = model.updateDeviceInStorage(device);
    co_await stored;
  }
  if (self) {
    self->isLoading = false;
    self->rebuild();
  }
}

// ---- InPas terminal checks ----

void DeviceItem::testInPasConnection(bool silent) { _runInPasJob(bank::InPasServiceRequest::connectionTest(), silent); }

void DeviceItem::printInPasReport(bool full) {
  _runInPasJob(bank::InPasServiceRequest::report(full ? QStringLiteral("21") : QStringLiteral("20")), false);
}

void DeviceItem::_runInPasJob(const bank::InPasServiceRequest& request, bool silentMode) {
  // Adds the progress row to a job; _endInPasJob takes it away again. The inPasStart methods go to
  // _startInPasJob directly and leave isLoading as it is.
  isLoading = true;
  rebuild();
  _startInPasJob(request, silentMode);
}

void DeviceItem::_endInPasJob(bool tellNoConnection) {
  // Cleared before the dialog, so the card is usable again by the time the message is up.
  isLoading = false;
  rebuild();
  if (tellNoConnection) DialogManager::showErrorDialog(noTerminalConnectionText);
}

void DeviceItem::inPasStartListeningToTerminalAndCheckConnection(bool silentMode) {
  _startInPasJob(bank::InPasServiceRequest::connectionTest(), silentMode);
}

void DeviceItem::inPasStartListeningToTerminalAndCheckTotals() { _startInPasJob(bank::InPasServiceRequest{}, false); }

void DeviceItem::inPasStartListeningToTerminalAndGetReport(const QString& kind) {
  _startInPasJob(bank::InPasServiceRequest::report(kind), false);
}

bool DeviceItem::inPasJobRunning() const { return _terminalJob && !_terminalJob->isFinished(); }

void DeviceItem::stopListeningToTerminal() {
  if (!_terminalJob) return;
  bank::InPasTotalsExchange* job = _terminalJob;
  // The pointer is cleared and both callbacks are removed before the job is given up, so it can no
  // longer report to the card. Deletion is deferred because this may run inside one of the job's
  // own callbacks.
  _terminalJob.clear();
  job->onConnectFailed = nullptr;
  job->onFinished = nullptr;
  job->deleteLater();  // closes the link and stops its timers
}

void DeviceItem::_startInPasJob(const bank::InPasServiceRequest& given, bool silentMode) {
  // One job at a time: an earlier one is dropped without a message before the new link is opened.
  stopListeningToTerminal();
  // Both conditions are needed: a test started by the user is not silent, so it never counts as
  // the end of a binding even if the flag is still set.
  const bool afterBinding = silentMode && _bindingTest;
  bank::InPasServiceRequest request = given;
  request.connectTimeoutMs = inPasConnectTimeoutMs;
  auto* job = new bank::InPasTotalsExchange(*_device, request, this);
  _terminalJob = job;
  QPointer<DeviceItem> self(this);
  job->onConnectFailed = [self, silentMode] {
    if (self) self->_endInPasJob(!silentMode);
  };
  job->onFinished = [self, job, silentMode, afterBinding](const bank::InPasTotalsResult& result) {
    if (!self) return;
    // The check matters when another job has been started since: its pointer must not be cleared
    // by the end of the older one.
    if (self->_terminalJob == job) self->_terminalJob.clear();
    job->deleteLater();
    self->_inPasJobEnded(result, silentMode, afterBinding);
  };
  job->start();
}

// The result is taken by value because the coroutine may be suspended while the terminal id is
// saved, long after the job that produced it has been deleted.
QCoro::Task<void> DeviceItem::_inPasJobEnded(bank::InPasTotalsResult result, bool silentMode, bool afterBinding) {
  using Kind = bank::InPasTotalsResult::Kind;
  using Cause = bank::InPasTotalsResult::Cause;
  QPointer<DeviceItem> self(this);
  if (afterBinding) _bindingTest = false;
  if (result.kind == Kind::noAnswer) {
    // A terminal that never answered, or no link at all, is told even after a binding.
    const bool always = result.cause == Cause::requestTimeout || result.cause == Cause::noConnection;
    // A silent job hides its failures except these two causes. For example, a silent test with a
    // request timeout still shows the error, while one with any other cause just removes the
    // progress row.
    _endInPasJob(!silentMode || always);
    co_return;
  }
  // A missing field gives an absent value, which differs from every operation code compared below.
  const auto field = [&result](int number) -> std::optional<QString> {
    const auto it = result.fields.find(number);
    return it == result.fields.end() ? std::nullopt : std::optional<QString>(it->second);
  };
  const std::optional<QString> operation = field(25);
  // Field 25 names the operation the terminal answers for. For 26, the code reported below as an
  // established link, the answer may also carry the terminal's id, which is saved first, whether
  // or not the job succeeded.
  if (operation == u"26") {
    QCoro::Task<void> updating = updateTerminalId(result.fields);
    co_await updating;
    if (!self) co_return;
  }
  if (result.kind == Kind::succeeded) {
    _endInPasJob(false);
    if (silentMode) co_return;
    // At most one of the three codes matches. An operation outside them leaves the message empty,
    // and the success passes without a dialog.
    QString message;
    if (operation == u"26") message = QStringLiteral("Связь установлена.");
    if (operation == u"63") message = QStringLiteral("Команда выполнена.");
    if (operation == u"59") message = QStringLiteral("Сверка итогов прошла успешно.");
    const std::optional<QString> details =
        result.receiptText.isEmpty() ? std::nullopt : std::optional<QString>(result.receiptText);
    if (!message.isEmpty()) DialogManager::showMaterialSuccessDialog(this, message, details);
    co_return;
  }
  // Field 39 is 0, missing or something else: the terminal did not do it.
  _endInPasJob(!silentMode);
}

QCoro::Task<void> DeviceItem::updateTerminalId(std::map<int, QString> fields) {
  // Field 27 carries the terminal id; an answer without it changes nothing.
  const auto it = fields.find(27);
  if (it == fields.end()) co_return;
  const QString terminalId = it->second;
  QPointer<DeviceItem> self(this);
  DevicePtr device = _device;
  AppStateModel& model = _model;
  const std::shared_ptr<references::DevicesRepository> repository = _repository;
  const std::function<void()> onBound = _onBound;
  const QString host = model.getCloudApiUrl();
  // A bound terminal keeps its settings and its card: only the id may change.
  const bool bound = isBound();
  // The usual case for a bound terminal: the same id again, so there is no request and no reload
  // of the page on every connection test.
  if (bound && device->terminalId == terminalId) co_return;
  device->terminalId = terminalId;
  rebuild();
  references::DeviceUpsertOptions options;
  if (bound) {
    // The form's members hold starting values rather than this device's settings, so for a bound
    // terminal the options come from the device; otherwise a mere test would overwrite them in the
    // registry.
    options.communicationThroughTrellionSwitch = device->communicationThroughTrellion;
    options.printPrecheckSwitch = device->printPrecheck;
    options.printReportsSwitch = device->printReports;
    options.deviceEncoding = device->deviceEncoding;
  } else {
    // Here the test closes a binding, so the options are those just chosen in the form.
    options = formUpsertOptions(*this);
  }
  const sales::PrinterDevice sent = *device;
  QCoro::Task<Json> save = repository->upsertDeviceByTerminalToken(host, sent, options);
  const Json reply = co_await save;
  if (!reply.is_object()) debugLog(QStringLiteral("Could not store the InPas terminal id: the registry answered ") +
                                   QString::fromStdString(reply.dump()));
  if (onBound) onBound();
  // A bound terminal is done here. The steps below end the binding and put the form back to its
  // starting state, which needs the card.
  if (bound || !self) co_return;
  device->bankTerminalProtocol.reset();
  deviceSubType = QStringLiteral("POS_PRINTER");
  resetAfterBinding();
}

// ---- Test prints ----

QString DeviceItem::testCheckFailedText(const QString& deviceName) {
  return QStringLiteral("Не удалось напечатать тестовый чек на принтере \"") + deviceName + QStringLiteral("\".");
}

void DeviceItem::_testPrintFailed(const QString& error) {
  const QString name = _device->name.value_or(QString());
  debugLog(QStringLiteral("printTestCheck failed for \"") + name + QStringLiteral("\": ") + error);
  DialogManager::showErrorDialog(testCheckFailedText(name));
}

QCoro::Task<void> DeviceItem::runTestPrint() {
  QPointer<DeviceItem> self(this);
  DevicePtr device = _device;
  isLoading = true;
  rebuild();
  const QString type = device->type;
  // For this type the subtype picked on the card decides the print path, not the device type, so a
  // sticker printer found as POS_PRINTER can be tested before it is connected. The other branches
  // go by the type alone, and a type without a branch prints nothing.
  if (type == u"POS_PRINTER") {
    if (deviceSubType == u"POS_PRINTER") {
      QCoro::Task<void> printing = printTestCheck(device->ipAddress, device->port);
      co_await printing;
    } else if (deviceSubType == u"STICKER_PRINTER") {
      QCoro::Task<void> printing = printTestSticker(device->ipAddress, device->port);
      co_await printing;
    }
  } else if (type == u"STICKER_PRINTER") {
    QCoro::Task<void> printing = printTestSticker(device->ipAddress, device->port);
    co_await printing;
  } else if (type == u"ATOL") {
    QCoro::Task<void> printing =
        printFiscalTestCheck(device->bluetoothMacAddress, device->ipAddress, device->port, device->macAddress);
    co_await printing;
  } else if (type == u"SHTRIKH") {
    QCoro::Task<void> printing = printFiscalTestCheckStrikh(device->ipAddress);
    co_await printing;
  }
  if (self) {
    self->isLoading = false;
    self->rebuild();
  }
}

QCoro::Task<void> DeviceItem::printTestCheck(std::optional<QString> address, std::optional<qint64> port) {
  QPointer<DeviceItem> self(this);
  // Read before the wait, while the card surely exists; an absent encoding is passed on as a null
  // string.
  const QString encoding = _device->deviceEncoding.value_or(QString());
  QCoro::Task<printing::TestCheckOutcome> printing = printing::printTestCheckOnPosPrinter(address, port, encoding);
  const printing::TestCheckOutcome outcome = co_await printing;
  if (outcome.kind == printing::TestCheckOutcome::Kind::failed && self) self->_testPrintFailed(outcome.error);
}

QCoro::Task<void> DeviceItem::printTestSticker(std::optional<QString> address, std::optional<qint64> port) {
  QPointer<DeviceItem> self(this);
  // Ends a test still under way on this card, so two connections are never held at once.
  _closeSocket();
  _stickerSocket = std::make_unique<labels::StickerPrinterConnection>();
  // Kept to tell this run's connection from a later one: after the wait, the socket is closed only
  // if the member still holds the same object.
  labels::StickerPrinterConnection* connection = _stickerSocket.get();
  std::optional<QString> error;
  try {
    // The text is drawn as an RGBA picture, reduced to one bit per pixel and placed between the
    // TSPL header and trailer. All of this is inside the try block, so a failure while drawing is
    // reported like a failure to print.
    const QByteArray raster = labels::_rgbaToTspl1bpp(labels::_renderTextToRgba(QStringLiteral("Тестовый чек")),
                                                      labels::kTestStickerHeightDots);
    QByteArray job = labels::tsplTestStickerHeader() + raster + labels::tsplJobTrailer();
    QCoro::Task<bool> sending = connection->printJob(address, port, std::move(job), stickerAfterCloseMs);
    // The returned flag is not read; a message appears only when an exception was caught.
    co_await sending;
  } catch (const labels::LabelPrinterFailure& e) {
    error = e.text();
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  if (_stickerSocket.get() == connection) _closeSocket();
  if (error) _testPrintFailed(*error);
}

void DeviceItem::_closeSocket() {
  // The member is emptied before closing, so a call that comes in during the close finds no
  // connection and does nothing. The object is freed when this function ends.
  std::unique_ptr<labels::StickerPrinterConnection> held = std::move(_stickerSocket);
  if (held) held->_closeSocket();
}

QCoro::Task<void> DeviceItem::printFiscalTestCheck(std::optional<QString> bluetoothAddress,
                                                   std::optional<QString> address, std::optional<qint64> port,
                                                   std::optional<QString> serialNumber) {
  QPointer<DeviceItem> self(this);
  AppStateModel& model = _model;
  // Without a Bluetooth or an IP address the register cannot be addressed directly, and the relay
  // boxes are used. One of the two is enough for the direct way.
  const bool viaRelayBox = !present(bluetoothAddress) && !present(address);
  if (viaRelayBox) {
    // The register hangs on one of the relay boxes; each is asked for it by its serial number.
    std::vector<DevicePtr> boxes;
    // The boxes are copied to a list of their own, since the model's devices may change during the
    // waits in the loop below.
    for (const DevicePtr& d : model.devices())
      if (d && d->type == u"TRELLION") boxes.push_back(d);
    for (const DevicePtr& box : boxes) {
      QCoro::Task<fiscal_registers::RegisterReply> asking = fiscal_registers::sendRelayCommand(
          fiscal_registers::RegisterCommand::printFiscalTestCheck, QStringLiteral("ATOL"), box->port, box->ipAddress,
          serialNumber, Json());
      // The boxes are asked one after the other, each after the previous one has answered. The
      // loop does not stop at a box that has the register, and the replies are not read.
      co_await asking;
    }
    co_return;
  }
  // Permissions are asked for only when Bluetooth is going to be used; a register with just an IP
  // address goes straight on.
  if (present(bluetoothAddress)) {
    QCoro::Task<bool> asking = model.kitchenBillHost().bluetoothPermissionsGranted();
    const bool granted = co_await asking;
    if (!granted) DialogManager::showErrorDialog(kitchen::bluetoothPermissionsText());
    if (!self) co_return;
  }
  // A bare device with just the type and the connection data; the name, the registry id and the
  // other settings are not passed to the channel.
  sales::PrinterDevice target;
  target.type = QStringLiteral("ATOL");
  target.ipAddress = address;
  target.port = port;
  target.bluetoothMacAddress = bluetoothAddress;
  QCoro::Task<void> calling = _callFiscalChannel(QStringLiteral("printFiscalTestCheck"), target,
                                                 fiscal_registers::BluetoothArgument::always);
  co_await calling;
}

QCoro::Task<void> DeviceItem::printFiscalTestCheckStrikh(std::optional<QString> address) {
  AppStateModel& model = _model;
  // Unlike the ATOL test, Bluetooth is not considered here: a missing IP address alone sends the
  // test through the relay boxes, and no serial number goes with it.
  if (!present(address)) {
    std::vector<DevicePtr> boxes;
    for (const DevicePtr& d : model.devices())
      if (d && d->type == u"TRELLION") boxes.push_back(d);
    for (const DevicePtr& box : boxes) {
      QCoro::Task<fiscal_registers::RegisterReply> asking = fiscal_registers::sendRelayCommand(
          fiscal_registers::RegisterCommand::printFiscalTestCheck, QStringLiteral("SHTRIKH"), box->port, box->ipAddress,
          std::nullopt, Json());
      co_await asking;
    }
    co_return;
  }
  sales::PrinterDevice target;
  target.type = QStringLiteral("SHTRIKH");
  target.ipAddress = address;
  target.port = _device->port;
  QCoro::Task<void> calling = _callFiscalChannel(QStringLiteral("printFiscalTestCheckStrikh"), target,
                                                 fiscal_registers::BluetoothArgument::never);
  co_await calling;
}

QCoro::Task<void> DeviceItem::_callFiscalChannel(QString method, sales::PrinterDevice target,
                                                 fiscal_registers::BluetoothArgument bluetooth) {
  QPointer<DeviceItem> self(this);
  const auto& staff = _model.getAuthenticatedStaffMember();
  // Both staff keys are always present and are null when nobody is signed in; the tax number is
  // also null for a member without one. They are built before the wait, so the reference to the
  // staff member is not used after it.
  Json keys = Json::object();
  keys["staffName"] = staff ? Json(staff->name.toStdString()) : Json();
  keys["staffInn"] = staff && staff->inn ? Json(staff->inn->toStdString()) : Json();
  const engine::EncodableMap arguments = fiscal_registers::channelArguments(target, bluetooth, keys);
  std::optional<QString> error;
  try {
    const fiscal_registers::PrintingChannel channel(printingMessenger);
    QCoro::Task<std::optional<QString>> calling =
        channel.callWaiting(method, arguments, fiscalChannelWaitMs, QStringLiteral("FAIL"));
    co_await calling;  // the register prints its own test receipt; its answer says nothing more
  } catch (const fiscal_registers::PrintingChannelError& e) {
    debugLog(QStringLiteral("The printing channel refused ") + method + QStringLiteral(": ") + QString::fromUtf8(e.what()));
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (error && self) self->_testPrintFailed(*error);
}

// ---- Bank totals ----

QCoro::Task<void> DeviceItem::checkTotals() {
  const sales::PrinterDevice& d = *_device;
  // A kiosk is recognised by its type, before the protocol is looked at. For the other devices the
  // protocol decides, and an unknown or absent one ends without doing anything.
  if (d.type == u"KIOSK") {
    QCoro::Task<void> running = sberCheckTotalsThroughKiosk();
    co_await running;
    co_return;
  }
  const std::optional<QString> protocol = d.bankTerminalProtocol;
  if (protocol == u"sber") {
    // The flag is optional, and an absent value does not equal true, so such a terminal is reached
    // directly.
    if (d.communicationThroughTrellion == true) {
      QCoro::Task<void> running = sberCheckTotalsThroughTrellion();
      co_await running;
    } else {
      QCoro::Task<void> running = startListeningToTerminalAndCheckTotals();
      co_await running;
    }
  } else if (protocol == u"inpas") {
    _runInPasJob(bank::InPasServiceRequest{}, false);
  } else if (protocol == u"pbf") {
    // Set here because pbfCheckTotals only takes the progress row away at its end. InPas gets it
    // from _runInPasJob, and the two Sber ways use the separate isCheckingTotals state.
    isLoading = true;
    rebuild();
    QCoro::Task<void> running = pbfCheckTotals();
    co_await running;
  }
}

QCoro::Task<void> DeviceItem::sberCheckTotalsThroughKiosk() {
  // A second tap while something is running is ignored, so the kiosk gets one request at a time.
  if (isLoading || isCheckingTotals) co_return;
  QPointer<DeviceItem> self(this);
  const std::shared_ptr<bank::BankTerminalService> service = _bankService;
  isLoading = true;
  rebuild();
  const sales::PrinterDevice kiosk = *_device;
  QCoro::Task<std::optional<Json>> asking = service->sberCheckTotalsThroughKiosk(kiosk);
  const std::optional<Json> reply = co_await asking;
  if (!self) co_return;
  isLoading = false;
  rebuild();
  if (!reply) {
    DialogManager::showErrorDialog(noKioskConnectionText);
    co_return;
  }
  // Reads a key as text whatever its kind: a missing or null value gives a null string, a string
  // is taken as it is, and another kind is written as JSON, so the number 5 becomes "5".
  const auto text = [&reply](const char* key) -> QString {
    const auto it = reply->find(key);
    if (it == reply->end() || it->is_null()) return {};
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
  };
  if (text("status") == u"success") {
    const QString slip = text("slip");
    DialogManager::showMaterialSuccessDialog(this, QStringLiteral("Сверка итогов прошла успешно."),
                                             slip.isEmpty() ? std::nullopt : std::optional<QString>(slip));
    co_return;
  }
  const QString message = text("message");
  // The kiosk's own explanation has priority; the fixed text stands in when it sends none.
  DialogManager::showErrorDialog(message.isEmpty() ? kioskTotalsFailedText : message);
}

QCoro::Task<void> DeviceItem::startListeningToTerminalAndCheckTotals() {
  QPointer<DeviceItem> self(this);
  setCheckingTotals(true);
  const sales::PrinterDevice device = *_device;
  try {
    QCoro::Task<Json> running = bank::SberCancellationService::shared().checkTotals(device);
    co_await running;  // the terminal prints its own receipt
  } catch (const std::exception& e) {
    // Failures are written to the log without a dialog, and the state is taken back below in both
    // cases.
    debugLog(QStringLiteral("Could not run the Sber totals: ") + QString::fromUtf8(e.what()));
  }
  if (self) self->setCheckingTotals(false);
}

QCoro::Task<void> DeviceItem::sberCheckTotalsThroughTrellion() {
  QPointer<DeviceItem> self(this);
  const std::shared_ptr<bank::BankTerminalService> service = _bankService;
  setCheckingTotals(true);
  const std::optional<QString> organization = _model.getTerminalOrganization();
  DevicePtr box;
  // Looks for a relay box of the same organization as this terminal; a box without an organization
  // never matches, even if the terminal has none. With several matches the last one is used.
  for (const DevicePtr& d : _model.devices())
    if (d && d->type == u"TRELLION" && d->organizationId && d->organizationId == organization) box = d;
  if (!box) {
    // No box, no request: the state set above has to be taken back before leaving.
    setCheckingTotals(false);
    co_return;
  }
  const sales::PrinterDevice terminal = *_device;
  const sales::PrinterDevice trellion = *box;
  try {
    QCoro::Task<std::optional<Json>> running = service->sberCheckTotalsThroughTrellion(terminal, trellion);
    co_await running;  // the relay box's terminal prints the receipt; the answer is not shown
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not run the Sber totals through the relay box: ") + QString::fromUtf8(e.what()));
  }
  if (self) self->setCheckingTotals(false);
}

QCoro::Task<void> DeviceItem::pbfCheckTotals() {
  QPointer<DeviceItem> self(this);
  const std::shared_ptr<bank::BankTerminalService> service = _bankService;
  const sales::PrinterDevice device = *_device;
  std::optional<Json> reply;
  try {
    QCoro::Task<std::optional<Json>> sending =
        service->sendPbfMessage(device, QStringLiteral("closebatch"), uuidV4(), bank::PbfRequestValues{});
    reply = co_await sending;
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not send the PBF totals: ") + QString::fromUtf8(e.what()));
    if (self) {
      self->isLoading = false;
      self->rebuild();
    }
    // Shown even when the card is gone, as the dialog does not need it; only the progress row
    // belongs to the card.
    DialogManager::showErrorDialog(noTerminalConnectionText);
    co_return;
  }
  if (!self) co_return;
  // The receipt is searched step by step, reply, then response, then receiptData, and each level
  // is checked for its kind. If any is missing, the card just stops showing progress, with no
  // message.
  if (reply && reply->is_object()) {
    const auto response = reply->find("response");
    if (response != reply->end() && response->is_object()) {
      const auto receipt = response->find("receiptData");
      if (receipt != response->end() && receipt->is_string())
        DialogManager::showInfoDialog(this, QString::fromStdString(receipt->get<std::string>()));
    }
  }
  isLoading = false;
  rebuild();
}

// ---- Layout ----

QWidget* DeviceItem::makeRow(int number, QWidget* content) {
  // The number is the row's fixed identity, not its position: hidden rows leave gaps in
  // _shownRows. A widget without a name is called after it, such as "deviceRow12", while one that
  // has a name, like the name field, keeps it.
  content->setProperty("deviceRow", number);
  if (content->objectName().isEmpty()) content->setObjectName(QStringLiteral("deviceRow%1").arg(number));
  _shownRows.push_back(number);
  return content;
}

QStringList DeviceItem::shownButtons() const {
  QStringList out;
  if (!_content) return out;
  // Looks below the current content only, so buttons of replaced content that still wait for
  // deletion are not listed.
  for (QPushButton* b : _content->findChildren<QPushButton*>())
    if (b->objectName().startsWith(u"deviceButton")) out.push_back(b->objectName());
  return out;
}

QPushButton* DeviceItem::button(const QString& objectName) const {
  return _content ? _content->findChild<QPushButton*>(objectName) : nullptr;
}

void DeviceItem::rebuild() {
  const bool dark = theme::isDarkMode();
  setStyleSheet(QStringLiteral("#deviceItem { background: %1; border: 1px solid %2; border-radius: 10px; }")
                    .arg(dark ? theme::darkSurface.name() : theme::white.name(), dark ? theme::mutedText.name() : theme::lightGrey.name()));
  _shownRows.clear();
  // The name field sits inside the old content when the form was open. It must be taken back to
  // the card before that content is given up, or it would be deleted along with it.
  _nameField->setParent(this);
  _nameField->hide();
  if (_content) {
    // Out of the card at once; freed after the click that may be running inside it.
    QWidget* old = _content;
    _outer->removeWidget(old);
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  auto* content = new QWidget;
  _content = content;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  const auto& t = l10n::l10n(this);
  const sales::PrinterDevice& d = *_device;
  const QString& type = d.type;
  const bool bound = isBound();
  // The form, the idle rows and the progress row exclude each other: with isLoading set, neither
  // the form nor the button row is shown. What was filled in stays in the members, so a form
  // reappears unchanged after a refused save.
  const bool formOpen = isEditing && !isLoading;
  const QColor textGrey = theme::grey;

  if (present(d.name)) {  // 1
    QString text = *d.name;
    if (d.bankTerminalProtocol)
      text += QStringLiteral(" [") + localizeTerminalMessage(this, getBankProtocolName(d.bankTerminalProtocol)) + u']';
    auto* name = cardLabel(text, 16, QFont::Bold);
    name->setWordWrap(false);
    column->addWidget(makeRow(1, name));
  }
  {  // 2
    QString text = d.model.value_or(QString());
    if (present(d.inn)) text += QStringLiteral("  ") + t.terminal6e892b1f6d() + u' ' + *d.inn;  // "ИНН"
    QLabel* model = cardLabel(text, 15, QFont::Bold);
    model->setVisible(!text.isEmpty());  // no empty line for a device without model
    column->addWidget(makeRow(2, model));
  }
  if (bound && type == u"BANK_TERMINAL" && d.businessUnitId) {  // 3
    const auto unit = _model.getBusinessUnitById(*d.businessUnitId);
    column->addWidget(makeRow(3, cardLabel(t.terminal898a699630(unit ? unit->name : QString()))));  // "Юрлицо: "
  }
  if (present(d.organizationName)) column->addWidget(makeRow(4, cardLabel(*d.organizationName)));  // 4
  if (present(d.address)) column->addWidget(makeRow(5, cardLabel(*d.address, 14, QFont::Normal, textGrey)));  // 5
  if (present(d.macAddress)) {  // 6
    const QString text = present(d.inn) ? t.terminalaf7557e025(*d.macAddress) : QStringLiteral("MAC: ") + *d.macAddress;  // "Заводской номер: {0}"
    column->addWidget(makeRow(6, cardLabel(text, 14, QFont::Normal, textGrey)));
  }
  if (present(d.bluetoothMacAddress))  // 7
    column->addWidget(makeRow(7, cardLabel(QStringLiteral("ᛒ BT MAC: ") + *d.bluetoothMacAddress, 14, QFont::Normal, textGrey)));
  if (present(d.ipAddress) && !bank::SberDemo::marked(d)) {  // 8
    // A missing port is written out as the word null after the colon instead of being left off.
    auto* ip = cardLabel(QStringLiteral("IP: ") + *d.ipAddress + u':' + (d.port ? QString::number(*d.port) : QStringLiteral("null")),
                         14, QFont::Normal, textGrey);
    if (type == u"KIOSK") ip->setContentsMargins(0, 0, 0, 15);
    column->addWidget(makeRow(8, ip));
  }
  if (present(d.deviceEncoding))  // 9
    column->addWidget(makeRow(9, cardLabel(t.terminal5fb849743d(*d.deviceEncoding), 14, QFont::Normal, textGrey)));  // "Кодировка: "
  if (bound) {  // 10
    QStringList terminals;
    if (d.bindedZelmoraTerminals && d.bindedZelmoraTerminals->is_array()) {
      for (const Json& entry : *d.bindedZelmoraTerminals) {
        // An entry without a text name still takes a place as an empty string, so the wording for
        // a connected terminal is used even then.
        terminals << (entry.is_object() && entry.contains("terminalName") && entry["terminalName"].is_string()
                          ? QString::fromStdString(entry["terminalName"].get<std::string>())
                          : QString());
      }
    }
    // The preposition belongs to the language: "Подключен к Касса 1", "Connected to Касса 1".
    const QString text = QStringLiteral("✔ ") + (terminals.isEmpty() ? t.terminal1d62761235(QString())  // "Подключен {0}"
                                                                      : t.terminal1025f54768(terminals.join(QStringLiteral(", "))));  // "Подключен к {0}"
    column->addWidget(makeRow(10, cardLabel(text, 14, QFont::Bold, theme::green)));
  }
  const bool fiscal = type == u"ATOL" || type == u"SHTRIKH";
  // The row appears when the flag is set, or for a bound fiscal register that has neither an IP
  // nor a Bluetooth address and so can be reached only through a relay box.
  if (bound && (d.communicationThroughTrellion == true || (fiscal && !present(d.ipAddress) && !present(d.bluetoothMacAddress))))
    column->addWidget(makeRow(11, cardLabel(QStringLiteral("⇄ ") + t.terminal891aca8658(), 14, QFont::Normal, theme::green)));  // "Связь через Trellion"
  if (d.printPrecheck == true && type != u"STICKER_PRINTER")
    column->addWidget(makeRow(12, cardLabel(t.terminalad029585d0(), 14, QFont::Normal, theme::green)));  // "Включена печать пречека"
  if (d.printReports == true && type != u"STICKER_PRINTER")
    column->addWidget(makeRow(13, cardLabel(t.terminalb97db87f4c(), 14, QFont::Normal, theme::green)));  // "Включена печать отчётов"
  const bool idle = !isEditing && !isLoading;
  if (idle && d.id && type == u"STICKER_PRINTER")
    column->addWidget(makeRow(14, cardLabel(t.terminale6a9e4bad0(), 14, QFont::Normal, theme::green)));  // "Принтер наклеек"

  // Shared by row 15 on an idle card and row 24 in the open form. The two conditions cannot both
  // hold, so a single picker with this object name exists at a time.
  auto subTypePicker = [this] {
    auto* picker = pickerField("deviceSubTypePicker", localizeTerminalMessage(this, getSubtypeNameFromId(deviceSubType)), true);
    connect(picker, &QPushButton::clicked, this, [this] {
      QPointer<DeviceItem> self(this);
      // A lambda's captures die with the lambda object, which is gone while the coroutine still
      // waits. The card is therefore passed as a parameter, which is copied into the coroutine's
      // own frame. The same pattern is used for the other pickers.
      [](QPointer<DeviceItem> card) -> QCoro::Task<void> {
        QStringList names;
        for (const QString& s : printerSubTypes) names.push_back(localizeTerminalMessage(card, getSubtypeNameFromId(s)));
        const auto& tt = l10n::l10n(card);
        QCoro::Task<int> asking = showActionSheet(card, tt.terminalaa3778fc44(), names, tt.terminal0ec753be8d());  // "Тип принтера"
        const int chosen = co_await asking;
        // The card may have vanished while the sheet was open, and a negative answer means that
        // nothing was chosen.
        if (card && chosen >= 0) card->chooseSubType(printerSubTypes[chosen]);
      }(self);
    });
    return picker;
  };
  // Offered before the form is opened because the test print already depends on the subtype. A
  // printer that has a registry id does not get this picker here.
  if (idle && !d.id && type == u"POS_PRINTER") column->addWidget(makeRow(15, subTypePicker()));

  if (idle) {  // 16: the button row
    auto* rowWidget = new QWidget;
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 6, 0, type == u"TRELLION" ? 10 : 0);
    row->setSpacing(8);
    QPointer<DeviceItem> self(this);
    auto add = [&](QPushButton* b, std::function<void()> action) {
      // The action is copied into the connection; add itself refers to locals of rebuild() and
      // must not be kept beyond it.
      connect(b, &QPushButton::clicked, this, [action] { action(); });
      row->addWidget(b);
    };
    if (type == u"POS_PRINTER" || type == u"STICKER_PRINTER" || fiscal)
      add(cardButton("deviceButtonTestCheck", t.terminal652e79bee4(), theme::green), [self] {  // "ТЕСТОВЫЙ ЧЕК"
        if (self) self->runTestPrint();
      });
    if (bound && d.bankTerminalProtocol == u"inpas")
      add(cardButton("deviceButtonTestConnection", t.terminald344f05960(), theme::green), [self] {  // "ТЕСТ СВЯЗИ"
        if (self) self->testInPasConnection(false);
      });
    if ((bound && type == u"BANK_TERMINAL") || type == u"KIOSK") {
      auto* totals = cardButton("deviceButtonTotals", t.terminal2ad899365f(), theme::green);  // "СВЕРКА ИТОГОВ"
      // Disabled while a Sber totals run is under way, since those runs leave the button row
      // visible.
      totals->setEnabled(!isCheckingTotals);
      add(totals, [self] {
        if (self) self->checkTotals();
      });
    }
    if (canShowDisableButton())
      add(cardButton("deviceButtonUnbind", t.terminalb5578a39bb(), theme::red), [self] {  // "ОТКЛЮЧИТЬ"
        if (self) self->unbindDeviceFromCustomer();
      });
    if (!bound && type != u"TRELLION" && type != u"KIOSK") {
      auto* connectButton = cardButton("deviceButtonConnect", t.terminal4fcbfacee5(), theme::green);  // "ПОДКЛЮЧЕНИЕ"
      connectButton->setEnabled(!_busy);
      add(connectButton, [self] {
        if (self) self->openForm();
      });
    }
    // A relay box and a kiosk have no connect button; an unbound relay box gets this search for
    // its address instead.
    if (!bound && type == u"TRELLION") {
      auto* refresh = cardButton("deviceButtonRefreshIp", t.terminal4fd926d0a7(), theme::green);  // "ОБНОВИТЬ IP"
      refresh->setEnabled(!_busy);
      add(refresh, [self] {
        if (self) self->refreshTrellionIpAddress();
      });
    }
    row->addStretch(1);
    column->addWidget(makeRow(16, rowWidget));
  }
  if (idle && d.bankTerminalProtocol == u"inpas" && bound) {  // 17
    auto* rowWidget = new QWidget;
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QPointer<DeviceItem> self(this);
    auto* brief = cardButton("deviceButtonShortReport", t.terminal0654e2c185(), theme::orange);  // "КРАТКИЙ ОТЧЁТ"
    auto* full = cardButton("deviceButtonFullReport", t.terminalf16a7a20cf(), theme::orange);    // "ПОЛНЫЙ ОТЧЁТ"
    connect(brief, &QPushButton::clicked, this, [self] {
      if (self) self->printInPasReport(false);
    });
    connect(full, &QPushButton::clicked, this, [self] {
      if (self) self->printInPasReport(true);
    });
    row->addWidget(brief);
    row->addWidget(full);
    row->addStretch(1);
    column->addWidget(makeRow(17, rowWidget));
  }

  if (formOpen) {
    const bool withPlace = type == u"POS_PRINTER" || fiscal;
    column->addWidget(makeRow(18, cardLabel(withPlace ? t.terminal142c59887c() : t.terminala023436d5d(), 15, QFont::DemiBold)));  // "Укажите название и цех:" / "Укажите название:"
    _nameField->show();
    column->addWidget(makeRow(19, _nameField));
    if (type == u"BANK_TERMINAL") {
      std::optional<QString> unitName;
      if (businessUnitId) {
        const auto unit = _model.getBusinessUnitById(*businessUnitId);
        // An id whose unit the model does not know gives an empty name but still counts as chosen,
        // so the picker does not fall back to its caption.
        unitName = unit ? unit->name : QString();
      }
      auto* picker = pickerField("deviceBusinessUnitPicker", QStringLiteral("⌂ ") + unitName.value_or(t.terminal76f196c802()),  // "Юрлицо"
                                 unitName.has_value());
      connect(picker, &QPushButton::clicked, this, [this] {
        [](QPointer<DeviceItem> card) -> QCoro::Task<void> {
          QStringList names, ids;
          // Names and ids are collected side by side, so the answered index finds its id in this
          // copy even if the model's list changes while the sheet is open.
          for (const auto& unit : card->_model.businessUnits()) {
            names.push_back(unit->name);
            ids.push_back(unit->id);
          }
          const auto& tt = l10n::l10n(card);
          QCoro::Task<int> asking = showActionSheet(card, tt.terminal1aa4250e31(), names, tt.terminal0ec753be8d());  // "Выбор юрлица"
          const int chosen = co_await asking;
          if (card && chosen >= 0 && chosen < ids.size()) card->chooseBusinessUnit(ids[chosen]);
        }(QPointer<DeviceItem>(this));
      });
      column->addWidget(makeRow(20, picker));
      auto* trellion = cardSwitch("deviceTrellionSwitch", t.terminal1e9ac1fd79(), communicationThroughTrellionSwitch);  // "Связь через Trellion"
      // The switches write to the members without a rebuild, since no other row depends on them;
      // formUpsertOptions reads the members when the device is saved.
      connect(trellion, &QCheckBox::toggled, this, [this](bool on) { communicationThroughTrellionSwitch = on; });
      column->addWidget(makeRow(21, trellion));
    }
    // Needs both the type and the picked subtype, so a printer marked for stickers loses the
    // switches below that concern receipts.
    const bool receiptPrinter = type == u"POS_PRINTER" && deviceSubType == u"POS_PRINTER";
    if (fiscal || type == u"BANK_TERMINAL" || receiptPrinter) {
      auto* all = cardSwitch("deviceAllTerminalsSwitch", t.terminal37fbb5bd25(), allTerminalsOfOrganizationSwitch);  // "Подключить это устройство ко всем терминалам заведения"
      connect(all, &QCheckBox::toggled, this, [this](bool on) { allTerminalsOfOrganizationSwitch = on; });
      column->addWidget(makeRow(22, all));
    }
    if (type == u"POS_PRINTER") {
      auto labelled = [&](int number, const QString& label, QPushButton* picker) {
        auto* w = new QWidget;
        auto* r = new QHBoxLayout(w);
        r->setContentsMargins(0, 0, 0, 0);
        r->addWidget(cardLabel(label));
        r->addWidget(picker, 1);
        column->addWidget(makeRow(number, w));
      };
      auto* place = pickerField("deviceCookingPlacePicker", getCookingPlaceNameFromId(deviceCookingPlaceId), deviceCookingPlaceId.has_value());
      connect(place, &QPushButton::clicked, this, [this] {
        [](QPointer<DeviceItem> card) -> QCoro::Task<void> {
          QStringList names, ids;
          for (const auto& p : card->_model.cookingPlaces()) {
            names.push_back(p->name);
            // A cooking place without an id still adds an entry, which keeps both lists equally
            // long and the indexes in step.
            ids.push_back(p->id.value_or(QString()));
          }
          const auto& tt = l10n::l10n(card);
          QCoro::Task<int> asking = showActionSheet(card, tt.terminal15aeedd7e1(), names, tt.terminal0ec753be8d());  // "Выбор цеха для товара"
          const int chosen = co_await asking;
          if (card && chosen >= 0 && chosen < ids.size()) card->chooseCookingPlace(ids[chosen]);
        }(QPointer<DeviceItem>(this));
      });
      labelled(23, t.terminalc79875e8d7(), place);  // "Цех: "
      labelled(24, t.terminal9a32dc9dce(), subTypePicker());  // "Тип: "
      auto* encoding = pickerField("deviceEncodingPicker", localizeTerminalMessage(this, getEncodingNameFromId(deviceEncoding)), true);
      connect(encoding, &QPushButton::clicked, this, [this] {
        [](QPointer<DeviceItem> card) -> QCoro::Task<void> {
          QStringList names;
          for (const QString& e : encodings) names.push_back(localizeTerminalMessage(card, getEncodingNameFromId(e)));
          const auto& tt = l10n::l10n(card);
          QCoro::Task<int> asking = showActionSheet(card, tt.terminal8d9240f6a3(), names, tt.terminal0ec753be8d());  // "Выбор кодировки"
          const int chosen = co_await asking;
          if (card && chosen >= 0) card->chooseEncoding(encodings[chosen]);
        }(QPointer<DeviceItem>(this));
      });
      labelled(25, t.terminal1be2c1d066(), encoding);  // "Кодировка: "
    }
    if (fiscal || receiptPrinter) {
      auto* precheck = cardSwitch("devicePrecheckSwitch", t.terminal7355c016d4(), printPrecheckSwitch);  // "Печатать пречек"
      connect(precheck, &QCheckBox::toggled, this, [this](bool on) { printPrecheckSwitch = on; });
      column->addWidget(makeRow(26, precheck));
      auto* reports = cardSwitch("deviceReportsSwitch", t.terminalea5686aa15(), printReportsSwitch);  // "Печатать отчёты"
      connect(reports, &QCheckBox::toggled, this, [this](bool on) { printReportsSwitch = on; });
      column->addWidget(makeRow(27, reports));
    }
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(8);
    auto* cancel = cardButton("deviceButtonCancel", t.terminald634739e48(), theme::grey);  // "ОТМЕНИТЬ"
    auto* bind = cardButton("deviceButtonBind", t.terminalb46f520a0f(), theme::green);     // "ПОДКЛЮЧИТЬ"
    // The right state at the moment of building; later changes of the name reach this button
    // through _bindButton in setDeviceName.
    bind->setEnabled(bindAllowed());
    _bindButton = bind;
    QPointer<DeviceItem> self(this);
    connect(cancel, &QPushButton::clicked, this, [self] {
      if (self) self->cancelForm();
    });
    connect(bind, &QPushButton::clicked, this, [self] {
      // A click that is delivered after binding has begun must not send a second save.
      if (self && !self->isLoading) self->bindDeviceToCustomer();
    });
    row->addWidget(cancel);
    row->addWidget(bind);
    row->addStretch(1);
    column->addWidget(makeRow(28, actions));
  }
  if (isLoading) {  // 29
    auto* loading = new LoadingWidget(32);
    column->addWidget(makeRow(29, loading), 0, Qt::AlignHCenter);
  }
  // Added last, when the content is complete, so the card's layout receives the finished column as
  // one widget.
  _outer->addWidget(content);
}

}  // namespace zelmora::ui
