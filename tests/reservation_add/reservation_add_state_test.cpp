// The reservation editor's rules without its page: the phone mask, the
// all-day end, validity and unsaved changes, the start-up proposals, the
// venue's wall clock against the saved instants, and saving through the
// terminal's store and through the cloud client (lost and refused answers).

#include "screens/reservation_add/reservation_add_page_state.h"

#include "reservations/reservations_fixture.h"

#include "components/dialog_manager.h"
#include "keyboard/text_controller.h"
#include "records/check.h"
#include "records/organization.h"
#include "records/product.h"
#include "records/reservation.h"
#include "services/reservations/reservations_repository.h"
#include "support/fake_clock_drive.h"

#include <QDeadlineTimer>

#include <ctime>

using namespace zelmora;
using namespace zelmora::testing;
using ui::PhoneMask;
using ui::ReservationAddInputs;
using ui::ReservationAddPageState;

namespace {

// Shared base of the editor tests. It builds editors over the fixture's state, fills or loads
// them, and reads back what they queued in the terminal's store or posted to the cloud. A test can
// hold several editors at once, for example one that creates a record and a second that opens it
// again.
class ReservationEditor : public ReservationsFixture {
 protected:
  // The editors go first because they were built on *state, which belongs to the base fixture.
  // With the order reversed they would be destroyed after the base had torn down what they refer
  // to.
  void TearDown() override {
    editors.clear();
    ReservationsFixture::TearDown();
  }
  // The returned reference stays valid while more editors are made: the vector holds unique_ptrs,
  // so its growth moves the pointers and not the editors. A loading editor gets only start() here;
  // loadReservation() is a separate step.
  ReservationAddPageState& editor(ReservationAddInputs inputs = {}) {
    editors.push_back(std::make_unique<ReservationAddPageState>(*state, std::move(inputs)));
    editors.back()->start();
    return *editors.back();
  }
  // Opens an existing reservation and runs its load to the end. Without a repository the record
  // comes from the terminal's store, with one from the cloud client. A failed load is reported by
  // EXPECT, which does not stop the test, so callers that dereference loaded fields should assert
  // them first.
  ReservationAddPageState& loaded(const QString& id, std::shared_ptr<reservations::ReservationsRepository> repo = {}) {
    ReservationAddInputs inputs;
    inputs.reservationId = id;
    inputs.reservationsRepository = std::move(repo);
    ReservationAddPageState& e = editor(std::move(inputs));
    runAdvancing(e.loadReservation());
    EXPECT_TRUE(e.reservation) << e.loadError.value_or(QString()).toStdString();
    return e;
  }
  // A new table reservation of the venue at table t1, 2024-03-08 19:00 to 21:00 on its clock.
  ReservationAddPageState& filled() {
    // The order of these calls matters. The organization comes first because the type
    // "reservation" is refused for a venue without tables, and because changing the organization
    // drops the chosen table. No end is picked: 21:00 is the two-hour default that follows from
    // the 19:00 start.
    ReservationAddPageState& e = editor();
    e.selectOrganization(kShiftsOrg);
    EXPECT_TRUE(e.chooseType(QStringLiteral("reservation")));
    // A picked time is the venue's wall clock carried in a UTC DateTime, not an instant. Here
    // 19:00 means 19:00 in Moscow, which is saved as 16:00 UTC.
    e.applyPickedStart(DateTime::utc(2024, 3, 8, 19, 0));
    e.selectTable(QStringLiteral("t1"));
    return e;
  }
  void setHours(const Json& opens, const Json& closes) {
    // Works on a copy and swaps it into the list, so whoever still holds the earlier organization
    // record does not see its hours change. The new hours replace both maps whole, so weekdays
    // left out by one case cannot leak in from the case before.
    auto org = state->getOrganizationById(kShiftsOrg)->makeCopy();
    org->startHours = std::make_shared<Json>(opens);
    org->endHours = std::make_shared<Json>(closes);
    auto list = state->organizations();
    for (auto& o : list)
      if (o->id == kShiftsOrg) o = org;
    state->setOrganizations(list);
  }
  std::vector<PendingOperation> queued(const char* type) {
    std::vector<PendingOperation> out;
    for (const PendingOperation& op : state->getPendingOperations())
      if (op.type == QLatin1String(type)) out.push_back(op);
    return out;
  }
  // Returns the bodies in request order. Parsing is told not to throw, so a body that is not JSON
  // still takes its place as a discarded value and the size of the result equals the number of
  // matching requests.
  std::vector<Json> cloudBodies(const char* method, const char* path) {
    std::vector<Json> out;
    for (const auto& r : mobile.http().requestsTo(QString::fromLatin1(path)))
      if (r.method == method) out.push_back(Json::parse(r.body.toStdString(), nullptr, false));
    return out;
  }
  // The price and the discounted price are the same, so a line starts without a discount. The
  // quantity stays 1 unless given.
  static Json preorderLine(const char* id, const char* name, double price, double quantity = 1) {
    return Json{{"_id", id}, {"name", name}, {"price", price}, {"priceWithDiscounts", price}, {"quantity", quantity},
                {"servingNumber", 1}, {"tablePersonNumber", 1}};
  }

