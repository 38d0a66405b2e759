// The check editor's panels of the whole terminal against the demo venue and
// a relay-box stand-in that takes the queued operations: a scanned loyalty
// card, 100 points spent and shown in the footer, the guest removed again; a
// comment and an identifier; one of three lines moved to a new check on
// another table, its operations arriving in order under one transfer.

#include "ui/demo_venue_relay_box_test.h"

#include "components/camera_frame_source.h"
#include "components/camera_scanner_view.h"
#include "components/long_list_selector.h"
#include "components/sound_player.h"
#include "engine/method_channel.h"
#include "keyboard/text_controller.h"
#include "records/check.h"
#include "records/guest.h"
#include "records/product.h"
#include "screens/check_editor/check_comment.h"
#include "screens/check_editor/check_panel.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "screens/check_editor/servings_list.h"
#include "screens/check_guest/check_guest_block.h"
#include "screens/check_guest/guest_attachment_sheet.h"
#include "screens/orders/guest_table_widget.h"
#include "screens/orders/table_mode_view.h"
#include "services/scanning/scanner_channel.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>

#include <set>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using namespace Qt::StringLiterals;

constexpr const char* panelsIrinaCard = "2000000000015";  // Ирина Смирнова, 350 points

// Runs the check editor with real clicks and scans and follows the results to the operations that
// arrive at the relay box. openCheckWith or openGuestSheetAt prepares the scene and must come
// before the other helpers, which use the editor or sheet found there. Work moves on by ticking,
// so a result is waited for before it is read, and the editor is repainted before its widgets are
// searched. The check on screen is the state's current check, which becomes a different one when
// lines are moved.
class CheckPanelsTerminalTest : public DemoVenueRelayBoxTest {
 protected:
  void SetUp() override {
    DemoVenueRelayBoxTest::SetUp();
    setAppEngine(&host);
    SoundPlayer::setPlayObserver([](const QUrl&) {});
    // The parts are registered before a test builds an editor. SetUp runs for each test and
    // TearDown does not undo this, so registering has to bear repetition within one process.
    ServingsList::registerParts();
    registerCheckCommentParts();
    registerCheckPanelParts();
  }
  void TearDown() override {
    // The sheet is closed while the application still stands, before the base teardown. The
    // pointer is null when no sheet was opened or the test has already seen it destroyed.
    if (sheet) sheet->closeSheet();
    DemoVenueRelayBoxTest::TearDown();
    SoundPlayer::setPlayObserver(nullptr);
    // The factory captures this fixture, so it must not outlive the test that set it.
    CameraFrameSource::setFactory(nullptr);
    setAppEngine(nullptr);
  }

