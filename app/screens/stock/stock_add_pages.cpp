#include "screens/stock/stock_add_pages.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/loading_button.h"
#include "components/loading_widget.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/stock/stock_form_controls.h"
#include "components/stock/stock_form_parts.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/business_unit.h"
#include "records/cloud_information.h"
#include "records/ingredient.h"
#include "records/preparation.h"
#include "records/realization.h"
#include "records/staff_member.h"
#include "records/transfer.h"
#include "screens/stock/stock_item_widgets.h"
#include "services/stock/realizations_repository.h"
#include "services/stock/stock_document_form.h"
#include "services/stock/stock_lists_repositories.h"
#include "services/stock/transfers_repository.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora::ui {

namespace {

std::optional<QString> orNone(const QString& id) { return id.isEmpty() ? std::nullopt : std::optional<QString>(id); }

QString textAt(const Json& document, const char* key) { return json::lenientText(document, key).value_or(QString()); }

// The forms send with one attempt: a repeat of a create could store the document twice.
constexpr cloud::InterceptorHttpClient::Options oneAttempt{.attempts = 1};

}  // namespace

StockAddPage::StockAddPage(AppStateModel& model, Kind kind, std::function<void()> onSaved,
                           std::optional<stock::KeptDocument> kept, QWidget* parent)
    : PageScreen(parent),
      _model(model),
      _kind(kind),
      _onSaved(std::move(onSaved)),
      _date(appClock().now()),
      _warehouses(std::make_unique<stock::WarehousesRepository>()) {
  setObjectName(kind == Kind::Transfer ? QStringLiteral("TransferAddPage") : QStringLiteral("RealizationAddPage"));
  appBar()->setLeading(appBarBackButton(this));
  stock::StockDocumentSubmission::Calls calls;
  const char* key = rowsKey();
  if (kind == Kind::Transfer) {
    _transfers = std::make_unique<stock::TransfersRepository>(oneAttempt);
    stock::TransfersRepository* repository = _transfers.get();
    calls.send = [repository](QString host, Json document) -> QCoro::Task<stock::CreateOutcome> {
      const auto transfer = stock::Transfer::fromJson(document, std::nullopt);
      return repository->createTransferOutcome(std::move(host), *transfer);
    };
    calls.loadPeriod = [repository](QString host, DateTime start, DateTime end) {
      return repository->loadTransferRowsByToken(std::move(host), start, end);
    };
  } else {
    _realizations = std::make_unique<stock::RealizationsRepository>(oneAttempt);
    stock::RealizationsRepository* repository = _realizations.get();
    calls.send = [repository](QString host, Json document) -> QCoro::Task<stock::CreateOutcome> {
      const auto realization = stock::Realization::fromJson(document, std::nullopt);
      return repository->createRealizationOutcome(std::move(host), *realization);
    };
    calls.loadPeriod = [repository](QString host, DateTime start, DateTime end) {
      return repository->loadRealizationRowsByToken(std::move(host), start, end);
    };
  }
  calls.same = [key](const Json& listed, const Json& sent) { return stock::sameStockDocument(listed, sent, key); };
  _submission = std::make_unique<stock::StockDocumentSubmission>(
      QString::fromLatin1(kind == Kind::Transfer ? keptTransferKind : keptRealizationKind), std::move(calls));

  // The picker's items: the role's ingredients, then every preparation.
  auto items = std::make_shared<Json>(Json::array());
  for (const auto& ingredient : _model.getIngredients()) items->push_back(ingredient->toItemMap());
  for (const auto& preparation : _model.preparations()) items->push_back(preparation->toItemMap());
  _items = std::move(items);

  const std::optional<QString> token = _model.getTerminalToken();
  if (token && !token->isEmpty()) {
    if (const auto first = _model.getWarehouseByOrganizationId(_model.getTerminalOrganization())) _source = first->id;
  }
  if (kept) {
    _submission->adopt(*kept);
    fill(*kept);
  }
  buildBody();
  // The header names the terminal, its warehouses, business unit and supplier (session, references).
  listenTo(_model, area::session | area::references);
  rebuild();
}

StockAddPage::~StockAddPage() {
  _warehouses->client().close();  // the document clients close with their repositories
  _submission->formClosed();
}

