#pragma once
// The menu's tiled grid: the categories and products of the menu position or
// of the search, and in the home setting a last tile that opens the camera
// scan sheet. Only the cells on screen are made and painted; taps go back to
// the menu through callbacks, and a pan to the right goes one step back.

#include "components/screen.h"
#include "screens/order_menu/menu_tiles.h"
#include "screens/order_menu/order_menu_rules.h"
#include "state/app_state_model_fwd.h"

#include <QHash>
#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;

namespace zelmora::ui {

struct CategoriesAndProductsGridInputs {
  std::optional<QString> organizationId;  // the preorder's organization; none at home
  QString searchText;
  order_menu::MenuPosition position;
  std::function<void()> onBack;
  ProductPickedCallback onProductPicked;
  std::function<void(std::shared_ptr<sales::ProductCategory>)> onCategoryPicked;
};

class CategoriesAndProductsGrid final : public Screen {
  Q_OBJECT

 public:
  CategoriesAndProductsGrid(AppStateModel& model, CategoriesAndProductsGridInputs inputs, QWidget* parent = nullptr);
  ~CategoriesAndProductsGrid() override;

  void setInputs(CategoriesAndProductsGridInputs inputs);
  const CategoriesAndProductsGridInputs& inputs() const { return _inputs; }
  bool isPreorder() const { return _inputs.organizationId.has_value(); }

  const order_menu::GridContent& content() const { return _content; }
  int tileCount() const { return _content.tileCount(); }
  int columns() const;
  // The cell of tile `index` in the grid's own coordinates (before scrolling).
  QRect tileRect(int index) const;
  // Taps tile `index` as a finger would.
  void tapTile(int index);
  // The index of the first tile showing `name` (category or product), or -1.
  int indexOfTile(const QString& name) const;
  bool tileAvailable(int index) const;
  QScrollArea* scrollArea() const { return _scroll; }
  // Tiles made by the last paint (the cells on screen).
  int lastPaintedTiles() const { return _lastPainted; }
  // The grid's pan from `from` to `to` (global positions), as a finger would.
  void pan(QPoint from, QPoint to);

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class MenuGridCanvas;
  void _layoutCanvas();
  QSize _canvasSize() const;
  // What the canvas paints from the state: a notice that changes none of it paints nothing.
  struct Shown {
    order_menu::GridContent content;
    std::vector<bool> available;
    bool dark = false;
    QString terminalOrganizationId;
    QString currencySign;
    bool operator==(const Shown&) const = default;
  };
  Shown _shownNow() const;
  void _paintCells(QPainter& p, const QRect& exposed);
  int _tileAtCanvas(QPoint point) const;
  MenuTileContext _tileContext();
  void _imageReady(const QString& url);
  double _fade(const QString& url) const;

  AppStateModel& _model;
  CategoriesAndProductsGridInputs _inputs;
  order_menu::GridContent _content;
  Shown _shown;
  QScrollArea* _scroll = nullptr;
  QWidget* _canvas = nullptr;
  QHash<QString, qint64> _fadeStarts;  // pictures that arrived while shown
  int _lastPainted = 0;
};

}  // namespace zelmora::ui
