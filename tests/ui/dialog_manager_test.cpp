/*
 * Drives the dialogs of DialogManager with real mouse clicks over a navigator that holds one page,
 * and reads back what the top card shows. A test usually keeps the task a dialog call returns,
 * pumps events so the card appears, checks it, presses a button and then runs the task to its end.
 * The navigator and the message localizer are set through static calls and outlive a test, so the
 * fixture sets the navigator before each test and clears both after it. Errors raised while there
 * is no navigator wait in a list and are shown once one is set.
 */
#include "ui_fixture.h"

#include "components/dialog_manager.h"
#include "components/ui_text.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <qcoro/qcorotask.h>

namespace zelmora::ui::testing {
namespace {

using zelmora::testing::pumpEvents;
using zelmora::testing::runTask;
using zelmora::testing::runVoidTask;

class DialogTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    page = new QLabel(QStringLiteral("page"));
    nav->setRoot(page);
    // The root page is set before this call because errors still waiting are shown once a
    // navigator is there, and they have to lie above the page.
    DialogManager::setNavigator(nav);
  }
  void TearDown() override {
    // Cleared here and not at the end of the test that sets it, so a failed ASSERT, which returns
    // early, can't pass the translation on to later tests.
    setMessageLocalizer(nullptr);
    DialogManager::setNavigator(nullptr);
    UiFixture::TearDown();
  }
  // The dialog card on top, or null.
  QWidget* topDialog() const {
    // Only the top route counts: with the page alone this gives null, which is how the tests see
    // that the last dialog has closed.
    Route* r = nav->top();
    return r && r->kind() == RouteKind::Dialog ? r->content() : nullptr;
  }
  QString text(const char* objectName) const {
    // A missing dialog, a missing label and an empty label all give an empty string, so a
    // comparison with a non-empty text also proves that a dialog is up.
    auto* l = topDialog() ? topDialog()->findChild<QLabel*>(QString::fromLatin1(objectName)) : nullptr;
    return l ? l->text() : QString();
  }
  QPushButton* button(const QString& label) const {
    if (!topDialog()) return nullptr;
    // The search stays inside the top card; stacked dialogs each have an "ОК", and a wider search
    // could press the wrong one.
    for (auto* b : topDialog()->findChildren<QPushButton*>())
      if (b->text() == label) return b;
    return nullptr;
  }
  void press(const QString& label) {
    QPushButton* b = button(label);
    // A failed ASSERT leaves this helper only; the calling test records the failure and goes on.
    ASSERT_NE(b, nullptr) << label.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    // Lets the close take effect before the caller asks for the top dialog again.
    pumpEvents();
  }
  void tapOutside() { tap(QPoint(5, 5)); }

  QLabel* page = nullptr;
};

TEST_F(DialogTest, ErrorDialogDropsBadStatePrefixesStaysOnOutsideTapsAndClosesOnOk) {
  struct Case {
    const char* message;
    const char* shown;
  };
  // The prefix goes wherever it stands and however often, together with its trailing space:
  // "Ошибка Bad state: печати" keeps one space and becomes "Ошибка печати".
  const Case cases[] = {
      {"Bad state: Нет связи с кассой", "Нет связи с кассой"},
      {"Bad state: Bad state: Ошибка", "Ошибка"},
      {"Ошибка Bad state: печати", "Ошибка печати"},
      {"Обычный текст", "Обычный текст"},
  };
  for (const Case& c : cases) {
    auto task = DialogManager::showErrorDialog(QString::fromUtf8(c.message));
    pumpEvents();
    ASSERT_NE(topDialog(), nullptr) << c.message;
    EXPECT_EQ(text("dialogTitle"), QStringLiteral("Упс.."));
    EXPECT_EQ(text("dialogMessage"), QString::fromUtf8(c.shown));
    tapOutside();
    ASSERT_NE(topDialog(), nullptr) << "an outside tap leaves the error dialog open";
    press(QStringLiteral("ОК"));
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_TRUE(runVoidTask(std::move(task)));
  }
}

