/*
 * Builds the card of one stock document from plain inputs and paints its frame and glyphs by hand.
 * The card's constructor works from top to bottom: frame, header, route with amounts, chips, then
 * the lines if expanded, then the action buttons. Expansion is fixed at construction, so showing
 * or hiding the lines takes a new card. The line helpers read loosely shaped JSON and turn missing
 * or mistyped fields into empty text, while units and portion weights come from the model. The
 * document total is given the same cost calculation that prices each line.
 */
#include "components/stock/stock_document_card.h"

#include "components/account_currency.h"
#include "components/card_header_row.h"
#include "components/flow_layout.h"
#include "components/stock_document_presentation.h"
#include "components/theme.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmora::ui {

namespace {

// Writes the alpha as well, to three decimals: an alpha of 0.08 ends the text with 0.080.
// QColor::name() without a format would drop it, and the pale badge and location fills would turn
// solid.
QString colourCss(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(float(alpha));
  return c;
}

// Base of the card's text labels. Wrapping is on by default, so callers that need a single line
// have to turn it off afterwards.
QLabel* cardLabel(const QString& text, int size, QFont::Weight weight, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(theme::font(size, weight));
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colourCss(colour)));
  return label;
}

// The object check comes first, so a line that is null, a number or an array reads as one without
// members.
const Json* lineMember(const Json& line, const char* key) { return line.is_object() ? json::member(line, key) : nullptr; }

// A number or null under the key gives empty text just like a missing key, so get<std::string>()
// is never asked for another type and cannot throw.
QString lineText(const Json& line, const char* key) {
  const Json* v = lineMember(line, key);
  return v && v->is_string() ? qs(v->get<std::string>()) : QString();
}

// The unit after a line's quantity.
QString lineUnit(const AppStateModel& model, const Json& line) {
  const QString type = lineText(line, "type");
  // Decided before measurementItemId is read, so a preparation shows grams even when the line
  // names another unit.
  if (type == u"preparation") return QStringLiteral("гр.");
  const QString unitId = lineText(line, "measurementItemId");
  if (!unitId.isEmpty()) {
    // An id the model does not know falls through to the defaults below: a product gets its piece
    // unit, other types get no unit.
    if (const auto unit = model.getMeasurementItemById(unitId)) return unit->name;
  }
  if (type == u"product") return QStringLiteral("шт.");
  return QString();
}

}  // namespace

// ---- glyphs ------------------------------------------------------------------------------

StockGlyphView::StockGlyphView(StockGlyph glyph, int size, const QColor& color, QWidget* parent)
    : QWidget(parent), _glyph(glyph), _size(size), _color(color) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
}

