// The payment screen tapped through against the relay-box stand-in: cash with
// change, the card caption, the split, two fiscal groups one after the other,
// the bonus row, a paper certificate, the blocked and the waiting views, on
// tablet and phone.

#include "payment_screen/payment_screen_fixture.h"

#include "l10n/localization.h"

#include "bank_terminals/inpas_terminal_stand_in.h"

#include "records/check.h"
#include "records/reservation.h"
#include "services/payment/gift_payment_steps.h"
#include "screens/check_editor/current_check_widget_blocked.h"
#include "screens/bank/pending_check_payment.h"
#include "support/notice_areas.h"
#include "support/paint_counter.h"

#include "keyboard/key_button.h"
#include "keyboard/keyboard.h"
#include "keyboard/text_view.h"
#include "keyboard/virtual_keyboard_text_field.h"

#include <QLabel>
#include <QPointer>
#include <QWindow>

namespace zelmora::payment::testing {
namespace {

std::shared_ptr<sales::Check> oneGroupCheck(const QString& name, double price = 1000) {
  return venueCheck(name, {{1, unit1, {{price, 1}}}});
}

TEST_F(PaymentScreenTest, CashWithChangeIsPaidAndPrinted) {
  for (const QSize size : {tabletSize, phoneSize}) {
    const bool phone = size == phoneSize;
    // Both passes share one fixture, so the first check and its receipt are still there in the
    // second. The name is what keeps receiptsOf and stored apart for the two sizes.
    const QString name = phone ? QStringLiteral("cash-phone") : QStringLiteral("cash-tablet");
    auto check = oneGroupCheck(name);
    keep(check);
    auto* page = openPage(check, size);
    ASSERT_EQ(page->view(), ui::PaymentPage::View::payment);
    EXPECT_EQ(page->phoneLayout(), phone);
    // The amount due is written with one decimal and the rows with two, so the same sum reads
    // 1000.0 here and 1000.00 on the cash row.
    EXPECT_EQ(page->paymentState().amountDueText, QStringLiteral("1000.0"));
    EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("1000.00"));
    EXPECT_EQ(page->payCaptionText(), QStringLiteral("НАПЕЧАТАТЬ ЧЕК "));
    typeKeys(page, "1234.56");
    EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("1234.56"));
    // The row keeps what the guest handed over and the change is worked out beside it: 1234.56 -
    // 1000 = 234.56. Only the 1000 goes to the receipt.
    EXPECT_EQ(rowChange(page, "cash"), QStringLiteral("Сдача: 234.56 ₽"));
    EXPECT_TRUE(page->payButton()->isEnabled());
    shot(phone ? QStringLiteral("payment_cash_change_phone") : QStringLiteral("payment_cash_change_tablet"));

    // A fatal assertion inside a helper returns from the helper alone. The wrapper stops the test
    // too, so the lines below don't run on a payment that did not finish.
    ASSERT_NO_FATAL_FAILURE(pressPayAndWait(page));
    // The message takes the first error only when there is one, since front() on an empty list is
    // undefined.
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.front().toStdString());
    const auto printed = registers().receiptsOf(name);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].serialNumber, register1);
    EXPECT_EQ(printed[0].body["paymentMethods"]["cash"], 1000.0) << "the change is not fiscal";
    EXPECT_TRUE(stored(name)->closedDateTime);
    EXPECT_EQ(shownPage(), nullptr) << "the screen closes after the last group";
  }
  // The operations are counted over both passes: one payment and one printed mark for each of the
  // two checks.
  EXPECT_EQ(operations("CHECK_PAY").size(), 2u);
  EXPECT_EQ(operations("MARK_CHECK_FISCAL_PRINTED").size(), 2u);
}

TEST_F(PaymentScreenTest, TheKeypadEditsTheSelectedRow) {
  auto check = oneGroupCheck(QStringLiteral("keys"));
  keep(check);
  auto* page = openPage(check);
  // The first key replaces the prefilled 1000.00 and is not appended to it, so the row reads 7.00.
  typeKeys(page, "7");
  EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("7.00"));
  EXPECT_FALSE(page->payButton()->isEnabled()) << "7 does not pay 1000";
  // The 7 must be gone before the 5 lands; if neither of the first two keys worked, the row would
  // read 75.00.
  typeKeys(page, "<C5");
  EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("5.00"));
  // A quick amount sets the row and does not add to it: 1000.00, not 1005.00.
  tap(child<QWidget>(page, QStringLiteral("quickAmount1000")));
  EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("1000.00"));
  EXPECT_TRUE(page->payButton()->isEnabled());
  // With split off, tapping card puts the whole total on card.
  tapRow(page, "card");
  EXPECT_EQ(rowAmount(page, "card"), QStringLiteral("1000.00"));
  // The other tender is emptied in the same tap, so the rows still add up to 1000 and the check is
  // not covered twice.
  EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("0.00"));
  EXPECT_EQ(page->payCaptionText(), QStringLiteral("ПРИНЯТЬ ОПЛАТУ ")) << "the venue has a bank terminal";
}