  // For results that arrive through the event loop rather than by moving the fake clock. The limit
  // of ten seconds is real time, and the condition is evaluated once more at the end, so one that
  // became true during the last pump still counts.
  template <typename F>
  bool waitUntil(F condition) {
    QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!condition() && !deadline.hasExpired()) pumpEvents(std::chrono::milliseconds(5));
    return condition();
  }

  // Owns the editors of one test in the order they were made. The all-day test relies on that
  // order when it takes back() after its loop.
  std::vector<std::unique_ptr<ReservationAddPageState>> editors;
};

}  // namespace

TEST(PhoneMask, TypedPastedAndRefusedNumbers) {
  using keyboard::TextValue;
  // One edit of the field: the text before it, the text the edit would leave, and the text the
  // mask lets through. A refused edit shows the text from before.
  struct Case {
    const char* last;
    const char* next;
    const char* shown;
  };
  // Digits are grouped 3-3-2-2, and a separator appears only once a digit follows it: "(912" stays
  // open and "(912) 3" closes the bracket. In the row that types an 11th digit, 712 345 67 89 and
  // 1 make 71234567891; the leading 7 is taken as the country code, and 1234567891 is shown as
  // "(123) 456-78-91".
  const Case cases[] = {
      {"", "9", "(9"},
      {"(91", "(912", "(912"},
      {"(912", "(9123", "(912) 3"},
      {"(912) 345-67-8", "(912) 345-67-89", "(912) 345-67-89"},
      {"", "+7 912 345-67-89", "(912) 345-67-89"},   // pasted whole
      {"", "8 (912) 345-67-89", "(912) 345-67-89"},  // eleven digits from 8
      {"", "79123456789", "(912) 345-67-89"},
      {"(712) 345-67-89", "(712) 345-67-891", "(123) 456-78-91"},  // an 11th digit drops the leading 7
      {"(912) 345-67-89", "(912) 345-67-890", "(912) 345-67-89"},  // 11 digits from 9: refused
      {"(91", "+", "(91"},                                       // a lone plus
      {"", "+1 912", ""},                                        // a plus and another country
      {"(912", "(912) 3456789012", "(912"},                      // more than 11 digits
      {"(912) 3", "(912) ", "(912"},                             // deleting the digit takes the separator
      {"(912) 3", "(912)3", "(912"},                             // a separator deleted alone takes the digit before the cursor
  };
  for (const Case& c : cases) {
    // The cursor is put at the end of both texts, as after typing or pasting there. It matters for
    // the last row, where the digit to remove is found from the cursor. The length is taken from
    // the decoded QString because the cursor counts its characters, not UTF-8 bytes.
    const TextValue last = TextValue::withCursor(QString::fromUtf8(c.last), int(QString::fromUtf8(c.last).size()));
    const TextValue next = TextValue::withCursor(QString::fromUtf8(c.next), int(QString::fromUtf8(c.next).size()));
    EXPECT_EQ(PhoneMask::apply(last, next).text, QString::fromUtf8(c.shown)) << c.last << " -> " << c.next;
  }
}

TEST_F(ReservationEditor, ThePhoneFieldFormatsProgramChangesAndClearsWithItsMask) {
  ReservationAddPageState& e = editor();
  // Text set by the program passes through the same mask as typed text, so a number from a saved
  // record may arrive in its full form.
  e.guestPhoneController()->setText(QStringLiteral("+7 (912) 345-67-89"));
  EXPECT_EQ(e.guestPhoneController()->text(), QStringLiteral("(912) 345-67-89"));
  e.guestPhoneController()->setText(QStringLiteral("+1 555"));
  EXPECT_EQ(e.guestPhoneController()->text(), QStringLiteral("(912) 345-67-89")) << "refused: the previous value stays";
  // A refused change falls back to the previous value, so clearing must reset that value too.
  // Otherwise the old number could take part in judging the digit that comes next.
  e.clearPhone();
  EXPECT_EQ(e.guestPhoneController()->text(), QString());
  e.guestPhoneController()->setText(QStringLiteral("4"));
  EXPECT_EQ(e.guestPhoneController()->text(), QStringLiteral("(4")) << "the next digit starts a new number";
}

