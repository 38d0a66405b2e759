// The expiry pills of a product in the selector: which batches show, their
// colours and texts, and the one timer that repaints at the next change.

#include "support/app_state_fixture.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include "records/organization.h"
#include "records/product.h"
#include "components/product_expiry_pills.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace zelmora::testing {
namespace {

using ui::ExpiryBatchView;
using State = ExpiryBatchView::State;

// Builds the pills widget over a product held in the app state and checks which batches it lists,
// their state, colour and text, and nextRefresh, the moment of the next change. Time is the
// fixture's fake clock, and moving it fires the widget's timer. A dated batch goes from fine to
// soon to expired, and one without a date stays undated. The product is put into the state before
// the widget is made; a later change is followed by state->notify().
constexpr const char* pillsOrg = "org-pills";

class ProductExpiryPillsTest : public AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    // A fixed noon keeps the expected dates and texts independent of the day the tests run.
    clock.setNowUs(DateTime::utc(2024, 5, 1, 12, 0, 0).microsecondsSinceEpoch());
    setOrganization(std::nullopt);
  }
  // No zone and an empty zone are different inputs: the first means the terminal's own time, the
  // second UTC.
  void setOrganization(std::optional<QString> zone) {
    auto org = std::make_shared<sales::Organization>();
    org->id = QString::fromLatin1(pillsOrg);
    org->timezone = std::move(zone);
    state->setOrganizations({org});
  }
  // A product of two recipe ingredients with `batches` held by the organization.
  void setProduct(Json batches, const char* realId = "soup") {
    auto p = std::make_shared<sales::Product>();
    p->id = QString::fromLatin1(realId);
    p->realId = QString::fromLatin1(realId);
    p->name = QStringLiteral("Борщ");
    p->ingredients = std::make_shared<Json>(Json::array({{{"ingredientId", "beet"}}, {{"ingredientId", "beef"}}}));
    p->expiryBatchesPerOrganization = std::make_shared<Json>(Json{{pillsOrg, std::move(batches)}});
    state->setProducts({p});
  }
  // The quantity is a Json, so that a test can also pass text or a negative number. Without an
  // expiry the key is left out, not set to null.
  static Json batch(const char* id, Json quantity, std::optional<DateTime> expiresAt, const char* name = "Свёкла") {
    Json b{{"ingredientId", id}, {"ingredientName", name}, {"quantity", quantity}, {"measurementName", "кг"}};
    if (expiresAt) b["expiresAt"] = u8(expiresAt->toUtc().toIso8601());
    return b;
  }
  DateTime now() const { return clock.nowUtc(); }
  // Counts from the fake clock's present time, so a moment needed after the clock moves must be
  // taken beforehand. The result is in microseconds: 7 hours are 25,200,000,000, which needs 64
  // bits.
  DateTime inHours(double h) const { return now().addMicroseconds(qint64(h * 3600e6)); }
  std::unique_ptr<ui::ProductExpiryPills> pills(const char* realId = "soup") {
    return std::make_unique<ui::ProductExpiryPills>(*state, QString::fromLatin1(realId), QString::fromLatin1(pillsOrg));
  }
};

TEST_F(ProductExpiryPillsTest, OnlyRecipeBatchesWithAQuantityAboveZeroShow) {
  Json preparation = batch("beet", 1, inHours(30));
  preparation["entity"] = "preparation";
  Json ingredient = batch("beef", 3, inHours(30), "Говядина");
  ingredient["entity"] = "ingredient";
  // Of the eight entries two remain: the first beet, which names no entity, and the beef marked as
  // an ingredient. The onion is not in the recipe, one entry is a preparation, one is plain text,
  // and the quantities 0, "1" and -1 are not numbers above zero.
  setProduct(Json::array({batch("beet", 2, inHours(30)), batch("onion", 1, inHours(30), "Лук"), preparation,
                          batch("beet", 0, inHours(30)), batch("beet", "1", inHours(30)), ingredient,
                          "not a batch", batch("beet", -1, inHours(30))}));
  const auto shown = pills();
  ASSERT_EQ(shown->batches().size(), 2u);
  EXPECT_EQ(shown->batches()[0].ingredientName, "Свёкла");
  EXPECT_EQ(shown->batches()[1].ingredientName, "Говядина");
}

