/*
 * Builds a read-only page for one product and lays it out again when the window crosses the tablet
 * size. The constructor and resizeEvent both go through rebuild, which chooses the two-column or
 * the one-column page. Both pages fill their text column with _addTextParts, and a block with
 * nothing to show is a null widget that gets skipped there. The static helpers work out texts and
 * numbers from the record and the model, while the builders only arrange them. The picture widget
 * draws a placeholder at once and fades the loaded image in over it when the shared loader reports
 * the link.
 */
#include "screens/order_menu/product_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/device_mode.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/kcal_details.h"
#include "records/modifier.h"
#include "records/product.h"
#include "screens/order_menu/kcal_indicator.h"
#include "screens/order_menu/menu_image_loader.h"
#include "screens/order_menu/order_menu_rules.h"
#include "screens/order_menu/order_menu_theme.h"
#include "screens/product_selector/product_details_selection_widget.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

namespace zelmora::ui {

namespace {

// The colour goes into the style sheet as #RRGGBB, because name() leaves the alpha out, so only
// opaque colours come out as passed.
QLabel* productPageLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, bool wrap = true) {
  auto* label = new QLabel(text);
  label->setFont(theme::font(size, weight));
  label->setWordWrap(wrap);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
  return label;
}

QColor productPageTextColor() { return theme::isDarkMode() ? theme::white : theme::black; }

// The picture: the placeholder until the link's picture is decoded, then the picture fading in.
class ProductPageImage final : public QWidget {
 public:
  // An image the loader already holds is taken here and shown at full opacity, since _opacity
  // starts at 1; only one that arrives later fades in. With an empty link the loader is never
  // asked and the placeholder stays.
  ProductPageImage(QString url, int maxSide, bool squareCorners)
      : _url(std::move(url)), _maxSide(maxSide), _square(squareCorners) {
    setObjectName(QStringLiteral("productPageImage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(maxSide);
    if (!_url.isEmpty()) {
      _image = MenuImageLoader::instance().imageFor(_url);
      connect(&MenuImageLoader::instance(), &MenuImageLoader::imageReady, this, [this](const QString& url) {
        // The loader is shared and its signal goes to every picture widget, so links of other
        // pictures are dropped here.
        if (url != _url) return;
        _image = MenuImageLoader::instance().imageFor(_url);
        _opacity = 0;
        _fadeStep();
      });
    }
  }
  bool showsPlaceholder() const { return _image.isNull(); }

 protected:
  // A square as wide as the column, at most the largest side.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const int side = std::min(width(), _maxSide);
    // Setting the height causes another resize event. The comparison ends that loop: with a
    // maximum of 600, a width of 700 gives side 600 and a width of 350 gives 350, and the second
    // event finds the height already equal.
    if (height() != side) setFixedHeight(side);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int side = std::min(width(), _maxSide);
    // A column wider than the maximum centres the square: width 700 and side 600 leave 50 px on
    // the left.
    const QRectF box((width() - side) / 2.0, 0, side, side);
    QPainterPath clip;
    if (_square) clip.addRect(box);
    else clip.addRoundedRect(box, 16, 16);
    // The clip is set before both drawings, so the placeholder and the picture get the same
    // corners. The placeholder stays fully opaque underneath, which lets the picture blend over it
    // during the fade.
    p.setClipPath(clip);
    p.drawImage(box, ProductPage::placeholderBowl(side));
    if (!_image.isNull()) {
      p.setOpacity(_opacity);
      p.drawImage(box, _image);
    }
  }

 private:
  // Each step adds 16/300, about 0.053, so the 19th reaches 1.0 and is capped there. The first
  // step runs at once and 18 waits of 16 ms follow, about 0.3 s in all.
  void _fadeStep() {
    _opacity = std::min(1.0, _opacity + 16.0 / 300.0);
    update();
    if (_opacity < 1.0) {
      QPointer<ProductPageImage> self(this);
      QTimer::singleShot(16, this, [self] {
        if (self) self->_fadeStep();
      });
    }
  }

  QString _url;
  int _maxSide;
  bool _square;
  QImage _image;
  double _opacity = 1.0;
};

// A missing number counts as 0, so sums can run without further checks.
double productPageNumber(const std::optional<sales::Number>& n) { return n ? n->toDouble() : 0.0; }

// "{0}  -  {1} гр. нетто" for every recipe row whose `idKey` names a known
// ingredient or preparation (`nameOf` answers its name).
QStringList recipeLinesOfProductPage(const sales::ConstJsonPtr& rows, const char* idKey, const QWidget* context,
                                     const std::function<std::optional<QString>(const QString&)>& nameOf) {
  // Rows that are no objects, lack a text id or name something unknown are skipped, so the result
  // can be shorter than the recipe, or empty. A known row with the number 120 gives its name and
  // "120.00".
  QStringList lines;
  if (!rows || !rows->is_array()) return lines;
  const auto& t = l10n::l10n(context);
  for (const Json& row : *rows) {
    if (!row.is_object() || !row.contains(idKey) || !row[idKey].is_string()) continue;
    const std::optional<QString> name = nameOf(QString::fromStdString(row[idKey].get<std::string>()));
    if (!name) continue;
    const double quantity = row.value("nettoQuantity", Json(0)).is_number() ? row["nettoQuantity"].get<double>() : 0.0;
    lines << t.terminal14f5aed354(*name, QString::number(quantity, 'f', 2));  // "{0}  -  {1} гр. нетто"
  }
  return lines;
}

// The page scrolls as one: `content` inside a frameless scroll area.
QScrollArea* productPageScroll(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("productPageScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the width of the viewport, so long labels wrap and the page scrolls
  // downwards instead of sideways.
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);
  return scroll;
}

}  // namespace

// The first layout is provisional: without a parent, window() is the page itself, with whatever
// size it has by now. resizeEvent corrects the choice once the page sits in its real window.
ProductPage::ProductPage(AppStateModel& model, ProductPtr product, QWidget* parent)
    : PageScreen(parent), _model(model), _product(std::move(product)) {
  setObjectName(QStringLiteral("productPage"));
  appBar()->setLeading(appBarBackButton(this));
  appBar()->setTitle(l10n::l10n(this).terminalf5441f6aee());  // "Описание"
  rebuild();
}

// Returns null and creates nothing without a navigator or a product, so callers may pass on the
// result of a lookup unchecked.
Route* ProductPage::open(Navigator* navigator, AppStateModel& model, ProductPtr product) {
  if (!navigator || !product) return nullptr;
  return showModalBottomSheet(navigator, new ProductPage(model, std::move(product)), {.fullHeight = true});
}

void ProductPage::installAsSelectorPage(AppStateModel& model) {
  // The opener outlives this call and keeps only a pointer to the model, so the model must live as
  // long as the opener can be used. Another call replaces the opener with one for its own model.
  AppStateModel* state = &model;
  ProductDetailsSelectionWidget::productPageOpener() = [state](QWidget* context, ProductPtr line) {
    open(Navigator::of(context), *state, std::move(line));
  };
}

void ProductPage::resizeEvent(QResizeEvent* event) {
  PageScreen::resizeEvent(event);
  const QWidget* w = window();
  // The shorter side decides, so turning the device does not change the layout: 800 x 1280 and
  // 1280 x 800 are both tablet, 390 x 844 is mobile. Rebuilding only on a change keeps the widgets
  // and the scroll position through ordinary resizes. The same test stands in rebuild and must
  // stay equal to this one.
  const bool tablet = std::min(w->width(), w->height()) >= 600;
  if (!_built || tablet != _tablet) rebuild();
}

void ProductPage::rebuild() {
  const QWidget* w = window();
  // Both flags are set before setBody, so a resize event caused by the new body finds the layout
  // up to date and does not build it again.
  _tablet = std::min(w->width(), w->height()) >= 600;
  _built = true;
  setBody(_tablet ? _buildTabletPage() : _buildMobilePage());
}

ProductPage::Nutrition ProductPage::nutritionOf(const sales::Product& product) {
  Nutrition n;
  // The totals start from the whole product, and each chosen option is then subtracted. A product
  // of 500 kcal with one chosen option of 120 kcal ends at 380.
  n.kcal = productPageNumber(product.kcalTotal);
  if (product.kcalDetails) {
    n.protein = productPageNumber(product.kcalDetails->protein);
    n.fat = productPageNumber(product.kcalDetails->fat);
    n.carbs = productPageNumber(product.kcalDetails->carbs);
  }
  for (const auto& group : product.modifiers) {
    if (!group) continue;
    for (const auto& option : group->options) {
      if (!option || !option->isChosen() || !option->kcalTotal || !option->kcalDetails) continue;
      const Json& d = *option->kcalDetails;
      // An option counts only when all three keys are there, otherwise not even its energy is
      // taken off. The check also guards the lookup below, since operator[] on a const Json needs
      // an existing key. A value that is present but not a number counts as 0.
      if (!d.is_object() || !d.contains("protein") || !d.contains("carbs") || !d.contains("fat")) continue;
      auto num = [&](const char* key) { return d[key].is_number() ? d[key].get<double>() : 0.0; };
      // Once per option, whatever its quantity.
      n.kcal -= option->kcalTotal->toDouble();
      n.protein -= num("protein");
      n.fat -= num("fat");
      n.carbs -= num("carbs");
    }
  }
  // The block needs a protein entry in the product's own details and an energy that is not zero
  // after the subtraction. A product of 120 kcal whose chosen option takes off 120 therefore shows
  // nothing.
  n.shown = product.kcalDetails && product.kcalDetails->protein && n.kcal != 0;
  return n;
}

QStringList ProductPage::ingredientLines(const AppStateModel& model, const sales::Product& product,
                                         const QWidget* context) {
  return recipeLinesOfProductPage(product.ingredients, "ingredientId", context,
                                  [&model](const QString& id) -> std::optional<QString> {
                                    const auto ingredient = model.getIngredientById(id);
                                    if (!ingredient) return std::nullopt;
                                    return ingredient->name;
                                  });
}

QStringList ProductPage::preparationLines(const AppStateModel& model, const sales::Product& product,
                                          const QWidget* context) {
  return recipeLinesOfProductPage(product.preparations, "preparationId", context,
                                  [&model](const QString& id) -> std::optional<QString> {
                                    std::optional<QString> name;
                                    // There is no early exit: a later entry with the same id
                                    // overwrites the name found before.
                                    for (const auto& p : model.preparations())  // the last one with the id
                                      if (p && p->id == id) name = p->name;
                                    return name;
                                  });
}

std::optional<QString> ProductPage::priceRowText(const sales::Product& product,
                                                 const std::optional<QString>& organization) {
  if (!organization || !product.pricesPerOrganization) return std::nullopt;
  const auto* entry = product.pricesPerOrganization->find(*organization);
  // Two checks, because the organization may have no entry or an entry without a value. Either way
  // there is no row; unlike the tile's price, this one does not fall back to another price.
  if (!entry || !*entry) return std::nullopt;
  return (*entry)->toString() + QStringLiteral(".-");
}

QImage ProductPage::placeholderBowl(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(order_menu_theme::noPictureFill);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // All measures are fractions of the side, so the drawing scales. At side 400 the steam lines are
  // 10 px thick and start at x 152, 200 and 248, and the bowl spans x 80 to 320 and y 200 to 304.
  const qreal s = side;
  // Steam, the bowl, its rim and foot.
  p.setPen(QPen(order_menu_theme::noPictureStroke, s * 0.025, Qt::SolidLine, Qt::RoundCap));
  for (int i = -1; i <= 1; ++i) {
    QPainterPath steam;
    const qreal x = s * (0.5 + i * 0.12);
    steam.moveTo(x, s * 0.42);
    steam.cubicTo(x - s * 0.05, s * 0.36, x + s * 0.05, s * 0.31, x, s * 0.24);
    p.drawPath(steam);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(order_menu_theme::noPicturePlate);
  QPainterPath bowl;
  bowl.moveTo(s * 0.2, s * 0.5);
  bowl.lineTo(s * 0.8, s * 0.5);
  bowl.cubicTo(s * 0.8, s * 0.68, s * 0.66, s * 0.76, s * 0.5, s * 0.76);
  bowl.cubicTo(s * 0.34, s * 0.76, s * 0.2, s * 0.68, s * 0.2, s * 0.5);
  p.drawPath(bowl);
  p.setBrush(order_menu_theme::noPictureDome);
  // The rim and the foot are drawn after the bowl because they overlap its edges: at side 400 the
  // rim covers y 188 to 208 and the foot begins at 300, 4 px above the bowl's lowest point.
  p.drawRoundedRect(QRectF(s * 0.17, s * 0.47, s * 0.66, s * 0.05), s * 0.025, s * 0.025);
  p.drawRoundedRect(QRectF(s * 0.4, s * 0.75, s * 0.2, s * 0.04), s * 0.02, s * 0.02);
  return image;
}

QWidget* ProductPage::_buildProductPageHeader() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("productPageHeader"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  auto* name = productPageLabel(_product->name, 24, QFont::Bold, productPageTextColor());
  name->setObjectName(QStringLiteral("productPageName"));
  row->addWidget(name);
  if (_product->weight) {
    auto* weight = productPageLabel(l10n::l10n(this).terminal51154fb891(_product->weight->toString()), 16,  // "{0} г."
                                    QFont::Normal, theme::grey, false);  // "{0} г."
    weight->setObjectName(QStringLiteral("productPageWeight"));
    // Aligned to the bottom, the smaller weight text stands by the lower edge of the larger name.
    row->addWidget(weight, 0, Qt::AlignBottom);
  }
  row->addStretch(1);
  return box;
}

QWidget* ProductPage::_buildProductPageImage(int maxSide, bool squareCorners) {
  // An absent link becomes an empty one, for which the picture widget keeps its placeholder.
  return new ProductPageImage(_product->imageLink.value_or(QString()), maxSide, squareCorners);
}

QWidget* ProductPage::_buildProductPageFullDescription() {
  if (!_product->fullDescription) return nullptr;
  auto* label = productPageLabel(*_product->fullDescription, 16, QFont::Normal, productPageTextColor());
  label->setObjectName(QStringLiteral("productPageDescription"));
  return label;
}

QWidget* ProductPage::_buildProductPageContents() {
  const auto& t = l10n::l10n(this);
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("productPageContents"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  const QColor text = productPageTextColor();
  auto heading = [&](const QString& s) { column->addWidget(productPageLabel(s, 16, QFont::DemiBold, text)); };
  auto body = [&](const QString& s) { column->addWidget(productPageLabel(s, 15, QFont::Normal, text)); };
  // The test looks at the raw rows, while the lines come from the filtered ones; an absent or
  // empty list leaves out the heading as well.
  if (_product->ingredients && _product->ingredients->is_array() && !_product->ingredients->empty()) {
    heading(t.terminalb8757e2859());  // "Ингредиенты: "
    for (const QString& line : ingredientLines(_model, *_product, this)) body(line);
  }
  if (_product->preparations && _product->preparations->is_array() && !_product->preparations->empty()) {
    heading(t.terminal3be848ab38());  // "П/Ф: "
    for (const QString& line : preparationLines(_model, *_product, this)) body(line);
  }
  if (_product->recipe && !_product->recipe->isEmpty()) {
    heading(t.terminal3cc7b0549b());  // "Процесс приготовления: "
    body(*_product->recipe);
  }
  if (_product->recipeComments && !_product->recipeComments->isEmpty()) {
    heading(t.terminale22c445372());  // "Доп. информация: "
    body(*_product->recipeComments);
  }
  return box;
}

QWidget* ProductPage::_buildKCal() {
  const Nutrition n = nutritionOf(*_product);
  if (!n.shown) return nullptr;
  const auto& t = l10n::l10n(this);
  const auto daily = _model.calculateRecommendedDailyIntake();
  auto value = [&](const char* key) {
    // A nutrient without a daily reference is passed on as 0.
    auto it = daily.find(QString::fromLatin1(key));
    return it == daily.end() ? 0.0 : it->second;
  };
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("productPageNutrition"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 8, 0, 8);
  row->setSpacing(16);
  row->addStretch(1);
  row->addWidget(new KcalIndicator(n.kcal, value("kcal"), t.nutritionCalories()));      // "К"
  row->addWidget(new KcalIndicator(n.protein, value("protein"), t.nutritionProtein()));  // "Б"
  row->addWidget(new KcalIndicator(n.fat, value("fat"), t.nutritionFat()));              // "Ж"
  row->addWidget(new KcalIndicator(n.carbs, value("carbs"), t.nutritionCarbs()));        // "У"
  row->addStretch(1);
  return box;
}

QWidget* ProductPage::_buildPriceAndButton() {
  const auto text = priceRowText(*_product, _model.getTerminalOrganization());
  if (!text) return nullptr;
  auto* label = productPageLabel(*text, 26, QFont::Bold, productPageTextColor(), false);
  label->setObjectName(QStringLiteral("productPagePrice"));
  return label;
}

void ProductPage::_addTextParts(QBoxLayout* layout) {
  // A braced list is evaluated from left to right, so this order is the order on the page. Null
  // parts, such as a missing description or price, leave no gap.
  for (QWidget* part : {_buildProductPageHeader(), _buildProductPageFullDescription(), _buildProductPageContents(),
                        _buildKCal(), _buildPriceAndButton()})
    if (part) layout->addWidget(part);
  layout->addStretch(1);
}

QWidget* ProductPage::_buildTabletPage() {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(24, 24, 24, 24);
  row->setSpacing(24);
  // Without a link there is no picture column and the text takes the full width. A link that is
  // present but empty still gets the column, with the placeholder.
  if (_product->imageLink) {
    QWidget* picture = _buildProductPageImage(400, false);
    picture->setFixedWidth(400);
    row->addWidget(picture, 0, Qt::AlignTop);
  }
  auto* right = new QVBoxLayout;
  right->setSpacing(14);
  _addTextParts(right);
  // The text widgets were added while this layout had no parent; they become children of content
  // here, when it joins the row.
  row->addLayout(right, 1);
  return productPageScroll(content);
}

QWidget* ProductPage::_buildMobilePage() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 0, 16, 24);
  column->setSpacing(14);
  // Phones get square corners; a small window on another device takes this page too, but with
  // rounded ones.
  const bool square = isShownOnPhone(*this);
  if (_product->imageLink) column->addWidget(_buildProductPageImage(600, square));
  _addTextParts(column);
  return productPageScroll(content);
}

}  // namespace zelmora::ui
