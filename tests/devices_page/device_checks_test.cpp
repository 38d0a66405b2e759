// The device card's own checks of its device against the loopback peers: the
// InPas connection test, reports and totals (with the exchange's timers on a
// fake clock), the test prints byte for byte on the printer stand-ins and
// the relay boxes, and the bank totals of a kiosk, a PBF terminal and a Sber
// terminal through the relay box.

#include "devices_page/devices_page_fixture.h"

#include "bank_terminals/inpas_terminal_stand_in.h"
#include "bank_terminals/kiosk_stand_in.h"
#include "bank_terminals/pbf_terminal_stand_in.h"
#include "bank_terminals/sber_terminal_stand_in.h"
#include "printers/escpos_printer.h"
#include "printers/tspl_printer.h"
#include "services/bank/bank_totals.h"
#include "services/printing/capability_profile.h"
#include "services/printing/code_page.h"
#include "support/fake_clock_drive.h"

#include <QImage>
#include <QUuid>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace zelmora::ui {
namespace {

using Json = nlohmann::ordered_json;
using standin::InPasTerminalStandIn;
using testing::pumpEvents;
using Delivery = InPasTerminalStandIn::Delivery;

// A terminal's texts come in Windows-1251.
QByteArray cp1251(const QString& text) { return printing::encodeToCodePage(text, "windows-1251").value_or(QByteArray()); }

class DeviceChecksTest : public testing::DevicesPageFixture {
 protected:
  void SetUp() override {
    DevicesPageFixture::SetUp();
    inpasPort = inpas.listen(address(12));
    ASSERT_NE(inpasPort, 0);
  }
  void TearDown() override {
    setClock(nullptr);
    DevicesPageFixture::TearDown();
  }

  // The InPas terminal as the registry holds it once bound.
  Json boundInPasRow() const {
    return Json{{"_id", "inpas-1"}, {"cloudPrefix", "demo"}, {"type", "BANK_TERMINAL"}, {"bankTerminalProtocol", "inpas"},
                {"name", "InPas у бара"}, {"businessUnitId", "bu-1"}, {"ipAddress", ip(12).toStdString()}, {"port", inpasPort},
                {"terminalId", "T-OLD"}, {"communicationThroughTrellion", true}, {"printPrecheck", false},
                {"printReports", true}, {"deviceEncoding", "CP866"}, {"bindedDateTime", "2024-05-01 10:00:00.000Z"},
                {"bindedZelmoraTerminals", Json::array({Json{{"terminalId", standin::demo::terminalId},
                                                             {"terminalName", standin::demo::terminalName}}})}};
  }
  // The fake clock moves on while the card's job runs; false when it did not end in time.
  bool runJob(DeviceItem* card, const std::function<bool()>& done = {}) {
    return testing::advanceFakeClockUntil(clock, [&] { return !card->inPasJobRunning() && (!done || done()); });
  }
  QString dialogDetails() const {
    ui::Route* r = nav ? nav->top() : nullptr;
    auto* box = r && r->content() ? r->content()->findChild<QPlainTextEdit*>(QStringLiteral("dialogDetails")) : nullptr;
    return box ? box->toPlainText() : QString();
  }
  void closeDialog() {
    while (!dialogMessage().isEmpty()) {
      nav->pop();
      pumpEvents(std::chrono::milliseconds(300));
    }
  }
  std::vector<Json> deviceSaves() {
    std::vector<Json> out;
    for (const auto& r : mobile.http().requestsTo(QStringLiteral("/device")))
      if (r.method == "POST") out.push_back(Json::parse(r.body.toStdString()));
    return out;
  }

