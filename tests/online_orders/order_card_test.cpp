// Online-order cards built from the golden orders of every source and from
// orders made here: what each card shows and leaves out, its taps (map link,
// call, product page, the edit pencil's order page) with the failures of a
// device that cannot open them, a rebuild that keeps an unchanged card, and
// the pictures: delivery, kiosk, marketplace, cancelled, another
// organization, constructors with modifiers, every timestamp part, Arabic.

#include "components/dialog_manager.h"
#include "components/kitchen_item/kitchen_item_images.h"
#include "components/order_item/order_card_marks.h"
#include "components/order_item/order_widget.h"
#include "components/order_item/order_widget_hooks.h"
#include "components/part_fade_effect.h"
#include "components/url_launcher.h"
#include "l10n/localization.h"
#include "records/cooking_place.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "support/app_state_fixture.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <nlohmann/json.hpp>

#include <map>

namespace zelmora::testing {
namespace {

using ui::OrderWidget;
using OrderPtr = std::shared_ptr<sales::Order>;

// Gives the cases a signed-in terminal of org1 with its cloud reachable, a second organization, a
// known kitchen and a launcher that records instead of opening. The cards live in one window owned
// by the fixture, so the pointers returned by show() stay valid until the next show() or TearDown.
class OrderCardTest : public AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    // A copy of the hooks, since cases replace them in the shared instance; TearDown puts it back.
    hooksBefore = ui::OrderWidgetHooks::instance();
    // Makes org1 the terminal's own organization. An order whose spot is org2 then counts as
    // another organization's.
    storeTerminalIdentity(QStringLiteral("terminal-1"), QStringLiteral("org1"), QStringLiteral("demo"));
    auto own = std::make_shared<sales::Organization>();
    own->id = QStringLiteral("org1");
    own->spotName = QStringLiteral("Центральная");
    own->color = QStringLiteral("#E53935");
    auto other = std::make_shared<sales::Organization>();
    other->id = QStringLiteral("org2");
    other->spotName = QStringLiteral("Набережная");
    // Written without the hash sign, unlike the first colour, so both spellings go through the
    // card.
    other->color = QStringLiteral("3949AB");
    state->setOrganizations({own, other});
    auto kitchen = std::make_shared<sales::CookingPlace>();
    kitchen->id = QStringLiteral("cp1");
    kitchen->name = QStringLiteral("Горячий цех");
    state->setCookingPlaces({kitchen});
    auto staff = std::make_shared<sales::StaffMember>();
    staff->id = QStringLiteral("staff-1");
    staff->name = QStringLiteral("Мария");
    // The mainOrdersActions right and the live cloud connection set below are what the edit pencil
    // needs to appear.
    staff->accessModules = std::make_shared<Json>(Json{{"mainOrdersActions", true}, {"allOrders", true}});
    state->setAuthenticatedStaffMember(staff);
    state->setCloudConnectionAlive(true);
    ui::setUrlLauncher([this](const QUrl& url) {
      // The link is recorded before the answer is given, so refused attempts are listed too. The
      // lambda reads launcherOpens at the time of the tap, which lets a case change the answer
      // halfway.
      opened << url.toString();
      return launcherOpens;
    });
    // The goldens' picture, as the image cache would have decoded it.
    QImage picture(256, 256, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0xF4, 0xA2, 0x61));
    QPainter p(&picture);
    p.setBrush(QColor(0x8D, 0x4B, 0x2A));
    p.drawEllipse(40, 60, 176, 120);
    // The painter lives on to the end of SetUp, so it is ended here, before the picture is handed
    // over.
    p.end();
    // Stored under the picture's address, so the cards find it without a download.
    ui::KitchenItemImages::instance().putDecoded(QStringLiteral("https://img.example/b.png"), picture);
  }
  void TearDown() override {
    // The cards refer to the state, so they have to go before the base class takes it down.
    window.reset();
    // The installed launcher holds a pointer to this fixture and must not outlive it.
    ui::setUrlLauncher(nullptr);
    // The screens' own hooks again, not the case's.
    ui::OrderWidgetHooks::instance() = hooksBefore;
    // With no window here, the card's errors wait for a frame: not for the next test's.
    ui::DialogManager::takeWaitingErrors();
    AppStateFixture::TearDown();
  }

  static Json golden(const char* name) {
    QFile f(qEnvironmentVariable("ZELMORA_SOURCE_DIR") + QStringLiteral("/tests/records/data/orders/") +
            QString::fromLatin1(name) + QStringLiteral(".json"));
    // A function that returns a value cannot use ASSERT here. If the file is missing, the name is
    // reported and parsing the empty text then throws, which ends the case.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return Json::parse(f.readAll().toStdString());
  }
  static OrderPtr order(const Json& json) { return sales::Order::fromJson(json); }
  // A golden order due today at 13:30 local time, created at 11:05.
  static Json today(Json j) {
    // Written without a zone and shown as it stands, 13:30. The stamps marked Z elsewhere are
    // moved by three hours.
    j["makeUntilDateTime"] = "2024-03-05 13:30:00.000";
    j["createdDateTime"] = "2024-03-05 11:05:00.000";
    return j;
  }

  static std::shared_ptr<sales::Product> line(const char* name, double quantity, const char* constructorId,
                                              std::initializer_list<std::pair<const char*, double>> options = {}) {
    auto p = std::make_shared<sales::Product>();
    p->name = QString::fromUtf8(name);
    p->setQuantity(sales::quantityNumber(quantity));
    if (constructorId) p->constructorId = QString::fromLatin1(constructorId);
    // All the options share one modifier group here, and the group is attached only if it has any,
    // so a plain line carries no empty modifier.
    auto g = std::make_shared<sales::Modifier>();
    for (auto [n, q] : options) {
      auto o = std::make_shared<sales::ModifierOption>();
      o->name = QString::fromUtf8(n);
      o->appliedQuantity = sales::quantityNumber(q);
      g->options.push_back(o);
    }
    if (!g->options.empty()) p->modifiers.push_back(g);
    return p;
  }

  // The cards side by side in columns of `width`, each as tall as its width
  // needs (rows top-aligned, as in the grid), shown, pictures faded in.
  std::vector<OrderWidget*> show(const std::vector<OrderPtr>& orders, int columns = 3, int width = 380,
                                 bool rightToLeft = false) {
    // Replaces the window of an earlier call and deletes that window's cards with it.
    window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    if (rightToLeft) window->setLayoutDirection(Qt::RightToLeft);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF7));
    window->setPalette(pal);
    std::vector<OrderWidget*> cards;
    int y = 8, rowHeight = 0;
    for (std::size_t i = 0; i < orders.size(); ++i) {
      // The window is the card's parent and owns it; the vector only lends the pointers. The 0 is
      // the period, the one for today.
      auto* card = new OrderWidget(*state, orders[i], 0, nullptr, window.get());
      const int column = int(i) % columns;
      if (column == 0 && i > 0) {
        // A new row starts below the tallest card of the row just finished.
        y += rowHeight + 8;
        rowHeight = 0;
      }
      // The height has to be asked before the geometry is set, because it depends on how the texts
      // wrap at this width.
      const int h = card->heightForWidth(width);
      // From the right the column index is mirrored: with two columns of 380 the first card stands
      // at 8 + 1 * 388 = 396 and the second at 8.
      const int x = 8 + (rightToLeft ? columns - 1 - column : column) * (width + 8);
      card->setGeometry(x, y, width, h);
      rowHeight = std::max(rowHeight, h);
      cards.push_back(card);
    }
    // Wide enough for the columns in use: a single card with three columns allowed gives 8 + 388 =
    // 396.
    window->resize(8 + std::min<int>(columns, int(orders.size())) * (width + 8), y + rowHeight + 8);
    window->show();
    pumpEvents();
    zelmora::testing::awaitCallsBeforeFakeStep();
    // Animations run on the fake clock, so without this step the pictures would still be in the
    // middle of their fade when texts and pixels are read. The events pumped afterwards let the
    // last frame be drawn.
    clock.advanceMs(400);
    pumpEvents(std::chrono::milliseconds(40));
    return cards;
  }
  void shoot(const QString& name) { saveScreenshot(window.get(), name); }

  std::unique_ptr<QWidget> window;
  QStringList opened;
  bool launcherOpens = true;
  ui::OrderWidgetHooks hooksBefore;
};

