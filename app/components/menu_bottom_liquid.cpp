/*
 * Builds the bar's pills and search panel from two sources: the options a page hands in and the
 * state shared through the model. _build() throws the old pills away and makes new ones, while the
 * search panel is made once and put back into each new row. State notices arrive at rebuild(),
 * which compares a snapshot of what the pills show; new options and the search field's reports go
 * to _build() directly. A tap changes the model, opens a picker sheet or calls an option callback.
 * On phones the keyboard's reported height starts a measurement of the bar's place, and a changed
 * result leads to another _build().
 */
#include "components/menu_bottom_liquid.h"

#include "components/device_mode.h"
#include "components/list_bar_rules.h"
#include "components/long_list_selector.h"
#include "components/overlay_host.h"
#include "components/simple_glass.h"
#include "components/theme.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/text_controller.h"
#include "keyboard/text_view.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include <nlohmann/json.hpp>

#include <utility>
#include <qcoro/qcorotask.h>

#include <cmath>

namespace zelmora::ui {

namespace {

// The page may give the bar new options (and with them a new callback) while
// one of its callbacks runs: the running one is a copy, alive to its end.
template <typename Callback, typename... Args>
void runOptionCallback(const Callback& callback, Args&&... args) {
  // An option the page left unset is an empty std::function, and calling one throws
  // std::bad_function_call.
  if (!callback) return;
  const Callback running = callback;
  running(std::forward<Args>(args)...);
}
// Pills, search panel and the bar's own fixed height all count on this one value.
constexpr int kBottomToggleHeight = 50;
constexpr int kBottomGap = 10;
// These two strings are values, compared with the model's selected module and written back to it.
// They are not labels: translating them here would break the match in toggleFinanceModule().
const QString kBarShiftsModule = QStringLiteral("Кассовые смены");
const QString kBarTransactionsModule = QStringLiteral("Транзакции");

// The search panel: a tap beside the text gives the field its focus.
class SearchGlassPanel final : public QWidget {
 public:
  SearchGlassPanel(std::function<void()> onTap) : _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("bottomBarSearch"));
  }

 protected:
  // Accepting the press makes this widget the one that receives the matching release.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    e->accept();
    // A finger that slid off the panel before lifting does nothing.
    if (rect().contains(e->position().toPoint()) && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
};

// The caller does not await this task, so nobody above could catch what the save throws; it is
// caught and logged here. It takes the model and the value but nothing of the bar, so the bar may
// go while the save still runs. The model must outlive it.
QCoro::Task<void> saveOpenChecksFlagLoggingFailure(AppStateModel& model, bool value) {
  try {
    co_await model.saveShowOnlyOpenKitchenChecksToStorage(value);
  } catch (...) {
    debugLog(u"Could not save the kitchen's open-checks flag: " + errorText(std::current_exception()));
  }
}
}  // namespace

MenuBottomLiquid::MenuBottomLiquid(AppStateModel& model, MenuBottomLiquidOptions options, QWidget* parent)
    : Screen(parent), _model(model), _options(std::move(options)) {
  setObjectName(QStringLiteral("menuBottomLiquid"));
  // The row must exist before _build() fills it, and initState() must have made the text
  // controller before buildSearch() hands it to the field.
  _row = new QHBoxLayout(this);
  _row->setSpacing(0);
  initState();
  // Each pill repaints itself; the bar's own look shows no state.
  setRepaintsOnRebuild(false);
  // The organization (references), the halls (floor plan), the finance module (session), the staff
  // filter and its members (staff, checks) and the kitchen's open-checks flag (kitchen).
  listenTo(model, area::references | area::floorPlan | area::session | area::staff | area::checks | area::kitchen);
  state().onRelease([this] {
    // The field and its keyboard go with the bar.
    if (_searchField) _searchField->hideKeyboard();
  });
  // Goes past rebuild() and records the first snapshot, against which later notices are compared.
  _build();
}

// Released here, while the bar is whole: its release action reads the bar's own field.
MenuBottomLiquid::~MenuBottomLiquid() { dispose(); }

