/*
 * Runs one page in two settings, told apart by whether it holds a reservation. On the till,
 * rebuild() refreshes the strips from the model and picks the floor plan or the order screen; for
 * a preorder, the page edits a check of its own and closes with the saved reservation as its
 * result. The menu and the check editor are linked through callbacks made in menuInputs() and
 * editorInputs(), so selections pass through the page. The menu has to exist before the editor,
 * whose inputs read the picked line from it. layoutOrderMode() places both panes once the editor
 * is there.
 */
#include "screens/orders/spot_orders_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/elided_label.h"
#include "components/later_turns.h"
#include "components/leading_logo.h"
#include "components/navigator.h"
#include "components/rebuild_events.h"
#include "components/terminal_update_notice.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "components/warning_strip.h"
#include "keyboard/keyboard_geometry.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/cloud_information.h"
#include "records/guest_table.h"
#include "records/product.h"
#include "records/reservation.h"
#include "records/staff_member.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/order_menu/quick_order_menu.h"
#include "screens/orders/floor_plan_theme.h"
#include "screens/orders/order_panel_handle.h"
#include "screens/orders/preorder_check.h"
#include "screens/orders/table_marks.h"
#include "screens/orders/table_mode_view.h"
#include "screens/orders/table_textures.h"
#include "screens/reservation_add/reservation_add_page.h"
#include "services/reservations/reservations_repository.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <set>

namespace zelmora::ui {

namespace fpt = floor_plan_theme;

namespace {

// Sent over the rebuild events after a sign-out, once the model has dropped the staff member.
const char* const kAuthenticatedRebuild = "REBUILD_APP_AUTHENTICATED_TRUE";
// Shown when a save brings back neither a reservation nor an error text of its own.
const char* const kPreorderSaveError = "Не удалось сохранить предзаказ. Повторите попытку.";

// An empty framed box standing where the menu or the check editor goes.
class OrderPaneBox final : public QWidget {
 public:
  explicit OrderPaneBox(const char* name, QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QString::fromLatin1(name));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fpt::paneBorder, 1));
    p.setBrush(theme::isDarkMode() ? theme::darkBackground : theme::white);
    // The half-pixel inset centres the 1 px pen on whole pixels and keeps the right and bottom
    // edges inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
};

}  // namespace

// The bar and the body come before rebuild(), which writes to their labels and strips without null
// checks. The order screen is left for later turns, unless rebuild() finds that it has to be shown
// at once.
SpotOrdersPage::SpotOrdersPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : TabPage(rebuildEvents, parent), _model(model), _frame(this) {
  setObjectName(QStringLiteral("spotOrdersPage"));
  // The page paints only its background; the floor plan's tiles repaint when their facts change.
  setRepaintsOnRebuild(false);
  buildHomeBar();
  buildBody();
  // The names (session), the update strip (sync), the shift's strips (shifts) and the floor plan it refreshes:
  // halls, tables and their checks, marks and totals (floor plan, checks, check editing, reservations,
  // references, catalog, payments).
  listenTo(model, area::session | area::sync | area::shifts | area::floorPlan | area::checks | area::checkEditing |
                      area::reservations | area::references | area::catalog | area::payments);
  onTabSelected();
  rebuild();
  buildOrderScreenLater();
}

