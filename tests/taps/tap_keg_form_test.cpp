// The tap form's keg modes against the cloud stand-in: a free tap connects a
// keg found by a hardware scan (its GTIN names the ingredient) and
// disconnects it with a donation; the camera sheet finds a keg by its
// DataMatrix; a connect repeated after a failure is the same operation; the
// connection section's states; the demo cloud's kegs, expiry and pour.

#include "taps/taps_cloud_fixture.h"

#include "components/bottom_sheet.h"
#include "components/camera_code_decoder.h"
#include "components/camera_frame_source.h"
#include "components/date_time_wheel_picker.h"
#include "components/egais/egais_bottle.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/sound_player.h"
#include "components/taps/tap_card.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "keyboard/text_controller.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "records/ingredient.h"
#include "screens/scanning/barcode_product_scan_sheet.h"
#include "components/taps/tap_presentation.h"
#include "screens/taps/tap_form_page.h"
#include "screens/taps/taps_page.h"
#include "services/platform/haptic_feedback.h"
#include "services/scanning/scanner_channel.h"
#include "support/fake_clock_drive.h"
#include "utils/clock.h"
#include "support/navigator_window.h"
#include "support/code_picture.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace zelmora::testing {
namespace {

using namespace ui;
namespace st = standin::taps;

// The GS1 group separator: it ends an element of variable length, such as a serial number, when
// another element follows it in the same code.
const QString gs = QString(QChar(29));
// Element 01 with the 14-digit GTIN 04607000000126, then element 21 with the serial 5KEG0001. The
// beer ingredient in SetUp carries this GTIN, so choosing this keg also fills the ingredient.
const QString kegOneCode = QStringLiteral("0104607000000126215KEG0001");
// The same layout with GTIN 04607000000133, which none of the ingredients in SetUp carries, so
// this keg leaves the ingredient empty.
const QString kegTwoCode = QStringLiteral("0104607000000133215KEG0002");

// The barcodes are what a keg's GTIN is matched against, and the role decides whether the
// signed-in staff member is offered the ingredient at all. An empty barcode list makes an
// ingredient that can be chosen only by hand.
std::shared_ptr<catalog::Ingredient> kegIngredient(const char* id, const char* name, QStringList barcodes,
                                                   const QString& role) {
  auto i = std::make_shared<catalog::Ingredient>();
  i->id = QString::fromLatin1(id);
  i->name = QString::fromUtf8(name);
  i->cloudPrefix = QStringLiteral("demo");
  i->measurementItemId = QStringLiteral("mi-litre");
  i->barcodes = std::move(barcodes);
  i->roles = {role};
  return i;
}

class TapKegFormTest : public TapsCloudTest {
 protected:
  void SetUp() override {
    TapsCloudTest::SetUp();
    // Joined before anything is sent: hostScan speaks on the host side, and the scanner channel
    // listens on the app side.
    engine::BinaryMessenger::connectSides(hostSide, appSide);
    scanning::ScannerChannel::setMessenger(&appSide);
    // The factory hands out a source fed with still pictures and keeps a pointer to it, so a test
    // can push a frame once the sheet has asked for a camera.
    CameraFrameSource::setFactory([this](QObject* owner) {
      camera = new PictureFrameSource(owner);
      return static_cast<CameraFrameSource*>(camera);
    });
    // The scan beep only: a venue's order notification may play meanwhile.
    SoundPlayer::setPlayObserver([this](const QUrl& sound) {
      if (sound.toString().contains(QStringLiteral("scan_beep"))) ++beeps;
    });
    platform::setHapticObserver([this](platform::HapticPulse pulse) { pulses.push_back(pulse); });
    // The bar sells for one legal entity.
    setBarUnits({QStringLiteral("demo-bu-1")});
    BusinessUnitList units;
    const Json references = standin::demo::readDataFile("references.json");
    for (const Json& row : references["businessUnits"])
      units.push_back(sales::BusinessUnit::fromJson(row));
    state->setBusinessUnits(std::move(units));
    // The ingredients need the signed-in member's own role to be offered; ing-hidden gets another
    // role to prove that the picker leaves it out.
    const QString role = state->getAuthenticatedStaffMember()->roleId;
    // The beer's barcode is stored with 14 digits while the keg's GTIN is sent with 13, so the
    // match has to see past the leading zero. The milk's barcode fits no keg used here, and the
    // cider has none.
    state->setIngredients({kegIngredient("ing-milk", "Молоко", {QStringLiteral("4600000000011")}, role),
                           kegIngredient("ing-beer", "Пиво светлое разливное", {QStringLiteral("04607000000126")}, role),
                           kegIngredient("ing-cider", "Сидр", {}, role),
                           kegIngredient("ing-hidden", "Чужое", {}, QStringLiteral("another-role"))});
  }
  // The window goes first, so that the pages are destroyed while the scanner channel, the camera
  // factory and the state they use still exist. The observers and the factory are global and
  // capture this fixture, so they must be cleared before it dies.
  void TearDown() override {
    window.reset();
    scanning::ScannerChannel::remove();
    scanning::ScannerChannel::setMessenger(nullptr);
    SoundPlayer::setPlayObserver(nullptr);
    platform::setHapticObserver(nullptr);
    CameraFrameSource::setFactory(nullptr);
    TapsCloudTest::TearDown();
  }
  // Replaces the organization with a changed copy instead of editing it in place, because the list
  // holds shared pointers and other holders of the old object would see the edit. Call it before
  // open(), as the form takes its legal entities from the state.
  void setBarUnits(QStringList units) {
    OrganizationList organizations = state->organizations();
    for (auto& o : organizations)
      if (o->id == u"demo-org-2") {
        o = std::make_shared<sales::Organization>(*o);
        o->businessUnits = units;
      }
    state->setOrganizations(std::move(organizations));
  }
  // Stores the prefix and has the state read it back, as after a real sign-in. It must come before
  // open(), so that the page loads its taps from the demo cloud.
  void signInToDemoCloud() {
    put("cloudPrefix", "zm2");
    state->loadCloudPrefixFromStorage();
  }

