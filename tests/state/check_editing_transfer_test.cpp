/*
 * Exercises moving part of an open check into another check, from the price split down to the
 * queued operations. prepareCheckTransfer divides lines and discounts between a source and a
 * target in memory; the test then creates the real target, copies the prepared halves onto both
 * checks and saves them through updateCheckDiscount. The order of those calls is the order
 * expected in the queue. The second case expects the refusal to come from the preparation step,
 * before there is anything to undo.
 */
#include "check_editing_fixture.h"

#include "records/discount.h"
#include "services/check_editing/check_edit_error.h"

using namespace zelmora;
using namespace zelmora::testing;

namespace {

class CheckTransferFlow : public CheckEditingFixture {};

}  // namespace

// The editor's move into a new check, through the state members it calls.
TEST_F(CheckTransferFlow, IntoANewCheck) {
  // The flag reaches the state object through loadVenue(), which copies it into the organization,
  // so it has to be set before the reload and before any check is made.
  allowMultipleDiscounts = true;
  loadVenue();
  auto source = openCheck();
  auto reduction = std::make_shared<sales::Discount>();
  reduction->id = QStringLiteral("r");
  reduction->name = QStringLiteral("r");
  reduction->type = QStringLiteral("reduction");
  reduction->amount = sales::Number(10.0);
  reduction->available = true;
  auto a = line("A", 5, 10);
  auto b = line("B", 1, 50);
  a->discountsAvailable = {reduction};
  b->discountsAvailable = {reduction};
  source->productsOrdered = {a, b};
  source->appliedDiscounts = sales::DiscountList{reduction};
  runVoidTask(state->setCurrentCheck(source));

  auto preview = std::make_shared<sales::Check>();
  preview->checkTechnicalName = QStringLiteral("transfer-preview");
  preview->cloudPrefix = source->cloudPrefix;
  preview->organizationId = source->organizationId;
  for (const auto& g : source->fiscalGroups) preview->fiscalGroups.push_back(g->makeCopy());

  const auto prepared = state->prepareCheckTransfer(source, preview, {{QStringLiteral("A"), 2}}, true);
  ASSERT_EQ(prepared.moved.size(), 1u);

  AppStateCheckEditing::NewCheckOptions options;
  options.transferSource = prepared.target;
  options.doNotCompletePendingOperations = true;
  options.doNotCreateServingsAndTablePersons = true;
  auto target = create(options);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->discountCalculationMode, "stack_original_v1");
  target->productsOrdered = prepared.target->productsOrdered;
  target->appliedDiscounts = prepared.target->appliedDiscounts;

  const Json records = state->generateCheckTransferData(*prepared.source, *target, prepared.moved);
  EXPECT_EQ(records["A"]["targetCheckTechnicalName"], u8(target->checkTechnicalName));
  EXPECT_EQ(records["A"]["quantity"], 2);

  // The remaining lines go onto a copy, so source keeps its five A while the copy with three is
  // saved under the same technical name.
  auto remaining = source->makeCopy();
  remaining->productsOrdered = prepared.source->productsOrdered;
  remaining->appliedDiscounts = prepared.source->appliedDiscounts;
  runVoidTask(state->updateCheckDiscount(remaining, true, false));
  runVoidTask(state->updateCheckDiscount(target, true, false));

  const auto ops = queued();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].type, "CREATE_NEW_CHECK");
  EXPECT_EQ(ops[1].type, "UPDATE_CHECK_DISCOUNT");
  EXPECT_EQ(*ops[1].checkTechnicalName, source->checkTechnicalName);
  EXPECT_EQ(ops[1].data()["afterTransfer"], true);
  // 10.00 shared by 80.00 staying (3 of A, B) and 20.00 moved (2 of A).
  EXPECT_EQ(text(ops[1].data()["appliedDiscounts"][0]["amount"]), "8.0");
  EXPECT_EQ(text(ops[2].data()["appliedDiscounts"][0]["amount"]), "2.0");
  EXPECT_EQ(ops[2].data()["check"]["productsOrdered"][0]["quantity"], 2);
  EXPECT_EQ(ops[1].data()["check"]["productsOrdered"][0]["quantity"], 3);
  EXPECT_EQ(ops[1].data()["check"]["productsOrdered"][0]["uniqueIdInCheck"], "A");
  // The source was made current earlier, so this shows that the current check has switched to the
  // very object returned by create().
  EXPECT_EQ(state->currentCheckInMemory(), target);
  EXPECT_EQ(deliveries(), 0) << "the editor starts the delivery once at the end";
}

TEST_F(CheckTransferFlow, RefusedBeforeAnythingIsQueued) {
  auto source = openCheck();
  source->productsOrdered = {line("A", 5, 10)};
  auto target = openCheck();
  // One paid rouble on the target is enough for the refusal. Both checks come from openCheck(),
  // which queues nothing, so an entry found at the end could only stem from the refused transfer.
  target->fiscalGroups[0]->paidTotal = sales::Number(1.0);
  try {
    state->prepareCheckTransfer(source, target, {{QStringLiteral("A"), 1}}, false);
    ADD_FAILURE();
  } catch (const pricing::PricingError& e) {
    EXPECT_EQ(e.userText(), QString::fromUtf8(check_editing::texts::transferForbidden));
  }
  EXPECT_TRUE(queued().empty());
}
