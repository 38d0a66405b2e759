/*
 * Checks that a new check takes the open shift of each business unit into that unit's fiscal
 * group, together with the shift's number once the cloud has issued one.
 */
#include "shifts/shifts_fixture.h"

using namespace zelmora;
using namespace zelmora::testing;

namespace {
class NewCheckShift : public ShiftsFixture {};
}  // namespace

TEST_F(NewCheckShift, TheGroupOfAUnitCarriesItsOpenShift) {
  // Both shifts belong to bu1; the second key sorts later and so must win.
  auto earlier = storeShift(QStringLiteral("a-earlier"), QStringLiteral("bu1"), clock.nowUtc().addSeconds(-7200));
  auto open = storeShift(QStringLiteral("b-open"), QStringLiteral("bu1"), clock.nowUtc().addSeconds(-3600));
  open->shiftNumber = sales::Number(7);
  // toJson marks the number as the cloud's; without that mark it would be dropped on reading.
  putShiftJson(kShiftsOrg + u"_b-open", open->toJson());

  AppStateCheckEditing::NewCheckOptions options;
  options.doNotSave = true;
  auto made = runTask(state->createNewCheck(options));
  ASSERT_TRUE(made && *made);
  const auto& groups = (*made)->fiscalGroups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->businessUnitId, "bu1");
  EXPECT_EQ(groups[0]->shiftTechnicalName, "b-open") << "the unit's open shift: the last in key order";
  ASSERT_TRUE(groups[0]->shiftNumber);
  EXPECT_EQ(groups[0]->shiftNumber->toInt(), 7);
  EXPECT_EQ(groups[1]->businessUnitId, "bu2");
  EXPECT_FALSE(groups[1]->shiftTechnicalName) << "no open shift of unit 2";
  EXPECT_FALSE(groups[1]->shiftNumber);

  // A shift opened here is found the same way.
  auto opened = *runTask(state->openShift(unit("bu2")));
  made = runTask(state->createNewCheck(options));
  // With the same options, the second group now picks up the shift stored a moment ago.
  EXPECT_EQ((*made)->fiscalGroups[1]->shiftTechnicalName, opened->shiftTechnicalName);
  EXPECT_FALSE((*made)->fiscalGroups[1]->shiftNumber) << "no number before the cloud issues one";
}
