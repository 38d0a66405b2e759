// The keg modes of the tap form: connecting a keg (the legal entity, the
// kegs the marking system offers, the camera and the hardware scanner, the
// ingredient and the demo expiry) and the keg operations (disconnecting with
// a write-off reason and its details, the demo pour).

#include "screens/taps/tap_form_page.h"

#include "components/availability/goods_item.h"
#include "components/bottom_sheet.h"
#include "components/camera_glyph.h"
#include "components/date_time_wheel_picker.h"
#include "components/egais/egais_bottle.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/sound_player.h"
#include "components/taps/tap_presentation.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "l10n/formatting_locale.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "records/organization.h"
#include "screens/scanning/barcode_product_scan_sheet.h"
#include "screens/scanning/scan_beep.h"
#include "services/platform/haptic_feedback.h"
#include "services/scanning/scanner_channel.h"
#include "services/taps/taps_cz_demo.h"
#include "services/taps/taps_repository.h"
#include "state/app_state_model.h"
#include "state/taps/tap_keg_rules.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

// Formats the local calendar day with zero padding, so 5 March 2025 gives "05.03.2025". The
// conversion to local time comes first because an instant late in the UTC evening may already
// belong to the next day where the terminal stands.
QString kegDay(const DateTime& instant) {
  const DateTime local = instant.toLocal();
  return QStringLiteral("%1.%2.%3")
      .arg(local.day(), 2, 10, QLatin1Char('0'))
      .arg(local.month(), 2, 10, QLatin1Char('0'))
      .arg(local.year(), 4, 10, QLatin1Char('0'));
}

QString htmlColour(const QColor& c) { return c.name(); }

// The rounded box of a choice: icon, text or placeholder, clear and chevron.
class TapSelectorBox final : public QFrame {
 public:
  // Takes any callable as the tap action. An empty one is allowed: the release handler tests it
  // before calling.
  TapSelectorBox(std::function<void()> onTap, QWidget* parent = nullptr) : QFrame(parent), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // A tap counts on release and only with the pointer still inside the box, so pressing and then
  // sliding off cancels it, as with an ordinary button.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled() && _onTap)
      _onTap();
    QFrame::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> _onTap;
};

// An already finished task holding no answer. The scan callback in _scanKegWithCamera needs it
// because that lambda is a plain function returning a task, so it cannot use co_return itself.
QCoro::Task<std::optional<QString>> noLookupAnswer() { co_return std::nullopt; }

}  // namespace

// Reads a guarded pointer, so the result is null before a sheet is shown and again once the sheet
// has been destroyed. Callers must test it.
BarcodeProductScanSheet* _TapFormPage::scanSheet() const { return _scanSheet.data(); }
DateTimeWheelPicker* _TapFormPage::expiryWheel() const { return _expiryWheel.data(); }

// Derived from the cloud prefix on each call. It decides between locally made and requested kegs,
// and hides the camera button, the GTIN lookup and the detail fields of a write-off.
bool _TapFormPage::_demoCloud() const { return taps::TapsCzDemo::available(_cloudPrefix); }

bool _TapFormPage::_reasonCase() const {
  // The conditional yields a temporary; binding it to a const reference keeps that temporary alive
  // to the end of the function.
  const auto& keg = _tap ? _tap->currentKeg : nullptr;
  return _mode == u"finish" && keg && keg->remainingLitres > 0;
}

// Stores the reason code and rebuilds, because the code decides which detail fields
// _buildOperation lays out. Texts already typed into those fields stay in their controllers;
// _operationWork passes them all on whatever the reason is.
void _TapFormPage::setReason(std::optional<QString> reason) {
  _reason = std::move(reason);
  _build();
}

void _TapFormPage::setDestinationCountryCode(std::optional<QString> code) {
  _destinationCountryCode = std::move(code);
  _build();
}

// Switching between no expiry and some expiry adds or removes the wheel, hence the rebuild. The
// wheel itself writes the field directly and does not come through here.
void _TapFormPage::setExpiresDateTime(std::optional<DateTime> at) {
  _expiresDateTime = std::move(at);
  _build();
}

// The model's units that also belong to the chosen organization, as id and name, in the model's
// order. Empty without an organization. _selectBusinessUnit relies on the order: the index
// answered by the action sheet is an index into this list.
std::vector<std::pair<QString, QString>> _TapFormPage::_businessUnitCandidates() const {
  std::vector<std::pair<QString, QString>> out;
  if (!_organization) return out;
  for (const auto& unit : _model.businessUnits())
    if (unit && _organization->businessUnits.contains(unit->id)) out.emplace_back(unit->id, unit->name);
  return out;
}

// Can be called repeatedly: the flag is cleared before the handler is popped, so a second call
// returns at once and cannot pop a handler that belongs to someone else.
void _TapFormPage::_releaseScanner() {
  if (!_scannerInstalled) return;
  _scannerInstalled = false;
  scanning::ScannerChannel::pop(this);
}

// --- Finding a keg ---------------------------------------------------------

