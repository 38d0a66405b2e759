/*
 * Checks the numbers behind the animation first, then the bundled scene itself. Reading a scene
 * from JSON must give the loop length or throw, and the free functions must map tile and dot
 * indexes to places in the atlas and along a path. Last, one frame is painted into an image and
 * its centre is looked at.
 */
#include "components/ecosystem_animation.h"
#include "support/screenshot.h"

#include <QPainter>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::ui {
namespace {

TEST(EcosystemAnimationTest, SceneReadingAndLoopLength) {
  struct Case {
    const char* json;
    bool ok;
    qint64 loopMs;
  };
  // Seconds become milliseconds, so 7.25 gives 7250. A fractional atlasRowSplit is accepted, while
  // a missing duration, a duration given as text and a fractional tile index throw.
  const Case cases[] = {
      {R"({"durationSeconds":14,"canvasSize":1000,"atlasRowSplit":160,"pieces":[]})", true, 14000},
      {R"({"durationSeconds":7.25,"canvasSize":1000,"atlasRowSplit":160.5,"pieces":[{"tile":6,"x":1,"y":2,"width":3,"phase":0}]})", true, 7250},
      {R"({"canvasSize":1000,"atlasRowSplit":160,"pieces":[]})", false, 0},
      {R"({"durationSeconds":"14","canvasSize":1000,"atlasRowSplit":160,"pieces":[]})", false, 0},
      {R"({"durationSeconds":14,"canvasSize":1000,"atlasRowSplit":160,"pieces":[{"tile":1.5,"x":1,"y":2,"width":3,"phase":0}]})", false, 0},
  };
  for (const Case& c : cases) {
    const Json json = Json::parse(c.json);
    if (!c.ok) {
      EXPECT_THROW(EcosystemScene::fromJson(json), JsonReadError) << c.json;
      continue;
    }
    EXPECT_EQ(EcosystemScene::fromJson(json).loopMs(), c.loopMs) << c.json;
  }
}

TEST(EcosystemAnimationTest, TilesDotsAndTheShippedScene) {
  const QSizeF atlas(640, 300);
  // Tiles are 160 wide, four to a row of 640: tile 6 is column 2 of row 1, so x is 320, y is the
  // split at 160, and the height is the remaining 300 - 160 = 140.
  EXPECT_EQ(ecosystemTileSource(6, atlas, 160), QRectF(320, 160, 160, 140)) << "second row, third column";
  EXPECT_EQ(ecosystemTileSource(1, atlas, 160), QRectF(160, 0, 160, 160));
  EXPECT_TRUE(ecosystemDotIsOrange(0));
  EXPECT_FALSE(ecosystemDotIsOrange(1));
  EXPECT_TRUE(ecosystemDotIsOrange(3));
  // k = 0 travels from the piece to the hub, k = 1 from the hub to the piece.
  EXPECT_DOUBLE_EQ(ecosystemDotParameter(0, 0), 1.0);
  // Dot 0 starts at 1.0, the piece's end, and its parameter falls as time passes; that of dot 1
  // grows.
  EXPECT_LT(ecosystemDotParameter(0, 1.0), ecosystemDotParameter(0, 0.5));
  EXPECT_GT(ecosystemDotParameter(1, 1.0), ecosystemDotParameter(1, 0.5));

  EcosystemAnimation animation;
  ASSERT_TRUE(animation.isLoaded()) << "scene and atlas are in the bundle";
  EXPECT_EQ(animation.loopMs() % 14000, 0) << "a loop of whole 14 s keeps every motion continuous";
  QImage frame(500, 500, QImage::Format_ARGB32_Premultiplied);
  frame.fill(Qt::white);
  {
    // The inner block ends the painter before the image is read.
    QPainter p(&frame);
    animation.paintFrame(p, QSizeF(500, 500), 0.25);
  }
  EXPECT_NE(frame.pixelColor(250, 250), QColor(Qt::white)) << "the hub is drawn at the centre";
  if (!qEnvironmentVariable("ZELMORA_SCREENSHOT_DIR").isEmpty()) {
    animation.resize(500, 500);
    zelmora::testing::saveScreenshot(&animation, QStringLiteral("signin_illustration"));
  }
}

}  // namespace
}  // namespace zelmora::ui
