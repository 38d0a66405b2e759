// The assembled terminal's inventory count in real time: signed in by touch
// as the manager, the settings grid's "ИНВЕНТАР-ИЯ" card opens the
// inventories page; the kitchen's checklist of three preparations (the broth
// in portions, the dough not counted today) is started, the broth counted,
// a refused skip shows the error dialog and goes out again, the runner is
// left half-way and continued at the sauce, the last count finishes the
// checklist. The cloud stand-in keeps the start, the three counts and the
// finish; the bar's checklist offers the manager no button.

#include "assembled/assembled_terminal.h"

#include "screens/inventories/inventory_item_widget.h"
#include "screens/inventory_runner/inventory_runner_page.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"

#include <QPushButton>
#include <QScrollArea>

namespace zelmora::testing {
namespace {

TEST_F(TouchTerminal, DISABLED_Inventories) {
  const auto runner = [this] {
    return qobject_cast<ui::InventoryRunnerPage*>(_finger->byName(QStringLiteral("InventoryRunnerPage")));
  };
  // The next button once the report came and the entry allows it.
  const auto nextReady = [&] {
    return waitFor([&] {
      auto* r = runner();
      return r && !r->isBusy() && r->nextButton()->isVisible() && r->nextButton()->isEnabled();
    }, 30);
  };
  const auto atIndex = [&](qint64 index) {
    return waitFor([&] {
      auto* r = runner();
      return r && !r->isBusy() && r->checklist()->activeItemIndex == index;
    }, 60);
  };
  const QString kitchenButton = QStringLiteral("inventoryButton_demo-inv-kitchen");

  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ИНВЕНТАР-ИЯ"), QStringLiteral("InventoriesPage"))) << screen();
  ASSERT_TRUE(waitForName(kitchenButton, 60)) << screen();
  EXPECT_EQ(_finger->byName(QStringLiteral("inventoryButton_demo-inv-bar")), nullptr) << "the bar's roles only";
  shot(QStringLiteral("inventories"));

  ASSERT_TRUE(tapName(kitchenButton)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("InventoryRunnerPage"), 30)) << screen();
  ASSERT_TRUE(atIndex(0)) << screen();
  // The broth in portions.
  ASSERT_TRUE(typeInto(QStringLiteral("inventoryAmountField"), QStringLiteral("3"))) << screen();
  closeKeyboard();
  ASSERT_TRUE(nextReady()) << screen();
  shot(QStringLiteral("runner-portions"));
  ASSERT_TRUE(tapName(QStringLiteral("inventoryNextButton"))) << screen();
  ASSERT_TRUE(atIndex(1)) << screen();

