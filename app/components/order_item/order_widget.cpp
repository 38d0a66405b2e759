/*
 * Builds an order card and keeps it current. build() takes a snapshot of the card's inputs with
 * shown(), throws the old content away and lays out the top strip and the body anew; setOrder()
 * compares a fresh snapshot with the stored one and rebuilds only on a difference. An input that
 * the card comes to depend on therefore has to be added to shown(), or a change in it goes
 * unnoticed. Facts from the snapshot steer the builders and the tap handlers, while hooks fill the
 * footer and open other pages. The archive card is the same widget with a flag set.
 */
#include "components/order_item/order_widget.h"

#include "components/account_currency.h"
#include "components/badge_flickering_widget.h"
#include "components/box_label.h"
#include "components/dialog_manager.h"
#include "components/elided_label.h"
#include "components/order_item/order_card_marks.h"
#include "components/order_item/order_card_theme.h"
#include "components/order_item/order_widget_hooks.h"
#include "components/part_fade_effect.h"
#include "components/product_picture.h"
#include "components/tap_area.h"
#include "components/theme.h"
#include "components/url_launcher.h"
#include "l10n/localization.h"
#include "records/cooking_place.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "services/orders/order_rules.h"
#include "services/orders/orders_repository.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace zelmora::ui {

namespace s = zelmora::sales;

OrderWidgetHooks& OrderWidgetHooks::instance() {
  // Created on first use and shared by every card in the process. A hook may be unset, so the code
  // here tests each one before calling it.
  static OrderWidgetHooks hooks;
  return hooks;
}

OrderWidgetState::OrderWidgetState() : _ordersRepository(std::make_shared<orders::OrdersRepository>()) {}
OrderWidgetState::~OrderWidgetState() = default;

namespace {

const QColor kOrderPaidGreen = theme::green;
const QColor kOrderCashRed = theme::red;
const QColor kOrderCancelledBody = order_card_theme::cancelledBody;
const QColor kOrderDarkBody = theme::cardDark;
const QColor kOrderDeliveryTint = order_card_theme::deliveryTint;
const QColor kOrderReadyGreen = theme::green;
const QColor kOrderBadgeOrange = theme::orange;
constexpr int kOrderCardRadius = 16;
// The body lies 4 px inside the frame, so its corners are tighter than the card's 16 to follow
// roughly the same curve.
constexpr int kOrderBodyRadius = 13;

// Colours that depend on light or dark mode. They are copied into palettes during a build, so a
// change of mode takes effect only through a rebuild; shown() carries the mode for that reason.
struct OrderCardColors {
  QColor text;
  QColor grey;
  QColor box;
};
OrderCardColors orderCardColors(bool dark) {
  if (dark) return {theme::paleText, theme::systemGrey, theme::raisedDark};
  return {theme::nearBlack, theme::systemGrey, theme::plainButtonFill};
}

// A label of the card in its type and colour.
template <typename Label>
Label* orderStyled(Label* l, int size, QFont::Weight weight, const QColor& color, const char* name) {
  // The object name is what part() searches by, so changing one changes what its callers find. The
  // label is returned in its own type, which lets callers go on using the members of ElidedLabel
  // or BoxLabel.
  l->setObjectName(QString::fromLatin1(name));
  l->setFont(theme::font(size, weight));
  // The palette is copied, changed and set back, so only the text colour differs from what the
  // label had.
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

// A wrapped label that keeps its heights for the last widths asked: placing a
// card asks each of them again and again, and each answer lays the text out anew.
class OrderWrappedLabel final : public QLabel {
 public:
  explicit OrderWrappedLabel(const QString& text) : QLabel(text) { setWordWrap(true); }
  int heightForWidth(int width) const override {
    // QLabel's setters are not virtual, so a new text, font or margin cannot be caught when it is
    // set. It is noticed here, at the next question, and the stored heights are dropped.
    if (_text != text() || _font != font() || _margins != contentsMargins()) {
      _heights.clear();
      _text = text();
      _font = font();
      _margins = contentsMargins();
    }
    for (const auto& [w, h] : _heights)
      if (w == width) return h;
    const int h = QLabel::heightForWidth(width);
    // Four widths are kept and the oldest makes room; a hit does not make an entry younger.
    if (_heights.size() == 4) _heights.erase(_heights.begin());
    _heights.emplace_back(width, h);
    return h;
  }

 private:
  // Mutable because heightForWidth() is const. The first three record what the stored heights were
  // measured with.
  mutable QString _text;
  mutable QFont _font;
  mutable QMargins _margins;
  mutable std::vector<std::pair<int, int>> _heights;
};

// The label has no parent until it is added to a layout, which hands it to the widget it lays out.
// The other helpers here return parentless widgets in the same way.
QLabel* orderTextLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, const char* name,
                  bool wrap = false) {
  return orderStyled(wrap ? new OrderWrappedLabel(text) : new QLabel(text), size, weight, color, name);
}

ElidedLabel* orderElidedLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, const char* name) {
  return orderStyled(new ElidedLabel(text), size, weight, color, name);
}

// The label then handles mouse presses itself. None of the labels this is used on sits inside a
// TapArea.
void makeOrderTextSelectable(QLabel* l) { l->setTextInteractionFlags(Qt::TextSelectableByMouse); }

