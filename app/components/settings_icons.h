#pragma once
// The pictures of the settings area (cards, selectors, status cards), drawn
// with QPainter in a 24 x 24 design square at any size and colour.

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QPainter;

namespace zelmora::ui {

enum class SettingsGlyph {
  RoubleCoin, Printer, Barcode, Table, Checklist, BarcodeReader, QrCode, PhotoFrame, ConveyorBelt, Trolley,
  DeliveryTruck, Box, SquareList, Refrigerator, Bin, ArchiveBox, MobilePhone, Car, Gear, OpenBook, Cloud,
  Logout, MusicNote, ChevronDown, Sync, DownloadCircle, ArrowUpRight,
};

void paintSettingsGlyph(QPainter& painter, SettingsGlyph glyph, const QRectF& box, const QColor& color);
QPixmap settingsGlyphPixmap(SettingsGlyph glyph, int size, const QColor& color, qreal devicePixelRatio = 1.0);

// One glyph at a fixed size; tests read what it shows.
class SettingsGlyphView final : public QWidget {
  Q_OBJECT

 public:
  SettingsGlyphView(SettingsGlyph glyph, int size, const QColor& color, QWidget* parent = nullptr);
  SettingsGlyph glyph() const { return _glyph; }
  void setColor(const QColor& color);
  QSize sizeHint() const override { return {_size, _size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SettingsGlyph _glyph;
  int _size;
  QColor _color;
};

}  // namespace zelmora::ui
