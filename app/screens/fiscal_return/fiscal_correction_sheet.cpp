/*
 * Runs the correction of a fiscal check from a form. The sheet gathers the fields into a
 * CorrectionForm and passes it to the state, which checks the cashier, refunds the online part if
 * asked, then goes through the fiscal groups one by one: find the register, ask about paper,
 * print, record the amount. The state reports back through its signals and the closeSheet
 * callback. Its coroutines hold a shared pointer to it, so a correction under way goes on even if
 * the sheet is closed, and the sheet detaches itself on release.
 */
#include "screens/fiscal_return/fiscal_correction_sheet.h"

#include "components/dialog_manager.h"
#include "components/loading_button.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "records/cloud_information.h"
#include "records/printer_device.h"
#include "records/staff_member.h"
#include "screens/fiscal_return/fiscal_sheet_frame.h"
#include "services/fiscal_registers/register_router.h"
#include "services/fiscal_registers/routed_register_operations.h"
#include "services/fiscal_return/online_refund.h"
#include "state/app_state_model.h"
#include "state/fiscal_register_route.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/money.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace zelmora::fiscal_return {

namespace {

constexpr const char* correctionNoStaffText =
    "Сотрудник не авторизован. Выполните авторизацию через пин-код и повторите действие.";
constexpr const char* correctionNoInnText =
    "У сотрудника не указан ИНН. Проставьте сотруднику ИНН и повторите действие.";
constexpr const char* correctionNoGroupsText = "Нет фискальных групп для коррекции.";
constexpr const char* correctionNoPaperText =
    "В фискальном регистраторе закончилась бумага, либо он открыт. Вставьте бумагу и закройте принтер.";
constexpr const char* correctionEmptyAmountText = "Укажите сумму возврата.";

// The key under which a group's online refund is noted, counted and closed. All three must use the
// same key, or a noted sum would not be found again.
QString correctionSlotOf(const FiscalGroup& group) { return groupSlot(group.fiscalGroupNumber.toDouble()); }

}  // namespace

// ---- State -------------------------------------------------------------------

FiscalCorrectionSheetState::FiscalCorrectionSheetState(AppStateModel& model, std::shared_ptr<sales::Check> check,
                                                       FiscalFlowHooks hooks)
    : _model(model),
      _check(std::move(check)),
      _hooks(std::move(hooks)),
      _onlineClient(std::make_unique<OnlineRefundClient>()) {}

FiscalCorrectionSheetState::~FiscalCorrectionSheetState() = default;

void FiscalCorrectionSheetState::setBusy(bool busy) {
  // Signals only a real change, so repeated calls cost no repaint.
  if (_busy == busy) return;
  _busy = busy;
  Q_EMIT changed();
}

void FiscalCorrectionSheetState::stopWith(const QString& message) {
  // Busy ends before the message appears, so the form can be used again once the user has read it.
  setBusy(false);
  showFiscalSheetError(message);
}

double FiscalCorrectionSheetState::getMaximumOnlineMoneyback() const {
  const QString name = _check->checkTechnicalName;
  // From each group's online share this takes what was already refunded but not yet closed by a
  // receipt, so the same money is not offered twice. The callback gives that sum in currency
  // units: 1500 waiting cents count as 15.0.
  return fiscal_return::getMaximumOnlineMoneyback(*_check, [name](const FiscalGroup& group) {
    try {
      return money::centsToUnits(online_refunds::waitingCents(name, correctionSlotOf(group)));
    } catch (...) {
      // If the record can't be read, nothing is counted as waiting for that group and the sheet
      // can still open.
      return 0.0;
    }
  });
}

std::shared_ptr<sales::PrinterDevice> FiscalCorrectionSheetState::findFiscalDeviceForBusinessUnit(
    const QString& businessUnitId) const {
  return firstRegisterOf(_model, businessUnitId, _check->organizationId);
}

