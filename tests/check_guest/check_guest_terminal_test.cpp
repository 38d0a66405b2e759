// The guest sheet of the whole terminal against the demo venue's stand-ins:
// a hardware scan of a demo card finds the guest, 100 points spent reach the
// relay box in UPDATE_CHECK_GUEST and the guest is removed again; typed text
// brings suggestions, a phone that normalises offers the creation, the
// wallet codes are drawn, a camera detection of two codes keeps the second's
// outcome, and replies after the sheet closed change nothing.

#include "ui/demo_venue_relay_box_test.h"

#include "cloud/demo_venue.h"
#include "components/camera_scanner_view.h"
#include "components/sound_player.h"
#include "engine/binary_messenger.h"
#include "engine/engine_api.h"
#include "engine/method_channel.h"
#include "engine_bridge.h"
#include "keyboard/text_controller.h"
#include "records/check.h"
#include "records/guest.h"
#include "records/product.h"
#include "records/shift.h"
#include "relay_box/operation_endpoints.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "screens/check_editor/check_panel.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_guest/check_guest_block.h"
#include "screens/check_guest/guest_attachment_sheet.h"
#include "components/camera_code_decoder.h"
#include "services/checks/check_guards.h"
#include "services/scanning/scanner_channel.h"
#include "services/store/value.h"
#include "support/screenshot.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using namespace Qt::StringLiterals;

constexpr const char* irinaCard = "2000000000015";  // Ирина Смирнова, 350 points, 1 500 on certificates

// A test first opens a check, then the sheet by one of two ways. openSheet makes its own guest
// block, kept in `block`; openSheetFromTheEditor uses the block in the editor's panel and leaves
// `block` null. Scans and typed text then go in through the helpers, and idle() is awaited before
// the result is read.
class CheckGuestTerminalTest : public DemoVenueRelayBoxTest {
 protected:
  void SetUp() override {
    DemoVenueRelayBoxTest::SetUp();
    setAppEngine(&host);
    // The scan beep only: a venue's order notification may play meanwhile.
    SoundPlayer::setPlayObserver([this](const QUrl& sound) {
      if (sound.toString().contains(QStringLiteral("scan_beep"))) ++beeps;
    });
    registerCheckPanelParts();
  }
  void TearDown() override {
    // Closed before the base tears down, while the state the sheet works on is still there. The
    // pointer is null if the sheet has already been destroyed.
    if (sheet) sheet->closeSheet();
    DemoVenueRelayBoxTest::TearDown();
    // The observer captures this fixture and the engine pointer refers to its member `host`, so
    // both are reset before the fixture is destroyed.
    SoundPlayer::setPlayObserver(nullptr);
    setAppEngine(nullptr);
  }

  // A new check holding the steak (1 290), the terminal signed in as the manager.
  void openCheckWithSteak(QSize size = {1280, 800}) {
    // Waits for the product to be in the catalog, because its pointer is dereferenced right after.
    ASSERT_TRUE(openTillWithNewCheck(
        [&] { return state->getProductByRealId(QStringLiteral("prod-05")) != nullptr; }, size));
    auto line = state->getProductByRealId(QStringLiteral("prod-05"))->makeCopy();
    line->setQuantity(sales::Number(qint64(1)));
    ASSERT_NO_FATAL_FAILURE(putInUnitGroup(*line));
    // Runs the task to its end, so the line is in the check before the size is asserted.
    zelmora::testing::runVoidTask(state->upsertProductInCheck(state->getCurrentCheck(), line, std::nullopt));
    settle();
    ASSERT_EQ(state->getCurrentCheck()->productsOrdered.size(), 1u);
  }

  // The block is created without a parent, so tests that open the sheet this way finish with
  // `delete block`.
  void openSheet() {
    block = new CheckGuestBlock(*state, state->getCurrentCheck(), false);
    block->attach();
    settle();
    sheet = find<GuestAttachmentSheet>();
    ASSERT_TRUE(sheet);
  }

  // The editor's panel button, then "ПРИВЯЗАТЬ" of its guest block.
  void openSheetFromTheEditor() {
    auto* editor = find<CurrentCheckWidget>();
    ASSERT_TRUE(editor);
    editor->repaintNow();
    settle();
    auto* panel = find<QPushButton>("panelButton");
    ASSERT_TRUE(panel);
    click(panel);
    settle();
    auto* attach = find<QPushButton>("checkGuestAttachButton");
    ASSERT_TRUE(attach);
    EXPECT_TRUE(find<QLabel>("checkGuestTitle"));
    shot("check_guest_block_in_panel");
    click(attach);
    settle();
    sheet = find<GuestAttachmentSheet>();
    ASSERT_TRUE(sheet);
  }
  bool showsText(const QString& text) {
    for (QLabel* label : window->findChildren<QLabel*>())
      if (label->isVisible() && label->text() == text) return true;
    return false;
  }

