/*
 * Collects a production document, sends it and follows it until its outcome is known. Child
 * widgets report into the date, organization, warehouse and row fields, and refreshControls() then
 * works out what can be pressed. produce() makes a document of those fields and hands it to
 * _submission; a saved one goes on to finishProduced(), one of unknown outcome to
 * resolveUnknown(), which can also end in finishProduced(). _sending, _saved and the submission's
 * look-up state together keep a second send from starting. The coroutines test a QPointer after
 * waiting, before they touch the page again.
 */
#include "screens/production/production_add_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/dialog_manager.h"
#include "components/loading_button.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/stock/stock_form_controls.h"
#include "components/stock/stock_form_parts.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "records/warehouse.h"
#include "screens/production/produced_item_widget.h"
#include "screens/production/production_sticker_printing.h"
#include "services/labels/sticker_printer_connection.h"
#include "services/stock/produced_item_row.h"
#include "services/stock/stock_document_form.h"
#include "services/stock/production_repository.h"
#include "services/stock/stock_document_submission.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora::ui {

ProductionAddPage::ProductionAddPage(AppStateModel& model, std::function<void()> onProduced,
                                     std::optional<stock::KeptDocument> kept, QWidget* parent)
    : PageScreen(parent),
      _model(model),
      _onProduced(std::move(onProduced)),
      _date(appClock().now()),
      // A repeat of a create could store the document twice: one attempt.
      _repository(std::make_unique<stock::ProductionRepository>(cloud::InterceptorHttpClient::Options{.attempts = 1})),
      _connection(std::make_shared<labels::StickerPrinterConnection>()) {
  setObjectName(QStringLiteral("ProductionAddPage"));
  appBar()->setLeading(appBarBackButton(this));
  stock::ProductionRepository* repository = _repository.get();
  stock::StockDocumentSubmission::Calls calls;
  // The submission handles documents as json, so the repository's typed Production is made again
  // here, just before sending.
  calls.send = [repository](QString host, Json document) -> QCoro::Task<stock::CreateOutcome> {
    const auto production = stock::Production::fromJson(document, std::nullopt);
    return repository->produceOutcome(std::move(host), *production);
  };
  calls.loadPeriod = [repository](QString host, DateTime start, DateTime end) {
    return repository->loadProductionRowsByToken(std::move(host), start, end);
  };
  // Tells whether a row listed by the cloud is the document that was sent, which a look-up has to
  // decide.
  calls.same = [](const Json& listed, const Json& sent) { return stock::sameProduction(listed, sent); };
  _submission = std::make_unique<stock::StockDocumentSubmission>(QString::fromLatin1(keptProductionKind), std::move(calls));

  const std::optional<QString> token = _model.getTerminalToken();
  // On a terminal the organization is fixed: chooseOrganization() ignores choices and fill()
  // ignores the kept one. If the terminal has no organization the id is empty, and
  // isProductionValid() refuses the form.
  _terminal = token && !token->isEmpty();
  if (_terminal) _organizationId = _model.getTerminalOrganization().value_or(QString());
  _items = ProducedItemWidget::pickerItems(_model);
  // The fields are filled before buildBody(), which creates the date picker, the warehouse
  // selector and the row widgets from them.
  if (kept) {
    _submission->adopt(*kept);
    fill(*kept);
  }
  buildBody();
  // The lambda shares ownership of the connection, so it can still close the socket whether or not
  // the page exists by then.
  state().onRelease([connection = _connection] { connection->_closeSocket(); });
  // The titles follow the language, the organization box its name (session, references).
  listenTo(_model, area::session | area::references);
  // Needs buildBody() to have run: the headings, buttons and banner are used without a null test.
  rebuild();
  markNeedsRebuild();  // once shown in its window
}

ProductionAddPage::~ProductionAddPage() {
  _connection->_closeSocket();
  _submission->formClosed();
}

