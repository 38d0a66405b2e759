#include "screens/home/tab_placeholder_page.h"

#include "components/app_bar.h"
#include "components/leading_logo.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "l10n/terminal_messages.h"
#include "models/app_state_model.h"
#include "screens/common/shell_bridges.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zelmora::ui {

TabPlaceholderPage::TabPlaceholderPage(AppStateModel& model, QString tabName, RebuildEvents* rebuildEvents,
                                       QWidget* parent)
    : TabPage(rebuildEvents, parent), _model(model), _tabName(std::move(tabName)) {
  setObjectName(QStringLiteral("tabPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _bar = new AppBar;
  _bar->setLeading(new LeadingLogo);
  _bar->setActions(new TrailingButtons(rebuildEvents));
  column->addWidget(_bar);
  _label = new QLabel;
  _label->setObjectName(QStringLiteral("tabName"));
  _label->setAlignment(Qt::AlignCenter);
  _label->setFont(theme::font(22, QFont::Light));
  _label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
  column->addWidget(_label, 1);
  listenTo(model);
  rebuild();
}

void TabPlaceholderPage::rebuild() {
  _bar->setTitle(shell::authenticatedStaffName(_model));
  _label->setText(l10n::localizeTerminalMessage(this, _tabName));
}

void TabPlaceholderPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::pageBackground());
}

}  // namespace zelmora::ui