TEST_F(OrderCardTest, DeliveryKioskMarketplaceAndCancelled) {
  Json web = today(golden("web_page"));
  // The golden order is completed with the parts the card should join or trim. The entrance and
  // the intercom of the expected address are not set here and come from the golden file.
  web["clientCity"] = "Казань";
  web["clientAddressFlat"] = "15";
  web["clientAddressFloor"] = "4";
  // The spaces around the comment must be gone from the shown text.
  web["clientComments"] = "  Позвонить за 10 минут  ";
  web["selectedPromocodeId"] = "promo-1";
  web["selectedPromocodeName"] = "ВЕСНА";
  web["cutleryAmount"] = 2;
  const auto cards = show({order(web), order(today(golden("kiosk"))), order(today(golden("marketplace"))),
                           order(today(golden("cancelled")))},
                          2);
  const QStringList delivery = cards[0]->shownTexts();
  // The texts are compared whole, so the address also proves the order of its parts and the city
  // put in front of it.
  for (const char* text : {"Доставка", "200 ₽", "Казань, ул. Садовая, 12, кв. / офис 15, подъезд 2, этаж 4, домофон 4К", "3.50 км",
                           "Позвонить за 10 минут", "Купон: ВЕСНА", "Одноразовые приборы", "2 шт.", "К 13:30",
                           "ВСЁ ГОТОВО!", "ЦЕНТРАЛЬНАЯ"})
    EXPECT_TRUE(delivery.contains(QString::fromUtf8(text))) << text << " in " << delivery.join(u'|').toStdString();
  EXPECT_EQ(cards[0]->facts().sameOrganization, true);
  EXPECT_NE(cards[0]->editPencil(), nullptr) << "orders-actions right and the cloud reachable";

  const QStringList kiosk = cards[1]->shownTexts();
  // The kiosk's queue number takes the place of the order number.
  EXPECT_TRUE(kiosk.contains(u"42"_qs)) << "the queue number in the number box";
  // Matches by part of the text, because the guest's name after the prefix comes from the golden
  // file.
  EXPECT_TRUE(kiosk.filter(u"КИОСК · "_qs).size() == 1);
  EXPECT_TRUE(kiosk.contains(u"Оплачено"_qs));
  // A part the card leaves out is not built at all, so asking for it gives null and not a hidden
  // widget.
  EXPECT_EQ(cards[1]->part(u"orderDelivery"_qs), nullptr);
  auto* source = cards[1]->findChild<ui::OrderMarkView*>(u"orderSource"_qs);
  // The mark is read next, so a missing one has to end the case.
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->mark(), ui::OrderMark::kiosk);

  auto* logo = cards[2]->findChild<ui::OrderMarkView*>(u"orderMarketplace"_qs);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->mark(), ui::OrderMark::yandexEats);
  // The logo is a picture; this short text is what can be read in its place.
  EXPECT_EQ(logo->accessibleName(), "YE");
  EXPECT_FALSE(cards[2]->shownTexts().contains(u"Ожидаем готовность заказа..."_qs)) << "with the courier";

  const QStringList cancelled = cards[3]->shownTexts();
  EXPECT_TRUE(cancelled.contains(u"ОТМЕНЁН"_qs));
  // A cancelled order waits for nothing, so the waiting status must be gone along with the
  // cancelled label appearing.
  EXPECT_FALSE(cancelled.contains(u"Ожидаем готовность заказа..."_qs));
  shoot(u"order_cards_delivery_kiosk_marketplace_cancelled"_qs);
}