// Takes what the copy has: without a date the current time stays, without an organization the id
// becomes empty, without a warehouse none is set. It only sets fields and leaves widgets alone.
void ProductionAddPage::fill(const stock::KeptDocument& copy) {
  _restored = copy.origin;
  const Json& kept = copy.document;
  if (const std::optional<DateTime> at = stock::keptCreatedDateTime(kept)) _date = *at;
  if (!_terminal) _organizationId = json::lenientText(kept, "organizationId").value_or(QString());
  _warehouseId = json::lenientText(kept, "warehouseId");
  _rows = stock::keptRows(kept, "producedItems");
}

bool ProductionAddPage::outcomeUnknown() const { return _submission->outcomeUnknown(); }

bool ProductionAddPage::isLookingUp() const { return _submission->lookingUp(); }

StockWarehouseSelector* ProductionAddPage::warehouseSelector() const { return _warehouseSelector; }

void ProductionAddPage::buildBody() {
  const auto& t = l10n::l10n(this);
  const StockFormFrame frame =
      stockFormFrame(QStringLiteral("productionFormScroll"), QStringLiteral("productionFormColumn"), 20);
  _scroll = frame.scroll;
  _form = frame.form;

  _generalHeading = stockFormHeading(t.terminalc850ebec42());  // "Общая информация"
  _form->addWidget(_generalHeading);
  QPointer<ProductionAddPage> self(this);
  // The picker works on _date and _dateValid through these pointers, so the callback carries no
  // value and only has the buttons worked out again.
  _picker = stockFormDatePicker(&_date, &_dateValid, [self] {
    if (self) self->refreshControls();
  });
  _form->addWidget(_picker);

  _organizationLabel = stockRequiredLabel(t.terminal878a1b0071());  // "Заведение"
  _form->addWidget(_organizationLabel);
  _organizationBox = new StockChoiceBox({.icon = StockIcon::House,
                                         .sheetTitle = t.terminal878a1b0071(),  // "Заведение"
                                         .openable = !_terminal,
                                         .choices =
                                             [self] {
                                               std::vector<StockChoice> out;
                                               if (!self) return out;
                                               for (const auto& o : self->_model.organizations())
                                                 if (o) out.push_back({o->id, o->spotName});
                                               return out;
                                             },
                                         .onChosen =
                                             [self](const StockChoice& c) {
                                               if (self) self->chooseOrganization(c.id);
                                             }});
  _organizationBox->setObjectName(QStringLiteral("productionOrganizationBox"));
  _form->addWidget(_organizationBox);

  // Keeps the selector's place in the form, since a change of organization deletes the selector
  // and creates another.
  _warehouseSlot = new QWidget;
  _warehouseSlot->setObjectName(QStringLiteral("productionWarehouseSlot"));
  auto* slotLayout = new QVBoxLayout(_warehouseSlot);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  _form->addWidget(_warehouseSlot);
  replaceWarehouseSelector();

  _rowsHeading = stockFormHeading(t.terminale0f99a54eb());  // "Производимые позиции"
  _rowsHeading->setContentsMargins(0, 12, 0, 0);
  _form->addWidget(_rowsHeading);
  _rowsLayout = addStockFormRows(_form, QStringLiteral("productionRows"));
  // Gives widgets to the rows of a kept copy. Without one _rows is empty, and the form starts with
  // no item row.
  for (std::size_t i = 0; i < _rows.size(); ++i) addRowWidget(i);

  _addRow = stockAddRowButton(QStringLiteral("productionAddRowButton"));
  connect(_addRow, &QPushButton::clicked, this, [this] { addProducedItemStub(); });
  _form->addWidget(_addRow);

  const StockFormFoot foot = finishStockForm(
      this, frame, {QStringLiteral("productionFormNote"), "productionSendButton", QStringLiteral("productionBanner")},
      _restored, [this] {
        QCoro::Task<void> sending = produce();
        Q_UNUSED(sending);
      });
  _note = foot.note;
  _send = foot.send;
  _banner = foot.success;
}