// Needs a non-null reservation, as it is dereferenced here and isPreorder() depends on it. The
// check and the selected serving and guest are set before buildOrderEditor(), because the inputs
// of the menu and the editor are made from them.
SpotOrdersPage::SpotOrdersPage(AppStateModel& model, ReservationPtr reservation, RepositoryPtr repository,
                               QWidget* parent)
    : TabPage(new RebuildEvents, parent), _model(model), _reservation(std::move(reservation)),
      _repository(std::move(repository)), _frame(this) {
  setObjectName(QStringLiteral("spotOrdersPreorderPage"));
  // The events object is created without a parent in the base call, so the page adopts it here and
  // deletes it with itself.
  rebuildEvents()->setParent(this);
  PreorderSetting setting;
  const auto token = model.getTerminalToken();
  // An empty token counts as none stored.
  setting.terminalTokenStored = token && !token->isEmpty();
  setting.tableModeOn = model.tableModeOn();
  setting.cloudPrefix = model.getCloudPrefix();
  PreorderCheck built = buildPreorderCheck(*_reservation, setting);
  _pageCheck = built.check;
  _selectedServing = built.selectedServing;
  _selectedGuest = built.selectedGuest;
  buildPreorderBar();
  buildBody();
  buildOrderEditor();
  // The preorder's sheet reads only its own saving state and the language.
  listenTo(model, area::session);
  rebuild();
}

SpotOrdersPage::~SpotOrdersPage() = default;

// Returns null without creating a page when the navigator or the reservation is missing. As the
// sheet is not dismissible, the page brings its own close button.
Route* SpotOrdersPage::openReservationPreorder(Navigator* navigator, AppStateModel& model, ReservationPtr reservation,
                                               RepositoryPtr repository) {
  if (!navigator || !reservation) return nullptr;
  auto* page = new SpotOrdersPage(model, std::move(reservation), std::move(repository));
  Route* route = showModalBottomSheet(navigator, page, {.fullHeight = true, .dismissible = false});
  return route;
}

void SpotOrdersPage::buildHomeBar() {
  auto* leading = new QWidget;
  leading->setObjectName(QStringLiteral("spotOrdersTitleRow"));
  leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(leading);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* logoBox = new QWidget;
  logoBox->setFixedWidth(80);
  auto* logoRow = new QHBoxLayout(logoBox);
  logoRow->setContentsMargins(0, 0, 0, 0);
  logoRow->addWidget(new LeadingLogo);
  row->addWidget(logoBox);
  _terminalName = new QLabel;
  _terminalName->setObjectName(QStringLiteral("terminalName"));
  _terminalName->setFont(theme::font(theme::appBarTitleSize, QFont::Light));
  _terminalName->setStyleSheet(QStringLiteral("color: %1;").arg(theme::white.name()));
  row->addWidget(_terminalName);
  _staffName = new QPushButton;
  _staffName->setObjectName(QStringLiteral("staffName"));
  _staffName->setCursor(Qt::PointingHandCursor);
  _staffName->setFont(theme::font(theme::appBarTitleSize, QFont::Light));
  _staffName->setFlat(true);
  // With an ignored size hint a long name cannot widen the bar: the button takes the room left
  // over and rebuild() elides the name to fit it.
  _staffName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  _staffName->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; }")
      .arg(theme::white.name()));
  connect(_staffName, &QPushButton::clicked, this, [this] { signOutStaff(); });
  row->addWidget(_staffName, 1);
  _frame.appBar()->setLeading(leading);
  _frame.appBar()->titleLabel()->hide();
  _frame.appBar()->setActions(new TrailingButtons(rebuildEvents()));
}

void SpotOrdersPage::buildPreorderBar() {
  _close = appBarIconButton("preorderClose", Icon::Close, 24);
  connect(_close, &QPushButton::clicked, this, [this] {
    // A save in progress must finish first, since its result is what the route returns. rebuild()
    // also disables the button and blocks the route's pop for that time.
    if (_saving) return;
    if (Navigator* nav = Navigator::of(this))
      if (Route* route = nav->routeOf(this)) nav->popRoute(route);
  });
  _frame.appBar()->setLeading(_close);
  _frame.appBar()->setTitle(l10n::l10n(this).terminal8a47cf2641());  // "Предзаказ"
}

