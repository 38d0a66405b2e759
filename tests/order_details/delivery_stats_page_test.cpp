// The delivery statistics tab of the whole terminal against the stand-in
// cloud: the figures of the period and the organization with the change
// mark, the period line, the loading state only on a date-bar or an
// organization reload (never on a pull or a showing), no organization sent
// for all organizations, and a failed load that ends the loading state.

#include "ui/terminal_tab_test.h"

#include "cloud/checks_journal_endpoints.h"
#include "components/menu_bottom_liquid.h"
#include "components/loading_widget.h"
#include "components/menu_top.h"
#include "components/simple_glass.h"
#include "components/pull_to_refresh.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "screens/online_orders/delivery_stats_page.h"
#include "services/orders/order_details_rules.h"
#include "services/orders/order_rules.h"
#include "state/app_state_areas.h"

#include <QDate>
#include <QLabel>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

using OJson = standin::CloudJournal::Json;

class DeliveryStatsTest : public TerminalTabTest {
 protected:
  standin::CloudJournal& journal() { return standin::cloudJournal(mobile); }

  static std::string day(int offset) {
    return orders::localDayOf(appClock().now()).addDays(offset).toString(Qt::ISODate).toStdString();
  }
  static OJson figures(int today, int yesterday, int mine = 3) {
    return OJson{{"totalDeliveryOrdersToday", today}, {"ordersYesterday", yesterday}, {"ordersInDelivery", 2},
                 {"deliveredOrders", today - 2}, {"myOrders", mine}, {"highestIncomeForOneOrder", 450},
                 {"totalCourierIncome", 12750}};
  }

  DeliveryStatsPage* openStats(const QString& tab = QStringLiteral("Доставки")) {
    signInCashier();
    if (HasFatalFailure()) return nullptr;
    // The bottom bar's organization switch comes with the references' first load.
    waitWhileTicking([&] { return !state->organizations().empty(); }, 100);
    auto staff = std::make_shared<sales::StaffMember>(*state->getAuthenticatedStaffMember());
    Json modules = staff->accessModules ? *staff->accessModules : Json::object();
    modules["courier"] = true;
    staff->accessModules = std::make_shared<Json>(modules);
    state->setAuthenticatedStaffMember(staff);
    // The tabs follow the rights as after a sign-in, not only at the next orders poll.
    state->setNavigationItems();
    state->notify();
    DeliveryStatsPage* page = openLateTab<DeliveryStatsPage>(tab);
    if (page) waitWhileTicking([&] { return !page->isBusy(); }, 300);
    return page;
  }
  static QString text(DeliveryStatsPage* page, const char* name) {
    auto* l = page->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QString();
  }
  int requests() const { return int(const_cast<DeliveryStatsTest*>(this)->journal().deliveryRequests.size()); }
};

