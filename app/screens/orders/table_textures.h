#pragma once
// The table textures (oak, dark oak, marble), drawn here rather than read
// from image files, and the cache of the decoded images: one image per
// texture asset and pixel size, shared by every tile that shows it.
//
//   QImage bg = TableTextures::instance().image(table.textureAsset, QSize(135, 135));

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace zelmora::ui {

struct TextureRequest {
  QString asset;  // "assets/images/oak.jpg"
  QSize pixels;
  bool operator==(const TextureRequest& other) const { return asset == other.asset && pixels == other.pixels; }
};

// The pixel size a tile of `width` × `height` logical pixels decodes at (each
// side rounded to whole pixels; 90 for an absent side).
QSize texturePixelSize(double width, double height, double devicePixelRatio);

// The texture of an asset path drawn at `pixels` (oak for an unknown name).
QImage drawTableTexture(const QString& asset, QSize pixels);

class TableTextures final {
 public:
  static TableTextures& instance();

  // The cached image, drawn on first use of this asset and size.
  QImage image(const QString& asset, QSize pixels);
  // Draws every request not cached yet (identical requests once).
  void precache(const std::vector<TextureRequest>& requests);
  bool contains(const QString& asset, QSize pixels) const;
  // Images drawn since the start (or the last clear).
  int decodeCount() const { return _decodes; }
  void clear();

 private:
  static QString key(const QString& asset, QSize pixels);
  QHash<QString, QImage> _images;
  int _decodes = 0;
};

}  // namespace zelmora::ui