void StockAddPage::fill(const stock::KeptDocument& copy) {
  _restored = copy.origin;
  const Json& kept = copy.document;
  if (const std::optional<DateTime> at = stock::keptCreatedDateTime(kept)) _date = *at;
  _source = textAt(kept, "sourceWarehouseId");
  _target = textAt(kept, "targetWarehouseId");
  _businessUnit = textAt(kept, "businessUnitId");
  _counteragent = textAt(kept, "counteragentId");
  _rows = stock::keptRows(kept, rowsKey());
}

bool StockAddPage::outcomeUnknown() const { return _submission->outcomeUnknown(); }

bool StockAddPage::isLookingUp() const { return _submission->lookingUp(); }

void StockAddPage::buildBody() {
  const auto& t = l10n::l10n(this);
  const bool transfer = _kind == Kind::Transfer;
  const StockFormFrame frame = stockFormFrame(QStringLiteral("stockFormScroll"), QStringLiteral("stockFormColumn"), 20);
  _scroll = frame.scroll;
  QVBoxLayout* form = frame.form;

  form->addWidget(stockFormHeading(t.terminalc850ebec42()));  // "Общая информация"
  QPointer<StockAddPage> self(this);
  _picker = stockFormDatePicker(&_date, &_dateAccepted, [self] {
    if (self) self->refreshControls();
  });
  form->addWidget(_picker);

  const auto box = [&](StockIcon icon, const QString& title, const char* name, auto choices, auto chosen) {
    auto* b = new StockChoiceBox({.icon = icon, .sheetTitle = title, .openable = true, .choices = choices,
                                  .onChosen = chosen});
    b->setObjectName(QString::fromLatin1(name));
    form->addWidget(b);
    return b;
  };
  const auto warehouseChoices = [](const stock::WarehouseList& list) {
    std::vector<StockChoice> out;
    for (const auto& w : list) out.push_back({w->id, w->name});
    return out;
  };

  form->addWidget(stockRequiredLabel(t.terminalaed5b50be1()));  // "Склад - отправитель"
  _sourceBox = box(StockIcon::House, QStringLiteral("Склад-отправитель"), "stockSourceBox",
                   [self, warehouseChoices] {
                     if (!self) return std::vector<StockChoice>{};
                     const std::optional<QString> token = self->_model.getTerminalToken();
                     if (token && !token->isEmpty())
                       return warehouseChoices(
                           self->_model.getWarehousesByOrganizationId(self->_model.getTerminalOrganization()));
                     return warehouseChoices(self->_model.warehouses());
                   },
                   [self](const StockChoice& c) {
                     if (self) self->chooseSource(c.id);
                   });
  if (!transfer) {
    form->addWidget(stockRequiredLabel(t.terminal76f196c802(), false));  // "Юрлицо"
    _businessUnitBox = box(StockIcon::House, QStringLiteral("Юрлицо"), "stockBusinessUnitBox",
                           [self] {
                             std::vector<StockChoice> out;
                             if (self)
                               for (const auto& unit : self->_model.businessUnits()) out.push_back({unit->id, unit->name});
                             return out;
                           },
                           [self](const StockChoice& c) {
                             if (self) self->chooseBusinessUnit(c.id);
                           });
  }
  _targetLabel = stockRequiredLabel(t.terminal3089ae5db1(), targetRequired());  // "Склад - получатель"
  form->addWidget(_targetLabel);
  _targetBox = box(StockIcon::Truck, QStringLiteral("Склад-получатель"), "stockTargetBox",
                   [self, warehouseChoices] {
                     if (!self) return std::vector<StockChoice>{};
                     return warehouseChoices(self->_model.getWarehousesExceptOne(orNone(self->_source)));
                   },
                   [self](const StockChoice& c) {
                     if (self) self->chooseTarget(c.id);
                   });
  if (!transfer) {
    form->addWidget(stockRequiredLabel(t.terminal997cbcc0c7(), false));  // "Контрагент"
    _counteragentBox = box(StockIcon::Truck, QStringLiteral("Контрагент"), "stockCounteragentBox",
                           [self] {
                             std::vector<StockChoice> out;
                             if (self)
                               for (const auto& c : self->_model.getCounteragentsByType(QStringLiteral("customer")))
                                 out.push_back({c->id, c->name});
                             return out;
                           },
                           [self](const StockChoice& c) {
                             if (self) self->chooseCounteragent(c.id);
                           });
  }

  auto* rowsHeading = stockFormHeading(transfer ? t.terminal8f518e50d3() : t.terminal5fe37c395f());  // "Перемещаемые позиции" / "Реализуемые позиции"
  rowsHeading->setContentsMargins(0, 12, 0, 0);
  form->addWidget(rowsHeading);
  _rowsLayout = addStockFormRows(form, QStringLiteral("stockFormRows"));
  for (std::size_t i = 0; i < _rows.size(); ++i) _rowsLayout->addWidget(makeRow(_rows[i], i));

  _addRow = stockAddRowButton(QStringLiteral("stockAddRowButton"));
  auto* spinnerRow = new QHBoxLayout(_addRow);
  spinnerRow->setContentsMargins(0, 0, 0, 0);
  _addSpinner = new LoadingWidget(18, 0, theme::green);
  spinnerRow->addWidget(_addSpinner, 0, Qt::AlignCenter);
  connect(_addRow, &QPushButton::clicked, this, [this] { addRow(); });
  form->addWidget(_addRow);

  const StockFormFoot foot = finishStockForm(
      this, frame, {QStringLiteral("stockFormNote"), "stockSendButton", QStringLiteral("stockSuccessBox")}, _restored,
      [this] {
        QCoro::Task<void> sending = send();
        Q_UNUSED(sending);
      });
  _note = foot.note;
  _send = foot.send;
  _success = foot.success;
}

