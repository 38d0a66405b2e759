// The checks tab of the whole terminal against the demo venue: a closed check
// whose receipt is missing, expanded, its history over two days loaded from
// the cloud stand-in, and its receipt printed on the relay box's register;
// screenshots of the action rows and the history on a tablet and a phone.

#include "ui/demo_venue_relay_box_test.h"

#include "cloud/checks_journal_endpoints.h"
#include "cloud/demo_venue.h"
#include "components/checks_list/checks_list_with_refresher.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/product.h"
#include "screens/checks/check_list_item.h"
#include "screens/checks/checks_page.h"
#include "screens/checks/operation_history_view.h"
#include "screens/home/home_tab_bar.h"
#include "state/checks/checks_journal.h"

#include <QPointer>
#include <QPushButton>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;

// Drives the checks tab through real widgets: a check is stored locally, its card is found in the
// journal and expanded, and its buttons are clicked. unprintedCheck() supplies the base check,
// which each test adapts before storing it and opening the tab. expandedCard() then waits for the
// journal load and for the action buttons. Results are read from the card, the local store, the
// open dialog and the relay box's register. The window size is the test parameter, and the flows
// that do not depend on it run in landscape only.
class CheckActionsTerminal : public DemoVenueRelayBoxTest, public ::testing::WithParamInterface<QSize> {
 public:
  // The tests date records relative to the current time, and near midnight the days would shift.
  // At 00:02, five minutes ago and 24 hours ago both fall on the previous day, so the history
  // would cover one day instead of two.
  CheckActionsTerminal() { clockAwayFromMidnight = true; }

 protected:
  ChecksPage* openChecks() { return openLateTab<ChecksPage>(QStringLiteral("Чеки")); }
  // The card of that check once the journal has loaded it, tapped open and showing its actions.
  CheckListItem* expandedCard(ChecksPage* checks, const QString& name) {
    // The list pointer is tested first, since the page may not have its list yet. A card found
    // during a load could be replaced when the load ends, so the wait also requires that the
    // journal is idle.
    if (!waitWhileTickingUpTo(
            [&] { return checks->list() && !checks->list()->journal().isLoading() && checks->list()->card(name); }))
      return nullptr;
    // Ticking runs the event loop, where a reload may destroy the card. The QPointer then turns
    // null, the predicate below returns false instead of touching a dead widget, and the caller
    // gets null.
    QPointer<CheckListItem> card = qobject_cast<CheckListItem*>(checks->list()->card(name));
    if (!card) return nullptr;
    click(card->header());
    const auto showsActions = [&] {
      if (!card || !card->isExpanded()) return false;
      // findChildren also returns hidden buttons, so visibility is what shows that the actions
      // have appeared.
      for (QPushButton* b : card->findChildren<QPushButton*>())
        if (b->objectName().startsWith(QLatin1String("checkAction")) && b->isVisible()) return true;
      return false;
    };
    // A timeout is not reported here. The callers look up the button they need and assert that it
    // exists.
    waitWhileTickingUpTo(showsActions, std::chrono::seconds(30));
    advance(300, 50);
    return card;
  }
  // A closed cash check of the first unit whose receipt did not print.
  CheckPtr unprintedCheck() {
    // The times count back from now: closed 5 minutes ago and opened 20 minutes before that, so 25
    // minutes ago. fiscalPrinted is not set here, and a test that wants a printed receipt sets it.
    // Each call builds a new check under the same technical name, so a test storing two of them
    // must rename them.
    CheckPtr c = demoCheck(QStringLiteral("check-unprinted"), QStringLiteral("58"), QStringLiteral("0000000000000000000000a1"));
    c->openedBy = QStringLiteral("Анна Кассир");
    const DateTime at = appClock().now().addMinutes(-5);
    c->createdDateTime = at.addMinutes(-20);
    c->closedDateTime = at;
    c->checkPaidTotal = sales::Number(450.0);
    auto g = firstUnitGroup();
    g->shiftTechnicalName = QStringLiteral("demo-shift-") + QString::fromLatin1(demo::businessUnitId1);
    g->paidTotal = sales::Number(450.0);
    sales::TenderMap tenders;
    tenders.set(QStringLiteral("cash"), sales::Number(450.0));
    g->paymentMethods = tenders;
    c->fiscalGroups.push_back(g);
    // Two lines of 225 make the 450 used for the paid totals and the cash tender. The names are
    // Cyrillic UTF-8 literals and therefore go through fromUtf8, and each name doubles as the
    // line's id.
    for (const char* name : {"Борщ", "Пампушки"}) {
      auto line = std::make_shared<sales::Product>();
      line->id = QString::fromUtf8(name);
      line->name = QString::fromUtf8(name);
      line->fiscalGroupNumber = sales::Number(qint64(1));
      line->price = sales::Number(225.0);
      line->priceWithDiscounts = sales::Number(225.0);
      line->setQuantity(sales::Number(qint64(1)));
      c->productsOrdered.push_back(line);
    }
    return c;
  }
  void shoot(const QString& name) { zelmora::testing::saveScreenshot(window.get(), name); }
};