// Makes the text controller and, for a bar that must have one organization, settles the shared
// index. With organizations A, B, C and a terminal that belongs to B, the index becomes 1. If none
// matches, an index already set stays, and a missing one becomes 0.
void MenuBottomLiquid::initState() {
  _searchController = new keyboard::KeyboardTextController(this);
  // Where all organizations are allowed, a missing index is a valid choice and must not be filled
  // in.
  if (_options.allowAllOrganizations) return;
  // The shared index follows the terminal's organization (the last match counts); quietly.
  if (_model.getTerminalToken()) {
    if (const auto terminalOrganization = _model.getTerminalOrganization()) {
      const auto& list = _model.organizations();
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->id == *terminalOrganization) _model.setSelectedOrganizationIndexQuietly(int(i));
      }
    }
  }
  if (!_model.selectedOrganizationIndex()) _model.setSelectedOrganizationIndexQuietly(0);
}

// Replaces the options whole, callbacks included, so the page must pass a complete set each time.
// It builds without comparing, because the snapshot holds state from the model and would miss a
// change of, say, stopListOnly or linesView.
void MenuBottomLiquid::setOptions(MenuBottomLiquidOptions options) {
  _options = std::move(options);
  _build();
}

QString MenuBottomLiquid::deviceMode() const { return windowDeviceMode(*this); }

bool MenuBottomLiquid::phoneMode() const { return isShownOnPhone(*this); }

// _shown tells whether the state allows a bar, isVisible() whether the widget is displayed. The
// keyboard handlers ask this first, so their reports change nothing on a disposed or hidden bar.
bool MenuBottomLiquid::onScreen() const { return !isDisposed() && _shown && isVisible(); }

// Embedded bars have no margin, and a closed keyboard gives the resting 15. With the keyboard
// open, a phone uses the margin last measured by _updatePhoneKeyboardMargin(), while other devices
// compute theirs from the window's height.
double MenuBottomLiquid::bottomLift() const {
  if (_options.embedded) return 0;
  if (!_keyboardVisible) return 15;
  if (phoneMode()) return _phoneBottomMargin;
  return tabletKeyboardLift(window()->height(), _options.raiseAboveKeyboard);
}

// The lift is a bottom content margin: the bar grows taller and its pills rise inside it, while
// the widget is not moved by this code. Margins are whole pixels, hence the rounding.
void MenuBottomLiquid::applyMargins() {
  if (_options.embedded) {
    setContentsMargins(0, 0, 0, 0);
  } else {
    setContentsMargins(20, 0, 10, int(std::lround(bottomLift())));
  }
}

// Searches the current pills only and returns null for a toggle that was not built. Pills of an
// earlier build that still await deletion are not found, though they carry the same names.
GlassPill* MenuBottomLiquid::toggleNamed(const QString& name) const {
  for (GlassPill* t : _toggles) {
    if (t->objectName() == name) return t;
  }
  return nullptr;
}

// Makes one pill as a child of the bar; placing and showing it is left to _build(). The name
// becomes the object name that toggleNamed() looks for.
GlassPill* MenuBottomLiquid::buildButton(const QString& name, std::function<void()> action, const QString& text,
                                         bool fullText, std::optional<BarIcon> icon) {
  const bool dark = theme::isDarkMode();
  GlassPillOptions o;
  o.text = bottomBarToggleLabel(text, fullText);
  o.fontSize = 12;
  o.textColor = dark ? theme::white : theme::grey;
  o.dark = dark;
  o.height = kBottomToggleHeight;
  // Only a bar with the hall toggle has compact pills, and only below 600: at a window width of
  // 599 they may range from 84 to 120, at 600 they get the fixed width with a minimum of 94.
  if (_options.showHall && window()->width() < 600) {
    o.minWidth = 84;
    o.maxWidth = 120;
  } else {
    o.minWidth = 94;
    o.fixedWidth = true;
  }
  o.icon = icon;
  o.onTap = std::move(action);
  // Read when a tap comes, not when the pill is made.
  o.takesTaps = [this] { return !_options.isLoading; };
  auto* pill = new GlassPill(std::move(o), this);
  pill->setObjectName(name);
  return pill;
}

