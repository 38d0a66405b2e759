// The quick-order menu of the whole terminal against the stand-in cloud's
// demo venue and a relay-box stand-in that takes the queued operations: a
// category and a product open the selector, a required group holds the
// confirm back, the line reaches the check and the box, the line picked in
// the check is deleted, the search finds across the menu, and the product page.

#include "ui/demo_venue_relay_box_test.h"

#include "cloud/demo_venue.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "records/check.h"
#include "records/product.h"
#include "records/reservation.h"
#include "services/reservations/reservations_repository.h"
#include "records/shift.h"
#include "services/store/value.h"
#include "relay_box/operation_endpoints.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/order_menu/categories_and_products_grid.h"
#include "screens/order_menu/product_page.h"
#include "screens/order_menu/quick_order_menu.h"
#include "screens/product_selector/product_details_selection_widget.h"
#include "support/screenshot.h"

#include <QPushButton>
#include <QScrollArea>

#include <set>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;

// Cases get the menu from openMenu, walk it with tapTile or pick, press the selector's controls
// with press, and then compare the current check with what the relay box received. The helpers
// that return a pointer give null on failure, so each case asserts the result before going on.
class OrderMenuTerminalTest : public DemoVenueRelayBoxTest {
 protected:
  // Signs in, opens the till with a new check once the menu is loaded; answers the menu.
  QuickOrderMenu* openMenu(QSize size = {1280, 800}) {
    // The till is opened on the condition that menuLoaded holds, because a selector opened earlier
    // could show the steak without its option groups. When no till comes, menu stays null, the
    // wait below is skipped and the caller gets null.
    till = openTillWithNewCheck([&] { return menuLoaded(); }, size);
    QuickOrderMenu* menu = till ? menuOf(till) : nullptr;
    // Records being in the state does not yet mean the grid shows them, so this waits a second
    // time, for a grid whose content has at least one category.
    if (menu && !waitWhileTicking([&] { return menu->grid() && !menu->grid()->content().categories.empty(); })) {
      ADD_FAILURE() << "the menu shows no categories";
      return nullptr;
    }
    return menu;
  }
  // What the cases pick: the steak with its option groups and the staff discount, and the gift
  // category. Each list comes by a job of its own, on a slow machine the groups after the products;
  // a selector opened before its groups came shows none and lets the line through.
  bool menuLoaded() const {
    // The checks run from cheap to detailed: the product, then that it names any groups at all,
    // then the category. A steak without groups counts as not loaded, since the cases rely on its
    // doneness and sauce.
    const auto steak = state->getProductByRealId(QStringLiteral("prod-41"));
    if (!steak || steak->modifiersAvailable.empty() || !state->getCategoryById(QStringLiteral("cat-gifts"))) return false;
    // The product holds ids of its groups, not the groups themselves, so each id has to resolve in
    // the state. Empty entries are skipped.
    for (const auto& group : steak->modifiersAvailable)
      if (group && !state->getModifierById(*group)) return false;
    return state->getDiscountById(QStringLiteral("disc-staff")) != nullptr;
  }
  // Operations queued since `before` was read. The queue sends to the relay box meanwhile, so its
  // length alone can shrink under a case.
  std::size_t queuedSince(const std::vector<PendingOperation>& before) const {
    // Operations are compared by name, not by count. With a and b read before, a sent and c added
    // since, the length is 2 both times, yet the answer is 1.
    std::set<QString> known;
    for (const PendingOperation& op : before) known.insert(op.operationTechnicalName);
    std::size_t added = 0;
    for (const PendingOperation& op : state->getPendingOperations())
      if (!known.count(op.operationTechnicalName)) ++added;
    // An operation queued and already sent between the two reads is in neither list, which is why
    // the case of the refused change also compares what the box received.
    return added;
  }