TEST_F(ReservationEditor, TheAllDayEndFollowsTheVenuesHours) {
  // 2024-03-08 is a Friday.
  struct Case {
    const char* what;
    Json opens;
    Json closes;
    DateTime start;
    DateTime end;
  };
  // Hours are maps from a weekday to a time, and an empty object means that no day has any.
  const Json none = Json::object();
  // The rule behind these rows: a closing that is not after the opening belongs to the next day,
  // so Friday 10:00-02:00 ends on Saturday at 02:00. A start at Saturday 01:00 still lies in
  // Friday's shift and takes its closing. If Friday closed at 23:00, that shift is over and
  // Saturday's own closing, 22:00, is used. A closing that is absent or cannot be parsed gives
  // 23:59 of the start day.
  const Case cases[] = {
      {"no hours", none, none, DateTime::utc(2024, 3, 8, 18, 0), DateTime::utc(2024, 3, 8, 23, 59)},
      {"Friday 10:00-02:00, start Friday 18:00", Json{{"friday", "10:00"}}, Json{{"friday", "02:00"}},
       DateTime::utc(2024, 3, 8, 18, 0), DateTime::utc(2024, 3, 9, 2, 0)},
      {"every day 10:00-02:00, start Friday 18:00", Json{{"thursday", "10:00"}, {"friday", "10:00"}},
       Json{{"thursday", "02:00"}, {"friday", "02:00"}}, DateTime::utc(2024, 3, 8, 18, 0),
       DateTime::utc(2024, 3, 9, 2, 0)},
      {"Friday 10:00-02:00, start Saturday 01:00", Json{{"friday", "10:00"}}, Json{{"friday", "02:00"}},
       DateTime::utc(2024, 3, 9, 1, 0), DateTime::utc(2024, 3, 9, 2, 0)},
      {"Friday closes 23:00, start Saturday 01:00: Saturday decides",
       Json{{"friday", "10:00"}, {"saturday", "12:00"}}, Json{{"friday", "23:00"}, {"saturday", "22:00"}},
       DateTime::utc(2024, 3, 9, 1, 0), DateTime::utc(2024, 3, 9, 22, 0)},
      {"no opening, closing before the start", none, Json{{"friday", "01:00"}}, DateTime::utc(2024, 3, 8, 18, 0),
       DateTime::utc(2024, 3, 9, 1, 0)},
      {"a closing that does not parse", Json{{"friday", "10:00"}}, Json{{"friday", "25:00"}},
       DateTime::utc(2024, 3, 8, 18, 0), DateTime::utc(2024, 3, 8, 23, 59)},
  };
  for (const Case& c : cases) {
    // The hours are in place before the editor is made, and the start is picked before all-day is
    // switched on, because the end is worked out from both. It replaces the two-hour default that
    // came with the start.
    setHours(c.opens, c.closes);
    ReservationAddPageState& e = editor();
    e.selectOrganization(kShiftsOrg);
    e.applyPickedStart(c.start);
    e.toggleAllDay();
    ASSERT_TRUE(e.isAllDay) << c.what;
    ASSERT_TRUE(e.endDateTime) << c.what;
    EXPECT_EQ(e.endDateTime->toText(), c.end.toText()) << c.what;
  }
  // The editor of the last case is still in all-day mode, so it serves to check the way back.
  ReservationAddPageState& e = *editors.back();
  e.toggleAllDay();
  EXPECT_FALSE(e.endDateTime) << "turning all-day off leaves no end";
  // An end picked by hand is an ordinary end and must leave all-day off.
  e.applyPickedEnd(DateTime::utc(2024, 3, 8, 20, 0));
  EXPECT_FALSE(e.isAllDay);
}

TEST_F(ReservationEditor, ValidityLimits) {
  struct Case {
    const char* what;
    // Applied to a freshly filled, valid editor, so a verdict of invalid can come only from this
    // one change.
    std::function<void(ReservationAddPageState&)> change;
    bool valid;
  };
  // Cyrillic on purpose: 200 characters here are 400 bytes in UTF-8, so the case would fail if the
  // limit were counted in bytes.
  const QString name200 = QString(200, u'я');
  // Limits are tried on both sides: 1 and 10000 guests pass, 0 and 10001 do not. The name in
  // blanks is 203 characters long as typed and passes because the blanks around it are not
  // counted. An end equal to the start is refused, so a reservation must last longer than nothing.
  const Case cases[] = {
      {"as filled", [](auto&) {}, true},
      {"guest count 1", [](auto& e) { e.guestCountController()->setText(QStringLiteral("1")); }, true},
      {"guest count 10000", [](auto& e) { e.guestCountController()->setText(QStringLiteral("10000")); }, true},
      {"guest count 0", [](auto& e) { e.guestCountController()->setText(QStringLiteral("0")); }, false},
      {"guest count 10001", [](auto& e) { e.guestCountController()->setText(QStringLiteral("10001")); }, false},
      {"a name of 200 in blanks", [&](auto& e) { e.guestNameController()->setText(QStringLiteral("  ") + name200 + QStringLiteral(" ")); }, true},
      {"a name of 201", [&](auto& e) { e.guestNameController()->setText(name200 + QStringLiteral("я")); }, false},
      {"comments of 4001", [](auto& e) { e.commentsController()->setText(QString(4001, u'x')); }, false},
      {"an end at the start", [](auto& e) { e.applyPickedEnd(*e.startDateTime); }, false},
      {"no end", [](auto& e) { e.endDateTime.reset(); }, false},
      {"an order ignores the end and the guest count",
       [](auto& e) {
         // Either of these two changes alone makes a table reservation invalid, as the rows above
         // show. Choosing "order" last shows that the same form becomes valid through the type
         // alone.
         e.endDateTime.reset();
         e.guestCountController()->setText(QStringLiteral("0"));
         e.chooseType(QStringLiteral("order"));
       },
       true},
      {"no start", [](auto& e) { e.startDateTime.reset(); }, false},
      {"an organization not loaded", [](auto& e) { e.selectedOrganizationId = QStringLiteral("org-gone"); }, false},
  };
  for (const Case& c : cases) {
    ReservationAddPageState& e = filled();
    c.change(e);
    EXPECT_EQ(e.isReservationValid(), c.valid) << c.what;
  }
  ReservationAddPageState& e = filled();
  e.applyPickedEnd(DateTime::utc(2024, 3, 8, 18, 0));
  EXPECT_TRUE(e.endBeforeStart());

  // A venue without tables holds orders only.
  auto bare = std::make_shared<sales::Organization>();
  // No table in the state belongs to this id, and that is what makes the venue one without tables.
  bare->id = QStringLiteral("org-bare");
  bare->cloudPrefix = QStringLiteral("demo");
  auto list = state->organizations();
  list.push_back(bare);
  state->setOrganizations(list);
  ReservationAddPageState& bareEditor = filled();
  bareEditor.selectOrganization(QStringLiteral("org-bare"));
  EXPECT_EQ(bareEditor.reservationType, QStringLiteral("order"));
  EXPECT_FALSE(bareEditor.chooseType(QStringLiteral("reservation")));
  // Writes the field directly, past the refusal of chooseType, to show that validity checks the
  // venue's tables by itself and does not lean on the type having been chosen properly.
  bareEditor.reservationType = QStringLiteral("reservation");
  EXPECT_FALSE(bareEditor.isReservationValid());
}