TEST_F(PaymentScreenTest, SplitCashAndCard) {
  auto check = oneGroupCheck(QStringLiteral("split"));
  keep(check);
  auto* page = openPage(check);
  auto* split = child<ui::PaymentSwitch>(page, QStringLiteral("paymentSplitSwitch"));
  ASSERT_NE(split, nullptr);
  tap(split);
  EXPECT_TRUE(page->paymentState().divideSumMode);
  tapRow(page, "card");
  EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("1000.00")) << "split on: the amounts stay";
  typeKeys(page, "300");
  EXPECT_EQ(rowAmount(page, "card"), QStringLiteral("300.00"));
  // What is typed on card is taken off cash: 1000 - 300 = 700. The rows still sum to the amount
  // due, which is why the button stays enabled.
  EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("700.00"));
  EXPECT_TRUE(page->payButton()->isEnabled());
  shot(QStringLiteral("payment_split_tablet"));
  // Turning split off gives the selected tender the whole total again.
  tap(split);
  EXPECT_EQ(rowAmount(page, "card"), QStringLiteral("1000.00"));
  EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("0.00"));
}

// On an English screen the caption of a check of two legal entities is
// translated and the group count follows it.
TEST_F(PaymentScreenTest, TheCaptionOfTwoFiscalGroupsIsTranslatedBeforeTheCount) {
  // The locale is set before the page opens, so the page builds its first caption in English.
  auto* scope = new l10n::LocalizationScope(window.get());
  scope->setLocale(l10n::Locale(QStringLiteral("en"), QStringLiteral("GB")));
  auto check = venueCheck(QStringLiteral("two-en"), {{1, unit1, {{1000, 1}}}, {2, unit2, {{500, 1}}}});
  keep(check);
  auto* page = openPage(check);
  EXPECT_EQ(page->payCaptionText(), QStringLiteral("PRINT RECEIPT  (1/2)"));
  // The page's caption and the text on the button are read separately: a right caption with an old
  // button text would still mislead the cashier.
  EXPECT_EQ(page->payButton()->text(), QStringLiteral("PRINT RECEIPT  (1/2)"));
  shot(QStringLiteral("payment_two_groups_1_en"));
  pressPayAndWait(page);
  // The same page object moves on to the second group, so its pointer stays valid after the first
  // payment.
  ASSERT_EQ(shownPage(), page);
  EXPECT_EQ(page->payCaptionText(), QStringLiteral("PRINT RECEIPT  (2/2)"));
  shot(QStringLiteral("payment_two_groups_2_en"));
}

TEST_F(PaymentScreenTest, TwoFiscalGroupsArePaidOneAfterTheOther) {
  auto check = venueCheck(QStringLiteral("two"), {{1, unit1, {{1000, 1}}}, {2, unit2, {{500, 1}}}});
  keep(check);
  auto* page = openPage(check);
  // The caption ends with a space of its own and the count brings another, hence the two spaces
  // before (1/2).
  EXPECT_EQ(page->payCaptionText(), QStringLiteral("НАПЕЧАТАТЬ ЧЕК  (1/2)"));
  // The label is looked up once and read again after the first payment, so the page has to change
  // its text in place; a label built anew would leave this pointer dangling.
  auto* unit = child<QLabel>(page, QStringLiteral("paymentBusinessUnit"));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->text(), QStringLiteral("ООО bu-1"));
  shot(QStringLiteral("payment_two_groups_1_tablet"));
  ASSERT_NO_FATAL_FAILURE(pressPayAndWait(page));
  ASSERT_EQ(shownPage(), page);
  EXPECT_EQ(page->payCaptionText(), QStringLiteral("НАПЕЧАТАТЬ ЧЕК  (2/2)"));
  EXPECT_EQ(unit->text(), QStringLiteral("ООО bu-2"));
  // The amount due is that of the group being paid, 500, not the 1500 of the whole check.
  EXPECT_EQ(page->paymentState().amountDueText, QStringLiteral("500.0"));
  shot(QStringLiteral("payment_two_groups_2_tablet"));
  ASSERT_NO_FATAL_FAILURE(pressPayAndWait(page));
  EXPECT_EQ(shownPage(), nullptr);
  const auto printed = registers().receiptsOf(QStringLiteral("two"));
  ASSERT_EQ(printed.size(), 2u);
  // Receipts come in the order the groups were paid, each from the register of its own legal
  // entity.
  EXPECT_EQ(printed[0].serialNumber, register1);
  EXPECT_EQ(printed[1].serialNumber, register2);
  // Two receipts but one payment operation: it is queued once for the check, not once for each
  // group.
  EXPECT_EQ(operations("CHECK_PAY").size(), 1u);
}

