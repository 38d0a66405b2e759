/*
 * Draws wood and marble procedurally and caches the finished images. A request goes from the cache
 * to drawTableTexture(), which picks a material from the asset path and colours each pixel by
 * mixing two or three theme colours with weights taken from seeded noise. The seeds are constants,
 * so the same asset and size give the same picture on each run. Sizes are in device pixels, so
 * callers first convert logical sizes with texturePixelSize().
 */
#include "screens/orders/table_textures.h"

#include "screens/orders/floor_plan_theme.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zelmora::ui {

namespace {

// Smooth value noise over a fixed lattice, so a texture looks the same at
// every size (coordinates are in texture units, 0..1 across the tile).
double latticeValue(int x, int y, std::uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so overflow is part of the hash. The low 16 bits
  // divided by 65535 give a value from 0 to 1, both included.
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return double(h & 0xFFFF) / 65535.0;
}

double smoothNoise(double x, double y, std::uint32_t seed) {
  const int x0 = int(std::floor(x));
  const int y0 = int(std::floor(y));
  const double fx = x - x0;
  const double fy = y - y0;
  // The curve 3f² - 2f³ is flat at both ends, so neighbouring cells join without a visible crease:
  // 0.25 becomes 0.156 and 0.5 stays 0.5.
  const double sx = fx * fx * (3 - 2 * fx);
  const double sy = fy * fy * (3 - 2 * fy);
  const double a = latticeValue(x0, y0, seed);
  const double b = latticeValue(x0 + 1, y0, seed);
  const double c = latticeValue(x0, y0 + 1, seed);
  const double d = latticeValue(x0 + 1, y0 + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

double fractalNoise(double x, double y, std::uint32_t seed) {
  double sum = 0, amplitude = 0.5, frequency = 1;
  for (int octave = 0; octave < 4; ++octave) {
    sum += amplitude * smoothNoise(x * frequency, y * frequency, seed + octave);
    amplitude *= 0.5;
    frequency *= 2;
  }
  return sum;
}

QRgb mix(QColor a, QColor b, double t) {
  // Clamping keeps each channel between those of the two colours.
  t = std::clamp(t, 0.0, 1.0);
  return qRgb(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
              int(a.blue() + (b.blue() - a.blue()) * t));
}

enum class Kind { oak, darkOak, marble };

// The slash belongs to the match: a bare "dark_oak.jpg" without a folder counts as oak, as does an
// empty path.
Kind kindOf(const QString& asset) {
  if (asset.endsWith(QLatin1String("/dark_oak.jpg"))) return Kind::darkOak;
  if (asset.endsWith(QLatin1String("/marble.jpg"))) return Kind::marble;
  return Kind::oak;
}

// Planks of grain running sideways: rings bent by low noise, fine streaks on top.
void drawWood(QImage& image, QColor light, QColor dark, std::uint32_t seed) {
  const int w = image.width();
  const int h = image.height();
  // The longer side spans 100 units: at 200 × 100 pixels the scale is 0.5, so the height covers 50
  // units and the grain is not stretched.
  const double scale = 100.0 / std::max(w, h);  // texture units per pixel, about 100 across
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double u = x * scale;
      const double v = y * scale;
      // Dividing u by more than v stretches the noise sideways, which makes the grain run along x.
      const double bend = fractalNoise(u / 40.0, v / 12.0, seed) * 6.0;
      const double ring = std::sin((v + bend) * 0.9) * 0.5 + 0.5;
      const double streak = smoothNoise(u / 3.0, v * 2.5, seed + 17);
      // Each second band of 25 units is a little darker: v = 30 lies in band 1 and gets 0.06, v =
      // 55 in band 2 gets none.
      const double plank = (int(std::floor(v / 25.0)) % 2) ? 0.06 : 0.0;
      const double t = 0.55 * ring * ring + 0.3 * streak + plank;
      line[x] = mix(light, dark, t);
    }
  }
}

// Grey stone with pale veins along a few noisy ridges: dark enough that the
// white table name reads on it.
void drawMarble(QImage& image, std::uint32_t seed) {
  const int w = image.width();
  const int h = image.height();
  const double scale = 100.0 / std::max(w, h);
  const QColor base = floor_plan_theme::marbleBase;
  const QColor shade = floor_plan_theme::marbleShade;
  const QColor vein = floor_plan_theme::marbleVein;
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double u = x * scale;
      const double v = y * scale;
      const double n = fractalNoise(u / 20.0, v / 20.0, seed);
      const double ridge = std::abs(std::sin((u + v) * 0.08 + n * 9.0));
      // The high power keeps veins thin: a ridge of 0 gives full weight, 0.1 only about 0.23, and
      // 0.5 practically nothing.
      const double veinWeight = std::pow(1.0 - ridge, 14.0);
      const QColor cloud = QColor::fromRgb(mix(base, shade, fractalNoise(u / 9.0, v / 9.0, seed + 5) * 0.9));
      line[x] = mix(cloud, vein, veinWeight);
    }
  }
}

}  // namespace

QSize texturePixelSize(double width, double height, double devicePixelRatio) {
  const double w = width > 0 ? width : 90;
  const double h = height > 0 ? height : 90;
  return {int(std::lround(w * devicePixelRatio)), int(std::lround(h * devicePixelRatio))};
}

QImage drawTableTexture(const QString& asset, QSize pixels) {
  // At least one pixel each way, since a QImage with an empty size is null and has no lines to
  // draw on.
  QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  switch (kindOf(asset)) {
    case Kind::oak:
      // A mid-brown oak: the white name keeps its contrast on the lightest grain.
      drawWood(image, floor_plan_theme::oakLight, floor_plan_theme::oakDark, 11);
      break;
    case Kind::darkOak:
      drawWood(image, floor_plan_theme::darkOakLight, floor_plan_theme::darkOakDark, 23);
      break;
    case Kind::marble:
      drawMarble(image, 37);
      break;
  }
  return image;
}

TableTextures& TableTextures::instance() {
  static TableTextures textures;
  return textures;
}

QString TableTextures::key(const QString& asset, QSize pixels) {
  return asset + QLatin1Char('@') + QString::number(pixels.width()) + QLatin1Char('x') +
         QString::number(pixels.height());
}

// QImage shares its pixels, so returning it copies no picture. Entries stay until clear(), and the
// key holds the path rather than the material, so two unknown paths each draw their own oak.
QImage TableTextures::image(const QString& asset, QSize pixels) {
  const QString k = key(asset, pixels);
  auto it = _images.constFind(k);
  if (it != _images.constEnd()) return *it;
  ++_decodes;
  QImage drawn = drawTableTexture(asset, pixels);
  _images.insert(k, drawn);
  return drawn;
}

void TableTextures::precache(const std::vector<TextureRequest>& requests) {
  for (const TextureRequest& r : requests) image(r.asset, r.pixels);
}

bool TableTextures::contains(const QString& asset, QSize pixels) const { return _images.contains(key(asset, pixels)); }

// Images already handed out stay valid, because each QImage holds its own reference to the pixels.
void TableTextures::clear() {
  _images.clear();
  _decodes = 0;
}

}  // namespace zelmora::ui