// Makes the panel on the first call and returns the same one afterwards. _build() runs on each
// text change, so a new field each time would lose focus and keyboard in the middle of typing.
// Colours, placeholder and padding are therefore read once, at the first call.
QWidget* MenuBottomLiquid::buildSearch() {
  if (_searchPanel) return _searchPanel;
  const bool dark = theme::isDarkMode();
  const QColor hint = dark ? theme::white : theme::grey;
  const bool compact = _options.showHall && window()->width() < 600;
  keyboard::VirtualKeyboardTextFieldOptions field;
  field.controller = _searchController;
  field.placeholder = l10n::l10n(this).terminal08dfa3ab3c();  // "ПОИСК"
  field.placeholderColor = hint;
  field.fontSize = 12;
  field.fontWeight = 500;
  field.backgroundColor = theme::transparent;
  field.decorationColor = theme::transparent;
  field.flat = true;
  field.clearIconSize = 18;
  field.padding = QMargins(compact ? 6 : 10, 0, 4, 0);
  auto* prefix = new BarIconView(BarIcon::Search, 19, hint);
  field.prefix = prefix;
  field.onChanged = [this](const QString& text, const keyboard::TextValue&) { onSearchTextChanged(text); };
  field.onClear = [this] { onSearchCleared(); };
  field.onKeyboardShown = [this] { onSearchKeyboardShown(); };
  field.onKeyboardHidden = [this] { onSearchKeyboardHidden(); };
  field.onKeyboardHeightChanged = [this](double h) { onSearchKeyboardHeight(h); };
  _searchField = new keyboard::VirtualKeyboardTextField(std::move(field));
  _searchField->setObjectName(QStringLiteral("bottomBarSearchField"));
  auto* panel = new SearchGlassPanel([this] {
    // While loading, a tap on the panel is ignored just as the pills ignore theirs.
    if (_options.isLoading || !_searchField) return;
    _searchField->textView()->setFocus(Qt::MouseFocusReason);
    _searchField->showKeyboard();
  });
  auto* glass = new SimpleGlass(_searchField, 50, dark, false);
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(glass);
  panel->setFixedHeight(kBottomToggleHeight);
  _searchPanel = panel;
  // Gives the bar ownership of the panel. A widget is hidden by setParent(), so it appears only
  // when _build() calls show() on it.
  _searchPanel->setParent(this);
  return _searchPanel;
}

// Takes a snapshot of the model's state behind the pills. Whatever _build() reads from the model
// has to be mirrored here, or a change of it would not reach the screen through rebuild().
MenuBottomLiquid::Shape MenuBottomLiquid::_shapeNow() const {
  Shape shape;
  const auto selected = _model.getSelectedOrganization(_options.allowAllOrganizations);
  shape.shown = !_model.organizations().empty() && (selected || _options.allowAllOrganizations);
  shape.phone = phoneMode();
  // Compared by address: another text object means other labels.
  shape.texts = &l10n::l10n(this);
  if (selected) {
    shape.organization = selected->id;
    shape.organizationName = selected->spotName;
  }
  // The same conditions as in _build() and chooseHall(): a hall counts if its organization is
  // known and, when one is selected, is the selected one. The three must stay alike, or the pill
  // and its picker would disagree.
  if (_options.showHall) {
    for (const auto& hall : _model.getHalls(_options.allowAllOrganizations)) {
      if (!hall->organizationId || !_model.getOrganizationById(*hall->organizationId)) continue;
      if (selected && hall->organizationId != selected->id) continue;
      shape.anyHall = true;
      break;
    }
    if (const auto hall = _options.selectedHallId ? _model.getHallById(*_options.selectedHallId) : nullptr) shape.hallName = hall->name;
  }
  shape.financeModule = _model.selectedFinanceModule();
  // An unset flag counts as false, so going from unset to false builds nothing.
  shape.openChecksOnly = _model.showOnlyOpenKitchenChecks.value_or(false);
  if (_options.showStaffMember) {
    const auto& filter = _model.getSelectedStaffMember();
    if (filter && filter->id) {
      shape.staffId = filter->id;
      const auto member = _model.getStaffMemberById(*filter->id);
      // A filter on a member the model does not know gives an empty name, the same label _build()
      // shows.
      shape.staffName = member ? member->name : QString();
    }
    // The pill does not show this list, but the picker's items are made during a build, so a
    // changed list has to cause one. The pointers are compared, not followed.
    for (const auto& member : _model.staffMembers())
      if (member) shape.staffMembers.push_back(member.get());
  }
  return shape;
}