TEST_P(CheckActionsTerminal, ExpandLoadHistoryAndPrintTheMissingReceipt) {
  const QSize size = GetParam();
  // 1280 by 800 gives "tablet" and 390 by 844 gives "phone". The tag ends each screenshot name, so
  // the second run does not overwrite the pictures of the first.
  const QString tag = size.width() > size.height() ? QStringLiteral("tablet") : QStringLiteral("phone");
  standin::relayBoxRegisters(relay).printsReceipts = true;
  storeOpenShifts();
  CheckPtr check = unprintedCheck();
  // The cloud's records of the check over two days, newest first.
  const QString yesterday = appClock().now().addMinutes(-24 * 60).toUtc().toIso8601();
  const QString today = appClock().now().addMinutes(-5).toUtc().toIso8601();
  // Filed under the check's technical name, and put in place before the history button is clicked
  // further down.
  standin::cloudJournal(mobile).histories[check->checkTechnicalName] = Json::array({
      {{"type", "CHECK_PAY"}, {"checkTechnicalName", "check-unprinted"}, {"historyDateTime", u8(today)},
       {"operationData", {{"check", {{"checkPaidTotal", 450}}}}}},
      {{"type", "SEND_CHECK_TO_KITCHEN"}, {"checkTechnicalName", "check-unprinted"}, {"historyDateTime", u8(yesterday)}},
      {{"type", "CREATE_NEW_CHECK"}, {"checkTechnicalName", "check-unprinted"}, {"historyDateTime", u8(yesterday)},
       {"operationData", {{"openedBy", "Анна Кассир"}}}},
  });
  // A fatal assertion inside a helper leaves only that helper. The wrapper ends the test as well,
  // so nothing below runs without a signed-in member.
  ASSERT_NO_FATAL_FAILURE(signInAt("1111", size));
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return !state->organizations().empty() && !state->businessUnits().empty(); }));
  // Stored before the tab is opened, so that the journal can find the check when the page loads
  // it.
  zelmora::testing::runVoidTask(state->updateInLocalChecks(check, true));
  ChecksPage* checks = openChecks();
  ASSERT_NE(checks, nullptr);
  CheckListItem* card = expandedCard(checks, check->checkTechnicalName);
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->isExpanded());
  auto* fiscal = card->findChild<QPushButton*>(QStringLiteral("checkActionFiscal"));
  ASSERT_NE(fiscal, nullptr) << "the missing receipt is offered";
  EXPECT_NE(card->findChild<QPushButton*>(QStringLiteral("checkActionReturn")), nullptr);
  EXPECT_EQ(card->findChild<QPushButton*>(QStringLiteral("checkActionDelete")), nullptr)
      << "a paid check not returned cannot be deleted";
  shoot(QStringLiteral("check_actions_rows_") + tag);

  auto* historyButton = card->findChild<QPushButton*>(QStringLiteral("checkHistoryButton"));
  ASSERT_NE(historyButton, nullptr);
  click(historyButton);
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return card->findChild<OperationHistory*>() != nullptr; }));
  advance(200, 50);
  auto* history = card->findChild<OperationHistory*>();
  const QStringList lines = history->lines();
  ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Чек закрыт с суммой 450.00 ₽")));
  EXPECT_TRUE(lines[4].endsWith(QStringLiteral("Чек открыт сотрудником Анна Кассир")));
  shoot(QStringLiteral("check_actions_history_two_days_") + tag);

  // Looked up again instead of reusing the earlier pointer, since the card may have rebuilt its
  // buttons while the history opened.
  fiscal = card->findChild<QPushButton*>(QStringLiteral("checkActionFiscal"));
  ASSERT_NE(fiscal, nullptr);
  click(fiscal);
  // The check is read from the card on each pass, as the card may by then hold a newer object than
  // the one stored above. An unset flag counts as not printed.
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return card->check()->fiscalGroups[0]->fiscalPrinted.value_or(false); }));
  advance(300, 50);
  // One click must give exactly one receipt. After it the button is gone, the loading mark is
  // cleared so it no longer holds back the check's actions, and no dialog is left open.
  EXPECT_EQ(standin::relayBoxRegisters(relay).receiptsOf(check->checkTechnicalName).size(), 1u);
  EXPECT_EQ(card->findChild<QPushButton*>(QStringLiteral("checkActionFiscal")), nullptr);
  EXPECT_FALSE(state->fiscalLoadingForCheckTechnicalName());
  EXPECT_EQ(topDialog(), nullptr);
  shoot(QStringLiteral("check_actions_printed_") + tag);
}

