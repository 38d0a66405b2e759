#include "screens/reservation_add/reservation_date_time_sheet.h"

#include "components/bottom_sheet.h"
#include "components/date_wheel_picker.h"
#include "components/device_mode.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "components/wrapping_wheel_picker.h"
#include "l10n/formatting_locale.h"
#include "l10n/localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

ReservationDateTimeSheet::ReservationDateTimeSheet(const QString& deviceMode, bool isEnd, const DateTime& initial,
                                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("reservationDateTimeSheet"));
  setFixedHeight(370);
  const bool dark = theme::isDarkMode();
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 20, 0, 20);
  column->setSpacing(0);
  auto* title = new QLabel(isEnd ? t.terminal6d191e4289()    // "КОНЕЦ ПЕРИОДА"
                                 : t.terminalaa7ea888ef());  // "НАЧАЛО ПЕРИОДА"
  title->setObjectName(QStringLiteral("dateTimeSheetTitle"));
  title->setFont(theme::font(14, QFont::Bold));
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(QStringLiteral("color: %1;").arg(dark ? QStringLiteral("white") : QStringLiteral("black")));
  column->addWidget(title, 0, Qt::AlignHCenter);
  column->addStretch(1);

  auto* wheels = new QWidget;
  wheels->setObjectName(QStringLiteral("dateTimeWheels"));
  wheels->setFixedSize(deviceMode == u"phonePortrait" ? 300 : 400, 170);
  auto* row = new QHBoxLayout(wheels);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  _date = new DateWheelPicker(QDate(initial.year(), initial.month(), initial.day()), l10n::formattingLocale(this));
  _hour = new WrappingWheelPicker(0, 23, initial.hour());
  _hour->setObjectName(QStringLiteral("hourWheel"));
  _minute = new WrappingWheelPicker(0, 59, initial.minute());
  _minute->setObjectName(QStringLiteral("minuteWheel"));
  row->addWidget(_date, 3);
  row->addWidget(_hour, 1);
  row->addWidget(_minute, 1);
  column->addWidget(wheels, 0, Qt::AlignHCenter);
  column->addSpacing(10);

  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("dateTimeSheetOk"));
  ok->setCursor(Qt::PointingHandCursor);
  ok->setFont(theme::font(16, QFont::DemiBold));
  ok->setMinimumSize(160, 44);
  ok->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 10px; }")
                        .arg(theme::green.name()));
  connect(ok, &QPushButton::clicked, this, [this] {
    if (Navigator* nav = Navigator::of(this))
      if (Route* route = nav->routeOf(this)) nav->popRoute(route, QVariant::fromValue(value().microsecondsSinceEpoch()));
  });
  _ok = ok;
  column->addWidget(ok, 0, Qt::AlignHCenter);
}

DateTime ReservationDateTimeSheet::value() const {
  const QDate d = _date->date();
  return DateTime::utc(d.year(), d.month(), d.day(), _hour->value(), _minute->value());
}

QCoro::Task<std::optional<DateTime>> ReservationDateTimeSheet::pick(QWidget* context, bool isEnd, DateTime initial) {
  if (!context) co_return std::nullopt;
  auto* sheet = new ReservationDateTimeSheet(windowDeviceMode(*context), isEnd, initial);
  Route* route = showModalBottomSheet(Navigator::of(context), sheet);
  if (!route) co_return std::nullopt;
  const QVariant value = co_await route->result();
  if (!value.isValid() || value.isNull()) co_return std::nullopt;
  co_return DateTime::fromMicrosecondsSinceEpoch(value.toLongLong(), true);
}

}  // namespace zelmora::ui
