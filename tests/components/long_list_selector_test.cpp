// The searchable picker: which items it shows, how it labels them, and its
// sheet and field on a real window.

#include "components/long_list_selector.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "records/check.h"
#include "records/staff_member.h"
#include "support/signed_in_admin.h"
#include "tests/components/bars_fixture.h"

#include <QLabel>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

// Builds picker items as JSON maps and follows them through the picker: first the rule that
// selects and orders the shown indexes, then the facts shown on each row, and last the sheet and
// the field on a real window. Row facts depend on records held by the state, so the fixture stores
// a terminal, signs in an administrator and adds checks before the facts are read. In the window
// tests the sheet is the content of the top route, a choice is made with chooseRow, and the result
// comes back through a callback, with a null item meaning the all row.
Json item(const QString& id, const QString& name, const char* type = "ingredient") {
  return Json{{"itemId", u8(id)}, {"itemName", u8(name)}, {"type", type}};
}

// The picker rule returns positions in the item list, not items, so they are turned back into
// names here for comparison.
QStringList names(const Json& items, const std::vector<std::size_t>& shown) {
  QStringList out;
  for (std::size_t i : shown) out.push_back(qs(items[i]["itemName"].get<std::string>()));
  return out;
}

TEST(PickerItems, TheChosenItemStaysFirstAndTheLimitHolds) {
  Json items = Json::array();
  // Thirty-one items match the search and the one added after them, at index 31, does not. With a
  // limit of 30 both rules come under strain at once: the chosen item must be let in and the
  // matches cut short.
  for (int i = 0; i < 31; ++i) items.push_back(item(QString::number(i), QStringLiteral("Молоко %1").arg(i)));
  items.push_back(item(QStringLiteral("x"), QStringLiteral("Сахар")));
  const auto shown = shownPickerItems(items, QStringLiteral("x"), QStringLiteral("МОЛ"), 30);
  ASSERT_EQ(shown.size(), 30u);
  EXPECT_EQ(shown.front(), 31u);  // Сахар does not match, but it is chosen
  // After the chosen item the matches follow in list order. The chosen one uses up a place, so 29
  // matches remain.
  EXPECT_EQ(names(items, shown).at(1), QStringLiteral("Молоко 0"));
  // The search ignores case and looks for the text anywhere in the name. The numbers run from 0 to
  // 30, so there is no 31 to match as well.
  EXPECT_EQ(shownPickerItems(items, std::nullopt, QStringLiteral("мОлОкО 3"), std::nullopt).size(), 2u);  // 3 and 30
  // An empty search matches everything, and without a limit nothing is cut: 31 + 1 = 32.
  EXPECT_EQ(shownPickerItems(items, std::nullopt, QString(), std::nullopt).size(), 32u);
}

class PickerSheetTest : public BarsFixture {
 protected:
  // A terminal of organization org0 with a cash-desk administrator signed in.
  void storeTerminal() {
    store::Box& info = *store->box(QString::fromLatin1(store::boxes::cloudInformationBox));
    for (const auto& [key, value] : {std::pair{"terminalToken", "tt"}, std::pair{"terminalId", "T1"},
                                     std::pair{"terminalOrganization", "org0"}, std::pair{"cloudPrefix", "p"}}) {
      zelmora::testing::runVoidTask(info.safePut(QString::fromLatin1(key), store::Value(QString::fromLatin1(value))));
    }
    // Reads the prefix back from the box, so it has to come after the writes above. The same
    // prefix "p" and organization "org0" are given to the checks made below.
    state->loadCloudPrefixFromStorage();
    setOrganizations({QStringLiteral("Кафе")});
    zelmora::testing::signInKassaAdmin(*state, nullptr);
  }
  std::shared_ptr<sales::Check> check(const QString& id, const QString& human, std::optional<QString> table,
                                      bool sentToKitchen) {
    auto c = std::make_shared<sales::Check>();
    c->checkTechnicalName = id;
    c->checkHumanName = human;
    c->cloudPrefix = QStringLiteral("p");
    c->organizationId = QStringLiteral("org0");
    c->tableName = std::move(table);
    // The time of sending to the kitchen is what sets two checks apart by stage; leaving it empty
    // keeps the check at the earlier one.
    if (sentToKitchen) c->sentToKitchenDateTime = appClock().now();
    zelmora::testing::runVoidTask(state->updateInLocalChecks(c, true));
    return c;
  }
};

