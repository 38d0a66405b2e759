/*
 * Builds a card's header row from one content value: a badge, two eliding text lines and a chevron
 * button. The badge and the chevron paint themselves, while the labels take their colour through
 * the palette; a shared layout function then arranges the four. The widgets take the content in
 * the constructor and nothing here updates them later, so a changed text, colour or expanded state
 * calls for a new header.
 */
#include "components/reservations/reservation_card_header.h"

#include "components/card_header_row.h"
#include "components/elided_label.h"
#include "components/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace zelmora::ui {

namespace {

// Replaces the alpha of a copy, whatever it was before; the caller's colour stays as it is.
QColor withOpacity(QColor c, qreal opacity) {
  c.setAlphaF(float(opacity));
  return c;
}

// The badge: the icon and an optional text on a light tint of the colour.
class ReservationCardBadge final : public QWidget {
 public:
  ReservationCardBadge(ReservationCardHeader::IconPainter icon, const QString& text, QColor colour, bool dark,
                     QWidget* parent = nullptr)
      : QWidget(parent), _icon(std::move(icon)), _colour(std::move(colour)), _dark(dark) {
    setFixedHeight(ReservationCardHeader::badgeHeight);
    setMaximumWidth(ReservationCardHeader::badgeMaxWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(9, 0, 10, 0);
    row->setSpacing(4);
    // Keeps the icon's place free: the icon is painted in paintEvent() and is no widget the layout
    // could see.
    row->addSpacing(iconSide);
    if (!text.isEmpty()) {
      _text = new ElidedLabel(text, this);
      _text->setObjectName(QStringLiteral("stockDocumentBadgeText"));
      _text->setFont(theme::font(13, QFont::Bold));
      QPalette pal = _text->palette();
      pal.setColor(QPalette::WindowText, _colour);
      _text->setPalette(pal);
      row->addWidget(_text, 1);
    }
    if (text.isEmpty()) {
      setFixedWidth(ReservationCardHeader::badgeHeight);
    } else {
      // Margins, icon, gap and text: a text 30 px wide gives 9 + 18 + 4 + 30 + 10 = 71. One of 80
      // px would need 121, is held to 100 and leaves the label to elide.
      const int natural = 9 + iconSide + 4 + _text->fontMetrics().horizontalAdvance(text) + 10;
      setFixedWidth(std::min(ReservationCardHeader::badgeMaxWidth, std::max(ReservationCardHeader::badgeHeight, natural)));
    }
  }
  static constexpr int iconSide = 18;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(_colour, _dark ? 0.22 : 0.12));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    // Without text the badge is 36 px square, so the icon lands at (36 - 18) / 2 = 9, the same
    // left edge as beside a text.
    const qreal left = _text ? 9 : (width() - iconSide) / 2.0;
    if (_icon) _icon(p, QRectF(left, (height() - iconSide) / 2.0, iconSide, iconSide), _colour);
  }

 private:
  ReservationCardHeader::IconPainter _icon;
  QColor _colour;
  bool _dark;
  ElidedLabel* _text = nullptr;
};

// The chevron of the toggle button.
class ReservationCardChevron final : public QToolButton {
 public:
  ReservationCardChevron(bool up, QColor colour, QWidget* parent = nullptr)
      : QToolButton(parent), _up(up), _colour(std::move(colour)) {
    setFixedSize(36, 36);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = QRectF(rect()).center();
    // The sign turns the arrow: with up set, the line runs from (12, 21) through (18, 15) to (24,
    // 21) in the 36 px button; otherwise the middle point lies lowest.
    const qreal dy = _up ? -3 : 3;
    p.drawLine(c + QPointF(-6, -dy), c + QPointF(0, dy));
    p.drawLine(c + QPointF(0, dy), c + QPointF(6, -dy));
  }

 private:
  bool _up;
  QColor _colour;
};

}  // namespace

ReservationCardHeader::ReservationCardHeader(Content content, std::function<void()> toggle, QWidget* parent)
    : QWidget(parent), _content(std::move(content)), _toggle(std::move(toggle)) {
  _badge = new ReservationCardBadge(_content.icon, _content.badgeText, _content.colour, _content.dark, this);
  _title = new ElidedLabel(_content.title, this);
  _title->setFont(theme::font(15, QFont::Bold));
  QPalette titlePal = _title->palette();
  titlePal.setColor(QPalette::WindowText, _content.dark ? theme::white : theme::nearBlack);
  _title->setPalette(titlePal);
  _subtitle = new ElidedLabel(_content.subtitle, this);
  _subtitle->setFont(theme::font(13, QFont::DemiBold));
  QPalette subPal = _subtitle->palette();
  subPal.setColor(QPalette::WindowText, _content.colour);
  _subtitle->setPalette(subPal);
  _toggleButton = new ReservationCardChevron(_content.expanded, _content.dark ? theme::lightGrey : theme::secondaryText, this);
  _toggleButton->setToolTip(_content.toggleTooltip);
  connect(_toggleButton, &QToolButton::clicked, this, [this] {
    // An empty toggle leaves the click without effect.
    if (_toggle) _toggle();
  });
  layOutCardHeader(*this, {.badge = _badge, .title = _title, .subtitle = _subtitle, .toggle = _toggleButton});
}

// Defined here because turning an ElidedLabel pointer into a QLabel pointer needs the full class,
// which the header only declares.
QLabel* ReservationCardHeader::titleLabel() const { return _title; }
QLabel* ReservationCardHeader::subtitleLabel() const { return _subtitle; }

}  // namespace zelmora::ui