// For a preorder the shift strips and the floor plan are not created, so _soon, _exceeded and
// _tableMode stay null; code that uses them has to be on the till's branch or check first.
void SpotOrdersPage::buildBody() {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("spotOrdersBody"));
  _column = new QVBoxLayout(body);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(0);
  const auto& t = l10n::l10n(this);
  if (!isPreorder()) {
    _soon = new WarningStrip(t.terminal1dcb130f48());  // "Кассовая смена скоро превысит 24 часа. ..."
    _soon->setColor(theme::red);
    _soon->hide();
    _exceeded = new WarningStrip(t.terminal24ba58a99d());  // "Кассовая смена превысила 24 часа. Срочно закройте смену!"
    _exceeded->setColor(theme::red);
    _exceeded->hide();
    _column->addWidget(_soon);
    _column->addWidget(_exceeded);
  }
  auto* mainBox = new QWidget;
  _main = new QStackedLayout(mainBox);
  _main->setContentsMargins(0, 0, 0, 0);
  if (!isPreorder()) {
    _tableMode = new TableModeView(_model);
    _tableMode->setReservationMarks([this](const sales::GuestTable& table) { return tableReservationMark(_model, table); });
    _tableMode->setMarkTapped([this](const QString& id) { openReservationForm(id); });
    _main->addWidget(_tableMode);
  }
  _orderScreen = new QWidget;
  _orderScreen->setObjectName(QStringLiteral("orderScreen"));
  _main->addWidget(_orderScreen);
  _column->addWidget(mainBox, 1);
  _frame.setBody(body);
}

// Does nothing when the menu exists, so it can be called from the delayed build and from
// buildOrderEditor() alike. It makes both panes and the handle, but the check pane stays empty
// until the editor is built.
void SpotOrdersPage::buildOrderMenu() {
  if (_menu) return;
  _menuPane = new OrderPaneBox("menuPane", _orderScreen);
  _checkPane = new OrderPaneBox("checkPane", _orderScreen);
  auto* menuColumn = new QVBoxLayout(_menuPane);
  // The 1 px margin leaves the frame painted by OrderPaneBox uncovered.
  menuColumn->setContentsMargins(1, 1, 1, 1);
  _menu = new QuickOrderMenu(_model, menuInputs(), _menuPane);
  menuColumn->addWidget(_menu);
  OrderPanelHandle::Callbacks handle;
  handle.started = [this] { startResizing(); };
  handle.moved = [this](double x) { resizeTo(x); };
  handle.ended = [this] { endResizing(); };
  _handle = new OrderPanelHandle(std::move(handle), _orderScreen);
}

// Builds the menu first, because editorInputs() asks it for the selected line. The final layout
// call is the first one to have an effect, as layoutOrderMode() returns early while there is no
// editor.
void SpotOrdersPage::buildOrderEditor() {
  buildOrderMenu();
  if (_editor) return;
  auto* checkColumn = new QVBoxLayout(_checkPane);
  checkColumn->setContentsMargins(1, 1, 1, 1);
  _editor = new CurrentCheckWidget(_model, editorInputs(), _checkPane);
  checkColumn->addWidget(_editor);
  layoutOrderMode();
}

// Spreads the work over two turns: the first builds the menu and schedules itself again, the
// second builds the editor. If something needed the order screen in between, the editor already
// exists and the chain stops.
void SpotOrdersPage::buildOrderScreenLater() {
  QPointer<SpotOrdersPage> self(this);
  runInALaterTurn(this, [self] {
    if (!self || self->_editor) return;
    if (!self->_menu) {
      self->buildOrderMenu();
      self->buildOrderScreenLater();
      return;
    }
    self->buildOrderEditor();
  });
}

// Lets the header's accessors hand out the panes, the menu, the editor and the handle without a
// null check by their callers.
SpotOrdersPage& SpotOrdersPage::builtOrderScreen() {
  buildOrderEditor();
  return *this;
}

