// What the bars read and change of the state object: the kitchen's filters,
// the halls, the taps right and the leftovers units.

#include "records/measurement_item.h"
#include "records/staff_member.h"
#include "tests/components/bars_fixture.h"

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

// Drives the shared state object and checks both what it answers and what ends up in the store box
// behind it. Tests fill the state with halls, units or a signed-in staff member, or write settings
// straight into the box, and then read the result back through the state. Saves, loads and box
// writes are tasks, so each one is run to its end with runVoidTask before the next check relies on
// it.
class ListBarState : public BarsFixture {
 protected:
  store::Box& info() { return *store->box(QString::fromLatin1(store::boxes::cloudInformationBox)); }
  // Replaces the signed-in member with a new one whose rights come from the JSON text, so a single
  // test can go through a table of rights without signing out in between.
  void signInStaff(const char* modules) {
    auto m = std::make_shared<sales::StaffMember>();
    m->id = QStringLiteral("s");
    m->name = QStringLiteral("Анна");
    m->accessModules = std::make_shared<Json>(parseJson(std::string_view(modules)));
    state->setAuthenticatedStaffMember(m);
  }
};

TEST_F(ListBarState, TheOpenChecksFlagIsStoredAndResetsAShownKitchenListOnce) {
  int reloads = 0;
  state->kitchenPrinting().reloadKitchenFirstPage = [&] { ++reloads; };
  // Later checks count from this value, so resets made while the fixture was set up do not matter.
  const qint64 generation = state->recentChecksGeneration();
  zelmora::testing::runVoidTask(state->saveShowOnlyOpenKitchenChecksToStorage(false));
  // Off was already what an unread flag means: stored, nothing reset.
  EXPECT_EQ(info().get(QStringLiteral("showOnlyOpenChecks")).toBool(), false);
  EXPECT_EQ(state->recentChecksGeneration(), generation);
  zelmora::testing::runVoidTask(state->saveShowOnlyOpenKitchenChecksToStorage(true));
  // The field, the stored value and the generation have to change together: the field drives the
  // shown list, the box keeps the choice, and the generation marks the list as reset.
  EXPECT_EQ(state->showOnlyOpenKitchenChecks, true);
  EXPECT_EQ(info().get(QStringLiteral("showOnlyOpenChecks")).toBool(), true);
  EXPECT_EQ(state->recentChecksGeneration(), generation + 1);
  EXPECT_EQ(reloads, 0);  // the list was never shown: nothing to load again

  // Another staff filter resets the list; the same id does not.
  state->setSelectedStaffMember(AppStateChecks::StaffAccess{QStringLiteral("s1"), false});
  EXPECT_EQ(state->recentChecksGeneration(), generation + 2);
  // Only the id decides whether the filter changed. The second member differs from the call
  // before, yet the generation stays where it was.
  state->setSelectedStaffMember(AppStateChecks::StaffAccess{QStringLiteral("s1"), true});  // same id: no reset
  EXPECT_EQ(state->recentChecksGeneration(), generation + 2);
}

TEST_F(ListBarState, HallsOfTheTerminalOrganizationUnlessAllAreAllowed) {
  // The id h1 appears twice on purpose: the list keeps both entries in their order, while a lookup
  // by id has to settle on one of them.
  state->setHalls({floorPlanHall(QStringLiteral("h1"), QStringLiteral("Зал"), QStringLiteral("a")),
                   floorPlanHall(QStringLiteral("h2"), QStringLiteral("Веранда"), QStringLiteral("b")),
                   floorPlanHall(QStringLiteral("h1"), QStringLiteral("Зал новый"), QStringLiteral("a"))});
  auto ids = [](const std::vector<std::shared_ptr<sales::GuestHall>>& halls) {
    QStringList out;
    for (const auto& h : halls) out.push_back(h->id + u':' + h->name);
    return out;
  };
  // Without a terminal token every hall counts.
  EXPECT_EQ(ids(state->getHalls()), (QStringList{"h1:Зал", "h2:Веранда", "h1:Зал новый"}));
  // The filter by organization depends on the terminal token, so both values are stored before the
  // halls are read again. Of the three halls only h2 belongs to b.
  zelmora::testing::runVoidTask(info().safePut(QStringLiteral("terminalToken"), store::Value(QStringLiteral("t"))));
  zelmora::testing::runVoidTask(
      info().safePut(QStringLiteral("terminalOrganization"), store::Value(QStringLiteral("b"))));
  EXPECT_EQ(ids(state->getHalls()), (QStringList{"h2:Веранда"}));
  EXPECT_EQ(ids(state->getHalls(true)).size(), 3);
  // The lookup is not narrowed to the terminal's organization: h1 belongs to a, the terminal to b,
  // and the hall is still found.
  ASSERT_TRUE(state->getHallById(QStringLiteral("h1")));
  EXPECT_EQ(state->getHallById(QStringLiteral("h1"))->name, QStringLiteral("Зал новый"));  // the last match
  EXPECT_FALSE(state->getHallById(QStringLiteral("zz")));
}

