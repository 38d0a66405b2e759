// Keg connection of a draught line: when it is a tap sale, the tap choice,
// the keg's own code check and the line that carries it once per unit.
#include "marking_fixture.h"

#include "draft_tap_rows.h"

#include "records/draft_tap.h"
#include "records/measurement_item.h"
#include "records/ingredient.h"
#include "state/app_state_model.h"
#include "state/taps/tap_sale_state.h"

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using Json = nlohmann::ordered_json;

// The group separator that ends a variable-length field inside a marking code.
const QString kegGs = QString(QChar(0x1D));

class KegConnectionTest : public MarkingFixture {
 protected:
  void SetUp() override {
    MarkingFixture::SetUp();
    // The ingredient is measured in litres through measurementItemId, so the recipe's quantity of
    // 0.5 means 500 ml per portion.
    auto ingredient = catalog::Ingredient::fromJson(
        Json{{"name", "Пиво светлое"}, {"cloudPrefix", "demo"}, {"measurementItemId", "litre"}, {"roles", {"cashier"}}},
        QStringLiteral("beer"));
    state->setIngredients({ingredient});
    state->setMeasurementItems({sales::MeasurementItem::fromJson(Json{{"name", "л"}, {"cloudPrefix", "demo"}},
                                                                  QStringLiteral("litre"))});
    draught = catalogProduct("lager", "Светлое 0,5", {});
    draught->alcoholKran = true;
    draught->ingredients = std::make_shared<Json>(Json::array({{{"ingredientId", "beer"}, {"quantity", 0.5}}}));
    state->setProducts({milk, water, draught});
    // Stands in for the tap dialog: it records the taps offered and answers with the one at index
    // `pick`, or with null, as when the user chooses nothing.
    marking->hooks().chooseTap = [this](sales::DraftTapList taps) -> QCoro::Task<std::shared_ptr<sales::DraftTap>> {
      offered = taps;
      co_return pick ? taps[size_t(*pick)] : nullptr;
    };
  }
  void TearDown() override {
    state->setTaps({});
    MarkingFixture::TearDown();
  }
  static std::shared_ptr<sales::DraftTap> tap(const char* id, const char* kegId, const char* cis) {
    return lagerTap(id, kegId, "beer", cis);
  }
 public:
  // These members are public because the case table's functions reach them through a
  // KegConnectionTest reference, which C++ does not allow for protected members from a derived
  // test class.
  std::shared_ptr<sales::Product> draught;
  sales::DraftTapList offered;
  std::optional<int> pick;
};

TEST_F(KegConnectionTest, ADraughtLineWithoutARegisterOfItsUnitIsNoTapSale) {
  auto line = lineOf(draught);
  // The fixture's ATOL register belongs to bu1, so moving the line to bu2 leaves it without one.
  // The same product in bu1 is a tap sale.
  line->businessUnitId = QStringLiteral("bu2");
  marking->loadProduct(line);
  EXPECT_FALSE(marking->tapSaleEnabled());
  marking->loadProduct(lineOf(draught));
  EXPECT_TRUE(marking->tapSaleEnabled());
}

