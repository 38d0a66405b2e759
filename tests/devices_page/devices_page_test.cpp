// The devices page: the restricted page, the panels in each layout, the
// manual form and its sheets, and the whole round on the LAN park through the
// real page: the full discovery, binding a found printer, the bound list's
// reload, unbinding and the auto-repair.

#include "devices_page/devices_page_fixture.h"

#include "screens/common/restricted_page.h"

#include "keyboard/text_view.h"
#include "l10n/localization.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <set>

#include <gtest/gtest.h>

namespace zelmora::ui {
namespace {

using Json = nlohmann::ordered_json;
using testing::pumpEvents;
using testing::runVoidTask;
using standin::LanDevicePark;
using Page = LanDevicePark::Page;

class DevicesPageTest : public testing::DevicesPageFixture {
 protected:
  DevicesPage* open(QSize size) {
    window.resize(size);
    auto* page = new DevicesPage(*state);
    nav->setRoot(page);
    pumpEvents(std::chrono::milliseconds(100));
    page->state().connector = counting;
    return page;
  }
  QPushButton* buttonOf(DevicesPage* page, const char* name) {
    return page->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  bool waitIdle(DevicesPage* page, std::chrono::seconds deadline = std::chrono::seconds(60)) {
    pumpEvents(std::chrono::milliseconds(50));
    return testing::waitUntil([&] { return !page->state().busy(); }, deadline);
  }
};

TEST_F(DevicesPageTest, WithoutTheDevicesRightOnlyTheRestrictedPageShows) {
  testing::signInKassaAdmin(*state, Json{{"devices", false}});
  DevicesPage* page = open({1280, 800});
  EXPECT_TRUE(page->restricted());
  auto* restricted = page->findChild<RestrictedPage*>();
  ASSERT_NE(restricted, nullptr);
  EXPECT_TRUE(restricted->messageLabel()->text().startsWith(QStringLiteral("У Вас нет доступа")));
  EXPECT_EQ(page->boundList(), nullptr);
  shoot(&window, QStringLiteral("devices_restricted"));
}

TEST_F(DevicesPageTest, PanelsTakeTheirWidthsAndPhonesShowOneAtATime) {
  EXPECT_EQ(DevicesPage::getLeftPanelSize(QStringLiteral("tabletLandscape"), true, 1280, false), 497);
  EXPECT_EQ(DevicesPage::getLeftPanelSize(QStringLiteral("tabletPortrait"), false, 800, false), 385);
  EXPECT_EQ(DevicesPage::getLeftPanelSize(QStringLiteral("phonePortrait"), false, 400, false), 400);
  EXPECT_EQ(DevicesPage::getLeftPanelSize(QStringLiteral("phonePortrait"), false, 400, true), 185);
  EXPECT_TRUE(DevicesPage::isWide(1280, 800));
  EXPECT_FALSE(DevicesPage::isWide(800, 1280));
  EXPECT_TRUE(DevicesPage::isWide(1200, 1600));

  // A registry that lists nothing for this terminal.
  mobile.http().queue("GET", QStringLiteral("/device"), standin::jsonAnswer(Json{{"statusCode", 200}, {"devices", Json::array()}}));
  DevicesPage* page = open({1280, 800});
  ASSERT_TRUE(testing::waitUntil([&] { return !page->boundList()->isRefreshing(); }));
  EXPECT_EQ(page->boundPanel()->width(), 497);
  EXPECT_TRUE(page->networkPanel()->isVisible());
  ASSERT_NE(page->findChild<QLabel*>(QStringLiteral("devicesBoundEmpty")), nullptr);
  ASSERT_NE(page->findChild<QLabel*>(QStringLiteral("devicesFoundEmpty")), nullptr);
  EXPECT_EQ(buttonOf(page, "devicesShowNetwork"), nullptr);
  shoot(&window, QStringLiteral("devices_tablet_landscape"));

  window.resize(800, 1280);
  pumpEvents(std::chrono::milliseconds(100));
  EXPECT_EQ(page->boundPanel()->width(), 385);
  shoot(&window, QStringLiteral("devices_tablet_portrait"));

  window.resize(400, 800);
  pumpEvents(std::chrono::milliseconds(100));
  EXPECT_TRUE(page->boundPanel()->isVisible());
  EXPECT_FALSE(page->networkPanel()->isVisible());
  EXPECT_EQ(page->boundPanel()->width(), 400);
  shoot(&window, QStringLiteral("devices_phone_bound"));
  click(buttonOf(page, "devicesShowNetwork"));
  EXPECT_FALSE(page->boundPanel()->isVisible());
  EXPECT_TRUE(page->networkPanel()->isVisible());
  ASSERT_NE(buttonOf(page, "devicesShowBound"), nullptr);
  shoot(&window, QStringLiteral("devices_phone_network"));
  // During a search the way back is hidden.
  page->state().printersSearching = true;
  page->rebuild();
  EXPECT_EQ(buttonOf(page, "devicesShowBound"), nullptr);
  ASSERT_NE(page->findChild<QLabel*>(QStringLiteral("devicesSearchProgress")), nullptr);
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("devicesFoundEmpty")), nullptr);  // the grid, empty at first
  shoot(&window, QStringLiteral("devices_phone_searching"));
  page->state().printersSearching = false;
  page->rebuild();
  click(buttonOf(page, "devicesShowBound"));
  EXPECT_TRUE(page->boundPanel()->isVisible());
}

TEST_F(DevicesPageTest, TheManualFormChoosesATypeAndAProtocolInTheirSheets) {
  DevicesPage* page = open({1280, 800});
  click(buttonOf(page, "devicesFindByAddress"));
  EXPECT_TRUE(page->state().manualMode);
  ASSERT_NE(buttonOf(page, "devicesTypeSelect"), nullptr);
  EXPECT_EQ(buttonOf(page, "devicesProtocolSelect"), nullptr);
  EXPECT_TRUE(page->addressField()->isVisible());
  EXPECT_TRUE(page->portField()->isVisible());
  click(buttonOf(page, "devicesTypeSelect"));
  pumpEvents(std::chrono::milliseconds(400));
  shoot(&window, QStringLiteral("devices_manual_type_sheet"));
  ASSERT_NO_FATAL_FAILURE(chooseInSheet(QStringLiteral("Банковский терминал")));
  EXPECT_EQ(page->state().deviceType, QStringLiteral("BANK_TERMINAL"));
  click(buttonOf(page, "devicesProtocolSelect"));
  pumpEvents(std::chrono::milliseconds(400));
  shoot(&window, QStringLiteral("devices_manual_protocol_sheet"));
  ASSERT_NO_FATAL_FAILURE(chooseInSheet(QStringLiteral("ТТК (СБЕР)")));
  EXPECT_EQ(page->state().bankProtocol, QStringLiteral("sber"));
  EXPECT_TRUE(buttonOf(page, "devicesProtocolSelect")->text().contains(QStringLiteral("TTK (Сбер)")));
  page->addressText()->setText(ip(21));
  page->state().addressText = ip(21);
  page->portText()->setText(QStringLiteral("9999"));
  page->state().portText = QStringLiteral("9999");
  shoot(&window, QStringLiteral("devices_manual_form"));
  // Another type hides the protocol and keeps it.
  page->chooseDeviceType(QStringLiteral("ATOL"));
  EXPECT_EQ(buttonOf(page, "devicesProtocolSelect"), nullptr);
  page->chooseDeviceType(QStringLiteral("BANK_TERMINAL"));
  EXPECT_EQ(page->state().bankProtocol, QStringLiteral("sber"));
  LanDevicePark park;
  ASSERT_TRUE(park.addSber(address(21), 9999));
  click(buttonOf(page, "devicesSearch"));
  ASSERT_TRUE(waitIdle(page));
  ASSERT_EQ(page->foundCards().size(), 1);
  EXPECT_EQ(page->foundCards()[0]->device()->port, 9999);
  window.resize(700, 1000);
  pumpEvents(std::chrono::milliseconds(100));
  shoot(&window, QStringLiteral("devices_manual_narrow"));
  click(buttonOf(page, "devicesCancelManual"));
  EXPECT_FALSE(page->state().manualMode);
  EXPECT_EQ(page->state().portText, QStringLiteral("9999"));  // kept for the next time
}

TEST_F(DevicesPageTest, TheBackArrowLeavesThePageOpenedOverTheSettings) {
  window.resize(1280, 800);
  auto* settings = new QWidget;
  nav->setRoot(settings);
  QPointer<DevicesPage> page = new DevicesPage(*state);
  nav->push(page);
  pumpEvents(std::chrono::milliseconds(100));
  ASSERT_EQ(nav->routes().size(), 2u);
  auto* back = page->findChild<QPushButton*>(QStringLiteral("backButton"));
  ASSERT_NE(back, nullptr) << "the devices page has no way back";
  EXPECT_TRUE(back->isVisible());
  shoot(&window, QStringLiteral("devices_app_bar_back"));
  click(back);
  ASSERT_TRUE(testing::waitUntil([&] { return page.isNull() && nav->routes().size() == 1; }));
}

// The port field shows its placeholder and a five-digit port whole, in both languages.
TEST_F(DevicesPageTest, ThePortFieldShowsItsPlaceholderAndAFiveDigitPortWhole) {
  auto* scope = new l10n::LocalizationScope(&window);
  for (const char* language : {"ru", "en"}) {
    SCOPED_TRACE(language);
    scope->setLocale(language == std::string_view("en") ? l10n::Locale(QStringLiteral("en"), QStringLiteral("GB"))
                                                       : l10n::Locale(QStringLiteral("ru"), QStringLiteral("RU")));
    DevicesPage* page = open({1280, 800});
    click(buttonOf(page, "devicesFindByAddress"));
    keyboard::VirtualKeyboardTextField* field = page->portField();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    keyboard::KeyboardTextView* view = field->textView();
    const QString placeholder = field->options().placeholder.value_or(QString());
    ASSERT_FALSE(placeholder.isEmpty());
    const int area = view->width() - field->options().innerPadding.left() - field->options().innerPadding.right();
    const QFontMetricsF metrics(view->font());
    EXPECT_LT(metrics.horizontalAdvance(placeholder), area) << placeholder.toStdString();
    for (const QString& port : {QStringLiteral("19101"), QStringLiteral("65535"), QStringLiteral("88888")})
      EXPECT_LT(metrics.horizontalAdvance(port) + 2, area) << port.toStdString() << " in " << area;  // with the cursor after it
    shoot(&window, QStringLiteral("devices_port_placeholder_") + QString::fromLatin1(language));
    page->portText()->setText(QStringLiteral("19101"));
    page->state().portText = QStringLiteral("19101");
    shoot(&window, QStringLiteral("devices_port_five_digits_") + QString::fromLatin1(language));
  }
}

TEST_F(DevicesPageTest, OnTheParkTheFullDiscoveryListsEveryKindAndABoundPrinterMovesBetweenTheLists) {
  LanDevicePark park;
  ASSERT_TRUE(park.addSber(address(11)));
  ASSERT_TRUE(park.addInPas(address(12)));
  ASSERT_TRUE(park.addPbf(address(13), 12346));
  ASSERT_TRUE(park.addPbf(address(13), 12348));
  ASSERT_TRUE(park.addPrinter(address(14), 9100, Page::modelAndMac, QStringLiteral("XP-80C"), QStringLiteral("00 1A 2B 3C 4D 5E")));
  ASSERT_TRUE(park.addPrinter(address(15), 6001, Page::none));
  ASSERT_TRUE(park.addListener(address(16), 5555));
  ASSERT_TRUE(park.addListener(address(17), 7778));
  standin::demo::registerDevice(relayBoxDevice()->toJson());  // the registry lists the relay box
  DevicesPage* page = open({1280, 800});
  ASSERT_TRUE(testing::waitUntil([&] { return !page->boundList()->isRefreshing(); }));

  click(buttonOf(page, "devicesDiscoverAll"));
  EXPECT_TRUE(page->state().busy());
  EXPECT_FALSE(buttonOf(page, "devicesDiscoverAll")->isEnabled());
  EXPECT_FALSE(buttonOf(page, "devicesAutoRepair")->isEnabled());
  shoot(&window, QStringLiteral("devices_searching"));
  ASSERT_TRUE(waitIdle(page));
  QStringList models;
  for (DeviceItem* card : page->foundCards())
    models.push_back(card->device()->type + u' ' + card->device()->bankTerminalProtocol.value_or(QString()) + u' ' +
                     card->device()->model.value_or(QString()));
  models.sort();
  EXPECT_EQ(models, (QStringList{QStringLiteral("ATOL  ATOL 30F"), QStringLiteral("BANK_TERMINAL inpas Банковский терминал"),
                                 QStringLiteral("BANK_TERMINAL pbf Банковский терминал"), QStringLiteral("BANK_TERMINAL sber Банковский терминал"),
                                 QStringLiteral("POS_PRINTER  Принтер (неизвестная модель)"), QStringLiteral("POS_PRINTER  Принтер XP"),
                                 QStringLiteral("SHTRIKH  ШТРИХ-М-01Ф")}));
  shoot(&window, QStringLiteral("devices_found_landscape"));
  window.resize(800, 1280);
  pumpEvents(std::chrono::milliseconds(100));
  shoot(&window, QStringLiteral("devices_found_portrait"));
  window.resize(1280, 800);
  pumpEvents(std::chrono::milliseconds(100));

  // Binding the printer with the model from its page.
  DeviceItem* xp = nullptr;
  for (DeviceItem* card : page->foundCards())
    if (card->device()->model == u"Принтер XP") xp = card;
  ASSERT_NE(xp, nullptr);
  click(xp->button(QStringLiteral("deviceButtonConnect")));
  type(xp, QStringLiteral("Кухня"));
  xp->chooseCookingPlace(QStringLiteral("cp-kitchen"));
  xp->chooseEncoding(QStringLiteral("UTF8"));
  shoot(&window, QStringLiteral("devices_binding_printer"));
  mobile.http().clearRequests();
  click(xp->button(QStringLiteral("deviceButtonBind")));
  ASSERT_TRUE(testing::waitUntil([&] {
    const auto& bound = state->devices();
    return std::any_of(bound.begin(), bound.end(), [](const auto& d) { return d->macAddress == u"001A2B3C4D5E"; });
  }, std::chrono::seconds(20)));
  pumpEvents(std::chrono::milliseconds(200));
  const auto saves = mobile.http().requestsTo(QStringLiteral("/device"));
  std::vector<Json> posts;
  for (const auto& r : saves)
    if (r.method == "POST") posts.push_back(Json::parse(r.body.toStdString()));
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["device"]["name"], "Кухня");
  EXPECT_EQ(posts[0]["deviceCookingPlaceId"], "cp-kitchen");
  EXPECT_EQ(posts[0]["deviceEncoding"], "UTF8");
  for (DeviceItem* card : page->foundCards()) EXPECT_NE(card->device()->model, QStringLiteral("Принтер XP"));
  EXPECT_EQ(page->foundCards().size(), 6);
  shoot(&window, QStringLiteral("devices_bound_printer"));

