#pragma once
// The stop-list tab ("Наличие"): for one organization, the products with an
// online (restricted) quantity, the other recipe cards and the modifier
// options, each with its availability switch; a search over all three and a
// stop-list mode that shows only what is switched off. On a phone the three
// groups are collapsible sections of one list; elsewhere three columns.
// Only the rows in view are built.

#include "components/page_frame.h"
#include "components/tab_page.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"

#include <QPointer>
#include <QString>

#include <array>
#include <optional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace zelmora::ui {

class AppBar;
class MenuBottomLiquid;
class WindowedRows;

class GoodsAvailabilityPage final : public TabPage {
  Q_OBJECT

 public:
  enum Group { OnlineGroup = 0, OtherGroup = 1, ModifiersGroup = 2 };
  static constexpr int emptyRowHeight = 44;
  static constexpr int endSpace = 80;    // below the last row, clear of the bar
  static constexpr int phoneEndSpace = 90;
  static constexpr int minSectionHeight = 260;

  GoodsAvailabilityPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  ~GoodsAvailabilityPage() override;

  // The page's state (kept while the page lives).
  bool stopListOnly() const { return _stopListOnly; }
  const QString& searchText() const { return _searchText; }
  bool sectionExpanded(int group) const { return _expanded.at(std::size_t(group)); }
  void setSearchText(const QString& text);
  void setStopListOnly(bool on);
  void toggleSection(int group);

  // What the last build showed.
  const std::shared_ptr<sales::Organization>& organization() const { return _organization; }
  bool phoneLayout() const { return _phone; }
  bool showsNotFound() const;
  QLabel* notFoundLabel() const { return _notFound; }
  WindowedRows* groupList(int group) const { return _lists.at(std::size_t(group)); }
  QPushButton* sectionHeader(int group) const { return _sectionHeaders.at(std::size_t(group)); }
  QLabel* groupTitle(int group) const { return _titles.at(std::size_t(group)); }
  MenuBottomLiquid* menuBottom() const;
  AppBar* appBar() const { return _frame.appBar(); }
  // The rows of a group as the model lists them: products, modifier groups, or null for texts and spaces.
  const std::vector<std::shared_ptr<sales::Product>>& groupProducts(int group) const {
    static const std::vector<std::shared_ptr<sales::Product>> none;
    const auto& products = _products.at(std::size_t(group));
    return products ? *products : none;
  }
  const std::vector<std::shared_ptr<sales::Modifier>>& shownModifiers() const { return _modifierRows; }

  // The organization whose availability the page shows and edits.
  static std::shared_ptr<sales::Organization> pageOrganization(const AppStateModel& model);
  // Whether the bottom bar offers the organization switch.
  static bool showsOrganizationSwitch(const AppStateModel& model);

 protected:
  void rebuild() override;
  void paintEvent(QPaintEvent*) override { PageFrame::paintBackground(this); }
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // What a group's rows show: a notice that changes none of it keeps them, a finger on one with it.
  struct GroupShown {
    std::array<int, 3> sizes{};  // phone portrait, phone, section height
    bool stopListOnly = false;
    QString emptyText;
    std::shared_ptr<const void> products;  // the state's StopListRows
    std::vector<std::shared_ptr<const void>> modifiers;  // groups and their options, a null after each row
    bool sameAs(const GroupShown& other) const;
  };
  void buildLayout(bool phone);
  void fillGroups();
  void layoutBody();
  static void refreshRow(QWidget* row);
  static void refreshBuiltRows(WindowedRows* list);

  AppStateModel& _model;
  PageFrame _frame;
  bool _stopListOnly = false;
  QString _searchText;
  std::array<bool, 3> _expanded{false, false, false};

  std::shared_ptr<sales::Organization> _organization;
  QString _builtOrganizationId;
  bool _phone = false;
  bool _phonePortrait = false;
  bool _layoutBuilt = false;
  bool _fillWhenShown = false;  // rows wait for the page to be seen
  QWidget* _body = nullptr;
  QWidget* _content = nullptr;  // the groups, rebuilt when the layout changes
  QScrollArea* _phoneScroll = nullptr;
  QLabel* _notFound = nullptr;
  std::array<WindowedRows*, 3> _lists{nullptr, nullptr, nullptr};
  std::array<QPushButton*, 3> _sectionHeaders{nullptr, nullptr, nullptr};
  std::array<QLabel*, 3> _titles{nullptr, nullptr, nullptr};
  std::array<QWidget*, 3> _sectionCards{nullptr, nullptr, nullptr};
  // Shared with the group's rows, which read them as they come into view.
  std::array<std::shared_ptr<const std::vector<std::shared_ptr<sales::Product>>>, 3> _products;
  std::vector<std::shared_ptr<sales::Modifier>> _modifierRows;
  std::array<std::optional<GroupShown>, 3> _groupsShown;
  QPointer<MenuBottomLiquid> _menuBottom;
  bool _barShowsOrganization = false;
};

}  // namespace zelmora::ui
