/*
 * Checks the guards that decide whether a check may be edited, repriced or given more products,
 * and which reason is reported when it may not. Most tests walk a table: a row starts from a fresh
 * check, changes one aspect of it and compares the guard's answer. The first fixture fills
 * organizations, business units and the payment recovery seam from its own members, while the
 * wiring tests set the state's lists and busy flags themselves. Several tests keep changing an
 * object after handing it to the state, and rely on the state seeing that change.
 */
#include "state/checks_test_support.h"
#include "records/business_unit.h"
#include "records/cooking_place.h"
#include "records/organization.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace zelmora::testing {
namespace {

using checks::CheckIssue;

// The two maps take effect when loadReferencesAndSeams() runs, so a test that changes them must
// call it again. The recovery set works differently: the seam reads it at the moment of the
// question, so inserting or clearing names needs no reload.
class ChecksGuardsTest : public ChecksFixture {
 protected:
  void SetUp() override {
    ChecksFixture::SetUp();
    loadReferencesAndSeams();
  }
  // Loads the organizations and business units below (by id, with their
  // cloud prefix) and lets the payment recovery hold the checks named below.
  void loadReferencesAndSeams() {
    OrganizationList organizations;
    for (const auto& [id, prefix] : loadedOrganizations) {
      auto org = std::make_shared<sales::Organization>();
      org->id = id;
      org->cloudPrefix = prefix;
      organizations.push_back(org);
    }
    BusinessUnitList units;
    for (const auto& [id, prefix] : loadedUnits) {
      auto unit = std::make_shared<sales::BusinessUnit>();
      unit->id = id;
      unit->cloudPrefix = prefix;
      units.push_back(unit);
    }
    state->setOrganizations(organizations);
    state->setBusinessUnits(units);
    // Captures the fixture and not a copy of the set, which is why EditGuardRefusals can change
    // recoveryHolds between rows.
    state->paymentSeam().paymentRecoveryHolds = [this](const QString& name) { return recoveryHolds.count(name) > 0; };
  }
  std::map<QString, QString> loadedOrganizations{{kOrg, kPrefix}};
  // B2 is loaded although the basic cases do not need it: rows that put B2 on a group or a line
  // must fail on the numbering or the mismatch, not because the business unit is unknown.
  std::map<QString, QString> loadedUnits{{QStringLiteral("B1"), kPrefix}, {QStringLiteral("B2"), kPrefix}};
  std::set<QString> recoveryHolds;
};

TEST_F(ChecksGuardsTest, CheckIssues) {
  struct Case {
    const char* what;
    std::function<void(sales::Check&)> shape;
    std::optional<CheckIssue> issue;
    // False makes the loop delete the stored terminal token before asking, which leaves the
    // staff-only sign-in. The same foreign organization then yields settingsUnavailable instead of
    // differentVenue, as org2 is not among the loaded organizations.
    bool terminalToken = true;
  };
  // The first row leaves the check untouched and expects no issue, so an issue in a later row
  // comes from that row's change alone.
  const Case cases[] = {
      {"a sound check", [](sales::Check&) {}, std::nullopt},
      {"another cloud", [](sales::Check& c) { c.cloudPrefix = QStringLiteral("other"); }, CheckIssue::differentVenue},
      {"another organization under a terminal token",
       [](sales::Check& c) { c.organizationId = QStringLiteral("org2"); }, CheckIssue::differentVenue},
      {"another organization under a staff-only sign-in is not another venue",
       [](sales::Check& c) { c.organizationId = QStringLiteral("org2"); }, CheckIssue::settingsUnavailable, false},
      {"no fiscal groups", [](sales::Check& c) { c.fiscalGroups.clear(); }, CheckIssue::invalidFiscalData},
      {"groups numbered [1,1]", [](sales::Check& c) { c.fiscalGroups.push_back(group(1, QStringLiteral("B2"))); },
       CheckIssue::invalidFiscalData},
      {"a group numbered 0", [](sales::Check& c) { c.fiscalGroups[0] = group(0); }, CheckIssue::invalidFiscalData},
      {"a group with an empty business unit", [](sales::Check& c) { c.fiscalGroups[0] = group(1, QString()); },
       CheckIssue::invalidFiscalData},
      {"a group without business unit", [](sales::Check& c) { c.fiscalGroups[0] = group(1, std::nullopt); },
       CheckIssue::invalidFiscalData},
      {"a line naming a group of another business unit",
       [](sales::Check& c) {
         // The line names a group that exists, yet carries a different business unit than that
         // group. With the unit left out, as in the next row, the group number alone decides and
         // the check is sound.
         auto l = line(QStringLiteral("tea"));
         l->businessUnitId = QStringLiteral("B2");
         c.productsOrdered.push_back(l);
       },
       CheckIssue::invalidFiscalData},
      {"a line without business unit only needs the number",
       [](sales::Check& c) { c.productsOrdered.push_back(line(QStringLiteral("tea"))); }, std::nullopt},
      {"a line naming a missing group", [](sales::Check& c) { c.productsOrdered.push_back(line("tea", 2)); },
       CheckIssue::invalidFiscalData},
      {"business unit not loaded", [](sales::Check& c) { c.fiscalGroups[0] = group(1, QStringLiteral("B9")); },
       CheckIssue::settingsUnavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.terminalToken) {
      runVoidTask(box(store::boxes::cloudInformationBox).safeDelete(QStringLiteral("terminalToken")));
    }
    CheckPtr check = makeCheck(QStringLiteral("G"));
    c.shape(*check);
    EXPECT_EQ(state->getCheckIssue(*check), c.issue);
    // Signing in again after every row keeps a token deleted for one row from being absent in the
    // next.
    signIn();
  }
  // Here the check itself is unchanged and still belongs to the current cloud; it is the loaded
  // organization that does not. That counts as unusable settings and not as a different venue.
  loadedOrganizations[kOrg] = QStringLiteral("other");  // the organization belongs to another cloud
  loadReferencesAndSeams();
  EXPECT_EQ(state->getCheckIssue(*makeCheck(QStringLiteral("G"))), CheckIssue::settingsUnavailable);
}

TEST_F(ChecksGuardsTest, CommittedPaymentByTender) {
  struct Case {
    const char* what;
    std::function<void(sales::FiscalGroup&)> shape;
    bool committed;
  };
  // The rows mark the border between touched and paid. A cash entry of 0 commits nothing, while
  // 0.01 does. A paid total of 0 is likewise nothing by itself, but together with a calculation
  // version it counts as a committed payment.
  const Case cases[] = {
      {"nothing", [](sales::FiscalGroup&) {}, false},
      {"{\"cash\":0}", [](sales::FiscalGroup& g) { g.paymentMethods->set(QStringLiteral("cash"), 0); }, false},
      {"{\"cash\":0.01}", [](sales::FiscalGroup& g) { g.paymentMethods->set(QStringLiteral("cash"), 0.01); }, true},
      {"paid total 0 with a calculation version",
       [](sales::FiscalGroup& g) {
         g.paidTotal = sales::Number(0);
         g.fiscalCalculationVersion = 1;
       },
       true},
      {"paid total 0 alone", [](sales::FiscalGroup& g) { g.paidTotal = sales::Number(0); }, false},
      {"certificate applied", [](sales::FiscalGroup& g) { g.appliedCertificate = sales::Number(5.0); }, true},
      {"fiscal receipt printed", [](sales::FiscalGroup& g) { g.fiscalPrinted = true; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheckPtr check = makeCheck(QStringLiteral("P"));
    c.shape(*check->fiscalGroups[0]);
    EXPECT_EQ(state->_hasCommittedPayment(*check), c.committed);
    EXPECT_EQ(state->canEditCheckPrices(*check), !c.committed);
  }
  // No tender is set on this check: the closing time alone makes it count as paid.
  CheckPtr closed = makeCheck(QStringLiteral("P"));
  closed->closedDateTime = appClock().now();
  EXPECT_TRUE(state->_hasCommittedPayment(*closed));
}

// Follows one group through a redemption to show that the two answers depend on different fields.
// The request id without a paid total means pending; a total of 10 ends that although the id is
// still there. The frozen snapshot follows the calculation version and disappears once it is
// reset, even with the paid total in place.
TEST_F(ChecksGuardsTest, GiftPaymentAndFrozenSnapshot) {
  CheckPtr check = makeCheck(QStringLiteral("F"));
  check->fiscalGroups[0]->giftRedemptionRequestId = QStringLiteral("r1");
  check->fiscalGroups[0]->fiscalCalculationVersion = 1;
  EXPECT_TRUE(state->hasPendingGiftPayment(*check));
  EXPECT_TRUE(state->_hasFrozenFiscalSnapshot(*check));
  check->fiscalGroups[0]->paidTotal = sales::Number(10);
  EXPECT_FALSE(state->hasPendingGiftPayment(*check));  // a paid total ends the pending redemption
  EXPECT_TRUE(state->_hasFrozenFiscalSnapshot(*check));
  check->fiscalGroups[0]->fiscalCalculationVersion.reset();
  EXPECT_FALSE(state->_hasFrozenFiscalSnapshot(*check));
}

TEST_F(ChecksGuardsTest, EditGuardRefusals) {
  // A refusal arrives in one of two forms: blocked names the issue carried by
  // CheckBlockedException, text is the message of a CheckStateError. A row with neither expects
  // the call to return normally.
  struct Case {
    const char* what;
    std::function<void(sales::Check&)> shape;
    bool stored;  // the shape is on the stored record, the given check is clean
    bool recovery;
    std::optional<CheckIssue> blocked;
    const char* text;
  };
  const Case cases[] = {
      {"a sound check may be edited", [](sales::Check&) {}, false, false, std::nullopt, nullptr},
      {"an issue raises the blocked exception", [](sales::Check& c) { c.fiscalGroups.clear(); }, false, false,
       CheckIssue::invalidFiscalData, nullptr},
      {"an unfinished relay-box card payment", [](sales::Check&) {}, false, true, std::nullopt,
       "Ожидается подтверждение оплаты чека."},
      {"a pending gift redemption on the stored record",
       [](sales::Check& c) { c.fiscalGroups[0]->giftRedemptionRequestId = QStringLiteral("r1"); }, true, false,
       std::nullopt, "Ожидается завершение оплаты сертификатом или подтверждение её отмены."},
      {"a pending gift redemption on the given check",
       [](sales::Check& c) { c.fiscalGroups[0]->giftRedemptionRequestId = QStringLiteral("r1"); }, false, false,
       std::nullopt, "Ожидается завершение оплаты сертификатом или подтверждение её отмены."},
      {"a gift certificate paid part",
       [](sales::Check& c) {
         // 100 cents and a paid total of 1.0 are the same amount, so all that was paid came from
         // the certificate. No request id is set, which is why the text asks to finish or refund
         // the payment and not to wait for it.
         c.fiscalGroups[0]->giftCertificateCents = 100;
         c.fiscalGroups[0]->paidTotal = sales::Number(1.0);
       },
       true, false, std::nullopt,
       "Часть чека уже оплачена подарочным сертификатом. Завершите оплату или выполните возврат."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(restart());
    // The references and the seam are installed again after the restart, before the guard is
    // asked.
    loadReferencesAndSeams();
    CheckPtr given = makeCheck(QStringLiteral("E"));
    // For a stored row the given check stays clean and the change goes to a saved record of the
    // same name, so a refusal proves that the guard also consults the store.
    if (c.stored) {
      CheckPtr stored = makeCheck(QStringLiteral("E"));
      c.shape(*stored);
      save(stored);
    } else {
      c.shape(*given);
    }
    recoveryHolds.clear();
    if (c.recovery) recoveryHolds.insert(QStringLiteral("E"));
    try {
      state->ensureCheckCanBeEdited(*given);
      // Reached when the guard let the check through, so a row that expected either kind of
      // refusal fails here.
      EXPECT_FALSE(c.blocked || c.text) << "no refusal";
    } catch (const checks::CheckBlockedException& e) {
      // Stops before the empty optional would be dereferenced if a row did not expect this
      // exception.
      ASSERT_TRUE(c.blocked);
      EXPECT_EQ(e.issue(), *c.blocked);
      EXPECT_EQ(e.userText(), checks::checkIssueReasonMessage(*c.blocked));
    } catch (const checks::CheckStateError& e) {
      ASSERT_TRUE(c.text);
      EXPECT_EQ(e.userText(), QString::fromUtf8(c.text));
    }
  }
}

TEST_F(ChecksGuardsTest, MarkingCodes) {
  auto code = [](const char* text) {
    auto k = std::make_shared<sales::CheckedKmCode>();
    k->code = QString::fromUtf8(text);
    return k;
  };
  auto marked = [&](const char* name, const char* c) {
    auto l = line(QString::fromLatin1(name));
    l->needCheckMark = true;
    l->kmCodesObjects.push_back(code(c));
    return l;
  };
  CheckPtr check = makeCheck(QStringLiteral("M"));
  // Both lines carry the same code, and that is the error: the two lines together fail, but
  // ignoring the check on the second clears it.
  check->productsOrdered = {marked("a", "0104600000000001"), marked("b", "0104600000000001")};
  EXPECT_EQ(state->getCheckMarkingError(*check), QStringLiteral("Отсканируйте коды маркировок."));
  check->productsOrdered[1]->ignoreMarkCheckError = true;
  EXPECT_EQ(state->getCheckMarkingError(*check), std::nullopt);
  // Switches the check back on, so the next pass can only be due to the second line now being in
  // group 2.
  check->productsOrdered[1]->ignoreMarkCheckError = false;
  check->productsOrdered[1]->fiscalGroupNumber = sales::Number(2);
  EXPECT_EQ(state->getCheckMarkingError(*check, 1), std::nullopt);  // the other group's line is not walked

  auto tap = line(QStringLiteral("Лагер"));
  // A line marked this way with no tap chosen is an error of its own, and the message quotes the
  // line's name.
  tap->alcoholKran = true;
  check->productsOrdered = {tap};
  EXPECT_EQ(state->getCheckMarkingError(*check),
            QStringLiteral("Откройте «Лагер» в чеке и выберите кран перед оплатой и печатью."));
}

TEST_F(ChecksGuardsTest, AllowedToAddMore) {
  auto restricted = line(QStringLiteral("pie"));
  restricted->restrictedQuantity = true;
  restricted->quantityAvailableMap = std::make_shared<Json>(Json{{"org1", 3}});
  // The line already holds all 3 that org1 has available. That exact limit passes with the second
  // argument true and is refused with its default. A null amount for the organization, set below,
  // means no limit.
  restricted->setQuantity(sales::Number(3));
  EXPECT_TRUE(state->isAllowedToAddMore(*restricted, true));
  EXPECT_FALSE(state->isAllowedToAddMore(*restricted));
  restricted->quantityAvailableMap = std::make_shared<Json>(Json{{"org1", nullptr}});
  EXPECT_TRUE(state->isAllowedToAddMore(*restricted));

  // The lines asked about carry no availability themselves; the answer comes from the catalog
  // entry. Flipping its map later works without another setProducts, because the state holds the
  // same object.
  auto catalogItem = line(QStringLiteral("tea"));
  catalogItem->availableMap = std::make_shared<Json>(Json{{"org1", false}});
  state->setProducts({catalogItem});
  EXPECT_FALSE(state->isAllowedToAddMore(*line(QStringLiteral("tea"))));
  catalogItem->availableMap = std::make_shared<Json>(Json{{"org1", true}});
  EXPECT_TRUE(state->isAllowedToAddMore(*line(QStringLiteral("tea"))));
}

TEST_F(ChecksGuardsTest, AddingToTheCurrentCheckAndServing) {
  signInStaff(QStringLiteral("staff1"));
  auto catalogItem = line(QStringLiteral("tea"));
  catalogItem->availableMap = std::make_shared<Json>(Json{{"org1", true}});
  state->setProducts({catalogItem});
  EXPECT_FALSE(state->canAddOrRemoveProductsToCheck());  // no current check
  CheckPtr check = makeCheck(QStringLiteral("C"));
  auto serving = std::make_shared<sales::Serving>();
  serving->servingNumber = sales::Number(1);
  // The serving knows person 1 only. Selecting person 2 therefore blocks adding but not removing,
  // and sending the serving to the kitchen then blocks removing as well.
  serving->tablePersonsNumbers->push_back(sales::Number(1));
  check->servings.push_back(serving);
  runVoidTask(state->setCurrentCheck(check));
  const auto tea = line(QStringLiteral("tea"));
  EXPECT_TRUE(state->canAddOrRemoveProductsToCheck());
  EXPECT_TRUE(state->canAddOrRemoveProductFromCheck(*tea, QStringLiteral("add")));
  EXPECT_FALSE(state->canAddOrRemoveProductFromServing(*tea, QStringLiteral("add")));  // nothing selected
  state->setSelectedServingNumber(1);
  state->setSelectedTablePersonNumber(1);
  EXPECT_TRUE(state->canAddOrRemoveProductFromServing(*tea, QStringLiteral("add")));
  state->setSelectedTablePersonNumber(2);
  EXPECT_FALSE(state->canAddOrRemoveProductFromServing(*tea, QStringLiteral("add")));
  EXPECT_TRUE(state->canAddOrRemoveProductFromServing(*tea, QStringLiteral("remove")));
  serving->sentToKitchen = true;
  EXPECT_FALSE(state->canAddOrRemoveProductFromServing(*tea, QStringLiteral("remove")));

  state->setProcessingScannedQr(true);  // a scanned code in progress counts as busy
  EXPECT_FALSE(state->canAddOrRemoveProductsToCheck());
  // Cleared first, so the last refusal is due to the printed bill alone.
  state->setProcessingScannedQr(false);
  check->precheckPrintedDateTime = appClock().now();
  EXPECT_FALSE(state->canAddOrRemoveProductsToCheck());
}


// The guards read the other areas' real lists: loaded organizations and
// business units, the catalog's cooking places and the session's busy flags.
using ChecksGuardsWiringTest = ChecksFixture;

TEST_F(ChecksGuardsWiringTest, IssuesAgainstTheLoadedReferences) {
  struct Case {
    const char* what;
    const char* organizationPrefix;  // nullptr: the organization is not loaded
    const char* unitPrefix;          // nullptr: the business unit is not loaded
    std::optional<CheckIssue> issue;
  };
  const Case cases[] = {
      {"organization and unit of this cloud", "demo", "demo", std::nullopt},
      {"organization not loaded", nullptr, "demo", CheckIssue::settingsUnavailable},
      {"organization of another cloud", "other", "demo", CheckIssue::settingsUnavailable},
      {"business unit not loaded", "demo", nullptr, CheckIssue::settingsUnavailable},
      {"business unit of another cloud", "demo", "other", CheckIssue::settingsUnavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrganizationList organizations;
    if (c.organizationPrefix) {
      auto org = std::make_shared<sales::Organization>();
      org->id = kOrg;
      org->cloudPrefix = QString::fromLatin1(c.organizationPrefix);
      org->businessUnits = {QStringLiteral("B1")};
      organizations.push_back(org);
    }
    BusinessUnitList units;
    if (c.unitPrefix) {
      auto unit = std::make_shared<sales::BusinessUnit>();
      unit->id = QStringLiteral("B1");
      unit->cloudPrefix = QString::fromLatin1(c.unitPrefix);
      units.push_back(unit);
    }
    // Both lists are set in every row, empty ones included, so nothing loaded by an earlier row
    // remains.
    state->setOrganizations(organizations);
    state->setBusinessUnits(units);
    EXPECT_EQ(state->getCheckIssue(*makeCheck(QStringLiteral("G"))), c.issue);
  }
  // The current cloud is the session's signed-in prefix.
  runVoidTask(state->saveCloudPrefixToStorage(QStringLiteral("other")));
  // Saving the prefix changes the storage; this call brings it into the session. The lists are
  // still those of the last row, which gave settingsUnavailable, so the new answer shows that the
  // venue mismatch takes precedence.
  state->loadCloudPrefixFromStorage();
  EXPECT_EQ(state->getCheckIssue(*makeCheck(QStringLiteral("G"))), CheckIssue::differentVenue);
}

TEST_F(ChecksGuardsWiringTest, KitchenTicketsAndBusyFlagsOfTheOtherAreas) {
  signInStaff(QStringLiteral("staff1"));
  auto catalogItem = line(QStringLiteral("tea"));
  catalogItem->availableMap = std::make_shared<Json>(Json{{"org1", true}});
  state->setProducts({catalogItem});
  auto printing = std::make_shared<sales::CookingPlace>();
  printing->id = QStringLiteral("hot");
  printing->printChecks = true;
  auto silent = std::make_shared<sales::CookingPlace>();
  silent->id = QStringLiteral("bar");
  silent->printChecks = false;
  state->setCookingPlaces({printing, silent});
  CheckPtr check = makeCheck(QStringLiteral("C"));
  runVoidTask(state->setCurrentCheck(check));

  struct Case {
    const char* what;
    QString cookingPlace;
    bool lineSent;
    bool allowed;
  };
  // Refusal needs both conditions at once: the line was sent and its cooking place prints tickets.
  // The place "gone" is in no list and is treated like one that prints nothing.
  const Case cases[] = {
      {"a sent line of a printing place stays", QStringLiteral("hot"), true, false},
      {"a sent line of a place without tickets may change", QStringLiteral("bar"), true, true},
      {"a sent line of an unknown place may change", QStringLiteral("gone"), true, true},
      {"an unsent line of a printing place may change", QStringLiteral("hot"), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto tea = line(QStringLiteral("tea"));
    tea->cookingPlaces = {c.cookingPlace};
    tea->sentToKitchen = c.lineSent;
    EXPECT_EQ(state->canAddOrRemoveProductFromCheck(*tea, QStringLiteral("add")), c.allowed);
  }

  struct Busy {
    const char* what;
    std::function<void(bool)> set;
  };
  const Busy flags[] = {
      {"a bill prints", [this](bool on) { state->setPrecheckLoading(on); }},
      {"a send to the kitchen runs", [this](bool on) { state->setSendToKitchenLoading(on); }},
      {"a scanned code is processed", [this](bool on) { state->setProcessingScannedQr(on); }},
  };
  for (const Busy& b : flags) {
    SCOPED_TRACE(b.what);
    // Asserted before the flag is raised, so a flag left over from the previous row would show up
    // here and not be mistaken for the effect of this one.
    EXPECT_TRUE(state->canAddOrRemoveProductsToCheck());
    b.set(true);
    EXPECT_FALSE(state->canAddOrRemoveProductsToCheck());
    EXPECT_FALSE(state->canAddOrRemoveProductFromCheck(*line(QStringLiteral("tea")), QStringLiteral("add")));
    b.set(false);
  }
}

}  // namespace
}  // namespace zelmora::testing
