// The gift certificate's buyer form: validity of both sides, the guest
// suggestions while a phone is typed, and choosing a suggested guest.

#include "tests/guests/guests_cloud_fixture.h"

#include "keyboard/virtual_keyboard_text_field.h"
#include "screens/product_selector/gift_certificate_purchase_fields.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::testing {
namespace {

using Fields = ui::GiftCertificatePurchaseFields;

// Shows the form in a real window on top of the guest cloud fixture. The window owns the form
// through its layout, so the raw pointer is valid only while the window lives. The caller's
// callback appends to changes, which gives the tests a history of what the form reported.
class GiftCertificatePurchaseFieldsTest : public GuestsCloudFixture {
 protected:
  void SetUp() override {
    GuestsCloudFixture::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(700, 420);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    window->setPalette(palette);
    // Together with the palette this paints a plain white ground, so the screenshots do not take
    // their background from the desktop theme.
    window->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(16, 16, 16, 16);
    form = new Fields(*state, start, [this](const sales::GiftCertificatePurchase& p) { changes.push_back(p); });
    // Adding the form to the layout makes the window its parent, and deleting the window deletes
    // the form.
    column->addWidget(form);
    column->addStretch(1);
    // Needed for shown(): isVisible() is false for a child as long as its window is hidden.
    window->show();
    pumpEvents();
  }
  void TearDown() override {
    // The form works on *state and its callback on changes, so it must go before the base fixture
    // is torn down and before the members are destroyed.
    window.reset();
    GuestsCloudFixture::TearDown();
  }
  // A label that is not found and a label without the property both read as invalid, so a renamed
  // object fails the cases that expect green.
  bool labelValid(const char* name) {
    auto* label = form->findChild<QLabel*>(QString::fromLatin1(name));
    return label && label->property("valid").toBool();
  }
  // Does not tell a missing widget from a hidden one: both give false.
  bool shown(const char* name) {
    auto* w = form->findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisible();
  }
  int suggestionRequests() { return requests("/guestFindSuggestions"); }
  // Types text one character at a time after what the field holds.
  void type(Fields::Field f, const QString& more) {
    // Works for the two phone fields only, since any field other than the recipient's phone starts
    // from the sender's.
    QString text = form->value().senderPhone;
    if (f == Fields::recipientPhone) text = form->value().recipientPhone;
    for (const QChar c : more) {
      text += c;
      // One edit per character, as a keyboard would make, so each character restarts the lookup
      // delay.
      form->editField(f, text);
    }
  }
  // Lets the 500 ms pass and the cloud answer.
  void awaitSuggestions(Fields::Field f) {
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(Fields::lookupDelayMs);
    // The delay runs on the fake clock, but the answer comes over HTTP in real time, so it has to
    // be waited for. A failed ASSERT leaves just this helper, and the calling test goes on.
    ASSERT_TRUE(waitUntil([&] { return !form->lookupState(f).loading; }));
    pumpEvents(std::chrono::milliseconds(20));
  }

  sales::GiftCertificatePurchase start;
  std::unique_ptr<QWidget> window;
  Fields* form = nullptr;
  std::vector<sales::GiftCertificatePurchase> changes;
};

// The two labels judge their own side, and the message limit is a third condition: at 1001
// characters both labels stay green while the whole form is invalid.
TEST_F(GiftCertificatePurchaseFieldsTest, EachSideIsGreenOnlyWhileValid) {
  struct Case {
    const char* senderPhone;
    const char* senderName;
    const char* recipientPhone;
    const char* recipientName;
    int messageLength;
    bool sender, recipient, limitShown;
  };
  // Spaces, brackets and dashes in a phone are accepted, a letter is not. The sender needs a name
  // that is more than blanks, whereas the recipient's may be empty but the phone may not.
  const Case cases[] = {
      {"8 (999) 123-45-67", "Анна", "+7 999 765 43 21", "", 0, true, true, false},
      {"+79991234567", "   ", "+79997654321", "Олег", 0, false, true, false},
      {"123456789", "Анна", "+79997654321", "", 0, false, true, false},          // 9 digits
      {"0123456789", "Анна", "+79997654321", "", 0, false, true, false},         // begins with 0
      {"1234567890123456", "Анна", "+79997654321", "", 0, false, true, false},   // 16 digits
      {"+7999123456a", "Анна", "+79997654321", "", 0, false, true, false},       // a letter
      {"+79991234567", "Анна", "", "Олег", 0, true, false, false},               // no recipient phone
      {"+79991234567", "Анна", "+79997654321", "", 1000, true, true, false},
      {"+79991234567", "Анна", "+79997654321", "", 1001, true, true, true},
  };
  for (const Case& c : cases) {
    form->editField(Fields::senderPhone, QString::fromUtf8(c.senderPhone));
    form->editField(Fields::senderName, QString::fromUtf8(c.senderName));
    form->editField(Fields::recipientPhone, QString::fromUtf8(c.recipientPhone));
    form->editField(Fields::recipientName, QString::fromUtf8(c.recipientName));
    // A Cyrillic letter is one QChar but two bytes in UTF-8. The 1000-letter case passes only if
    // the limit counts characters, as 2000 bytes would be over it.
    form->editField(Fields::message, QString(c.messageLength, QChar(u'ж')));
    const auto why = c.senderPhone + std::string(" / ") + c.senderName + " / " + std::to_string(c.messageLength);
    EXPECT_EQ(labelValid("giftFromLabel"), c.sender) << why;
    EXPECT_EQ(labelValid("giftToLabel"), c.recipient) << why;
    EXPECT_EQ(shown("giftMessageLimit"), c.limitShown) << why;
    EXPECT_EQ(form->value().isValid(), c.sender && c.recipient && !c.limitShown) << why;
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().message.size(), c.messageLength) << "every edit reaches the caller";
    // Picks the case by its address, which works because c is a reference into the array. With a
    // copy the comparison would never hold and no screenshot would be saved.
    if (&c == &cases[0]) saveScreenshot(window.get(), QStringLiteral("gift_buyer_form_valid"));
    if (&c == &cases[2]) saveScreenshot(window.get(), QStringLiteral("gift_buyer_form_invalid"));
  }
  // A phone-width panel: each name under its phone.
  window->resize(380, 520);
  pumpEvents();
  auto* phone = form->field(Fields::senderPhone);
  auto* name = form->field(Fields::senderName);
  // Both positions are mapped to the form, because y() alone is relative to each field's own
  // parent.
  EXPECT_GT(name->mapTo(form, QPoint()).y(), phone->mapTo(form, QPoint()).y());
  saveScreenshot(window.get(), QStringLiteral("gift_buyer_form_narrow"));
}