TEST_P(CheckActionsTerminal, AnEmptyOpenCheckIsDeletedAfterTheQuestionAndAnOpenCheckOpensInTheTill) {
  if (GetParam().width() < GetParam().height()) GTEST_SKIP() << "one size is enough for the flows";
  ASSERT_NO_FATAL_FAILURE(signInAt("1111", GetParam()));
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return !state->organizations().empty() && !state->businessUnits().empty(); }));
  // Starts as the paid check and loses its closing time, totals, tender and lines. With no line
  // left it can be deleted while open, and the new technical name keeps it apart from the second
  // check.
  CheckPtr empty = unprintedCheck();
  empty->checkTechnicalName = QStringLiteral("check-empty");
  empty->checkHumanName = QStringLiteral("59");
  empty->closedDateTime.reset();
  empty->checkPaidTotal.reset();
  empty->productsOrdered.clear();
  empty->fiscalGroups[0]->paidTotal.reset();
  empty->fiscalGroups[0]->paymentMethods = sales::TenderMap();
  // Keeps its two lines, unlike the empty check, and is opened by the signed-in member.
  CheckPtr open = unprintedCheck();
  open->checkTechnicalName = QStringLiteral("check-open");
  open->checkHumanName = QStringLiteral("60");
  open->closedDateTime.reset();
  open->checkPaidTotal.reset();
  open->fiscalGroups[0]->paidTotal.reset();
  open->fiscalGroups[0]->paymentMethods = sales::TenderMap();
  open->openedById = state->getAuthenticatedStaffMember()->id;
  for (const CheckPtr& c : {empty, open}) zelmora::testing::runVoidTask(state->updateInLocalChecks(c, true));
  ChecksPage* checks = openChecks();
  ASSERT_NE(checks, nullptr);
  ASSERT_TRUE(waitWhileTicking([&] {
    return checks->list() && !checks->list()->journal().isLoading() && checks->list()->card(QStringLiteral("check-empty")) &&
           checks->list()->card(QStringLiteral("check-open"));
  }, 200));
  auto* card = qobject_cast<CheckListItem*>(checks->list()->card(QStringLiteral("check-empty")));
  click(card->header());
  advance(300, 50);
  auto* del = card->findChild<QPushButton*>(QStringLiteral("checkActionDelete"));
  ASSERT_NE(del, nullptr) << "an empty open check may be deleted";
  click(del);
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Вы уверены, что хотите удалить чек? Это действие необратимо."));
  pressInDialog(QStringLiteral("Да"));
  ASSERT_TRUE(waitWhileTicking([&] {
    // Deletion keeps the record in the local store and sets its deleted flag, so the wait looks
    // for the flag and not for a missing check.
    auto stored = state->getLocalCheckByTechnicalName(QStringLiteral("check-empty"));
    return stored && stored->deleted.value_or(false);
  }, 200));

  // The deletion loads the journal again: the card is taken once that load is done, and tapped
  // once its button shows.
  ASSERT_TRUE(waitWhileTicking([&] {
    return !checks->list()->journal().isLoading() && checks->list()->card(QStringLiteral("check-open"));
  }, 200));
  QPointer<CheckListItem> openCard = qobject_cast<CheckListItem*>(checks->list()->card(QStringLiteral("check-open")));
  ASSERT_NE(openCard, nullptr);
  // Tapped only while closed, so that a card already open is not tapped shut.
  if (!openCard->isExpanded()) click(openCard->header());
  // Searches the card afresh on each call and gives null until the button can really be clicked. A
  // destroyed card also gives null, through the QPointer.
  const auto openButton = [&]() -> QPushButton* {
    QPushButton* b = openCard ? openCard->findChild<QPushButton*>(QStringLiteral("checkActionOpen")) : nullptr;
    return b && b->isVisible() && b->isEnabled() ? b : nullptr;
  };
  ASSERT_TRUE(waitWhileTicking([&] { return openButton() != nullptr; }, 50));
  advance(300, 50);
  // Checked again because the ticks just before may have rebuilt the card or disabled the button.
  ASSERT_NE(openButton(), nullptr);
  click(openButton());
  // The till is selected once the current check's three awaited writes are done: behind a large
  // writer's write-back that took over 20 s of real time.
  ASSERT_TRUE(waitWhileTickingUpTo([&] {
    auto current = state->getCurrentCheck();
    const auto& items = state->getNavigationItemsFiltered();
    const int tab = state->currentTabIndex();
    // The tab index points into the filtered navigation items. It is tested for being negative
    // before the cast, since -1 as size_t would be a huge number, and against the size before the
    // item is read.
    return current && current->checkTechnicalName == QStringLiteral("check-open") && tab >= 0 &&
           size_t(tab) < items.size() && items[size_t(tab)].name == QStringLiteral("Касса");
  })) << "the open check is current and the till tab selected; dialog: " << dialogMessage().toStdString();
}

