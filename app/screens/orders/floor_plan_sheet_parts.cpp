#include "screens/orders/floor_plan_sheet_parts.h"

#include "components/dialog_manager.h"
#include "components/navigator.h"
#include "components/screen.h"
#include "components/theme.h"

#include <QHBoxLayout>
#include <QLabel>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

QWidget* floorPlanSheetTitle(const QString& title) {
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("sheetTitleBar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setStyleSheet(QStringLiteral("#sheetTitleBar { background: %1; border-top-left-radius: %2px;"
                                    " border-top-right-radius: %2px; }")
                         .arg(theme::green.name())
                         .arg(theme::sheetRadius));
  bar->setFixedHeight(52);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(20, 0, 20, 0);
  auto* label = new QLabel(title);
  label->setObjectName(QStringLiteral("sheetTitle"));
  label->setFont(theme::font(18, QFont::DemiBold));
  label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  label->setAlignment(Qt::AlignCenter);
  row->addWidget(label);
  return bar;
}

QLabel* floorPlanSheetLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(theme::font(15, QFont::DemiBold));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::isDarkMode() ? QStringLiteral("white")
                                                                               : QStringLiteral("black")));
  return label;
}

void closeFloorPlanSheet(QWidget* content) {
  Navigator* nav = Navigator::of(content);
  if (!nav) return;
  if (Route* route = nav->routeOf(content); route && route->isActive()) nav->popRoute(route);
}

QCoro::Task<void> endFloorPlanAdd(QPointer<QWidget> sheet, bool added, std::function<void(bool added)> finish,
                                  QString error) {
  const auto* screen = qobject_cast<const Screen*>(sheet.data());
  if (sheet && !(screen && screen->isDisposed()) && finish) finish(added);
  if (added) co_return;
  QCoro::Task<void> shown = DialogManager::showErrorDialog(error);
  co_await std::move(shown);
}

}  // namespace zelmora::ui
