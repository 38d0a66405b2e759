// The shipment line editor in a host page: typed costs, totals and
// quantities, the texts kept in step with the line, the rate and unit
// sheets, the price-change hint and the recognition pills.

#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "screens/shipments/shipment_item_widget.h"
#include "screens/shipments/shipment_recognition_hints.h"
#include "support/app_state_fixture.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmora::testing {
namespace {

using ui::ShipmentItemWidget;

// Builds a unit whose weight is counted in the unit named as its root, which need not be the
// smallest one. A box of 10 with root kg, and a kg of 1000 with root g, make one box 10 000 g.
std::shared_ptr<sales::MeasurementItem> unit(const char* id, const char* name, const char* root, double weight) {
  auto u = std::make_shared<sales::MeasurementItem>();
  u->id = QString::fromLatin1(id);
  u->name = QString::fromUtf8(name);
  u->rootMeasurementItemId = QString::fromLatin1(root);
  u->weightInRoot = sales::Number(weight);
  return u;
}

// The cost is the price of one unitId in "demo-org-1", the same organization that host() gives the
// editor; under another id the editor would find no cost here.
std::shared_ptr<catalog::Ingredient> ingredient(const char* id, const char* name, const char* unitId, double cost) {
  auto i = std::make_shared<catalog::Ingredient>();
  i->id = QString::fromLatin1(id);
  i->name = QString::fromUtf8(name);
  i->cloudPrefix = QStringLiteral("demo");
  i->measurementItemId = QString::fromLatin1(unitId);
  i->costsPerOrganization.set(QStringLiteral("demo-org-1"), sales::Number(cost));
  return i;
}

// Plays the form's part around one editor: it owns the line, records each copy the editor reports
// and decides when that copy goes back. Until a test calls formStoresTheCopy, the shared line
// generally still holds the old values.
class ShipmentItemWidgetTest : public AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    // Grams, kilograms and boxes form one family through their roots, while pieces are their own
    // root. The unit sheet and the price hint depend on that split.
    state->setMeasurementItems({unit("mi-g", "гр", "mi-g", 1), unit("mi-kg", "кг", "mi-g", 1000),
                                unit("mi-box", "ящик 10 кг", "mi-kg", 10), unit("mi-pcs", "шт", "mi-pcs", 1)});
    state->setIngredients({ingredient("ing-potato", "Картофель", "mi-kg", 100), ingredient("ing-beet", "Свёкла", "mi-kg", 40)});
  }
  void TearDown() override {
    // The editor was built on a reference to the state, so the widgets have to go before the base
    // class takes its state down.
    window.reset();
    AppStateFixture::TearDown();
  }

  // The editor in a host page of a navigator window, as the form holds it.
  ShipmentItemWidget* host(Json line, std::optional<QString> operationId = std::nullopt) {
    // A second call in the same test destroys the earlier window with its editor, so pointers
    // taken from it are dead. The reported copies are not cleared and go on counting.
    window = std::make_unique<QWidget>();
    auto [overlay, nav] = showNavigatorWindow(*window, QSize(720, 500));
    navigator = nav;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("editorHost"));
    page->setStyleSheet(QStringLiteral("#editorHost{background:white;}"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    // The test and the editor share this one object, which lets a test change the line as the form
    // would and see what the editor writes straight into it.
    formLine = std::make_shared<Json>(std::move(line));
    ShipmentItemWidget::Inputs in;
    in.line = formLine;
    in.organizationId = QStringLiteral("demo-org-1");
    in.recognitionOperationId = std::move(operationId);
    // Copies are kept in the order they arrive, so the last one is the newest and the size tells
    // how many reports there were.
    in.onChanged = [this](Json copy) { reported.push_back(std::move(copy)); };
    in.onRemove = [this](const std::shared_ptr<Json>&) { ++removed; };
    editor = new ShipmentItemWidget(*state, std::move(in), page);
    column->addWidget(editor);
    column->addStretch(1);
    nav->push(page, {.name = QStringLiteral("host")});
    // The event loop has to run before the pushed page is laid out and the editor can be measured
    // or typed into.
    settle();
    return editor;
  }

  // What the keyboard does: the controller changes, then the field reports it.
  static void type(keyboard::VirtualKeyboardTextField* field, const QString& text) {
    // The order matters: the callback is handed the controller's value, which would still be the
    // old one if it were reported first.
    field->options().controller->setText(text);
    field->options().onChanged(text, field->options().controller->value());
  }

  // The form's part: it keeps the copy and passes the line back.
  void formStoresTheCopy() {
    *formLine = reported.back();
    editor->setLine(formLine);
  }

  // Runs the event loop for real milliseconds. It does not move the fake clock, so animations
  // driven by that clock need slide() instead.
  void settle(int ms = 150) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // The keyboard panel's slide, on the fake clock.
  void slide() {
    settle(50);
    zelmora::testing::awaitCallsBeforeFakeStep();
    // The clock is moved by 0 first and by 400 ms only then, with a wait before each step, so that
    // a call due now runs before the time jumps on.
    clock.advanceMs(0);
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(400);
    settle(100);
  }

  void shoot(const QString& name = QStringLiteral("shipment_editor")) {
    settle(100);
    saveScreenshot(window.get(), name);
  }

  QPushButton* sheetButton(const QString& text) {
    // Hidden buttons with the same text are passed over, since only what is on screen can be
    // tapped. Null means there is none, which some tests expect.
    for (auto* b : window->findChildren<QPushButton*>())
      if (b->text() == text && b->isVisible()) return b;
    return nullptr;
  }

  std::unique_ptr<QWidget> window;
  ui::Navigator* navigator = nullptr;
  std::shared_ptr<Json> formLine;
  ShipmentItemWidget* editor = nullptr;
  std::vector<Json> reported;
  int removed = 0;
};