  // The guest sheet of a new check in a window of `size`, its camera showing a picture
  // whose upright text tells which way it is turned.
  void openGuestSheetAt(QSize size) {
    // Set before the sheet is opened, because the camera view gets its source from this factory.
    // The new source is also kept in camera, which is how the test can push a picture into it
    // later. The cast gives the lambda the base pointer as its return type.
    CameraFrameSource::setFactory([this](QObject* owner) {
      camera = new PictureFrameSource(owner);
      return static_cast<CameraFrameSource*>(camera);
    });
    ASSERT_TRUE(openTillWithNewCheck([] { return true; }, size));
    // Attaching the block for the current check is what brings up the guest sheet, which is then
    // looked up as a widget of its own.
    block = new CheckGuestBlock(*state, state->getCurrentCheck(), false);
    block->attach();
    settle();
    sheet = find<GuestAttachmentSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(camera);
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(QColor(0x37, 0x47, 0x4F));
    {
      // The inner scope ends the painter before the image is pushed, so the drawing is finished
      // when the picture is handed on.
      QPainter p(&picture);
      p.setPen(Qt::white);
      p.setFont(QFont(QStringLiteral("Sans"), 48, QFont::Bold));
      p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("ВВЕРХ ↑"));
    }
    camera->push(picture);
    settle();
  }

  // A check at table 1 opened from the floor plan with the demo menu's lines for serving 1,
  // guest 1 (the first `firstQuantity` times, the others once); the manager signed in with
  // both shifts open.
  void openCheckWith(std::initializer_list<const char*> productIds, qint64 firstQuantity = 1) {
    storeOpenShifts();
    ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
    SpotOrdersPage* till = openTill();
    ASSERT_TRUE(till);
    // One product stands for the whole menu having arrived. The lines below are copied from
    // products looked up by id, so the ids passed in have to exist in the demo menu.
    ASSERT_TRUE(waitWhileTickingUpTo([&] { return state->getProductByRealId(QStringLiteral("prod-05")) != nullptr; }));
    editor = openTableOne(till);
    ASSERT_TRUE(editor);
    // Repainting is part of the condition, so content() is read from an editor that has caught up
    // with the state at each try.
    ASSERT_TRUE(waitWhileTickingUpTo([&] {
      editor->repaintNow();
      return editor->content() == CurrentCheckWidget::Content::emptyEditor;
    }));
    settle();
    tap("openCheckButton");
    // Both halves are needed: the check may exist while the editor is still loading, and lines
    // should not be added before it is done.
    ASSERT_TRUE(waitWhileTickingUpTo([&] { return state->getCurrentCheck() != nullptr && !editor->editorState().loading(); }));
    bool first = true;
    for (const char* id : productIds) {
      // The line is a copy, so setting the quantity, the serving and the guest does not change the
      // menu's own product.
      auto line = state->getProductByRealId(QString::fromLatin1(id))->makeCopy();
      // With firstQuantity 3 and the ids prod-01, prod-05 and prod-20 the lines get the quantities
      // 3, 1 and 1.
      line->setQuantity(sales::Number(qint64(first ? firstQuantity : 1)));
      first = false;
      line->servingNumber = sales::Number(qint64(1));
      line->tablePersonNumber = sales::Number(qint64(1));
      ASSERT_NO_FATAL_FAILURE(putInUnitGroup(*line));
      // The last argument is built from the product id, for example prod-05_line, so it differs
      // between lines as long as no id is passed twice.
      zelmora::testing::runVoidTask(
          state->upsertProductInCheck(state->getCurrentCheck(), line, QString::fromLatin1(id) + QStringLiteral("_line")));
    }
    settle();
    ASSERT_EQ(state->getCurrentCheck()->productsOrdered.size(), productIds.size());
    ASSERT_EQ(state->getCurrentCheck()->tableName, u"1"_s);
    repaint();
  }
  void repaint() {
    editor->repaintNow();
    settle();
  }
  template <typename T = QWidget>
  T* visible(const char* name) const {
    return visibleIn<T>(window.get(), QString::fromLatin1(name));
  }
  void tap(const char* name) {
    // The lookup finds visible buttons only, so a button that exists on a closed panel fails here
    // by name. The failure ends this helper but not the test that called it.
    auto* button = visible<QAbstractButton>(name);
    ASSERT_TRUE(button) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    repaint();
  }
  void hostScan(const QString& code) {
    engine::MethodChannel(&host.hostSide, QLatin1String(scanning::barcodeChannelName))
        .invokeMethod(QLatin1String(scanning::barcodeScannedMethod), engine::EncodableValue(code.toStdString()));
    settle();
  }
  QString footerBonus() {
    // An empty text stands for a label that is not shown. It compares equal to QString(), which is
    // how the tests express that the points are gone.
    auto* label = visible<QLabel>("footerBonus");
    return label ? label->text() : QString();
  }
  // The relay box's operations of these checks, in arrival order.
  std::vector<Json> receivedFor(const std::set<std::string>& checks) {
    std::vector<Json> found;
    // Without a receiver the result is empty. An operation that lacks operationData or a check
    // name is read as having an empty name, which matches none of the names asked for, so it is
    // skipped instead of throwing.
    if (auto receiver = standin::relayBoxOperations(relay))
      for (const Json& op : receiver->received) {
        const Json& data = op.value("operationData", Json::object());
        if (checks.count(data.value("checkTechnicalName", std::string()))) found.push_back(op);
      }
    return found;
  }

  DemoHostContext host;
  CurrentCheckWidget* editor = nullptr;
  QPointer<GuestAttachmentSheet> sheet;
  QPointer<CheckGuestBlock> block;
  QPointer<PictureFrameSource> camera;
};