TEST_F(PaymentScreenTest, TheBonusRowTakesBonusesOnlyInCorrectionMode) {
  auto check = oneGroupCheck(QStringLiteral("bonus"));
  // The check's own bonus is 100. It is the value shown at opening and the one restored when
  // correction mode ends.
  check->appliedBonus = sales::Number(100);
  keep(check);
  auto* page = openPage(check);
  auto* bonuses = child<ui::PaymentMethodItemBonuses>(page, QStringLiteral("paymentMethod_bonuses"));
  ASSERT_NE(bonuses, nullptr);
  EXPECT_TRUE(bonuses->disabled());
  EXPECT_EQ(bonuses->amountText(), QStringLiteral("100.00"));
  tap(bonuses);
  EXPECT_EQ(page->paymentState().selectedPaymentMethod, QStringLiteral("cash")) << "a disabled row ignores taps";
  tap(child<ui::PaymentSwitch>(page, QStringLiteral("receiptCorrectionSwitch")));
  ASSERT_TRUE(page->paymentState().correctionMode);
  // The row is looked up again after the switch and after typing, because a row rebuilt by the
  // change would make the old pointer invalid.
  bonuses = child<ui::PaymentMethodItemBonuses>(page, QStringLiteral("paymentMethod_bonuses"));
  ASSERT_FALSE(bonuses->disabled());
  tap(bonuses);
  EXPECT_EQ(page->paymentState().selectedPaymentMethod, QStringLiteral("bonuses"));
  // Cash is remembered as it stands, so the comparison below holds whatever the page makes of the
  // amount due in correction mode.
  const QString cashBefore = rowAmount(page, "cash");
  // 150 is more than the 100 the check carries: in correction mode the typed bonus is not capped
  // at the applied one.
  typeKeys(page, "150");
  bonuses = child<ui::PaymentMethodItemBonuses>(page, QStringLiteral("paymentMethod_bonuses"));
  EXPECT_EQ(bonuses->amountText(), QStringLiteral("150.00"));
  EXPECT_EQ(rowAmount(page, "cash"), cashBefore) << "bonuses never enter the tenders";
  EXPECT_FALSE(page->payButton()->isEnabled()) << "the correction fields are empty";
  shot(QStringLiteral("payment_bonus_correction_tablet"));
  // Correction off: the bonus goes back to the check's.
  tap(child<ui::PaymentSwitch>(page, QStringLiteral("receiptCorrectionSwitch")));
  EXPECT_DOUBLE_EQ(page->paymentState().bonusesAmount, 100);
}

TEST_F(PaymentScreenTest, CorrectionFieldsLookUpTheCorrectedCheck) {
  auto source = oneGroupCheck(QStringLiteral("source"));
  // The lookup goes by this sign: the same 4455 is typed into the page below, and the search has
  // to end on this check.
  source->fiscalGroups[0]->fiscalSign = QStringLiteral("4455");
  source->closedDateTime = appClock().now();
  keep(source);
  auto check = oneGroupCheck(QStringLiteral("corr"));
  keep(check);
  auto* page = openPage(check);
  tap(child<ui::PaymentSwitch>(page, QStringLiteral("receiptCorrectionSwitch")));
  ASSERT_NE(page->field(ui::PaymentPage::correctionTypeField), nullptr);
  EXPECT_TRUE(page->field(ui::PaymentPage::correctionTypeField)->isVisible());
  // The order number is asked for only with correction type 1, so the field stays hidden until
  // that type is entered.
  EXPECT_FALSE(page->field(ui::PaymentPage::fnsNumberField)->isVisible());
  page->editField(ui::PaymentPage::correctionTypeField, QStringLiteral("1"));
  settle(2);
  EXPECT_TRUE(page->field(ui::PaymentPage::fnsNumberField)->isVisible());
  page->editField(ui::PaymentPage::fiscalSignField, QStringLiteral("4455"));
  // A short wait on purpose: the search must still be running here, and payment is held while it
  // runs. The longer wait below lets it finish.
  settle(1, 100);
  EXPECT_TRUE(page->paymentState().correctionSourceSearching);
  EXPECT_FALSE(page->payButton()->isEnabled());
  settle(10, 100);
  EXPECT_EQ(page->correctionSourceFound(), CorrectionSourceFound::found);
  EXPECT_FALSE(page->payButton()->isEnabled()) << "type 1 needs the order number";
  // With the source found and the type set, the order number is the last missing piece, so this
  // edit alone enables the button.
  page->editField(ui::PaymentPage::fnsNumberField, QStringLiteral("77"));
  settle(2);
  EXPECT_TRUE(page->payButton()->isEnabled());
  shot(QStringLiteral("payment_correction_fields_tablet"));
  // Off: the three fields are emptied.
  tap(child<ui::PaymentSwitch>(page, QStringLiteral("receiptCorrectionSwitch")));
  EXPECT_TRUE(page->paymentState().fiscalSignController.text.isEmpty());
  EXPECT_TRUE(page->paymentState().fiscalCorrectionTypeController.text.isEmpty());
}