  FakeClock clock;
  InPasTerminalStandIn inpas;
  quint16 inpasPort = 0;
};

// ---- InPas ----

TEST_F(DeviceChecksTest, AConnectionTestOfABoundTerminalShowsTheReceiptAndKeepsItsSettings) {
  setClock(&clock);
  standin::demo::registerDevice(boundInPasRow());
  auto device = deviceFrom(boundInPasRow());
  int reloads = 0;
  DeviceItem* card = showCard(device, [&reloads] { ++reloads; });
  InPasTerminalStandIn::Script script;
  script.printData = cp1251(QStringLiteral("0^ТЕРМИНАЛ^Связь с банком~ ~1^СТАТУС^: OK~2^BAD"));
  inpas.setScript(QStringLiteral("26"), script);

  // The terminal answers with the id the card holds: nothing to store.
  inpas.setTerminalId(QStringLiteral("T-OLD"));
  click(card->button(QStringLiteral("deviceButtonTestConnection")));
  EXPECT_TRUE(card->isLoading);
  EXPECT_EQ(card->shownRows().back(), 29);
  shoot(card, QStringLiteral("device_check_inpas_running"));
  ASSERT_TRUE(runJob(card, [&] { return !dialogMessage().isEmpty(); }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Связь установлена."));
  EXPECT_EQ(dialogDetails(), QStringLiteral("Связь с банком: OKNo Value"));
  shoot(&window, QStringLiteral("device_check_inpas_connected"));
  EXPECT_FALSE(card->isLoading);
  // The stand-in hands out a copy of its list: kept here, read after this line.
  const auto requests = inpas.requests();
  ASSERT_EQ(requests.size(), 1);
  const auto& sent = requests[0].fields;
  EXPECT_EQ(sent.at(25), QByteArray("26"));
  EXPECT_EQ(sent.at(27), QByteArray("T-OLD"));
  EXPECT_EQ(sent.count(65) + sent.count(89), 0u);
  EXPECT_EQ(inpas.controlBytes(), QByteArray("\x06\x04"));  // ACK and EOT for the answer
  EXPECT_TRUE(deviceSaves().empty());
  closeDialog();

  // Another id: stored with the device's own settings, the card untouched.
  inpas.setTerminalId(QStringLiteral("T-NEW"));
  click(card->button(QStringLiteral("deviceButtonTestConnection")));
  ASSERT_TRUE(runJob(card, [&] { return !dialogMessage().isEmpty() && reloads == 1; }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Связь установлена."));
  const auto saves = deviceSaves();
  ASSERT_EQ(saves.size(), 1u);
  const Json& body = saves[0];
  EXPECT_EQ(body["device"]["terminalId"], "T-NEW");
  EXPECT_EQ(body["communicationThroughTrellionSwitch"], true);
  EXPECT_EQ(body["printPrecheckSwitch"], false);
  EXPECT_EQ(body["printReportsSwitch"], true);
  EXPECT_EQ(body["deviceEncoding"], "CP866");
  EXPECT_TRUE(body["allTerminalsOfOrganizationSwitch"].is_null());
  EXPECT_EQ(device->terminalId, QStringLiteral("T-NEW"));
  EXPECT_EQ(device->name, QStringLiteral("InPas у бара"));
  EXPECT_TRUE(device->bindedDateTime);
  EXPECT_EQ(device->bankTerminalProtocol, QStringLiteral("inpas"));
  const Json rows = standin::demo::deviceRows();
  const auto stored = std::find_if(rows.begin(), rows.end(), [](const Json& r) { return r.value("_id", "") == "inpas-1"; });
  ASSERT_NE(stored, rows.end());
  EXPECT_EQ((*stored)["communicationThroughTrellion"], true);
  EXPECT_EQ((*stored)["terminalId"], "T-NEW");
}

TEST_F(DeviceChecksTest, TheSilentTestAfterABindingStoresTheTerminalIdAndResetsTheCard) {
  setClock(&clock);
  inpas.setTerminalId(QStringLiteral("T-77"));
  auto device = deviceFrom(Json{{"type", "BANK_TERMINAL"}, {"bankTerminalProtocol", "inpas"}, {"ipAddress", ip(12).toStdString()},
                                {"port", inpasPort}, {"model", "InPas"}});
  int bound = 0;
  DeviceItem* card = showCard(device, [&bound] { ++bound; });
  card->openForm();
  type(card, QStringLiteral("Терминал"));
  card->chooseBusinessUnit(QStringLiteral("bu-2"));
  card->communicationThroughTrellionSwitch = true;
  click(card->button(QStringLiteral("deviceButtonBind")));
  ASSERT_TRUE(testing::advanceFakeClockUntil(clock, [&] { return bound == 1 && !card->isLoading; }));
  ASSERT_EQ(inpas.requests().size(), 1);
  EXPECT_EQ(inpas.requests()[0].fields.count(27), 0u);  // no id stored yet
  const auto saves = deviceSaves();
  ASSERT_EQ(saves.size(), 2u);  // the binding, then the id
  EXPECT_FALSE(saves[0]["device"].contains("terminalId") && saves[0]["device"]["terminalId"].is_string());
  EXPECT_EQ(saves[1]["device"]["terminalId"], "T-77");
  EXPECT_EQ(saves[1]["device"]["name"], "Терминал");
  EXPECT_EQ(saves[1]["communicationThroughTrellionSwitch"], true);
  // Back to the unbound look, without a word.
  EXPECT_FALSE(card->isEditing);
  EXPECT_FALSE(device->name || device->bindedDateTime || device->bankTerminalProtocol);
  EXPECT_FALSE(card->communicationThroughTrellionSwitch);
  EXPECT_TRUE(dialogMessage().isEmpty());
}

TEST_F(DeviceChecksTest, AJobThatGetsNoAnswerEndsWithEotAndTheMessage) {
  setClock(&clock);
  struct Case {
    const char* name;
    InPasTerminalStandIn::Script script;
    bool silent;
    bool toldWhenSilent;
    QByteArray controls;  // what the card wrote
  };
  InPasTerminalStandIn::Script burst;
  burst.nakBurst = true;
  InPasTerminalStandIn::Script quiet;
  quiet.delivery = Delivery::silent;
  InPasTerminalStandIn::Script declined;
  declined.approve = false;
  declined.status = QByteArray("0");
  InPasTerminalStandIn::Script withoutStatus;
  withoutStatus.withStatus = false;
  InPasTerminalStandIn::Script otherStatus;
  otherStatus.status = QByteArray("7");
  InPasTerminalStandIn::Script ackThenNothing;
  ackThenNothing.delivery = Delivery::ackOnly;
  const Case cases[] = {
      {"three NAKs before a resend", burst, false, false, QByteArray("\x04")},
      {"15 s of silence", quiet, false, true, QByteArray("\x04")},
      {"15 s of silence after a binding", quiet, true, true, QByteArray("\x04")},
      {"an ACK and then 45 s of silence", ackThenNothing, false, false, QByteArray("\x04")},
      {"a refusal in field 39", declined, false, false, QByteArray("\x06\x04")},
      {"an answer without field 39", withoutStatus, false, false, QByteArray("\x06\x04")},
      {"an unknown field 39", otherStatus, false, false, QByteArray("\x06\x04")},
  };
  auto device = deviceFrom(boundInPasRow());
  DeviceItem* card = showCard(device);
  for (const Case& c : cases) {
    inpas.clear();
    inpas.setScript(QStringLiteral("26"), c.script);
    card->isLoading = true;
    card->inPasStartListeningToTerminalAndCheckConnection(c.silent);
    ASSERT_TRUE(runJob(card)) << c.name;
    pumpEvents(std::chrono::milliseconds(200));
    EXPECT_EQ(inpas.controlBytes(), c.controls) << c.name;
    EXPECT_FALSE(card->isLoading) << c.name;
    const bool told = !c.silent || c.toldWhenSilent;
    EXPECT_EQ(dialogMessage(), told ? DeviceItem::noTerminalConnectionText : QString()) << c.name;
    if (std::string(c.name) == "three NAKs before a resend") shoot(&window, QStringLiteral("device_check_inpas_no_connection"));
    closeDialog();
  }
  EXPECT_TRUE(deviceSaves().empty());

  // Nothing listens: told at once, and once more when the request finds no link.
  inpas.close();
  card->isLoading = true;
  card->inPasStartListeningToTerminalAndCheckConnection(false);
  ASSERT_TRUE(runJob(card));
  pumpEvents(std::chrono::milliseconds(200));
  EXPECT_FALSE(card->isLoading);
  EXPECT_EQ(dialogMessage(), DeviceItem::noTerminalConnectionText);
  nav->pop();
  pumpEvents(std::chrono::milliseconds(300));
  EXPECT_EQ(dialogMessage(), DeviceItem::noTerminalConnectionText);
}

TEST_F(DeviceChecksTest, ReportsAndTotalsAnswerWhateverWayTheReplyArrives) {
  setClock(&clock);
  auto device = deviceFrom(boundInPasRow());
  DeviceItem* card = showCard(device);
  struct Case {
    const char* name;
    const char* button;
    const char* operation;
    InPasTerminalStandIn::Script script;
    const char* commandType;  // field 65, or null
    QString message;
  };
  InPasTerminalStandIn::Script split;
  split.delivery = Delivery::splitChunks;
  InPasTerminalStandIn::Script glued;
  glued.delivery = Delivery::gluedToAck;
  glued.interimMessages = 1;
  InPasTerminalStandIn::Script nakThenInterim;
  nakThenInterim.naks = 1;
  nakThenInterim.interimMessages = 3;
  nakThenInterim.printData = cp1251(QStringLiteral("0^СВЕРКА^Итоги совпали~"));
  const Case cases[] = {
      {"a short report split over many reads", "deviceButtonShortReport", "63", split, "20", QStringLiteral("Команда выполнена.")},
      {"a full report glued to the ACK", "deviceButtonFullReport", "63", glued, "21", QStringLiteral("Команда выполнена.")},
      {"totals after a NAK, with interim frames", "deviceButtonTotals", "59", nakThenInterim, nullptr,
       QStringLiteral("Сверка итогов прошла успешно.")},
  };
  for (const Case& c : cases) {
    inpas.clear();
    inpas.setScript(QString::fromLatin1(c.operation), c.script);
    click(card->button(QString::fromLatin1(c.button)));
    ASSERT_TRUE(runJob(card, [&] { return !dialogMessage().isEmpty(); })) << c.name;
    EXPECT_EQ(dialogMessage(), c.message) << c.name;
    EXPECT_EQ(inpas.badFrames(), 0) << c.name;
    EXPECT_FALSE(inpas.controlBytes().contains('\x15')) << c.name;  // the card NAKed nothing
    ASSERT_FALSE(inpas.requests().isEmpty()) << c.name;
    for (const auto& r : inpas.requests()) {  // a resent request is the same request
      EXPECT_EQ(r.fields.at(25), QByteArray(c.operation)) << c.name;
      EXPECT_EQ(r.fields.at(89), QByteArray(bank::inPasSoftwareId)) << c.name;
      EXPECT_EQ(r.fields.count(65) ? r.fields.at(65) : QByteArray(), QByteArray(c.commandType)) << c.name;
    }
    if (c.script.naks) {
      EXPECT_EQ(inpas.requests().size(), 2) << c.name;
      EXPECT_EQ(dialogDetails(), QStringLiteral("Итоги совпали")) << c.name;
      shoot(&window, QStringLiteral("device_check_inpas_totals"));
    }
    closeDialog();
  }
}

// ---- Test prints ----

TEST_F(DeviceChecksTest, TheTestReceiptIsOneCentredLineInThePrintersEncoding) {
  standin::EscPosPrinter printer;
  const quint16 port = printer.listen(address(14));
  ASSERT_NE(port, 0);
  const int cp866 = printing::CapabilityProfile::load().requireCodeTable(QStringLiteral("CP866")).number;
  const QByteArray cp866Text("\x92\xA5\xE1\xE2\xAE\xA2\xEB\xA9\x20\xE7\xA5\xAA");
  const auto expected = [](const QByteArray& table, const QByteArray& text) -> QByteArray {
    return QByteArray("\x1B@\x1B" "a\x01\x1B" "E\x00\x1D!\x00", 11) + table + text + "\n" + QByteArray("\x1B" "d\x02", 3) +
           QByteArray(5, '\n') + QByteArray("\x1DV0", 3);
  };
  struct Case {
    const char* name;
    Json encoding;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"no encoding: the CP866 table", nullptr, expected(QByteArray("\x1Bt", 2) + char(cp866), cp866Text)},
      {"CP866", "CP866", expected(QByteArray("\x1Bt", 2) + char(cp866), cp866Text)},
      {"UTF8: UTF-8 without a table", "UTF8", expected(QByteArray(), QStringLiteral("Тестовый чек").toUtf8())},
  };
  for (const Case& c : cases) {
    printer.clearJobs();
    Json row{{"_id", "p-1"}, {"type", "POS_PRINTER"}, {"name", "Кухня"}, {"ipAddress", ip(14).toStdString()}, {"port", port},
             {"bindedDateTime", "2024-05-01 10:00:00.000Z"}};
    if (!c.encoding.is_null()) row["deviceEncoding"] = c.encoding;
    DeviceItem* card = showCard(deviceFrom(row));
    click(card->button(QStringLiteral("deviceButtonTestCheck")));
    ASSERT_TRUE(testing::waitUntil([&] { return !card->isLoading && printer.finishedJobs() == 1; })) << c.name;
    EXPECT_EQ(printer.jobs().value(0).toHex(' '), c.bytes.toHex(' ')) << c.name;
    EXPECT_TRUE(dialogMessage().isEmpty()) << c.name;
  }

  // A printer that is off: nothing printed, nothing said.
  printer.setMode(standin::EscPosPrinter::Mode::Refuse);
  printer.clearJobs();
  DeviceItem* card = showCard(deviceFrom(Json{{"type", "POS_PRINTER"}, {"name", "Кухня"}, {"ipAddress", ip(14).toStdString()}, {"port", port}}));
  click(card->button(QStringLiteral("deviceButtonTestCheck")));
  ASSERT_TRUE(testing::waitUntil([&] { return !card->isLoading; }, std::chrono::seconds(10)));
  pumpEvents(std::chrono::milliseconds(200));
  EXPECT_TRUE(printer.jobs().isEmpty());
  EXPECT_TRUE(dialogMessage().isEmpty());

  // A printer without a port: the test-print error.
  card = showCard(deviceFrom(Json{{"type", "POS_PRINTER"}, {"name", "Кухня"}, {"ipAddress", ip(14).toStdString()}}));
  click(card->button(QStringLiteral("deviceButtonTestCheck")));
  ASSERT_TRUE(testing::waitUntil([&] { return !card->isLoading && !dialogMessage().isEmpty(); }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Не удалось напечатать тестовый чек на принтере \"Кухня\"."));
  shoot(&window, QStringLiteral("device_check_test_receipt_failed"));
}

TEST_F(DeviceChecksTest, TheTestStickerIsOneCentredBitmapWithoutStatusQueries) {
  standin::TsplPrinter printer;
  const quint16 port = printer.listen(address(15));
  ASSERT_NE(port, 0);
  struct Case {
    const char* name;
    Json row;
  };
  const Case cases[] = {
      {"a label printer", Json{{"_id", "s-1"}, {"type", "STICKER_PRINTER"}, {"name", "Этикетки"}, {"ipAddress", ip(15).toStdString()},
                               {"port", port}, {"bindedDateTime", "2024-05-01 10:00:00.000Z"}}},
      {"a found receipt printer tried as a label printer",
       Json{{"type", "POS_PRINTER"}, {"subType", "STICKER_PRINTER"}, {"ipAddress", ip(15).toStdString()}, {"port", port}}},
  };
  int printed = 0;
  for (const Case& c : cases) {
    DeviceItem* card = showCard(deviceFrom(c.row));
    click(card->button(QStringLiteral("deviceButtonTestCheck")));
    ASSERT_TRUE(testing::waitUntil([&] { return !card->isLoading; }, std::chrono::seconds(10))) << c.name;
    ASSERT_EQ(printer.labels().size(), ++printed) << c.name;
    const standin::TsplPrinter::Label& label = printer.labels().back();
    EXPECT_EQ(label.commands, (QStringList{"SIZE 58 mm,30 mm", "DENSITY 8", "DIRECTION 1", "REFERENCE 0,0", "CLS", "HOME",
                                            "BITMAP 0,0,48,110,0,", "PRINT 1,1"}))
        << c.name;
    ASSERT_EQ(label.bitmap.size(), 5280) << c.name;
    const QByteArray head("SIZE 58 mm,30 mm\r\nDENSITY 8\r\nDIRECTION 1\r\nREFERENCE 0,0\r\nCLS\r\nHOME\r\nBITMAP 0,0,48,110,0,\r\n");
    EXPECT_EQ(label.stream, QByteArray(head + label.bitmap + "\r\nPRINT 1,1\r\n")) << c.name;
    EXPECT_EQ(printer.statusQueries(), 0) << c.name;
    EXPECT_FALSE(card->isLoading) << c.name;
  }
  // The text sits in the middle: as much white above its dots as below them.
  const QImage picture = standin::TsplPrinter::labelImage(printer.labels().back());
  int first = -1, last = -1;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (qGray(picture.pixel(x, y)) < 128) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  ASSERT_GE(first, 0);
  EXPECT_LE(std::abs(first - (109 - last)), 12) << first << " " << last;
  const QString dir = qEnvironmentVariable("ZELMORA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    EXPECT_TRUE(printer.savePng(0, dir + QStringLiteral("/device_check_test_sticker.png")));
  }

  // A label printer that is off ends quietly.
  printer.close();
  DeviceItem* card = showCard(deviceFrom(cases[0].row));
  click(card->button(QStringLiteral("deviceButtonTestCheck")));
  ASSERT_TRUE(testing::waitUntil([&] { return !card->isLoading; }, std::chrono::seconds(10)));
  EXPECT_TRUE(dialogMessage().isEmpty());
}

TEST_F(DeviceChecksTest, ARegisterWithoutAddressPrintsItsTestReceiptThroughEveryRelayBox) {
  standin::RelayBoxStandIn second;
  ASSERT_EQ(second.start(5001, address(6)), 5001);
  auto otherBox = relayBoxDevice();
  otherBox->id = QStringLiteral("box-2");
  otherBox->ipAddress = ip(6);
  state->setDevices({relayBoxDevice(), otherBox});
  struct Case {
    const char* name;
    Json row;
    const char* query;
  };
  const Case cases[] = {
      {"ATOL with its serial number", Json{{"type", "ATOL"}, {"model", "ATOL 30F"}, {"macAddress", "00106500000001"}},
       "deviceType=ATOL&serialNumber=00106500000001"},
      {"SHTRIKH without one", Json{{"type", "SHTRIKH"}, {"macAddress", "0012000000000002"}}, "deviceType=SHTRIKH&serialNumber"},
  };
  for (const Case& c : cases) {
    relay.http().clearRequests();
    second.http().clearRequests();
    DeviceItem* card = showCard(deviceFrom(c.row));
    click(card->button(QStringLiteral("deviceButtonTestCheck")));
    ASSERT_TRUE(testing::waitUntil([&] { return !card->isLoading; }, std::chrono::seconds(30))) << c.name;
    for (standin::RelayBoxStandIn* box : {&relay, &second}) {
      const auto asked = box->http().requestsTo(QStringLiteral("/printTestCheck"));
      ASSERT_EQ(asked.size(), 1) << c.name;
      EXPECT_EQ(asked[0].method, "GET") << c.name;
      EXPECT_EQ(asked[0].query.toString(), QString::fromLatin1(c.query)) << c.name;
    }
    EXPECT_TRUE(dialogMessage().isEmpty()) << c.name;
  }
  // A register on the network goes through the printing channel, whose answer is not read.
  DeviceItem* card = showCard(deviceFrom(Json{{"type", "ATOL"}, {"ipAddress", ip(16).toStdString()}, {"port", 5555}}));
  click(card->button(QStringLiteral("deviceButtonTestCheck")));
  ASSERT_TRUE(testing::waitUntil([&] { return !card->isLoading; }, std::chrono::seconds(10)));
  EXPECT_TRUE(dialogMessage().isEmpty());
}

// ---- Bank totals ----

TEST_F(DeviceChecksTest, KioskTotalsShowTheSlipOrWhatWentWrong) {
  standin::KioskStandIn kiosk;
  const quint16 port = kiosk.start(0, address(20));
  ASSERT_NE(port, 0);
  using Totals = standin::KioskStandIn::Totals;
  struct Case {
    const char* name;
    Totals totals;
    QString message;
    QString details;
  };
  const Case cases[] = {
      {"success", Totals::success, QStringLiteral("Сверка итогов прошла успешно."), QStringLiteral("СВЕРКА ИТОГОВ\nИтоги совпали")},
      {"a failure with a message", Totals::fail, QStringLiteral("Нет связи с банком"), {}},
      {"a failure without one", Totals::failWithoutMessage, DeviceItem::kioskTotalsFailedText, {}},
      {"no answer", Totals::status500, DeviceItem::noKioskConnectionText, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    kiosk.setTotals(c.totals);
    DeviceItem* card = showCard(deviceFrom(Json{{"type", "KIOSK"}, {"ipAddress", ip(20).toStdString()}, {"port", port}}));
    click(card->button(QStringLiteral("deviceButtonTotals")));
    ASSERT_TRUE(testing::waitUntil([&] { return !card->isLoading && !dialogMessage().isEmpty(); })) << c.name;
    EXPECT_EQ(dialogMessage(), c.message) << c.name;
    EXPECT_EQ(dialogDetails(), c.details) << c.name;
    if (n++ == 0) shoot(&window, QStringLiteral("device_check_kiosk_totals"));
    closeDialog();
  }
  // A second press while it runs does nothing.
  kiosk.setTotals(Totals::silent);
  kiosk.clearRequests();
  DeviceItem* card = showCard(deviceFrom(Json{{"type", "KIOSK"}, {"ipAddress", ip(20).toStdString()}, {"port", port}}));
  card->sberCheckTotalsThroughKiosk();
  card->sberCheckTotalsThroughKiosk();
  pumpEvents(std::chrono::milliseconds(300));
  EXPECT_EQ(kiosk.requestsTo(QStringLiteral("/sberTotals")).size(), 1);
  EXPECT_TRUE(card->isLoading);
}

TEST_F(DeviceChecksTest, PbfTotalsCloseTheBatchAndShowTheReceipt) {
  standin::PbfTerminalStandIn pbf;
  const quint16 port = pbf.start(0, address(13));
  ASSERT_NE(port, 0);
  DeviceItem* card = showCard(deviceFrom(Json{{"_id", "pbf-1"}, {"type", "BANK_TERMINAL"}, {"bankTerminalProtocol", "pbf"}, {"name", "PBF"},
                                              {"ipAddress", ip(13).toStdString()}, {"port", port},
                                              {"bindedDateTime", "2024-05-01 10:00:00.000Z"}}));
  click(card->button(QStringLiteral("deviceButtonTotals")));
  ASSERT_TRUE(testing::waitUntil([&] { return !card->isLoading && !dialogMessage().isEmpty(); }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("СВЕРКА ИТОГОВ\nИтоги совпали"));
  shoot(&window, QStringLiteral("device_check_pbf_totals"));
  const auto sent = pbf.transactions();
  ASSERT_EQ(sent.size(), 1);
  const Json body = Json::parse(sent[0].body.toStdString());
  EXPECT_EQ(body["request"]["operation"], "closebatch");
  EXPECT_TRUE(QUuid::fromString(QString::fromStdString(body["request"]["uid"].get<std::string>())).version() == QUuid::Random);
  closeDialog();

  // A terminal that gives no answer: nothing shown.
  standin::PbfTerminalStandIn::Script refusing;
  refusing.reply = standin::PbfTerminalStandIn::Reply::status500;
  pbf.setScript(QStringLiteral("closebatch"), refusing);
  click(card->button(QStringLiteral("deviceButtonTotals")));
  ASSERT_TRUE(testing::waitUntil([&] { return !card->isLoading; }));
  pumpEvents(std::chrono::milliseconds(200));
  EXPECT_TRUE(dialogMessage().isEmpty());
}

TEST_F(DeviceChecksTest, SberTotalsThroughTheRelayBoxGoToTheOrganizationsLastBoxAndShowNothing) {
  standin::RelayBoxStandIn second;
  ASSERT_EQ(second.start(5001, address(6)), 5001);
  auto otherBox = relayBoxDevice();
  otherBox->id = QStringLiteral("box-2");
  otherBox->ipAddress = ip(6);
  auto foreignBox = relayBoxDevice();
  foreignBox->id = QStringLiteral("box-3");
  foreignBox->ipAddress = ip(7);
  foreignBox->organizationId = QStringLiteral("another-organization");
  auto terminal = deviceFrom(Json{{"_id", "sber-1"}, {"type", "BANK_TERMINAL"}, {"bankTerminalProtocol", "sber"}, {"name", "Сбер"},
                                  {"communicationThroughTrellion", true}, {"ipAddress", ip(11).toStdString()}, {"port", 8888},
                                  {"bindedDateTime", "2024-05-01 10:00:00.000Z"}});
  state->setDevices({relayBoxDevice(), otherBox, foreignBox, terminal});
  standin::HttpAnswer later = standin::jsonAnswer(Json{{"paymentSuccess", false}});
  later.delayMs = 800;
  second.http().queue("POST", QStringLiteral("/sberCheckTotals"), later);
  DeviceItem* card = showCard(terminal);
  click(card->button(QStringLiteral("deviceButtonTotals")));
  EXPECT_TRUE(card->isCheckingTotals);
  EXPECT_FALSE(card->isLoading);
  EXPECT_FALSE(card->button(QStringLiteral("deviceButtonTotals"))->isEnabled());
  ASSERT_TRUE(testing::waitUntil([&] { return !card->isCheckingTotals; }, std::chrono::seconds(20)));
  EXPECT_TRUE(relay.http().requestsTo(QStringLiteral("/sberCheckTotals")).isEmpty());
  const auto asked = second.http().requestsTo(QStringLiteral("/sberCheckTotals"));
  ASSERT_EQ(asked.size(), 1);
  const Json body = Json::parse(asked[0].body.toStdString());
  EXPECT_EQ(body["bankTerminal"]["_id"], "sber-1");
  EXPECT_EQ(body["timeoutSeconds"], 60);
  pumpEvents(std::chrono::milliseconds(200));
  EXPECT_TRUE(dialogMessage().isEmpty());

  // Without a relay box of the organization nothing is sent.
  state->setDevices({foreignBox, terminal});
  second.http().clearRequests();
  click(card->button(QStringLiteral("deviceButtonTotals")));
  EXPECT_FALSE(card->isCheckingTotals);
  EXPECT_TRUE(second.http().requestsTo(QStringLiteral("/sberCheckTotals")).isEmpty());
}

TEST_F(DeviceChecksTest, DirectSberTotalsHoldOnlyTheTotalsButtonAndShowNothing) {
  standin::SberTerminalStandIn sber;
  const quint16 port = sber.listen(address(11));
  ASSERT_NE(port, 0);
  auto terminal = deviceFrom(Json{{"_id", "sber-2"}, {"type", "BANK_TERMINAL"}, {"bankTerminalProtocol", "sber"}, {"name", "Сбер"},
                                  {"communicationThroughTrellion", false}, {"ipAddress", ip(11).toStdString()}, {"port", port},
                                  {"bindedDateTime", "2024-05-01 10:00:00.000Z"}});
  DeviceItem* card = showCard(terminal);
  QCoro::Task<void> running = card->checkTotals();
  EXPECT_TRUE(card->isCheckingTotals);
  EXPECT_FALSE(card->isLoading);
  EXPECT_FALSE(card->button(QStringLiteral("deviceButtonTotals"))->isEnabled());
  EXPECT_TRUE(card->button(QStringLiteral("deviceButtonUnbind"))->isEnabled());  // the card's other buttons stay
  ASSERT_TRUE(testing::runVoidTask(std::move(running), std::chrono::seconds(30)));
  EXPECT_FALSE(card->isCheckingTotals);
  int totals = 0;
  for (const auto& r : sber.received()) totals += r.operation == u"SRV";
  EXPECT_EQ(totals, 1);
  EXPECT_TRUE(dialogMessage().isEmpty());
}

}  // namespace
}  // namespace zelmora::ui
