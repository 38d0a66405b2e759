/*
 * Draws the strip of write-off cards and the table of losses. The strip flattens the write-offs
 * into one entry per item and makes the card widgets as they come near the visible part, so new
 * data, scrolling, a resize and the end of loading all lead to buildVisible. A card prepares its
 * texts when it is made and paints them, with a photo from the shared loader if the write-off has
 * one. The statistics card computes its cells for one width at a time and takes both its height
 * and its painting from them.
 */
#include "screens/writeoffs/writeoffs_strip.h"

#include "components/loading_widget.h"
#include "components/stock/stock_document_card.h"
#include "components/stock_document_presentation.h"
#include "components/theme.h"
#include "l10n/discount_description.h"
#include "l10n/localization.h"
#include "records/measurement_item.h"
#include "records/warehouse.h"
#include "screens/writeoffs/writeoff_photos.h"
#include "screens/writeoffs/writeoffs_texts.h"
#include "services/stock/stock_document_costs.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

namespace {

// The unit of an item: the first loaded unit with its id, else its own name.
QString writeoffItemUnitName(const AppStateModel& model, const Json& item) {
  const QString id = writeoffs::itemText(item, "measurementItemId");
  if (!id.isEmpty()) {
    if (const auto unit = model.getMeasurementItemById(id)) return unit->name;
  }
  return writeoffs::itemText(item, "measurementItemName");
}

QString writeoffWarehouseSuffix(const AppStateModel& model, const stock::Writeoff& w) {
  // With fewer than two warehouses the name would tell nothing apart, so there is no suffix.
  if (model.getWarehousesByOrganizationId(w.organizationId).size() < 2) return {};
  const auto warehouse = model.getStockWarehouse(w.organizationId, w.warehouseId);
  return QStringLiteral(" (") + (warehouse ? warehouse->name : QString()) + u')';
}

}  // namespace

// ---- WriteoffCommentButton -------------------------------------------------------------------

WriteoffCommentButton::WriteoffCommentButton(const QColor& color, bool shadow, QWidget* parent)
    : QPushButton(parent), _color(color), _shadow(shadow) {
  setObjectName(QStringLiteral("writeoffCommentButton"));
  setFixedSize(34, 34);
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("comment"));
}

void WriteoffCommentButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The body takes the upper 72% of the box and the tail starts at 68%, so they overlap and united
  // gives a single outline with no line between them.
  const auto bubble = [](const QRectF& r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.72), r.width() * 0.22, r.width() * 0.22);
    QPainterPath tail;
    tail.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.68);
    tail.lineTo(r.left() + r.width() * 0.22, r.bottom());
    tail.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.68);
    tail.closeSubpath();
    return path.united(tail);
  };
  // The button of 34 pixels leaves a box of 20 × 20 at (7, 8): the body is 14.4 high and the tail
  // reaches down to 28.
  const QRectF box = QRectF(rect()).adjusted(7, 8, -7, -6);
  // With the shadow, a disc lies behind the bubble at all times, to set it off from a photo, and
  // changes its shade on a press; without it the disc shows only during the press.
  if (_shadow) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme::shade(isDown() ? 110 : 70));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  } else if (isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme::withAlpha(theme::green, 40));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  p.setPen(QPen(_color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(bubble(box));
  p.setPen(QPen(_color, 1.8, Qt::SolidLine, Qt::RoundCap));
  // Both lines fall inside the body, at heights 13.2 and 17.4; the second is shorter, from 12 to
  // 18 instead of 12 to 22, like the end of a paragraph.
  const double y1 = box.top() + box.height() * 0.26;
  const double y2 = box.top() + box.height() * 0.47;
  p.drawLine(QPointF(box.left() + 5, y1), QPointF(box.right() - 5, y1));
  p.drawLine(QPointF(box.left() + 5, y2), QPointF(box.right() - 9, y2));
}

// ---- WriteoffItemCard --------------------------------------------------------------------------

WriteoffItemCard::WriteoffItemCard(AppStateModel& model, WriteoffPtr writeoff, const Json& item, OpenWriteoff open,
                                   QWidget* parent)
    : QWidget(parent), _writeoff(std::move(writeoff)) {
  setObjectName(QStringLiteral("writeoffItemCard"));
  setFixedSize(width, height);
  const stock::Writeoff& w = *_writeoff;
  // The item is read here and not kept: the card holds finished texts, so a change of warehouses
  // or units reaches it only by making a new card.
  _name = writeoffs::itemText(item, "itemName") + writeoffWarehouseSuffix(model, w);
  _quantity = stockDocumentQuantity(this, item, QStringLiteral("amount"), writeoffItemUnitName(model, item));
  if (w.createdDateTime) {
    _date = writeoffs::writeoffDateText(*w.createdDateTime, l10n::l10n(this).localeName(), u"HH:mm, dd MMMM");
  }
  // The presence of the link decides the layout, not its content: an empty link still gives the
  // photo layout, with the picture's place left blank.
  _photoLayout = w.imageLink.has_value();
  _url = w.imageLink.value_or(QString());
  _comment = new WriteoffCommentButton(_photoLayout ? theme::white : theme::green, _photoLayout, this);
  _comment->move(_photoLayout ? width - _comment->width() - 4 : 4, 4);
  connect(_comment, &QPushButton::clicked, this, [this, open = std::move(open)] {
    if (open) open(_writeoff);
  });
  if (!_url.isEmpty()) {
    // The loader is shared and reports the pictures of other cards too, so the card waits for its
    // own address. One arrival is enough, as the fade-in then asks for its own repaints.
    _photoReady = connect(&WriteoffPhotos::cards(), &CoverImageLoader::imageReady, this, [this](const QString& url) {
      if (url != _url) return;
      disconnect(_photoReady);
      update();
    });
  }
}

void WriteoffItemCard::paintPhoto(QPainter& p, const QRectF& box) {
  if (_url.isEmpty()) return;  // the photo layout without a picture
  WriteoffPhotos& photos = WriteoffPhotos::cards();
  const QImage image = photos.imageFor(_url);
  if (image.isNull()) return;  // loading, or failed: nothing in its place
  const qint64 since = appClock().monotonicMs() - photos.arrivedMs(_url);
  // A picture that arrived 150 ms ago is drawn at 150 / 300 = 0.5; from 300 ms on it is opaque, so
  // a card made later shows it without a fade.
  const double opacity = std::clamp(double(since) / double(WriteoffPhotos::fadeInMs), 0.0, 1.0);
  // Saved and restored around the picture, or the rounded clip and the opacity would also apply to
  // the texts painted after it.
  p.save();
  QPainterPath clip;
  clip.addRoundedRect(box, 12, 12);
  p.setClipPath(clip);
  p.setOpacity(opacity);
  p.drawImage(box, image);
  p.restore();
  // Each paint below full opacity orders the next one, about 19 in 300 ms, and the chain ends by
  // itself at 1.0.
  if (opacity < 1.0) QTimer::singleShot(16, this, [this] { update(); });
}

void WriteoffItemCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const bool dark = theme::isDarkMode();
  const stock::StockCardFrame frame = stock::stockDocumentDecoration(dark, theme::green);
  paintStockCardFrame(p, QRectF(rect()).adjusted(1, 1, -1, -2), frame);
  double y = 0;
  if (_photoLayout) {
    paintPhoto(p, QRectF(1, 1, photoSide - 2, photoSide - 2));
    y = photoSide + 8;
  } else {
    // Below the comment button, which without a photo sits at the top left and ends at 4 + 34 =
    // 38.
    y = 44;
  }
  const QColor ink = dark ? theme::white : theme::ink;
  const QRectF textBox(10, y, width - 20, height - y - 10);
  QFont nameFont = theme::font(14, QFont::DemiBold);
  p.setFont(nameFont);
  p.setPen(ink);
  QFontMetricsF nameMetrics(nameFont);
  const int nameLines = _photoLayout ? 2 : 5;
  const QRectF nameRect = nameMetrics.boundingRect(QRectF(textBox.left(), textBox.top(), textBox.width(), 1e4),
                                                   Qt::TextWordWrap, _name);
  // The name is measured at practically unlimited height and then cut to whole lines: a name of
  // four lines keeps two under a photo and all four without one. A short name takes just its own
  // height, and the quantity moves up under it.
  const double nameHeight = std::min(nameRect.height(), nameMetrics.lineSpacing() * nameLines);
  p.save();
  p.setClipRect(QRectF(textBox.left(), textBox.top(), textBox.width(), nameHeight));
  p.drawText(QRectF(textBox.left(), textBox.top(), textBox.width(), nameHeight + 2), Qt::TextWordWrap, _name);
  p.restore();
  y = textBox.top() + nameHeight + 4;
  const QFont quantityFont = theme::font(14);
  p.setFont(quantityFont);
  const QFontMetricsF quantityMetrics(quantityFont);
  p.drawText(QRectF(textBox.left(), y, textBox.width(), quantityMetrics.lineSpacing() * 2), Qt::TextWordWrap,
             _quantity);
  const QFont dateFont = theme::font(12);
  p.setFont(dateFont);
  p.setPen(dark ? theme::tabLabelGreyDark : theme::secondaryText);
  const QFontMetricsF dateMetrics(dateFont);
  // Placed from the bottom edge and kept to one line, so the date stays put whatever the length of
  // the name.
  p.drawText(QRectF(textBox.left(), textBox.bottom() - dateMetrics.lineSpacing(), textBox.width(),
                    dateMetrics.lineSpacing()),
             Qt::AlignLeft | Qt::AlignBottom, dateMetrics.elidedText(_date, Qt::ElideRight, textBox.width()));
}