TEST_F(PickerSheetTest, RowsCarryTheirKindAndDimmedChecksCannotBeChosen) {
  storeTerminal();
  auto staff = std::make_shared<sales::StaffMember>();
  staff->id = QStringLiteral("s1");
  staff->name = QStringLiteral("Анна");
  state->setStaffMembers({staff});
  state->setHalls({floorPlanHall(QStringLiteral("h1"), QStringLiteral("Веранда"), QStringLiteral("org0"))});
  {
    auto table = std::make_shared<sales::GuestTable>();
    table->id = QStringLiteral("t1");
    table->name = QStringLiteral("5");
    table->hallId = QStringLiteral("h1");
    state->setTables({table});
  }
  // One check for each case: c1 becomes the current one, c2 has a table but was not sent to the
  // kitchen, and c3 was not sent either but has no table.
  auto current = check(QStringLiteral("c1"), QStringLiteral("1"), QStringLiteral("Стол 1"), true);
  auto otherStage = check(QStringLiteral("c2"), QStringLiteral("2"), QStringLiteral("Стол 2"), false);
  auto noTable = check(QStringLiteral("c3"), QStringLiteral("3"), std::nullopt, false);
  zelmora::testing::runVoidTask(state->setCurrentCheck(current, true));
  // The warnings are worked out against the current check, so the rest of the test would mean
  // nothing without it.
  ASSERT_EQ(state->getCurrentCheck(), current);

  Json items = Json::array();
  items.push_back(item(QStringLiteral("c1"), QStringLiteral("1"), "check"));
  // Resolved through the staff list set above: s1 gives the name shown in brackets on this row.
  items.back()["openedBy"] = "s1";
  items.push_back(item(QStringLiteral("c2"), QStringLiteral("2"), "check"));
  items.push_back(item(QStringLiteral("c3"), QStringLiteral("3"), "check"));
  // No check with the id c9 was stored, so its label can use only what the item itself carries:
  // the number, without a table or a sum.
  items.push_back(item(QStringLiteral("c9"), QStringLiteral("9"), "check"));
  items.push_back(item(QStringLiteral("t1"), QStringLiteral("5"), "table"));
  items.push_back(item(QStringLiteral("p"), QStringLiteral("Борщ"), "product"));
  items.push_back(item(QStringLiteral("pr"), QStringLiteral("Бульон"), "preparation"));
  items.push_back(item(QStringLiteral("i"), QStringLiteral("Соль"), "ingredient"));
  items.push_back(item(QStringLiteral("k"), QStringLiteral("ООО Ромашка"), "counteragent"));

  struct Expected {
    QString name, type, warning;
    bool disabled;
  };
  // The rows stand in the order of the items, because the loop below uses one index for both
  // lists. A new item needs its row at the same place here.
  const Expected expected[] = {
      {QStringLiteral("Стол 1 | Чек №1 | 0.0 ₽"), QStringLiteral("(Анна)"), QStringLiteral(" Это текущий чек."), true},
      {QStringLiteral("Стол 2 | Чек №2 | 0.0 ₽"), {}, QStringLiteral(" Этот чек на другом этапе."), true},
      {QStringLiteral("Чек №3 | 0.0 ₽"), {}, {}, false},  // without a table never compared by stage
      {QStringLiteral("Чек №9"), {}, {}, false},
      {QStringLiteral("5"), QStringLiteral("(Веранда)"), {}, false},
      {QStringLiteral("Борщ"), QStringLiteral("(ТТК)"), {}, false},
      {QStringLiteral("Бульон"), QStringLiteral("(П/Ф)"), {}, false},
      {QStringLiteral("Соль"), QStringLiteral("(ингр-т)"), {}, false},
      {QStringLiteral("ООО Ромашка"), {}, {}, false},
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PickerRowFacts facts = pickerRowFacts(*state, items[i], std::nullopt, std::nullopt);
    SCOPED_TRACE(facts.name.toStdString());
    EXPECT_EQ(facts.name, expected[i].name);
    EXPECT_EQ(facts.typeLabel, expected[i].type);
    EXPECT_EQ(facts.warning, expected[i].warning);
    EXPECT_EQ(facts.disabled, expected[i].disabled);
  }
  (void)otherStage;
  (void)noTable;

  // On the sheet: a dimmed row takes no tap; an enabled one reports its whole map once and closes.
  showPage({1024, 768}, nullptr, nullptr);
  QList<QString> chosen;
  int reports = 0;
  showLongListSelectorSheet(page, {.items = std::make_shared<const Json>(items),
                                   .onItemSelected =
                                       [&](const Json* picked) {
                                         // Reports are counted apart from the chosen ids, so even
                                         // a call that carried no item would be noticed.
                                         ++reports;
                                         chosen.push_back(picked ? qs((*picked)["itemId"].get<std::string>())
                                                                 : QStringLiteral("<all>"));
                                       },
                                   .title = QStringLiteral("Выбор чека"),
                                   .limit = 30});
  settle();
  auto* sheet = nav->top()->content()->findChild<LongIngredientListSelectorModalBodyWidget*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->searchField()->hasPanel());  // the keyboard opened after the first frame
  // Rows 0 and 1 are the current check and the one at another stage, both disabled. Choosing them
  // must neither report nor close the sheet, or the choice of row 2 below would have no sheet to
  // act on.
  sheet->chooseRow(0);
  sheet->chooseRow(1);
  EXPECT_EQ(reports, 0);
  sheet->chooseRow(2);
  settle();
  EXPECT_EQ(chosen, (QList<QString>{QStringLiteral("c3")}));
  // One route is left, the page itself, so the sheet closed after the choice.
  EXPECT_EQ(nav->routes().size(), 1u);
}

