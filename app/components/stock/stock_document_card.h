#pragma once
// The stock document card family: the card of a transfer (or a production
// document) and the parts the other stock cards are made of. All parts are
// built from their inputs; the list item that shows a card owns its expanded
// mark and builds the card anew when anything changes.
//
//   auto* card = new StockDocumentCard(model, inputs);   // inputs: date, status, route, lines, ...

#include "services/stock/stock_document_costs.h"
#include "state/app_state_model_fwd.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QColor>
#include <QLayout>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QPainter;
class QRectF;
class QBoxLayout;

namespace zelmora::ui {

// The small pictures of the stock cards.
enum class StockGlyph {
  TickCircle, CrossCircle, Clock, Person, Building, ArrowRight, ChevronUp, ChevronDown, Tick, Cross,
  ExclamationCircle, Document, Box, QrCode
};

class StockGlyphView final : public QWidget {
  Q_OBJECT

 public:
  StockGlyphView(StockGlyph glyph, int size, const QColor& color, QWidget* parent = nullptr);
  StockGlyph glyph() const { return _glyph; }
  QColor color() const { return _color; }
  QSize sizeHint() const override { return {_size, _size}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  StockGlyph _glyph;
  int _size;
  QColor _color;
};

// A document line of a card: its box named `name` with a column `spacing`
// apart, and its first row begun with the line's number; the caller fills the
// row and adds it to the column.
struct StockCardLine {
  QWidget* box;
  QVBoxLayout* column;
  QHBoxLayout* row;
  QLabel* position;
};
StockCardLine stockCardLine(const QString& name, int index, int spacing, bool dark, QWidget* parent);

// The frame of a card painted by hand: its shadow a pixel below `outer`, then its fill and border.
void paintStockCardFrame(QPainter& p, const QRectF& outer, const stock::StockCardFrame& frame);

// The painted frame of a stock card (stockDocumentDecoration); a tap on it runs `onTap`.
class StockCardShell : public QWidget {
  Q_OBJECT

 public:
  explicit StockCardShell(QWidget* parent = nullptr);
  void setFrame(const stock::StockCardFrame& frame);
  const stock::StockCardFrame& frame() const { return _frame; }
  std::function<void()> onTap;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  stock::StockCardFrame _frame;
  bool _pressed = false;
};

// A route box: a label (a Russian text, localized when shown), a value and a tint.
struct StockDocumentLocation {
  QString label;
  QString value;
  QColor color;
  QString secondLine;  // a smaller line under the value (at most 2 lines); none when empty
};

struct StockMetaChip {
  StockGlyph glyph;
  QString text;
};

class StockDocumentHeader final : public QWidget {
  Q_OBJECT

 public:
  struct Fields {
    QString title;
    QString subtitle;
    StockGlyph icon = StockGlyph::Clock;
    QString badgeText;
    QColor color;
    bool isDark = false;
    bool expanded = false;
    std::function<void()> onToggle;
    QString toggleTooltip;
    QWidget* subtitleView = nullptr;  // shown instead of the subtitle
  };
  explicit StockDocumentHeader(Fields fields, QWidget* parent = nullptr);
  QLabel* titleLabel() const { return _title; }
  QLabel* subtitleLabel() const { return _subtitle; }
  QWidget* toggleButton() const { return _toggle; }
  StockGlyphView* badgeIcon() const { return _badge; }

 private:
  QLabel* _title;
  QLabel* _subtitle = nullptr;
  QWidget* _toggle;
  StockGlyphView* _badge;
};

// The route and, beside it from 650 logical pixels on (3 : 2, gap 16), else
// under it (gap 8), the amounts.
class StockRouteAndAmounts final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int sideBySideWidth = 650;
  StockRouteAndAmounts(QWidget* route, QWidget* amounts, QWidget* parent = nullptr);
  bool sideBySide() const { return _sideBySide; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place(int width);
  QWidget* _route;
  QWidget* _amounts;
  bool _sideBySide = false;
};

// The route boxes side by side with an arrow between neighbours.
QWidget* makeStockRoute(const std::vector<StockDocumentLocation>& locations, bool dark, const QColor& arrowColor,
                        QWidget* parent = nullptr);

class StockDocumentRetailSummary final : public QWidget {
  Q_OBJECT

