/*
 * Builds the title bar and the field labels that floor-plan sheets put into their layouts. Both
 * functions return a new widget without a parent, so the caller has to place it in a layout or
 * give it a parent. Colours are read once, while the widget is being built.
 */
#include "screens/orders/floor_plan_sheet_parts.h"

#include "components/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zelmora::ui {

QWidget* floorPlanSheetTitle(const QString& title) {
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("sheetTitleBar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the background and the rounded corners off the label inside; %2 fills
  // both radii.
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
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::white.name()));
  label->setAlignment(Qt::AlignCenter);
  row->addWidget(label);
  return bar;
}

QLabel* floorPlanSheetLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(theme::font(15, QFont::DemiBold));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::isDarkMode() ? theme::white.name()
                                                                               : theme::black.name()));
  return label;
}

}  // namespace zelmora::ui