// ---- WriteoffsStrip ---------------------------------------------------------------------------

WriteoffsStrip::WriteoffsStrip(AppStateModel& model, OpenWriteoff open, QWidget* parent)
    : QScrollArea(parent), _model(model), _open(std::move(open)) {
  setObjectName(QStringLiteral("writeoffsStrip"));
  setFrameShape(QFrame::NoFrame);
  setFixedHeight(areaHeight);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The content has its own size: setWriteoffs gives it the width of all the cards, made or not,
  // so the scroll bar has its full range from the start.
  setWidgetResizable(false);
  viewport()->setAutoFillBackground(false);
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("writeoffsStripContent"));
  _content->setAutoFillBackground(false);
  setWidget(_content);
  // The message and the spinner are children of the area, not of the content, so they neither
  // scroll with the cards nor vanish when the content is hidden.
  _empty = new QLabel(this);
  _empty->setObjectName(QStringLiteral("writeoffsEmpty"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setWordWrap(true);
  _empty->setFont(theme::font(22, QFont::DemiBold));
  _empty->hide();
  _loading = new LoadingWidget(36, std::nullopt, std::nullopt, this);
  _loading->setObjectName(QStringLiteral("writeoffsLoading"));
  _loading->hide();
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildVisible(); });
}

void WriteoffsStrip::setWriteoffs(const stock::WriteoffList& writeoffs) {
  for (Entry& e : _entries) {
    if (e.card) {
      e.card->hide();
      // Deleted later, because a card may still be handling an event when the list is replaced;
      // hidden at once, so that it does not show among the new cards.
      e.card->deleteLater();
    }
  }
  // Cleared before _writeoffs is replaced, as the entries point into the items of the old
  // write-offs.
  _entries.clear();
  _built = 0;
  _writeoffs = writeoffs;
  for (const WriteoffPtr& w : _writeoffs) {
    if (!w || !w->items.is_array()) continue;
    // The pointer leads into the write-off's own array, which must not be changed while the entry
    // exists; the shared pointer beside it keeps the write-off alive.
    for (const Json& item : w->items) _entries.push_back(Entry{w, &item, {}});
  }
  const int n = int(_entries.size());
  // Three cards take two margins, three card widths and two gaps; with no entries the width is 0,
  // since the formula would count a gap of -1.
  _content->resize(n == 0 ? 0 : 2 * margin + n * WriteoffItemCard::width + (n - 1) * spacing, areaHeight - 16);
  horizontalScrollBar()->setValue(0);
  place();
  buildVisible();
}

