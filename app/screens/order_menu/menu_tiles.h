#pragma once
// The grid's tiles: a category, a product and the barcode tile. They are light
// values made for the cells on screen at each paint and for a tap, never kept.

#include "records/sales_fwd.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace zelmora::ui {

// What every tile of one paint shares.
struct MenuTileContext {
  bool dark = false;
  bool landscapeDeviceMode = false;  // phoneLandscape, tabletLandscape: the larger type
  std::optional<QString> organizationId;  // the preorder's organization; none at home
  QString terminalOrganizationId;
  QString currencySign;
  // The picture of a link (null while loading or when it failed) and how far its fade-in is (0..1).
  std::function<QImage(const QString& url)> image;
  std::function<double(const QString& url)> fade;
};

using ProductPickedCallback =
    std::function<void(std::shared_ptr<sales::Product> product, std::optional<QString> barcode, bool startCheckMark)>;

class CategoryItem final {
 public:
  CategoryItem(std::shared_ptr<sales::ProductCategory> category,
               std::function<void(std::shared_ptr<sales::ProductCategory>)> onPicked);
  QString key() const;
  void paint(QPainter& p, const QRectF& box, const MenuTileContext& context) const;
  void tap() const;

 private:
  std::shared_ptr<sales::ProductCategory> _category;
  std::function<void(std::shared_ptr<sales::ProductCategory>)> _onPicked;
};

class ProductItem final {
 public:
  ProductItem(std::shared_ptr<sales::Product> product, bool available, ProductPickedCallback onPicked);
  QString key() const;  // realId, else name
  bool available() const { return _available; }
  void paint(QPainter& p, const QRectF& box, const MenuTileContext& context) const;
  // Picks the product when it is available; nothing otherwise.
  void tap() const;

 private:
  std::shared_ptr<sales::Product> _product;
  bool _available;
  ProductPickedCallback _onPicked;
};

class BarcodeItem final {
 public:
  // Opens the camera scan sheet; the scanning part installs it. The sheet
  // hands a product over with its barcode and marking flag.
  using CameraSheetOpener = std::function<void(QWidget* context, ProductPickedCallback onPicked)>;
  static CameraSheetOpener& cameraScanSheetOpener();

  explicit BarcodeItem(ProductPickedCallback onPicked) : _onPicked(std::move(onPicked)) {}
  void paint(QPainter& p, const QRectF& box, const MenuTileContext& context) const;
  void tap(QWidget* context) const;

 private:
  ProductPickedCallback _onPicked;
};

// The tile's white (dark: near-black) rounded body with its faint shadow.
void paintTileBody(QPainter& p, const QRectF& box, bool dark);
// The barcode viewfinder drawn into `box`.
void paintViewfinderIcon(QPainter& p, const QRectF& box, const QColor& color);

}  // namespace zelmora::ui
