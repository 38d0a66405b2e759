// Reservation cards on the terminal's reservations tab against the demo
// venue's relay box, which serves the terminal's reservation store: cancel and
// no-show with their confirmations, a change the store refuses, seating at the
// reserved table, at another free table, into an open check and an order's
// check; the pictures of the cards, their preorder and the seat sheets.

#include "ui/demo_venue_relay_box_test.h"

#include "components/reservations/reservation_list_item.h"
#include "components/reservations/reservation_preorder.h"
#include "components/reservations/reservation_seat_button.h"
#include "components/reservations/reservation_card_header.h"
#include "components/navigator.h"
#include "records/reservation.h"
#include "relay_box/reservation_endpoints.h"
#include "screens/reservations/reservations_list.h"
#include "screens/reservations/reservations_page.h"
#include "services/reservations/reservations_repository.h"
#include "state/floor_plan/app_state_model_floor_plan.h"
#include "support/found.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using BookJson = standin::ReservationBook::Json;

// Drives the real reservations tab of the signed-in terminal and checks both ends: what the
// widgets show and which operations the relay box received. The helpers return null or an empty
// list when something is not there, so each test asserts before it goes on.
class ReservationCardScreenTest : public DemoVenueRelayBoxTest {
 protected:
  // This is the relay box's own book, not a copy: a row put here is what the terminal gets on its
  // next load.
  standin::ReservationBook& book() { return standin::relayBoxReservations(relay); }

  // The demo venue's row of that id for today, as the relay box holds it.
  static BookJson demoRow(const char* id) {
    // An unknown id is recorded as a failure and an empty object is returned. FAIL() could not be
    // used here, since it returns without a value and this function has to return one.
    for (const BookJson& row : standin::ReservationBook::demoVenueToday(demo::cloudPrefix, demo::organizationId,
                                                                       demo::organizationName))
      if (row["_id"] == id) return row;
    ADD_FAILURE() << id;
    return BookJson::object();
  }

  // Signs in as the manager with both shifts open and opens the reservations tab.
  ReservationsList* openCards(std::size_t atLeast = 4, QSize size = {1280, 800}) {
    // The shifts are stored before signing in, so the terminal starts its session with them open.
    storeOpenShifts();
    signInAt(demo::manager.pin, size);
    // A fatal assertion inside signInAt leaves just that function, so the failure has to be asked
    // for here or the test would carry on without a session.
    if (HasFatalFailure()) return nullptr;
    // The tab comes with the references of the first full pass.
    if (!openLateTab<ReservationsPage>(QStringLiteral("Брони"))) return nullptr;
    // The current page is looked up anew on each tick, because the tab may not be there yet when
    // the wait begins.
    waitWhileTicking([&] {
      auto* p = qobject_cast<ReservationsPage*>(app->home()->currentTabPage());
      return p && std::size_t(p->list()->cardCount()) >= atLeast;
    });
    // The count is checked again after the wait, which may also have ended by running out of time.
    // The caller then gets null instead of a half-filled list.
    auto* p = qobject_cast<ReservationsPage*>(app->home()->currentTabPage());
    return p && std::size_t(p->list()->cardCount()) >= atLeast ? p->list() : nullptr;
  }
  // The card of that reservation, expanded; found anew on every use, as a
  // reload of the list makes its cards again.
  zelmora::testing::Found<ReservationListItem> expand(ReservationsList* page, const char* id) {
    const QString key = QString::fromLatin1(id);
    // The lambda holds the key by value because the returned object runs it again after this
    // function has ended.
    zelmora::testing::Found<ReservationListItem> card([page, key] { return page->card(key); });
    // The header button toggles, so clicking it on a card that is already open would close it.
    if (card && !card->isExpanded()) click(card->header()->toggleButton());
    settle();
    return card;
  }
  // The list loaded anew after a change, without that reservation.
  static bool reloadedWithout(ReservationsList* page, const char* id) {
    // Both conditions are needed: a card that is absent while the list is still loading does not
    // prove that the reloaded list lacks it.
    return !page->isLoading() && page->card(QString::fromLatin1(id)) == nullptr;
  }
  ReservationsList* backToCards() {
    if (!tapTab(QStringLiteral("Брони"))) return nullptr;
    settle();
    auto* p = qobject_cast<ReservationsPage*>(app->home()->currentTabPage());
    // The tab reloads when chosen: the list shows its loading mark until the store answers.
    if (p) waitWhileTicking([&] { return !p->list()->isLoading() && p->list()->cardCount() > 0; });
    return p ? p->list() : nullptr;
  }

