// The assembled terminal's beer taps in real time: the settings grid's taps
// card opens the venue's taps, a tap with a keg and a free one; a new tap
// typed on the on-screen keyboard goes to the cloud once with its creation
// id and shows after the reload; the keg tap's form shows the keg and its
// history. The free tap connects a keg of the chosen legal entity: the camera
// shown a keg's DataMatrix chooses that keg and closes, a scanner burst
// chooses another (its GTIN names the ingredient); it is disconnected for a
// donation with its cost and tax id. Signed in to the demo cloud, the café's
// free tap offers the three demo kegs, connects one with an expiry a day ahead
// and pours half a litre from it. The cloud stand-in keeps every body.

#include "assembled/assembled_terminal.h"

#include "components/camera_frame_source.h"
#include "components/taps/tap_card.h"
#include "components/taps/tap_presentation.h"
#include "l10n/localization.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "screens/taps/tap_form_page.h"
#include "screens/taps/taps_page.h"
#include "support/code_picture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>

namespace zelmora::testing {
namespace {

class TapsTerminal : public TouchTerminal {
 protected:
  void SetUp() override {
    // The camera shows what the test holds up to it.
    ui::CameraFrameSource::setFactory([this](QObject* owner) -> ui::CameraFrameSource* {
      auto* source = new ui::PictureFrameSource(owner);
      _camera = source;
      return source;
    });
    TouchTerminal::SetUp();
  }
  void TearDown() override {
    TouchTerminal::TearDown();
    ui::CameraFrameSource::setFactory(nullptr);
  }
  Json cloud(const QByteArray& method, const QString& path, const Json& body = Json()) {
    return standInCall(_standIns->mobilePort, method, path, body);
  }
  std::vector<Json> posted(const char* path) {
    const Json answer = cloud("GET", QStringLiteral("/standIn/tapsPosted?path=") +
                                         QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(path))));
    std::vector<Json> out;
    if (answer.is_object() && answer["bodies"].is_array())
      for (const Json& b : answer["bodies"]) out.push_back(b);
    return out;
  }
  bool openTaps() { return openSettingsRoute(QStringLiteral("TapsPage"), QStringLiteral("TapsPage")); }
  ui::TapsPage* page() { return qobject_cast<ui::TapsPage*>(_finger->byName(QStringLiteral("TapsPage"))); }
  ui::TapCard* card(const QString& name) {
    ui::TapsPage* p = page();
    if (!p || !p->grid()) return nullptr;
    for (ui::TapCard* c : p->grid()->cards())
      if (c->tap()->name == name) return c;
    return nullptr;
  }
  ui::_TapFormPage* form() const { return qobject_cast<ui::_TapFormPage*>(_finger->byName(QStringLiteral("TapFormPage"))); }
  // Back from a form to the taps page.
  bool back() {
    return tapName(QStringLiteral("backButton")) &&
           waitFor([&] { return !_finger->byName(QStringLiteral("TapFormPage")) && page(); }, 20);
  }

  QPointer<ui::PictureFrameSource> _camera;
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

