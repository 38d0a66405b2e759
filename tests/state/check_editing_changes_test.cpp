/*
 * Drives changes to an open check through the state object and looks at the refusal text and at
 * the operation added to the end of the queue. The usual path is openCheck, a change to the
 * record, one call on state, then a look at the last operation: its type, its number and the copy
 * of the check inside it. Cases in a table share the fixture's venue settings, so the deletion
 * tests reload the venue after altering it and put it back afterwards. Refusals arrive as
 * exceptions, and several tests also make sure that a refused change left the record as it was.
 */
#include "check_editing_fixture.h"

#include "records/checked_km_code.h"
#include "records/discount.h"
#include "services/check_editing/check_edit_error.h"
#include "services/checks/check_guards.h"

using namespace zelmora;
using namespace zelmora::testing;
namespace texts = zelmora::check_editing::texts;

namespace {

class CheckChanges : public CheckEditingFixture {};

QString t(const char* utf8) { return QString::fromUtf8(utf8); }

// A map of one entry.
template <typename Map, typename V>
Map oneEntry(const QString& key, V value) {
  Map m;
  m.set(key, std::move(value));
  return m;
}

// The refusal text of a task, or an empty text when it went through.
QString refusalOf(QCoro::Task<void> task) {
  // These three types become text. Another exception type leaves the function and fails the test,
  // so an unrelated error can't pass for a refusal.
  try {
    runVoidTask(std::move(task));
  } catch (const pricing::PricingError& e) {
    return e.userText();
  } catch (const checks::CheckStateError& e) {
    return e.userText();
  } catch (const checks::CheckBlockedException& e) {
    return e.userText();
  }
  return {};
}

std::shared_ptr<sales::Discount> discount(const char* id, const char* type, double amount) {
  auto d = std::make_shared<sales::Discount>();
  d->id = QString::fromLatin1(id);
  d->name = *d->id;
  d->type = QString::fromLatin1(type);
  d->amount = sales::Number(amount);
  d->available = true;
  return d;
}

std::shared_ptr<sales::CheckedKmCode> code(const char* text) {
  auto c = std::make_shared<sales::CheckedKmCode>();
  c->code = QString::fromLatin1(text);
  return c;
}

}  // namespace