TEST_F(DialogTest, ErrorBeforeTheFrameExistsIsShownOnceTheFrameIsThere) {
  // DialogManager's own navigator and the root one are both cleared, so neither can take the
  // dialog.
  DialogManager::setNavigator(nullptr);
  Navigator::setRootNavigator(nullptr);
  // With nowhere to show the error, the task ends without a press and the message joins the
  // waiting list.
  EXPECT_TRUE(runVoidTask(DialogManager::showErrorDialog(QStringLiteral("Bad state: Ошибка загрузки"))));
  EXPECT_TRUE(runVoidTask(DialogManager::showErrorDialog(QStringLiteral("Вторая ошибка"))));
  EXPECT_EQ(nav->routes().size(), 1u);
  EXPECT_EQ(DialogManager::waitingErrors().size(), 2);

  Navigator::setRootNavigator(nav);
  DialogManager::setNavigator(nav);
  pumpEvents();
  EXPECT_TRUE(DialogManager::waitingErrors().isEmpty());
  ASSERT_EQ(nav->routes().size(), 3u);  // both stacked, the later one on top
  EXPECT_EQ(text("dialogMessage"), QStringLiteral("Вторая ошибка"));
  press(QStringLiteral("ОК"));
  // A waiting error loses its "Bad state: " prefix as well.
  EXPECT_EQ(text("dialogMessage"), QStringLiteral("Ошибка загрузки"));
  press(QStringLiteral("ОК"));
  EXPECT_EQ(topDialog(), nullptr);

  // A start-up that never gets a frame keeps only the latest errors.
  DialogManager::setNavigator(nullptr);
  Navigator::setRootNavigator(nullptr);
  // The loop raises errors 0 to maxWaitingErrors + 4. The list drops its oldest entries, here 0 to
  // 4, so "Ошибка 5" ends up in front.
  for (int i = 0; i < DialogManager::maxWaitingErrors + 5; ++i)
    runVoidTask(DialogManager::showErrorDialog(QStringLiteral("Ошибка %1").arg(i)));
  EXPECT_EQ(DialogManager::waitingErrors().size(), DialogManager::maxWaitingErrors);
  EXPECT_EQ(DialogManager::waitingErrors().front(), QStringLiteral("Ошибка 5"));
  Navigator::setRootNavigator(nav);
  DialogManager::setNavigator(nav);
  pumpEvents();
  // The page plus one dialog for each error kept.
  EXPECT_EQ(nav->routes().size(), size_t(1 + DialogManager::maxWaitingErrors));
  while (topDialog()) press(QStringLiteral("ОК"));
}

TEST_F(DialogTest, ConfirmationRunsTheActionOnlyAfterClosingAndNeverOnCancel) {
  int runs = 0;
  bool closedWhenRun = false;
  auto confirm = [&]() {
    return DialogManager::showMaterialConfirmationDialog(page, QStringLiteral("Удалить чек?"), [&]() {
      ++runs;
      // Read inside the action itself: a card still open at this moment would leave the flag
      // false.
      closedWhenRun = topDialog() == nullptr;
    });
  };

  auto declined = confirm();
  pumpEvents();
  EXPECT_EQ(text("dialogTitle"), QStringLiteral("Подтвердите действие"));
  EXPECT_EQ(text("dialogMessage"), QStringLiteral("Удалить чек?"));
  // Buttons in this order: "Да" first, "Нет, отмена" second.
  auto buttons = topDialog()->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 2);
  // The order of findChildren is that of the child objects, not of the layout, so the x positions
  // in the window are compared too.
  EXPECT_LT(buttons[0]->mapTo(window.get(), QPoint()).x(), buttons[1]->mapTo(window.get(), QPoint()).x());
  EXPECT_EQ(buttons[0]->text(), QStringLiteral("Да"));
  tapOutside();
  ASSERT_NE(topDialog(), nullptr);
  press(QStringLiteral("Нет, отмена"));
  auto no = runTask(std::move(declined));
  // The outer value tells that the task finished, the inner one which button was pressed.
  ASSERT_TRUE(no);
  EXPECT_FALSE(*no);
  EXPECT_EQ(runs, 0);

  auto accepted = confirm();
  pumpEvents();
  press(QStringLiteral("Да"));
  auto yes = runTask(std::move(accepted));
  ASSERT_TRUE(yes);
  EXPECT_TRUE(*yes);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(closedWhenRun);
}