// The square behind the payment mark.
class OrderPaymentSquare final : public QWidget {
 public:
  OrderPaymentSquare(bool paid, QWidget* parent = nullptr) : QWidget(parent), _paid(paid) { setFixedSize(32, 32); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = _paid ? kOrderPaidGreen : kOrderCashRed;
    QColor fill = color;
    // 36 of 255 is about 14 %, so the mark in full strength stands out on a wash of its own
    // colour. The 6 px inset below leaves it 20 px of the 32.
    fill.setAlpha(36);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    paintOrderMark(p, _paid ? OrderMark::card : OrderMark::cash, QRectF(rect()).adjusted(6, 6, -6, -6), color);
  }

 private:
  bool _paid;
};

// A rounded box in a tint, with an optional border.
class OrderTintedBox final : public QWidget {
 public:
  OrderTintedBox(QColor fill, QColor border, int radius, QWidget* parent = nullptr)
      : QWidget(parent), _fill(std::move(fill)), _border(std::move(border)), _radius(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A border colour with zero alpha switches the pen off altogether, so no edge is drawn.
    p.setPen(_border.alpha() ? QPen(_border, 1) : Qt::NoPen);
    p.setBrush(_fill);
    // Half a pixel inwards on each side puts the 1 px line wholly inside the widget; centred on
    // the edge, half of it would be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
  }

 private:
  QColor _fill;
  QColor _border;
  int _radius;
};

ProductPicture* orderProductPicture(QString url, bool dark, QString badge) {
  auto* picture = new ProductPicture(std::move(url), dark, std::move(badge));
  picture->setObjectName(QStringLiteral("orderProductPicture"));
  return picture;
}

// A quantity pill ("×2", "250 г").
QLabel* orderQuantityPill(const QString& text, bool compact, bool dark) {
  auto* l = orderStyled(new BoxLabel(text, {.fill = dark ? order_card_theme::quantityGreenDark : theme::green, .radius = compact ? 7.0 : 9.0, .inset = 1},
                                     compact ? 5 : 7, compact ? 0 : 1),
                        compact ? 11 : 13, QFont::Bold, theme::white, "orderQuantity");
  // Fixed both ways, so the pill keeps its own size when the row is wide or a wrapped name makes
  // it tall.
  l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return l;
}

// A row of a mark and a text taking the width, and what ends it (a price, a pill).
QWidget* orderLabelRow(OrderMark mark, int side, const QColor& markColor, QWidget* text, QWidget* end = nullptr,
                       Qt::Alignment markAlignment = {}) {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(6);
  h->addWidget(new OrderMarkView(mark, side, markColor), 0, markAlignment);
  // All the stretch goes to the text, which pushes `end` to the right edge.
  h->addWidget(text, 1);
  if (end) h->addWidget(end);
  return row;
}

QWidget* orderMarkRow(OrderMark mark, const QColor& markColor, QWidget* text, int side = 16) {
  // Top alignment keeps the mark beside the first line when the text wraps.
  return orderLabelRow(mark, side, markColor, text, nullptr, Qt::AlignTop);
}

// A centred label of at most `maxLines` lines, the last one cut with "…".
class OrderClampedLabel final : public QLabel {
 public:
  // `maxLines` has to be at least 1: sizeHint() divides by it, and linesFor() recognises the last
  // line by the count maxLines - 1.
  OrderClampedLabel(const QString& text, int maxLines) : QLabel(text), _maxLines(maxLines) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  bool hasHeightForWidth() const override { return true; }
  // Height and painting both go through linesFor(), so the space asked for matches the lines drawn
  // at that width.
  int heightForWidth(int width) const override { return int(linesFor(width).size()) * lineHeight(); }
  // The width is an estimate: text 400 px long over two lines asks for 201 px. The height is for a
  // nominal 200 px, and heightForWidth() answers for the real width later.
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) / _maxLines + 1, heightForWidth(200)}; }
  // A minimum width of 1 lets a narrow card squeeze the label, which then cuts its text instead of
  // forcing the card wider.
  QSize minimumSizeHint() const override { return {1, fontMetrics().lineSpacing()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const int lh = lineHeight();
    int y = 0;
    for (const QString& line : linesFor(width())) {
      p.drawText(QRect(0, y, width(), lh), Qt::AlignHCenter | Qt::AlignVCenter, line);
      y += lh;
    }
  }

 private:
  // Scripts drawn in a fallback font (Arabic) stand taller than the font's own lines.
  int lineHeight() const {
    return std::max(fontMetrics().lineSpacing(), fontMetrics().boundingRect(text()).height()) + 2;
  }
  // Breaks greedily: each paragraph is split at blanks into lines that fit until only one line is
  // left. That one takes everything remaining, joins later paragraphs with the separator and is
  // elided. With two lines, "A\nB" puts A over B if A fits; if A has to wrap, the second line
  // holds the rest of A, the separator and B.
  QStringList linesFor(int width) const {
    QStringList lines;
    const QFontMetrics fm = fontMetrics();
    const QStringList paragraphs = text().split(u'\n');
    for (int i = 0; i < paragraphs.size(); ++i) {
      QString rest = paragraphs[i];
      // The test comes at the end so that an empty paragraph still takes a line.
      do {
        if (int(lines.size()) == _maxLines - 1) {
          // The last line takes what is left, cut.
          QString tail = rest;
          for (int j = i + 1; j < paragraphs.size(); ++j) tail += QStringLiteral("  •  ") + paragraphs[j];
          lines << fm.elidedText(tail, Qt::ElideRight, std::max(1, width));
          return lines;
        }
        int fit = rest.size();
        // Backs off to the previous blank, or by one character when there is none past the start,
        // as in a single long word. `fit` shrinks on each turn, so the loop ends.
        while (fit > 0 && fm.horizontalAdvance(rest.left(fit)) > width) {
          const int blank = rest.lastIndexOf(u' ', fit - 1);
          fit = blank > 0 ? blank : fit - 1;
        }
        // At least one character is taken even where none fits; otherwise `rest` would never get
        // shorter and the outer loop would not end.
        if (fit <= 0) fit = 1;
        lines << rest.left(fit).trimmed();
        rest = rest.mid(fit).trimmed();
      } while (!rest.isEmpty());
    }
    return lines;
  }

  int _maxLines;
};

}  // namespace