void MenuBottomLiquid::rebuild() {
  // A notice that changes nothing the bar shows leaves its pills as they are (a finger may be on one).
  if (_builtShape && *_builtShape == _shapeNow()) return;
  _build();
}

// Records the snapshot, drops the old pills, decides whether the bar shows at all, then collects
// the items from left to right and lays them out. The snapshot comes first so that a bar that ends
// up hidden is compared correctly too.
void MenuBottomLiquid::_build() {
  _builtShape = _shapeNow();
  for (GlassPill* t : _toggles) {
    // The pill may be the one whose tap led here, so it is hidden now and deleted only when
    // control is back in the event loop.
    t->hide();
    t->deleteLater();
  }
  // The loop after this deletes layout items, which frees spacings and stretches but leaves the
  // widgets alone; the search panel survives it.
  _toggles.clear();
  while (QLayoutItem* item = _row->takeAt(0)) delete item;

  const auto selectedOrganization = _model.getSelectedOrganization(_options.allowAllOrganizations);
  _shown = !_model.organizations().empty() && (selectedOrganization || _options.allowAllOrganizations);
  if (_searchPanel) _searchPanel->setVisible(_shown && _options.showSearch);
  if (!_shown) {
    // Without an organization to show, the bar shrinks to zero height and keeps no pills.
    setContentsMargins(0, 0, 0, 0);
    setFixedHeight(0);
    return;
  }
  // Undoes the limits that setFixedHeight(0) left from a hidden build.
  setMinimumHeight(0);
  setMaximumHeight(QWIDGETSIZE_MAX);
  const auto& t = l10n::l10n(this);
  const bool phone = phoneMode();

  std::vector<QWidget*> items;
  // The order of these blocks is the order on screen. The view and stop-list pills name what a tap
  // leads to, the finance and open-checks pills what is set now. The first two pass the opposite
  // value to the page and change nothing themselves; the bar follows when setOptions() brings the
  // new value.
  if (_options.showViewToggle) {
    items.push_back(buildButton(
        QStringLiteral("viewToggle"), [this] { runOptionCallback(_options.onViewChanged, !_options.linesView); },
        _options.linesView ? t.terminala21729ad14()    // "Список"
                           : t.terminalffc280b9f4(),  // "Линии"
        true, _options.linesView ? BarIcon::BulletList : BarIcon::BarChart));
  }
  if (_options.showStopListToggle) {
    items.push_back(buildButton(
        QStringLiteral("stopListToggle"),
        [this] { runOptionCallback(_options.onStopListChanged, !_options.stopListOnly); },
        _options.stopListOnly ? t.terminalfd08da7a63()    // "Все"
                              : t.terminalcb12be3f09(),  // "Стоп-лист"
        true, std::nullopt));
    // With a stop-list toggle the search stands right after it, otherwise it comes last, added at
    // the end. The two conditions exclude each other, so the panel enters the row once.
    if (_options.showSearch) items.push_back(buildSearch());
  }
  if (_options.showOrganization) {
    items.push_back(buildButton(QStringLiteral("organizationToggle"), [this] { toggleOrganization(); },
                                selectedOrganization ? selectedOrganization->spotName
                                                     : t.terminalfd08da7a63(),  // "Все"
                                !selectedOrganization, BarIcon::House));
  }
  if (_options.showHall) {
    // Halls of known organizations; of the selected one when one is selected.
    bool any = false;
    for (const auto& hall : _model.getHalls(_options.allowAllOrganizations)) {
      if (!hall->organizationId || !_model.getOrganizationById(*hall->organizationId)) continue;
      if (selectedOrganization && hall->organizationId != selectedOrganization->id) continue;
      any = true;
      break;
    }
    // A pill that could only open an empty list is left out: with organization A selected and all
    // halls belonging to B there is no hall toggle.
    if (any) {
      const auto hall = _options.selectedHallId ? _model.getHallById(*_options.selectedHallId) : nullptr;
      items.push_back(buildButton(QStringLiteral("hallToggle"), [this] { chooseHall(); },
                                  hall ? hall->name : t.terminalcb1327ec3c(),  // "Залы"
                                  !_options.selectedHallId, BarIcon::Grid));
    }
  }
  if (_options.showFinanceModule) {
    // Any module other than the shifts one is labelled as transactions.
    items.push_back(buildButton(QStringLiteral("financeToggle"), [this] { toggleFinanceModule(); },
                                _model.selectedFinanceModule() == kBarShiftsModule
                                    ? t.terminal2cb1034b58()    // "Cмены" (Latin C)
                                    : t.terminal054fc64316(),  // "Транз-ии"
                                true, std::nullopt));
  }
  if (_options.showOpenChecksToggle) {
    items.push_back(buildButton(QStringLiteral("openChecksToggle"), [this] { toggleOpenChecks(); },
                                _model.showOnlyOpenKitchenChecks.value_or(false)
                                    ? t.terminaldcda93a973()    // "Откр."
                                    : t.terminalfd08da7a63(),  // "Все"
                                true, BarIcon::Document));
  }
  if (_options.showStaffMember) {
    Json staffItems = Json::array();
    for (const auto& member : _model.staffMembers()) {
      if (member) staffItems.push_back(member->toItemMap());
    }
    // Shared and constant: a picker sheet that is still open keeps the list it was given when a
    // later build stores a new one here.
    _staffItems = std::make_shared<const Json>(std::move(staffItems));
    const auto& filter = _model.getSelectedStaffMember();
    const bool chosen = filter && filter->id;
    QString label;
    if (chosen) {
      const auto member = _model.getStaffMemberById(*filter->id);
      label = member ? member->name : QString();
    } else {
      label = _options.allStaffLabel ? t.terminalfd08da7a63()  // "Все"
                                     : t.currentUserShort();   // "Я"
    }
    items.push_back(
        buildButton(QStringLiteral("staffToggle"), [this] { chooseStaffMember(); }, label, !chosen, BarIcon::Person));
  }
  if (_options.showSearch && !_options.showStopListToggle) items.push_back(buildSearch());

  // The panel may exist from an earlier build even if this one does not show it.
  if (_searchPanel) _searchPanel->setMinimumWidth(phone ? 100 : 180);
  const bool hasSearch = _options.showSearch;
  // The stretch in front pushes the toggles to the right end. A search panel takes the free width
  // itself, so none is needed then.
  if (_options.alignEnd && !hasSearch) _row->addStretch(1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    QWidget* item = items[i];
    const bool isSearch = item == _searchPanel;
    // Only the search panel has a stretch factor and grows. Three toggles without search and
    // without alignEnd come out as pill, 10, stretch, pill, 10, stretch, pill, 10.
    _row->addWidget(item, isSearch ? 1 : 0, Qt::AlignBottom);
    item->show();
    _row->addSpacing(kBottomGap);
    // Without a search panel the toggles spread over the width.
    if (!hasSearch && !_options.alignEnd && i + 1 < items.size()) _row->addStretch(1);
  }
  for (QWidget* item : items) {
    // The cast drops the search panel, so _toggles holds pills only, in row order.
    if (auto* pill = qobject_cast<GlassPill*>(item)) _toggles.push_back(pill);
  }
  applyMargins();
  // Must follow applyMargins(), whose result it reads. At rest this is 50 + 15 = 65, for an
  // embedded bar 50, and with a phone lift of 200 it is 250.
  setFixedHeight(kBottomToggleHeight + contentsMargins().bottom() + contentsMargins().top());
  // The new height can shift the bar, so its place is measured again. The half-pixel limit in
  // _updatePhoneKeyboardMargin() ends this cycle.
  if (phone && _keyboardVisible) scheduleLiftAfterFrame();
}