void StockAddPage::showEvent(QShowEvent* event) {
  PageScreen::showEvent(event);
  if (_reportStarted) return;
  _reportStarted = true;
  // After the first frame.
  appClock().callAfter(0, [self = QPointer<StockAddPage>(this)] {
    if (!self) return;
    QCoro::Task<void> loading = self->loadReport();
    Q_UNUSED(loading);
  }, this);
}

void StockAddPage::rebuild() {
  const auto& t = l10n::l10n(this);
  appBar()->setTitle(_kind == Kind::Transfer ? t.terminal413ad2d865() : t.terminalf21a2f96c3());  // "Переместить позиции" / "Оформить реализацию"
  refreshHeader();
  refreshControls();
}

QWidget* StockAddPage::makeRow(const Json& map, std::size_t index) {
  StockItemRowContext context{_items, _source, _report};
  QPointer<StockAddPage> self(this);
  auto onChange = [self, index](const Json& changed, bool silent) {
    if (self) self->rowChanged(index, changed, silent);
  };
  auto onDelete = [self, index] {
    if (self) self->rowDeleted(index);
  };
  // Made inside the rows' column: a row made without a parent showed as a window of its own for a
  // moment, which took the focus from the terminal's window and cost a native window per row.
  QWidget* column = _rowsLayout->parentWidget();
  StockItemWidget* row = nullptr;
  if (_kind == Kind::Transfer) {
    row = new TransferItemWidget(_model, map, std::move(context), onChange, onDelete, column);
  } else {
    row = new RealizationItemWidget(_model, map, std::move(context), onChange, onDelete, column);
  }
  row->setObjectName(QStringLiteral("stockItemRow_%1").arg(index));
  row->setNameSuffix(QStringLiteral("_%1").arg(index));
  if (_rowWidgets.size() <= index) _rowWidgets.resize(index + 1);
  _rowWidgets[index] = row;
  return row;
}

std::vector<StockItemWidget*> StockAddPage::rowWidgets() const {
  std::vector<StockItemWidget*> out;
  for (const auto& row : _rowWidgets) out.push_back(row.data());
  return out;
}

void StockAddPage::rowChanged(std::size_t index, const Json& map, bool silent) {
  if (index >= _rows.size()) return;
  _rows[index] = map;
  if (!silent) refreshControls();
}

void StockAddPage::rowDeleted(std::size_t index) {
  if (index >= _rows.size()) return;
  if (_rows[index].is_object()) _rows[index]["hidden"] = true;
  if (index < _rowWidgets.size() && _rowWidgets[index]) _rowWidgets[index]->setHidden(true);
  refreshControls();
}

void StockAddPage::addRow() {
  if (_sending || _saved || !_report) return;
  _rows.push_back(stock::newStockRow());
  _rowsLayout->addWidget(makeRow(_rows.back(), _rows.size() - 1));
  refreshControls();
}

QString StockAddPage::warehouseName(const QString& id) const {
  if (!id.isEmpty())
    if (const auto w = _model.getWarehouseById(id)) return w->name;
  return l10n::l10n(this).terminalae1170ec90();  // "Склад"
}

bool StockAddPage::targetRequired() const {
  if (_kind == Kind::Transfer) return true;
  std::optional<CloudInformation> info;
  try {
    info = _model.getCloudInformation();
  } catch (...) {
  }
  return info && info->obligatoryTargetWarehouseInRealizations.value_or(false);
}

