/*
 * Paints one table with its texture, texts and pills, and turns taps, drags and tooltips into
 * model changes and callbacks. The widget is larger than the table it shows: tableRect() gives the
 * table inside it, and markRect() and badgeRect() are derived from that, so painting and hit tests
 * share one geometry. What is drawn comes from _facts, while _table supplies the position and the
 * open check. A drag sets _lifted, which blanks the tile until the drop stores the new place,
 * moves the widget and sends the position to the cloud.
 */
#include "screens/orders/guest_table_widget.h"

#include "components/icons.h"
#include "components/long_press_drag.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/guest_table.h"
#include "records/staff_member.h"
#include "screens/orders/floor_plan_icons.h"
#include "screens/orders/floor_plan_theme.h"
#include "screens/orders/table_textures.h"
#include "services/floor_plan/tables_repository.h"
#include "state/app_state_model.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora::ui {

namespace fpt = floor_plan_theme;

namespace {

// Sent without waiting; the answer is not looked at (a failed move shows the
// old place again at the next rebuild of the tables).
QCoro::Task<void> sendTablePosition(AppStateModel::Guard alive, floor_plan::TablesRepository& repository,
                                    QString host, double x, double y, QString tableId, QString type) {
  QCoro::Task<Json> sending = repository.updateTablePosition(std::move(host), x, y, std::move(tableId), std::move(type));
  const Json answer = co_await std::move(sending);
  (void)alive;
  (void)answer;
}

// Used as a divisor: on a phone with an open check the 14 px name becomes 14 / 1.5 = 9.3, rounded
// to 9 px.
double textScale(const TableTileFacts& f) { return f.phone && f.hasOpenCheck ? 1.5 : 1.0; }
// A divisor too: 12 px text becomes 12 / 1.3 = 9.2, so 9 px, on a phone.
double badgeScale(const TableTileFacts& f) { return f.phone ? 1.3 : 1.0; }

// Rounds to whole pixels with a floor of 1, as QFont doesn't accept a pixel size of zero, which a
// strongly shrunk total could otherwise reach.
QFont boldFont(double pixelSize) {
  QFont font = theme::font(std::max(1, int(std::lround(pixelSize))), QFont::Bold);
  font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
  return font;
}

// White text stays legible on the light textures: a soft dark rim around it.
void drawShadowedText(QPainter& p, const QRectF& box, int flags, const QString& text) {
  // Six passes from back to front: four rim copies one pixel off, a drop copy one pixel lower,
  // then the white text.
  p.setPen(floor_plan_theme::nameRim);
  for (const QPointF d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
    p.drawText(box.translated(d), flags, text);
  p.setPen(floor_plan_theme::nameDrop);
  p.drawText(box.translated(0, 1), flags, text);
  p.setPen(theme::white);
  p.drawText(box, flags, text);
}

}  // namespace

GuestTableWidget::GuestTableWidget(AppStateModel& model, TablePtr table, TableTileFacts facts, Callbacks callbacks,
                                   QWidget* parent)
    : QWidget(parent), _model(model), _table(std::move(table)), _facts(std::move(facts)),
      _callbacks(std::move(callbacks)) {
  setObjectName(QStringLiteral("guestTable"));
  setAttribute(Qt::WA_NoSystemBackground);
  // The lambdas read the table and paint the picture when the drag calls them, so it follows later
  // setTable() and setFacts() calls.
  _drag = new LongPressDrag(this, [this] { return _table ? _table->id : QString(); });
  _drag->setFeedback([this] { return feedbackPixmap(); });
  connect(_drag, &LongPressDrag::tapped, this, [this] {
    // The mark is tested first because it overlaps the table. A tap on it doesn't select the
    // table, even when no markTapped callback is set.
    if (_facts.mark && markRect().contains(mapFromGlobal(_drag->pressGlobal()))) {
      if (_callbacks.markTapped) _callbacks.markTapped(_facts.mark->reservationId);
      return;
    }
    onTap();
  });
  connect(_drag, &LongPressDrag::dragStarted, this, [this] {
    _lifted = true;
    update();
    if (_callbacks.dragStarted) _callbacks.dragStarted();
  });
  connect(_drag, &LongPressDrag::dragEnded, this, &GuestTableWidget::onDragEnded);
  resizeToFacts();
  place();
}

GuestTableWidget::~GuestTableWidget() = default;

void GuestTableWidget::setTable(TablePtr table) {
  // Only the position is taken from the new table at this point; the drawn texts change through
  // setFacts().
  _table = std::move(table);
  place();
}

void GuestTableWidget::setFacts(const TableTileFacts& facts) {
  if (facts == _facts) return;
  // The phone flag counts as a resize because place() passes it to tablePosition(), so the tile
  // may have to move even when its size is the same.
  const bool resized = facts.width != _facts.width || facts.height != _facts.height || facts.phone != _facts.phone;
  _facts = facts;
  if (resized) {
    resizeToFacts();
    place();
  }
  ++_repaintRequests;
  update();
}

void GuestTableWidget::resizeToFacts() {
  // A table of 100 x 80 gives a widget of 100 + 2 * 8 = 116 by 10 + 6 + 80 + 22 = 118. Rounding up
  // keeps the edge of a fractional size inside the widget.
  setFixedSize(int(std::ceil(_facts.width)) + 2 * fpt::tileSideRoom,
               fpt::tileMarkRoom + fpt::tileTopSpace + int(std::ceil(_facts.height)) + fpt::tileBadgeRoom);
}

// The step from the widget's corner to the table's corner, (8, 16). place() subtracts it and
// onDragEnded() adds it, so positions refer to the visible table and not to the widget around it.
QPoint GuestTableWidget::tableOffset() const { return {fpt::tileSideRoom, fpt::tileMarkRoom + fpt::tileTopSpace}; }

QRectF GuestTableWidget::tableRect() const { return {QPointF(tableOffset()), QSizeF(_facts.width, _facts.height)}; }

void GuestTableWidget::place() {
  if (!_table) return;
  const QPointF at = tablePosition(*_table, _facts.phone);
  // A table at (200, 150) puts the widget at (192, 134).
  move(QPoint(int(std::lround(at.x())), int(std::lround(at.y()))) - tableOffset());
}

QRectF GuestTableWidget::markRect() const {
  if (!_facts.mark) return {};
  const double b = badgeScale(_facts);
  const QFontMetricsF fm(boldFont(12 / b));
  const double icon = 14 / b;
  // Left padding, icon, a gap of 3, the time and right padding. paintTile() places the icon and
  // the text with the same numbers, so both must change together.
  const double w = 7 / b + icon + 3 + fm.horizontalAdvance(_facts.mark->time) + 7 / b;
  const double h = std::max(icon, fm.height()) + 4 / b;
  const QRectF t = tableRect();
  // Centred on the table's top edge, so the upper half of the pill lies in the room kept free
  // above the table.
  return {t.center().x() - w / 2, t.top() - h / 2, w, h};
}

QString GuestTableWidget::markTooltip() const {
  if (!_facts.mark) return {};
  const auto& t = l10n::l10n(this);
  return _facts.mark->kind == ReservationMarkKind::due
             ? t.terminal679a9f2ef3(_facts.mark->time)   // "Пора посадить гостей · бронирование на {0}"
             : t.terminal5705919074(_facts.mark->time);  // "Бронирование на {0}"
}

QString GuestTableWidget::badgeLabel() const {
  const auto& t = l10n::l10n(this);
  switch (_facts.badge) {
    case WaiterBadge::none:
      return {};
    case WaiterBadge::mine:
      return t.terminal4ca5073bf7();  // "МОЙ"
    case WaiterBadge::other:
      return _facts.badgeText.isEmpty() ? t.terminal56250dad76() : _facts.badgeText;  // "ЗАНЯТ"
  }
  return {};
}

QRectF GuestTableWidget::badgeRect() const {
  if (_facts.badge == WaiterBadge::none) return {};
  const double b = badgeScale(_facts);
  const QFontMetricsF fm(boldFont(12 / b));
  const QRectF t = tableRect();
  // Capped at the table's width; paintTile() elides a label that no longer fits.
  const double w = std::min(fm.horizontalAdvance(badgeLabel()) + 2 * 7 / b, t.width());
  const double h = fm.height() + 2 * 2 / b;
  // Starts 4 px above the table's bottom edge, so the pill overlaps the table and continues into
  // the room below it.
  return {t.center().x() - w / 2, t.bottom() - 4, w, h};
}

const QImage& GuestTableWidget::texture() {
  // Without an asset the kept image is dropped, and the null image returned makes paintTile() fill
  // the table with grey.
  if (_facts.textureAsset.isEmpty()) {
    _texture = QImage();
    _textureAsset.clear();
    return _texture;
  }
  // A null image is asked for again at each paint, so a texture that could not be had the first
  // time can still appear later.
  if (_texture.isNull() || _textureAsset != _facts.textureAsset || _texturePixels != _facts.texturePixels) {
    _texture = TableTextures::instance().image(_facts.textureAsset, _facts.texturePixels);
    _textureAsset = _facts.textureAsset;
    _texturePixels = _facts.texturePixels;
    ++_textureFetches;
  }
  return _texture;
}

void GuestTableWidget::paintTile(QPainter& p, bool feedback) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF t = tableRect();
  // Capped at half the shorter side, so a 100 x 80 table gets a radius of at most 40.
  const double radius = std::min(_facts.cornerRadius, std::min(t.width(), t.height()) / 2);
  QPainterPath shape;
  shape.addRoundedRect(t, radius, radius);