TEST_F(CheckChanges, Deletion) {
  struct Case {
    const char* what;
    // Gets the fixture as well as the check, because some reasons lie outside the check: the
    // loaded units and a payment pending on the relay box.
    std::function<void(sales::Check&, CheckChanges&)> setUp;
    bool allowed;
  };
  const Case cases[] = {
      {"nothing paid", [](sales::Check&, CheckChanges&) {}, true},
      {"paid total", [](sales::Check& c, CheckChanges&) {
         c.fiscalGroups[0]->paidTotal = sales::Number(100.0);
         c.checkPaidTotal = sales::Number(100.0);
       }, false},
      {"fiscal sign", [](sales::Check& c, CheckChanges&) { c.fiscalGroups[0]->fiscalSign = QStringLiteral("123"); }, false},
      {"bank reference", [](sales::Check& c, CheckChanges&) { c.fiscalGroups[1]->bankPaymentRRN = QStringLiteral("rrn"); },
       false},
      {"paid and returned in full", [](sales::Check& c, CheckChanges&) {
         // A fiscal sign alone forbids deletion in the case above; with 100.00 paid and 100.00
         // returned it no longer does.
         c.fiscalGroups[0]->paidTotal = sales::Number(100.0);
         c.fiscalGroups[0]->fiscalReturnAmount = sales::Number(100.0);
         c.fiscalGroups[0]->fiscalSign = QStringLiteral("123");
         c.checkPaidTotal = sales::Number(100.0);
         c.fiscalReturnAmount = sales::Number(100.0);
       }, true},
      {"gift certificate returned in full", [](sales::Check& c, CheckChanges&) {
         // The gift amount is in cents and the totals are in currency units: 5000 cents is the
         // 50.00 paid and returned.
         c.fiscalGroups[0]->giftCertificateCents = 5000;
         c.fiscalGroups[0]->paidTotal = sales::Number(50.0);
         c.fiscalGroups[0]->fiscalReturnAmount = sales::Number(50.0);
       }, true},
      {"gift redemption pending", [](sales::Check& c, CheckChanges&) {
         c.fiscalGroups[0]->giftRedemptionRequestId = QStringLiteral("req");
       }, false},
      {"card payment pending on the relay box",
       [](sales::Check& c, CheckChanges& f) { f.boxPaymentPendingFor = c.checkTechnicalName; }, false},
      {"paid in app with an issue", [](sales::Check& c, CheckChanges& f) {
         // The organization still lists the unit dropped below, which makes the settings
         // unavailable. That issue must not open a way round the payment.
         c.payInApp = true;
         f.units.pop_back();  // settings unavailable
       }, false},
      {"another venue", [](sales::Check& c, CheckChanges&) { c.cloudPrefix = QStringLiteral("other"); }, false},
  };
  for (const auto& c : cases) {
    auto check = openCheck();
    // The check is opened before the case changes the units, so opening it is not affected by the
    // change.
    const auto savedUnits = units;
    c.setUp(*check, *this);
    loadVenue();
    // The queue keeps growing over the cases, so the expectations below compare with its length at
    // this point.
    const auto before = queued().size();
    const QString got = refusalOf(state->markCheckDeleted(check));
    EXPECT_EQ(got, c.allowed ? QString() : t(texts::finishPaymentFirst)) << c.what;
    EXPECT_EQ(check->deleted.value_or(false), c.allowed) << c.what;
    const auto ops = queued();
    if (c.allowed) {
      ASSERT_EQ(ops.size(), before + 1) << c.what;
      EXPECT_EQ(ops.back().type, "MARK_CHECK_DELETED");
      // The number goes from 0 to 1 with the operation; a refused deletion must leave it at 0.
      EXPECT_EQ(ops.back().checkOperationNumber->toInt(), 1);
      EXPECT_EQ(ops.back().data()["check"]["deleted"], true);
      EXPECT_TRUE(check->closedDateTime);
      EXPECT_FALSE(state->currentCheckInMemory());
    } else {
      EXPECT_EQ(ops.size(), before) << c.what;
      EXPECT_EQ(check->checkOperationNumber->toInt(), 0) << c.what;
    }
    // A missing unit or a pending payment left behind would make the next case refuse for the
    // wrong reason.
    units = savedUnits;
    loadVenue();
    boxPaymentPendingFor.clear();
  }
}

// Every kind of money taken keeps the check, with or without a check issue.
TEST_F(CheckChanges, PaymentEvidenceKeepsTheCheckWhateverItsIssue) {
  struct Case {
    const char* what;
    std::function<void(sales::Check&)> setUp;
  };
  // Each entry sets a single field, so that kind of evidence must be enough by itself, even 0.01
  // in cash with no paid total set.
  const Case cases[] = {
      {"a recorded tender", [](sales::Check& c) { c.fiscalGroups[0]->paymentMethods = oneEntry<sales::TenderMap>(QStringLiteral("cash"), sales::Number(0.01)); }},
      {"a printed fiscal receipt", [](sales::Check& c) { c.fiscalGroups[1]->fiscalPrinted = true; }},
      {"an applied paper certificate", [](sales::Check& c) { c.fiscalGroups[0]->appliedCertificate = sales::Number(500.0); }},
      {"a used reservation prepayment",
       [](sales::Check& c) { c.fiscalGroups[0]->reservationPrepayments = oneEntry<sales::CentsMap>(QStringLiteral("p1"), 30000); }},
      {"paid in the app", [](sales::Check& c) { c.payInApp = true; }},
      {"an online payment", [](sales::Check& c) { c.yookassaPaymentId = QStringLiteral("yk-1"); }},
  };
  for (const bool withIssue : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (withIssue ? ", settings unavailable" : ", no issue"));
      auto check = openCheck();
      const auto savedUnits = units;
      c.setUp(*check);
      // The settings issue comes on top of the payment, and the refusal must still be the one
      // about the payment.
      if (withIssue) units.pop_back();
      loadVenue();
      const auto before = queued().size();
      EXPECT_EQ(refusalOf(state->markCheckDeleted(check)), t(texts::finishPaymentFirst));
      EXPECT_FALSE(check->deleted.value_or(false));
      EXPECT_EQ(queued().size(), before);
      units = savedUnits;
      loadVenue();
    }
  }
}

