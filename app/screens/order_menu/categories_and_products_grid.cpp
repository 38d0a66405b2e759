/*
 * Lays out and paints the menu's tiles on one canvas inside a scroll area and turns presses on
 * that canvas into taps and back pans. A tile is only an index: categories come first, then
 * products, then the scan tile, and painting, tapping and lookup share that order. Content is read
 * from the model into `_content`, `_layoutCanvas` sizes the canvas for it and stores the `_shown`
 * snapshot, and a later notice is compared with that snapshot before anything is painted.
 * `_content` therefore has to be set before sizes or availability are asked for. Picks and back
 * steps leave through the callbacks in `_inputs`.
 */
#include "screens/order_menu/categories_and_products_grid.h"

#include "components/account_currency.h"
#include "components/device_mode.h"
#include "components/theme.h"
#include "records/cloud_information.h"
#include "records/product.h"
#include "records/product_category.h"
#include "screens/order_menu/menu_image_loader.h"
#include "screens/order_menu/order_menu_theme.h"
#include "screens/scanning/grid_scanner.h"
#include "state/app_state_model.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

namespace omt = order_menu_theme;

// The scrolled surface the cells are painted on.
class MenuGridCanvas final : public QWidget {
 public:
  explicit MenuGridCanvas(CategoriesAndProductsGrid* grid) : QWidget(nullptr), _grid(grid) {
    setObjectName(QStringLiteral("menuGridCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the exposed rectangle is handed on, which is what keeps a long menu from painting tiles
    // scrolled out of view.
    _grid->_paintCells(p, event->rect());
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The press is kept in both systems: global points measure the finger's movement even if the
    // canvas scrolls under it, and the local point finds the tile that was pressed.
    _pressGlobal = e->globalPosition().toPoint();
    _pressLocal = e->position().toPoint();
    _pressed = true;
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // A release whose press did not reach the canvas is ignored.
    if (!_pressed) return;
    _pressed = false;
    const QPoint global = e->globalPosition().toPoint();
    const QPoint moved = global - _pressGlobal;
    // Up to 10 pixels, across and down added together, is still a tap: a move of (6, 4) taps,
    // while (6, 5) goes to `pan`. The tile is the one under the press, not under the release, and
    // a tap in a gap does nothing.
    if (moved.manhattanLength() <= 10) {
      const int index = _grid->_tileAtCanvas(_pressLocal);
      if (index >= 0) _grid->tapTile(index);
      return;
    }
    _grid->pan(_pressGlobal, global);
  }

 private:
  CategoriesAndProductsGrid* _grid;
  QPoint _pressGlobal;
  QPoint _pressLocal;
  bool _pressed = false;
};

namespace {

QString gridCurrencySign(const AppStateModel& model) { return accountCurrencySymbol(model); }

qint64 gridNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

CategoriesAndProductsGrid::CategoriesAndProductsGrid(AppStateModel& model, CategoriesAndProductsGridInputs inputs,
                                                     QWidget* parent)
    : Screen(parent), _model(model), _inputs(std::move(inputs)) {
  setObjectName(QStringLiteral("categoriesAndProductsGrid"));
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("menuGridScroll"));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The canvas keeps the size `_layoutCanvas` gives it; a resizable widget would be stretched by
  // the scroll area instead.
  _scroll->setWidgetResizable(false);
  _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  _scroll->viewport()->setAutoFillBackground(false);
  _canvas = new MenuGridCanvas(this);
  _scroll->setWidget(_canvas);
  // The tiles follow the viewport's width, which the scroll area sets after its own resize.
  _scroll->viewport()->installEventFilter(this);
  // Has to follow `setWidget`, which turns the widget's background fill on.
  _canvas->setAutoFillBackground(false);  // the pane shows through between the tiles
  connect(&MenuImageLoader::instance(), &MenuImageLoader::imageReady, this, [this](const QString& url) {
    if (!isDisposed()) _imageReady(url);
  });
  // The canvas repaints when what it paints changes: the menu and its availability (catalog), the
  // terminal's organization and the account's currency (session), the organizations (references).
  setRepaintsOnRebuild(false);
  listenTo(model, area::catalog | area::session | area::references);
  // The content comes before the layout, since the canvas height follows from the number of tiles.
  _content = order_menu::gridContent(_model, _inputs.searchText, _inputs.position, isPreorder());
  _layoutCanvas();
  // Hardware scans reach the grid from its creation on; a preorder's grid takes none.
  if (!isPreorder()) {
    new GridScanner(model, this,
                    [this](std::shared_ptr<sales::Product> product, std::optional<QString> barcode, bool startCheckMark) {
                      // A copy: what the pick does may give this grid new inputs.
                      if (const auto picked = _inputs.onProductPicked)
                        picked(std::move(product), std::move(barcode), startCheckMark);
                    });
  }
}

CategoriesAndProductsGrid::~CategoriesAndProductsGrid() = default;

// Only another search text or menu position reads the content anew and scrolls back to the top;
// with the same view the reader's place is kept. The comparison has to be made before the new
// inputs are moved in. The layout runs in both cases, as the organization the tiles are painted
// with may differ.
void CategoriesAndProductsGrid::setInputs(CategoriesAndProductsGridInputs inputs) {
  const bool sameView = inputs.searchText == _inputs.searchText && inputs.position == _inputs.position;
  _inputs = std::move(inputs);
  if (!sameView) {
    _content = order_menu::gridContent(_model, _inputs.searchText, _inputs.position, isPreorder());
    _scroll->verticalScrollBar()->setValue(0);
  }
  _layoutCanvas();
}

void CategoriesAndProductsGrid::rebuild() {
  _content = order_menu::gridContent(_model, _inputs.searchText, _inputs.position, isPreorder());
  // `_shownNow` reads `_content`, so the fresh content is stored first. The size is compared too,
  // because the column count follows the window and can change while the content stays the same.
  if (_shownNow() == _shown && _canvas->size() == _canvasSize()) return;
  _layoutCanvas();
}

CategoriesAndProductsGrid::Shown CategoriesAndProductsGrid::_shownNow() const {
  Shown s;
  s.content = _content;
  s.available.reserve(_content.products.size());
  const int categories = int(_content.categories.size());
  // One flag per product in product order; `tileAvailable` takes tile indexes, hence the offset by
  // the number of categories.
  for (int i = 0; i < int(_content.products.size()); ++i) s.available.push_back(tileAvailable(categories + i));
  s.dark = theme::isDarkMode();
  s.terminalOrganizationId = _model.getTerminalOrganization().value_or(QString());
  s.currencySign = gridCurrencySign(_model);
  return s;
}

void CategoriesAndProductsGrid::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  _scroll->setGeometry(rect());
  _layoutCanvas();
}

bool CategoriesAndProductsGrid::eventFilter(QObject* watched, QEvent* event) {
  // The size check avoids a second layout when the canvas already fits the viewport. The event is
  // passed on either way.
  if (watched == _scroll->viewport() && event->type() == QEvent::Resize && _canvas->size() != _canvasSize())
    _layoutCanvas();
  return Screen::eventFilter(watched, event);
}

// The window's shape decides, not the grid's own: 1280 by 800 gives 5 columns, 800 by 1280 gives
// 3, and a square window 3.
int CategoriesAndProductsGrid::columns() const {
  const QWidget* w = window();
  return w->width() > w->height() ? 5 : 3;
}

QRect CategoriesAndProductsGrid::tileRect(int index) const {
  const int cols = columns();
  const int width = _scroll->viewport()->width();
  // The side stays fractional and each edge is rounded by itself, so rounding errors don't add up
  // across a row. With a gap of 10, a width of 1000 and 3 columns the side is 326.67: the tiles
  // start at 0, 337 and 673, and the last ends exactly at 1000. Widths may thus differ by a pixel.
  // The floor of 1 keeps a tile from vanishing in a very narrow viewport.
  const double side = std::max(1.0, (width - (cols - 1) * omt::tileGap) / double(cols));
  const int row = index / cols, col = index % cols;
  const int x = int(std::lround(col * (side + omt::tileGap)));
  const int y = int(std::lround(row * (side + omt::tileGap)));
  const int right = int(std::lround(col * (side + omt::tileGap) + side));
  const int bottom = int(std::lround(row * (side + omt::tileGap) + side));
  // QRect's second corner is inclusive, so one is taken off the right and bottom edges.
  return QRect(QPoint(x, y), QPoint(right - 1, bottom - 1));
}

QSize CategoriesAndProductsGrid::_canvasSize() const {
  const int count = tileCount();
  int height = 0;
  // The last tile is in the lowest row, so its bottom edge gives the height; the 1 undoes QRect's
  // inclusive bottom. An empty grid still gets a canvas one pixel high.
  if (count > 0) height = tileRect(count - 1).bottom() + 1 + omt::gridBottomSpace;
  return {_scroll->viewport()->width(), std::max(height, 1)};
}

void CategoriesAndProductsGrid::_layoutCanvas() {
  _canvas->resize(_canvasSize());
  _shown = _shownNow();
  _canvas->update();
}

int CategoriesAndProductsGrid::_tileAtCanvas(QPoint point) const {
  const int count = tileCount();
  if (count == 0) return -1;
  const int cols = columns();
  const QRect first = tileRect(0);
  const double pitch = first.width() + omt::tileGap;
  const int col = int(point.x() / pitch), row = int(point.y() / pitch);
  if (col < 0 || col >= cols || row < 0) return -1;
  const int index = row * cols + col;
  // The division finds only a candidate. This check turns away points in the gaps, and slightly
  // negative ones, which the cast to int rounds to column or row 0.
  if (index >= count || !tileRect(index).contains(point)) return -1;
  return index;
}

// Counts in tile order, so the result can go straight to `tapTile` or `tileRect`. A category wins
// over a product of the same name.
int CategoriesAndProductsGrid::indexOfTile(const QString& name) const {
  int i = 0;
  for (const auto& c : _content.categories) {
    if (c->name == name) return i;
    ++i;
  }
  for (const auto& p : _content.products) {
    if (p->name == name) return i;
    ++i;
  }
  return -1;
}

bool CategoriesAndProductsGrid::tileAvailable(int index) const {
  const int categories = int(_content.categories.size());
  if (index < categories) return true;
  const int product = index - categories;
  if (product < int(_content.products.size()))
    return isPreorder() || _model.isProductAvailableInThisCafe(*_content.products[size_t(product)]);
  return true;
}

void CategoriesAndProductsGrid::tapTile(int index) {
  if (index < 0 || index >= tileCount()) return;
  const int categories = int(_content.categories.size());
  if (index < categories) {
    // Tiles are not kept as objects: one is made for the tap with its callback, as another is made
    // for each paint.
    CategoryItem(_content.categories[size_t(index)], _inputs.onCategoryPicked).tap();
    return;
  }
  const int product = index - categories;
  if (product < int(_content.products.size())) {
    ProductItem(_content.products[size_t(product)], tileAvailable(index), _inputs.onProductPicked).tap();
    return;
  }
  BarcodeItem(_inputs.onProductPicked).tap(this);
}

void CategoriesAndProductsGrid::pan(QPoint from, QPoint to) {
  // Only the distance to the right counts; a mainly vertical drag that also drifts far enough
  // right goes back too.
  if (to.x() - from.x() > omt::backPanMin) {
    if (const auto back = _inputs.onBack) back();  // a copy: going back gives this grid new inputs
  }
}

// Gathered once per paint and shared by its tiles. The fade callback holds `this`, so the context
// must not outlive the grid.
MenuTileContext CategoriesAndProductsGrid::_tileContext() {
  MenuTileContext context;
  context.dark = theme::isDarkMode();
  const QString mode = windowDeviceMode(*this);
  context.landscapeDeviceMode = mode == u"phoneLandscape" || mode == u"tabletLandscape";
  context.organizationId = _inputs.organizationId;
  context.terminalOrganizationId = _model.getTerminalOrganization().value_or(QString());
  context.currencySign = gridCurrencySign(_model);
  context.image = [](const QString& url) { return MenuImageLoader::instance().imageFor(url); };
  context.fade = [this](const QString& url) { return _fade(url); };
  return context;
}

double CategoriesAndProductsGrid::_fade(const QString& url) const {
  auto it = _fadeStarts.constFind(url);
  // A picture with no recorded arrival is drawn at full strength at once. For the others the share
  // of the fade time gone by counts: 50 ms into a 200 ms fade would give 0.25. The clamp also
  // covers a system clock that was set back.
  if (it == _fadeStarts.cend()) return 1.0;
  return std::clamp(double(gridNowMs() - *it) / omt::imageFadeMs, 0.0, 1.0);
}

void CategoriesAndProductsGrid::_imageReady(const QString& url) {
  _fadeStarts.insert(url, gridNowMs());
  _canvas->update();
  // Repaints through the fade.
  QPointer<QWidget> canvas(_canvas);
  // The extra 16 ms makes the last repaint fall after the fade's end, so the picture isn't left
  // slightly transparent: a 200 ms fade would get its last one at 208 ms.
  for (int ms = 16; ms <= omt::imageFadeMs + 16; ms += 16)
    QTimer::singleShot(ms, _canvas, [canvas] {
      if (canvas) canvas->update();
    });
}

void CategoriesAndProductsGrid::_paintCells(QPainter& p, const QRect& exposed) {
  const int count = tileCount();
  // Reset before the early return, so an empty grid reports 0 tiles painted.
  _lastPainted = 0;
  if (count == 0) return;
  const MenuTileContext context = _tileContext();
  const int cols = columns();
  const double pitch = tileRect(0).width() + omt::tileGap;
  const int firstRow = std::max(0, int(exposed.top() / pitch));
  const int lastRow = int(exposed.bottom() / pitch);
  const int categories = int(_content.categories.size());
  const int products = int(_content.products.size());
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = 0; col < cols; ++col) {
      const int index = row * cols + col;
      // Indexes rise along the rows, so the first one past the end finishes the whole paint, not
      // just this row.
      if (index >= count) return;
      const QRectF box = tileRect(index);
      if (!box.intersects(exposed)) continue;
      ++_lastPainted;
      if (index < categories) {
        // The empty callback is enough here, as these tiles are only painted; `tapTile` makes its
        // own with the real ones.
        CategoryItem(_content.categories[size_t(index)], {}).paint(p, box, context);
      } else if (index < categories + products) {
        ProductItem(_content.products[size_t(index - categories)], tileAvailable(index), {}).paint(p, box, context);
      } else {
        BarcodeItem({}).paint(p, box, context);
      }
    }
  }
}

}  // namespace zelmora::ui
