// The check editor's view while a relay payment record of its check is
// unfinished: the waiting view in place of the check, until the record settles.

#include "bank_relay_fixture.h"

#include "screens/bank/pending_check_payment.h"
#include "screens/check_editor/current_check_widget.h"

#include <QVBoxLayout>

namespace zelmora::bank::testing {
namespace {

class PendingRelayPaymentTest : public BankRelayFixture {};

TEST_F(PendingRelayPaymentTest, TheEditorShowsTheWaitingViewUntilTheRecordSettles) {
  auto paid = check(QStringLiteral("v-1"));
  runVoidTask(state->updateInLocalChecks(paid, true));
  relay->script.startAnswer = RelayJson{{"status", "processing"}};
  const QString session = prepare(*paid);
  recovery().detach(session);
  window = std::make_unique<QWidget>();
  window->resize(720, 820);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  ui::CurrentCheckWidgetInputs inputs;
  inputs.ownCheck = paid;
  auto* editor = new ui::CurrentCheckWidget(*state, inputs, window.get());
  layout->addWidget(editor);
  window->show();
  pumpEvents(std::chrono::milliseconds(20));
  editor->repaintNow();
  pumpEvents();
  EXPECT_EQ(editor->content(), ui::CurrentCheckWidget::Content::pendingPayment);
  EXPECT_TRUE(editor->findChild<PendingCheckPayment*>());
  shot("bank_relay_pending_check");
  relay->script.statuses = {RelayJson{{"status", "failed"}}};
  driveVoid(recovery().resumePending());  // starts the payment
  EXPECT_EQ(editor->content(), ui::CurrentCheckWidget::Content::pendingPayment);
  driveVoid(recovery().resumePending());  // learns of the decline and forgets the record
  pumpEvents(std::chrono::milliseconds(20));
  editor->repaintNow();
  pumpEvents();
  EXPECT_NE(editor->content(), ui::CurrentCheckWidget::Content::pendingPayment) << "a failed record lets the check go";
}

}  // namespace
}  // namespace zelmora::bank::testing
