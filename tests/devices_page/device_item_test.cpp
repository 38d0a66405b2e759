// The device card: its rows and buttons for each kind of device and sign-in,
// the binding form, binding (the body, the INN match, the reset, a refused
// save), unbinding and the relay box's address refresh.

#include "devices_page/devices_page_fixture.h"

#include "l10n/localization.h"
#include "records/shift.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace zelmora::ui {
namespace {

using Json = nlohmann::ordered_json;
using testing::pumpEvents;
using testing::runVoidTask;

// The suite adds no members; the helpers and objects used unqualified below come from the fixture
// header. GoogleTest makes a new fixture object for each test, so a card or counter from one test
// can't be reused in the next.
class DeviceItemTest : public testing::DevicesPageFixture {};

// Runs one table of devices through fresh cards and compares the row numbers and button names in
// full. An extra, missing or reordered entry fails, so a change to the layout order has to be made
// here too.
TEST_F(DeviceItemTest, RowsAndButtonsFollowTheDeviceAndTheSignedInRights) {
  const Json bound = Json::array({Json{{"terminalId", "demo-terminal-1"}, {"terminalName", "Касса 1"}},
                                  Json{{"terminalId", "t-2"}, {"terminalName", "Бар"}}});
  struct Case {
    const char* name;
    Json row;
    // Becomes the devicesDisable right at sign-in. With it off, a bound printer shows the test
    // button but no unbind button.
    bool disableRight;
    // Row numbers in the order the card reports them. The same number ends the row's object name:
    // row 10 is the label deviceRow10.
    std::vector<int> rows;
    QStringList buttons;
  };
  // These are the object names the buttons are found by. The lists below use them in the order the
  // card reports them.
  const QString test = QStringLiteral("deviceButtonTestCheck"), connect = QStringLiteral("deviceButtonConnect"),
                unbind = QStringLiteral("deviceButtonUnbind"), totals = QStringLiteral("deviceButtonTotals"),
                link = QStringLiteral("deviceButtonTestConnection"), refresh = QStringLiteral("deviceButtonRefreshIp"),
                brief = QStringLiteral("deviceButtonShortReport"), full = QStringLiteral("deviceButtonFullReport");
  // Rows follow the fields present. Row 8 comes with ipAddress, row 6 with macAddress and row 10
  // with bindedDateTime, so the bound ATOL, which has a MAC but no address, shows 6 and 10 without
  // 8. Its row 11 appears although communicationThroughTrellion is false, because a register
  // without an address has no direct way to be reached.
  const Case cases[] = {
      {"a found receipt printer", Json{{"type", "POS_PRINTER"}, {"subType", "POS_PRINTER"}, {"ipAddress", "127.0.0.14"}, {"port", 9100},
                                       {"model", "Принтер XP"}, {"macAddress", "001A2B"}},
       true, {2, 6, 8, 15, 16}, {test, connect}},
      {"a bound receipt printer", Json{{"_id", "p"}, {"type", "POS_PRINTER"}, {"name", "Кухня"}, {"ipAddress", "127.0.0.14"}, {"port", 9100},
                                       {"deviceEncoding", "CP866"}, {"printPrecheck", true}, {"printReports", true},
                                       {"bindedDateTime", "2024-05-01 10:00:00.000Z"}, {"bindedZelmoraTerminals", bound}},
       true, {1, 2, 8, 9, 10, 12, 13, 16}, {test, unbind}},
      {"without the disable right", Json{{"_id", "p"}, {"type", "POS_PRINTER"}, {"name", "Кухня"}, {"bindedDateTime", "2024-05-01 10:00:00.000Z"}},
       false, {1, 2, 10, 16}, {test}},
      {"a bound label printer", Json{{"_id", "s"}, {"type", "STICKER_PRINTER"}, {"name", "Этикетки"}, {"ipAddress", "127.0.0.14"}, {"port", 9100},
                                     {"printPrecheck", true}, {"bindedDateTime", "2024-05-01 10:00:00.000Z"}},
       true, {1, 2, 8, 10, 14, 16}, {test, unbind}},
      {"a relay-box ATOL register found", Json{{"type", "ATOL"}, {"model", "ATOL 30F"}, {"macAddress", "0010"}, {"inn", "7700000001"},
                                               {"organizationName", "ООО «Демо»"}, {"address", "Москва"}},
       true, {2, 4, 5, 6, 16}, {test, connect}},
      {"a bound ATOL without address talks through the relay box",
       Json{{"_id", "a"}, {"type", "ATOL"}, {"name", "АТОЛ"}, {"macAddress", "0010"}, {"businessUnitId", "bu-1"},
            {"communicationThroughTrellion", false}, {"bindedDateTime", "2024-05-01 10:00:00.000Z"}},
       true, {1, 2, 6, 10, 11, 16}, {test, unbind}},
      {"a bound SHTRIKH of a unit with an open shift", Json{{"_id", "sh"}, {"type", "SHTRIKH"}, {"name", "ШТРИХ"}, {"businessUnitId", "bu-2"},
                                                             {"ipAddress", "127.0.0.9"}, {"port", 7778},
                                                             {"bindedDateTime", "2024-05-01 10:00:00.000Z"}},
       true, {1, 2, 8, 10, 16}, {test}},
      {"a found Sber terminal", Json{{"type", "BANK_TERMINAL"}, {"bankTerminalProtocol", "sber"}, {"ipAddress", "127.0.0.11"}, {"port", 8888},
                                     {"model", "Банковский терминал"}},
       true, {2, 8, 16}, {connect}},
      {"a bound InPas terminal", Json{{"_id", "i"}, {"type", "BANK_TERMINAL"}, {"bankTerminalProtocol", "inpas"}, {"name", "InPas"},
                                      {"businessUnitId", "bu-1"}, {"communicationThroughTrellion", true}, {"ipAddress", "127.0.0.12"},
                                      {"port", 27015}, {"bindedDateTime", "2024-05-01 10:00:00.000Z"}},
       true, {1, 2, 3, 8, 10, 11, 16, 17}, {link, totals, unbind, brief, full}},
      {"a kiosk, unbound", Json{{"type", "KIOSK"}, {"ipAddress", "127.0.0.20"}, {"port", 8090}}, true, {2, 8, 16}, {totals}},
      {"a relay box from the registry", Json{{"_id", "b"}, {"type", "TRELLION"}, {"name", "Trellion"}, {"ipAddress", "127.0.0.5"}, {"port", 5001}},
       true, {1, 2, 8, 16}, {refresh}},
      {"a bound relay box", Json{{"_id", "b"}, {"type", "TRELLION"}, {"name", "Trellion"}, {"bindedDateTime", "2024-05-01 10:00:00.000Z"}},
       true, {1, 2, 10, 16}, {unbind}},
  };
  // An open shift of the second unit.
  auto shift = std::make_shared<sales::Shift>();
  // The shift belongs to bu-2, the unit of the SHTRIKH case. That register is bound and the right
  // is granted, yet the expected buttons hold just the test: the open shift takes unbinding away.
  // The ATOL and InPas cases sit in bu-1, which gets no shift here, and keep their unbind button.
  shift->shiftTechnicalName = QStringLiteral("s-1");
  shift->businessUnitId = QStringLiteral("bu-2");
  shift->organizationId = QString::fromLatin1(standin::demo::organizationId);
  // The shift is stored under the organization id, an underscore and the shift's technical name,
  // here ending in "_s-1".
  ASSERT_TRUE(runVoidTask(box(store::boxes::currentShiftsBox)
                              .safePut(QString(QString::fromLatin1(standin::demo::organizationId) + QStringLiteral("_s-1")),
                                       store::Value::fromJson(shift->toJson()))));
  // The stored shift has to show up in the state before the cards are built. Without this wait the
  // SHTRIKH card could be made while bu-2 still has no current shift, and would offer unbinding.
  ASSERT_TRUE(testing::waitUntil([&] { return state->getCurrentShift(QStringLiteral("bu-2")) != nullptr; }));
  int n = 0;
  for (const Case& c : cases) {
    // Rights differ from case to case, so the sign-in is repeated and comes before the card is
    // made.
    testing::signInKassaAdmin(*state, Json{{"devices", true}, {"devicesDisable", c.disableRight}});
    DeviceItem* card = showCard(deviceFrom(c.row));
    // Non-fatal checks let the remaining cases run after a mismatch, and the case name tells which
    // one failed.
    EXPECT_EQ(card->shownRows(), c.rows) << c.name;
    EXPECT_EQ(card->shownButtons(), c.buttons) << c.name;
    // The number follows the table: the found receipt printer gives device_card_1 and the bound
    // relay box device_card_12. A case put in the middle shifts the names of those after it.
    shoot(card, QStringLiteral("device_card_%1").arg(++n));
  }
}

// The sentence around the names is translated, while the terminal names are data and stay as
// stored: both languages end in the same "Касса 1, Бар", joined with a comma in the order of the
// bindedZelmoraTerminals list.
TEST_F(DeviceItemTest, TheBoundLineNamesItsTerminalsInTheInterfacesLanguage) {
  const Json bound = Json::array({Json{{"terminalId", "demo-terminal-1"}, {"terminalName", "Касса 1"}},
                                  Json{{"terminalId", "t-2"}, {"terminalName", "Бар"}}});
  const Json row{{"_id", "p"}, {"type", "POS_PRINTER"}, {"name", "Кухня"}, {"ipAddress", "127.0.0.14"}, {"port", 9100},
                 {"bindedDateTime", "2024-05-01 10:00:00.000Z"}, {"bindedZelmoraTerminals", bound}};
  struct Case {
    const char* language;
    const char* country;
    const char* text;
  };
  const Case cases[] = {{"ru", "RU", "✔ Подключен к Касса 1, Бар"}, {"en", "GB", "✔ Connected to Касса 1, Бар"}};
  // The card reads its texts when it is made, before it has a parent: the app's scope.
  auto* scope = new l10n::LocalizationScope(&window);
  l10n::LocalizationScope* previous = l10n::LocalizationScope::appScope();
  l10n::LocalizationScope::setAppScope(scope);
  for (const Case& c : cases) {
    // The locale is set before showCard, since the card picks up its texts while it is being
    // constructed. Changing it afterwards would leave this card out of the check.
    scope->setLocale(l10n::Locale(QString::fromLatin1(c.language), QString::fromLatin1(c.country)));
    testing::signInKassaAdmin(*state, Json{{"devices", true}});
    DeviceItem* card = showCard(deviceFrom(row));
    // Row 10 is the line that appears for a device with a bindedDateTime. The pointer is checked
    // with a fatal assertion because the next line reads through it.
    auto* line = card->findChild<QLabel*>(QStringLiteral("deviceRow10"));
    ASSERT_NE(line, nullptr) << c.language;
    EXPECT_EQ(line->text(), QString::fromUtf8(c.text)) << c.language;
  }
  // The app scope is static and outlives this test's window, so the scope found at the start is
  // put back once the cases are done.
  l10n::LocalizationScope::setAppScope(previous);
}

// Walks one card per device kind through its form: which rows the form has, what the bind button
// waits for, and what cancelling keeps.
TEST_F(DeviceItemTest, TheFormShowsTheRowsOfTheDeviceKindAndBindsOnlyWhenFilledIn) {
  // A receipt printer: name and cooking place; a label printer loses its switches.
  DeviceItem* card = showCard(deviceFrom(Json{{"type", "POS_PRINTER"}, {"subType", "POS_PRINTER"}, {"ipAddress", "127.0.0.14"}, {"port", 9100}}));
  // A receipt printer's card starts with the precheck switch on and the all-terminals switch off.
  // The later checks on cancelling depend on this starting point.
  EXPECT_TRUE(card->printPrecheckSwitch);
  EXPECT_FALSE(card->allTerminalsOfOrganizationSwitch);
  click(card->button(QStringLiteral("deviceButtonConnect")));
  // Opening the form keeps the device's own rows 2 and 8, drops row 16 and adds the form's rows
  // from 18 up. With the name still empty, the bind button is there but disabled.
  EXPECT_EQ(card->shownRows(), (std::vector<int>{2, 8, 18, 19, 22, 23, 24, 25, 26, 27, 28}));
  EXPECT_FALSE(card->button(QStringLiteral("deviceButtonBind"))->isEnabled());
  shoot(card, QStringLiteral("device_form_printer"));
  card->chooseSubType(QStringLiteral("STICKER_PRINTER"));
  // As a label printer the form loses rows 22, 26 and 27. Choosing POS_PRINTER again straight
  // after makes the rest of this part run on a receipt printer.
  EXPECT_EQ(card->shownRows(), (std::vector<int>{2, 8, 18, 19, 23, 24, 25, 28}));
  card->chooseSubType(QStringLiteral("POS_PRINTER"));
  // A key typed moves nothing: the field keeps its row and its focus, only the bind button follows.
  QWidget* field = card->findChild<QWidget*>(QStringLiteral("deviceNameField"));
  // The row and the bind button are remembered as pointers. If typing rebuilt the form, the new
  // widgets might look the same but would be different objects, and the comparisons below would
  // catch it.
  const QWidget* row = field->parentWidget();
  QPushButton* bind = card->button(QStringLiteral("deviceButtonBind"));
  type(card, QStringLiteral("К"));
  type(card, QStringLiteral("Кухня"));
  EXPECT_EQ(field->parentWidget(), row);
  EXPECT_FALSE(field->isHidden());
  EXPECT_EQ(card->button(QStringLiteral("deviceButtonBind")), bind);
  EXPECT_TRUE(bind->isEnabled());
  // Emptying the name disables the button again, so it follows the current text and not the mere
  // fact that something was typed.
  type(card, QString());
  EXPECT_FALSE(bind->isEnabled());
  type(card, QStringLiteral("Кухня"));
  // ОТМЕНИТЬ keeps the switches and empties the name.
  card->printReportsSwitch = false;
  // The two switches now differ: reports was turned off by hand, precheck is still on. This tells
  // keeping from resetting, as going back to the starting values would turn reports on and
  // clearing them would turn precheck off.
  click(card->button(QStringLiteral("deviceButtonCancel")));
  EXPECT_FALSE(card->isEditing);
  // After cancelling, the name holds no value at all, which is not the same as holding an empty
  // string.
  EXPECT_FALSE(card->deviceName);
  EXPECT_FALSE(card->printReportsSwitch);
  EXPECT_TRUE(card->printPrecheckSwitch);

  // A bank terminal needs a business unit.
  card = showCard(deviceFrom(Json{{"type", "BANK_TERMINAL"}, {"bankTerminalProtocol", "sber"}, {"ipAddress", "127.0.0.11"}, {"port", 8888}}));
  click(card->button(QStringLiteral("deviceButtonConnect")));
  EXPECT_EQ(card->shownRows(), (std::vector<int>{2, 8, 18, 19, 20, 21, 22, 28}));
  type(card, QStringLiteral("Сбер"));
  // The name alone is enough for a printer but not here: the button stays disabled until a
  // business unit is picked as well.
  EXPECT_FALSE(card->button(QStringLiteral("deviceButtonBind"))->isEnabled());
  QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("deviceBusinessUnitPicker")), Qt::LeftButton);
  // Gives the sheet time to open, so that its entries are there for chooseInSheet.
  pumpEvents(std::chrono::milliseconds(400));
  shoot(&window, QStringLiteral("device_form_bank_unit_sheet"));
  // A fatal assertion inside a helper returns from the helper alone. This wrapper ends the test
  // too, instead of going on with no unit chosen.
  ASSERT_NO_FATAL_FAILURE(chooseInSheet(QStringLiteral("ИП Демов")));
  // The sheet is chosen from by its visible label, while the card keeps the unit's id: "ИП Демов"
  // becomes bu-2.
  EXPECT_EQ(card->businessUnitId, QStringLiteral("bu-2"));
  EXPECT_TRUE(card->button(QStringLiteral("deviceButtonBind"))->isEnabled());
  shoot(card, QStringLiteral("device_form_bank_terminal"));

  // A register: name only; without a stored terminal id nothing can be bound.
  card = showCard(deviceFrom(Json{{"type", "SHTRIKH"}, {"model", "ШТРИХ-М-01Ф"}, {"macAddress", "0012"}, {"inn", "7700 000 002"}}));
  click(card->button(QStringLiteral("deviceButtonConnect")));
  // A register's form has no rows 20 and 21, which the bank terminal has. Its unit is not picked
  // by hand but found through the INN when it is bound.
  EXPECT_EQ(card->shownRows(), (std::vector<int>{2, 6, 18, 19, 22, 26, 27, 28}));
  type(card, QStringLiteral("Касса"));
  shoot(card, QStringLiteral("device_form_register"));
  EXPECT_TRUE(card->button(QStringLiteral("deviceButtonBind"))->isEnabled());
  ASSERT_TRUE(runVoidTask(box("cloudInformationBox").safeDelete(QStringLiteral("terminalId"))));
  // The terminal id was removed from the store behind the card's back. Rebuilding makes the card
  // weigh it again, and the button is looked up anew because the earlier widget may have been
  // replaced.
  card->rebuild();
  EXPECT_FALSE(card->button(QStringLiteral("deviceButtonBind"))->isEnabled());
}