TEST_F(CheckPanelsTerminalTest, SpentPointsShowInTheFooterTheGuestGoesAndTheCommentReachesTheRelayBox) {
  ASSERT_NO_FATAL_FAILURE(openCheckWith({"prod-05"}));
  tap("panelButton");
  tap("checkGuestAttachButton");
  sheet = find<GuestAttachmentSheet>();
  ASSERT_TRUE(sheet);
  hostScan(QString::fromLatin1(panelsIrinaCard));
  // The sheet pointer is tested first because the sheet may go away while time passes. The search
  // ending is not enough: the points can only be spent after the balance has loaded too.
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return sheet && !sheet->searching() && !sheet->spending().balanceLoading; }));
  settle();
  ASSERT_TRUE(sheet->guest()) << "the hardware scan finds the demo guest";
  EXPECT_EQ(sheet->guest()->name, u"Ирина Смирнова"_s);
  // Spending is switched on before the slider is moved; 100 is within the 350 points of this card.
  sheet->setSpendBonus(true);
  sheet->moveBonusSlider(100);
  settle();
  auto* add = sheet->findChild<QPushButton*>(QStringLiteral("guestAddButton"));
  ASSERT_TRUE(add && add->isEnabled());
  click(add);
  // A sheet that has closed may still exist or may already be deleted, and both count as done.
  ASSERT_TRUE(waitWhileTicking([&] { return !sheet || sheet->closed(); }, 20));
  ASSERT_TRUE(reached("UPDATE_CHECK_GUEST"));
  // front() relies on the reached check above, which guarantees that at least one such operation
  // has arrived.
  EXPECT_EQ(received("UPDATE_CHECK_GUEST").front()["operationData"]["appliedBonus"], 100);
  repaint();
  if (editor->editorState().discountPanelOpen) tap("selectorBack");  // the footer shows below the lines
  EXPECT_EQ(footerBonus(), u"Баллы в чеке: 100.00 ₽"_s);
  shot("check_panels_terminal_points_in_footer");

  // Removed again from the panel's guest block: the points leave the footer.
  if (!visible<QAbstractButton>("checkGuestRemoveButton")) tap("panelButton");
  tap("checkGuestRemoveButton");
  ASSERT_TRUE(reached("DELETE_CHECK_GUEST"));
  EXPECT_FALSE(state->getCurrentCheck()->clientId);
  repaint();
  if (editor->editorState().discountPanelOpen) tap("selectorBack");
  EXPECT_EQ(footerBonus(), QString());
  // An empty bonus text would also result from a footer that is not shown at all; the visible
  // amount proves that the footer is there and only the points have left it.
  EXPECT_TRUE(visible<QLabel>("footerAmount"));

  // The comment and the identifier.
  if (editor->editorState().discountPanelOpen) tap("selectorBack");
  // The same button has two roles: the first tap opens the fields for editing, the second one ends
  // the editing and sends what they hold.
  tap("commentButton");
  ASSERT_TRUE(editor->editorState().commentEditing);
  auto& fields = CheckCommentFields::of(editor->editorState());
  fields.comment()->setText(u"Без лука, принести вместе"_s);
  fields.badge()->setText(u"A-12"_s);
  tap("commentButton");
  ASSERT_TRUE(reached("UPDATE_CHECK_COMMENT"));
  const Json comment = received("UPDATE_CHECK_COMMENT").back()["operationData"];
  EXPECT_EQ(comment["comments"], "Без лука, принести вместе");
  EXPECT_EQ(comment["badgeString"], "A-12");
  // The identifier travels twice, beside the comment and inside the copy of the check, and the two
  // have to agree.
  EXPECT_EQ(comment["check"]["badgeString"], "A-12");
  EXPECT_EQ(comment["checkTechnicalName"], state->getCurrentCheck()->checkTechnicalName.toStdString());
}

