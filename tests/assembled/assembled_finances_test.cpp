// The assembled terminal's finances and sales tabs in real time: the manager
// signed in by phone and SMS code through the sign-in page, the finances tab
// opened from the bar with its shift list, the section toggled to the cash
// transactions and back, the sales tab's dashboard filled from the cloud and
// the top products loaded by their button; the program alive at the end.

#include "assembled/assembled_terminal.h"

#include "screens/statistics/statistics_page.h"

#include <QScrollArea>

namespace zelmora::testing {
namespace {

TEST_F(TouchTerminal, DISABLED_FinancesAndSalesTabs) {
  ASSERT_TRUE(waitFor([&] { return _finger->byName(QStringLiteral("loginPage")) != nullptr; }, 30)) << screen();
  // The phone sign-in is the page's first mode.
  ASSERT_TRUE(typeInto(QStringLiteral("phoneField"), QStringLiteral("9990000001"))) << screen();
  closeKeyboard();
  ASSERT_TRUE(tapName(QStringLiteral("signInButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("loginConfirmationPage"), 30)) << screen();
  ASSERT_TRUE(typeInto(QStringLiteral("smsCodeField"), QStringLiteral("246813"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("btm_app_bar"), 60)) << screen();

  ASSERT_TRUE(tapTab(QStringLiteral("Финансы"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("financesPage"), 30)) << screen();
  // The bars come with the organizations of the first load.
  ASSERT_TRUE(waitForName(QStringLiteral("financeToggle"), 60)) << screen();
  ASSERT_TRUE(waitFor([&] {
    auto* refreshing = _finger->byName(QStringLiteral("pullRefreshIndicator"));
    return !refreshing && (_finger->byName(QStringLiteral("shiftListItem")) || _finger->byName(QStringLiteral("noShifts")));
  }, 30)) << screen();
  shot(QStringLiteral("finances-shifts"));
  ASSERT_TRUE(tapName(QStringLiteral("financeToggle"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("transactionsContent"), 20)) << screen();
  shot(QStringLiteral("finances-transactions"));
  ASSERT_TRUE(tapName(QStringLiteral("financeToggle"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("shiftsContent"), 20)) << screen();

  ASSERT_TRUE(tapTab(QStringLiteral("Продажи"))) << screen();
  auto* page = qobject_cast<ui::StatisticsPage*>(waitForName(QStringLiteral("statisticsPage"), 30));
  ASSERT_NE(page, nullptr) << screen();
  // The demo cloud's figures of today for all organizations.
  ASSERT_TRUE(waitFor([&] {
    QWidget* revenue = _finger->byName(QStringLiteral("figure_total_check_sum"));
    return !page->isLoading() && revenue && Finger::textOf(revenue).startsWith(QStringLiteral("184"));
  }, 30)) << screen();
  shot(QStringLiteral("sales-dashboard"));
  // The product block lies below the fold: the dashboard scrolls to it as a finger would.
  auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("statisticsScroll"));
  QWidget* button = page->dashboard()->findChild<QWidget*>(QStringLiteral("loadProductsButton"));
  ASSERT_TRUE(scroll && button) << screen();
  scroll->ensureWidgetVisible(button, 0, 200);
  ASSERT_TRUE(tapName(QStringLiteral("loadProductsButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !page->isLoadingProducts() && page->dashboard()->findChild<QWidget*>(QStringLiteral("productName")); }, 30))
      << screen();
  scroll->ensureWidgetVisible(page->dashboard()->findChild<QWidget*>(QStringLiteral("productName")), 0, 200);
  pumpEvents(std::chrono::milliseconds(300));
  shot(QStringLiteral("sales-products"));
  EXPECT_EQ(Finger::textOf(page->dashboard()->findChild<QWidget*>(QStringLiteral("productName"))), QStringLiteral("Капучино"));
}

constexpr const char* kFinancesTabs = "TouchTerminal.DISABLED_FinancesAndSalesTabs";

}  // namespace

TEST(AssembledTerminal, FinancesAndSalesTabsInRussian) { runInChild(kFinancesTabs, "ru", "ru_RU.UTF-8", "127.0.0.80"); }
TEST(AssembledTerminal, FinancesAndSalesTabsInEnglish) { runInChild(kFinancesTabs, "en", "C.UTF-8", "127.0.0.81"); }

}  // namespace zelmora::testing
