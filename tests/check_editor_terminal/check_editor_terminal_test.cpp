// The check editor of the whole terminal against the stand-in cloud's demo
// venue and a relay-box stand-in that takes the queued operations: opening
// the shifts from the editor, a table check with three guests, a serving and
// a guest added, a line moved to another guest, a send that prints and one
// that fails, a reopened serving, and the table chip back to the floor plan.

#include "ui/demo_venue_relay_box_test.h"

#include "cloud/demo_venue.h"
#include "components/drop_highlight_frame.h"
#include "components/long_press_drag.h"
#include "components/wrapping_wheel_picker.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/product.h"
#include "records/serving.h"
#include "relay_box/operation_endpoints.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "screens/check_editor/check_selector.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "screens/orders/guest_table_widget.h"
#include "screens/orders/table_mode_view.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;

class CheckEditorTerminalTest : public DemoVenueRelayBoxTest {
 protected:
  void SetUp() override {
    DemoVenueRelayBoxTest::SetUp();
    // 200 in the register's drawer: opening with 150 takes 50 out.
    standin::relayBoxRegisters(relay).find(QString::fromLatin1(demoRegisterSerial))->cash = 200.0;
  }

  template <typename T = QWidget>
  T* visible(const QString& name) const {
    return visibleIn<T>(editor, name);
  }
  void tap(const char* name) {
    auto* button = visible<QPushButton>(QString::fromLatin1(name));
    ASSERT_TRUE(button) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }
  // Waits (the fake clock moving) until the editor is idle again.
  void waitForEditor() {
    waitWhileTicking([&] { return !editor->editorState().loading(); });
    settle();
  }
  // The types of the operations the relay box took, in arrival order.
  std::vector<std::string> receivedTypes() {
    std::vector<std::string> types;
    if (auto receiver = standin::relayBoxOperations(relay))
      for (const Json& op : receiver->received) types.push_back(op.value("type", std::string()));
    return types;
  }
  // A line of the demo menu for a guest of a serving, put into the check as the menu puts it.
  void addDish(const char* productId, qint64 serving, qint64 guest) {
    const auto product = state->getProductByRealId(QString::fromLatin1(productId));
    ASSERT_TRUE(product) << productId;
    auto line = product->makeCopy();
    line->quantity = sales::Number(qint64(1));
    line->servingNumber = sales::Number(serving);
    line->tablePersonNumber = sales::Number(guest);
    ASSERT_NO_FATAL_FAILURE(putInUnitGroup(*line));
    zelmora::testing::runVoidTask(state->upsertProductInCheck(
        state->getCurrentCheck(), line, QString::fromLatin1(productId) + QStringLiteral("_in_") + QString::number(serving)));
    editor->repaintNow();
    settle();
  }

  // Holds the line past the long press and drops it on the guest block.
  void dragLine(QWidget* line, QWidget* target) {
    QTest::mousePress(line, Qt::LeftButton, {}, QPoint(20, 10));
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(LongPressDrag::defaultPressMs);
    zelmora::testing::pumpEvents();
    const QPoint over = line->mapFromGlobal(target->mapToGlobal(QPoint(target->width() / 2, 12)));
    QTest::mouseMove(line, over);
    zelmora::testing::pumpEvents();
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(DropHighlightFrame::fadeMs);
    zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
    QTest::mouseRelease(line, Qt::LeftButton, {}, over);
    settle();
  }

  // Prints every unsent serving with lines, or fails at one; marks and stores what it printed.
  void installRecordingPrinting() {
    AppStateModel* model = state.get();
    int* failAt = &failAtServing;
    std::vector<int>* printed = &printedServings;
    state->kitchenPrinting().printKitchenChecks = [model, failAt, printed](AppStateModel::KitchenTicketsJob job)
        -> QCoro::Task<AppStateModel::KitchenPrintAnswer> {
      const auto check = job.check;
      for (const auto& serving : check->servings) {
        if (serving->sentToKitchen.value_or(false)) continue;
        const bool hasLines = std::any_of(check->productsOrdered.begin(), check->productsOrdered.end(), [&](auto& l) {
          return l->servingNumber && l->servingNumber->toInt() == serving->servingNumber.toInt();
        });
        if (!hasLines) continue;
        if (*failAt == serving->servingNumber.toInt()) co_return Json{{"printError", true}};
        printed->push_back(serving->servingNumber.toInt());
        serving->sentToKitchen = true;
        auto saved = model->setCurrentCheck(check);
        co_await std::move(saved);
      }
      co_return std::nullopt;
    };
  }

