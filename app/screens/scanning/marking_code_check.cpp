/*
 * Takes a code for the selector's current line through reading, product matching and the register
 * and service checks, and leaves the outcome in public members that the widgets redraw from.
 * Scanner and camera input enter through onHardwareScan and onCameraCodes, which hold the app-wide
 * scan flag, and a keg picked by prepareConnectedKeg joins the same path in
 * proceedWithScannedBarcode. loadProduct resets the members for a new line,
 * productWithScannedMarks copies the accepted codes onto one, and saveMarkingCodes stores them for
 * a line already in the check. The coroutines can outlive the selector or the line they began
 * with, so they look again at both after waiting before they write a result.
 */
#include "screens/scanning/marking_code_check.h"

#include "components/dialog_manager.h"
#include "components/sound_player.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "screens/scanning/marking_panel.h"
#include "screens/scanning/scan_beep.h"
#include "services/catalog/products_repository.h"
#include "services/check_editing/check_edit_error.h"
#include "services/checks/check_guards.h"
#include "services/fiscal_registers/routed_register_operations.h"
#include "services/pricing/pricing_error.h"
#include "services/scanning/marking_verdict.h"
#include "services/scanning/scanned_code_rules.h"
#include "services/scanning/tap_sale_preparation.h"
#include "state/app_state_model.h"
#include "state/fiscal_register_route.h"
#include "state/taps/tap_sale_state.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QPointer>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cmath>