OrderWidget::OrderWidget(AppStateModel& model, OrderPtr order, int period, RebuildEvents* rebuildEvents,
                         QWidget* parent)
    : OrderWidget(model, std::move(order), period, rebuildEvents, false, parent) {}

// An archive card gets period 0 and no rebuild events. The flag is what leaves out the ready
// badge, the waiting line, the assistant mark and the footer's actions.
ArchiveOrderWidget::ArchiveOrderWidget(AppStateModel& model, OrderPtr order, QWidget* parent)
    : OrderWidget(model, std::move(order), 0, nullptr, true, parent) {}

OrderWidget::OrderWidget(AppStateModel& model, OrderPtr order, int period, RebuildEvents* rebuildEvents, bool archive,
                         QWidget* parent)
    : QWidget(parent),
      _model(model),
      _order(std::move(order)),
      _period(period),
      _rebuildEvents(rebuildEvents),
      _archive(archive) {
  setObjectName(QStringLiteral("orderCard"));
  // Taken once, at construction; setOrder() does not renew it. Empty for a card without an order.
  _key = _order ? keyOf(*_order) : QString();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Maximum keeps the card at the height of its content instead of letting it stretch when the
  // surrounding column has room to spare.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  // Comes last because it needs the column layout and the members set above.
  build();
}

OrderWidget::~OrderWidget() = default;

QString OrderWidget::keyOf(const s::Order& order) {
  // The technical name stands in when the id is missing or empty. With neither, the key is empty.
  if (order.id && !order.id->isEmpty()) return *order.id;
  return order.orderTechnicalName.value_or(QString());
}

// Gathers what the built card depends on into one value, so that a single comparison tells whether
// a rebuild is needed. It also works without an order.
OrderWidget::Shown OrderWidget::shown() const {
  Shown sig;
  // The order goes in by address, so an update has to arrive as a new object; one edited in place
  // looks the same here.
  sig.order = _order.get();
  sig.period = _period;
  const auto staffToken = _model.getStaffToken();
  const auto terminalOrganization = _model.getTerminalOrganization();
  // With a non-empty staff token any order counts as the terminal's own; otherwise the order's
  // spot has to equal the terminal's organization. The answer decides the fade, the badges about
  // the guest and whether the pencil reacts.
  sig.facts.sameOrganization = (_order && _order->spot && terminalOrganization && *_order->spot == *terminalOrganization) ||
                               (staffToken && !staffToken->isEmpty());
  sig.facts.cloudReachable = _model.cloudConnectionAlive();
  sig.facts.ordersActionsRight = _model.staffHasAccessToOrdersActions();
  sig.facts.kitchenFinished = _order && AppStateModel::didAllCookingPlacesFinish(*_order);
  sig.dark = theme::isDarkMode();
  // Name and colour both appear on the card, so they are joined into one text: a renamed or
  // recoloured organization then leads to a rebuild.
  if (_order && _order->spot) {
    if (const auto organization = _model.getOrganizationById(*_order->spot))
      sig.organization = organization->spotName + u'|' + organization->color.value_or(QString());
  }
  sig.languageTag = l10n::l10n(this).localeName();
  // The timestamps line names these places. Their count stands for them, so places that become
  // known after the card was built change the snapshot.
  sig.cookingPlaces = qsizetype(_model.getCookingPlaces().size());
  // build() does not use these values itself. They are included because the footer is filled
  // during a build and would otherwise go stale when one of them changes.
  sig.busy = _state.isBusy;
  sig.acceptanceInProgress = _model.orderAcceptanceAlreadyInProgress();
  sig.shiftOpen = !_model.getCurrentShifts().empty();
  // A missing token and an empty one give the same snapshot.
  sig.staffToken = staffToken.value_or(QString());
  if (const auto& staff = _model.getAuthenticatedStaffMember()) sig.staffId = staff->id;
  // What the actions footer reads besides: the courier rights and the order's time.
  sig.courierActions = _model.staffHasAccessToCourierActions();
  sig.courierAssign = _model.staffHasAccessToCourierAssign();
  sig.courierSelfAssign = _model.staffHasAccessToCourierSelfAssign();
  sig.inFuture = _order && _model.isOrderInFuture(*_order);
  sig.terminalOrganization = terminalOrganization;
  return sig;
}

bool OrderWidget::setOrder(OrderPtr order, int period) {
  // Both are stored before the comparison because shown() reads them. False leaves the widgets
  // untouched; true means they were made anew, so pointers got earlier from part() are no longer
  // valid.
  _order = std::move(order);
  _period = period;
  if (shown() == _built) return false;
  build();
  return true;
}