  // One soft shadow below (offset 3, blur 8), drawn as widening rings.
  const QColor shadow = feedback ? fpt::feedbackShadow : fpt::tileShadow;
  // Each ring has a quarter of the shadow's alpha and they overlap, so the shade is strongest at
  // the table and fades outwards. Ring 4 has a grow of 8, which is 4 px on each side, moved down
  // by 3.
  for (int ring = 4; ring >= 1; --ring) {
    QColor c = shadow;
    c.setAlphaF(shadow.alphaF() / 4);
    QPainterPath blur;
    const double grow = ring * 2.0;
    blur.addRoundedRect(t.adjusted(-grow / 2, -grow / 2 + 3, grow / 2, grow / 2 + 3), radius + grow / 2,
                        radius + grow / 2);
    p.fillPath(blur, c);
  }

  const QImage& bg = texture();
  p.save();
  p.setClipPath(shape);
  if (bg.isNull()) {
    p.fillPath(shape, theme::grey);
  } else {
    // Cropped to cover the tile.
    const QSizeF src = bg.size();
    // The larger ratio makes the image cover both axes. A 400 x 200 texture on a 100 x 80 table
    // gives max(0.25, 0.4) = 0.4, so a part of 250 x 200 is shown, starting at x = 75.
    const double scale = std::max(t.width() / src.width(), t.height() / src.height());
    const QSizeF shown(t.width() / scale, t.height() / scale);
    const QRectF from((src.width() - shown.width()) / 2, (src.height() - shown.height()) / 2, shown.width(),
                      shown.height());
    p.drawImage(t, bg, from);
  }
  // Ends the clip before the badge and the mark are drawn, as both reach beyond the table's shape
  // and would be cut off.
  p.restore();