QCoro::Task<void> FiscalCorrectionSheetState::press(CorrectionForm form) {
  // Holds the state until the coroutine ends, since the sheet may be closed and drop its own
  // reference during a wait.
  auto keep = shared_from_this();
  // A second press during a run is ignored. Nothing suspends between this check and the
  // setBusy(true) further on, so two runs can't both pass it.
  if (_busy) co_return;
  const auto& staff = _model.getAuthenticatedStaffMember();
  if (!staff) {
    showFiscalSheetError(QString::fromUtf8(correctionNoStaffText));
    co_return;
  }
  // Both staff checks come before any money moves, so a missing cashier or INN can't stop the run
  // after the refund.
  if (!staff->inn || staff->inn->isEmpty()) {
    showFiscalSheetError(QString::fromUtf8(correctionNoInnText));
    co_return;
  }
  // The refund is made only if the online part is on show and its switch is on. Otherwise the run
  // goes straight to the receipts.
  if (form.onlineShown && form.refundSwitch) {
    const std::optional<double> amount = readMoneyText(form.amountText);
    if (!amount) {
      // Nothing to refund is no refund: the form is told, nothing starts.
      showFiscalSheetError(QString::fromUtf8(correctionEmptyAmountText));
      co_return;
    }
    setBusy(true);
    QCoro::Task<bool> refunding = returnOnlinePayment(*amount);
    // The money goes back first, and a refusal ends the run before any receipt is printed.
    const bool refunded = co_await std::move(refunding);
    if (!refunded) {
      stopWith(QString::fromUtf8(onlineRefundFailedText));
      co_return;
    }
    // Sent before printing, so that if a receipt fails, the next press starts from the maximum
    // that is left. At zero the online part disappears and the next press only prints.
    Q_EMIT maximumChanged(getMaximumOnlineMoneyback());
  }
  QCoro::Task<void> correcting = performFiscalCorrection(std::move(form));
  co_await std::move(correcting);
}

QCoro::Task<bool> FiscalCorrectionSheetState::returnOnlinePayment(double amount) {
  auto keep = shared_from_this();
  // Written as a negation so that a negative amount or a NaN also leaves here, counted as done.
  if (!(amount > 0)) co_return true;  // a zero refund asks nothing of the cloud
  const QString name = _check->checkTechnicalName;
  const qint64 cents = money::toCents(amount).value_or(0);
  try {
    // The request id is obtained for this check, purpose and sum before the cloud is asked. If
    // that fails, no refund is requested.
    QCoro::Task<QString> naming = online_refunds::requestIdFor(name, QStringLiteral("correction"), cents);
    const QString requestId = co_await std::move(naming);
    QCoro::Task<bool> asking =
        _onlineClient->checkReturnOnlinePayment(_model.mobileApiHost(), name, amount, requestId);
    const bool refunded = co_await std::move(asking);
    if (!refunded) co_return false;
    // Kept per group, within each group's online share, so that the maximum leaves it out.
    qint64 left = cents;
    // Splits the refunded cents over the groups in order, each up to its free online share. With
    // shares of 300.00 and 500.00 and a refund of 600.00, the first group takes 30000 cents and
    // the second the remaining 30000.
    std::vector<std::pair<QString, qint64>> parts;
    for (const auto& group : _check->fiscalGroups) {
      if (!group || left <= 0) continue;
      const qint64 share = money::toCents(groupOnlineMoneyback(*_check, *group)).value_or(0) -
                           online_refunds::waitingCents(name, correctionSlotOf(*group));
      // A group whose online share is used up takes no part, which also keeps negative parts out.
      if (share <= 0) continue;
      const qint64 part = std::min(share, left);
      parts.emplace_back(correctionSlotOf(*group), part);
      left -= part;
    }
    // What exceeds all the shares goes to the last part, so the parts still add up to the refund:
    // 900.00 over the same two shares gives 30000 and 60000.
    if (left > 0 && !parts.empty()) parts.back().second += left;
    // With no free share in any group, the whole sum is noted under a slot of its own, so it is
    // not lost.
    if (parts.empty()) parts.emplace_back(QStringLiteral("correction"), cents);
    for (const auto& [slot, part] : parts) {
      QCoro::Task<void> noting = online_refunds::noteConfirmed(name, QStringLiteral("correction"), slot, part);
      co_await std::move(noting);
    }
    co_return true;
  } catch (...) {
    // An exception from any step above ends as false, and press() then prints nothing.
    debugLog(u"Could not keep the online refund of the correction: " + errorText(std::current_exception()));
    co_return false;
  }
}