  // The open action sheet's buttons, top to bottom.
  QStringList sheetButtons() const {
    // An empty result also means that no sheet is open, which is how the order test shows that
    // none appeared. Dialogs do not count, as the top route has to be of the sheet kind.
    QStringList out;
    Route* r = app->navigator()->top();
    if (!r || r->kind() != RouteKind::Sheet) return out;
    for (auto* b : r->content()->findChildren<QPushButton*>()) out << b->text();
    return out;
  }
  bool sheetShows(const QString& title) const {
    Route* r = app->navigator()->top();
    if (!r || r->kind() != RouteKind::Sheet) return false;
    for (auto* l : r->content()->findChildren<QLabel*>())
      if (l->text() == title) return true;
    return false;
  }
  void pressInSheet(const QString& label) {
    Route* r = app->navigator()->top();
    ASSERT_TRUE(r && r->kind() == RouteKind::Sheet) << label.toStdString();
    // Returns straight after the click, since the click may close the sheet and the button
    // pointers collected here may not outlive it.
    for (auto* b : r->content()->findChildren<QPushButton*>())
      if (b->text() == label) return click(b);
    FAIL() << label.toStdString() << " among " << sheetButtons().join(u" | ").toStdString();
  }
  void pressInSheetStartingWith(const QString& prefix) {
    // Finds the full label first and then presses by it, which suits rows whose text goes on with
    // table, hall, name and sum.
    for (const QString& b : sheetButtons())
      if (b.startsWith(prefix)) return pressInSheet(b);
    FAIL() << prefix.toStdString() << " among " << sheetButtons().join(u" | ").toStdString();
  }
  // The store's own record now.
  std::shared_ptr<sales::Reservation> stored(const char* id) {
    // Asks the store and not the list on screen, because a cancelled or no-show reservation leaves
    // today's list while its record remains. Null means that the load failed or found nothing.
    auto repository = state->getReservationsRepository();
    auto answer = zelmora::testing::runTask(repository->loadReservationById(state->getCloudApiUrl(), QString::fromLatin1(id)));
    repository->close();
    return answer && *answer ? (*answer)->reservation : nullptr;
  }
  void waitForSeatingToEnd(ReservationListItem* card) {
    // The card may be destroyed during the seating, when the list is rebuilt. The guarded pointer
    // then turns null, and the wait ends instead of reading a deleted widget.
    QPointer<ReservationListItem> c(card);
    waitWhileTicking([&] { return !c || !c->seating(); });
  }
  // Its assertions leave just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE. A null
  // tableId skips the table check, as for an order that is opened without choosing a table.
  void expectTheSeatedCheckOnTheTill(const char* tableId) {
    // The seating reloads the tables and today's reservations first.
    ASSERT_TRUE(waitWhileTicking([&] { return qobject_cast<SpotOrdersPage*>(app->home()->currentTabPage()) != nullptr; }, 600))
        << "the till tab is selected after the seating; tab " << state->currentTabIndex() << ", dialog "
        << dialogMessage().toStdString();
    auto current = state->getCurrentCheck();
    ASSERT_TRUE(current);
    if (tableId) {
      ASSERT_TRUE(state->getCurrentTable());
      EXPECT_EQ(state->getCurrentTable()->id, QString::fromLatin1(tableId));
    }
  }
  // An open check of the demo venue at table `table` of the main hall.
  void openCheckAt(const char* table, const char* number) {
    // The check carries the table's name, not its id, and its technical name comes from the
    // number: "14" gives "demo-check-14", which the seating test looks for later. It has no
    // products, so its total is zero.
    Json j = {{"checkHumanName", number},
              {"checkTechnicalName", std::string("demo-check-") + number},
              {"cloudPrefix", demo::cloudPrefix},
              {"organizationId", demo::organizationId},
              {"terminalId", demo::terminalId},
              {"schemaVersion", 3},
              {"tableName", table},
              {"hallName", "Основной зал"},
              {"openedBy", demo::manager.name},
              {"openedById", demo::manager.id},
              {"servings", {{{"servingNumber", 1}, {"tablePersonsNumbers", {1, 2}}}}},
              {"fiscalGroups", {{{"fiscalGroupNumber", 1}, {"businessUnitId", demo::businessUnitId1}, {"paymentMethods", Json::object()}},
                                {{"fiscalGroupNumber", 2}, {"businessUnitId", demo::businessUnitId2}, {"paymentMethods", Json::object()}}}},
              {"productsOrdered", Json::array()}};
    zelmora::testing::runVoidTask(state->updateInLocalChecks(sales::Check::fromJson(j, std::nullopt), true));
  }
};