// Goes the whole way through the widgets: fill in the form, press bind, then check the request
// body, the cleared card and the row the registry now holds.
TEST_F(DeviceItemTest, BindingAPrinterSendsItsSettingsAndResetsTheCard) {
  auto printer = deviceFrom(Json{{"type", "POS_PRINTER"}, {"subType", "POS_PRINTER"}, {"ipAddress", ip(14).toStdString()}, {"port", 9100},
                                 {"model", "Принтер XP"}, {"macAddress", "001A2B3C4D5E"}});
  int bound = 0;
  DeviceItem* card = showCard(printer, [&bound] { ++bound; });
  click(card->button(QStringLiteral("deviceButtonConnect")));
  card->nameField();
  type(card, QStringLiteral("Кухня"));
  QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("deviceCookingPlacePicker")), Qt::LeftButton);
  pumpEvents(std::chrono::milliseconds(400));
  ASSERT_NO_FATAL_FAILURE(chooseInSheet(QStringLiteral("Бар")));
  QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("deviceEncodingPicker")), Qt::LeftButton);
  pumpEvents(std::chrono::milliseconds(400));
  ASSERT_NO_FATAL_FAILURE(chooseInSheet(QStringLiteral("UTF8")));
  click(card->button(QStringLiteral("deviceButtonBind")));
  // The click returns before the save is answered. The callback marks the end of a successful
  // binding, so the request and the card are checked after it has run.
  ASSERT_TRUE(testing::waitUntil([&] { return bound == 1; }, std::chrono::seconds(10)));

  const auto saves = mobile.http().requestsTo(QStringLiteral("/device"));
  // Fatal, because the next line takes the first request, which would not exist if nothing had
  // been sent.
  ASSERT_EQ(saves.size(), 1u);
  const Json body = Json::parse(saves[0].body.toStdString());
  // Json is the ordered variant, which keeps keys as they stood in the text. The comparison
  // therefore covers the order of the fields as well as their names; plain nlohmann::json would
  // have sorted them.
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"device", "newIpAddress", "allTerminalsOfOrganizationSwitch", "printPrecheckSwitch",
                                            "printReportsSwitch", "communicationThroughTrellionSwitch", "deviceCookingPlaceId",
                                            "deviceEncoding", "updateBindedDateTime"}));
  EXPECT_EQ(body["device"]["name"], "Кухня");
  EXPECT_EQ(body["device"]["type"], "POS_PRINTER");
  // The user doesn't enter the terminal. The binding adds the id and name of the terminal it runs
  // on, as a list with one entry.
  EXPECT_EQ(body["device"]["bindedZelmoraTerminals"],
            Json::array({Json{{"terminalId", standin::demo::terminalId}, {"terminalName", standin::demo::terminalName}}}));
  // Unused fields are still sent: the new address goes out as an explicit null, and the key list
  // above would fail if it were left out.
  EXPECT_TRUE(body["newIpAddress"].is_null());
  EXPECT_EQ(body["allTerminalsOfOrganizationSwitch"], false);
  EXPECT_EQ(body["printPrecheckSwitch"], true);
  EXPECT_EQ(body["printReportsSwitch"], true);
  EXPECT_EQ(body["communicationThroughTrellionSwitch"], false);
  EXPECT_EQ(body["deviceCookingPlaceId"], "cp-bar");
  EXPECT_EQ(body["deviceEncoding"], "UTF8");
  EXPECT_EQ(body["updateBindedDateTime"], true);
  // The card is back to its unbound look, all four switches off.
  EXPECT_FALSE(card->isEditing || card->isLoading);
  // The printer object is shared with the card, so clearing it is visible here. The card ends up
  // as for a device just found, ready to be bound again.
  EXPECT_FALSE(printer->name || printer->bindedDateTime);
  // The body carried both print switches as true, so this shows they were turned off after sending
  // and not before. The encoding likewise goes from the chosen UTF8 back to CP866.
  EXPECT_FALSE(card->printPrecheckSwitch || card->printReportsSwitch || card->allTerminalsOfOrganizationSwitch);
  EXPECT_EQ(card->deviceEncoding, QStringLiteral("CP866"));
  // The registry holds it, bound to this terminal with its switches.
  const Json rows = standin::demo::deviceRows();
  // The row is found by MAC address, which the test knows, unlike the id the registry gives it.
  // Using value() with a default lets rows without that field be passed over instead of throwing.
  const auto stored = std::find_if(rows.begin(), rows.end(), [](const Json& r) { return r.value("macAddress", "") == "001A2B3C4D5E"; });
  ASSERT_NE(stored, rows.end());
  // The request carried a single place id, "cp-bar"; the registry keeps it as a list with one
  // entry.
  EXPECT_EQ((*stored)["cookingPlaces"], Json::array({"cp-bar"}));
  EXPECT_EQ((*stored)["deviceEncoding"], "UTF8");
}