QCoro::Task<void> FiscalCorrectionSheetState::performFiscalCorrection(CorrectionForm form) {
  auto keep = shared_from_this();
  // Built from the check as it stands now, including amounts that an earlier, partly finished run
  // has recorded on it.
  const std::vector<FiscalCorrectionGroup> groups = buildFiscalCorrectionGroups(*_check);
  if (groups.empty()) {
    stopWith(QString::fromUtf8(correctionNoGroupsText));
    co_return;
  }
  setBusy(true);
  for (const auto& group : groups) {
    const QString unitId = group.fiscalGroup->businessUnitId.value_or(QString());
    const auto unit = _model.getBusinessUnitById(unitId);
    // A unit that is unknown, or whose fiscalization is off or unset, needs no receipt: its amount
    // is only recorded and the loop moves on.
    if (!unit || unit->fiscalization != true) {
      QCoro::Task<void> marking = markFiscalCorrectionAmount(group);
      co_await std::move(marking);
      continue;
    }
    // One lookup: the paper question goes to the register that prints.
    auto device = findFiscalDeviceForBusinessUnit(unit->id);
    if (!device) {
      // The run stops here, but groups handled earlier in the loop stay recorded.
      stopWith(QString::fromUtf8(fiscal_registers::noRegisterText));
      co_return;
    }
    // A register with a Bluetooth address needs the permission step before the first exchange with
    // it, which is the paper question below.
    if (device->bluetoothMacAddress) {
      QCoro::Task<void> permissions = runBluetoothPermissionStep(_hooks);
      co_await std::move(permissions);
    }
    bool ready = false;
    try {
      QCoro::Task<bool> asking = fiscal_registers::checkIfFiscalPrinterHasPaperAndIsClosed(
          registerRouteOf(_model, nullptr, _hooks.channel), device);
      ready = co_await std::move(asking);
    } catch (...) {
      // A register that can't be asked counts as not ready, so nothing is sent to it.
      ready = false;
    }
    if (!ready) {
      stopWith(QString::fromUtf8(correctionNoPaperText));
      co_return;
    }
    QCoro::Task<QString> printing = printFiscalCorrection(group, device, form);
    const QString error = co_await std::move(printing);
    // The first failure stops the run. Each group is recorded right after its own receipt, so if
    // the second of three fails, the first is recorded and the other two are not.
    if (!error.isEmpty()) {
      stopWith(error);
      co_return;
    }
  }
  // By now each group is printed or recorded. The table reload only refreshes what the app shows,
  // so its failure is swallowed and the sheet still closes.
  setBusy(false);
  try {
    QCoro::Task<void> tables = _model.loadTables(_model.getCloudInformation());
    co_await std::move(tables);
  } catch (...) {
  }
  // The sheet may have gone during the waits, so both its presence and the callback are checked.
  if (sheetShown() && closeSheet) closeSheet();
}

// Prints one group and then records it. The result is the error text, and an empty one means
// success, which is how the caller tells the two apart.
QCoro::Task<QString> FiscalCorrectionSheetState::printFiscalCorrection(FiscalCorrectionGroup group,
                                                                       std::shared_ptr<sales::PrinterDevice> device,
                                                                       CorrectionForm form) {
  auto keep = shared_from_this();
  const QString failed = QString::fromUtf8(correctionFailedText);
  const QString unitId = group.fiscalGroup->businessUnitId.value_or(QString());
  const Cashier cashier = receiptCashier(_model, unitId);
  std::vector<ProductPtr> lines = group.correctionProducts;
  applyCategoryPrefixes(lines, _model.categories());
  const bool viaRelayBox = fiscal_registers::isAttachedToRelayBox(*device);
  // Set only for an ATOL register that is reached directly. One behind the relay box gets the
  // other form of the payload.
  const bool channelAtol = !viaRelayBox && device->type == u"ATOL";
  bool typeOk = false;
  // Text that is not a whole number leaves typeOk false and is sent as type 0: "1" gives 1, an
  // empty field gives 0.
  const qint64 type = form.typeText.toLongLong(&typeOk);
  Json payload = buildFiscalCorrectionPayload(*device, *_check, *group.fiscalGroup, cashier,
                                              productsOrderedText(lines), group.paymentMethods, typeOk ? type : 0,
                                              form.taxOrderNumber, channelAtol);
  // The register's address is kept only for the relay box. For other routes both keys are removed,
  // and erasing a key that is absent does no harm.
  if (!viaRelayBox) {
    payload.erase("fiscalIp");
    payload.erase("fiscalPort");
  }
  QCoro::Task<QString> sending = sendReturnReceipt(_model, _hooks, true, device, std::move(payload), failed);
  const QString error = co_await std::move(sending);
  // Leaving before the mark keeps a group whose receipt failed open for another try.
  if (!error.isEmpty()) co_return error;
  QCoro::Task<void> marking = markFiscalCorrectionAmount(group);
  co_await std::move(marking);
  co_return QString();
}

