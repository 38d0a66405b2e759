/*
 * Checks which checks the selector offers, what its header and sheet show, and what choosing,
 * creating or leaving a table does to the app state. The tests store checks in the fixture's
 * state, build a selector over a list of them, then click it or call choose(). The selector
 * reports to the editor through callbacks, which here only append words to one shared list. Tests
 * of an action compare the state with that list, mostly word for word, so a reordered callback
 * fails them just as a lost one does. Work started by a click may finish later, so those tests
 * wait for its result before they compare.
 */
#include "check_editor/check_editor_fixture.h"

#include "screens/check_editor/check_selector.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace zelmora::testing {
namespace {

using ui::CheckSelector;
using ui::CheckSelectorInputs;

// Adds to the shared fixture a recorder for the callbacks and short builders for halls, tables and
// priced checks.
class CheckSelectorTest : public CheckEditorFixture {
 protected:
  // What the editor's callbacks were told, in order.
  QStringList calls;
  // The callbacks record and change nothing, so a state change seen after an action was not made
  // by them. They capture this fixture and must not run after it is gone. Both flags are plain
  // values fixed at the call, so a test needs another selector to see another mode.
  CheckSelectorInputs inputs(bool commentEditing = false, bool panelOpen = false) {
    CheckSelectorInputs in;
    in.commentEditing = commentEditing;
    in.discountPanelOpen = panelOpen;
    in.clearSelection = [this] { calls << QStringLiteral("clearSelection"); };
    // Keeps both arguments in one word: no id and no product gives "selectLine:none", while id "a"
    // with a product gives "selectLine:a+line".
    in.selectLine = [this](std::optional<QString> id, std::shared_ptr<sales::Product> p) {
      calls << (QStringLiteral("selectLine:") + id.value_or(QStringLiteral("none")) + (p ? u"+line" : u""));
    };
    in.showMenu = [this] { calls << QStringLiteral("showMenu"); };
    in.closeDiscountPanel = [this] { calls << QStringLiteral("closePanel"); };
    in.endCommentEditing = [this] { calls << QStringLiteral("endCommentEditing"); };
    // One callback, two words: true records "creating" and false records "created", so a list
    // shows where the creation began and ended.
    in.setCreating = [this](bool on) { calls << (on ? QStringLiteral("creating") : QStringLiteral("created")); };
    in.repaint = [this] { calls << QStringLiteral("repaint"); };
    return in;
  }

  // The page is the parent and owns the result. No layout places it, hence the explicit geometry;
  // a test that builds several deletes each before the next, or they would lie on top of one
  // another.
  CheckSelector* selector(ui::SelectorCheckList offered, CheckPtr edited, CheckSelectorInputs in) {
    auto* s = new CheckSelector(*state, std::move(offered), std::move(edited), std::move(in), page);
    s->setGeometry(0, 0, page->width(), 48);
    s->show();
    return s;
  }

  // Compares by technical name because display numbers may repeat between open checks.
  static QStringList names(const ui::SelectorCheckList& checks) {
    QStringList out;
    for (const auto& c : checks) out << c->checkTechnicalName;
    return out;
  }

  // The hall id must be that of a hall given to the state. Names go through fromUtf8 because they
  // are Cyrillic, which fromLatin1 would garble.
  std::shared_ptr<sales::GuestTable> table(const char* id, const char* name, const char* hallId) {
    auto t = std::make_shared<sales::GuestTable>();
    t->id = QString::fromLatin1(id);
    t->name = QString::fromUtf8(name);
    t->hallId = QString::fromLatin1(hallId);
    t->organizationId = QStringLiteral("org1");
    return t;
  }
  std::shared_ptr<sales::GuestHall> hall(const char* id, const char* name) {
    auto h = std::make_shared<sales::GuestHall>();
    h->id = QString::fromLatin1(id);
    h->name = QString::fromUtf8(name);
    h->organizationId = QStringLiteral("org1");
    return h;
  }

