/*
 * Shows one warehouse's stock as a card that folds open to level pills and a painted table. User
 * input (a header tap, the kind switch, a pill, a row's chevron) changes the card's own state or
 * calls the owner's toggle, and _repaint then pushes that state into the widgets. Opening the card
 * loads the report through a coroutine; unfolding a row loads that item's moves the same way. The
 * table's rows hold raw pointers into the card's _report and _moves, so the rows must be rebuilt
 * or emptied whenever either one changes, before the next paint.
 */
#include "components/stock/warehouse_leftovers_widget.h"

#include "components/loading_widget.h"
#include "components/segmented_control.h"
#include "components/stock/stock_theme.h"
#include "components/theme.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "services/stock/stock_lists_repositories.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QGraphicsDropShadowEffect>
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

constexpr int leftoversTableRadius = 12;
constexpr int leftoversChevronSide = 26;

QString leftoverLevelText(const QObject* context, stock::LeftoverLevel level) {
  const auto& t = l10n::l10n(context);
  switch (level) {
    case stock::LeftoverLevel::OutOfStock:
      return t.terminal1a087ba69e();  // "Закончилось"
    case stock::LeftoverLevel::ToOrder:
      return t.terminal642f0ecfef();  // "Заказать"
    case stock::LeftoverLevel::Normal:
      return t.terminale168bdf137();  // "В норме"
    case stock::LeftoverLevel::Overstocked:
      return t.terminalc1aaebca6e();  // "Перетарено"
  }
  return {};
}

// Null object, non-object, missing key and non-string value all give nullopt, so callers can pass
// cloud JSON unchecked. An empty string is still returned as a value.
std::optional<QString> leftoverTextOf(const Json* object, const char* key) {
  const Json* v = object && object->is_object() ? json::member(*object, key) : nullptr;
  return v && v->is_string() ? std::optional<QString>(qs(v->get<std::string>())) : std::nullopt;
}

// A chevron in a thin circle, up or down.
void paintLeftoversChevron(QPainter& p, const QRectF& box, bool up, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(color, 1.4));
  // The inset of 1 keeps the 1.4 px outline, which reaches 0.7 px outside the ellipse, within the
  // box.
  const QRectF circle = box.adjusted(1, 1, -1, -1);
  p.drawEllipse(circle);
  const QPointF c = circle.center();
  // Half the arrow's width and half its height. A 26 px box gives a 24 px circle, so w is 5.28 and
  // h is 2.64: an arrow about 10.6 wide and 5.3 high.
  const qreal w = circle.width() * 0.22;
  const qreal h = circle.height() * 0.11;
  QPainterPath path;
  if (up) {
    path.moveTo(c.x() - w, c.y() + h);
    path.lineTo(c.x(), c.y() - h);
    path.lineTo(c.x() + w, c.y() + h);
  } else {
    path.moveTo(c.x() - w, c.y() - h);
    path.lineTo(c.x(), c.y() + h);
    path.lineTo(c.x() + w, c.y() - h);
  }
  p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.restore();
}

class LeftoversChevron final : public QWidget {
 public:
  explicit LeftoversChevron(QWidget* parent) : QWidget(parent) {
    setFixedSize(30, 30);
    // Lets a click on the chevron fall through to the header, whose event filter folds the card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void set(bool up, const QColor& color) {
    _up = up;
    _color = color;
    update();
  }
  bool up() const { return _up; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintLeftoversChevron(p, QRectF(rect()), _up, _color);
  }

 private:
  bool _up = false;
  QColor _color;
};

// A text's font shrunk until it fits `width` (the narrow columns of a phone's card).
QFont fittedFont(const QString& text, int width, int size, QFont::Weight weight = QFont::Normal) {
  // Sizes down to 9 are measured; 8 is returned unmeasured as the floor, so a very long text can
  // still overflow. Starting from 12, the loop tries 12, 11, 10 and 9. A size that starts at 8 or
  // less comes back unchanged.
  for (; size > 8; --size) {
    const QFont f = theme::font(size, weight);
    if (QFontMetrics(f).horizontalAdvance(text) <= width) return f;
  }
  return theme::font(size, weight);
}

}  // namespace

// ---- table ---------------------------------------------------------------------------------

