#include "components/date_wheel_picker.h"

#include "components/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace zelmora::ui {

namespace {
constexpr int kWheelFirstYear = 1;
constexpr int kWheelLastYear = 9999;
}  // namespace

WheelColumn::WheelColumn(int count, std::function<QString(int)> text, QWidget* parent)
    : QWidget(parent), _count(std::max(1, count)), _text(std::move(text)) {
  setObjectName(QStringLiteral("wheelColumn"));
  setMinimumWidth(60);
}

void WheelColumn::setCurrentIndex(int index) {
  _index = std::clamp(index, 0, _count - 1);
  update();
}

void WheelColumn::setCount(int count) {
  _count = std::max(1, count);
  setCurrentIndex(_index);
}

void WheelColumn::turn(int rows) {
  const int next = std::clamp(_index + rows, 0, _count - 1);
  if (next == _index) return;
  _index = next;
  update();
  Q_EMIT turned(_index);
}

void WheelColumn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = theme::isDarkMode();
  const double mid = height() / 2.0;
  const int shown = height() / rowHeight / 2 + 2;
  for (int k = -shown; k <= shown; ++k) {
    const int i = _index + k;
    if (i < 0 || i >= _count) continue;
    const double centre = mid + k * rowHeight + _dragOffset;
    const double distance = std::min(1.0, std::abs(centre - mid) / (height() / 2.0));
    QColor c = dark ? Qt::white : Qt::black;
    c.setAlphaF(1.0 - 0.75 * distance);
    p.setPen(c);
    p.setFont(theme::font(k == 0 && _dragOffset == 0 ? 20 : 18));
    p.drawText(QRectF(0, centre - rowHeight / 2.0, width(), rowHeight), Qt::AlignCenter, _text(i));
  }
}

void WheelColumn::mousePressEvent(QMouseEvent* e) {
  e->accept();
  _dragging = true;
  _moved = false;
  _pressY = e->position().y();
  _dragOffset = 0;
}

void WheelColumn::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  if (!_dragging) return;
  _dragOffset = e->position().y() - _pressY;
  if (std::abs(_dragOffset) > 4) _moved = true;
  update();
}

void WheelColumn::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (!_dragging) return;
  _dragging = false;
  int rows = 0;
  if (_moved) {
    rows = -int(std::lround(_dragOffset / rowHeight));
  } else {
    // A tap on a row above or below the band turns the wheel to it.
    rows = int(std::lround((e->position().y() - height() / 2.0) / rowHeight));
  }
  _dragOffset = 0;
  update();
  turn(rows);
}

void WheelColumn::wheelEvent(QWheelEvent* e) {
  e->accept();
  _wheelRest += e->angleDelta().y() / 120.0;
  const int rows = int(_wheelRest);
  _wheelRest -= rows;
  turn(-rows);
}

DateWheelPicker::DateWheelPicker(QDate initial, QLocale locale, QWidget* parent)
    : QWidget(parent), _date(initial.isValid() ? initial : QDate::currentDate()) {
  setObjectName(QStringLiteral("dateWheelPicker"));
  _day = new WheelColumn(_date.daysInMonth(), [](int i) { return QString::number(i + 1); }, this);
  _month = new WheelColumn(12, [locale](int i) { return locale.standaloneMonthName(i + 1, QLocale::LongFormat); }, this);
  _year = new WheelColumn(kWheelLastYear - kWheelFirstYear + 1, [](int i) { return QString::number(kWheelFirstYear + i); }, this);
  _day->setObjectName(QStringLiteral("dayWheel"));
  _month->setObjectName(QStringLiteral("monthWheel"));
  _year->setObjectName(QStringLiteral("yearWheel"));
  _day->setCurrentIndex(_date.day() - 1);
  _month->setCurrentIndex(_date.month() - 1);
  _year->setCurrentIndex(_date.year() - kWheelFirstYear);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(_day, 2);
  row->addWidget(_month, 4);
  row->addWidget(_year, 3);
  for (WheelColumn* w : {_day, _month, _year}) connect(w, &WheelColumn::turned, this, [this] { onTurned(); });
}

void DateWheelPicker::onTurned() {
  const int year = kWheelFirstYear + _year->currentIndex();
  const int month = _month->currentIndex() + 1;
  const int length = QDate(year, month, 1).daysInMonth();
  _day->setCount(length);
  const int day = std::min(_day->currentIndex() + 1, length);
  _day->setCurrentIndex(day - 1);
  _date = QDate(year, month, day);
  Q_EMIT dateChanged(_date);
}

void DateWheelPicker::paintEvent(QPaintEvent*) {
  // The band of the chosen row.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF band(4, height() / 2.0 - WheelColumn::rowHeight / 2.0, width() - 8, WheelColumn::rowHeight);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::isDarkMode() ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 18));
  p.drawRoundedRect(band, 8, 8);
}

}  // namespace zelmora::ui
