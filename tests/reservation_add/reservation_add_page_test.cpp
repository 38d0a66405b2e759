// The reservation editor in the whole terminal of the demo venue, whose
// reservations live at the relay-box stand-in: a new reservation typed in
// (guest suggestions from the cloud stand-in), edited, given a preorder on the
// preorder page, a price corrected, the preorder sent to the kitchen and the
// history read; the read-only view, the load error and the seat hooks; the
// sheets and views on a tablet and a phone.

#include "ui/demo_venue_relay_box_test.h"

#include "components/date_wheel_picker.h"
#include "components/loading_button.h"
#include "components/navigator.h"
#include "components/segmented_control.h"
#include "components/wrapping_wheel_picker.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "records/product.h"
#include "records/reservation.h"
#include "cloud/reservation_endpoints.h"
#include "printers/escpos_printer.h"
#include "relay_box/reservation_endpoints.h"
#include "services/reservations/reservations_repository.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/order_menu/categories_and_products_grid.h"
#include "screens/order_menu/quick_order_menu.h"
#include "screens/orders/spot_orders_page.h"
#include "screens/product_selector/product_details_selection_widget.h"
#include "screens/reservation_add/reservation_add_page.h"
#include "screens/reservation_add/reservation_date_time_sheet.h"
#include "state/app_state_areas.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;

class ReservationEditorTerminal : public DemoVenueRelayBoxTest {
 protected:
  void SetUp() override {
    DemoVenueRelayBoxTest::SetUp();
    ASSERT_NE(kitchenPrinter.listen(), 0);
    demo::setDevicePort("POS_PRINTER", kitchenPrinter.port());
    // The box hands what it takes on to the cloud, whose log the history reads.
    if (auto receiver = standin::relayBoxOperations(relay))
      receiver->onReceived.push_back([this](const Json& op) {
        standin::cloudReservations(mobile).receiveOperation(op);
      });
  }

  ReservationAddPage* openEditor(ReservationAddInputs inputs = {}) {
    ReservationAddPage::open(app->navigator(), *state, std::move(inputs));
    settle();
    auto* page = find<ReservationAddPage>();
    if (page) waitWhileTicking([&] { return !page->editorState().isLoading; });
    settle();
    return page;
  }
  // A button of the sheet on top, by its text.
  bool pressInSheet(const QString& text) {
    Route* top = app->navigator()->top();
    if (!top || top->kind() != RouteKind::Sheet) return false;
    for (auto* b : top->content()->findChildren<QPushButton*>())
      if (b->text() == text && b->isVisible()) {
        click(b);
        settle();
        return true;
      }
    return false;
  }
  void type(keyboard::VirtualKeyboardTextField* field, const QString& text) {
    report(field, text);
    settle();
  }
  void tapTile(QuickOrderMenu* menu, const char* name) {
    CategoriesAndProductsGrid* grid = menu->grid();
    const int index = grid->indexOfTile(QString::fromUtf8(name));
    ASSERT_GE(index, 0) << name;
    QWidget* canvas = grid->scrollArea()->widget();
    const QRect cell = grid->tileRect(index);
    grid->scrollArea()->ensureVisible(cell.center().x(), cell.center().y(), 0, cell.height());
    settle();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, cell.center());
    settle();
  }
  void pressIn(QWidget* root, const char* name) {
    auto* button = visibleIn<QPushButton>(root, QString::fromLatin1(name));
    ASSERT_TRUE(button) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    settle();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    settle();
  }
  void TearDown() override {
    DemoVenueRelayBoxTest::TearDown();
    demo::setDevicePort("POS_PRINTER", 0);
  }
  standin::EscPosPrinter kitchenPrinter;

  std::vector<QString> operationTypes() {
    std::vector<QString> out;
    if (auto receiver = standin::relayBoxOperations(relay))
      for (const Json& op : receiver->received) out.push_back(qs(op.value("type", std::string())));
    return out;
  }
};