// Checks how the saved type and unit are derived. Registers get their unit by INN with spaces
// ignored, so "77 00 000 002" is matched as 7700000002 and gives bu-2. A register without an INN
// takes the unit that has none, bu-3, and one whose INN is unknown gets null.
TEST_F(DeviceItemTest, ARegisterTakesTheUnitOfItsInnASubtypeBecomesTheTypeAndABankTerminalItsUnit) {
  struct Case {
    const char* name;
    Json row;
    // No value means that the choice is not made in the form, so the card has to work with what
    // the device itself tells.
    std::optional<QString> chosenUnit, subType;
    const char* type;
    // The expected businessUnitId as JSON, so that nullptr can stand for a null in the body.
    Json unit;
  };
  const Case cases[] = {
      {"an INN with spaces", Json{{"type", "ATOL"}, {"inn", "77 00 000 002"}}, std::nullopt, std::nullopt, "ATOL", "bu-2"},
      {"a register without INN: the unit without INN", Json{{"type", "SHTRIKH"}}, std::nullopt, std::nullopt, "SHTRIKH", "bu-3"},
      {"an INN no unit has", Json{{"type", "ATOL"}, {"inn", "1"}}, std::nullopt, std::nullopt, "ATOL", nullptr},
      {"a bank terminal", Json{{"type", "BANK_TERMINAL"}, {"bankTerminalProtocol", "sber"}}, QStringLiteral("bu-1"), std::nullopt,
       "BANK_TERMINAL", "bu-1"},
      {"a receipt printer bound as a label printer", Json{{"type", "POS_PRINTER"}, {"subType", "POS_PRINTER"}}, std::nullopt,
       QStringLiteral("STICKER_PRINTER"), "STICKER_PRINTER", nullptr},
  };
  for (const Case& c : cases) {
    // Requests pile up over the loop. Clearing them lets the count of one below refer to this case
    // alone.
    mobile.http().clearRequests();
    bool bound = false;
    DeviceItem* card = showCard(deviceFrom(c.row), [&bound] { bound = true; });
    card->openForm();
    type(card, QStringLiteral("Имя"));
    if (c.chosenUnit) card->chooseBusinessUnit(*c.chosenUnit);
    if (c.subType) card->chooseSubType(*c.subType);
    // The binding is called directly and run to its end, so no button state or waiting for a
    // click's effect is involved.
    ASSERT_TRUE(runVoidTask(card->bindDeviceToCustomer())) << c.name;
    EXPECT_TRUE(bound) << c.name;
    const auto saves = mobile.http().requestsTo(QStringLiteral("/device"));
    ASSERT_EQ(saves.size(), 1u) << c.name;
    const Json body = Json::parse(saves[0].body.toStdString());
    EXPECT_EQ(body["device"]["type"], c.type) << c.name;
    EXPECT_EQ(body["device"]["businessUnitId"], c.unit) << c.name;
    // The chosen subtype is sent as the type, while subType still says what the device was found
    // as. Both print switches go out as false, although they start on for a receipt printer.
    if (c.subType) {
      EXPECT_EQ(body["device"]["subType"], "POS_PRINTER") << c.name;
      EXPECT_EQ(body["printPrecheckSwitch"], false) << c.name;
      EXPECT_EQ(body["printReportsSwitch"], false) << c.name;
    }
  }
}

