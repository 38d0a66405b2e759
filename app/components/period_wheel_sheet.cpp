/*
 * Fills a sheet with one vertical column and returns its confirm button unconnected, so what "OK"
 * does stays with the caller. Theme and texts are read once, during the call.
 */
#include "components/period_wheel_sheet.h"

#include "components/theme.h"
#include "l10n/localization.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::ui {

// The sheet must come without a layout, since a QWidget accepts only one.
QPushButton* layOutPeriodWheelSheet(QWidget& sheet, bool endPeriod, const QString& deviceMode, QWidget* wheels,
                                    const PeriodWheelSheetNames& names) {
  sheet.setFixedHeight(370);
  const bool dark = theme::isDarkMode();
  const auto& t = l10n::l10n(&sheet);
  auto* column = new QVBoxLayout(&sheet);
  column->setContentsMargins(0, 20, 0, 20);
  column->setSpacing(0);
  auto* title = new QLabel(endPeriod ? t.terminal6d191e4289()    // "КОНЕЦ ПЕРИОДА"
                                     : t.terminalaa7ea888ef());  // "НАЧАЛО ПЕРИОДА"
  title->setObjectName(names.title);
  title->setFont(theme::font(14, QFont::Bold));
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(QStringLiteral("color: %1;").arg(dark ? theme::white.name() : theme::black.name()));
  column->addWidget(title, 0, Qt::AlignHCenter);
  // The one stretch sits under the title, so spare height gathers there and the wheels and "OK"
  // stay at the bottom. With a 44 px button, 370 - 40 - 170 - 10 - 44 leaves 106 px for title and
  // stretch.
  column->addStretch(1);
  wheels->setFixedSize(deviceMode == u"phonePortrait" ? 300 : 400, 170);
  column->addWidget(wheels, 0, Qt::AlignHCenter);
  column->addSpacing(10);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(names.ok);
  ok->setCursor(Qt::PointingHandCursor);
  ok->setFont(theme::font(16, QFont::DemiBold));
  ok->setMinimumSize(160, 44);
  ok->setStyleSheet(QStringLiteral("QPushButton { color: %2; background: %1; border: none; border-radius: 10px; }")
                        .arg(theme::green.name(), theme::white.name()));
  column->addWidget(ok, 0, Qt::AlignHCenter);
  return ok;
}

}  // namespace zelmora::ui