TEST_F(ReservationEditorTerminal, ANewReservationIsCreatedEditedGivenAPreorderPrintedAndItsHistoryRead) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  ASSERT_TRUE(openTill());
  // The lists come once the app's own work is done, late in real time on a loaded machine; a table
  // reservation needs the tables.
  ASSERT_TRUE(waitWhileTickingUpTo([&] {
    return state->getProductByRealId(QStringLiteral("prod-01")) != nullptr && !state->getTables().empty();
  }));
  ReservationAddPage* page = openEditor();
  ASSERT_TRUE(page);
  ReservationAddPageState& s = page->editorState();
  EXPECT_EQ(page->title(), s.reservationType == QLatin1String("order") ? QStringLiteral("Новый заказ")
                                                                       : QStringLiteral("Новое бронирование"));
  EXPECT_EQ(s.selectedOrganizationId, QString::fromLatin1(demo::organizationId));
  EXPECT_FALSE(page->sendButton()->isEnabled()) << "no start yet";
  shot("reservation_editor_new");

  // The phone digit by digit: suggestions from the third digit, half a second after the last.
  const QString digits = QStringLiteral("999111");
  for (int n = 1; n <= digits.size(); ++n) {
    type(page->phoneField(), digits.left(n));
    if (n == 3) {
      EXPECT_TRUE(s.isSearchingGuests);
    }
  }
  EXPECT_EQ(s.guestPhoneController()->text(), QStringLiteral("(999) 111"));
  ASSERT_TRUE(waitWhileTicking([&] { return !s.guestSuggestions.empty(); }));
  settle();
  shot("reservation_editor_suggestions");
  QPushButton* suggestion = visibleIn<QPushButton>(page->suggestionsBox(), QStringLiteral("guestSuggestion"));
  ASSERT_TRUE(suggestion);
  click(suggestion);
  ASSERT_TRUE(waitWhileTicking([&] { return !s.isSearchingGuests; }));
  EXPECT_EQ(s.guestFound, std::optional<bool>(true));
  EXPECT_EQ(s.guestNameController()->text(), QStringLiteral("Ирина Смирнова"));
  EXPECT_EQ(s.guestPhoneController()->text(), QStringLiteral("(999) 111-22-33"));
  EXPECT_FALSE(s.searchScheduled()) << "filling the fields starts no search";

  // The start on the wheel: 19:30 of the sheet's day.
  if (page->typeControl()->currentIndex() != 0) {
    click(page->typeControl()->segment(0));
  }
  ASSERT_EQ(s.reservationType, QStringLiteral("reservation"));
  EXPECT_EQ(page->title(), QStringLiteral("Новое бронирование"));
  click(page->startButton());
  settle();
  auto* sheet = find<ReservationDateTimeSheet>();
  ASSERT_TRUE(sheet);
  shot("reservation_editor_date_sheet");
  // Tomorrow: today's 19:30 may be past, or taken by the demo venue's evening, when the test runs.
  DateWheelPicker* date = sheet->dateWheel();
  const QDate today = date->date();
  const QDate tomorrow = today.addDays(1);
  date->yearWheel()->setCurrentIndex(date->yearWheel()->currentIndex() + tomorrow.year() - today.year());
  date->monthWheel()->setCurrentIndex(tomorrow.month() - 1);
  date->dayWheel()->setCurrentIndex(tomorrow.day() - 1);
  Q_EMIT date->dayWheel()->turned(tomorrow.day() - 1);
  ASSERT_EQ(date->date(), tomorrow);
  sheet->hourWheel()->setValue(19);
  sheet->minuteWheel()->setValue(30);
  const DateTime picked = sheet->value();
  click(sheet->okButton());
  settle();
  ASSERT_TRUE(s.startDateTime);
  EXPECT_EQ(s.startDateTime->toText(), picked.toText());
  ASSERT_TRUE(s.endDateTime);
  EXPECT_EQ(s.endDateTime->toText(), picked.addSeconds(7200).toText());
  EXPECT_TRUE(page->startButton()->text().contains(QStringLiteral("19:30")));

  type(page->countField(), QStringLiteral("3"));
  click(page->tableButton());
  settle();
  shot("reservation_editor_table_sheet");
  // Table 4: the demo's own reservations run on the real clock (the due one on table 1 covers the
  // coming hour), and none of them is on table 4, so 19:30 is free there at any hour of the day.
  ASSERT_TRUE(pressInSheet(QStringLiteral("4 · Основной зал")));
  EXPECT_EQ(s.selectedTableId, QStringLiteral("demo-table-4"));
  ASSERT_TRUE(page->sendButton()->isEnabled());
  shot("reservation_editor_filled");

  click(page->sendButton());
  ASSERT_TRUE(reached("CREATE_RESERVATION"));
  ASSERT_TRUE(s.reservationId) << "the edit view at once";
  EXPECT_FALSE(s.isNew());
  EXPECT_EQ(page->title(), QStringLiteral("Бронирование"));
  EXPECT_TRUE(page->sendButton()->text().contains(QStringLiteral("ИЗМЕНЕНИЙ НЕТ")));
  const Json created = received("CREATE_RESERVATION").back();
  EXPECT_EQ(created["operationData"]["resultReservation"]["guestPhone"], "+7 (999) 111-22-33");
  EXPECT_EQ(created["operationData"]["resultReservation"]["guestCount"], 3);
  const QString id = *s.reservationId;

  // The guest count edited.
  type(page->countField(), QStringLiteral("4"));
  EXPECT_TRUE(page->sendButton()->isEnabled());
  click(page->sendButton());
  ASSERT_TRUE(reached("UPDATE_RESERVATION"));
  EXPECT_FALSE(s.hasReservationChanges());

  // A preorder added on the preorder page.
  click(page->preorderButton());
  settle();
  auto* preorder = find<SpotOrdersPage>("spotOrdersPreorderPage");
  ASSERT_TRUE(preorder && preorder->quickOrderMenu());
  QuickOrderMenu* menu = preorder->quickOrderMenu();
  tapTile(menu, "Супы");
  tapTile(menu, "Борщ с говядиной");
  ASSERT_TRUE(menu->selector());
  pressIn(menu->selector(), "confirmLineButton");
  ASSERT_TRUE(waitWhileTicking([&] { return !menu->selector(); }));
  pressIn(preorder, "savePreorderButton");
  ASSERT_TRUE(reached("UPDATE_RESERVATION_PREORDER"));
  ASSERT_TRUE(waitWhileTicking([&] { return !s.productsOrdered.empty(); }));
  settle();
  EXPECT_EQ(s.productsOrdered.front()->realId, QStringLiteral("prod-01"));
  shot("reservation_editor_preorder");

  // One price corrected and saved: the update, then the preorder with the new price.
  s.setLinePrice(s.productsOrdered.front(), 333);
  settle();
  EXPECT_TRUE(page->sendButton()->isEnabled());
  EXPECT_FALSE(page->printButtons()->inputs().reservationPrint == nullptr);
  const std::size_t before = operationTypes().size();
  click(page->sendButton());
  ASSERT_TRUE(waitWhileTicking([&] { return operationTypes().size() >= before + 2; }));
  const auto types = operationTypes();
  EXPECT_EQ(types[before], QStringLiteral("UPDATE_RESERVATION"));
  EXPECT_EQ(types[before + 1], QStringLiteral("UPDATE_RESERVATION_PREORDER"));
  EXPECT_EQ(received("UPDATE_RESERVATION_PREORDER").back()["operationData"]["resultReservation"]["preorder"]
                    ["productsOrdered"][0]["price"],
            333.0);

  // "ОТПРАВИТЬ НА КУХНЮ": the kitchen ticket and the recorded print.
  settle();
  ASSERT_TRUE(page->printButtons()->isVisible());
  auto* kitchen = visibleIn<QPushButton>(page->printButtons(), QStringLiteral("reservationKitchenButton"));
  ASSERT_TRUE(kitchen);
  ASSERT_TRUE(kitchen->isEnabled());
  click(kitchen);
  ASSERT_TRUE(reached("PRINT_RESERVATION_PREORDER"));
  ASSERT_TRUE(waitWhileTicking([&] { return !kitchenPrinter.jobs().isEmpty(); }));
  EXPECT_EQ(topDialog(), nullptr) << dialogMessage().toStdString();

  // The history, from the cloud.
  auto* load = visibleIn<QPushButton>(page->historyBox(), QStringLiteral("loadHistoryButton"));
  ASSERT_TRUE(load);
  click(load);
  ASSERT_TRUE(waitWhileTicking([&] { return s.reservationHistory.has_value(); }));
  settle();
  EXPECT_GE(s.reservationHistory->size(), 4u) << "create, update, preorder, print";
  shot("reservation_editor_history");

  // Opened again after a sync: the number from the box.
  zelmora::testing::runVoidTask(state->loadTableReservations());
  app->navigator()->pop();
  settle();
  ReservationAddInputs again;
  again.reservationId = id;
  ReservationAddPage* reopened = openEditor(again);
  ASSERT_TRUE(reopened && reopened->editorState().reservation);
  ASSERT_TRUE(reopened->editorState().reservation->reservationNumber);
  EXPECT_EQ(reopened->title(),
            QStringLiteral("Бронирование № ") + *reopened->editorState().reservation->reservationNumber);

  // Seating from the editor closes it.
  reopened->seatingBusy(true);
  settle();
  EXPECT_FALSE(reopened->generalSection()->isEnabled()) << "locked while seating";
  EXPECT_FALSE(reopened->sendButton()->isEnabled());
  reopened->seatingBusy(false);
  reopened->seated();
  settle();
  EXPECT_EQ(find<ReservationAddPage>(), nullptr);
}

