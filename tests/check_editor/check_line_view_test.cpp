/*
 * Tests the widget that draws one line of a check, against real application state: availability,
 * the mark for missing codes, dimming, highlighting, taps, repaints and option prices. A test
 * fills the catalog, stores a check and makes it current, then builds the widget from
 * CurrentCheckItemInputs; the widget combines those inputs with what the state holds. The inputs
 * can name an own check, which then counts instead of the current one, or switch to the customer
 * display. The last two tests render whole columns of lines to pictures.
 */
#include "check_editor/check_editor_fixture.h"

#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product_category.h"
#include "screens/check_editor/current_check_item_widget.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "support/screenshot.h"

#include <QScrollArea>

namespace zelmora::testing {
namespace {

using ui::CurrentCheckItemInputs;
using ui::CurrentCheckItemWidget;
using LinePtr = std::shared_ptr<sales::Product>;

// The flag has three states: on sale, off sale and, with nullopt, a map without an entry for org1.
// The applied count is cut to a whole number.
std::shared_ptr<sales::ModifierOption> viewOption(const char* name, double applied, double price,
                                                  std::optional<bool> onSale = true) {
  auto o = std::make_shared<sales::ModifierOption>();
  o->name = QString::fromUtf8(name);
  o->appliedQuantity = sales::Number(qint64(applied));
  o->addPrice = sales::Number(price);
  o->availableMap = std::make_shared<Json>(Json::object());
  if (onSale) (*o->availableMap)["org1"] = *onSale;
  return o;
}

// The name doubles as the id, so two discounts with one name count as the same. The amount is cut
// to a whole number, so fractions cannot be tested through this helper.
std::shared_ptr<sales::Discount> viewDiscount(const char* name, const char* type, double amount) {
  auto d = std::make_shared<sales::Discount>();
  d->id = QString::fromUtf8(name);
  d->name = QString::fromUtf8(name);
  d->type = QString::fromLatin1(type);
  d->amount = sales::Number(qint64(amount));
  d->appliedQuantity = sales::Number(qint64(1));
  return d;
}

// Every test starts with borsch and pelmeni on sale and kvas off sale in org1; a test that needs
// another catalog loads its own.
class CheckLineView : public CheckEditorFixture {
 protected:
  void SetUp() override {
    CheckEditorFixture::SetUp();
    loadCatalog({{QStringLiteral("borsch"), true}, {QStringLiteral("pelmeni"), true}, {QStringLiteral("kvas"), false}});
  }

  // Makes `lines` the lines of the current check (a quick check unless `table`).
  CheckPtr current(std::vector<LinePtr> lines, std::optional<QString> table = {}) {
    // The check has the same technical name on each call, so a loop over cases keeps replacing one
    // check instead of piling up many. The hall is set only together with a table.
    auto c = storedCheck(QStringLiteral("C1"), QStringLiteral("101"), table, table ? std::optional<QString>(QStringLiteral("Зал")) : std::nullopt);
    c->productsOrdered = std::move(lines);
    runVoidTask(state->setCurrentCheck(c, true));
    return c;
  }

  // The widget has no parent, so the caller owns it and it goes at the end of the caller's scope.
  // Its height follows from the width of 600. The inputs are taken by value, so a test can alter
  // its own and build another view from them.
  std::unique_ptr<CurrentCheckItemWidget> view(LinePtr line, CurrentCheckItemInputs inputs = {}) {
    inputs.line = std::move(line);
    auto w = std::make_unique<CurrentCheckItemWidget>(*state, std::move(inputs));
    w->resize(600, w->heightForWidth(600));
    return w;
  }

