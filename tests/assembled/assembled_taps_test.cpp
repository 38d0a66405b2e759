// The assembled terminal's beer taps in real time: the settings grid's taps
// card opens the venue's taps, a tap with a keg and a free one; a new tap
// typed on the on-screen keyboard goes to the cloud once with its creation
// id and shows after the reload; the keg tap's form shows the keg and its
// history. The free tap connects a keg of the chosen legal entity found by a
// scanner burst (its GTIN names the ingredient) and disconnects it for a
// donation with its cost and tax id. The cloud stand-in keeps every body.

#include "assembled/assembled_terminal.h"

#include "components/taps/tap_card.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "screens/taps/tap_form_page.h"
#include "screens/taps/taps_page.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>

namespace zelmora::testing {
namespace {

class TapsTerminal : public TouchTerminal {
 protected:
  Json cloud(const QByteArray& method, const QString& path, const Json& body = Json()) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(_standIns->mobilePort).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply =
        manager.sendCustomRequest(request, method, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return Json::parse(answer.toStdString(), nullptr, false);
  }
  std::vector<Json> posted(const char* path) {
    const Json answer = cloud("GET", QStringLiteral("/standIn/tapsPosted?path=") +
                                         QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(path))));
    std::vector<Json> out;
    if (answer.is_object() && answer["bodies"].is_array())
      for (const Json& b : answer["bodies"]) out.push_back(b);
    return out;
  }
  bool openTaps() {
    if (!_finger->byName(QStringLiteral("settingsGrid")) && !tapName(QStringLiteral("settingsButton"))) return false;
    auto* grid = qobject_cast<ui::SettingsGrid*>(waitForName(QStringLiteral("settingsGrid")));
    if (!grid) return false;
    ui::SettingsItem* item = nullptr;
    waitFor([&] {
      for (ui::SettingsItem* i : grid->items())
        if (i->card().route == QStringLiteral("TapsPage")) item = i;
      return item && item->isVisible();
    });
    if (!item) return false;
    if (auto* scroll = grid->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(item);
    pumpEvents(std::chrono::milliseconds(400));
    return _finger->tap(item) && waitForName(QStringLiteral("TapsPage")) != nullptr;
  }
  ui::TapsPage* page() { return qobject_cast<ui::TapsPage*>(_finger->byName(QStringLiteral("TapsPage"))); }
  ui::TapCard* card(const QString& name) {
    ui::TapsPage* p = page();
    if (!p || !p->grid()) return nullptr;
    for (ui::TapCard* c : p->grid()->cards())
      if (c->tap()->name == name) return c;
    return nullptr;
  }
};

TEST_F(TapsTerminal, DISABLED_Taps) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openTaps()) << screen();
  ASSERT_TRUE(waitFor([&] { return card(QStringLiteral("Кран 2")) && card(QStringLiteral("Кран 1")); }, 30)) << screen();
  EXPECT_FALSE(card(QStringLiteral("Кран 2"))->connectButton()) << "the keg tap";
  EXPECT_TRUE(card(QStringLiteral("Кран 1"))->connectButton()) << "the free tap";
  shot(QStringLiteral("taps-grid"));

  ASSERT_TRUE(tapName(QStringLiteral("tapsAdd"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("TapFormPage"))) << screen();
  ASSERT_TRUE(typeInto(QStringLiteral("tapNameField"), QStringLiteral("Кран 3"))) << screen();
  closeKeyboard();
  shot(QStringLiteral("taps-form-create"));
  ASSERT_TRUE(tapName(QStringLiteral("tapSubmit"))) << screen();
  ASSERT_TRUE(waitFor([&] { return card(QStringLiteral("Кран 3")) != nullptr; }, 30)) << screen();
  const auto saves = posted("POST /tap");
  ASSERT_EQ(saves.size(), 1u);
  static const QRegularExpression hex24(QStringLiteral("^[0-9a-f]{24}$"));
  EXPECT_TRUE(hex24.match(qs(saves[0]["tap"].value("creationId", std::string()))).hasMatch()) << saves[0].dump();
  EXPECT_EQ(saves[0]["tap"]["name"], "Кран 3");
  shot(QStringLiteral("taps-added"));

  ui::TapCard* keg = card(QStringLiteral("Кран 2"));
  ASSERT_TRUE(keg);
  ASSERT_TRUE(_finger->tap(keg->editButton())) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tapKegSummary"))) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("tapHistoryView"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tapHistoryHeading"))) << screen();
  shot(QStringLiteral("taps-form-keg"));
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("TapFormPage")) && page(); }, 20)) << screen();

  // The free tap takes a keg of the café's legal entity, found by the scanner.
  ASSERT_TRUE(waitFor([&] { return card(QStringLiteral("Кран 1")) && card(QStringLiteral("Кран 1"))->connectButton(); }, 20))
      << screen();
  ASSERT_TRUE(_finger->tap(card(QStringLiteral("Кран 1"))->connectButton())) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tapBusinessUnit"))) << screen();
  shot(QStringLiteral("taps-connect-no-entity"));
  ASSERT_TRUE(tapName(QStringLiteral("tapBusinessUnit"))) << screen();
  ASSERT_TRUE(tapText(QStringLiteral("ООО «Демо-кафе»"))) << screen();
  auto form = [&] { return qobject_cast<ui::_TapFormPage*>(_finger->byName(QStringLiteral("TapFormPage"))); };
  ASSERT_TRUE(waitFor([&] { return form() && form()->kegsLoaded() && !form()->busy(); }, 30)) << screen();
  EXPECT_EQ(form()->importedKegs().size(), 6u);
  shot(QStringLiteral("taps-connect-kegs"));
  const QString gs(QChar(29));
  _finger->scan(QStringLiteral("]d20104607000000126215KEG0001") + gs + QStringLiteral("91EE10") + gs +
                QStringLiteral("92dGFwLWtlZw"));
  ASSERT_TRUE(waitFor([&] { return form() && form()->selectedKeg() && form()->ingredientId(); }, 20)) << screen();
  EXPECT_EQ(form()->selectedKeg()->id, QStringLiteral("cz-keg-1"));
  EXPECT_EQ(form()->ingredientId(), QStringLiteral("ing-beer"));
  shot(QStringLiteral("taps-connect-keg-chosen"));
  const QString operation = form()->operationId();
  ASSERT_TRUE(tapName(QStringLiteral("tapSubmit"))) << screen();
  ASSERT_TRUE(waitFor([&] { return card(QStringLiteral("Кран 1")) && !card(QStringLiteral("Кран 1"))->connectButton(); }, 30))
      << screen();
  const auto connects = posted("/tapKegConnect");
  ASSERT_EQ(connects.size(), 1u);
  EXPECT_EQ(connects[0]["operationId"], operation.toStdString());
  EXPECT_EQ(connects[0]["keg"]["cis"], "0104607000000126215KEG0001");
  EXPECT_EQ(connects[0]["keg"]["productName"], "Пиво светлое разливное");
  shot(QStringLiteral("taps-connected"));

  // Disconnected for a donation.
  ASSERT_TRUE(_finger->tap(card(QStringLiteral("Кран 1"))->editButton())) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("tapFinishAction"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tapReasonSelector"))) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("tapReasonSelector"))) << screen();
  ASSERT_TRUE(tapText(QStringLiteral("Безвозмездная передача"))) << screen();
  ASSERT_TRUE(typeInto(QStringLiteral("tapKegCostField"), QStringLiteral("150,5"))) << screen();
  closeKeyboard();
  ASSERT_TRUE(typeInto(QStringLiteral("tapBuyerInnField"), QStringLiteral("7701234567"))) << screen();
  closeKeyboard();
  shot(QStringLiteral("taps-finish-donation"));
  ASSERT_TRUE(tapName(QStringLiteral("tapSubmit"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tapConnectAction"), 30)) << screen();
  const auto operations = posted("/tapKegOperation");
  ASSERT_EQ(operations.size(), 1u);
  EXPECT_EQ(operations[0]["writeoffDetails"].dump(), R"({"productCostRub":150.5,"buyerInn":"7701234567"})");
  shot(QStringLiteral("taps-disconnected"));
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("TapFormPage")) && page(); }, 20)) << screen();
  pumpEvents(std::chrono::milliseconds(2000));
  EXPECT_NE(waitForName(QStringLiteral("TapsPage"), 5), nullptr) << screen();
}

constexpr const char* kTaps = "TapsTerminal.DISABLED_Taps";

}  // namespace

TEST(AssembledTerminal, TapsInRussian) { runInChild(kTaps, "ru", "ru_RU.UTF-8", "127.0.0.196"); }
TEST(AssembledTerminal, TapsInEnglish) { runInChild(kTaps, "en", "C.UTF-8", "127.0.0.197"); }

}  // namespace zelmora::testing
