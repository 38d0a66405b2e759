#pragma once
// The header row of a reservation card: the stock document cards' header
// with a glyph painter of the caller's (a table, a bag) in the badge.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;
class QToolButton;

namespace zelmora::ui {

class ElidedLabel;

// The header row of a card: a badge (icon, with a short text beside it when
// given) in the colour on a light tint of it, at most 100 px wide and 36 px
// high; the title in bold; the subtitle in the colour; and a chevron button
// (up when expanded) with its tooltip that runs the toggle.
class ReservationCardHeader final : public QWidget {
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

  ReservationCardHeader(Content content, std::function<void()> toggle, QWidget* parent = nullptr);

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