TEST_F(OrderCardTest, AnotherOrganizationIsFadedWithoutItsBadges) {
  Json mine = today(golden("guest_app"));
  Json j = mine;
  j["_id"] = "ord-other";
  j["spot"] = "org2";
  // Two guest badges, a cooking state and a finished kitchen give the card everything that another
  // organization's card has to hold back.
  j["hardGuest"] = true;
  j["blacklist"] = true;
  j["orderState"] = "Готовится";
  j["cookingPlacesFinishDateTimeMap"] = {{"cp1", "2024-03-05T08:20:00.000"}};
  // Copied after the badges are set, so the two orders differ only in id and spot. Whatever the
  // cards show differently comes from the organization.
  Json own = j;
  own["_id"] = "ord-own";
  own["spot"] = "org1";
  const auto cards = show({order(own), order(j)}, 2);
  // No effect at all on the own card, and not one with an opacity of 1.
  EXPECT_EQ(cards[0]->graphicsEffect(), nullptr);
  const QStringList ownTexts = cards[0]->shownTexts();
  for (const char* text : {"СЛОЖНЫЙ", "ЧЁРНЫЙ СПИСОК", "ВСЁ ГОТОВО!"})
    EXPECT_TRUE(ownTexts.contains(QString::fromUtf8(text))) << text;
  auto* faded = qobject_cast<ui::PartFadeEffect*>(cards[1]->graphicsEffect());
  ASSERT_NE(faded, nullptr);
  EXPECT_DOUBLE_EQ(faded->opacity(), 0.4);
  const QStringList other = cards[1]->shownTexts();
  for (const char* text : {"СЛОЖНЫЙ", "ЧЁРНЫЙ СПИСОК", "ВСЁ ГОТОВО!"})
    EXPECT_FALSE(other.contains(QString::fromUtf8(text))) << text;
  // The organization's name is not one of the hidden badges: it tells whose order the faded card
  // is.
  EXPECT_TRUE(other.contains(u"НАБЕРЕЖНАЯ"_qs));

  // The other organization's pencil opens nothing; the own one opens the order page.
  std::vector<std::pair<QString, int>> openedPages;
  // Set after the cards are built, which works because the hook is looked up at the tap. The
  // lambda refers to a local list, so it must not be called after this case; TearDown restores the
  // former hooks.
  ui::OrderWidgetHooks::instance().orderMenuPage = [&](QWidget*, AppStateModel&, OrderPtr o, QString source, std::optional<int> period) {
    // The id and the source are joined into one text, and a missing period becomes -1, so it
    // cannot be taken for today's 0.
    openedPages.emplace_back(o->id.value_or(QString()) + u'/' + source, period.value_or(-1));
  };
  // The pencil is present on the faded card as well; it is the tap that has no result there.
  ASSERT_NE(cards[1]->editPencil(), nullptr);
  QTest::mouseClick(cards[1]->editPencil(), Qt::LeftButton);
  EXPECT_TRUE(openedPages.empty());
  QTest::mouseClick(cards[0]->editPencil(), Qt::LeftButton);
  ASSERT_EQ(openedPages.size(), 1u);
  EXPECT_EQ(openedPages[0].first, "ord-own/recent");
  EXPECT_EQ(openedPages[0].second, 0);
  shoot(u"order_cards_own_and_other_organization"_qs);

  // Without the cloud the pencil goes.
  state->setCloudConnectionAlive(false);
  // The same record and period still cause a rebuild here, because the cloud connection has
  // changed since the last one. Without such a change setOrder returns false, as
  // UnchangedRecordKeepsTheCard shows.
  EXPECT_TRUE(cards[0]->setOrder(cards[0]->order(), 0));
  EXPECT_EQ(cards[0]->editPencil(), nullptr);
}