void OrderWidget::build() {
  ++_builds;
  // The snapshot comes first. The builders take facts and mode from it, so what is drawn and what
  // setOrder() later compares with describe the same state.
  _built = shown();
  _facts = _built.facts;
  _state.isDarkMode = _built.dark;
  // The children go with it, including whatever the footer hook added. Without this the layout
  // would hold the old content above the new.
  delete _content;
  _content = nullptr;
  // A card without an order stays empty and keeps its last frame colour.
  if (!_order) return;
  const s::Order& order = *_order;
  const auto& t = l10n::l10n(this);
  const OrderCardColors c = orderCardColors(_state.isDarkMode);
  const auto organization = order.spot ? _model.getOrganizationById(*order.spot) : nullptr;
  // An unknown organization, or one without a colour, ends in hexToColor()'s default green.
  _frameColor = order_card::hexToColor(organization ? organization->color : std::nullopt);

  _content = new QWidget;
  auto* outer = new QVBoxLayout(_content);
  // 4 px at the sides and the bottom let the painted frame show around the body. The top needs
  // none, as the strip lies on the frame itself.
  outer->setContentsMargins(4, 0, 4, 4);
  outer->setSpacing(0);
  outer->addWidget(buildTopStrip());

  // The colour of a cancelled order wins over dark mode.
  auto* body = new OrderTintedBox(order.canceledByClient ? kOrderCancelledBody : (_state.isDarkMode ? kOrderDarkBody : theme::white),
                             theme::transparent, kOrderBodyRadius);
  body->setObjectName(QStringLiteral("orderBody"));
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(12, 12, 12, 12);
  rows->setSpacing(10);

  // 1. Summary header.
  rows->addWidget(buildSummaryHeader());

  // 2. The guest's comment.
  const QString comment = order.clientComments ? order.clientComments->trimmed() : QString();
  // The text was trimmed above, so a comment made only of blanks adds no box.
  if (!comment.isEmpty()) {
    auto* box = new OrderTintedBox(c.box, theme::transparent, 10);
    box->setObjectName(QStringLiteral("orderComment"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(4);
    v->addWidget(orderMarkRow(OrderMark::comment, c.grey,
                         orderTextLabel(t.terminal829038c9ec(), 12, QFont::DemiBold, c.grey, "orderCommentTitle"), 14));  // "Комментарий"
    QLabel* text = orderTextLabel(comment, 14, QFont::Normal, c.text, "orderCommentText", true);
    makeOrderTextSelectable(text);
    v->addWidget(text);
    rows->addWidget(box);
  }

  // 3-4. Coupon and promo code.
  if (order.selectedPromocodeId && !order.selectedPromocodeId->isEmpty()) {
    // The id decides whether the row exists; a missing name only leaves the place after the colon
    // empty.
    QLabel* l = orderTextLabel(t.terminalc83476468f(order.selectedPromocodeName.value_or(QString())), 14, QFont::Medium,  // "Купон: {0}"
                          c.text, "orderCoupon", true);  // "Купон: {0}"
    makeOrderTextSelectable(l);
    rows->addWidget(orderMarkRow(OrderMark::ticket, c.grey, l));
  }
  if (order.foundDiscountId && !order.foundDiscountId->isEmpty()) {
    // Independent of the coupon: an order that has both gets two rows.
    QLabel* l = orderTextLabel(t.terminal276b2be3f3(order.foundDiscountName.value_or(QString())), 14, QFont::Medium,  // "Промокод: {0}"
                          c.text, "orderPromoCode", true);  // "Промокод: {0}"
    makeOrderTextSelectable(l);
    rows->addWidget(orderMarkRow(OrderMark::ticket, c.grey, l));
  }

  // 5. Delivery.
  const order_card::DeliveryBlock delivery = order_card::deliveryBlock(order, t);
  if (delivery.shown) rows->addWidget(buildDeliveryBlock(delivery));

  // 6-9. Badges.
  std::vector<QWidget*> badges;
  // A cancelled order never gets this badge beside the next one, because showsReadyBadge() refuses
  // cancelled orders.
  if (!_archive && order_card::showsReadyBadge(order, _facts, _period))
    badges.push_back(new BadgeFlickeringWidget(t.terminal32cff9af73(), kOrderReadyGreen));  // "ВСЁ ГОТОВО!"
  if (order.canceledByClient) badges.push_back(new BadgeFlickeringWidget(t.terminalfb19142ce5(), theme::red));  // "ОТМЕНЁН"
  // The two badges about the guest appear only on orders that count as the terminal's own.
  if (_facts.sameOrganization && order.hardGuest)
    badges.push_back(new BadgeFlickeringWidget(t.terminalda4f2b0894(), kOrderBadgeOrange));  // "СЛОЖНЫЙ"
  if (_facts.sameOrganization && order.blacklist)
    badges.push_back(new BadgeFlickeringWidget(t.blacklistBadge(),
                                               _state.isDarkMode ? theme::white : theme::black));  // "ЧЁРНЫЙ СПИСОК"
  // Each badge on a line of its own, centred: side by side they would not fit a narrow card.
  for (QWidget* b : badges) {
    // The badge creates its label itself, so the font is changed from outside; a badge without a
    // QLabel child keeps its own look.
    if (auto* label = b->findChild<QLabel*>()) label->setFont(theme::font(15, QFont::ExtraBold));
    rows->addWidget(b, 0, Qt::AlignHCenter);
  }

  // 10. Products.
  addProductRows(rows);

  // 11. Cutlery.
  if (const auto pill = order_card::cutleryText(order, t)) rows->addWidget(buildCutleryRow(*pill));

  // 12. Waiting for the kitchen.
  if (!_archive && order_card::showsWaitingStatus(order, _facts)) {
    QLabel* l = orderTextLabel(t.terminald523353110(), 14, QFont::Bold, c.text, "orderWaiting", true);  // "Ожидаем готовность заказа..."
    l->setAlignment(Qt::AlignCenter);
    rows->addWidget(l);
  }

  // 13. Timestamps.
  order_card::TimestampNames names;
  // Capturing `this` is enough: both lookups are called only from timestampsText() below and do
  // not outlive the build. An id that matches no place gives an empty name, which the line
  // replaces with a general word.
  names.cookingPlace = [this](const QString& id) {
    QString name;
    for (const auto& place : _model.getCookingPlaces())
      if (place && place->id == id) name = place->name;
    return name;
  };
  names.organization = [this](const QString& id) { return _model.getOrganizationNameById(id); };
  const QString stamps = order_card::timestampsText(order, names, t, _built.languageTag);
  if (!stamps.isEmpty()) {
    // Two lines match the break in the text: progress on the first, acceptance and creation on the
    // second. If the first is too long, its rest and the second run together on one line and the
    // end is cut.
    auto* l = new OrderClampedLabel(stamps, 2);
    l->setObjectName(QStringLiteral("orderTimestamps"));
    l->setFont(theme::font(11));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c.grey);
    l->setPalette(pal);
    rows->addWidget(l);
  }

  // 14. The actions footer's slot.
  _footer = new QWidget;
  _footer->setObjectName(QStringLiteral("orderFooterSlot"));
  auto* footerColumn = new QVBoxLayout(_footer);
  footerColumn->setContentsMargins(0, 0, 0, 0);
  // The hook runs once the facts are set but before the new rows are attached to the card, so
  // part() cannot find them from inside it. A null answer leaves the slot empty.
  if (const auto& fill = OrderWidgetHooks::instance().cardActionsFooter; fill && !_archive) {
    if (QWidget* actions = fill(*this, _model)) footerColumn->addWidget(actions);
  }
  rows->addWidget(_footer);

  outer->addWidget(body);
  // Until here the content had no parent; adding it to the layout makes it a child of the card,
  // which then owns it.
  layout()->addWidget(_content);

  if (_facts.sameOrganization) {
    // Removes a fade left by an earlier build; Qt deletes the effect that was installed.
    setGraphicsEffect(nullptr);
  } else {
    // Orders that are not the terminal's own are shown faded. The card owns the effect, and
    // installing a new one deletes the old.
    setGraphicsEffect(new PartFadeEffect(this, 0.4));
  }
  // The card paints the frame itself, so a new _frameColor needs a repaint besides the change of
  // children.
  update();
}

QWidget* OrderWidget::buildTopStrip() {
  const s::Order& order = *_order;
  const auto& t = l10n::l10n(this);
  auto* strip = new QWidget;
  strip->setObjectName(QStringLiteral("orderTopStrip"));
  auto* h = new QHBoxLayout(strip);
  h->setContentsMargins(8, 6, 8, 6);
  h->setSpacing(6);
  const QColor onFrame = theme::white;

  const int kind = order.takeawayKind();
  // Kinds other than 2 and 1 are drawn as on site.
  auto* kindMark = new OrderMarkView(kind == 2 ? OrderMark::delivery : kind == 1 ? OrderMark::takeaway : OrderMark::onSite,
                                     24, onFrame);
  kindMark->setObjectName(QStringLiteral("orderKind"));
  h->addWidget(kindMark);

  QWidget* leftEnd = kindMark;
  // The previous pencil went with the old content; the member stays null when this strip gets
  // none.
  _pencil = nullptr;
  // Both facts are part of the snapshot, so the pencil comes and goes through a rebuild when the
  // right or the connection changes.
  if (_facts.ordersActionsRight && _facts.cloudReachable) {
    auto* pencil = new TapArea([this] { onEditTapped(); });
    pencil->setObjectName(QStringLiteral("orderEditPencil"));
    pencil->setFixedSize(28, 28);
    auto* inner = new QHBoxLayout(pencil);
    // 3 px on each side of the 22 px mark fill the 28 px tap area exactly.
    inner->setContentsMargins(3, 3, 3, 3);
    inner->addWidget(new OrderMarkView(OrderMark::pencil, 22, onFrame));
    h->addWidget(pencil);
    _pencil = pencil;
    leftEnd = pencil;
  }

  auto* centre = new QWidget;
  auto* v = new QVBoxLayout(centre);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  if (order.internal || order.unusualOrder) {
    QLabel* internal = orderTextLabel(t.terminal3231b7695b(), 10, QFont::DemiBold, onFrame, "orderInternal");  // "ВНУТРЕННИЙ ЗАКАЗ"
    internal->setAlignment(Qt::AlignCenter);
    v->addWidget(internal);
  }
  const auto organization = order.spot ? _model.getOrganizationById(*order.spot) : nullptr;
  ElidedLabel* name = orderElidedLabel(organization ? organization->spotName.toUpper() : QString(), 14, QFont::Bold, onFrame,
                                  "orderOrganization");
  name->setAlignment(Qt::AlignCenter);
  v->addWidget(name);
  h->addWidget(centre, 1);

  auto* marks = new QWidget;
  auto* mh = new QHBoxLayout(marks);
  mh->setContentsMargins(0, 0, 0, 0);
  mh->setSpacing(6);
  OrderMark source = OrderMark::guestApp;
  QString sourceLabel;
  // Two of the sources get a spoken label and a tooltip. For the others sourceLabel stays empty
  // and neither is set.
  switch (order_card::sourceMark(order, !_archive)) {
    case order_card::SourceMark::assistant:
      source = OrderMark::assistant;
      sourceLabel = t.orderSourceAssistant();  // "Заказ через ассистента"
      break;
    case order_card::SourceMark::thirdParty:
      source = OrderMark::thirdParty;
      sourceLabel = t.terminal7125ce5950();  // "Заказ из стороннего API"
      break;
    case order_card::SourceMark::web: source = OrderMark::web; break;
    case order_card::SourceMark::kiosk: source = OrderMark::kiosk; break;
    case order_card::SourceMark::guestApp: source = OrderMark::guestApp; break;
  }
  auto* sourceView = new OrderMarkView(source, 24, onFrame);
  sourceView->setObjectName(QStringLiteral("orderSource"));
  if (!sourceLabel.isEmpty()) {
    sourceView->setAccessibleName(sourceLabel);
    sourceView->setToolTip(sourceLabel);
  }
  mh->addWidget(sourceView);
  const auto marketplace = order_card::marketplaceMark(order);
  if (marketplace != order_card::MarketplaceMark::none) {
    const bool ye = marketplace == order_card::MarketplaceMark::yandexEats;
    auto* logo = new OrderMarkView(ye ? OrderMark::yandexEats : OrderMark::deliveryClub, 24, onFrame);
    logo->setObjectName(QStringLiteral("orderMarketplace"));
    logo->setAccessibleName(ye ? QStringLiteral("YE") : QStringLiteral("DC"));
    mh->addWidget(logo);
  }
  h->addWidget(marks);
  // The name stays centred on the card: the left end is as wide as the right one.
  const int right = marks->sizeHint().width();
  // These widths repeat what is set above: a 24 px mark, 6 px of spacing and the 28 px pencil, 58
  // in all, so change them together. Two marks on the right take 54 px: without a pencil, 30 px go
  // in before the name. With a pencil and one mark, 34 px are added after the marks.
  const int left = leftEnd == kindMark ? 24 : 24 + 6 + 28;
  if (left < right) h->insertSpacing(h->indexOf(centre), right - left);
  else if (right < left) h->addSpacing(left - right);
  return strip;
}

// Lays out, from the left, the payment square, the totals, the guest and the order number. Only
// the guest column stretches, so a long name or phone is elided while the totals keep their width.
QWidget* OrderWidget::buildSummaryHeader() {
  const s::Order& order = *_order;
  const auto& t = l10n::l10n(this);
  const OrderCardColors c = orderCardColors(_state.isDarkMode);
  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("orderSummary"));
  auto* h = new QHBoxLayout(header);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(10);
  h->addWidget(new OrderPaymentSquare(order.payInApp), 0, Qt::AlignTop);

  auto* totals = new QWidget;
  auto* v = new QVBoxLayout(totals);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(2);
  v->addWidget(orderTextLabel(order_card::money(order.amountDue(), accountCurrencyCode(_model)), 20, QFont::Bold, c.text,
                         "orderTotal"));
  const QColor payColor = order.payInApp ? kOrderPaidGreen : kOrderCashRed;
  v->addWidget(orderTextLabel(order.payInApp ? t.terminal13d79e625b() : t.terminalde84a59d31(), 12, QFont::DemiBold, payColor,  // "Оплачено" / "При получении"
                         "orderPayment"));  // "Оплачено" / "При получении"
  // Whether the due time falls on today is settled here, at build time, by the app's clock.
  const QString due = order_card::makeUntilLabel(order, appClock().now(), t);
  if (!due.isEmpty()) v->addWidget(orderMarkRow(OrderMark::clock, c.text, orderTextLabel(due, 13, QFont::Bold, c.text, "orderMakeUntil"), 14));
  h->addWidget(totals, 0, Qt::AlignTop);

  auto* guest = new QWidget;
  auto* g = new QVBoxLayout(guest);
  g->setContentsMargins(0, 0, 0, 0);
  g->setSpacing(2);
  ElidedLabel* name = orderElidedLabel(order_card::guestNameText(order, t), 14, QFont::DemiBold, c.text, "orderGuest");
  name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  g->addWidget(name);
  const QString phone = order_card::headerPhoneLabel(order, t);
  if (!phone.isEmpty()) {
    ElidedLabel* phoneLabel = orderElidedLabel(phone, 13, QFont::Medium, kOrderPaidGreen, "orderPhone");
    phoneLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // An extension without a phone is shown but cannot be called, so it gets no tap area. The test
    // is the same as in phoneUrl().
    if (!order.clientPhone.trimmed().isEmpty()) {
      auto* tap = new TapArea([this] { onPhoneTapped(); });
      tap->setObjectName(QStringLiteral("orderPhoneTap"));
      auto* th = new QHBoxLayout(tap);
      th->setContentsMargins(0, 0, 0, 0);
      th->addWidget(phoneLabel);
      g->addWidget(tap);
    } else {
      g->addWidget(phoneLabel);
    }
  }
  // Takes up spare height, so that name and phone stay at the top when the totals column is
  // taller.
  g->addStretch(1);
  h->addWidget(guest, 1);

  const QString number = order_card::orderNumberText(order);
  if (!number.isEmpty()) {
    auto* box = new BoxLabel(number, {.fill = theme::transparent, .border = c.text, .radius = 10, .inset = 1}, 6, 0);
    box->setObjectName(QStringLiteral("orderNumber"));
    // Up to three characters get the large type: "127" is set at 22, "1274" at 15.
    box->setFont(theme::font(number.size() < 4 ? 22 : 15, QFont::Bold));
    QPalette pal = box->palette();
    pal.setColor(QPalette::WindowText, c.text);
    box->setPalette(pal);
    // Even a single digit gets a box of this size.
    box->setMinimumSize(44, 40);
    h->addWidget(box, 0, Qt::AlignTop);
  }
  return header;
}

