// Paid checks reach their shift on the path the terminal takes: the shift is
// opened on the register and queued to the relay box, checks are paid in
// cash and by card, a deposit is made, and the relay box's shift state comes
// back in the small pass. The stored shift, its card, the register's X report
// and the closing all see the same money.

#include "payment/payment_fixture.h"

#include "screens/current_shift/current_shift_item.h"
#include "screens/current_shift/current_shift_rules.h"
#include "screens/current_shift/shift_card_actions.h"
#include "state/shifts/shift_closing.h"
#include "state/shifts/shift_opening_routine.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelmora::payment::testing {
namespace {

namespace cs = ui::current_shift;

class ShiftFiguresTest : public PaymentTest {
 protected:
  void SetUp() override {
    PaymentTest::SetUp();
    // The demo venue's tenders, each counted as income.
    for (const auto& method : state->getPaymentMethods()) method->countAsIncome = true;
    // The fixture's shifts never went through the relay box: this test opens its own.
    store::Box* shifts = store::Store::instance()->box(QString::fromLatin1(store::boxes::currentShiftsBox));
    for (const QString& unit : {unit1, unit2})
      ASSERT_TRUE(runVoidTask(shifts->safeDelete(QString(venueOrganization + u'_' + shiftOf(unit)))));
  }

