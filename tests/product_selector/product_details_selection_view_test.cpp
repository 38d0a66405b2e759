// The selector in a window, driven by its controls' object names: a steak
// sold by parts configured with a portion, plus, a required and an optional
// modifier, a comment and a discount; the given-check context; a gift
// certificate that waits for its buyer data; screenshots.

#include "selector_fixture.h"

#include "components/round_icon_box_widget.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "records/gift_certificate_purchase.h"
#include "screens/product_selector/gift_certificate_purchase_fields.h"
#include "screens/product_selector/product_portions_widget.h"

#include <nlohmann/json.hpp>

using namespace zelmora;
using namespace zelmora::testing;

namespace {

using SelectorView = SelectorFixture;

const QString kConfirm = QStringLiteral("confirmLineButton");

// Walks one line from opening to handing over. Later checks rely on earlier taps: the final
// modifiers, discount and diff are the sum of the choices made on the way.
TEST_F(SelectorView, ConfiguresALineAndHandsItOver) {
  ASSERT_TRUE(create());
  showCurrent(steak);
  EXPECT_EQ(selector->quantityText(), "1");
  EXPECT_TRUE(find<ui::RoundIconBoxWidget>(QStringLiteral("quantityMinus"))->isDisabled()) << "minus is off at 1";
  EXPECT_FALSE(enabled(kConfirm)) << "the roast is required";
  EXPECT_FALSE(enabled(QStringLiteral("deleteLineButton"))) << "not yet in the check";
  // A required group is flagged from the start, before the user has touched it. The optional sauce
  // group shows no requirement, only its empty marker.
  ASSERT_NE(find(QStringLiteral("groupInvalid:roast")), nullptr);
  EXPECT_EQ(text(QStringLiteral("groupRequirement:roast")), "Необходимо выбрать: 1");
  EXPECT_EQ(find(QStringLiteral("groupRequirement:sauce")), nullptr);
  EXPECT_NE(find(QStringLiteral("groupEmpty:sauce")), nullptr);
  EXPECT_TRUE(text(QStringLiteral("selectorTitle")).startsWith(QStringLiteral("Стейк рибай - 1200 ₽")));

  // A half, then plus: 1.5.
  tap(QStringLiteral("portion0"));
  EXPECT_EQ(selector->quantityText(), "0.5");
  EXPECT_TRUE(find<ui::PortionCircle>(QStringLiteral("portion0"))->isSelected());
  // Plus adds a whole unit to the fraction, 0.5 to 1.5, and the half circle lets go because it
  // stands for exactly 0.5.
  tap(QStringLiteral("quantityPlus"));
  EXPECT_EQ(selector->quantityText(), "1.5");
  EXPECT_FALSE(find<ui::PortionCircle>(QStringLiteral("portion0"))->isSelected());

  // The required roast: confirm waits for it.
  tap(QStringLiteral("groupHeader:roast"));
  tap(QStringLiteral("optionPlus:roast:Medium"));
  EXPECT_NE(find(QStringLiteral("groupChosen:roast")), nullptr);
  EXPECT_TRUE(enabled(kConfirm));
  // The roast allows one choice, so picking another option resets the first to 0 instead of making
  // the group invalid.
  tap(QStringLiteral("optionPlus:roast:Well done"));
  EXPECT_TRUE(text(QStringLiteral("optionText:roast:Medium")).startsWith(QStringLiteral("<b>0")))
      << "a single choice moves";
  // Back to Medium, which the handed-over line is later expected to carry as its first option.
  tap(QStringLiteral("optionPlus:roast:Medium"));

  // Three sauces where two are allowed turn the group red; one less is fine again.
  tap(QStringLiteral("groupHeader:sauce"));
  tap(QStringLiteral("optionPlus:sauce:Перечный"));
  tap(QStringLiteral("optionPlus:sauce:Сырный"));
  tap(QStringLiteral("optionPlus:sauce:Грибной"));
  // Unlike the roast, this group lets the count go over its limit and blocks confirm until one is
  // taken off.
  EXPECT_NE(find(QStringLiteral("groupInvalid:sauce")), nullptr);
  EXPECT_FALSE(enabled(kConfirm));
  tap(QStringLiteral("optionMinus:sauce:Грибной"));
  EXPECT_TRUE(enabled(kConfirm));
  EXPECT_TRUE(text(QStringLiteral("optionText:sauce:Перечный")).contains(QStringLiteral("50₽")));

  // A comment and the discount of the day.
  selector->setCommentText(QStringLiteral("без соли"));
  EXPECT_TRUE(text(QStringLiteral("discountText:d10")).contains(QStringLiteral("-10%")));
  EXPECT_TRUE(text(QStringLiteral("discountText:s5")).contains(QStringLiteral("+5%")));
  EXPECT_TRUE(find<ui::RoundIconBoxWidget>(QStringLiteral("discountMinus:d10"))->isDisabled());
  tap(QStringLiteral("discountPlus:d10"));
  // Without stacking the discount counts once, so after one tap its plus is off.
  EXPECT_TRUE(find<ui::RoundIconBoxWidget>(QStringLiteral("discountPlus:d10"))->isDisabled());
  EXPECT_TRUE(text(QStringLiteral("discountText:d10")).startsWith(QStringLiteral("<b>1")));
  shot("product_selector_tablet");

  tap(kConfirm);
  // Fatal, since the reference taken next would be out of range on an empty list.
  ASSERT_EQ(handed.size(), 1u);
  const Handed& h = handed[0];
  EXPECT_EQ(h.action, "upsert");
  ASSERT_TRUE(h.product);
  EXPECT_NE(h.product, selector->productBeingEdited()) << "a copy is handed over";
  EXPECT_EQ(h.product->quantity->toDouble(), 1.5);
  EXPECT_EQ(h.product->productComments, std::optional<QString>(QStringLiteral("без соли")));
  ASSERT_TRUE(h.product->appliedDiscount);
  EXPECT_EQ(h.product->appliedDiscount->id, std::optional<QString>(QStringLiteral("d10")));
  EXPECT_EQ(h.product->appliedDiscount->appliedQuantity.toDouble(), 1);
  ASSERT_EQ(h.product->modifiers.size(), 2u);
  EXPECT_EQ(h.product->modifiers[0]->realId, "roast") << "required groups first";
  EXPECT_EQ(h.product->modifiers[0]->options[0]->appliedQuantity->toDouble(), 1);
  // An option that was chosen and dropped stays in the modifier with a quantity of 0; it is not
  // removed.
  EXPECT_EQ(h.product->modifiers[0]->options[1]->appliedQuantity->toDouble(), 0);
  ASSERT_TRUE(h.diff);
  const Json& diff = *h.diff;
  EXPECT_EQ(diff.value("realId", std::string()), "steak");
  EXPECT_EQ(diff.value("quantityAfter", 0.0), 1.5);
  ASSERT_TRUE(diff.contains("modifiersChanged")) << diff.dump();
  // Medium and the two remaining sauces. The dropped roast and the third sauce leave no trace in
  // the diff.
  EXPECT_EQ(diff["modifiersChanged"]["added"].size(), 3u) << diff.dump();
  ASSERT_TRUE(diff.contains("discountChanged")) << diff.dump();
  EXPECT_EQ(diff["discountChanged"]["to"], "d10");
  EXPECT_FALSE(selector->isSaving());
  // The selector edits its own copy. If it wrote to the shared catalog record, the next line
  // opened for this product would start with these choices.
  EXPECT_EQ(steak->quantity, std::nullopt) << "the catalog product is never changed";
  EXPECT_TRUE(steak->modifiers.empty());
  EXPECT_FALSE(steak->appliedDiscount);

  // Closing after a confirm is reported as a separate action and carries no product.
  tap(QStringLiteral("selectorCloseButton"));
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[1].action, "close");
  EXPECT_FALSE(handed[1].product);
}