TEST_F(KegConnectionTest, TwoTapsAskForAChoiceAndThePickedKegIsChecked) {
  // Both kegs share the GTIN 04601111111111 and differ only in serial, so the product alone cannot
  // tell them apart.
  const QString keg1 = u"0104601111111111215keg001"_qs;
  const QString keg2 = u"0104601111111111215keg002"_qs + kegGs + u"93sign"_qs;
  // The pointers from toUtf8() live until the end of this statement, which is long enough because
  // lagerTap copies the text into its JSON row.
  state->setTaps({tap("Кран 1", "k1", keg1.toUtf8().constData()), tap("Кран 2", "k2", keg2.toUtf8().constData())});
  marking->loadProduct(lineOf(draught));
  // Without the argument a choice between several taps is only requested by message; the dialog
  // hook is not called, hence the empty `offered`.
  ASSERT_TRUE(runVoidTask(marking->prepareConnectedKeg()));
  EXPECT_EQ(marking->codeCheckMessage, u"Выберите кран для этого напитка."_qs);
  EXPECT_TRUE(offered.empty());

  // The index counts from zero, so 1 picks the second tap, whose keg is k2.
  pick = 1;
  ASSERT_TRUE(runVoidTask(marking->prepareConnectedKeg(true), std::chrono::seconds(30)));
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(marking->codeCheckPassed, true) << marking->codeCheckMessage.value_or(QString()).toStdString();
  ASSERT_TRUE(marking->kegCode);
  EXPECT_EQ(marking->kegCode->kegId, u"k2"_qs);
  EXPECT_EQ(marking->kegCode->tapId, u"Кран 2"_qs);
  EXPECT_EQ(marking->kegCode->portionMl, 500);
  // The service gets the keg's code whole, with the separator and the part behind it.
  EXPECT_EQ(service.checkedCodes(), std::vector<QString>{keg2});
  EXPECT_TRUE(standin::relayBoxRegisters(relay).commandsTo(QStringLiteral("/checkKmCode")).empty())
      << "a keg's code is not checked on the register";

  // The keg was checked once, yet the line needs a code object for each unit sold: quantity 3
  // gives three objects, all with the same keg code.
  marking->productBeingEdited->setQuantity(sales::Number(3));
  const auto line = marking->productWithScannedMarks();
  ASSERT_EQ(line->kmCodesObjects.size(), 3u);
  EXPECT_EQ(line->kmCodesObjects[2]->kegCis, keg2);
  EXPECT_FALSE(line->ignoreMarkCheckError);

  // A scanned code of another keg is refused and the prepared tap stays.
  ASSERT_TRUE(runVoidTask(marking->proceedWithScannedBarcode(keg1)));
  EXPECT_EQ(marking->codeCheckMessage, u"Марка не соответствует выбранному кегу."_qs);
  EXPECT_EQ(marking->tapSaleLine->tap->id, u"Кран 2"_qs);
}

TEST_F(KegConnectionTest, MissingKegsRecipesAndRegistersHaveTheirTexts) {
  struct Case {
    const char* name;
    std::function<void(KegConnectionTest&)> setUp;
    QString message;
  };
  // No taps are set for either case, so the second message also shows that the recipe is judged
  // before a keg is looked for. lineOf() copies the product after setUp has changed it.
  const Case cases[] = {
      {"no keg of the ingredient", [](KegConnectionTest&) {}, u"Нет подключённого кега для ингредиента этого напитка."_qs},
      {"two ingredients", [](KegConnectionTest& t) {
         t.draught->ingredients = std::make_shared<Json>(Json::array({{{"ingredientId", "beer"}, {"quantity", 0.5}},
                                                                      {{"ingredientId", "malt"}, {"quantity", 0.1}}}));
       }, u"Проверьте техкарту напитка: нужен один ингредиент с объёмом в мл или литрах."_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp(*this);
    marking->loadProduct(lineOf(draught));
    ASSERT_TRUE(runVoidTask(marking->prepareConnectedKeg()));
    EXPECT_EQ(marking->codeCheckMessage, c.message);
  }
  // Without the organization's register of the line's unit.
  auto line = lineOf(draught);
  marking->loadProduct(line);
  auto devices = state->devices();
  // The register is removed after the line was loaded, so the devices must be read when the keg is
  // prepared. The recipe still has two ingredients and no keg is connected, yet the missing
  // register is reported first.
  std::erase_if(devices, [](const auto& d) { return d->type == u"ATOL"; });
  state->setDevices(devices);
  ASSERT_TRUE(runVoidTask(marking->prepareConnectedKeg()));
  EXPECT_EQ(marking->codeCheckMessage, u"Для разливного пива настройте АТОЛ или ШТРИХ/POSCENTER для юр. лица товара."_qs);
}

}  // namespace
}  // namespace zelmora::testing