  // A column of line views in a scroll area, as the editor lists them.
  QWidget* column(QWidget* parent, const std::vector<CurrentCheckItemInputs>& items) {
    // The parent owns the returned area; a test that shows several columns in turn deletes each
    // before making the next, or they would lie on top of each other.
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* box = new QVBoxLayout(inner);
    box->setContentsMargins(8, 8, 8, 8);
    box->setSpacing(0);
    for (const auto& item : items) box->addWidget(new CurrentCheckItemWidget(*state, item, inner));
    // The stretch takes up the spare height, so the lines keep their own height at the top.
    box->addStretch(1);
    // Comes after the layout is filled: QScrollArea expects the widget to have its layout by the
    // time it is set.
    area->setWidget(inner);
    return area;
  }
};

TEST_F(CheckLineView, MarksAndOpacity) {
  enum class Mode { quick, table, display, ownCheck, printedPrecheck };
  struct Case {
    const char* what;
    const char* realId;
    bool lacksCodes;
    Mode mode;
    bool unavailable;
    bool codesMark;
    bool opaque;
  };
  // Being unavailable and being dimmed are separate. Only a quick check dims a line, either
  // because it is off sale or because the precheck is printed, and missing codes override that so
  // the warning stays readable. Table mode and the customer display still report the line as
  // unavailable but draw it opaque, whereas an own check does not ask about availability at all. A
  // product the catalog does not know counts as off sale.
  const Case cases[] = {
      {"on sale, quick", "borsch", false, Mode::quick, false, false, true},
      {"off sale, quick: dimmed", "kvas", false, Mode::quick, true, false, false},
      {"not in the catalog, quick: dimmed", "ghost", false, Mode::quick, true, false, false},
      {"off sale, table mode: opaque", "kvas", false, Mode::table, true, false, true},
      {"codes missing: warning, opaque even off sale", "kvas", true, Mode::quick, true, true, true},
      {"printed precheck, quick: locked and dimmed", "borsch", false, Mode::printedPrecheck, false, false, false},
      {"printed precheck, table mode: opaque", "borsch", false, Mode::table, false, false, true},
      {"customer display: no marks, opaque", "kvas", true, Mode::display, true, false, true},
      {"own check: never unavailable, no codes mark", "kvas", true, Mode::ownCheck, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setTableMode(c.mode == Mode::table);
    auto line = makeLine(QString::fromLatin1(c.realId), QStringLiteral("Позиция"), 2, 100);
    // The line asks for codes but has none, which is what makes them missing.
    if (c.lacksCodes) line->needCheckMark = true;
    auto check = current({line});
    // Table cases get a printed precheck as well, so they show that table mode stays opaque in
    // spite of it. The date is set on the check after it became current but before the widget is
    // built.
    if (c.mode == Mode::printedPrecheck || c.mode == Mode::table) check->precheckPrintedDateTime = appClock().now();
    CurrentCheckItemInputs inputs;
    inputs.displayMode = c.mode == Mode::display;
    if (c.mode == Mode::ownCheck) inputs.ownCheck = check;
    auto w = view(line, inputs);
    EXPECT_EQ(w->unavailable(), c.unavailable);
    EXPECT_EQ(w->showsMissingCodesMark(), c.codesMark);
    EXPECT_EQ(w->isItemOpaque(w->unavailable()), c.opaque);
  }
}

// The line's options are looked up in the catalog's groups, the group by realId and the option by
// name. One applied option that is off sale or cannot be found makes the whole line unavailable.
TEST_F(CheckLineView, AppliedOptionsMustStillBeOnSale) {
  auto group = std::make_shared<sales::Modifier>();
  group->realId = QStringLiteral("sauces");
  group->name = QStringLiteral("Соусы");
  // The catalog holds one option for each state of the flag: on sale, off sale and no entry for
  // org1.
  group->options = {viewOption("Сырный", 1, 30, true), viewOption("Кетчуп", 1, 20, false),
                    viewOption("Чесночный", 1, 20, std::nullopt)};
  state->setModifiers({group});
  struct Case {
    const char* what;
    const char* groupId;
    const char* option;
    double applied;
    bool unavailable;
  };
  const Case cases[] = {
      {"on sale", "sauces", "Сырный", 1, false},
      {"off sale here", "sauces", "Кетчуп", 1, true},
      {"no entry for the organization counts as on sale", "sauces", "Чесночный", 1, false},
      {"an option the group no longer has", "sauces", "Барбекю", 1, true},
      {"a group the catalog no longer has", "gone", "Сырный", 1, true},
      {"an option not applied is not asked", "gone", "Сырный", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Borsch itself is on sale, so unavailable() can only follow the options.
    auto line = makeLine(QStringLiteral("borsch"), QStringLiteral("Борщ"), 1, 100);
    auto own = std::make_shared<sales::Modifier>();
    own->realId = QString::fromLatin1(c.groupId);
    // The line's own copy says "on sale" in every case, so an expected true shows that the catalog
    // is asked and not the copy.
    own->options = {viewOption(c.option, c.applied, 30)};
    line->modifiers = {own};
    current({line});
    auto w = view(line);
    EXPECT_EQ(w->hasUnavailableAppliedModifiers(), c.unavailable);
    EXPECT_EQ(w->unavailable(), c.unavailable);
  }
}

// In table mode a line is highlighted only when its id, its serving and its guest are all the
// selected ones. In quick mode the id alone decides.
TEST_F(CheckLineView, HighlightFollowsTheSelectedPlace) {
  struct Case {
    const char* what;
    bool tableMode;
    std::optional<double> selectedServing;
    std::optional<double> selectedGuest;
    double lineGuest;
    const char* selectedLine;
    bool highlighted;
  };
  const Case cases[] = {
      {"table mode, its serving and guest", true, 1, 2, 2, "u_borsch", true},
      {"table mode, another guest", true, 1, 1, 2, "u_borsch", false},
      {"table mode, no serving chosen", true, std::nullopt, 2, 2, "u_borsch", false},
      {"table mode, another line chosen", true, 1, 2, 2, "u_other", false},
      {"quick mode, any place", false, std::nullopt, std::nullopt, 2, "u_borsch", true},
      {"nothing chosen on the page", false, std::nullopt, std::nullopt, 2, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setTableMode(c.tableMode);
    auto line = makeLine(QStringLiteral("borsch"), QStringLiteral("Борщ"), 1, 100);
    line->servingNumber = sales::Number(qint64(1));
    line->tablePersonNumber = sales::Number(qint64(c.lineGuest));
    // The check has a table in every case, the quick ones included, so it is the terminal's mode
    // and not the check's table that decides here.
    current({line}, QStringLiteral("Стол 5"));
    state->setSelectedServingNumber(c.selectedServing);
    state->setSelectedTablePersonNumber(c.selectedGuest);
    auto serving = std::make_shared<sales::Serving>();
    serving->servingNumber = sales::Number(qint64(1));
    CurrentCheckItemInputs inputs;
    inputs.serving = serving;
    inputs.guestNumber = c.lineGuest;
    if (c.selectedLine) inputs.selectedLineId = QString::fromLatin1(c.selectedLine);
    EXPECT_EQ(view(line, inputs)->isHighlighted(), c.highlighted);
  }
  // An own check with a table follows the editor's own selection; without a table, every line counts.
  auto line = makeLine(QStringLiteral("borsch"), QStringLiteral("Борщ"), 1, 100);
  // The loop ends in quick mode, so for an own check the table name decides: with a table the
  // highlight needs ownSelection, without one the matching line id is enough.
  auto preorder = storedCheck(QStringLiteral("P"), QStringLiteral("5"), QStringLiteral("Стол 2"));
  CurrentCheckItemInputs own;
  own.ownCheck = preorder;
  own.selectedLineId = QStringLiteral("u_borsch");
  EXPECT_FALSE(view(line, own)->isHighlighted());
  own.ownSelection = true;
  EXPECT_TRUE(view(line, own)->isHighlighted());
  // The inputs hold the same check object, so clearing the table here reaches the next view.
  preorder->tableName.reset();
  own.ownSelection = false;
  EXPECT_TRUE(view(line, own)->isHighlighted());
}

// Nothing is selected beforehand, so serving 2 and guest 3 can only come from the tap. The
// callback must run exactly once, with the line's id in the check and the same product object.
TEST_F(CheckLineView, TapSelectsTheLinesPlaceThenTellsThePage) {
  setTableMode(true);
  auto line = makeLine(QStringLiteral("borsch"), QStringLiteral("Борщ"), 1, 100);
  line->servingNumber = sales::Number(qint64(2));
  line->tablePersonNumber = sales::Number(qint64(3));
  current({line}, QStringLiteral("Стол 5"));
  auto serving = std::make_shared<sales::Serving>();
  serving->servingNumber = sales::Number(qint64(2));
  // Declared before the widget because the callback refers to it, and so it outlives the widget.
  std::vector<std::pair<std::optional<QString>, LinePtr>> taps;
  CurrentCheckItemInputs inputs;
  inputs.serving = serving;
  inputs.guestNumber = 3;
  inputs.onTap = [&](std::optional<QString> id, LinePtr product) { taps.emplace_back(id, product); };
  auto w = view(line, inputs);
  w->show();
  QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(500, 10));
  EXPECT_EQ(state->getSelectedServingNumber(), 2.0);
  EXPECT_EQ(state->getSelectedTablePersonNumber(), 3.0);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].first, QStringLiteral("u_borsch"));
  EXPECT_EQ(taps[0].second, line);

  // On the customer display a tap changes nothing.
  state->setSelectedServingNumber(std::nullopt);
  CurrentCheckItemInputs display;
  display.displayMode = true;
  display.serving = serving;
  // A callback is given here too, so it is the display mode that keeps the tap from selecting, not
  // the lack of a handler.
  display.onTap = [](std::optional<QString>, LinePtr) {};
  auto d = view(line, display);
  d->show();
  QTest::mouseClick(d.get(), Qt::LeftButton, {}, QPoint(100, 10));
  EXPECT_EQ(state->getSelectedServingNumber(), std::nullopt);
}

// The widget hears of every change of the state but should redraw only when its own answer
// changes. Here kvas goes from off sale to on sale.
TEST_F(CheckLineView, OnlyAChangeOfAvailabilityRepaintsTheLine) {
  auto line = makeLine(QStringLiteral("kvas"), QStringLiteral("Квас"), 1, 90);
  current({line});
  auto w = view(line);
  w->show();
  pumpEvents();
  // Qt delivers paint events through the event loop, so each count is read only after pumping;
  // this one is the baseline once the first painting is done.
  const int painted = w->paintCount();
  ASSERT_TRUE(w->unavailable());
  // Nothing about the line has changed, so the count must stay the same.
  state->notify();  // some other change of the state
  pumpEvents();
  EXPECT_EQ(w->paintCount(), painted);
  loadCatalog({{QStringLiteral("kvas"), true}});
  state->notify();
  pumpEvents();
  EXPECT_FALSE(w->unavailable());
  EXPECT_GT(w->paintCount(), painted);
}

// An option at 15 less 10 % costs 13.50. Applied twice on a line of two it comes to 13.50 × 2 × 2
// = 54.00.
TEST_F(CheckLineView, OptionPricesComeFromThePricingEngineWithTheCheck) {
  auto line = makeLine(QStringLiteral("borsch"), QStringLiteral("Борщ"), 2, 100);
  auto group = std::make_shared<sales::Modifier>();
  group->realId = QStringLiteral("extras");
  group->options = {viewOption("Сметана", 2, 15)};
  line->modifiers = {group};
  // The line's discount of 10 % takes in the options.
  auto d = viewDiscount("Десять", "percentage", 10);
  // Without this flag the discount would leave the options alone and the price would stay 15.00.
  d->includeModifiers = true;
  line->appliedDiscount = d;
  current({line});
  auto w = view(line);
  ASSERT_EQ(w->texts().options.size(), 1u);
  EXPECT_EQ(w->texts().options[0].price, QStringLiteral("13.50"));
  EXPECT_EQ(w->texts().options[0].total, QStringLiteral("54.00"));
}

// Renders the same widgets in three settings, a quick check, a table check and the customer
// display, for judging by eye; nothing is compared here.
TEST_F(CheckLineView, Screenshots) {
  setCurrency(QStringLiteral("RUB"));
  auto sauces = std::make_shared<sales::Modifier>();
  sauces->realId = QStringLiteral("sauces");
  sauces->name = QStringLiteral("Соусы");
  sauces->options = {viewOption("Сырный соус", 2, 30), viewOption("Кетчуп", 1, 20)};
  state->setModifiers({sauces});
  auto pizzaRoot = std::make_shared<sales::ProductCategory>();
  pizzaRoot->id = QStringLiteral("pizza");
  pizzaRoot->name = QStringLiteral("Пицца-конструктор");
  pizzaRoot->constructorType = true;
  auto base = std::make_shared<sales::ProductCategory>();
  base->id = QStringLiteral("base");
  base->name = QStringLiteral("Основа");
  // The link to the parent category is what makes a line in "base" part of the pizza constructor
  // and gives it the parent's name.
  base->parentCategoryId = QStringLiteral("pizza");
  state->setCategories({pizzaRoot, base});
  loadCatalog({{QStringLiteral("borsch"), true}, {QStringLiteral("dough"), true}, {QStringLiteral("wine"), true},
               {QStringLiteral("kvas"), false}});

  auto borsch = makeLine(QStringLiteral("borsch"), QStringLiteral("Борщ украинский со сметаной и пампушками"), 2, 320);
  // Set by hand to agree with the 10 % discount below: 320 × 0.9 = 288.
  borsch->priceWithDiscounts = sales::Number(288.0);
  auto ownSauces = sauces->makeCopy();
  borsch->modifiers = {ownSauces};
  borsch->appliedDiscount = viewDiscount("Счастливый час", "percentage", 10);
  borsch->productComments = QStringLiteral("без чеснока, подать горячим");
  auto dough = makeLine(QStringLiteral("dough"), QStringLiteral("Тонкое тесто"), 6, 150);
  dough->categories = {QStringLiteral("base")};
  // The id matches the key in constructorQuantityMap below, where 3 sets are stored, so the 6
  // pieces show as 2 per set.
  dough->constructorId = QStringLiteral("2");
  auto wine = makeLine(QStringLiteral("wine"), QStringLiteral("Вино красное, бокал"), 1, 450);
  wine->needCheckMark = true;
  auto kvas = makeLine(QStringLiteral("kvas"), QStringLiteral("Квас"), 1, 120);
  kvas->appliedDiscounts = sales::DiscountList{viewDiscount("Обед", "fix_price", 50), viewDiscount("Ночная наценка", "percentage", -5)};

  auto quick = current({borsch, dough, wine, kvas});
  quick->constructorQuantityMap = std::make_shared<Json>(Json::object({{"2", 3}}));
  std::vector<CurrentCheckItemInputs> items;
  // Only the first line of the column is flagged as such.
  bool first = true;
  for (const auto& l : quick->productsOrdered) {
    CurrentCheckItemInputs in;
    in.line = l;
    in.firstLine = first;
    // Every item gets the same selected id, and each widget compares it with its own line, so only
    // the dough is highlighted.
    in.selectedLineId = QStringLiteral("u_dough");
    first = false;
    items.push_back(in);
  }
  window->resize(640, 520);
  QWidget* list = column(window.get(), items);
  list->setGeometry(window->rect());
  // A child added to a window that is already visible stays hidden until it is shown itself.
  list->show();
  // Lets layout and painting happen before the picture is taken.
  pumpEvents();
  saveScreenshot(window.get(), QStringLiteral("check_lines_quick"));
  delete list;

  // A table check: serving 1, guests 1 and 2; guest 2 chosen.
  setTableMode(true);
  auto soup = makeLine(QStringLiteral("borsch"), QStringLiteral("Борщ"), 1, 320);
  soup->servingNumber = sales::Number(qint64(1));
  soup->tablePersonNumber = sales::Number(qint64(1));
  soup->modifiers = {sauces->makeCopy()};
  auto glass = makeLine(QStringLiteral("wine"), QStringLiteral("Вино красное, бокал"), 2, 450);
  glass->servingNumber = sales::Number(qint64(1));
  glass->tablePersonNumber = sales::Number(qint64(2));
  glass->needCheckMark = true;
  glass->appliedDiscount = viewDiscount("Сомелье", "fix_price", 100);
  auto drink = makeLine(QStringLiteral("kvas"), QStringLiteral("Квас"), 1, 120);
  drink->servingNumber = sales::Number(qint64(1));
  drink->tablePersonNumber = sales::Number(qint64(2));
  current({soup, glass, drink}, QStringLiteral("Стол 5"));
  // Together with the selected line u_wine this highlights the glass only: the soup belongs to
  // guest 1, and the drink has another id.
  state->setSelectedServingNumber(1);
  state->setSelectedTablePersonNumber(2);
  auto serving = std::make_shared<sales::Serving>();
  serving->servingNumber = sales::Number(qint64(1));
  items.clear();
  // Each entry gives the line, its guest and whether it opens that guest's block, so firstLine is
  // true once per guest and not once per column.
  for (const auto& [l, guest, firstOfGuest] : {std::tuple{soup, 1.0, true}, std::tuple{glass, 2.0, true}, std::tuple{drink, 2.0, false}}) {
    CurrentCheckItemInputs in;
    in.line = l;
    in.serving = serving;
    in.guestNumber = guest;
    in.firstLine = firstOfGuest;
    in.selectedLineId = QStringLiteral("u_wine");
    items.push_back(in);
  }
  list = column(window.get(), items);
  list->setGeometry(window->rect());
  list->show();
  pumpEvents();
  saveScreenshot(window.get(), QStringLiteral("check_lines_table"));
  delete list;

  // The customer display's lines.
  items.clear();
  for (const auto& l : {soup, glass}) {
    CurrentCheckItemInputs in;
    in.line = l;
    // Compares pointers, so it is true for the soup object alone.
    in.firstLine = l == soup;
    in.displayMode = true;
    in.background = QColor(0xFFF1F8E9);
    in.onTap = [](std::optional<QString>, LinePtr) {};
    items.push_back(in);
  }
  list = column(window.get(), items);
  list->setGeometry(window->rect());
  list->show();
  pumpEvents();
  // This last column is not deleted here; it goes with the window in TearDown.
  saveScreenshot(window.get(), QStringLiteral("check_lines_display"));
}

TEST_F(CheckLineView, ArabicLinesRunFromTheRight) {
  // The scope is tied to the window and, being local, is gone before TearDown deletes it.
  l10n::LocalizationScope scope(window.get());
  scope.setLocale(l10n::Locale(QStringLiteral("ar"), QStringLiteral("AE")));
  // Set on the window because child widgets inherit the direction; the check on the first view
  // below shows that it arrives there.
  window->setLayoutDirection(Qt::RightToLeft);
  setCurrency(QStringLiteral("AED"));
  auto soup = makeLine(QStringLiteral("borsch"), QStringLiteral("Borscht"), 2, 32);
  soup->appliedDiscount = viewDiscount("Lunch", "fix_price", 5);
  soup->productComments = QStringLiteral("no garlic");
  auto wine = makeLine(QStringLiteral("wine"), QStringLiteral("Red wine"), 1, 45);
  wine->needCheckMark = true;
  current({soup, wine});
  std::vector<CurrentCheckItemInputs> items;
  for (const auto& l : {soup, wine}) {
    CurrentCheckItemInputs in;
    in.line = l;
    in.firstLine = l == soup;
    items.push_back(in);
  }
  window->resize(640, 260);
  QWidget* list = column(window.get(), items);
  list->setGeometry(window->rect());
  list->show();
  pumpEvents();
  // The first view is the soup's, the only one of the two lines with a discount, so reading
  // discounts[0] below depends on the soup staying first.
  auto* first = list->findChild<CurrentCheckItemWidget*>();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(first->texts().discounts[0].price, QStringLiteral("5 د.إ"));
  saveScreenshot(window.get(), QStringLiteral("check_lines_arabic"));
}

}  // namespace
}  // namespace zelmora::testing