TEST_F(PickerSheetTest, TheSearchFiltersAndTheAllRowReportsNone) {
  showPage({1024, 768}, nullptr, nullptr);
  // Two of the three names contain the search text used below, and the third item makes the filter
  // visible.
  Json items = Json::array({item("1", "Молоко"), item("2", "Сахар"), item("3", "Молоко топлёное")});
  QList<QString> chosen;
  showLongListSelectorSheet(page, {.items = std::make_shared<const Json>(items),
                                   .onItemSelected =
                                       [&](const Json* picked) {
                                         chosen.push_back(picked ? qs((*picked)["itemId"].get<std::string>())
                                                                 : QStringLiteral("<all>"));
                                       },
                                   .title = QStringLiteral("Выбор сырья"),
                                   .showAllOption = true});
  settle();
  auto* sheet = nav->top()->content()->findChild<LongIngredientListSelectorModalBodyWidget*>();
  ASSERT_NE(sheet, nullptr);
  // Three items and the all row, which takes position 0 and moves each item down by one.
  EXPECT_EQ(sheet->rows().size(), 4);
  // The all row is marked while nothing is chosen.
  EXPECT_NE(sheet->rows().at(0)->findChild<BarIconView*>(), nullptr);
  auto* field = sheet->searchField();
  // The text is set from code, so the change callback is called by hand with the same text, in
  // place of typing on the keyboard.
  field->options().controller->setText(QStringLiteral("МОЛ"));
  field->options().onChanged(QStringLiteral("МОЛ"), field->options().controller->value());
  settle();
  EXPECT_EQ(sheet->searchText(), QStringLiteral("МОЛ"));
  // The all row is not subject to the search: it stays above the two matches, which makes three.
  EXPECT_EQ(sheet->rows().size(), 3);
  field->options().onClear();
  settle();
  EXPECT_EQ(sheet->rows().size(), 4);
  // Position 0 is the all row. It reports a null item, which the callback above writes down as
  // "<all>".
  sheet->chooseRow(0);
  settle();
  EXPECT_EQ(chosen, (QList<QString>{QStringLiteral("<all>")}));
}

TEST_F(PickerSheetTest, TheFieldOpensTheSheetAndItsClearButtonOnlyClears) {
  showPage({1024, 768}, nullptr, nullptr);
  Json items = Json::array();
  // Forty items are more than the sheet shows, so the cut to 30 can be seen further down.
  for (int i = 0; i < 40; ++i) items.push_back(item(QString::number(i), QStringLiteral("Позиция %1").arg(i)));
  int clears = 0;
  QString picked;
  // The page is the field's Qt parent and deletes it, so the test does not.
  auto* field = new LongListSelectorWidget({.items = std::make_shared<const Json>(items),
                                            .title = QStringLiteral("Выбор позиции"),
                                            .onItemSelected = [&](const Json& i) { picked = qs(i["itemId"].get<std::string>()); },
                                            .onClear = [&] { ++clears; },
                                            .icon = BarIcon::Document,
                                            .placeholder = QStringLiteral("Выберите позицию"),
                                            .showClearButton = true,
                                            .showChevron = true},
                                           page);
  field->setGeometry(20, 20, 400, 50);
  field->show();
  settle();
  // Nothing is chosen yet, so the field shows its placeholder.
  EXPECT_EQ(field->shownText(), QStringLiteral("Выберите позицию"));
  tap(field->clearButton());
  EXPECT_EQ(clears, 1);
  // The button lies on the field, and a tap on the field opens the sheet. The route count shows
  // that the tap stopped at the button.
  EXPECT_EQ(nav->routes().size(), 1u);
  tap(field);
  auto* sheet = nav->top()->content()->findChild<LongIngredientListSelectorModalBodyWidget*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->rows().size(), 30);  // no all row; at most 30
  // Without an all row, and with no chosen item moved to the front, the row position equals the
  // item's position, so row 4 is the item with the id 4.
  sheet->chooseRow(4);
  settle();
  EXPECT_EQ(picked, QStringLiteral("4"));
}

}  // namespace
}  // namespace zelmora::ui::testing