TEST_F(ProductExpiryPillsTest, NothingShowsAndNoTimerRunsWithoutBatches) {
  setProduct(Json::array());
  // Covers an organization with an empty list, one with no entry at all and an empty id; none of
  // them may show a pill or take up space.
  for (const char* org : {pillsOrg, "other-org", ""}) {
    ui::ProductExpiryPills shown(*state, QStringLiteral("soup"), QString::fromLatin1(org));
    EXPECT_TRUE(shown.batches().empty()) << org;
    EXPECT_FALSE(shown.nextRefresh()) << org;
    EXPECT_EQ(shown.sizeHint(), QSize(0, 0)) << org;
  }
  ui::ProductExpiryPills unknown(*state, QStringLiteral("nothing"), QString::fromLatin1(pillsOrg));
  EXPECT_TRUE(unknown.batches().empty());
  // Checked while the last widget still exists, so the zero shows that it set no timer, not that
  // its destruction removed one.
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ProductExpiryPillsTest, ABatchTurnsAmberSixHoursBeforeItsExpiryAndRedAtIt) {
  // With 7 hours left and amber starting 6 hours before expiry, the first change is 1 hour away.
  const DateTime expiry = inHours(7);
  setProduct(Json::array({batch("beet", 1.5, expiry)}));
  const auto shown = pills();
  ASSERT_EQ(shown->batches().size(), 1u);
  EXPECT_EQ(shown->batches()[0].state, State::fine);
  EXPECT_EQ(shown->batches()[0].color, QColor::fromRgba(0xFF4CAF50));
  EXPECT_EQ(shown->nextRefresh(), expiry.addMicroseconds(-ui::expirySoonUs));

  zelmora::testing::awaitCallsBeforeFakeStep();
  // Lands exactly on the moment of change, when the batch is still fine. The repaint comes one
  // millisecond later, when that moment has surely passed.
  clock.advanceMs(3600 * 1000);
  EXPECT_EQ(shown->batches()[0].state, State::fine) << "not yet: the timer fires 1 ms after the hour";
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1);
  EXPECT_EQ(shown->batches()[0].state, State::soon);
  EXPECT_EQ(shown->batches()[0].color, QColor::fromRgba(0xFFFFC107));
  EXPECT_EQ(shown->nextRefresh(), expiry);

  zelmora::testing::awaitCallsBeforeFakeStep();
  // The clock stands at 1 h and 1 ms, so this step brings it to exactly 7 h, the expiry. One more
  // millisecond turns the batch red.
  clock.advanceMs(6 * 3600 * 1000 - 1);
  EXPECT_EQ(shown->batches()[0].state, State::soon);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1);
  EXPECT_EQ(shown->batches()[0].state, State::expired);
  EXPECT_EQ(shown->batches()[0].expiryText, "Срок годности истёк!");
  EXPECT_EQ(shown->batches()[0].color, QColor::fromRgba(0xFFF44336));
  EXPECT_FALSE(shown->nextRefresh()) << "a red batch sets no timer";
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ProductExpiryPillsTest, AChangeBeyondThePlatformTimersRangeIsWaitedForInSteps) {
  const DateTime expiry = inHours(24 * 60);  // 60 days: beyond the 24.8 days a platform timer takes
  setProduct(Json::array({batch("beet", 1, expiry)}));
  ui::ProductExpiryPills lines(*state, QStringLiteral("soup"), QString::fromLatin1(pillsOrg), nullptr,
                               ui::ProductExpiryPills::Form::TextLines, 12);
  ASSERT_EQ(lines.batches().size(), 1u);
  EXPECT_EQ(lines.nextRefresh(), expiry.addMicroseconds(-ui::expirySoonUs));
  zelmora::testing::awaitCallsBeforeFakeStep();
  // The timer fires long before the change at 59.75 days, finds nothing to repaint and has to arm
  // itself again.
  clock.advanceMs(ui::expiryTimerStepMs);
  EXPECT_EQ(lines.batches()[0].state, State::fine);
  EXPECT_EQ(clock.pendingTimers(), 1) << "the next step is armed";
  zelmora::testing::awaitCallsBeforeFakeStep();
  // Moves the clock to exactly 6 hours before expiry, by the rest of the time less 21,600,000 ms,
  // so that the single millisecond after it decides.
  clock.advanceMs(expiry.differenceUs(now()) / 1000 - 6 * 3600 * 1000);
  EXPECT_EQ(lines.batches()[0].state, State::fine);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1);
  EXPECT_EQ(lines.batches()[0].state, State::soon);
  EXPECT_EQ(lines.textLines()[0].left(5), QStringLiteral("1 кг "));
  EXPECT_EQ(lines.textLineColors()[0], QColor::fromRgba(0xFFFF8F00)) << "darker amber on the light look";
  EXPECT_EQ(lines.height(), ui::ProductExpiryPills::textLinesHeight(1, 12));
}