void _TapFormPage::_resetKeg() {
  // Only an ingredient derived from the keg's GTIN goes away with the keg. One picked by hand has
  // the flag false and survives the reset.
  if (_ingredientFromGtin) {
    _ingredientId.reset();
    _ingredientName.reset();
    _ingredientFromGtin = false;
  }
  _selectedKeg.reset();
  _quantity->clear();
  _expiresDateTime.reset();
  _error = nullptr;
  _scanMessage.reset();
  _build();
}

// Reloads the kegs for the current legal entity. Everything that depended on the previous list is
// cleared first, then the result or the exception is stored and the form rebuilt. Failures do not
// leave this coroutine: they end up in _error, which _buildConnect shows.
QCoro::Task<void> _TapFormPage::_loadImportedKegs() {
  // 1.
  if (_closed) co_return;
  // The page can be destroyed while the request is pending. After the co_await this guard must be
  // tested before any member is touched.
  QPointer<_TapFormPage> self(this);
  // 2. One update.
  _importedKegs.clear();
  if (_ingredientFromGtin) {
    _ingredientId.reset();
    _ingredientName.reset();
    _ingredientFromGtin = false;
  }
  _selectedKeg.reset();
  // Stays false until a load succeeds. That separates "no kegs offered" from "not loaded", and
  // keeps camera and scanner from searching an empty list.
  _kegsLoaded = false;
  _quantity->clear();
  _expiresDateTime.reset();
  _error = nullptr;
  _scanMessage.reset();
  // 3.
  if (!_businessUnitId) {
    // Without a legal entity there is nothing to ask for. The cleared state is shown and busy is
    // never set, so nothing has to be undone.
    _build();
    co_return;
  }
  // 4.
  _setBusy(true);
  // Rebuilding right after busy is set shows the progress mark and builds the controls in their
  // disabled state before the request starts.
  _build();
  try {
    std::vector<sales::ImportedTapKeg> kegs;
    if (_demoCloud()) {
      // 5. The demo kegs, named by the form's catalog.
      const QString name = l10n::l10n(this).tapsDemo();  // "ЧЗ демо"
      // Each demo keg gets its own id, since the picker and _chooseImportedKeg tell kegs apart by
      // id alone. For 30 litres that gives "demo-30" and a capacityMl of 30000. No request is made
      // on this branch.
      for (const int capacity : {20, 30, 50}) {
        Json keg = taps::TapsCzDemo::keg(_cloudPrefix, name, capacity);
        keg["_id"] = "demo-" + std::to_string(capacity);
        keg["capacityMl"] = capacity * 1000;
        kegs.push_back(sales::ImportedTapKeg::fromJson(keg));
      }
    } else {
      // The local shared pointer keeps the repository alive across the suspension, even if the
      // page and its own reference are gone by then.
      const std::shared_ptr<taps::TapsRepository> client = _client;
      QCoro::Task<std::vector<sales::ImportedTapKeg>> loading =
          client->loadImportedKegs(_host, _tap ? _tap->id : QString(), *_businessUnitId);
      kegs = co_await std::move(loading);
    }
    // 6.
    if (!self || self->_closed) co_return;
    // Both members are set only after the whole list has arrived. If the load throws, the list
    // stays empty and _kegsLoaded false, so the "no kegs" note does not appear beside the error.
    _importedKegs = std::move(kegs);
    _kegsLoaded = true;
  } catch (...) {
    // 7.
    if (!self || self->_closed) co_return;
    // Kept as an exception pointer rather than a text, so that _tapError can word it in the
    // current language at each rebuild.
    _error = std::current_exception();
  }
  // 8.
  _setBusy(false);
  // Reached after success and failure alike, with busy already cleared, so the new controls are
  // built enabled.
  _build();
}

// Asks for the legal entity and then reloads its kegs. Choosing the entity already set reloads
// too, which also drops the chosen keg.
QCoro::Task<void> _TapFormPage::_selectBusinessUnit() {
  if (_busy) co_return;
  QPointer<_TapFormPage> self(this);
  // A copy taken before the sheet opens. The answered index is resolved against this copy, so a
  // change in the model meanwhile cannot shift it to another entity.
  const auto candidates = _businessUnitCandidates();
  QStringList names;
  for (const auto& [id, name] : candidates) names << name;
  const auto& t = l10n::l10n(this);
  QCoro::Task<int> asking = showActionSheet(this, t.terminal76f196c802(), names, t.terminal0ec753be8d());  // "Юрлицо", "Отмена"
  const int chosen = co_await std::move(asking);
  // A negative answer means nothing was chosen; the upper bound protects the index below.
  if (!self || self->_closed || chosen < 0 || chosen >= int(candidates.size())) co_return;
  _businessUnitId = candidates[std::size_t(chosen)].first;
  QCoro::Task<void> loading = _loadImportedKegs();
  co_await std::move(loading);
}