// Records a corrected group in three steps: on the check in memory, in the app state, and in the
// online refund record. Groups that need no receipt come here directly, the others after printing.
QCoro::Task<void> FiscalCorrectionSheetState::markFiscalCorrectionAmount(FiscalCorrectionGroup group) {
  auto keep = shared_from_this();
  // The check in memory changes before the first wait, so whatever reads it meanwhile already sees
  // the corrected amount.
  recordFiscalCorrection(*_check, *group.fiscalGroup, group.correctionAmount);
  QCoro::Task<void> queueing =
      _model.markFiscalReturnForCheck(_check, group.fiscalGroup, sales::Number(group.correctionAmount), true);
  co_await std::move(queueing);
  // Closing the refund record comes last and its failure is only logged: the correction itself is
  // already recorded and must not be reported as failed.
  try {
    QCoro::Task<void> closing =
        online_refunds::noteGroupClosed(_check->checkTechnicalName, correctionSlotOf(*group.fiscalGroup));
    co_await std::move(closing);
  } catch (...) {
    debugLog(u"Could not close the online refund record: " + errorText(std::current_exception()));
  }
  Q_EMIT changed();
}

// ---- Sheet -------------------------------------------------------------------

FiscalCorrectionSheet::FiscalCorrectionSheet(AppStateModel& model, std::shared_ptr<sales::Check> check,
                                             FiscalFlowHooks hooks, QWidget* parent)
    : Screen(parent),
      _state(std::make_shared<FiscalCorrectionSheetState>(model, std::move(check), std::move(hooks))),
      _type(new keyboard::KeyboardTextController(QStringLiteral("0"), this)),
      _taxOrder(new keyboard::KeyboardTextController(this)),
      _amount(new keyboard::KeyboardTextController(this)) {
  setObjectName(QStringLiteral("fiscalCorrectionSheet"));
  const auto& t = l10n::l10n(this);
  // Read before the fields are laid out, as it both fills in the amount and decides whether the
  // online part is shown.
  _maximum = _state->getMaximumOnlineMoneyback();
  if (_maximum > 0) _amount->setText(shortestAmountText(_maximum));

  auto* box = new QWidget;
  auto* body = new QVBoxLayout(box);
  body->setContentsMargins(20, 12, 20, 8);
  body->setSpacing(10);
  auto label = [](const QString& text, int size = 15) {
    auto* l = new QLabel(text);
    l->setFont(ui::theme::font(size));
    l->setWordWrap(true);
    return l;
  };
  auto* note = label(t.terminal11d3e3e322());  // "Будут скорректированы все фискальные группы чека с остатком к коррекции."
  note->setAlignment(Qt::AlignCenter);
  body->addWidget(note);
  body->addWidget(label(t.terminal45fa7ce724()));  // "Тип чека коррекции"
  // The field callbacks below hold this guarded pointer, so a late edit can't reach a deleted
  // sheet.
  QPointer<FiscalCorrectionSheet> self(this);
  auto field = [self](keyboard::KeyboardTextController* c, const QString& placeholder, const char* name) {
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = c;
    o.placeholder = placeholder;
    o.numberInputRegex = moneyEntryPattern();
    o.onChanged = [self](const QString&, const keyboard::TextValue&) {
      if (self) self->rebuild();
    };
    o.onClear = [self, c] {
      c->clear();
      if (self) self->rebuild();
    };
    auto* f = new keyboard::VirtualKeyboardTextField(std::move(o));
    f->setObjectName(QString::fromLatin1(name));
    return f;
  };
  _typeField = field(_type, t.terminale7df0740a0(), "correctionTypeField");  // "0 - сами, 1 - по предписанию ФНС"
  body->addWidget(_typeField);
  _taxOrderLabel = label(t.terminal060f1b2a66());  // "Номер предписания налогового органа"
  body->addWidget(_taxOrderLabel);
  _taxOrderField = field(_taxOrder, t.terminalc49b4c52e4(), "correctionTaxOrderField");  // "только если тип чека коррекции - 1"
  body->addWidget(_taxOrderField);
  _switch = new QCheckBox(t.terminal43193df539());  // "Вернуть деньги на счёт клиента"
  _switch->setObjectName(QStringLiteral("correctionRefundSwitch"));
  _switch->setFont(ui::theme::font(15));
  // Checked before the signal is connected. Otherwise setRefundSwitch() would run now and
  // rebuild() would touch the amount widgets and the button, which don't exist yet.
  _switch->setChecked(true);
  connect(_switch, &QCheckBox::toggled, this, [this](bool on) { setRefundSwitch(on); });
  body->addWidget(_switch);
  _amountLabel = label(t.terminal5b36b41d34());  // "Сумма возврата:"
  body->addWidget(_amountLabel);
  _amountField = field(_amount, t.terminal34fb992122(), "correctionAmountField");  // "Сумма возврата"
  body->addWidget(_amountField);
  _maximumLabel = label(QString());
  _maximumLabel->setObjectName(QStringLiteral("correctionMaximum"));
  body->addWidget(_maximumLabel);
  body->addStretch(1);
  _button = layOutFiscalSheet(this, t.terminalafb04c24f4(), box, 420,  // "Коррекция фискального чека"
                              "fiscalCorrectionButton", [this] { pressButton(); })
                .button;

  // Connected once all the widgets exist, because rebuild() uses every one of them.
  connect(_state.get(), &FiscalCorrectionSheetState::changed, this, [this] { rebuild(); });
  // Every edit of a field repaints the sheet, typed or set.
  for (auto* controller : {_type, _taxOrder, _amount}) {
    connect(controller, &keyboard::KeyboardTextController::changed, this, [this] { rebuild(); });
  }
  // After a confirmed refund the amount field is set to what can still be returned, or emptied if
  // that is nothing.
  connect(_state.get(), &FiscalCorrectionSheetState::maximumChanged, this, [this](double maximum) {
    _maximum = maximum;
    _amount->setText(maximum > 0 ? shortestAmountText(maximum) : QString());
    rebuild();
  });
  _state->closeSheet = fiscalSheetCloser(this);
  // The callback holds the state itself rather than the sheet, so it works whatever is left of the
  // sheet by then.
  state().onRelease([st = _state] { st->detachFromSheet(); });
  rebuild();
}