void ProductionAddPage::replaceWarehouseSelector() {
  // Deleted at once and not later, so the old selector has left the slot's layout before the new
  // one is added. On the first call the pointer is null and nothing happens.
  delete _warehouseSelector.data();
  QPointer<ProductionAddPage> self(this);
  _warehouseSelector = new StockWarehouseSelector(_model, _organizationId, _warehouseId, [self](const QString& id) {
    if (self) self->chooseWarehouse(id);
  }, _warehouseSlot);
  _warehouseSelector->setObjectName(QStringLiteral("productionWarehouseSelector"));
  _warehouseSlot->layout()->addWidget(_warehouseSelector);
}

// Renews only texts and states; the row widgets and what was typed in them stay.
void ProductionAddPage::rebuild() {
  // In the language of the window the page is shown in.
  const auto& t = l10n::l10n(this);
  appBar()->setTitle(t.terminal171788f0af());  // "Оформить производство"
  _generalHeading->setText(t.terminalc850ebec42());  // "Общая информация"
  _organizationLabel->setText(stockRequiredLabelText(t.terminal878a1b0071()));  // "Заведение"
  _rowsHeading->setText(t.terminale0f99a54eb());  // "Производимые позиции"
  refreshOrganization();
  refreshControls();
}

void ProductionAddPage::refreshOrganization() {
  const auto organization = _organizationId.isEmpty() ? nullptr : _model.getOrganizationById(_organizationId);
  // The flag follows the id and not the record: an id the model cannot find shows the plain label
  // text but still counts as set.
  _organizationBox->setShown(organization ? organization->spotName : l10n::l10n(this).terminal878a1b0071(),  // "Заведение"
                             !_organizationId.isEmpty());  // "Заведение"
}

void ProductionAddPage::refreshControls() {
  const auto& t = l10n::l10n(this);
  // A look-up does not end editing; it only blocks the send button below. What was sent is held in
  // _unknownSent, so edits made meanwhile do not alter it.
  const bool editing = !_sending && !_saved;
  if (_picker) _picker->setEditable(editing);
  _addRow->setEnabled(editing);
  _addRow->setText(t.terminalb21b90d07d());  // "Добавить позицию"
  _send->setState(t.terminal171788f0af(), _sending || _submission->lookingUp());  // "Оформить производство"
  _send->setVisible(!_saved);
  _send->setEnabled(!_sending && !_submission->lookingUp() && isProductionValid());
  _banner->setVisible(_saved);
  _banner->setText(t.terminal7a3ea42174());  // "Производство успешно оформлено.\nБлагодарим за внимательность! 🙏😉"
}

// Positions match _rows, with removed rows included as hidden widgets; a destroyed widget shows as
// null.
std::vector<ProducedItemWidget*> ProductionAddPage::rowWidgets() const {
  std::vector<ProducedItemWidget*> out;
  for (const auto& row : _rowWidgets) out.push_back(row.data());
  return out;
}

// The index is captured by the row's callbacks and stays right because entries are hidden on
// removal, not erased. If entry 0 were erased, the widget made for entry 1 would go on writing to
// position 1, which would by then hold the next row.
void ProductionAddPage::addRowWidget(std::size_t index) {
  QPointer<ProductionAddPage> self(this);
  auto* row = new ProducedItemWidget(
      _model, _warehouseId.value_or(QString()), _rows[index],
      [self, index](const Json& map) {
        if (self) self->rowChanged(index, map);
      },
      [self, index] {
        if (self) self->rowRemoved(index);
      },
      _organizationId, _items, _rowsLayout->parentWidget());
  row->setNameSuffix(QStringLiteral("_%1").arg(index));
  // A row removed before the copy was kept comes back hidden, so positions still match. The member
  // test comes first because operator[] on a non-const json object would add the absent key.
  if (json::member(_rows[index], "hidden") && _rows[index]["hidden"] == true) row->hide();
  if (_rowWidgets.size() <= index) _rowWidgets.resize(index + 1);
  _rowWidgets[index] = row;
  _rowsLayout->addWidget(row);
}