  // Shows the taps page in a new window and returns once its first load is over. The load count is
  // checked as well because a page that has not begun to load is not loading either.
  TapsPage* open(QSize size = {900, 1000}) {
    window = std::make_unique<QWidget>();
    auto [host, nav] = showNavigatorWindow(*window, size);
    navigator = nav;
    auto* page = new TapsPage(*state, bar());
    nav->push(page, {.name = QStringLiteral("taps")});
    EXPECT_TRUE(until([&] { return !page->loading() && page->loadCount() >= 1; }));
    return page;
  }
  // The form on top of the navigator, or null when the top route is something else, such as the
  // taps page. Tests wait on this to see a form open, close or be covered by another, and it needs
  // open() to have set the navigator.
  _TapFormPage* form() const {
    return qobject_cast<_TapFormPage*>(navigator->top() ? navigator->top()->content() : nullptr);
  }
  TapCard* card(TapsPage* page, const QString& name) {
    for (TapCard* c : page->grid()->cards())
      if (c->tap()->name == name) return c;
    return nullptr;
  }
  // The connect form of a free tap, its kegs loaded (when it has a legal entity).
  _TapFormPage* connectForm(TapsPage* page, const QString& tap) {
    // Null means the tap has no card or no connect button, or the form never opened. The result of
    // the last wait is not checked, so a form whose kegs failed to load is still returned and
    // callers assert kegsLoaded() themselves. With several legal entities the wait ends at once,
    // as none is chosen yet.
    TapCard* c = card(page, tap);
    if (!c || !c->connectButton()) return nullptr;
    c->connectButton()->click();
    if (!until([&] { return form() != nullptr; })) return nullptr;
    _TapFormPage* f = form();
    until([&] { return !f->busy() && (f->kegsLoaded() || !f->businessUnitId()); });
    return f;
  }
  // The client's deadlines pass in fine steps: a stand-in slowed by a busy machine still answers in time.
  bool until(const std::function<bool()>& condition) { return advanceFakeClockUntil(clock, condition, 10); }
  // Runs the event loop for real milliseconds and leaves the fake clock alone, so queued events
  // and painting go through but no deadline on that clock passes. Use until() for anything that
  // depends on the client's timing.
  void settle(int ms = 120) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  void shoot(const QString& name) {
    settle(80);
    saveScreenshot(window.get(), name);
  }
  // Delivers a scan the way the platform does, as a method call from the host side. The lookup may
  // finish after the short settle, so callers still wait for its result with until().
  void hostScan(const QString& code) {
    engine::MethodChannel(&hostSide, QLatin1String(scanning::barcodeChannelName))
        .invokeMethod(QLatin1String(scanning::barcodeScannedMethod), engine::EncodableValue(code.toStdString()));
    settle(30);
  }
  // True means that the attempt has ended, not that it succeeded: the form closed, another one
  // covers it, or it is idle again, perhaps with an error. False also covers a missing or disabled
  // button. Callers tell the outcomes apart by form() and errorText().
  bool submit(_TapFormPage* f) {
    QPushButton* b = f->submitButton();
    if (!b || !b->isEnabled()) return false;
    const QPointer<_TapFormPage> page(f);
    b->click();
    // A connect closes the form: the page is gone before its busy flag is read.
    return until([&] { return !page || form() != page || !page->busy(); });
  }
  // Gives an empty string for a label that is missing, hidden or blank alike. Visibility is judged
  // relative to the given widget, so the answer does not depend on whether the window itself is
  // shown.
  static QString shown(QWidget* w, const char* name) {
    auto* label = w->findChild<QLabel*>(QString::fromLatin1(name));
    return label && label->isVisibleTo(w) ? label->text() : QString();
  }