  // Taps the grid's tile named `name` where a finger would, once the grid shows it (the grid is
  // rebuilt a turn after the lists it shows have come).
  void tapTile(QuickOrderMenu* menu, const char* name) {
    const QString tile = QString::fromUtf8(name);
    // A fatal assertion in this void helper ends the helper but not the case that called it. A
    // case notices a missing tile by what follows, for example pick answering false.
    ASSERT_TRUE(waitWhileTicking([&] { return menu->grid() && menu->grid()->indexOfTile(tile) >= 0; }, 100))
        << name << " is not among the tiles";
    // Grid and index are read again after the wait, because an index is valid for the content it
    // was looked up in and the grid may have been rebuilt meanwhile.
    CategoriesAndProductsGrid* grid = menu->grid();
    const int index = grid->indexOfTile(tile);
    ASSERT_GE(index, 0) << name;
    QWidget* canvas = grid->scrollArea()->widget();
    const QRect cell = grid->tileRect(index);
    // The vertical margin of one cell height around the centre brings the whole tile into view,
    // not just its middle. The click then goes to the scrolled canvas, in whose coordinates
    // tileRect answers.
    grid->scrollArea()->ensureVisible(cell.center().x(), cell.center().y(), 0, cell.height());
    settle();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, cell.center());
    settle();
  }

  // A category's product tapped; true when its selector opened.
  bool pick(QuickOrderMenu* menu, const char* category, const char* product) {
    // The product has to be among the tiles shown right after the category opens. One in a nested
    // category needs a further tapTile, as the search case does for the hot drinks.
    tapTile(menu, category);
    tapTile(menu, product);
    return menu->selector() != nullptr;
  }
  // The product page of a category's product, from its selector's info button.
  ProductPage* openProductPage(QuickOrderMenu* menu, const char* category, const char* product) {
    if (!pick(menu, category, product)) return nullptr;
    press(menu, QStringLiteral("productInfoButton"));
    // The page is looked for in the whole window, not inside the menu. Once it exists, another 600
    // ms are let pass, so the caller and its screenshot see it after that time and not at its
    // first moment.
    if (!waitFor([&] { return find<ProductPage>() != nullptr; }, std::chrono::seconds(5))) return nullptr;
    auto* page = find<ProductPage>();
    advance(600);
    settle();
    return page;
  }

  // The type defaults to QPushButton for cases that read a button's state. press asks for a plain
  // QWidget, so it also takes controls of other classes, and it looks the control up anew at each
  // call.
  template <typename T = QPushButton>
  T* inSelector(QuickOrderMenu* menu, const QString& name) {
    return visibleIn<T>(menu->selector(), name);
  }
  void press(QuickOrderMenu* menu, const QString& name) {
    auto* button = inSelector<QWidget>(menu, name);
    ASSERT_TRUE(button) << name.toStdString();
    // Qt drops clicks on a disabled widget without a sign, so a control that is still disabled
    // fails here by name instead of as a missing effect further on.
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    // Just the controls inside the scrolling body need bringing into view; for one outside it,
    // isAncestorOf is false and nothing scrolls. The settle after it lets the new position take
    // effect before the click.
    if (auto* scroll = menu->selector()->findChild<QScrollArea*>(QStringLiteral("selectorBody"));
        scroll && scroll->isAncestorOf(button))
      scroll->ensureWidgetVisible(button);
    settle();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    settle();
  }
  void typeSearch(QuickOrderMenu* menu, const QString& text) {
    auto* field = menu->searchField();
    // The text goes into the controller first, because the change callback below is also handed
    // the controller's value and both arguments have to agree. No key events are sent; the
    // callback is called by hand.
    field->options().controller->setText(text);
    field->options().onChanged(text, field->options().controller->value());
    settle();
  }
  // Gives the first line of the current check with this product id, or null without a check or
  // such a line. The shared pointer keeps a line readable after it was deleted from the check,
  // which the first case uses. Preorder lines are in another check and are not found here.
  std::shared_ptr<sales::Product> lineOf(const char* realId) {
    const auto check = state->getCurrentCheck();
    if (!check) return nullptr;
    for (const auto& l : check->productsOrdered)
      if (l->realId == QString::fromLatin1(realId)) return l;
    return nullptr;
  }

  // Set by openMenu and null until then; the preorder case opens its own page and leaves it null.
  SpotOrdersPage* till = nullptr;
};

