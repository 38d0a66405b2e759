/*
 * Shows stock documents as a scrolling column of cards and keeps that column in step with the
 * state. A load request goes through _reload to _runLoads, which lets one load run at a time and
 * calls rebuild at the end; rebuild filters the documents, saves the cards it can and leaves the
 * rest to _buildMore, which also runs on scrolling and resizing. These steps share _shown, _cards,
 * _built and _builtHeight, and the cards in the layout are the first _built entries of _shown.
 * StockKindList supplies the load, the card type and the empty text for its Document through
 * StockKind.
 */
#include "components/stock/stock_documents_list.h"

#include "components/stock/transfer_list_item.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "state/app_state_model.h"
#include "state/list_load_slot.h"

#include <qcoro/qcorotask.h>

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {
// Cards are built this far below the visible part.
constexpr int buildAheadPx = 800;

// The column of cards, as tall as its cards are at the viewport's width. The
// scroll area would keep it at least as tall as the cards' minimum, which a
// card with wrapping texts reaches only at its narrowest: empty room under
// the last card, growing with every card.
class StockDocumentsContent final : public QWidget {
 public:
  // Only the height is dropped, and only when the layout's height depends on its width. The scroll
  // area then takes the height from the layout's height for the actual width.
  QSize minimumSizeHint() const override {
    const QSize hint = QWidget::minimumSizeHint();
    return layout() && layout()->hasHeightForWidth() ? QSize(hint.width(), 0) : hint;
  }
};
}  // namespace

StockDocumentsList::StockDocumentsList(AppStateModel& model, QWidget* parent) : Screen(parent), _model(model) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("stockDocumentsScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  _content = new StockDocumentsContent;
  _content->setObjectName(QStringLiteral("stockDocumentsContent"));
  _rows = new QVBoxLayout(_content);
  _rows->setContentsMargins(12, topGap, 12, defaultBottomGap);
  _rows->setSpacing(10);
  // The stretch stays last in the column, so a few short cards sit at the top instead of spreading
  // over the viewport.
  _rows->addStretch(1);
  _scroll->setWidget(_content);
  layout->addWidget(_scroll);
  _empty = new QLabel(this);
  _empty->setObjectName(QStringLiteral("stockDocumentsEmpty"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setWordWrap(true);
  _empty->setFont(theme::font(22, QFont::DemiBold));
  _empty->setContentsMargins(40, 0, 40, 0);
  _empty->hide();
  layout->addWidget(_empty);
  connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _buildMore(); });
  _scroll->viewport()->installEventFilter(this);
  QPointer<StockDocumentsList> self(this);
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    const QPointer<StockDocumentsList> list = self;  // the frame's own copy: the lambda may go first
    if (!list) co_return;
    QCoro::Task<void> loading = list->_runLoads();
    co_await std::move(loading);
  });
  // The list's own loads rebuild it when they end; notices change the filter (the organization:
  // references; the token: session) and the warehouses it filters by (stock). The list's own paint
  // shows nothing: its cards and labels repaint themselves.
  setRepaintsOnRebuild(false);
  listenTo(model, area::references | area::session | area::stock);
}

StockDocumentsList::~StockDocumentsList() = default;

int StockDocumentsList::bottomGap() const { return _rows->contentsMargins().bottom(); }

void StockDocumentsList::setBottomGap(int gap) { _rows->setContentsMargins(12, topGap, 12, gap); }

// With showReload nothing is awaited here, so the returned task can end before the load does. A
// caller that needs the loaded rows has to pass false, and even then a call made during a running
// load returns at once.
QCoro::Task<void> StockDocumentsList::_reload(bool showReload) {
  if (_loading) {
    // The running load ends first; this one then runs for the period asked now.
    _reloadQueued = true;
    co_return;
  }
  if (showReload) {
    _refresher->show();  // runs _runLoads under the indicator
    co_return;
  }
  QCoro::Task<void> loading = _runLoads();
  co_await std::move(loading);
}

// Both the pull gesture and _reload end up here, so the _loading check is repeated. Requests made
// during a load collapse into one more pass: three calls while the first load runs raise _loads by
// two in all, not by four.
QCoro::Task<void> StockDocumentsList::_runLoads() {
  if (_loading) {
    _reloadQueued = true;
    co_return;
  }
  QPointer<StockDocumentsList> alive(this);
  do {
    // Cleared before the load starts, so a request arriving while it is awaited sets the flag
    // again and the loop sees it.
    _reloadQueued = false;
    _loading = true;
    ++_loads;
    markNeedsRebuild();
    QCoro::Task<bool> loading = _loadDocuments();
    co_await std::move(loading);
    // The list may be destroyed or disposed of during the await, so no member may be touched
    // before this check.
    if (!alive || alive->isDisposed()) co_return;
    _loading = false;
  } while (_reloadQueued);
  rebuild();
}