// A confirmed reservation with one failed prepayment, late today at table 4.
BookJson prepaidRow(const BookJson& like) {
  // Works on a copy and changes id, number, table and guest, so the row can stand in the book
  // beside the one it came from. The start time is inherited, which keeps it on today's list.
  BookJson row = like;
  row["_id"] = "demo-res-prepaid";
  row["reservationNumber"] = "105";
  row["tableId"] = "demo-table-4";
  row["tableName"] = "4";
  row["guestName"] = "Ольга";
  // The payment has failed, so its 150000 cents do not count as available, although the record
  // still has a prepayment.
  row["prepayments"] = BookJson::parse(R"([{"prepaymentTechnicalName":"demo-pp-1","businessUnitId":"demo-bu-1",
      "businessUnitInn":"7701234567","amountCents":150000,"currency":"RUB","status":"failed",
      "createdDateTime":"2024-03-05T10:00:00.000Z"}])");
  return row;
}

TEST_F(ReservationCardScreenTest, CancelAndNoShowAskTheirQuestionQueueTheChangeAndTheListReloads) {
  // The row goes into the book before the tab is opened, so the first load already brings it: the
  // four demo cards plus this one make the 5 waited for.
  book().put(prepaidRow(demoRow("demo-res-confirmed")));
  ReservationsList* page = openCards(5);
  ASSERT_NE(page, nullptr);

  const auto card = expand(page, "demo-res-prepaid");
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->cancelButton(), nullptr);
  // The failed payment adds nothing, hence 0,00. The text is waited for, because it need not be
  // there at the moment the card expands.
  EXPECT_TRUE(waitFor([&] { return card && card->shownTexts().contains(u"Внесена предоплата: 0,00 ₽"_qs); }, std::chrono::seconds(5)))
      << (card ? card->shownTexts().join(u'\n').toStdString() : "no card");
  // Asserted again because the card is looked up on each use, and the list may have been rebuilt
  // during the wait.
  ASSERT_NE(card, nullptr);
  click(card->cancelButton());
  EXPECT_EQ(dialogMessage(), u"Отменить бронирование? Оно будет перенесено в архив. Предоплата сохранится. "
                             u"Вернуть её можно в подробностях бронирования."_qs);
  pressInDialog(u"Да"_qs);
  // The operation has to arrive at the relay box before its contents are read; back() on an empty
  // list would be undefined.
  ASSERT_TRUE(reached("CHANGE_RESERVATION_STATUS"));
  EXPECT_EQ(received("CHANGE_RESERVATION_STATUS").back()["operationData"]["status"], "cancelled");
  ASSERT_TRUE(waitWhileTicking([&] { return reloadedWithout(page, "demo-res-prepaid"); }))
      << "the reloaded list of today's reservations holds no finished one";
  auto cancelled = stored("demo-res-prepaid");
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->status, u"cancelled"_qs);
  // The reloaded record in a card of its own reads "Отменено".
  ReservationListItem archived(*state, cancelled, [] {}, [] {}, nullptr);
  EXPECT_TRUE(archived.header()->subtitleLabel()->text().endsWith(u"Отменено"_qs)) << archived.header()->subtitleLabel()->text().toStdString();

  // No-show: the plain question, then "no_show".
  const auto confirmed = expand(page, "demo-res-confirmed");
  ASSERT_NE(confirmed, nullptr);
  ASSERT_NE(confirmed->noShowButton(), nullptr);
  click(confirmed->noShowButton());
  EXPECT_EQ(dialogMessage(), u"Отметить, что гости не пришли? Бронирование будет перенесено в архив."_qs);
  pressInDialog(u"Нет, отмена"_qs);
  ASSERT_NE(confirmed, nullptr);
  // The flag has to be down again after declining, or the second click on the same button just
  // below could not start the change.
  EXPECT_FALSE(confirmed->busy()) << "declining the question changes nothing";
  click(confirmed->noShowButton());
  pressInDialog(u"Да"_qs);
  // The count is 2 because the cancellation above already sent one operation of this kind; waiting
  // for one would succeed at once and read the old entry.
  ASSERT_TRUE(reached("CHANGE_RESERVATION_STATUS", 2));
  EXPECT_EQ(received("CHANGE_RESERVATION_STATUS").back()["operationData"]["status"], "no_show");
  ASSERT_TRUE(waitWhileTicking([&] { return reloadedWithout(page, "demo-res-confirmed"); }));
  EXPECT_EQ(stored("demo-res-confirmed")->status, u"no_show"_qs);
}