void StockGlyphView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Shapes are given on a 24 by 24 grid and scaled to the widget. At size 18 the factor is 0.75,
  // so the pen of 2 comes out 1.5 pixels wide. New glyphs must keep to the grid whatever size they
  // are shown at.
  const double s = _size / 24.0;
  p.scale(s, s);
  QPen pen(_color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (_glyph) {
    case StockGlyph::TickCircle:
      p.drawEllipse(QRectF(3, 3, 18, 18));
      p.drawPolyline(QPolygonF({QPointF(8, 12.5), QPointF(11, 15.5), QPointF(16.5, 9)}));
      break;
    case StockGlyph::CrossCircle:
      p.drawEllipse(QRectF(3, 3, 18, 18));
      p.drawLine(QPointF(9, 9), QPointF(15, 15));
      p.drawLine(QPointF(15, 9), QPointF(9, 15));
      break;
    case StockGlyph::Clock:
      p.drawEllipse(QRectF(3, 3, 18, 18));
      p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
      break;
    case StockGlyph::Person:
      p.drawEllipse(QRectF(8.5, 4, 7, 7));
      // drawArc counts in sixteenths of a degree, so 180 * 16 draws the upper half of the ellipse
      // and leaves the lower half, which would pass the grid's edge, undrawn.
      p.drawArc(QRectF(5, 13, 14, 12), 0, 180 * 16);
      break;
    case StockGlyph::Building:
      p.drawRect(QRectF(5, 4, 14, 17));
      for (double y : {8.0, 12.0}) {
        // With the round-capped pen a single point comes out as a dot as wide as the pen.
        p.drawPoint(QPointF(9, y));
        p.drawPoint(QPointF(15, y));
      }
      p.drawRect(QRectF(10.5, 16, 3, 5));
      break;
    case StockGlyph::ArrowRight:
      p.drawLine(QPointF(4, 12), QPointF(20, 12));
      p.drawPolyline(QPolygonF({QPointF(14, 6), QPointF(20, 12), QPointF(14, 18)}));
      break;
    case StockGlyph::ChevronUp:
      p.drawPolyline(QPolygonF({QPointF(6, 15), QPointF(12, 9), QPointF(18, 15)}));
      break;
    case StockGlyph::ChevronDown:
      p.drawPolyline(QPolygonF({QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)}));
      break;
    case StockGlyph::Tick:
      p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7)}));
      break;
    case StockGlyph::Cross:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case StockGlyph::ExclamationCircle:
      p.drawEllipse(QRectF(3, 3, 18, 18));
      p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
      p.drawPoint(QPointF(12, 16.5));
      break;
    case StockGlyph::Document:
      // One stroke goes round the sheet, closes it over the slanted corner from (18, 7) to (14,
      // 3), then adds the fold.
      p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(6, 3), QPointF(6, 21), QPointF(18, 21), QPointF(18, 7),
                                QPointF(14, 3), QPointF(14, 7), QPointF(18, 7)}));
      p.drawLine(QPointF(9, 12), QPointF(15, 12));
      p.drawLine(QPointF(9, 16), QPointF(15, 16));
      break;
    case StockGlyph::Box:
      p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(20, 7), QPointF(20, 17), QPointF(12, 21), QPointF(4, 17),
                               QPointF(4, 7)}));
      p.drawPolyline(QPolygonF({QPointF(4, 7), QPointF(12, 11), QPointF(20, 7)}));
      p.drawLine(QPointF(12, 11), QPointF(12, 21));
      break;
    case StockGlyph::QrCode:
      // Three finder squares and a scatter of modules.
      for (const QPointF& at : {QPointF(4, 4), QPointF(14, 4), QPointF(4, 14)}) {
        p.drawRect(QRectF(at, QSizeF(6, 6)));
        p.fillRect(QRectF(at + QPointF(2, 2), QSizeF(2, 2)), _color);
      }
      for (const QPointF& at : {QPointF(14, 14), QPointF(18, 14), QPointF(16, 16.5), QPointF(14, 19), QPointF(18, 19)})
        p.fillRect(QRectF(at, QSizeF(2, 2)), _color);
      break;
  }
}

// Starts one numbered line: a box with a column, and a row that so far holds only the position. An
// index of 0 is shown as "1.".
StockCardLine stockCardLine(const QString& name, int index, int spacing, bool dark, QWidget* parent) {
  StockCardLine line;
  line.box = new QWidget(parent);
  line.box->setObjectName(name);
  line.column = new QVBoxLayout(line.box);
  line.column->setContentsMargins(0, 0, 0, 0);
  line.column->setSpacing(spacing);
  // The row is not in the column yet and has no owner. The caller fills it and must then add it to
  // the column, as buildLine() does; otherwise its widgets are never laid out.
  line.row = new QHBoxLayout;
  line.row->setSpacing(6);
  line.position = stockMutedLabel(QString::number(index + 1) + u'.', dark, 13, line.box);
  line.position->setWordWrap(false);
  line.row->addWidget(line.position, 0, Qt::AlignTop);
  return line;
}

// ---- shell ---------------------------------------------------------------------------------

StockCardShell::StockCardShell(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_StyledBackground, false); }

// Only schedules a repaint. The frame has no part in the size or margins of the card.
void StockCardShell::setFrame(const stock::StockCardFrame& frame) {
  _frame = frame;
  update();
}

// The shadow goes first and one pixel lower, so the filled box painted over it leaves just its
// lower edge in view. The caller sets antialiasing and leaves room below `outer`; the painter's
// pen and brush stay changed.
void paintStockCardFrame(QPainter& p, const QRectF& outer, const stock::StockCardFrame& frame) {
  p.setPen(Qt::NoPen);
  p.setBrush(frame.shadow);
  p.drawRoundedRect(outer.translated(0, 1), frame.radius, frame.radius);
  p.setBrush(frame.fill);
  p.setPen(QPen(frame.border, 1));
  p.drawRoundedRect(outer, frame.radius, frame.radius);
}

void StockCardShell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The box is inset so that its border and shadow are not clipped. In a widget of 300 by 100 it
  // spans (1, 0.5) to (299, 98), and the shadow spans (0.5, 1.5) to (299.5, 99.5).
  const QRectF box = QRectF(rect()).adjusted(1, 0.5, -1, -2);
  p.setPen(Qt::NoPen);
  p.setBrush(_frame.shadow);
  p.drawRoundedRect(box.translated(0, 1).adjusted(-0.5, 0, 0.5, 0.5), _frame.radius, _frame.radius);
  p.setBrush(_frame.fill);
  p.setPen(QPen(_frame.border, 1));
  p.drawRoundedRect(box, _frame.radius, _frame.radius);
}