// A failed save must leave two things untouched: what the user entered, so it can be sent again,
// and the shared device object, which other holders would otherwise see as bound.
TEST_F(DeviceItemTest, ARefusedSaveKeepsTheFormAndSaysSo) {
  auto printer = deviceFrom(Json{{"type", "POS_PRINTER"}, {"subType", "POS_PRINTER"}, {"ipAddress", "127.0.0.14"}, {"port", 9100}});
  int bound = 0;
  DeviceItem* card = showCard(printer, [&bound] { ++bound; });
  card->openForm();
  type(card, QStringLiteral("Кухня"));
  card->chooseSubType(QStringLiteral("STICKER_PRINTER"));
  card->chooseCookingPlace(QStringLiteral("cp-kitchen"));
  // Four refusals are queued, so up to four tries of the same save fail before the registry's
  // usual answer could come through.
  for (int i = 0; i < 4; ++i) mobile.http().queue("POST", QStringLiteral("/device"), standin::HttpAnswer::json(R"({"error":"x"})", 500));
  click(card->button(QStringLiteral("deviceButtonBind")));
  ASSERT_TRUE(testing::waitUntil([&] { return !dialogMessage().isEmpty(); }, std::chrono::seconds(20)));
  EXPECT_EQ(dialogMessage(), DeviceItem::failedBindingText);
  EXPECT_EQ(bound, 0);
  EXPECT_TRUE(card->isEditing);
  EXPECT_FALSE(card->isLoading);
  EXPECT_EQ(card->deviceName, QStringLiteral("Кухня"));
  EXPECT_EQ(card->deviceSubType, QStringLiteral("STICKER_PRINTER"));
  EXPECT_EQ(card->deviceCookingPlaceId, QStringLiteral("cp-kitchen"));
  // The label printer subtype was chosen in the form, yet the device keeps its old type: the
  // choice may not leak into the object unless the save succeeds.
  EXPECT_EQ(printer->type, QStringLiteral("POS_PRINTER"));
  EXPECT_FALSE(printer->name || printer->bindedDateTime || printer->bindedZelmoraTerminals);
  EXPECT_TRUE(card->button(QStringLiteral("deviceButtonBind"))->isEnabled());
  shoot(&window, QStringLiteral("device_binding_refused"));
}