LeftoversTable::LeftoversTable(WarehouseLeftoversWidget& card, QWidget* parent) : QWidget(parent), _card(card) {
  setObjectName(QStringLiteral("leftoversTable"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Gives the table its header-only height before the card has a report.
  setRows({});
}

// Lays the rows out once: _tops[i] is the y where row i starts, counted from under the header, and
// _height is where the last one ends. Painting, hit tests and spinners read these two, so they
// must be filled before placeSpinners runs. An empty list leaves _height equal to headerHeight.
void LeftoversTable::setRows(std::vector<Row> rows) {
  _rows = std::move(rows);
  _tops.assign(_rows.size(), 0);
  int y = headerHeight;
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    _tops[i] = y;
    switch (_rows[i].kind) {
      case RowKind::Item:
        y += itemHeight;
        break;
      case RowKind::Move:
        y += moveHeight;
        break;
      // Loading and NoMoves rows share one height, so a spinner replaced by the "no moves" text
      // does not shift the rows below.
      default:
        y += subRowHeight;
        break;
    }
  }
  _height = y;
  setFixedHeight(_height);
  placeSpinners();
  update();
}

QSize LeftoversTable::sizeHint() const { return {300, _height}; }

// A row ends where the next one starts, and the last one at _height. An index past the end gives a
// null rectangle.
QRect LeftoversTable::rowRect(std::size_t row) const {
  if (row >= _rows.size()) return {};
  const int bottom = row + 1 < _rows.size() ? _tops[row + 1] : _height;
  return QRect(0, _tops[row], width(), bottom - _tops[row]);
}

std::vector<int> LeftoversTable::columnEdges() const {
  // 3 : 2 : 2 : 1 : 1
  const int w = width();
  const int weights[] = {3, 2, 2, 1, 1};
  std::vector<int> edges{0};
  int sum = 0;
  for (int weight : weights) {
    sum += weight;
    // Multiplying before dividing keeps rounding from adding up, and the last edge is exactly the
    // width. A width of 300 gives 0, 100, 166, 233, 266, 300.
    edges.push_back(w * sum / 9);
  }
  return edges;
}

// Serves both painting and the hit test, so the drawn circle and its touch area move together.
// Rows other than Item give a null rectangle.
QRect LeftoversTable::chevronRect(std::size_t row) const {
  if (row >= _rows.size() || _rows[row].kind != RowKind::Item) return {};
  const auto edges = columnEdges();
  const QRect r = rowRect(row);
  const int cx = (edges[4] + edges[5]) / 2;
  // QRect::center() rounds up and to the left for even sizes, which the + 1 makes good vertically.
  // A row 40 high starting at 0 has its centre at 19, so the box starts at 7 and leaves 7 px above
  // and below.
  return QRect(cx - leftoversChevronSide / 2, r.center().y() - leftoversChevronSide / 2 + 1, leftoversChevronSide, leftoversChevronSide);
}

// Position is the entry's index in the report's list, not in _rows, which skips filtered entries
// and adds sub-rows. With entries 0 and 4 shown and two moves under entry 0, itemRowOf(4) is 3.
// Sub-rows carry their item's position too, hence the check of the kind.
std::optional<std::size_t> LeftoversTable::itemRowOf(int position) const {
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    if (_rows[i].kind == RowKind::Item && _rows[i].position == position) return i;
  }
  return std::nullopt;
}

// The number of strings depends on the kind: four for an item, two for a move, one for NoMoves,
// none for Loading. paintEvent indexes the list by kind without checking its size, so the two must
// change together.
QStringList LeftoversTable::cells(std::size_t index) const {
  if (index >= _rows.size()) return {};
  const Row& row = _rows[index];
  AppStateModel& model = _card.model();
  switch (row.kind) {
    case RowKind::Item: {
      const stock::LeftoverEntryDisplay shown = model.leftoverEntryForDisplay(*row.entry, _card.reportKind());
      const QString name = leftoverTextOf(row.entry, "name").value_or(QString());
      const QString unit = l10n::localizeDefaultName(this, shown.unitName, u"measurementItem");
      return {name + u" (" + unit + u')', stock::leftoverValueText(shown.previousLeftoverQuantity),
              stock::leftoverValueText(shown.latestQuantity), stock::leftoverValueText(shown.preparationQuantity)};
    }
    case RowKind::Loading:
      return {};
    case RowKind::NoMoves:
      return {l10n::l10n(this).terminal6962e3c114()};  // "По данной позиции сегодня не было движений."
    case RowKind::Move: {
      const std::optional<QString> type = leftoverTextOf(row.move, "type");
      const QString label = AppStateModel::getHumanReadableWarehouseMoveType(type);
      // A move without a quantity passes a null JSON on to renderPlusSign. The sign comes from
      // this raw quantity and the type, while the number beside it is the one prepared for
      // display; without that number just the sign part remains.
      const Json quantity = row.move->is_object() && row.move->contains("quantity") ? (*row.move)["quantity"] : Json();
      const std::optional<double> value = model.warehouseMoveQuantityForDisplay(*row.move, *row.entry);
      return {stock::warehouseMoveTitle(*row.move, label),
              stock::renderPlusSign(type, quantity) + (value ? stock::leftoverValueText(*value) : QString())};
    }
  }
  return {};
}

