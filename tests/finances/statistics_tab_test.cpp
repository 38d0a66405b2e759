// The sales statistics tab of the whole terminal signed in by phone: the
// query of each load, the dashboard filled from the stand-in cloud, the
// product table on request, today's change, money in other currencies,
// placeholders and failures, and the newest load winning over a slow older
// one; screenshots in Russian and English.

#include "finances/finances_tab_test.h"

#include "components/menu_top.h"
#include "components/text_placeholder.h"
#include "components/pull_to_refresh.h"
#include "records/cloud_information.h"
#include "screens/statistics/statistics_page.h"

#include <QLabel>
#include <QPushButton>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using Json = nlohmann::ordered_json;

class StatisticsTabTest : public StaffTabTest {
 protected:
  StatisticsPage* openStatistics() {
    auto* page = openLateTab<StatisticsPage>(QStringLiteral("Продажи"));
    if (page) settled(page);
    return page;
  }
  // The page once its loads have ended.
  void settled(StatisticsPage* page, int requests = -1) {
    waitFor([&] {
      return !page->isLoading() && !page->isLoadingProducts() && (requests < 0 || requestsTo("/statistics") >= requests);
    });
    zelmora::testing::pumpEvents();
  }
  QString figure(StatisticsPage* page, const char* key) {
    auto* label = page->dashboard()->findChild<QLabel*>(QStringLiteral("figure_") + QLatin1String(key));
    return label ? label->text() : QStringLiteral("<none>");
  }
  QString labelOf(StatisticsPage* page, const char* name) {
    auto* label = page->dashboard()->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
  }
  QUrlQuery lastQuery() { return mobile.http().requestsTo(QStringLiteral("/statistics")).back().query; }
  int organizationIndex(const char* id) {
    const auto& list = state->organizations();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->id == QLatin1String(id)) return int(i);
    return -1;
  }
  void useCurrency(const char* code) {
    auto info = state->getCloudInformation().value_or(CloudInformation{});
    info.currency = QString::fromLatin1(code);
    zelmora::testing::runVoidTask(state->setCloudInformation(info));
  }
  // The journal's figures of `period` and organization `id`.
  double revenueOf(const char* period, const char* id) {
    return journal().statisticsFigures.at({period, id})["statisticsForPeriod"]["total_check_sum"].get<double>();
  }
};

TEST_F(StatisticsTabTest, LoadsShowTheCloudsFiguresAndProducts) {
  ASSERT_NO_FATAL_FAILURE(signInByPhone());
  StatisticsPage* page = openStatistics();
  ASSERT_NE(page, nullptr);
  // The full reload: version 2, restricted, all organizations, today.
  QUrlQuery q = lastQuery();
  EXPECT_EQ(q.queryItemValue(QStringLiteral("statisticsVersion")), QStringLiteral("2"));
  EXPECT_EQ(q.queryItemValue(QStringLiteral("restrictDetailed")), QStringLiteral("true"));
  EXPECT_FALSE(q.hasQueryItem(QStringLiteral("organizationId")));
  EXPECT_EQ(q.queryItemValue(QStringLiteral("period")), QStringLiteral("today"));
  EXPECT_EQ(figure(page, "total_check_sum"), nb("184_351 ₽"));
  EXPECT_EQ(figure(page, "checks_all"), QStringLiteral("212"));
  EXPECT_EQ(labelOf(page, "todayChange"), QStringLiteral("  +12%"));
  EXPECT_EQ(figure(page, "income_card_or_qr"), nb("98_651 ₽"));
  EXPECT_EQ(figure(page, "weekAgo"), nb("171_900 ₽"));
  EXPECT_EQ(labelOf(page, "periodLine"), QStringLiteral("ВТ, 5 МАРТА"));
  ASSERT_NE(page->dashboard()->findChild<QPushButton*>(QStringLiteral("loadProductsButton")), nullptr);
  EXPECT_FALSE(page->menuTop()->isLoading());

  // "ЗАГРУЗИТЬ ДАННЫЕ": the product placeholder, then the table.
  const int before = requestsTo("/statistics");
  QTest::mouseClick(page->dashboard()->findChild<QPushButton*>(QStringLiteral("loadProductsButton")), Qt::LeftButton);
  EXPECT_TRUE(page->isLoadingProducts());
  EXPECT_NE(page->dashboard()->findChild<QWidget*>(QStringLiteral("productsPlaceholder")), nullptr);
  settled(page, before + 1);
  EXPECT_EQ(lastQuery().queryItemValue(QStringLiteral("restrictDetailed")), QStringLiteral("false"));
  QStringList names;
  for (QLabel* l : page->dashboard()->findChildren<QLabel*>(QStringLiteral("productName"))) names << l->text();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Капучино"), QStringLiteral("Борщ"), QStringLiteral("Сырники"),
                                QStringLiteral("Лимонад домашний")}));
  EXPECT_EQ(page->dashboard()->findChildren<QLabel*>(QStringLiteral("productQuantity")).size(), 3) << "one without quantity";
  EXPECT_EQ(page->dashboard()->findChild<QPushButton*>(QStringLiteral("loadProductsButton")), nullptr);
  shoot(QStringLiteral("statistics-ru-products"));

  // A restricted reload without products brings the button back.
  page->loadStatistics(true, true);
  settled(page, before + 2);
  EXPECT_NE(page->dashboard()->findChild<QPushButton*>(QStringLiteral("loadProductsButton")), nullptr);

  // Another organization: its figures and its change.
  state->setSelectedOrganizationIndex(organizationIndex(demo::secondOrganizationId));
  page->loadStatistics(true, true);
  settled(page, before + 3);
  EXPECT_EQ(lastQuery().queryItemValue(QStringLiteral("organizationId")), QLatin1String(demo::secondOrganizationId));
  EXPECT_EQ(labelOf(page, "todayChange"), QStringLiteral(" -4%"));

  // "РАНЬШЕ": no period, no change.
  state->setSelectedOrganizationIndex(std::nullopt);
  page->menuTop()->_selectTimeRange(2);
  settled(page, before + 4);
  EXPECT_FALSE(lastQuery().hasQueryItem(QStringLiteral("period")));
  EXPECT_EQ(labelOf(page, "todayChange"), QStringLiteral("<none>"));
  EXPECT_EQ(labelOf(page, "periodLine"), QStringLiteral("ВС, 3 МАРТА"));  // the day before yesterday

  // Money in other currencies.
  struct Case {
    const char* code;
    const char* revenue;
  } const currencies[] = {{"USD", "1_161_408 $"}, {"AED", "1_161_408 د.إ"}, {"CHF", "1_161_408 CHF"}};
  for (const Case& c : currencies) {
    useCurrency(c.code);
    page->repaintNow();
    EXPECT_EQ(figure(page, "total_check_sum"), nb(c.revenue)) << c.code;
  }
}

