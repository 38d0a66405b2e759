/*
 * Fits the stock-document page frame to production documents by giving its base a list and a set
 * of callbacks. The callbacks supply the title, reload the list, make the add form and describe
 * how a kept document is looked up among the listed ones. The page and the kept-document calls
 * share one repository.
 */
#include "screens/production/production_page.h"

#include "l10n/localization.h"
#include "screens/production/production_add_page.h"
#include "screens/production/production_list.h"
#include "services/stock/produced_item_row.h"
#include "services/stock/production_repository.h"

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

ProductionPage::ProductionPage(AppStateModel& model, QWidget* parent)
    : StockDocumentPage(model, parent), _repository(std::make_shared<stock::ProductionRepository>()) {
  setObjectName(QStringLiteral("ProductionPage"));
  _list = new ProductionList(model);
  finishBody(_list, {
      .title = [this] { return l10n::l10n(this).terminal4503ea0b36(); },  // "Производство"
      .reloadList = [this] {
        if (!_list) return;
        QCoro::Task<void> loading = _list->loadProductions(true);
        Q_UNUSED(loading);
      },
      .makeAddPage = [this](std::optional<stock::KeptDocument> kept) -> QWidget* {
        return new ProductionAddPage(_model, [self = QPointer<ProductionPage>(this)] {
          // The form may report after the page is gone, so the reload goes through a QPointer and
          // is then skipped.
          if (self) self->reloadList();
        }, std::move(kept));
      },
      .keptKind = QString::fromLatin1(keptProductionKind),
      .keptCalls = [this] {
        stock::StockDocumentSubmission::Calls calls;
        // The lambda holds its own share of the repository, so a load does not depend on the page
        // staying alive.
        calls.loadPeriod = [repository = _repository](QString host, DateTime start, DateTime end) {
          return repository->loadProductionRowsByToken(std::move(host), start, end);
        };
        calls.same = [](const Json& listed, const Json& sent) { return stock::sameProduction(listed, sent); };
        return calls;
      },
  });
}

ProductionPage::~ProductionPage() = default;

ProductionList* ProductionPage::list() const { return _list.data(); }

}  // namespace zelmora::ui
