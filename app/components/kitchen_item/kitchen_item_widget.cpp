/*
 * Lays out, paints and handles input for one check's kitchen card. A single routine, _render, does
 * the measuring, painting, hit areas and text listing, depending on which outputs it is given, so
 * all four share the same geometry. The state object prepares the rows and total beforehand;
 * setCheck decides whether they must be prepared again and whether the card needs a new layout.
 * Taps are resolved by running the layout once more and searching its hit areas, then passed to
 * the state or to the kitchen hooks. A 16 ms timer repaints while a press, sweep or picture fade
 * is under way.
 */
#include "components/kitchen_item/kitchen_item_widget.h"

#include "components/kitchen_item/kitchen_card_paint.h"
#include "components/kitchen_item/kitchen_item_hooks.h"
#include "components/kitchen_item/kitchen_item_images.h"
#include "components/kitchen_item/kitchen_item_widget_state.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/product.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelmora::ui {

namespace {

constexpr int cardPadOfKitchenCard = 12;
constexpr int rowPadOfKitchenCard = 8;
constexpr int rowGapOfKitchenCard = 6;
constexpr int imageSideOfKitchenCard = 40;
constexpr int retrySideOfKitchenCard = 23;
// Measured as a Manhattan length, so a move of 5 and 5 is still a tap and 7 and 4 is not.
constexpr int tapSlopOfKitchenCard = 10;

// Fast at first, then settling: halfway through, 1 - 0.5³ gives 0.875 of the way. The clamp holds
// the result at 1 once the time has run out.
double easeOutCubicOfKitchenCard(double t) {
  t = std::clamp(t, 0.0, 1.0);
  const double u = 1.0 - t;
  return 1.0 - u * u * u;
}

// The text's height at `width` with word wrap.
int wrappedHeightOfKitchenCard(const QFont& font, int width, const QString& text) {
  // The tall rectangle leaves the height to the wrapping alone. A width of 0 or less is raised to
  // 1 to keep the rectangle valid.
  const QFontMetrics fm(font);
  return fm.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text).height();
}

}  // namespace

// One layout (and paint) pass over the card.
struct KitchenItemWidget::Pass {
  // The painter, hit list and text list may each be null. Code that calls the painter directly has
  // to test p first; text and hit do so for themselves, so layout code can call them in any pass.
  const KitchenItemWidget& card;
  QPainter* p;
  std::vector<Hit>* hits;
  QStringList* texts;
  kitchen_card::Palette palette;
  qint64 nowMs;

  void text(const QRect& r, const QFont& f, const QColor& c, int flags, const QString& t) const {
    // Recorded before the painter test, so a pass without a painter still lists the texts.
    if (texts) texts->push_back(t);
    if (!p) return;
    p->setFont(f);
    p->setPen(c);
    p->drawText(r, flags, t);
  }
  void elided(const QRect& r, const QFont& f, const QColor& c, int align, const QString& t) const {
    // The shortened form is what gets recorded too, so a listed text may end in an ellipsis.
    const QString shown = QFontMetrics(f).elidedText(t, Qt::ElideRight, r.width());
    text(r, f, c, align | Qt::TextSingleLine, shown);
  }
  void hit(HitKind kind, const QRect& r, std::shared_ptr<sales::ProductDateTimesObject> record,
           std::shared_ptr<sales::Product> product = nullptr) const {
    if (hits) hits->push_back(Hit{kind, r, std::move(record), std::move(product)});
  }
};

