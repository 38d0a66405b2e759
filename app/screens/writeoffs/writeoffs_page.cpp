/*
 * Loads the write-offs through the model and shows them as item cards in the strip and as grouped
 * losses in the statistics card. loadWriteoffs numbers its requests, drops an answer that a newer
 * request has overtaken, and fills the strip itself; showState then refills the statistics card if
 * what it was filled from has changed. rebuild remakes the cards when the warehouses or units they
 * name have changed. The first showing of the page also reopens a form kept in the local store.
 */
#include "screens/writeoffs/writeoffs_page.h"

#include "components/account_currency.h"
#include "components/device_mode.h"
#include "components/list_page_frame.h"
#include "components/navigator.h"
#include "components/resizing_body.h"
#include "components/stock/stock_documents_list.h"
#include "components/pull_to_refresh.h"
#include "l10n/localization.h"
#include "screens/writeoffs/writeoff_add_page.h"
#include "screens/writeoffs/writeoff_comment_page.h"
#include "screens/writeoffs/writeoff_page.h"
#include "screens/writeoffs/writeoffs_strip.h"
#include "screens/writeoffs/writeoffs_texts.h"
#include "state/app_state_model.h"
#include "state/list_load_slot.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

// The lookups a card's texts depend on.
QString writeoffCardLookupsKey(const AppStateModel& model) {
  // The size and the first element's address stand for a whole list, so the key is cheap to make
  // on each rebuild. With both lists empty it is 0|0|0|0; warehouses arriving later change the
  // first two parts, and the cards are made again.
  const auto& warehouses = model.warehouses();
  const auto& units = model.measurementItems();
  return QString::number(warehouses.size()) + u'|' + QString::number(quintptr(warehouses.empty() ? nullptr : warehouses.front().get())) +
         u'|' + QString::number(units.size()) + u'|' + QString::number(quintptr(units.empty() ? nullptr : units.front().get()));
}

}  // namespace

WriteoffsPage::WriteoffsPage(AppStateModel& model, QWidget* parent) : StockDocumentPage(model, parent) {
  setObjectName(QStringLiteral("WriteoffsPage"));
  _scroll = makeListScroll(QStringLiteral("writeoffsScroll"));
  // The page's scrolling body: its content follows the viewport's width.
  _content = new ResizingBody([this] { layoutStats(); });
  _content->setObjectName(QStringLiteral("writeoffsContent"));
  _content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, StockDocumentsList::topGap, 0, 110);
  column->setSpacing(12);
  // For callbacks that can run late: the pointer turns null when the page is destroyed, and they
  // then do nothing.
  QPointer<WriteoffsPage> self(this);
  _strip = new WriteoffsStrip(model, [self](const std::shared_ptr<stock::Writeoff>& w) {
    if (self) self->openWriteoff(w);
  });
  column->addWidget(_strip);
  _stats = new WriteoffsStatsCard;
  column->addWidget(_stats, 0, Qt::AlignHCenter);
  column->addStretch(1);
  _scroll->setWidget(_content);
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    const QPointer<WriteoffsPage> page = self;  // the frame's own copy: the lambda may go first
    if (!page) co_return;
    // Awaited, so that the pull's task lasts as long as the load itself.
    QCoro::Task<void> loading = page->loadWriteoffs(false);
    co_await std::move(loading);
  });
  finishBody(_scroll, {
      .title = [this] { return l10n::l10n(this).terminale087cc81c5(); },  // "Списания"
      .reloadList = [this] { loadWriteoffs(true); },
      .makeAddPage = [this](std::optional<stock::KeptDocument> kept) {
        return buildWriteoffAddPage({_model,
                                     [self = QPointer<WriteoffsPage>(this)] {
                                       if (self) self->loadWriteoffs(false);
                                     },
                                     std::move(kept)});
      },
      .organizationChanged = [this] { loadWriteoffs(true); },
  });
  showState();
  // The first load once the page is shown, with the loading view it was made with.
  QTimer::singleShot(0, this, [self] {
    if (self) self->loadWriteoffs(false);
  });
}

WriteoffsPage::~WriteoffsPage() = default;