// A line without any price yet. The delivery share is 2 for the whole line, so with a quantity of
// 4 it adds 0.5 to the cost of each unit.
Json potatoLine() {
  return Json{{"ingredientName", "Картофель"}, {"ingredientId", "ing-potato"}, {"measurementItemId", "mi-kg"}, {"quantity", 4},
              {"spreadedDeliveryCost", 2}, {"taxType", nullptr}, {"previousCost", 100}, {"hidden", false}};
}

TEST_F(ShipmentItemWidgetTest, ATypedCostKeepsItsTextWhileTheTotalFollowsAndTheFormHearsEveryKey) {
  host(potatoLine());
  editor->costField()->showKeyboard();  // the cost field's keyboard opens: its text is the user's
  slide();
  // "12," is a half-typed number, yet it is reported like the other two keys, which makes three
  // copies.
  type(editor->costField(), u"12"_qs);
  type(editor->costField(), u"12,"_qs);
  type(editor->costField(), u"12,5"_qs);
  ASSERT_EQ(reported.size(), 3u);
  const Json& copy = reported.back();
  EXPECT_EQ(copy["baseCost"].get<double>(), 12.0) << "12.5 less the delivery share per unit (2 over 4)";
  EXPECT_EQ(copy["cost"].get<double>(), 12.5);
  // The total takes the full cost, 4 × 12.5 = 50, which is the same as 4 × 12 net plus the
  // delivery share of 2.
  EXPECT_EQ(copy["totalItemCost"].get<double>(), 50.0);
  EXPECT_EQ(copy["quantity"], Json(4.0));
  formStoresTheCopy();
  EXPECT_EQ(editor->costText(), u"12,5"_qs);
  EXPECT_EQ(editor->totalText(), u"50.0"_qs) << "the total follows at each key";
  EXPECT_FALSE(formLine->contains("measurementItem")) << "only a unit choice writes into the form's map";

  // The keyboard closes: 12,5 reads as the line's 12.5 and stays as typed.
  editor->costField()->hideKeyboard();
  slide();
  EXPECT_EQ(editor->costText(), u"12,5"_qs);

  // A cost below the delivery share per unit is raised to 0; the text is rewritten once the field is left.
  type(editor->costField(), u"0,2"_qs);
  formStoresTheCopy();
  EXPECT_EQ(reported.back()["baseCost"].get<double>(), 0.0);
  EXPECT_EQ(editor->costText(), u"0.5"_qs) << "not in the editing set, not focused: the line's cost";
  shoot();
}