TEST_F(ReservationEditorTerminal, ReadOnlyViewLoadErrorAndSeatRefusalOnATabletAndAPhone) {
  for (QSize size : {QSize(1280, 800), QSize(390, 844)}) {
    SCOPED_TRACE(size.width());
    if (app) closeApp();
    ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin, size));
    const QString suffix = size.width() < 600 ? QStringLiteral("_phone") : QStringLiteral("_tablet");

    // A cancelled reservation opens read-only.
    Json row = standin::ReservationBook::demoVenueToday(demo::cloudPrefix, demo::organizationId, demo::organizationName)[1];
    row["_id"] = "demo-res-cancelled";
    row["status"] = "cancelled";
    row["comments"] = "У окна, детский стул";
    standin::relayBoxReservations(relay).put(row);
    standin::cloudReservations(mobile).put(row);
    zelmora::testing::runVoidTask(state->loadTableReservations());
    ReservationAddInputs in;
    in.reservationId = QStringLiteral("demo-res-cancelled");
    ReservationAddPage* page = openEditor(in);
    ASSERT_TRUE(page && page->editorState().reservation);
    EXPECT_FALSE(page->editorState().canEditReservation());
    EXPECT_FALSE(page->generalSection()->isVisible());
    EXPECT_TRUE(page->detailsCard()->isVisible());
    auto* status = page->detailsCard()->findChild<QLabel*>(QStringLiteral("detailsStatus"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(), QStringLiteral("Отменено"));
    EXPECT_FALSE(page->sendButton()->isVisible());
    shot(("reservation_editor_read_only" + suffix.toStdString()).c_str());
    app->navigator()->pop();
    settle();

    // An unknown one: the load error.
    in.reservationId = QStringLiteral("demo-res-nowhere");
    page = openEditor(in);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->editorState().loadError);
    EXPECT_TRUE(page->loadErrorLabel()->isVisible());
    shot(("reservation_editor_load_error" + suffix.toStdString()).c_str());
    app->navigator()->pop();
    settle();

    // The due reservation, edited and not saved: seating is refused.
    in.reservationId = QStringLiteral("demo-res-due");
    page = openEditor(in);
    ASSERT_TRUE(page && page->editorState().reservation);
    EXPECT_TRUE(page->editorState().canEditReservation());
    type(page->countField(), QStringLiteral("5"));
    EXPECT_FALSE(page->beforeSeating());
    settle();
    EXPECT_EQ(dialogMessage(), QStringLiteral("Сохраните изменения перед посадкой гостей."));
    shot(("reservation_editor_editable" + suffix.toStdString()).c_str());
    app->navigator()->pop();  // the dialog
    settle();
    app->navigator()->pop();
    settle();
  }
}