TEST_F(ReservationEditor, ANewEditorTakesTheDefaultTypeWhenTheTablesComeUnlessATypeWasChosen) {
  ASSERT_TRUE(runVoidTask(state->setTableModeOn(true)));  // a table venue proposes a reservation
  // Kept so that the same tables can be put back later, which plays the part of tables arriving
  // after the editor was opened.
  const auto tables = state->getTables();
  state->setTables({});
  ReservationAddInputs in;
  in.organizationId = kShiftsOrg;
  ReservationAddPageState& untouched = editor(in);
  ReservationAddPageState& chosen = editor(in);
  ASSERT_EQ(untouched.reservationType, QStringLiteral("order")) << "no tables yet";
  // The choice equals the value already proposed, so the two editors look the same from here on.
  // What tells them apart is that one type was chosen and the other only proposed.
  EXPECT_TRUE(chosen.chooseType(QStringLiteral("order")));
  untouched.followDefaultType();
  EXPECT_EQ(untouched.reservationType, QStringLiteral("order")) << "nothing came";
  state->setTables(tables);
  untouched.followDefaultType();
  chosen.followDefaultType();
  EXPECT_EQ(untouched.reservationType, QStringLiteral("reservation"));
  EXPECT_EQ(chosen.reservationType, QStringLiteral("order")) << "a chosen type stays";
}

TEST_F(ReservationEditor, StartUpProposalsFollowTheChosenOrganization) {
  // Unlike a picked time, the initial start is an instant. The editor converts it to the venue's
  // clock, so 16:00 UTC becomes 19:00 in the form.
  const DateTime slot = DateTime::utc(2024, 3, 8, 16, 0);  // 19:00 in Moscow
  {
    ReservationAddInputs in;
    in.organizationId = kShiftsOrg;
    in.tableId = QStringLiteral("t2");
    in.initialStartDateTime = slot;
    ReservationAddPageState& e = editor(in);
    EXPECT_EQ(e.selectedOrganizationId, kShiftsOrg);
    EXPECT_EQ(e.selectedTableId, QStringLiteral("t2"));
    ASSERT_TRUE(e.startDateTime && e.endDateTime);
    EXPECT_EQ(e.startDateTime->toText(), DateTime::utc(2024, 3, 8, 19, 0).toText()) << "on the venue's clock";
    EXPECT_EQ(e.endDateTime->toText(), DateTime::utc(2024, 3, 8, 21, 0).toText()) << "two hours by default";
  }
  {
    // A terminal limited to its own venue opening another venue's slot: nothing of the slot is taken.
    ReservationAddInputs in;
    // The organization falls back to the terminal's own venue, and a table or time meant for the
    // other venue would be wrong there, so the whole slot is dropped and not just the table.
    in.organizationId = QStringLiteral("org-other");
    in.tableId = QStringLiteral("t9");
    in.initialStartDateTime = slot;
    ReservationAddPageState& e = editor(in);
    EXPECT_EQ(e.selectedOrganizationId, kShiftsOrg);
    EXPECT_FALSE(e.selectedTableId);
    EXPECT_FALSE(e.startDateTime);
    EXPECT_FALSE(e.endDateTime);
  }
  {
    // A table of another venue is not taken; the times are.
    ReservationAddInputs in;
    in.organizationId = kShiftsOrg;
    in.tableId = QStringLiteral("t9");
    in.initialStartDateTime = slot;
    // A given end takes the place of the two-hour default: one hour after 19:00 is 20:00, not
    // 21:00.
    in.initialEndDateTime = slot.addSeconds(3600);
    ReservationAddPageState& e = editor(in);
    EXPECT_FALSE(e.selectedTableId);
    ASSERT_TRUE(e.endDateTime);
    EXPECT_EQ(e.endDateTime->toText(), DateTime::utc(2024, 3, 8, 20, 0).toText());
  }
  // The date-time sheet opens at the venue's now cut to the minute, plus ten minutes.
  clock.setNowUs(DateTime::utc(2024, 3, 5, 9, 0, 42).microsecondsSinceEpoch());
  // Worked through: 09:00:42 UTC is 12:00:42 in Moscow, cut to 12:00, plus ten minutes is 12:10.
  // Without the cut the seconds would be carried into the proposal.
  ReservationAddPageState& e = editor();
  ASSERT_EQ(e.selectedOrganizationId, kShiftsOrg);
  EXPECT_EQ(e.pickerInitialValue(true).toText(), DateTime::utc(2024, 3, 5, 12, 10).toText()) << "Moscow's 12:00:42";
}