  // Sends the code from the host's side of the scanner channel, so it passes through the channel
  // handler instead of calling the sheet. The lookup it starts may still be running on return;
  // idle() waits for that.
  void hostScan(const QString& code) {
    engine::MethodChannel(&host.hostSide, QLatin1String(scanning::barcodeChannelName))
        .invokeMethod(QLatin1String(scanning::barcodeScannedMethod), engine::EncodableValue(code.toStdString()));
    settle();
  }
  keyboard::KeyboardTextController* phoneText() { return sheet->phoneField()->options().controller; }
  // The field's whole text replaced, reported as the keyboard reports a change.
  void report(const QString& text) {
    // Setting the text comes first, because the callback is given the controller's resulting text
    // and value.
    phoneText()->setText(text);
    sheet->phoneField()->options().onChanged(phoneText()->text(), phoneText()->value());
    settle();
  }
  // Waits for the guest search, the balance and the wallet codes together. A guest can be known
  // while the balance is still loading, so waiting for the search alone would be too early. Once
  // the sheet is gone the condition cannot hold.
  bool idle() {
    const bool done = waitWhileTicking(
        [&] { return sheet && !sheet->searching() && !sheet->spending().balanceLoading && !sheet->qrLoading(); });
    settle();  // widgets added to shown columns show on the next turn
    return done;
  }
  template <typename T = QWidget>
  T* inSheet(const char* name) {
    return visibleIn<T>(sheet.data(), QString::fromLatin1(name));
  }
  // Order is kept, so the payload tests fix the sequence of keys as well as their set.
  static std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
  }

  DemoHostContext host;
  // A closed sheet may or may not be deleted yet. The guarded pointer turns null on deletion, so
  // tests accept either a null pointer or closed().
  QPointer<GuestAttachmentSheet> sheet;
  QPointer<CheckGuestBlock> block;
  int beeps = 0;
};

