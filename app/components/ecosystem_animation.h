#pragma once
// The looping illustration of the sign-in page: pieces cut from a sprite atlas
// float around a hub, tied to it by running dashed curves with travelling
// dots, over a dot field and a pulsing ground ellipse, with a rising tick
// bubble and two wisps. Placement comes from "assets/ecosystem-scene.json".
// A missing or malformed asset leaves the square empty.

#include "utils/clock.h"
#include "utils/json.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

namespace zelmora::ui {

struct EcosystemPiece {
  int tile = 0;
  double x = 0, y = 0, width = 0, phase = 0;
};

struct EcosystemScene {
  double durationSeconds = 14;
  double canvasSize = 1000;
  double atlasRowSplit = 0;
  std::vector<EcosystemPiece> pieces;
  // Throws JsonReadError on a missing key or a wrong kind.
  static EcosystemScene fromJson(const Json& json);
  qint64 loopMs() const;
};

// The source rectangle of `tile` in an atlas of `atlasSize`.
QRectF ecosystemTileSource(int tile, QSizeF atlasSize, double atlasRowSplit);
// Where the dot of connector k stands at t seconds, as a curve parameter q (0 = hub, 1 = piece).
double ecosystemDotParameter(int k, double t);
bool ecosystemDotIsOrange(int k);

class EcosystemAnimation final : public QWidget {
  Q_OBJECT

 public:
  explicit EcosystemAnimation(QWidget* parent = nullptr);
  bool isLoaded() const { return _scene.has_value() && !_atlas.isNull(); }
  qint64 loopMs() const { return _loopMs; }
  // The clock value (0 ≤ v < 1).
  double value() const;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override { return w; }
  QSize sizeHint() const override { return {400, 400}; }
  // Paints one frame at clock value `v` (tests and screenshots).
  void paintFrame(QPainter& painter, QSizeF size, double v) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void load();
  std::optional<EcosystemScene> _scene;
  QImage _atlas;
  qint64 _loopMs = 14000;
  qint64 _startMs = 0;
  ClockTimer _frames;
};

}  // namespace zelmora::ui
