/*
 * Runs the staff schedule page: it loads roles and days, filters the staff into grid columns and
 * lets a schedule administrator select cells and open the edit sheet for them. loadSchedule fills
 * _staff, _roles and _days, from which _showFilters and _showGrid build what is seen. The grid
 * shares the day items with _days, so a toggled selection needs only a repaint. rebuild runs on
 * each model notice and after state changes; it refreshes the title, the change button and the
 * visibility of grid and spinner, and restarts a load that was cancelled. Asynchronous steps check
 * that the page still exists before touching it.
 */
#include "screens/schedule/schedule_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/device_mode.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/formatting_locale.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/role.h"
#include "records/staff_member.h"
#include "screens/schedule/schedule_edit_sheet.h"
#include "screens/schedule/schedule_grid.h"
#include "screens/schedule/schedule_theme.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmora::ui {

namespace {

const QColor filterPurple = schedule_theme::filterPurple;

// Taken from the application's clock, as the rest of the schedule is, so the marked day follows
// that clock.
QDate todayLocal() {
  const DateTime now = appClock().now();
  return QDate(now.year(), now.month(), now.day());
}

}  // namespace

SchedulePage::SchedulePage(AppStateModel& model, QWidget* parent) : PageScreen(parent), _model(model) {
  setObjectName(QStringLiteral("SchedulePage"));
  appBar()->setLeading(appBarBackButton(this));
  _bodyWidget = new QWidget;
  auto* column = new QVBoxLayout(_bodyWidget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _filterScroll = new QScrollArea;
  _filterScroll->setObjectName(QStringLiteral("scheduleFilters"));
  _filterScroll->setFrameShape(QFrame::NoFrame);
  _filterScroll->setWidgetResizable(true);
  _filterScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  _filterScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _filterScroll->setFixedHeight(56);
  _filterScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  column->addWidget(_filterScroll);
  _grid = new ScheduleGridView;
  // Grid and spinner both take the stretch, but rebuild shows just one of them at a time, so each
  // fills the body in turn.
  column->addWidget(_grid, 1);
  _spinner = new LoadingWidget(40);
  column->addWidget(_spinner, 1);
  setBody(_bodyWidget);

  QPointer<SchedulePage> self(this);
  connect(_grid, &ScheduleGridView::cellLongPressed, this, [self](int row, int column) {
    if (self) self->_onLongPress(row, column);
  });
  connect(_grid, &ScheduleGridView::cellTapped, this, [self](int row, int column) {
    if (self) self->_onTap(row, column);
  });
  // Its widgets repaint themselves when set to something new.
  setRepaintsOnRebuild(false);
  // The staff member signed in (an administrator may change), the language;
  // the grid's data comes with a load.
  listenTo(_model, area::session | area::staff);
  rebuild();
  // The first load once the page is up.
  QTimer::singleShot(0, this, [self] {
    if (self && !self->isDisposed()) self->_startLoad();
  });
}

SchedulePage::~SchedulePage() = default;

void SchedulePage::_startLoad() {
  // A QCoro task starts at once and runs on when its handle is destroyed, so the local may go out
  // of scope. The coroutine guards itself against the page's end.
  QCoro::Task<void> loading = loadSchedule();
  Q_UNUSED(loading);
}

QCoro::Task<void> SchedulePage::loadSchedule() {
  QPointer<SchedulePage> self(this);
  // Each load takes a new number. After a wait, a load whose number is no longer the current one
  // returns without touching the page, so an older answer cannot overwrite a newer one.
  const int generation = ++_loadGeneration;
  // Counts loads started, not finished; rebuild uses it to leave the staff alone before the first
  // load.
  ++_loads;
  _reloadWhenTop = false;
  _loading = true;
  rebuild();
  // A snapshot from before the waits. Members who arrive meanwhile are picked up by the rebuild at
  // the end, which compares with the model's current list.
  const auto staffAtStart = _model.staffMembers();
  std::optional<ListLoad<AppStateModel::RoleList>> roles;
  std::optional<ListLoad<AppStateModel::ScheduleList>> days;
  try {
    QCoro::Task<ListLoad<AppStateModel::RoleList>> loadingRoles = _model.loadRoles();
    roles = co_await std::move(loadingRoles);
    // The page may have been deleted during the wait, so `self` is tested before any member is
    // used.
    if (!self || self->isDisposed() || generation != self->_loadGeneration) co_return;
    // If the roles were cancelled, asking for the days is pointless; the whole load is repeated
    // later.
    if (!roles->cancelled) {
      QCoro::Task<ListLoad<AppStateModel::ScheduleList>> loadingDays = _model.loadSchedule();
      days = co_await std::move(loadingDays);
    }
  } catch (...) {
    // A failure is logged and the load goes on with what it has. If the days fail after the roles
    // arrived, the roles are kept and the grid is empty.
    debugLog(u"Could not load the schedule: " + errorText(std::current_exception()));
  }
  if (!self || self->isDisposed() || generation != self->_loadGeneration) co_return;
  if ((roles && roles->cancelled) || (days && days->cancelled)) {
    // Another list load took the slot: this answer is no answer. The indicator
    // stops, and the page asks again once (or as soon as) it is on top.
    _loading = false;
    _reloadWhenTop = true;
    rebuild();
    co_return;
  }
  // From here on there is no further wait, so staff, roles and days are replaced together and no
  // event can see a mix of old and new.
  std::vector<std::shared_ptr<sales::StaffMember>> visible = _visibleStaff(staffAtStart);
  std::vector<std::shared_ptr<sales::Role>> kept;
  if (roles)
    for (const auto& role : roles->value)
      if (role && AppStateModel::roleVisibleInSchedule(*role)) kept.push_back(role);
  _staff = std::move(visible);
  _roles = std::move(kept);
  _days = days ? std::move(days->value) : staff::ScheduleList{};
  _loading = false;
  // The new list replaces the days that held the selection, so the mode ends with it.
  _selectionMode = false;
  _todayRow = staff::scheduleTodayRow(_days, todayLocal());
  rebuild();  // the grid is shown before it scrolls
  // Called outright, since rebuild refreshes filters and grid only when the theme or the staff
  // changed, not when new days came.
  _showFilters();
  _showGrid(true);
}

// Sorted by the shared rule, so that two calls on the same members give the same order. rebuild
// relies on this when it compares lists position by position.
std::vector<std::shared_ptr<sales::StaffMember>> SchedulePage::_visibleStaff(
    const std::vector<std::shared_ptr<sales::StaffMember>>& members) const {
  std::vector<std::shared_ptr<sales::StaffMember>> visible;
  for (const auto& member : members)
    if (member && _model.staffVisibleInSchedule(*member)) visible.push_back(member);
  staff::sortScheduleStaff(visible);
  return visible;
}

// These are the grid's columns, in order. With a role chosen it is that role's members; without
// one it is the signed-in member alone, or nobody if no one is signed in or that member is not
// visible in the schedule.
std::vector<std::shared_ptr<sales::StaffMember>> SchedulePage::getStaffMembersFiltered() const {
  std::vector<std::shared_ptr<sales::StaffMember>> out;
  if (_selectedRole) {
    for (const auto& member : _staff)
      if (member->roleId == _selectedRole->id) out.push_back(member);
    return out;
  }
  const auto& me = _model.getAuthenticatedStaffMember();
  if (!me) return out;
  for (const auto& member : _staff)
    if (member->id == me->id) out.push_back(member);
  return out;
}

std::vector<QPushButton*> SchedulePage::buildRoleButtons() {
  const auto& t = l10n::l10n(this);
  const bool phone = isShownOnPhone(*this);
  // Limits the label, not the button: the padding comes on top. A longer name is elided, and the
  // tooltip carries it in full.
  const int maxWidth = phone ? 120 : 300;
  std::vector<QPushButton*> out;
  QPointer<SchedulePage> self(this);
  auto make = [&](const QString& label, bool chosen, std::shared_ptr<sales::Role> role) {
    auto* b = new QPushButton;
    b->setObjectName(QStringLiteral("scheduleFilterButton"));
    b->setProperty("roleId", role ? role->id : QString());
    b->setProperty("chosen", chosen);
    b->setCursor(Qt::PointingHandCursor);
    const QFont font = theme::font(14, QFont::DemiBold);
    b->setFont(font);
    const QString upper = label.toUpper();
    b->setText(QFontMetrics(font).elidedText(upper, Qt::ElideRight, maxWidth));
    b->setToolTip(upper);
    const QString text = chosen ? theme::white.name() : (_dark ? theme::white.name() : theme::darkText.name());
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 18px;"
                                    " padding: 8px 16px; }")
                         .arg(text, chosen ? filterPurple.name() : QStringLiteral("transparent")));
    // The lambda holds its own shared pointer, so the role outlives a reload that replaces _roles.
    // A null role selects the signed-in member's view.
    connect(b, &QPushButton::clicked, this, [self, role] {
      if (self) self->selectRole(role);
    });
    out.push_back(b);
  };
  make(t.terminalbe26ab4431(), !_selectedRole, nullptr);  // "Только я"
  for (const auto& role : _roles) {
    // A role without visible members would open a grid without columns, so it gets no button.
    const bool hasMembers =
        std::any_of(_staff.begin(), _staff.end(), [&](const auto& member) { return member->roleId == role->id; });
    if (!hasMembers) continue;
    make(role->name, _selectedRole && _selectedRole->id == role->id, role);
  }
  return out;
}