QWidget* OrderWidget::buildDeliveryBlock(const order_card::DeliveryBlock& block) {
  const auto& t = l10n::l10n(this);
  const OrderCardColors c = orderCardColors(_state.isDarkMode);
  QColor fill = kOrderDeliveryTint;
  // 26 is about 10 % and 60 about 24 %: the tint needs more strength to be seen on a dark body.
  fill.setAlpha(_state.isDarkMode ? 60 : 26);
  QColor border = kOrderDeliveryTint;
  border.setAlpha(90);
  auto* box = new OrderTintedBox(fill, border, 10);
  box->setObjectName(QStringLiteral("orderDelivery"));
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(10, 8, 10, 8);
  v->setSpacing(6);

  // Made for a price of 0 as well. Without a price the null pointer makes orderLabelRow() end the
  // row after the title.
  QLabel* price = block.price ? orderTextLabel(order_card::money(*block.price, accountCurrencyCode(_model)), 14,
                                               QFont::Bold, c.text, "orderDeliveryPrice")
                              : nullptr;
  v->addWidget(orderLabelRow(OrderMark::car, 18, kOrderDeliveryTint,
                             orderTextLabel(t.terminaldcbcbc1d19(), 14, QFont::Bold, c.text, "orderDeliveryTitle"),  // "Доставка"
                             price));

  if (!block.address.isEmpty()) {
    // The mark and the text react as one. The handler works from the order itself, not from the
    // text shown here.
    auto* tap = new TapArea([this] { onAddressTapped(); });
    tap->setObjectName(QStringLiteral("orderAddressTap"));
    auto* th = new QHBoxLayout(tap);
    th->setContentsMargins(0, 0, 0, 0);
    th->addWidget(orderMarkRow(OrderMark::place, kOrderDeliveryTint,
                          orderTextLabel(block.address, 13, QFont::Medium, c.text, "orderAddress", true)));
    v->addWidget(tap);
  }
  // deliveryBlock() fills route and traffic together, so this test also covers the dereference of
  // `traffic` below.
  if (block.route) {
    auto* row = new QWidget;
    auto* rh = new QHBoxLayout(row);
    rh->setContentsMargins(0, 0, 0, 0);
    rh->setSpacing(6);
    rh->addWidget(new OrderMarkView(OrderMark::route, 16, kOrderDeliveryTint));
    rh->addWidget(orderTextLabel(*block.route, 13, QFont::Medium, c.text, "orderRoute"));
    rh->addSpacing(8);
    rh->addWidget(new OrderMarkView(OrderMark::stopwatch, 16, kOrderDeliveryTint));
    // The traffic text takes the remaining width and may wrap; the short distance before it stays
    // on one line.
    rh->addWidget(orderTextLabel(*block.traffic, 13, QFont::Medium, c.text, "orderTraffic", true), 1);
    v->addWidget(row);
  }
  return box;
}