TEST_F(ShipmentItemWidgetTest, AnEmptiedQuantityIsNoQuantityAndTheQuantityTextIsNeverRewritten) {
  host(potatoLine());
  EXPECT_EQ(editor->quantityText(), u"4"_qs);
  type(editor->quantityField(), u"2,5"_qs);
  formStoresTheCopy();
  EXPECT_EQ(reported.back()["quantity"].get<double>(), 2.5);
  // An empty text must be told apart from 0: the key is dropped, and the total is worked out as 1
  // × 0 plus the delivery share of 2.
  type(editor->quantityField(), QString());
  ASSERT_FALSE(reported.empty());
  const Json emptied = reported.back();
  EXPECT_FALSE(emptied.contains("quantity")) << "absent: no key, not null, not 1";
  EXPECT_EQ(emptied["totalItemCost"].get<double>(), 2.0) << "priced as one unit (no price, the share of 2)";
  formStoresTheCopy();
  EXPECT_EQ(editor->quantityText(), QString());
  EXPECT_FALSE(editor->quantity());

  // The form changes the line: cost, tax and total texts follow, the quantity text does not.
  (*formLine)["quantity"] = 7;
  (*formLine)["cost"] = 3;
  (*formLine)["tax"] = 4.2;
  (*formLine)["totalItemCost"] = 25.2;
  // The quantity text stays empty although the line now says 7, while the other three fields take
  // the line's values. The numbers agree with each other: 7 × 3 + 4.2 = 25.2.
  editor->setLine(formLine);
  EXPECT_EQ(editor->quantityText(), QString());
  EXPECT_EQ(editor->costText(), u"3"_qs);
  EXPECT_EQ(editor->taxText(), u"4.2"_qs);
  EXPECT_EQ(editor->totalText(), u"25.2"_qs);
}

TEST_F(ShipmentItemWidgetTest, ATotalTypedOverAZeroQuantityTellsTheFormNothing) {
  Json line = potatoLine();
  // A total is turned into a price by dividing by the quantity, which cannot be done with 0, so
  // the typed text has nothing to report.
  line["quantity"] = 0;
  host(line);
  type(editor->totalField(), u"120"_qs);
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(editor->totalText(), u"120"_qs) << "the field only shows the typed text";

  // With a quantity, the total gives the net price: (120 - 2) / (4 × 1.2).
  host(potatoLine());
  type(editor->quantityField(), u"4"_qs);
  // The rate is set before the total is typed, because the net price is worked out with the rate
  // in force at that key.
  editor->taxTypeChanged(0.2);
  type(editor->totalField(), u"120"_qs);
  // The delivery share is taken off before the division and carries no VAT: 118 / 4.8 is about
  // 24.58 net. Forward again, 4 × 24.58 is 98.33, the VAT is 19.67 and the share 2, together 120.
  EXPECT_NEAR(reported.back()["baseCost"].get<double>(), 118.0 / 4.8, 1e-12);
  EXPECT_EQ(reported.back()["totalItemCost"].get<double>(), 120.0);
}