KitchenItemWidget::KitchenItemWidget(AppStateModel& model, std::shared_ptr<sales::Check> check, QWidget* parent)
    : QWidget(parent), _model(model), _check(std::move(check)), _key(_check ? _check->checkTechnicalName : QString()),
      _state(std::make_unique<KitchenItemWidgetState>(*this)), _longPressTimer(std::make_unique<ClockTimer>()) {
  setObjectName(QStringLiteral("kitchenItem"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Tells the parent layout to ask heightForWidth, since wrapped names make the height depend on
  // the width.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  _frames.setInterval(16);
  connect(&_frames, &QTimer::timeout, this, &KitchenItemWidget::_tick);
  _imageConnection = connect(&KitchenItemImages::instance(), &KitchenItemImages::imageReady, this,
                             [this](const QString& url) {
                               // The loader is shared by all cards and announces every picture; a
                               // card reacts just to those it asked for in its last painting.
                               if (_imageUrls.contains(url)) _animationStarted();
                             });
  // Preparation goes first because _shownNow copies the total text from the state.
  _state->prepare();
  _shown = _shownNow();
  if (_check) _shownCheck = _check->toJson();
}

KitchenItemWidget::~KitchenItemWidget() = default;

// Takes a snapshot of what the card displays, to be compared later with a fresh one. Timer values
// are held apart from the rest because they change with the clock while the records themselves
// stay the same. As a side effect it sets _timesUntilUs, the earliest moment at which a shown
// timer goes out of date.
KitchenItemWidget::Shown KitchenItemWidget::_shownNow() const {
  Shown shown;
  if (!_check) return shown;
  for (const auto& r : _check->productsDateTimes) {
    if (!r) continue;
    shown.records.push_back({r.get(), r->quantity, r->cancelledQuantity, r->productPrintedDateTime, r->productFinishedDateTime,
                             r->servingNumber, r->tablePersonNumber});
    if (r->remainingQuantity() > 0)
      shown.times.emplace_back(r->elapsedMinutes, r->plannedMinutes, r->isLate, r->isCritical, r->startTimeLabel);
  }
  for (const auto& line : _check->productsOrdered) shown.lines.push_back(line.get());
  // Stays at the maximum when no record has anything left, so the clock alone then never causes a
  // recomputation.
  _timesUntilUs = std::numeric_limits<qint64>::max();
  for (const auto& r : _check->productsDateTimes)
    if (r && r->remainingQuantity() > 0) _timesUntilUs = std::min(_timesUntilUs, r->visualFieldsUntilUs);
  shown.closed = _check->closedDateTime;
  shown.makeUntil = _check->makeUntilDateTime;
  shown.paid = _check->checkPaidTotal;
  shown.total = _state->totalText;
  return shown;
}

// Takes a new or the same check and does the least work that brings the card up to date. A null
// check is ignored and the current one stays. The same object may have been altered in place, so
// it is compared with the last snapshot, whereas a new object is compared by its JSON form. Only a
// real difference, or force, leads to a new layout.
void KitchenItemWidget::setCheck(std::shared_ptr<sales::Check> check, bool force) {
  if (!check) return;
  const bool sameObject = check == _check;
  _check = std::move(check);
  bool changed = force;
  if (!sameObject) {
    // A new object of the check: its stored form tells whether anything it holds changed.
    Json stored = _check->toJson();
    changed = changed || stored != _shownCheck;
    _shownCheck = std::move(stored);
    // Needed even if the JSON is equal, otherwise the rows would keep showing and finishing the
    // old object's records.
    _state->prepare();  // the rows point at the new object's records
  } else {
    Shown before = _shownNow();
    // The old timer values are put in so that a refresh of the times by someone else does not pass
    // for a change to the check.
    before.times = _shown.times;
    if (changed || before != _shown) {
      changed = true;  // changed in place (a finish stamp)
      _state->prepare();
      _shownCheck = _check->toJson();
    } else if (appClock().now().microsecondsSinceEpoch() >= _timesUntilUs) {
      // Only the clock moved on, past a timer's minute: the timers are computed again, the rows stay.
      for (const auto& r : _check->productsDateTimes)
        if (r && r->remainingQuantity() > 0) r->recomputeVisualFields(_check->makeUntilDateTime);
    }
  }
  // Taken again after the work above, because preparing or recomputing may have altered the
  // timers. A timer moving from 4 to 5 minutes is found here and leads to a repaint.
  Shown shown = _shownNow();
  changed = changed || shown != _shown;
  _shown = std::move(shown);
  if (changed) _contentChanged();
}

bool KitchenItemWidget::terminalMode() const {
  // Lines can be finished by tapping just while a terminal is signed in and no staff member is;
  // mouseReleaseEvent relies on this.
  return _model.getTerminalToken().has_value() && !_model.getStaffToken().has_value();
}

int KitchenItemWidget::heightForWidth(int width) const {
  // Layouts may ask repeatedly for the same width, so the last answer is kept until the width or
  // the content changes.
  if (width != _cachedWidth) {
    _cachedHeight = _render(nullptr, width, nullptr, nullptr);
    _cachedWidth = width;
  }
  return _cachedHeight;
}

QSize KitchenItemWidget::sizeHint() const { return {320, heightForWidth(320)}; }

std::vector<KitchenItemWidget::Hit> KitchenItemWidget::hits() const {
  std::vector<Hit> all;
  // Laid out afresh at the current width, so the areas fit the rows as they are now.
  _render(nullptr, width(), &all, nullptr);
  return all;
}

QStringList KitchenItemWidget::paintedTexts() const {
  QStringList all;
  _render(nullptr, width(), nullptr, &all);
  return all;
}

void KitchenItemWidget::_contentChanged() {
  ++_contentChanges;
  // No real width is -1, so the next heightForWidth has to measure again. This must precede
  // updateGeometry, which makes the parent layout ask for the height.
  _cachedWidth = -1;
  updateGeometry();
  update();
}

void KitchenItemWidget::_animationStarted() {
  update();
  if (!_frames.isActive()) _frames.start();
}

// A held line keeps the frames running for as long as it is held, and a sweep for as long as the
// state lists it. The fading test covers the whole loader, so a card with pictures may tick for
// another card's picture.
bool KitchenItemWidget::_animating() const {
  const qint64 now = appClock().monotonicMs();
  if (!_state->finishSweepColors.empty() || !_state->pressedKeys.empty()) return true;
  if (!_imageUrls.isEmpty() && KitchenItemImages::instance().fading()) return true;
  for (const auto& [key, at] : _state->pressChangedMs)
    if (now - at < KitchenItemWidgetState::pressMs) return true;
  return false;
}

void KitchenItemWidget::_tick() {
  // Requested before the test, so the end state is painted once more when the animation has just
  // run out.
  update();
  if (!_animating()) {
    // Cleared together at the end; an entry that is over has no effect on the scale unless the
    // line is pressed.
    _state->pressChangedMs.clear();
    _frames.stop();
  }
}

bool KitchenItemWidget::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && _check) {
    // The rectangle repeats the position and size of the tile in _render; the two must be changed
    // together.
    auto* help = static_cast<QHelpEvent*>(event);
    // The type tile tells its type in words.
    if (QRect(cardPadOfKitchenCard, cardPadOfKitchenCard, 44, 44).contains(help->pos())) {
      QToolTip::showText(help->globalPos(),
                         kitchen_card::checkTypeLabel(kitchen_card::checkType(*_check), l10n::l10n(this)), this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

void KitchenItemWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update();
}

void KitchenItemWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Stored for _render, which takes the theme from the state when painting and from the widget's
  // palette when measuring.
  _state->dark = palette().color(QPalette::Window).lightness() < 128;
  // Painting collects the addresses again, so pictures of rows that are gone no longer wake this
  // card.
  _imageUrls.clear();
  _render(&painter, width(), nullptr, nullptr);
}

// ---- Input ------------------------------------------------------------------------

void KitchenItemWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  _pressAt = event->position().toPoint();
  _pressing = true;
  _longPressed = false;
  _longPressTimer->startSingleShot(longPressMs, [this] { _longPress(); });
  // Accepting the press makes this widget receive the moves and the release that follow.
  event->accept();
}

void KitchenItemWidget::mouseMoveEvent(QMouseEvent* event) {
  if (_pressing && (event->position().toPoint() - _pressAt).manhattanLength() > tapSlopOfKitchenCard) {
    // A drag belongs to the grid's scrolling.
    _pressing = false;
    // Without this a slow scroll that starts on the card would open the comment sheet.
    _longPressTimer->stop();
  }
  // Left unaccepted so that the parent sees the movement as well.
  event->ignore();
}

void KitchenItemWidget::_longPress() {
  if (!_pressing) return;
  // Set before the checks below, so a long hold does not count as a tap on release even when no
  // sheet opens.
  _longPressed = true;
  if (!_model.getTerminalToken() || !_check) return;
  const KitchenItemHooks& hooks = KitchenItemHooks::instance();
  if (hooks.openCheckComment) hooks.openCheckComment(this, _model, _check);
}

void KitchenItemWidget::mouseReleaseEvent(QMouseEvent* event) {
  _longPressTimer->stop();
  // Worked out before _pressing is reset. It is false after a drag, after a long press and for
  // other buttons.
  const bool tap = _pressing && !_longPressed && event->button() == Qt::LeftButton;
  _pressing = false;
  if (!tap) return;
  const QPoint at = event->position().toPoint();
  const std::vector<Hit> all = hits();
  // Buttons and pictures sit inside lines: the innermost hit wins.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (!it->rect.contains(at)) continue;
    const KitchenItemHooks& hooks = KitchenItemHooks::instance();
    switch (it->kind) {
      case HitKind::labelRetry:
        if (it->record) _state->_productLabelRetry(*it->record);
        return;
      case HitKind::image:
        if (it->product && hooks.openProductPage) hooks.openProductPage(this, _model, it->product);
        return;
      case HitKind::line:
        // A finished line ignores taps here, so it cannot be finished twice or reopened this way.
        if (terminalMode() && it->record && !kitchen_card::isFinished(*it->record)) _state->onLineTap(it->record);
        return;
      case HitKind::constructor:
        // The first record stands for the whole constructor, both for this test and for the tap.
        if (terminalMode() && it->record && !kitchen_card::isFinished(*it->record))
          _state->onConstructorTap(it->record);
        return;
    }
  }
}