// Drawn in place in the window's backing store, a faded card is the same
// picture as one rendered apart and laid over the backdrop at 0.4 (into a
// pixmap, as a grab does): every pixel within 2 of it.
TEST_F(OrderCardTest, AFadedCardDrawnInPlaceLooksAsOneRenderedApart) {
  Json j = today(golden("guest_app"));
  j["spot"] = "org2";
  j["orderState"] = "Готовится";
  const auto cards = show({order(j)}, 1);
  ASSERT_NE(qobject_cast<ui::PartFadeEffect*>(cards[0]->graphicsEffect()), nullptr);
  const QSize size = window->size();
  // Draws at once and not at the next event, so the grab below finds the finished picture.
  window->repaint();
  // Takes the pixels that were really drawn for the window. The conversion and the cut give both
  // pictures the same format and size, which the loop over pixels needs.
  const QImage inPlace = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied).copy(QRect(QPoint(), size));
  QPixmap apart(size);
  // A new pixmap has undefined contents, so it is cleared before the window is drawn over it.
  apart.fill(Qt::transparent);
  window->render(&apart);
  const QImage expected = apart.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  int worst = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const QRgb a = inPlace.pixel(x, y);
      const QRgb b = expected.pixel(x, y);
      // Keeps the largest difference found in any channel, alpha included, so a single bad pixel
      // is enough to fail.
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                        std::abs(qAlpha(a) - qAlpha(b))});
    }
  EXPECT_LE(worst, 2);
  // The card is faded at all: its own picture differs from the plain one.
  cards[0]->setGraphicsEffect(nullptr);
  // The same size and format as inPlace, since images of different formats would count as
  // different whatever they show.
  QImage plain(size, QImage::Format_ARGB32_Premultiplied);
  plain.fill(Qt::transparent);
  window->render(&plain);
  EXPECT_NE(plain, inPlace);
}