  // The page lays its cards out anew on every load and shows them a turn later: each tap finds its card anew.
  ASSERT_TRUE(tapFound([&]() -> QWidget* { auto* keg = card(QStringLiteral("Кран 2")); return keg ? keg->editButton() : nullptr; }))
      << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tapKegSummary"))) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("tapHistoryView"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tapHistoryHeading"))) << screen();
  shot(QStringLiteral("taps-form-keg"));
  ASSERT_TRUE(back()) << screen();

  // The free tap takes a keg of the café's legal entity: the camera finds one, the scanner another.
  ASSERT_TRUE(tapFound([&]() -> QWidget* { auto* free = card(QStringLiteral("Кран 1")); return free ? free->connectButton() : nullptr; }))
      << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tapBusinessUnit"))) << screen();
  shot(QStringLiteral("taps-connect-no-entity"));
  ASSERT_TRUE(tapName(QStringLiteral("tapBusinessUnit"))) << screen();
  ASSERT_TRUE(tapText(QStringLiteral("ООО «Демо-кафе»"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && form()->kegsLoaded() && !form()->busy(); }, 30)) << screen();
  EXPECT_EQ(form()->importedKegs().size(), 6u);
  shot(QStringLiteral("taps-connect-kegs"));
  ASSERT_TRUE(tapNameUntil(QStringLiteral("tapKegCamera"), [&] { return _camera && _camera->running(); })) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tapKegScanSheet"))) << screen();
  pumpEvents(_still);
  shot(QStringLiteral("taps-connect-camera"));
  // The keg's DataMatrix held up until the sheet has read it.
  const QImage mark = pictureOfCode(ZXing::BarcodeFormat::DataMatrix, "0104607000000133215KEG0002");
  const auto chosen = [&] { return !_finger->byName(QStringLiteral("tapKegScanSheet")) && form() && form()->selectedKeg(); };
  for (int frame = 0; frame < 20 && !chosen(); ++frame) {
    if (_camera) _camera->push(mark);
    waitFor(chosen, 1);
  }
  ASSERT_TRUE(chosen()) << screen();
  EXPECT_EQ(form()->selectedKeg()->id, QStringLiteral("cz-keg-2")) << "the keg whose stored code carries the tail";
  shot(QStringLiteral("taps-connect-keg-by-camera"));
  ASSERT_TRUE(tapName(QStringLiteral("tapKegSelectorClear"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && !form()->selectedKeg(); })) << screen();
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
  ASSERT_TRUE(tapFound([&]() -> QWidget* { auto* connected = card(QStringLiteral("Кран 1")); return connected ? connected->editButton() : nullptr; }))
      << screen();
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
  ASSERT_TRUE(back()) << screen();
  pumpEvents(std::chrono::milliseconds(2000));
  EXPECT_NE(waitForName(QStringLiteral("TapsPage"), 5), nullptr) << screen();
}

// The stand-ins serve the venue as the maker's demo cloud.
class TapsDemoTerminal : public TapsTerminal {
 protected:
  void SetUp() override {
    qputenv("ZELMORA_STANDIN_CLOUD_PREFIX", "zm2");
    TapsTerminal::SetUp();
  }
  void TearDown() override {
    TapsTerminal::TearDown();
    qunsetenv("ZELMORA_STANDIN_CLOUD_PREFIX");
  }
};

