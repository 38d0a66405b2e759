// The shift page's opening block and a card's close block, tapped through in
// a window against the relay-box, InPas and cloud stand-ins, with pictures.

#include "current_shift/current_shift_fixture.h"

#include "bank_terminals/inpas_terminal_stand_in.h"
#include "screens/current_shift/shift_close_block.h"
#include "screens/current_shift/shift_open_block.h"
#include "state/app_state_areas.h"
#include "state/shifts/shift_closing_run.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QSignalSpy>

#include <gmock/gmock.h>

namespace zelmora::testing {
namespace {

using ::testing::ElementsAre;
using ui::CurrentShiftItem;

class ShiftPageClosingTest : public CurrentShiftFixture {
 protected:
  void SetUp() override {
    CurrentShiftFixture::SetUp();
    ASSERT_NE(inPasPort = inPas.listen(), 0);
  }
  void TearDown() override {
    // The window goes before the base is torn down, because its widgets work on the state object
    // and must not outlive it.
    window.reset();
    CurrentShiftFixture::TearDown();
  }
  // Reads inPasPort when called, so it is usable only after SetUp().
  std::shared_ptr<sales::PrinterDevice> inPasRow() {
    return sales::PrinterDevice::fromJson(Json{{"type", "BANK_TERMINAL"},
                                               {"name", "InPas"},
                                               {"bankTerminalProtocol", "inpas"},
                                               {"terminalId", "00012345"},
                                               {"ipAddress", "127.0.0.1"},
                                               {"port", inPasPort},
                                               {"organizationId", standin::demo::organizationId},
                                               {"businessUnitId", standin::demo::businessUnitId1}},
                                          std::nullopt);
  }
  QPushButton* button(QWidget* root, const char* name) { return visibleIn<QPushButton>(root, name); }
  // The key joins the shift's status and technical name; the same shift appears under
  // "closed:shift-1" once it has closed.
  CurrentShiftItem* openCard() { return card(QStringLiteral("open:shift-1")); }
  // Looks the block up afresh on each call, so a rebuilt card leaves no stale pointer. Null means
  // that the card is gone or its block is not shown.
  ui::ShiftCloseBlock* closeBlock() {
    CurrentShiftItem* item = openCard();
    return item ? visibleIn<ui::ShiftCloseBlock>(item, "shiftCloseBlock") : nullptr;
  }
  double drawer() { return standin::relayBoxRegisters(relay).find(QString::fromLatin1(kDemoRegisterSerial))->cash; }

