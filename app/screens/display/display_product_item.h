#pragma once
// One product tile of the customer display: the line's picture (through the
// image cache, decoded at most 640 × 640, cropped to fill, rounded) and a
// label on a glass panel tinted with the theme colour. A new tile fades in
// over 300 ms; a tile kept across repaints is only updated, never faded or
// decoded again.

#include "records/sales_fwd.h"
#include "screens/display/display_theme.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QLabel;
class QVariantAnimation;

namespace zelmora::ui {
class SimpleGlass;
}

namespace zelmora::ui::display {

class DisplayProductItem final : public QWidget {
  Q_OBJECT

 public:
  DisplayProductItem(std::shared_ptr<sales::Product> line, const DisplayTheme& theme, QWidget* parent = nullptr);
  ~DisplayProductItem() override;

  // The same tile showing a changed line (label and picture, no fade).
  void setLine(std::shared_ptr<sales::Product> line, const DisplayTheme& theme);
  const std::shared_ptr<sales::Product>& line() const { return _line; }

  // "3 x name" or "name"; the quantity part is bold.
  static QString labelHtml(const sales::Product& line);
  QString labelText() const;
  bool isFading() const;
  qreal opacity() const { return _opacity; }
  int fadeStarts() const { return _fadeStarts; }
  bool hasPicture() const { return !_image.isNull(); }
  QString imageUrl() const { return _url; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _applyLine();
  void _takeImage();
  void _placeLabel();

  std::shared_ptr<sales::Product> _line;
  DisplayTheme _theme;
  QString _url;
  QImage _image;
  bool _imageFailed = false;
  QLabel* _label = nullptr;
  SimpleGlass* _glass = nullptr;
  QVariantAnimation* _fade = nullptr;
  qreal _opacity = 0;
  int _fadeStarts = 0;
};

}  // namespace zelmora::ui::display
