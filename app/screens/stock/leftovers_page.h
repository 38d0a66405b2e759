#pragma once
// The leftovers page of the settings card "СКЛАДСКИЕ ОСТАТКИ": one card per
// warehouse the terminal (its organization) or the signed-in staff member
// (the organization of the bottom bar, or all) may see, at most one open at a
// time, and one search text for the rows of the open one.

#include "components/page_screen.h"
#include "state/app_state_model_fwd.h"

#include <QPointer>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QGridLayout;
class QScrollArea;

namespace zelmora::ui {

class MenuBottomLiquid;
class WarehouseLeftoversWidget;

class LeftoversPage final : public PageScreen {
  Q_OBJECT

 public:
  explicit LeftoversPage(AppStateModel& model, QWidget* parent = nullptr);
  ~LeftoversPage() override;

  const QString& searchText() const { return _searchText; }
  const std::optional<QString>& openWarehouseId() const { return _openWarehouseId; }
  // The toggle every card gets: the open one closes, any other opens.
  void toggleWarehouse(const QString& warehouseId);
  void setSearchText(const QString& text);
  // The cards in grid order, as last built.
  std::vector<WarehouseLeftoversWidget*> cards() const;
  WarehouseLeftoversWidget* card(const QString& warehouseId) const;
  int columns() const { return _columns; }
  MenuBottomLiquid* menuBottom() const;
  QScrollArea* scrollArea() const { return _scroll; }
  QWidget* gridContent() const { return _content; }
  // Below the last card, clear of the bar.
  static constexpr int lastCardGap = 40;

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutBody();

  AppStateModel& _model;
  QString _searchText;
  std::optional<QString> _openWarehouseId;
  QWidget* _body = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QGridLayout* _grid = nullptr;
  QPointer<MenuBottomLiquid> _menuBottom;
  bool _bottomForStaffToken = false;
  std::map<QString, WarehouseLeftoversWidget*> _cards;  // by warehouse id
  std::vector<QString> _order;
  int _columns = 2;
  int _laidOutColumns = 0;
};

}  // namespace zelmora::ui