TEST_F(DeliveryStatsTest, FiguresOfThePeriodAndOrganization) {
  journal().deliveryFigures.push_back({day(0), "", figures(12, 8)});
  journal().deliveryFigures.push_back({day(-1), "", figures(6, 8)});
  DeliveryStatsPage* page = openStats();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->isBusy());
  EXPECT_EQ(text(page, "deliveryStatsTotal"), "12");
  EXPECT_EQ(text(page, "deliveryStatsChange"), "  +50%");
  EXPECT_EQ(text(page, "deliveryStatsInDelivery"), "2");
  EXPECT_EQ(text(page, "deliveryStatsDelivered"), "10");
  EXPECT_EQ(text(page, "deliveryStatsMine"), "3");
  EXPECT_EQ(text(page, "deliveryStatsIncome"), u"12\u00A0750 ₽"_qs);
  EXPECT_EQ(text(page, "deliveryStatsHeader1_0"), u"Доставок"_qs);
  EXPECT_EQ(text(page, "deliveryStatsHeader2_1"), u"Максимум за заказ"_qs);
  EXPECT_EQ(text(page, "deliveryStatsPeriod"),
            orders::deliveryPeriodLine(state->getTopMenuSelectedDateTimeBegin(), state->getTopMenuSelectedDateTimeEnd(),
                                       u"ru"_qs));
  EXPECT_FALSE(text(page, "deliveryStatsPeriod").contains(u" - "_qs)) << "one day, one date";
  EXPECT_EQ(page->staffName(), state->getAuthenticatedStaffMember()->name);
  ASSERT_FALSE(journal().deliveryRequests.empty());
  shoot(u"delivery_stats_today"_qs);

  // A pull reloads with the card in place.
  const int before = requests();
  page->refresher()->show();
  EXPECT_FALSE(page->isBusy());
  EXPECT_NE(page->card(), nullptr);
  ASSERT_TRUE(waitWhileTicking([&] { return !page->refresher()->isRefreshing(); }, 300));
  EXPECT_EQ(requests(), before + 1);
  EXPECT_FALSE(page->isBusy());

  // Yesterday on the date bar: busy until its figures came.
  page->menuTop()->_selectTimeRange(1);
  EXPECT_TRUE(page->isBusy());
  EXPECT_TRUE(page->loading()->isVisible());
  ASSERT_TRUE(waitWhileTicking([&] { return !page->isBusy(); }, 300));
  EXPECT_EQ(text(page, "deliveryStatsTotal"), "6");
  EXPECT_EQ(text(page, "deliveryStatsChange"), " -25%");
  const auto& last = journal().deliveryRequests.back();
  EXPECT_EQ(last.queryItemValue(u"startDate"_qs, QUrl::FullyDecoded).left(10).toStdString(), day(-1));

  // Showing the tab again loads without the indicator.
  const int shown = requests();
  page->onTabSelected();
  EXPECT_FALSE(page->isBusy());
  ASSERT_TRUE(waitWhileTicking([&] { return requests() == shown + 1; }, 100));
  advance(300);
  EXPECT_FALSE(page->isBusy());
}

// Notices that change no figure, and a pull that brings the same figures,
// leave the card and its figures the same widgets; new figures make it again.
TEST_F(DeliveryStatsTest, TheCardStaysThroughNoticesAndAPullThatChangeNoFigure) {
  journal().deliveryFigures.push_back({day(0), "", figures(12, 8)});
  DeliveryStatsPage* page = openStats();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->isBusy());
  const QPointer<QWidget> card = page->card();
  const QPointer<QLabel> total = page->findChild<QLabel*>(u"deliveryStatsTotal"_qs);
  ASSERT_TRUE(card && total);
  for (const NoticeAreas areas : {NoticeAreas::all(), area::session, area::references | area::sync}) {
    state->notify(areas);
    zelmora::testing::pumpEvents();
    EXPECT_EQ(page->card(), card.data());
    EXPECT_EQ(page->findChild<QLabel*>(u"deliveryStatsTotal"_qs), total.data());
  }
  const int before = requests();
  page->refresher()->show();
  ASSERT_TRUE(waitWhileTicking([&] { return !page->refresher()->isRefreshing(); }, 300));
  ASSERT_EQ(requests(), before + 1);
  EXPECT_EQ(page->card(), card.data()) << "the same figures came";
  EXPECT_EQ(page->findChild<QLabel*>(u"deliveryStatsTotal"_qs), total.data());

  journal().deliveryFigures.clear();
  journal().deliveryFigures.push_back({day(0), "", figures(13, 8)});
  page->refresher()->show();
  ASSERT_TRUE(waitWhileTicking([&] { return !page->refresher()->isRefreshing(); }, 300));
  ASSERT_TRUE(waitWhileTicking([&] { return text(page, "deliveryStatsTotal") == "13"; }, 100));
  EXPECT_NE(page->card(), card.data());
}