TEST_F(ReservationCardScreenTest, AChangeTheStoreRefusesShowsItsTextAndFreesTheButtons) {
  ReservationsList* page = openCards();
  ASSERT_NE(page, nullptr);
  const auto card = expand(page, "demo-res-confirmed");
  ASSERT_NE(card, nullptr);
  // Another terminal seats the guests; the store learns it before the card repaints.
  BookJson seated = demoRow("demo-res-confirmed");
  // Changes the row in the relay box alone. The card on screen keeps the confirmed record it was
  // built from, which is the conflict this test needs.
  seated["status"] = "seated";
  book().put(seated);
  {
    auto repository = state->getReservationsRepository();
    // Loads today's list through the repository directly, past the widgets. The store takes in the
    // seated record while the card is left as it was.
    auto page1 = zelmora::testing::runTask(repository->loadReservationsByToken(
        state->getCloudApiUrl(), false, std::nullopt, QString::fromLatin1(demo::organizationId), u"today"_qs));
    repository->close();
    ASSERT_TRUE(page1 && *page1);
  }
  ASSERT_NE(card->cancelButton(), nullptr) << "the card still shows the confirmed record";
  click(card->cancelButton());
  EXPECT_EQ(dialogMessage(), u"Отменить бронирование? Оно будет перенесено в архив."_qs) << "no prepayment: no sentence";
  pressInDialog(u"Да"_qs);
  // The question has closed with "Да", so the next dialog to appear is the refusal with the
  // store's own text.
  ASSERT_TRUE(waitWhileTicking([&] { return topDialog() != nullptr; }, 50));
  EXPECT_EQ(dialogMessage(), u"Статус бронирования уже изменён."_qs);
  ASSERT_NE(card, nullptr);
  // After a refusal the card has to be usable again: no longer busy, with cancel, no-show and edit
  // enabled, so the user can try something else without reloading.
  EXPECT_FALSE(card->busy());
  EXPECT_TRUE(card->cancelButton()->isEnabled());
  EXPECT_TRUE(card->noShowButton()->isEnabled());
  EXPECT_TRUE(card->editorButton()->isEnabled());
  pressInDialog(u"ОК"_qs);
  // The store refused the change before it was queued, so the relay box has not seen an operation.
  EXPECT_TRUE(received("CHANGE_RESERVATION_STATUS").empty());
}

