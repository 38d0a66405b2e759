// The parts of the floor plan that decide what a tile shows, the drawn
// textures and their cache, the long-press drag helper, and the preorder
// check of the orders page.

#include "components/long_press_drag.h"
#include "records/check.h"
#include "records/guest_table.h"
#include "records/reservation.h"
#include "records/serving.h"
#include "screens/orders/preorder_check.h"
#include "screens/orders/spot_orders_page.h"
#include "screens/orders/table_textures.h"
#include "screens/orders/table_tile_facts.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelmora::ui {
namespace {

// Fills in only the fields a case leaves out, so each case states just what it is about. The
// fallback position is (100, 200), which several expectations below rely on.
std::shared_ptr<sales::GuestTable> tableOf(Json json) {
  if (!json.contains("_id")) json["_id"] = "t1";
  if (!json.contains("cloudPrefix")) json["cloudPrefix"] = "demo";
  if (!json.contains("name")) json["name"] = "1";
  if (!json.contains("posX")) json["posX"] = 100;
  if (!json.contains("posY")) json["posY"] = 200;
  if (!json.contains("type")) json["type"] = "square";
  return sales::GuestTable::fromJson(json);
}

// Each inner list becomes one serving, numbered from 1, with those person numbers. An empty inner
// list gives a serving without persons, which is not the same as a check without servings.
std::shared_ptr<sales::Check> checkWithPersons(std::vector<std::vector<int>> servings) {
  auto check = std::make_shared<sales::Check>();
  int number = 1;
  for (const auto& persons : servings) {
    auto serving = std::make_shared<sales::Serving>();
    serving->servingNumber = sales::Number(number++);
    for (int p : persons) serving->tablePersonsNumbers->push_back(sales::Number(p));
    check->servings.push_back(serving);
  }
  return check;
}

// Takes the maximum over all servings, so persons 1 and 3 in one serving and 2 in another give 3.
// Both kinds of emptiness, no servings and a serving without persons, give 0.
TEST(TableTileFacts, GuestsAreTheHighestPersonNumberOfAnyServing) {
  EXPECT_EQ(getGuestsNumberForTable(*checkWithPersons({{1, 3}, {2}})), 3);
  EXPECT_EQ(getGuestsNumberForTable(*checkWithPersons({})), 0);
  EXPECT_EQ(getGuestsNumberForTable(*checkWithPersons({{}})), 0);
}

// Totals are rounded to the nearest unit with halves going up: 0.5 becomes 1 and 999.49 stays 999.
// Groups of three digits are joined by a no-break space, so a total cannot wrap in the middle of
// the number.
TEST(TableTileFacts, TotalsAreWholeUnitsGroupedAsInRussian) {
  struct Case {
    double total;
    const char* shown;
  };
  const Case cases[] = {{12345.6, "12\u00A0346"}, {0.5, "1"}, {999.49, "999"}, {1234567, "1\u00A0234\u00A0567"}, {0, "0"}};
  for (const Case& c : cases) EXPECT_EQ(formatTableTotal(c.total), QString::fromUtf8(c.shown)) << c.total;
}

// A phone uses its own coordinates only as a pair; with just one of them given, both fall back to
// 60. Other layouts ignore the phone coordinates, and negative positions pass through without
// being clamped.
TEST(TableTileFacts, PhonesPlaceATableByBothPhoneCoordinatesOrAt60) {
  struct Case {
    Json extra;
    bool phone;
    QPointF at;
  };
  const Case cases[] = {
      {Json::object(), false, {100, 200}},
      {{{"mobilePosX", 10}, {"mobilePosY", 20}}, false, {100, 200}},
      {{{"mobilePosX", 10}, {"mobilePosY", 20}}, true, {10, 20}},
      {{{"mobilePosX", 10}}, true, {60, 60}},
      {Json::object(), true, {60, 60}},
      {{{"posX", -30}, {"posY", -5}}, false, {-30, -5}},
  };
  for (const Case& c : cases) {
    const auto table = tableOf(c.extra);
    EXPECT_EQ(tablePosition(*table, c.phone), c.at) << c.extra.dump();
  }
}

// One table goes through three states: no open check, a check opened by somebody else, and the
// same check opened by the signed-in user.
TEST(TableTileFacts, BadgeSizeAndTextureFollowTheTableAndTheLayout) {
  auto table = tableOf({{"type", "longHorizontal"}, {"color", "marble"}});
  TileInputs in;
  in.devicePixelRatio = 1.5;
  TableTileFacts plain = tableTileFacts(*table, in);
  EXPECT_EQ(plain.badge, WaiterBadge::none);
  EXPECT_EQ(plain.width, 140);
  EXPECT_EQ(plain.height, 70);
  EXPECT_EQ(plain.textureAsset, QStringLiteral("assets/images/marble.jpg"));
  // The stored size of 140 by 70 times the pixel ratio of 1.5 gives 210 by 105.
  EXPECT_EQ(plain.texturePixels, QSize(210, 105));

  table->hasOpenCheck = true;
  table->openCheck = checkWithPersons({{1, 2}});
  table->openCheckOpenedBy = QStringLiteral("Анна");
  in.phone = true;
  in.checkTotal = 12345.6;
  in.currencySymbol = QStringLiteral("₽");
  TableTileFacts other = tableTileFacts(*table, in);
  EXPECT_EQ(other.badge, WaiterBadge::other);
  EXPECT_EQ(other.badgeText, QStringLiteral("Анна"));
  EXPECT_EQ(other.guests, 2);
  // The currency symbol is set in the inputs but is not part of this text.
  EXPECT_EQ(other.total, QStringLiteral("12\u00A0346"));
  // Phones draw the table smaller; the texture stays at the stored size.
  EXPECT_NEAR(other.width, 140 / 1.5, 1e-9);
  EXPECT_EQ(other.texturePixels, QSize(210, 105));

  // Ownership decides the badge, even though the name of the person who opened the check is still
  // set on the table.
  in.openCheckIsMine = true;
  EXPECT_EQ(tableTileFacts(*table, in).badge, WaiterBadge::mine);
  // The comparison takes the badge into account, so facts that differ only by who owns the check
  // do not count as equal.
  EXPECT_NE(tableTileFacts(*table, in), other);
}

// The cache key is the texture together with the pixel size. The instance is shared by the whole
// process, so the test clears it at both ends to keep its images and those of other tests apart.
TEST(TableTextures, EachTextureAndSizeIsDrawnOnce) {
  TableTextures& textures = TableTextures::instance();
  textures.clear();
  const QString oak = QStringLiteral("assets/images/oak.jpg");
  const QString marble = QStringLiteral("assets/images/marble.jpg");
  // Four requests with one duplicate make three drawings: oak and marble at 90, and oak at 135.
  textures.precache({{oak, {90, 90}}, {oak, {90, 90}}, {marble, {90, 90}}, {oak, {135, 135}}});
  EXPECT_EQ(textures.decodeCount(), 3);
  // Already cached, so the count must stay at three.
  const QImage again = textures.image(oak, {90, 90});
  EXPECT_EQ(textures.decodeCount(), 3);
  EXPECT_EQ(again.size(), QSize(90, 90));
  // The three textures differ, and a texture looks alike at every size.
  const QImage darkOak = textures.image(QStringLiteral("assets/images/dark_oak.jpg"), {90, 90});
  EXPECT_NE(again, darkOak);
  EXPECT_NE(again, textures.image(marble, {90, 90}));
  // Compares the brightness of the centre pixel, which must be darker for dark oak than for
  // marble.
  EXPECT_LT(qGray(darkOak.pixel(45, 45)), qGray(textures.image(marble, {90, 90}).pixel(45, 45)));
  // A table without a size is treated as 90 by 90, which a ratio of 2 turns into 180. Real sizes
  // are simply scaled: 80 and 140 times 1.25 give 100 and 175.
  EXPECT_EQ(texturePixelSize(0, 0, 2), QSize(180, 180));
  EXPECT_EQ(texturePixelSize(80, 140, 1.25), QSize(100, 175));
  textures.clear();
}

// WCAG relative luminance of one sRGB pixel.
double relativeLuminance(QRgb pixel) {
  // Undoes the sRGB curve, which is linear near black and a power function above that; luminance
  // weights may only be applied to linear values.
  auto channel = [](int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  // The weights add up to 1, so black gives 0 and white gives 1.
  return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// White has luminance 1, and 0.05 is added to both sides of the ratio, hence 1.05. The result runs
// from 1 on white to 21 on black.
double contrastWithWhite(double luminance) { return 1.05 / (luminance + 0.05); }

// The white bold name sits in the middle of the tile: under it, every texture
// is dark enough for white text, on average and where it is lightest.
TEST(TableTextures, WhiteNamesReadOnEveryTexture) {
  const char* const textures[] = {"oak", "dark_oak", "marble"};
  // Square, wide and tall tables, and 90 at the ratios 1.5 and 2, since the pattern is drawn for
  // each size.
  const QSize sizes[] = {{90, 90}, {140, 70}, {80, 140}, {135, 135}, {180, 180}};
  for (const char* texture : textures) {
    for (const QSize size : sizes) {
      // Draws directly instead of asking the cache, so nothing is left behind in the shared
      // instance.
      const QImage image = drawTableTexture(QStringLiteral("assets/images/%1.jpg").arg(texture), size);
      // The name's box: the middle three fifths across, the middle third down.
      std::vector<double> band;
      // At 90 by 90 this covers rows 30 to 59 and columns 18 to 71, which makes 1620 samples.
      for (int y = size.height() / 3; y < size.height() * 2 / 3; ++y)
        for (int x = size.width() / 5; x < size.width() * 4 / 5; ++x) band.push_back(relativeLuminance(image.pixel(x, y)));
      double mean = 0;
      for (double l : band) mean += l;
      mean /= double(band.size());
      std::sort(band.begin(), band.end());
      // After sorting, this is the value at which the lightest tenth begins, index 1458 of 1620.
      // Single bright specks above it are tolerated.
      const double lightestTenth = band[band.size() * 9 / 10];
      const std::string where = std::string(texture) + " " + std::to_string(size.width()) + "x" +
                                std::to_string(size.height());
      // A contrast of 3.5 allows a mean luminance of at most 1.05 / 3.5 - 0.05 = 0.25; the 2.5
      // below allows 0.37 where the lightest tenth begins.
      EXPECT_GE(contrastWithWhite(mean), 3.5) << where;
      EXPECT_GE(contrastWithWhite(lightestTenth), 2.5) << where;
    }
  }
}

// Lays out a small window with a drag source and two nested drop areas, timed by a fake clock. The
// window owns the three child widgets. It is declared after the clock and so destroyed before it,
// while TearDown takes the clock out of global use before either goes away.
class LongPressDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before any drag helper exists, so that the length of a press is measured by the
    // fake clock.
    setClock(&clock);
    window.resize(400, 300);
    auto* layout = new QVBoxLayout(&window);
    // Without margins outer fills the window from its corner, so the positions used below can be
    // read as window positions.
    layout->setContentsMargins(0, 0, 0, 0);
    outer = new QWidget;
    layout->addWidget(outer);
    inner = new QWidget(outer);
    inner->setGeometry(300, 200, 80, 80);
    source = new QWidget(outer);
    source->setGeometry(10, 10, 50, 50);
    // The layout gives outer its real size once the window is shown and the events have been
    // handled; mapping points before that would be unreliable.
    window.show();
    zelmora::testing::pumpEvents();
  }
  void TearDown() override { setClock(nullptr); }

  FakeClock clock;
  QWidget window;
  QWidget* outer = nullptr;
  QWidget* inner = nullptr;
  QWidget* source = nullptr;
};

// Checks the start of a drag, the choice between nested targets and the order of the signals at
// the end. Both targets would take the data, so only the nesting can decide.
TEST_F(LongPressDragTest, AHeldPressDragsTheDataToTheInnermostTargetThatTakesIt) {
  auto* drag = new LongPressDrag(source, [] { return QStringLiteral("table-7"); });
  QStringList log;
  new DropTarget(outer, [&](const QString& d) { log << QStringLiteral("outer:") + d; });
  new DropTarget(inner, [&](const QString& d) { log << QStringLiteral("inner:") + d; });
  QPoint endedAt;
  QObject::connect(drag, &LongPressDrag::dragEnded, [&](QPoint p) {
    endedAt = p;
    log << QStringLiteral("ended");
  });
  bool started = false;
  QObject::connect(drag, &LongPressDrag::dragStarted, [&] { started = true; });

  QTest::mousePress(source, Qt::LeftButton, {}, QPoint(5, 5));
  // One millisecond short of the 500 ms hold; the next step reaches it exactly.
  clock.advanceMs(499);
  zelmora::testing::pumpEvents();
  EXPECT_FALSE(started);
  clock.advanceMs(1);
  zelmora::testing::pumpEvents();
  ASSERT_TRUE(started);
  ASSERT_NE(drag->feedbackWidget(), nullptr);
  // The point (320, 230) lies in both outer and inner, which spans 300 to 380 across and 200 to
  // 280 down. It is given in the source's coordinates because the widget that was pressed receives
  // the later mouse events too.
  const QPoint target = source->mapFrom(outer, QPoint(320, 230));
  QTest::mouseMove(source, target);
  QTest::mouseRelease(source, Qt::LeftButton, {}, target);
  // The target first, then the source's end; the picture keeps the press offset.
  EXPECT_EQ(log, (QStringList{QStringLiteral("inner:table-7"), QStringLiteral("ended")}));
  // The reported point is the corner of the dragged picture: the release at (320, 230) minus the
  // press offset of (5, 5).
  EXPECT_EQ(outer->mapFromGlobal(endedAt), QPoint(315, 225));
  EXPECT_FALSE(drag->isDragging());
  EXPECT_EQ(drag->feedbackWidget(), nullptr);
}

// Inner has a condition that refuses the data supplied here, and outer has none, so the drop moves
// outwards. One press produces either a tap or a drag, not both.
TEST_F(LongPressDragTest, ARefusingTargetPassesTheDropOutAndAShortPressIsATap) {
  auto* drag = new LongPressDrag(source, [] { return QString(); });
  QStringList log;
  new DropTarget(outer, [&](const QString&) { log << QStringLiteral("outer"); });
  new DropTarget(inner, [&](const QString&) { log << QStringLiteral("inner"); },
                 [](const QString& d) { return !d.isEmpty(); });
  int taps = 0;
  QObject::connect(drag, &LongPressDrag::tapped, [&] { ++taps; });

  QTest::mousePress(source, Qt::LeftButton, {}, QPoint(5, 5));
  // 200 ms is below the 500 ms hold, so the release counts as a tap and reaches no target.
  clock.advanceMs(200);
  zelmora::testing::pumpEvents();
  QTest::mouseRelease(source, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(log.isEmpty());

  QTest::mousePress(source, Qt::LeftButton, {}, QPoint(5, 5));
  clock.advanceMs(500);
  zelmora::testing::pumpEvents();
  const QPoint target = source->mapFrom(outer, QPoint(320, 230));
  // No move comes before the release, so the release point alone has to find the target.
  QTest::mouseRelease(source, Qt::LeftButton, {}, target);
  EXPECT_EQ(log, QStringList{QStringLiteral("outer")});
  // Still one: the long press must not be counted as a tap as well.
  EXPECT_EQ(taps, 1);
}

// Adds the organization and start time a case leaves out. The id is passed separately and appears
// again in the check's name, reservation_r1.
std::shared_ptr<sales::Reservation> reservationOf(Json json) {
  if (!json.contains("organizationId")) json["organizationId"] = "org";
  if (!json.contains("startDateTime")) json["startDateTime"] = "2024-03-05T19:30:00.000";
  return sales::Reservation::fromJson(json, QStringLiteral("r1"));
}

// Covers where a preorder check gets its servings, what is selected at first, and how it is turned
// back into a preorder map.
TEST(PreorderCheck, IsBuiltFromTheReservationAndItsPreorder) {
  struct Case {
    const char* name;
    Json reservation;
    PreorderSetting setting;
    bool tableMode;
    std::vector<std::vector<int>> servings;
    std::optional<qint64> serving;
    std::optional<qint64> guest;
  };
  const Json line = {{"_id", "p1"}, {"name", "Суп"}, {"servingNumber", 2}, {"tablePersonNumber", 1}};
  // Without a preorder, the guest count creates serving 1 with persons numbered from 1, so 3
  // guests give 1, 2, 3. With 0 guests the serving remains but no guest can be selected. A
  // preorder that lists no servings stays without any, and then nothing is selected.
  const Case cases[] = {
      {"table reservation, no preorder, 3 guests", {{"guestCount", 3}, {"tableName", "5"}}, {true, true, {}}, true,
       {{1, 2, 3}}, 1, 1},
      {"no guests", {{"guestCount", 0}}, {true, true, {}}, true, {{}}, 1, std::nullopt},
      {"preorder without servings", {{"preorder", {{"tableMode", true}}}}, {true, true, {}}, true, {}, std::nullopt,
       std::nullopt},
      {"no terminal token: table mode whatever the flag", {{"guestCount", 2}}, {false, false, {}}, true, {{1, 2}}, 1,
       1},
      {"terminal without table mode", {{"guestCount", 2}}, {true, false, {}}, false, {}, std::nullopt, std::nullopt},
      {"an order never has a table or servings",
       {{"type", "order"},
        {"guestCount", 2},
        {"preorder", {{"tableMode", true}, {"servings", {{{"servingNumber", 1}, {"tablePersonsNumbers", {1}}}}},
                      {"productsOrdered", {line}}}}},
       {true, true, {}},
       false,
       {},
       std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reservation = reservationOf(c.reservation);
    const PreorderCheck built = buildPreorderCheck(*reservation, c.setting);
    ASSERT_NE(built.check, nullptr);
    // Having a table name is what marks table mode, even when the reservation itself names no
    // table.
    EXPECT_EQ(built.check->tableName.has_value(), c.tableMode);
    EXPECT_EQ(built.check->checkTechnicalName, QStringLiteral("reservation_r1"));
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(built.check->servings.size(), c.servings.size());
    for (size_t i = 0; i < c.servings.size(); ++i) {
      std::vector<int> persons;
      for (const auto& n : *built.check->servings[i]->tablePersonsNumbers) persons.push_back(int(n.toDouble()));
      EXPECT_EQ(persons, c.servings[i]);
    }
    EXPECT_EQ(built.selectedServing, c.serving);
    EXPECT_EQ(built.selectedGuest, c.guest);
  }
  const auto order = reservationOf({{"type", "order"}, {"preorder", {{"productsOrdered", {line}}}}});
  const PreorderCheck built = buildPreorderCheck(*order, {true, true, {}});
  ASSERT_EQ(built.check->productsOrdered.size(), 1u);
  // The line came in with serving 2 and person 1. An order has no table, so both are saved as
  // explicit nulls, and the servings as an empty array.
  const Json saved = preorderMapOfCheck(*built.check);
  EXPECT_EQ(saved["tableMode"], false);
  EXPECT_EQ(saved["servings"], Json::array());
  EXPECT_TRUE(saved["productsOrdered"][0]["servingNumber"].is_null());
  EXPECT_TRUE(saved["productsOrdered"][0]["tablePersonNumber"].is_null());
  // The reservation's own preorder is untouched.
  EXPECT_EQ((*order->preorder)["productsOrdered"][0]["servingNumber"], 2);
}

// Checks the page's pure layout helpers, which need no window. A wide layout is not simply
// landscape: 1100 by 1400 is taller than it is wide and still counts as wide.
TEST(SpotOrdersLayout, TheInitialPanelWidthFollowsTheWideLayout) {
  EXPECT_TRUE(SpotOrdersPage::isWideLayout(1280, 800));
  EXPECT_FALSE(SpotOrdersPage::isWideLayout(800, 1280));
  EXPECT_TRUE(SpotOrdersPage::isWideLayout(1100, 1400));
  EXPECT_NEAR(SpotOrdersPage::getInitialLeftPanelWidth(true, 1280), 863.2, 1e-9);
  EXPECT_NEAR(SpotOrdersPage::getInitialLeftPanelWidth(false, 800), 428, 1e-9);
  EXPECT_TRUE(SpotOrdersPage::isMobileTerminal(QStringLiteral("phonePortrait")));
  using Strips = SpotOrdersPage::ShiftStrips;
  struct Case {
    qint64 minutes;
    Strips strips;
  };
  // The cases sit on both sides of each limit: from 60 minutes up no strip shows, from 59 down to
  // 1 only the first, and at 0 or below only the second, so the two never show together.
  const Case cases[] = {{1500, {false, false}}, {60, {false, false}}, {59, {true, false}}, {1, {true, false}},
                        {0, {false, true}},     {-30, {false, true}}};
  for (const Case& c : cases) EXPECT_EQ(SpotOrdersPage::shiftStripsFor(c.minutes), c.strips) << c.minutes;
  EXPECT_FALSE(SpotOrdersPage::isMobileTerminal(QStringLiteral("tabletPortrait")));
}

}  // namespace
}  // namespace zelmora::ui
