// The customization page's unit selectors on their own, over a catalog with
// and without the gram unit.

#include "components/navigator.h"
#include "components/overlay_host.h"
#include "records/measurement_item.h"
#include "screens/settings/choice_sheet.h"
#include "screens/settings/customization_page.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "services/cloud/cloud_key_values.h"
#include "support/app_state_fixture.h"

#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

namespace zelmora::ui {
namespace {

// Fills the state with a small unit catalog, opens the customization page over it and follows a
// choice from the row through its sheet into the cloud key values. The tests at the end of the
// document's unit part reuse it under another name for its navigator.
class CustomizationUnitsTest : public zelmora::testing::AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    host = std::make_unique<OverlayHost>();
    host->resize(800, 700);
    nav = std::make_unique<Navigator>(host.get());
    nav->setRoot(new QWidget);
  }
  // The navigator goes before the host it was given, and events are pumped before the base takes
  // the state down.
  void TearDown() override {
    nav.reset();
    host.reset();
    zelmora::testing::pumpEvents();
    AppStateFixture::TearDown();
  }
  // Each row is id, name and root id, and a call replaces the whole catalog. {"kg", "кг", "g"} is
  // a unit counted from grams; a null root marks a base unit such as "g".
  void units(std::initializer_list<std::tuple<const char*, const char*, const char*>> rows) {
    MeasurementItemList list;
    for (const auto& [id, name, root] : rows) {
      Json j{{"_id", id}, {"name", name}, {"cloudPrefix", "demo"}};
      // The key is left out for a base unit. A null pointer must not be turned into a JSON string.
      if (root) j["rootMeasurementItemId"] = root;
      list.push_back(sales::MeasurementItem::fromJson(j, QString::fromUtf8(id)));
    }
    state->setMeasurementItems(list);
  }
  CustomizationPage* open() {
    auto* page = new CustomizationPage(*state);
    nav->push(page);
    host->show();
    zelmora::testing::pumpEvents();
    return page;
  }
  // Reads the persisted key values and not the state, so the tests can tell a choice that was
  // saved from one that is only held in memory.
  std::optional<Json> stored(const char* key) { return cloud::defaultCloudKeyValues()->get(QString::fromLatin1(key)); }
  // The sheet closes once the choice is stored, which a loaded disk makes late.
  void waitClosed(CustomizationPage* page) {
    EXPECT_TRUE(zelmora::testing::waitUntil([page] { return !page->openSheet(); })) << "the sheet stays open";
  }

  std::unique_ptr<OverlayHost> host;
  std::unique_ptr<Navigator> nav;
};

// Walks both rows on one page. Each choice has to arrive in three places: the key values under the
// row's own key, the state's field for that kind, and the text of the row.
TEST_F(CustomizationUnitsTest, AChosenUnitIsStoredAndShownOnItsOwnRow) {
  struct Case {
    bool ml;
    const char* title;
    const char* offered;  // the one unit with a root of the row's kind
    const char* id;
    const char* storedKey;
  };
  // The order matters: the last check of the loop expects the millilitre row to be still without a
  // choice in the first round and the gram row to have one in the second.
  const Case cases[] = {
      {false, "Единица измерения складских остатков (для гр)", "кг", "kg", "leftoversMeasurementItemId"},
      {true, "Единица измерения складских остатков (для мл)", "л", "l", "leftoversMeasurementItemIdForMl"},
  };
  // Two base units and one derived unit for each. The base units are not offered, so each sheet
  // has exactly one entry.
  units({{"g", "гр", nullptr}, {"kg", "кг", "g"}, {"ml", "мл", nullptr}, {"l", "л", "ml"}});
  CustomizationPage* page = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SelectorRow* row = c.ml ? page->mlUnitRow() : page->grammUnitRow();
    SelectorRow* other = c.ml ? page->grammUnitRow() : page->mlUnitRow();
    QTest::mouseClick(row, Qt::LeftButton);
    zelmora::testing::pumpEvents();
    // Null when no sheet is open, which is why the ASSERT comes before its title and entries are
    // read.
    ChoiceSheet* sheet = page->openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), QString::fromUtf8(c.title));
    ASSERT_EQ(sheet->entries().size(), 1);
    EXPECT_EQ(sheet->entries().front()->text(), QString::fromUtf8(c.offered));
    QTest::mouseClick(sheet->entries().front(), Qt::LeftButton);
    waitClosed(page);
    EXPECT_EQ(page->openSheet(), nullptr);
    EXPECT_EQ(stored(c.storedKey), Json(c.id));
    const std::optional<QString> held =
        c.ml ? state->leftoversMeasurementItemIdForMl : state->leftoversMeasurementItemIdForGramm;
    EXPECT_EQ(held, QString::fromLatin1(c.id));
    EXPECT_EQ(row->value(), QString::fromUtf8(c.offered));
    // Muted means that no unit is chosen, so the row must lose that look together with showing the
    // new name.
    EXPECT_FALSE(row->isMuted());
    // The other row keeps its own choice: none before the gram unit, the gram unit after it.
    EXPECT_EQ(other->isMuted(), !c.ml);
  }
}