// Notices of areas the editor does not read run nothing of it; one of every
// area builds none of its parts again, sets no sheet again and leaves the
// form where it was scrolled to (the editable one scrolls on a phone).
TEST_F(ReservationEditorTerminal, NoticesThatChangeNothingOfTheEditorKeepItsPartsAndItsScroll) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin, QSize(390, 844)));
  Json row = standin::ReservationBook::demoVenueToday(demo::cloudPrefix, demo::organizationId, demo::organizationName)[1];
  row["_id"] = "demo-res-cancelled";
  row["status"] = "cancelled";
  standin::relayBoxReservations(relay).put(row);
  standin::cloudReservations(mobile).put(row);
  zelmora::testing::runVoidTask(state->loadTableReservations());

  struct StyleChanges final : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::StyleChange) ++count;
      return QObject::eventFilter(watched, event);
    }
  };
  for (const char* id : {"demo-res-due", "demo-res-cancelled"}) {
    SCOPED_TRACE(id);
    ReservationAddInputs in;
    in.reservationId = QString::fromLatin1(id);
    ReservationAddPage* page = openEditor(in);
    ASSERT_TRUE(page && page->editorState().reservation);
    QScrollArea* scroll = nullptr;
    for (QWidget* w = page->detailsCard(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    const int scrolled = bar->value();
    if (QString::fromLatin1(id) == u"demo-res-due"_qs) {
      EXPECT_GT(scrolled, 0) << "the form scrolls on a phone";
    }
    // Until the editor rebuilds no more with the clock standing.
    const auto rest = [&] {
      for (int turn = 0; turn < 50; ++turn) {
        const int before = page->rebuildCount();
        zelmora::testing::pumpEvents(std::chrono::milliseconds(100));
        if (page->rebuildCount() == before) return;
      }
    };
    rest();
    std::vector<QWidget*> parts;
    for (QWidget* box : {page->detailsCard(), page->historyBox(), page->preorderBox(), page->suggestionsBox()})
      for (QWidget* w : box->findChildren<QWidget*>()) parts.push_back(w);
    ASSERT_FALSE(parts.empty());
    zelmora::testing::pumpEvents();
    StyleChanges changes;
    for (QWidget* w : {static_cast<QWidget*>(page->sendButton()), static_cast<QWidget*>(page->preorderButton()),
                       static_cast<QWidget*>(page->organizationTile()), static_cast<QWidget*>(page->startButton())})
      if (w->isVisible()) w->installEventFilter(&changes);
    // Counted on a turn the app's own late work (its answers and writes, on a loaded machine) sends
    // the editor nothing: the clock stands, and a rebuild from elsewhere repeats the turn.
    int rebuilds = 0;
    for (int turn = 0; turn < 20; ++turn) {
      rebuilds = page->rebuildCount();
      state->notify(area::kitchen | area::orders | area::queue | area::devices);
      zelmora::testing::pumpEvents();
      if (page->rebuildCount() == rebuilds) break;
      rest();
      changes.count = 0;
    }
    EXPECT_EQ(page->rebuildCount(), rebuilds);
    rebuilds = page->rebuildCount();
    state->notify();
    zelmora::testing::pumpEvents();
    EXPECT_GE(page->rebuildCount(), rebuilds + 1);
    std::vector<QWidget*> now;
    for (QWidget* box : {page->detailsCard(), page->historyBox(), page->preorderBox(), page->suggestionsBox()})
      for (QWidget* w : box->findChildren<QWidget*>()) now.push_back(w);
    EXPECT_EQ(now, parts) << "a part was built again";
    EXPECT_EQ(changes.count, 0) << "a sheet was set again";
    EXPECT_EQ(bar->value(), scrolled);
    for (QWidget* w : {static_cast<QWidget*>(page->sendButton()), static_cast<QWidget*>(page->preorderButton()),
                       static_cast<QWidget*>(page->organizationTile()), static_cast<QWidget*>(page->startButton())})
      w->removeEventFilter(&changes);
    app->navigator()->pop();
    settle();
  }
}

// An editor opened before the tables loaded proposes an order, the one type a venue without tables
// takes; once they come, a type nobody chose follows them.
TEST_F(ReservationEditorTerminal, ANewEditorOpenedBeforeTheTablesCameProposesAReservationOnceTheyCome) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  ASSERT_TRUE(openTill());
  ASSERT_TRUE(waitWhileTickingUpTo([&] {
    return state->getOrganizationById(QString::fromLatin1(demo::organizationId)) && !state->getTables().empty();
  }));
  const auto tables = state->getTables();
  state->setTables({});
  state->notify(area::floorPlan);
  settle();
  ReservationAddPage* page = openEditor();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->editorState().reservationType, QStringLiteral("order")) << "no tables yet";
  ASSERT_NE(page->typeControl()->segment(0), nullptr);
  EXPECT_FALSE(page->typeControl()->segment(0)->isEnabled());
  state->setTables(tables);
  state->notify(area::floorPlan);
  settle();
  page = find<ReservationAddPage>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->editorState().reservationType, QStringLiteral("reservation"));
  EXPECT_EQ(page->typeControl()->currentIndex(), 0);
  EXPECT_TRUE(page->typeControl()->segment(0)->isEnabled());
  EXPECT_EQ(page->title(), QStringLiteral("Новое бронирование"));
  app->navigator()->pop();
  settle();
}

