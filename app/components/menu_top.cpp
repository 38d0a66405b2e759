/*
 * Shows the period of a list as a row of pills and lets the user change it. Notices from the
 * model, the setters and the taps all end in rebuild(), which makes new pills only when its
 * snapshot differs from the last one. A tap on a range stores its kind and both bounds; a tap on a
 * date opens a sheet, and a coroutine waits for the picked day before storing it. The pills sit in
 * no Qt layout: layoutButtons() places them by hand after each rebuild and resize. The page's
 * onChanged runs last, once the new period is stored.
 */
#include "components/menu_top.h"

#include "components/bottom_sheet.h"
#include "components/date_wheel_picker.h"
#include "components/device_mode.h"
#include "components/list_bar_rules.h"
#include "components/navigator.h"
#include "components/period_wheel_sheet.h"
#include "components/simple_glass.h"
#include "components/theme.h"
#include "l10n/formatting_locale.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <QMouseEvent>
#include <QPushButton>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {
// sizeHint(), rebuild() and layoutButtons() share these numbers, so the height the bar reserves
// matches where the pills are put.
constexpr int kTopMarginLeft = 14;
constexpr int kTopMarginTop = 10;
constexpr int kTopMarginRight = 14;
constexpr int kTopButtonHeight = 45;
constexpr int kTopSharedGap = 6;
const QColor kSelectedTopLabel = theme::darkControl;
}  // namespace

MenuTop::MenuTop(AppStateModel& model, Options options, QWidget* parent)
    : Screen(parent), _model(model), _options(std::move(options)) {
  setObjectName(QStringLiteral("menuTop"));
  // Each pill repaints itself; the bar's own look shows no state.
  setRepaintsOnRebuild(false);
  // The pills show the period (session) and need an organization (references).
  listenTo(model, area::session | area::references);
  rebuild();
}

MenuTop::~MenuTop() {
  // An open date sheet is closed together with the bar. It is popped without a day, so nothing is
  // picked.
  if (_sheetRoute && _sheetRoute->navigator()) _sheetRoute->navigator()->popRoute(_sheetRoute);
}

// Loading is part of the snapshot, so a real change replaces the pills; a repeated value returns
// early.
void MenuTop::setLoading(bool loading) {
  if (_options.isLoading == loading) return;
  _options.isLoading = loading;
  rebuild();
}

void MenuTop::setShowScrollToTop(bool show) {
  if (_options.showScrollToTop == show) return;
  _options.showScrollToTop = show;
  rebuild();
}

QString MenuTop::deviceMode() const { return windowDeviceMode(*this); }

// Counts margins and pills but no gaps: three pills with a hint of 96 give 14 + 14 + 288 = 316 by
// 55. Without pills the bar asks for no room.
QSize MenuTop::sizeHint() const {
  if (_buttons.empty()) return {0, 0};
  int width = kTopMarginLeft + kTopMarginRight;
  for (const GlassPill* b : _buttons) width += b->sizeHint().width();
  return {width, kTopMarginTop + kTopButtonHeight};
}

GlassPill* MenuTop::makeButton(bool selected, std::function<void()> action, const QString& text, bool endPeriod) {
  const bool dark = theme::isDarkMode();
  GlassPillOptions o;
  // The text is localized as it comes in and upper-cased afterwards, so the translation gets
  // capitals too.
  o.text = l10n::localizeTerminalMessage(this, text).toUpper();
  o.fontSize = 11;
  o.textColor = selected ? kSelectedTopLabel : dark ? theme::white : theme::grey;
  o.dark = dark;
  o.selected = selected;
  o.height = kTopButtonHeight;
  o.minWidth = endPeriod ? 102 : 96;
  // Only selected pills can carry the arrow. With a custom period both date pills are selected, so
  // both show it.
  o.arrowUp = selected && _options.showScrollToTop;
  o.arrowAccessibleName = l10n::l10n(this).terminalcd0e77055f();  // "Наверх списка"
  o.onTap = std::move(action);
  o.takesTaps = [this] { return !_options.isLoading; };
  return new GlassPill(std::move(o), this);
}

// Collects everything that decides how the pills look. A value newly shown by makeButton() or
// rebuild() has to be added here, or its change would leave the old pills standing.
MenuTop::Shape MenuTop::_shapeNow() const {
  Shape shape;
  shape.offered = !_model.organizations().empty();
  shape.timeRange = _model.getSelectedTimeRange();
  // Dates appear on the pills only for kind 2. For the other kinds they stay out of the snapshot,
  // so a changed bound does not replace pills that would look the same.
  if (shape.offered && shape.timeRange == 2) {
    shape.begin = shortDateText(_model.getTopMenuSelectedDateTimeBegin());
    shape.end = shortDateText(_model.getTopMenuSelectedDateTimeEnd());
  }
  shape.loading = _options.isLoading;
  shape.scrollToTop = _options.showScrollToTop;
  shape.texts = &l10n::l10n(this);
  return shape;
}