// One line is followed through its whole life: chosen, held back by the required group, confirmed,
// queued, received by the box, picked in the check and deleted. The catalog record is watched
// along the way, since the selector must edit a copy.
TEST_F(OrderMenuTerminalTest, ACategoryAndAProductGiveALineThatIsQueuedAndDeleted) {
  QuickOrderMenu* menu = openMenu();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->grid()->columns(), 5);
  EXPECT_EQ(menu->menuButton()->text(), QStringLiteral("МЕНЮ"));
  EXPECT_FALSE(menu->showCheckButton()->isVisible()) << "tablets show the check beside the menu";
  // The top level: the categories, then the barcode tile.
  EXPECT_GE(menu->grid()->indexOfTile(QStringLiteral("Горячие блюда")), 0);
  EXPECT_EQ(menu->grid()->content().barcodeTile, true);
  shot("order_menu_tablet");

  tapTile(menu, "Горячие блюда");
  // position() changes with the tap itself, so it tells that the category opened, apart from what
  // the grid draws.
  ASSERT_TRUE(menu->position().category);
  EXPECT_EQ(menu->position().category->name, QStringLiteral("Горячие блюда"));
  ASSERT_TRUE(menu->categoryButton()->isVisible());
  EXPECT_EQ(menu->categoryButton()->toolTip(), QStringLiteral("Горячие блюда"));
  shot("order_menu_tablet_category");

  // The rib-eye: its doneness is required, the confirm waits for it.
  tapTile(menu, "Стейк рибай");
  ASSERT_TRUE(menu->selector());
  ASSERT_TRUE(menu->selector()->isVisible());
  const auto catalogSteak = state->getProductByRealId(QStringLiteral("prod-41"));
  EXPECT_NE(menu->selectedProduct(), catalogSteak) << "the selection is a copy";
  // catalogSteak points to the live catalog record, so its values are copied out before any press.
  // Comparing the record with itself later would show nothing.
  const auto catalogQuantity = catalogSteak->quantity;
  const auto catalogGroups = catalogSteak->modifiers.size();
  auto* confirm = inSelector(menu, QStringLiteral("confirmLineButton"));
  ASSERT_TRUE(confirm);
  EXPECT_FALSE(confirm->isEnabled());
  // One press takes the quantity from 1 to the 2 expected on the line below.
  press(menu, QStringLiteral("quantityPlus"));
  // The group's header is pressed before its option, so that the option's button is visible when
  // press looks for it; the sauce group goes the same way.
  press(menu, QStringLiteral("groupHeader:mod-doneness"));
  press(menu, QStringLiteral("optionPlus:mod-doneness:Medium"));
  press(menu, QStringLiteral("groupHeader:mod-sauce"));
  press(menu, QStringLiteral("optionPlus:mod-sauce:Перечный"));
  press(menu, QStringLiteral("discountPlus:disc-staff"));
  menu->selector()->setCommentText(QStringLiteral("без соли"));
  settle();
  shot("order_menu_selector_steak");
  EXPECT_TRUE(menu->selector()->areModifiersCorrect());
  // The button is looked up again instead of reusing the earlier pointer, as the selector may have
  // rebuilt its controls after the choices.
  confirm = inSelector(menu, QStringLiteral("confirmLineButton"));
  ASSERT_TRUE(confirm && confirm->isEnabled());
  press(menu, QStringLiteral("confirmLineButton"));
  // The selector closes once the change is stored.
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return lineOf("prod-41") != nullptr && !menu->selector(); }));
  const auto steak = lineOf("prod-41");
  EXPECT_EQ(steak->quantityValue(), 2);
  EXPECT_EQ(steak->productComments.value_or(QString()), QStringLiteral("без соли"));
  ASSERT_TRUE(steak->uniqueIdInCheck);
  // The reset after the change touched the page's copy: the catalog record kept its own values.
  EXPECT_FALSE(catalogSteak->uniqueIdInCheck);
  // If the selector had edited the shared record, the quantity of 2, the chosen groups or the
  // staff discount would show up here and in each later line of the same product.
  EXPECT_EQ(catalogSteak->quantity, catalogQuantity);
  EXPECT_EQ(catalogSteak->modifiers.size(), catalogGroups);
  EXPECT_FALSE(catalogSteak->appliedDiscount);

  ASSERT_TRUE(reached("ADD_PRODUCT_TO_CHECK"));
  // The last received operation is read, which is the steak's, as nothing else was added so far.
  const Json added = received("ADD_PRODUCT_TO_CHECK").back()["operationData"];
  EXPECT_EQ(added["uniqueIdInCheck"], steak->uniqueIdInCheck->toStdString());
  EXPECT_EQ(added["product"]["productComments"], "без соли");
  // The default in value() makes a line without an id compare as an empty string instead of
  // throwing. Both the add and the delete operation carry the check as it is after the change:
  // here with the line, further down without it.
  bool held = false;
  for (const Json& l : added["check"]["productsOrdered"])
    if (l.value("uniqueIdInCheck", std::string()) == steak->uniqueIdInCheck->toStdString()) held = true;
  EXPECT_TRUE(held) << "the operation's check holds the new line";

  // A pizza by parts: half of one.
  tapTile(menu, "Пицца Маргарита");
  ASSERT_TRUE(menu->selector());
  // The first portion stands for half, so the line has to carry 0.5 and not a whole piece.
  press(menu, QStringLiteral("portion0"));
  shot("order_menu_selector_portions");
  press(menu, QStringLiteral("confirmLineButton"));
  ASSERT_TRUE(waitWhileTickingUpTo([&] { return lineOf("prod-39") != nullptr; }));
  EXPECT_DOUBLE_EQ(lineOf("prod-39")->quantityValue(), 0.5);
  // The count is 2 because the steak's operation was the first of this type.
  ASSERT_TRUE(reached("ADD_PRODUCT_TO_CHECK", 2));

  // The steak picked in the check, then deleted.
  CurrentCheckWidget* editor = till->checkEditor();
  ASSERT_TRUE(editor);
  editor->repaintNow();
  settle();
  // Rows are found by object name, which is the line's id. Several widgets may carry that name
  // after a repaint, so the one visible in the window is taken.
  QWidget* row = nullptr;
  for (QWidget* w : editor->findChildren<QWidget*>(*steak->uniqueIdInCheck))
    if (w->isVisibleTo(window.get())) row = w;
  ASSERT_TRUE(row);
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(30, row->height() / 2));
  settle();
  ASSERT_TRUE(menu->selector());
  // The selector has to be bound to this very line, not just to the same product, or the delete
  // button would have nothing definite to remove.
  EXPECT_EQ(menu->selectedLineId(), steak->uniqueIdInCheck);
  press(menu, QStringLiteral("deleteLineButton"));
  ASSERT_TRUE(reached("DELETE_PRODUCT_FROM_CHECK"));
  const Json deleted = received("DELETE_PRODUCT_FROM_CHECK").back()["operationData"];
  EXPECT_EQ(deleted["uniqueIdInCheck"], steak->uniqueIdInCheck->toStdString());
  EXPECT_EQ(deleted["productName"], "Стейк рибай");
  for (const Json& l : deleted["check"]["productsOrdered"])
    EXPECT_NE(l.value("uniqueIdInCheck", std::string()), steak->uniqueIdInCheck->toStdString());
  EXPECT_FALSE(lineOf("prod-41"));
  EXPECT_FALSE(menu->selector());
}