TEST_F(CheckChanges, DiscountsAreSavedThenQueuedDurably) {
  struct Case {
    const char* what;
    bool stacked;
    bool withDiscount;
    const char* type;
    const char* extra;  // the operation data after "check" and "checkTechnicalName"
  };
  // The expected text is compared as a whole, so it also fixes the keys: without stacking only
  // appliedDiscount is cleared, with stacking an empty appliedDiscounts list goes along with it.
  const Case cases[] = {
      {"single, removed", false, false, "DELETE_CHECK_DISCOUNT", R"({"appliedDiscount":null})"},
      {"stacked, empty list", true, false, "DELETE_CHECK_DISCOUNT", R"({"appliedDiscount":null,"appliedDiscounts":[]})"},
      {"single, kept", false, true, "UPDATE_CHECK_DISCOUNT", nullptr},
  };
  for (const auto& c : cases) {
    allowMultipleDiscounts = c.stacked;
    loadVenue();
    auto check = openCheck();
    check->productsOrdered.push_back(line("L", 1, 100));
    if (c.withDiscount) check->appliedDiscount = discount("d", "check_percentage", 10);
    runVoidTask(state->updateCheckDiscount(check));
    const auto ops = queued();
    ASSERT_FALSE(ops.empty());
    const auto& op = ops.back();
    EXPECT_EQ(op.type, QString::fromLatin1(c.type)) << c.what;
    EXPECT_EQ(op.checkOperationNumber->toInt(), 1);
    Json extra = op.data();
    // The two common keys are taken out so that the rest can be compared with the short expected
    // text.
    extra.erase("check");
    extra.erase("checkTechnicalName");
    if (c.extra) {
      EXPECT_EQ(text(extra), c.extra) << c.what;
    }
    EXPECT_EQ(state->currentCheckInMemory(), check);
  }
  auto check = openCheck();
  runVoidTask(state->updateCheckDiscount(check, true));
  EXPECT_EQ(queued().back().data()["afterTransfer"], true);
}

TEST_F(CheckChanges, ChoosingACheckDiscount) {
  struct Case {
    double amount;
    const char* text;
  };
  // 100 percent is the upper limit and still accepted. NaN needs its own case because ordering
  // comparisons with it are false, so a plain test for more than 100 would let it through.
  const Case cases[] = {{100, nullptr}, {100.5, texts::badDiscountKind}, {std::nan(""), texts::badDiscountKind}};
  for (const auto& c : cases) {
    auto check = openCheck();
    check->productsOrdered.push_back(line("L", 1, 100));
    QString got;
    try {
      // Returns a copy and leaves the given check alone, so a caller that drops the result changes
      // nothing.
      auto copy = state->selectCheckDiscount(check, discount("p", "check_percentage", c.amount), true);
      EXPECT_NE(copy, check);
      EXPECT_FALSE(check->appliedDiscount) << "the check itself is untouched";
    } catch (const pricing::PricingError& e) {
      got = e.userText();
    }
    EXPECT_EQ(got, c.text ? t(c.text) : QString()) << c.amount;
  }
  auto paid = openCheck();
  // 5 percent is a valid amount, so the refusal must come from the payment of 1.00.
  paid->fiscalGroups[0]->paidTotal = sales::Number(1.0);
  try {
    state->selectCheckDiscount(paid, discount("p", "check_percentage", 5), true);
    ADD_FAILURE();
  } catch (const pricing::PricingError& e) {
    EXPECT_EQ(e.userText(), t(texts::paidOrOnlineForbidden));
  }
}