TEST_F(ReservationEditorTerminal, TheErrorBannerOfALostCreate) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  ASSERT_TRUE(openTill());
  ASSERT_TRUE(waitWhileTickingUpTo([&] {
    return state->getOrganizationById(QString::fromLatin1(demo::organizationId)) && !state->getTables().empty();
  }));
  // A staff-like cloud client: the create goes to the cloud stand-in, which drops its answers.
  auto cloud = std::make_shared<reservations::ReservationsRepository>();
  ReservationAddInputs in;
  in.reservationsRepository = cloud;
  ReservationAddPage* page = openEditor(in);
  ASSERT_TRUE(page);
  ReservationAddPageState& s = page->editorState();
  s.chooseType(QStringLiteral("reservation"));
  s.applyPickedStart(s.pickerInitialValue(true).addSeconds(86400));
  s.selectTable(QStringLiteral("demo-table-2"));
  settle();
  standin::cloudReservations(mobile).dropCreateAnswers = 100;
  ASSERT_TRUE(page->sendButton()->isEnabled()) << s.isReservationValid();
  click(page->sendButton());
  ASSERT_TRUE(waitWhileTicking([&] { return s.showSaveError; }, 1000));
  settle();
  EXPECT_TRUE(page->saveErrorBanner()->isVisible());
  EXPECT_FALSE(page->generalSection()->isEnabled()) << "locked until the create is confirmed";
  EXPECT_TRUE(page->sendButton()->isEnabled());
  shot("reservation_editor_error_banner");
  standin::cloudReservations(mobile).dropCreateAnswers = 0;
  app->navigator()->pop();
  settle();
  cloud->close();
}

}  // namespace
}  // namespace zelmora::ui::testing