  standin::InPasTerminalStandIn inPas;
  quint16 inPasPort = 0;
};

// The opening sends /openShift first and only then equalises the drawer, the reverse of a closing,
// where the payment comes before /closeShift.
TEST_F(ShiftPageClosingTest, OpeningAShiftEqualisesTheDrawer) {
  useDevices({relayBoxRow(), addresslessRegister()});
  standin::relayBoxRegisters(relay).find(QString::fromLatin1(kDemoRegisterSerial))->cash = 1400.2;
  showPage();
  shot("shift_open_block_button");
  tap(button(page, "openCashShiftButton"));
  // A QPointer turns null if the page destroys the block, so the assertions after settle() notice
  // a rebuild instead of reading a dead widget.
  QPointer<ui::ShiftOpenBlock> block = visibleIn<ui::ShiftOpenBlock>(page, "shiftOpenBlock");
  ASSERT_TRUE(block);
  ASSERT_TRUE(block->isOpenShiftMode());
  auto* units = visibleIn<QComboBox>(page, "businessUnitsDropdown");
  ASSERT_TRUE(units);
  EXPECT_EQ(units->count(), 2);
  // The button stays disabled until a unit is picked and an amount entered.
  EXPECT_FALSE(button(page, "openShiftConfirmButton")->isEnabled());
  block->pickBusinessUnitName(units->itemText(0));
  settle();
  ASSERT_TRUE(block);
  block->setAmountText(QStringLiteral("1500,1"));
  settle();
  shot("shift_open_block_form");
  tap(button(page, "openShiftConfirmButton"));
  // Waits for both the state and the screen: the open shift must exist and its card must have been
  // built from it.
  ASSERT_TRUE(waitUntil([&] {
    const auto open = state->getCurrentShifts();
    return !open.empty() && card(u"open:" + open.front()->shiftTechnicalName) != nullptr;
  }));
  EXPECT_THAT(registerTraffic(), ElementsAre("/openShift", "/getCashInDrawer", "/makeFiscalIncome 99.9"));
  // 1400.2 in the drawer plus the income of 99.9 makes the entered 1500.1.
  EXPECT_DOUBLE_EQ(drawer(), 1500.1);
  EXPECT_TRUE(standin::relayBoxRegisters(relay).find(QString::fromLatin1(kDemoRegisterSerial))->shiftOpen);
  EXPECT_TRUE(block->toldErrors().isEmpty());
  EXPECT_FALSE(block->isOpenShiftMode());
  // The other unit is now the only one left and is selected.
  EXPECT_EQ(state->selectedBusinessUnitId(), QString::fromLatin1(standin::demo::businessUnitId2));
  settle();
  shot("shift_open_block_opened");
}

// A choice made in the form can go stale while the form stays on screen. The confirm button must
// follow the units that can still be opened, not the earlier pick.
TEST_F(ShiftPageClosingTest, AUnitWhoseShiftOpenedMeanwhileIsNotOfferedAsTheOneToOpen) {
  useDevices({relayBoxRow(), addresslessRegister()});
  showPage();
  tap(button(page, "openCashShiftButton"));
  QPointer<ui::ShiftOpenBlock> block = visibleIn<ui::ShiftOpenBlock>(page, "shiftOpenBlock");
  ASSERT_TRUE(block);
  auto* units = visibleIn<QComboBox>(page, "businessUnitsDropdown");
  ASSERT_TRUE(units);
  block->pickBusinessUnitName(units->itemText(0));
  block->setAmountText(QStringLiteral("100"));
  settle();
  // Proves the form was complete, so the disabled button further down is due to the shift opened
  // meanwhile.
  ASSERT_TRUE(button(page, "openShiftConfirmButton")->isEnabled());
  // The chosen unit's shift is opened elsewhere (the check editor) while the form stays.
  openShift("shift-1");
  // Selects the very unit that has just been opened, so the form cannot fall back on the state's
  // selection as its choice.
  state->setSelectedBusinessUnitId(kShiftUnit);
  settle();
  ASSERT_TRUE(block);
  EXPECT_FALSE(button(page, "openShiftConfirmButton")->isEnabled()) << "it would open nothing and say nothing";
  EXPECT_FALSE(visibleIn<QLabel>(page, "selectedBusinessUnitName")) << "the opened unit is not named as chosen";
  shot("shift_open_block_stale_choice");
}

TEST_F(ShiftPageClosingTest, ClosingSettlesTheInPasTerminalAndShowsTheClosedCard) {
  useDevices({relayBoxRow(), addresslessRegister(), inPasRow()});
  standin::InPasTerminalStandIn::Script totals;
  totals.printData = QByteArray("0^TOTALS^SETTLED~");
  inPas.setScript(QStringLiteral("59"), totals);
  standin::relayBoxRegisters(relay).find(QString::fromLatin1(kDemoRegisterSerial))->cash = 1000;
  // Set by hand so that the later check for false shows that /closeShift reached the register.
  standin::relayBoxRegisters(relay).find(QString::fromLatin1(kDemoRegisterSerial))->shiftOpen = true;
  openShift("shift-1");
  showPage();
  ASSERT_TRUE(openCard());
  tap(button(openCard(), "closeShiftButton"));
  ASSERT_TRUE(closeBlock());
  // Integrated terminals: no card total is asked.
  EXPECT_FALSE(visibleIn(openCard(), "closedCardField"));
  EXPECT_FALSE(button(openCard(), "closeShiftConfirmButton")->isEnabled());
  // Cash alone has to enable the button here, since the terminal supplies the card total.
  closeBlock()->setCashText(QStringLiteral("1200"));
  settle();
  shot("shift_close_block");
  tap(button(openCard(), "closeShiftConfirmButton"));
  ASSERT_TRUE(waitUntil([&] { return card(QStringLiteral("closed:shift-1")) != nullptr; }, 1500));
  EXPECT_EQ(inPas.requests().size(), 1);
  // Both bytes are expected because the terminal answered; a silent one gets only the 0x04.
  EXPECT_EQ(inPas.controlBytes(), QByteArray("\x06\x04"));
  // Counted 1200 less 1000 in the drawer gives an income of 200. It is written "200.0" because
  // JSON output keeps the fraction of a floating-point number.
  EXPECT_THAT(registerTraffic(), ElementsAre("/getCashInDrawer", "/makeFiscalIncome 200.0", "/closeShift"));
  EXPECT_TRUE(state->getCurrentShifts().empty());
  EXPECT_FALSE(standin::relayBoxRegisters(relay).find(QString::fromLatin1(kDemoRegisterSerial))->shiftOpen);
  EXPECT_DOUBLE_EQ(drawer(), 1200);
  CurrentShiftItem* closed = card(QStringLiteral("closed:shift-1"));
  closed->toggleExpanded();
  settle();
  // Thousands are grouped with a no-break space, which has to be written as an escape to match.
  EXPECT_EQ(rowValue(closed, "closedCash"), QStringLiteral("1\u00a0200,00 ₽"));
  shot("shift_closed_after_inpas_settlement");
}

TEST_F(ShiftPageClosingTest, AClosingRefusedForChecksWithProductsStartsNoSettlement) {
  useDevices({relayBoxRow(), addresslessRegister(), inPasRow()});
  openShift("shift-1");
  auto check = storeCheck(QStringLiteral("with-lines"), {QStringLiteral("bu1")});
  // Groups and products are moved to the unit of the open shift; the refusal concerns checks of
  // that unit.
  for (auto& g : check->fiscalGroups) g->businessUnitId = kShiftUnit;
  for (auto& p : check->productsOrdered) p->businessUnitId = kShiftUnit;
  ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(check, true)));
  showPage();
  ASSERT_TRUE(openCard());
  tap(button(openCard(), "closeShiftButton"));
  ASSERT_TRUE(closeBlock());
  closeBlock()->setCashText(QStringLiteral("1000"));
  settle();
  tap(button(openCard(), "closeShiftConfirmButton"));
  // Looks the card up on each try, so the wait holds even if the card is rebuilt while the refusal
  // arrives.
  ASSERT_TRUE(waitUntil([&] { return openCard() && openCard()->showChecksWithProductsWarning; }));
  CurrentShiftItem* item = openCard();
  EXPECT_FALSE(item->isLoading());
  EXPECT_EQ(inPas.connections(), 0);
  EXPECT_TRUE(registerTraffic().empty());
  EXPECT_TRUE(card(QStringLiteral("open:shift-1")));
  // The form must stay usable after a refusal, so the closing can be tried again once the check is
  // dealt with.
  EXPECT_TRUE(button(item, "closeShiftConfirmButton")->isEnabled());
  shot("shift_close_refused_checks_with_products");
}