TEST_F(ReservationEditor, AMoscowPickIsSavedAsItsInstantAndShownOnTheVenuesClockAgain) {
  // The terminal's own clock in UTC, the venue in Moscow.
  const QByteArray zone = qgetenv("TZ");
  // With the terminal's zone different from the venue's, a conversion that used the local zone by
  // mistake would give 19:00 UTC instead of 16:00. The tzset call after it makes the C library
  // take up the changed variable.
  qputenv("TZ", "UTC");
  ::tzset();
  // Restores the zone in a destructor because a failed ASSERT returns from the test at once, and
  // tests that run later in the same process would otherwise inherit UTC.
  struct Restore {
    QByteArray zone;
    ~Restore() {
      qputenv("TZ", zone);
      ::tzset();
    }
  } restore{zone};
  ReservationAddPageState& e = filled();
  e.guestCountController()->setText(QStringLiteral("3"));
  ASSERT_TRUE(e.isReservationValid());
  ASSERT_TRUE(runAdvancing(e.createReservation()));
  ASSERT_TRUE(e.reservation) << e.saveError.value_or(QString()).toStdString();
  EXPECT_EQ(e.reservation->startDateTime, DateTime::utc(2024, 3, 8, 16, 0)) << e.reservation->startDateTime.toText().toStdString();
  ASSERT_TRUE(e.reservation->endDateTime);
  EXPECT_EQ(*e.reservation->endDateTime, DateTime::utc(2024, 3, 8, 18, 0));
  const auto ops = queued("CREATE_RESERVATION");
  ASSERT_EQ(ops.size(), 1u);
  // The queued operation must carry the instant as UTC text with the Z suffix, so that its reader
  // needs no knowledge of the venue's zone.
  EXPECT_EQ(ops[0].data()["reservation"]["startDateTime"], "2024-03-08T16:00:00.000Z");

  // Reads the record back through a second editor, which closes the circle: 19:00 on the form,
  // 16:00 UTC in the store, 19:00 on the form again. If the way back were not exact, an untouched
  // form would count as edited.
  ReservationAddPageState& again = loaded(*e.reservationId);
  ASSERT_TRUE(again.startDateTime);
  EXPECT_EQ(again.startDateTime->hour(), 19);
  EXPECT_FALSE(again.hasReservationChanges()) << "nothing was edited";
}

TEST_F(ReservationEditor, UnsavedChangesOfALoadedReservation) {
  Json j = row("res-1", "confirmed", 60, "t2");
  j["guestPhone"] = "+7 (912) 345-67-89";
  j["comments"] = "У окна";
  auto cloud = std::make_shared<reservations::ReservationsRepository>();
  cloudRow(j);
  struct Case {
    const char* what;
    std::function<void(ReservationAddPageState&)> change;
    bool changed;
  };
  // Values are compared in their cleaned form and not as typed. Blanks around the name or comments
  // are no change, and 89123456789 equals the saved +7 (912) 345-67-89 because both reduce to the
  // same ten digits. An emptied guest count is a change, not a missing answer.
  const Case cases[] = {
      {"nothing", [](auto&) {}, false},
      {"the name in blanks", [](auto& e) { e.guestNameController()->setText(QStringLiteral(" Пётр  ")); }, false},
      {"the name", [](auto& e) { e.guestNameController()->setText(QStringLiteral("Павел")); }, true},
      {"the phone typed again", [](auto& e) { e.guestPhoneController()->setText(QStringLiteral("89123456789")); }, false},
      {"the phone", [](auto& e) { e.guestPhoneController()->setText(QStringLiteral("(912) 345-67-80")); }, true},
      {"the guest count", [](auto& e) { e.guestCountController()->setText(QStringLiteral("3")); }, true},
      {"the guest count emptied", [](auto& e) { e.guestCountController()->clear(); }, true},
      {"the comments in blanks", [](auto& e) { e.commentsController()->setText(QStringLiteral("У окна ")); }, false},
      {"the table", [](auto& e) { e.selectTable(QStringLiteral("t3")); }, true},
      {"the end", [](auto& e) { e.applyPickedEnd(e.endDateTime->addMinutes(30)); }, true},
      {"the start", [](auto& e) { e.applyPickedStart(e.startDateTime->addMinutes(30)); }, true},
      {"the type", [](auto& e) { e.chooseType(QStringLiteral("order")); }, true},
      {"a preorder price", [](auto& e) { e.preorderChanged = true; }, true},
  };
  for (const Case& c : cases) {
    // Each case loads the record anew, since the edits of one case would otherwise count as
    // changes in the next.
    ReservationAddPageState& e = loaded(QStringLiteral("res-1"), cloud);
    ASSERT_EQ(e.guestPhoneController()->text(), QStringLiteral("(912) 345-67-89"));
    c.change(e);
    EXPECT_EQ(e.hasReservationChanges(), c.changed) << c.what;
    // Seating is refused exactly when the form differs from the saved record, since it would act
    // on data that does not match the screen.
    EXPECT_EQ(e.seatingRefusal().has_value(), c.changed) << c.what;
  }
  // The editors that were handed this repository live until TearDown, so it is closed explicitly
  // here and not left to its last owner.
  cloud->close();
}