// A refusal must leave no trace: no operation queued or sent, no operation number used up, no line
// in the check, and the guest's choice still open in the selector.
TEST_F(OrderMenuTerminalTest, ARefusedChangeShowsItsTextAndKeepsTheSelector) {
  QuickOrderMenu* menu = openMenu();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(pick(menu, "Супы", "Борщ с говядиной"));
  const auto check = state->getCurrentCheck();
  // The check is the live object and is changed in place below, so the number is copied now. A
  // refused change that had raised it would leave a gap in the numbering of the operations.
  const auto counter = check->checkOperationNumber;
  const auto queuedBefore = state->getPendingOperations();
  const std::size_t addsBefore = received("ADD_PRODUCT_TO_CHECK").size();
  // The check turns out to belong to another cloud (the selector does not look at that; the change does).
  check->cloudPrefix = QStringLiteral("other-cloud");
  settle();
  press(menu, QStringLiteral("confirmLineButton"));
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, std::chrono::seconds(5)));
  EXPECT_EQ(dialogMessage(),
            QStringLiteral("Чек относится к другому заведению или облаку. Оплата и изменение на этой кассе заблокированы."));
  shot("order_menu_refused_change");
  EXPECT_EQ(queuedSince(queuedBefore), 0u);
  // An operation that had been queued and sent at once would escape the queue comparison above,
  // but would be counted here.
  EXPECT_EQ(received("ADD_PRODUCT_TO_CHECK").size(), addsBefore);
  EXPECT_EQ(state->getCurrentCheck()->checkOperationNumber, counter);
  EXPECT_TRUE(state->getCurrentCheck()->productsOrdered.empty());
  EXPECT_TRUE(menu->selectedProduct()) << "the selection stays for another try";
}