TEST_F(CheckGuestTerminalTest, AScannedCardFindsTheGuestWhoSpendsPointsAndIsRemovedAgain) {
  openCheckWithSteak();
  openSheetFromTheEditor();
  hostScan(QString::fromLatin1(irinaCard));
  ASSERT_TRUE(idle());
  ASSERT_TRUE(sheet->guest());
  EXPECT_EQ(sheet->guest()->name, u"Ирина Смирнова"_s);
  EXPECT_EQ(sheet->outcome(), GuestAttachmentSheet::Outcome::found);
  EXPECT_EQ(sheet->phoneField()->options().controller->text(), u"+79991112233"_s) << "the found guest's phone";
  EXPECT_GE(beeps, 1);
  // In cents: 1 500 on certificates is 150000.
  EXPECT_EQ(sheet->spending().balanceCents, 150000);
  EXPECT_FALSE(sheet->spending().earnBonus) << "a guest with points starts with every switch off";
  ASSERT_TRUE(inSheet<QPushButton>("guestAddButton"));
  // A found guest is not enough: with every switch off the button is visible but disabled. It
  // becomes enabled below once spending points is on.
  EXPECT_FALSE(inSheet<QPushButton>("guestAddButton")->isEnabled());
  // 30 % of 1 290 is 387; the guest's 350 points bound it.
  EXPECT_DOUBLE_EQ(sheet->bonusCap(), 350);
  shot("check_guest_sheet_found");

  // The same card again is ignored.
  const int generation = sheet->generation();
  hostScan(QString::fromLatin1(irinaCard));
  EXPECT_EQ(sheet->generation(), generation);

  auto* spend = inSheet<QCheckBox>("guestSpendBonusSwitch");
  ASSERT_TRUE(spend);
  // Clicks near the left edge, over the check mark. A check box reacts only over its mark and
  // label, so the middle of a stretched one could miss.
  QTest::mouseClick(spend, Qt::LeftButton, {}, QPoint(8, spend->height() / 2));
  settle();
  ASSERT_TRUE(sheet->spending().spendBonus);
  // The slider gives fractions, while points are spent whole: 100.4 becomes 100.
  sheet->moveBonusSlider(100.4);
  EXPECT_EQ(sheet->spending().bonusToSpend, 100);
  sheet->setSpendGift(true);
  sheet->moveGiftSlider(50000);
  settle();
  // In cents: 129000 less 10000 for the points is 119000. That is below the 150000 on
  // certificates, so the remaining sum is the bound.
  EXPECT_EQ(sheet->giftCap(), 119000) << "1 290 less the 100 points";
  ASSERT_TRUE(inSheet<QLabel>("guestBonusLine"));
  // The sign is preceded by a no-break space; a literal with a plain space would not compare
  // equal.
  EXPECT_EQ(inSheet<QLabel>("guestBonusLine")->text(), u"Оплатить бонусами: 100 / 350"_s + QChar(0x00A0) + u"₽"_s);
  ASSERT_TRUE(inSheet<QLabel>("guestGiftLine"));
  EXPECT_EQ(inSheet<QLabel>("guestGiftLine")->text(),
            u"Оплатить сертификатом: 500 / 1"_s + QChar(0x00A0) + u"190 ₽"_s);
  shot("check_guest_sheet_spending");
  // The slider was left at 50000, yet with the switch off the operation must carry 0 certificate
  // cents, as checked below.
  sheet->setSpendGift(false);
  settle();
  ASSERT_TRUE(inSheet<QPushButton>("guestAddButton"));
  ASSERT_TRUE(inSheet<QPushButton>("guestAddButton")->isEnabled());
  click(inSheet<QPushButton>("guestAddButton"));
  settle();
  EXPECT_TRUE(waitWhileTicking([&] { return !sheet || sheet->closed(); }, 20)) << "the sheet closes itself";

  // The operation reaches the relay box some time after the sheet closes, so it is waited for
  // separately.
  ASSERT_TRUE(waitWhileTicking([&] { return !received("UPDATE_CHECK_GUEST").empty(); }));
  const Json data = received("UPDATE_CHECK_GUEST").front()["operationData"];
  EXPECT_EQ(keysOf(data), (std::vector<std::string>{"checkTechnicalName", "check", "clientId", "clientName",
                                                    "clientPhone", "appliedPersonalDiscount", "appliedBonus",
                                                    "appliedGiftCents"}));
  EXPECT_EQ(data["appliedBonus"], 100);
  EXPECT_EQ(data["appliedGiftCents"], 0);
  EXPECT_EQ(data["clientId"], "client-demo-guest-1");
  // Without the plus sign in the operation and in the check, while the phone field and the guest
  // block show it with one.
  EXPECT_EQ(data["clientPhone"], "79991112233");
  // The amount travels twice, as a field of the operation and inside the enclosed check, and both
  // must agree.
  EXPECT_EQ(data["check"]["appliedBonus"], 100);
  const auto check = state->getCurrentCheck();
  EXPECT_EQ(check->clientName, u"Ирина Смирнова"_s);
  EXPECT_EQ(sales::valueOr0(check->appliedBonus), 100);
  EXPECT_EQ(check->clientPhone, u"79991112233"_s);

  // The block of the changed check offers the removal.
  CheckGuestBlock attached(*state, state->getCurrentCheck(), false);
  // This second block is built from the updated check and never shown, so its children are looked
  // up directly.
  ASSERT_TRUE(attached.findChild<QLabel*>(QStringLiteral("checkGuestPhone")));
  EXPECT_EQ(attached.findChild<QLabel*>(QStringLiteral("checkGuestPhone"))->text(), u"+79991112233"_s);
  EXPECT_EQ(attached.findChild<QLabel*>(QStringLiteral("checkGuestName"))->text(), u"Ирина Смирнова"_s);
  auto* removeButton = attached.findChild<QPushButton*>(QStringLiteral("checkGuestRemoveButton"));
  ASSERT_TRUE(removeButton);
  removeButton->click();
  settle();
  ASSERT_TRUE(waitWhileTicking([&] { return !received("DELETE_CHECK_GUEST").empty(); }));
  const Json removed = received("DELETE_CHECK_GUEST").front()["operationData"];
  EXPECT_EQ(keysOf(removed), (std::vector<std::string>{"checkTechnicalName", "check"}));
  // The const object is indexed with [], which requires the key to exist: clientId is expected as
  // an explicit null, not left out.
  EXPECT_TRUE(removed["check"]["clientId"].is_null());
  EXPECT_EQ(removed["check"]["appliedBonus"], 0);
  // The terminal's own check must be cleared too, not only the copy sent to the relay box.
  EXPECT_FALSE(state->getCurrentCheck()->clientId);
  EXPECT_EQ(state->getCurrentCheck()->appliedGiftCents, 0);
}