TEST_F(ShiftPageClosingTest, AFailedStoreOpeningLeavesTheBusyStateAndIsTold) {
  useDevices({relayBoxRow(), addresslessRegister()});
  // The block is built on its own, without the page, so its open() can be awaited and its state
  // read straight afterwards.
  auto block = std::make_unique<ui::ShiftOpenBlock>(*state);
  block->resize(480, 400);
  block->show();
  block->enterOpenShiftMode();
  block->pickBusinessUnitName(demoUnit(1)->name);
  block->setAmountText(QStringLiteral("100"));
  // The form is valid before the staff member is removed, so the failure comes from the store and
  // not from the form's own check.
  ASSERT_TRUE(block->isOpeningValid());
  // Without a signed-in staff member the store refuses to open the shift.
  state->setAuthenticatedStaffMember(nullptr);
  ASSERT_TRUE(runVoidTask(block->open()));
  EXPECT_FALSE(block->isLoading());
  // The form stays in opening mode after the failure, and no shift is left behind in the state.
  EXPECT_TRUE(block->isOpenShiftMode());
  EXPECT_TRUE(block->toldErrors().contains(QStringLiteral("no staff member is signed in")));
  EXPECT_TRUE(state->getCurrentShifts().empty());
}


TEST_F(ShiftPageClosingTest, NoticesThatChangeNoUnitLeaveTheUnitListAsItIs) {
  useDevices({relayBoxRow(), addresslessRegister()});
  showPage();
  tap(button(page, "openCashShiftButton"));
  QPointer<ui::ShiftOpenBlock> block = visibleIn<ui::ShiftOpenBlock>(page, "shiftOpenBlock");
  ASSERT_TRUE(block);
  QPointer<QComboBox> units = visibleIn<QComboBox>(page, "businessUnitsDropdown");
  ASSERT_TRUE(units);
  ASSERT_EQ(units->count(), 2);
  // The second entry is picked on purpose: a refilled list falling back to the first would then
  // show in currentIndex().
  block->pickBusinessUnitName(units->itemText(1));
  settle();
  ASSERT_EQ(units->currentIndex(), 1);
  // The list filled again would close it under a finger and lose the choice shown.
  QSignalSpy removed(units->model(), &QAbstractItemModel::rowsRemoved);
  // Both directions are watched because a refill with the same two units ends with an unchanged
  // count, which alone would hide it.
  QSignalSpy inserted(units->model(), &QAbstractItemModel::rowsInserted);
  // The areas are sent one at a time and then together, so neither a single notice nor a combined
  // one may refill the list.
  const ui::NoticeAreas notices[] = {area::session, area::references, area::shifts, area::catalog,
                                     ui::NoticeAreas::all()};
  for (const ui::NoticeAreas areas : notices) {
    state->notify(areas);
    settle();
  }
  ASSERT_TRUE(block && units);
  EXPECT_EQ(removed.count(), 0);
  EXPECT_EQ(inserted.count(), 0);
  EXPECT_EQ(units->currentIndex(), 1);
  // A unit's shift opened elsewhere (stored as the state stores it, then its notice): the list follows.
  openShift("shift-1");
  // The shift is already stored at this point; the notice is what tells the block to compare its
  // units again.
  state->notify(area::shifts);
  settle();
  ASSERT_TRUE(units);
  // The unit with the open shift drops out, leaving one of two. The list is thus kept only while
  // its units stay the same.
  EXPECT_EQ(units->count(), 1);
}

}  // namespace
}  // namespace zelmora::testing