TEST_F(OrderMenuTerminalTest, AGiftCertificateWaitsForItsBuyerData) {
  QuickOrderMenu* menu = openMenu();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(pick(menu, "Подарочные сертификаты", "Подарочный сертификат 1000"));
  // The flag is read from the product the selector edits, to make sure that the disabled confirm
  // button belongs to a certificate and not to a product with a missing required group.
  ASSERT_TRUE(menu->selector()->productBeingEdited()->giftCertificatePurchase);
  auto* confirm = inSelector(menu, QStringLiteral("confirmLineButton"));
  ASSERT_TRUE(confirm);
  EXPECT_FALSE(confirm->isEnabled()) << "no sender phone and name yet";
  shot("order_menu_selector_gift_certificate");
}

TEST_F(OrderMenuTerminalTest, APreorderLineGoesIntoThePreorderCheckOnly) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  // This case does not go through openMenu, so it waits for its own records: the soup and its
  // category, without the steak's groups.
  ASSERT_TRUE(waitWhileTicking([&] {
    return state->getProductByRealId(QStringLiteral("prod-01")) && state->getCategoryById(QStringLiteral("cat-soups"));
  }));
  auto reservation = demoReservation("demo-res-confirmed");
  ASSERT_TRUE(reservation);
  auto repository = std::make_shared<reservations::ReservationsRepository>();
  ASSERT_TRUE(SpotOrdersPage::openReservationPreorder(app->navigator(), *state, reservation, repository));
  settle();
  auto* preorder = find<SpotOrdersPage>("spotOrdersPreorderPage");
  ASSERT_TRUE(preorder && preorder->quickOrderMenu());
  QuickOrderMenu* menu = preorder->quickOrderMenu();
  EXPECT_TRUE(menu->isPreorder());
  EXPECT_FALSE(menu->grid()->content().barcodeTile) << "no camera in the preorder";
  const auto queuedBefore = state->getPendingOperations();
  // This is the reservation's own check and not the state's current one. Lines are counted from
  // linesBefore, so whatever the reservation already holds does not matter.
  const auto check = preorder->preorderCheck();
  const std::size_t linesBefore = check->productsOrdered.size();

  ASSERT_TRUE(pick(menu, "Супы", "Борщ с говядиной"));
  EXPECT_TRUE(menu->selector()->isGivenCheck());
  press(menu, QStringLiteral("confirmLineButton"));
  // With no operation to wait for, the closing of the selector is the sign that the line was
  // taken.
  ASSERT_TRUE(waitWhileTicking([&] { return !menu->selector(); }));
  ASSERT_EQ(check->productsOrdered.size(), linesBefore + 1);
  const auto line = check->productsOrdered.back();
  EXPECT_EQ(line->realId, QStringLiteral("prod-01"));
  // A new preorder line goes to the first serving and the first person, although the case chose
  // neither.
  EXPECT_EQ(line->servingNumber, std::optional<sales::Number>(sales::Number(qint64(1))));
  EXPECT_EQ(line->tablePersonNumber, std::optional<sales::Number>(sales::Number(qint64(1))));
  EXPECT_FALSE(line->sentToKitchen);
  ASSERT_TRUE(line->uniqueIdInCheck);
  EXPECT_EQ(queuedSince(queuedBefore), 0u) << "a preorder queues nothing";

  // Deleting it again, then closing: no message.
  menu->pickLine(line->uniqueIdInCheck, line);
  settle();
  ASSERT_TRUE(menu->selector());
  press(menu, QStringLiteral("deleteLineButton"));
  EXPECT_EQ(check->productsOrdered.size(), linesBefore);
  // The product is picked directly, without tiles, and closed unconfirmed; that has to end without
  // a dialog.
  menu->pickProduct(state->getProductByRealId(QStringLiteral("prod-01")));
  settle();
  press(menu, QStringLiteral("selectorCloseButton"));
  EXPECT_FALSE(menu->selector());
  EXPECT_EQ(topDialog(), nullptr);
  repository->close();
}

