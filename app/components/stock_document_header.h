#pragma once
// The frame and the header row shared by the cards of stock documents and of
// reservations.
//
//   auto frame = stockDocumentDecoration(dark, colour, /*pending=*/true);
//   frame.paint(painter, QRectF(rect()));

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;
class QToolButton;

namespace zelmora::ui {

class ElidedLabel;

// A card's rounded frame: fill, one-pixel border, corners and one soft shadow.
struct StockDocumentDecoration {
  QColor frameColour;
  QColor fill;
  QColor border;
  QColor shadow;
  qreal radius = 14;
  qreal borderWidth = 1;
  QPointF shadowOffset{0, 1};
  qreal shadowBlur = 2;
  // Paints the shadow, fill and border inside `box` (the shadow's room is left at its edges).
  void paint(QPainter& painter, const QRectF& box) const;
};

// A pending card, or a grey one in the dark, takes a neutral slate tint; a
// decided one its status colour.
StockDocumentDecoration stockDocumentDecoration(bool dark, const QColor& colour, bool pending = false);

// The header row of a card: a badge (icon, with a short text beside it when
// given) in the colour on a light tint of it, at most 100 px wide and 36 px
// high; the title in bold; the subtitle in the colour; and a chevron button
// (up when expanded) with its tooltip that runs the toggle.
class StockDocumentHeader final : public QWidget {
  Q_OBJECT

 public:
  using IconPainter = std::function<void(QPainter&, const QRectF&, const QColor&)>;

  struct Content {
    QString title;
    QString subtitle;
    IconPainter icon;
    QString badgeText;
    QColor colour;
    bool dark = false;
    bool expanded = false;
    QString toggleTooltip;
  };

  StockDocumentHeader(Content content, std::function<void()> toggle, QWidget* parent = nullptr);

  const Content& content() const { return _content; }
  QLabel* titleLabel() const;
  QLabel* subtitleLabel() const;
  QToolButton* toggleButton() const { return _toggleButton; }
  QWidget* badge() const { return _badge; }
  static constexpr int badgeHeight = 36;
  static constexpr int badgeMaxWidth = 100;

 private:
  Content _content;
  std::function<void()> _toggle;
  QWidget* _badge = nullptr;
  ElidedLabel* _title = nullptr;
  ElidedLabel* _subtitle = nullptr;
  QToolButton* _toggleButton = nullptr;
};

}  // namespace zelmora::ui
