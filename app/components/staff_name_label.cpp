/*
 * Provides a tappable white label that sizes itself to its text, and a separate function that
 * signs the member out of a terminal holding its own token.
 */
#include "components/staff_name_label.h"

#include "components/rebuild_events.h"
#include "components/theme.h"
#include "state/app_state_model.h"

#include <QMouseEvent>

#include <algorithm>

namespace zelmora::ui {

StaffNameLabel::StaffNameLabel(const QString& objectName, QFont::Weight weight, std::function<void()> onTap)
    : _onTap(std::move(onTap)) {
  setObjectName(objectName);
  setFont(theme::font(theme::appBarTitleSize, weight));
  setAlignment(Qt::AlignCenter);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, theme::white);
  setPalette(pal);
}

void StaffNameLabel::fit(int pageWidth, int room) {
  // With pageWidth 900, a text of 400 plus 24 is cut to 300, and a room of 250 lowers that to 250.
  // A negative room counts as 0, which keeps clamp's bounds in order.
  const int wanted = fontMetrics().horizontalAdvance(text()) + 24;
  setMinimumWidth(std::clamp(std::min(wanted, pageWidth / 3), 0, std::max(0, room)));
}

void StaffNameLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    ElidedLabel::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  if (_onTap) _onTap();
}

void signOutStaffAtTerminal(AppStateModel& model, RebuildEvents* events) {
  const std::optional<QString> token = model.getTerminalToken();
  if (!token || token->isEmpty()) return;
  model.logoutStaffMember();
  if (events) events->add(QString::fromLatin1(kRebuildAuthenticatedTrue));
}

}  // namespace zelmora::ui