TEST_F(GiftCertificatePurchaseFieldsTest, TheCloudIsAskedFrom3Characters500MsAfterTheLastOne) {
  type(Fields::senderPhone, QStringLiteral("99"));
  EXPECT_FALSE(form->lookupState(Fields::senderPhone).loading);
  EXPECT_FALSE(shown("giftSenderPhone") && form->lookupState(Fields::senderPhone).loading);
  zelmora::testing::awaitCallsBeforeFakeStep();
  // Twice the delay, so a lookup wrongly started by two characters would have gone out by now.
  clock.advanceMs(1000);
  pumpEvents(std::chrono::milliseconds(30));
  EXPECT_EQ(suggestionRequests(), 0) << "two characters ask nothing";

  type(Fields::senderPhone, QStringLiteral("9"));
  EXPECT_TRUE(form->lookupState(Fields::senderPhone).loading) << "the third shows progress";
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(300);
  // Typed 300 ms into the delay, it starts the 500 ms anew. Had the first timer gone on, it would
  // have fired 200 ms later, inside the 499 ms step below, and the count would not be zero.
  type(Fields::senderPhone, QStringLiteral("1"));  // within the 500 ms: the first question goes
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(499);
  pumpEvents(std::chrono::milliseconds(30));
  EXPECT_EQ(suggestionRequests(), 0);
  zelmora::testing::awaitCallsBeforeFakeStep();
  // The last millisecond of the new delay: the request goes at exactly 500 and not at 499.
  clock.advanceMs(1);
  ASSERT_TRUE(waitUntil([&] { return !form->lookupState(Fields::senderPhone).loading; }));
  EXPECT_EQ(suggestionRequests(), 1);
  // One request with the full text at that time, not one for each character typed.
  EXPECT_EQ(lastBody("/guestFindSuggestions"), Json({{"searchText", "9991"}}));
  const auto& found = form->lookupState(Fields::senderPhone).suggestions;
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].first, "+79991112233");
  EXPECT_EQ(found[0].second, "Ирина Смирнова");
  EXPECT_TRUE(shown("giftSenderSuggestions"));
  // Each phone field keeps its own lookup, so the sender's answer must not open the recipient's
  // list.
  EXPECT_FALSE(shown("giftRecipientSuggestions"));
  saveScreenshot(window.get(), QStringLiteral("gift_buyer_form_suggestions"));
}

TEST_F(GiftCertificatePurchaseFieldsTest, AnAnswerOvertakenByAKeystrokeOrAChoiceIsIgnored) {
  standin::HttpAnswer slow = standin::HttpAnswer::json(
      R"({"statusCode":200,"suggestions":[{"phone":"+70000000000","name":"Старый ответ"}]})");
  // A real delay, not on the fake clock, which leaves time to type while the question is under
  // way.
  slow.delayMs = 300;
  // Queued for one request. The question asked after the newer keystroke gets the fixture's usual
  // answer again.
  mobile.http().queue("POST", QStringLiteral("/guestFindSuggestions"), slow);
  type(Fields::recipientPhone, QStringLiteral("999"));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(Fields::lookupDelayMs);
  // The request must have reached the cloud before the next character is typed, otherwise the
  // keystroke would just restart the delay and no old answer would exist.
  ASSERT_TRUE(waitUntil([&] { return suggestionRequests() == 1; }));
  type(Fields::recipientPhone, QStringLiteral("5"));  // a newer keystroke before the answer
  // Longer than the 300 ms of the slow answer, so it has arrived by now. The fake clock stands
  // still meanwhile, so the new question cannot have been sent yet.
  pumpEvents(std::chrono::milliseconds(400));
  EXPECT_TRUE(form->lookupState(Fields::recipientPhone).suggestions.empty()) << "the old answer is dropped";
  EXPECT_TRUE(form->lookupState(Fields::recipientPhone).loading) << "the new question is still to come";
  awaitSuggestions(Fields::recipientPhone);
  ASSERT_EQ(form->lookupState(Fields::recipientPhone).suggestions.size(), 1u);
  EXPECT_EQ(form->lookupState(Fields::recipientPhone).suggestions[0].second, "Павел Орлов");
}