bool StockAddPage::allowsNegativeMoves() const {
  const auto w = _model.getWarehouseById(_source);
  return w && w->allowsNegativeMoves();
}

void StockAddPage::refreshHeader() {
  const auto& t = l10n::l10n(this);
  const std::optional<QString> token = _model.getTerminalToken();
  const bool terminal = token && !token->isEmpty();
  _sourceBox->setOpenable(!terminal || _model.getWarehousesByOrganizationId(_model.getTerminalOrganization()).size() > 1);
  _sourceBox->setShown(warehouseName(_source), !_source.isEmpty());
  _targetBox->setShown(warehouseName(_target), !_target.isEmpty());
  if (_businessUnitBox) {
    QString name = t.terminal76f196c802();  // "Юрлицо"
    if (!_businessUnit.isEmpty())
      if (const auto unit = _model.getBusinessUnitById(_businessUnit)) name = unit->name;
    _businessUnitBox->setShown(name, !_businessUnit.isEmpty());
  }
  if (_counteragentBox) {
    // The fixed text in every language.
    QString name = QStringLiteral("Контрагент");
    if (!_counteragent.isEmpty())
      if (const auto c = _model.getCounteragentById(_counteragent)) name = c->name;
    _counteragentBox->setShown(name, !_counteragent.isEmpty());
  }
  if (_targetLabel) _targetLabel->setText(stockRequiredLabelText(t.terminal3089ae5db1(), targetRequired()));  // "Склад - получатель"
}

void StockAddPage::refreshControls() {
  const auto& t = l10n::l10n(this);
  const bool editing = !_sending && !_saved;
  if (_picker) _picker->setEditable(editing);
  const bool waitingReport = !_report && !_source.isEmpty();
  _addRow->setEnabled(editing && _report != nullptr);
  _addRow->setText(waitingReport ? QString() : t.terminalb21b90d07d());  // "Добавить позицию"
  _addSpinner->setVisible(waitingReport);
  const QString label = _kind == Kind::Transfer ? t.terminal4da50bc03b() : t.terminalf21a2f96c3();  // "Оформить перемещение" / "Оформить реализацию"
  _send->setState(label, _sending || _submission->lookingUp());
  _send->setVisible(!_saved);
  _send->setEnabled(!_sending && !_submission->lookingUp() && _report != nullptr && isFormValid());
  _success->setVisible(_saved);
  _success->setText(_kind == Kind::Transfer ? t.terminal83eb814924() : t.terminalb7ef293e66());  // "Перемещение добавлено.…" / "Реализация добавлена.…"
}

bool StockAddPage::isFormValid() const {
  stock::StockFormFacts facts;
  facts.dateAccepted = _dateAccepted;
  facts.date = _date;
  facts.now = appClock().now();
  facts.sourceWarehouseId = _source;
  facts.targetWarehouseId = _target;
  facts.targetRequired = targetRequired();
  facts.allowNegativeMoves = allowsNegativeMoves();
  facts.rows = &_rows;
  facts.report = _report.get();
  facts.units = stockRowUnits(_model);
  return stock::stockFormValid(facts);
}

double StockAddPage::getAvailabilityOfItem(const QString& itemId, const std::optional<QString>& unitId) const {
  return stock::stockFormAvailability(itemId, unitId, _report.get(), stockRowUnits(_model));
}

void StockAddPage::pushRowContext() {
  StockItemRowContext context{_items, _source, _report};
  for (const auto& row : _rowWidgets)
    if (row) row->setContext(context);
}

void StockAddPage::chooseSource(const QString& warehouseId) {
  _source = warehouseId;
  if (_target == warehouseId) _target.clear();
  _report.reset();
  pushRowContext();
  refreshHeader();
  refreshControls();
  QCoro::Task<void> loading = loadReport();
  Q_UNUSED(loading);
}

void StockAddPage::chooseTarget(const QString& warehouseId) {
  _target = warehouseId;
  refreshHeader();
  refreshControls();
}

void StockAddPage::chooseBusinessUnit(const QString& id) {
  _businessUnit = id;
  refreshHeader();
  refreshControls();
}

void StockAddPage::chooseCounteragent(const QString& id) {
  _counteragent = id;
  refreshHeader();
  refreshControls();
}

