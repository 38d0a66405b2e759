#pragma once
// The floating bar at the bottom of the list pages: a search field served by
// the on-screen keyboard and up to seven toggles (view, stop-list,
// organization, hall, shifts or transactions, open or all, staff member).
// Filters shared by all pages live in AppStateModel; the others only report
// to the page, which passes its state back in. While the search field's
// keyboard is open the bar lifts itself above it.

#include "components/list_bar_icons.h"
#include "components/screen.h"
#include "keyboard/keyboard_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace zelmora::ui {

class GlassPill;
class SimpleGlass;

struct MenuBottomLiquidOptions {
  bool showOrganization = false;
  bool showHall = false;  // also the compact toggles on narrow screens
  std::optional<QString> selectedHallId;
  std::function<void(std::optional<QString> hallId)> onHallChanged;
  bool showStaffMember = false;
  bool showOpenChecksToggle = false;
  bool isLoading = false;
  bool showSearch = false;
  bool showStopListToggle = false;
  bool stopListOnly = false;
  bool showViewToggle = false;
  bool linesView = false;
  bool showFinanceModule = false;
  bool allowAllOrganizations = false;
  bool allStaffLabel = false;
  std::function<void(const QString& text)> onSearchChanged;  // required with showSearch
  std::function<void(bool stopListOnly)> onStopListChanged;
  std::function<void(bool linesView)> onViewChanged;
  std::function<void()> onOrganizationChanged;
  std::function<void()> onStaffMemberChanged;
  std::function<void()> onFinanceModuleChanged;  // required with showFinanceModule
  bool alignEnd = false;
  bool raiseAboveKeyboard = false;
  bool embedded = false;
};

class MenuBottomLiquid final : public Screen {
  Q_OBJECT

 public:
  MenuBottomLiquid(AppStateModel& model, MenuBottomLiquidOptions options, QWidget* parent = nullptr);
  ~MenuBottomLiquid() override;

  // The page passes its own state back in (loading, stop-list, view, hall).
  void setOptions(MenuBottomLiquidOptions options);
  const MenuBottomLiquidOptions& options() const { return _options; }

  // The toggles left to right, as last built.
  const std::vector<GlassPill*>& toggles() const { return _toggles; }
  GlassPill* toggleNamed(const QString& name) const;
  QWidget* searchPanel() const { return _searchPanel; }
  keyboard::VirtualKeyboardTextField* searchField() const { return _searchField; }
  keyboard::KeyboardTextController* searchController() const { return _searchController; }

  bool keyboardVisible() const { return _keyboardVisible; }
  double keyboardHeight() const { return _keyboardHeight; }
  double phoneBottomMargin() const { return _phoneBottomMargin; }
  // The bottom margin the bar keeps now.
  double bottomLift() const;

  // The search field's reports.
  void onSearchTextChanged(const QString& text);
  void onSearchCleared();
  void onSearchKeyboardShown();
  void onSearchKeyboardHidden();
  void onSearchKeyboardHeight(double height);
  void _updatePhoneKeyboardMargin();

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void initState();
  bool onScreen() const;
  bool phoneMode() const;
  QString deviceMode() const;
  void applyMargins();
  void scheduleLiftAfterFrame();
  QWidget* buildSearch();
  GlassPill* buildButton(const QString& name, std::function<void()> action, const QString& text, bool fullText,
                         std::optional<BarIcon> icon);
  // What the bar's pills show from the state: a notice that changes none of it builds nothing.
  struct Shape {
    bool shown = false;
    bool phone = false;
    const void* texts = nullptr;
    std::optional<QString> organization;
    QString organizationName;
    bool anyHall = false;
    std::optional<QString> hallName;
    QString financeModule;
    bool openChecksOnly = false;
    std::optional<QString> staffId;
    QString staffName;
    std::vector<const void*> staffMembers;  // the picker's list at the build
    bool operator==(const Shape&) const = default;
  };
  Shape _shapeNow() const;
  void _build();
  void toggleOrganization();
  void toggleFinanceModule();
  void toggleOpenChecks();
  void chooseHall();
  void chooseStaffMember();

  AppStateModel& _model;
  MenuBottomLiquidOptions _options;
  QHBoxLayout* _row = nullptr;
  std::vector<GlassPill*> _toggles;
  QWidget* _searchPanel = nullptr;
  keyboard::VirtualKeyboardTextField* _searchField = nullptr;
  keyboard::KeyboardTextController* _searchController = nullptr;
  bool _keyboardVisible = false;
  double _keyboardHeight = 0;
  double _phoneBottomMargin = 15;
  bool _liftScheduled = false;
  bool _shown = false;
  std::shared_ptr<const Json> _staffItems;  // the staff members as picker items at the last build
  std::optional<Shape> _builtShape;
};

}  // namespace zelmora::ui