// A faded card is drawn as one at 0.4, yet a pulse of its badge repaints the
// badge alone: the card's other parts are not drawn again at every frame.
TEST_F(OrderCardTest, AFadedCardsPulsingBadgeRepaintsOnlyTheBadge) {
  Json j = today(golden("guest_app"));
  j["spot"] = "org2";
  // The cancelled label is the one that pulses, and the spot of org2 above gives the card its
  // fade.
  j["canceledByClient"] = true;
  const auto cards = show({order(j)}, 1);
  ASSERT_NE(qobject_cast<ui::PartFadeEffect*>(cards[0]->graphicsEffect()), nullptr);
  QWidget* badge = cards[0]->part(u"badgeFlickeringLabel"_qs);
  QWidget* total = cards[0]->part(u"orderTotal"_qs);
  ASSERT_TRUE(badge && total);

  struct PaintCounter : QObject {
    std::map<QObject*, int> paints;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints[watched];
      // False lets the event go on to the widget, so counting does not stop the painting.
      return false;
    }
  } counter;
  // Installed after show(), so the first painting of the card is not counted. The counter is
  // destroyed before the window, and Qt then drops it as a filter.
  badge->installEventFilter(&counter);
  total->installEventFilter(&counter);
  // Eight steps of 40 ms cover 320 ms of the pulse. Pumping the events after each step lets that
  // frame be painted before the next.
  for (int frame = 0; frame < 8; ++frame) {
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(40);
    pumpEvents();
  }
  EXPECT_GT(counter.paints[badge], 0) << "the badge pulses";
  // If the effect redrew the whole card for a change in the badge, the total would be counted here
  // too.
  EXPECT_EQ(counter.paints[total], 0) << "the rest of the card stays as painted";

}