// Every press is accepted, so it does not travel on to the parent and the matching release comes
// back here even if the pointer has left the card. Only the left button arms a tap.
void StockCardShell::mousePressEvent(QMouseEvent* event) {
  _pressed = event->button() == Qt::LeftButton;
  event->accept();
}

void StockCardShell::mouseReleaseEvent(QMouseEvent* event) {
  // A tap needs a left press and a release inside the card, so dragging off the card cancels it.
  const bool tap = _pressed && rect().contains(event->position().toPoint());
  // Reset, like the accept below, before the callback runs: afterwards this object may be gone and
  // no member may be touched.
  _pressed = false;
  event->accept();
  if (tap && onTap) {
    // Running a copy keeps the callable alive even if the handler destroys or replaces `onTap`
    // while it runs.
    const auto run = onTap;  // the tap may rebuild the card
    run();
  }
}

// ---- header --------------------------------------------------------------------------------

StockDocumentHeader::StockDocumentHeader(Fields f, QWidget* parent) : QWidget(parent) {
  auto* badge = new QWidget(this);
  badge->setObjectName(QStringLiteral("stockDocumentBadge"));  // before the style sheet that selects it
  badge->setStyleSheet(QStringLiteral("#stockDocumentBadge{background:%1;border-radius:10px;}")
                           .arg(colourCss(withAlpha(f.color, f.isDark ? 0.18 : 0.08))));
  auto* badgeRow = new QHBoxLayout(badge);
  badgeRow->setContentsMargins(7, 7, 7, 7);
  badgeRow->setSpacing(4);
  _badge = new StockGlyphView(f.icon, 22, f.color, badge);
  badgeRow->addWidget(_badge);
  if (!f.badgeText.isEmpty()) {
    // Created empty because the shortening needs the metrics of the label's own font. The room is
    // the badge's limit of 100 less the glyph's 22 and 18 for two margins of 7 and the spacing of
    // 4, which leaves 60 pixels.
    auto* text = cardLabel(QString(), 13, QFont::Bold, f.color, badge);
    text->setWordWrap(false);
    text->setText(text->fontMetrics().elidedText(f.badgeText, Qt::ElideRight, 100 - 22 - 18));
    badgeRow->addWidget(text);
    badge->setFixedHeight(36);
    badge->setMaximumWidth(100);
  } else {
    // Without text the badge is a square: the glyph's 22 plus a margin of 7 on either side makes
    // 36, the same height as with text.
    badge->setFixedSize(36, 36);
  }
  _title = cardLabel(f.title, 15, QFont::Bold, f.isDark ? theme::white : stockTextColor(false), this);
  // A view passed in takes the place of the subtitle text: the header becomes its parent and so
  // its owner, and no subtitle label is made.
  if (f.subtitleView) f.subtitleView->setParent(this);
  else _subtitle = cardLabel(f.subtitle, 13, QFont::Medium, f.color, this);
  auto* toggle = new QPushButton(this);
  toggle->setFixedSize(44, 44);
  toggle->setFlat(true);
  toggle->setCursor(Qt::PointingHandCursor);
  toggle->setToolTip(f.toggleTooltip);
  toggle->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
  auto* chevronRow = new QHBoxLayout(toggle);
  chevronRow->setContentsMargins(10, 10, 10, 10);
  chevronRow->addWidget(new StockGlyphView(f.expanded ? StockGlyph::ChevronUp : StockGlyph::ChevronDown, 24,
                                           stockMutedColor(f.isDark), toggle));
  // The chevron lies over the button, so it must let mouse events through for a click on it to
  // reach the button.
  chevronRow->itemAt(0)->widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The connection holds its own copy of the handler, since `f` ends with the constructor.
  if (f.onToggle) QObject::connect(toggle, &QPushButton::clicked, toggle, [run = f.onToggle] { run(); });
  _toggle = toggle;
  layOutCardHeader(*this, {.badge = badge,
                           .title = _title,
                           .subtitle = _subtitle,
                           .subtitleView = f.subtitleView,
                           .toggle = toggle,
                           .sideAlignment = Qt::AlignTop});
}

// ---- route and amounts ---------------------------------------------------------------------

