/*
 * Fills the shared list page with the write-off list and adds a plus button to its title bar. The
 * plus pushes the setup page for a new act, and that page gets a callback which reloads this list.
 */
#include "screens/egais/egais_writeoffs_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "screens/egais/egais_scan_writeoff_intro_page.h"
#include "screens/egais/egais_writeoffs_list.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/localization.h"

#include <QPushButton>

namespace zelmora::ui {

EgaisWriteoffsPage::EgaisWriteoffsPage(AppStateModel& model, QWidget* parent) : EgaisListPage(model, parent) {
  setObjectName(QStringLiteral("EgaisWriteoffsPage"));
  auto* add = appBarButton("egaisWriteoffAdd");
  add->setText(QStringLiteral("+"));
  add->setFont(theme::font(34, QFont::Light));
  add->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;}")
      .arg(theme::white.name()));
  connect(add, &QPushButton::clicked, this, [this] { openSetup(); });
  _add = add;
  appBar()->setActions(appBarActionRow(add));
  _list = new EgaisWriteoffsList(model, listBody());
  showList(_list);
}

EgaisWriteoffsPage::~EgaisWriteoffsPage() = default;

EgaisWriteoffsList* EgaisWriteoffsPage::list() const { return _list.data(); }

QString EgaisWriteoffsPage::title() const {
  return l10n::l10n(this).terminal1aa855a27e();  // "Списания ЕГАИС"
}

void EgaisWriteoffsPage::reloadList() {
  // The load is started and not awaited.
  if (_list) _list->loadEgaisWriteoffs(true);
}

void EgaisWriteoffsPage::openSetup() {
  Navigator* nav = Navigator::of(this);
  // Outside a navigator there is nowhere to push the page, so the plus does nothing.
  if (!nav) return;
  QPointer<EgaisWriteoffsPage> self(this);
  // The setup page keeps this callback, so it holds a guarded pointer and does nothing if this
  // page is gone by then.
  nav->push(new EgaisScanWriteoffIntroPage(_model, [self] {
              if (self) self->reloadList();
            }),
            {.name = QStringLiteral("EgaisScanWriteoffIntroPage")});
}

}  // namespace zelmora::ui
