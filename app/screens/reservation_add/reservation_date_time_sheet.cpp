/*
 * Lets the user pick a wall-clock date, hour and minute on wheels and hands the choice back
 * through the route that shows the sheet. pick() opens the sheet and waits on its route, and the
 * OK button pops that same route with value() packed as microseconds. Closing the sheet without a
 * value, or having nowhere to show it, ends in none.
 */
#include "screens/reservation_add/reservation_date_time_sheet.h"

#include "components/bottom_sheet.h"
#include "components/date_wheel_picker.h"
#include "components/device_mode.h"
#include "components/navigator.h"
#include "components/period_wheel_sheet.h"
#include "components/wrapping_wheel_picker.h"
#include "l10n/formatting_locale.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

ReservationDateTimeSheet::ReservationDateTimeSheet(const QString& deviceMode, bool isEnd, const DateTime& initial,
                                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("reservationDateTimeSheet"));
  auto* wheels = new QWidget;
  wheels->setObjectName(QStringLiteral("dateTimeWheels"));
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
  QPushButton* ok = layOutPeriodWheelSheet(*this, isEnd, deviceMode, wheels,
                                           {QStringLiteral("dateTimeSheetTitle"), QStringLiteral("dateTimeSheetOk")});
  // The route is looked up from the sheet itself, so OK closes this sheet's own route. The payload
  // is a plain integer and must stay in step with the toLongLong() in pick().
  connect(ok, &QPushButton::clicked, this, [this] {
    if (Navigator* nav = Navigator::of(this))
      if (Route* route = nav->routeOf(this)) nav->popRoute(route, QVariant::fromValue(value().microsecondsSinceEpoch()));
  });
  _ok = ok;
}

// There is no wheel for seconds: a sheet opened at 18:45:30 and confirmed untouched gives 18:45.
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
  // Read back as UTC to match value(); a local reading would shift the picked hour by the device's
  // offset.
  co_return DateTime::fromMicrosecondsSinceEpoch(value.toLongLong(), true);
}

}  // namespace zelmora::ui