TEST_F(ReservationEditor, TheEditRuleAndTheLoadError) {
  struct Case {
    const char* status;
    const char* organization;
    bool editable;
  };
  // Only a draft or a confirmed reservation may be edited, and the venue is a separate condition:
  // the last row has an editable status and is still refused.
  const Case cases[] = {
      {"draft", nullptr, true},          {"confirmed", nullptr, true},    {"seated", nullptr, false},
      {"completed", nullptr, false},     {"cancelled", nullptr, false},   {"no_show", nullptr, false},
      {"confirmed", "org-other", false},  // a terminal limited to its own venue
  };
  auto cloud = std::make_shared<reservations::ReservationsRepository>();
  int n = 0;
  for (const Case& c : cases) {
    // A separate id for each row keeps the records apart in the test cloud, which holds all of
    // them by the end of the loop.
    const std::string id = "res-edit-" + std::to_string(++n);
    Json j = row(id.c_str(), c.status);
    if (c.organization) j["organizationId"] = c.organization;
    cloudRow(j);
    ReservationAddPageState& e = loaded(qs(id), cloud);
    EXPECT_EQ(e.canEditReservation(), c.editable) << c.status << " " << (c.organization ? c.organization : "");
  }
  ReservationAddInputs in;
  in.reservationId = QStringLiteral("res-missing");
  in.reservationsRepository = cloud;
  // The editor has been started but its load has not run, so the loading state can be observed.
  // Until the record is there, its status is unknown and editing stays off.
  ReservationAddPageState& e = editor(in);
  EXPECT_TRUE(e.isLoading);
  EXPECT_FALSE(e.canEditReservation()) << "not loaded yet";
  runAdvancing(e.loadReservation());
  EXPECT_FALSE(e.isLoading);
  ASSERT_TRUE(e.loadError);
  EXPECT_FALSE(e.reservation);
  cloud->close();
}

TEST_F(ReservationEditor, ALostCreateAnswerIsRetriedWithTheSameRecord) {
  auto cloud = std::make_shared<reservations::ReservationsRepository>();
  auto& book = standin::cloudReservations(mobile);
  ReservationAddInputs in;
  in.reservationsRepository = cloud;
  int created = 0;
  // Counts completed creations only: it must stay at 0 after the lost answer and reach 1 after the
  // retry, however many requests were sent.
  in.onCreated = [&] { ++created; };
  ReservationAddPageState& e = editor(in);
  e.selectOrganization(kShiftsOrg);
  e.chooseType(QStringLiteral("reservation"));
  e.applyPickedStart(DateTime::utc(2024, 3, 8, 19, 0));
  e.selectTable(QStringLiteral("t1"));
  book.dropCreateAnswers = 100;  // every attempt of the client
  runAdvancing(e.createReservation());
  EXPECT_TRUE(e.showSaveError);
  EXPECT_EQ(e.saveError, QStringLiteral("Не удалось подтвердить создание бронирования. Проверьте связь и повторите "
                                        "попытку. Повторная попытка отправит исходное бронирование."));
  // With no answer the editor cannot know whether the record was created, so it keeps the very
  // record it sent. The form is locked because a retry sends that record again, and edits made
  // meanwhile would not be part of it.
  ASSERT_TRUE(e.pendingReservation);
  EXPECT_TRUE(e.formLocked());
  EXPECT_TRUE(e.sendEnabled()) << "the retry stays possible";
  EXPECT_FALSE(e.isSaving);
  EXPECT_EQ(created, 0);

  book.dropCreateAnswers = 0;
  runAdvancing(e.createReservation());
  ASSERT_TRUE(e.reservation);
  EXPECT_FALSE(e.showSaveError);
  EXPECT_FALSE(e.pendingReservation);
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(e.reservationId);
  // Repeated sends do not add up because they carry the same reservationTechnicalName. A fresh
  // name on the retry would book the table twice.
  EXPECT_EQ(book.records("demo", u8(kShiftsOrg)).size(), 1u) << "the stand-in holds one reservation";
  const auto bodies = cloudBodies("POST", "/reservation");
  // A lower bound and not an exact count, because the client may make several attempts of its own
  // within one save.
  ASSERT_GE(bodies.size(), 2u);
  for (const Json& b : bodies)
    EXPECT_EQ(b["reservation"]["reservationTechnicalName"], bodies[0]["reservation"]["reservationTechnicalName"]);
  cloud->close();
}