void MenuBottomLiquid::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  if (_keyboardVisible && phoneMode()) scheduleLiftAfterFrame();
}

void MenuBottomLiquid::moveEvent(QMoveEvent* event) {
  Screen::moveEvent(event);
  if (_keyboardVisible && phoneMode()) scheduleLiftAfterFrame();
}

// Several calls before the queued one runs lead to a single measurement. The call is bound to the
// bar and is dropped if the bar is destroyed first.
void MenuBottomLiquid::scheduleLiftAfterFrame() {
  if (_liftScheduled) return;
  _liftScheduled = true;
  // Queued behind the layout requests of this frame, so the bar is measured where it now stands.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before measuring, because the measurement may build and that build must be able
        // to schedule the next one.
        _liftScheduled = false;
        _updatePhoneKeyboardMargin();
      },
      Qt::QueuedConnection);
}

void MenuBottomLiquid::_updatePhoneKeyboardMargin() {
  if (!onScreen() || !_keyboardVisible || _keyboardHeight <= 0 || _options.embedded) return;
  OverlayHost* host = OverlayHost::of(this);
  if (!host || host->height() <= 0 || height() <= 0) return;  // not laid out yet: the next frame tries again
  // The widget's outer lower edge in the host's coordinates. height() includes the present lift,
  // which is part of the margins, so this is not the edge of the pills.
  const double barBottom = mapTo(host, QPoint(0, height())).y();
  const double lift = phoneKeyboardLift(barBottom, host->height(), _keyboardHeight);
  // A change of half a pixel or less counts as settled: 200 to 200.4 builds nothing, 200 to 212
  // does. Without this limit, builds and measurements could go on triggering each other.
  if (std::abs(lift - _phoneBottomMargin) <= 0.5) return;
  _phoneBottomMargin = lift;
  _build();
}