TEST_F(ShipmentItemWidgetTest, TheRateSheetSetsTheRateAndADismissedUnitSheetStillReportsTheLine) {
  host(potatoLine());
  EXPECT_EQ(editor->taxTypeText(), u"Ставка"_qs);
  // The call returns while the sheet is still open; its buttons can be found only after the event
  // loop has run, and the choice reaches the line after another run.
  QCoro::Task<void> rate = editor->openTaxTypeSheet();
  settle(400);
  QPushButton* twenty = sheetButton(u"20%"_qs);
  ASSERT_NE(twenty, nullptr);
  twenty->click();
  settle(400);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported.back()["taxType"], Json(0.2));
  // The rate is set although there is no price, so the tax is the number 0 and not a missing
  // value.
  EXPECT_EQ(reported.back()["tax"], Json(0.0)) << "no price yet";
  formStoresTheCopy();
  EXPECT_EQ(editor->taxTypeText(), u"20%"_qs);

  EXPECT_EQ(editor->unitText(), u"кг"_qs);
  QCoro::Task<void> units = editor->openMeasurementItemSheet();
  settle(400);
  ASSERT_NE(sheetButton(u"гр"_qs), nullptr) << "the units of the ingredient's family";
  // Pieces have a root of their own and cannot be converted to kilograms, so they are not offered
  // for the potato.
  EXPECT_EQ(sheetButton(u"шт"_qs), nullptr);
  shoot(u"shipment_editor_unit_sheet"_qs);
  navigator->pop();  // dismissed without a choice
  settle(400);
  // Closing the sheet counts as a report of the unchanged unit, so a form must not read a report
  // as proof that something was changed.
  ASSERT_EQ(reported.size(), 2u) << "recomputed and reported all the same";
  EXPECT_EQ(reported.back()["measurementItemId"], "mi-kg");

  units = editor->openMeasurementItemSheet();
  settle(400);
  ASSERT_NE(sheetButton(u"гр"_qs), nullptr);
  sheetButton(u"гр"_qs)->click();
  settle(400);
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_EQ(reported.back()["measurementItemId"], "mi-g");
  // No copy was stored after this choice; the id and the unit's name are in the shared line
  // because the sheet wrote them there itself.
  EXPECT_EQ((*formLine)["measurementItemId"], "mi-g") << "written straight into the form's map";
  EXPECT_EQ((*formLine)["measurementItem"], "гр");

  // A name no visible ingredient bears offers every unit.
  (*formLine)["ingredientName"] = "Неизвестное";
  // With no ingredient found there is no family to narrow the list by, so pieces and boxes are now
  // offered together.
  editor->setLine(formLine);
  units = editor->openMeasurementItemSheet();
  settle(400);
  EXPECT_NE(sheetButton(u"шт"_qs), nullptr);
  EXPECT_NE(sheetButton(u"ящик 10 кг"_qs), nullptr);
  navigator->pop();
  settle(400);
}

TEST_F(ShipmentItemWidgetTest, ThePriceChangeHintComparesWithThePreviousCostInTheIngredientsUnit) {
  struct Case {
    const char* name;
    const char* unitId;
    std::optional<double> cost, tax, quantity, previous;
    const char* text;  // null: no hint
    bool red;
  };
  // The price is brought to the ingredient's unit first: 1000 per box is 1000 / 10 = 100 per kg,
  // and 0.125 per gram is 0.125 × 1000 = 125 per kg. VAT is added per unit, 100 + 40 / 2 = 120.
  // Red is for a rise only, so an equal price is green, and over a quantity of 0 the text is "+0
  // %" without a decimal.
  const Case cases[] = {
      {"dearer", "mi-kg", 110, {}, 4, 100, "+10.0 %", true},
      {"cheaper", "mi-kg", 95, {}, 4, 100, "-5.0 %", false},
      {"the same", "mi-kg", 100, {}, 4, 100, "+0.0 %", false},
      {"a 10 kg box at 1000 against 100 per kg", "mi-box", 1000, {}, 1, 100, "+0.0 %", false},
      {"a price per gram against the cost per kg", "mi-g", 0.125, {}, 100, 100, "+25.0 %", true},
      {"the VAT per unit counts", "mi-kg", 100, 40, 2, 100, "+20.0 %", true},
      {"a tax over a quantity of 0", "mi-kg", 100, 40, 0, 100, "+0 %", false},
      {"no previous cost", "mi-kg", 100, {}, 1, std::nullopt, nullptr, false},
      {"a previous cost of 0", "mi-kg", 100, {}, 1, 0, nullptr, false},
      {"no cost", "mi-kg", std::nullopt, {}, 1, 100, nullptr, false},
  };
  const ui::ShipmentIngredientsByName byName = ui::shipmentIngredientsByName(*state);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::ShipmentPriceInputs in{u"Картофель"_qs, QString::fromLatin1(c.unitId), c.cost, c.tax, c.quantity, c.previous};
    // The form's warnings look the ingredients up once for all lines: the same answer.
    for (const ui::ShipmentIngredientsByName* lookup : {static_cast<const ui::ShipmentIngredientsByName*>(nullptr), &byName}) {
      const auto hint = ui::shipmentPriceHint(*state, in, lookup);
      // Without a cost, or with a previous cost that is missing or 0, there is nothing to compare
      // or to divide by, so no hint is given at all.
      if (!c.text) {
        EXPECT_FALSE(hint);
        continue;
      }
      ASSERT_TRUE(hint);
      EXPECT_EQ(hint->text(), QString::fromUtf8(c.text));
      EXPECT_EQ(hint->color(), c.red ? ui::theme::red : ui::theme::green);
    }
  }

  // On the editor, right of the picker, for the line's own cost.
  Json line = potatoLine();
  // With no delivery share the net and the full cost are the same, so a typed 110 against the
  // previous 100 is exactly +10 %.
  line["spreadedDeliveryCost"] = 0;
  host(line);
  type(editor->costField(), u"110"_qs);
  formStoresTheCopy();
  ASSERT_TRUE(editor->priceHintLabel()->isVisible());
  EXPECT_EQ(editor->priceHintLabel()->text(), u"+10.0 %"_qs);
  EXPECT_TRUE(editor->priceHintLabel()->styleSheet().contains(ui::theme::red.name()));
  // Each key redraws it: cheaper turns it green, dearer red again.
  const struct {
    const char* cost;
    const char* text;
    QColor color;
  } keys[] = {{"95", "-5.0 %", ui::theme::green}, {"96", "-4.0 %", ui::theme::green}, {"150", "+50.0 %", ui::theme::red},
              {"0", "-100.0 %", ui::theme::green}, {"100", "+0.0 %", ui::theme::green}};
  // A typed cost of 0 still gives a hint, -100 %, unlike a missing cost, which gives none. The
  // copy is stored after each key, as the form would do.
  for (const auto& key : keys) {
    SCOPED_TRACE(key.cost);
    type(editor->costField(), QString::fromLatin1(key.cost));
    formStoresTheCopy();
    EXPECT_EQ(editor->priceHintLabel()->text(), QString::fromUtf8(key.text));
    EXPECT_TRUE(editor->priceHintLabel()->styleSheet().contains(key.color.name()));
  }
}