void WriteoffsPage::showEvent(QShowEvent* event) {
  StockDocumentPage::showEvent(event);
  if (_keptFormOpened) return;
  // Set before the prefix check, so a first showing without a cloud prefix counts as well and
  // later showings do not look again.
  _keptFormOpened = true;
  const QString prefix = _model.getCloudPrefix().value_or(QString());
  if (prefix.isEmpty()) return;
  // The oldest form no page holds; the others wait for a later opening of the page.
  std::optional<stock::KeptDocument> kept;
  for (stock::KeptDocument& form :
       stock::StockDocumentSubmission::keptDocuments(QString::fromLatin1(WriteoffPage::keptKind), prefix)) {
    if (stock::StockDocumentSubmission::isHeld(form.key)) continue;
    kept = std::move(form);
    break;
  }
  if (!kept) return;
  // After this turn: the page's own route is on the stack by then.
  QTimer::singleShot(0, this, [self = QPointer<WriteoffsPage>(this), kept = std::move(*kept)] {
    Navigator* nav = self ? Navigator::of(self) : nullptr;
    // Asked a second time: in the turn between, the page may have gone or another page may have
    // taken the form.
    if (!nav || stock::StockDocumentSubmission::isHeld(kept.key)) return;
    nav->push(self->makeAddPage(kept), {.name = self->objectName() + QStringLiteral("/add")});
  });
}

// With loads 1 and 2 under way, answer 1 is dropped whenever it comes and answer 2 is shown. The
// dropped load leaves _isLoading alone, because the newer one clears it.
QCoro::Task<void> WriteoffsPage::loadWriteoffs(bool showReload) {
  QPointer<WriteoffsPage> alive(this);
  const quint64 generation = ++_generation;
  ++_loads;
  if (showReload) {
    _isLoading = true;
    showState();
  }
  QCoro::Task<ListLoad<stock::WriteoffsAnswer>> loading = _model.loadWriteoffs();
  ListLoad<stock::WriteoffsAnswer> answer = co_await std::move(loading);
  // The page may have gone during the wait, so no member is touched before this check.
  if (!alive || alive->isDisposed()) co_return;
  // A newer load of this page answers instead.
  if (generation != _generation) co_return;
  if (!answer.cancelled) {
    _writeoffs = std::move(answer.value.writeoffs);
    _grouped = std::move(answer.value.writeoffsGrouped);
    // Part of the statistics key: the new number makes showState refill the card.
    _shownGeneration = generation;
    _lookupsKey = writeoffCardLookupsKey(_model);
    _strip->setWriteoffs(_writeoffs);
  }
  // Cancelled by another list's load: what was shown stays, the loading view goes.
  _isLoading = false;
  // Also ends the strip's loading state, in which it builds no cards.
  showState();
}

void WriteoffsPage::rebuild() {
  StockDocumentPage::rebuild();
  // Warehouses and units that came after the cards were made name them now.
  if (!_isLoading && _lookupsKey != writeoffCardLookupsKey(_model)) {
    _lookupsKey = writeoffCardLookupsKey(_model);
    _strip->setWriteoffs(_writeoffs);
  }
  showState();
}

// Can be called at any time and as often as needed: the statistics card is refilled only when the
// data, the price kind, the currency or the locale differs from what filled it last.
void WriteoffsPage::showState() {
  _strip->setLoading(_isLoading);
  _stats->setVisible(!_isLoading);
  if (!_isLoading) {
    const bool retail = _model.staffUsesRetailPricesInWriteoffs();
    const QString currency = accountCurrencyCode(_model);
    const QString key = QString::number(_shownGeneration) + u'|' + QString::number(retail) + u'|' + currency + u'|' +
                        l10n::l10n(this).localeName();
    if (key != _statsKey) {
      _statsKey = key;
      _stats->setStatistics(_grouped, retail, currency);
    }
  }
  layoutStats();
}

void WriteoffsPage::layoutStats() {
  const int width = _scroll->viewport()->width();
  const int cardWidth = int(width * writeoffs::statsCardWidthFactor(windowDeviceMode(*this)));
  _stats->setFixedWidth(std::max(200, cardWidth));
  // Must follow the width, because the height comes from how the names wrap at it.
  _stats->setFixedHeight(_stats->heightForWidth(_stats->width()));
}

void WriteoffsPage::openWriteoff(const std::shared_ptr<stock::Writeoff>& writeoff) {
  WriteoffCommentPage::open(Navigator::of(this), _model, writeoff);
}

}  // namespace zelmora::ui