// Makes a full new set from the page's present state. It is called again whenever the selected
// line, the saving flag or the phone layout changes, because the editor holds these as plain
// values.
CurrentCheckWidgetInputs SpotOrdersPage::editorInputs() {
  CurrentCheckWidgetInputs inputs;
  // The editor and the menu may free a callback while it runs (new inputs): each one
  // works on its own copy of the page pointer and checks it again after every call out.
  QPointer<SpotOrdersPage> self(this);
  auto hideCheck = [self] {
    const QPointer<SpotOrdersPage> page = self;
    if (!page) return;
    page->_checkShown = false;
    page->layoutOrderMode();
  };
  // Phones show the menu or the check; the editor offers the way back to the menu there only.
  _editorPhone = isMobileTerminal(deviceMode());
  if (_editorPhone) {
    inputs.showMenu = hideCheck;
    inputs.afterPayment = hideCheck;
  }
  // Only marks the page, so several changes in a row need not each run a rebuild.
  inputs.onChange = [self] {
    if (self) self->markNeedsRebuild();
  };
  inputs.onLineSelected = [self](std::optional<QString> id, std::shared_ptr<sales::Product> line) {
    const QPointer<SpotOrdersPage> page = self;
    if (!page || !page->_menu) return;
    // A phone shows the selector for a preorder line and for goods whose codes are scanned there.
    if (line && (page->isPreorder() || line->alcoholKran || (line->needCheckMark && !line->checkMarkByGtin)))
      page->_checkShown = false;
    // The pick hands the editor new inputs, and with them frees this callback.
    page->_menu->pickLine(std::move(id), std::move(line));
    if (page) page->layoutOrderMode();
  };
  inputs.clearSelection = [self] {
    if (self && self->_menu) self->_menu->clearSelection();
  };
  inputs.resetMenu = [self] {
    if (self && self->_menu) self->_menu->resetSearchAndCategories();
  };
  if (_menu) inputs.selectedLineId = _menu->selectedLineId();
  if (isPreorder()) {
    // The editor works on the page's own check here, not on the model's current one.
    inputs.ownCheck = _pageCheck;
    if (_selectedServing) inputs.selectedServingNumber = double(*_selectedServing);
    if (_selectedGuest) inputs.selectedGuestNumber = double(*_selectedGuest);
    inputs.onPreorderSelection = [self](std::optional<double> serving, std::optional<double> guest) {
      if (!self) return;
      // The editor speaks in doubles and the page keeps whole numbers: 2.0 is stored as 2, and no
      // value clears the selection.
      self->_selectedServing = serving ? std::optional<qint64>(qint64(*serving)) : std::nullopt;
      self->_selectedGuest = guest ? std::optional<qint64>(qint64(*guest)) : std::nullopt;
    };
    inputs.title = preorderTitle();
    inputs.preorderSaving = _saving;
    inputs.onSavePreorder = [self] {
      const QPointer<SpotOrdersPage> page = self;
      if (!page) return;
      // The coroutine starts at the call and goes on after its task object is gone, so the handle
      // can be dropped. It gives the editor new inputs before its first wait, which is why the
      // page pointer was copied to the stack.
      QCoro::Task<void> saving = page->saveReservationPreorder();
      (void)saving;
    };
  }
  return inputs;
}

// Made once, when the menu is built. The serving and guest are therefore passed as functions that
// read the page's fields at the time of asking, so a later pick in the editor is seen without new
// inputs.
QuickOrderMenuInputs SpotOrdersPage::menuInputs() {
  QuickOrderMenuInputs inputs;
  QPointer<SpotOrdersPage> self(this);
  if (isPreorder()) {
    inputs.preorderCheck = _pageCheck;
    inputs.preorderOrganizationId = _reservation->organizationId;
    inputs.reservationType = _reservation->type;
    inputs.selectedServing = [self]() -> std::optional<double> {
      if (!self || !self->_selectedServing) return std::nullopt;
      return double(*self->_selectedServing);
    };
    inputs.selectedGuest = [self]() -> std::optional<double> {
      if (!self || !self->_selectedGuest) return std::nullopt;
      return double(*self->_selectedGuest);
    };
    inputs.onPreorderChanged = [self] {
      if (self && self->_editor) self->_editor->repaintNow();
    };
  }
  inputs.showCheck = [self] {
    const QPointer<SpotOrdersPage> page = self;
    if (!page) return;
    page->_checkShown = true;
    page->layoutOrderMode();
  };
  inputs.onSelectionChanged = [self] {
    const QPointer<SpotOrdersPage> page = self;
    // The picked line is a plain value in the editor's inputs, so a new pick needs a new set. The
    // menu can exist a turn before the editor, hence the check.
    if (page && page->_editor) page->_editor->setInputs(page->editorInputs());
  };
  return inputs;
}