// Follows the link between a chosen guest and the name field: the choice fills both fields, a
// later phone edit removes the name that came with it, and a name typed by hand is not touched.
TEST_F(GiftCertificatePurchaseFieldsTest, AChosenGuestFillsPhoneAndNameUntilThePhoneChanges) {
  type(Fields::senderPhone, QStringLiteral("8916"));
  awaitSuggestions(Fields::senderPhone);
  // No match for "8916" by digits: ask by name instead.
  form->editField(Fields::senderPhone, QStringLiteral("Елена"));
  awaitSuggestions(Fields::senderPhone);
  ASSERT_EQ(form->lookupState(Fields::senderPhone).suggestions.size(), 1u);
  auto* card = form->findChild<QPushButton*>(QStringLiteral("giftSuggestion"));
  ASSERT_TRUE(card);
  // Counted before the click, because the choice changes the phone, and an ordinary change of that
  // field would start a lookup.
  const int asked = suggestionRequests();
  card->click();
  pumpEvents();
  EXPECT_EQ(form->value().senderPhone, "+79163334455");
  EXPECT_EQ(form->value().senderName, "Елена Кузнецова");
  EXPECT_EQ(changes.back().senderName, "Елена Кузнецова");
  EXPECT_FALSE(shown("giftSenderSuggestions"));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1000);
  pumpEvents(std::chrono::milliseconds(30));
  EXPECT_EQ(suggestionRequests(), asked) << "a choice starts no new lookup";

  // Editing the phone of a chosen guest clears the name that came with it.
  form->editField(Fields::senderPhone, QStringLiteral("+7916333445"));
  EXPECT_EQ(form->value().senderName, "");
  // A name typed by hand stays through later phone edits.
  form->editField(Fields::senderName, QStringLiteral("Лена"));
  form->editField(Fields::senderPhone, QStringLiteral("+79163334"));
  EXPECT_EQ(form->value().senderName, "Лена");
}

TEST_F(GiftCertificatePurchaseFieldsTest, AFailedLookupOffersARetry) {
  // A standing answer rather than a queued one, so the retry is refused as well. The test checks
  // that the question is asked again, not that it succeeds.
  mobile.http().on("POST", QStringLiteral("/guestFindSuggestions"),
                   standin::HttpAnswer::json(R"({"message":"forbidden"})", 403));
  type(Fields::senderPhone, QStringLiteral("999"));
  awaitSuggestions(Fields::senderPhone);
  EXPECT_TRUE(form->lookupState(Fields::senderPhone).failed);
  EXPECT_TRUE(shown("giftSenderLookupRetry"));
  saveScreenshot(window.get(), QStringLiteral("gift_buyer_form_lookup_failed"));
  auto* retry = form->findChild<QPushButton*>(QStringLiteral("giftSenderLookupRetry"));
  const int before = suggestionRequests();
  retry->click();
  // Checked right after the click with no events pumped, so the button must hide and the progress
  // must start within the click itself.
  EXPECT_FALSE(shown("giftSenderLookupRetry"));
  EXPECT_TRUE(form->lookupState(Fields::senderPhone).loading);
  awaitSuggestions(Fields::senderPhone);
  EXPECT_EQ(suggestionRequests(), before + 1);
}

TEST_F(GiftCertificatePurchaseFieldsTest, AnAnswerAfterTheFormWentChangesNothing) {
  standin::HttpAnswer slow = standin::HttpAnswer::json(R"({"statusCode":200,"suggestions":[]})");
  slow.delayMs = 200;
  mobile.http().queue("POST", QStringLiteral("/guestFindSuggestions"), slow);
  type(Fields::senderPhone, QStringLiteral("999"));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(Fields::lookupDelayMs);
  // Makes sure the question is under way before the form is deleted. Without this the test could
  // pass with no answer pending at all.
  ASSERT_TRUE(waitUntil([&] { return suggestionRequests() == 1; }));
  window.reset();
  // The form was deleted with its window, so the pointer is cleared rather than left dangling.
  // TearDown resets the window again, which does nothing on an empty pointer.
  form = nullptr;
  pumpEvents(std::chrono::milliseconds(300));  // the answer arrives for a form that is gone
  // There is nothing left to inspect: the test passes if the late answer, due after 200 ms, is
  // handled without touching the deleted form and crashing.
  SUCCEED();
}

}  // namespace
}  // namespace zelmora::testing