void WriteoffsStrip::setLoading(bool loading) {
  _isLoading = loading;
  place();
}

std::vector<WriteoffItemCard*> WriteoffsStrip::builtCards() const {
  std::vector<WriteoffItemCard*> out;
  for (const Entry& e : _entries)
    if (e.card) out.push_back(e.card);
  return out;
}

// _built counts the cards made from the left without a gap, so a call carries on where the last
// one stopped, and when nothing new is near it ends after one comparison. Cards once made stay
// until the next setWriteoffs, even when scrolled out of sight.
void WriteoffsStrip::buildVisible() {
  if (_isLoading) return;
  // The floor of 400 gives a useful first batch even if the viewport has not got its real width
  // yet.
  const int right = horizontalScrollBar()->value() + std::max(viewport()->width(), 400) + buildAheadPx;
  while (_built < _entries.size()) {
    // The same step as in the content's width, so the last card ends one margin before the edge.
    const int x = margin + int(_built) * (WriteoffItemCard::width + spacing);
    if (x > right) break;
    Entry& e = _entries[_built];
    auto* card = new WriteoffItemCard(_model, e.writeoff, *e.item, _open, _content);
    card->move(x, 2);
    // Needed because a child added to a parent already on the screen stays hidden until it is
    // shown.
    card->show();
    e.card = card;
    ++_built;
  }
}

// While loading only the spinner is visible; afterwards it gives way to the content, and the
// message joins in if there are no entries. The message's text and colour are set anew here, so a
// change of language or theme is picked up by the next call.
void WriteoffsStrip::place() {
  const bool empty = _entries.empty();
  _content->setVisible(!_isLoading);
  _loading->setVisible(_isLoading);
  const QSize hint = _loading->sizeHint();
  _loading->setGeometry((width() - hint.width()) / 2, 100, hint.width(), hint.height());
  _empty->setText(l10n::l10n(this).terminal1b8976a904());  // "Списаний нет 🤓"
  _empty->setStyleSheet(QStringLiteral("color:%1;").arg(theme::isDarkMode() ? theme::white.name()
                                                                              : theme::ink.name()));
  _empty->setGeometry(20, 0, std::max(0, width() - 40), height());
  _empty->setVisible(empty && !_isLoading);
  // Put off by a turn, so that the viewport has settled after a resize. Repeated calls do no harm,
  // as cards already made are not made again.
  if (!_isLoading) QTimer::singleShot(0, this, [this] { buildVisible(); });
}

void WriteoffsStrip::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  place();
}

// ---- WriteoffsStatsCard -----------------------------------------------------------------------

namespace {
constexpr int writeoffStatsPadding = 16;
constexpr int writeoffStatsRowGap = 8;
constexpr int writeoffStatsColumnGap = 8;
QFont writeoffStatsFont(bool bold = false) { return theme::font(15, bold ? QFont::Bold : QFont::Normal); }
}  // namespace