namespace zelmora::ui {

namespace {

using namespace marking_panel_texts;

// These device types are searched for a register that can check codes; tapSaleEnabled, the code
// check and the keg preparation share the list so that they agree on what counts as one.
const QStringList& markingRegisterTypes() {
  static const QStringList types = {QStringLiteral("ATOL"), QStringLiteral("SHTRIKH")};
  return types;
}

// The register's answer; a failed request or an unreadable answer counts as a failed check.
QCoro::Task<qint64> markingRegisterResult(fiscal_registers::RegisterRoute route,
                                          std::shared_ptr<sales::PrinterDevice> device, QString code,
                                          bool fiscalization) {
  // The exception ends here, so the caller can await this next to the service request without
  // handling errors: 0 goes to the verdict like any other answer.
  try {
    auto task = fiscal_registers::checkKmCode(std::move(route), std::move(device), std::move(code), fiscalization);
    const qint64 result = co_await std::move(task);
    co_return result;
  } catch (...) {
    debugLog(QStringLiteral("Could not check a marking code on the register: ") + errorText(std::current_exception()));
    co_return 0;
  }
}

// Separates two outcomes without an answer: none() when there is nothing to ask with (service off,
// no relay box, no token or host list), failed() when the first host entry is unusable, the
// request throws or the reply is not an object. The verdict receives that difference, so a new
// early exit must pick the right one.
QCoro::Task<scanning::MarkingServiceReply> markingServiceReply(catalog::ProductsRepository* repository,
                                                               std::shared_ptr<sales::BusinessUnit> unit,
                                                               std::shared_ptr<sales::PrinterDevice> relayBox,
                                                               QString code) {
  using scanning::MarkingServiceReply;
  // The flag is optional; comparing with true makes an unset flag count as off.
  if (!unit || unit->chestniyZnak != true) co_return MarkingServiceReply::none();
  try {
    std::shared_ptr<Json> reply;
    // A unit with this flag asks through the relay box at its address and port; other units ask a
    // host from their own list, with their token.
    if (unit->chestniyZnakTspiot == true) {
      if (!relayBox) co_return MarkingServiceReply::none();
      auto task = repository->checkKmCodeAllowanceTspiot(code, relayBox->ipAddress.value_or(QString()),
                                                         relayBox->port ? QString::number(*relayBox->port) : QString());
      reply = co_await std::move(task);
    } else {
      const Json* list = unit->chestniyZnakCdnList.get();
      if (!unit->chestniyZnakKktToken || !list || !list->is_array() || list->empty()) co_return MarkingServiceReply::none();
      // Only the first entry counts. For [{"host":"a"},{"host":"b"}] the request goes to "a", and
      // "b" is not tried if it fails.
      const Json& first = list->front();
      const std::optional<QString> host = first.is_object() ? json::optString(first, "host") : std::nullopt;
      if (!host) co_return MarkingServiceReply::failed();
      auto task = repository->checkKmCodeAllowance(*host, code, *unit->chestniyZnakKktToken);
      reply = co_await std::move(task);
    }
    if (!reply || !reply->is_object()) co_return MarkingServiceReply::failed();
    co_return MarkingServiceReply::of(*reply);
  } catch (...) {
    debugLog(QStringLiteral("Could not check a marking code with the service: ") + errorText(std::current_exception()));
    co_return MarkingServiceReply::failed();
  }
}

}  // namespace

MarkingCodeCheck::MarkingCodeCheck(AppStateModel& state, bool hasCheckInput, QObject* parent)
    : QObject(parent),
      _state(state),
      _hasCheckInput(hasCheckInput),
      _productsRepository(std::make_unique<catalog::ProductsRepository>()),
      _beepPlayer(new SoundPlayer(this)) {}

// Defined here because the header only forward-declares ProductsRepository, and the unique_ptr
// needs the complete type to delete it.
MarkingCodeCheck::~MarkingCodeCheck() = default;

std::shared_ptr<sales::Check> MarkingCodeCheck::_currentCheck() const { return _state.getCurrentCheck(); }

bool MarkingCodeCheck::hasCurrentCheck() const { return _currentCheck() != nullptr; }

// Call this after the members are final: the hook and then the signal run straight away, and their
// listeners read the members back.
void MarkingCodeCheck::_changed() {
  if (_hooks.changed) _hooks.changed();
  Q_EMIT changed();
}

// Leaves scannedCodes alone, so a refused code does not cost the line the codes accepted before
// it.
void MarkingCodeCheck::_fail(const QString& text) {
  isCheckingCode = false;
  codeCheckPassed = false;
  codeCheckMessage = text;
  _changed();
}

QCoro::Task<void> MarkingCodeCheck::_showError(QString text) {
  if (_hooks.showError) {
    auto task = _hooks.showError(std::move(text));
    co_await std::move(task);
    co_return;
  }
  auto task = DialogManager::showErrorDialog(std::move(text));
  co_await std::move(task);
}

// Keeps the given line itself, not a copy, and later stages compare this pointer to notice that
// the line was replaced. The codes are copied, so changes made here do not reach the line until it
// is saved. A null line just empties the state.
void MarkingCodeCheck::loadProduct(LinePtr line) {
  productBeingEdited = std::move(line);
  scannedCodes.clear();
  tapSaleLine.reset();
  kegCode.reset();
  codeUnderCheck.reset();
  isCheckingCode = false;
  codeCheckPassed.reset();
  codeCheckMessage.reset();
  isSaving = false;
  ignoreMarkCheckError = productBeingEdited && productBeingEdited->ignoreMarkCheckError;
  if (productBeingEdited) {
    for (const auto& code : productBeingEdited->kmCodesObjects) {
      if (code) scannedCodes.push_back(code->makeCopy());
    }
    // A poured line of the check comes back with its keg confirmed.
    const auto& codes = productBeingEdited->kmCodesObjects;
    // The front code must be present before the loop reads its keg. With codes of kegs A, A, B the
    // third one ends the match, and the line opens with three plain codes and no verdict; with A,
    // A it opens confirmed with a single code.
    bool oneKeg = productBeingEdited->alcoholKran && !codes.empty() && codes.front();
    for (const auto& code : codes) {
      if (!oneKeg) break;
      oneKeg = code && code->kegCis && code->portionMl && *code->portionMl > 0 && code->kegId == codes.front()->kegId &&
               code->kegCis == codes.front()->kegCis;
    }
    if (oneKeg) {
      kegCode = codes.front()->makeCopy();
      codeCheckPassed = true;
      // The list and kegCode share one object here, as they do after a tap sale passes its check.
      scannedCodes = {kegCode};
    }
  }
  _changed();
}

// Without a hook the catalog record is copied first, so that the default quantity of 1 is not
// written into the catalog.
void MarkingCodeCheck::_reload(LinePtr product) {
  if (_hooks.reloadProduct) {
    _hooks.reloadProduct(std::move(product));
    return;
  }
  auto line = product->makeCopy();
  if (!line->quantity) line->setQuantity(sales::Number(1));
  loadProduct(std::move(line));
}

// True for a poured line of the current check when a register serves both the check's organization
// and the line's business unit. It is worked out afresh on each call, so a change of devices or of
// check can switch the mode while the selector is open.
bool MarkingCodeCheck::tapSaleEnabled() const {
  if (_hasCheckInput || !productBeingEdited || !productBeingEdited->alcoholKran) return false;
  const auto check = _currentCheck();
  if (!check || !check->organizationId) return false;
  for (const auto& device : _state.getDevicesOfType(markingRegisterTypes())) {
    // The device's unit must be set before the comparison, since two empty optionals compare equal
    // and a register without a unit would match a line without one.
    if (device->organizationId == check->organizationId && device->businessUnitId &&
        device->businessUnitId == productBeingEdited->businessUnitId)
      return true;
  }
  return false;
}

// Holds for a line already in the check that needs its own code, once the check is online or its
// precheck is printed. In this mode a scan may not switch the selector to another product, and
// accepted codes can be removed.
bool MarkingCodeCheck::markingOnly() const {
  if (_hasCheckInput || !productBeingEdited || !productBeingEdited->uniqueIdInCheck) return false;
  const auto& p = *productBeingEdited;
  if (!p.alcoholKran && !(p.needCheckMark && !p.checkMarkByGtin)) return false;
  const auto check = _currentCheck();
  return check && (check->online == true || check->precheckPrintedDateTime.has_value());
}

MarkingCodeCheck::LinePtr MarkingCodeCheck::productWithScannedMarks() const {
  if (!productBeingEdited) return nullptr;
  auto line = productBeingEdited->makeCopy();
  const bool tapSale = tapSaleEnabled();
  // A tap sale never carries the ignore flag, whatever the member says.
  line->ignoreMarkCheckError = tapSale ? false : ignoreMarkCheckError;
  line->kmCodesObjects.clear();
  if (tapSale && kegCode) {
    const double quantity = line->quantityValue();
    // One code per whole unit: a quantity of 2.7 gives two copies of the keg code, 0.5 gives none,
    // and so does a quantity that is not finite.
    const qint64 units = std::isfinite(quantity) && quantity > 0 ? qint64(std::floor(quantity)) : 0;
    for (qint64 i = 0; i < units; ++i) line->kmCodesObjects.push_back(kegCode->makeCopy());
  } else {
    for (const auto& code : scannedCodes) line->kmCodesObjects.push_back(code->makeCopy());
  }
  return line;
}

// The arguments are taken by value because the coroutine still needs them after it has waited. An
// early exit may leave the state untouched or report through the members, so the end of the task
// does not mean the code was accepted.
QCoro::Task<void> MarkingCodeCheck::proceedWithScannedBarcode(QString code, std::optional<sales::TapSaleLine> tapSale) {
  // 1. One code at a time; a tap sale takes only its keg's code.
  if (isCheckingCode) co_return;
  // Has to be decided before tapSale is filled in from tapSaleLine below: a scanned keg code then
  // still beeps, while the check started by prepareConnectedKeg, which passes its own tap sale,
  // stays silent.
  const bool beepHere = !tapSale.has_value();
  if (tapSaleEnabled()) {
    if (!tapSale) tapSale = tapSaleLine;
    const auto keg = tapSale && tapSale->tap ? tapSale->tap->currentKeg : nullptr;
    sales::ImportedTapKeg imported;
    if (keg) {
      imported.id = keg->id;
      imported.cis = keg->cis;
    }
    // Without a connected keg every code is refused; otherwise the code must match the keg's id
    // and code record.
    if (!keg || !imported.matchesBarcode(code)) {
      codeCheckMessage = QString::fromUtf8(kegMismatch);
      _changed();
      co_return;
    }
  }
  // 2.
  LinePtr remembered = productBeingEdited;
  // A decision to ignore a failed check holds for that failure only, and the next code has to be
  // ignored anew.
  ignoreMarkCheckError = false;
  // 3.
  auto check = _currentCheck();
  if (!check) {
    _changed();
    co_return;
  }
  // 4.
  if (beepHere && _beepPlayer) playScanBeep(_state, *_beepPlayer);
  // 5. Reading and lookup.
  const scanning::ScannedCodeKeys keys = scanning::readScannedCode(code);
  // Both this GTIN and the product's barcodes go through the same normalization, so they are
  // compared in one form.
  const std::optional<QString> gtin14 =
      keys.gtin ? std::optional<QString>(AppStateModel::normalizeToGtin14(*keys.gtin)) : std::nullopt;
  LinePtr found = keys.hasKey() ? _state.getProductByBarcode(keys.itemCode, keys.barcode, keys.gtin) : nullptr;
  // 6. The shown product wins when it carries the code.
  if (remembered) {
    // Barcodes may be shared between products. If the lookup returned product B but the shown
    // product A lists the same barcode, A is kept and the selector does not switch.
    for (const QString& barcode : remembered->barcodes) {
      if ((keys.itemCode && barcode == *keys.itemCode) || (keys.barcode && barcode == *keys.barcode) ||
          (gtin14 && AppStateModel::normalizeToGtin14(barcode) == *gtin14)) {
        found = remembered;
        break;
      }
    }
  }
  const bool hasTapSale = tapSale.has_value();
  // 7.
  if (markingOnly() && !hasTapSale && remembered) {
    const bool otherProduct = found && found->realId != remembered->realId;
    // A line without barcodes cannot be compared, so a code that finds no product is let through
    // for it; a line that has barcodes refuses such a code.
    if (otherProduct || (!found && !remembered->barcodes.isEmpty())) {
      codeCheckPassed = false;
      codeCheckMessage = QString::fromUtf8(productMismatch);
      _changed();
      co_return;
    }
  }
  // 8. Another product: the selector switches to it.
  if (!hasTapSale && found && remembered && found->realId != remembered->realId) {
    _reload(found);
    // The reload replaces the line, so it is read again; with the old pointer the check after the
    // requests would take its own result for an outdated one.
    remembered = productBeingEdited;
    // The new product is sold from a tap, which needs a keg to be chosen first, so the scanned
    // code is not checked for it.
    if (tapSaleEnabled()) co_return;
    scannedCodes.clear();
    codeCheckMessage.reset();
    codeCheckPassed.reset();
    // A weight read from the code becomes the quantity only on a switch to another product sold by
    // weight; scanning the shown product again keeps its quantity.
    if (remembered && remembered->sellByWeight && keys.weight) remembered->setQuantity(sales::Number(*keys.weight));
  }
  // 9. An ordinary barcode.
  if (!keys.gtin) {
    isCheckingCode = false;
    codeCheckMessage.reset();
    codeCheckPassed.reset();
    _state.setProcessingScannedQr(false);
    _changed();
    co_return;
  }
  // 10.
  codeUnderCheck = code;
  isCheckingCode = true;
  _changed();
  // 11.
  if (!hasTapSale) {
    for (const auto& scanned : scannedCodes) {
      // Compares the full text, so two items with the same GTIN but different codes both pass. A
      // tap sale skips this test, as its keg code may be checked again.
      if (scanned && scanned->code == code) {
        isCheckingCode = false;
        _changed();
        auto dialog = _showError(QString::fromUtf8(check_editing::texts::codeAlreadyAdded));
        co_await std::move(dialog);
        co_return;
      }
    }
  }
  // 12.
  const std::optional<QString> unitId = remembered ? remembered->businessUnitId : std::nullopt;
  std::shared_ptr<sales::BusinessUnit> unit = unitId ? _state.getBusinessUnitById(*unitId) : nullptr;
  std::shared_ptr<sales::PrinterDevice> fiscalRegister;
  // There is no break, so the last matching register is used, while the relay box below is the
  // first match. Only a tap sale also requires the register to belong to the line's business unit.
  for (const auto& device : _state.getDevicesOfType(markingRegisterTypes())) {
    if (device->organizationId != check->organizationId) continue;
    if (hasTapSale && device->businessUnitId != unitId) continue;
    fiscalRegister = device;
  }
  std::shared_ptr<sales::PrinterDevice> relayBox;
  for (const auto& device : _state.getDevicesOfType({QStringLiteral("TRELLION")})) {
    if (device->organizationId == check->organizationId) {
      relayBox = device;
      break;
    }
  }
  // 13 and 14, together.
  QPointer<MarkingCodeCheck> alive(this);
  // A QCoro task starts running when it is created, so both requests are under way before the
  // first one is awaited. Awaiting the register inside its creation would make the service wait
  // for it.
  std::optional<QCoro::Task<qint64>> registerTask;
  if (!hasTapSale) {
    registerTask.emplace(markingRegisterResult(registerRouteOf(_state), fiscalRegister, code,
                                               unit && unit->fiscalization == true));
  }
  auto serviceTask = markingServiceReply(_productsRepository.get(), unit, relayBox, code);
  // A tap sale does not ask the register and goes to the verdict with this 1, which differs from
  // the 0 of a failed register check.
  qint64 registerResult = 1;
  if (registerTask) registerResult = co_await std::move(*registerTask);
  scanning::MarkingServiceReply service = co_await std::move(serviceTask);
  // 15. Overtaken by another product or a closed selector.
  if (!alive || !_shown() || productBeingEdited != remembered) co_return;

  scanning::MarkingVerdictInput input;
  input.registerResult = registerResult;
  input.service = std::move(service);
  input.unitUsesService = unit && unit->chestniyZnak == true;
  input.tapSale = hasTapSale;
  input.code = code;
  const DateTime now = appClock().now().toLocal();
  input.today = QDate(now.year(), now.month(), now.day());
  const scanning::MarkingVerdict verdict = scanning::decideMarkingVerdict(input);
  if (!verdict.accepted) {
    _fail(verdict.failure);
    co_return;
  }
  // 19.
  CodePtr accepted = verdict.checkedCode;
  if (hasTapSale && tapSale->tap) {
    // These keg and portion fields are what loadProduct looks for when the line is opened again;
    // without them it would not come back as confirmed.
    accepted->tapId = tapSale->tap->id;
    if (const auto& keg = tapSale->tap->currentKeg) {
      accepted->kegId = keg->id;
      accepted->kegCis = keg->cis;
      accepted->ingredientId = keg->ingredientId;
    }
    accepted->portionMl = tapSale->millilitresPerUnit;
  }
  isCheckingCode = false;
  codeCheckPassed = true;
  codeCheckMessage.reset();
  scannedCodes.push_back(accepted);
  // Ordinary codes add up, one per accepted scan, whereas a tap sale holds just its keg code,
  // which productWithScannedMarks multiplies by the quantity.
  if (hasTapSale) {
    kegCode = accepted;
    scannedCodes = {accepted};
  }
  _changed();
}

QCoro::Task<void> MarkingCodeCheck::saveMarkingCodes() {
  if (isSaving || isCheckingCode) co_return;
  // Raised before the first wait, so a second press during the save returns at once.
  isSaving = true;
  _changed();
  QPointer<MarkingCodeCheck> alive(this);
  // The text is kept until after the handlers because C++ does not allow co_await inside a catch
  // block, and the dialog has to be awaited.
  std::optional<QString> failure;
  try {
    auto check = _currentCheck();
    if (!check || !productBeingEdited || !productBeingEdited->uniqueIdInCheck)
      throw checks::CheckStateError(check_editing::texts::checkChangeForbidden);
    const LinePtr line = productWithScannedMarks();
    auto update = _state.updateProductMarkingCodes(check, *productBeingEdited->uniqueIdInCheck, line->kmCodesObjects,
                                                   ignoreMarkCheckError);
    co_await std::move(update);
    // Reached only when the update did not throw, so a failed save leaves the selector open with
    // its codes.
    if (alive && _hooks.close) {
      auto close = _hooks.close();
      co_await std::move(close);
    }
    _state.startPendingOperationsDelivery();
  } catch (const pricing::PricingError& e) {
    failure = e.userText();
  } catch (const checks::CheckStateError& e) {
    failure = e.userText();
  } catch (const checks::CheckBlockedException& e) {
    failure = e.userText();
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (failure) {
    auto dialog = _showError(*failure);
    co_await std::move(dialog);
  }
  // If the selector is closed, the flag stays raised until loadProduct clears it for the next
  // line.
  if (alive && _shown()) {
    isSaving = false;
    _changed();
  }
}

// Can call itself once: after the user picks a tap it runs again with that keg and chooseTap off,
// so a preparation that still cannot decide ends in a message and not in a second sheet.
QCoro::Task<void> MarkingCodeCheck::prepareConnectedKeg(bool chooseTap, std::optional<QString> kegId) {
  // 1.
  if (!_shown() || isCheckingCode || !productBeingEdited) co_return;
  // 2.
  const LinePtr remembered = productBeingEdited;
  const auto check = _currentCheck();
  const auto organization = check && check->organizationId ? _state.getOrganizationById(*check->organizationId) : nullptr;
  std::vector<std::shared_ptr<sales::PrinterDevice>> registers;
  if (organization) {
    for (const auto& device : _state.getDevicesOfType(markingRegisterTypes())) {
      if (device->organizationId == organization->id && device->businessUnitId == remembered->businessUnitId)
        registers.push_back(device);
    }
  }
  // 3.
  if (!organization || registers.empty()) {
    codeCheckMessage = QString::fromUtf8(noKegRegister);
    _changed();
    co_return;
  }
  // 4.
  auto single = remembered->makeCopy();
  single->setQuantity(sales::Number(1));
  std::map<QString, QString> choice;
  if (kegId) choice[scanning::tapSaleLineKey(*remembered)] = *kegId;
  const sales::TapSalePreparation preparation = prepareTapSale(_state, registers.front(), organization, {single}, choice);
  // 5.
  if (preparation.error == u"SELECT_TAP") {
    if (!chooseTap) {
      codeCheckMessage = QString::fromUtf8(chooseTapForDrink);
      _changed();
      co_return;
    }
    QPointer<MarkingCodeCheck> alive(this);
    // Without a hook the built-in sheet gets no widget and opens on the root navigator.
    auto sheet = _hooks.chooseTap ? _hooks.chooseTap(preparation.taps) : chooseTapSheet(nullptr, preparation.taps);
    const std::shared_ptr<sales::DraftTap> tap = co_await std::move(sheet);
    // The sheet may stay open for long, so the selector and its line are compared again; a
    // dismissed sheet gives no tap and changes nothing.
    if (!alive || !tap || !tap->currentKeg || !_shown() || productBeingEdited != remembered) co_return;
    auto again = prepareConnectedKeg(false, tap->currentKeg->id);
    co_await std::move(again);
    co_return;
  }
  // 6.
  if (!preparation.error && preparation.lines.size() == 1) {
    tapSaleLine = preparation.lines.front();
    // The former keg is dropped before the new one is checked, so a refusal cannot leave the line
    // confirmed with the old keg.
    kegCode.reset();
    scannedCodes.clear();
    _changed();
    const QString cis = tapSaleLine->tap && tapSaleLine->tap->currentKeg ? tapSaleLine->tap->currentKeg->cis : QString();
    auto proceed = proceedWithScannedBarcode(cis, tapSaleLine);
    co_await std::move(proceed);
    co_return;
  }
  // 7.
  codeCheckMessage = QString::fromUtf8(preparation.error == u"KEG_NOT_FOUND" ? noConnectedKeg : checkRecipe);
  _changed();
}

// Call it only from a catch handler, since it reads the exception being handled. It is static and
// takes a guarded pointer because the check may be destroyed by then, in which case it only logs.
void MarkingCodeCheck::_failScan(const QPointer<MarkingCodeCheck>& alive, const QString& failure) {
  debugLog(failure + errorText(std::current_exception()));
  if (alive && alive->isCheckingCode) {
    alive->isCheckingCode = false;
    alive->_changed();
  }
}

QCoro::Task<void> MarkingCodeCheck::onHardwareScan(QString text) {
  if (_state.processingScannedQr()) co_return;
  _state.setProcessingScannedQr(true);
  QPointer<MarkingCodeCheck> alive(this);
  // Taken before the wait so that the scan flag can be cleared without reading a member of a check
  // that may be gone.
  AppStateModel* state = &_state;
  try {
    auto proceed = proceedWithScannedBarcode(scanning::rebuildMarkingCode37(text));
    co_await std::move(proceed);
  } catch (...) {
    _failScan(alive, QStringLiteral("Could not process a scanned code: "));
  }
  state->setProcessingScannedQr(false);
}

QCoro::Task<void> MarkingCodeCheck::onCameraCodes(std::vector<QString> texts) {
  if (_state.processingScannedQr()) co_return;
  _state.setProcessingScannedQr(true);
  QPointer<MarkingCodeCheck> alive(this);
  AppStateModel* state = &_state;
  try {
    // The codes of one frame are processed in turn; started side by side, the later ones would be
    // dropped while the first is being checked.
    for (const QString& text : texts) {
      if (!alive) break;
      if (codeUnderCheck && text == *codeUnderCheck) continue;
      auto proceed = proceedWithScannedBarcode(text);
      co_await std::move(proceed);
    }
  } catch (...) {
    _failScan(alive, QStringLiteral("Could not process a camera code: "));
  }
  state->setProcessingScannedQr(false);
}

void MarkingCodeCheck::ignoreCheckError() {
  ignoreMarkCheckError = true;
  _changed();
}

// Indexes outside the list are ignored, and so are removals during a check or a save, when the
// list may be about to grow or is being stored.
void MarkingCodeCheck::removeScannedCode(int index) {
  if (isCheckingCode || isSaving || index < 0 || index >= int(scannedCodes.size())) return;
  scannedCodes.erase(scannedCodes.begin() + index);
  _changed();
}

bool MarkingCodeCheck::showsStatusLine() const { return codeCheckPassed != true && hasCurrentCheck(); }

// The order sets the priority: a running check hides an older message, and a message hides the
// prompts. In a tap sale a refused keg therefore shows its error, and the request to choose a keg
// returns once the message is cleared.
QString MarkingCodeCheck::statusLineText() const {
  if (isCheckingCode) return QString::fromUtf8(codeBeingChecked) + codeUnderCheck.value_or(QString());
  if (codeCheckMessage) return QString::fromUtf8(errorPrefix) + *codeCheckMessage;
  if (tapSaleEnabled()) return QString::fromUtf8(chooseConnectedKeg);
  return QString::fromUtf8(scanMarkedProduct);
}

// Offered only after a message has appeared, and it goes away once pressed because the flag is
// then set. Tap sales never get it, in line with productWithScannedMarks dropping the flag.
bool MarkingCodeCheck::showsIgnoreButton() const {
  return !tapSaleEnabled() && codeCheckPassed != true && hasCurrentCheck() && !isCheckingCode &&
         codeCheckMessage.has_value() && !ignoreMarkCheckError;
}

bool MarkingCodeCheck::showsChooseTapButton() const { return tapSaleEnabled() && !isCheckingCode; }

bool MarkingCodeCheck::showsProgress() const { return isCheckingCode && hasCurrentCheck(); }

// In a tap sale the camera stays hidden until there is a message, so the tap choice comes first
// and scanning the keg is the fallback.
bool MarkingCodeCheck::showsCamera() const {
  if (!hasCurrentCheck()) return false;
  return !(tapSaleEnabled() && !codeCheckMessage);
}

}  // namespace zelmora::ui