StockRouteAndAmounts::StockRouteAndAmounts(QWidget* route, QWidget* amounts, QWidget* parent)
    : QWidget(parent), _route(route), _amounts(amounts) {
  setObjectName(QStringLiteral("stockRouteAndAmounts"));
  // Both parts are taken over as children. The route is required, while `amounts` may be null, and
  // then the route has the full width.
  route->setParent(this);
  if (amounts) amounts->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // This widget has no layout, so the flag is what makes the parent's layout ask heightForWidth().
  // Without it the row would get the height of sizeHint(), which need not match the width finally
  // given to wrapped text.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

namespace {
// Height of a part at a given width: 0 for no widget, then the answer of its layout, then its own
// heightForWidth(), and last its size hint. The layout's total already includes its margins.
int widgetHeightFor(QWidget* w, int width) {
  if (!w) return 0;
  if (QLayout* l = w->layout(); l && l->hasHeightForWidth()) return l->totalHeightForWidth(width);
  return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}
}  // namespace

int StockRouteAndAmounts::heightForWidth(int width) const {
  if (!_amounts) return widgetHeightFor(_route, width);
  if (width >= sideBySideWidth) {
    // The route gets three fifths of what is left after the gap of 16, and the amounts get the
    // rest including any rounding. A width of 616 would split into 360 and 240. place() repeats
    // this split, and both must change together or the reserved height no longer fits the content.
    const int routeWidth = (width - 16) * 3 / 5;
    return std::max(widgetHeightFor(_route, routeWidth), widgetHeightFor(_amounts, width - 16 - routeWidth));
  }
  return widgetHeightFor(_route, width) + 8 + widgetHeightFor(_amounts, width);
}

QSize StockRouteAndAmounts::sizeHint() const {
  // Before the first layout width() says little about the final one, so at least 300 is assumed; a
  // very narrow width would make the wrapped text ask for far too much height.
  const int w = std::max(300, width());
  return {w, heightForWidth(w)};
}

// The minimum height follows the current width, because a narrower widget wraps its text into more
// lines.
QSize StockRouteAndAmounts::minimumSizeHint() const { return {100, heightForWidth(std::max(100, width()))}; }

void StockRouteAndAmounts::resizeEvent(QResizeEvent*) { place(width()); }

// Sets the children's geometry by hand on each resize, using the same widths and the same gap of 8
// or 16 as heightForWidth().
void StockRouteAndAmounts::place(int width) {
  if (!_amounts) {
    _route->setGeometry(0, 0, width, widgetHeightFor(_route, width));
    return;
  }
  _sideBySide = width >= sideBySideWidth;
  if (_sideBySide) {
    const int routeWidth = (width - 16) * 3 / 5;
    const int h = std::max(widgetHeightFor(_route, routeWidth), widgetHeightFor(_amounts, width - 16 - routeWidth));
    // The route is stretched to the taller of the two heights, while the amounts keep their own
    // height and stay at the top.
    _route->setGeometry(0, 0, routeWidth, h);
    _amounts->setGeometry(routeWidth + 16, 0, width - 16 - routeWidth, widgetHeightFor(_amounts, width - 16 - routeWidth));
  } else {
    const int routeHeight = widgetHeightFor(_route, width);
    _route->setGeometry(0, 0, width, routeHeight);
    _amounts->setGeometry(0, routeHeight + 8, width, widgetHeightFor(_amounts, width));
  }
}

// Puts the locations in one row in the order given, with an arrow before each one but the first:
// three locations give two arrows, and an empty list gives an empty widget.
QWidget* makeStockRoute(const std::vector<StockDocumentLocation>& locations, bool dark, const QColor& arrowColor,
                        QWidget* parent) {
  auto* route = new QWidget(parent);
  route->setObjectName(QStringLiteral("stockRoute"));
  auto* row = new QHBoxLayout(route);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  for (std::size_t i = 0; i < locations.size(); ++i) {
    const StockDocumentLocation& loc = locations[i];
    if (i > 0) row->addWidget(new StockGlyphView(StockGlyph::ArrowRight, 18, arrowColor, route), 0, Qt::AlignVCenter);
    auto* box = new QWidget(route);
    box->setObjectName(QStringLiteral("stockLocation"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#stockLocation{background:%1;border-radius:12px;}")
                           .arg(colourCss(withAlpha(loc.color, dark ? 0.16 : 0.065))));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    // The label goes through the message translation; the value and the second line are shown as
    // they come.
    auto* label = stockMutedLabel(l10n::localizeTerminalMessage(route, loc.label), dark, 11, box);
    label->setObjectName(QStringLiteral("stockLocationLabel"));
    column->addWidget(label);
    auto* value = cardLabel(loc.value, 14, QFont::Bold, stockTextColor(dark), box);
    value->setObjectName(QStringLiteral("stockLocationValue"));
    value->setMaximumHeight(value->fontMetrics().lineSpacing() * 3 + 2);  // at most 3 lines
    column->addWidget(value);
    if (!loc.secondLine.isEmpty()) {
      auto* second = stockMutedLabel(loc.secondLine, dark, 12, box);
      second->setObjectName(QStringLiteral("stockLocationSecondLine"));
      second->setMaximumHeight(second->fontMetrics().lineSpacing() * 2 + 2);
      column->addWidget(second);
    }
    // Takes up the spare height when a neighbour is taller, so the texts stay together at the top
    // of the box.
    column->addStretch(1);
    // Ignored makes the layout disregard the text's preferred width. With the equal stretch below,
    // the boxes share the row evenly and a long name wraps instead of squeezing its neighbours.
    // Height for width then reserves room for the wrapped lines.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    box->setSizePolicy(policy);
    row->addWidget(box, 1);
  }
  return route;
}

// ---- retail parts --------------------------------------------------------------------------

StockDocumentRetailSummary::StockDocumentRetailSummary(const Json& items, bool isDark,
                                                       const std::function<stock::Amount(const Json&)>& otherItemTotal,
                                                       const QString& currencySign, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("stockRetailSummary"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#stockRetailSummary{background:%1;border-radius:10px;}")
                    .arg(isDark ? theme::stockCardFillDark.name() : theme::stockCardFill.name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 12, 8);
  column->setSpacing(2);
  column->addWidget(stockMutedLabel(l10n::localizeTerminalMessage(this, QStringLiteral("Сумма (в розн. ценах)")), isDark, 12, this));
  // The total is worked out once, here. `otherItemTotal` is not kept, so what it captures need
  // only live through this constructor, and later changes to `items` do not show.
  _value = cardLabel(stock::stockMoneyText(stock::stockDocumentRetailTotal(items, otherItemTotal), currencySign), 18,
                     QFont::Bold, stockTextColor(isDark), this);
  _value->setObjectName(QStringLiteral("stockRetailTotal"));
  column->addWidget(_value);
}

StockItemRetailAmounts::StockItemRetailAmounts(const Json& item, bool showFinance, bool isDark, stock::Amount amount,
                                               const QString& sign, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("stockItemRetailAmounts"));
  auto* flow = new FlowLayout(this, 12, 2, FlowLayout::ItemHeight::ForWidth);
  const auto& t = l10n::l10n(this);
  // An ingredient shows its retail total, preceded by its retail price if finance is shown, and
  // `amount` is ignored. Any other item shows only `amount`, whatever `showFinance` says.
  const bool ingredient = stock::stockItemIsIngredient(item);
  if (ingredient && showFinance) {
    flow->addWidget(stockMutedLabel(t.terminal44fc259497(stock::stockMoneyText(stock::stockItemRetailPrice(item), sign)),  // "Розн. цена {0}"
                                    isDark, 12, this));
  }
  if (ingredient) {
    // Not translated: the cloud's own wording.
    flow->addWidget(cardLabel(QStringLiteral("Сумма (в розн. ценах) ") + stock::stockMoneyText(stock::stockItemRetailTotal(item), sign),
                              12, QFont::DemiBold, stockTextColor(isDark), this));
  } else {
    flow->addWidget(cardLabel(t.terminal2ed07a2275(stock::stockMoneyText(amount, sign)),  // "Сумма {0}"
                              12, QFont::DemiBold, stockTextColor(isDark), this));
  }
  // cardLabel() turns wrapping on, so it is turned off here for every label in the flow; each
  // amount then stays on one line.
  for (int i = 0; i < flow->count(); ++i) {
    if (auto* label = qobject_cast<QLabel*>(flow->itemAt(i)->widget())) label->setWordWrap(false);
  }
}

// The labels come in the order they were created, which is also the order they were added to the
// flow. buildLine() appends them to the texts of its line.
QStringList StockItemRetailAmounts::texts() const {
  QStringList out;
  for (const QLabel* label : findChildren<QLabel*>()) out << label->text();
  return out;
}

// ---- small parts ---------------------------------------------------------------------------

QColor stockMutedColor(bool dark) { return dark ? theme::lightGrey : theme::secondaryText; }
QColor stockTextColor(bool dark) { return dark ? theme::white : theme::ink; }

QLabel* stockMutedLabel(const QString& text, bool dark, int size, QWidget* parent) {
  return cardLabel(text, size, QFont::Normal, stockMutedColor(dark), parent);
}

// The time is converted to local time before any part is read, so the day can differ from the
// stored one. The 5th of March 2024 at 9:07 gives "05.03.24, 09:07".
QString stockDocumentDateText(const DateTime& time) {
  const DateTime local = time.toLocal();
  return QStringLiteral("%1.%2.%3, %4:%5")
      .arg(local.day(), 2, 10, QLatin1Char('0'))
      .arg(local.month(), 2, 10, QLatin1Char('0'))
      .arg(((local.year() % 100) + 100) % 100, 2, 10, QLatin1Char('0'))
      .arg(local.hour(), 2, 10, QLatin1Char('0'))
      .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

QWidget* makeStockMetaRow(const std::vector<StockMetaChip>& chips, bool dark, QWidget* parent) {
  auto* meta = new QWidget(parent);
  meta->setObjectName(QStringLiteral("stockMetaRow"));
  auto* flow = new FlowLayout(meta, 14, 4, FlowLayout::ItemHeight::ForWidth);
  for (const StockMetaChip& chip : chips) {
    // Glyph and text share one widget, so the flow places them as a unit and cannot part them at a
    // line break.
    auto* pair = new QWidget(meta);
    pair->setObjectName(QStringLiteral("stockMetaChip"));
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new StockGlyphView(chip.glyph, 15, stockMutedColor(dark), pair));
    auto* text = stockMutedLabel(chip.text, dark, 12, pair);
    text->setWordWrap(false);
    row->addWidget(text);
    flow->addWidget(pair);
  }
  return meta;
}

QWidget* makeStockDivider(bool dark, QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setObjectName(QStringLiteral("stockDivider"));
  line->setFixedHeight(1);
  line->setAttribute(Qt::WA_StyledBackground);
  // HexArgb keeps the alpha of the colour; the plain name() would drop it and draw a translucent
  // line solid.
  line->setStyleSheet(QStringLiteral("background:%1;")
      .arg(dark ? theme::glint(0x33).name(QColor::HexArgb) : theme::divider.name(QColor::HexArgb)));
  return line;
}

// Nothing is returned when the line names no unit, the model does not know it, or the unit has no
// weight. The caller can thus tell a missing weight from a weight of 0.
std::optional<double> stockLineWeightInRoot(const AppStateModel& model, const Json& line) {
  const QString unitId = lineText(line, "measurementItemId");
  if (unitId.isEmpty()) return std::nullopt;
  const auto unit = model.getMeasurementItemById(unitId);
  if (!unit || !unit->weightInRoot) return std::nullopt;
  return unit->weightInRoot->toDouble();
}

std::vector<StockLineCatalog> stockLinesCatalog(const AppStateModel& model, const Json& lines) {
  std::vector<StockLineCatalog> out;
  if (!lines.is_array()) return out;
  out.reserve(lines.size());
  for (const Json& line : lines) {
    // One entry is made for each line, even one that is not an object, so entry i belongs to line
    // i. Lines that are not an array give an empty list.
    StockLineCatalog shown;
    shown.unit = lineUnit(model, line);
    shown.weightInRoot = stockLineWeightInRoot(model, line);
    // The line's type is not checked: the portion weight is filled in for any itemId that the
    // model knows as a preparation, and otherwise keeps its default.
    const QString itemId = lineText(line, "itemId");
    if (!itemId.isEmpty())
      if (const auto preparation = model.getPreparationById(itemId)) shown.portionWeight = preparation->portionWeight();
    out.push_back(std::move(shown));
  }
  return out;
}

// ---- the card ------------------------------------------------------------------------------

StockDocumentCard::StockDocumentCard(AppStateModel& model, Inputs in, QWidget* parent) : StockCardShell(parent) {
  setObjectName(QStringLiteral("stockDocumentCard"));
  const bool dark = theme::isDarkMode();
  const auto& t = l10n::l10n(this);
  const QString sign = accountCurrencySymbol(model);
  // A produced document gets a grey frame, while its header below keeps the document's own colour.
  setFrame(stock::stockDocumentDecoration(dark, in.produced ? theme::grey : in.color, in.pending));
  // The whole card toggles, not just the chevron. The button accepts its own clicks, so a click on
  // it does not reach the shell and toggle a second time.
  onTap = in.onToggle;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 14);
  column->setSpacing(10);

  StockDocumentHeader::Fields header;
  header.title = in.date ? stockDocumentDateText(*in.date) : t.terminal089ab0c991();  // "Дата не указана"
  header.subtitle = in.statusText;
  header.icon = in.icon;
  header.color = in.color;
  header.isDark = dark;
  header.expanded = in.expanded;
  header.onToggle = in.onToggle;
  header.toggleTooltip = in.expanded ? t.terminal6fcb489d03()   // "Свернуть позиции"
                                     : t.terminal37d65536c4();  // "Показать позиции"
  _header = new StockDocumentHeader(std::move(header), this);
  column->addWidget(_header);

  const QString organization = in.organizationId;
  // Prices one line for the totals. buildLine() repeats this calculation for the amounts it shows,
  // so a change here belongs there too, or the total stops matching its lines.
  const auto costSum = [&model, organization](const Json& line) {
    return stock::stockItemTotalCost(line, stock::stockItemUnitCost(line, organization, stockLineWeightInRoot(model, line)));
  };
  // Stays null when neither kind of amount is wanted; StockRouteAndAmounts then lets the route
  // fill the width and adds no gap.
  QWidget* amounts = nullptr;
  if (in.showFinance || in.useRetailPrices) {
    amounts = new QWidget(this);
    amounts->setObjectName(QStringLiteral("stockAmounts"));
    auto* amountColumn = new QVBoxLayout(amounts);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->setSpacing(6);
    if (in.showFinance) {
      auto* box = new QWidget(amounts);
      box->setObjectName(QStringLiteral("stock-document-finance"));
      box->setAttribute(Qt::WA_StyledBackground);
      box->setStyleSheet(QStringLiteral("#stock-document-finance{background:%1;border-radius:10px;}")
                             .arg(dark ? theme::stockCardFillDark.name() : theme::stockCardFill.name()));
      auto* boxColumn = new QVBoxLayout(box);
      boxColumn->setContentsMargins(12, 8, 12, 8);
      boxColumn->setSpacing(2);
      boxColumn->addWidget(stockMutedLabel(l10n::localizeTerminalMessage(this, in.financeLabel), dark, 12, box));
      _financeValue = cardLabel(stock::stockMoneyText(stock::stockDocumentTotal(in.items, costSum), sign), 18,
                                QFont::Bold, stockTextColor(dark), box);
      _financeValue->setObjectName(QStringLiteral("stockFinanceTotal"));
      boxColumn->addWidget(_financeValue);
      amountColumn->addWidget(box);
    }
    if (in.useRetailPrices) {
      _retailSummary = new StockDocumentRetailSummary(in.items, dark, costSum, sign, amounts);
      amountColumn->addWidget(_retailSummary);
    }
  }
  _routeAndAmounts = new StockRouteAndAmounts(makeStockRoute(in.locations, dark, stockMutedColor(dark), this), amounts, this);
  column->addWidget(_routeAndAmounts);
  column->addWidget(makeStockDivider(dark, this));
  column->addWidget(makeStockMetaRow(in.metaChips, dark, this));

  if (in.expanded) {
    column->addWidget(makeStockDivider(dark, this));
    // Items that are not an array count as none: the title then ends in 0 and no lines follow.
    // This also keeps the index below valid.
    const int count = in.items.is_array() ? int(in.items.size()) : 0;
    _itemsTitle = cardLabel(l10n::localizeTerminalMessage(this, in.itemsTitle) + QStringLiteral(" · ") + QString::number(count),
                            14, QFont::DemiBold, stockTextColor(dark), this);
    _itemsTitle->setObjectName(QStringLiteral("stockItemsTitle"));
    column->addWidget(_itemsTitle);
    for (int i = 0; i < count; ++i) {
      if (i > 0) column->addWidget(makeStockDivider(dark, this));
      column->addWidget(buildLine(model, in, in.items[std::size_t(i)], i, dark, sign));
    }
  }
  // Skipped when there are no actions, so no empty widget adds the column's spacing at the bottom.
  if (!in.actions.empty()) {
    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("stockActions"));
    auto* flow = new FlowLayout(actions, 10, 10, FlowLayout::ItemHeight::ForWidth);
    for (QWidget* action : in.actions) {
      // The card takes over the buttons passed in: they become children here and are destroyed
      // with it, so the caller must not delete them or put them in another card.
      action->setParent(actions);
      flow->addWidget(action);
    }
    column->addWidget(actions);
  }
}