// Item rows use this as the fill of their quantity pill, move rows as their text colour. A move
// whose type has no colour of its own falls through to plain white or black.
QColor LeftoversTable::rowColor(std::size_t index) const {
  if (index >= _rows.size()) return {};
  const Row& row = _rows[index];
  if (row.kind == RowKind::Item) return QColor::fromRgba(stock::leftoverItemColor(*row.entry));
  if (row.kind == RowKind::Move) {
    if (const auto c = stock::warehouseMoveColor(leftoverTextOf(row.move, "type"))) return QColor::fromRgba(*c);
  }
  return _card.dark() ? theme::white : theme::black;
}

void LeftoversTable::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Spinners are child widgets with fixed geometry, so a new width must move them; the painted
  // cells work out their columns on every paint.
  placeSpinners();
}

// Keeps one spinner per Loading row, reusing existing ones in row order so that a rebuild does not
// create them anew. Those left over are deleted and the list is cut to the number in use. It needs
// the current _tops and _height.
void LeftoversTable::placeSpinners() {
  std::size_t used = 0;
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    if (_rows[i].kind != RowKind::Loading) continue;
    if (used == _spinners.size()) _spinners.push_back(new LoadingWidget(16, 0, std::nullopt, this));
    LoadingWidget* spinner = _spinners[used++];
    const QRect r = rowRect(i);
    spinner->setGeometry(r.center().x() - 8, r.center().y() - 8, 16, 16);
    spinner->show();
  }
  for (std::size_t i = used; i < _spinners.size(); ++i) delete _spinners[i].data();
  _spinners.resize(used);
}