TEST_F(PaymentScreenTest, SmsNeedsAPhone) {
  auto check = oneGroupCheck(QStringLiteral("sms"));
  keep(check);
  auto* page = openPage(check);
  tap(child<ui::PaymentSwitch>(page, QStringLiteral("receiptSmsSwitch")));
  EXPECT_TRUE(page->field(ui::PaymentPage::phoneField)->isVisible());
  EXPECT_FALSE(page->payButton()->isEnabled());
  page->editField(ui::PaymentPage::phoneField, QStringLiteral("99a"));  // refused by the pattern
  // An edit with a letter is refused as a whole and not trimmed to 99, so the phone stays empty.
  EXPECT_TRUE(page->paymentState().phoneController.text.isEmpty());
  page->editField(ui::PaymentPage::phoneField, QStringLiteral("9991234567"));
  settle(2);
  EXPECT_TRUE(page->payButton()->isEnabled());
  // Switching SMS off empties the phone.
  tap(child<ui::PaymentSwitch>(page, QStringLiteral("receiptSmsSwitch")));
  EXPECT_TRUE(page->paymentState().phoneController.text.isEmpty());
  // SMS is switched on again and the phone typed again, since switching off emptied it and the
  // payment below has to carry both.
  tap(child<ui::PaymentSwitch>(page, QStringLiteral("receiptSmsSwitch")));
  page->editField(ui::PaymentPage::phoneField, QStringLiteral("9991234567"));
  settle(2);
  ASSERT_NO_FATAL_FAILURE(pressPayAndWait(page));
  auto paid = stored(QStringLiteral("sms"));
  // The null check comes first, so a check missing from the store fails the assertion instead of
  // being dereferenced.
  ASSERT_TRUE(paid && paid->closedDateTime);
  EXPECT_EQ(paid->sendFiscalSMS, true);
  // The guest's ten digits are typed without a country code; the stored check has +7 in front of
  // them.
  EXPECT_EQ(paid->clientPhone, QStringLiteral("+79991234567"));
}

// A key is told to the page after the keyboard's debounce; a state change inside it keeps the key.
TEST_F(PaymentScreenTest, APhoneDigitTypedJustBeforeAStateChangeStays) {
  auto check = oneGroupCheck(QStringLiteral("sms-keys"));
  keep(check);
  auto* page = openPage(check);
  tap(child<ui::PaymentSwitch>(page, QStringLiteral("receiptSmsSwitch")));
  // The digits go through the on-screen keyboard and not through editField, because the delay
  // under test is the keyboard's own.
  keyboard::VirtualKeyboardTextField* phone = page->field(ui::PaymentPage::phoneField);
  QTest::mouseClick(phone->textView(), Qt::LeftButton, {}, phone->textView()->rect().center());
  // The click only asks for the keyboard, and keyboard() is null until it has opened, so the test
  // polls for up to three seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return phone->keyboard() != nullptr; }, 3000));
  settle(30, 20);
  QTest::mouseClick(phone->keyboard()->actionKey(keyboard::VirtualKeyboardKeyAction::switchNumeric), Qt::LeftButton);
  settle(5, 20);
  keyboard::KeyboardKeyButton* nine = nullptr;
  // The key is matched by being visible, by its type and by its label, so a 9 on a hidden layout
  // is not clicked by mistake.
  for (auto* k : phone->keyboard()->findChildren<keyboard::KeyboardKeyButton*>())
    if (k->isVisible() && k->key().keyType == keyboard::VirtualKeyboardKeyType::string && k->face().label == u"9") nine = k;
  ASSERT_NE(nine, nullptr);
  QTest::mouseClick(nine, Qt::LeftButton);
  QTest::mouseClick(nine, Qt::LeftButton);
  // No wait between the clicks and this call: a settle here would let the debounce run out, and
  // the state change would no longer fall inside it.
  page->paymentState().setState();
  EXPECT_EQ(page->paymentState().phoneController.text, QStringLiteral("99"));
  // The second look comes after the debounce has passed, so a late delivery that dropped or
  // doubled a digit would show.
  settle(20, 20);
  EXPECT_EQ(page->paymentState().phoneController.text, QStringLiteral("99"));
}

// A notice that changes nothing on the page while a finger is down on a row keeps the row, so the tap lands:
// rows built anew under it dropped the tap, and the check was paid in cash where the cashier chose card.
TEST_F(PaymentScreenTest, ATapOnARowHoldsThroughANoticeThatChangesNothing) {
  auto check = oneGroupCheck(QStringLiteral("held-tap"));
  keep(check);
  auto* page = openPage(check);
  QWidget* card = child<QWidget>(page, QStringLiteral("paymentMethod_card"));
  ASSERT_NE(card, nullptr);
  // The events go to the window, so Qt picks the widget under the point for each of them, as with
  // a real finger. Sent to the card row directly, they would skip that step.
  QWindow* window = page->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint at = card->mapTo(page->window(), card->rect().center());
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  // The state change falls between press and release, the only moment at which replacing the row
  // could lose the tap.
  page->paymentState().setState();
  settle(3);
  QTest::mouseRelease(window, Qt::LeftButton, {}, at);
  settle(3);
  EXPECT_EQ(page->paymentState().selectedPaymentMethod.value_or(QString()), QStringLiteral("card"));
  EXPECT_EQ(rowAmount(page, "card"), QStringLiteral("1000.00"));
}