void MenuBottomLiquid::onSearchTextChanged(const QString& text) {
  _build();
  // Runs last, since the page may answer with new options or remove the bar; no member is used
  // after it.
  runOptionCallback(_options.onSearchChanged, text);
}

// Empties the text, closes the keyboard and then reports an empty search to the page.
void MenuBottomLiquid::onSearchCleared() {
  _searchController->clear();
  _build();
  if (_searchField) {
    _searchField->textView()->clearFocus();
    _searchField->hideKeyboard();
  }
  runOptionCallback(_options.onSearchChanged, QString());
}

void MenuBottomLiquid::onSearchKeyboardShown() {
  if (!onScreen()) return;
  _keyboardVisible = true;
  _build();
}

// Returns height and margin to their resting values, so the next opening on a phone starts from 15
// and not from the previous lift.
void MenuBottomLiquid::onSearchKeyboardHidden() {
  if (!onScreen()) return;
  _keyboardVisible = false;
  _keyboardHeight = 0;
  _phoneBottomMargin = 15;
  _build();
}

void MenuBottomLiquid::onSearchKeyboardHeight(double height) {
  // Only phones measure; elsewhere bottomLift() works from the window's height and needs no
  // report.
  if (!onScreen() || !phoneMode()) return;
  _keyboardHeight = height;
  _updatePhoneKeyboardMargin();
}

// Moves to the next organization, has the orders counted, and tells the page last. Listeners of
// the model may destroy the bar on the way, so the guard is asked before each further use of a
// member, _model included.
void MenuBottomLiquid::toggleOrganization() {
  QPointer<MenuBottomLiquid> self(this);
  const int count = int(_model.organizations().size());
  _model.setSelectedOrganizationIndex(
      nextOrganizationIndex(_model.selectedOrganizationIndex(), count, _options.allowAllOrganizations));
  if (!self) return;
  _model.countOrders();
  if (self) runOptionCallback(_options.onOrganizationChanged);
}