QString SpotOrdersPage::deviceMode() const { return windowDeviceMode(*this); }

// Landscape is always wide; portrait is wide only when its shorter side is above 1000. So 1280×800
// and 1200×1600 are wide, while 800×1280 is not.
bool SpotOrdersPage::isWideLayout(double width, double height) {
  return std::min(width, height) > 1000 || width > height;
}

bool SpotOrdersPage::isMobileTerminal(const QString& deviceMode) {
  return keyboard::isPhoneMode(deviceMode);
}

// At most one strip is on: 59 minutes left gives soon, 60 gives neither, and 0 or a negative
// number gives exceeded.
SpotOrdersPage::ShiftStrips SpotOrdersPage::shiftStripsFor(qint64 minutes) {
  return {minutes > 0 && minutes < 60, minutes <= 0};
}

// A wide 1280 px window gives 863.2 px, a narrow one of 800 px gives 428 px.
double SpotOrdersPage::getInitialLeftPanelWidth(bool wideLayout, double screenWidth) {
  return wideLayout ? 0.69 * screenWidth - 20 : 0.56 * screenWidth - 20;
}

// Waits for the first show because it needs the window's size and device mode. The flag keeps
// later shows from replacing a width the user has dragged since.
void SpotOrdersPage::readPanelWidthOnce() {
  if (_dependenciesRead) return;
  _dependenciesRead = true;
  const QWidget* w = window();
  _model.loadLeftPanelWidthFromStorage(deviceMode());
  if (const auto stored = _model.leftPanelWidth()) _panelWidth = *stored;
  else _panelWidth = getInitialLeftPanelWidth(isWideLayout(w->width(), w->height()), w->width());
}

// The width is read before rebuild(), whose layout step uses it. This rebuild is also the one that
// can schedule the textures, as that requires a visible page.
void SpotOrdersPage::showEvent(QShowEvent* event) {
  TabPage::showEvent(event);
  readPanelWidthOnce();
  rebuild();
}

void SpotOrdersPage::resizeEvent(QResizeEvent* event) {
  TabPage::resizeEvent(event);
  layoutOrderMode();
}

void SpotOrdersPage::onTabSelected() {
  // The same hall object as the reloaded list holds (the last match wins; no notice).
  if (const auto& selected = _model.getCurrentHall()) {
    // Halls are matched by id but compared by pointer below, so the model is touched only when the
    // list holds a newer object. If the id is no longer listed, the current hall stays.
    AppStateModel::HallPtr match;
    for (const auto& hall : _model.getHalls())
      if (hall->id == selected->id) match = hall;
    // The state object offers no silent setter: a notice is harmless here.
    if (match && match != selected) _model.setCurrentHall(match);
  }
}

// False for a preorder, which has no floor plan.
bool SpotOrdersPage::showsTableMode() const { return _tableMode && _main->currentWidget() == _tableMode; }