// An existing line opens with its quantity, comment and modifiers filled in, and can be deleted
// because the check already holds it.
TEST_F(SelectorView, ALineOfTheCheckCanBeDeletedAndKeepsItsChoices) {
  auto check = create();
  ASSERT_TRUE(check);
  auto inCheck = steak->makeCopy();
  inCheck->uniqueIdInCheck = QStringLiteral("line-1");
  inCheck->setQuantity(sales::Number(2));
  inCheck->productComments = QStringLiteral("с собой");
  // The modifier is copied before an option is marked, since the record from the state is the
  // shared catalog one.
  auto roast = state->getModifierById(QStringLiteral("roast"))->makeCopy();
  roast->options[1]->appliedQuantity = sales::Number(1);
  inCheck->modifiers = {roast};
  inCheck->fiscalGroupNumber = sales::Number(1);
  check->productsOrdered.push_back(inCheck);
  // The check is handed to the state only after the line has been added, so the selector finds the
  // line in it.
  runVoidTask(state->setCurrentCheck(check));
  showCurrent(inCheck);
  EXPECT_EQ(selector->quantityText(), "2");
  EXPECT_EQ(selector->commentText(), "с собой");
  EXPECT_TRUE(enabled(kConfirm)) << "the roast chosen before is kept";
  EXPECT_FALSE(find<ui::RoundIconBoxWidget>(QStringLiteral("quantityMinus"))->isDisabled());
  ASSERT_TRUE(enabled(QStringLiteral("deleteLineButton")));
  tap(QStringLiteral("deleteLineButton"));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].action, "delete");
  // Deleting passes the very object being edited, with no diff, whereas confirming passes a copy.
  EXPECT_EQ(handed[0].product, selector->productBeingEdited());
  EXPECT_FALSE(handed[0].diff);
}