void LeftoversTable::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = _card.dark();
  const QColor text = dark ? theme::white : theme::nearBlack;
  const QColor muted = stockMutedColor(dark);
  const QColor blockFill = dark ? stock_theme::leftoverBlockDark : stock_theme::leftoverBlock;
  const QColor rule = dark ? theme::stockRuleDark : stock_theme::leftoverRule;
  const auto edges = columnEdges();
  auto cellRect = [&](int column, const QRect& row) {
    // The first column is padded by 8 px a side, the others by 2. At a width of 450 column 1 spans
    // 150 to 250, so its cell starts at 152 and is 96 wide.
    const int pad = column == 0 ? 8 : 2;
    return QRect(edges[column] + pad, row.top(), edges[column + 1] - edges[column] - 2 * pad, row.height());
  };

  // Header.
  const QRect header(0, 0, width(), headerHeight);
  if (event->rect().intersects(header)) {
    p.setPen(text);
    const auto& t = l10n::l10n(this);
    const QString titles[] = {t.terminalc139a7f870(), t.terminal8a5019f585(), t.terminalc6e00b07db(),  // "Позиция" / "Начало дня" / "На складе"
                              t.terminalc26f89ff30()};  // "Позиция", "Начало дня", "На складе", "В П/Ф"
    // Four titles for five columns: the last column holds the chevrons and has no heading.
    for (int c = 0; c < 4; ++c) {
      const QRect r = cellRect(c, header);
      p.setFont(fittedFont(titles[c], r.width(), 12, QFont::Bold));
      p.drawText(r, Qt::AlignVCenter | (c == 0 ? Qt::AlignLeft : Qt::AlignHCenter), titles[c]);
    }
  }
  // With no rows _height equals headerHeight, and the frame below would get a height of -1.
  if (_rows.empty()) return;

  // The framed block: rounded upper corners on the first row, lower ones on the last.
  QPainterPath block;
  // The half-pixel offset centres the 1 px outline on whole pixels, which keeps its straight edges
  // sharp.
  block.addRoundedRect(QRectF(0.5, headerHeight + 0.5, width() - 1, _height - headerHeight - 1), leftoversTableRadius,
                       leftoversTableRadius);
  p.setPen(QPen(rule, 1));
  p.setBrush(blockFill);
  p.drawPath(block);
  // Set after the frame is drawn, so that the row lines painted next cannot spill over the rounded
  // corners.
  p.setClipPath(block);

  // Only the rows in the exposed part.
  const int from = event->rect().top();
  const int to = event->rect().bottom();
  auto first = std::upper_bound(_tops.begin(), _tops.end(), from);
  // upper_bound finds the first row that starts below the exposed top; the one before it contains
  // that top. With tops 40, 90, 120 and an exposed top of 100 it points at index 2, so painting
  // starts at row 1. An exposed top inside the header starts at row 0.
  std::size_t i = first == _tops.begin() ? 0 : std::size_t(first - _tops.begin() - 1);
  for (; i < _rows.size() && _tops[i] <= to; ++i) {
    const Row& row = _rows[i];
    const QRect r = rowRect(i);
    if (i > 0) {
      p.setPen(QPen(rule, 1));
      // The line above an item spans the full width; above a sub-row it is indented by 12, which
      // ties the sub-row to its item.
      p.drawLine(QPointF(row.kind == RowKind::Item ? 0 : 12, r.top() + 0.5), QPointF(width(), r.top() + 0.5));
    }
    const QStringList texts = cells(i);
    switch (row.kind) {
      case RowKind::Item: {
        p.setPen(text);
        p.setFont(theme::font(13, QFont::Medium));
        const QRect nameBox = cellRect(0, r).adjusted(0, 3, 0, -3);
        // At most two lines; the rest is cut with an ellipsis.
        const QFontMetrics fm = p.fontMetrics();
        QString name = texts[0];
        if (fm.boundingRect(nameBox, Qt::TextWordWrap, name).height() > nameBox.height()) {
          // Cuts one character at a time and measures again with the ellipsis added, since word
          // wrap makes the height impossible to derive from the length. It stops at one character
          // even if that does not fit.
          while (name.size() > 1 && fm.boundingRect(nameBox, Qt::TextWordWrap, name + u'…').height() > nameBox.height())
            name.chop(1);
          name += u'…';
        }
        p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, name);
        p.setFont(fittedFont(texts[1], cellRect(1, r).width(), 13));
        p.drawText(cellRect(1, r), Qt::AlignCenter, texts[1]);
        p.setFont(fittedFont(texts[3], cellRect(3, r).width(), 13));
        p.drawText(cellRect(3, r), Qt::AlignCenter, texts[3]);
        // The current quantity in a pill of its level's colour.
        const QRect nowCell = cellRect(2, r);
        p.setFont(fittedFont(texts[2], nowCell.width() - 12, 13, QFont::Bold));
        // The pill is the text plus 18 px, but no wider than its cell. In a 50 px cell the font is
        // shrunk to fit 38; a text that wide would ask for 56 and gets 50, leaving 6 px on either
        // side.
        const int pillWidth = std::min(nowCell.width(), p.fontMetrics().horizontalAdvance(texts[2]) + 18);
        const QRectF pill(nowCell.center().x() - pillWidth / 2.0, r.center().y() - 12, pillWidth, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(rowColor(i));
        p.drawRoundedRect(pill, 12, 12);
        p.setPen(dark ? theme::black : theme::white);
        p.drawText(pill, Qt::AlignCenter, texts[2]);
        paintLeftoversChevron(p, QRectF(chevronRect(i)), row.expanded, muted);
        break;
      }
      case RowKind::Loading:
        // Nothing to paint: the child widget from placeSpinners covers this row.
        break;
      case RowKind::NoMoves:
        p.setPen(muted);
        p.setFont(theme::font(12));
        p.drawText(r.adjusted(16, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, texts[0]);
        break;
      case RowKind::Move: {
        p.setPen(rowColor(i));
        p.setFont(theme::font(11));
        const QRect titleBox = cellRect(0, r).adjusted(8, 0, 0, 0);
        const QStringList lines = texts[0].split(u'\n');
        const QFontMetrics fm = p.fontMetrics();
        const int lineHeight = fm.height();
        // Puts the boundary between the two title lines on the row's centre. A title of one line
        // therefore sits in the upper half, and lines after the second are not drawn.
        const int top = r.center().y() - lineHeight;
        for (int l = 0; l < lines.size() && l < 2; ++l) {
          const QString shown = fm.elidedText(lines[l], Qt::ElideRight, titleBox.width());
          p.drawText(QRect(titleBox.left(), top + l * lineHeight, titleBox.width(), lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
        }
        p.setFont(fittedFont(texts[1], cellRect(1, r).width(), 12, QFont::Medium));
        p.drawText(cellRect(1, r), Qt::AlignCenter, texts[1]);
        break;
      }
    }
  }
}

// Accepting the press makes this widget receive the matching release; QWidget's default would
// ignore it and pass the press to the parent.
void LeftoversTable::mousePressEvent(QMouseEvent* event) { event->accept(); }

void LeftoversTable::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    if (_rows[i].kind != RowKind::Item) continue;
    // The whole last column answers, not only the drawn circle.
    if (chevronRect(i).adjusted(-8, -8, 8, 8).contains(at)) {
      // The call ends in setRows, which replaces _rows, so neither i nor a reference to a row may
      // be used after it. The touch area tested above is the 26 px box grown by 8 on each side, 42
      // by 42.
      _card.expandRow(_rows[i].position);  // rebuilds these rows
      return;
    }
  }
  QWidget::mouseReleaseEvent(event);
}