// Brings the page in line with the model on the till, or with the saving flag for a preorder, and
// lays the panes out at the end. It may run often, so the costly parts compare with what was shown
// last.
void SpotOrdersPage::rebuild() {
  if (!isPreorder()) {
    const auto& staff = _model.getAuthenticatedStaffMember();
    _terminalName->setText(_model.getTerminalName().value_or(QString()));
    const QString name = staff ? staff->name : QString();
    // Before the first layout the button may be very narrow; the floor of 40 px keeps the eliding
    // width positive.
    const int room = std::max(40, _staffName->width() - 8);
    // Eliding shapes the text: only for a new name or width, not on every notice.
    if (name != _staffNameShown || room != _staffNameRoom || _staffName->text().isEmpty() != name.isEmpty()) {
      _staffNameShown = name;
      _staffNameRoom = room;
      _staffName->setText(_staffName->fontMetrics().elidedText(name, Qt::ElideRight, room));
      _staffName->setToolTip(name);
    }

    std::optional<QString> latest;
    // An exception while reading the cloud information counts as no known version, so the rest of
    // the page is still rebuilt.
    try {
      if (const auto info = _model.getCloudInformation()) latest = info->latestVersion;
    } catch (const std::exception&) {
      latest.reset();
    }
    // The flag is needed for the first pass: with no known version, latest equals the empty
    // _shownVersion and the comparison alone would never build the strip.
    if (!_updateBuilt || latest != _shownVersion) {
      delete _update;
      _update = new TerminalUpdateStrip(latest);
      _update->setObjectName(QStringLiteral("terminalUpdateStrip"));
      // Index 0 keeps the update strip above the two shift strips, also after it has been
      // replaced.
      _column->insertWidget(0, _update);
      _shownVersion = latest;
      _updateBuilt = true;
    }
    const ShiftStrips strips = shiftStripsFor(_model.getMinutesUntilShiftExceeds24h());
    _soon->setVisible(strips.soon);
    _exceeded->setVisible(strips.exceeded);

    if (_model.shouldOpenTableMode()) {
      _main->setCurrentWidget(_tableMode);
      _tableMode->refresh();
    } else {
      // The order screen is needed now, so whatever the delayed build has not reached yet is built
      // on the spot.
      buildOrderEditor();
      _main->setCurrentWidget(_orderScreen);
    }
    // On the till the page follows the model's check; a preorder keeps the one made in its
    // constructor.
    _pageCheck = _model.getCurrentCheck();
    // Scheduled once and in a later turn, so loading textures does not hold up this rebuild. The
    // page may be hidden by then, hence the second visibility check.
    if (!_precacheScheduled && isVisible()) {
      _precacheScheduled = true;
      QPointer<SpotOrdersPage> self(this);
      runInALaterTurn(this, [self] {
        if (self && self->isVisible()) self->precacheTableTextures();
      });
    }
  } else {
    _main->setCurrentWidget(_orderScreen);
    // Freezes menu and editor together while saving, so that the check cannot drift from the map
    // already sent.
    _orderScreen->setEnabled(!_saving);
    _close->setEnabled(!_saving);
    if (Navigator* nav = Navigator::of(this))
      if (Route* route = nav->routeOf(this)) route->setBlocksPop(_saving);
  }
  layoutOrderMode();
}

void SpotOrdersPage::layoutOrderMode() {
  if (!_editor) return;
  // Crossing between phone and tablet changes which callbacks the editor gets. editorInputs()
  // updates _editorPhone, so this runs once per switch and not on each layout.
  if (_editor && isMobileTerminal(deviceMode()) != _editorPhone) _editor->setInputs(editorInputs());
  const QSize area = _orderScreen->size();
  // Both panes get the full area on a phone and only one is visible, so switching between them is
  // a matter of _checkShown.
  if (isMobileTerminal(deviceMode())) {
    _handle->hide();
    _menuPane->setVisible(!_checkShown);
    _checkPane->setVisible(_checkShown);
    _menuPane->setGeometry(0, 0, area.width(), area.height());
    _checkPane->setGeometry(0, 0, area.width(), area.height());
    return;
  }
  const int width = int(std::lround(_panelWidth));
  _menuPane->show();
  _checkPane->show();
  _menuPane->setGeometry(0, 0, std::max(0, width), area.height());
  // Leaves a 5 px gap between the panes: with 1280 px of area and a width of 863 the check pane
  // starts at 868 and is 412 px wide. The lower bound of 0 covers an area narrower than the menu.
  _checkPane->setGeometry(width + 5, 0, std::max(0, area.width() - width - 5), area.height());
  _handle->show();
  // The handle's height is set relative to the window and then mapped into the order screen, so
  // strips above do not shift it on the display. An 800 px high window puts it at 286, clamped to
  // stay inside the screen.
  const int screenTop = int(std::lround(window()->height() / 2.8));
  const int top = _orderScreen->mapFrom(window(), QPoint(0, screenTop)).y();
  _handle->move(width + 8, std::clamp(top, 0, std::max(0, area.height() - _handle->height())));
  // The handle lies over the check pane's left edge and has to be stacked above it.
  _handle->raise();
}