// The same kind of input is judged by the product: a fraction is refused for the tea and accepted
// for the steak, which is sold by parts.
TEST_F(SelectorView, TypedQuantities) {
  ASSERT_TRUE(create());
  auto plain = catalogProduct("tea", "Чай", 100);
  state->setProducts({steak, certificate, plain});
  showCurrent(plain);
  EXPECT_EQ(find(QStringLiteral("productPortions")), nullptr) << "not sold by parts";
  selector->setQuantityText(QStringLiteral("1,5"));
  settle();
  // A refused text leaves the quantity unset instead of keeping the last good value, so confirm
  // has nothing to work with.
  EXPECT_FALSE(selector->productBeingEdited()->quantity);
  EXPECT_FALSE(enabled(kConfirm));
  selector->setQuantityText(QStringLiteral("0"));
  settle();
  EXPECT_FALSE(enabled(kConfirm));
  selector->setQuantityText(QStringLiteral("3"));
  settle();
  EXPECT_TRUE(enabled(kConfirm));
  tap(QStringLiteral("quantityMinus"));
  EXPECT_EQ(selector->quantityText(), "2");

  showCurrent(steak);
  // A comma is accepted as the decimal separator. No fixed portion equals 0.3, so the custom
  // circle takes it and shows it with a point.
  selector->setQuantityText(QStringLiteral("0,3"));
  settle();
  EXPECT_EQ(selector->productBeingEdited()->quantity->toDouble(), 0.3);
  auto* custom = find<ui::PortionCircle>(QStringLiteral("portionCustom"));
  ASSERT_NE(custom, nullptr);
  EXPECT_TRUE(custom->isSelected());
  EXPECT_EQ(custom->label(), "0.3");
}