// Only the columns change. The selection belongs to the days, so cells selected under another
// filter remain selected and still go to the edit sheet.
void SchedulePage::selectRole(std::shared_ptr<sales::Role> role) {
  _selectedRole = std::move(role);
  _showFilters();
  _showGrid(false);
}

bool SchedulePage::areAnyCellsSelected() const { return staff::anyScheduleCellSelected(_days); }

// Takes the column first, while the grid's signals give the row first; the two callers below swap
// them.
void SchedulePage::selectCell(int columnIndex, int rowIndex) {
  const auto columns = getStaffMembersFiltered();
  // Indexes outside the present days or columns are ignored, for instance after the staff shrank.
  if (rowIndex < 0 || std::size_t(rowIndex) >= _days.size() || columnIndex < 0 ||
      std::size_t(columnIndex) >= columns.size())
    return;
  _todayRow = 0;
  _selectionMode = true;
  // The column index is turned into a staff id through the same filter that filled the grid. The
  // grid's list points to the same day item, so it sees the toggle without new data.
  staff::toggleScheduleCell(*_days[std::size_t(rowIndex)], columns[std::size_t(columnIndex)]->id);
  // Clearing the last selected cell ends the mode, and a plain tap then does nothing until the
  // next long press.
  if (!areAnyCellsSelected()) _selectionMode = false;
  _grid->gridModel()->cellChanged(rowIndex, columnIndex);
  // Enables or disables the change button to match the selection.
  rebuild();
}