void MenuTop::rebuild() {
  // A notice that changes nothing the pills show leaves them as they are (a finger may be on one).
  Shape shape = _shapeNow();
  if (_builtShape == shape) return;
  _builtShape = std::move(shape);
  // A pill may be the one whose tap runs this: it goes once the tap is over.
  for (GlassPill* b : _buttons) {
    b->hide();
    b->deleteLater();
  }
  _buttons.clear();
  // Without organizations there are no pills, and the height below becomes 0.
  if (!_model.organizations().empty()) {
    const int kind = _model.getSelectedTimeRange();
    _buttons.push_back(makeButton(kind == 0, [this] { _selectTimeRange(0); }, QStringLiteral("СЕГОДНЯ")));
    _buttons.push_back(makeButton(kind == 1, [this] { _selectTimeRange(1); }, QStringLiteral("ВЧЕРА")));
    // A custom period replaces the single "РАНЬШЕ" pill with two for its bounds, so the row has
    // four pills instead of three.
    if (kind == 2) {
      const QString begin = shortDateText(_model.getTopMenuSelectedDateTimeBegin());
      const QString end = shortDateText(_model.getTopMenuSelectedDateTimeEnd());
      _buttons.push_back(makeButton(true, [this] { _selectDate(false); }, QStringLiteral("с ") + begin));
      _buttons.push_back(makeButton(true, [this] { _selectDate(true); }, QStringLiteral("до ") + end, true));
    } else {
      _buttons.push_back(makeButton(false, [this] { _selectTimeRange(2); }, QStringLiteral("РАНЬШЕ")));
    }
    // Children added to a parent that is already visible stay hidden until shown.
    for (GlassPill* b : _buttons) b->show();
  }
  setFixedHeight(_buttons.empty() ? 0 : kTopMarginTop + kTopButtonHeight);
  // Called directly because new pills need places even when the bar's size, and with it
  // resizeEvent(), does not change.
  layoutButtons();
  updateGeometry();
}

void MenuTop::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  layoutButtons();
}

void MenuTop::layoutButtons() {
  const int n = int(_buttons.size());
  if (n == 0) return;
  const int row = width() - kTopMarginLeft - kTopMarginRight;
  if (menuTopButtonsShareRow(row, n)) {
    // Equal shares with gaps of 6. If a bar 360 wide shares its row of 332 among three pills, each
    // gets (332 - 12) / 3 = 106.67. Rounding both edges, not the width, gives 14 to 121, 127 to
    // 233 and 239 to 346, so the last pill ends exactly at the right margin and no error adds up.
    const double share = (row - kTopSharedGap * (n - 1)) / double(n);
    for (int i = 0; i < n; ++i) {
      const int left = kTopMarginLeft + int(std::lround(i * (share + kTopSharedGap)));
      const int right = kTopMarginLeft + int(std::lround(i * (share + kTopSharedGap) + share));
      _buttons[std::size_t(i)]->setGeometry(left, kTopMarginTop, right - left, kTopButtonHeight);
    }
    return;
  }
  int used = 0;
  for (const GlassPill* b : _buttons) used += b->sizeHint().width();
  // Otherwise pills keep their own widths and the rest is spread between them. Three of 100 in a
  // bar 800 wide have gaps of (772 - 300) / 2 = 236 and start at 14, 350 and 686. A single pill
  // has no gap, which also avoids dividing by zero.
  const double gap = n > 1 ? double(row - used) / (n - 1) : 0;
  double x = kTopMarginLeft;
  for (GlassPill* b : _buttons) {
    const int w = b->sizeHint().width();
    b->setGeometry(int(std::lround(x)), kTopMarginTop, w, kTopButtonHeight);
    x += w + gap;
  }
}

void MenuTop::_selectTimeRange(int kind) {
  if (_options.isLoading) return;
  // The clock is read once, so both bounds come from the same moment.
  const ListPeriod period = periodForTimeRange(kind, appClock().now());
  QPointer<MenuTop> self(this);
  _model.setSelectedTimeRange(kind);
  // Storing the kind may notify listeners that destroy the bar; from then on members may be used
  // only while the guard holds.
  if (!self) return;
  _model.setTopMenuSelectedDateTimeBegin(period.begin);
  _model.setTopMenuSelectedDateTimeEnd(period.end);
  if (!self) return;
  // Needed for the bounds stored after the kind. If a notice has already brought the pills up to
  // date, the snapshot matches and this does nothing.
  rebuild();
  if (_options.onChanged) _options.onChanged();
}