// ---- level pills ---------------------------------------------------------------------------

LeftoverLevelPill::LeftoverLevelPill(stock::LeftoverLevel level, QWidget* parent) : QWidget(parent), _level(level) {
  setObjectName(QStringLiteral("leftoverLevelPill"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  _label = new QLabel(this);
  _label->setAlignment(Qt::AlignHCenter);
  _label->setFont(theme::font(12, QFont::Medium));
  _label->setWordWrap(true);
  column->addWidget(_label);
  _button = new QPushButton(this);
  _button->setCursor(Qt::PointingHandCursor);
  _button->setFlat(true);
  _button->setMinimumHeight(28);
  _button->setFont(theme::font(13, QFont::Bold));
  column->addWidget(_button);
  connect(_button, &QPushButton::clicked, this, [this] {
    if (onTap) {
      // The callable is copied first, so it stays alive while it runs even if the call replaces
      // onTap.
      const auto run = onTap;
      run();
    }
  });
}

QString LeftoverLevelPill::labelText() const { return _label->text(); }

// Sets the label, colours and glow anew on each call, which is how a change of language or theme
// reaches the pill. A count of 7 with 35 percent reads "7 | 35%".
void LeftoverLevelPill::setValue(stock::LeftoverLevelCount count, bool active, bool dark) {
  _active = active;
  _label->setText(leftoverLevelText(this, _level));
  _label->setStyleSheet(QStringLiteral("color: %1;").arg(stockMutedColor(dark).name()));
  _text = QString::number(count.count) + u" | " + QString::number(count.percent) + u'%';
  _button->setText(_text);
  const QColor color = QColor::fromRgba(stock::leftoverLevelBadgeColor(_level));
  _button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %4; border: %2px solid %3;"
                                        " border-radius: 14px; padding: 3px 10px; }")
                             .arg(color.name(), active ? QStringLiteral("2") : QStringLiteral("0"),
                                  dark ? theme::white.name() : color.darker(130).name(), theme::white.name()));
  if (active) {
    auto* glow = qobject_cast<QGraphicsDropShadowEffect*>(_button->graphicsEffect());
    // An existing glow is reused, because setGraphicsEffect deletes the effect it replaces. The
    // button owns the effect, and passing nullptr below deletes it.
    if (!glow) {
      glow = new QGraphicsDropShadowEffect(_button);
      _button->setGraphicsEffect(glow);
    }
    glow->setColor(color);
    glow->setBlurRadius(18);
    glow->setOffset(0, 0);
  } else {
    _button->setGraphicsEffect(nullptr);
  }
}

// ---- card ----------------------------------------------------------------------------------