// Swaps the two known modules. Any other value stays as it is, yet the page is still told.
void MenuBottomLiquid::toggleFinanceModule() {
  QPointer<MenuBottomLiquid> self(this);
  const QString module = _model.selectedFinanceModule();
  if (module == kBarShiftsModule) {
    _model.setSelectedFinanceModule(kBarTransactionsModule);
  } else if (module == kBarTransactionsModule) {
    _model.setSelectedFinanceModule(kBarShiftsModule);
  }
  if (self) runOptionCallback(_options.onFinanceModuleChanged);
}

void MenuBottomLiquid::toggleOpenChecks() {
  // Started and left to run. No option callback belongs to this toggle; its label depends on the
  // model's flag, which is part of the snapshot.
  saveOpenChecksFlagLoggingFailure(_model, !_model.showOnlyOpenKitchenChecks.value_or(false));
}

void MenuBottomLiquid::chooseHall() {
  const auto selectedOrganization = _model.getSelectedOrganization(_options.allowAllOrganizations);
  Json items = Json::array();
  for (const auto& hall : _model.getHalls(_options.allowAllOrganizations)) {
    if (!hall->organizationId) continue;
    const auto organization = _model.getOrganizationById(*hall->organizationId);
    if (!organization) continue;
    if (selectedOrganization && hall->organizationId != selectedOrganization->id) continue;
    QString name = hall->name;
    // With all organizations listed, halls of the same name could not be told apart, so the
    // organization is added: "Терраса" of "Центр" reads "Терраса · Центр".
    if (!selectedOrganization) name += QStringLiteral(" · ") + organization->spotName;
    items.push_back(Json{{"itemId", u8(hall->id)}, {"itemName", u8(name)}, {"type", "hall"}});
  }
  QPointer<MenuBottomLiquid> self(this);
  PickerSheetOptions sheet;
  sheet.items = std::make_shared<const Json>(std::move(items));
  sheet.title = QStringLiteral("Выбор зала");
  sheet.showAllOption = true;
  sheet.selectedItemId = _options.selectedHallId;
  sheet.limit = 30;
  // The sheet may outlive the bar, so it holds a guarded pointer. A null item, or one without a
  // string id, reports an empty hall id. The bar stores nothing itself: the page has to pass the
  // choice back as selectedHallId.
  sheet.onItemSelected = [self](const Json* item) {
    if (!self) return;
    std::optional<QString> id;
    if (item && item->contains("itemId") && (*item)["itemId"].is_string()) id = qs((*item)["itemId"].get<std::string>());
    runOptionCallback(self->_options.onHallChanged, id);
  };
  showLongListSelectorSheet(this, std::move(sheet));
}

void MenuBottomLiquid::chooseStaffMember() {
  QPointer<MenuBottomLiquid> self(this);
  const auto& filter = _model.getSelectedStaffMember();
  PickerSheetOptions sheet;
  // The list comes from the last build, which is why the snapshot includes the staff members.
  sheet.items = _staffItems ? _staffItems : std::make_shared<const Json>(Json::array());
  sheet.title = QStringLiteral("Выбор сотрудника");
  sheet.showAllOption = true;
  sheet.selectedItemId = filter ? filter->id : std::nullopt;
  sheet.limit = 30;
  sheet.onItemSelected = [self](const Json* item) {
    if (!self) return;
    // Taken before any change: setting the filter may destroy the bar, and the guard is asked
    // again before the callback.
    AppStateModel& model = self->_model;
    if (!item) {
      model.setSelectedStaffMember(std::nullopt);
    } else if (item->contains("itemId") && (*item)["itemId"].is_string()) {
      const QString id = qs((*item)["itemId"].get<std::string>());
      const auto member = model.getStaffMemberById(id);
      // An unknown member or an unset kassaAdmin counts as false.
      model.setSelectedStaffMember(AppStateChecks::StaffAccess{id, member && member->kassaAdmin.value_or(false)});
    }
    if (self) runOptionCallback(self->_options.onStaffMemberChanged);
  };
  showLongListSelectorSheet(this, std::move(sheet));
}

}  // namespace zelmora::ui