TEST_F(ReservationCardScreenTest, SeatsAtTheReservedTableAndOpensAnOrdersCheckWithoutASheet) {
  ReservationsList* page = openCards();
  ASSERT_NE(page, nullptr);
  // This reservation is due and has table 1, which is free here, so the sheet can offer the table
  // directly.
  const auto due = expand(page, "demo-res-due");
  ASSERT_NE(due, nullptr);
  ASSERT_NE(due->seatButton(), nullptr);
  EXPECT_TRUE(due->header()->subtitleLabel()->text().endsWith(u"Пора посадить гостей"_qs));
  click(due->seatButton());
  ASSERT_TRUE(sheetShows(u"Посадка гостей"_qs));
  EXPECT_EQ(sheetButtons(), (QStringList{u"На стол 1"_qs, u"Выбрать другой стол"_qs, u"Привязать к открытому чеку"_qs,
                                         u"Отмена"_qs}));
  shot("reservation_card_seat_sheet");
  pressInSheet(u"На стол 1"_qs);
  ASSERT_TRUE(reached("SEAT_RESERVATION"));
  // Copied out of the received operations, so the checks below do not depend on that list staying
  // unchanged.
  const Json sent = received("SEAT_RESERVATION").back()["operationData"];
  EXPECT_EQ(sent["tableId"], "demo-table-1");
  // Seating at a table opens a new check; the flag is true just when guests join one that is
  // already open.
  EXPECT_EQ(sent["existingCheck"], false);
  ASSERT_NO_FATAL_FAILURE(expectTheSeatedCheckOnTheTill("demo-table-1"));

  // The order: "ВЫБИТЬ ЧЕК" and no sheet at all.
  page = backToCards();
  ASSERT_NE(page, nullptr);
  const auto order = expand(page, "demo-res-order");
  ASSERT_NE(order, nullptr);
  ASSERT_NE(order->seatButton(), nullptr);
  // The text sits in a label inside the button and not in the button's own text, so it is found by
  // the label's object name.
  EXPECT_TRUE(order->seatButton()->findChild<QLabel*>(u"reservationSeatLabel"_qs)->text() == u"ВЫБИТЬ ЧЕК"_qs);
  click(order->seatButton());
  // Checked right after the click, before the operation is waited for: an order goes straight to
  // its check with no choice of place.
  EXPECT_TRUE(sheetButtons().isEmpty());
  ASSERT_TRUE(reached("SEAT_RESERVATION", 2));
  const Json orderSent = received("SEAT_RESERVATION").back()["operationData"];
  EXPECT_EQ(orderSent["reservationId"], "demo-res-order");
  ASSERT_NO_FATAL_FAILURE(expectTheSeatedCheckOnTheTill(nullptr));
  // There is no table to compare for the order, so the check is tied to it by the reservation id.
  EXPECT_EQ(state->getCurrentCheck()->reservationId, u"demo-res-order"_qs);
}