TEST_F(DeliveryStatsTest, OrganizationButtonReloadsAndAllSendsNone) {
  DeliveryStatsPage* page = openStats();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->menuBottom(), nullptr);
  GlassPill* toggle = page->menuBottom()->toggleNamed(QStringLiteral("organizationToggle"));
  ASSERT_NE(toggle, nullptr);
  const auto& organizations = state->organizations();
  ASSERT_GE(organizations.size(), 1u);
  // Answered a little later, so that the tap's own event turn cannot end the load.
  journal().deliveryDelayMs = 50;
  // Step through every organization to "all", checking each request.
  for (size_t i = 0; i <= organizations.size(); ++i) {
    const int before = requests();
    click(page->menuBottom()->toggleNamed(QStringLiteral("organizationToggle")));
    EXPECT_TRUE(page->isBusy()) << i;
    ASSERT_TRUE(waitWhileTicking([&] { return !page->isBusy(); }, 300));
    ASSERT_EQ(requests(), before + 1);
    const auto chosen = state->getSelectedOrganization(true);
    const QUrlQuery& q = journal().deliveryRequests.back();
    if (chosen) {
      EXPECT_EQ(q.queryItemValue(u"organizationId"_qs), chosen->id);
    } else {
      EXPECT_FALSE(q.hasQueryItem(u"organizationId"_qs)) << "all organizations name none";
    }
  }
}

TEST_F(DeliveryStatsTest, FailedLoadEndsTheLoadingStateAndKeepsTheFigures) {
  journal().deliveryFigures.push_back({day(0), "", figures(12, 8)});
  DeliveryStatsPage* page = openStats();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(text(page, "deliveryStatsTotal"), "12");
  journal().failNextDelivery = 10;  // every attempt of the client
  page->menuTop()->_selectTimeRange(0);
  EXPECT_TRUE(page->isBusy());
  ASSERT_TRUE(waitWhileTicking([&] { return !page->isBusy(); }, 600)) << "a failed load ends the loading state";
  EXPECT_EQ(text(page, "deliveryStatsTotal"), "12") << "the stored figures stay";

  // A reply without the figures shows dashes and no change mark.
  journal().failNextDelivery = 0;
  journal().deliveryFigures.clear();
  journal().deliveryStatistics = OJson{{"statusCode", 200}, {"totalDeliveryOrdersToday", 4}};
  page->menuTop()->_selectTimeRange(0);
  ASSERT_TRUE(waitWhileTicking([&] { return !page->isBusy(); }, 300));
  EXPECT_EQ(text(page, "deliveryStatsTotal"), "4");
  EXPECT_EQ(text(page, "deliveryStatsInDelivery"), u"—"_qs);
  EXPECT_EQ(page->findChild<QLabel*>(u"deliveryStatsChange"_qs), nullptr);
  shoot(u"delivery_stats_missing_figures"_qs);
}

// The tab in both languages: the period line in the interface language.
class DeliveryStatsLanguages : public DeliveryStatsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeliveryStatsLanguages, PeriodLineAndHeaders) {
  const std::string language = GetParam();
  put("interfaceLanguage", language.c_str());
  journal().deliveryFigures.push_back({day(0), "", figures(12, 8)});
  DeliveryStatsPage* page = openStats(language == "en" ? u"Deliveries"_qs : u"Доставки"_qs);
  ASSERT_NE(page, nullptr);
  const QString line = text(page, "deliveryStatsPeriod");
  EXPECT_EQ(line, line.toUpper());
  const QDate today = orders::localDayOf(appClock().now());
  EXPECT_TRUE(line.contains(QString::number(today.day()))) << line.toStdString();
  if (language == "en") {
    EXPECT_EQ(text(page, "deliveryStatsHeader1_0"), u"Deliveries"_qs);
  }
  shoot(QString::fromStdString("delivery_stats_" + language));
}

INSTANTIATE_TEST_SUITE_P(Languages, DeliveryStatsLanguages, ::testing::Values("ru", "en"));

}  // namespace
}  // namespace zelmora::ui::testing
