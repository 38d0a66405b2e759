/*
 * Runs the transfers and realizations list pages on one shared base, which a Kind full of
 * callbacks fits to its documents. A page's constructor makes its list and hands it over in
 * finishBody, which stores the callbacks and builds the body and bars. Forms are opened through
 * makeAddPage, blank from the add button or filled with a kept document, and get a callback that
 * reloads the list. Showing the page also starts resolveKeptDocument, a coroutine that may outlast
 * the page and so checks a QPointer before touching it again.
 */
#include "screens/stock/stock_document_pages.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/list_add_button.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/navigator.h"
#include "components/stock/stock_documents_list.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "screens/stock/stock_add_pages.h"
#include "services/stock/realizations_repository.h"
#include "services/stock/stock_document_form.h"
#include "services/stock/transfers_repository.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

// Makes only what needs no _kind. The title, list and bottom bar do need it, so a derived
// constructor has to finish with finishBody. The title and makeAddPage callbacks are later called
// without a test, and an empty std::function would throw.
StockDocumentPage::StockDocumentPage(AppStateModel& model, QWidget* parent)
    : PageScreen(parent), _model(model), _listFrame(model) {
  appBar()->setLeading(appBarBackButton(this));
  _add = new ListAddButton(QStringLiteral("stockAddButton"), ListAddButton::Badge::RoundedBox);
  connect(_add, &QPushButton::clicked, this, [this] { openAddPage(); });
  appBar()->setActions(listAddActions(_add));
}

StockDocumentPage::~StockDocumentPage() = default;

// Null once the list has been destroyed, since _list is a QPointer.
TransfersList* TransfersPage::list() const { return _list.data(); }
RealizationsList* RealizationsPage::list() const { return _list.data(); }

// _kind has to be stored before the rebuild below, which calls its title at once.
void StockDocumentPage::finishBody(QWidget* list, Kind kind) {
  _kind = std::move(kind);
  _listFrame.setContent({list});
  _listFrame.addDateBar([self = QPointer<StockDocumentPage>(this)] {
    if (self) self->reloadList();
  });
  setBody(_listFrame.body());
  // The bottom bar follows the staff token; the lists below listen for themselves.
  listenTo(_model, area::session);
  rebuild();
  markNeedsRebuild();  // once shown in its window
}

void StockDocumentPage::reloadList() {
  if (_kind.reloadList) _kind.reloadList();
}

QWidget* StockDocumentPage::makeAddPage(std::optional<stock::KeptDocument> kept) {
  return _kind.makeAddPage(std::move(kept));
}

// Runs again when the session changes, so that the bottom bar follows a staff token that comes or
// goes. ensureBottomBar tells whether it made the bar anew, and only then is the frame laid out
// again.
void StockDocumentPage::rebuild() {
  appBar()->setTitle(_kind.title());  // in the language of the window it is shown in
  const bool staffToken = hasStaffToken(_model);
  const bool remade = _listFrame.ensureBottomBar(staffToken, [&](MenuBottomLiquidOptions& options) {
    options.showOrganization = staffToken;
    options.allowAllOrganizations = staffToken;
    options.alignEnd = true;
    // The lists filter at every repaint: a change of organization needs no load
    // unless the page asks the cloud for one organization's documents.
    options.onOrganizationChanged = [self = QPointer<StockDocumentPage>(this)] {
      // Neither page below sets organizationChanged, so for them this calls nothing.
      if (self && self->_kind.organizationChanged) self->_kind.organizationChanged();
    };
    return true;
  });
  if (remade) _listFrame.layout();
}

// Without a Navigator the click does nothing. The route takes the page's object name, for example
// TransfersPage/add.
void StockDocumentPage::openAddPage() {
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  nav->push(makeAddPage(std::nullopt), {.name = objectName() + QStringLiteral("/add")});
}

// Dropping the task does not stop the work: a QCoro coroutine starts at the call and runs on after
// its Task is destroyed. _keptResolving keeps a second show from starting a parallel round.
void StockDocumentPage::showEvent(QShowEvent* event) {
  PageScreen::showEvent(event);
  // Again at every show: a form may have left a copy of unknown outcome meanwhile.
  QCoro::Task<void> resolving = resolveKeptDocument();
  Q_UNUSED(resolving);
}