  CurrentCheckWidget* editor = nullptr;
  int failAtServing = 0;
  std::vector<int> printedServings;
};

TEST_F(CheckEditorTerminalTest, AManagerOpensTheShiftsAndWorksATableCheckThroughTheEditor) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  SpotOrdersPage* till = openTill();
  ASSERT_NE(till, nullptr);
  installRecordingPrinting();

  // Table 1 opens the order screen; no shift is open, so the editor asks for them.
  editor = openTableOne(till);
  ASSERT_TRUE(editor);
  ASSERT_TRUE(waitWhileTicking([&] {
    editor->repaintNow();
    return editor->content() == CurrentCheckWidget::Content::shiftOpening;
  })) << int(editor->content());
  settle();
  shot("check_editor_terminal_shift_opening");

  for (const char* unitId : {demo::businessUnitId1, demo::businessUnitId2}) {
    SCOPED_TRACE(unitId);
    ASSERT_EQ(editor->content(), CurrentCheckWidget::Content::shiftOpening);
    tap("showShiftOpening");
    auto* field = visible<keyboard::VirtualKeyboardTextField>(QStringLiteral("openingCashField"));
    ASSERT_TRUE(field);
    field->options().controller->setText(QStringLiteral("150"));
    field->options().onChanged(QStringLiteral("150"), field->options().controller->value());
    settle();
    auto* list = visible<QComboBox>(QStringLiteral("businessUnitsDropdown"));
    ASSERT_TRUE(list);
    const int index = list->findData(QString::fromLatin1(unitId));
    ASSERT_GE(index, 0);
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);
    settle();
    tap("openShiftButton");
    waitForEditor();
  }
  ASSERT_TRUE(reached("OPEN_SHIFT", 2)) << "both shifts reach the relay box";
  EXPECT_EQ(received("OPEN_SHIFT").size(), 2u);
  ASSERT_TRUE(waitWhileTicking([&] { return editor->content() == CurrentCheckWidget::Content::emptyEditor; }));
  settle();

  // Three guests on the wheel, then "ОТКРЫТЬ ЧЕК".
  auto* wheel = visible<WrappingWheelPicker>(QStringLiteral("guestsWheel"));
  ASSERT_TRUE(wheel);
  QWheelEvent down(QPointF(10, 10), wheel->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -240), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(wheel, &down);
  ASSERT_EQ(wheel->value(), 3);
  shot("check_editor_terminal_empty_editor");
  tap("openCheckButton");
  waitForEditor();
  ASSERT_TRUE(waitWhileTicking([&] { return state->getCurrentCheck() != nullptr; }));
  auto check = state->getCurrentCheck();
  ASSERT_EQ(check->tableName.value_or(QString()), QStringLiteral("1"));
  ASSERT_EQ(check->servings.size(), 1u);
  EXPECT_EQ(check->servings[0]->servingNumber.toInt(), 1);
  std::vector<int> guests;
  for (const auto& g : *check->servings[0]->tablePersonsNumbers) guests.push_back(g.toInt());
  EXPECT_EQ(guests, (std::vector<int>{1, 2, 3}));
  settle();
  ASSERT_TRUE(visible(QStringLiteral("servingsList")));
  // The header's list icon, to compare with the headers built at later repaints.
  const auto listPicture = [&] {
    auto* s = visible<CheckSelector>(QStringLiteral("checkSelector"));
    return s && s->listButton() ? s->listButton()->icon().pixmap(26).cacheKey() : qint64(0);
  };
  const QPointer<CheckSelector> firstSelector = visible<CheckSelector>(QStringLiteral("checkSelector"));
  const qint64 firstListPicture = listPicture();
  ASSERT_NE(firstListPicture, 0);

  // A soup for guest 1, sent: the send goes out in table mode.
  addDish("prod-01", 1, 1);
  tap("sendToKitchenButton");
  waitForEditor();
  ASSERT_TRUE(reached("SEND_CHECK_TO_KITCHEN"));
  EXPECT_EQ(received("SEND_CHECK_TO_KITCHEN")[0]["operationData"].value("tableMode", false), true);
  EXPECT_EQ(printedServings, (std::vector<int>{1}));
  check = state->getCurrentCheck();
  EXPECT_TRUE(check->servings[0]->sentToKitchen.value_or(false));

  // A second serving, a fourth guest in it, a line for its guest 1 moved to guest 2.
  tap("addServingButton");
  ASSERT_TRUE(reached("ADD_SERVING_TO_CHECK"));
  check = state->getCurrentCheck();
  ASSERT_EQ(check->servings.size(), 2u);
  tap("addTablePersonButton");
  check = state->getCurrentCheck();
  ASSERT_EQ(check->servings[1]->tablePersonsNumbers->size(), 4u);
  addDish("prod-02", 2, 1);
  check = state->getCurrentCheck();
  QString moved;
  for (const auto& l : check->productsOrdered)
    if (l->servingNumber && l->servingNumber->toInt() == 2) moved = l->uniqueIdInCheck.value_or(QString());
  ASSERT_FALSE(moved.isEmpty());
  auto* line = visible(moved);
  auto* target = visible<DropHighlightFrame>(QStringLiteral("guest_2_2"));
  ASSERT_TRUE(line && target);
  dragLine(line, target);
  check = state->getCurrentCheck();
  for (const auto& l : check->productsOrdered)
    if (l->uniqueIdInCheck == moved) {
      EXPECT_EQ(l->tablePersonNumber->toInt(), 2);
    }
  shot("check_editor_terminal_two_servings");

  // The printer fails on serving 2: serving 1, sent before, stays sent.
  failAtServing = 2;
  const std::size_t sendsBefore = received("SEND_CHECK_TO_KITCHEN").size();
  tap("sendToKitchenButton");
  waitForEditor();
  check = state->getCurrentCheck();
  EXPECT_TRUE(check->servings[0]->sentToKitchen.value_or(false));
  EXPECT_FALSE(check->servings[1]->sentToKitchen.value_or(false));
  tickSteps([] { return false; }, 20);
  EXPECT_EQ(received("SEND_CHECK_TO_KITCHEN").size(), sendsBefore) << "nothing printed, nothing sent";

  // The pencil reopens serving 1.
  tap("editServingButton");
  waitForEditor();
  ASSERT_TRUE(reached("MAKE_CHECK_EDITABLE"));
  check = state->getCurrentCheck();
  EXPECT_FALSE(check->servings[0]->sentToKitchen.value_or(true));

  // At the box, in the order they were made.
  std::vector<std::string> ordered;
  for (const std::string& type : receivedTypes())
    if (type != "OPEN_SHIFT" && type != "CREATE_CHECK" && type != "ADD_PRODUCT_TO_CHECK_FROM_MENU") ordered.push_back(type);
  const auto from = std::find(ordered.begin(), ordered.end(), "SEND_CHECK_TO_KITCHEN");
  ASSERT_NE(from, ordered.end());
  const std::vector<std::string> tail(from, ordered.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"SEND_CHECK_TO_KITCHEN", "ADD_SERVING_TO_CHECK", "ADD_TABLE_PERSON_TO_SERVING",
                                            "ADD_TABLE_PERSON_TO_SERVING", "ADD_TABLE_PERSON_TO_SERVING",
                                            "ADD_TABLE_PERSON_TO_SERVING", "ADD_PRODUCT_TO_CHECK",
                                            "MAKE_CHECK_EDITABLE"}));

  // The table chip leaves the table: back to the floor plan.
  auto* selector = visible<CheckSelector>(QStringLiteral("checkSelector"));
  ASSERT_TRUE(selector);
  // A header built anew shows the same picture: a new one per repaint would
  // leave one more entry in the application's pixmap cache every time.
  EXPECT_TRUE(firstSelector.isNull() || firstSelector.data() != selector);
  EXPECT_EQ(listPicture(), firstListPicture);
  ASSERT_TRUE(selector->tableChip());
  QTest::mouseClick(selector->tableChip(), Qt::LeftButton);
  ASSERT_TRUE(waitWhileTicking([&] { return till->showsTableMode(); }));
  EXPECT_EQ(state->getCurrentCheck(), nullptr);
  EXPECT_EQ(state->getCurrentTable(), nullptr);
}

}  // namespace
}  // namespace zelmora::ui::testing