  engine::BinaryMessenger hostSide;
  engine::BinaryMessenger appSide;
  // Filled by the factory when a camera source is asked for; it becomes null by itself when the
  // source is destroyed.
  QPointer<PictureFrameSource> camera;
  int beeps = 0;
  std::vector<platform::HapticPulse> pulses;
  std::unique_ptr<QWidget> window;
  // Set by open() and null before it.
  Navigator* navigator = nullptr;
};

// Follows one keg through its whole stay on a tap: scan, connect, edit form, disconnect. Each step
// checks both what the form shows and the request body the cloud received.
TEST_F(TapKegFormTest, AFreeTapConnectsAScannedKegAndDisconnectsItForADonation) {
  TapsPage* page = open();
  _TapFormPage* f = connectForm(page, u"Кран бара"_qs);
  ASSERT_TRUE(f);
  const auto& t = l10n::l10n(f);
  EXPECT_EQ(f->businessUnitId(), QStringLiteral("demo-bu-1")) << "the only legal entity";
  ASSERT_TRUE(f->kegsLoaded()) << f->errorText().toStdString();
  EXPECT_EQ(f->importedKegs().size(), 6u);
  EXPECT_TRUE(f->cameraButton() && f->cameraButton()->isEnabled());
  // An open connect form owns the hardware scanner, which is what routes the scans below to it.
  EXPECT_EQ(scanning::ScannerChannel::installedOwner(), f);
  shoot(QStringLiteral("tap_connect_kegs_loaded"));

  // What the scanner finds, one scan at a time, beeping each time.
  struct Scan {
    QString code;
    QString message;  // empty: the keg is chosen
  };
  // The first code is the keg's GTIN alone, which is not enough, since a keg is found by its full
  // code with the serial. The second is answered with a request to check the fields and chooses
  // nothing. The third is the first keg as a scanner reports it, with the GS1 DataMatrix prefix
  // ]d2 and two trailing elements, all of which must be ignored in the comparison.
  const Scan scans[] = {{QStringLiteral("4607000000126"), t.tapsKegMarkNotFound()},
                        {QStringLiteral("0104607000000164215KEG0005"), t.tapsCheckFields()},
                        {QStringLiteral("]d2") + kegOneCode + gs + QStringLiteral("91EE10") + gs + QStringLiteral("92x"),
                         QString()}};
  for (const Scan& s : scans) {
    const int before = beeps;
    const std::size_t pulsed = pulses.size();
    hostScan(s.code);
    // The order of the scans matters. Success is seen as an empty message, which is also how the
    // form starts, so that scan comes last, when the previous message has to be cleared first.
    ASSERT_TRUE(until([&] { return f->scanMessage().value_or(QString()) == s.message; })) << s.code.toStdString();
    EXPECT_EQ(beeps, before + 1) << "a beep and a pulse for every scan, whatever it finds";
    ASSERT_EQ(pulses.size(), pulsed + 1);
    EXPECT_EQ(pulses.back(), platform::HapticPulse::medium);
  }
  ASSERT_TRUE(f->selectedKeg());
  EXPECT_EQ(f->selectedKeg()->id, QStringLiteral("cz-keg-1")) << "the stored code has no tail";
  EXPECT_EQ(f->ingredientId(), QStringLiteral("ing-beer")) << "its 13-digit GTIN";
  EXPECT_TRUE(f->ingredientFromGtin());
  EXPECT_EQ(f->quantityController()->text(), QStringLiteral("30.0"));
  EXPECT_FALSE(f->cameraButton()) << "a keg is chosen";
  EXPECT_TRUE(f->findChild<EgaisBottle*>(QStringLiteral("importedKegCode"))->hasCode());
  shoot(QStringLiteral("tap_connect_keg_chosen"));

  // Read before submitting, because the form is destroyed once the connect succeeds.
  const QString operation = f->operationId();
  ASSERT_TRUE(submit(f));
  ASSERT_TRUE(until([&] { return form() == nullptr; }));
  const auto connects = sent("/tapKegConnect");
  ASSERT_EQ(connects.size(), 1u);
  // The whole body is compared, so an extra field fails as well as a wrong one. The cis is the
  // stored code without the scanned prefix and tail, and the GTIN has lost its leading zero.
  EXPECT_EQ(connects[0].dump(),
            (Json{{"operationId", u8(operation)},
                  {"tapId", "demo-tap-3"},
                  {"keg",
                   {{"cis", u8(kegOneCode)},
                    {"gtin", "4607000000126"},
                    {"productName", "Пиво светлое разливное"},
                    {"capacityLitres", 30.0},
                    {"businessUnitId", "demo-bu-1"},
                    {"ingredientId", "ing-beer"}}}})
                .dump());
  EXPECT_NE(scanning::ScannerChannel::installedOwner(), f) << "the closed form gave the scanner back";

  // The edit form shows the keg; its disconnect goes for a donation.
  ASSERT_TRUE(until([&] { return !page->loading() && card(page, u"Кран бара"_qs) && card(page, u"Кран бара"_qs)->tap()->currentKeg; }));
  card(page, u"Кран бара"_qs)->editButton()->click();
  ASSERT_TRUE(until([&] { return form() != nullptr; }));
  _TapFormPage* edit = form();
  ASSERT_TRUE(edit->findChild<QLabel*>(QStringLiteral("tapKegSummary")));
  EXPECT_TRUE(shown(edit, "tapKegSummary").contains(u"Пиво светлое разливное"_qs));
  edit->findChild<QPushButton*>(QStringLiteral("tapFinishAction"))->click();
  // The finish form is pushed over the edit form. The second half of the condition rules out null,
  // which also differs from the edit form.
  ASSERT_TRUE(until([&] { return form() != edit && form(); }));
  _TapFormPage* finish = form();
  EXPECT_EQ(finish->mode(), QStringLiteral("finish"));
  EXPECT_EQ(finish->quantityController()->text(), QStringLiteral("30.0"));
  finish->setReason(QStringLiteral("DONATION"));
  // A decimal comma is accepted: 150,5 is sent as the number 150.5.
  finish->kegCostController()->setText(QStringLiteral("150,5"));
  finish->buyerInnController()->setText(QStringLiteral("7701234567"));
  ASSERT_TRUE(submit(finish));
  ASSERT_TRUE(until([&] { return form() == edit && !edit->busy(); }));
  const auto operations = sent("/tapKegOperation");
  ASSERT_EQ(operations.size(), 1u);
  EXPECT_EQ(operations[0]["writeoffDetails"].dump(), R"({"productCostRub":150.5,"buyerInn":"7701234567"})");
  EXPECT_EQ(operations[0]["type"], "finish");
  EXPECT_EQ(operations[0]["quantityLitres"], 30.0);
  ASSERT_TRUE(until([&] { return !edit->busy() && !edit->tap()->currentKeg; })) << "the edit form reloads the tap";
  EXPECT_TRUE(edit->findChild<QPushButton*>(QStringLiteral("tapConnectAction")));
}

// Covers the second way to find a keg, and how the form and its sheet share the scanner: while the
// sheet is open, scans and their messages belong to the sheet.
TEST_F(TapKegFormTest, TheCameraSheetFindsAKegByItsDataMatrixAndCloses) {
  TapsPage* page = open();
  _TapFormPage* f = connectForm(page, u"Кран бара"_qs);
  ASSERT_TRUE(f && f->kegsLoaded());
  f->cameraButton()->click();
  ASSERT_TRUE(until([&] { return f->scanSheet() && camera && camera->running(); }));
  BarcodeProductScanSheet* sheet = f->scanSheet();
  EXPECT_TRUE(sheet->lookupMode());
  f->cameraButton()->click();
  settle(30);
  EXPECT_EQ(f->scanSheet(), sheet) << "one sheet at a time";
  shoot(QStringLiteral("tap_connect_camera_sheet"));

  // A hardware scan while the sheet is open goes to the sheet.
  hostScan(QStringLiteral("0104607000000999215NOPE"));
  ASSERT_TRUE(until([&] { return sheet->lookupMessage().has_value(); }));
  EXPECT_EQ(*sheet->lookupMessage(), l10n::l10n(f).tapsKegMarkNotFound());
  EXPECT_FALSE(f->scanMessage()) << "the form's own line stays empty";

  // The picture is decoded on its own first, so a failure further down points at the sheet and not
  // at an unreadable image.
  const QImage picture = pictureOfCode(ZXing::BarcodeFormat::DataMatrix, kegTwoCode.toStdString());
  const auto decoded = decodeCameraCodes(picture, CameraCodeFormats(CameraCodeFormat::dataMatrix));
  ASSERT_EQ(decoded.size(), 1u) << "the picture reads";
  camera->push(picture);
  ASSERT_TRUE(until([&] { return f->scanSheet() == nullptr && form() == f; }))
      << sheet->lastCode().value_or(QString()).toStdString() << " " << sheet->lookupMessage().value_or(QString()).toStdString();
  ASSERT_TRUE(f->selectedKeg());
  // The reverse of the hardware scan test: there the scanned code had a tail and the stored one
  // had none, here the scanned code is the short one. Both must match.
  EXPECT_EQ(f->selectedKeg()->id, QStringLiteral("cz-keg-2")) << "the stored code carries the tail";
  ASSERT_EQ(pulses.size(), 3u) << "two scans and the closing tick";
  EXPECT_FALSE(f->ingredientId()) << "no ingredient carries its GTIN";
}

// An answer can be lost after the cloud has done the work, so a repeat must carry the same
// operation id and body for the cloud to recognise it.
TEST_F(TapKegFormTest, AConnectRepeatedAfterAFailureIsOneConnection) {
  TapsPage* page = open();
  _TapFormPage* f = connectForm(page, u"Кран бара"_qs);
  ASSERT_TRUE(f && f->kegsLoaded()) << (f ? f->errorText().toStdString() : std::string());
  f->_chooseImportedKeg(f->importedKegs().front());
  // Status 500 for the next three requests, which uses up every attempt the client makes for one
  // submit. The second submit then gets through, which makes 3 + 1 = 4 bodies.
  st::setTapsFault(QStringLiteral("/tapKegConnect"), {500, 3});
  ASSERT_TRUE(submit(f));
  EXPECT_EQ(form(), f) << "a failure keeps the form";
  EXPECT_EQ(f->errorText(), l10n::l10n(f).tapsRequestFailed());
  EXPECT_TRUE(f->selectedKeg()) << "and its fields";
  ASSERT_TRUE(submit(f));
  ASSERT_TRUE(until([&] { return form() != f; }));
  const auto bodies = sent("/tapKegConnect");
  ASSERT_EQ(bodies.size(), 4u) << "three spoiled attempts and the repeat";
  for (const Json& b : bodies) EXPECT_EQ(b.dump(), bodies.back().dump());
  int connected = 0;
  for (const Json& tap : standin::stock::stockList("taps"))
    if (tap["currentKeg"].is_object() && tap["currentKeg"]["cis"] == u8(kegOneCode)) ++connected;
  EXPECT_EQ(connected, 1);

  // The cloud's refusals of a connect, as the form shows them.
  ASSERT_TRUE(until([&] { return !page->loading(); }));
  _TapFormPage* next = connectForm(page, u"Сидр"_qs);
  ASSERT_TRUE(next && next->kegsLoaded());
  EXPECT_EQ(next->importedKegs().size(), 5u) << "the connected keg is no longer offered";
  const auto& t = l10n::l10n(next);
  const std::pair<const char*, QString> refusals[] = {{"KEG_ALREADY_CONNECTED", t.tapsChanged()},
                                                      {"KEG_NOT_AVAILABLE", t.tapsKegUnavailable()},
                                                      {"CZ_NOT_CONNECTED", t.tapsCzUnavailable()}};
  next->_chooseImportedKeg(next->importedKegs().front());
  Route* picker = next->_selectIngredient();
  ASSERT_TRUE(picker);
  auto* body = picker->content()->findChild<LongIngredientListSelectorModalBodyWidget*>();
  // findChild looks only below the object it is called on, so the case where the route's content
  // is itself the picker body needs a cast of its own.
  if (!body) body = qobject_cast<LongIngredientListSelectorModalBodyWidget*>(picker->content());
  ASSERT_TRUE(body);
  // Row 0 is the row for all, then come milk at 1, beer at 2 and cider at 3.
  body->chooseRow(2);
  ASSERT_TRUE(until([&] { return next->ingredientId() == u"ing-beer"; }));
  for (const auto& [code, text] : refusals) {
    // A refusal arrives with status 200 and a code, and is set for a single request. The client
    // therefore must not retry it: a second attempt would succeed and close the form that the next
    // case needs.
    st::setTapsFault(QStringLiteral("/tapKegConnect"), {200, 1, code});
    ASSERT_TRUE(submit(next));
    EXPECT_EQ(next->errorText(), text) << code;
  }
}

// Goes through the states of the connection section in one form. Each part starts from what the
// previous one left, so the order of the steps matters.
TEST_F(TapKegFormTest, TheConnectionSectionFollowsTheLegalEntityAndTheKegChoice) {
  // Two legal entities: nothing loads until one is chosen.
  setBarUnits({QStringLiteral("demo-bu-1"), QStringLiteral("demo-bu-2")});
  TapsPage* page = open();
  _TapFormPage* f = connectForm(page, u"Кран бара"_qs);
  ASSERT_TRUE(f);
  const auto& t = l10n::l10n(f);
  EXPECT_FALSE(f->businessUnitId());
  EXPECT_FALSE(f->kegsLoaded());
  EXPECT_FALSE(f->cameraButton()->isEnabled());
  EXPECT_TRUE(shown(f, "tapsNoKegs").isEmpty());
  EXPECT_EQ(sent("/tapKegs").size(), 0u);
  // A scan before a legal entity is chosen is answered with a message, since there are no kegs to
  // search yet.
  hostScan(kegOneCode);
  ASSERT_TRUE(until([&] { return f->scanMessage().has_value(); }));
  EXPECT_EQ(*f->scanMessage(), t.terminalb4e8bb45ed()) << "no legal entity yet";
  shoot(QStringLiteral("tap_connect_no_entity"));

  // The other entity has no kegs.
  EXPECT_TRUE(f->findChild<QWidget*>(QStringLiteral("tapBusinessUnit")));
  // The call is suspended while the sheet waits for a choice, so the task is kept and the test
  // goes on to click a row instead of awaiting it.
  QCoro::Task<void> choosing = f->_selectBusinessUnit();
  QWidget* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window->findChild<QWidget*>(QStringLiteral("actionSheet"))) != nullptr; }));
  shoot(QStringLiteral("tap_connect_entity_sheet"));
  QPushButton* second = nullptr;
  for (auto* b : sheet->findChildren<QPushButton*>())
    if (b->text() == u"ИП Демов Д. Д."_qs) second = b;
  ASSERT_TRUE(second);
  second->click();
  ASSERT_TRUE(until([&] { return f->kegsLoaded() && !f->busy(); }));
  EXPECT_TRUE(f->importedKegs().empty());
  EXPECT_EQ(shown(f, "tapsNoKegs"), t.tapsNoKegs());
  shoot(QStringLiteral("tap_connect_no_kegs"));

  // A keg of the first entity with its GTIN ingredient; then a hand-chosen one survives a new entity.
  QCoro::Task<void> again = f->_selectBusinessUnit();
  ASSERT_TRUE(until([&] { return window->findChild<QWidget*>(QStringLiteral("actionSheet")) != nullptr; }));
  for (auto* b : window->findChild<QWidget*>(QStringLiteral("actionSheet"))->findChildren<QPushButton*>())
    if (b->text() == u"ООО «Демо-кафе»"_qs) b->click();
  ASSERT_TRUE(until([&] { return f->kegsLoaded() && !f->busy() && !f->importedKegs().empty(); }));
  struct Step {
    const char* what;
    std::function<void()> act;
    std::optional<QString> ingredient;
    bool fromGtin;
  };
  // An id that is not in the list gives an empty keg rather than a failure, so a wrong id shows up
  // only in the checks that follow.
  auto keg = [&](const char* id) {
    for (const auto& k : f->importedKegs())
      if (k.id == QString::fromLatin1(id)) return k;
    return sales::ImportedTapKeg{};
  };
  // The steps build on each other and pin down who owns the ingredient. One filled from a GTIN
  // goes away when the next keg names none: cz-keg-1 gives ing-beer, then cz-keg-3 leaves it
  // empty. A keg whose GTIN does name one overrides even a hand-made choice.
  const Step steps[] = {
      {"the GTIN keg", [&] { f->_chooseImportedKeg(keg("cz-keg-1")); }, QStringLiteral("ing-beer"), true},
      {"the same keg again", [&] { f->_chooseImportedKeg(keg("cz-keg-1")); }, QStringLiteral("ing-beer"), true},
      {"another keg", [&] { f->_chooseImportedKeg(keg("cz-keg-3")); }, std::nullopt, false},
      {"the ingredient by hand",
       [&] {
         Route* route = f->_selectIngredient();
         // A failed assertion here leaves only the lambda; the loop carries on and its ingredient
         // check then fails under this step's name.
         ASSERT_TRUE(route);
         auto* body = qobject_cast<LongIngredientListSelectorModalBodyWidget*>(route->content()->findChild<LongIngredientListSelectorModalBodyWidget*>());
         if (!body) body = qobject_cast<LongIngredientListSelectorModalBodyWidget*>(route->content());
         ASSERT_TRUE(body);
         // Milk, beer and cider plus the row for all; ing-hidden is left out because of its role.
         ASSERT_EQ(body->rows().size(), 4) << "the all row and three ingredients";
         body->chooseRow(3);
       },
       QStringLiteral("ing-cider"), false},
      {"a GTIN keg names its own over a hand-chosen one", [&] { f->_chooseImportedKeg(keg("cz-keg-1")); },
       QStringLiteral("ing-beer"), true},
  };
  for (const Step& s : steps) {
    s.act();
    settle(30);
    EXPECT_EQ(f->ingredientId(), s.ingredient) << s.what;
    EXPECT_EQ(f->ingredientFromGtin(), s.fromGtin) << s.what;
  }
  f->_chooseImportedKeg(keg("cz-keg-3"));
  EXPECT_EQ(shown(f, "tapKegExpired"), t.tapsExpired());
  shoot(QStringLiteral("tap_connect_expired_keg"));
  // Without a capacity there is no volume to offer, and the submit button is absent rather than
  // disabled.
  f->_chooseImportedKeg(keg("cz-keg-4"));
  EXPECT_EQ(f->quantityController()->text(), QString()) << "no capacity";
  EXPECT_EQ(shown(f, "tapKegVolume"), QStringLiteral("-"));
  EXPECT_FALSE(f->submitButton()) << "nothing to connect without a capacity";

  // The picker's rows search the three lines.
  Route* picker = f->_selectImportedKeg();
  ASSERT_TRUE(picker);
  settle(60);
  shoot(QStringLiteral("tap_connect_keg_picker"));
  auto* body = picker->content()->findChild<LongIngredientListSelectorModalBodyWidget*>();
  if (!body) body = qobject_cast<LongIngredientListSelectorModalBodyWidget*>(picker->content());
  ASSERT_TRUE(body);
  EXPECT_EQ(body->rows().size(), 6) << "no limit and no all row";
  // The chosen keg is cz-keg-4, so the rows begin cz-keg-4, cz-keg-1, cz-keg-2 and row 2 is
  // cz-keg-2.
  body->chooseRow(2);  // the chosen keg leads, then the others in order
  ASSERT_TRUE(until([&] { return f->selectedKeg() && f->selectedKeg()->id == u"cz-keg-2"; }));
  // A hand-chosen ingredient for what follows.
  Route* hand = f->_selectIngredient();
  ASSERT_TRUE(hand);
  auto* handBody = hand->content()->findChild<LongIngredientListSelectorModalBodyWidget*>();
  if (!handBody) handBody = qobject_cast<LongIngredientListSelectorModalBodyWidget*>(hand->content());
  ASSERT_TRUE(handBody);
  // The last of the four rows, which is the cider.
  handBody->chooseRow(handBody->rows().size() - 1);
  ASSERT_TRUE(until([&] { return f->ingredientId() == u"ing-cider"; }));

  // A new entity resets the keg but keeps the hand-chosen ingredient; a scan while loading waits.
  st::setTapsFault(QStringLiteral("/tapKegs"), {500, 3});  // every attempt of one load
  QCoro::Task<void> reloading = f->_loadImportedKegs();
  // Checked without a wait: the old keg must be dropped as soon as a load starts, or it could be
  // submitted while the new list is on its way. The ingredient stays because it was chosen by
  // hand.
  EXPECT_FALSE(f->selectedKeg());
  EXPECT_EQ(f->ingredientId(), QStringLiteral("ing-cider"));
  hostScan(kegOneCode);
  ASSERT_TRUE(until([&] { return f->scanMessage().has_value(); }));
  EXPECT_EQ(*f->scanMessage(), t.tapsKegsLoading());
  ASSERT_TRUE(until([&] { return !f->busy(); }));
  EXPECT_FALSE(f->kegsLoaded()) << "the load failed";
  EXPECT_EQ(shown(f, "tapFormError"), t.tapsRequestFailed());
}