TEST_F(ReservationCardScreenTest, SeatsAtAnotherFreeTableOrIntoAnOpenCheckAndACancelledSheetChangesNothing) {
  ReservationsList* page = openCards();
  ASSERT_NE(page, nullptr);
  // Opened before the seat button is pressed, because the entries of the sheet depend on whether
  // table 1 is occupied at that moment.
  openCheckAt("1", "14");  // the due reservation's table holds an open check

  const auto due = expand(page, "demo-res-due");
  ASSERT_NE(due, nullptr);
  click(due->seatButton());
  EXPECT_EQ(sheetButtons(), (QStringList{u"Выбрать другой стол"_qs, u"Привязать к открытому чеку"_qs, u"Отмена"_qs}))
      << "a reserved table that holds an open check is not offered";
  pressInSheet(u"Отмена"_qs);
  // Closing the sheet does not end the seating at once; the button is checked after the seating
  // flag has dropped.
  waitForSeatingToEnd(due);
  ASSERT_NE(due, nullptr);
  EXPECT_FALSE(due->seating());
  EXPECT_TRUE(due->seatButton()->isActive()) << "a cancelled sheet leaves the button enabled";
  EXPECT_TRUE(received("SEAT_RESERVATION").empty());

  // The second sheet cancelled changes nothing either.
  click(due->seatButton());
  pressInSheet(u"Выбрать другой стол"_qs);
  ASSERT_TRUE(sheetShows(u"Свободный стол"_qs));
  // The occupied table is missing from the free tables too, not just from the first sheet. Entries
  // read as table name, then hall.
  EXPECT_FALSE(sheetButtons().contains(u"1 · Основной зал"_qs));
  EXPECT_TRUE(sheetButtons().contains(u"3 · Основной зал"_qs)) << sheetButtons().join(u" | ").toStdString();
  pressInSheet(u"Отмена"_qs);
  waitForSeatingToEnd(due);
  ASSERT_NE(due, nullptr);
  EXPECT_TRUE(due->seatButton()->isActive());
  // Still empty after both cancelled sheets, so the operation awaited next can come just from the
  // third attempt.
  EXPECT_TRUE(received("SEAT_RESERVATION").empty());

  // Another free table.
  const auto confirmed = expand(page, "demo-res-confirmed");
  ASSERT_NE(confirmed, nullptr);
  click(confirmed->seatButton());
  pressInSheet(u"Выбрать другой стол"_qs);
  shot("reservation_card_free_tables_sheet");
  pressInSheet(u"4 · Основной зал"_qs);  // table 3 is booked by the draft meanwhile
  ASSERT_TRUE(reached("SEAT_RESERVATION")) << dialogMessage().toStdString();
  // The table chosen in the sheet is sent, not the one the reservation was booked for.
  EXPECT_EQ(received("SEAT_RESERVATION").back()["operationData"]["tableId"], "demo-table-4");
  ASSERT_NO_FATAL_FAILURE(expectTheSeatedCheckOnTheTill("demo-table-4"));

  // Into the open check at table 1.
  page = backToCards();
  ASSERT_NE(page, nullptr);
  const auto draft = expand(page, "demo-res-draft");
  ASSERT_NE(draft, nullptr);
  click(draft->seatButton());
  pressInSheet(u"Привязать к открытому чеку"_qs);
  ASSERT_TRUE(sheetShows(u"Открытый чек"_qs));
  // The row joins number, table, hall, the name of who opened the check and the sum. The sum is
  // 0.0 because openCheckAt adds no products. Being first in the list, it also stands above the
  // cancel button.
  EXPECT_EQ(sheetButtons().value(0), QStringLiteral("Чек № 14 · 1 · Основной зал · %1 · 0.0 ₽").arg(QString::fromUtf8(demo::manager.name)));
  shot("reservation_card_open_checks_sheet");
  pressInSheetStartingWith(u"Чек № 14"_qs);
  ASSERT_TRUE(reached("SEAT_RESERVATION", 2)) << dialogMessage().toStdString();
  const Json sent = received("SEAT_RESERVATION").back()["operationData"];
  EXPECT_EQ(sent["checkTechnicalName"], "demo-check-14");
  // The guests join the open check: its technical name is sent with the flag set, and no new check
  // is asked for.
  EXPECT_EQ(sent["existingCheck"], true);
  // The draft was booked for table 3, but the guests end up at table 1, because the table follows
  // the check they joined.
  ASSERT_NO_FATAL_FAILURE(expectTheSeatedCheckOnTheTill("demo-table-1"));
  EXPECT_EQ(state->getCurrentCheck()->checkTechnicalName, u"demo-check-14"_qs);
}