// The page left open: a notice of the page state or of the app that changes nothing on it keeps
// every row and paints none; an amount typed repaints the rows whose amounts moved.
TEST_F(PaymentScreenTest, ANoticeThatChangesNothingPaintsNoRow) {
  auto check = oneGroupCheck(QStringLiteral("idle-rows"));
  keep(check);
  auto* page = openPage(check);
  // The page finishes opening first, so its initial layout and paints are not taken for an answer
  // to the notices below.
  settle(5);
  zelmora::testing::PaintCounter paints;
  // A QPointer turns null when its widget is deleted, so a replaced row is noticed even if an
  // identical one stands in its place.
  std::vector<QPointer<ui::PaymentMethodItem>> rows;
  for (auto* row : page->findChildren<ui::PaymentMethodItem*>()) {
    rows.emplace_back(row);
    paints.watch(row);
  }
  ASSERT_GE(rows.size(), 2u);
  settle(3);
  // Counting starts from zero only here, after everything pending has been painted; the total
  // below then belongs to the three notices alone.
  paints.reset();
  page->paymentState().setState();
  state->notify();
  state->notify(area::queue | area::kitchen);
  settle(5);
  EXPECT_EQ(paints.total(), 0);
  for (const auto& row : rows) EXPECT_TRUE(row && row->isVisible()) << "a row was made anew";

  // Rows that are kept must still take new amounts: after the idle notices an edit has to reach
  // the card row.
  tap(child<ui::PaymentSwitch>(page, QStringLiteral("paymentSplitSwitch")));
  tapRow(page, "card");
  typeKeys(page, "4");
  settle(3);
  EXPECT_EQ(rowAmount(page, "card"), QStringLiteral("4.00"));
}

// The page hears only the areas it shows something of; a notice of one of them that changes
// nothing keeps every row the same object.
TEST_F(PaymentScreenTest, ThePageHearsOnlyTheAreasItShows) {
  auto check = oneGroupCheck(QStringLiteral("areas"));
  keep(check);
  auto* page = openPage(check);
  settle(5);
  std::vector<QPointer<ui::PaymentMethodItem>> rows;
  for (auto* row : page->findChildren<ui::PaymentMethodItem*>()) rows.emplace_back(row);
  ASSERT_GE(rows.size(), 2u);
  // The list is compared exactly. The queue and kitchen areas are not on it, so their notices do
  // not concern this page; a page that starts to show something of another area needs that area
  // added here.
  EXPECT_EQ(zelmora::testing::areasHeard(*state, page), (QStringList{"session", "references", "devices", "checks", "payments"}));
  settle(3);
  for (const auto& row : rows) EXPECT_TRUE(row && row->isVisible()) << "a row was made anew";
}

TEST_F(PaymentScreenTest, APaperCertificateIsTypedOnItsRow) {
  auto methods = state->getPaymentMethods();
  auto idgen = std::make_shared<sales::PaymentMethod>();
  idgen->technicalName = QStringLiteral("idgen");
  idgen->name = QStringLiteral("Сертификат");
  idgen->enabled = true;
  idgen->chooseIcon();
  methods.push_back(idgen);
  // The extended list is set before the page opens, so the certificate has a row when the page is
  // built.
  state->setPaymentMethods(methods);
  auto check = oneGroupCheck(QStringLiteral("paper"));
  keep(check);
  auto* page = openPage(check);
  // Split comes first: with it on, the 400 typed on the certificate leaves the rest on cash, 1000
  // - 400 = 600.
  tap(child<ui::PaymentSwitch>(page, QStringLiteral("paymentSplitSwitch")));
  tapRow(page, "idgen");
  typeKeys(page, "400");
  EXPECT_EQ(rowAmount(page, "idgen"), QStringLiteral("400.00"));
  EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("600.00"));
  shot(QStringLiteral("payment_paper_certificate_tablet"));
  ASSERT_NO_FATAL_FAILURE(pressPayAndWait(page));
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.front().toStdString());
  auto paid = stored(QStringLiteral("paper"));
  // The certificate's part is booked on the fiscal group as its applied certificate of 400, and
  // the whole payment still gives one receipt.
  ASSERT_TRUE(paid->fiscalGroups[0]->appliedCertificate);
  EXPECT_DOUBLE_EQ(paid->fiscalGroups[0]->appliedCertificate->toDouble(), 400);
  EXPECT_EQ(registers().receiptsOf(QStringLiteral("paper")).size(), 1u);
}

