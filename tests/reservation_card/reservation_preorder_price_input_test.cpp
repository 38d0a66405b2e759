// The preorder's price field: what it takes from the keyboard, what it puts
// back on a refusal, its clear button, the disabled field, and the multiplier
// and total beside it.

#include "components/reservations/reservation_preorder.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "support/app_state_fixture.h"

#include <QLabel>

namespace zelmora::testing {
namespace {

using ui::ReservationPreorderPriceInput;

class PreorderPriceInputTest : public AppStateFixture {
 protected:
  std::unique_ptr<ReservationPreorderPriceInput> input(sales::Number price, double quantity, bool enabled = true,
                                                       bool byWeight = false) {
    ReservationPreorderPriceInput::Inputs in;
    in.price = price;
    in.quantity = quantity;
    in.enabled = enabled;
    in.sellByWeight = byWeight;
    in.onPriceChanged = [this](double v) { reported.push_back(v); };
    return std::make_unique<ReservationPreorderPriceInput>(*state, std::move(in));
  }
  // What the keyboard does: the field's text changes, then the field reports it.
  static void keyboardTypes(ReservationPreorderPriceInput& field, const QString& text) {
    field.field()->options().controller->setText(text);
    field.fieldChanged(text);
  }
  std::vector<double> reported;
};

TEST_F(PreorderPriceInputTest, TakesPricesPutsTheLastOneBackAndClearsToZero) {
  auto field = input(sales::Number(qint64(150)), 2);
  EXPECT_EQ(field->fieldText(), u"150"_qs) << "the price as held: a whole one without decimals";
  EXPECT_EQ(field->totalText(), u"×2 = 300,00 ₽"_qs);

  struct Case {
    const char* typed;
    const char* shown;               // the field's text after the change
    std::optional<double> reported;  // none: nothing reported
  };
  const Case cases[] = {
      {"1500", "1500", 1500.0},
      {"12,5", "12,5", 12.5},
      {"1000000001", "150", std::nullopt},  // the editor still holds 150
      {"1000000000", "1000000000", 1e9},
      {"", "", 0.0},
  };
  for (const Case& c : cases) {
    reported.clear();
    keyboardTypes(*field, QString::fromUtf8(c.typed));
    EXPECT_EQ(field->fieldText(), QString::fromUtf8(c.shown)) << c.typed;
    if (c.reported) {
      ASSERT_EQ(reported.size(), 1u) << c.typed;
      EXPECT_EQ(reported[0], *c.reported) << c.typed;
    } else {
      EXPECT_TRUE(reported.empty()) << c.typed;
    }
  }

  keyboardTypes(*field, u"1500"_qs);
  reported.clear();
  field->fieldCleared();
  EXPECT_EQ(field->fieldText(), QString());
  EXPECT_EQ(reported, (std::vector<double>{0.0}));

  // The editor took 12.5: a refusal puts that back, and the total follows it.
  field->setPrice(sales::Number(12.5));
  keyboardTypes(*field, u"99999999999"_qs);
  EXPECT_EQ(field->fieldText(), u"12.5"_qs);
  EXPECT_EQ(field->totalText(), u"×2 = 25,00 ₽"_qs);
}

TEST_F(PreorderPriceInputTest, ADisabledFieldIgnoresTypingAndItsClearButton) {
  auto field = input(sales::Number(150.0), 1.5, false, true);
  EXPECT_EQ(field->fieldText(), u"150.0"_qs);
  EXPECT_EQ(field->totalText(), u"×1,5 = 225,00 ₽"_qs);
  field->fieldChanged(u"12"_qs);
  field->fieldCleared();
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(field->fieldText(), u"150.0"_qs);
  EXPECT_FALSE(field->field()->options().enabled);
  auto* suffix = field->findChild<QLabel*>(u"priceSuffix"_qs);
  ASSERT_NE(suffix, nullptr);
  EXPECT_EQ(suffix->text(), u"₽/г"_qs) << "sold by weight: per gram";
}

}  // namespace
}  // namespace zelmora::testing