TEST_F(CheckGuestTerminalTest, TypedTextBringsSuggestionsAndAPhoneOffersTheCreation) {
  openCheckWithSteak();
  openSheet();
  report(u" 79 "_s);
  EXPECT_FALSE(sheet->searching()) << "two characters (trimmed) ask nothing";
  // Longer than the 500 ms wait, so the empty list means that nothing was asked, not that the
  // request is still pending.
  advance(600);
  EXPECT_TRUE(sheet->suggestions().empty());
  report(u"799"_s);
  // Searching is already reported during the wait, before a reply could arrive.
  EXPECT_TRUE(sheet->searching());
  advance(300);
  report(u"7999"_s);  // within the 500 ms: the wait starts again
  // 600 ms have passed since "799" but only 300 since "7999". Had the second text not restarted
  // the wait, the first request would have gone out by now.
  advance(300);
  EXPECT_TRUE(sheet->suggestions().empty());
  EXPECT_TRUE(sheet->searching());
  ASSERT_TRUE(idle());
  ASSERT_GE(sheet->suggestions().size(), 3u);
  shot("check_guest_sheet_suggestions");

  // A suggestion looks the guest up by its phone.
  auto lookup = sheet->selectSuggestion(1);
  zelmora::testing::runVoidTask(std::move(lookup));
  ASSERT_TRUE(idle());
  ASSERT_TRUE(sheet->guest());
  EXPECT_EQ(sheet->guest()->name, u"Павел Орлов"_s);
  EXPECT_TRUE(sheet->spending().earnBonus) << "no points: earn is on";
  // The discount is read from the sheet's own copy of the check.
  EXPECT_DOUBLE_EQ(sales::valueOr0(sheet->checkCopy()->appliedPersonalDiscount), 10);

  // Wallet codes.
  click(inSheet<QPushButton>("guestQrButton"));
  ASSERT_TRUE(idle());
  ASSERT_TRUE(sheet->qrCodes());
  ASSERT_TRUE(inSheet<QLabel>("guestQr_apple"));
  EXPECT_EQ(inSheet<QLabel>("guestQr_apple")->pixmap().size(), QSize(200, 200));
  shot("check_guest_sheet_qr_codes");

  // Nobody has this phone: not found, and the creation is offered only for a phone that normalises.
  report(u"8 (916) 000-77-66"_s);
  settle();
  ASSERT_TRUE(idle());
  // Typing a new text also drops the guest found before.
  EXPECT_FALSE(sheet->guest());
  EXPECT_TRUE(sheet->suggestions().empty());
  ASSERT_TRUE(inSheet<QPushButton>("guestCreateButton"));
  report(u"Ирина Смирнова"_s);
  settle();
  ASSERT_TRUE(idle());
  EXPECT_FALSE(sheet->creationOffered()) << "a name is never sent as a phone";
  // The same number as above in another spelling; both stand for +79160007766, the phone the
  // created guest gets.
  report(u"+7 916 000 77 66"_s);
  settle();
  ASSERT_TRUE(idle());
  ASSERT_TRUE(sheet->creationOffered());
  auto creating = sheet->createGuest();
  zelmora::testing::runVoidTask(std::move(creating));
  ASSERT_TRUE(idle());
  ASSERT_TRUE(sheet->guest());
  EXPECT_EQ(sheet->guest()->phone, u"+79160007766"_s) << "the normalised phone";
  // Only a phone was typed, so the new guest has no name.
  EXPECT_FALSE(sheet->guest()->name);
  EXPECT_TRUE(sheet->spending().earnBonus);
  delete block;
}