TEST_F(PaymentScreenTest, ACheckOfAnotherVenueShowsTheBlockedView) {
  auto check = oneGroupCheck(QStringLiteral("foreign"));
  // A prefix other than the venue's own is enough to block the check. It is handed straight to the
  // page and never put in the store.
  check->cloudPrefix = QStringLiteral("other");
  auto* page = openPage(check);
  EXPECT_EQ(page->view(), ui::PaymentPage::View::blocked);
  auto* blocked = child<ui::BlockedCheck>(page, QStringLiteral("paymentBlockedCheck"));
  ASSERT_NE(blocked, nullptr);
  // The blocked view has no pay button at all, not a disabled one, so payButton() can return null
  // and callers must allow for it.
  EXPECT_EQ(page->payButton(), nullptr);
  shot(QStringLiteral("payment_blocked_tablet"));
  ASSERT_NE(blocked->backButton(), nullptr);
  tap(blocked->backButton());
  EXPECT_EQ(shownPage(), nullptr);
}


TEST_F(PaymentScreenTest, AnOpenRelayBoxCardPaymentShowsTheWaitingViewUntilItIsResolved) {
  bool pending = true;
  // The hook is set before the page opens, because the view is already waiting right after
  // opening. The flag is captured by reference, so the test can end the payment later.
  state->paymentSeam().paymentRecoveryHolds = [&pending](const QString&) { return pending; };
  auto check = venueCheck(QStringLiteral("waiting"), {{1, unit1, {{1000, 1}}}});
  keep(check);
  auto* page = openPage(check, phoneSize);
  EXPECT_EQ(page->view(), ui::PaymentPage::View::waiting);
  EXPECT_NE(child<bank::PendingCheckPayment>(page, QString()), nullptr);
  EXPECT_EQ(child<QPushButton>(page, QStringLiteral("payButton")), nullptr);
  shot(QStringLiteral("payment_waiting_phone"));
  settle(5);
  EXPECT_EQ(shownPage(), page);
  pending = false;
  // Nothing is tapped and no notice is sent after the flag turns, so the page has to find out by
  // itself within this wait and close.
  settle(40);
  EXPECT_EQ(shownPage(), nullptr) << "the screen closes once the payment is resolved";
}

TEST_F(PaymentScreenTest, APaymentChangeShowsItsCorrectionFieldsLocked) {
  auto check = venueCheck(QStringLiteral("change"), {{1, unit1, {{1000, 1}}}});
  keep(check);
  auto* first = openPage(check);
  // The check is really paid and printed first. The test sets no fiscal sign of its own, so the
  // one expected below can only come from that payment.
  ASSERT_NO_FATAL_FAILURE(pressPayAndWait(first));
  ASSERT_EQ(shownPage(), nullptr);
  auto paid = stored(QStringLiteral("change"));
  ASSERT_TRUE(paid && paid->fiscalGroups[0]->fiscalPrinted.value_or(false));

  // The last argument opens the page as a change of a payment already made, which turns correction
  // mode on without a tap and fills in type 0 and the sign.
  auto* page = openPage(paid->makeCopy(), tabletSize, true);
  ASSERT_EQ(page->view(), ui::PaymentPage::View::payment);
  const auto& s = page->paymentState();
  EXPECT_TRUE(s.correctionMode);
  EXPECT_EQ(s.fiscalCorrectionTypeController.text, QStringLiteral("0"));
  EXPECT_FALSE(s.fiscalSignController.text.isEmpty());
  for (const char* name : {"receiptSmsSwitch", "receiptEmailSwitch", "receiptFiscalizationSwitch",
                           "receiptCorrectionSwitch"}) {
    auto* toggle = child<ui::PaymentSwitch>(page, QString::fromLatin1(name));
    ASSERT_NE(toggle, nullptr) << name;
    EXPECT_TRUE(toggle->isInert()) << name;
  }
  for (auto f : {ui::PaymentPage::correctionTypeField, ui::PaymentPage::fiscalSignField}) {
    auto* field = page->field(f);
    EXPECT_TRUE(field->isVisible());
    // The fields are shown but both disabled and read-only, so the cashier can see what is
    // corrected without being able to alter it.
    EXPECT_FALSE(field->options().enabled);
    EXPECT_TRUE(field->options().readOnly);
  }
  // The switches ignore taps.
  tap(child<ui::PaymentSwitch>(page, QStringLiteral("receiptCorrectionSwitch")));
  EXPECT_TRUE(page->paymentState().correctionMode);
  shot(QStringLiteral("payment_change_locked_tablet"));
}

TEST_F(PaymentScreenTest, ACardAmountOpensTheBankSheet) {
  auto check = venueCheck(QStringLiteral("card"), {{1, unit1, {{1000, 1}}}});
  keep(check);
  auto* page = openPage(check);
  tapRow(page, "card");
  ASSERT_EQ(page->payCaptionText(), QStringLiteral("ПРИНЯТЬ ОПЛАТУ "));
  tap(page->payButton());
  // Looked at before the settle below: the button must be off by the time the tap returns, or a
  // second tap could start a second payment.
  EXPECT_FALSE(page->payButton()->isEnabled()) << "disabled at once";
  settle(10);
  ASSERT_NE(nav->top(), nullptr);
  EXPECT_EQ(nav->top()->kind(), ui::RouteKind::Sheet);
  shot(QStringLiteral("payment_card_sheet_tablet"));
}