  // The dough is skipped; the cloud refuses it first.
  _standIns->cloudJson(QStringLiteral("/standIn/inventoryRefuse"), Json{{"flag", "updateItemLatestValue"}});
  ASSERT_TRUE(nextReady()) << screen();
  shot(QStringLiteral("runner-skipped"));
  ASSERT_TRUE(tapName(QStringLiteral("inventoryNextButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("errorDialog"), 60)) << screen();
  shot(QStringLiteral("runner-refused"));
  _standIns->cloudJson(QStringLiteral("/standIn/inventoryRefuse"), Json{{"flag", nullptr}});
  ASSERT_TRUE(tapText(QStringLiteral("ОК"))) << screen();
  ASSERT_TRUE(waitFor([&] { return _finger->byName(QStringLiteral("errorDialog")) == nullptr; })) << screen();
  EXPECT_EQ(runner()->checklist()->activeItemIndex, 1) << "the skip stays active";
  ASSERT_TRUE(nextReady()) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("inventoryNextButton"))) << screen();
  ASSERT_TRUE(atIndex(2)) << screen();

  // Leaving half-way; the card continues at the sauce.
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return runner() == nullptr; })) << screen();
  ASSERT_TRUE(waitFor([&] {
    auto* b = qobject_cast<QPushButton*>(_finger->byName(kitchenButton));
    return b && tr(QStringLiteral("ПРОДОЛЖИТЬ")).contains(b->text());
  }, 30)) << screen();
  shot(QStringLiteral("inventories-in-progress"));
  ASSERT_TRUE(tapName(kitchenButton)) << screen();
  ASSERT_TRUE(atIndex(2)) << screen();
  ASSERT_TRUE(typeInto(QStringLiteral("inventoryAmountField"), QStringLiteral("150"))) << screen();
  closeKeyboard();
  ASSERT_TRUE(nextReady()) << screen();
  shot(QStringLiteral("runner-sauce"));
  ASSERT_TRUE(tapName(QStringLiteral("inventoryNextButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return runner() == nullptr; }, 60)) << screen();
  ASSERT_TRUE(waitFor([&] {
    auto* card = qobject_cast<ui::InventoryItemWidget*>(_finger->find([](QWidget* w) {
      auto* c = qobject_cast<ui::InventoryItemWidget*>(w);
      return c && c->checklist()->id == QStringLiteral("demo-inv-kitchen");
    }));
    return card && card->checklist()->status == QStringLiteral("Пройден") && card->button() == nullptr;
  }, 30)) << screen();
  shot(QStringLiteral("inventories-finished"));

  // What the cloud stand-in got and keeps.
  const Json cloud = _standIns->cloudJson(QStringLiteral("/standIn/inventoryUpdates"));
  ASSERT_TRUE(cloud.is_object()) << cloud.dump();
  std::vector<Json> started, counted, finished;
  for (const Json& body : cloud["updates"]) {
    if (body["inventoryChecklist"].value("_id", std::string()) != "demo-inv-kitchen") continue;
    if (body.value("updateStartedDateTime", false) == true) started.push_back(body);
    if (body.value("updateItemLatestValue", false) == true) counted.push_back(body);
    if (body.value("updateFinishedDateTime", false) == true) finished.push_back(body);
  }
  EXPECT_EQ(started.size(), 1u);
  EXPECT_EQ(finished.size(), 1u);
  ASSERT_GE(counted.size(), 4u) << "three counts and the refused attempts";
  EXPECT_EQ(counted.front()["ingredientIdForLatestValue"], "prep-broth");
  EXPECT_EQ(counted.front()["inventoryItemResult"]["portionQuantity"], 3.0);
  const Json& skip = counted[counted.size() - 2];
  EXPECT_EQ(skip["ingredientIdForLatestValue"], "prep-dough");
  EXPECT_EQ(skip["shouldSkip"], true);
  EXPECT_EQ(skip["inventoryItemResult"]["value"], 0.0);
  EXPECT_TRUE(skip["ingredientAmount"].is_null());
  EXPECT_EQ(counted.back()["ingredientIdForLatestValue"], "prep-sauce");
  EXPECT_EQ(counted.back()["ingredientAmount"], 150.0);
  Json kept;
  for (const Json& c : cloud["inventories"])
    if (c.value("_id", std::string()) == "demo-inv-kitchen") kept = c;
  EXPECT_EQ(kept["status"], "Пройден");
  EXPECT_TRUE(kept["startedDateTime"].is_string());
  EXPECT_TRUE(kept["finishedDateTime"].is_string());
  EXPECT_EQ(kept["results"].size(), 3u);
  pumpEvents(std::chrono::milliseconds(3000));
  EXPECT_NE(waitForName(QStringLiteral("InventoriesPage"), 5), nullptr) << screen();
}

constexpr const char* kInventories = "TouchTerminal.DISABLED_Inventories";

}  // namespace

TEST(AssembledTerminal, InventoriesInRussian) { runInChild(kInventories, "ru", "ru_RU.UTF-8", "127.0.0.177"); }
TEST(AssembledTerminal, InventoriesInEnglish) { runInChild(kInventories, "en", "C.UTF-8", "127.0.0.178"); }

}  // namespace zelmora::testing