WriteoffsStatsCard::WriteoffsStatsCard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("writeoffsStatsCard"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The names wrap, so the height can be told only for a given width.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void WriteoffsStatsCard::setStatistics(const Json& grouped, bool retailPrices, const QString& currencyCode) {
  _rows.clear();
  const QString symbol = l10n::currencySymbol(currencyCode);
  // Anything but an object leaves the card without rows, and it then shows the empty message
  // instead of the table.
  if (grouped.is_object()) {
    _rows.reserve(grouped.size());
    for (auto it = grouped.begin(); it != grouped.end(); ++it) {
      _rows.push_back(Row{qs(it.key()), writeoffs::groupedCountText(it.value()),
                          writeoffs::groupedLossesText(writeoffs::groupedEntryLosses(it.value(), retailPrices), symbol)});
    }
  }
  _total = writeoffs::totalLossesText(writeoffs::totalLosses(grouped, retailPrices), currencyCode);
  // No real width equals -1, so the next question about the height lays the new texts out.
  _laidWidth = -1;
  updateGeometry();
  update();
}

QString WriteoffsStatsCard::emptyText() const { return l10n::l10n(this).terminal1dca4f5e57(); }  // "Списаний за этот период нет."

QStringList WriteoffsStatsCard::headerTexts() const {
  const auto& t = l10n::l10n(this);
  return {t.terminal3de49828e8(), t.terminal5ae5e234e7(), t.terminal722d0962e3()};  // "Название", "Кол-во", "Потери"
}

// The cells come out row by row, three to a row: header, names, total. cell and paintEvent find
// row r at 3 * r and depend on this order. Without rows there is a single cell, for the message.
WriteoffsStatsCard::Laid WriteoffsStatsCard::layOut(int width) const {
  Laid laid;
  const double inner = std::max(60, width - 2 * writeoffStatsPadding) - 2 * writeoffStatsColumnGap;
  // At a width of 400, inner is 400 - 32 - 16 = 352 and a share is 70.4, so the columns start out
  // as 211.2, 70.4 and 70.4.
  const double unit = inner / 5.0;  // 3 : 1 : 1
  double ws[] = {3 * unit, unit, unit};
  if (!_rows.empty()) {
    // The figures keep to one line ("1000.50 ₽" on a 400-pixel phone): their columns take what they
    // need beyond their share from the names, which wrap; the names keep at least one share.
    const QFontMetricsF plain(writeoffStatsFont());
    const QFontMetricsF bold(writeoffStatsFont(true));
    const QStringList header = headerTexts();
    double count = bold.horizontalAdvance(header[1]);
    double losses = std::max(bold.horizontalAdvance(header[2]), bold.horizontalAdvance(_total));
    for (const Row& row : _rows) {
      count = std::max(count, plain.horizontalAdvance(row.count));
      losses = std::max(losses, plain.horizontalAdvance(row.losses));
    }
    ws[1] = std::max(unit, std::ceil(count) + 1);
    // A widest loss of 90.3 pixels asks for 91 + 1 = 92 instead of the share of 70.4; the names
    // give up the difference.
    ws[2] = std::max(unit, std::ceil(losses) + 1);
    const double figures = inner - unit;
    // At the width of 400 the figures may take 352 - 70.4 = 281.6. If they need 200 and 152, k is
    // 0.8 and they get 160 and 121.6, which leaves the names their one share.
    if (ws[1] + ws[2] > figures) {
      const double k = figures / (ws[1] + ws[2]);
      ws[1] *= k;
      ws[2] *= k;
    }
    ws[0] = inner - ws[1] - ws[2];
  }
  const double xs[] = {double(writeoffStatsPadding), writeoffStatsPadding + ws[0] + writeoffStatsColumnGap,
                       writeoffStatsPadding + ws[0] + ws[1] + 2 * writeoffStatsColumnGap};
  double y = writeoffStatsPadding;
  if (_rows.empty()) {
    const QFontMetricsF m(writeoffStatsFont(true));
    const QRectF r = m.boundingRect(QRectF(writeoffStatsPadding, y, width - 2 * writeoffStatsPadding, 1e5), Qt::TextWordWrap,
                                    emptyText());
    laid.cells.push_back(QRectF(writeoffStatsPadding, y, width - 2 * writeoffStatsPadding, r.height()));
    laid.height = int(std::ceil(y + r.height() + writeoffStatsPadding));
    return laid;
  }
  const QStringList header = headerTexts();
  const auto addRow = [&](const QStringList& texts, bool bold) {
    const QFontMetricsF m(writeoffStatsFont(bold));
    double h = m.lineSpacing();
    for (int c = 0; c < 3; ++c) {
      // The tallest of the three texts sets the height of the whole row. Painting must use the
      // same font and wrap flags, or the text would not fit the cell measured here.
      h = std::max(h, m.boundingRect(QRectF(0, 0, ws[c], 1e5), Qt::TextWordWrap | Qt::TextWrapAnywhere, texts[c]).height());
    }
    for (int c = 0; c < 3; ++c) laid.cells.push_back(QRectF(xs[c], y, ws[c], h));
    y += h + writeoffStatsRowGap;
  };
  addRow(header, true);
  for (const Row& row : _rows) addRow({row.name, row.count, row.losses}, false);
  addRow({l10n::l10n(this).terminald27a4757ff(), QString(), _total}, true);  // "Итого"
  // The gap added after the total is taken back, so the bottom padding equals the top one.
  laid.height = int(std::ceil(y - writeoffStatsRowGap + writeoffStatsPadding));
  return laid;
}

// Row 0 is the header: with two names the total is row 3, in cells 9 to 11. A place past the end
// gives an empty rectangle.
QRectF WriteoffsStatsCard::cell(std::size_t row, int column) const {
  heightForWidth(width());
  const std::size_t at = 3 * row + std::size_t(column);
  return at < _laid.cells.size() ? _laid.cells[at] : QRectF();
}

// Holds the layout of one width, and a question about another width replaces it. Whoever reads
// _laid must therefore call this with the card's own width first, as cell and paintEvent do.
int WriteoffsStatsCard::heightForWidth(int width) const {
  if (_laidWidth != width) {
    _laid = layOut(width);
    _laidWidth = width;
  }
  return _laid.height;
}

void WriteoffsStatsCard::changeEvent(QEvent* event) {
  // Both can change the measured texts while the width stays the same, which the width check alone
  // would not notice.
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange) _laidWidth = -1;
  QWidget::changeEvent(event);
}