// With a check passed in explicitly, prices come from that check's organization and the selector
// does not work against the current check.
TEST_F(SelectorView, GivenCheckTakesItsOrganizationsPricesAndHandsAnEmptyDiff) {
  AppStateCheckEditing::NewCheckOptions options;
  options.doNotSave = true;
  auto preorder = create(options);
  ASSERT_TRUE(preorder);
  preorder->organizationId = QStringLiteral("org2");
  auto dish = steak->makeCopy();
  // With no price of its own, the dish can only get one from its map, so the 990 checked below
  // must be the org2 entry.
  dish->price.reset();
  dish->pricesPerOrganization->set(QStringLiteral("org2"), sales::Number(990));
  auto noPrice = catalogProduct("free", "Вода", 0);
  // Here there is neither a price nor an entry for org2, and the selector is expected to settle on
  // 0 instead of leaving the price unset.
  noPrice->price.reset();
  show(new ui::ProductDetailsSelectionWidget(*state, preorder, 1.0, 1.0, dish, recorder(), window.get()));
  EXPECT_EQ(selector->productBeingEdited()->price->toDouble(), 990);
  EXPECT_TRUE(selector->productBeingEdited()->pricesPerOrganization->empty());
  EXPECT_FALSE(dish->pricesPerOrganization->empty()) << "the caller's line keeps its map";
  EXPECT_EQ(find(QStringLiteral("discountsSection")), nullptr) << "no discounts for a given check";
  EXPECT_TRUE(selector->permissions().canAddToCheck);
  tap(QStringLiteral("groupHeader:roast"));
  tap(QStringLiteral("optionPlus:roast:Well done"));
  tap(kConfirm);
  ASSERT_EQ(handed.size(), 1u);
  ASSERT_TRUE(handed[0].diff);
  // The diff is present but is an empty object, unlike delete and close, which carry none at all.
  EXPECT_TRUE(handed[0].diff->is_object());
  EXPECT_TRUE(handed[0].diff->empty());

  show(new ui::ProductDetailsSelectionWidget(*state, preorder, 1.0, 1.0, noPrice, recorder(), window.get()));
  EXPECT_EQ(selector->productBeingEdited()->price->toDouble(), 0);
}

TEST_F(SelectorView, AGiftCertificateWaitsForValidBuyerData) {
  auto check = create();
  ASSERT_TRUE(check);
  // These two fields prefill the sender, which leaves the recipient's phone as the missing piece
  // that keeps confirm off.
  check->clientPhone = QStringLiteral("+79991234567");
  check->clientName = QStringLiteral("Анна");
  runVoidTask(state->setCurrentCheck(check));
  showCurrent(certificate);
  const auto purchase = selector->productBeingEdited()->giftCertificatePurchase;
  ASSERT_TRUE(purchase);
  EXPECT_EQ(purchase->senderPhone, "+79991234567") << "the check's guest gives it";
  EXPECT_EQ(purchase->senderName, "Анна");
  EXPECT_FALSE(enabled(kConfirm)) << "no recipient phone";
  auto* form = find<ui::GiftCertificatePurchaseFields>(QStringLiteral("giftCertificatePurchaseFields"));
  ASSERT_NE(form, nullptr);
  // The number is typed with spaces and dashes, and validation has to accept it in that form.
  form->editField(ui::GiftCertificatePurchaseFields::recipientPhone, QStringLiteral("+7 999 765-43-21"));
  settle();
  EXPECT_TRUE(enabled(kConfirm));
  // 1001 is above the allowed quantity, so confirm goes off although the buyer data is still
  // valid; 2 brings it back.
  selector->setQuantityText(QStringLiteral("1001"));
  settle();
  EXPECT_FALSE(enabled(kConfirm));
  selector->setQuantityText(QStringLiteral("2"));
  settle();
  EXPECT_TRUE(enabled(kConfirm));
  shot("product_selector_gift_certificate");
  tap(kConfirm);
  ASSERT_EQ(handed.size(), 1u);
  ASSERT_TRUE(handed[0].product->giftCertificatePurchase);
  EXPECT_TRUE(handed[0].product->giftCertificatePurchase->isValid());
}