void SpotOrdersPage::startResizing() {
  _resizing = true;
  _handle->setResizing(true);
}

// Takes the window x directly as the menu's width. Positions within 200 px of the window's right
// edge are ignored and the last accepted width stays: in a 1280 px window, 1079 is taken and 1080
// is not.
void SpotOrdersPage::resizeTo(double windowX) {
  if (!_resizing) return;
  _model.setLastUpdateTime(appClock().now());
  if (windowX < window()->width() - 200) {
    _panelWidth = windowX;
    layoutOrderMode();
  }
}

void SpotOrdersPage::endResizing() {
  if (!_resizing) return;
  if (_panelWidth < window()->width() - 200) {
    // The storage call is given only the device mode, so the model has to receive the width first.
    // Moves during the drag change the page alone.
    _model.setLeftPanelWidth(_panelWidth);
    QCoro::Task<void> saving = _model.saveLeftPanelWidthToStorage(deviceMode());
    (void)saving;
    _resizing = false;
    _handle->setResizing(false);
  }
}

void SpotOrdersPage::precacheTableTextures() {
  if (_texturesPrecached) return;
  if (_model.getTables().empty()) {
    // Nothing loaded yet: the next build tries again.
    _precacheScheduled = false;
    return;
  }
  _texturesPrecached = true;
  const double dpr = devicePixelRatioF();
  std::vector<TextureRequest> requests;
  std::set<QString> seen;
  for (const auto& table : _model.getTables()) {
    if (!table || table->textureAsset.isEmpty()) continue;
    TextureRequest r{table->textureAsset, texturePixelSize(table->width, table->height, dpr)};
    // Tables that share a texture and a pixel size yield the same key, such as name@200x100, and
    // so a single request; the same texture in another size gets its own.
    const QString key = r.asset + QLatin1Char('@') + QString::number(r.pixels.width()) + QLatin1Char('x') +
                        QString::number(r.pixels.height());
    if (seen.insert(key).second) requests.push_back(r);
  }
  TableTextures::instance().precache(requests);
}

void SpotOrdersPage::signOutStaff() {
  QPointer<SpotOrdersPage> self(this);
  _model.logoutStaffMember();
  // Signing out notifies listeners, which may delete this page before the call returns.
  if (!self) return;
  if (_menu) _menu->clearSelection();
  if (rebuildEvents()) rebuildEvents()->add(QString::fromLatin1(kAuthenticatedRebuild));
}

void SpotOrdersPage::openReservationForm(const QString& reservationId) {
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  // The callback captures the model and not the page, so it still works if the page is gone when
  // the form reports a change. The model has to outlive the form.
  AppStateModel& model = _model;
  ReservationAddInputs inputs;
  inputs.reservationId = reservationId;
  // A change made there shows on the plan: today's reservations are read again.
  inputs.onChanged = [&model] {
    QCoro::Task<void> loading = model.loadTableReservations();
    (void)loading;
  };
  ReservationAddPage::open(nav, model, std::move(inputs));
}