  // Unbinding from the bound list brings it back among the found ones.
  DeviceItem* boundCard = nullptr;
  for (const auto& [device, card] : page->boundList()->cards())
    if (card && card->device()->macAddress == u"001A2B3C4D5E") boundCard = card;
  ASSERT_NE(boundCard, nullptr);
  click(boundCard->button(QStringLiteral("deviceButtonUnbind")));
  ASSERT_TRUE(testing::waitUntil([&] { return page->foundCards().size() == 7; }, std::chrono::seconds(20)));

  // The bound printer's address changes: the auto-repair moves it.
  Json moved{{"_id", "kitchen-printer"}, {"type", "POS_PRINTER"}, {"name", "Кухня"}, {"ipAddress", ip(44).toStdString()}, {"port", 9100},
             {"macAddress", "001A2B3C4D5E"}, {"bindedDateTime", "2024-05-01 10:00:00.000Z"},
             {"bindedZelmoraTerminals", Json::array({Json{{"terminalId", standin::demo::terminalId}, {"terminalName", "Касса 1"}}})}};
  standin::demo::registerDevice(moved);
  ASSERT_TRUE(runVoidTask(page->boundList()->loadDevices()));
  click(buttonOf(page, "devicesAutoRepair"));
  ASSERT_TRUE(testing::waitUntil([&] {
    const auto& bound = state->devices();
    return std::any_of(bound.begin(), bound.end(), [&](const auto& d) { return d->id == u"kitchen-printer" && d->ipAddress == ip(14); });
  }, std::chrono::seconds(60)));
  ASSERT_TRUE(waitIdle(page));
  shoot(&window, QStringLiteral("devices_after_repair"));
  for (const QString& h : counting->hosts) EXPECT_TRUE(h.startsWith(subnet + u'.')) << h.toStdString();
}