// ---- Layout and painting ---------------------------------------------------------------

int KitchenItemWidget::_render(QPainter* p, int width, std::vector<Hit>* hits, QStringList* texts) const {
  if (!_check) return 0;
  const sales::Check& check = *_check;
  const auto& t = l10n::l10n(this);
  const bool dark = p ? _state->dark : palette().color(QPalette::Window).lightness() < 128;
  Pass pass{*this, p, hits, texts, kitchen_card::palette(dark), appClock().monotonicMs()};
  const kitchen_card::Palette& c = pass.palette;
  const int x0 = cardPadOfKitchenCard;
  // On a very narrow card the content keeps 120 pixels and may run past the edge, rather than
  // giving the texts a negative width.
  const int w = std::max(120, width - 2 * cardPadOfKitchenCard);

  if (p) {
    QPainterPath card;
    // The half-pixel inset puts the one-pixel border on pixel centres, which keeps it sharp and
    // inside the widget.
    card.addRoundedRect(QRectF(0.5, 0.5, width - 1, height() - 1), 14, 14);
    p->fillPath(card, c.card);
    p->setPen(QPen(c.cardBorder, 1));
    p->drawPath(card);
  }
  int y = cardPadOfKitchenCard;

  // Header: type tile, total / type / due, number box.
  const int type = kitchen_card::checkType(check);
  const QColor typeColor = kitchen_card::checkTypeColor(type);
  const QString typeLabel = kitchen_card::checkTypeLabel(type, t);
  const QRect tile(x0, y, 44, 44);
  if (p) {
    QColor back = typeColor;
    back.setAlpha(dark ? 60 : 36);
    p->setPen(Qt::NoPen);
    p->setBrush(back);
    p->drawRoundedRect(tile, 10, 10);
    kitchen_card::paintTypeIcon(*p, type, tile.adjusted(10, 10, -10, -10), typeColor);
  }
  int boxWidth = 0;
  const std::optional<QString> number = kitchen_card::headerNumber(check);
  // Numbers of up to three characters get the large font; longer ones a smaller one to spare the
  // column beside them.
  QFont numberFont = theme::font(number && number->size() < 4 ? 19 : 16, QFont::Bold);
  if (number) boxWidth = std::max(44, QFontMetrics(numberFont).horizontalAdvance(*number) + 20);
  // QRect::right() is the last pixel inside, so 11 leaves a gap of 10: the tile spans 12 to 55 and
  // the column starts at 66.
  const int columnX = tile.right() + 11;
  // At width 320, w is 296 and the column has 308 - 66 = 242 pixels, or 188 beside a box of 44
  // with its gap of 10.
  const int columnW = std::max(40, x0 + w - columnX - (boxWidth ? boxWidth + 10 : 0));
  const QFont totalFont = theme::font(20, QFont::Bold);
  const QFont smallFont = theme::font(13);
  const QString& total = _state->totalText;
  int cy = y;
  const int totalH = QFontMetrics(totalFont).height();
  pass.elided(QRect(columnX, cy, columnW, totalH), totalFont, c.text, Qt::AlignLeft | Qt::AlignVCenter, total);
  cy += totalH;
  const int smallH = QFontMetrics(smallFont).height();
  pass.elided(QRect(columnX, cy, columnW, smallH), smallFont, c.grey, Qt::AlignLeft | Qt::AlignVCenter, typeLabel);
  cy += smallH;
  const QString due = kitchen_card::makeUntilLabel(check, appClock().now(), t);
  if (!due.isEmpty()) {
    cy += 2;
    if (p) kitchen_card::paintClockIcon(*p, QRectF(columnX, cy + (smallH - 14) / 2.0, 14, 14), c.text);
    pass.elided(QRect(columnX + 18, cy, columnW - 18, smallH), smallFont, c.text, Qt::AlignLeft | Qt::AlignVCenter,
                due);
    cy += smallH;
  }
  if (number) {
    const QRect box(x0 + w - boxWidth, y, boxWidth, 44);
    if (p) {
      p->setPen(QPen(c.text, 1.5));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(box).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
    }
    pass.text(box, numberFont, c.text, Qt::AlignCenter | Qt::TextSingleLine, *number);
  }
  // The texts can be taller than the 44-pixel tile, above all with a due time, so the taller side
  // decides.
  y = std::max(y + 44, cy) + 10;

  // The check's comment and badge.
  const QFont bigBold = theme::font(17, QFont::Bold);
  // Draws one wrapped note beside its icon and moves y below it. The 22-pixel minimum leaves room
  // for the 18-pixel icon when the text is lower. Blank notes are kept out by the callers.
  auto noteLine = [&](const QString& note, bool info) {
    const int textW = w - 26;
    const int h = wrappedHeightOfKitchenCard(bigBold, textW, note);
    if (p) {
      const QRectF icon(x0, y + 2, 18, 18);
      info ? kitchen_card::paintInfoIcon(*p, icon, c.text, c.card) : kitchen_card::paintBubbleIcon(*p, icon, c.text);
    }
    pass.text(QRect(x0 + 26, y, textW, h), bigBold, c.text, Qt::AlignLeft | Qt::TextWordWrap, note);
    y += std::max(h, 22) + 6;
  };
  if (check.comments && !check.comments->trimmed().isEmpty()) noteLine(*check.comments, false);
  if (check.badgeString && !check.badgeString->trimmed().isEmpty()) noteLine(*check.badgeString, true);

  // The rows.
  const QFont nameFont = theme::font(15, QFont::DemiBold);
  const QFont componentFont = theme::font(13);
  const QFont modifierFont = theme::font(11);
  const QFont timerFont = theme::font(15, QFont::Bold);
  const QFont plannedFont = theme::font(12);
  const QFont captionFont = theme::font(12, QFont::Bold);
  const QFont badgeFont = theme::font(13, QFont::Bold);
  const QFont compactBadgeFont = theme::font(11, QFont::Bold);
  const QFont commentFont = theme::font(13, QFont::Bold);
  const QFont finishedCommentFont = theme::font(13);

  // The timer block: its width and, when painting, the two parts and the start label.
  auto timerWidth = [&](const sales::ProductDateTimesObject& r) {
    const int a = QFontMetrics(timerFont).horizontalAdvance(QString::number(r.elapsedMinutes)) +
                  QFontMetrics(plannedFont).horizontalAdvance(t.terminalf63a544334(QString::number(r.plannedMinutes)));  // " / {0} мин"
    const int b = QFontMetrics(modifierFont).horizontalAdvance(r.startTimeLabel);
    return std::max(a, b) + 2;
  };
  // Places both parts back from the right edge, so the planned times end at the same x on each
  // row. The digits keep their timer colour even on a finished line, whose border turns grey.
  auto drawTimer = [&](const sales::ProductDateTimesObject& r, int right, int top) {
    const QString elapsed = QString::number(r.elapsedMinutes);
    const QString planned = t.terminalf63a544334(QString::number(r.plannedMinutes));  // " / {0} мин"
    const int pw = QFontMetrics(plannedFont).horizontalAdvance(planned) + 1;
    const int ew = QFontMetrics(timerFont).horizontalAdvance(elapsed) + 1;
    const int th = QFontMetrics(timerFont).height();
    pass.text(QRect(right - pw - ew, top, ew, th), timerFont, kitchen_card::timerColor(r),
              Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, elapsed);
    pass.text(QRect(right - pw, top, pw, th), plannedFont, c.grey, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
              planned);
    const int sh = QFontMetrics(modifierFont).height();
    // The 200 pixels are just room for right alignment; the space really set aside comes from
    // timerWidth.
    pass.text(QRect(right - 200, top + th, 200, sh), modifierFont, c.grey,
              Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, r.startTimeLabel);
    return th + sh;
  };
  // Sizes are needed before drawing, as the badge pushes the name to the right and so affects its
  // wrapping.
  auto badgeSize = [&](const QString& text, bool compact) {
    const QFont& f = compact ? compactBadgeFont : badgeFont;
    return QSize(QFontMetrics(f).horizontalAdvance(text) + (compact ? 8 : 12), compact ? 18 : 22);
  };
  auto drawBadge = [&](const QRect& r, const QString& text, bool compact) {
    if (p) {
      p->setPen(Qt::NoPen);
      p->setBrush(c.badge);
      p->drawRoundedRect(r, 6, 6);
    }
    pass.text(r, compact ? compactBadgeFont : badgeFont, c.text, Qt::AlignCenter | Qt::TextSingleLine, text);
  };
  // Must wrap with the same font and width as drawModifiers, or the lines would outgrow the height
  // reserved for them.
  auto modifiersHeight = [&](const QStringList& lines, int width) {
    int h = 0;
    for (const QString& line : lines) h += wrappedHeightOfKitchenCard(modifierFont, width, line);
    return h;
  };
  auto drawModifiers = [&](const QStringList& lines, int x, int top, int width) {
    for (const QString& line : lines) {
      const int h = wrappedHeightOfKitchenCard(modifierFont, width, line);
      pass.text(QRect(x, top, width, h), modifierFont, c.grey, Qt::AlignLeft | Qt::TextWordWrap, line);
      top += h;
    }
  };
  // Prefers the product as ordered on this check and asks the model only when no ordered line has
  // the same realId. A record without a realId has no product.
  auto imageOf = [&](const sales::ProductDateTimesObject& r) -> std::shared_ptr<sales::Product> {
    if (!r.realId) return nullptr;
    for (const auto& line : check.productsOrdered)
      if (line && line->realId == r.realId) return line;
    return _model.getProductByRealId(*r.realId);
  };
  auto drawImage = [&](const QRect& r, const std::shared_ptr<sales::Product>& product, bool badge) {
    if (!p) return;
    const qreal dpr = devicePixelRatioF();
    // The bowl is painted first in every case, so it shows while a picture is missing or still
    // partly transparent.
    p->drawImage(QRectF(r), kitchen_card::roundedPicture({}, QImage(), r.width(), dark, dpr));
    if (product && product->imageLink && !product->imageLink->isEmpty()) {
      const QString& url = *product->imageLink;
      // Noted before the picture is requested, so that its later arrival is recognised as
      // belonging to this card.
      _imageUrls.insert(url);
      const QImage image = KitchenItemImages::instance().imageFor(url);
      if (!image.isNull()) {
        // 50 ms after arrival the opacity is 50 / 200 = 0.25; from 200 ms on it stays at 1.
        const qint64 since = pass.nowMs - KitchenItemImages::instance().arrivedMs(url);
        p->setOpacity(std::clamp(double(since) / double(KitchenItemImages::fadeInMs), 0.0, 1.0));
        p->drawImage(QRectF(r), kitchen_card::roundedPicture(url, image, r.width(), dark, dpr));
        // Opacity is painter state, so without the reset the badge and the texts after it would be
        // faded too.
        p->setOpacity(1);
      }
    }
    if (badge) {
      const QRectF dot(r.right() - 9, r.bottom() - 9, 14, 14);
      kitchen_card::paintInfoIcon(*p, dot, theme::green, c.card);
    }
  };
  // The line's frame: border, background or sweep band, pressed scale.
  auto beginLine = [&](const QRect& r, const sales::ProductDateTimesObject& f) {
    if (!p) return;
    const QString key = kitchen_card::finishAnimationKey(f);
    p->save();
    double scale = 1.0;
    const bool pressed = _state->pressedKeys.count(key) > 0;
    const auto changed = _state->pressChangedMs.find(key);
    // With no recorded change the phase is 1, so a pressed line appears fully shrunk and any other
    // at its normal size.
    const double phase = changed == _state->pressChangedMs.end()
                             ? 1.0
                             : easeOutCubicOfKitchenCard(double(pass.nowMs - changed->second) /
                                                         double(KitchenItemWidgetState::pressMs));
    if (pressed) {
      // Pressing runs from 1 down to pressedScale and releasing runs back up, both over pressMs.
      scale = 1.0 - (1.0 - KitchenItemWidgetState::pressedScale) * phase;
    } else if (changed != _state->pressChangedMs.end() && phase < 1.0) {
      scale = KitchenItemWidgetState::pressedScale + (1.0 - KitchenItemWidgetState::pressedScale) * phase;
    }
    if (scale != 1.0) {
      // Moving the origin to the centre and back makes the line shrink around its middle instead
      // of towards the card's corner.
      p->translate(QRectF(r).center());
      p->scale(scale, scale);
      p->translate(-QRectF(r).center());
    }
    const bool finished = kitchen_card::isFinished(f);
    const double border = finished ? 1.0 : 1.5;
    // A stroke is centred on its path, so insetting by half its width keeps the border inside the
    // row.
    const QRectF outer = QRectF(r).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(outer, 10, 10);
    // A sweep replaces the plain fill with a band growing from the left. Without a start time the
    // progress is 0 and no band is visible yet.
    const auto sweep = _state->finishSweepColors.find(key);
    if (sweep == _state->finishSweepColors.end()) {
      p->fillPath(shape, c.card);
    } else {
      const auto started = _state->sweepStartedMs.find(key);
      const double progress = easeOutCubicOfKitchenCard(
          started == _state->sweepStartedMs.end()
              ? 0.0
              : double(pass.nowMs - started->second) / double(KitchenItemWidgetState::sweepMs));
      QColor band = sweep->second;
      band.setAlpha(dark ? KitchenItemWidgetState::sweepAlphaDark : KitchenItemWidgetState::sweepAlphaLight);
      // A second half-width inset brings the band to the border's inner edge, so it does not show
      // through the rounded corners.
      const QRectF inner = outer.adjusted(border / 2, border / 2, -border / 2, -border / 2);
      QPainterPath innerShape;
      innerShape.addRoundedRect(inner, 9, 9);
      p->save();
      p->setClipPath(innerShape);
      p->fillRect(QRectF(inner.left(), inner.top(), inner.width() * progress, inner.height()), band);
      // Lifts the clip before the border is stroked, as the border lies outside the clipped shape.
      p->restore();
    }
    p->setPen(QPen(kitchen_card::statusColor(f), border));
    p->setBrush(Qt::NoBrush);
    p->drawPath(shape);
  };
  auto endLine = [&]() {
    if (p) p->restore();
  };
  auto drawRetry = [&](const QRect& r, const std::shared_ptr<sales::ProductDateTimesObject>& record) {
    if (p) {
      // The icon is 23 pixels wide and centred in a larger tap area, 28 on a product line and 24
      // on a component.
      const QRectF icon(QRectF(r).center() - QPointF(retrySideOfKitchenCard / 2.0, retrySideOfKitchenCard / 2.0),
                        QSizeF(retrySideOfKitchenCard, retrySideOfKitchenCard));
      kitchen_card::paintLabelIcon(*p, icon, theme::red);
    }
    pass.hit(HitKind::labelRetry, r, record);
  };

  for (const KitchenPreparedRow& row : _state->rows) {
    if (row.kind == KitchenRowType::servingHeader) {
      const int h = 22;
      const int mid = y + h / 2;
      if (row.servingNumber) {
        const QString caption = t.terminal07a82e80d5(QString::number(*row.servingNumber));  // "Подача №{0}"
        const int cw = QFontMetrics(captionFont).horizontalAdvance(caption) + 2;
        // Centres the caption and leaves 8 pixels to the rule on each side. With w at 296 and a
        // caption of 80, it starts at 120 and the rules run from 12 to 112 and from 208 to 308.
        const int cx = x0 + (w - cw) / 2;
        if (p) {
          p->setPen(QPen(c.rule, 1));
          p->drawLine(QPointF(x0, mid + 0.5), QPointF(cx - 8, mid + 0.5));
          p->drawLine(QPointF(cx + cw + 8, mid + 0.5), QPointF(x0 + w, mid + 0.5));
        }
        pass.text(QRect(cx, y, cw, h), captionFont, c.grey, Qt::AlignCenter | Qt::TextSingleLine, caption);
      } else if (p) {
        // Lines of no serving: a group of their own after the servings.
        p->setPen(QPen(c.rule, 1));
        p->drawLine(QPointF(x0, mid + 0.5), QPointF(x0 + w, mid + 0.5));
      }
      y += h + rowGapOfKitchenCard;
      continue;
    }

    if (row.kind == KitchenRowType::product && row.record) {
      const sales::ProductDateTimesObject& r = *row.record;
      const bool finished = kitchen_card::isFinished(r);
      const QRect image(x0 + rowPadOfKitchenCard, y + rowPadOfKitchenCard, imageSideOfKitchenCard,
                        imageSideOfKitchenCard);
      // From here cx moves right past the retry button and the badge, and the name starts wherever
      // it ends up.
      int cx = image.right() + 1 + 8;
      const bool retry = _state->labelRetryShown(r);
      const QRect retryRect(cx, y + rowPadOfKitchenCard + (imageSideOfKitchenCard - 28) / 2, 28, 28);
      if (retry) cx += 30;
      const std::optional<QString> quantity = kitchen_card::productQuantityLabel(check, r);
      QRect badge;
      if (quantity) {
        const QSize s = badgeSize(*quantity, false);
        badge = QRect(cx, y + rowPadOfKitchenCard + 1, s.width(), s.height());
        cx += s.width() + 6;
      }
      const int tw = timerWidth(r);
      const int right = x0 + w - rowPadOfKitchenCard;
      // At width 320 with neither button nor badge, cx is 68 and right is 300, so a timer of 70
      // leaves 154 for the name. Very little space is raised to 30.
      const int nameW = std::max(30, right - tw - 8 - cx);
      QFont name = nameFont;
      name.setStrikeOut(finished);
      const int nameH = wrappedHeightOfKitchenCard(name, nameW, r.name);
      const QStringList modifiers = kitchen_card::modifierLines(r);
      const int modsH = modifiersHeight(modifiers, nameW);
      const int timerH = QFontMetrics(timerFont).height() + QFontMetrics(modifierFont).height();
      // The tallest of the picture, the name with its modifiers, and the two timer lines sets the
      // height.
      const int contentH = std::max({imageSideOfKitchenCard, nameH + modsH, timerH});
      const std::optional<QString> comment = _state->getProductComment(r);
      const bool showComment = comment && !comment->trimmed().isEmpty();
      // The comment lines up beside the picture whatever button or badge precedes the name; 20
      // pixels of its width go to the bubble icon.
      const int commentX = x0 + rowPadOfKitchenCard + imageSideOfKitchenCard + 8;
      const int commentW = x0 + w - rowPadOfKitchenCard - commentX - 20;
      const QFont& cf = finished ? finishedCommentFont : commentFont;
      // Measured with the font it is drawn in, since a finished line uses the regular weight and
      // may wrap differently.
      const int commentH = showComment ? wrappedHeightOfKitchenCard(cf, commentW, *comment) : 0;
      const int h = rowPadOfKitchenCard * 2 + contentH + (showComment ? 6 + commentH : 0);
      const QRect line(x0, y, w, h);
      // Has to come before the picture and retry areas, because the search for a tap runs from the
      // end.
      pass.hit(HitKind::line, line, row.record);
      beginLine(line, r);
      const std::shared_ptr<sales::Product> product = imageOf(r);
      // The badge marks a picture that can be tapped; the area for it is added under the same
      // condition.
      drawImage(image, product, product != nullptr);
      if (product) pass.hit(HitKind::image, image, row.record, product);
      if (retry) drawRetry(retryRect, row.record);
      if (quantity) drawBadge(badge, *quantity, false);
      pass.text(QRect(cx, y + rowPadOfKitchenCard, nameW, nameH), name, finished ? c.grey : c.text,
                Qt::AlignLeft | Qt::TextWordWrap, r.name);
      drawModifiers(modifiers, cx, y + rowPadOfKitchenCard + nameH, nameW);
      drawTimer(r, right, y + rowPadOfKitchenCard);
      if (showComment) {
        const int top = y + rowPadOfKitchenCard + contentH + 6;
        if (p) kitchen_card::paintBubbleIcon(*p, QRectF(commentX, top + 1, 15, 15), c.text);
        pass.text(QRect(commentX + 20, top, commentW, commentH), cf, c.text, Qt::AlignLeft | Qt::TextWordWrap,
                  *comment);
      }
      endLine();
      y += h + rowGapOfKitchenCard;
      continue;
    }

    if (row.kind == KitchenRowType::constructor && !row.constructorRecords.empty()) {
      // The first record supplies the timer, the finished look, the border and the tap target of
      // the whole block.
      const auto& first = row.constructorRecords.front();
      const sales::ProductDateTimesObject& f = *first;
      const bool finished = kitchen_card::isFinished(f);
      const QRect image(x0 + rowPadOfKitchenCard, y + rowPadOfKitchenCard, imageSideOfKitchenCard,
                        imageSideOfKitchenCard);
      const int cx = image.right() + 1 + 8;
      const int right = x0 + w - rowPadOfKitchenCard;
      const int tw = timerWidth(f);
      const int titleW = std::max(30, right - tw - 8 - cx);
      QFont title = nameFont;
      title.setStrikeOut(finished);
      const QString titleText = t.terminal53be6b4852(row.constructorId);  // "Конструктор №{0}:"
      const int titleH = wrappedHeightOfKitchenCard(title, titleW, titleText);
      const int timerH = QFontMetrics(timerFont).height() + QFontMetrics(modifierFont).height();
      // Collects the block's height below the padding, starting under the title or the timer,
      // whichever is taller.
      int inner = std::max(titleH, timerH) + 4;
      QFont component = componentFont;
      component.setStrikeOut(finished);
      // Components are measured into this list first, because the frame needs the full height and
      // must be painted before the texts that lie on it.
      struct ComponentLine {
        std::shared_ptr<sales::ProductDateTimesObject> record;
        bool retry;
        std::optional<QString> quantity;
        int top;
        int height;
      };
      std::vector<ComponentLine> components;
      const int lineW = right - cx;
      for (const auto& r : row.constructorRecords) {
        ComponentLine cl{r, _state->labelRetryShown(*r), kitchen_card::productQuantityLabel(check, *r), 0, 0};
        // Mirrors the steps lx takes when drawing: 26 for a retry button, then the badge plus 5,
        // or 6 without a badge. If the two differ, names wrap to another height than the one
        // reserved.
        int used = (cl.retry ? 26 : 0) + (cl.quantity ? badgeSize(*cl.quantity, true).width() + 5 : 6);
        cl.height = std::max({18, cl.retry ? 24 : 0, wrappedHeightOfKitchenCard(component, lineW - used, r->name)});
        cl.top = inner;
        inner += cl.height + 2;
        components.push_back(std::move(cl));
      }
      // Modifiers are taken from the last record alone and listed once, below the components.
      const QStringList modifiers = kitchen_card::modifierLines(*row.constructorRecords.back());
      const int modsH = modifiersHeight(modifiers, lineW);
      inner += modsH;
      const int h = rowPadOfKitchenCard * 2 + std::max(imageSideOfKitchenCard, inner);
      const QRect line(x0, y, w, h);
      pass.hit(HitKind::constructor, line, first);
      beginLine(line, f);
      // A constructor gets the bowl with no picture and no badge, so tapping it counts as tapping
      // the block.
      drawImage(image, nullptr, false);
      if (const std::optional<QString> count = kitchen_card::constructorQuantityLabel(check, row.constructorId)) {
        const QSize s = badgeSize(*count, true);
        // Sits on the picture's lower right corner, 3 pixels past its edge on both sides. It gives
        // the number of constructors, while the component badges give the amount in each one.
        drawBadge(QRect(image.right() + 4 - s.width(), image.bottom() + 4 - s.height(), s.width(), s.height()), *count,
                  true);
      }
      pass.text(QRect(cx, y + rowPadOfKitchenCard, titleW, titleH), title, finished ? c.grey : c.text,
                Qt::AlignLeft | Qt::TextWordWrap, titleText);
      drawTimer(f, right, y + rowPadOfKitchenCard);
      for (const ComponentLine& cl : components) {
        int lx = cx;
        const int top = y + rowPadOfKitchenCard + cl.top;
        if (cl.retry) {
          // The button's area is added after the constructor's, so it wins the tap, and it passes
          // its own component's record rather than the first.
          drawRetry(QRect(lx, top, 24, 24), cl.record);
          lx += 26;
        }
        if (cl.quantity) {
          const QSize s = badgeSize(*cl.quantity, true);
          drawBadge(QRect(lx, top, s.width(), s.height()), *cl.quantity, true);
          lx += s.width() + 5;
        } else {
          lx += 6;
        }
        pass.text(QRect(lx, top, right - lx, cl.height), component, finished ? c.grey : c.text,
                  Qt::AlignLeft | Qt::TextWordWrap, cl.record->name);
      }
      // Taking modsH back off inner gives the spot just below the last component.
      drawModifiers(modifiers, cx, y + rowPadOfKitchenCard + inner - modsH, lineW);
      endLine();
      y += h + rowGapOfKitchenCard;
    }
  }

  // The footer.
  const QFont footerFont = theme::font(12);
  const int fh = QFontMetrics(footerFont).height();
  y += 2;
  pass.elided(QRect(x0, y, w, fh), footerFont, c.grey, Qt::AlignRight | Qt::AlignVCenter, kitchen_card::staffLine(check));
  y += fh + cardPadOfKitchenCard;
  // Includes the bottom padding, so heightForWidth can return it as it is.
  return y;
}

}  // namespace zelmora::ui