TEST_F(OrderCardTest, ConstructorsAndEveryTimestampPart) {
  Json j = today(golden("web_page"));
  j["_id"] = "ord-constructors";
  j["orderState"] = "Выполнен";
  j["constructorQuantityMap"] = {{"7", 2}};
  OrderPtr constructors = order(j);
  auto plain = line("Морс клюквенный", 3, nullptr, {{"Лёд", 2}});
  // Sold by weight, so 250 is shown with its unit and not as a number of pieces.
  auto weighed = line("Сыр моцарелла", 250, nullptr);
  weighed->sellByWeight = true;
  // Plain lines stand between those of constructor 7, so the card has to sort them out: the plain
  // ones first, then the constructor's three lines together.
  constructors->productsOrdered = {line("Лаваш", 1, "7", {{"Острый", 1}}), plain, line("Курица", 2, "7", {{"Сыр", 1}}),
                                   weighed, line("Соус чесночный", 1, "7", {{"Кинза", 1}, {"Халапеньо", 2}})};

  Json t = today(golden("marketplace"));
  t["_id"] = "ord-stamps";
  t["orderState"] = "Выполнен";
  t["createdDateTime"] = "2024-03-05T08:05:00Z";
  t["acceptedDateTime"] = "2024-03-05T08:10:00Z";
  t["acceptedSpot"] = "org1";
  // These finish times carry no zone and are still read as UTC: 08:30 is shown as 11:30. The place
  // "cp-gone" is not among the state's cooking places and gets the general word.
  t["cookingPlacesFinishDateTimeMap"] = {{"cp1", "2024-03-05T08:30:00.000"}, {"cp-gone", "2024-03-05T08:32:00.000"}};
  t["courierApplied"] = {{"name", "Пётр"}, {"id", "c-1"}};
  t["courierAppliedDateTime"] = "2024-03-05T08:35:00Z";
  t["finishedDateTime"] = "2024-03-05T08:40:00Z";
  t["courierDeliveredDateTime"] = "2024-03-05T09:10:00Z";
  const auto cards = show({constructors, order(t)}, 2, 420);

  const QStringList texts = cards[0]->shownTexts();
  EXPECT_TRUE(texts.contains(u"Конструктор №7:"_qs));
  EXPECT_TRUE(texts.contains(u"×3"_qs));
  EXPECT_TRUE(texts.contains(u"250 г"_qs));
  EXPECT_TRUE(texts.contains(u"ЛЁД × 2"_qs));
  // The constructor's options only once, under its last line.
  EXPECT_FALSE(texts.contains(u"ОСТРЫЙ"_qs));
  // This option belongs to the constructor's middle line, which shows none. Only the options of
  // the last line, the garlic sauce, are expected.
  EXPECT_FALSE(texts.contains(u"СЫР"_qs));
  EXPECT_TRUE(texts.contains(u"КИНЗА"_qs));
  EXPECT_TRUE(texts.contains(u"ХАЛАПЕНЬО × 2"_qs));
  EXPECT_EQ(texts.indexOf(u"Морс клюквенный"_qs) < texts.indexOf(u"Конструктор №7:"_qs), true) << "plain lines first";

  auto* stamps = cards[1]->findChild<QLabel*>(u"orderTimestamps"_qs);
  ASSERT_NE(stamps, nullptr);
  // The five later steps fill the first line, the accepted part starts the second. In Moscow 08:05
  // UTC is 11:05, and the organization is named by its spotName.
  EXPECT_EQ(stamps->text(),
            "Отдан гостю 12:10  •  Уехал 11:40  •  Курьер Пётр 11:35  •  Горячий цех ОК 11:30  •  Цех ОК 11:32\n"
            "Принят 11:10 в Центральная  •  Создан 11:05, 05 марта");
  // The text already holds one line break, so a third line would mean that one of its halves
  // wrapped at this width.
  EXPECT_LT(stamps->height(), 3 * stamps->fontMetrics().lineSpacing()) << "two lines at most";
  shoot(u"order_cards_constructors_and_timestamps"_qs);
}

TEST_F(OrderCardTest, TapsOpenLinksOrSayWhyNot) {
  Json j = today(golden("web_page"));
  // Without a plus, which the call link has to add.
  j["clientPhone"] = "79990001122";
  // Ties the order's first line to the catalog product that is added further down.
  j["productsOrdered"][0]["realId"] = "real-burger";
  const auto cards = show({order(j)}, 1);
  OrderWidget* card = cards.front();
  // Empties the list, so the checks below see only what the taps report.
  ui::DialogManager::takeWaitingErrors();

  QTest::mouseClick(card->part(u"orderAddressTap"_qs), Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1);
  // Only the beginning is checked, as the rest of the map link depends on the address.
  EXPECT_TRUE(opened.back().startsWith(u"https://"_qs)) << opened.back().toStdString();
  QTest::mouseClick(card->part(u"orderPhoneTap"_qs), Qt::LeftButton);
  EXPECT_EQ(opened.back(), "tel:+79990001122");
  // The events run first, so a message that either tap raised late would be caught by the check.
  pumpEvents();
  EXPECT_EQ(ui::DialogManager::waitingErrors(), QStringList()) << "opened: nothing to say";

  // A device without a maps application or a dialler: each tap says so, once.
  launcherOpens = false;
  QTest::mouseClick(card->part(u"orderAddressTap"_qs), Qt::LeftButton);
  pumpEvents();
  QTest::mouseClick(card->part(u"orderPhoneTap"_qs), Qt::LeftButton);
  pumpEvents();
  // Compared as a whole list: one message for each tap, in the order of the taps. Taking them also
  // empties the list.
  EXPECT_EQ(ui::DialogManager::takeWaitingErrors(),
            (QStringList{u"Не удалось открыть адрес в 2ГИС."_qs, u"На данном устройстве не поддерживаются звонки."_qs}));

  // A product row opens the catalog's product; a line not in the catalog opens nothing.
  std::vector<QString> pages;
  ui::OrderWidgetHooks::instance().openProductPage = [&](QWidget*, AppStateModel&, std::shared_ptr<sales::Product> p) {
    pages.push_back(p->name);
  };
  QTest::mouseClick(card->part(u"orderProductTap"_qs), Qt::LeftButton);
  // The line already has its realId, but the catalog holds no such product yet, so the tap does
  // nothing.
  EXPECT_TRUE(pages.empty()) << "not in the catalog";
  auto product = std::make_shared<sales::Product>();
  // Named differently from the order's line, so the check can tell that the page gets the
  // catalog's product and not the line itself.
  product->name = QStringLiteral("Бургер из каталога");
  product->realId = QStringLiteral("real-burger");
  product->id = QStringLiteral("p-burger");
  // The card is not rebuilt after this: the product is looked up at the tap.
  state->setProducts({product});
  QTest::mouseClick(card->part(u"orderProductTap"_qs), Qt::LeftButton);
  EXPECT_EQ(pages, std::vector<QString>{u"Бургер из каталога"_qs});
}