TEST_F(CheckPanelsTerminalTest, OneOfThreeLinesMovesToANewCheckOnAnotherTableInOrderUnderOneTransfer) {
  ASSERT_NO_FATAL_FAILURE(openCheckWith({"prod-01", "prod-05", "prod-20"}, 3));
  // Kept before the move, because getCurrentCheck returns the new check afterwards and the source
  // could no longer be reached that way.
  const auto source = state->getCurrentCheck();
  const std::string sourceName = source->checkTechnicalName.toStdString();
  tap("panelButton");
  ASSERT_TRUE(editor->editorState().discountPanelOpen);
  // The panel fills in once the check it opened on is stored.
  QList<QCheckBox*> lines;
  ASSERT_TRUE(waitWhileTickingUpTo([&] {
    repaint();
    // The list is rebuilt at each try, since a repaint may replace the boxes and leave earlier
    // pointers dangling.
    lines.clear();
    for (QCheckBox* box : editor->findChildren<QCheckBox*>(QStringLiteral("checkPanelLineCheck")))
      if (box->isVisibleTo(window.get())) lines.push_back(box);
    return lines.size() == 3;
  })) << lines.size();
  // The soup's line of 3, chosen with 1 to move.
  QTest::mouseClick(lines[0], Qt::LeftButton, {}, QPoint(8, lines[0]->height() / 2));
  settle();
  EXPECT_DOUBLE_EQ(source->productsOrdered[0]->selectedQuantity.toDouble(), 1);

  // Table 2 of the main hall, through the target picker.
  auto* picker = visible<LongListSelectorWidget>("checkPanelTargetTablePicker");
  ASSERT_TRUE(picker);
  ASSERT_TRUE(picker->openSheet());
  advance(400, 50);
  auto* tables = find<LongIngredientListSelectorModalBodyWidget>();
  ASSERT_TRUE(tables);
  ASSERT_TRUE(chooseFirstFound(tables, u"2"_s));
  repaint();
  EXPECT_EQ(CheckPanelMoveState::of(editor->editorState()).targetTableId, u"demo-table-2"_s);
  auto* move = visible<QPushButton>("checkPanelMoveButton");
  ASSERT_TRUE(move && move->isEnabled());
  shot("check_panels_terminal_move");
  click(move);
  // The closing of the panel marks the end of the move on screen; only then is the current check
  // the new one on the other table.
  ASSERT_TRUE(waitWhileTicking([&] { return !editor->editorState().discountPanelOpen; }));
  const auto target = state->getCurrentCheck();
  ASSERT_NE(target->checkTechnicalName, source->checkTechnicalName);
  ASSERT_EQ(target->productsOrdered.size(), 1u);
  EXPECT_DOUBLE_EQ(target->productsOrdered[0]->quantityValue(), 1);
  const std::string targetName = target->checkTechnicalName.toStdString();

  // Every operation of the move reaches the relay box, in the order it was queued.
  std::vector<Json> ops;
  // The discount removal on the new check is the last operation expected, so its arrival means the
  // ones queued before it are there as well. The list is refilled at each try and keeps the state
  // of the last one.
  ASSERT_TRUE(waitWhileTickingUpTo([&] {
    ops = receivedFor({sourceName, targetName});
    return std::any_of(ops.begin(), ops.end(), [&](const Json& op) {
      return op["type"] == "DELETE_CHECK_DISCOUNT" && op["operationData"]["checkTechnicalName"] == targetName;
    });
  }));
  // The source check already has operations from being opened and filled; starting at the creation
  // of the new check leaves them out.
  const auto created = std::find_if(ops.begin(), ops.end(), [&](const Json& op) {
    return op["type"] == "CREATE_NEW_CHECK" && op["operationData"]["checkTechnicalName"] == targetName;
  });
  ASSERT_NE(created, ops.end());
  std::vector<std::string> types;
  std::vector<std::string> checks;
  std::set<std::string> transferIds;
  for (auto it = created; it != ops.end(); ++it) {
    types.push_back((*it)["type"].get<std::string>());
    checks.push_back((*it)["operationData"]["checkTechnicalName"].get<std::string>());
    // Not all operations need a transfer entry. The set collapses equal ids, so a size of 1 later
    // means that at least one was found and that none differed.
    if ((*it)["operationData"].contains("transfer"))
      transferIds.insert((*it)["operationData"]["transfer"]["transferId"].get<std::string>());
  }
  const std::vector<std::string> expected{"CREATE_NEW_CHECK",     "UPDATE_CHECK_TABLE",   "ADD_PRODUCT_TO_CHECK",
                                          "ADD_SERVING_TO_CHECK", "ADD_PRODUCT_TO_CHECK", "DELETE_CHECK_DISCOUNT",
                                          "DELETE_CHECK_DISCOUNT"};
  EXPECT_EQ(types, expected) << ::testing::PrintToString(types);
  // Read together with the types: the new check is created and given its table, the source line is
  // rewritten, the new check gets its serving and product, and the discounts go from the source
  // first and then from the new check.
  EXPECT_EQ(checks, (std::vector<std::string>{targetName, targetName, sourceName, targetName, targetName, sourceName,
                                              targetName}));
  EXPECT_EQ(transferIds.size(), 1u) << "one transfer for the whole move";
  EXPECT_EQ((*(created + 1))["operationData"]["tableName"], "2");
  // The offsets follow the expected list: entry 2 is the source's line with 3 - 1 = 2 left, entry
  // 4 the moved line with 1. A reduced line is sent as an ADD_PRODUCT_TO_CHECK with the new
  // quantity.
  EXPECT_EQ((*(created + 2))["operationData"]["product"]["quantity"], 2) << "the source keeps 2 of the soup";
  EXPECT_EQ((*(created + 4))["operationData"]["product"]["quantity"], 1);
}

TEST_F(CheckPanelsTerminalTest, TheGuestSheetsCameraIsTurnedInALandscapeClass) {
  ASSERT_NO_FATAL_FAILURE(openGuestSheetAt({1980, 1080}));
  auto* view = sheet->findChild<CameraScannerView*>(QStringLiteral("guestCamera"));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->quarterTurns(), 3) << "three quarter turns, as a camera held sideways";
  shot("check_guest_sheet_landscape_1980x1080");
}

TEST_F(CheckPanelsTerminalTest, TheGuestSheetsCameraStandsUprightInAPortraitClass) {
  // The window is taller than wide, so the picture needs no turning; the wide window of the test
  // before gets 3 quarter turns, that is 270 degrees.
  ASSERT_NO_FATAL_FAILURE(openGuestSheetAt({800, 1280}));
  auto* view = sheet->findChild<CameraScannerView*>(QStringLiteral("guestCamera"));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->quarterTurns(), 0);
}

}  // namespace
}  // namespace zelmora::ui::testing