TEST_F(ListBarState, TapsAreForNonCouriersWithEgaisOrCafeSettings) {
  struct Case {
    const char* modules;
    bool taps;
  };
  // The value of a right counts, not just its presence, so a right set to false gives nothing.
  // Either of the two rights is enough, but courier overrules them.
  const Case cases[] = {
      {R"({"egais": true})", true},
      {R"({"cafeSettings": true})", true},
      {R"({"egais": false, "cafeSettings": true})", true},
      {R"({"courier": true, "egais": true})", false},
      {R"({"cafeSettings": false})", false},
      {R"({})", false},
  };
  // Asked before anyone has signed in, which has to give a plain no.
  EXPECT_FALSE(state->staffCanUseTaps());
  for (const Case& c : cases) {
    signInStaff(c.modules);
    EXPECT_EQ(state->staffCanUseTaps(), c.taps) << c.modules;
  }
}

TEST_F(ListBarState, LeftoversUnitsAreListedSavedAndLoaded) {
  auto unit = [](const char* id, const char* name, std::optional<QString> root) {
    auto m = std::make_shared<sales::MeasurementItem>();
    m->id = QString::fromUtf8(id);
    m->name = QString::fromUtf8(name);
    m->rootMeasurementItemId = std::move(root);
    return m;
  };
  EXPECT_TRUE(state->getAvailableMeasurementItemsForGramm().empty());
  // Units are grouped by their root id. The gram names itself as root and so appears in its own
  // list; the millilitre has no root, so only the litre is listed for it.
  state->setMeasurementItems({unit("g", "гр", QStringLiteral("g")), unit("kg", "кг", QStringLiteral("g")),
                              unit("ml", "мл", std::nullopt), unit("l", "литр", QStringLiteral("ml")),
                              unit("pc", "шт", std::nullopt)});
  QStringList grams;
  for (const auto& m : state->getAvailableMeasurementItemsForGramm()) grams.push_back(*m->id);
  EXPECT_EQ(grams, (QStringList{"g", "kg"}));
  QStringList millilitres;
  for (const auto& m : state->getAvailableMeasurementItemsForMl()) millilitres.push_back(*m->id);
  EXPECT_EQ(millilitres, (QStringList{"l"}));

  zelmora::testing::runVoidTask(state->saveLeftoversMeasurementItemIdForGrammToStorage(QStringLiteral("kg")));
  zelmora::testing::runVoidTask(state->saveLeftoversMeasurementItemIdForMlToStorage(QStringLiteral("l")));
  EXPECT_FALSE(state->leftoversMeasurementItemIdForGramm);  // saving does not load
  zelmora::testing::runVoidTask(state->loadLeftoversMeasurementItemIdForGrammFromStorage());
  zelmora::testing::runVoidTask(state->loadLeftoversMeasurementItemIdForMlFromStorage());
  EXPECT_EQ(state->leftoversMeasurementItemIdForGramm, QStringLiteral("kg"));
  EXPECT_EQ(state->leftoversMeasurementItemIdForMl, QStringLiteral("l"));
  // The gram unit is stored under a key that does not mention grams. Renaming the key would lose
  // choices that are already saved.
  EXPECT_EQ(info().get(QStringLiteral("leftoversMeasurementItemId")).toText(), QStringLiteral("kg"));
  // Saving no unit removes the key instead of storing an empty value, and the load that follows
  // must then clear the field rather than keep the old "kg".
  zelmora::testing::runVoidTask(state->saveLeftoversMeasurementItemIdForGrammToStorage(std::nullopt));
  EXPECT_FALSE(info().containsKey(QStringLiteral("leftoversMeasurementItemId")));
  zelmora::testing::runVoidTask(state->loadLeftoversMeasurementItemIdForGrammFromStorage());
  EXPECT_FALSE(state->leftoversMeasurementItemIdForGramm);
}

}  // namespace
}  // namespace zelmora::ui::testing