TEST_F(ReservationEditor, ARefusedCreateShowsTheReasonAndTheNextOneIsANewRecord) {
  auto cloud = std::make_shared<reservations::ReservationsRepository>();
  ReservationAddInputs in;
  in.reservationsRepository = cloud;
  ReservationAddPageState& e = editor(in);
  e.selectOrganization(kShiftsOrg);
  e.chooseType(QStringLiteral("reservation"));
  e.applyPickedStart(DateTime::utc(2024, 3, 8, 19, 0));
  // Queued for one request, so the first create is refused and the second gets the usual answer.
  mobile.http().queue("POST", QStringLiteral("/reservation"),
                      standin::ReservationBook::failure(standin::ReservationBook::Failure::refusalWithMessage, 400,
                                                        "Стол занят."));
  runAdvancing(e.createReservation());
  EXPECT_TRUE(e.showSaveError);
  EXPECT_EQ(e.saveError, QStringLiteral("Стол занят."));
  // A refusal is a definite answer: nothing was created, so no record is kept for a retry and the
  // form opens for correction.
  EXPECT_FALSE(e.pendingReservation);
  EXPECT_FALSE(e.formLocked());
  runAdvancing(e.createReservation());
  ASSERT_TRUE(e.reservation);
  const auto bodies = cloudBodies("POST", "/reservation");
  // Exactly two requests for two saves: the client does not repeat a refused one by itself.
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_NE(bodies[0]["reservation"]["reservationTechnicalName"], bodies[1]["reservation"]["reservationTechnicalName"]);
  cloud->close();
}

TEST_F(ReservationEditor, EditedPricesAreSavedAfterTheUpdateAndPrintsRecordTheCheck) {
  // A new reservation with a preorder of two lines, created through the terminal's store.
  ReservationAddPageState& e = filled();
  // The preorder is set as raw JSON, and productsOrdered stays unfilled until loadPreorderProducts
  // reads the lines from it.
  e.preorder = std::make_shared<const Json>(
      Json{{"tableMode", true},
           {"servings", Json::array()},
           {"productsOrdered", Json::array({preorderLine("l1", "Борщ", 350, 2), preorderLine("l2", "Хлеб", 40)})}});
  e.loadPreorderProducts();
  ASSERT_EQ(e.productsOrdered.size(), 2u);
  e.guestPhoneController()->setText(QStringLiteral("9123456789"));
  runAdvancing(e.createReservation());
  ASSERT_TRUE(e.reservation);
  const QString id = *e.reservationId;
  EXPECT_EQ(e.productsOrdered.size(), 2u) << "the lines come back from the saved reservation";

  ReservationAddPageState& edit = loaded(id);
  ASSERT_EQ(edit.productsOrdered.size(), 2u);
  EXPECT_FALSE(edit.hasReservationChanges());
  // Lowers the first line from 350 to 300 and leaves the second at 40, so that the saved operation
  // can be checked for both.
  edit.setLinePrice(edit.productsOrdered[0], 300);
  EXPECT_TRUE(edit.hasReservationChanges());
  EXPECT_TRUE(edit.printDisabled()) << "no print of unsaved prices";
  // The same call that creates a new reservation saves changes when the editor holds a loaded one,
  // which is why UPDATE_RESERVATION is expected below.
  runAdvancing(edit.createReservation());
  EXPECT_FALSE(edit.showSaveError) << edit.saveError.value_or(QString()).toStdString();
  EXPECT_FALSE(edit.preorderChanged);
  EXPECT_FALSE(edit.hasReservationChanges());
  ASSERT_EQ(queued("UPDATE_RESERVATION").size(), 1u);
  const auto preorders = queued("UPDATE_RESERVATION_PREORDER");
  // A count of one also shows that the earlier creation queued no such operation: its preorder
  // travelled with the new record.
  ASSERT_EQ(preorders.size(), 1u) << "the preorder follows the update";
  const Json data = preorders[0].data();
  // The operation carries the whole preorder, including the line whose price did not change.
  EXPECT_EQ(data["resultReservation"]["preorder"]["productsOrdered"][0]["price"], 300.0);
  EXPECT_EQ(data["resultReservation"]["preorder"]["productsOrdered"][1]["price"], 40.0);

  ASSERT_TRUE(edit.showsPrintButtons());
  EXPECT_FALSE(edit.printDisabled());
  auto check = runAdvancing(edit.recordPreorderPrinting(QStringLiteral("PRINT_RESERVATION_PREORDER")));
  // Both levels need checking before the double dereference: that the run gave a result, and that
  // the result holds a record.
  ASSERT_TRUE(check && *check);
  const auto& printed = **check;
  EXPECT_EQ(printed.checkTechnicalName, QStringLiteral("reservation_") + id);
  EXPECT_EQ(printed.productsOrdered.size(), 2u);
  const Json form = printed.toJson();
  // Ten digits were typed, and the printed form carries the number with the country code 7 in
  // front.
  EXPECT_EQ(form["clientPhone"], "79123456789");
  // The expected text is the instant 16:00 UTC converted to the terminal's local time, so the
  // check holds in whichever zone the test runs.
  EXPECT_EQ(form["makeUntilDateTime"], u8(DateTime::utc(2024, 3, 8, 16, 0).toLocal().toText()));
  EXPECT_EQ(form["tableName"], "1");
  EXPECT_EQ(queued("PRINT_RESERVATION_PREORDER").size(), 1u);
  EXPECT_FALSE(edit.reservationHistory) << "a print drops the history";
}