// Both the picker and a scan end here. Example: keg A's GTIN sets ingredient X; choosing keg B,
// whose GTIN matches nothing, removes X. Had X been picked by hand, it would stay, unless B's GTIN
// finds an ingredient, which then replaces it.
void _TapFormPage::_chooseImportedKeg(const sales::ImportedTapKeg& keg) {
  // 1.
  const bool changed = !_selectedKeg || _selectedKeg->id != keg.id;
  // 2.
  _selectedKeg = keg;
  // A keg without a known capacity empties the field, so the volume of the keg chosen before it
  // cannot linger.
  _quantity->setText(keg.capacityLitres ? taps::shortestDecimalText(*keg.capacityLitres) : QString());
  _scanMessage.reset();
  // 3.
  if (changed && _ingredientFromGtin) {
    // Nothing here runs when the same keg is chosen again, so an ingredient the user corrected by
    // hand after the first choice is not overwritten.
    _ingredientId.reset();
    _ingredientName.reset();
    _ingredientFromGtin = false;
  }
  // 4 to 6: outside the demo cloud the keg's GTIN names its ingredient.
  if (changed && !_demoCloud()) {
    if (const auto ingredient = taps::ingredientForKegGtin(_model.getIngredients(), keg.gtin)) {
      _ingredientId = ingredient->id;
      _ingredientName = ingredient->name;
      _ingredientFromGtin = true;
    }
  }
  _build();
}