void OrderWidget::addProductRows(QVBoxLayout* column) {
  const s::Order& order = *_order;
  const auto& t = l10n::l10n(this);
  const OrderCardColors c = orderCardColors(_state.isDarkMode);
  const bool dark = _state.isDarkMode;
  // A group is either one plain line without a constructor id or a constructor with one or more
  // lines. front(), back() and the dereferences below rely on productGroups() never returning an
  // empty group or a null line.
  for (const order_card::ProductGroup& group : order_card::productGroups(order)) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* texts = new QWidget;
    auto* v = new QVBoxLayout(texts);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    if (!group.constructorId) {
      const auto& line = group.lines.front();
      row->setObjectName(QStringLiteral("orderProductRow"));
      h->addWidget(orderProductPicture(line->imageLink.value_or(QString()), dark, {}), 0, Qt::AlignTop);
      if (const auto label = order_card::productQuantityLabel(*line, t))
        h->addWidget(orderQuantityPill(*label, false, dark), 0, Qt::AlignTop);
      v->addWidget(orderTextLabel(line->name, 14, QFont::Bold, c.text, "orderProductName", true));
      for (const QString& m : order_card::modifierRows(*line))
        v->addWidget(orderTextLabel(m, 11, QFont::Medium, c.grey, "orderModifier", true));
      h->addWidget(texts, 1, Qt::AlignTop);
      // The lambda holds its own shared_ptr, so the line stays alive as long as the tap area does,
      // although the groups are gone when this loop ends.
      auto* tap = new TapArea([this, line] { onProductTapped(line); });
      tap->setObjectName(QStringLiteral("orderProductTap"));
      auto* th = new QHBoxLayout(tap);
      th->setContentsMargins(0, 0, 0, 0);
      th->addWidget(row);
      column->addWidget(tap);
      continue;
    }
    row->setObjectName(QStringLiteral("orderConstructorRow"));
    // 2 gives "×2"; 1 or less gives no badge. This is the quantity of the constructor, while the
    // pills below show each line's own.
    const QString badge = group.multiplier > 1 ? u"×" + QString::number(group.multiplier) : QString();
    // A constructor is not a single product: it has no picture address to pass, and its row gets
    // no tap area.
    h->addWidget(orderProductPicture({}, dark, badge), 0, Qt::AlignTop);
    v->addWidget(orderTextLabel(t.terminal53be6b4852(*group.constructorId), 14, QFont::Bold, c.text,  // "Конструктор №{0}:"
                           "orderConstructorTitle", true));  // "Конструктор №{0}:"
    for (std::size_t i = 0; i < group.lines.size(); ++i) {
      const auto& line = group.lines[i];
      auto* lineRow = new QWidget;
      auto* lh = new QHBoxLayout(lineRow);
      lh->setContentsMargins(0, 0, 0, 0);
      lh->setSpacing(6);
      if (const auto label = order_card::productQuantityLabel(*line, t)) {
        lh->addWidget(orderQuantityPill(*label, true, dark), 0, Qt::AlignTop);
      } else {
        // A small indent takes the place of the pill.
        lh->addSpacing(4);
      }
      lh->addWidget(orderTextLabel(line->name, 13, QFont::Medium, c.text, "orderConstructorLine", true), 1);
      v->addWidget(lineRow);
    }
    // The options of the whole constructor read once, under its last line.
    for (const QString& m : order_card::modifierRows(*group.lines.back()))
      v->addWidget(orderTextLabel(m, 11, QFont::Medium, c.grey, "orderModifier", true));
    h->addWidget(texts, 1, Qt::AlignTop);
    column->addWidget(row);
  }
}