// The lookup skips a card whose widget has been deleted elsewhere, so the result can be shorter
// than _built.
std::vector<QWidget*> StockDocumentsList::builtCards() const {
  std::vector<QWidget*> out;
  for (std::size_t i = 0; i < _built && i < _shown.size(); ++i) {
    const auto it = _cards.find(_shown[i].get());
    if (it != _cards.end() && it->second) out.push_back(it->second);
  }
  return out;
}

bool StockDocumentsList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _scroll->viewport() && event->type() == QEvent::Resize) {
    // The filter sees the resize before the viewport handles it. Waiting for the next turn of the
    // event loop lets _buildMore measure with the new size.
    QTimer::singleShot(0, this, [this] { _buildMore(); });
  }
  return Screen::eventFilter(watched, event);
}

void StockDocumentsList::rebuild() {
  std::vector<std::shared_ptr<void>> shown;
  const auto all = _documents();
  const bool staffToken = _model.getStaffToken() && !_model.getStaffToken()->isEmpty();
  std::optional<QString> organizationId;
  // Without a staff token, or with no organization selected, organizationId stays empty and every
  // document passes.
  if (staffToken && _model.getSelectedOrganization(true)) {
    if (const auto organization = _model.getSelectedOrganization()) organizationId = organization->id;
  }
  for (const auto& document : all) {
    // A document whose warehouse is unknown has no organization, which differs from any chosen
    // one, so it is left out while the filter is on.
    if (organizationId && _documentOrganizationId(document) != organizationId) continue;
    shown.push_back(document);
  }
  // Documents are compared by address and order, not by content, so freshly loaded objects get new
  // cards even when their data is equal. _shown still holds the old documents here, so a new one
  // cannot sit at an old address and be taken for it in _cards.
  if (shown != _shown) {
    // Cards of documents still shown stay as they are (their expanded mark with them).
    std::map<const void*, QPointer<QWidget>> kept;
    for (const auto& document : shown) {
      const auto it = _cards.find(document.get());
      if (it != _cards.end() && it->second) kept[document.get()] = it->second;
    }
    for (auto& [key, card] : _cards) {
      if (card && !kept.count(key)) {
        card->hide();
        card->deleteLater();
      }
    }
    while (_rows->count() > 0) delete _rows->takeAt(0);
    // Deleting the layout items removed only their places in the column; the kept card widgets
    // live on and are added again below.
    _cards = std::move(kept);
    _shown = std::move(shown);
    _built = 0;
    _builtHeight = 0;
    // Kept cards go back only up to the first gap, because _buildMore continues from index _built.
    // With A, B, C, D shown and cards kept for A, B and D, A and B return, _built is 2, and D's
    // card is dropped below.
    for (const auto& document : _shown) {
      const auto it = _cards.find(document.get());
      if (it == _cards.end()) break;
      _rows->addWidget(it->second);
      ++_built;
      _builtHeight += _cardHeight(it->second);
    }
    // A kept card behind one not built yet is built again in its turn.
    for (std::size_t i = _built; i < _shown.size(); ++i) {
      const auto it = _cards.find(_shown[i].get());
      if (it == _cards.end()) continue;
      if (it->second) {
        it->second->hide();
        it->second->deleteLater();
      }
      _cards.erase(it);
    }
    _rows->addStretch(1);
  }
  const bool empty = _shown.empty();
  _empty->setText(_emptyText());
  // A style sheet set again re-polishes and repaints the label.
  const QString sheet = QStringLiteral("color:%1;").arg(theme::isDarkMode() ? theme::white.name() : theme::ink.name());
  if (_empty->styleSheet() != sheet) _empty->setStyleSheet(sheet);
  // Before the first load begins neither the label nor the scroll area shows, so the empty text
  // cannot flash up ahead of an answer.
  _empty->setVisible(empty && !_loading && _loads > 0);
  _scroll->setVisible(!empty || _loading);
  if (!empty) QTimer::singleShot(0, this, [this] { _buildMore(); });
}

std::optional<QString> StockDocumentsList::_documentOrganizationId(const std::shared_ptr<void>& document) const {
  const auto warehouse = _model.getWarehouseById(_targetWarehouseId(document));
  if (!warehouse) return std::nullopt;
  return warehouse->organizationId;
}