QCoro::Task<void> StockAddPage::loadReport() {
  QPointer<StockAddPage> self(this);
  const auto warehouse = _model.getWarehouseById(_source);
  if (!warehouse || !warehouse->organizationId) co_return;
  const QString source = warehouse->id;
  QCoro::Task<Json> loading =
      _warehouses->loadLatestWarehouseReport(_model.getCloudApiUrl(), *warehouse->organizationId, warehouse->id);
  const Json report = co_await std::move(loading);
  if (!self || self->_source != source) co_return;
  self->applyReport(report);
}

void StockAddPage::applyReport(const Json& report) {
  if (report.is_null()) return;  // not 200: stays absent
  _report = std::make_shared<const stock::WarehouseReportIndex>(report);
  pushRowContext();
  refreshControls();
}

Json StockAddPage::documentJson() const {
  const auto& staff = _model.getAuthenticatedStaffMember();
  const std::optional<QString> staffId = staff ? std::optional<QString>(staff->id) : std::nullopt;
  const std::optional<QString> staffName = staff ? std::optional<QString>(staff->name) : std::nullopt;
  const QString prefix = _model.getCloudPrefix().value_or(QString());
  if (_kind == Kind::Transfer) {
    stock::Transfer transfer;
    transfer.cloudPrefix = prefix;
    transfer.sourceWarehouseId = orNone(_source);
    transfer.targetWarehouseId = orNone(_target);
    transfer.transferItems = stock::sentRows(_rows);
    transfer.staffId = staffId;
    transfer.staffName = staffName;
    transfer.createdDateTime = _date;
    return transfer.toJson();
  }
  stock::Realization realization;
  realization.cloudPrefix = prefix;
  realization.sourceWarehouseId = orNone(_source);
  realization.businessUnitId = orNone(_businessUnit);
  realization.targetWarehouseId = orNone(_target);
  realization.counteragentId = orNone(_counteragent);
  realization.items = stock::sentRows(_rows);
  realization.staffId = staffId;
  realization.staffName = staffName;
  realization.createdDateTime = _date;
  return realization.toJson();
}

void StockAddPage::setSending(bool sending) {
  _sending = sending;
  holdStockFormPage(this, sending);
  refreshControls();
}

QCoro::Task<void> StockAddPage::send() {
  // A medium haptic tick belongs here; terminals have no vibration motor.
  if (_sending || _submission->lookingUp() || _saved || !_report || !isFormValid()) co_return;
  QPointer<StockAddPage> self(this);
  _lookUpRetry.reset();
  setSending(true);
  const QString host = _model.getCloudApiUrl();
  const QString prefix = _model.getCloudPrefix().value_or(QString());
  QCoro::Task<stock::CreateOutcome> submitting = _submission->submit(host, prefix, documentJson());
  const stock::CreateOutcome outcome = co_await std::move(submitting);
  if (!self) co_return;  // the outcome is kept by the submission; nothing here is left to repaint
  showStockFormOutcomeNote(self->_note, outcome == stock::CreateOutcome::Unknown);
  self->setSending(false);
  if (outcome == stock::CreateOutcome::Saved) {
    self->finishSaved();
    co_return;
  }
  if (outcome != stock::CreateOutcome::Unknown) co_return;
  QCoro::Task<void> resolving = self->resolveUnknown();
  co_await std::move(resolving);
}

QCoro::Task<void> StockAddPage::resolveUnknown() {
  if (_submission->lookingUp() || _sending || _saved || !_submission->outcomeUnknown()) co_return;
  QPointer<StockAddPage> self(this);
  // The submission's state outlives the page: a document found after the page is gone is still forgotten.
  QCoro::Task<stock::StockDocumentSubmission::LookUp> resolving = _submission->resolve(_model.getCloudApiUrl());
  refreshControls();  // the look-up shows on the send button
  const stock::StockDocumentSubmission::LookUp found = co_await std::move(resolving);
  if (!self) co_return;
  if (found == stock::StockDocumentSubmission::LookUp::Found) {
    self->_note->hide();
    self->finishSaved();
    co_return;
  }
  self->refreshControls();
  if (found == stock::StockDocumentSubmission::LookUp::NotFound) co_return;  // the next press sends it again
  // The list could not be read: tried again later while the page stays.
  self->_lookUpRetry.schedule(self.data(), &StockAddPage::resolveUnknown);
}

void StockAddPage::finishSaved() {
  _saved = true;
  refreshControls();
  closeStockFormLater(this, closeDelayMs, _onSaved);
}

}  // namespace zelmora::ui