// The callback's exception has to travel through confirm to its caller, and the saving state must
// be cleared on the way, or the user could not try again.
TEST_F(SelectorView, ACallbackThatFailsLeavesTheSelectorUsable) {
  ASSERT_TRUE(create());
  auto plain = catalogProduct("tea", "Чай", 100);
  state->setProducts({steak, certificate, plain});
  show(new ui::ProductDetailsSelectionWidget(
      *state, plain,
      [](ui::ProductSelectionAction) -> QCoro::Task<void> {
        // The co_return that follows is never reached, but it makes the lambda a coroutine. The
        // exception is therefore stored in the task and surfaces when the task is awaited, not
        // when the callback is called.
        throw std::runtime_error("Изменение чека запрещено");
        co_return;
      },
      window.get()));
  bool raised = false;
  // The selector and the flag come in as parameters because a coroutine copies those into its
  // frame, while captures stay in the lambda object.
  auto confirmed = [](ui::ProductDetailsSelectionWidget* s, bool* out) -> QCoro::Task<void> {
    try {
      auto task = s->confirm();
      co_await std::move(task);
    } catch (const std::runtime_error&) {
      *out = true;
    }
  };
  ASSERT_TRUE(runVoidTask(confirmed(selector, &raised)));
  EXPECT_TRUE(raised) << "the error reaches the confirm's caller";
  settle();
  EXPECT_FALSE(selector->isSaving());
  EXPECT_TRUE(enabled(kConfirm));
}

// In stacking mode several discounts can sit on one line, and each follows the line's quantity
// instead of being counted by taps.
TEST_F(SelectorView, StackedDiscountsFollowTheLineQuantity) {
  auto check = create();
  ASSERT_TRUE(check);
  check->discountCalculationMode = QStringLiteral("stack_original_v1");
  check->appliedDiscounts = sales::DiscountList{};
  runVoidTask(state->setCurrentCheck(check));
  auto plain = catalogProduct("tea", "Чай", 100);
  plain->discountsAvailable = {tenOff, surcharge};
  state->setProducts({steak, certificate, plain});
  showCurrent(plain);
  tap(QStringLiteral("discountPlus:d10"));
  tap(QStringLiteral("discountPlus:s5"));
  const auto& applied = selector->productBeingEdited()->appliedDiscounts;
  ASSERT_TRUE(applied);
  ASSERT_EQ(applied->size(), 2u);
  selector->setQuantityText(QStringLiteral("3"));
  settle();
  // The list is read afresh from the edited product, so the check does not depend on the earlier
  // reference still describing the current state.
  for (const auto& d : *selector->productBeingEdited()->appliedDiscounts)
    EXPECT_EQ(d->appliedQuantity.toDouble(), 3) << d->id->toStdString();
  // One tap takes the discount off completely, although its quantity had followed the line up to
  // 3.
  tap(QStringLiteral("discountMinus:d10"));
  ASSERT_EQ(selector->productBeingEdited()->appliedDiscounts->size(), 1u);
  EXPECT_TRUE(text(QStringLiteral("discountText:d10")).startsWith(QStringLiteral("<b>0")));
  tap(kConfirm);
  ASSERT_EQ(handed.size(), 1u);
  ASSERT_TRUE(handed[0].product->appliedDiscounts);
  ASSERT_EQ(handed[0].product->appliedDiscounts->size(), 1u);
  const auto& kept = handed[0].product->appliedDiscounts->front();
  EXPECT_EQ(kept->id, std::optional<QString>(QStringLiteral("s5")));
  EXPECT_EQ(kept->appliedQuantity.toDouble(), 3);
  // The line leaves the selector with no computed discount amount; only the discount and its
  // quantity are set.
  EXPECT_FALSE(kept->appliedTotalCents);
}