// Names the guest by name, else by phone, else by the general word for a guest; empty strings
// count as missing. The table is added only when it has a name.
QString SpotOrdersPage::preorderTitle() const {
  if (!_reservation) return {};
  const auto& t = l10n::l10n(this);
  QString guest;
  if (_reservation->guestName && !_reservation->guestName->isEmpty()) guest = *_reservation->guestName;
  else if (_reservation->guestPhone && !_reservation->guestPhone->isEmpty()) guest = *_reservation->guestPhone;
  else guest = t.terminal75f0b58e4f();  // "Гость"
  // On the venue's wall clock, as the floor plan's marks show it.
  const qint64 startMs = _reservation->startDateTime.millisecondsSinceEpoch();
  const auto zone = _model.venueTimeZone(_reservation->organizationId);
  // A missing or unknown zone id gives an invalid zone, and the start is then shown in the
  // device's local time.
  const QTimeZone venue = zone ? QTimeZone(zone->toUtf8()) : QTimeZone();
  const QDateTime start = venue.isValid() ? QDateTime::fromMSecsSinceEpoch(startMs, venue)
                                          : QDateTime::fromMSecsSinceEpoch(startMs);
  QString title = guest + QStringLiteral(" · ") + start.toString(QStringLiteral("dd.MM.yy HH:mm"));
  if (_reservation->tableName && !_reservation->tableName->isEmpty())
    title += t.terminal055dc4d9e5(*_reservation->tableName);  // " · Стол {0}"
  return title;
}

// Locks the page, turns the check into a map, stores it, unlocks the page and then either closes
// with the saved reservation or shows an error and stays open. A second call during a save returns
// at once.
QCoro::Task<void> SpotOrdersPage::saveReservationPreorder() {
  if (_saving || !_reservation || !_pageCheck) co_return;
  // The page may be deleted while the request runs, so what is needed across the wait is held in
  // locals and members are reached through this pointer afterwards.
  QPointer<SpotOrdersPage> self(this);
  AppStateModel& model = _model;
  _saving = true;
  // _saving is already true, so the new inputs show the editor the saving state.
  checkEditor()->setInputs(editorInputs());
  rebuild();
  const Json preorder = preorderMapOfCheck(*_pageCheck);
  const ReservationPtr reservation = _reservation;
  std::shared_ptr<sales::Reservation> saved;
  std::optional<QString> error;
  if (!reservation->id) {
    // Not stored yet: the reservation comes back with the new preorder, nothing is sent.
    Json json = reservation->toJson();
    json["preorder"] = preorder;
    saved = sales::Reservation::fromJson(json, reservation->id);
  } else {
    // This copy keeps the repository alive until the answer arrives, even if the page has let go
    // of its own.
    const RepositoryPtr repository = _repository;
    if (repository) {
      QCoro::Task<std::optional<reservations::PreorderAnswer>> updating =
          repository->updateReservationPreorder(model.getCloudApiUrl(), preorder, *reservation->id);
      const std::optional<reservations::PreorderAnswer> answer = co_await std::move(updating);
      // With no repository or no answer, both saved and error stay empty and the default message
      // is used below.
      if (answer) {
        saved = answer->reservation;
        error = answer->error;
      }
    }
  }
  if (!self) co_return;
  // Cleared before the next two calls, since both read it: the editor leaves the saving state, and
  // rebuild() lifts the block on the route that the pop below has to pass.
  self->_saving = false;
  self->_editor->setInputs(self->editorInputs());
  self->rebuild();
  if (saved) {
    // Closing waits for the next event loop turn, so the page is not torn down while this
    // coroutine is still running. With the page as context, the timer does nothing if the page
    // goes first.
    QTimer::singleShot(0, self.data(), [self, saved] {
      if (!self) return;
      if (Navigator* nav = Navigator::of(self.data()))
        if (Route* route = nav->routeOf(self.data())) nav->popRoute(route, QVariant::fromValue(saved));
    });
    co_return;
  }
  // Reached only without a saved reservation; an empty error text is treated like none.
  const QString message = error && !error->isEmpty() ? *error : QString::fromUtf8(kPreorderSaveError);
  QCoro::Task<void> shown = DialogManager::showErrorDialog(message);
  co_await std::move(shown);
}

}  // namespace zelmora::ui