// Builds a row without a parent; the caller must add it to a layout, which takes ownership. Used
// under the selector in _buildConnect and inside the rows of the keg picker.
QWidget* _TapFormPage::_importedKegMark(const sales::ImportedTapKeg& keg) {
  const auto& t = l10n::l10n(this);
  auto* row = new QWidget();
  row->setObjectName(QStringLiteral("importedKegMark"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  auto* bottle = new EgaisBottle(keg.cis, keg.productName, false, true, egais::EgaisBottleState::accepted);
  bottle->setObjectName(QStringLiteral("importedKegCode"));
  layout->addWidget(bottle, 0, Qt::AlignVCenter);
  // Judged against the application clock, the same source that _connectWork sends as the current
  // time.
  const bool expired = keg.expired(appClock().now());
  const QString text = theme::isDarkMode() ? theme::white.name() : theme::black.name();
  const QString expiry = t.terminal7e6f8e5b01(keg.expiry ? kegDay(*keg.expiry) : QStringLiteral("—"));  // ", годен до: {0}"
  // Product data is escaped because the label renders rich text. The four values go into a single
  // arg call, which substitutes them in one pass, so a "%1" inside a value would not be taken for
  // a placeholder.
  auto* label = new QLabel(QStringLiteral("<span style=\"color:%1\">%2</span><b style=\"color:%3\">%4</b>")
                               .arg(text, QString(QStringLiteral("GTIN: ") + keg.gtin).toHtmlEscaped(),
                                    expired ? htmlColour(theme::red) : text, expiry.toHtmlEscaped()));
  label->setObjectName(QStringLiteral("importedKegGtin"));
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setFont(theme::font(14));
  layout->addWidget(label, 1, Qt::AlignVCenter);
  return row;
}

// Opens the picker over the loaded kegs and returns its route, or null while the form is busy. The
// callbacks carry only ids and look the keg up again in _importedKegs, so they never hold a
// reference into a list that a reload replaces.
Route* _TapFormPage::_selectImportedKeg() {
  if (_busy) return nullptr;
  const auto& t = l10n::l10n(this);
  auto items = std::make_shared<Json>(Json::array());
  for (const auto& keg : _importedKegs) {
    // Two or three lines: name with capacity, expiry if known, then GTIN with the mark. The item
    // builder shows only the first of them as text and draws the rest as a keg mark.
    QStringList lines;
    lines << keg.productName + QStringLiteral(" · ") +
                 (keg.capacityLitres ? tapLitres(t, *keg.capacityLitres) : QStringLiteral("—"));
    if (keg.expiry) lines << t.tapsExpires() + QStringLiteral(": ") + kegDay(*keg.expiry);
    lines << QStringLiteral("GTIN: ") + keg.gtin + QStringLiteral(" · ") + keg.cis;
    Json item = Json::object();
    item["itemId"] = u8(keg.id);
    item["keg"] = Json{{"_id", u8(keg.id)}, {"cis", u8(keg.cis)}, {"gtin", u8(keg.gtin)}, {"productName", u8(keg.productName)}};
    item["itemName"] = u8(lines.join(QLatin1Char('\n')));
    items->push_back(std::move(item));
  }
  QPointer<_TapFormPage> self(this);
  PickerSheetOptions options;
  options.items = items;
  options.title = t.tapsSelectKeg();  // "Выберите кег"
  options.selectedItemId = _selectedKeg ? std::optional<QString>(_selectedKeg->id) : std::nullopt;
  options.onItemSelected = [self](const Json* item) {
    // Two reasons to do nothing: the page is gone, or the picker reports no item. Unlike in the
    // ingredient picker, an empty choice does not clear the keg here.
    if (!self || !item) return;
    const QString id = qs(item->value("itemId", std::string()));
    for (const auto& keg : self->_importedKegs) {
      if (keg.id != id) continue;
      // A copy, so the chosen keg does not depend on the list being iterated while the form
      // changes its state and rebuilds. The return right after it ends the loop for the same
      // reason.
      const sales::ImportedTapKeg chosen = keg;
      self->_chooseImportedKeg(chosen);
      return;
    }
  };
  options.itemBuilder = [self](const Json& item) -> QWidget* {
    if (!self) return nullptr;
    const QString id = qs(item.value("itemId", std::string()));
    const sales::ImportedTapKeg* keg = nullptr;
    for (const auto& k : self->_importedKegs)
      if (k.id == id && !keg) keg = &k;
    // The keg may have left the list since the items were made; the row then has no widget.
    if (!keg) return nullptr;
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Everything before the first line break, that is, the name and capacity line put together
    // above.
    const QString first = qs(item.value("itemName", std::string())).section(QLatin1Char('\n'), 0, 0);
    auto* title = new QLabel(first);
    title->setObjectName(QStringLiteral("pickerName"));
    const bool chosen = self->_selectedKeg && self->_selectedKeg->id == id;
    title->setFont(theme::font(16, chosen ? QFont::Bold : QFont::Normal));
    column->addWidget(title);
    QWidget* mark = self->_importedKegMark(*keg);
    // The picker gives a row its natural width: one line each.
    for (auto* label : mark->findChildren<QLabel*>()) label->setWordWrap(false);
    column->addWidget(mark);
    return box;
  };
  return showLongListSelectorSheet(this, std::move(options));
}

Route* _TapFormPage::_selectIngredient() {
  if (_busy) return nullptr;
  const auto& t = l10n::l10n(this);
  auto items = std::make_shared<Json>(Json::array());
  for (const auto& ingredient : _model.getIngredients())
    if (ingredient) items->push_back(ingredient->toItemMap());
  QPointer<_TapFormPage> self(this);
  PickerSheetOptions options;
  options.items = items;
  options.title = t.terminal1bf8b34160();  // "Выберите ингредиент"
  options.selectedItemId = _ingredientId;
  // Adds the choice of no ingredient, which the callback below receives as a null item and treats
  // as clearing the field.
  options.showAllOption = true;
  options.limit = 30;
  options.onItemSelected = [self](const Json* item) {
    if (!self) return;
    if (item) {
      self->_ingredientId = qs(item->value("itemId", std::string()));
      self->_ingredientName = qs(item->value("itemName", std::string()));
    } else {
      self->_ingredientId.reset();
      self->_ingredientName.reset();
    }
    // Marks the ingredient as the user's own, so that resetting or changing the keg no longer
    // removes it.
    self->_ingredientFromGtin = false;
    self->_build();
  };
  return showLongListSelectorSheet(this, std::move(options));
}

void _TapFormPage::_scanKegWithCamera() {
  // Scanning needs a finished list to search, and a second sheet must not open over the first.
  if (_busy || !_kegsLoaded || _scanSheet) return;
  QPointer<_TapFormPage> self(this);
  BarcodeProductScanSheetInputs inputs;
  inputs.title = l10n::l10n(this).tapsScanKegMark();  // "Отсканируйте марку кега"
  // A plain function that hands on a task, not a coroutine. A coroutine lambda would read its
  // captures from the closure object after a suspension, when that object may no longer exist; the
  // member coroutine keeps the code in its own frame.
  inputs.onCodeScanned = [self](QString code) -> QCoro::Task<std::optional<QString>> {
    if (!self) return noLookupAnswer();
    return self->_scanImportedKeg(std::move(code));
  };
  _scanSheet = BarcodeProductScanSheet::show(_model, std::move(inputs));
  if (_scanSheet) _scanSheet->setObjectName(QStringLiteral("tapKegScanSheet"));
}

// Shared by camera and hardware scans. The answer is the message to show, or nothing when a keg
// was chosen or the page closed meanwhile. The checks run from the outermost cause inward, so a
// scan during loading reports loading and not a failed request.
QCoro::Task<std::optional<QString>> _TapFormPage::_scanImportedKeg(QString code) {
  const auto& t = l10n::l10n(this);
  // 1.
  if (!_available()) co_return t.tapsUnavailable();
  // 2. The beep of every scan, whatever it finds.
  QPointer<_TapFormPage> self(this);
  // Created at the first scan and then reused. The page is its parent and deletes it.
  if (!_player) _player = new SoundPlayer(this);
  playScanBeep(_model, *_player);
  platform::mediumHapticFeedback();
  // 3.
  if (!self || _closed) co_return std::nullopt;
  // 4 to 6.
  if (_busy) co_return t.tapsKegsLoading();
  if (!_businessUnitId) co_return t.terminalb4e8bb45ed();  // "Выберите юрлицо"
  if (!_kegsLoaded) co_return t.tapsRequestFailed();
  // 7.
  std::vector<const sales::ImportedTapKeg*> matching;
  // All matches are collected instead of stopping at the first, because an ambiguous code must be
  // noticed: one match is chosen, none or several give a message and leave the current keg alone.
  for (const auto& keg : _importedKegs)
    if (keg.matchesBarcode(code)) matching.push_back(&keg);
  if (matching.empty()) co_return t.tapsKegMarkNotFound();
  if (matching.size() > 1) co_return t.tapsCheckFields();
  const sales::ImportedTapKeg chosen = *matching.front();
  _chooseImportedKeg(chosen);
  co_return std::nullopt;
}

// An open camera sheet receives the code and shows the outcome itself. Otherwise the page handles
// it, and only while its own route is on top: a scan made with another route above is dropped.
QCoro::Task<void> _TapFormPage::_onHardwareScan(QString code) {
  if (_closed) co_return;
  QPointer<_TapFormPage> self(this);
  if (_scanSheet) {
    // Handled like a camera scan.
    QPointer<BarcodeProductScanSheet> sheet = _scanSheet;
    QCoro::Task<void> scanning = sheet->scanBarcode(code);
    co_await std::move(scanning);
    co_return;
  }
  Navigator* navigator = _route ? _route->navigator() : nullptr;
  if (!navigator || navigator->top() != _route) co_return;
  QCoro::Task<std::optional<QString>> looking = _scanImportedKeg(code);
  const std::optional<QString> answer = co_await std::move(looking);
  if (!self || self->_closed) co_return;
  // A successful scan answers nothing, which removes the message of an earlier failed one.
  _scanMessage = answer;
  _build();
}

// --- Keg operations --------------------------------------------------------

QCoro::Task<void> _TapFormPage::_selectWriteoffReason() {
  if (_busy) co_return;
  // Takes the focus from a text field before the sheet opens.
  if (QWidget* focus = focusWidget()) focus->clearFocus();
  QPointer<_TapFormPage> self(this);
  const auto& t = l10n::l10n(this);
  // Held as a local copy across the sheet, since the answer is a position in exactly this list.
  // The names shown are made from it in the same order.
  const auto reasons = _tapWriteoffReasons(t);
  QStringList names;
  for (const auto& r : reasons) names << r.text;
  QCoro::Task<int> asking = showActionSheet(this, t.tapsReason(), names, t.terminal0ec753be8d());  // "Отмена"
  const int chosen = co_await std::move(asking);
  if (!self || self->_closed || chosen < 0 || chosen >= int(reasons.size())) co_return;
  // The code is stored, not the translated text. _buildOperation finds the text again for display.
  setReason(reasons[std::size_t(chosen)].code);
}

QCoro::Task<void> _TapFormPage::_selectWriteoffCountry() {
  if (_busy) co_return;
  if (QWidget* focus = focusWidget()) focus->clearFocus();
  QPointer<_TapFormPage> self(this);
  const auto& t = l10n::l10n(this);
  // The order must match taps::tapWriteoffCountryCodes(), because the answered position is used as
  // an index there: the third name, Kazakhstan, takes the code at index 2. _buildOperation repeats
  // this list and has to change together with it.
  const QStringList names = {t.tapsCountryArmenia(), t.tapsCountryBelarus(), t.tapsCountryKazakhstan(),
                             t.tapsCountryKyrgyzstan()};
  QCoro::Task<int> asking = showActionSheet(this, t.tapsDestinationCountry(), names, t.terminal0ec753be8d());  // "Отмена"
  const int chosen = co_await std::move(asking);
  if (!self || self->_closed || chosen < 0 || chosen >= int(names.size())) co_return;
  setDestinationCountryCode(taps::tapWriteoffCountryCodes().at(chosen));
}

// --- The work of the submit cycle -----------------------------------------

QCoro::Task<void> _TapFormPage::_connectWork() {
  taps::KegConnectInput in;
  in.operationId = _operationId;
  in.tapId = _tap ? _tap->id : QString();
  in.demoCloud = _demoCloud();
  // Passed separately from the keg's data, so that a missing keg can be told apart from a keg
  // whose capacity is unknown.
  in.kegChosen = _selectedKeg.has_value();
  if (_selectedKeg) {
    in.capacityLitres = _selectedKeg->capacityLitres;
    in.cis = _selectedKeg->cis;
    in.gtin = _selectedKeg->gtin;
  }
  in.businessUnitId = _businessUnitId;
  in.ingredientId = _ingredientId;
  // Null both without a chosen id and, possibly, for an id the model does not find; the id is
  // passed beside it.
  in.ingredient = _ingredientId ? _model.getIngredientById(*_ingredientId) : nullptr;
  in.expires = _expiresDateTime;
  in.now = appClock().now();
  const Json body = taps::kegConnectBody(in);
  const std::shared_ptr<taps::TapsRepository> client = _client;
  QCoro::Task<Json> connecting = client->connectKeg(_host, body);
  co_await std::move(connecting);
}

// Like _connectWork, for the connected keg: all the write-off details are handed over as they
// stand, including those the current reason does not show, and kegOperationBody makes the request
// from them.
QCoro::Task<void> _TapFormPage::_operationWork() {
  const auto& keg = _tap ? _tap->currentKeg : nullptr;
  // The tap may have lost its keg since the form opened. Thrown inside a coroutine, the error
  // reaches the awaiting caller just as a failed request does. Past this line _tap is known to be
  // set too.
  if (!keg) throw taps::TapsRequestError("KEG_NOT_CONNECTED");
  taps::KegOperationInput in;
  in.operationId = _operationId;
  in.tapId = _tap->id;
  in.kegId = keg->id;
  in.kegCis = keg->cis;
  in.remainingLitres = keg->remainingLitres;
  in.mode = _mode;
  in.demoCloud = _demoCloud();
  in.quantity = _quantity->text();
  in.reason = _reason;
  in.comment = _comment->text();
  in.kegCost = _kegCost->text();
  in.buyerInn = _buyerInn->text();
  in.stateContractId = _stateContractId->text();
  in.destinationCountryCode = _destinationCountryCode;
  const Json body = taps::kegOperationBody(in);
  const std::shared_ptr<taps::TapsRepository> client = _client;
  QCoro::Task<Json> sending = client->kegOperation(_host, body);
  co_await std::move(sending);
}

// --- Layout ----------------------------------------------------------------

QWidget* _TapFormPage::_selector(const std::optional<QString>& value, const QString& placeholder, const QString& icon,
                                 std::function<void()> onTap, std::function<void()> onClear, bool singleLine,
                                 const QString& name) {
  QPointer<_TapFormPage> self(this);
  auto* box = new TapSelectorBox([self, onTap] {
    if (self && !self->_busy && onTap) onTap();
  });
  box->setObjectName(name);
  const bool dark = theme::isDarkMode();
  box->setStyleSheet(QStringLiteral("QFrame#%3{background:%1;border:1px solid %2;border-radius:10px}")
                         .arg(dark ? theme::nearBlack.name() : theme::white.name(), theme::lightGrey.name(), name));
  box->setMinimumHeight(48);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 6, 8, 6);
  row->setSpacing(8);
  auto* glyph = new QLabel(icon);
  glyph->setFont(theme::font(17));
  glyph->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none").arg(theme::grey.name()));
  row->addWidget(glyph);
  auto* text = new QLabel(value ? *value : placeholder);
  text->setObjectName(name + QStringLiteral("Text"));
  text->setFont(theme::font(17));
  text->setWordWrap(!singleLine);
  if (singleLine) {
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->setText(text->fontMetrics().elidedText(text->text(), Qt::ElideRight, 10000));
  }
  const QString colour = value ? (dark ? theme::white.name() : theme::black.name()) : theme::grey.name();
  text->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none").arg(colour));
  row->addWidget(text, 1);
  if (value && onClear) {
    auto* clear = new QToolButton();
    clear->setObjectName(name + QStringLiteral("Clear"));
    clear->setText(QStringLiteral("✕"));
    clear->setAutoRaise(true);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setEnabled(!_busy);
    clear->setStyleSheet(QStringLiteral("color:%1;border:none;background:transparent").arg(theme::grey.name()));
    connect(clear, &QToolButton::clicked, this, [self, onClear] {
      if (self && !self->_busy) onClear();
    });
    row->addWidget(clear);
  }
  auto* chevron = new QLabel(QStringLiteral("›"));
  chevron->setFont(theme::font(20));
  chevron->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none").arg(theme::grey.name()));
  row->addWidget(chevron);
  return box;
}

QWidget* _TapFormPage::_pair(QWidget* wide, QWidget* narrow, bool wideFirst) {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  if (wideFirst) {
    if (wide) layout->addWidget(wide, 2);
    if (narrow) layout->addWidget(narrow, 1);
  } else {
    if (narrow) layout->addWidget(narrow, 1);
    if (wide) layout->addWidget(wide, 2);
  }
  return row;
}

void _TapFormPage::_buildConnect(QVBoxLayout* column) {
  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  const QString text = dark ? theme::white.name() : theme::black.name();
  QPointer<_TapFormPage> self(this);
  auto note = [&](const QString& s, const QColor& colour, bool bold, const char* name) -> QLabel* {
    auto* label = new QLabel(s);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setFont(theme::font(bold ? 17 : 15, bold ? QFont::Bold : QFont::Normal));
    label->setStyleSheet(QStringLiteral("color:%1").arg(colour.name()));
    column->addWidget(label);
    return label;
  };
  const QColor textColour(text);
  // 1.
  if (_demoCloud()) {
    note(t.tapsDemo(), textColour, true, "tapConnectDemo");         // "ЧЗ демо"
    note(t.tapsDemoNote(), theme::grey, false, "tapConnectDemoNote");
  }
  // 2. The legal entity.
  column->addWidget(_label(t.terminal76f196c802(), true));  // "Юрлицо"
  std::optional<QString> unitName;
  for (const auto& [id, name] : _businessUnitCandidates())
    if (_businessUnitId == id) unitName = name;
  if (_businessUnitId && !unitName) unitName = _businessUnitId;
  column->addWidget(_selector(unitName, t.terminalb4e8bb45ed(), QStringLiteral("⌂"),  // "Выберите юрлицо"
                              [self] {
                                if (!self) return;
                                QCoro::Task<void> choosing = self->_selectBusinessUnit();
                                (void)choosing;
                              },
                              nullptr, true, QStringLiteral("tapBusinessUnit")));
  // 3. The keg, and the camera while none is chosen.
  column->addWidget(_label(t.tapsKeg(), true));  // "Кег"
  QWidget* kegSelector = _selector(_selectedKeg ? std::optional<QString>(_selectedKeg->productName) : std::nullopt,
                                   t.tapsSelectKeg(), QStringLiteral("▥"),
                                   [self] {
                                     if (self) self->_selectImportedKeg();
                                   },
                                   [self] {
                                     if (self) self->_resetKeg();
                                   },
                                   false, QStringLiteral("tapKegSelector"));
  if (!_selectedKeg && !_demoCloud()) {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(kegSelector, 1);
    auto* camera = new QPushButton();
    camera->setObjectName(QStringLiteral("tapKegCamera"));
    camera->setIcon(QIcon(cameraGlyphPixmap(24, theme::white, devicePixelRatioF())));
    camera->setIconSize(QSize(24, 24));
    camera->setAccessibleName(t.tapsScanKegMark());  // "Отсканируйте марку кега"
    camera->setToolTip(t.tapsScanKegMark());
    camera->setFixedSize(48, 48);
    camera->setCursor(Qt::PointingHandCursor);
    camera->setEnabled(!_busy && _kegsLoaded);
    camera->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:10px}"
                                         "QPushButton:disabled{background:%2}")
                              .arg(theme::green.name(), theme::lightGrey.name()));
    connect(camera, &QPushButton::clicked, this, [self] {
      if (self) self->_scanKegWithCamera();
    });
    _cameraButton = camera;
    layout->addWidget(camera);
    column->addWidget(row);
  } else {
    column->addWidget(kegSelector);
  }
  // 4 to 7.
  if (_scanMessage) note(*_scanMessage, theme::red, false, "tapScanMessage");
  if (_busy) {
    auto* busy = new QLabel(QStringLiteral("…"));
    busy->setObjectName(QStringLiteral("tapConnectBusy"));
    busy->setAlignment(Qt::AlignCenter);
    busy->setFont(theme::font(20, QFont::Bold));
    busy->setStyleSheet(QStringLiteral("color:%1").arg(theme::green.name()));
    column->addWidget(busy);
  }
  if (_error) _errorLabel = note(_tapError(t, _error), theme::red, false, "tapFormError");
  if (_kegsLoaded && _importedKegs.empty()) note(t.tapsNoKegs(), textColour, false, "tapsNoKegs");
  // 8.
  if (_selectedKeg) {
    column->addWidget(_importedKegMark(*_selectedKeg));
    if (_selectedKeg->expired(appClock().now())) note(t.tapsExpired(), theme::red, false, "tapKegExpired");
  }
  // 9. The ingredient and the volume.
  column->addWidget(_pair(_label(t.terminal7905c0442d(), true), _label(t.tapsCapacity(), true), true));  // "Ингредиент"
  QWidget* ingredient = _selector(_ingredientName, t.terminal1bf8b34160(), QStringLiteral("🍽"),  // "Выберите ингредиент"
                                  [self] {
                                    if (self) self->_selectIngredient();
                                  },
                                  [self] {
                                    if (!self) return;
                                    self->_ingredientId.reset();
                                    self->_ingredientName.reset();
                                    self->_ingredientFromGtin = false;
                                    self->_build();
                                  },
                                  true, QStringLiteral("tapIngredient"));
  auto* volume = new QLabel(_selectedKeg && _selectedKeg->capacityLitres ? tapLitres(t, *_selectedKeg->capacityLitres)
                                                                        : QStringLiteral("-"));
  volume->setObjectName(QStringLiteral("tapKegVolume"));
  volume->setFont(theme::font(17));
  volume->setStyleSheet(QStringLiteral("color:%1").arg(text));
  column->addWidget(_pair(ingredient, volume, true));
  // 10. The demo expiry.
  if (_demoCloud()) {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(t.tapsExpirySwitch());  // "Указать срок годности"
    label->setFont(theme::font(17));
    label->setStyleSheet(QStringLiteral("color:%1").arg(text));
    layout->addWidget(label, 1);
    auto* toggle = new AvailabilitySwitch();
    toggle->setObjectName(QStringLiteral("tapExpirySwitch"));
    toggle->setCheckable(true);
    toggle->setChecked(_expiresDateTime.has_value());
    toggle->setEnabled(!_busy);
    connect(toggle, &QAbstractButton::clicked, this, [self](bool on) {
      if (!self || self->_busy) return;
      self->setExpiresDateTime(on ? std::optional<DateTime>(appClock().now().toLocal().addSeconds(86400))
                                  : std::nullopt);
    });
    layout->addWidget(toggle);
    column->addWidget(row);
    if (_expiresDateTime) {
      const DateTime local = _expiresDateTime->toLocal();
      const QDateTime shown(QDate(local.year(), local.month(), local.day()), QTime(local.hour(), local.minute()));
      auto* wheel = new DateTimeWheelPicker(shown, l10n::formattingLocale(this));
      wheel->setObjectName(QStringLiteral("tapExpiryWheel"));
      wheel->setFixedHeight(150);
      wheel->setEnabled(!_busy);
      connect(wheel, &DateTimeWheelPicker::dateTimeChanged, this, [self](QDateTime at) {
        if (!self || self->_busy) return;
        self->_expiresDateTime = DateTime::local(at.date().year(), at.date().month(), at.date().day(),
                                                 at.time().hour(), at.time().minute());
      });
      _expiryWheel = wheel;
      column->addWidget(wheel);
    }
  }
}

