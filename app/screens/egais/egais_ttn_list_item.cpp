/*
 * Shows one EGAIS waybill as an expandable card and carries out the actions offered on it.
 * rebuild() makes a new card from the record in _ttn and from _expanded, _busy, _pending and
 * _error, so a change to any of them shows only after it has run. Acceptance, refusal and the demo
 * answers go through _sendOperation(), scanned marks through _saveMark(). The record is shared
 * with the scanning page and the acceptance sheet, so setTtn() writes new data into it and leaves
 * the pointer as it is.
 */
#include "screens/egais/egais_ttn_list_item.h"

#include "components/egais/egais_action_button.h"
#include "components/egais/egais_bottles.h"
#include "components/egais/egais_dialog.h"
#include "components/egais/egais_document_card.h"
#include "components/egais/egais_document_presentation.h"
#include "components/egais/egais_ttn_acceptance.h"
#include "components/flow_layout.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/organization.h"
#include "screens/egais/egais_scan_page.h"
#include "services/egais/egais_repository.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

const QString egaisCreatedStatus = QStringLiteral("Created");

}  // namespace

EgaisTTNListItem::EgaisTTNListItem(AppStateModel& model, egais::EgaisTTNPtr ttn, ChangeCallback onChanged,
                                   QWidget* parent)
    : QWidget(parent), _model(model), _ttn(std::move(ttn)), _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("egaisTtnListItem"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

EgaisTTNListItem::~EgaisTTNListItem() = default;

EgaisTtnAcceptance* EgaisTTNListItem::acceptance() const { return _acceptance.data(); }

// Created on first use, so a card nobody acts on never makes a repository.
egais::EgaisRepository& EgaisTTNListItem::repository() {
  if (!_repository) _repository = std::make_unique<egais::EgaisRepository>();
  return *_repository;
}

// Takes over a reloaded record. A null or an identical one changes nothing, so a card waiting as
// "Pending" goes on waiting until the data really differs. Any difference ends that wait, but the
// error goes only when the status moved: new positions on a waybill that is still "Created" leave
// it in place.
void EgaisTTNListItem::setTtn(egais::EgaisTTNPtr ttn) {
  if (!ttn) return;
  const bool different = ttn->toJson() != _ttn->toJson();
  if (!different) return;
  // Has to be worked out before the assignment below, which overwrites the old status.
  const bool statusMoved = ttn->status != _ttn->status;
  _pending = false;
  // A waybill that moved on is no longer the one the error was about.
  if (statusMoved) _error.reset();
  // The record is updated in place: the scanning page reads the same positions.
  *_ttn = *ttn;
  rebuild();
}

// A request that was taken on shows as "Pending" over the record's own status. As rebuild() works
// with this value, the acceptance sheet also goes away at that moment, before any reload.
QString EgaisTTNListItem::shownStatus() const {
  if (_pending) return QStringLiteral("Pending");
  return _ttn->status.value_or(QString());
}

// Positions without a readable price or quantity add nothing: 2 at 150 plus one without a price
// gives 300.
double EgaisTTNListItem::getEgaisTTNTotal(const egais::EgaisTTN& ttn) {
  double total = 0;
  for (const egais::EgaisTTNPosition& p : ttn.positions) {
    const auto price = egais::egaisNumber(p.price);
    const auto quantity = egais::egaisNumber(p.quantity);
    if (price && quantity) total += *price * *quantity;
  }
  return total;
}

// A waybill without positions counts as fully scanned, so rebuild() offers no scan button for it.
bool EgaisTTNListItem::ttnIsFullyScanned(const egais::EgaisTTN& ttn) {
  for (const egais::EgaisTTNPosition& p : ttn.positions)
    if (!p.fullyScanned()) return false;
  return true;
}

// Falls back from the shipper's name to the waybill number and then to a dash, so the card has a
// heading even for a sparse record.
QString EgaisTTNListItem::title(const egais::EgaisTTN& ttn) {
  if (const auto name = ttn.shipperName()) return *name;
  if (ttn.ttnNumber) return *ttn.ttnNumber;
  return QStringLiteral("—");
}

void EgaisTTNListItem::toggle() {
  _expanded = !_expanded;
  rebuild();
}

void EgaisTTNListItem::rebuild() {
  const auto& t = l10n::l10n(this);
  const QString status = shownStatus();
  const bool created = status == egaisCreatedStatus;
  // The sheet lives while the card is expanded on a "Created" waybill.
  if (_acceptance && (!_expanded || !created)) {
    // deleteLater() and not delete, because this can run while the submit callback given to the
    // sheet is still in progress. Clearing the pointer makes the next expanded "Created" card
    // build a new sheet.
    _acceptance->hide();
    _acceptance->deleteLater();
    _acceptance = nullptr;
  }
  if (_acceptance) _acceptance->setParent(this);  // kept through the new card, in the window's language

  EgaisDocumentCard::Fields f;
  f.title = title(*_ttn);
  f.status = status;
  f.statusLabel = status == QStringLiteral("Pending_Supplier")
                      ? t.egaisTtnSupplierWaiting()  // "Ждёт поставщика"
                      : l10n::localizeTerminalMessage(this, AppStateModel::getEgaisTTNHumanStatus(status));
  // The demo marker wins: a demo waybill accepted with differences shows only that it is a demo.
  if (_ttn->demo) f.marker = l10n::localizeTerminalMessage(this, QStringLiteral("ДЕМО ЕГАИС"));
  else if (_ttn->operationType == QStringLiteral("acceptWithDifferences")) f.marker = t.egaisTtnDifferences();  // "С РАСХОЖДЕНИЯМИ"
  f.markerIcon = StockGlyph::Document;
  // The error of the last request made from this card hides the one stored in the record.
  f.error = _error ? _error : _ttn->error;
  f.amount = getEgaisTTNTotal(*_ttn);
  f.expanded = _expanded;
  QPointer<EgaisTTNListItem> self(this);
  f.onToggle = [self] {
    if (self) self->toggle();
  };
  QString organization = QStringLiteral("—");
  if (_ttn->organizationId)
    if (const auto o = _model.getOrganizationById(*_ttn->organizationId)) organization = o->spotName;
  // Missing values show as a dash. For the ID, wbRegId is preferred and ttnId is used only when it
  // is absent.
  f.facts = {new EgaisFact(t.egaisOrganization(), organization),  // "Заведение"
             new EgaisFact(t.egaisCreatedDate(), egaisDay(_ttn->createdDate)),  // "Дата создания"
             new EgaisFact(t.egaisShippingDate(), egaisDay(_ttn->shippingDate)),  // "Дата отгрузки"
             new EgaisFact(t.egaisItems(), QString::number(_ttn->positions.size())),  // "Товары в составе"
             new EgaisFact(t.egaisNumber(), _ttn->ttnNumber.value_or(QStringLiteral("—"))),  // "Номер"
             new EgaisFact(t.egaisTtnId(), _ttn->wbRegId ? *_ttn->wbRegId : _ttn->ttnId.value_or(QStringLiteral("—")))};  // "ID ТТН"

  if (_expanded) {
    if (_ttn->egaisFixNumber && !_ttn->egaisFixNumber->isEmpty())
      f.items.push_back(new EgaisFact(t.egaisFixNumber(), *_ttn->egaisFixNumber));  // "Номер фиксации ЕГАИС"
    if (created) {
      // The sheet is built once and reused by later rebuilds while the card stays expanded on a
      // "Created" waybill. That is why the busy state and the record are passed to it again below
      // on each pass.
      if (!_acceptance) {
        EgaisTtnAcceptance::Callbacks callbacks;
        callbacks.scan = [self] {
          if (self) self->_scan();
        };
        callbacks.reject = [self] {
          if (self) self->_reject();
        };
        callbacks.submit = [self](QString type, Json positions, QString note) -> QCoro::Task<void> {
          // The captured self lives in the lambda object, not in the coroutine, and that object
          // may go away while the request runs. The copy belongs to the coroutine's own frame.
          const QPointer<EgaisTTNListItem> item = self;
          if (!item) co_return;
          // The returned bool is not needed here, as _sendOperation() shows the outcome on the
          // card through _pending or _error.
          QCoro::Task<bool> sending = item->_sendOperation(type, std::move(positions), note);
          co_await std::move(sending);
        };
        _acceptance = new EgaisTtnAcceptance(_model, _ttn, std::move(callbacks), this);
      }
      _acceptance->setCardBusy(_busy);
      _acceptance->setTtn(_ttn);  // positions new in a reload get their fields
      f.items.push_back(_acceptance);
    } else {
      bool first = true;
      for (const egais::EgaisTTNPosition& p : _ttn->positions) {
        if (!first) f.items.push_back(makeStockDivider(theme::isDarkMode()));
        first = false;
        const auto price = egais::egaisNumber(p.price);
        const auto quantity = egais::egaisNumber(p.quantity);
        // Stays unset unless both numbers are known, so a position priced 150 without a quantity
        // has no line total instead of a total of 0.
        std::optional<double> total;
        if (price && quantity) total = *price * *quantity;
        auto* bottles = new EgaisBottles(p, status, p.positionNumber, this);
        f.items.push_back(new EgaisDocumentItem(_model,
                                                {.name = egaisPositionName(p),
                                                 .quantity = egaisQuantityLine(this, p),
                                                 .note = egaisPositionNote(this, p),
                                                 .price = price,
                                                 .total = total,
                                                 .children = {bottles}},
                                                this));
      }
      // Marks can be scanned afterwards only on a waybill accepted without differences that still
      // has an incomplete position. While a request runs the button is shown without an action;
      // the last rebuild() of _sendOperation() puts it back.
      if (status == QStringLiteral("Accepted") && _ttn->operationType != QStringLiteral("acceptWithDifferences") &&
          !ttnIsFullyScanned(*_ttn)) {
        auto* scan = new EgaisActionButton(t.terminal34f29f8613(), EgaisButtonIcon::BarcodeReader, theme::green, this);  // "СКАНИРОВАТЬ МАРКИ"
        scan->setObjectName(QStringLiteral("egaisScanButton"));
        if (!_busy) scan->setAction([self] {
          if (self) self->_scan();
        });
        f.items.push_back(scan);
      }
      // All three conditions are needed: these buttons play the supplier's answer, which makes
      // sense only for a demo waybill waiting for one.
      if (_ttn->demo && _ttn->cloudPrefix == QStringLiteral("zm2") && status == QStringLiteral("Pending_Supplier")) {
        auto* row = new QWidget(this);
        auto* flow = new FlowLayout(row, 10, 8, FlowLayout::ItemHeight::ForWidth);
        auto* agree = new EgaisActionButton(t.egaisTtnDemoConfirm(), EgaisButtonIcon::Tick, theme::green, row);  // "ДЕМО: ПОСТАВЩИК СОГЛАСЕН"
        agree->setObjectName(QStringLiteral("egaisDemoConfirm"));
        auto* refuse = new EgaisActionButton(t.egaisTtnDemoReject(), EgaisButtonIcon::Cross, theme::red, row);  // "ДЕМО: ПОСТАВЩИК ОТКАЗАЛ"
        refuse->setObjectName(QStringLiteral("egaisDemoReject"));
        if (!_busy) {
          agree->setAction([self] {
            if (self) self->_sendOperation(QStringLiteral("demoConfirm"), std::nullopt, std::nullopt);
          });
          refuse->setAction([self] {
            if (self) self->_sendOperation(QStringLiteral("demoReject"), std::nullopt, std::nullopt);
          });
        }
        flow->addWidget(agree);
        flow->addWidget(refuse);
        f.items.push_back(row);
      }
    }
  }

  _card = replaceEgaisDocumentCard(_card, _model, std::move(f), this);
  updateGeometry();
}

void EgaisTTNListItem::_scan() {
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  QPointer<EgaisTTNListItem> self(this);
  // The page gets the same record, so a mark that _saveMark() adds is visible to both. If the card
  // is gone by then, the callback answers false and sends nothing.
  auto* page = new EgaisScanPage(_model, _ttn, [self](QString mark, QString number) -> QCoro::Task<bool> {
    const QPointer<EgaisTTNListItem> item = self;
    if (!item) co_return false;
    QCoro::Task<bool> saving = item->_saveMark(mark, number);
    co_return co_await std::move(saving);
  });
  Route* route = nav->push(page, {.name = QStringLiteral("EgaisScanPage")});
  // The card repaints once the page is gone.
  auto repaintAfter = [](QPointer<EgaisTTNListItem> item, Route* r) -> QCoro::Task<void> {
    auto closing = r->result();
    co_await closing;
    if (item) item->rebuild();
  };
  // Both values go in as arguments because a coroutine copies its parameters into its frame.
  // Captures would stay in the local lambda, which is destroyed when _scan() returns, long before
  // the page closes.
  repaintAfter(self, route);
}

// Answers true when the mark is stored, including when it had been stored before and no request
// was needed. It answers false when the mark does not fit exactly one position, when the request
// fails or throws, or when the card is destroyed meanwhile.
QCoro::Task<bool> EgaisTTNListItem::_saveMark(QString mark, QString positionNumber) {
  QPointer<EgaisTTNListItem> self(this);
  // 1. Exactly one position of that number ships the mark.
  int matches = 0;
  std::size_t index = 0;
  for (std::size_t i = 0; i < _ttn->positions.size(); ++i) {
    const egais::EgaisTTNPosition& p = _ttn->positions[i];
    if (p.positionNumber == positionNumber && p.marks("marks").contains(mark)) {
      ++matches;
      index = i;
    }
  }
  // Two positions numbered "3" that both list the mark give 2 matches, and the mark is turned down
  // because it is unclear which one it belongs to.
  if (matches != 1) co_return false;
  // 2. Saved before: nothing to send.
  if (_ttn->positions[index].marks("validatedMarks").contains(mark)) co_return true;
  // Points to the same record even after a reload, since setTtn() assigns through the pointer. The
  // positions inside may have changed, though, so index is not used after the await.
  const egais::EgaisTTNPtr ttn = _ttn;
  try {
    QCoro::Task<bool> saving = repository().updateEgaisTTNPositions(_model.mobileApiHost(), ttn->id, mark, positionNumber);
    const bool saved = co_await std::move(saving);
    if (!self) co_return false;
    if (!saved) co_return false;
    // The same position again: a reload may have moved the list meanwhile.
    for (egais::EgaisTTNPosition& p : ttn->positions) {
      if (p.positionNumber != positionNumber || !p.marks("marks").contains(mark)) continue;
      std::vector<QString> validated = p.marks("validatedMarks").items();
      // A reload during the request may already have brought the mark in, and adding it again
      // would list it twice.
      if (std::find(validated.begin(), validated.end(), mark) == validated.end()) validated.push_back(mark);
      p.setMarkList("validatedMarks", validated);
      break;
    }
    rebuild();
    co_return true;
  } catch (...) {
    debugLog(u"Could not save an EGAIS mark: " + errorText(std::current_exception()));
    co_return false;
  }
}

// Sends one operation and then reloads the list, with _busy set from the start until the reload is
// over, so a second operation in between is turned down with false. On success _pending stays set
// until setTtn() receives a record that differs. The result is that of the request alone; a failed
// reload is logged and does not change it.
QCoro::Task<bool> EgaisTTNListItem::_sendOperation(QString operationType, std::optional<Json> acceptedPositions,
                                                   std::optional<QString> note) {
  if (_busy) co_return false;
  QPointer<EgaisTTNListItem> self(this);
  _busy = true;
  _error.reset();
  rebuild();
  bool result = false;
  try {
    QCoro::Task<bool> sending = repository().sendTtnOperationRequest(_model.mobileApiHost(), _ttn->id, operationType,
                                                                      std::move(acceptedPositions), std::move(note));
    result = co_await std::move(sending);
    // From here on the card may have been destroyed, so no member is used before this test.
    if (!self) co_return result;
    _pending = result;
    if (!result) _error = l10n::l10n(this).egaisRequestFailed();  // "Не удалось сохранить данные в ЕГАИС. Повторите попытку."
    rebuild();
  } catch (...) {
    debugLog(u"Could not send an EGAIS waybill operation: " + errorText(std::current_exception()));
    if (!self) co_return false;
    _error = l10n::l10n(this).egaisRequestFailed();
    result = false;
  }
  // Never sent again: the list tells what the cloud made of it.
  if (_onChanged) {
    // The reload may destroy this card and _onChanged with it. The local copy keeps the callable
    // alive until its coroutine has finished.
    const ChangeCallback changed = _onChanged;
    // This part also runs after a refusal or a thrown error, and its own try keeps a reload error
    // from leaving _busy set.
    try {
      QCoro::Task<void> reloading = changed();
      co_await std::move(reloading);
    } catch (...) {
      debugLog(u"Could not reload the EGAIS waybills: " + errorText(std::current_exception()));
    }
  }
  if (!self) co_return result;
  _busy = false;
  rebuild();
  co_return result;
}

// The dialog does not set _busy, so another operation can start while it is open. In that case the
// check inside _sendOperation() drops the refusal even though the user confirmed it.
QCoro::Task<void> EgaisTTNListItem::_reject() {
  if (_busy) co_return;
  QPointer<EgaisTTNListItem> self(this);
  const auto& t = l10n::l10n(this);
  EgaisDialogTexts texts{t.egaisTtnConfirmReject(), t.egaisTtnRejectHint(), t.egaisTtnCancel(), theme::green,  // "Отказаться от всей ТТН?"
                         t.terminal8a171ef791(), theme::red};  // "ОТКЛОНИТЬ"
  QCoro::Task<bool> asking = showEgaisChoiceDialog(this, std::move(texts));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !self) co_return;
  QCoro::Task<bool> sending = _sendOperation(QStringLiteral("reject"), std::nullopt, std::nullopt);
  co_await std::move(sending);
}

}  // namespace zelmora::ui