QWidget* StockDocumentCard::buildLine(AppStateModel& model, const Inputs& in, const Json& line, int index, bool dark,
                                      const QString& sign) {
  const auto& t = l10n::l10n(this);
  // The binding follows the order of the fields in StockCardLine, not their names. Reordering two
  // fields of the same type there would swap them here without an error.
  const auto [box, column, row, position] = stockCardLine(QStringLiteral("stockLine"), index, 3, dark, this);
  QStringList texts;
  const QString itemName = lineText(line, "itemName");
  auto* name = cardLabel(itemName.isEmpty() ? t.terminal32b74a3c47() : itemName, 13, QFont::Medium,  // "Без названия"
                         stockTextColor(dark), box);
  row->addWidget(name, 6, Qt::AlignTop);
  // Produced goods are marked by a plus sign and, below, by green ink. The unit can be empty, and
  // trimmed() then removes any blank left at the end.
  const QString quantity = (in.produced ? QStringLiteral("+") : QString()) +
                           stockDocumentQuantity(this, line, QStringLiteral("quantity"), lineUnit(model, line));
  auto* amount = cardLabel(quantity.trimmed(), 13, QFont::DemiBold, in.produced ? theme::green : stockTextColor(dark), box);
  amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
  row->addWidget(amount, 4, Qt::AlignTop);  // at most 40 % of the row
  // From here the column owns the row. It is added before the cost and retail rows are built,
  // which puts those beneath it.
  column->addLayout(row);
  texts << position->text() << name->text() << amount->text();

  const QString type = lineText(line, "type");
  QString typeLabel;
  // The type is named only for produced goods. An unknown type leaves the label empty, and no text
  // is added for it.
  if (in.produced) {
    if (type == u"preparation") typeLabel = QStringLiteral("П/Ф");
    else if (type == u"product") typeLabel = QStringLiteral("ТТК");
    else if (type == u"ingredient") typeLabel = QStringLiteral("Ингредиент");
  }
  const stock::Amount unitCost = stock::stockItemUnitCost(line, in.organizationId, stockLineWeightInRoot(model, line));
  // Builds on the unit cost as calculated. The unit cost shown further down is adapted for display
  // and must not be used for the sum.
  const stock::Amount costSum = stock::stockItemTotalCost(line, unitCost);
  // The second row is made only when it has something to hold, so a plain line takes no extra
  // spacing.
  if (!typeLabel.isEmpty() || in.showFinance) {
    auto* second = new QWidget(box);
    auto* flow = new FlowLayout(second, 12, 2, FlowLayout::ItemHeight::ForWidth);
    // Adds a label to the flow and to the recorded texts in one step, which keeps the two in the
    // same order.
    auto addText = [&](QLabel* label) {
      label->setWordWrap(false);
      flow->addWidget(label);
      texts << label->text();
    };
    if (!typeLabel.isEmpty()) addText(stockMutedLabel(l10n::localizeTerminalMessage(this, typeLabel), dark, 12, second));
    if (in.showFinance) {
      // Stays empty if the item is not a known preparation. It goes only into the unit cost that
      // is shown.
      std::optional<double> preparationWeight;
      const QString itemId = lineText(line, "itemId");
      if (!itemId.isEmpty()) {
        if (const auto preparation = model.getPreparationById(itemId)) preparationWeight = preparation->portionWeight();
      }
      QString unitText = stock::stockMoneyText(stock::stockItemShownUnitCost(line, unitCost, preparationWeight), sign);
      // The portion suffix needs a known unit cost; without one there is no price for it to
      // qualify.
      if (stock::stockItemIsPortion(line) && unitCost) {
        unitText += QStringLiteral(" / ") + l10n::localizeDefaultName(this, QStringLiteral("порц."), u"measurementItem");
      }
      addText(stockMutedLabel(t.terminal8dec37ce22(unitText), dark, 12, second));  // "Себест./ед. {0}"
      addText(cardLabel(t.terminal2ed07a2275(stock::stockMoneyText(costSum, sign)), 12, QFont::DemiBold,  // "Сумма {0}"
                        stockTextColor(dark), second));
    }
    column->addWidget(second);
  }
  const bool ingredient = stock::stockItemIsIngredient(line);
  // With finance shown, a line that is not an ingredient already has its sum above, and this block
  // would repeat the same costSum. An ingredient still gets the block, since its retail amounts
  // differ from its cost. Without finance every line gets it.
  if (in.useRetailPrices && (!in.showFinance || ingredient)) {
    auto* retail = new StockItemRetailAmounts(line, in.showFinance, dark, ingredient ? std::nullopt : costSum, sign, box);
    texts << retail->texts();
    column->addWidget(retail);
  }
  // One list of texts for each line, in item order, because the constructor calls this method by
  // rising index.
  _lineTexts.push_back(texts);
  return box;
}

}  // namespace zelmora::ui
