/*
 * Draws one check line as a single hand-painted widget, without child labels. The constructor
 * prepares the texts through describe() and the availability mark, and from then on painting and
 * measuring read those stored results. heightForWidth(), paintEvent() and missingCodesMarkRect()
 * repeat the same row arithmetic, so a change to one must be made in the others. A listener on the
 * model updates the availability only, and repaints when it flips. A tap first moves the serving
 * and guest selection in table mode and then calls the owner's callback.
 */
#include "screens/check_editor/current_check_item_widget.h"

#include "components/account_currency.h"
#include "components/theme.h"
#include "l10n/discount_description.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "records/product_category.h"
#include "records/serving.h"
#include "screens/check_editor/check_editor_style.h"
#include "services/pricing/pricing_engine.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace zelmora::ui {

namespace style = check_editor_style;

namespace {

// The main and sub row heights are minimums that grow with the font; the header row keeps its
// height whatever the font.
constexpr int kItemHeaderHeight = 24;
constexpr int kItemMainRowHeight = 30;
constexpr int kItemSubRowHeight = 20;
constexpr int kItemMarkSide = 18;

// A red octagon with an exclamation mark: the line cannot be sold as it stands.
void paintLineViewStopMark(QPainter& p, const QRectF& box) {
  QPainterPath octagon;
  const QPointF c = box.center();
  const double r = box.width() / 2.0;
  for (int i = 0; i < 8; ++i) {
    // Starting at 22.5 degrees and stepping by 45 gives the octagon flat sides at the top, bottom,
    // left and right; starting at 0 would stand it on a corner.
    const double a = M_PI / 8 + i * M_PI / 4;
    const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    if (i == 0) octagon.moveTo(pt); else octagon.lineTo(pt);
  }
  octagon.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(style::stopRed);
  p.drawPath(octagon);
  // The exclamation mark scales with the radius: for an 18 pixel mark r is 9, the pen is 2.25
  // wide, and the dot sits about 4 pixels below the centre.
  p.setPen(QPen(theme::white, r / 4.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(c.x(), c.y() - r * 0.45), QPointF(c.x(), c.y() + r * 0.1));
  p.drawPoint(QPointF(c.x(), c.y() + r * 0.45));
}

// An orange warning triangle: marking codes are missing.
void paintLineViewWarningMark(QPainter& p, const QRectF& box) {
  QPainterPath tri;
  tri.moveTo(box.center().x(), box.top() + 1);
  tri.lineTo(box.right(), box.bottom() - 1);
  tri.lineTo(box.left(), box.bottom() - 1);
  tri.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(style::warningOrange);
  p.drawPath(tri);
  const double w = box.width();
  // In an 18 pixel box the stroke is 2 wide and runs from about 7 to 12 pixels below the top, with
  // the dot at about 14, where the triangle is wide enough to hold it.
  p.setPen(QPen(theme::white, w / 9.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(box.center().x(), box.top() + w * 0.38), QPointF(box.center().x(), box.top() + w * 0.65));
  p.drawPoint(QPointF(box.center().x(), box.top() + w * 0.8));
}

// A small speech bubble before the line's comment.
void paintLineViewCommentMark(QPainter& p, const QRectF& box, const QColor& colour) {
  p.setPen(QPen(colour, 1.4));
  p.setBrush(Qt::NoBrush);
  // The bubble takes the upper 70 percent of the box and leaves the rest for the tail, whose path
  // stays open because the bubble's lower edge closes it.
  const QRectF bubble(box.left(), box.top() + 1, box.width(), box.height() * 0.7);
  p.drawRoundedRect(bubble, 3, 3);
  QPainterPath tail;
  tail.moveTo(bubble.left() + bubble.width() * 0.25, bubble.bottom());
  tail.lineTo(bubble.left() + bubble.width() * 0.2, box.bottom());
  tail.lineTo(bubble.left() + bubble.width() * 0.5, bubble.bottom());
  p.drawPath(tail);
}

}  // namespace

CurrentCheckItemWidget::CurrentCheckItemWidget(AppStateModel& model, CurrentCheckItemInputs inputs, QWidget* parent)
    : QWidget(parent), _model(model), _inputs(std::move(inputs)) {
  setObjectName(QStringLiteral("currentCheckItem"));
  setCursor(Qt::PointingHandCursor);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // A size policy has to announce height-for-width, or layouts would not ask heightForWidth() for
  // the row's height.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // The texts are made here from the line as it is now; the listener below refreshes the
  // availability mark and not these texts.
  describe();
  _unavailable = isProductOrModifiersUnavailable();
  // Only the availability is watched (the catalog's products and modifiers, the
  // terminal's organization): other changes of the state do not repaint the line.
  _availability = listen(model, area::catalog | area::session, [this] {
    const bool now = isProductOrModifiersUnavailable();
    // Catalog and session changes can be frequent, so the line does nothing unless its own answer
    // has changed.
    if (now == _unavailable) return;
    _unavailable = now;
    updateGeometry();  // a second mark may need a taller row
    update();
  });
}

CurrentCheckItemWidget::~CurrentCheckItemWidget() = default;

// The check that prices are worked out against: a check handed in comes first, then the in-memory
// one in display mode, then the current one. It may be null, and describe() allows for that.
std::shared_ptr<sales::Check> CurrentCheckItemWidget::priceCheck() const {
  if (_inputs.ownCheck) return _inputs.ownCheck;
  if (_inputs.displayMode) return _model.currentCheckInMemory();
  return _model.getCurrentCheck();
}

void CurrentCheckItemWidget::describe() {
  const sales::Product& line = *_inputs.line;
  const auto check = priceCheck();
  // The facts stay unset for a line without a constructor category, and the line is then described
  // as a plain product.
  std::optional<check_editor::ConstructorLineFacts> constructor;
  if (const auto category = _model.getProductConstructorCategory(line)) {
    check_editor::ConstructorLineFacts facts;
    facts.categoryName = category->name;
    // The parent name is filled only when the category has a parent id and the model finds that
    // category; otherwise it keeps its default.
    if (category->parentCategoryId) {
      if (const auto parent = _model.getCategoryById(*category->parentCategoryId)) facts.parentName = parent->name;
    }
    // The set count is read only when the check's map is an object and holds a number under this
    // line's constructor id; a missing or non-numeric entry leaves the default in place.
    if (check && check->constructorQuantityMap && check->constructorQuantityMap->is_object() && line.constructorId) {
      const auto it = check->constructorQuantityMap->find(line.constructorId->toStdString());
      if (it != check->constructorQuantityMap->end() && it->is_number()) facts.setCount = it->get<double>();
    }
    constructor = facts;
  }
  // A pricing engine is made here only when none was handed in and the line has modifiers, since
  // option prices are all it is needed for. The optional keeps it alive until the end of this
  // method.
  std::optional<pricing::PricingEngine> own;
  const pricing::PricingEngine* engine = _inputs.engine;
  if (!engine && !line.modifiers.empty()) {
    own.emplace(_model.checkEditingPricingEngine());
    engine = &*own;
  }
  const auto linePtr = _inputs.line;
  // The lambda holds a plain pointer that may lead to the local engine above, so it must not be
  // kept after describeCheckLine() returns. The 0.0 fallback applies only when the line has no
  // modifiers.
  auto optionPrice = [engine, linePtr, check](const std::shared_ptr<sales::ModifierOption>& option) {
    return engine ? engine->getModifierOptionPriceWithDiscount(linePtr, option, check.get()) : 0.0;
  };
  _texts = check_editor::describeCheckLine(line, optionPrice, constructor, accountCurrencySymbol(_model));
}

// A line of a check that was handed in is not tested against the catalog. Otherwise the product is
// asked about first, and its modifiers only when the product itself passes.
bool CurrentCheckItemWidget::isProductOrModifiersUnavailable() const {
  if (_inputs.ownCheck) return false;
  if (!_model.isAllowedToAddMore(*_inputs.line, true)) return true;
  return hasUnavailableAppliedModifiers();
}

// Compares the chosen options with the catalog as it is now. Without a terminal organization there
// is no availability entry to look up, so the answer is false.
bool CurrentCheckItemWidget::hasUnavailableAppliedModifiers() const {
  const auto organization = _model.getTerminalOrganization();
  if (!organization) return false;
  const std::string org = organization->toStdString();
  for (const auto& group : _inputs.line->modifiers) {
    if (!group) continue;
    const auto catalogGroup = _model.getModifierById(group->realId);
    for (const auto& option : group->options) {
      if (!option || !option->isChosen()) continue;
      // A group missing from the catalog counts only here, after a chosen option has been found in
      // it; a missing group with nothing chosen does not mark the line.
      if (!catalogGroup) return true;
      std::shared_ptr<sales::ModifierOption> known;
      for (const auto& o : catalogGroup->options) {
        // Options are matched by name within the group, so an option renamed in the catalog no
        // longer matches and is treated as unavailable.
        if (o && o->name == option->name) {
          known = o;
          break;
        }
      }
      if (!known) return true;
      // Only an entry that says false makes the option unavailable.
      if (known->availableMap && known->availableMap->is_object()) {
        // If the organization's entry is false, the line is marked; if it is true, absent or not a
        // boolean, the search goes on to the next chosen option.
        const auto it = known->availableMap->find(org);
        if (it != known->availableMap->end() && it->is_boolean() && !it->get<bool>()) return true;
      }
    }
  }
  return false;
}

// Decides whether paintEvent() draws the line at full strength or at half. The order matters: the
// early tests keep a line solid before permissions and availability are looked at.
bool CurrentCheckItemWidget::isItemOpaque(bool unavailable) const {
  if (_inputs.displayMode || _inputs.ownCheck) return true;
  const sales::Product& line = *_inputs.line;
  // A line with missing marking codes stays solid even if it is unavailable or may not be changed,
  // so its warning mark is not faded.
  if (!line.hasCompleteMarkingCodes()) return true;
  if (_model.tableModeOn()) return true;
  // Outside table mode, losing any one of the three permissions dims the line: removing this
  // product, adding more of it, or changing the check's products at all.
  if (!_model.canAddOrRemoveProductFromCheck(line, QStringLiteral("remove")) ||
      !_model.canAddOrRemoveProductFromCheck(line, QStringLiteral("add")) || !_model.canAddOrRemoveProductsToCheck()) {
    return false;
  }
  return !unavailable;
}

// Tells whether the line belongs to the serving and guest now selected. Outside table mode there
// is no such choice and each line qualifies.
bool CurrentCheckItemWidget::isItemSelected() const {
  if (!_inputs.ownCheck) {
    if (!_model.tableModeOn()) return true;
    const std::optional<double> serving =
        _inputs.serving ? std::optional<double>(_inputs.serving->servingNumber.toDouble()) : std::nullopt;
    // Both parts must match, and two unset values are equal: a line without serving or guest is
    // selected when the model has neither selected.
    return serving == _model.getSelectedServingNumber() && _inputs.guestNumber == _model.getSelectedTablePersonNumber();
  }
  // For a handed-in check with a table name the owner decides through its own flag, because the
  // model's selection belongs to the current check.
  if (_inputs.ownCheck->tableName) return _inputs.ownSelection;
  return true;
}

// A matching line id is not enough in table mode: the line's serving and guest must be the
// selected ones as well. With no selected id, no line is highlighted.
bool CurrentCheckItemWidget::isHighlighted() const {
  return _inputs.selectedLineId && _inputs.selectedLineId == _inputs.line->uniqueIdInCheck && isItemSelected();
}

// Row height, painting and the tooltip all ask this method, so the mark, the space for it and its
// explanation appear together.
bool CurrentCheckItemWidget::showsMissingCodesMark() const {
  return !_inputs.displayMode && !_inputs.ownCheck && !_inputs.line->hasCompleteMarkingCodes();
}

int CurrentCheckItemWidget::textSize() const {
  return _inputs.displayMode ? style::displayTextSize : style::lineTextSize;
}

QFont CurrentCheckItemWidget::cellFont(int size, bool bold) const {
  QFont f = theme::font(size, bold ? QFont::Bold : QFont::Normal);
  if (_inputs.fontFamily && !_inputs.fontFamily->isEmpty()) {
    // The requested family comes first and the theme's families follow, so characters missing from
    // it still find a font.
    QStringList families{*_inputs.fontFamily};
    families += theme::fontFamilies();
    f.setFamilies(families);
  }
  return f;
}

int CurrentCheckItemWidget::headerHeight() const { return _inputs.firstLine ? kItemHeaderHeight : 0; }

int CurrentCheckItemWidget::mainRowHeight() const {
  // Two marks stand one below the other.
  const int marks = _inputs.displayMode ? 0 : (_unavailable ? 1 : 0) + (showsMissingCodesMark() ? 1 : 0);
  // One mark needs 18 + 6 = 24, which the minimum of 30 already covers; two need 42 and make the
  // row taller.
  const int least = std::max(kItemMainRowHeight, marks * kItemMarkSide + 6);
  if (!_texts.isConstructor()) return std::max(least, QFontMetrics(cellFont(textSize())).height() + 12);
  const int small = _inputs.displayMode ? style::displayTextSize : style::constructorRunSize;
  const QFontMetrics runs(cellFont(small));
  const QFontMetrics main(cellFont(textSize()));
  const int runLines = _texts.parentRun.isEmpty() ? 1 : 2;
  // Covers the small runs, the name at one and a half times its font height, and 4 pixels above
  // and below. With font heights of 14 and 18 and a parent run this is 28 + 27 + 8 = 63, without
  // the parent run 49.
  return std::max(least, runLines * runs.height() + int(std::ceil(main.height() * 1.5)) + 8);
}

// The width is ignored because texts are cut to one line and do not wrap. For a font height of 18,
// no header, two options, one discount and a comment, it is 30 + 4 * 22 + 4 = 122.
int CurrentCheckItemWidget::heightForWidth(int) const {
  int h = headerHeight() + mainRowHeight();
  const int sub = std::max(kItemSubRowHeight, QFontMetrics(cellFont(textSize())).height() + 4);
  h += sub * int(_texts.options.size() + _texts.discounts.size());
  if (!_texts.comment.isEmpty()) h += sub;
  return h + 4;
}

QSize CurrentCheckItemWidget::sizeHint() const { return {360, heightForWidth(360)}; }
QSize CurrentCheckItemWidget::minimumSizeHint() const { return {200, heightForWidth(200)}; }

// Repeats the placing of the marks in paintEvent(), so the tooltip answers exactly over the
// warning mark. In a 42 pixel row with both marks, the stop mark starts at 3 and this one at 21.
QRect CurrentCheckItemWidget::missingCodesMarkRect() const {
  const int top = headerHeight() + (mainRowHeight() - kItemMarkSide * (_unavailable ? 2 : 1)) / 2;
  const int y = _unavailable ? top + kItemMarkSide : top;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const int x = rtl ? width() - style::marksColumn + 6 : 6;
  return {x, y, kItemMarkSide, kItemMarkSide};
}

void CurrentCheckItemWidget::paintEvent(QPaintEvent*) {
  ++_paintCount;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const bool dark = theme::isDarkMode();
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Columns: marks, name (5 parts), quantity (1), price (2), total (2).
  const int rest = std::max(0, width() - style::marksColumn);
  // Whole-number division loses fractions, so the total column takes what is left: 304 pixels
  // split into 152, 30, 60 and 62, and no gap remains at the edge.
  const int nameW = rest * 5 / 10, qtyW = rest / 10, priceW = rest * 2 / 10;
  const int totalW = rest - nameW - qtyW - priceW;
  const int xs[5] = {0, style::marksColumn, style::marksColumn + nameW, style::marksColumn + nameW + qtyW,
                     style::marksColumn + nameW + qtyW + priceW};
  const int ws[5] = {style::marksColumn, nameW, qtyW, priceW, totalW};
  // Turns a logical column into a rectangle and mirrors it for right-to-left layouts, so the
  // drawing code below can use the same column numbers for both directions.
  auto cell = [&](int column, int top, int height) {
    const int x = rtl ? width() - xs[column] - ws[column] : xs[column];
    return QRect(x, top, ws[column], height);
  };
  const Qt::Alignment lead = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  const QColor textColour = dark ? theme::white : theme::black;
  const int size = textSize();

  // The running top of the next row: each part draws at y and then moves it down by its own
  // height, in the same order that heightForWidth() adds them up.
  int y = 0;
  if (_inputs.firstLine) {
    const auto& t = l10n::l10n(this);
    p.setFont(cellFont(size, true));
    p.setPen(textColour);
    p.drawText(cell(1, 0, kItemHeaderHeight), lead, t.terminal638867d510());                     // "Товар"
    p.drawText(cell(2, 0, kItemHeaderHeight), Qt::AlignCenter, t.terminalb83184b323());          // "Кол."
    p.drawText(cell(3, 0, kItemHeaderHeight), Qt::AlignCenter, t.terminal367e2792c1());          // "Цена"
    p.drawText(cell(4, 0, kItemHeaderHeight), Qt::AlignCenter, t.terminald27a4757ff());          // "Итого"
    y = kItemHeaderHeight;
  }

  QColor background = dark ? style::lineBackgroundDark : style::lineBackground;
  // Display mode uses the owner's background in the light theme and the highlight colour in the
  // dark one, and leaves the selection out of account.
  if (_inputs.displayMode) background = dark ? style::lineHighlightDark : _inputs.background.value_or(background);
  else if (isHighlighted()) background = dark ? style::lineHighlightDark : style::lineHighlight;
  p.fillRect(QRect(0, y, width(), height() - y), background);

  // Set after the header and background are painted, so only the line's own content fades and the
  // row colour stays even with its neighbours.
  if (!isItemOpaque(_unavailable)) p.setOpacity(0.5);

  const int mainH = mainRowHeight();
  if (!_inputs.displayMode) {
    const QRect marks = cell(0, y, mainH);
    const int count = (_unavailable ? 1 : 0) + (showsMissingCodesMark() ? 1 : 0);
    // The marks are centred as one group: a single mark in a 30 pixel row starts 6 pixels down.
    int markTop = marks.top() + (mainH - kItemMarkSide * count) / 2;
    if (_unavailable) {
      paintLineViewStopMark(p, QRectF(marks.left() + 6, markTop, kItemMarkSide, kItemMarkSide));
      markTop += kItemMarkSide;
    }
    if (showsMissingCodesMark()) paintLineViewWarningMark(p, QRectF(marks.left() + 6, markTop, kItemMarkSide, kItemMarkSide));
  }

  p.setPen(textColour);
  const QRect nameCell = cell(1, y, mainH).adjusted(0, 0, -4, 0);
  if (_texts.isConstructor()) {
    const int small = _inputs.displayMode ? style::displayTextSize : style::constructorRunSize;
    const QFont runFont = cellFont(small);
    const QFontMetrics runs(runFont);
    int ty = nameCell.top() + 4;
    if (!_texts.parentRun.isEmpty()) {
      int x = nameCell.left();
      // The bold set prefix is drawn only as part of the parent run's row, and the parent run then
      // starts where the prefix ends.
      if (!_texts.setPrefix.isEmpty()) {
        const QFont bold = cellFont(small, true);
        p.setFont(bold);
        p.drawText(QRect(x, ty, nameCell.width(), runs.height()), lead, _texts.setPrefix);
        x += QFontMetrics(bold).horizontalAdvance(_texts.setPrefix);
      }
      p.setFont(runFont);
      // What the prefix leaves can be negative in a narrow cell, so it is held at 0 before it is
      // used as a width for cutting the text.
      const int left = std::max(0, nameCell.right() - x);
      p.drawText(QRect(x, ty, left, runs.height()), lead, runs.elidedText(_texts.parentRun, Qt::ElideRight, left));
      ty += runs.height();
    }
    p.setFont(runFont);
    p.drawText(QRect(nameCell.left(), ty, nameCell.width(), runs.height()), lead,
               runs.elidedText(_texts.categoryRun, Qt::ElideRight, nameCell.width()));
    ty += runs.height();
    const QFont mainFont = cellFont(size);
    const QFontMetrics mainMetrics(mainFont);
    p.setFont(mainFont);
    // The name's height of one and a half font heights is the amount mainRowHeight() reserves;
    // changing it here alone would push the name out of the row.
    p.drawText(QRect(nameCell.left(), ty, nameCell.width(), int(std::ceil(mainMetrics.height() * 1.5))), lead,
               mainMetrics.elidedText(_texts.name, Qt::ElideRight, nameCell.width()));
  } else {
    const QFont mainFont = cellFont(size);
    p.setFont(mainFont);
    p.drawText(nameCell, lead, QFontMetrics(mainFont).elidedText(_texts.name, Qt::ElideRight, nameCell.width()));
  }
  // Sets the font for the figures and also for the sub rows below, which draw without setting one
  // and cut their texts with metrics of the same size.
  p.setFont(cellFont(size));
  p.drawText(cell(2, y, mainH), Qt::AlignCenter, _texts.quantity);
  p.drawText(cell(3, y, mainH), Qt::AlignCenter, _texts.price);
  p.drawText(cell(4, y, mainH), Qt::AlignCenter, _texts.total);
  y += mainH;

  const int sub = std::max(kItemSubRowHeight, QFontMetrics(cellFont(size)).height() + 4);
  p.setPen(style::secondaryText);
  const QFontMetrics subMetrics(cellFont(size));
  // Draws one option or discount row and moves y past it, so the order of the calls is the order
  // on screen.
  auto subRow = [&](const check_editor::CheckLineRowTexts& row) {
    const QRect n = cell(1, y, sub).adjusted(0, 0, -4, 0);
    p.drawText(n, lead, subMetrics.elidedText(row.name, Qt::ElideRight, n.width()));
    p.drawText(cell(2, y, sub), Qt::AlignCenter, row.quantity);
    p.drawText(cell(3, y, sub), Qt::AlignCenter, row.price);
    p.drawText(cell(4, y, sub), Qt::AlignCenter, row.total);
    y += sub;
  };
  for (const auto& row : _texts.options) subRow(row);
  for (const auto& row : _texts.discounts) subRow(row);
  if (!_texts.comment.isEmpty()) {
    const QRect area = cell(1, y, sub);
    const QRect icon(rtl ? area.right() - 14 : area.left() + 8, y + (sub - 14) / 2, 14, 14);
    paintLineViewCommentMark(p, icon, style::secondaryText);
    // A comment has no figures beside it, so its text may run across the quantity, price and total
    // columns to the far edge of the widget.
    const int textLeft = rtl ? 0 : icon.right() + 6;
    const int textRight = rtl ? icon.left() - 6 : width() - 4;
    const QRect text(textLeft, y, std::max(0, textRight - textLeft), sub);
    p.drawText(text, lead, subMetrics.elidedText(_texts.comment, Qt::ElideRight, text.width()));
  }
}

// The press is accepted so that the release comes to this widget and not to its parent.
void CurrentCheckItemWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CurrentCheckItemWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  const sales::Product& line = *_inputs.line;
  // Only an editable line of a serving in table mode moves the selection; a line without a serving
  // or guest number clears that part.
  if (!_inputs.displayMode && !_inputs.ownCheck && _model.tableModeOn() && _inputs.serving) {
    _model.setSelectedServingNumber(line.servingNumber ? std::optional<double>(line.servingNumber->toDouble())
                                                       : std::nullopt);
    _model.setSelectedTablePersonNumber(
        line.tablePersonNumber ? std::optional<double>(line.tablePersonNumber->toDouble()) : std::nullopt);
  }
  // The callback comes after the selection change, so the owner already sees the tapped line's
  // serving and guest in the model.
  if (_inputs.onTap) _inputs.onTap(line.uniqueIdInCheck, _inputs.line);
}

bool CurrentCheckItemWidget::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (showsMissingCodesMark() && missingCodesMarkRect().contains(help->pos())) {
      // "Количество кодов маркировки не совпадает с количеством товара"
      QToolTip::showText(help->globalPos(), l10n::l10n(this).terminal2264120bdf(), this);
    } else {
      // Away from the mark a tooltip left from before is hidden, and the event is ignored so that
      // Qt may offer it to the parent widget.
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace zelmora::ui