WarehouseLeftoversWidget::WarehouseLeftoversWidget(AppStateModel& model, Inputs inputs, QWidget* parent)
    : StockCardShell(parent),
      _model(model),
      _inputs(std::move(inputs)),
      _repository(std::make_unique<stock::WarehousesRepository>()) {
  setObjectName(QStringLiteral("warehouseLeftovers"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 10, 14, 12);
  column->setSpacing(10);

  _header = new QWidget(this);
  _header->setObjectName(QStringLiteral("warehouseLeftoversHeader"));
  _header->setCursor(Qt::PointingHandCursor);
  _header->installEventFilter(this);
  auto* headerRow = new QHBoxLayout(_header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->setSpacing(10);
  auto* nameColumn = new QVBoxLayout;
  nameColumn->setSpacing(4);
  _name = new QLabel(_header);
  _name->setObjectName(QStringLiteral("warehouseName"));
  _name->setFont(theme::font(16, QFont::DemiBold));
  // The Ignored policy keeps a long name from widening the card. The name is cut off at the edge
  // instead, and _repaint puts it in full into the tooltip.
  _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Clicks on the name must reach the header, where the event filter waits for them.
  _name->setAttribute(Qt::WA_TransparentForMouseEvents);
  nameColumn->addWidget(_name);
  _spinner = new LoadingWidget(18, 0, std::nullopt, _header);
  _spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
  nameColumn->addWidget(_spinner, 0, Qt::AlignLeft);
  headerRow->addLayout(nameColumn, 1);
  _kindSwitch = new SegmentedControl({QString(), QString()}, 0, _header);
  _kindSwitch->setObjectName(QStringLiteral("leftoversKindSwitch"));
  connect(_kindSwitch, &SegmentedControl::currentChanged, this, [this](int index) {
    setKind(index == 0 ? QStringLiteral("ingredient") : QStringLiteral("preparation"));
  });
  headerRow->addWidget(_kindSwitch, 0, Qt::AlignVCenter);
  auto* chevron = new LeftoversChevron(_header);
  _chevron = chevron;
  headerRow->addWidget(chevron, 0, Qt::AlignVCenter);
  column->addWidget(_header);

  _body = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(_body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(12);
  auto* pills = new QHBoxLayout;
  pills->setSpacing(8);
  for (stock::LeftoverLevel level : stock::leftoverLevels) {
    auto* pill = new LeftoverLevelPill(level, _body);
    pill->onTap = [this, level] { tapFilter(level); };
    pills->addWidget(pill, 1, Qt::AlignBottom);
    _pills.push_back(pill);
  }
  bodyColumn->addLayout(pills);
  _table = new LeftoversTable(*this, _body);
  bodyColumn->addWidget(_table);
  column->addWidget(_body);

  // The display units as this device chose them; the card shows them once it repaints.
  auto gramm = _model.loadLeftoversMeasurementItemIdForGrammFromStorage();
  auto ml = _model.loadLeftoversMeasurementItemIdForMlFromStorage();
  Q_UNUSED(gramm);
  Q_UNUSED(ml);
  _repaint();
}

WarehouseLeftoversWidget::~WarehouseLeftoversWidget() = default;

// The comparison has to come before the move. The toggle callback is left out of it because
// nothing painted depends on it, yet it is still replaced. The theme is compared with the one used
// at the last repaint.
void WarehouseLeftoversWidget::setInputs(Inputs inputs) {
  const bool changed = inputs.searchText != _inputs.searchText || inputs.openWarehouseId != _inputs.openWarehouseId ||
                       inputs.warehouse != _inputs.warehouse;
  _inputs = std::move(inputs);
  if (changed || theme::isDarkMode() != _dark) _repaint();
}

// The card keeps no open flag of its own: it is open when the owner's open id names its warehouse,
// so the state changes through the toggle and new inputs.
bool WarehouseLeftoversWidget::isOpen() const {
  return _inputs.warehouse && _inputs.openWarehouseId && *_inputs.openWarehouseId == _inputs.warehouse->id;
}

stock::ReportKind WarehouseLeftoversWidget::reportKind() const {
  return _kind == u"preparation" ? stock::ReportKind::Preparations : stock::ReportKind::Ingredients;
}

// The result points into _report and is good until the next report is stored. It is null before
// the first report and when the section is missing or not an array.
const Json* WarehouseLeftoversWidget::_currentList() const {
  if (!_report.is_object()) return nullptr;
  const Json* list = json::member(_report, _kind == u"preparation" ? "preparations" : "ingredients");
  return list && list->is_array() ? list : nullptr;
}

// Keys look like "ingredient:abc", or "ingredient:#3" for an entry without an id. The kind in
// front keeps one id in both lists apart. Two entries of a list with the same id share a key, and
// so unfold and load together.
QString WarehouseLeftoversWidget::_rowKey(int position) const {
  const Json* list = _currentList();
  std::optional<QString> id;
  if (list && position >= 0 && std::size_t(position) < list->size()) id = leftoverTextOf(&(*list)[std::size_t(position)], "ingredientId");
  return _kind + u':' + (id ? *id : u'#' + QString::number(position));
}

bool WarehouseLeftoversWidget::isRowExpanded(int position) const { return _expanded.count(_rowKey(position)) > 0; }
bool WarehouseLeftoversWidget::rowLoading(int position) const { return _loadingRows.count(_rowKey(position)) > 0; }

// Null means no stored answer; an empty array means an answer without moves. Collapsing the row
// erases the entry this points to.
const Json* WarehouseLeftoversWidget::moves(int position) const {
  const auto it = _moves.find(_rowKey(position));
  return it == _moves.end() ? nullptr : &it->second;
}

// An entry must pass both the search and the level. The search ignores case, and an entry without
// a name counts as an empty name, which fails a non-empty search.
bool WarehouseLeftoversWidget::_passesSearchAndFilter(const Json& entry) const {
  if (!_inputs.searchText.isEmpty()) {
    const QString name = leftoverTextOf(&entry, "name").value_or(QString());
    if (!name.toLower().contains(_inputs.searchText.toLower())) return false;
  }
  return !_filter || stock::passesLeftoverLevel(entry, *_filter);
}

int WarehouseLeftoversWidget::getFilteredItemsAmount() const {
  const Json* list = _currentList();
  if (!list) return 0;
  int n = 0;
  for (const Json& entry : *list) {
    if (_passesSearchAndFilter(entry)) ++n;
  }
  return n;
}

void WarehouseLeftoversWidget::expandWarehouse() {
  if (!_inputs.warehouse) return;
  // Read before the toggle, which can change the inputs and with them isOpen(). The report is
  // loaded when a tap opens the card, not when it closes it.
  const bool wasOpen = isOpen();
  // The toggle runs the owner's code, which may delete this card; the pointer tells whether
  // members can still be touched.
  QPointer<WarehouseLeftoversWidget> self(this);
  if (_inputs.toggle) {
    const auto toggle = _inputs.toggle;  // the page repaints and may hand in new inputs
    toggle(_inputs.warehouse->id);
  }
  if (!self) return;
  if (!wasOpen && !_loading) _loadReport();
}

QCoro::Task<void> WarehouseLeftoversWidget::_loadReport() {
  QPointer<WarehouseLeftoversWidget> self(this);
  _loading = true;
  ++_reportLoads;
  // With _loading set this repaint empties the table, so no row points into the old report when it
  // is replaced after the wait.
  _repaint();
  const std::shared_ptr<stock::Warehouse> warehouse = _inputs.warehouse;
  const QString host = _model.mobileApiHost();
  // The repository is the card's: it lives as long as the card, and so does its answer.
  auto loading = _repository->loadLatestWarehouseReport(host, warehouse->organizationId.value_or(QString()),
                                                        warehouse->id);
  Json report = co_await std::move(loading);
  // The card can be destroyed during the wait, so this check must come before the first use of a
  // member.
  if (!self) co_return;
  _report = std::move(report);
  _loading = false;
  _repaint();
}

void WarehouseLeftoversWidget::setKind(const QString& kind) {
  if (_loading || kind == _kind) {
    // A refused or repeated choice still sets the switch back to the kind in force, since the tap
    // may already have moved it.
    _kindSwitch->setCurrentIndex(_kind == u"preparation" ? 1 : 0);
    return;
  }
  // Stored before the repaint moves the switch: a change signal raised by that move would find the
  // kind equal and stop at the branch above.
  _kind = kind;
  _repaint();
}

void WarehouseLeftoversWidget::tapFilter(stock::LeftoverLevel level) {
  // A second tap on the active level removes the filter. The filter stays in force when the kind
  // is switched.
  if (_filter == level) {
    _filter.reset();
  } else {
    _filter = level;
  }
  _repaint();
}

void WarehouseLeftoversWidget::expandRow(int position) {
  const Json* list = _currentList();
  if (!list || position < 0 || std::size_t(position) >= list->size()) return;
  const QString key = _rowKey(position);
  if (_expanded.count(key)) {
    _expanded.erase(key);
    // Dropping the moves makes the next unfolding ask for them again. A load still under way keeps
    // its key in _loadingRows, so unfolding again in the meantime starts no second one.
    _moves.erase(key);
    _repaint();
    return;
  }
  _expanded.insert(key);
  if (!_loadingRows.count(key)) {
    // Must precede the call: a QCoro task starts running at once, and if it finished without
    // waiting, its erase would come before this insert and the spinner would stay.
    _loadingRows.insert(key);
    const Json forDate = _report.contains("forDate") ? _report["forDate"] : Json();
    _loadMoves(key, (*list)[std::size_t(position)], forDate);
  }
  _repaint();
}

// The parameters are taken by value because the coroutine outlives the caller's locals and the
// report they come from may be replaced while it waits.
QCoro::Task<void> WarehouseLeftoversWidget::_loadMoves(QString key, Json entry, Json forDate) {
  QPointer<WarehouseLeftoversWidget> self(this);
  ++_moveLoads;
  const std::shared_ptr<stock::Warehouse> warehouse = _inputs.warehouse;
  const QString host = _model.mobileApiHost();
  const QString itemId = leftoverTextOf(&entry, "ingredientId").value_or(QString());
  auto loading = _repository->loadLatestWarehouseMoves(host, std::move(forDate), itemId,
                                                       warehouse->organizationId.value_or(QString()), warehouse->id);
  Json moves = co_await std::move(loading);
  if (!self) co_return;
  // An answer that is not an array is stored as an empty one, so the row shows the "no moves"
  // text.
  _moves[key] = moves.is_array() ? std::move(moves) : Json::array();
  _loadingRows.erase(key);
  _repaint();
}

bool WarehouseLeftoversWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _header) {
    // The press is swallowed and the card folds on release, with the left button and inside the
    // header, so sliding off before letting go cancels the tap.
    if (event->type() == QEvent::MouseButtonPress) return true;
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton && _header->rect().contains(e->position().toPoint())) expandWarehouse();
      return true;
    }
  }
  return StockCardShell::eventFilter(watched, event);
}