// The demo cloud offers three built-in kegs without asking for a list, so there is nothing to scan
// and no camera. Connecting and pouring still go through the cloud like those of a real keg.
TEST_F(TapKegFormTest, TheDemoCloudConnectsADemoKegWithAnExpiryAndPoursFromIt) {
  signInToDemoCloud();
  TapsPage* page = open();
  ASSERT_TRUE(card(page, u"Свободный"_qs)) << "the demo cloud's taps";
  _TapFormPage* f = connectForm(page, u"Свободный"_qs);
  ASSERT_TRUE(f && f->kegsLoaded());
  const auto& t = l10n::l10n(f);
  ASSERT_EQ(f->importedKegs().size(), 3u);
  const char* ids[] = {"demo-20", "demo-30", "demo-50"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f->importedKegs()[i].id, QString::fromLatin1(ids[i]));
    EXPECT_EQ(f->importedKegs()[i].productName, t.tapsDemo());
    EXPECT_EQ(f->importedKegs()[i].capacityLitres, (i == 0 ? 20 : i == 1 ? 30 : 50));
  }
  EXPECT_FALSE(f->cameraButton()) << "no camera in the demo cloud";
  EXPECT_NE(scanning::ScannerChannel::installedOwner(), f) << "nor a scanner";
  EXPECT_EQ(sent("/tapKegs").size(), 0u);
  // The 30 litre keg; the connect body and the remaining volume below depend on it.
  f->_chooseImportedKeg(f->importedKegs()[1]);
  EXPECT_FALSE(f->ingredientId()) << "a demo keg names no ingredient";
  Route* picker = f->_selectIngredient();
  ASSERT_TRUE(picker);
  auto* body = picker->content()->findChild<LongIngredientListSelectorModalBodyWidget*>();
  if (!body) body = qobject_cast<LongIngredientListSelectorModalBodyWidget*>(picker->content());
  ASSERT_TRUE(body);
  body->chooseRow(2);
  ASSERT_TRUE(until([&] { return f->ingredientId() == u"ing-beer"; }));
  // Taken just before the switch is turned on, because the default expiry is one day from that
  // moment. The difference is in microseconds, and the integer division drops anything under a
  // second: 86400 seconds.
  const DateTime before = appClock().now();
  auto* toggle = f->findChild<QAbstractButton*>(QStringLiteral("tapExpirySwitch"));
  ASSERT_TRUE(toggle);
  toggle->click();
  ASSERT_TRUE(f->expiresDateTime());
  EXPECT_EQ(f->expiresDateTime()->differenceUs(before) / 1000000, 86400);
  ASSERT_TRUE(f->expiryWheel());
  EXPECT_EQ(f->expiryWheel()->height(), 150);
  shoot(QStringLiteral("tap_connect_demo_expiry"));

  const QString operation = f->operationId();
  ASSERT_TRUE(submit(f));
  ASSERT_TRUE(until([&] { return form() != f; }));
  const Json keg = sent("/tapKegConnect").back()["keg"];
  // A demo keg has no printed code, so one is built from the operation id. That makes it differ
  // between connections yet stay the same when one operation is repeated.
  EXPECT_EQ(keg["cis"], u8(QStringLiteral("ZM2-DEMO-KEG-") + operation));
  EXPECT_EQ(keg["gtin"], "00000000000000");
  EXPECT_EQ(keg["capacityLitres"], 30.0);
  EXPECT_TRUE(keg.contains("expiresDateTime"));

  // The pour.
  ASSERT_TRUE(until([&] { return !page->loading() && card(page, u"Свободный"_qs)->tap()->currentKeg; }));
  card(page, u"Свободный"_qs)->editButton()->click();
  ASSERT_TRUE(until([&] { return form() != nullptr; }));
  _TapFormPage* edit = form();
  auto* pour = edit->findChild<QPushButton*>(QStringLiteral("tapSaleAction"));
  ASSERT_TRUE(pour) << "a demo keg pours";
  pour->click();
  ASSERT_TRUE(until([&] { return form() != edit && form(); }));
  _TapFormPage* sale = form();
  // A pour starts with an empty field, unlike a disconnect, which starts with all that is left in
  // the keg.
  EXPECT_EQ(sale->quantityController()->text(), QString());
  // The button is enabled even with an empty field, so the attempt ends with a message and the
  // form stays open for the next try.
  ASSERT_TRUE(submit(sale));
  EXPECT_EQ(sale->errorText(), t.tapsInvalidVolume()) << "an empty field";
  sale->quantityController()->setText(QStringLiteral("0,5"));
  shoot(QStringLiteral("tap_sale"));
  ASSERT_TRUE(submit(sale));
  ASSERT_TRUE(until([&] { return form() == edit && !edit->busy(); }));
  EXPECT_EQ(sent("/tapKegOperation").back()["quantityLitres"], 0.5);
  EXPECT_EQ(sent("/tapKegOperation").back()["type"], "sale");
  ASSERT_TRUE(edit->tap()->currentKeg);
  // The edit form comes back to the top before its reload has finished, so the wait is for the new
  // volume: 30 - 0.5 = 29.5.
  ASSERT_TRUE(until([&] { return !edit->busy() && edit->tap()->currentKeg->remainingLitres < 30; }));
  EXPECT_DOUBLE_EQ(edit->tap()->currentKeg->remainingLitres, 29.5) << "the keg shows less";
}