std::vector<staff::ScheduleSelectedCell> SchedulePage::getSelectedData() const {
  return staff::selectedScheduleCells(_days);
}

void SchedulePage::applyDataAndClearSelected(const std::vector<staff::ScheduleChangedCell>& changedData) {
  // Rows and columns are unchanged, so a repaint is enough and the scroll position is kept; a new
  // data set would reset the model.
  if (staff::applyScheduleChanges(_days, changedData)) _grid->gridModel()->contentChanged();
  _selectionMode = false;
  rebuild();
}

Route* SchedulePage::openEditSheet() {
  // Returns null when the signed-in member may not change the schedule or nothing is selected, so
  // callers must test the route.
  if (!_scheduleAdmin() || !areAnyCellsSelected()) return nullptr;
  QPointer<SchedulePage> self(this);
  // The sheet gets its own list of the cells. Its callback can come after a network wait, when
  // this page may be closed, and is ignored then.
  auto* sheet = new ScheduleEditSheet(_model, getSelectedData(), [self](const std::vector<staff::ScheduleChangedCell>& cells) {
    if (self && !self->isDisposed()) self->applyDataAndClearSelected(cells);
  });
  return showModalBottomSheet(Navigator::of(this), sheet, {.fullHeight = false, .dismissible = true});
}

bool SchedulePage::_scheduleAdmin() const {
  const auto& me = _model.getAuthenticatedStaffMember();
  // No signed-in member, or a member whose flag is unset, counts as not being an administrator.
  return me && me->scheduleAdmin.value_or(false);
}

// Treats the page as on top when there is no navigator, no top route or no route for this page, so
// a page shown without navigation can still reload.
bool SchedulePage::_topmost() const {
  const Navigator* navigator = Navigator::of(this);
  if (!navigator || !navigator->top()) return true;
  const Route* route = navigator->routeOf(this);
  return !route || route == navigator->top();
}

// A long press starts the selection, or toggles a further cell while it is active. Other staff get
// no reaction.
void SchedulePage::_onLongPress(int row, int column) {
  if (!_scheduleAdmin()) return;
  // The medium haptic pulse has no counterpart on the terminal's hardware.
  selectCell(column, row);
}

void SchedulePage::_onTap(int row, int column) {
  // Taps toggle cells only once a long press has started the selection. The right is checked again
  // because the signed-in member can change in between.
  if (!_selectionMode || !_scheduleAdmin()) return;
  selectCell(column, row);
}