TEST_F(ShipmentItemWidgetTest, TheEditorTakesTheHeightOfItsContentAtItsWidthAndThePickerFollowsTheCatalog) {
  // A recognised row with no ingredient chosen yet. Together with the operation id it makes the
  // editor show recognition pills, whose wrapping is what changes the height below.
  const Json row{{"ingredientName", nullptr}, {"hidden", false}, {"originalName", "Картошка молодая"},
                 {"matchingName", "картошка молодая"}, {"recognitionSourceIndex", 0},
                 {"recognitionIngredientIndex", 0}, {"quantity", 3}, {"totalItemCost", 360}};
  host(row, u"op-1"_qs);
  // Everything the editor shows lies inside it: nothing clipped, nothing under the next line.
  const auto fits = [this] {
    settle(50);
    // The lower edge of the total field is measured in the editor's own coordinates. It has to lie
    // inside the editor with less than 40 pixels to spare, so both a clipped editor and one left
    // too tall fail.
    const int bottom = editor->totalField()->mapTo(editor, QPoint(0, editor->totalField()->height())).y();
    return bottom <= editor->height() && editor->height() - bottom < 40;
  };
  ASSERT_TRUE(fits());

  // Chosen, the line gets its pending alias pill beside the first; narrowed, the pills wrap onto two rows.
  editor->ingredientChosen(state->getIngredientById(u"ing-potato"_qs)->toItemMap());
  formStoresTheCopy();
  ASSERT_EQ(editor->hints()->texts().size(), 2);
  EXPECT_TRUE(fits());
  const int wide = editor->height();
  window->resize(420, 500);
  EXPECT_TRUE(fits());
  EXPECT_GT(editor->height(), wide) << "the pills wrap at the narrower width";
  window->resize(720, 500);
  EXPECT_TRUE(fits());
  // The height has to shrink back to exactly what it was, so the editor cannot just keep the
  // largest height it ever needed.
  EXPECT_EQ(editor->height(), wide);

  // A removed line takes no room.
  (*formLine)["hidden"] = true;
  editor->setLine(formLine);
  settle(50);
  // The widget stays in the layout with no height, and the checks after it show that the same
  // editor returns to full size once the line is visible again.
  EXPECT_EQ(editor->height(), 0);
  (*formLine)["hidden"] = false;
  editor->setLine(formLine);
  EXPECT_TRUE(fits());

  // A new catalog reaches the picker of a line whose choice did not change.
  const auto names = [this] {
    QStringList out;
    for (const Json& item : *editor->picker()->options().items) out << qs(item["itemName"].get<std::string>());
    return out;
  };
  EXPECT_EQ(names(), (QStringList{u"Картофель"_qs, u"Свёкла"_qs}));
  // A notice that leaves the catalog as it was keeps the picker a finger may be on.
  const QPointer<QWidget> picker(editor->picker());
  state->notify();
  settle(50);
  EXPECT_EQ(editor->picker(), picker.data());
  // Свёкла goes and Морковь comes, while the chosen Картофель stays in both catalogs. The picker
  // must therefore offer the new names and still show the choice.
  state->setIngredients({ingredient("ing-potato", "Картофель", "mi-kg", 100), ingredient("ing-carrot", "Морковь", "mi-kg", 30)});
  state->notify();
  settle(50);
  EXPECT_EQ(names(), (QStringList{u"Картофель"_qs, u"Морковь"_qs}));
  EXPECT_EQ(editor->picker()->shownText(), u"Картофель"_qs);
}

