// The marking panel and the checked codes as the selector shows them:
// checking, failed, ignored and accepted; the list with its expiry and
// remove buttons; the tap choice sheet.
#include "scan_screen_fixture.h"

#include "components/camera_scanner_view.h"
#include "components/loading_widget.h"
#include "records/draft_tap.h"
#include "screens/scanning/marking_panel.h"
#include "services/scanning/scanned_code_rules.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using Json = nlohmann::ordered_json;

// Puts the panel and the list on one page over the same marking check, so a test drives the check
// and reads its outcome from both widgets.
class MarkingPanelTest : public ScanScreenFixture {
 protected:
  // The base goes first: it creates home, the page's parent, and installs the camera factory that
  // has to be in place before the panel asks for a source.
  void SetUp() override {
    ScanScreenFixture::SetUp();
    page = new QWidget(home);
    page->setStyleSheet(QStringLiteral("background: white;"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    panel = new ui::MarkingPanel(*marking, page);
    list = new ui::CheckedCodesList(*marking, page);
    column->addWidget(panel);
    column->addWidget(list);
    column->addStretch(1);
    page->setFixedWidth(420);
    page->show();
    pumpEvents();
    // The fixture's factory fills lastSource only when a camera view asks for a source, so it can
    // still be null here.
    if (lastSource) lastSource->push(counterScene());  // what the panel's camera sees
    pumpEvents(std::chrono::milliseconds(50));
  }
  void shot(const char* name) {
    pumpEvents();
    page->layout()->activate();
    // The width stays at 420 and the height follows from it, since a wrapped status line grows
    // taller. The layout is activated first so that widgets just shown or hidden count, and the
    // minimum size hint keeps the content from being squeezed.
    const int h = page->layout()->hasHeightForWidth() ? page->layout()->heightForWidth(420) : page->sizeHint().height();
    page->resize(420, std::max(h, page->minimumSizeHint().height()));
    pumpEvents();
    saveScreenshot(page, QString::fromLatin1(name));
  }
  QWidget* page = nullptr;
  ui::MarkingPanel* panel = nullptr;
  ui::CheckedCodesList* list = nullptr;
};

TEST_F(MarkingPanelTest, CheckingFailedIgnoredAndAccepted) {
  // Before a scan.
  EXPECT_EQ(panel->statusLine()->text(), u"Это маркированный товар. Отсканируйте QR-код маркировки."_qs);
  EXPECT_TRUE(panel->camera()->isVisible());
  EXPECT_FALSE(list->isVisible());

  // Checking: the code without its separator, in grey, with a spinner.
  const QString failing = milkCode("panel1");
  // A register result of 0 gives the local check failure expected below. It has to be set before
  // the scan starts.
  standin::relayBoxRegisters(relay).validationResultByCode[failing] = 0;
  // The task is kept instead of being run to its end, because the checking state exists only until
  // the answer arrives. isCheckingCode is already true when the call returns, before any events
  // are pumped.
  auto running = marking->proceedWithScannedBarcode(failing);
  ASSERT_TRUE(marking->isCheckingCode);
  EXPECT_EQ(panel->statusLine()->text(), u"Код проверяется: "_qs + scanning::cleanString(failing));
  EXPECT_TRUE(panel->progress()->isVisible());
  EXPECT_FALSE(panel->ignoreButton()->isVisible());
  shot("marking_panel_checking");
  ASSERT_TRUE(runVoidTask(std::move(running), std::chrono::seconds(30)));

  // Failed: the message in red, and the way to sell anyway.
  EXPECT_EQ(panel->statusLine()->text(), u"Ошибка: Код маркировки не прошел локальную проверку в ККТ."_qs);
  EXPECT_TRUE(panel->ignoreButton()->isVisible());
  EXPECT_FALSE(panel->progress()->isVisible());
  shot("marking_panel_failed");

  // Ignored.
  QTest::mouseClick(panel->ignoreButton(), Qt::LeftButton);
  pumpEvents();
  EXPECT_FALSE(panel->ignoreButton()->isVisible());
  EXPECT_TRUE(panel->ignoredNote()->isVisible());
  shot("marking_panel_ignored");

  // Accepted: no status line, the code in the list.
  proceed(milkCode("panel2"));
  EXPECT_FALSE(panel->statusLine()->isVisible());
  EXPECT_FALSE(panel->ignoredNote()->isVisible()) << "a new scan clears the ignore";
  ASSERT_TRUE(list->isVisible());
  ASSERT_EQ(list->rowCount(), 1);
  // The row shows the code without its separator, then the expiry as day, month and two-digit
  // year.
  EXPECT_EQ(list->rowText(0), scanning::cleanString(milkCode("panel2")) + u", годен до: 31.12.99"_qs);
  EXPECT_EQ(list->removeButton(0), nullptr) << "codes are removed only in marking-only mode";
  shot("marking_panel_accepted");
}

TEST_F(MarkingPanelTest, ThePanelsCameraChecksTheCodesItSees) {
  ASSERT_TRUE(lastSource && lastSource->running());
  // The literal is split after \x1d because a hex escape takes in every hex digit that follows, so
  // 93d would become part of it.
  const std::string code = "0104601234567890215pcam01\x1d" "93dGVz";
  lastSource->push(pictureOfCode(ZXing::BarcodeFormat::DataMatrix, code));
  // Both conditions are needed: right after the push no check has begun, so isCheckingCode alone
  // would end the wait too early.
  ASSERT_TRUE(waitUntil([&] { return marking->codeCheckPassed.has_value() && !marking->isCheckingCode; },
                        std::chrono::seconds(30)));
  EXPECT_EQ(marking->codeCheckPassed, true);
  ASSERT_EQ(marking->scannedCodes.size(), 1u);
  // The stored code keeps its 0x1D separator; cleanString is applied only to what is shown.
  EXPECT_EQ(marking->scannedCodes[0]->code, QString::fromLatin1(code.c_str()));
  EXPECT_FALSE(state->processingScannedQr());
  // The camera's next report of the same code is the code already added.
  lastSource->push(pictureOfCode(ZXing::BarcodeFormat::DataMatrix, code));
  // Nothing is expected to change, so there is no condition to wait for, only time for the second
  // picture to be read.
  pumpEvents(std::chrono::milliseconds(300));
  EXPECT_EQ(service.checkedCodes().size(), 1u);
}

TEST_F(MarkingPanelTest, CheckedCodesOfALineInTheCheckCanBeRemoved) {
  auto inCheck = lineOf(milk);
  // This line has an id in the check, and its rows get remove buttons, unlike the accepted row in
  // the first test.
  inCheck->uniqueIdInCheck = u"u-milk"_qs;
  inCheck->setQuantity(sales::Number(2));
  marking->loadProduct(inCheck);
  check->online = true;
  runVoidTask(state->setCurrentCheck(check, true));
  proceed(milkCode("list1"));
  proceed(milkCode("list2"));
  ASSERT_EQ(list->rowCount(), 2);
  ASSERT_TRUE(list->removeButton(1));
  shot("checked_codes");
  QTest::mouseClick(list->removeButton(0), Qt::LeftButton);
  pumpEvents();
  ASSERT_EQ(marking->scannedCodes.size(), 1u);
  // Removing row 0 leaves list2, so rows follow the order of scannedCodes.
  EXPECT_EQ(marking->scannedCodes[0]->code, milkCode("list2"));
  EXPECT_EQ(ui::markingExpiryText(u"2024-03-05T00:00:00.000Z"_qs), u"05.03.24"_qs);
}

TEST_F(MarkingPanelTest, TheTapChoiceSheetListsTapsByName) {
  auto tap = [](const char* id, const char* name) {
    auto t = std::make_shared<sales::DraftTap>();
    t->id = QString::fromLatin1(id);
    t->name = QString::fromUtf8(name);
    return t;
  };
  const std::vector<std::shared_ptr<sales::DraftTap>> taps = {tap("t1", "Кран 1 · Светлое"), tap("t2", "Кран 2 · Тёмное")};
  std::shared_ptr<sales::DraftTap> chosen;
  bool done = false;
  // The coroutine reaches its captures through this lambda object, so the lambda is named and
  // outlives the task; calling a temporary would leave them dangling.
  auto picking = [&]() -> QCoro::Task<void> {
    auto sheet = ui::chooseTapSheet(home, taps);
    chosen = co_await std::move(sheet);
    done = true;
  };
  auto task = picking();
  pumpEvents();
  ASSERT_TRUE(nav->top() && nav->top()->kind() == ui::RouteKind::Sheet);
  QWidget* sheet = window->findChild<QWidget*>(QStringLiteral("tapChoiceSheet"));
  ASSERT_TRUE(sheet);
  const auto buttons = sheet->findChildren<QPushButton*>(QStringLiteral("tapChoice"));
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons[1]->text(), u"Кран 2 · Тёмное"_qs);
  saveScreenshot(window.get(), QStringLiteral("tap_choice_sheet"));
  QTest::mouseClick(buttons[1], Qt::LeftButton);
  // done is separate from chosen, so the wait ends even if the sheet returns no tap, and the next
  // line then reports it.
  ASSERT_TRUE(waitUntil([&] { return done; }));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->id, u"t2"_qs);
}

}  // namespace
}  // namespace zelmora::testing