TEST_F(ReservationEditor, PreorderRefusalsAndAnOrganizationChangeDropsAPendingPreorder) {
  ReservationAddPageState& e = filled();
  e.guestCountController()->setText(QStringLiteral("0"));
  EXPECT_EQ(e.preorderRefusal(), QStringLiteral("Укажите количество гостей от 1 до 10000."));
  e.guestCountController()->setText(QStringLiteral("2"));
  EXPECT_FALSE(e.preorderRefusal());
  // The record handed to the preorder page is built from the unsaved form, with the start already
  // converted from the venue's 19:00 to its instant.
  const auto handed = e.reservationForPreorderPage();
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->startDateTime, DateTime::utc(2024, 3, 8, 16, 0));
  EXPECT_EQ(handed->tableName, QStringLiteral("1"));
  EXPECT_EQ(handed->guestCount, 2);

  // Plays the preorder page: it returns a copy with lines added, and the record that was handed
  // out stays as it was.
  auto saved = handed->makeCopy();
  saved->preorder = std::make_shared<const Json>(Json{{"productsOrdered", Json::array({preorderLine("l1", "Борщ", 350)})}});
  e.applyPreorderResult(saved);
  ASSERT_EQ(e.productsOrdered.size(), 1u);
  // Asked before the change because the lines would be lost. selectOrganization itself does not
  // ask; it drops the preorder and the table at once, so the caller has to put the question first.
  EXPECT_TRUE(e.organizationChangeNeedsConfirmation(QStringLiteral("org-other")));
  EXPECT_FALSE(e.organizationChangeNeedsConfirmation(kShiftsOrg));
  e.selectOrganization(QStringLiteral("org-other"));
  EXPECT_TRUE(e.productsOrdered.empty());
  EXPECT_FALSE(e.preorder);
  EXPECT_FALSE(e.selectedTableId);

  ReservationAddPageState& none = editor();
  none.selectedOrganizationId.reset();
  EXPECT_EQ(none.preorderRefusal(), QStringLiteral("Выберите заведение."));
}

TEST_F(ReservationEditor, GuestSuggestionsWaitForThreeDigitsAndHalfASecond) {
  ReservationAddPageState& e = editor();
  // Counts the requests sent so far. The checks compare with the number taken at the start, so
  // requests made before do not matter.
  const auto asked = [&] { return mobile.http().requestsTo(QStringLiteral("/guestFindSuggestions")).size(); };
  const auto before = asked();
  e.guestPhoneController()->setText(QStringLiteral("91"));
  e.searchGuests(true);
  EXPECT_FALSE(e.isSearchingGuests);
  EXPECT_FALSE(e.searchScheduled());
  e.guestPhoneController()->setText(QStringLiteral("912"));
  e.searchGuests(true);
  EXPECT_TRUE(e.isSearchingGuests) << "the spinner at once";
  // This call comes before every step of the fake clock in this test, and a step added later
  // should keep that order.
  zelmora::testing::awaitCallsBeforeFakeStep();
  // One millisecond short of the half second, so a delay that is too short is caught here.
  clock.advanceMs(499);
  pumpEvents();
  EXPECT_EQ(asked(), before);
  // The name field drops the waiting search.
  e.searchGuests(false);
  EXPECT_FALSE(e.isSearchingGuests);
  zelmora::testing::awaitCallsBeforeFakeStep();
  // Together with the 499 ms above this goes well past the first search's half second. Had that
  // search survived the switch to the name field, its request would show up now.
  clock.advanceMs(600);
  pumpEvents();
  EXPECT_EQ(asked(), before) << "nothing was sent";
  e.searchGuests(true);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(500);
  // The fake clock has done its part by releasing the request. The answer comes back through the
  // event loop, so it is awaited in real time.
  ASSERT_TRUE(waitUntil([&] { return !e.isSearchingGuests; }));
  EXPECT_EQ(asked(), before + 1);
  const auto bodies = cloudBodies("POST", "/guestFindSuggestions");
  // The search text is the bare digits, without the bracket that the field shows.
  EXPECT_EQ(bodies.back()["searchText"], "912");
}
