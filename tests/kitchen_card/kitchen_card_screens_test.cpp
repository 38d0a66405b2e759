// Pictures of kitchen cards, light and dark: servings with a group of lines
// of no serving, a combo with its badges, comments and the badge line, the
// three timer colours and a finished line, the due label and the number box.
// It also checks what the cards paint: captions, due labels and numbers.

#include "components/kitchen_item/kitchen_item_widget.h"
#include "records/check.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "records/product_date_times_object.h"
#include "support/app_state_fixture.h"
#include "support/screenshot.h"

#include <QHBoxLayout>

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

using ui::KitchenItemWidget;

// Builds three checks by hand, puts one card per check in a row on a single window, and compares
// the texts the cards report as painted before saving a picture of that window. The test runs the
// same path twice, once with the default palette and once with a dark one. The window owns the
// cards and the list beside it holds plain pointers, so the list has to be emptied before a new
// window replaces the old one. Print times are counted back from the application clock, while one
// due time is a fixed date so that its whole label can be compared.
class KitchenCardScreensTest : public AppStateFixture {
 protected:
  // All records share a cooking time of 10, so minutesAgo alone decides how far a line is along:
  // soup at 2 is well inside it, steak at 13 and wine at 20 are past it. The realId has the same
  // "real-" form that line() gives, which makes the soup record and the soup product carry the
  // same "real-soup".
  std::shared_ptr<sales::ProductDateTimesObject> rec(const char* id, const char* name, int minutesAgo,
                                                     std::optional<qint64> serving, double quantity = 1,
                                                     std::optional<QString> combo = {}) {
    auto r = std::make_shared<sales::ProductDateTimesObject>();
    r->uniqueId = QString::fromLatin1(id);
    r->name = QString::fromUtf8(name);
    r->realId = QStringLiteral("real-") + QString::fromLatin1(id);
    r->quantity = sales::Number(quantity);
    r->cookingTime = sales::Number(qint64(10));
    // Without a serving the field stays unset instead of becoming 0; the test expects such a line
    // outside the numbered groups.
    if (serving) r->servingNumber = sales::Number(*serving);
    r->tablePersonNumber = sales::Number(qint64(1));
    r->constructorId = std::move(combo);
    r->productPrintedDateTime = appClock().now().addMinutes(-minutesAgo);
    return r;
  }
  std::shared_ptr<sales::Product> line(const char* id, double price, double quantity,
                                       std::optional<qint64> serving = {}, const char* comment = nullptr) {
    auto p = std::make_shared<sales::Product>();
    p->name = QString::fromLatin1(id);
    p->realId = QStringLiteral("real-") + QString::fromLatin1(id);
    p->price = sales::Number(price);
    p->setQuantity(sales::Number(quantity));
    if (serving) p->servingNumber = sales::Number(*serving);
    p->tablePersonNumber = sales::Number(qint64(1));
    // Comments hold Cyrillic text and need fromUtf8; the ids are plain ASCII, so Latin-1 is enough
    // for them.
    if (comment) p->productComments = QString::fromUtf8(comment);
    return p;
  }