QCoro::Task<void> MenuTop::_selectDate(bool endPeriod) {
  // One sheet at a time: a second tap while one is open is ignored.
  if (_options.isLoading || _sheetRoute) co_return;
  QPointer<MenuTop> self(this);
  const DateTime initialBound =
      endPeriod ? _model.getTopMenuSelectedDateTimeEnd() : _model.getTopMenuSelectedDateTimeBegin();
  const QDate initial = localDateOf(initialBound);
  // Shared with the sheet's callbacks, which must not depend on this coroutine's frame. It starts
  // at the present day, so confirming without turning the wheel answers with that day.
  auto picked = std::make_shared<QDate>(initial);
  // The sheet's callbacks are made before the route exists, so they get this holder and it is
  // filled in once the sheet is open.
  auto route = std::make_shared<QPointer<Route>>();
  auto* sheet = new MenuTopDateSheet(
      deviceMode(), endPeriod, initial, l10n::formattingLocale(this), [picked](QDate d) { *picked = d; },
      [route, picked] {
        if (*route && (*route)->navigator()) (*route)->navigator()->popRoute(*route, QVariant(*picked));
      });
  Route* opened = showModalBottomSheet(Navigator::of(this), sheet, {.fullHeight = false, .dismissible = true});
  if (!opened) co_return;
  *route = opened;
  _sheetRoute = opened;
  auto result = opened->result();
  const QVariant answer = co_await result;
  // The bar may have been destroyed while the sheet was open.
  if (!self) co_return;
  // Cleared before the answer is looked at, so a dismissed sheet does not block the next one.
  _sheetRoute = nullptr;
  // A sheet closed without confirming gives no date, and the period stays as it was.
  if (!answer.isValid() || !answer.canConvert<QDate>()) co_return;
  const QDate day = answer.toDate();
  // Read again after the wait, because the bounds may have changed while the sheet was open.
  const ListPeriod current{_model.getTopMenuSelectedDateTimeBegin(), _model.getTopMenuSelectedDateTimeEnd()};
  const ListPeriod next = applyPickedDay(current, day, endPeriod);
  // Only the picked bound and, when it had to follow, the other one are stored.
  if (endPeriod) {
    _model.setTopMenuSelectedDateTimeEnd(next.end);
    if (!self) co_return;
    if (next.begin != current.begin) _model.setTopMenuSelectedDateTimeBegin(next.begin);
  } else {
    _model.setTopMenuSelectedDateTimeBegin(next.begin);
    if (!self) co_return;
    if (next.end != current.end) _model.setTopMenuSelectedDateTimeEnd(next.end);
  }
  if (!self) co_return;
  rebuild();
  // Comes after storing and rebuilding, so the page finds the new period in the model.
  if (_options.onChanged) _options.onChanged();
}

MenuTopDateSheet::MenuTopDateSheet(const QString& deviceMode, bool endPeriod, QDate initial, QLocale locale,
                                   std::function<void(QDate)> onWheel, std::function<void()> onOk, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("menuTopDateSheet"));
  _wheel = new DateWheelPicker(initial, std::move(locale));
  // The wheel reports each new day while the OK button carries none, so the owner of the callbacks
  // keeps the last day reported.
  connect(_wheel, &DateWheelPicker::dateChanged, this, [onWheel = std::move(onWheel)](QDate d) {
    if (onWheel) onWheel(d);
  });
  QPushButton* ok = layOutPeriodWheelSheet(*this, endPeriod, deviceMode, _wheel,
                                           {QStringLiteral("dateSheetTitle"), QStringLiteral("dateSheetOk")});
  connect(ok, &QPushButton::clicked, this, [onOk = std::move(onOk)] {
    if (onOk) onOk();
  });
}

// A drag down on the sheet (outside the wheel) dismisses it.
void MenuTopDateSheet::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // Global coordinates keep the distance right even if the sheet itself moves under the finger.
  _dragStartY = event->globalPosition().y();
}

void MenuTopDateSheet::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // A press at 300 leaves the sheet open at 379 and closes it at 380. Without a recorded press
  // nothing happens.
  if (!_dragStartY || event->globalPosition().y() - *_dragStartY < 80) return;
  // Reset before closing, so further moves of the same drag do not pop a second time. The route is
  // popped without a date, which _selectDate() treats as no choice.
  _dragStartY.reset();
  if (Navigator* nav = Navigator::of(this)) {
    if (Route* route = nav->routeOf(this)) nav->popRoute(route);
  }
}

void MenuTopDateSheet::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // A short drag is forgotten on release; the next one is measured from its own press.
  _dragStartY.reset();
}

Route* MenuTop::dateSheetRoute() const { return _sheetRoute; }

}  // namespace zelmora::ui