QWidget* OrderWidget::buildCutleryRow(const QString& pill) {
  const auto& t = l10n::l10n(this);
  const OrderCardColors c = orderCardColors(_state.isDarkMode);
  QLabel* p = orderQuantityPill(pill, false, _state.isDarkMode);
  // Replaces the name given by orderQuantityPill(), so that a search for product quantities does
  // not come upon the cutlery count.
  p->setObjectName(QStringLiteral("orderCutleryPill"));
  QWidget* row = orderLabelRow(OrderMark::cutlery, 18, c.text,
                               orderTextLabel(t.terminale928dd7680(), 13, QFont::Medium, c.text, "orderCutleryText"),  // "Одноразовые приборы"
                               p);
  row->setObjectName(QStringLiteral("orderCutlery"));
  return row;
}

// Paints only the frame; the content consists of child widgets drawn over it. The colour runs from
// full strength at the top left to alpha 160, about 63 %, at the bottom right.
void OrderWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
  QColor end = _frameColor;
  end.setAlpha(160);
  gradient.setColorAt(0, _frameColor);
  gradient.setColorAt(1, end);
  p.setPen(Qt::NoPen);
  p.setBrush(gradient);
  p.drawRoundedRect(QRectF(rect()), kOrderCardRadius, kOrderCardRadius);
}

