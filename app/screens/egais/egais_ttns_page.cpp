/*
 * Fills the shared list page with the waybill list and gives that page its title and its way to
 * reload.
 */
#include "screens/egais/egais_ttns_page.h"

#include "screens/egais/egais_ttns_list.h"
#include "l10n/localization.h"

namespace zelmora::ui {

EgaisTTNsPage::EgaisTTNsPage(AppStateModel& model, QWidget* parent) : EgaisListPage(model, parent) {
  setObjectName(QStringLiteral("EgaisTTNsPage"));
  _list = new EgaisTTNsList(model, listBody());
  showList(_list);
}

EgaisTTNsPage::~EgaisTTNsPage() = default;

EgaisTTNsList* EgaisTTNsPage::list() const { return _list.data(); }

QString EgaisTTNsPage::title() const {
  return l10n::l10n(this).terminal3575bb1d0c();  // "Накладные ЕГАИС"
}

void EgaisTTNsPage::reloadList() {
  // The task is not awaited: the load runs on by itself.
  if (_list) _list->loadEgaisTTNs(true);
}

}  // namespace zelmora::ui