// The one place that carries the card's state into its widgets; code that changes the kind,
// filter, report, moves or unfolded rows must call it afterwards.
void WarehouseLeftoversWidget::_repaint() {
  _dark = theme::isDarkMode();
  const bool open = isOpen();
  setFrame(stock::stockDocumentDecoration(_dark, open ? theme::green : theme::grey));
  const QColor text = stockTextColor(_dark);
  _name->setText(_inputs.warehouse ? _inputs.warehouse->name : QString());
  _name->setStyleSheet(QStringLiteral("color: %1;").arg(_dark ? theme::white.name() : text.name()));
  _name->setToolTip(_name->text());
  _spinner->setVisible(_loading);
  const auto& t = l10n::l10n(this);
  _kindSwitch->segment(0)->setText(t.terminalf56c22b1f2());  // "Ингредиенты"
  _kindSwitch->segment(1)->setText(t.terminal9bee7035c5());  // "П/Ф"
  _kindSwitch->setCurrentIndex(_kind == u"preparation" ? 1 : 0);
  _kindSwitch->setVisible(open && !_loading);
  // The cast holds because the constructor stores a LeftoversChevron here.
  static_cast<LeftoversChevron*>(_chevron)->set(open, stockMutedColor(_dark));
  const bool showBody = open && !_loading;
  if (showBody) {
    // Counted over the whole list of the current kind, so the pills' numbers do not change with
    // the search or the chosen level. The array is indexed by the level's numeric value.
    const auto counts = stock::leftoverLevelCounts(_currentList());
    for (LeftoverLevelPill* pill : _pills) {
      pill->setValue(counts[std::size_t(pill->level())], _filter == pill->level(), _dark);
    }
    _rebuildTable();
  } else {
    _table->setRows({});  // its rows point into the report and the moves
  }
  _body->setVisible(showBody);
  updateGeometry();
}