// Once the pre-bill is printed, a line that needs marking codes and is already in the check is
// locked except for its codes: quantity, comment and deletion are all off.
TEST_F(SelectorView, AMarkedLineAfterThePrecheckOnlyTakesCodes) {
  auto check = create();
  ASSERT_TRUE(check);
  auto marked = catalogProduct("milk", "Молоко", 90);
  marked->needCheckMark = true;
  state->setProducts({steak, certificate, marked});
  auto inCheck = marked->makeCopy();
  inCheck->uniqueIdInCheck = QStringLiteral("line-m");
  inCheck->setQuantity(sales::Number(1));
  inCheck->fiscalGroupNumber = sales::Number(1);
  check->productsOrdered.push_back(inCheck);
  // This timestamp is what marks the pre-bill as printed, and it must be set before the check
  // becomes current.
  check->precheckPrintedDateTime = clock.nowUtc();
  runVoidTask(state->setCurrentCheck(check));
  showCurrent(inCheck);
  EXPECT_TRUE(selector->markingOnly());
  EXPECT_TRUE(find<ui::RoundIconBoxWidget>(QStringLiteral("quantityPlus"))->isDisabled());
  EXPECT_FALSE(enabled(QStringLiteral("quantityField")));
  EXPECT_FALSE(enabled(QStringLiteral("lineCommentField")));
  EXPECT_FALSE(enabled(QStringLiteral("deleteLineButton")));
  EXPECT_FALSE(enabled(kConfirm)) << "no codes scanned";

  // The lock belongs to the line, not to the check: the same product opened from the catalog is
  // not restricted, although the check's pre-bill is printed.
  showCurrent(marked);
  EXPECT_FALSE(selector->markingOnly()) << "a new line is configured as usual";
}

TEST_F(SelectorView, PlusStopsAtTheQuantityLeftForSale) {
  ASSERT_TRUE(create());
  auto cake = catalogProduct("cake", "Торт", 300);
  cake->restrictedQuantity = true;
  // Stock is kept per organization, here two cakes for org1. The line starts at 1, so a single
  // plus reaches the limit.
  cake->quantityAvailableMap = std::make_shared<Json>(Json{{"org1", 2}});
  state->setProducts({steak, certificate, cake});
  showCurrent(cake);
  tap(QStringLiteral("quantityPlus"));
  EXPECT_EQ(selector->quantityText(), "2");
  EXPECT_TRUE(find<ui::RoundIconBoxWidget>(QStringLiteral("quantityPlus"))->isDisabled());
  // Called directly because the disabled button would swallow a tap; the limit has to hold inside
  // the method as well.
  selector->increaseQuantity();
  EXPECT_EQ(selector->quantityText(), "2") << "the tap checks again";
  EXPECT_TRUE(enabled(kConfirm)) << "two may still be added";

  AppStateCheckEditing::NewCheckOptions options;
  options.doNotSave = true;
  auto preorder = create(options);
  // The same cake in an explicitly given check goes from 1 to 3, past the two in stock.
  show(new ui::ProductDetailsSelectionWidget(*state, preorder, 1.0, 1.0, cake, recorder(), window.get()));
  tap(QStringLiteral("quantityPlus"));
  tap(QStringLiteral("quantityPlus"));
  EXPECT_EQ(selector->quantityText(), "3") << "a given check is not limited";
}

TEST_F(SelectorView, PhoneScreenshot) {
  ASSERT_TRUE(create());
  // Resized before the selector is created, so it is laid out at phone width from the start.
  window->resize(390, 844);
  showCurrent(steak);
  tap(QStringLiteral("groupHeader:roast"));
  tap(QStringLiteral("optionPlus:roast:Medium"));
  tap(QStringLiteral("discountPlus:d10"));
  tap(QStringLiteral("portion1"));
  // The field's width is fixed in the narrow layout, and a fraction is showing at this point, as
  // portion1 stands for a quarter.
  EXPECT_EQ(find(QStringLiteral("quantityField"))->width(), 100);
  shot("product_selector_phone");
  auto* pad = find(QStringLiteral("selectorBody"));
  ASSERT_NE(pad, nullptr);
}

}  // namespace
