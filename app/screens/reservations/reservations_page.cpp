/*
 * Builds the reservations screen in two forms around one list widget: a tab with three period
 * buttons and an archive with a date bar. Choices made in the bars are kept as page fields and
 * handed to the list, the period and view as a new set of inputs, the hall and search as direct
 * calls. The list answers with counts per period, which redraw the buttons. The constructor makes
 * the widgets, subscribes to the model and only then runs the first rebuild; later rebuilds
 * refresh the bars and keep the same list. Callbacks given to the list and the bottom bar hold a
 * QPointer, so they do nothing once the page is gone.
 */
#include "screens/reservations/reservations_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/period_pill.h"
#include "components/elided_label.h"
#include "components/leading_logo.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/navigator.h"
#include "components/rebuild_events.h"
#include "components/reservations/reservation_theme.h"
#include "components/simple_glass.h"
#include "components/staff_name_label.h"
#include "components/tap_key_widget.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/staff_member.h"
#include "screens/reservation_add/reservation_add_page.h"
#include "screens/reservations/reservations_list.h"
#include "state/app_state_model.h"

#include <QEvent>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace zelmora::ui {

namespace {

// Used for the buttons and for the bar around them, so a button fills the bar's height exactly.
constexpr int kPeriodButtonHeight = 45;
// Taken off both sides of the body: a body 400 px wide leaves 372 px for the bar.
constexpr int kPeriodBarSide = 14;
constexpr int kPeriodBarTop = 10;
const QColor kBadgeGrey = theme::systemGrey;

// An empty token counts the same as a missing one.
bool presentReservationsToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

// A mode string other than these two gets the wide look, with larger side margins and label size.
bool phoneMode(const QString& mode) {
  return mode == QStringLiteral("phonePortrait") || mode == QStringLiteral("phoneLandscape");
}

// One period button, its label scaled down to fit one line beside its badge.
// One period's button, kept while it shows the same.
PeriodPill* keepPeriodButton(QBoxLayout* bar, PeriodPill* current, int period, const QString& label, int count,
                             bool selected, bool dark, bool phone, std::function<void()> onTap) {
  PeriodPill* button = keepPeriodPill(bar, current,
                                      {.objectName = QStringLiteral("reservationsPeriod%1").arg(period),
                                       .label = label,
                                       .count = count,
                                       .badgeColor = kBadgeGrey,
                                       .selected = selected,
                                       .dark = dark,
                                       .phone = phone,
                                       .sideMargin = phone ? 8 : 12,
                                       .labelSize = phone ? 10 : 11,
                                       .onTap = std::move(onTap)},
                                      1);
  // The same pointer back means the pill was kept, with the height and property it got when it was
  // made; only a new pill is set up below.
  if (button == current) return button;
  button->setFixedHeight(kPeriodButtonHeight);
  button->setProperty("selected", selected);
  return button;
}

// Shrinks the button's label until label and badge fit the width.
void fitPeriodButton(PeriodPill* button, int width) {
  QLabel* label = button->label();
  QLabel* badge = button->badge();
  // What is left for the text after the badge with its 5 px gap and 24 px of padding: a 120 px
  // button with a 20 px badge leaves 120 - 25 - 24 = 71 px.
  const int room = width - (badge ? badge->sizeHint().width() + 5 : 0) - 24;
  QFont f = label->font();
  int size = f.pixelSize();
  // Goes down one pixel at a time and stops at 7, so a very long label may still be wider than the
  // room.
  while (size > 7 && QFontMetrics(f).horizontalAdvance(label->text()) > room) {
    f.setPixelSize(--size);
  }
  label->setFont(f);
}

// The white rounded square with "+" beside the bar's actions.
class AddReservationButton final : public QPushButton {
 public:
  AddReservationButton() {
    setObjectName(QStringLiteral("reservationAddButton"));
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    // Without focus a tap does not pull the keyboard focus away from the widget that holds it.
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  // Paints the whole button without the base class, so the pressed look has to be picked here from
  // isDown().
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves a 30 px square inside the 36 px widget; the 3 px rim draws nothing but still takes
    // taps.
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? reservation_theme::pressedButton : theme::white);
    p.drawRoundedRect(box, 7, 7);
    p.setPen(QPen(theme::isDarkMode() ? theme::black : theme::green, 2.5, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = box.center();
    // Each stroke of the plus is 14 px long, and the round caps of the 2.5 px pen add 1.25 px at
    // either end.
    p.drawLine(c + QPointF(-7, 0), c + QPointF(7, 0));
    p.drawLine(c + QPointF(0, -7), c + QPointF(0, 7));
  }
};

}  // namespace

ReservationsPage::ReservationsPage(AppStateModel& model, RebuildEvents* rebuildEvents, bool isArchive, QWidget* parent)
    : TabPage(rebuildEvents, parent),
      _model(model),
      _isArchive(isArchive),
      _frame(this),
      _listFrame(model, [this] { layoutBody(); }, true) {
  setObjectName(isArchive ? QStringLiteral("reservationsArchivePage") : QStringLiteral("reservationsPage"));
  AppBar* bar = _frame.appBar();
  // The archive makes neither the staff name nor the add button, so both pointers stay null there
  // and shared code has to test for that.
  if (isArchive) {
    bar->setLeading(appBarBackButton(this));
    bar->titleLabel()->setFont(theme::font(theme::appBarTitleSize, QFont::Light));
  } else {
    bar->setLeading(new LeadingLogo);
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    _staffName = new StaffNameLabel(QStringLiteral("reservationsStaffName"), QFont::Light, [this] { onStaffNameTapped(); });
    // The stretch gives the name whatever width the actions do not need.
    row->addWidget(_staffName, 1);
    _addButton = new AddReservationButton;
    connect(_addButton, &QPushButton::clicked, this, [this] { openNewReservation(); });
    auto* trailing = new TrailingButtons(rebuildEvents, _addButton);
    // The actions keep their width on a phone; the staff name gives way.
    trailing->setMinimumWidth(trailing->sizeHint().width());
    row->addWidget(trailing);
    bar->setActions(actions);
  }

  QWidget* body = _listFrame.body();
  body->setObjectName(QStringLiteral("reservationsBody"));
  // The callbacks below are stored in the list and the frame, so they reach the page through this
  // weak pointer instead of a bare this.
  QPointer<ReservationsPage> self(this);
  ReservationsListInputs in;
  in.isArchive = _isArchive;
  in.period = _period;
  in.isTimeline = _isTimeline;
  // New counts can add or remove a badge, which changes the room for its label, so the layout has
  // to follow the rebuilt bar.
  in.onPeriodCounts = [self](std::map<QString, int> counts) {
    if (!self) return;
    self->_periodCounts = std::move(counts);
    self->_barShown.reset();
    self->_buildTimeBar();
    self->layoutBody();
  };
  _list = new ReservationsList(model, std::move(in), body);
  _listFrame.setContent({_list});
  // In the archive _periodBar stays null, which makes _buildTimeBar() return at once and
  // periodButton() give null.
  if (_isArchive) {
    _listFrame.addDateBar([self] {
      if (self && self->_list) self->_list->loadReservations();
    });
  } else {
    _periodBar = new QWidget(body);
    _periodBar->setObjectName(QStringLiteral("reservationsPeriodBar"));
    auto* periods = new QHBoxLayout(_periodBar);
    periods->setContentsMargins(0, 0, 0, 0);
    // The two gaps between three buttons make the 16 px that layoutBody() takes off before
    // dividing the width.
    periods->setSpacing(8);
  }
  _frame.setBody(body);
  // The names, tokens, rights and language (session); the organizations the bottom bar offers (references).
  listenTo(model, area::session | area::references);
  // Has to come last: it uses the app bar, the name label, the period bar and the body made above.
  rebuild();
}

// Called here so that it runs while this class's members still exist; they are already destroyed
// when the base destructor starts.
ReservationsPage::~ReservationsPage() { dispose(); }

// One of the three is enough: a staff token, or either of the two terminal rights.
bool ReservationsPage::allowAllOrganizations() const {
  return presentReservationsToken(_model.getStaffToken()) || _model.terminalCanEditAvailabilityForAllOrganizations() ||
         _model.terminalCanGrabOrdersFromAllOrganizations();
}

// Defined here because the conversion to ElidedLabel needs the complete StaffNameLabel type, which
// the page's header only declares.
ElidedLabel* ReservationsPage::staffName() const { return _staffName; }

void ReservationsPage::onTabSelected() {
  QPointer<ReservationsList> list(_list);
  // The load waits for the next turn of the event loop, so the tab switch itself finishes first.
  // The timer is dropped if the page dies, and the weak pointer covers the list.
  QTimer::singleShot(0, this, [list] {
    if (list) list->loadReservations();
  });
}

void ReservationsPage::passInputs() {
  if (!_list) return;
  // Starts from the list's current inputs, so the archive flag and the counts callback set in the
  // constructor are kept while the period and view change.
  ReservationsListInputs in = _list->inputs();
  in.period = _period;
  in.isTimeline = _isTimeline;
  _list->setInputs(std::move(in));
}

void ReservationsPage::_selectTimeRange(int period) {
  if (period == _period) return;
  // Set before the list gets its inputs: a counts callback that fires from there rebuilds the bar
  // from _period and must find the new value.
  _period = period;
  _barShown.reset();
  _buildTimeBar();
  layoutBody();
  passInputs();
}

void ReservationsPage::setTimeline(bool timeline) {
  // Ends the round trip if the bottom bar reports back the view it has just been given.
  if (timeline == _isTimeline) return;
  _isTimeline = timeline;
  if (MenuBottomLiquid* bottom = menuBottom()) {
    MenuBottomLiquidOptions o = bottom->options();
    o.linesView = _isTimeline;
    bottom->setOptions(std::move(o));
  }
  passInputs();
}

void ReservationsPage::onStaffNameTapped() {
  signOutStaffAtTerminal(_model, rebuildEvents());
}

void ReservationsPage::openNewReservation() {
  Navigator* nav = Navigator::of(this);
  // The navigator around the page comes first and the root one is the fallback; with neither,
  // nothing opens.
  if (!nav) nav = Navigator::root();
  if (!nav) return;
  QPointer<ReservationsList> list(_list);
  ReservationAddInputs in;
  in.onCreated = [list] {
    if (list) list->loadReservations();
  };
  // Creating and changing a reservation both reload the list, through a weak pointer because the
  // add page may outlast it.
  in.onChanged = in.onCreated;
  ReservationAddPage::open(nav, _model, std::move(in));
}

void ReservationsPage::rebuild() {
  // Has to be read before _buildTimeBar(), which compares it with the last shown state to notice a
  // change of theme.
  _isDark = theme::isDarkMode();
  if (_isArchive) {
    _frame.appBar()->setTitle(l10n::l10n(this).terminal12049dd351());  // "Архив броней"
  } else {
    _frame.appBar()->setTitle(_model.getTerminalName().value_or(QString()));
    const auto& staff = _model.getAuthenticatedStaffMember();
    // With nobody signed in the name is set to empty, which also clears that of the previous staff
    // member.
    _staffName->setText(staff ? staff->name : QString());
    _buildTimeBar();
  }
  // Repeated on each rebuild because the right to see all organizations depends on the session,
  // which may be what changed.
  showBottomBar();
  layoutBody();
}

QWidget* ReservationsPage::periodButton(int period) const {
  // Finds the pill by the object name keepPeriodButton() gave it; the result is null in the
  // archive and for a period outside 0 to 2.
  return _periodBar ? _periodBar->findChild<QWidget*>(QStringLiteral("reservationsPeriod%1").arg(period)) : nullptr;
}

QLabel* ReservationsPage::periodBadge(int period) const {
  QWidget* b = periodButton(period);
  return b ? b->findChild<QLabel*>(QStringLiteral("periodBadge")) : nullptr;
}

void ReservationsPage::_buildTimeBar() {
  if (!_periodBar) return;
  const QWidget* w = window();
  // The mode follows the size of the top-level window, not that of the page inside it.
  const QSize size = w ? w->size() : this->size();
  const QString mode = AppStateModel::getDeviceMode(size.width(), size.height());
  static const char* const labels[] = {"СЕГОДНЯ", "ЗАВТРА", "БУДУЩИЕ"};
  // In the same order as the labels and as the values of _period: 0 is today, 1 tomorrow, 2
  // future.
  static const char* const keys[] = {"today", "tomorrow", "future"};
  int counts[3];
  for (int i = 0; i < 3; ++i) {
    const auto it = _periodCounts.find(QString::fromLatin1(keys[i]));
    // A period the list has sent no count for shows as 0.
    counts[i] = it == _periodCounts.end() ? 0 : it->second;
  }
  // The address of the text table stands for the language: another table makes the comparison
  // fail, and the labels are translated anew.
  BarShown shown{mode, _period, {counts[0], counts[1], counts[2]}, _isDark, &l10n::l10n(this)};
  // An empty _barShown equals nothing, so callers force a rebuild by resetting it first.
  if (_barShown == shown) return;
  _barShown = shown;
  auto* bar = static_cast<QHBoxLayout*>(_periodBar->layout());
  const bool phone = phoneMode(mode);
  QPointer<ReservationsPage> self(this);
  // Only a button whose look changed is made again: a finger on another keeps its press.
  for (int period = 0; period < 3; ++period)
    _periodButtons[size_t(period)] = keepPeriodButton(
        bar, _periodButtons[size_t(period)], period,
        l10n::localizeTerminalMessage(this, QString::fromUtf8(labels[period])), counts[period], period == _period,
        _isDark, phone, [self, period] {
          if (self) self->_selectTimeRange(period);
        });
}

void ReservationsPage::showBottomBar() {
  // Read once, so the bar as a whole and its organization options agree on the same answer.
  const bool all = allowAllOrganizations();
  QPointer<ReservationsPage> self(this);
  _listFrame.ensureBottomBar(all, [&](MenuBottomLiquidOptions& o) {
    o.showOrganization = all;
    o.allowAllOrganizations = all;
    // A hall picked under the former organization must not filter the new one, so it is cleared in
    // the page, in the bar's options and in the list.
    o.onOrganizationChanged = [self] {
      if (!self) return;
      self->_selectedHallId.reset();
      if (MenuBottomLiquid* bottom = self->menuBottom()) {
        MenuBottomLiquidOptions next = bottom->options();
        next.selectedHallId.reset();
        bottom->setOptions(std::move(next));
      }
      if (self->_list) self->_list->hallChanged(std::nullopt);
    };
    o.showHall = true;
    o.selectedHallId = _selectedHallId;
    // The page keeps the hall as well, because a later showBottomBar() fills the options from
    // _selectedHallId.
    o.onHallChanged = [self](std::optional<QString> hallId) {
      if (!self) return;
      self->_selectedHallId = hallId;
      if (MenuBottomLiquid* bottom = self->menuBottom()) {
        MenuBottomLiquidOptions next = bottom->options();
        next.selectedHallId = hallId;
        bottom->setOptions(std::move(next));
      }
      if (self->_list) self->_list->hallChanged(std::move(hallId));
    };
    o.showSearch = true;
    o.onSearchChanged = [self](const QString& text) {
      if (self && self->_list) self->_list->searchChanged(text);
    };
    o.showViewToggle = true;
    // The bar's flag is the timeline's: "Список" leads back from the timeline, "Линии" to it.
    o.linesView = _isTimeline;
    o.onViewChanged = [self](bool timeline) {
      if (self) self->setTimeline(timeline);
    };
    o.raiseAboveKeyboard = true;
    return true;
  });
}

// Safe to repeat after each change of size, name, counts or period, as positions are worked out
// from the current widths.
void ReservationsPage::layoutBody() {
  const QRect r = _listFrame.body()->rect();
  if (_staffName) {
    // What the bar has left beside the logo and the actions.
    const QWidget* trailing = _staffName->parentWidget()->findChild<TrailingButtons*>();
    // With a 400 px page and actions of 120 px the name may take 400 - 80 - 120 = 200 px.
    _staffName->fit(width(), width() - 80 - (trailing ? trailing->minimumWidth() : 0));
  }
  if (_periodBar) {
    // The floor of 0 keeps a body narrower than its two margins from giving a negative width.
    const int w = std::max(0, r.width() - 2 * kPeriodBarSide);
    _periodBar->setGeometry(kPeriodBarSide, kPeriodBarTop, w, kPeriodButtonHeight);
    // A 372 px bar gives (372 - 16) / 3 = 118 px for each button, rounded down.
    const int each = (w - 16) / 3;
    // Direct children only, so the labels and badges inside the pills are not taken for pills.
    for (auto* b : _periodBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (b->objectName().startsWith(QStringLiteral("reservationsPeriod"))) fitPeriodButton(static_cast<PeriodPill*>(b), each);
    // The bar shares its parent with the list, so it is raised to stay above it.
    _periodBar->raise();
  }
  _listFrame.layout();
}

}  // namespace zelmora::ui