TEST_F(PaymentScreenTest, AnElectronicGiftShareIsTheFixedCertificateRow) {
  auto check = venueCheck(QStringLiteral("gift"), {{1, unit1, {{1000, 1}}}});
  // The gift is held in cents: 30000 is 300.00, which leaves 1000 - 300 = 700 to pay.
  check->appliedGiftCents = 30000;
  keep(check);
  auto* page = openPage(check);
  // The gift takes the same row name as a paper certificate, though no such method was added to
  // the venue's list here; the share on the check is what brings the row up.
  auto* row = child<ui::PaymentMethodItem>(page, QStringLiteral("paymentMethod_idgen"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->nameText(), QStringLiteral("Сертификат"));
  EXPECT_TRUE(row->disabled());
  tap(row);
  EXPECT_NE(page->paymentState().selectedPaymentMethod, QStringLiteral("idgen"));
  auto* prepaid = child<QLabel>(page, QStringLiteral("paymentPrepaid"));
  ASSERT_NE(prepaid, nullptr);
  EXPECT_EQ(prepaid->text(), QStringLiteral("Учтена предоплата: 300.00 ₽"));
  EXPECT_EQ(page->paymentState().amountDueText, QStringLiteral("700.0"));
  // Cash is prefilled with what is left after the gift, so the check can be paid at once without
  // touching the certificate row.
  EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("700.00"));
  EXPECT_TRUE(page->payButton()->isEnabled());
  shot(QStringLiteral("payment_gift_share_tablet"));
}


TEST_F(PaymentScreenTest, ACardPaymentRunsOnTheBankStandInAndPrints) {
  standin::InPasTerminalStandIn terminal;
  ASSERT_NE(terminal.listen(), 0);
  auto terminals = state->getDevicesOfType({QStringLiteral("BANK_TERMINAL")});
  ASSERT_EQ(terminals.size(), 1u);
  // The list holds pointers to the state's own devices, so changing the port here is enough and no
  // setDevices is needed. It has to happen before pay is pressed.
  terminals[0]->port = terminal.port();
  auto check = venueCheck(QStringLiteral("card-paid"), {{1, unit1, {{1000, 1}}}});
  keep(check);
  auto* page = openPage(check, phoneSize);
  tapRow(page, "card");
  ASSERT_EQ(page->payCaptionText(), QStringLiteral("ПРИНЯТЬ ОПЛАТУ "));
  shot(QStringLiteral("payment_card_phone"));
  tap(page->payButton());
  // The loop ends with the receipt or after 30 seconds. Running out of time is no failure by
  // itself; the receipt count below reports it.
  QDeadlineTimer timer(std::chrono::seconds(30));
  while (registers().receiptsOf(QStringLiteral("card-paid")).empty() && !timer.hasExpired()) settle(1);
  // The receipt can appear before the rest of the payment is done, so this gives the closing of
  // the check and its queued operation time to land.
  settle(20);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.front().toStdString());
  EXPECT_FALSE(terminal.requests().isEmpty()) << "the purchase went to the terminal";
  const auto printed = registers().receiptsOf(QStringLiteral("card-paid"));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].body["paymentMethods"]["card"], 1000.0);
  const auto pays = operations("CHECK_PAY");
  ASSERT_EQ(pays.size(), 1u);
  EXPECT_TRUE(stored(QStringLiteral("card-paid"))->closedDateTime);
}

TEST_F(PaymentScreenTest, AGroupAlreadyCommittedIsNotOfferedForPaymentAgain) {
  // No reservation and no gift: the validity rule still refuses a group with a paid total.
  auto check = venueCheck(QStringLiteral("committed"), {{1, unit1, {{1000, 1}}}});
  // The group is marked paid by hand while the check stays open. The cash row still shows 1000.00,
  // so the disabled button is what keeps the group from being paid twice.
  check->fiscalGroups[0]->paidTotal = sales::Number(1000.0);
  keep(check);
  auto* page = openPage(check);
  ASSERT_EQ(page->view(), ui::PaymentPage::View::payment);
  EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("1000.00"));
  EXPECT_FALSE(page->payButton()->isEnabled());
}