  std::vector<std::shared_ptr<sales::Check>> cardChecks() {
    auto hall = std::make_shared<sales::Check>();
    hall->checkHumanName = QStringLiteral("118");
    hall->checkTechnicalName = QStringLiteral("kc-hall");
    hall->openedBy = QStringLiteral("Мария Иванова");
    hall->hallName = QStringLiteral("Веранда");
    hall->tableName = QStringLiteral("12");
    hall->comments = QStringLiteral("Гость с аллергией на орехи");
    hall->badgeString = QStringLiteral("VIP");
    hall->productsOrdered = {line("soup", 450, 1, 1, "Без сметаны, погорячее"), line("steak", 1290, 1, 2)};
    auto soup = rec("soup", "Борщ с пампушками", 2, 1);
    auto extra = std::make_shared<sales::Modifier>();
    extra->id = QStringLiteral("g1");
    // The first pair spells out its type and the second converts to it. The 2 on the first option
    // is what the test later looks for as "ЧЕСНОК × 2", in capitals although the name here is not.
    for (auto [name, q] : {std::pair{"Чеснок", 2}, {"Сало", 1}}) {
      auto o = std::make_shared<sales::ModifierOption>();
      o->name = QString::fromUtf8(name);
      o->appliedQuantity = sales::Number(qint64(q));
      extra->options.push_back(o);
    }
    soup->modifiers = {extra};
    auto done = rec("bread", "Хлеб", 6, 1);
    // Printed 6 minutes ago and finished 1 minute ago, so this line took 5 of its 10 minutes. It
    // is the one record here with a finish.
    done->productFinishedDateTime = appClock().nowUtc().addMinutes(-1);
    // Serving 1 gets soup and bread, serving 2 gets steak and wine, and the kids' menu has none.
    hall->productsDateTimes = {soup, done, rec("steak", "Стейк рибай", 13, 2), rec("wine", "Глинтвейн", 20, 2, 2),
                               rec("kids", "Детское меню", 1, std::nullopt)};

    auto delivery = std::make_shared<sales::Check>();
    delivery->checkHumanName = QStringLiteral("119");
    delivery->checkTechnicalName = QStringLiteral("kc-delivery");
    delivery->takeaway = sales::Number(qint64(2));
    delivery->onlineOrderNumber = sales::Number(qint64(1045));
    // Relative to the clock, so the painted time is not a constant; the test can compare just the
    // start of this label.
    delivery->makeUntilDateTime = appClock().now().addMinutes(50);
    // 12.5 × 2 gives the "25 ₽" the test expects.
    delivery->productsOrdered = {line("burger", 12.5, 2)};
    // The key must equal the constructorId of the bun and the patty below, both "7"; the fries
    // carry no constructorId and stay outside the combo.
    delivery->constructorQuantityMap = std::make_shared<Json>(Json::object({{"7", 2}}));
    delivery->productsDateTimes = {rec("bun", "Булочка бриошь", 3, std::nullopt, 2, QStringLiteral("7")),
                                   rec("patty", "Котлета из говядины", 3, std::nullopt, 2, QStringLiteral("7")),
                                   rec("fries", "Картофель фри", 12, std::nullopt, 0.5)};

    auto kiosk = std::make_shared<sales::Check>();
    kiosk->checkHumanName = QStringLiteral("120");
    kiosk->checkTechnicalName = QStringLiteral("kc-kiosk");
    kiosk->takeaway = sales::Number(qint64(1));
    kiosk->kioskApiKey = QStringLiteral("kiosk");
    kiosk->electronicQueueNumber = sales::Number(qint64(1207));
    kiosk->openedBy = QStringLiteral("Киоск самообслуживания у входа в торговый центр");
    // A fixed date with single-digit hour, minute, day and month shows the zero padding: the label
    // reads "09:05, 07.03".
    kiosk->makeUntilDateTime = DateTime::local(2024, 3, 7, 9, 5, 0);
    kiosk->productsOrdered = {line("latte", 250, 1)};
    kiosk->productsDateTimes = {rec("latte", "Латте на овсяном молоке с карамельным сиропом и корицей", 5, std::nullopt)};
    return {hall, delivery, kiosk};
  }

  // Assigning the new window deletes the previous one together with its cards, so pointers left in
  // the list from an earlier call would dangle.
  void showCards(bool dark) {
    window = std::make_unique<QWidget>();
    // Child widgets inherit the window's palette, so setting two roles here is enough to hand the
    // cards dark colours.
    if (dark) {
      QPalette p = window->palette();
      p.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
      p.setColor(QPalette::WindowText, Qt::white);
      window->setPalette(p);
    }
    window->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(window.get());
    for (const auto& check : cardChecks()) {
      auto* card = new KitchenItemWidget(*state, check, window.get());
      // Three cards of 360 take 1080 of the 1140 the window is resized to, which leaves 60 for
      // margins and spacing.
      card->setFixedWidth(360);
      // Top alignment lets a short card keep its own height instead of stretching to the tallest
      // one in the row.
      row->addWidget(card, 0, Qt::AlignTop);
      cards.push_back(card);
    }
    window->resize(1140, 620);
    window->show();
    // The cards have to be laid out and painted before paintedTexts() is read.
    pumpEvents();
  }

  std::unique_ptr<QWidget> window;
  std::vector<KitchenItemWidget*> cards;
};

TEST_F(KitchenCardScreensTest, CardsLightAndDark) {
  for (bool dark : {false, true}) {
    cards.clear();
    showCards(dark);
    // The indexes follow the order cardChecks() returns: 0 hall, 1 delivery, 2 kiosk.
    const QStringList hall = cards[0]->paintedTexts();
    EXPECT_TRUE(hall.contains(u"Подача №1"_qs));
    EXPECT_TRUE(hall.contains(u"Подача №2"_qs));
    EXPECT_TRUE(hall.contains(u"Детское меню"_qs));  // no serving: shown after the servings
    EXPECT_TRUE(hall.contains(u"12"_qs));
    EXPECT_TRUE(hall.contains(u"ЧЕСНОК × 2"_qs));
    EXPECT_TRUE(hall.contains(u"Мария Иванова  •  Веранда  •  №118"_qs));
    const QStringList delivery = cards[1]->paintedTexts();
    EXPECT_TRUE(delivery.contains(u"1045"_qs));
    EXPECT_TRUE(delivery.contains(u"Конструктор №7:"_qs));
    EXPECT_TRUE(delivery.contains(u"25 ₽"_qs));
    // filter() matches substrings, so this finds the label whatever its time is and also shows
    // that it is painted once.
    EXPECT_TRUE(delivery.filter(u"Ко времени "_qs).size() == 1);
    EXPECT_TRUE(cards[2]->paintedTexts().contains(u"Ко времени 09:05, 07.03"_qs));
    saveScreenshot(window.get(), dark ? u"kitchen_cards_dark"_qs : u"kitchen_cards_light"_qs);
  }
}

}  // namespace
}  // namespace zelmora::testing