TEST_F(CheckChanges, HandingOverAndMovingToATable) {
  auto check = openCheck();
  // A current check and table are set first; otherwise their absence after the handover would
  // prove nothing.
  runVoidTask(state->setCurrentCheck(check));
  state->setCurrentTable(state->getTableById(QStringLiteral("t1")));
  runVoidTask(state->updateCheckOpenedBy(check, QStringLiteral("Анна"), QStringLiteral("staff2")));
  auto op = queued().back();
  EXPECT_EQ(op.type, "UPDATE_CHECK_STAFF");
  EXPECT_EQ(op.data()["openedById"], "staff2");
  EXPECT_EQ(op.data()["check"]["openedBy"], "Анна");
  EXPECT_FALSE(state->currentCheckInMemory()) << "the check leaves this screen";
  EXPECT_FALSE(state->getCurrentTable());

  // Table and hall are looked up separately by name: Стол 9 is unknown and gives a null tableId,
  // while Веранда still gives h2. The operation number is 2 because the handover took 1.
  runVoidTask(state->updateCheckTable(check, QStringLiteral("Стол 9"), QStringLiteral("Веранда")));
  op = queued().back();
  EXPECT_EQ(op.type, "UPDATE_CHECK_TABLE");
  EXPECT_EQ(op.checkOperationNumber->toInt(), 2);
  EXPECT_TRUE(op.data()["tableId"].is_null()) << "no such table";
  EXPECT_EQ(op.data()["hallId"], "h2") << "the hall by its name";
  EXPECT_EQ(state->currentCheckInMemory(), check);

  runVoidTask(state->updateCheckTable(check, QStringLiteral("Стол 1"), QStringLiteral("Зал")));
  EXPECT_EQ(*check->tableId, "t1");
  ASSERT_TRUE(state->getCurrentTable());
  EXPECT_EQ(state->getCurrentTable()->id, "t1");

  check->comments = QStringLiteral("у окна");
  check->badgeString = QStringLiteral("VIP");
  runVoidTask(state->updateCheckCommentAndBadge(check));
  op = queued().back();
  EXPECT_EQ(op.type, "UPDATE_CHECK_COMMENT");
  EXPECT_EQ(text(op.data()["comments"]), "\"у окна\"");
  EXPECT_EQ(op.data()["badgeString"], "VIP");
}

TEST_F(CheckChanges, MarkingCodes) {
  struct Case {
    const char* what;
    bool tap;
    std::vector<const char*> codes;
    bool ignore;
    const char* text;
  };
  // The marked line has quantity 3 and so needs three codes. The code "taken" sits on the other
  // line of the same check, and the ignore flag lifts that objection.
  const Case cases[] = {
      {"two codes for three", false, {"a", "b"}, false, texts::codeCountMismatch},
      {"a code of another line", false, {"a", "b", "taken"}, false, texts::codeAlreadyAdded},
      {"the same, checks switched off", false, {"a", "b", "taken"}, true, nullptr},
      {"complete", false, {"a", "b", "c"}, false, nullptr},
  };
  for (const auto& c : cases) {
    auto check = openCheck();
    auto marked = line("M", 3, 10);
    marked->needCheckMark = true;
    // The old code makes both outcomes visible: a refusal leaves 1 code, while success replaces it
    // and leaves 3, not 4.
    marked->kmCodesObjects = {code("old")};
    auto other = line("O", 1, 10);
    other->kmCodesObjects = {code("taken")};
    check->productsOrdered = {marked, other};
    std::vector<std::shared_ptr<sales::CheckedKmCode>> codes;
    for (const char* text : c.codes) codes.push_back(code(text));
    const QString got = refusalOf(state->updateProductMarkingCodes(check, QStringLiteral("M"), codes, c.ignore));
    EXPECT_EQ(got, c.text ? t(c.text) : QString()) << c.what;
    if (c.text) {
      EXPECT_EQ(marked->kmCodesObjects.size(), 1u) << c.what;
      continue;
    }
    EXPECT_EQ(marked->kmCodesObjects.size(), 3u) << c.what;
    const auto op = queued().back();
    EXPECT_EQ(op.type, "ADD_PRODUCT_TO_CHECK");
    // The operation carries the check as it was before the change, with 1 code, and the line as it
    // is after it, with 3. The copy of the check therefore has to be taken before the new codes
    // are written to the line.
    EXPECT_EQ(op.data()["check"]["productsOrdered"][0]["kmCodesObjects"].size(), 1u) << "the codes before";
    EXPECT_EQ(op.data()["product"]["kmCodesObjects"].size(), 3u);
    EXPECT_EQ(op.data()["uniqueIdInCheck"], "M");
    EXPECT_EQ(op.data()["diff"]["realId"], "M");
  }

  // On a beer-tap line the flag given is replaced by false.
  auto check = openCheck();
  auto tap = line("T", 1, 10);
  tap->alcoholKran = true;
  check->productsOrdered = {tap};
  auto keg = code("k1");
  keg->kegId = QStringLiteral("keg");
  keg->kegCis = QStringLiteral("cis");
  keg->portionMl = 500;
  EXPECT_EQ(refusalOf(state->updateProductMarkingCodes(check, QStringLiteral("T"), {keg}, true)), QString());
  // The call passed true, and the line must still hold false.
  EXPECT_FALSE(tap->ignoreMarkCheckError);
  // X is not a line of this check; an unknown id gets the general refusal to change the check.
  EXPECT_EQ(refusalOf(state->updateProductMarkingCodes(check, QStringLiteral("X"), {keg}, false)),
            t(texts::checkChangeForbidden));
}