// The bound list under the finger: notices that change no device, a reload of the same
// devices, the manual form, a type chosen and a whole search leave every card the same object
// and the list scrolled where the cook left it.
TEST_F(DevicesPageTest, TheBoundListKeepsItsCardsAndItsPlaceThroughNoticesASearchAndReloads) {
  for (int i = 0; i < 12; ++i) {
    standin::demo::registerDevice(
        Json{{"_id", QStringLiteral("printer-%1").arg(i).toStdString()}, {"type", "POS_PRINTER"},
             {"name", QStringLiteral("Принтер %1").arg(i).toStdString()}, {"ipAddress", ip(60 + i).toStdString()}, {"port", 9100},
             {"bindedDateTime", "2024-05-01 10:00:00.000Z"},
             {"bindedZelmoraTerminals", Json::array({Json{{"terminalId", standin::demo::terminalId}, {"terminalName", "Касса 1"}}})}});
  }
  DevicesPage* page = open({1280, 800});
  ASSERT_TRUE(testing::waitUntil([&] { return !page->boundList()->isRefreshing() && page->boundList()->cards().size() >= 12; },
                                 std::chrono::seconds(20)));
  pumpEvents(std::chrono::milliseconds(100));
  QScrollBar* bar = page->boundList()->scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  const int end = bar->value();
  std::set<DeviceItem*> cards;
  for (const auto& [device, card] : page->boundList()->cards()) cards.insert(card.data());
  auto expectUnmoved = [&](const char* step) {
    pumpEvents(std::chrono::milliseconds(100));
    std::set<DeviceItem*> now;
    for (const auto& [device, card] : page->boundList()->cards()) now.insert(card.data());
    EXPECT_TRUE(now == cards) << step << ": cards made anew";
    EXPECT_EQ(page->boundList()->scrollArea()->verticalScrollBar()->value(), end) << step;
  };
  state->notify();
  state->notify(area::queue | area::checks);
  expectUnmoved("notices");
  ASSERT_TRUE(runVoidTask(page->boundList()->loadDevices()));
  expectUnmoved("a reload of the same devices");
  click(buttonOf(page, "devicesFindByAddress"));
  expectUnmoved("the manual form");
  click(buttonOf(page, "devicesTypeSelect"));
  pumpEvents(std::chrono::milliseconds(400));
  chooseInSheet(QStringLiteral("Принтер чеков"));
  expectUnmoved("a type chosen");
  LanDevicePark park;
  ASSERT_TRUE(park.addPrinter(address(21), 9100, Page::none));
  page->addressText()->setText(ip(21));
  page->state().addressText = ip(21);
  click(buttonOf(page, "devicesSearch"));
  ASSERT_TRUE(waitIdle(page));
  expectUnmoved("a search");
  click(buttonOf(page, "devicesCancelManual"));
  expectUnmoved("the form closed");
}

}  // namespace
}  // namespace zelmora::ui