void ProductionAddPage::addProducedItemStub() {
  if (_sending || _saved) return;
  // The entry comes before its widget, because addRowWidget() reads _rows at that index.
  _rows.push_back(stock::newStockRow());
  addRowWidget(_rows.size() - 1);
  refreshControls();
}

void ProductionAddPage::rowChanged(std::size_t index, const Json& map) {
  if (index >= _rows.size()) return;
  // The whole map replaces the entry, complete or not; refreshControls() then decides whether the
  // form can be sent.
  _rows[index] = map;
  refreshControls();
}

// Marks and hides the row instead of deleting it. The call comes from the row's own picker, so
// deleting the widget here would destroy the object whose callback is running. The validity test
// and producedItemsToSend() are given the marked entries too.
void ProductionAddPage::rowRemoved(std::size_t index) {
  if (index >= _rows.size()) return;
  if (_rows[index].is_object()) _rows[index]["hidden"] = true;
  if (index < _rowWidgets.size() && _rowWidgets[index]) _rowWidgets[index]->hide();
  refreshControls();
}

void ProductionAddPage::chooseOrganization(const QString& organizationId) {
  if (_terminal) return;
  _organizationId = organizationId;
  // _warehouseId is passed on unchanged to the new selector; production() later sends only the
  // warehouse the model returns for the new organization and that id.
  replaceWarehouseSelector();
  refreshOrganization();
  refreshControls();
}

void ProductionAddPage::chooseWarehouse(const QString& warehouseId) {
  _warehouseId = warehouseId;
  // Updates the selector in place: this runs inside its own callback, where replacing it would
  // delete it in the middle of the call.
  if (_warehouseSelector) _warehouseSelector->setWarehouseId(_warehouseId);
  refreshControls();
}

// The warehouse is not part of the test, so a document can go without one.
bool ProductionAddPage::isProductionValid() const {
  return _dateValid && StockDocumentDateTimePicker::isValid(_date) && !_organizationId.isEmpty() &&
         stock::producedRowsValid(_rows);
}

stock::Production ProductionAddPage::production() const {
  stock::Production p;
  p.cloudPrefix = _model.getCloudPrefix().value_or(QString());
  if (const auto& staff = _model.getAuthenticatedStaffMember()) {
    p.staffId = staff->id;
    p.staffName = staff->name;
  }
  p.createdDateTime = _date;
  if (!_organizationId.isEmpty()) p.organizationId = _organizationId;
  // The id comes from the record the model finds, not straight from _warehouseId; with no record
  // the document carries no warehouse.
  if (const auto warehouse = _model.getStockWarehouse(_organizationId, _warehouseId)) p.warehouseId = warehouse->id;
  p.producedItems = stock::producedItemsToSend(_rows);
  return p;
}

// Each true needs a later false, or the page stays held with its controls disabled. produce()
// gives it for an unsaved document, finishProduced() after the stickers.
void ProductionAddPage::setSending(bool sending) {
  _sending = sending;
  holdStockFormPage(this, sending);
  refreshControls();
}