TEST_F(PaymentScreenTest, TheCashDrawerOpensAtOpeningAndOnEveryTapOfTheCashRow) {
  // The setting is switched on before the page opens, since the first drawer command is sent at
  // opening.
  ASSERT_TRUE(runVoidTask(state->setTerminalOpenCashDrawerEnabled(true)));
  // The log of commands grows through the test, so the counts below are running totals.
  auto drawerCommands = [&] { return registers().commandsTo(QStringLiteral("/openDrawer")); };
  auto check = venueCheck(QStringLiteral("drawer"), {{1, unit1, {{1000, 1}}}});
  keep(check);
  auto* page = openPage(check, tabletSize, false, QStringLiteral("cash"));
  settle(10);
  auto sent = drawerCommands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].serialNumber, register1);
  EXPECT_FALSE(page->paymentState().paymentInProgress) << "busy only while it runs";
  tapRow(page, "card");
  tapRow(page, "cash");
  settle(10);
  // One command from opening plus one from the tap on cash makes two; the tap on card sends none.
  EXPECT_EQ(drawerCommands().size(), 2u);
  // With the fiscalization switch off the drawer stays shut.
  tap(child<ui::PaymentSwitch>(page, QStringLiteral("receiptFiscalizationSwitch")));
  tapRow(page, "cash");
  settle(10);
  EXPECT_EQ(drawerCommands().size(), 2u);
  EXPECT_EQ(page->payCaptionText(), QStringLiteral("ЗАКРЫТЬ ЧЕК "));
}


TEST_F(PaymentScreenTest, AnAdvanceOnTwoUnitsOffersTheLegalEntityChooser) {
  // The chooser makes sense only with a choice, so the test first makes sure the terminal has two
  // units or more.
  ASSERT_GE(state->getBusinessUnitsForTerminal().size(), 2u);
  auto advance = venueCheck(QStringLiteral("advance"), {{1, unit1, {}}});
  PaymentPageInputs inputs;
  inputs.check = advance;
  inputs.reservation = std::make_shared<sales::Reservation>();
  inputs.reservation->reservationNumber = QStringLiteral("R-7");
  // The page is built directly here because the reservation goes in through its inputs. They are
  // moved into the page and must not be read afterwards.
  auto* page = new ui::PaymentPage(*state, std::move(inputs));
  nav->push(page, {.name = QStringLiteral("/reservationPrepayment")});
  settle(5);
  ASSERT_EQ(page->view(), ui::PaymentPage::View::payment);
  auto* chooser = child<QPushButton>(page, QStringLiteral("advance-business-unit"));
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->text().startsWith(QStringLiteral("ООО bu-1")));
  EXPECT_EQ(child<QWidget>(page, QStringLiteral("paymentMethod_bonuses")), nullptr) << "no bonus row in advances";
  EXPECT_EQ(page->payCaptionText(), QStringLiteral("ПРИНЯТЬ ПРЕДОПЛАТУ"));
  // A check payment shows only the unit's name.
  auto check = venueCheck(QStringLiteral("plain"), {{1, unit1, {{100, 1}}}});
  keep(check);
  auto* plain = openPage(check);
  // This page is pushed over the advance, which is still open. Searching under the new page alone
  // keeps the chooser of the one below from being found.
  EXPECT_EQ(child<QPushButton>(plain, QStringLiteral("advance-business-unit")), nullptr);
  EXPECT_NE(child<QLabel>(plain, QStringLiteral("paymentBusinessUnit")), nullptr);
}


// The interrupted gift-and-bank attempt asks the cashier; each button gives its answer.
TEST_F(PaymentScreenTest, TheBankQuestionOfAGiftAttemptAnswersWhatTheCashierTapped) {
  auto check = venueCheck(QStringLiteral("gift-question"), {{1, unit1, {{1000, 1}}}});
  keep(check);
  auto* page = openPage(check);
  // The page itself fills in this hook, so it must be there once the page is open, before any gift
  // payment asks.
  ASSERT_TRUE(page->paymentState().ui.askBankResult);
  struct Case {
    const char* press;
    BankResultAnswer answer;
  };
  const Case cases[] = {{giftBankWentThroughText, BankResultAnswer::paid},
                        {giftBankFailedText, BankResultAnswer::notPaid},
                        {giftBankCloseText, BankResultAnswer::close}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    // The call opens the question and hands back a task that ends only with a tap. Waiting for it
    // at this point would hang, so the button is pressed first and the answer collected after.
    auto asking = page->paymentState().ui.askBankResult(QString::fromUtf8(giftBankQuestionTitle),
                                                        QString::fromUtf8(giftBankQuestionText));
    settle(10);
    ASSERT_NE(nav->top(), nullptr);
    ASSERT_EQ(nav->top()->kind(), ui::RouteKind::Sheet);
    QPushButton* button = nullptr;
    // The button is found by the text the cashier reads, so a sheet with swapped answers would
    // fail in its own case.
    for (auto* b : nav->top()->content()->findChildren<QPushButton*>())
      if (b->text() == QString::fromUtf8(c.press)) button = b;
    ASSERT_NE(button, nullptr);
    if (c.answer == BankResultAnswer::paid) shot(QStringLiteral("payment_gift_bank_question_tablet"));
    tap(button);
    // An empty result would mean the task did not end with an answer, so it is ruled out before
    // the value is read.
    auto answer = zelmora::testing::runTask(std::move(asking));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, c.answer);
  }
}

}  // namespace
}  // namespace zelmora::payment::testing