void SchedulePage::_showFilters() {
  _filterButtons = buildRoleButtons();
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("scheduleFilterRow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  for (QPushButton* b : _filterButtons) layout->addWidget(b);
  // Takes up the spare width, so a few buttons stay at the left in their natural size.
  layout->addStretch(1);
  _filterScroll->setWidget(row);  // deletes the previous row
  _filterRow = row;
}

void SchedulePage::_showGrid(bool scroll) {
  ScheduleGridData data;
  data.days = _days;
  data.columns = getStaffMembersFiltered();
  const QWidget* w = window();
  const int shorter = w ? std::min(w->width(), w->height()) : 600;
  // With one's own column alone, it fills the window's shorter side beside the dates: 600 - 45 =
  // 555. The max keeps it at 110 in a very narrow window, and with a role each column is 110.
  data.columnWidth = _selectedRole ? scheduleRoleColumnWidth : std::max(scheduleRoleColumnWidth, shorter - scheduleDateColumnWidth);
  data.today = todayLocal();
  data.dark = _dark;
  data.locale = l10n::formattingLocale(this);
  data.vacationText = l10n::localizeTerminalMessage(this, QStringLiteral("ОТПУСК"));
  // The lookups keep a plain pointer and run at paint time, so the model must outlive the grid.
  AppStateModel* model = &_model;
  data.organization = [model](const QString& id) { return model->getOrganizationById(id); };
  data.organizationName = [model](const QString& id) { return model->getOrganizationNameById(id); };
  data.cookingPlace = [model](const QString& id) { return model->getCookingPlaceById(id); };
  // Both positions are read before the new data goes in, because the model reset can change them.
  const int top = _grid->topRow();
  const int left = _grid->horizontalScrollBar()->value();
  _grid->setGridData(std::move(data));
  if (scroll) {
    // Row 0 needs no scrolling. For others scheduleStartRow picks the row to put at the top.
    if (_todayRow != 0) _grid->scrollToRow(staff::scheduleStartRow(_todayRow));
  } else {
    // An empty grid reports -1 as its top row, which becomes 0. A row that was partly scrolled out
    // is aligned to the top edge.
    _grid->scrollToRow(std::max(0, top));
    _grid->horizontalScrollBar()->setValue(left);
  }
}

void SchedulePage::rebuild() {
  const auto& t = l10n::l10n(this);
  appBar()->setTitle(t.terminale0fb1f64e1());  // "Расписание смен"
  const bool dark = theme::isDarkMode();
  // Staff that came after the load (the list still loading when the page opened) join the
  // filters and the grid; the same staff again changes nothing.
  bool staffChanged = false;
  // While a load runs, _staff still belongs to the previous one and is about to be replaced, so it
  // is not compared.
  if (!_loading && _loads > 0) {
    std::vector<std::shared_ptr<sales::StaffMember>> visible = _visibleStaff(_model.staffMembers());
    const auto same = [](const auto& a, const auto& b) {
      return a->id == b->id && a->roleId == b->roleId && a->name == b->name;
    };
    // The form with both ends also reports lists of different length as unequal. Only id, role and
    // name count, so other changes to a member do not rebuild the grid.
    if (!std::equal(visible.begin(), visible.end(), _staff.begin(), _staff.end(), same)) {
      _staff = std::move(visible);
      staffChanged = true;
    }
  }
  if (dark != _dark || staffChanged) {
    _dark = dark;
    // During a load only the theme flag is stored; the end of the load builds filters and grid
    // with it anyway.
    if (!_loading) {
      _showFilters();
      _showGrid(false);
    }
  }
  if (_scheduleAdmin()) {
    // Created once and kept while the member is an administrator; later passes update just its
    // text and state, so a language change reaches it.
    if (!_change) {
      _change = new QPushButton;
      _change->setObjectName(QStringLiteral("scheduleChangeButton"));
      _change->setCursor(Qt::PointingHandCursor);
      _change->setFont(theme::font(15, QFont::DemiBold));
      _change->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                            " padding: 0 12px; } QPushButton:disabled { color: %2; }")
                                 .arg(theme::white.name(), theme::glint(127).name(QColor::HexArgb)));
      QPointer<SchedulePage> self(this);
      connect(_change, &QPushButton::clicked, this, [self] {
        if (self) self->openEditSheet();
      });
      appBar()->setActions(appBarActionRow(_change));
    }
    _change->setText(t.terminal9d809f884b());  // "Изменить"
    _change->setEnabled(areAnyCellsSelected());
  } else if (_change) {
    appBar()->setActions(nullptr);
    // Cleared so that a new button is made if an administrator signs in later.
    _change = nullptr;
  }
  _spinner->setVisible(_loading);
  _grid->setVisible(!_loading);
  _filterScroll->setVisible(!_loading);
  // Covers a load that was cancelled by another one. It has to wait until the page is visible and
  // on top, where its request is less likely to compete with another page's.
  if (_reloadWhenTop && !_loading && _topmost() && isVisible()) {
    QPointer<SchedulePage> self(this);
    // Deferred because loadSchedule calls rebuild itself and would nest inside this call. Several
    // passes may queue several timers; the first one clears _reloadWhenTop, so the rest find
    // nothing to do.
    QTimer::singleShot(0, this, [self] {
      if (self && !self->isDisposed() && self->_reloadWhenTop && !self->_loading && self->_topmost()) self->_startLoad();
    });
  }
}

void SchedulePage::showEvent(QShowEvent* event) {
  PageScreen::showEvent(event);
  // rebuild does not restart a load while the page is hidden, so becoming visible has to give it
  // another chance.
  if (_reloadWhenTop) rebuild();
}

}  // namespace zelmora::ui