  const double a = textScale(_facts);
  const QFont nameFont = boldFont(14 / a);
  const QFontMetricsF nameMetrics(nameFont);
  p.setFont(nameFont);
  if (!_facts.hasOpenCheck) {
    drawShadowedText(p, t.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                     nameMetrics.elidedText(_facts.name, Qt::ElideRight, t.width() - 4));
  } else {
    const QFont amountFont = boldFont(14 / a);
    const QFont currencyFont = boldFont(10 / a);
    const double rowHeight = QFontMetricsF(amountFont).height();
    const double total = nameMetrics.height() + 2 + rowHeight;
    // The name and the line with the total are centred together as one block.
    const double top = t.center().y() - total / 2;
    drawShadowedText(p, QRectF(t.left() + 2, top, t.width() - 4, nameMetrics.height()), Qt::AlignCenter,
                     nameMetrics.elidedText(_facts.name, Qt::ElideRight, t.width() - 4));
    const QRectF row(t.left() + 5, top + nameMetrics.height() + 2, t.width() - 10, rowHeight);
    // Guests on the right: the number, then the person icon.
    const QString guests = QString::number(_facts.guests);
    const QFont guestFont = boldFont(12 / a);
    const double icon = 12 / a;
    const double guestsWidth = QFontMetricsF(guestFont).horizontalAdvance(guests) + 1 + icon;
    p.setFont(guestFont);
    const QRectF guestText(row.right() - guestsWidth, row.top(), guestsWidth - icon - 1, row.height());
    drawShadowedText(p, guestText, Qt::AlignRight | Qt::AlignVCenter, guests);
    paintFloorPlanIcon(p, FloorPlanIcon::person, QRectF(row.right() - icon, row.center().y() - icon / 2, icon, icon),
                       theme::white);
    // The total on the left, shrunk to fit what remains of the line.
    const double room = std::max(1.0, row.width() - guestsWidth - 4);
    double shrink = 1;
    const double natural = QFontMetricsF(amountFont).horizontalAdvance(_facts.total) + 1 +
                           QFontMetricsF(currencyFont).horizontalAdvance(_facts.currency);
    if (natural > room) shrink = room / natural;
    const QFont amountShown = boldFont(14 / a * shrink);
    const QFont currencyShown = boldFont(10 / a * shrink);
    // Measured again in the font really used, whose size was rounded, because the currency starts
    // right after the amount.
    const double amountWidth = QFontMetricsF(amountShown).horizontalAdvance(_facts.total);
    p.setFont(amountShown);
    drawShadowedText(p, QRectF(row.left(), row.top(), amountWidth + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     _facts.total);
    p.setFont(currencyShown);
    drawShadowedText(p, QRectF(row.left() + amountWidth + 1, row.top(), room - amountWidth, row.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, _facts.currency);
  }

  const double b = badgeScale(_facts);
  if (_facts.badge != WaiterBadge::none) {
    const QRectF pill = badgeRect();
    QPainterPath path;
    path.addRoundedRect(pill, std::min(20 / b, pill.height() / 2), std::min(20 / b, pill.height() / 2));
    p.fillPath(path, _facts.badge == WaiterBadge::mine ? fpt::badgeMine : fpt::badgeOther);
    const QFont font = boldFont(12 / b);
    p.setFont(font);
    p.setPen(theme::white);
    // One pixel less padding on each side than badgeRect() counted, plus half a pixel of slack
    // below, so rounding doesn't elide a label that fits.
    const QRectF inner = pill.adjusted(7 / b - 1, 0, -7 / b + 1, 0);
    p.drawText(inner, Qt::AlignCenter, QFontMetricsF(font).elidedText(badgeLabel(), Qt::ElideRight, inner.width() + 0.5));
  }

  if (_facts.mark) {
    const QRectF pill = markRect();
    // The draft colour is the fallback for a kind that is neither due nor confirmed.
    QColor colour = fpt::markDraft;
    if (_facts.mark->kind == ReservationMarkKind::due) colour = fpt::markDue;
    else if (_facts.mark->kind == ReservationMarkKind::confirmed) colour = fpt::markConfirmed;
    QPainterPath path;
    path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.fillPath(path, colour);
    const double icon = 14 / b;
    paintFloorPlanIcon(p,
                       _facts.mark->kind == ReservationMarkKind::due ? FloorPlanIcon::warning : FloorPlanIcon::calendar,
                       QRectF(pill.left() + 7 / b, pill.center().y() - icon / 2, icon, icon), theme::white);
    p.setFont(boldFont(12 / b));
    p.setPen(theme::white);
    p.drawText(QRectF(pill.left() + 7 / b + icon + 3, pill.top(), pill.width(), pill.height()),
               Qt::AlignLeft | Qt::AlignVCenter, _facts.mark->time);
  }
}

QPixmap GuestTableWidget::feedbackPixmap() {
  const qreal dpr = devicePixelRatioF();
  // Allocated in device pixels and then given the ratio, so paintTile() keeps working in widget
  // coordinates: a tile of 116 x 118 at ratio 2 gets 232 x 236 pixels.
  QPixmap pm(size() * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(theme::transparent);
  QPainter p(&pm);
  paintTile(p, true);
  return pm;
}

void GuestTableWidget::paintEvent(QPaintEvent*) {
  if (_lifted) return;  // the tile's place stays empty while it is dragged
  QPainter p(this);
  paintTile(p, false);
}

bool GuestTableWidget::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    if (_facts.mark && markRect().contains(help->pos())) QToolTip::showText(help->globalPos(), markTooltip(), this);
    else QToolTip::hideText();
    // Reported as handled outside the mark as well, so the base class doesn't process a tooltip
    // that was just hidden.
    return true;
  }
  return QWidget::event(e);
}

void GuestTableWidget::onTap() {
  const TablePtr table = _table;
  if (!table) return;
  QPointer<GuestTableWidget> self(this);
  _model.setCurrentTable(table);
  const auto& check = table->openCheck;
  // Only a check that is still open can be taken: it has a technical name, no closing time and no
  // deleted flag, where a missing flag counts as not deleted.
  if (table->openCheckTechnicalName && check && !check->closedDateTime && !check->deleted.value_or(false)) {
    const auto& staff = _model.getAuthenticatedStaffMember();
    // The check goes to the staff member who opened it or to one with kassaAdmin set. For others
    // the table alone becomes current, and the tapped callback doesn't depend on this choice.
    if (staff && ((check->openedById && *check->openedById == staff->id) || staff->kassaAdmin.value_or(false))) {
      QCoro::Task<void> setting = _model.setCurrentCheck(check);
      (void)setting;
    }
  }
  if (self && _callbacks.tapped) _callbacks.tapped(table);
}

void GuestTableWidget::onDragEnded(QPoint globalTopLeft) {
  QPointer<GuestTableWidget> self(this);
  // Cleared before anything else, so the tile is drawn again even when there is no parent or table
  // to store a position for.
  _lifted = false;
  update();
  if (QWidget* stack = parentWidget(); stack && _table) {
    // From the screen to the stack's coordinates, then from the widget's corner to the table's,
    // the reverse of place().
    const QPoint at = stack->mapFromGlobal(globalTopLeft) + tableOffset();
    const bool phone = _facts.phone;
    // Phone and tablet keep separate positions, so a drop in one layout leaves the table's place
    // in the other alone.
    if (phone) {
      _table->mobilePosX = at.x();
      _table->mobilePosY = at.y();
    } else {
      _table->posX = at.x();
      _table->posY = at.y();
    }
    place();
    sendTablePosition(AppStateModel::Guard(_model), _model.tablesRepository(), _model.getCloudApiUrl(), at.x(),
                      at.y(), _table->id, phone ? QStringLiteral("phone") : QStringLiteral("tablet"));
  }
  if (self && _callbacks.dragEnded) _callbacks.dragEnded();
}

}  // namespace zelmora::ui