TEST_F(StatisticsTabTest, TheNewestLoadWinsAndFailuresKeepTheFigures) {
  ASSERT_NO_FATAL_FAILURE(signInByPhone());
  StatisticsPage* page = openStatistics();
  ASSERT_NE(page, nullptr);
  const int before = requestsTo("/statistics");
  // "Все" answers slowly; the second organization at once, so its reply comes first.
  journal().statisticsDelayByOrganization[""] = 1500;
  page->loadStatistics(true, true);
  ASSERT_TRUE(waitFor([&] { return requestsTo("/statistics") == before + 1; }));
  EXPECT_TRUE(page->isLoading());
  EXPECT_TRUE(page->menuTop()->isLoading()) << "bars inert while loading";
  EXPECT_TRUE(page->dashboard()->findChild<TextPlaceholder*>()->isLoading());
  shoot(QStringLiteral("statistics-placeholders"));
  state->setSelectedOrganizationIndex(organizationIndex(demo::secondOrganizationId));
  page->loadStatistics(true, true);
  settled(page, before + 2);
  // Both replies in: the slow one of "Все" arrived last and changed nothing.
  waitFor([&] { return false; }, std::chrono::milliseconds(1800));
  zelmora::testing::pumpEvents();
  const double second = revenueOf("today", demo::secondOrganizationId);
  EXPECT_EQ(state->statistics()["statisticsForPeriod"]["total_check_sum"].get<double>(), second);
  EXPECT_EQ(labelOf(page, "todayChange"), QStringLiteral(" -4%"));
  EXPECT_FALSE(page->isLoading());
  journal().statisticsDelayByOrganization.clear();

  // No access, another version, a bad body: the figures stay and the placeholders end.
  for (auto fail : std::vector<std::function<void(bool)>>{
           [&](bool on) { journal().statisticsHasAccess = !on; },
           [&](bool on) { journal().statisticsVersion = on ? 1 : 2; },
           [&](bool on) { journal().statisticsBadBody = on; }}) {
    fail(true);
    const int sent = requestsTo("/statistics");
    page->loadStatistics(true, true);
    settled(page, sent + 1);
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(state->statistics()["statisticsForPeriod"]["total_check_sum"].get<double>(), second);
    fail(false);
  }

  // A pull reloads quietly: no placeholders, the indicator until it ends.
  const int sent = requestsTo("/statistics");
  page->refresher()->show();
  EXPECT_FALSE(page->isLoading());
  EXPECT_TRUE(page->refresher()->isRefreshing());
  ASSERT_TRUE(waitFor([&] { return !page->refresher()->isRefreshing(); }));
  EXPECT_EQ(requestsTo("/statistics"), sent + 1);
}

TEST_F(StatisticsTabTest, ZerosBeforeAnyAcceptedReply) {
  journal().statisticsHasAccess = false;
  ASSERT_NO_FATAL_FAILURE(signInByPhone());
  StatisticsPage* page = openStatistics();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(figure(page, "total_check_sum"), QStringLiteral("0 ₽"));
  EXPECT_EQ(figure(page, "checks_online"), QStringLiteral("0"));
  EXPECT_EQ(figure(page, "losses"), QStringLiteral("0 ₽"));
  EXPECT_EQ(labelOf(page, "todayChange"), QStringLiteral("<none>"));
  EXPECT_EQ(labelOf(page, "periodLine"), QStringLiteral("ВТ, 5 МАРТА"));
}

TEST_F(StatisticsTabTest, ScreenshotsInEnglish) {
  ASSERT_NO_FATAL_FAILURE(signInByPhone({1280, 800}, "en"));
  StatisticsPage* page = openLateTab<StatisticsPage>(QStringLiteral("Sales"));
  ASSERT_NE(page, nullptr);
  settled(page);
  EXPECT_EQ(labelOf(page, "periodLine"), QStringLiteral("TUE, 5 MARCH"));
  shoot(QStringLiteral("statistics-en"));
}

}  // namespace
}  // namespace zelmora::ui::testing