// The same card first meets a refusal and then a success, which also shows that a failed unbinding
// leaves it usable for another try.
TEST_F(DeviceItemTest, UnbindingRemovesTheDeviceOrKeepsItAndSaysSo) {
  auto row = Json{{"_id", "p-1"}, {"type", "POS_PRINTER"}, {"name", "Кухня"}, {"ipAddress", "127.0.0.14"}, {"port", 9100},
                  {"bindedDateTime", "2024-05-01 10:00:00.000Z"}};
  // The registry gets the same row as the card, so that its removal can be seen at the end.
  standin::demo::registerDevice(row);
  auto printer = deviceFrom(row);
  int unbound = 0;
  DeviceItem* card = showCard(printer, {}, [&unbound] { ++unbound; });
  // A registry that cannot be reached: the device stays bound.
  for (int i = 0; i < 4; ++i) mobile.http().queue("DELETE", QStringLiteral("/device"), standin::HttpAnswer::json("{}", 500));
  click(card->button(QStringLiteral("deviceButtonUnbind")));
  ASSERT_TRUE(testing::waitUntil([&] { return !dialogMessage().isEmpty(); }, std::chrono::seconds(20)));
  EXPECT_EQ(dialogMessage(), DeviceItem::failedUnbindingText);
  EXPECT_EQ(unbound, 0);
  EXPECT_TRUE(printer->bindedDateTime);
  EXPECT_EQ(printer->name, QStringLiteral("Кухня"));
  EXPECT_FALSE(card->isLoading);
  // Closes the failure dialog and gives it time to go before the card is clicked again.
  nav->pop();
  pumpEvents(std::chrono::milliseconds(300));

  click(card->button(QStringLiteral("deviceButtonUnbind")));
  ASSERT_TRUE(testing::waitUntil([&] { return unbound == 1; }, std::chrono::seconds(10)));
  // The shared object loses its name and binding date, and the registry row p-1 is gone as well.
  EXPECT_FALSE(printer->bindedDateTime || printer->name);
  const Json rows = standin::demo::deviceRows();
  EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const Json& r) { return r.value("_id", "") == "p-1"; }));
}