TEST_F(OrderMenuTerminalTest, AScannedProductOpensTheSelectorAndItsCodeFollowsHalfASecondLater) {
  QuickOrderMenu* menu = openMenu();
  ASSERT_TRUE(menu);
  // The flag can go up and down within one wait, so its changes are recorded, with repeats
  // dropped. The list is declared before the subscription, whose callback refers to it, and is
  // therefore destroyed after it.
  std::vector<bool> flags;
  Subscription watching = listen(*state, [&] {
    if (flags.empty() || flags.back() != state->processingScannedQr()) flags.push_back(state->processingScannedQr());
  });
  menu->pickProduct(state->getProductByRealId(QStringLiteral("prod-17")), QStringLiteral("4601234567891"), true);
  settle();
  ASSERT_TRUE(menu->selector());
  // 400 ms in, the code must not have been handed over yet; the next 300 make 700, which is past
  // the 500 ms mark.
  advance(400);
  EXPECT_TRUE(std::find(flags.begin(), flags.end(), true) == flags.end()) << "not before 500 ms";
  advance(300);
  // The result of this wait is left unread, as the two expectations below tell which half failed.
  waitWhileTicking([&] { return !state->processingScannedQr(); }, 50);
  EXPECT_NE(std::find(flags.begin(), flags.end(), true), flags.end()) << "raised while the selector takes the code";
  EXPECT_FALSE(state->processingScannedQr()) << "and lowered after";
}