void WriteoffsStatsCard::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::green);
  p.drawRoundedRect(QRectF(rect()), 14, 14);
  heightForWidth(width());
  p.setPen(theme::white);
  if (_rows.empty()) {
    p.setFont(writeoffStatsFont(true));
    p.drawText(_laid.cells.front(), Qt::TextWordWrap, emptyText());
    return;
  }
  const QStringList header = headerTexts();
  // The header and the total add two: three names make five rows and 15 cells.
  const std::size_t rowCount = _rows.size() + 2;
  const QRect dirty = event->rect();
  for (std::size_t r = 0; r < rowCount; ++r) {
    const QRectF first = _laid.cells[3 * r];
    // The cells of a row share top and height, so the first one tells whether the row touches the
    // area to repaint.
    if (first.bottom() < dirty.top() || first.top() > dirty.bottom()) continue;
    const bool bold = r == 0 || r + 1 == rowCount;
    p.setFont(writeoffStatsFont(bold));
    QStringList texts;
    if (r == 0) texts = header;
    else if (r + 1 == rowCount) texts = {l10n::l10n(this).terminald27a4757ff(), QString(), _total};  // "Итого"
    else texts = {_rows[r - 1].name, _rows[r - 1].count, _rows[r - 1].losses};
    for (int c = 0; c < 3; ++c) p.drawText(_laid.cells[3 * r + c], Qt::TextWordWrap | Qt::TextWrapAnywhere, texts[c]);
  }
}

}  // namespace zelmora::ui