// The cards in a host of their own: every status colour, due, draft, an
// order, prepayment facts, a sync error and a preorder, collapsed and
// expanded, on a tablet and on a phone held upright.
TEST_F(ReservationCardScreenTest, CardsInEveryStatusCollapsedAndExpanded) {
  // Opening the tab signs in and loads the references that the cards read from the state. The page
  // itself is not used further.
  ReservationsList* page = openCards();
  ASSERT_NE(page, nullptr);
  const BookJson late = demoRow("demo-res-confirmed");
  // Builds a record from the confirmed demo row: id and status first, then the changes, so a
  // change may override either of them. A null change clears a field, as for the guest name or the
  // table.
  auto make = [&](const char* id, const char* status, BookJson changes) {
    BookJson row = late;
    row["_id"] = id;
    row["status"] = status;
    for (auto it = changes.begin(); it != changes.end(); ++it) row[it.key()] = it.value();
    // Goes through text to get from the book's Json type to the one that fromJson is called with.
    const Json j = Json::parse(row.dump());
    return sales::Reservation::fromJson(j, QString::fromLatin1(id));
  };
  const BookJson preorder = BookJson::parse(R"({"productsOrdered":[
      {"_id":"p1","name":"Борщ с пампушками","price":150,"quantity":2},
      {"_id":"p2","name":"Сыр на развес","price":0.5,"quantity":250,"sellByWeight":true},
      {"_id":"p3","name":"Капучино","price":180,"modifiers":[{"_id":"g1","realId":"g1","name":"Добавки","options":[
        {"name":"сироп","addPrice":30,"appliedQuantity":2},{"name":"корица","addPrice":0,"appliedQuantity":1}]}]},
      {"_id":"c1","name":"Лаваш","price":50,"quantity":2,"constructorId":"7"},
      {"_id":"c2","name":"Курица","price":120,"constructorId":"7"}]})");
  // 150000 cents were paid and 50000 already applied, which leaves 100000, shown as "1 000,00 ₽"
  // in the last check below.
  const BookJson prepaid = BookJson::parse(R"([{"prepaymentTechnicalName":"pp-1","businessUnitId":"demo-bu-1",
      "businessUnitInn":"7701234567","amountCents":150000,"currency":"RUB","status":"confirmed",
      "paymentMethodsCents":{"cash":150000},"appliedCents":50000,"createdDateTime":"2024-03-05T10:00:00.000Z"}])");
  // The order counts: the checks at the end use index 2 for the prepaid card, index 7 for the sync
  // error and the last place for the preorder. The flag tells whether a card is shown expanded.
  const std::vector<std::pair<std::shared_ptr<sales::Reservation>, bool>> cards = {
      {sales::Reservation::fromJson(Json::parse(demoRow("demo-res-due").dump()), u"demo-res-due"_qs), false},
      {make("s-draft", "draft", {{"comments", "У окна, детский стул. Гости придут с собакой, нужен столик у выхода на террасу"}}), false},
      {make("s-prepaid", "confirmed", {{"prepayments", prepaid}, {"guestName", "Константин Константинопольский"}}), true},
      {make("s-seated", "seated", {{"statusChangedStaffName", "Мария Управляющая"},
                                   {"statusChangedDateTime", "2024-03-05T16:07:00.000Z"},
                                   {"checkTechnicalName", "demo-check-31"}, {"checkHumanName", "31"}}), false},
      {make("s-completed", "completed", {}), false},
      {make("s-cancelled", "cancelled", {{"statusChangedStaffName", "Олег"}}), false},
      {make("s-noshow", "no_show", {{"guestName", nullptr}}), false},
      {make("s-sync", "confirmed", {{"syncError", "Бронирование уже изменено."}, {"availablePrepaymentCents", 0}}), false},
      {make("s-preorder", "confirmed", {{"preorder", preorder}, {"type", "order"}, {"tableId", nullptr},
                                        {"tableName", nullptr}}), true},
  };
  for (const auto& [size, name] : {std::pair{QSize(1280, 2400), "reservation_cards_tablet"},
                                   std::pair{QSize(390, 3600), "reservation_cards_phone_portrait"}}) {
    QWidget host;
    host.resize(size);
    // Without this the host would not paint its own background, and the palette colour set below
    // would have no effect in the picture.
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF7));
    host.setPalette(pal);
    // On the tablet two columns fit: the second starts at 8 + 620 + 10 = 638 and ends at 1258,
    // within 1280. On the phone the column is 390 - 16 = 374 wide, so the cards stand one below
    // another.
    const int columnWidth = size.width() > 600 ? 620 : size.width() - 16;
    int x = 8, y = 8, rowHeight = 0;
    std::vector<ReservationListItem*> shown;
    host.show();
    for (const auto& [reservation, expanded] : cards) {
      // The host owns the cards and deletes them at the end of each pass, so the plain pointers in
      // the list are valid up to there.
      auto* card = new ReservationListItem(*state, reservation, [] {}, [] {}, nullptr, &host);
      // Needed because the host is already visible: Qt does not show a child that is added to a
      // visible parent by itself.
      card->show();
      if (expanded) card->setExpanded(true);
      shown.push_back(card);
    }
    // Lets pending layout work finish before the heights are measured; the expanded cards have
    // just gained new content.
    settle();
    for (ReservationListItem* card : shown) {
      // Starts a new row when the next card would pass the right edge. The row moves down by its
      // tallest card, since cards side by side differ in height.
      if (x + columnWidth > size.width()) {
        x = 8;
        y += rowHeight + 10;
        rowHeight = 0;
      }
      card->layout()->activate();
      // heightForWidth gives -1 for a widget whose height does not depend on its width, and the
      // size hint is used then. Wrapped texts make the height differ between tablet and phone.
      const int h = card->heightForWidth(columnWidth) > 0 ? card->heightForWidth(columnWidth) : card->sizeHint().height();
      card->setGeometry(x, y, columnWidth, h);
      rowHeight = std::max(rowHeight, h);
      x += columnWidth + 10;
    }
    // Cuts the host to the height really used, so the picture ends 8 pixels below the last row and
    // not at the generous starting size.
    host.resize(size.width(), y + rowHeight + 8);
    settle();
    zelmora::testing::saveScreenshot(&host, QString::fromLatin1(name));
    // The expanded preorder shows its rows; the badge only on wide layouts.
    auto* preorder = qobject_cast<ReservationPreorder*>(shown.back()->preorder());
    ASSERT_NE(preorder, nullptr);
    EXPECT_TRUE(preorder->shownTexts().contains(u"150,00 ₽ ×2 = 300,00 ₽"_qs)) << preorder->shownTexts().join(u'\n').toStdString();
    // Looks for an entry that is exactly "×2", so the price text that merely includes those
    // characters does not count. It has to be there on the 1280 layout and absent at 390.
    EXPECT_EQ(preorder->shownTexts().contains(u"×2"_qs), size.width() > 600) << name;
    EXPECT_EQ(shown[2]->cancelButton() != nullptr, true);
    EXPECT_TRUE(shown[7]->shownTexts().contains(u"Бронирование уже изменено."_qs));
    EXPECT_TRUE(shown[2]->shownTexts().contains(u"Остаток предоплаты: 1\u00A0000,00 ₽"_qs))
        << shown[2]->shownTexts().join(u'\n').toStdString();
  }
}

}  // namespace
}  // namespace zelmora::ui::testing