 public:
  StockDocumentRetailSummary(const Json& items, bool isDark, const std::function<stock::Amount(const Json&)>& otherItemTotal,
                             const QString& currencySign, QWidget* parent = nullptr);
  QLabel* valueLabel() const { return _value; }

 private:
  QLabel* _value;
};

class StockItemRetailAmounts final : public QWidget {
  Q_OBJECT

 public:
  StockItemRetailAmounts(const Json& item, bool showFinance, bool isDark, stock::Amount amount,
                         const QString& currencySign, QWidget* parent = nullptr);
  QStringList texts() const;
};

// A label of the cards' small muted type.
QLabel* stockMutedLabel(const QString& text, bool dark, int size = 12, QWidget* parent = nullptr);
QColor stockMutedColor(bool dark);
QColor stockTextColor(bool dark);
// "dd.MM.yy, HH:mm" in local time.
QString stockDocumentDateText(const DateTime& time);
QWidget* makeStockMetaRow(const std::vector<StockMetaChip>& chips, bool dark, QWidget* parent = nullptr);
QWidget* makeStockDivider(bool dark, QWidget* parent = nullptr);

class StockDocumentCard final : public StockCardShell {
  Q_OBJECT

 public:
  struct Inputs {
    std::optional<DateTime> date;
    QString statusText;  // already in the interface language
    StockGlyph icon = StockGlyph::Clock;
    QColor color;
    std::vector<StockDocumentLocation> locations;
    bool showFinance = false;
    bool useRetailPrices = false;
    QString financeLabel;  // Russian
    Json items;            // the lines (null or a list)
    QString organizationId;
    QString itemsTitle;  // Russian
    bool expanded = false;
    std::function<void()> onToggle;
    std::vector<StockMetaChip> metaChips;
    bool produced = false;
    bool pending = false;
    std::vector<QWidget*> actions;  // taken over by the card
  };

  StockDocumentCard(AppStateModel& model, Inputs inputs, QWidget* parent = nullptr);

  StockDocumentHeader* header() const { return _header; }
  StockRouteAndAmounts* routeAndAmounts() const { return _routeAndAmounts; }
  QLabel* financeValue() const { return _financeValue; }
  StockDocumentRetailSummary* retailSummary() const { return _retailSummary; }
  QLabel* itemsTitleLabel() const { return _itemsTitle; }
  // The texts of the expanded line rows, one list per line.
  const std::vector<QStringList>& lineTexts() const { return _lineTexts; }

 private:
  QWidget* buildLine(AppStateModel& model, const Inputs& in, const Json& line, int index, bool dark,
                     const QString& sign);

  StockDocumentHeader* _header = nullptr;
  StockRouteAndAmounts* _routeAndAmounts = nullptr;
  QLabel* _financeValue = nullptr;
  StockDocumentRetailSummary* _retailSummary = nullptr;
  QLabel* _itemsTitle = nullptr;
  std::vector<QStringList> _lineTexts;
};

// The weight in the root unit of a line's measurement item (none when it is not loaded).
std::optional<double> stockLineWeightInRoot(const AppStateModel& model, const Json& line);

// What a card's line shows of the catalog: its unit's name and weight and its preparation's portion.
// A caller compares these before making a card again after a notice.
struct StockLineCatalog {
  QString unit;
  std::optional<double> weightInRoot;
  std::optional<double> portionWeight;
  bool operator==(const StockLineCatalog&) const = default;
};
std::vector<StockLineCatalog> stockLinesCatalog(const AppStateModel& model, const Json& lines);

}  // namespace zelmora::ui