// The state can outlive the sheet while a correction runs, so it is detached here too. Detaching
// may therefore happen twice.
FiscalCorrectionSheet::~FiscalCorrectionSheet() { _state->detachFromSheet(); }

QWidget* FiscalCorrectionSheet::taxOrderField() const { return _taxOrderField; }

bool FiscalCorrectionSheet::onlinePartShown() const {
  // The online part needs both an online order on the check and money left to return.
  return _state->check()->onlineOrderId.has_value() && _maximum > 0;
}

// Takes a copy of the fields, so edits made while a correction runs don't change what it prints.
CorrectionForm FiscalCorrectionSheet::form() const {
  CorrectionForm f;
  f.typeText = _type->text();
  f.taxOrderNumber = _taxOrder->text();
  f.amountText = _amount->text();
  f.onlineShown = onlinePartShown();
  f.refundSwitch = _refundSwitch;
  f.maximum = _maximum;
  f.busy = _state->busy();
  return f;
}

void FiscalCorrectionSheet::setRefundSwitch(bool on) {
  _refundSwitch = on;
  // setChecked() emits toggled and so calls this method again, but then the box already agrees and
  // the nesting ends after one step.
  if (_switch->isChecked() != on) _switch->setChecked(on);
  // Switching either way puts the maximum back and drops a typed amount.
  _amount->setText(_maximum > 0 ? shortestAmountText(_maximum) : QString());
  rebuild();
}

void FiscalCorrectionSheet::pressButton() {
  const CorrectionForm f = form();
  // Checked again at the press, in case the button's state lags behind the fields.
  if (!isFormValid(f)) return;
  // The task is not awaited: press() keeps the state alive and reports through its signals.
  auto run = _state->press(f);
  Q_UNUSED(run);
}

void FiscalCorrectionSheet::rebuild() {
  const auto& t = l10n::l10n(this);
  const QString type = _type->text();
  // The order number is shown for any type except empty or "0", but can be edited only for exactly
  // "1". A typed "2" therefore shows the field disabled.
  const bool orderShown = !type.isEmpty() && type != u"0";
  _taxOrderLabel->setVisible(orderShown);
  _taxOrderField->setVisible(orderShown);
  _taxOrderField->setEnabled(type == u"1" && !_state->busy());
  const bool online = onlinePartShown();
  _switch->setVisible(online);
  _switch->setEnabled(!_state->busy());
  const bool amountShown = online && _refundSwitch;
  _amountLabel->setVisible(amountShown);
  _amountField->setVisible(amountShown);
  _maximumLabel->setVisible(amountShown);
  const CorrectionForm f = form();
  _maximumLabel->setText(t.terminalf3248eb8a8(shortestAmountText(_maximum)));  // "Максимум: {0}"
  // An empty style brings back the normal colour once the amount is within the maximum again.
  _maximumLabel->setStyleSheet(amountExceedsMaximum(f) ? QStringLiteral("color:%1;").arg(ui::theme::red.name())
                                                       : QString());
  _button->setFont(ui::theme::font(17, QFont::DemiBold));
  _button->setState(t.terminal58b744ad35(), _state->busy());  // "Выбить чек коррекции"
  _button->setEnabled(isFormValid(f));
}

}  // namespace zelmora::fiscal_return