TEST_F(DialogTest, SuccessDialogShowsDetailsUnchangedOnlyWhenGiven) {
  // Translates one sentence and returns any other text as it came, so the title checked below
  // stays the same.
  setMessageLocalizer([](const QString& t) { return t == QStringLiteral("Сверка итогов выполнена") ? QStringLiteral("Totals done") : t; });
  // The last line carries the prefix that error messages lose, to show that details skip that
  // clean-up.
  const QString receipt = QStringLiteral("ИТОГО: 1500.00\nОдобрено\nBad state: остаётся");
  auto withDetails = DialogManager::showMaterialSuccessDialog(page, QStringLiteral("Сверка итогов выполнена"), receipt);
  pumpEvents();
  EXPECT_EQ(text("dialogTitle"), QStringLiteral("Успешно!"));
  EXPECT_EQ(text("dialogMessage"), QStringLiteral("Totals done")) << "the message goes through the translation";
  auto* details = topDialog()->findChild<QPlainTextEdit*>(QStringLiteral("dialogDetails"));
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->toPlainText(), receipt) << "details are shown as they came";
  EXPECT_EQ(details->height(), 200);
  EXPECT_TRUE(topDialog()->findChild<QLabel*>(QStringLiteral("dialogMessage"))->font().bold());
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("dialog_success_with_details"));
  tapOutside();
  ASSERT_NE(topDialog(), nullptr);
  press(QStringLiteral("ОК"));
  EXPECT_TRUE(runVoidTask(std::move(withDetails)));

  auto plain = DialogManager::showMaterialSuccessDialog(page, QStringLiteral("Готово"));
  pumpEvents();
  // Without the third argument the card has no text box at all, not an empty one.
  EXPECT_EQ(topDialog()->findChild<QPlainTextEdit*>(), nullptr);
  press(QStringLiteral("ОК"));
  EXPECT_TRUE(runVoidTask(std::move(plain)));
}

TEST_F(DialogTest, InfoAlertAndOrderCreatedDialog) {
  auto info = DialogManager::showInfoDialog(page, QStringLiteral("Чек терминала:\nОПЛАТА 100.00"));
  pumpEvents();
  EXPECT_EQ(text("dialogTitle"), QStringLiteral("Информация"));
  EXPECT_EQ(text("dialogMessage"), QStringLiteral("Чек терминала:\nОПЛАТА 100.00"));
  ASSERT_NE(button(QStringLiteral("ОК")), nullptr);
  EXPECT_TRUE(button(QStringLiteral("ОК"))->isDefault());
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("dialog_info"));
  tapOutside();
  ASSERT_NE(topDialog(), nullptr);
  press(QStringLiteral("ОК"));
  EXPECT_TRUE(runVoidTask(std::move(info)));

  int runs = 0;
  bool closedWhenRun = false;
  auto created = DialogManager::showMaterialInfoDialog(page, [&]() {
    ++runs;
    closedWhenRun = topDialog() == nullptr;
  });
  pumpEvents();
  EXPECT_EQ(text("dialogMessage"),
            QStringLiteral("Заказ создан! В ближайшее время он отобразится в разделе \"Заказы\"."));
  press(QStringLiteral("ОК"));
  EXPECT_TRUE(runVoidTask(std::move(created)));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(closedWhenRun);
}

TEST_F(DialogTest, StackedDialogsCloseOneAtATimeFromTheTop) {
  auto first = DialogManager::showErrorDialog(QStringLiteral("Первая"));
  auto second = DialogManager::showErrorDialog(QStringLiteral("Вторая"));
  pumpEvents();
  zelmora::testing::saveScreenshot(window.get(), QStringLiteral("dialog_error"));
  EXPECT_EQ(text("dialogMessage"), QStringLiteral("Вторая"));
  press(QStringLiteral("ОК"));
  EXPECT_EQ(text("dialogMessage"), QStringLiteral("Первая"));
  // The second task ends while the first dialog is still open: each task follows its own dialog,
  // not the whole stack.
  EXPECT_TRUE(runVoidTask(std::move(second)));
  press(QStringLiteral("ОК"));
  EXPECT_EQ(topDialog(), nullptr);
  EXPECT_TRUE(runVoidTask(std::move(first)));
}

}  // namespace
}  // namespace zelmora::ui::testing