TEST_F(ShipmentItemWidgetTest, ARecognisedRowsPillsBeforeAndAfterAnIngredientIsChosen) {
  // The recognised ingredient is the beet, but no ingredientId is set, so the picker shows its
  // prompt. The spaces around matchingName must not reach the alias pill, which shows it trimmed.
  const Json row{{"ingredientName", nullptr}, {"hidden", false}, {"originalName", "Картошка молодая"},
                 {"matchingName", " картошка молодая "}, {"recognitionSourceIndex", 0}, {"recognitionIngredientIndex", 0},
                 {"recognizedIngredientId", "ing-beet"}, {"quantity", 3}, {"totalItemCost", 360}};
  host(row, u"op-1"_qs);
  EXPECT_EQ(editor->picker()->shownText(), u"Выберите ингредиент"_qs);
  EXPECT_EQ(editor->hints()->texts(), QStringList{u"распознано: Картошка молодая"_qs});

  // The potato differs from the recognised beet, so the choice brings a second pill announcing the
  // new alias, and the first changes from recognised to matched.
  editor->ingredientChosen(state->getIngredientById(u"ing-potato"_qs)->toItemMap());
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported.back()["ingredientId"], "ing-potato");
  EXPECT_EQ(reported.back()["previousCost"].get<double>(), 100.0) << "the new ingredient's cost in the organization";
  EXPECT_EQ(reported.back()["measurementItemId"], nullptr) << "the unit stays as it was";
  formStoresTheCopy();
  EXPECT_EQ(editor->picker()->shownText(), u"Картофель"_qs);
  EXPECT_EQ(editor->hints()->texts(),
            (QStringList{u"сопоставлено из: Картошка молодая"_qs, u"К Картофель будет добавлен синоним: картошка молодая"_qs}));
  EXPECT_TRUE(editor->quantityField()->hasPanel()) << "the quantity field takes the focus";
  shoot(u"shipment_editor_recognised"_qs);

  // Without an operation id (a card), or once the recognised ingredient is chosen, no pending alias.
  Json synonym = row;
  // The chosen ingredient is now the recognised one, so the second pill comes from the
  // recognitionSynonym kept on the line and not from a pending alias, even with an operation id.
  synonym["ingredientId"] = "ing-beet";
  synonym["recognitionSynonym"] = Json{{"ingredientName", "Свёкла"}, {"added", false}, {"synonym", "картошка"}};
  EXPECT_EQ(ui::ShipmentRecognitionHints(*state, synonym, u"op-1"_qs).texts(),
            (QStringList{u"сопоставлено из: Картошка молодая"_qs, u"К Свёкла уже был добавлен синоним: картошка"_qs}));
  synonym["ingredientId"] = "ing-potato";
  // The potato differs from the recognised beet again, but without an operation id no third pill
  // announces an alias; the two are the matched name and the stored synonym.
  EXPECT_EQ(ui::ShipmentRecognitionHints(*state, synonym, std::nullopt).texts().size(), 2u);

  // A removed line shows nothing; the delete icon asks the form.
  (*formLine)["hidden"] = true;
  editor->setLine(formLine);
  EXPECT_EQ(editor->maximumHeight(), 0);
  (*formLine)["hidden"] = false;
  editor->setLine(formLine);
  ASSERT_NE(editor->picker()->clearButton(), nullptr);
}

}  // namespace
}  // namespace zelmora::testing