  std::shared_ptr<sales::Shift> openOnRegister(const QString& unit, double cash) {
    auto opened = drive(shift_opening::openShiftWithRegister(*state, state->getBusinessUnitById(unit),
                                                             sales::Number(cash)));
    EXPECT_TRUE(opened && opened->shift);
    return opened && opened->shift ? opened->shift : nullptr;
  }
  // A check of one line of unit 1 in `shift`, as a new check of the shift gets it.
  std::shared_ptr<sales::Check> checkOf(const QString& name, const sales::Shift& shift, double price) {
    auto check = venueCheck(name, {{1, unit1, {{price, 1}}}});
    check->fiscalGroups[0]->shiftTechnicalName = shift.shiftTechnicalName;
    check->fiscalGroups[0]->shiftNumber = shift.shiftNumber;
    keep(check);
    return check;
  }
  void payByCashAndCard(const std::shared_ptr<sales::Check>& check, double cash, double card) {
    const size_t sheetsBefore = sheets.size();
    PaymentPageState& page = open(check);
    setTender(page, "cash", cash);
    setTender(page, "card", card);
    ASSERT_NO_FATAL_FAILURE(pay(page));
    ASSERT_EQ(sheets.size(), sheetsBefore + 1);
    auto approved = drive(sheets.back().approved(QStringLiteral("RRN-") + check->checkTechnicalName, QStringLiteral("A")));
    ASSERT_TRUE(approved && *approved);
    sheets.back().closed(QString());
    settle(20);
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
  }
  // The queue delivered, past the 3 s after the last local edit, then the small pass's shift steps.
  void smallPassShiftSteps() {
    ASSERT_NO_FATAL_FAILURE(deliverQueue());
    if (::testing::Test::HasFatalFailure()) return;
    settle(10, 400);
    driveVoid(state->checkCurrentShiftsTrellionStateAndPerformChanges());
    driveVoid(state->loadTransactionsFromTrellion());
  }
  QString rowValue(QWidget* card, const char* key) {
    for (auto* label : card->findChildren<QLabel*>(QStringLiteral("shiftRowValue")))
      if (label->property("rowKey").toString() == QLatin1String(key)) return label->text();
    return QStringLiteral("<none>");
  }
  static QString rub(double amount) { return cs::moneyText(amount, u"RUB"); }
};

TEST_F(ShiftFiguresTest, PaidChecksAndADepositReachTheShiftItsCardTheXReportAndTheClosing) {
  const auto opened = openOnRegister(unit1, 5000);
  ASSERT_TRUE(opened);
  ASSERT_TRUE(openOnRegister(unit2, 0));
  const QString name = opened->shiftTechnicalName;

  payByCashAndCard(checkOf(QStringLiteral("split-90"), *opened, 90), 40, 50);
  payByCashAndCard(checkOf(QStringLiteral("card-90"), *opened, 90), 0, 90);
  ASSERT_EQ(registers().receiptsOf(QStringLiteral("split-90")).size(), 1u);
  ASSERT_EQ(registers().receiptsOf(QStringLiteral("card-90")).size(), 1u);
  ASSERT_EQ(drive(cs::executeCashMovement(*state, state->getCurrentShift(unit1),
                                          {sales::Number(qint64(100)), QStringLiteral("in"), QStringLiteral("tc-1"), {}})),
            cs::CashMovementOutcome::recorded);

  // Several passes: the relay box's copy of the shift carries the money it was told of.
  for (int pass = 0; pass < 3; ++pass) smallPassShiftSteps();
  auto shift = state->getCurrentShift(unit1);
  ASSERT_TRUE(shift);
  ASSERT_EQ(shift->shiftTechnicalName, name);
  ASSERT_TRUE(shift->income);
  const Json income = shift->toJson()["income"];
  EXPECT_EQ(income, (Json{{"cash", 40.0}, {"card", 140.0}})) << income.dump();
  EXPECT_EQ(shift->totalCheckSum.toDouble(), 180.0);
  EXPECT_EQ(shift->totalCashPlan.toDouble(), 40.0);
  EXPECT_EQ(shift->totalTransactionsIn.toDouble(), 100.0);
  EXPECT_EQ(sales::valueOr0(shift->startedCash), 5000.0);

  // The card: its own recalculation over the local checks agrees, and the next pass writes nothing.
  QWidget window;
  window.resize(560, 640);
  auto* column = new QVBoxLayout(&window);
  auto* card = new ui::CurrentShiftItem(*state, shift, {}, &window);
  column->addWidget(card);
  column->addStretch(1);
  window.show();
  settle(10);
  const qint64 writesBefore = state->reconciliationWrites().writes;
  smallPassShiftSteps();
  EXPECT_EQ(state->reconciliationWrites().writes, writesBefore) << "the box and the card count alike";
  card->setShift(state->getCurrentShift(unit1));
  settle(2);
  EXPECT_EQ(rowValue(card, "revenue"), rub(180));
  EXPECT_EQ(rowValue(card, "cash"), rub(40));
  EXPECT_EQ(rowValue(card, "card"), rub(140));
  EXPECT_EQ(rowValue(card, "transactionsIn"), rub(100));
  EXPECT_EQ(rowValue(card, "cashInDrawer"), rub(5140));
  zelmora::testing::saveScreenshot(&window, QStringLiteral("shift_card_after_paid_checks"));

  // The register's X report: the same tenders, and the drawer holds what the card expects.
  cs::CardHooks hooks;
  hooks.stillShown = [] { return true; };
  hooks.setLoading = [](bool) {};
  driveVoid(cs::printXReport(*state, state->getCurrentShift(unit1), hooks));
  ASSERT_FALSE(registers().shiftReports.empty());
  const auto& x = registers().shiftReports.back();
  EXPECT_EQ(x.path, QStringLiteral("/printXReport"));
  EXPECT_EQ(x.serialNumber, register1);
  EXPECT_EQ(x.sales.at(QStringLiteral("cash")), 40.0);
  EXPECT_EQ(x.sales.at(QStringLiteral("card")), 140.0);
  EXPECT_EQ(x.cash, 5140.0);

  // The closing: counted cash and card as the card shows them leave no difference, and
  // CLOSE_SHIFT carries the shift's money.
  shift = state->getCurrentShift(unit1);
  shift->closedCash = sales::Number(5140.0);
  shift->closedCard = sales::Number(140.0);
  EXPECT_EQ(shift_closing::shiftLack(*shift, false), 0.0);
  driveVoid(state->updateInCurrentShifts(shift));
  auto closing = drive(state->closeShift(shift));
  ASSERT_TRUE(closing);
  std::optional<Json> closeShift;
  for (const Json& op : operations("CLOSE_SHIFT")) closeShift = op;
  ASSERT_TRUE(closeShift);
  const Json& sent = (*closeShift)["operationData"]["shift"];
  EXPECT_EQ(sent["income"], (Json{{"cash", 40.0}, {"card", 140.0}}));
  EXPECT_EQ(sent["totalCheckSum"], 180.0);
  EXPECT_EQ(sent["totalCashPlan"], 40.0);
}

}  // namespace
}  // namespace zelmora::payment::testing