TEST_P(CheckActionsTerminal, PaymentChangeWithoutAPaymentMethodIsRefusedWithAClearText) {
  if (GetParam().width() < GetParam().height()) GTEST_SKIP() << "one size is enough for the flow";
  ASSERT_NO_FATAL_FAILURE(signInAt("1111", GetParam()));
  // Waits for the payment methods to arrive before they are cleared below. A load that finished
  // later could fill the list again and the refusal would not appear.
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return !state->organizations().empty() && !state->getPaymentMethods().empty(); }));
  CheckPtr check = unprintedCheck();
  check->fiscalGroups[0]->fiscalPrinted = true;
  zelmora::testing::runVoidTask(state->updateInLocalChecks(check, true));
  ChecksPage* checks = openChecks();
  ASSERT_NE(checks, nullptr);
  CheckListItem* card = expandedCard(checks, check->checkTechnicalName);
  ASSERT_NE(card, nullptr);
  auto* change = card->findChild<QPushButton*>(QStringLiteral("checkActionPaymentChange"));
  ASSERT_NE(change, nullptr);
  // Emptied only after the button was found, so the test covers the refusal on the click and not a
  // button that was never offered.
  state->setPaymentMethods({});
  click(change);
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Способы оплаты не загружены. Обновите настройки кассы и повторите действие."));
}

// Each test is instantiated for both sizes. The print flow runs at both, while the other two skip
// the portrait size, where the width is less than the height.
INSTANTIATE_TEST_SUITE_P(Sizes, CheckActionsTerminal, ::testing::Values(QSize(1280, 800), QSize(390, 844)));

}  // namespace
}  // namespace zelmora::ui::testing
