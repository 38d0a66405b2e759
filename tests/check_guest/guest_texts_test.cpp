// The guest block's fields of a check, and the sheet's amount forms.

#include "screens/check_guest/guest_texts.h"

#include "records/check.h"

#include <gtest/gtest.h>

namespace zelmora::ui {
namespace {

using namespace Qt::StringLiterals;

// Compares the guest block's texts and the amount forms with exact strings, calling the text
// functions directly. Each case copies three optional fields into a check and reads back what the
// block would show.
TEST(GuestTextsTest, TheBlockShowsThePhoneWithOnePlusAndTheName) {
  struct Case {
    const char* what;
    std::optional<QString> clientId, clientPhone, clientName;
    std::optional<QString> phone, name;
    bool hasGuest;
  };
  // The phone depends on the client id and the name does not: the third case stores a phone, yet
  // only the name is shown and hasGuest is false.
  const Case cases[] = {
      {"stored digits", u"client-1"_s, u"79991112233"_s, u"Ирина"_s, u"+79991112233"_s, u"Ирина"_s, true},
      {"a phone stored with its plus", u"client-1"_s, u"+79991112233"_s, std::nullopt, u"+79991112233"_s,
       std::nullopt, true},
      {"a guest without a client id", std::nullopt, u"79991112233"_s, u"Павел"_s, std::nullopt, u"Павел"_s, false},
      {"no guest", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sales::Check check;
    check.clientId = c.clientId;
    check.clientPhone = c.clientPhone;
    check.clientName = c.clientName;
    const CheckGuestBlockTexts texts = checkGuestBlockTexts(check);
    EXPECT_EQ(texts.phone, c.phone);
    EXPECT_EQ(texts.name, c.name);
    EXPECT_EQ(texts.hasGuest, c.hasGuest);
  }
}

TEST(GuestTextsTest, AmountsInTheRussianForms) {
  // A plain space would look the same in a failure message but compare unequal.
  const QString nbsp(QChar(0x00A0));
  // Input is in cents; trailing zeros go, so 123450 ends in 4,5 while 1205 keeps 12,05.
  EXPECT_EQ(guestGiftAmountText(123450), u"1"_s + nbsp + u"234,5"_s);
  EXPECT_EQ(guestGiftAmountText(119000), u"1"_s + nbsp + u"190"_s);
  EXPECT_EQ(guestGiftAmountText(1205), u"12,05"_s);
  EXPECT_EQ(guestWholeCurrencyText(12800.5, u"₽"_s), u"12"_s + nbsp + u"801"_s + nbsp + u"₽"_s);
  EXPECT_EQ(guestWholeCurrencyText(499.6, u"₽"_s), u"500"_s + nbsp + u"₽"_s);
  EXPECT_EQ(guestBirthdayText(DateTime::local(1990, 5, 7)), u"07.05.1990"_s);
  EXPECT_EQ(guestBirthdayText(std::nullopt), u"-"_s);
}

}  // namespace
}  // namespace zelmora::ui
