// The keg drawing: what it draws for a fraction and a keg, when it moves, the
// beer's reach in the design box, and an animation that repaints the
// drawings alone, never the cards and the grid around them.

#include "components/taps/tap_card.h"
#include "components/taps/tap_illustration.h"
#include "components/theme.h"
#include "records/draft_tap.h"
#include "screens/taps/taps_page.h"
#include "support/app_state_fixture.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPalette>

namespace zelmora::testing {
namespace {

using namespace ui;

class TapIllustrationTest : public AppStateFixture {
 protected:
  // The name doubles as the tap's id, and "k" before it makes the keg's. Capacity stays at 30
  // litres, so `remaining` alone sets the fill: 15 is half a keg.
  std::shared_ptr<sales::DraftTap> tap(const char* name, double remaining) {
    return sales::DraftTap::fromJson(Json{{"_id", name},
                                          {"organizationId", "o"},
                                          {"name", name},
                                          {"currentKeg",
                                           {{"_id", std::string("k") + name},
                                            {"productName", "Светлое"},
                                            {"cis", "0104601234567890215abc"},
                                            {"capacityLitres", 30},
                                            {"remainingLitres", remaining},
                                            {"connectedDateTime", "2024-03-01T10:00:00Z"}}}});
  }
};

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
 public:
  int count = 0;
  // False lets the event go on to the widget, which still paints. One counter may filter several
  // widgets; `count` is then their sum.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
};

TEST_F(TapIllustrationTest, TheDrawnFractionAndTheAnimationFollowTheKeg) {
  struct Case {
    double fraction;
    bool keg;
    double drawn;
    bool animates;
    bool grey;
  };
  // Fractions outside 0 to 1 are clamped: 1.7 draws 1 and -0.3 draws 0. Without a keg the 0.6 is
  // ignored, nothing is drawn and the outline turns grey, while an empty keg keeps its black one.
  // The wave moves only where the drawn fraction is above 0.
  const Case cases[] = {{1, true, 1, true, false},  {0, true, 0, false, false},  {1.7, true, 1, true, false},
                        {-0.3, true, 0, false, false}, {0.6, false, 0, false, true}, {0.5, true, 0.5, true, false}};
  // Declared before the drawings and shown first: a child is visible only while its parent is, and
  // the drawings on the stack must be destroyed before the host, which would otherwise delete them
  // as its children.
  QWidget host;
  host.resize(300, 300);
  host.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fraction) + (c.keg ? " with keg" : " without keg"));
    TapIllustration drawing(c.fraction, c.keg, &host);
    drawing.show();
    EXPECT_DOUBLE_EQ(drawing.drawnFraction(), c.drawn);
    EXPECT_EQ(drawing.animating(), c.animates);
    EXPECT_EQ(drawing.outlineColor() != theme::black, c.grey);
  }
  // Emptied while shown: the wave stops.
  TapIllustration drawing(1, true, &host);
  drawing.show();
  // Checked first, so the stop below is a change and not a drawing that never moved.
  ASSERT_TRUE(drawing.animating());
  drawing.setValues(0, true);
  EXPECT_FALSE(drawing.animating());

  // Set before the drawing is made and removed at the end, since the environment belongs to the
  // whole process. The checks in between are EXPECT ones, so a failure still reaches the removal.
  qputenv("ZELMORA_REDUCED_MOTION", "1");
  TapIllustration still(1, true, &host);
  still.show();
  EXPECT_FALSE(still.animating()) << "reduced motion draws a still picture";
  const double phase = still.phase();
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1500);
  EXPECT_EQ(still.phase(), phase);
  qunsetenv("ZELMORA_REDUCED_MOTION");
}