// Looks up the kept copies one after another. Say A is found and B and C are not: A is forgotten,
// B opens in a form if this is the first round, and C stays kept. Without a cloud prefix it
// returns before _keptResolved is set, which leaves the offer of a form to a later show.
QCoro::Task<void> StockDocumentPage::resolveKeptDocument() {
  QPointer<StockDocumentPage> self(this);
  const QString kind = _kind.keptKind;
  if (kind.isEmpty() || _keptResolving) co_return;
  const QString prefix = _model.getCloudPrefix().value_or(QString());
  if (prefix.isEmpty()) co_return;
  const bool offer = !_keptResolved;
  // The first round to get here uses up the offer, even if it finds no copies. Later rounds only
  // drop copies that have reached the cloud.
  _keptResolved = true;
  std::vector<stock::KeptDocument> kept = stock::StockDocumentSubmission::keptDocuments(kind, prefix);
  std::erase_if(kept, [](const stock::KeptDocument& k) { return stock::StockDocumentSubmission::isHeld(k.key); });
  if (kept.empty()) co_return;
  _keptResolving = true;
  const QString host = _model.getCloudApiUrl();
  // The look-ups run on a copy of the calls, alive after the page.
  stock::StockDocumentSubmission lookup(kind, _kind.keptCalls());
  std::optional<stock::KeptDocument> notFound;
  for (const stock::KeptDocument& copy : kept) {
    QCoro::Task<stock::StockDocumentSubmission::LookUp> looking = lookup.lookUp(host, copy.document);
    const stock::StockDocumentSubmission::LookUp found = co_await std::move(looking);
    // The hold is asked again because a form may have taken the copy during the wait. Forgetting
    // comes before the check of self, so a found copy is dropped even if the page went away
    // meanwhile. An outcome other than Found or NotFound leaves the copy for a later round.
    if (found == stock::StockDocumentSubmission::LookUp::Found && !stock::StockDocumentSubmission::isHeld(copy.key)) {
      QCoro::Task<void> forgetting = stock::StockDocumentSubmission::forgetCopy(copy.key);
      co_await std::move(forgetting);
    } else if (found == stock::StockDocumentSubmission::LookUp::NotFound && !notFound) {
      notFound = copy;
    }
    if (!self) co_return;
  }
  self->_keptResolving = false;
  // Other copies may have been looked up since notFound was set, time enough for a form to take
  // it. This last test avoids a second form on the same copy.
  if (!offer || !notFound || stock::StockDocumentSubmission::isHeld(notFound->key)) co_return;
  Navigator* nav = Navigator::of(self);
  if (!nav) co_return;
  nav->push(self->makeAddPage(std::move(notFound)), {.name = self->objectName() + QStringLiteral("/add")});
}

// ---- the two pages -------------------------------------------------------------------------

TransfersPage::TransfersPage(AppStateModel& model, QWidget* parent)
    : StockDocumentPage(model, parent) {
  setObjectName(QStringLiteral("TransfersPage"));
  _list = new TransfersList(model);
  finishBody(_list, {
      .title = [this] { return l10n::l10n(this).terminal1ccee2c259(); },  // "Перемещения"
      .reloadList = [this] {
        if (_list) _list->loadTransfers(true);
      },
      .makeAddPage = [this](std::optional<stock::KeptDocument> kept) -> QWidget* {
        // The form is a page of its own and may call back after this one is gone; the guarded
        // pointer then makes the call do nothing.
        return new TransferAddPage(_model, [self = QPointer<TransfersPage>(this)] {
          if (self) self->reloadList();
        }, std::move(kept));
      },
      .keptKind = QString::fromLatin1(keptTransferKind),
      .keptCalls = [this] {
        // The calls capture the repository and not the page, because a look-up goes on after the
        // page is destroyed. The repository has to outlive that look-up.
        stock::TransfersRepository* repository = &_model.transfersRepository();
        stock::StockDocumentSubmission::Calls calls;
        calls.loadPeriod = [repository](QString host, DateTime start, DateTime end) {
          return repository->loadTransferRowsByToken(std::move(host), start, end);
        };
        calls.same = [](const Json& listed, const Json& sent) { return stock::sameStockDocument(listed, sent, "transferItems"); };
        return calls;
      },
  });
}

RealizationsPage::RealizationsPage(AppStateModel& model, QWidget* parent)
    : StockDocumentPage(model, parent) {
  setObjectName(QStringLiteral("RealizationsPage"));
  _list = new RealizationsList(model);
  finishBody(_list, {
      .title = [this] { return l10n::l10n(this).terminal19333edcfe(); },  // "Оптовые реализации"
      .reloadList = [this] {
        if (_list) _list->loadRealizations(true);
      },
      .makeAddPage = [this](std::optional<stock::KeptDocument> kept) -> QWidget* {
        return new RealizationAddPage(_model, [self = QPointer<RealizationsPage>(this)] {
          if (self) self->reloadList();
        }, std::move(kept));
      },
      .keptKind = QString::fromLatin1(keptRealizationKind),
      .keptCalls = [this] {
        stock::RealizationsRepository* repository = &_model.realizationsRepository();
        stock::StockDocumentSubmission::Calls calls;
        calls.loadPeriod = [repository](QString host, DateTime start, DateTime end) {
          return repository->loadRealizationRowsByToken(std::move(host), start, end);
        };
        // The key has to be the one StockAddPage::rowsKey gives for the kind: items here,
        // transferItems for a transfer.
        calls.same = [](const Json& listed, const Json& sent) { return stock::sameStockDocument(listed, sent, "items"); };
        return calls;
      },
  });
}

}  // namespace zelmora::ui