TEST_F(CheckGuestTerminalTest, AnUnknownCardIsNotFoundAndACameraDetectionKeepsItsSecondOutcome) {
  openCheckWithSteak();
  openSheet();
  hostScan(u"4600000009999"_s);
  ASSERT_TRUE(idle());
  EXPECT_EQ(sheet->outcome(), GuestAttachmentSheet::Outcome::notFound);
  EXPECT_TRUE(inSheet<QLabel>("guestNotFoundText"));
  shot("check_guest_sheet_not_found");

  std::vector<DetectedCode> codes(2);
  // Order matters here: the unknown code comes first and the known card last. The other way round,
  // the last outcome would be "not found" and the test could not expect a guest.
  codes[0].text = u"4600000008888"_s;
  codes[1].text = QString::fromLatin1(irinaCard);
  auto detecting = sheet->onDetect(codes);
  zelmora::testing::runVoidTask(std::move(detecting));
  ASSERT_TRUE(idle());
  ASSERT_TRUE(sheet->guest());
  EXPECT_EQ(sheet->guest()->realId, u"client-demo-guest-1"_s);

  // A guest whose balance the cloud cannot reckon: the retry button, no gift switch.
  report(u"79990001122"_s);
  settle();
  ASSERT_TRUE(idle());
  auto pick = sheet->selectSuggestion(0);
  zelmora::testing::runVoidTask(std::move(pick));
  ASSERT_TRUE(idle());
  ASSERT_TRUE(sheet->guest());
  // A failed balance does not undo the lookup: the guest stays, and the retry button takes the
  // place of the certificate switch.
  EXPECT_TRUE(sheet->spending().balanceFailed);
  EXPECT_TRUE(inSheet<QPushButton>("guestGiftRetryButton"));
  EXPECT_FALSE(inSheet<QCheckBox>("guestSpendGiftSwitch"));

  // The close control hands nothing back.
  QPointer<GuestAttachmentSheet> closing = sheet;
  click(inSheet<QToolButton>("guestSheetClose"));
  EXPECT_TRUE(!closing || closing->closed());
  // The sheet must also give up the scanner channel on closing, or later scans would still go to
  // it.
  EXPECT_TRUE(!closing || scanning::ScannerChannel::installedOwner() != closing.data()) << "no scans once closed";

  // Closing while a lookup is under way: the reply is dropped and nothing is handed back.
  bool handedBack = false;
  auto* late = GuestAttachmentSheet::show(*state, state->getCurrentCheck(),
                                          [&](std::shared_ptr<sales::Guest>, qint64, qint64) { handedBack = true; });
  settle();
  QPointer<GuestAttachmentSheet> lateSheet(late);
  // The order is the point of this step: the lookup is started, the sheet is closed, and only then
  // is the task run to its end.
  auto scanning = late->onBarcodeScanned(QString::fromLatin1(irinaCard));
  late->closeSheet();
  zelmora::testing::runVoidTask(std::move(scanning));
  settle();
  EXPECT_FALSE(handedBack);
  // The sheet may be deleted by now; if it still exists, the late reply must not have given it a
  // guest.
  if (lateSheet) {
    EXPECT_FALSE(lateSheet->guest());
  }
  delete block;
}

TEST_F(CheckGuestTerminalTest, TheGuardRunsAgainWhenTheSheetReturns) {
  openCheckWithSteak();
  openSheet();
  hostScan(QString::fromLatin1(irinaCard));
  ASSERT_TRUE(idle());
  ASSERT_TRUE(sheet->guest());
  // One switch has to be on, otherwise the add button stays disabled and the click below does
  // nothing.
  sheet->setEarnBonus(true);
  settle();
  // While the sheet was open the check stopped being this venue's to edit.
  const auto check = state->getCurrentCheck();
  // Copied before the attempt, to show afterwards that a refused edit does not advance the check's
  // operation number.
  const sales::Number counter = check->checkOperationNumber.value_or(sales::Number(qint64(0)));
  check->cloudPrefix = u"another-venue"_s;
  click(inSheet<QPushButton>("guestAddButton"));
  ASSERT_TRUE(waitWhileTicking([&] { return topDialog() != nullptr; }, 30));
  // Compared with the exception's own text, so rewording the message does not break the test.
  EXPECT_EQ(dialogMessage(), checks::CheckBlockedException(checks::CheckIssue::differentVenue).userText());
  EXPECT_FALSE(check->clientId);
  EXPECT_EQ(check->checkOperationNumber.value_or(sales::Number(qint64(0))), counter);
  // Gives a delayed send a second to appear before its absence is asserted.
  advance(1000);
  EXPECT_TRUE(received("UPDATE_CHECK_GUEST").empty());
  delete block;
}

TEST_F(CheckGuestTerminalTest, PortraitClassesStackTheCameraAboveTheGuest) {
  openCheckWithSteak({800, 1280});
  openSheet();
  hostScan(u"2000000000015"_s);
  ASSERT_TRUE(idle());
  ASSERT_TRUE(sheet->guest());
  // Both positions are mapped into the sheet's coordinates, since the two widgets may have
  // different parents. The camera's lower edge must not lie below the top of the phone field.
  const int cameraBottom = sheet->cameraView()->mapTo(sheet.data(), QPoint(0, sheet->cameraView()->height())).y();
  EXPECT_LE(cameraBottom, sheet->phoneField()->mapTo(sheet.data(), QPoint(0, 0)).y());
  ASSERT_TRUE(inSheet<QLabel>("guestBonus"));
  EXPECT_EQ(inSheet<QLabel>("guestBonus")->text(), u"350 баллов"_s);
  shot("check_guest_sheet_portrait");
  delete block;
}

}  // namespace
}  // namespace zelmora::ui::testing