TEST_F(TapIllustrationTest, TheBeerReachesThePaintedSurfaceOfItsFraction) {
  // Painted at the design size: the beer's amber shows just under the
  // surface line of y = 130 - 86·f and never above it.
  struct Case {
    double fraction;
    int beerRow;      // a row inside the beer, near its surface
    int airRow;       // a row above the wave's reach
  };
  // The surface lies at 130 - 86 = 44 for a full keg and at 130 - 43 = 87 for a half one; the rows
  // are 4 below and 4 above it.
  const Case cases[] = {{1, 48, 40}, {0.5, 91, 83}};
  for (const Case& c : cases) {
    QImage image(120, 144, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    _TapPainter(0, c.fraction, theme::black, false).paint(p, QSizeF(120, 144));
    p.end();
    const QColor beer = image.pixelColor(45, c.beerRow);
    const QColor air = image.pixelColor(45, c.airRow);
    // Red minus blue tells amber from the white ground or a grey line, whose channels are nearly
    // equal.
    EXPECT_GT(beer.red() - beer.blue(), 60) << c.fraction << " amber below the surface";
    EXPECT_LT(std::abs(air.red() - air.blue()), 20) << c.fraction << " nothing above it";
  }
  QImage empty(120, 144, QImage::Format_ARGB32);
  empty.fill(Qt::white);
  QPainter p(&empty);
  _TapPainter(0, 0, theme::black, false).paint(p, QSizeF(120, 144));
  p.end();
  // Row 120 would lie under the surface at any fill above about 0.12, as (130 - 120) / 86 gives.
  const QColor bottom = empty.pixelColor(60, 120);
  EXPECT_LT(std::abs(bottom.red() - bottom.blue()), 20) << "no beer in an empty keg";
}

TEST_F(TapIllustrationTest, TheAnimationRepaintsTheDrawingsAloneAndShowsEveryFill) {
  QWidget window;
  window.resize(1280, 720);
  auto* grid = new TapGrid(&window);
  std::vector<TapCard*> cards;
  // The fills run from 5 to 25 of 30 litres, so no keg is empty and each drawing has a wave to
  // move.
  for (int i = 0; i < 6; ++i) cards.push_back(new TapCard(tap(("t" + std::to_string(i)).c_str(), 5 + 4 * i), {}, {}));
  grid->setCards(cards);
  grid->setGeometry(12, 12, 1256, grid->heightForWidth(1256));
  window.show();
  // The first paints and one animation step are handled before the counters are installed, or the
  // cards' initial painting would count as a repaint.
  QCoreApplication::processEvents();
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(100);
  QCoreApplication::processEvents();

  PaintCounter around;
  PaintCounter drawings;
  grid->installEventFilter(&around);
  for (TapCard* card : cards) {
    card->installEventFilter(&around);
    ASSERT_TRUE(card->illustration()->animating());
    card->illustration()->installEventFilter(&drawings);
  }
  // 60 steps of 17 ms make about one second of fake time. Events are processed after each step,
  // because Qt merges update requests that wait together into one paint.
  for (int i = 0; i < 60; ++i) {
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(17);
    QCoreApplication::processEvents();
  }
  // The count is the sum over six drawings: more than 120 paints, an average above 20 each in 60
  // steps, so not every step has to paint.
  EXPECT_GT(drawings.count, 6 * 20) << "the drawings move";
  EXPECT_EQ(around.count, 0) << "the cards and the grid are never painted again";

  // The drawing full, half, empty, without keg, and dark.
  QWidget strip;
  strip.resize(5 * 130, 160);
  auto* row = new QHBoxLayout(&strip);
  for (auto [fraction, keg] : {std::pair{1.0, true}, {0.5, true}, {0.0, true}, {0.0, false}}) {
    auto* d = new TapIllustration(fraction, keg);
    d->setFixedSize(120, 144);
    row->addWidget(d);
  }
  strip.show();
  QCoreApplication::processEvents();
  saveScreenshot(&strip, QStringLiteral("tap_drawing_states"));

  const QPalette light = QApplication::palette();
  // The palette applies to the whole application, so it is changed before the dark card is made
  // and put back at the end for the tests that follow.
  QPalette dark = light;
  dark.setColor(QPalette::Window, theme::darkBackground);
  QApplication::setPalette(dark);
  QWidget night;
  night.resize(300, 330);
  auto* darkRow = new QHBoxLayout(&night);
  darkRow->addWidget(new TapCard(tap("Тёмная", 22), {}, {}));
  night.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(night.findChild<TapIllustration*>()->outlineColor(), theme::white);
  saveScreenshot(&night, QStringLiteral("tap_drawing_dark"));
  QApplication::setPalette(light);
}

}  // namespace
}  // namespace zelmora::testing