TEST_F(OrderMenuTerminalTest, TheSearchFindsAcrossTheMenuAndEmptyingItReturnsToTheTop) {
  QuickOrderMenu* menu = openMenu();
  ASSERT_TRUE(menu);
  tapTile(menu, "Напитки");
  tapTile(menu, "Горячие напитки");
  ASSERT_TRUE(menu->position().subcategory);
  EXPECT_TRUE(menu->subcategoryButton()->isVisible());

  typeSearch(menu, QStringLiteral("борщ"));
  EXPECT_FALSE(menu->categoryButton()->isVisible()) << "a search hides the category buttons";
  EXPECT_GE(menu->grid()->indexOfTile(QStringLiteral("Борщ с говядиной")), 0);
  // Exactly one product, so the search narrows the list instead of merely containing the soup.
  EXPECT_EQ(menu->grid()->content().products.size(), 1u);
  shot("order_menu_search_results");

  // Cyrillic capitals, anywhere in the name.
  typeSearch(menu, QStringLiteral("ГОВЯД"));
  EXPECT_GE(menu->grid()->indexOfTile(QStringLiteral("Борщ с говядиной")), 0);
  EXPECT_GE(menu->grid()->indexOfTile(QStringLiteral("Стейк из говядины")), 0);
  // A trailing blank is part of the text.
  typeSearch(menu, QStringLiteral("борщ "));
  // The name goes on with a blank after its first word, so this text matches. The next one ends
  // the name, where no blank follows, so it must find nothing; a search that trimmed its text
  // would find the soup both times.
  EXPECT_GE(menu->grid()->indexOfTile(QStringLiteral("Борщ с говядиной")), 0);
  typeSearch(menu, QStringLiteral("говядиной "));
  EXPECT_EQ(menu->grid()->tileCount(), 0) << "nothing found shows nothing, not even the barcode tile";

  typeSearch(menu, QString());
  EXPECT_EQ(menu->position(), order_menu::MenuPosition{}) << "emptying the search returns to the top level";

  // A nested category found by the search opens with its parent; the search empties.
  typeSearch(menu, QStringLiteral("напитки"));
  tapTile(menu, "Горячие напитки");
  ASSERT_TRUE(menu->position().subcategory && menu->position().category);
  EXPECT_EQ(menu->position().subcategory->name, QStringLiteral("Горячие напитки"));
  EXPECT_EQ(menu->position().category->name, QStringLiteral("Напитки"));
  // The menu's own search text and the field's controller hold the text separately, so both have
  // to be emptied.
  EXPECT_TRUE(menu->searchText().isEmpty());
  EXPECT_TRUE(menu->searchField()->options().controller->text().isEmpty());
  EXPECT_GE(menu->grid()->indexOfTile(QStringLiteral("Капучино")), 0);
  menu->resetSearchAndCategories();
  EXPECT_GE(menu->grid()->indexOfTile(QStringLiteral("Напитки")), 0);

  // A pan to the right over more than 50 pixels goes back one step; a shorter one does nothing.
  tapTile(menu, "Напитки");
  tapTile(menu, "Горячие напитки");
  const QPoint start = menu->grid()->mapToGlobal(QPoint(40, 40));
  // Exactly 50 pixels is not enough, and 120 to the left do not count either. With 51 to the right
  // the subcategory closes while the category stays, which shows that a pan takes one step and
  // does not jump to the top.
  menu->grid()->pan(start, start + QPoint(50, 0));
  EXPECT_TRUE(menu->position().subcategory);
  menu->grid()->pan(start, start + QPoint(-120, 0));
  EXPECT_TRUE(menu->position().subcategory);
  menu->grid()->pan(start, start + QPoint(51, 0));
  EXPECT_FALSE(menu->position().subcategory);
  EXPECT_TRUE(menu->position().category);
}

TEST_F(OrderMenuTerminalTest, ThePhoneShowsTheMenuWithItsShowCheckButtonAndTheProductPage) {
  QuickOrderMenu* menu = openMenu({390, 844});
  ASSERT_TRUE(menu);
  // At phone width the menu's visibility is waited for, where the tablet case expects it at once.
  ASSERT_TRUE(waitWhileTicking([&] { return menu->isVisible(); }));
  EXPECT_EQ(menu->grid()->columns(), 3);
  ASSERT_TRUE(menu->showCheckButton()->isVisible());
  EXPECT_EQ(menu->showCheckButton()->toolTip(), QStringLiteral("ПОКАЗАТЬ ЧЕК"));
  shot("order_menu_phone");

  ProductPage* page = openProductPage(menu, "Горячие блюда", "Стейк рибай");
  ASSERT_TRUE(page);
  // The page picks its layout by the window: the same helper at 1280 by 800 has to give the tablet
  // layout in the next case.
  EXPECT_FALSE(page->tabletLayout());
  shot("order_menu_product_page_phone");
}

TEST_F(OrderMenuTerminalTest, TheProductPageOnATablet) {
  QuickOrderMenu* menu = openMenu();
  ASSERT_TRUE(menu);
  ProductPage* page = openProductPage(menu, "Горячие блюда", "Пицца Маргарита");
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->tabletLayout());
  EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("productPageNutrition")));
  shot("order_menu_product_page_tablet");
}

}  // namespace
}  // namespace zelmora::ui::testing