QCoro::Task<void> ProductionAddPage::produce() {
  // Repeats the send button's conditions, as this public method can also be called without the
  // button.
  if (_sending || _submission->lookingUp() || _saved || !isProductionValid()) co_return;
  const QString prefix = _model.getCloudPrefix().value_or(QString());
  if (prefix.isEmpty()) co_return;  // signed out meanwhile: the document would have no cloud
  QPointer<ProductionAddPage> self(this);
  // Drops a look-up still waiting for its next try; this send starts its own if its outcome is
  // unknown.
  _lookUpRetry.reset();
  setSending(true);
  // Fixed before the first wait: the submission, the stickers and a later look-up use this copy
  // and not the form's fields.
  const stock::Production document = production();
  QCoro::Task<stock::CreateOutcome> submitting = _submission->submit(_model.getCloudApiUrl(), prefix, document.toJson());
  const stock::CreateOutcome outcome = co_await std::move(submitting);
  if (!self) co_return;  // the outcome is kept by the submission
  if (outcome == stock::CreateOutcome::Unknown) self->_unknownSent = document;
  showStockFormOutcomeNote(self->_note, outcome == stock::CreateOutcome::Unknown);
  // _sending stays set on this path, so the page remains held until finishProduced() has printed
  // the stickers.
  if (outcome == stock::CreateOutcome::Saved) {
    QCoro::Task<void> finishing = self->finishProduced(document);
    co_await std::move(finishing);
    co_return;
  }
  // Must come before the look-up, since resolveUnknown() returns at once while _sending is set.
  // Any other outcome ends here with the form's values in place, ready for another press.
  self->setSending(false);
  if (outcome != stock::CreateOutcome::Unknown) co_return;
  QCoro::Task<void> resolving = self->resolveUnknown();
  co_await std::move(resolving);
}

QCoro::Task<void> ProductionAddPage::resolveUnknown() {
  // Called after a send and again by _lookUpRetry, so the state is tested anew each time; a send
  // or a save in between makes the retry pointless.
  if (_submission->lookingUp() || _sending || _saved || !_submission->outcomeUnknown() || !_unknownSent) co_return;
  QPointer<ProductionAddPage> self(this);
  // The submission's state outlives the page: a document found after the page is gone is still forgotten.
  QCoro::Task<stock::StockDocumentSubmission::LookUp> resolving = _submission->resolve(_model.getCloudApiUrl());
  // QCoro tasks start eagerly, so resolve() has already run up to its first wait when the button
  // is redrawn.
  refreshControls();  // the look-up shows on the send button
  const stock::StockDocumentSubmission::LookUp found = co_await std::move(resolving);
  if (!self) co_return;
  if (found == stock::StockDocumentSubmission::LookUp::Found) {
    self->_note->hide();
    // Taken from what was sent and not from the form, which may have been edited during the
    // look-up.
    const stock::Production document = *self->_unknownSent;
    self->setSending(true);  // the stickers print before the page may be left
    QCoro::Task<void> finishing = self->finishProduced(document);
    co_await std::move(finishing);
    co_return;
  }
  self->refreshControls();
  if (found == stock::StockDocumentSubmission::LookUp::NotFound) co_return;  // the next press sends it again
  // The list could not be read: tried again later while the page stays.
  self->_lookUpRetry.schedule(self.data(), &ProductionAddPage::resolveUnknown);
}

QCoro::Task<void> ProductionAddPage::finishProduced(stock::Production document) {
  QPointer<ProductionAddPage> self(this);
  // Set before the first wait, so no send can start while the stickers print. The document comes
  // by value, which gives the coroutine its own copy across that wait.
  _saved = true;
  _unknownSent.reset();
  // Recorded: the stickers, then the banner; a printing failure is shown and
  // never keeps the page in "sending", so nobody records it again.
  QCoro::Task<std::optional<QString>> printing =
      printProductionStickers(QPointer<QWidget>(this), _model, _connection, document);
  const std::optional<QString> note = co_await std::move(printing);
  if (!self) co_return;
  self->_stickerNote = note;
  if (note) {
    // Not awaited, so the banner and the delayed close do not depend on the dialog being
    // dismissed.
    QCoro::Task<void> shown = DialogManager::showErrorDialog(*note);
    Q_UNUSED(shown);
  }
  // With _saved already true, the refresh this causes hides the send button and shows the banner;
  // editing stays off.
  self->setSending(false);
  closeStockFormLater(self, closeDelayMs, self->_onProduced);
}

}  // namespace zelmora::ui