TEST_F(ProductExpiryPillsTest, TheEarliestChangeOfSeveralBatchesIsTheOneTimer) {
  // The first batch changes in 24 hours, 6 hours before its expiry. The second is already within
  // its last 6 hours, so its next change is the expiry in 2 hours, and that is the earlier one.
  // The undated batch never changes.
  setProduct(Json::array({batch("beet", 1, inHours(30)), batch("beef", 1, inHours(2)), batch("beet", 1, std::nullopt)}));
  const auto shown = pills();
  ASSERT_EQ(shown->batches().size(), 3u);
  EXPECT_EQ(shown->batches()[2].state, State::undated);
  EXPECT_EQ(shown->batches()[2].color, QColor::fromRgba(0xFF9E9E9E));
  EXPECT_EQ(shown->batches()[2].expiryText, "Срок годности неизвестен");
  EXPECT_FALSE(shown->batches()[2].nextChange);
  EXPECT_EQ(shown->nextRefresh(), inHours(2));
  EXPECT_EQ(clock.pendingTimers(), 1);
  // A new catalog record of the product rebuilds the row (and replaces the timer).
  setProduct(Json::array({batch("beet", 1, std::nullopt)}));
  // The widget reads the new product on this notification. With only an undated batch left, the
  // old timer must go as well.
  state->notify();
  EXPECT_EQ(shown->batches().size(), 1u);
  EXPECT_FALSE(shown->nextRefresh());
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ProductExpiryPillsTest, TextsFollowTheVenuesZoneAndTheRussianNumberForm) {
  clock.setNowUs(DateTime::utc(2024, 4, 20).microsecondsSinceEpoch());
  // Late in the UTC evening, so that a zone to the east moves the date as well as the hour:
  // Moscow, 3 hours ahead, shows 00:30 of the next day.
  const DateTime expiry = DateTime::utc(2024, 5, 1, 21, 30);
  setProduct(Json::array({batch("beet", 1.5, expiry), batch("beef", 2, expiry, "Говядина")}));
  setOrganization(QStringLiteral("Europe/Moscow"));
  auto shown = pills();
  ASSERT_EQ(shown->batches().size(), 2u);
  EXPECT_EQ(shown->batches()[0].expiryText, "Годен до 00:30, 02.05.24");
  // The fraction takes a decimal comma, and a whole quantity shows no fraction at all.
  EXPECT_EQ(shown->batches()[0].amountText, "1,5 кг");
  EXPECT_EQ(shown->batches()[1].amountText, "2 кг");

  struct Case {
    std::optional<QString> zone;
    QString text;
  };
  // Without a zone the text depends on the machine running the test, so the expected value is
  // worked out from its local time, with each part padded to two digits.
  const DateTime local = expiry.toLocal();
  const QString localText = QStringLiteral("Годен до %1:%2, %3.%4.24")
                                .arg(local.hour(), 2, 10, QLatin1Char('0'))
                                .arg(local.minute(), 2, 10, QLatin1Char('0'))
                                .arg(local.day(), 2, 10, QLatin1Char('0'))
                                .arg(local.month(), 2, 10, QLatin1Char('0'));
  // An unknown zone name falls back to UTC, like an empty one. Almaty counts as UTC+5, which turns
  // 21:30 into 02:30; a zone database that still has it at +6 would give 03:30.
  const Case cases[] = {
      {std::nullopt, localText},                              // no zone: the terminal's clock
      {QString(), QStringLiteral("Годен до 21:30, 01.05.24")},  // an empty zone: UTC
      {QStringLiteral("Mars/Olympus"), QStringLiteral("Годен до 21:30, 01.05.24")},
      {QStringLiteral("Asia/Almaty"), QStringLiteral("Годен до 02:30, 02.05.24")},
  };
  for (const Case& c : cases) {
    setOrganization(c.zone);
    // A new widget is made for each case, so that its texts are built with the zone just set.
    shown = pills();
    EXPECT_EQ(shown->batches()[0].expiryText, c.text) << c.zone.value_or(QStringLiteral("none")).toStdString();
  }
}

TEST_F(ProductExpiryPillsTest, APictureOfTheRow) {
  // One batch for each look: fine, soon, expired and undated.
  setProduct(Json::array({batch("beet", 1.5, inHours(30)), batch("beef", 0.25, inHours(3), "Говядина"),
                          batch("beet", 4, inHours(-1), "Свёкла (старая)"), batch("beef", 2, std::nullopt, "Говядина")}));
  QWidget window;
  window.resize(900, 90);
  QPalette palette = window.palette();
  // A fixed white background keeps the picture independent of the system's colours.
  palette.setColor(QPalette::Window, Qt::white);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  auto* column = new QVBoxLayout(&window);
  // Once added to the layout, the row belongs to the window and is deleted with it.
  auto* row = new ui::ProductExpiryPills(*state, QStringLiteral("soup"), QString::fromLatin1(pillsOrg));
  column->addWidget(row);
  window.show();
  pumpEvents();
  EXPECT_GT(row->height(), 30);
  saveScreenshot(&window, QStringLiteral("product_expiry_pills"));
  // Narrow enough that the pills no longer fit, which gives the drag below something to scroll.
  window.resize(420, 90);
  pumpEvents();
  saveScreenshot(&window, QStringLiteral("product_expiry_pills_scrolling"));
  // A drag to the left brings the later pills in.
  auto* scroll = row->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll);
  QWidget* viewport = scroll->viewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(300, 20));
  // Built by hand to state the buttons exactly: a move has no button of its own, but the left one
  // is held, which is what makes it a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(100, 20), viewport->mapToGlobal(QPointF(100, 20)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 20));
  // The pointer went from x = 300 to x = 100, so the row scrolls by the same 200 pixels. The pills
  // must be at least that much wider than the view, or the scroll bar would stop earlier.
  EXPECT_EQ(scroll->horizontalScrollBar()->value(), 200);
}

}  // namespace
}  // namespace zelmora::testing