  // A line that makes the check's amount to pay.
  static void priced(const CheckPtr& check, double price) {
    // Assigns the whole list, so a second call replaces the amount instead of adding to it.
    check->productsOrdered = {makeLine(QStringLiteral("p"), QStringLiteral("p"), 1, price)};
  }
};

// The stored checks differ in what the filter looks at: who opened them, table, hall, and whether
// they are closed. "mine-t5-main" and "mine-t5-terrace" name the same table in different halls, so
// matching on the table name alone would offer both.
TEST_F(CheckSelectorTest, OfferedChecks) {
  storedCheck(QStringLiteral("mine-quick"), QStringLiteral("1"));
  storedCheck(QStringLiteral("theirs"), QStringLiteral("2"), {}, {}, QStringLiteral("staff2"));
  storedCheck(QStringLiteral("mine-t5-main"), QStringLiteral("3"), QStringLiteral("Стол 5"), QStringLiteral("Зал"));
  storedCheck(QStringLiteral("theirs-t5-main"), QStringLiteral("4"), QStringLiteral("Стол 5"), QStringLiteral("Зал"),
              QStringLiteral("staff2"));
  storedCheck(QStringLiteral("mine-t5-terrace"), QStringLiteral("5"), QStringLiteral("Стол 5"), QStringLiteral("Веранда"));
  // Appears in none of the expected lists, not even the admin's.
  auto closed = storedCheck(QStringLiteral("closed"), QStringLiteral("6"));
  closed->closedDateTime = appClock().now();
  runVoidTask(state->updateInLocalChecks(closed, true));
  // The cases look up hall and table by id, while the checks above carry only their names. The
  // names here must therefore be spelled exactly as in the checks.
  state->setHalls({hall("h1", "Зал"), hall("h2", "Веранда")});
  state->setTables({table("t5", "Стол 5", "h1")});

  struct Case {
    const char* what;
    bool kassaAdmin;
    bool tableMode;
    bool atTable;
    QStringList offered;
  };
  // Two filters combine. Being admin lifts the one on who opened the check; table mode with a
  // current table adds the one on table and hall. For an admin at the table, the five open checks
  // thus shrink to the two of that table in that hall.
  const Case cases[] = {
      {"staff: the checks they opened", false, false, false, {"mine-quick", "mine-t5-main", "mine-t5-terrace"}},
      {"cash-desk admin: every open check", true, false, false,
       {"mine-quick", "theirs", "mine-t5-main", "theirs-t5-main", "mine-t5-terrace"}},
      {"table mode without a table: as outside it", false, true, false, {"mine-quick", "mine-t5-main", "mine-t5-terrace"}},
      {"table mode at a table: that table in that hall", false, true, true, {"mine-t5-main"}},
      {"admin at a table", true, true, true, {"mine-t5-main", "theirs-t5-main"}},
      {"a table outside table mode does not narrow", false, false, true, {"mine-quick", "mine-t5-main", "mine-t5-terrace"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The state outlives a case, so each pass sets all four inputs again, with nullptr clearing
    // the hall and table left by the one before.
    signInStaff(QStringLiteral("staff1"), c.kassaAdmin);
    setTableMode(c.tableMode);
    state->setCurrentHall(c.atTable ? state->getHallById(QStringLiteral("h1")) : nullptr);
    state->setCurrentTable(c.atTable ? state->getTableById(QStringLiteral("t5")) : nullptr);
    EXPECT_EQ(names(ui::offeredChecks(*state)), c.offered);
  }
}

TEST_F(CheckSelectorTest, HeaderLine) {
  auto quick = storedCheck(QStringLiteral("q"), QStringLiteral("17"));
  auto atTable = storedCheck(QStringLiteral("t"), QStringLiteral("18"), QStringLiteral("Стол 5"), QStringLiteral("Зал"));
  struct Case {
    const char* what;
    CheckPtr edited;
    bool comment;
    bool panel;
    const char* title;
    bool chip;
    bool back;
    bool list;
  };
  // Comment editing replaces the title but leaves the chip and the list button. An open panel
  // keeps the check's title, hides the chip and puts the back button in place of the list button.
  const Case cases[] = {
      {"no check", nullptr, false, false, "Выберите чек", false, false, true},
      {"quick check", quick, false, false, "Чек №17", false, false, true},
      {"table check", atTable, false, false, "Чек №18", true, false, true},
      {"comment editing", atTable, true, false, "Комментарий к чеку", true, false, true},
      {"panel open", atTable, false, true, "Чек №18", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* s = selector({quick, atTable}, c.edited, inputs(c.comment, c.panel));
    // The accessor and the label are both compared, so the text on screen cannot drift from what
    // title() returns.
    EXPECT_EQ(s->title(), QString::fromUtf8(c.title));
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("selectorTitle"))->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(s->tableChip() != nullptr, c.chip);
    if (s->tableChip()) {
      EXPECT_EQ(s->tableChip()->text(), QStringLiteral("СТОЛ 5"));
    }
    EXPECT_EQ(s->backButton() != nullptr, c.back);
    EXPECT_EQ(s->listButton() != nullptr, c.list);
    delete s;
  }
  // Drops whatever the loop recorded, leaving only what the click below causes. The selector is
  // built with the panel open because the back button is null otherwise.
  calls.clear();
  auto* s = selector({atTable}, atTable, inputs(false, true));
  QTest::mouseClick(s->backButton(), Qt::LeftButton);
  EXPECT_EQ(calls, QStringList{QStringLiteral("closePanel")});
}

TEST_F(CheckSelectorTest, SheetRowsCarryTheAmountToPay) {
  struct Case {
    const char* currency;
    double amount;
    const char* row;
  };
  // Amounts have two decimals, and CHF stands as its code where the others have a sign. 0.125 is
  // exact in binary, so it is a true tie: the row must round it up to 0.13, where rounding ties to
  // even would give 0.12.
  const Case cases[] = {
      {"RUB", 12.5, "Чек №7: 12.50 ₽"},
      {"KZT", 12.5, "Чек №7: 12.50 ₸"},
      {"CHF", 12.5, "Чек №7: 12.50 CHF"},
      {"USD", 0.125, "Чек №7: 0.13 $"},
  };
  for (const auto& c : cases) {
    setCurrency(QString::fromLatin1(c.currency));
    auto check = storedCheck(QStringLiteral("c7"), QStringLiteral("7"));
    priced(check, c.amount);
    auto* s = selector({check}, check, inputs());
    // One check gives one row: sheetRows() does not include the entry for opening a new check.
    EXPECT_EQ(s->sheetRows(), QStringList{QString::fromUtf8(c.row)}) << c.currency;
    delete s;
  }
}

TEST_F(CheckSelectorTest, ChoosingARowMakesThatVeryCheckCurrent) {
  // Two open checks share a display number; the first row is chosen.
  auto first = storedCheck(QStringLiteral("first"), QStringLiteral("7"));
  auto second = storedCheck(QStringLiteral("second"), QStringLiteral("7"));
  auto other = storedCheck(QStringLiteral("other"), QStringLiteral("8"));
  // Starts from a third check, so that choosing row 0 has to change the current one.
  runVoidTask(state->setCurrentCheck(other, true));
  auto* s = selector({first, second, other}, other, inputs(true));
  // The argument is a position in the offered list. A lookup by the number 7 could not tell the
  // first two rows apart.
  runVoidTask(s->choose(0));
  ASSERT_TRUE(state->getCurrentCheck());
  EXPECT_EQ(state->getCurrentCheck()->checkTechnicalName, QStringLiteral("first"));
  EXPECT_EQ(calls, (QStringList{QStringLiteral("endCommentEditing"), QStringLiteral("clearSelection")}));
  // Choosing the check that is current makes it current again and ends comment editing.
  calls.clear();
  runVoidTask(s->choose(0));
  EXPECT_EQ(state->getCurrentCheck()->checkTechnicalName, QStringLiteral("first"));
  EXPECT_EQ(calls, (QStringList{QStringLiteral("endCommentEditing"), QStringLiteral("clearSelection")}));
}

TEST_F(CheckSelectorTest, ANewCheckStaysCurrentThoughAnotherSharesItsNumber) {
  // The display number a check made now gets (from the fake clock).
  AppStateCheckEditing::NewCheckOptions probe;
  // The probe is only read for its number. The fake clock is not moved afterwards, so the check
  // created by choose() gets the same one.
  probe.doNotSave = true;
  const QString number = (*runTask(state->createNewCheck(probe)))->checkHumanName;
  auto older = storedCheck(QStringLiteral("older"), number);
  runVoidTask(state->setCurrentCheck(older, true));
  auto* s = selector({older}, older, inputs());
  // One past the last offered check means a new one: with a single check in the list, that is row
  // 1.
  runVoidTask(s->choose(1));
  auto current = state->getCurrentCheck();
  ASSERT_TRUE(current);
  EXPECT_NE(current->checkTechnicalName, QStringLiteral("older"));
  EXPECT_EQ(current->checkHumanName, number);
  // Compares pointers: the current check must be the very object found among the local checks, not
  // an equal copy.
  EXPECT_EQ(state->getLocalCheckByTechnicalName(current->checkTechnicalName), current);
  // "created" comes last, after the repaint and the cleared selection, so the creating state spans
  // the whole switch.
  EXPECT_EQ(calls, (QStringList{QStringLiteral("creating"), QStringLiteral("endCommentEditing"),
                                QStringLiteral("repaint"), QStringLiteral("clearSelection"), QStringLiteral("created")}));
}

TEST_F(CheckSelectorTest, ARefusedNewCheckIsToldAndTheCurrentOneStays) {
  auto kept = storedCheck(QStringLiteral("kept"), QStringLiteral("9"));
  runVoidTask(state->setCurrentCheck(kept, true));
  state->setBusinessUnits({});  // settings not loaded: no check can be created here
  auto* s = selector({kept}, kept, inputs());
  // The task is kept in a variable instead of being run to its end, so the test can look at the
  // dialog while the task may still be pending.
  auto choosing = s->choose(1);
  auto dialogShown = [&] {
    for (auto* label : window->findChildren<QLabel*>())
      if (label->isVisible() && label->text().contains(QStringLiteral("Настройки кассы не загружены"))) return true;
    return false;
  };
  // Waits for the calls and the dialog together, assuming nothing about which comes first.
  ASSERT_TRUE(waitUntil([&] { return calls.size() >= 3 && dialogShown(); })) << calls.join(u',').toStdString();
  EXPECT_EQ(state->getCurrentCheck(), kept);
  // Against a successful creation, "repaint" and "clearSelection" are missing, as the current
  // check did not change. "created" still comes, so a refusal does not leave the editor in its
  // creating state.
  EXPECT_EQ(calls, (QStringList{QStringLiteral("creating"), QStringLiteral("endCommentEditing"),
                                QStringLiteral("created")}));
  saveScreenshot(window.get(), QStringLiteral("check_selector_refused_new_check"));
}

TEST_F(CheckSelectorTest, TheChipLeavesTheTable) {
  setTableMode(true);
  state->setHalls({hall("h1", "Зал")});
  state->setTables({table("t5", "Стол 5", "h1")});
  state->setCurrentHall(state->getHallById(QStringLiteral("h1")));
  state->setCurrentTable(state->getTableById(QStringLiteral("t5")));
  auto check = storedCheck(QStringLiteral("t"), QStringLiteral("18"), QStringLiteral("Стол 5"), QStringLiteral("Зал"));
  runVoidTask(state->setCurrentCheck(check, true));
  // Serving and guest get values first; otherwise the nullopt checks below would pass without any
  // reset.
  state->setSelectedServingNumber(1);
  state->setSelectedTablePersonNumber(2);
  auto* s = selector({check}, check, inputs());
  ASSERT_TRUE(s->tableChip());
  QTest::mouseClick(s->tableChip(), Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(waitUntil([&] { return calls.size() >= 2 && !state->getCurrentCheck(); })) << calls.join(u',').toStdString();
  EXPECT_EQ(state->getCurrentTable(), nullptr);
  EXPECT_EQ(state->getSelectedServingNumber(), std::nullopt);
  EXPECT_EQ(state->getSelectedTablePersonNumber(), std::nullopt);
  EXPECT_EQ(state->getCurrentCheck(), nullptr);
  // Leaving the table deselects through selectLine with neither id nor product, not through
  // clearSelection as choosing a check does.
  EXPECT_EQ(calls, (QStringList{QStringLiteral("selectLine:none"), QStringLiteral("showMenu")}));
}

TEST_F(CheckSelectorTest, TheSheetOffersTheChecksThenANewOne) {
  setCurrency(QStringLiteral("RUB"));
  auto a = storedCheck(QStringLiteral("a"), QStringLiteral("101"));
  priced(a, 1250.5);
  auto b = storedCheck(QStringLiteral("b"), QStringLiteral("102"), QStringLiteral("Стол 5"), QStringLiteral("Зал"));
  priced(b, 12.5);
  runVoidTask(state->setCurrentCheck(a, true));
  window->resize(600, 700);
  auto* s = selector({a, b}, a, inputs());
  QTest::mouseClick(s->listButton(), Qt::LeftButton);
  // Looks the sheet up afresh at each call and gives an empty list while it is absent or hidden,
  // so it can be polled before the sheet is open.
  auto rows = [&] {
    auto* sheet = window->findChild<ui::CheckSheet*>();
    return sheet && sheet->isVisible() ? sheet->findChildren<QPushButton*>() : QList<QPushButton*>();
  };
  ASSERT_TRUE(waitUntil([&] { return rows().size() >= 3; })) << rows().size() << " rows";
  QStringList shown;
  // Inside this loop b is a button and hides the check b, which the code below uses again.
  for (auto* b : rows()) shown << b->text();
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Чек №101: 1250.50 ₽"), QStringLiteral("Чек №102: 12.50 ₽"),
                                QStringLiteral("+ Открыть новый чек")}));
  saveScreenshot(window.get(), QStringLiteral("check_sheet"));
  // The second row switches to that check and closes the sheet.
  QTest::mouseClick(rows()[1], Qt::LeftButton);
  // The switch, the closing of the sheet and the callback are awaited together, so their relative
  // order is left open.
  ASSERT_TRUE(waitUntil([&] {
    auto* sheet = window->findChild<ui::CheckSheet*>();
    return state->getCurrentCheck() == b && !(sheet && sheet->isVisible()) && calls.contains(QStringLiteral("clearSelection"));
  })) << calls.join(u',').toStdString();
  EXPECT_EQ(state->getCurrentCheck(), b);
  EXPECT_EQ(calls.last(), QStringLiteral("clearSelection"));
  EXPECT_FALSE(window->findChild<ui::CheckSheet*>() && window->findChild<ui::CheckSheet*>()->isVisible());
}

TEST_F(CheckSelectorTest, HeaderPictures) {
  auto quick = storedCheck(QStringLiteral("q"), QStringLiteral("1523047"));
  auto atTable = storedCheck(QStringLiteral("t"), QStringLiteral("1523048"), QStringLiteral("Стол у окна 12"),
                             QStringLiteral("Зал"));
  // Nothing is asserted here; the picture is the result. A narrow window with seven-digit numbers
  // and a long table name shows how the header copes when space is short.
  window->resize(420, 200);
  auto* column = new QWidget(page);
  auto* box = new QVBoxLayout(column);
  box->addWidget(new CheckSelector(*state, {quick, atTable}, quick, inputs(), column));
  box->addWidget(new CheckSelector(*state, {quick, atTable}, atTable, inputs(), column));
  box->addWidget(new CheckSelector(*state, {quick, atTable}, atTable, inputs(false, true), column));
  box->addWidget(new CheckSelector(*state, {quick, atTable}, nullptr, inputs(), column));
  column->setGeometry(page->rect());
  column->show();
  // Lets the layout place the four headers before the picture is taken.
  pumpEvents();
  saveScreenshot(window.get(), QStringLiteral("check_selector_headers"));
}

}  // namespace
}  // namespace zelmora::testing