void OrderWidget::onEditTapped() {
  // The pencil does not depend on sameOrganization, so it can stand on a faded card; there this
  // test makes the tap do nothing.
  if (!_order || !_facts.sameOrganization) return;
  // An archive order is passed on without a period, a recent one with the card's own.
  if (const auto& open = OrderWidgetHooks::instance().orderMenuPage)
    open(this, _model, _order, _archive ? QStringLiteral("archive") : QStringLiteral("recent"),
         _archive ? std::nullopt : std::optional<int>(_period));
}

void OrderWidget::onAddressTapped() {
  if (!_order) return;
  // No link means no action and no message; the dialog is only for a link that could not be
  // opened.
  const std::optional<QUrl> url = orders::orderDeliveryUri(*_order);
  if (!url) return;
  if (!openExternalUrl(*url)) DialogManager::showErrorDialog(QStringLiteral("Не удалось открыть адрес в 2ГИС."));
}

void OrderWidget::onPhoneTapped() {
  if (!_order) return;
  // The link is worked out from the order at the moment of the tap. Without one nothing happens,
  // as with the address.
  const std::optional<QUrl> url = order_card::phoneUrl(*_order);
  if (!url) return;
  if (!openExternalUrl(*url))
    DialogManager::showErrorDialog(QStringLiteral("На данном устройстве не поддерживаются звонки."));
}

void OrderWidget::onProductTapped(const std::shared_ptr<s::Product>& line) {
  // A line without a realId cannot be looked up, so tapping it does nothing.
  if (!line || !line->realId) return;
  // The hook gets the product that the model holds under this id, not the ordered line. An unknown
  // product ends the tap silently.
  auto product = _model.getProductByRealId(*line->realId);
  if (!product) return;
  if (const auto& open = OrderWidgetHooks::instance().openProductPage) open(this, _model, std::move(product));
}

// isVisibleTo(this) asks whether a label would show if the card did, so the answer is useful for a
// card that is not on screen. Labels that are hidden, or lie in a hidden part, are left out.
QStringList OrderWidget::shownTexts() const {
  QStringList out;
  for (const QLabel* l : findChildren<QLabel*>())
    if (l->isVisibleTo(this) && !l->text().isEmpty()) out << l->text();
  return out;
}

// Names such as orderModifier occur several times; the first visible match is returned, or null
// without one. The pointer holds only until the next build().
QWidget* OrderWidget::part(const QString& objectName) const {
  for (QWidget* w : findChildren<QWidget*>(objectName))
    if (w->isVisibleTo(this)) return w;
  return nullptr;
}

}  // namespace zelmora::ui
