/*
 * Checks how the app state finds organizations and business units in its loaded lists, and how the
 * selected ones are worked out. The lists are set directly on the state, while the terminal's
 * organization is read from cloudInformationBox, so a result can depend on both. Expected objects
 * are compared as shared pointers, which means the very object from the list must come back, not
 * one with equal fields.
 */
#include "support/app_state_fixture.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

using ReferencesLookupsTest = AppStateFixture;

// The units are ids of business units. Their order matters to getBusinessUnitsForTerminal, and an
// id need not belong to a loaded unit.
std::shared_ptr<sales::Organization> organization(const char* id, QStringList units = {}) {
  auto o = std::make_shared<sales::Organization>();
  o->id = QString::fromLatin1(id);
  o->cloudPrefix = QStringLiteral("demo");
  o->spotName = QStringLiteral("Venue ") + o->id;
  o->businessUnits = std::move(units);
  return o;
}

std::shared_ptr<sales::BusinessUnit> unit(const char* id, const char* name = "") {
  auto b = std::make_shared<sales::BusinessUnit>();
  b->id = QString::fromLatin1(id);
  b->name = QString::fromUtf8(name);
  return b;
}

TEST_F(ReferencesLookupsTest, OrganizationLookupsTakeTheLastMatch) {
  auto first = organization("o1");
  auto later = organization("o1");
  later->spotName = QStringLiteral("Later");
  // Two entries share the id o1 with another between them; both the object and the name must come
  // from the last one.
  state->setOrganizations({first, organization("o2"), later});
  EXPECT_EQ(state->getOrganizationById(QStringLiteral("o1")), later);
  EXPECT_EQ(state->getOrganizationNameById(QStringLiteral("o1")), QStringLiteral("Later"));
  EXPECT_EQ(state->getOrganizationNameById(QStringLiteral("nope")), QString());
  EXPECT_FALSE(state->getOrganizationById(QStringLiteral("nope")));
  EXPECT_FALSE(state->getBusinessUnitById(QStringLiteral("nope")));
}

TEST_F(ReferencesLookupsTest, SelectedOrganizationBySessionAndIndex) {
  const auto a = organization("a"), b = organization("b"), c = organization("c");
  struct Case {
    const char* title;
    std::optional<QString> terminalOrganization;
    std::optional<int> index;
    bool allowAll;
    std::shared_ptr<sales::Organization> expected;
  };
  // Without allowAll a stored terminal organization beats the index: b is chosen although index 2
  // points at c. One that is not loaded gives null instead of falling back to index 0. With
  // neither set, the first organization is taken. With allowAll the terminal organization is
  // ignored, and no index means no single organization. An index past the end, such as 3 in a list
  // of three, gives null.
  const Case cases[] = {
      {"staff, nothing selected", std::nullopt, std::nullopt, false, a},
      {"staff, index 2", std::nullopt, 2, false, c},
      {"staff, index 5", std::nullopt, 5, false, nullptr},
      {"terminal organization wins", QStringLiteral("b"), 2, false, b},
      {"terminal organization not loaded", QStringLiteral("x"), 0, false, nullptr},
      {"all organizations, nothing selected", QStringLiteral("b"), std::nullopt, true, nullptr},
      {"all organizations, index 2", QStringLiteral("b"), 2, true, c},
      {"all organizations, index 3", std::nullopt, 3, true, nullptr},
  };
  state->setOrganizations({a, b, c});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title);
    if (k.terminalOrganization) {
      box("cloudInformationBox").putJson(store::Key("terminalOrganization"), u8(*k.terminalOrganization));
    } else {
      // The cases share one box, so a value left by the case before would decide this one.
      box("cloudInformationBox").remove(store::Key("terminalOrganization"));
    }
    state->setSelectedOrganizationIndex(k.index);
    EXPECT_EQ(state->getSelectedOrganization(k.allowAll), k.expected);
  }
  // The last case leaves index 3 and no terminal organization behind; an empty list must still
  // give null.
  state->setOrganizations({});
  EXPECT_FALSE(state->getSelectedOrganization());
}

TEST_F(ReferencesLookupsTest, TerminalBusinessUnitsFollowTheOrganizationsOrder) {
  const auto u1 = unit("u1"), u2 = unit("u2"), u2b = unit("u2");
  state->setBusinessUnits({u1, u2, unit("other"), u2b});
  state->setOrganizations({organization("o1", {QStringLiteral("u2"), QStringLiteral("missing"), QStringLiteral("u1")})});
  EXPECT_TRUE(state->getBusinessUnitsForTerminal().empty());  // no terminal organization
  box("cloudInformationBox").putJson(store::Key("terminalOrganization"), "o1");
  // The organization names u2, missing, u1. Both units with id u2 come first in their list order,
  // the unknown id is skipped, and u1 follows although it was loaded first.
  EXPECT_EQ(state->getBusinessUnitsForTerminal(), (BusinessUnitList{u2, u2b, u1}));
  EXPECT_EQ(state->getBusinessUnitById(QStringLiteral("u2")), u2b);
  state->setOrganizations({organization("o1")});
  EXPECT_TRUE(state->getBusinessUnitsForTerminal().empty());
}

TEST_F(ReferencesLookupsTest, SelectionsNotifyAndSignOutForgetsThem) {
  int notices = 0;
  const auto id = state->addListener([&notices] { ++notices; });
  state->setSelectedBusinessUnitId(QStringLiteral("u1"));
  state->setSelectedOrganizationIndex(1);
  EXPECT_EQ(notices, 2);
  // The listener refers to a local variable, while the state belongs to the fixture and lives on
  // after the test body, so it is removed here.
  state->removeListener(id);
  EXPECT_EQ(state->selectedBusinessUnitId(), QStringLiteral("u1"));
  state->_clearReferencesOnSignOut();
  EXPECT_FALSE(state->selectedBusinessUnitId());
  EXPECT_FALSE(state->selectedOrganizationIndex());
}

}  // namespace
}  // namespace zelmora::testing
