/*
 * Puts a tab's localized name in the middle of a framed page and the signed-in staff member's name
 * in its app bar. The constructor builds the fixed widgets once, and `rebuild` fills in the texts
 * that can change.
 */
#include "screens/home/tab_placeholder_page.h"

#include "components/app_bar.h"
#include "components/leading_logo.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "l10n/terminal_messages.h"
#include "state/app_state_model.h"
#include "records/staff_member.h"

#include <QLabel>

namespace zelmora::ui {

TabPlaceholderPage::TabPlaceholderPage(AppStateModel& model, QString tabName, RebuildEvents* rebuildEvents,
                                       QWidget* parent)
    : TabPage(rebuildEvents, parent), _model(model), _tabName(std::move(tabName)), _frame(this) {
  setObjectName(QStringLiteral("tabPage"));
  _frame.appBar()->setLeading(new LeadingLogo);
  _frame.appBar()->setActions(new TrailingButtons(rebuildEvents));
  _label = new QLabel;
  _label->setObjectName(QStringLiteral("tabName"));
  _label->setAlignment(Qt::AlignCenter);
  _label->setFont(theme::font(22, QFont::Light));
  _label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
  _frame.setBody(_label);
  // The staff member's name and the language.
  listenTo(model, area::session);
  // The label and the title have no text until this first call, so it comes after both exist.
  rebuild();
}

void TabPlaceholderPage::rebuild() {
  const auto& staff = _model.getAuthenticatedStaffMember();
  // With nobody signed in the title is cleared, so the previous name does not stay.
  _frame.appBar()->setTitle(staff ? staff->name : QString());
  _label->setText(l10n::localizeTerminalMessage(this, _tabName));
}

}  // namespace zelmora::ui
