// The assembled terminal's order archive and couriers' page in real time:
// signed in by touch (the manager), the gear's "АРХИВ ЗАКАЗОВ" card left
// while its first load waits for a late answer and opened again, then
// today's archived orders as cards, back to the grid, the "КУРЬЕРЫ" card
// shows the courier's deliveries, an internal order typed and placed at the
// cloud stand-in, its notice's "ОК" back to the home, and the order on the
// orders tab as an internal one after the next poll, the program alive.

#include "assembled/assembled_terminal.h"

#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"

namespace zelmora::testing {
namespace {

TEST_F(TouchTerminal, DISABLED_ArchiveAndCouriers) {
  ASSERT_TRUE(signIn()) << screen();
  // Left during its first load: the archive's answer comes late, after its page is gone.
  _standIns->cloudJson(QStringLiteral("/standIn/ordersFault"), Json{{"path", "/archiveOrder"}, {"delayMs", 4000}});
  ASSERT_TRUE(openFromSettings(QStringLiteral("АРХИВ ЗАКАЗОВ"), QStringLiteral("archiveOrdersPage"))) << screen();
  // The indicator and the period bar, both on screen (a loaded machine may still slide the page in).
  QWidget* indicator = nullptr;
  QWidget* bar = nullptr;
  ASSERT_TRUE(waitFor([&] {
    indicator = _finger->byName(QStringLiteral("pullRefreshIndicator"));
    bar = _finger->byName(QStringLiteral("menuTop"));
    return indicator && bar;
  }, 10)) << screen() << [&] {
    // What became of the bar if it never showed: hidden, covered or unplaced.
    QWidget* made = _window->findChild<QWidget*>(QStringLiteral("menuTop"));
    if (!made) return std::string("no period bar made");
    const QRect at(made->mapTo(_window.get(), QPoint(0, 0)), made->size());
    return QStringLiteral("period bar: visible %1, region empty %2, at %3,%4 %5x%6")
        .arg(int(made->isVisible()))
        .arg(int(made->visibleRegion().isEmpty()))
        .arg(at.x())
        .arg(at.y())
        .arg(at.width())
        .arg(at.height())
        .toStdString();
  }();
  {
    // The indicator stands below the floating period bar, not over its middle pill.
    const QRect shown(indicator->mapToGlobal(QPoint(0, 0)), indicator->size());
    const QRect periods(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    EXPECT_FALSE(shown.intersects(periods)) << "the refresh indicator is drawn over the period bar";
    shot(QStringLiteral("order-archive-slow-first-load"));
  }
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("archiveOrdersPage")); }, 10)) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("АРХИВ ЗАКАЗОВ"), QStringLiteral("archiveOrdersPage"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("orderCard"), 30)) << screen();
  pumpEvents(std::chrono::milliseconds(800));
  shot(QStringLiteral("order-archive"));
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("settingsGrid"), 10)) << screen();

  ASSERT_TRUE(openFromSettings(QStringLiteral("КУРЬЕРЫ"), QStringLiteral("deliveryOrderCreatePage"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("couriersRow"), 30)) << screen();
  ASSERT_TRUE(typeInto(QStringLiteral("couriersAddress"), QStringLiteral("12"))) << screen();
  closeKeyboard();
  shot(QStringLiteral("couriers"));
  ASSERT_TRUE(tapName(QStringLiteral("couriersConfirm"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("orderCreatedDialog"), 30)) << screen();
  shot(QStringLiteral("order-created"));
  ASSERT_TRUE(tapText(QStringLiteral("ОК"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("btm_app_bar"), 10)) << screen();

  // The next poll brings the internal order to the orders tab.
  ASSERT_TRUE(tapTab(QStringLiteral("Заказы"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("onlineOrdersPage"), 30)) << screen();
  ASSERT_TRUE(waitForText(tr(QStringLiteral("ВНУТРЕННИЙ ЗАКАЗ")), 45)) << screen();
  shot(QStringLiteral("orders-tab-internal"));
}

constexpr const char* kArchive = "TouchTerminal.DISABLED_ArchiveAndCouriers";

}  // namespace

TEST(AssembledTerminal, ArchiveAndCouriersInRussian) { runInChild(kArchive, "ru", "ru_RU.UTF-8", "127.0.0.88"); }
TEST(AssembledTerminal, ArchiveAndCouriersInEnglish) { runInChild(kArchive, "en", "C.UTF-8", "127.0.0.89"); }

}  // namespace zelmora::testing