// Deletes the card while its request is under way. The coroutine must then finish without opening
// a dialog or calling back, and without touching the destroyed card.
TEST_F(DeviceItemTest, ARefusalThatComesAfterTheCardWentShowsNothing) {
  struct Case {
    const char* what;
    QByteArray method;
    bool bound;
  };
  const Case cases[] = {{"a binding", "POST", false}, {"an unbinding", "DELETE", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json row{{"_id", "p-late"}, {"type", "POS_PRINTER"}, {"subType", "POS_PRINTER"}, {"ipAddress", "127.0.0.14"}, {"port", 9100}};
    if (c.bound) {
      row["name"] = "Кухня";
      row["bindedDateTime"] = "2024-05-01 10:00:00.000Z";
    }
    // One counter serves both callbacks, since neither may run in either case.
    int calls = 0;
    DeviceItem* card = showCard(deviceFrom(row), [&calls] { ++calls; }, [&calls] { ++calls; });
    if (!c.bound) {
      card->openForm();
      type(card, QStringLiteral("Кухня"));
    }
    // The request list is not cleared between the cases, so the check below compares with the
    // number counted here.
    const qsizetype asked = mobile.http().requestsTo(QStringLiteral("/device")).size();
    for (int i = 0; i < 4; ++i) mobile.http().queue(c.method, QStringLiteral("/device"), standin::HttpAnswer::json(R"({"error":"x"})", 500));
    // A QCoro task starts running when it is called and goes on until it first has to wait. The
    // card is deleted at that point, and the task is kept so that its end can be observed.
    QCoro::Task<void> running = c.bound ? card->unbindDeviceFromCustomer() : card->bindDeviceToCustomer();
    // The page closes, and its cards with it, before the registry can answer.
    delete card;
    // Waits for either outcome. A dialog shown by mistake could hold the task open, and waiting
    // for the task alone would then use up the full twenty seconds before failing.
    ASSERT_TRUE(testing::waitUntil([&] { return running.isReady() || !dialogMessage().isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(dialogMessage(), QString());
    EXPECT_TRUE(running.isReady());
    EXPECT_EQ(calls, 0);
    EXPECT_GT(mobile.http().requestsTo(QStringLiteral("/device")).size(), asked);  // the registry was asked and refused
    // If a dialog did appear, it is closed so that its message isn't counted against the next
    // case.
    if (!dialogMessage().isEmpty()) nav->pop();
  }
}

// The device starts with address ip(99) and must end with ip(5), where the relay answers the ping
// with "pong". The new address has to reach both the object in memory and the local storage.
TEST_F(DeviceItemTest, RefreshingARelayBoxsAddressFindsItOnTheOwnSubnetAndStoresIt) {
  relay.http().on("GET", QStringLiteral("/ping"), standin::jsonAnswer(Json{{"result", "pong"}}));
  auto stale = deviceFrom(Json{{"_id", "box-1"}, {"cloudPrefix", "demo"}, {"type", "TRELLION"}, {"name", "Trellion"},
                               {"ipAddress", ip(99).toStdString()}, {"port", 5001}, {"organizationId", standin::demo::organizationId}});
  // The old address is put in the state and in storage first, so that finding the new one in both
  // places shows it was replaced there.
  state->setDevices({stale});
  ASSERT_TRUE(runVoidTask(state->saveDevicesToStorage({stale})));
  DeviceItem* card = showCard(stale);
  ASSERT_TRUE(runVoidTask(card->refreshTrellionIpAddress(), std::chrono::seconds(30)));
  // The same object that was handed to the card is changed in place; the holders of this pointer
  // see the new address without fetching the device again.
  EXPECT_EQ(stale->ipAddress, ip(5));
  EXPECT_FALSE(card->isLoading);
  // A separate repository object reads the rows back, so the check looks at what was stored and
  // not at the card's copy. One row means the device was updated, not added a second time.
  const auto storedRows = references::DevicesRepository().loadDevicesFromLocalStorage();
  ASSERT_EQ(storedRows.size(), 1u);
  EXPECT_EQ(storedRows[0]->ipAddress, ip(5));
}

}  // namespace
}  // namespace zelmora::ui