TEST_F(OrderCardTest, UnchangedRecordKeepsTheCard) {
  OrderPtr o = order(today(golden("web_page")));
  const auto cards = show({o}, 1);
  OrderWidget* card = cards.front();
  // Kept to compare by address: equal texts would not show whether the widgets were made anew.
  QWidget* firstBody = card->part(u"orderBody"_qs);
  const int builds = card->buildCount();
  // False means nothing was rebuilt; the counter and the body's address confirm it.
  EXPECT_FALSE(card->setOrder(o, 0));
  EXPECT_EQ(card->buildCount(), builds);
  EXPECT_EQ(card->part(u"orderBody"_qs), firstBody) << "the same widgets";
  // Set before the rebuild, to see whether it survives one.
  card->state().isBusy = true;

  // A changed copy and not the record itself, so the card can compare the new values with those of
  // the record it was given first.
  OrderPtr changed = o->makeCopy();
  changed->orderState = sales::Order::stateWithCourier;
  EXPECT_TRUE(card->setOrder(changed, 0));
  // Exactly one build more, so a single change does not cause a second pass.
  EXPECT_EQ(card->buildCount(), builds + 1);
  EXPECT_TRUE(card->state().isBusy) << "the card's own state outlives its rows";
  EXPECT_FALSE(card->shownTexts().contains(u"Ожидаем готовность заказа..."_qs));
  // The record is the same as before, but the period is part of what the card compares.
  EXPECT_TRUE(card->setOrder(changed, 1)) << "another period";
}

TEST_F(OrderCardTest, ArabicCardsRunFromTheRight) {
  l10n::LocalizationScope scope(nullptr);
  scope.setLocale(l10n::Locale(QStringLiteral("ar"), QStringLiteral("AE")));
  l10n::LocalizationScope* previous = l10n::LocalizationScope::appScope();
  // The application's scope now points to a local object, so it has to be set back before this
  // case ends.
  l10n::LocalizationScope::setAppScope(&scope);
  Json t = today(golden("web_page"));
  // The golden order gets an acceptance, so the line of stamps has more than the creation in it.
  t["acceptedDateTime"] = "2024-03-05T08:10:00Z";
  t["acceptedSpot"] = "org1";
  const auto cards = show({order(t), order(today(golden("kiosk")))}, 2, 380, true);
  // The texts were made while the cards were built, so the scope can go back now. Doing it before
  // the first ASSERT means an early exit cannot leave a pointer to the destroyed scope.
  l10n::LocalizationScope::setAppScope(previous);
  const QStringList texts = cards[0]->shownTexts();
  // The label is translated and the time keeps its digits and its value, 13:30.
  EXPECT_TRUE(texts.contains(u"بحلول 13:30"_qs)) << texts.join(u'|').toStdString();
  auto* stamps = cards[0]->findChild<QLabel*>(u"orderTimestamps"_qs);
  ASSERT_NE(stamps, nullptr);
  // The month's name is formed apart from the translated words, so it is checked on its own.
  EXPECT_TRUE(stamps->text().contains(u"مارس"_qs)) << "the month in Arabic: " << stamps->text().toStdString();
  shoot(u"order_cards_arabic"_qs);
}

}  // namespace
}  // namespace zelmora::testing
