#pragma once
// Everything the catalog holds about one product, for the staff: picture,
// name and weight, description, composition, energy and macronutrients
// against the daily reference, and the price. It only shows.

#include "components/page_screen.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QBoxLayout;
class QImage;

namespace zelmora::ui {

class Navigator;
class Route;

class ProductPage final : public PageScreen {
  Q_OBJECT

 public:
  using ProductPtr = std::shared_ptr<sales::Product>;

  ProductPage(AppStateModel& model, ProductPtr product, QWidget* parent = nullptr);

  // The product page in a full-height sheet.
  static Route* open(Navigator* navigator, AppStateModel& model, ProductPtr product);
  // Makes the product selector open this page.
  static void installAsSelectorPage(AppStateModel& model);

  // Energy and macronutrients after the chosen options are taken off; `shown`
  // false when the block stays empty.
  struct Nutrition {
    double kcal = 0, protein = 0, fat = 0, carbs = 0;
    bool shown = false;
  };
  static Nutrition nutritionOf(const sales::Product& product);
  // "name  -  120.00 гр. нетто" lines of the loaded ingredients and preparations, in list order.
  static QStringList ingredientLines(const AppStateModel& model, const sales::Product& product, const QWidget* context);
  static QStringList preparationLines(const AppStateModel& model, const sales::Product& product, const QWidget* context);
  // The price row's text: the terminal organization's price and ".-"; none without one.
  static std::optional<QString> priceRowText(const sales::Product& product, const std::optional<QString>& organization);
  // The placeholder bowl, drawn at `side` pixels.
  static QImage placeholderBowl(int side);

  bool tabletLayout() const { return _tablet; }
  const ProductPtr& product() const { return _product; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void rebuild() override;

 private:
  QWidget* _buildTabletPage();
  QWidget* _buildMobilePage();
  // The header, texts, nutrition and price, one under the other, then a stretch.
  void _addTextParts(QBoxLayout* layout);
  QWidget* _buildProductPageHeader();
  QWidget* _buildProductPageImage(int maxSide, bool squareCorners);
  QWidget* _buildProductPageFullDescription();
  QWidget* _buildProductPageContents();
  QWidget* _buildPriceAndButton();
  QWidget* _buildKCal();

  AppStateModel& _model;
  ProductPtr _product;
  bool _tablet = false;
  bool _built = false;
};

}  // namespace zelmora::ui