// Flattens the list into rows, an item followed by its sub-rows: two items with the first unfolded
// to two moves give Item, Move, Move, Item. The pointers stored here last until the report or
// those moves change.
void WarehouseLeftoversWidget::_rebuildTable() {
  std::vector<LeftoversTable::Row> rows;
  if (const Json* list = _currentList()) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Json& entry = (*list)[i];
      if (!_passesSearchAndFilter(entry)) continue;
      // The index in the full list, not among the entries that passed, since expandRow and _rowKey
      // look entries up by it.
      const int position = int(i);
      const QString key = _rowKey(position);
      const bool expanded = _expanded.count(key) > 0;
      rows.push_back({LeftoversTable::RowKind::Item, position, &entry, nullptr, expanded});
      if (!expanded) continue;
      // Checked before the stored moves, so a row being loaded again shows the spinner and not an
      // earlier answer.
      if (_loadingRows.count(key)) {
        rows.push_back({LeftoversTable::RowKind::Loading, position, &entry, nullptr, false});
        continue;
      }
      const auto found = _moves.find(key);
      if (found == _moves.end()) continue;
      if (found->second.empty()) {
        rows.push_back({LeftoversTable::RowKind::NoMoves, position, &entry, nullptr, false});
        continue;
      }
      for (const Json& move : found->second) rows.push_back({LeftoversTable::RowKind::Move, position, &entry, &move, false});
    }
  }
  _table->setRows(std::move(rows));
  // A missing list hides the table; a list filtered down to nothing still shows the header.
  _table->setVisible(_currentList() != nullptr);
}

}  // namespace zelmora::ui