void _TapFormPage::_buildOperation(QVBoxLayout* column) {
  const auto& t = l10n::l10n(this);
  const auto& keg = _tap ? _tap->currentKeg : nullptr;
  if (!keg) return;
  const bool dark = theme::isDarkMode();
  const QString text = dark ? theme::white.name() : theme::black.name();
  const bool finish = _mode == u"finish";
  const bool reasonCase = _reasonCase();
  QPointer<_TapFormPage> self(this);
  // 1.
  auto* product = new QLabel(
      QStringLiteral("<span style=\"font-weight:600\">%1</span>%2")
          .arg(keg->productName.toHtmlEscaped(),
               QString(QStringLiteral(" · ") + t.tapsRemaining() + QStringLiteral(": ") +
                       tapLitres(t, keg->remainingLitres))
                   .toHtmlEscaped()));
  product->setObjectName(QStringLiteral("tapOperationProduct"));
  product->setTextFormat(Qt::RichText);
  product->setWordWrap(true);
  product->setFont(theme::font(17));
  product->setStyleSheet(QStringLiteral("color:%1").arg(text));
  column->addWidget(product);
  // 2.
  auto* hint = new QLabel(finish ? t.tapsFinishHint() : t.tapsDemoNote());
  hint->setObjectName(QStringLiteral("tapOperationHint"));
  hint->setWordWrap(true);
  hint->setFont(theme::font(15));
  hint->setStyleSheet(QStringLiteral("color:%1").arg(theme::grey.name()));
  column->addWidget(hint);
  // 3 and 4: labels and controls, a third and two thirds.
  QWidget* quantityLabel = _label(t.egaisQuantity() + QStringLiteral(", ") + t.egaisLitres(), !finish);
  QWidget* reasonLabel = reasonCase ? _label(t.tapsReason(), true) : nullptr;
  column->addWidget(_pair(reasonLabel, quantityLabel, false));
  QWidget* quantity = _field(QString(), _quantity, true, finish, false);
  QWidget* reason = nullptr;
  if (reasonCase) {
    std::optional<QString> reasonText;
    for (const auto& r : _tapWriteoffReasons(t))
      if (_reason == r.code) reasonText = r.text;
    reason = _selector(reasonText, t.terminalbdb4a8597c(), QStringLiteral("☰"),  // "Выберите причину"
                       [self] {
                         if (!self) return;
                         QCoro::Task<void> choosing = self->_selectWriteoffReason();
                         (void)choosing;
                       },
                       nullptr, true, QStringLiteral("tapReasonSelector"));
  }
  column->addWidget(_pair(reason, quantity, false));
  if (!reasonCase) return;
  // 5.
  column->addWidget(_field(t.terminal829038c9ec(), _comment, false, false, _reason == u"OTHER"));  // "Комментарий"
  // 6.
  if (_demoCloud()) return;
  if (taps::reasonAsksCost(_reason)) column->addWidget(_field(t.tapsKegCost(), _kegCost, true, false, true));
  if (taps::reasonAsksInn(_reason)) column->addWidget(_field(t.tapsRecipientInn(), _buyerInn, false, false, true));
  if (taps::reasonAsksContract(_reason))
    column->addWidget(_field(t.tapsStateContractId(), _stateContractId, false, false, true));
  if (taps::reasonAsksCountry(_reason)) {
    column->addWidget(_label(t.tapsDestinationCountry(), true));
    const QStringList names = {t.tapsCountryArmenia(), t.tapsCountryBelarus(), t.tapsCountryKazakhstan(),
                               t.tapsCountryKyrgyzstan()};
    std::optional<QString> country;
    const int at = _destinationCountryCode ? int(taps::tapWriteoffCountryCodes().indexOf(*_destinationCountryCode)) : -1;
    if (at >= 0) country = names.at(at);
    column->addWidget(_selector(country, t.tapsDestinationCountry(), QStringLiteral("⚑"),
                                [self] {
                                  if (!self) return;
                                  QCoro::Task<void> choosing = self->_selectWriteoffCountry();
                                  (void)choosing;
                                },
                                nullptr, true, QStringLiteral("tapCountrySelector")));
  }
}

}  // namespace zelmora::ui