TEST_F(CustomizationUnitsTest, WithoutAGramUnitTheSheetIsEmptyAndAnUnknownStoredIdShowsTheDefault) {
  // There is no "g" and no unit with that root, so the gram row has nothing to offer, while the
  // millilitre row still has "л".
  units({{"ml", "мл", nullptr}, {"l", "л", "ml"}});
  // Saved before the page is opened and without a check against the catalog: no unit here has the
  // id "gone".
  zelmora::testing::runVoidTask(state->saveLeftoversMeasurementItemIdForMlToStorage(QStringLiteral("gone")));
  CustomizationPage* page = open();
  // The default text is expected at the start and at the end alike, so there is no change to wait
  // for. The repeated passes give a late update the chance to spoil it.
  for (int i = 0; i < 20; ++i) zelmora::testing::pumpEvents();
  // An id is chosen, so the default text is shown in the normal colour.
  EXPECT_EQ(page->mlUnitRow()->value(), QStringLiteral("По умолчанию"));
  EXPECT_FALSE(page->mlUnitRow()->isMuted());

  QTest::mouseClick(page->grammUnitRow(), Qt::LeftButton);
  zelmora::testing::pumpEvents();
  // The sheet opens even with nothing to choose from; it is the list that is empty.
  ASSERT_NE(page->openSheet(), nullptr);
  EXPECT_TRUE(page->openSheet()->entries().isEmpty());
}

}  // namespace
}  // namespace zelmora::ui

namespace zelmora::ui {
namespace {

using SettingsBuiltInPagesTest = CustomizationUnitsTest;

// The pages of a staff member without rights open from their cards.
TEST_F(SettingsBuiltInPagesTest, TheCloudChoiceAndTheCustomizationOpenFromTheirCards) {
  // A phone sign-in with no staff member set. Two clouds are needed because with a single one the
  // card for changing the cloud is disabled and would not open.
  zelmora::testing::runVoidTask(state->setStaffToken(QStringLiteral("staff-token")));
  zelmora::testing::runVoidTask(state->setStaffAvailableCloudPrefixes(QStringList{"demo", "other"}));
  auto* settings = new SettingsPage(*state, nullptr);
  nav->push(settings, {.name = QStringLiteral("/settings")});
  host->show();
  zelmora::testing::pumpEvents();
  struct Case {
    const char* card;
    const char* pageObjectName;
  };
  // Cards are found by their Russian names, and the opened page is recognised by the object name
  // of its widget.
  const Case cases[] = {{"СМЕНИТЬ ОБЛАКО", "cloudChoicePage"},
                        {"НАСТРОЙКИ", "customizationPage"},
                        {"ИНВЕНТАР-ИЯ", "InventoriesPage"}};
  for (const Case& c : cases) {
    // Looked up anew in each round, as the settings page has been covered and shown again since
    // the last one.
    SettingsItem* item = settings->grid()->itemNamed(QString::fromUtf8(c.card));
    ASSERT_NE(item, nullptr) << c.card;
    EXPECT_FALSE(item->card().disabled);
    QTest::mouseClick(item, Qt::LeftButton);
    zelmora::testing::pumpEvents();
    ASSERT_NE(nav->top()->content(), nullptr);
    EXPECT_EQ(nav->top()->content()->objectName(), QString::fromLatin1(c.pageObjectName)) << c.card;
    // Brings the settings page back to the top, where the next card can be clicked.
    nav->pop();
    zelmora::testing::pumpEvents();
  }
}

}  // namespace
}  // namespace zelmora::ui