// The 24 pixels are the column's left and right margins of 12: a viewport of 360 measures the card
// at 336. The spacing is added so that the heights can simply be summed in _builtHeight.
int StockDocumentsList::_cardHeight(QWidget* card) const {
  const int width = std::max(200, _scroll->viewport()->width() - 24);
  int h = card->layout() && card->layout()->hasHeightForWidth() ? card->layout()->totalHeightForWidth(width) : 0;
  if (h <= 0) h = card->sizeHint().height();
  return h + _rows->spacing();
}

// Builds cards until their summed height passes the visible bottom by buildAheadPx. At scroll 0
// with a viewport 700 high the limit is 1500; cards taking 130 each with spacing stop after the
// twelfth, since 55 + 11 * 130 = 1485 is still within it. A viewport lower than 600 counts as 600.
void StockDocumentsList::_buildMore() {
  const int visibleBottom = _scroll->verticalScrollBar()->value() + std::max(_scroll->viewport()->height(), 600);
  while (_built < _shown.size() && topGap + _builtHeight <= visibleBottom + buildAheadPx) {
    const auto& document = _shown[_built];
    QWidget* card = _makeCard(document);
    _cards[document.get()] = card;
    // Inserting at _built puts the card after the built ones and before the closing stretch.
    _rows->insertWidget(int(_built), card);
    ++_built;
    _builtHeight += _cardHeight(card);
  }
}

// ---- the two kinds --------------------------------------------------------------------------

namespace {
// What differs between the kinds. The general template has no body, so a Document without a
// specialization fails to compile.
template <class Document>
struct StockKind;

template <>
struct StockKind<stock::Transfer> {
  using Card = TransferListItem;
  static constexpr const char* objectName = "transfersList";
  static QCoro::Task<ListLoad<stock::TransferList>> load(AppStateModel& model) { return model.loadTransfers(); }
  static QString emptyText(const QObject* list) { return l10n::l10n(list).terminala972ca47ff(); }  // "Ещё ничего не перемещали! 🤓"
};

template <>
struct StockKind<stock::Realization> {
  using Card = RealizationListItem;
  static constexpr const char* objectName = "realizationsList";
  static QCoro::Task<ListLoad<stock::RealizationList>> load(AppStateModel& model) { return model.loadRealizations(); }
  static QString emptyText(const QObject* list) { return l10n::l10n(list).terminale00c4a86a4(); }  // "Ещё ничего не реализовали! 🤓"
};
}  // namespace

// rebuild is called here and not in the base constructor because it needs _documents and
// _emptyText, which are pure virtual there.
template <class Document>
StockKindList<Document>::StockKindList(AppStateModel& model, QWidget* parent) : StockDocumentsList(model, parent) {
  setObjectName(QString::fromLatin1(StockKind<Document>::objectName));
  rebuild();
  // The first load, with the indicator, after the first frame.
  QPointer<StockKindList> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->_reload(true);
  });
}

template <class Document>
QCoro::Task<bool> StockKindList<Document>::_loadDocuments() {
  QPointer<StockKindList> alive(this);
  QCoro::Task<ListLoad<Documents>> loading = StockKind<Document>::load(_model);
  ListLoad<Documents> answer = co_await std::move(loading);
  // A cancelled load leaves _list untouched, so the rows stay. The alive check comes first because
  // _list belongs to an object that may be gone.
  if (!alive || answer.cancelled) co_return false;
  _list = std::move(answer.value);
  co_return true;
}

// The cast back is valid because the pointers handed in come from _documents, which erased the
// type of this same list's Document entries.
template <class Document>
QWidget* StockKindList<Document>::_makeCard(const std::shared_ptr<void>& document) {
  return new typename StockKind<Document>::Card(_model, std::static_pointer_cast<Document>(document), _content);
}

template <class Document>
QString StockKindList<Document>::_emptyText() const {
  return StockKind<Document>::emptyText(this);
}

// The template's members are defined in this source, so other sources can link only against the
// kinds instantiated here. A further kind needs a StockKind specialization and a line here.
template class StockKindList<stock::Transfer>;
template class StockKindList<stock::Realization>;

TransfersList::TransfersList(AppStateModel& model, QWidget* parent) : StockKindList(model, parent) {}

QCoro::Task<void> TransfersList::loadTransfers(bool showReload) { return _reload(showReload); }

RealizationsList::RealizationsList(AppStateModel& model, QWidget* parent) : StockKindList(model, parent) {}

QCoro::Task<void> RealizationsList::loadRealizations(bool showReload) { return _reload(showReload); }

}  // namespace zelmora::ui