TEST_F(CheckChanges, LinesOfAClosedOrPaidCheckStay) {
  struct Case {
    const char* what;
    std::function<void(sales::Check&)> setUp;
    bool allowed;
  };
  const Case cases[] = {
      {"open", [](sales::Check&) {}, true},
      {"closed", [](sales::Check& c) { c.closedDateTime = DateTime::local(2024, 3, 5, 11, 0, 0); }, false},
      {"paid", [](sales::Check& c) { c.fiscalGroups[0]->paidTotal = sales::Number(10.0); }, false},
      {"deleted", [](sales::Check& c) { c.deleted = true; }, false},
  };
  for (const auto& c : cases) {
    auto check = openCheck();
    c.setUp(*check);
    const QString got = refusalOf(state->upsertProductInCheck(check, line("L", 1, 10), QStringLiteral("u1")));
    EXPECT_EQ(got, c.allowed ? QString() : t(texts::checkChangeForbidden)) << c.what;
    // A refusal has to come before the line is added: the count stays 0, against 1 for the open
    // check.
    EXPECT_EQ(check->productsOrdered.size(), c.allowed ? 1u : 0u) << c.what;
    if (c.allowed) {
      EXPECT_EQ(state->currentCheckInMemory(), check);
    }
  }
}

TEST_F(CheckChanges, MovingLinesNeverLeavesANegativeTotal) {
  auto source = openCheck();
  source->productsOrdered = {line("A", 5, 10), line("B", 1, 20)};
  source->appliedDiscount = discount("r", "reduction", 30);  // 70.00 − 30.00
  auto target = openCheck();
  try {
    // Moving 5 of A leaves 20.00 in the source against a reduction of 30.00, which would be
    // −10.00. Moving 2, as below, leaves 3 × 10 + 20 − 30 = 20.00 and is allowed.
    state->prepareCheckTransfer(source, target, {{QStringLiteral("A"), 5}}, false);
    ADD_FAILURE();
  } catch (const pricing::PricingError& e) {
    EXPECT_EQ(e.userText(), t(texts::negativeTotal));
  }
  // Uses the same source after the refusal, so the refused call must not have taken lines from it.
  const auto ok = state->prepareCheckTransfer(source, target, {{QStringLiteral("A"), 2}}, false);
  EXPECT_EQ(ok.target->productsOrdered.size(), 1u);
  const Json records = state->generateCheckTransferData(*ok.source, *ok.target, ok.moved);
  EXPECT_EQ(records["A"]["targetCheckTechnicalName"], u8(target->checkTechnicalName));
}