TEST_F(TapsDemoTerminal, DISABLED_DemoKegs) {
  ASSERT_TRUE(signIn(QStringLiteral("zm2"))) << screen();
  ASSERT_TRUE(openTaps()) << screen();
  const QString tap = QStringLiteral("Демо-кран кафе");
  ASSERT_TRUE(tapFound([&]() -> QWidget* { return card(tap) ? card(tap)->connectButton() : nullptr; }, 30)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tapConnectDemoNote"))) << screen();
  EXPECT_EQ(_finger->byName(QStringLiteral("tapKegCamera")), nullptr) << "no camera for demo kegs";
  ASSERT_TRUE(tapName(QStringLiteral("tapBusinessUnit"))) << screen();
  ASSERT_TRUE(tapText(QStringLiteral("ООО «Демо-кафе»"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && form()->kegsLoaded() && !form()->busy(); }, 30)) << screen();
  const auto& t = l10n::l10n(form());
  ASSERT_EQ(form()->importedKegs().size(), 3u);
  const char* ids[] = {"demo-20", "demo-30", "demo-50"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(form()->importedKegs()[i].id, QString::fromLatin1(ids[i]));
    EXPECT_EQ(form()->importedKegs()[i].productName, t.tapsDemo());
  }
  EXPECT_TRUE(posted("/tapKegs").empty()) << "the demo kegs are the terminal's own";

  // The 30-litre keg from the picker, the beer by hand, an expiry a day ahead.
  ASSERT_TRUE(tapName(QStringLiteral("tapKegSelector"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("longListSelectorSheet"))) << screen();
  pumpEvents(_still);
  shot(QStringLiteral("taps-demo-keg-picker"));
  ASSERT_TRUE(pickInSheet(t.tapsDemo() + QStringLiteral(" · ") + ui::tapLitres(t, 30))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && form()->selectedKeg() && form()->selectedKeg()->id == u"demo-30"; })) << screen();
  EXPECT_FALSE(form()->ingredientId()) << "a demo keg names no ingredient";
  ASSERT_TRUE(tapName(QStringLiteral("tapIngredient"))) << screen();
  ASSERT_TRUE(pickInSheet(QStringLiteral("Пиво светлое разливное"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && form()->ingredientId() == u"ing-beer"; })) << screen();
  const QDateTime before = QDateTime::currentDateTimeUtc();
  ASSERT_TRUE(tapName(QStringLiteral("tapExpirySwitch"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tapExpiryWheel"))) << screen();
  const QDateTime after = QDateTime::currentDateTimeUtc();
  EXPECT_EQ(_finger->byName(QStringLiteral("tapExpiryWheel"))->height(), 150);
  pumpEvents(_still);
  shot(QStringLiteral("taps-demo-expiry"));
  const QString operation = form()->operationId();
  ASSERT_TRUE(tapName(QStringLiteral("tapSubmit"))) << screen();
  ASSERT_TRUE(waitFor([&] { return card(tap) && !card(tap)->connectButton(); }, 30)) << screen();
  const auto connects = posted("/tapKegConnect");
  ASSERT_EQ(connects.size(), 1u);
  const Json& keg = connects[0]["keg"];
  EXPECT_EQ(connects[0]["operationId"], operation.toStdString());
  EXPECT_EQ(keg["cis"], "ZM2-DEMO-KEG-" + operation.toStdString());
  EXPECT_EQ(keg["gtin"], "00000000000000");
  EXPECT_EQ(keg["capacityLitres"], 30.0);
  EXPECT_EQ(keg["ingredientId"], "ing-beer");
  const QDateTime expires = QDateTime::fromString(qs(keg.value("expiresDateTime", std::string())), Qt::ISODateWithMs);
  ASSERT_TRUE(expires.isValid()) << keg.dump();
  // The wheel shows whole minutes: a change on it may have cut the seconds away.
  EXPECT_GE(expires.addSecs(60), before.addSecs(86400)) << keg.dump();
  EXPECT_LE(expires, after.addSecs(86400)) << keg.dump();
  shot(QStringLiteral("taps-demo-connected"));

  // Half a litre poured: the keg shows less.
  ASSERT_TRUE(tapFound([&]() -> QWidget* { return card(tap) ? card(tap)->editButton() : nullptr; })) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("tapSaleAction"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && form()->mode() == u"sale"; })) << screen();
  ASSERT_TRUE(typeInto(QStringLiteral("tapQuantityField"), QStringLiteral("0,5"))) << screen();
  closeKeyboard();
  shot(QStringLiteral("taps-demo-sale"));
  ASSERT_TRUE(tapName(QStringLiteral("tapSubmit"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && form()->mode() == u"edit" && !form()->busy() && form()->tap()->currentKeg &&
                                   form()->tap()->currentKeg->remainingLitres < 30; }, 30))
      << screen();
  const auto pours = posted("/tapKegOperation");
  ASSERT_EQ(pours.size(), 1u);
  EXPECT_EQ(pours[0]["type"], "sale");
  EXPECT_EQ(pours[0]["quantityLitres"], 0.5);
  EXPECT_DOUBLE_EQ(form()->tap()->currentKeg->remainingLitres, 29.5);
  auto* summary = qobject_cast<QLabel*>(waitForName(QStringLiteral("tapKegSummary")));
  ASSERT_TRUE(summary) << screen();
  EXPECT_TRUE(summary->text().contains(ui::tapLitres(t, 29.5).toHtmlEscaped())) << summary->text().toStdString();
  shot(QStringLiteral("taps-demo-poured"));
  ASSERT_TRUE(back()) << screen();
}

constexpr const char* kTaps = "TapsTerminal.DISABLED_Taps";
constexpr const char* kDemoKegs = "TapsDemoTerminal.DISABLED_DemoKegs";

}  // namespace

TEST(AssembledTerminal, TapsInRussian) { runInChild(kTaps, "ru", "ru_RU.UTF-8", "127.0.0.196"); }
TEST(AssembledTerminal, TapsInEnglish) { runInChild(kTaps, "en", "C.UTF-8", "127.0.0.197"); }
TEST(AssembledTerminal, DemoKegsInRussian) { runInChild(kDemoKegs, "ru", "ru_RU.UTF-8", "127.0.0.230"); }
TEST(AssembledTerminal, DemoKegsInEnglish) { runInChild(kDemoKegs, "en", "C.UTF-8", "127.0.0.231"); }

}  // namespace zelmora::testing
