// The assembled terminal's leftovers and stop-list in real time: signed in by
// touch, the settings grid's "СКЛАДСКИЕ ОСТАТКИ" card lists the terminal's
// three warehouses; the kitchen opens with its report, a level filter
// narrows it, a row opens its moves and opening the bar closes the kitchen.
// Then the "Наличие" tab: a product switched off reaches the cloud stand-in,
// a refused switch goes back with the cloud's message, and stop-list mode
// lists what is off; the program alive at the end.

#include "assembled/assembled_terminal.h"

#include "components/availability/goods_item.h"
#include "components/menu_bottom_liquid.h"
#include "components/simple_glass.h"
#include "components/stock/warehouse_leftovers_widget.h"
#include "components/windowed_rows.h"
#include "records/product.h"
#include "screens/goods_availability/goods_availability_page.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "screens/stock/leftovers_page.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>

namespace zelmora::testing {
namespace {

// A call to the cloud stand-in's control routes (its own certificate).
Json cloudControl(quint16 port, const QString& path, const QByteArray* body = nullptr) {
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply* reply = body ? manager.post(request, *body) : manager.get(request);
  QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray answer = reply->readAll();
  reply->deleteLater();
  return Json::parse(answer.toStdString(), nullptr, false);
}

class LeftoversTerminal : public TouchTerminal {
 protected:
  bool tapIn(QWidget* w, QPoint at) { return w && _finger->tapAt(w->mapTo(_window.get(), at)); }
  ui::GoodsItem* productRow(ui::GoodsAvailabilityPage* page, const QString& realId) {
    for (const auto& [i, w] : page->groupList(ui::GoodsAvailabilityPage::OtherGroup)->builtRows())
      if (auto* row = qobject_cast<ui::GoodsItem*>(w); row && row->product()->realId == realId) return row;
    return nullptr;
  }
  int productEdits() {
    const Json edits = cloudControl(_standIns->mobilePort, QStringLiteral("/standIn/catalogEdits"));
    return edits.is_object() ? int(edits["product"].size()) : -1;
  }
};

TEST_F(LeftoversTerminal, DISABLED_LeftoversAndStopList) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("СКЛАДСКИЕ ОСТАТКИ"), QStringLiteral("LeftoversPage"))) << screen();
  auto* page = qobject_cast<ui::LeftoversPage*>(waitForName(QStringLiteral("LeftoversPage")));
  ASSERT_NE(page, nullptr);
  // The warehouses come with the first full pass.
  ASSERT_TRUE(waitFor([&] { return page->cards().size() == 3; }, 60)) << screen();
  auto* kitchen = page->card(QStringLiteral("demo-wh-kitchen"));
  ASSERT_NE(kitchen, nullptr);
  // Each tap once its target takes it: the cards lay out as the pass brings them, a switch sends an edit.
  ASSERT_TRUE(tapFound([&]() -> QWidget* {
    auto* c = page->card(QStringLiteral("demo-wh-kitchen"));
    return c ? c->nameLabel() : nullptr;
  })) << screen();
  ASSERT_TRUE(waitFor([&] { return kitchen->isOpen() && !kitchen->loading() && kitchen->report().is_object(); }, 30))
      << screen();
  pumpEvents(std::chrono::milliseconds(500));
  EXPECT_EQ(kitchen->getFilteredItemsAmount(), 7);
  ASSERT_TRUE(tapFound([&]() -> QWidget* { return kitchen->levelPills().empty() ? nullptr : kitchen->levelPills()[0]->button(); }))
      << screen();
  ASSERT_TRUE(waitFor([&] { return kitchen->getFilteredItemsAmount() == 2; }, 10)) << screen();
  // The beef's moves, by its row's open button.
  const auto beef = kitchen->table()->itemRowOf(1);
  ASSERT_TRUE(beef);
  ASSERT_TRUE(tapIn(kitchen->table(), kitchen->table()->chevronRect(*beef).center())) << screen();
  ASSERT_TRUE(waitFor([&] { return kitchen->moves(1) != nullptr; }, 30)) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("leftovers-kitchen"));
  auto* bar = page->card(QStringLiteral("demo-wh-bar"));
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(tapFound([&]() -> QWidget* {
    auto* c = page->card(QStringLiteral("demo-wh-bar"));
    return c ? c->nameLabel() : nullptr;
  })) << screen();
  ASSERT_TRUE(waitFor([&] { return bar->isOpen() && !bar->loading(); }, 30)) << screen();
  EXPECT_FALSE(kitchen->isOpen());
  shot(QStringLiteral("leftovers-bar"));
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  if (_finger->byName(QStringLiteral("settingsGrid"))) {
    ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  }

  // The stop-list tab.
  ASSERT_TRUE(tapTab(QStringLiteral("Наличие"))) << screen();
  auto* stock = qobject_cast<ui::GoodsAvailabilityPage*>(waitForName(QStringLiteral("GoodsAvailabilityPage")));
  ASSERT_NE(stock, nullptr) << screen();
  ui::GoodsItem* pancakes = nullptr;
  ASSERT_TRUE(waitFor([&] { return (pancakes = productRow(stock, QStringLiteral("prod-10"))) != nullptr; }, 60)) << screen();
  const int before = productEdits();
  ASSERT_TRUE(pancakes->availabilitySwitch()->isChecked());
  ASSERT_TRUE(tapFound([&]() -> QWidget* {
    ui::GoodsItem* row = productRow(stock, QStringLiteral("prod-10"));
    return row ? row->availabilitySwitch() : nullptr;
  })) << screen();
  ASSERT_TRUE(waitFor([&] { return productEdits() == before + 1; }, 30)) << screen();
  const Json edits = cloudControl(_standIns->mobilePort, QStringLiteral("/standIn/catalogEdits"));
  EXPECT_EQ(edits["product"].back()["product"]["availableMap"]["demo-org-1"], false);
  EXPECT_EQ(edits["product"].back()["organizationId"], "demo-org-1");

  // The cloud refuses the next one: the switch goes back and the message shows.
  const QByteArray refuse = R"({"status":500})";
  ASSERT_TRUE(cloudControl(_standIns->mobilePort, QStringLiteral("/standIn/catalogEditStatus"), &refuse).is_object());
  ui::GoodsItem* potatoes = productRow(stock, QStringLiteral("prod-09"));
  ASSERT_NE(potatoes, nullptr) << screen();
  ASSERT_TRUE(tapFound([&]() -> QWidget* {
    ui::GoodsItem* row = productRow(stock, QStringLiteral("prod-09"));
    return row ? row->availabilitySwitch() : nullptr;
  })) << screen();
  ASSERT_TRUE(waitForText(tr(QStringLiteral("Не удалось изменить доступность товара")), 60)) << screen();
  shot(QStringLiteral("stop-list-refused"));
  ASSERT_TRUE(tapText(QStringLiteral("ОК"))) << screen();
  const QByteArray accept = R"({"status":200})";
  cloudControl(_standIns->mobilePort, QStringLiteral("/standIn/catalogEditStatus"), &accept);
  ASSERT_TRUE(waitFor([&] {
    auto* row = productRow(stock, QStringLiteral("prod-09"));
    return row && row->availabilitySwitch()->isChecked();
  }, 10)) << screen();

  // Stop-list mode lists what is off.
  ui::GlassPill* stopList = stock->menuBottom()->toggleNamed(QStringLiteral("stopListToggle"));
  ASSERT_NE(stopList, nullptr);
  ASSERT_TRUE(tapFound([&]() -> QWidget* { return stock->menuBottom()->toggleNamed(QStringLiteral("stopListToggle")); })) << screen();
  ASSERT_TRUE(waitFor([&] {
    const auto& shown = stock->groupProducts(ui::GoodsAvailabilityPage::OtherGroup);
    return stock->stopListOnly() && shown.size() == 1 && shown[0]->realId == QStringLiteral("prod-10");
  }, 10)) << screen();
  shot(QStringLiteral("stop-list-mode"));
  pumpEvents(std::chrono::milliseconds(3000));
  EXPECT_NE(waitForName(QStringLiteral("GoodsAvailabilityPage"), 5), nullptr) << screen();
}

constexpr const char* kLeftovers = "LeftoversTerminal.DISABLED_LeftoversAndStopList";

}  // namespace

TEST(AssembledTerminal, LeftoversAndStopListInRussian) { runInChild(kLeftovers, "ru", "ru_RU.UTF-8", "127.0.0.90"); }
TEST(AssembledTerminal, LeftoversAndStopListInEnglish) { runInChild(kLeftovers, "en", "C.UTF-8", "127.0.0.91"); }

}  // namespace zelmora::testing