// Each reason calls for its own details, and a field left over from another reason must not show.
// The same form is taken through all the reasons in turn, so fields have to disappear as well as
// appear.
TEST_F(TapKegFormTest, TheDisconnectShowsTheDetailFieldsOfEachReason) {
  TapsPage* page = open({900, 1100});
  card(page, u"Светлое"_qs)->editButton()->click();
  ASSERT_TRUE(until([&] { return form() != nullptr; }));
  _TapFormPage* edit = form();
  edit->findChild<QPushButton*>(QStringLiteral("tapFinishAction"))->click();
  ASSERT_TRUE(until([&] { return form() != edit && form(); }));
  _TapFormPage* f = form();
  EXPECT_EQ(f->quantityController()->text(), QStringLiteral("32.75"));
  // Lists the detail fields that must be visible for a reason; the others in the full list must
  // not be. A null reason stands for none chosen.
  struct Case {
    const char* reason;
    const char* shot;
    std::vector<const char*> fields;
  };
  const Case cases[] = {{nullptr, "tap_finish_no_reason", {}},
                        {"DONATION", "tap_finish_donation", {"tapKegCostField", "tapBuyerInnField"}},
                        {"RETAIL", "tap_finish_retail", {"tapKegCostField"}},
                        {"STATE_CONTRACT", "tap_finish_state_contract", {"tapStateContractField"}},
                        {"EAS_TRADE", "tap_finish_eas_trade", {"tapCountrySelector"}},
                        {"OTHER", "tap_finish_other", {}}};
  const char* all[] = {"tapKegCostField", "tapBuyerInnField", "tapStateContractField", "tapCountrySelector"};
  for (const Case& c : cases) {
    f->setReason(c.reason ? std::optional<QString>(QString::fromLatin1(c.reason)) : std::nullopt);
    // Set once and not cleared by the move to the next reason; the submit at the end relies on the
    // form still holding it.
    if (c.reason && std::string(c.reason) == "EAS_TRADE") f->setDestinationCountryCode(QStringLiteral("398"));
    settle(30);
    for (const char* name : all) {
      // Compared as strings, since equal literals behind char pointers need not share an address.
      const bool wanted = std::find_if(c.fields.begin(), c.fields.end(),
                                       [&](const char* n) { return std::string(n) == name; }) != c.fields.end();
      QWidget* w = f->findChild<QWidget*>(QString::fromLatin1(name));
      // A field that was never built and one that is merely hidden both count as not shown.
      EXPECT_EQ(w && w->isVisibleTo(f), wanted) << (c.reason ? c.reason : "none") << " " << name;
    }
    EXPECT_TRUE(f->findChild<QWidget*>(QStringLiteral("tapCommentField")));
    shoot(QString::fromLatin1(c.shot));
  }
  // A keg with nothing left goes without a reason, a comment or details.
  auto drainedTap = std::make_shared<sales::DraftTap>(*f->tap());
  drainedTap->currentKeg = std::make_shared<sales::TapKeg>(*drainedTap->currentKeg);
  drainedTap->currentKeg->remainingLitres = 0;
  // Built directly, outside the navigator and never shown, so the checks below ask whether the
  // fields exist at all, not whether they are visible.
  _TapFormPage drained(*state, QStringLiteral("finish"), drainedTap, bar(), nullptr, QString(), state->getCloudPrefix());
  EXPECT_EQ(drained.quantityController()->text(), QStringLiteral("0.0"));
  for (const char* name : {"tapReasonSelector", "tapCommentField", "tapKegCostField", "tapBuyerInnField",
                           "tapStateContractField", "tapCountrySelector"})
    EXPECT_FALSE(drained.findChild<QWidget*>(QString::fromLatin1(name))) << name;

  // Back from OTHER to a reason that needs a country, without setting it again: 398 is still
  // there, and the details sent hold that field alone.
  f->setReason(QStringLiteral("EAS_TRADE"));
  ASSERT_TRUE(submit(f));
  ASSERT_TRUE(until([&] { return form() == edit; }));
  EXPECT_EQ(sent("/tapKegOperation").back()["writeoffDetails"].dump(), R"({"destinationCountryCode":"398"})");
}

}  // namespace
}  // namespace zelmora::testing
