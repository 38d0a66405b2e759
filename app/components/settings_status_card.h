#pragma once
// A status card: an icon square beside a title over a large value, a text
// line and an optional detail row, all in the foreground shade of one colour
// scheme (a swatch, or the accent green). Its content keeps its natural width
// and is scaled down (never up) to fit; with an action the whole card is a button.

#include "components/settings_icons.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace zelmora::ui {

// A colour with its light and dark shades (50, 100, 300, 900).
struct ColorSwatch {
  QColor shade50, shade100, shade300, shade900;
  QColor base;
  static ColorSwatch orange();
};

struct StatusCardColors {
  QColor foreground, fill, border;
};
// The card's colours in light or dark mode, for a swatch or none (green).
StatusCardColors statusCardColors(const std::optional<ColorSwatch>& swatch, bool dark);

class SettingsStatusCard final : public QWidget {
  Q_OBJECT

 public:
  SettingsStatusCard(QString title, QString value, QString text, std::optional<QString> detail, SettingsGlyph icon,
                     SettingsGlyph detailIcon, std::optional<ColorSwatch> color,
                     std::function<void()> action = {}, QWidget* parent = nullptr);

  QString titleText() const;
  QString valueText() const;
  QString lineText() const;
  bool hasDetail() const { return _detail != nullptr; }
  bool hasAction() const { return bool(_action); }
  const StatusCardColors& colors() const { return _colors; }
  // The factor the content is drawn at (1 when it fits).
  qreal contentScale() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeContent();
  StatusCardColors _colors;
  std::function<void()> _action;
  QWidget* _content;
  QLabel* _title;
  QLabel* _value;
  QLabel* _line;
  QWidget* _detail = nullptr;
};

}  // namespace zelmora::ui
