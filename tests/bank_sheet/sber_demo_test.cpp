// The in-app demo Sber terminal: its gate, and its answers over a real
// loopback connection, read with the app's strict decoder.

#include "bank_sheet_fixture.h"
#include "services/bank/bank_errors.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/sber_demo.h"
#include "support/closed_port.h"
#include "support/fake_clock_drive.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace zelmora::bank::testing {
namespace {

using zelmora::testing::closedPort;

// The test's own TTK2 request writer: short values only.
QByteArray tlv(const char* tagHex, const QByteArray& value) {
  QByteArray out = QByteArray::fromHex(tagHex);
  out.append(char(value.size()));
  out.append(value);
  return out;
}
QByteArray idBytes(quint32 id) {
  QByteArray out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = char((id >> (8 * i)) & 0xFF);
  return out;
}
QByteArray request(const QByteArray& tlvs) {
  const int n = int(tlvs.size()) + 2;
  QByteArray out;
  out.append(char(n >> 8));
  out.append(char(n & 0xFF));
  out.append(char(0x96));
  out.append(char(0xF2));
  return out + tlvs;
}
QByteArray purchase(qint64 kopecks, quint32 id, const char* op = "PUR") {
  return request(tlv("01", op) + tlv("02", "zelmoraPOS") + tlv("03", "A-2024-000") +
                 tlv("04", QByteArray::number(kopecks)) + tlv("08", "0b11000000") + tlv("5F02", QByteArray(1, '\0')) +
                 tlv("3E", "65000") + tlv("5F0A", idBytes(id)));
}
QByteArray statusQuery(quint32 asked) {
  return request(tlv("01", "SRV") + tlv("02", "zelmoraPOS") + tlv("03", "A-2024-000") + tlv("04", "000000000000") +
                 tlv("1A", "B") + tlv("5F02", QByteArray(1, '\0')) +
                 tlv("17", BankTerminalService::directSberRequestIdHex(asked).toLatin1()) + tlv("3E", "65000"));
}
QByteArray reversal(const char* op, qint64 kopecks, quint32 id, const QByteArray& rrn, const QByteArray& terminal) {
  return request(tlv("01", op) + tlv("02", "zelmoraPOS") + tlv("03", "A-2024-000") +
                 tlv("04", QByteArray::number(kopecks).rightJustified(12, '0')) + tlv("17", "QSELECT") +
                 tlv("18", rrn) + tlv("5F65", terminal) + tlv("5F02", QByteArray(1, '\0')) + tlv("3E", "65000") +
                 tlv("5F0A", idBytes(id)));
}

class SberDemoTest : public BankSheetFixture {
 protected:
  void SetUp() override {
    BankSheetFixture::SetUp();
    signInTo(QStringLiteral("zm2"));
    demoDevice = SberDemo::discover(QStringLiteral("zm2"), QStringLiteral("org-%1").arg(++serial));
  }
  void TearDown() override {
    socket.reset();
    BankSheetFixture::TearDown();
  }

  void connectClient() {
    auto connecting = connectSberTerminal(*demoDevice);
    auto s = runTask(std::move(connecting));
    ASSERT_TRUE(s.has_value());
    socket = std::move(*s);
    QObject::connect(socket.get(), &QIODevice::readyRead, [this]() { buffer += socket->readAll(); });
  }
  void send(const QByteArray& bytes) {
    socket->write(bytes);
    pumpEvents(std::chrono::milliseconds(20));
  }
  // The next whole frame, decoded; none when nothing came within `bound` (a loaded machine's demo
  // answers after its store write; `noFrameBound` for a frame that must not come).
  static constexpr std::chrono::milliseconds noFrameBound{2000};
  std::optional<TlvRecords> nextFrame(std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    waitUntil([this]() { return buffer.size() >= 2 && buffer.size() >= frameLength(); }, bound);
    if (buffer.size() < 2 || buffer.size() < frameLength()) return std::nullopt;
    const QByteArray frame = buffer.left(frameLength());
    buffer.remove(0, frame.size());
    EXPECT_EQ(quint8(frame[2]), 0x97);
    EXPECT_EQ(quint8(frame[3]), 0xF2);
    return BankTerminalService().decodeTLVStrict(frame);
  }
  qsizetype frameLength() const { return qsizetype(quint8(buffer[0])) * 256 + quint8(buffer[1]) + 2; }
  bool closedByDemo() {
    return waitUntil([this]() { return socket->state() != QAbstractSocket::ConnectedState; });
  }
  static QString tag(const TlvRecords& records, const char* name) {
    return tlvTagValue(records, QString::fromLatin1(name)).value_or(QStringLiteral("<none>"));
  }
  static bool has(const TlvRecords& records, const char* name) {
    return tlvTagValue(records, QString::fromLatin1(name)).has_value();
  }
  QString stored(quint32 id, const char* key) {
    const Json record = info().get(QString(SberDemo::storePrefix(*demoDevice) + QString::number(id))).toJson();
    if (!record.is_object() || !record.contains(key)) return QStringLiteral("<none>");
    return record[key].is_string() ? qs(record[key].get<std::string>()) : qs(record[key].dump());
  }

  static inline int serial = 0;
  std::shared_ptr<sales::PrinterDevice> demoDevice;
  std::unique_ptr<QTcpSocket> socket;
  QByteArray buffer;
};

TEST_F(SberDemoTest, GateNeedsTheDemoCloudTheDeviceAndTheSession) {
  struct Case {
    const char* what;
    QString session;
    std::function<void(sales::PrinterDevice&)> change;
    bool enabled;
    bool marked;
  };
  const Case cases[] = {
      {"the demo device on the demo cloud", "zm2", [](sales::PrinterDevice&) {}, true, true},
      {"a session on another cloud", "demo", [](sales::PrinterDevice&) {}, false, true},
      {"another cloud in the record", "zm2", [](sales::PrinterDevice& d) { d.cloudPrefix = QStringLiteral("acme"); },
       false, true},
      {"not a bank terminal", "zm2", [](sales::PrinterDevice& d) { d.type = QStringLiteral("KIOSK"); }, false, true},
      {"another protocol", "zm2", [](sales::PrinterDevice& d) { d.bankTerminalProtocol = QStringLiteral("inpas"); },
       false, true},
      {"another identity", "zm2", [](sales::PrinterDevice& d) { d.macAddress = QStringLiteral("00:11"); }, false,
       true},
      {"a real address", "zm2", [](sales::PrinterDevice& d) { d.ipAddress = QStringLiteral("127.0.0.1"); }, false,
       true},
      {"neither identity nor address", "zm2",
       [](sales::PrinterDevice& d) {
         d.ipAddress = QStringLiteral("127.0.0.1");
         d.macAddress.reset();
       },
       false, false},
  };
  for (const Case& c : cases) {
    signInTo(c.session);
    sales::PrinterDevice d = *SberDemo::discover(QStringLiteral("zm2"), QStringLiteral("org-1"));
    c.change(d);
    EXPECT_EQ(SberDemo::enabled(d), c.enabled) << c.what;
    EXPECT_EQ(SberDemo::marked(d), c.marked) << c.what;
  }
  EXPECT_EQ(SberDemo::discover(QStringLiteral("demo"), QStringLiteral("org-1")), nullptr);
  const auto d = SberDemo::discover(QStringLiteral("zm2"), QStringLiteral("org-1"));
  EXPECT_EQ(d->port, 8888);
  EXPECT_TRUE(d->ipAddress->endsWith(QStringLiteral(".invalid")));
  EXPECT_EQ(d->name, QStringLiteral("Тестовый Сбер — без списания"));
  EXPECT_FALSE(d->id.has_value());
  EXPECT_EQ(SberDemo::storePrefix(*d), QStringLiteral("sberDemo_org-1_ZM2-SBER-DEMO_"));
}

TEST_F(SberDemoTest, AMarkedDeviceOffTheDemoCloudGoesToTheDemoAndIsRefused) {
  struct Case {
    const char* what;
    QString session;
    QString recordCloud;
  };
  const Case cases[] = {{"record of another cloud", "zm2", "acme"}, {"session on another cloud", "acme", "zm2"}};
  for (const Case& c : cases) {
    signInTo(c.session);
    sales::PrinterDevice d = *demoDevice;
    d.cloudPrefix = c.recordCloud;
    auto connecting = connectSberTerminal(d);
    try {
      runTask(std::move(connecting));
      ADD_FAILURE() << c.what << ": connected";
    } catch (const TerminalSocketError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Test Sber is restricted to zm2")) << c.what;
    }
  }
}

TEST_F(SberDemoTest, OtherDevicesAreDialledDirectly) {
  QTcpServer terminal;
  ASSERT_TRUE(terminal.listen(QHostAddress::LocalHost, 0));
  auto real = device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("sber"), terminal.serverPort());
  auto connecting = connectSberTerminal(*real);
  auto s = runTask(std::move(connecting));
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ((*s)->peerPort(), terminal.serverPort());
  real->port.reset();
  auto noPort = connectSberTerminal(*real);
  EXPECT_THROW(runTask(std::move(noPort)), TerminalSocketError);
}

TEST_F(SberDemoTest, ARefusedConnectionFailsAtOnce) {
  // Nobody listens: the refusal ends the connect with no time passing on the clock.
  auto refused = device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("sber"), closedPort());
  const qint64 started = clock.monotonicMs();
  auto connecting = connectSberTerminal(*refused);
  try {
    runTask(std::move(connecting), std::chrono::seconds(2));
    ADD_FAILURE() << "connected to a closed port";
  } catch (const TerminalSocketError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Could not connect to the Sber terminal: "))) << e.message().toStdString();
  }
  EXPECT_EQ(clock.monotonicMs(), started);
}

TEST_F(SberDemoTest, PurchaseOfOneRoubleIsApprovedAfterASecond) {
  connectClient();
  send(purchase(100, 7));
  auto interim = nextFrame();
  ASSERT_TRUE(interim);
  EXPECT_EQ(tag(*interim, "81"), QStringLiteral("INF"));
  EXPECT_EQ(tag(*interim, "1F71"), QStringLiteral("ТЕСТ: Ожидаем результат оплаты"));
  EXPECT_FALSE(has(*interim, "5F0A"));
  EXPECT_FALSE(nextFrame(noFrameBound).has_value()) << "no answer before the second has passed";
  advance(1000);
  auto final = nextFrame();
  ASSERT_TRUE(final);
  EXPECT_EQ(tag(*final, "81"), QStringLiteral("PUR"));
  EXPECT_EQ(tag(*final, "A1"), QStringLiteral("Y"));
  EXPECT_EQ(tag(*final, "9B"), QStringLiteral("00"));
  EXPECT_EQ(tag(*final, "A0"), QStringLiteral("ТЕСТ: ОДОБРЕНО"));
  EXPECT_EQ(tag(*final, "84"), QStringLiteral("000000000100"));
  EXPECT_EQ(tag(*final, "98"), QStringLiteral("000000000007"));
  EXPECT_EQ(tag(*final, "8C"), QStringLiteral("TEST02"));
  EXPECT_EQ(BankTerminalService().getDirectSberResponseRequestId(*final), 7u);
  EXPECT_FALSE(has(*final, "A5"));

  // The same request id again: refused, the record untouched.
  send(purchase(500, 7));
  auto repeat = nextFrame();
  ASSERT_TRUE(repeat);
  EXPECT_EQ(tag(*repeat, "9B"), QStringLiteral("05"));
  EXPECT_EQ(tag(*repeat, "A0"), QStringLiteral("ТЕСТ: Повтор RequestID"));
  EXPECT_EQ(stored(7, "amount"), QStringLiteral("100"));
}

TEST_F(SberDemoTest, DeclinesCarryTheirCodes) {
  struct Case {
    qint64 amount;
    const char* code;
    const char* text;
  };
  const Case cases[] = {{10000, "51", "ТЕСТ: Недостаточно средств"}, {20000, "05", "ТЕСТ: Банк отклонил оплату"}};
  quint32 id = 20;
  for (const Case& c : cases) {
    connectClient();
    send(purchase(c.amount, ++id));
    ASSERT_TRUE(nextFrame());
    advance(1000);
    auto final = nextFrame();
    ASSERT_TRUE(final);
    EXPECT_EQ(tag(*final, "A1"), QStringLiteral("N"));
    EXPECT_EQ(tag(*final, "9B"), QString::fromLatin1(c.code));
    EXPECT_EQ(tag(*final, "A0"), QString::fromUtf8(c.text));
    EXPECT_FALSE(has(*final, "98"));
    EXPECT_FALSE(has(*final, "8C"));
    EXPECT_EQ(stored(id, "status"), QStringLiteral("declined"));
  }
}

TEST_F(SberDemoTest, ALongPurchaseIsAskedAboutUntilItsDueTime) {
  connectClient();
  send(purchase(40000, 40));
  ASSERT_TRUE(nextFrame());
  socket.reset();  // the link drops: a 400.00 purchase stays waiting
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(stored(40, "status"), QStringLiteral("waiting"));

  connectClient();
  send(statusQuery(40));
  auto waiting = nextFrame();
  ASSERT_TRUE(waiting);
  EXPECT_EQ(tag(*waiting, "A5"), QStringLiteral("4317"));
  EXPECT_FALSE(has(*waiting, "5F0A"));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(360000);
  send(statusQuery(40));
  auto paid = nextFrame();
  ASSERT_TRUE(paid);
  EXPECT_EQ(tag(*paid, "A1"), QStringLiteral("Y"));
  EXPECT_EQ(BankTerminalService().getDirectSberResponseRequestId(*paid), 40u);
  EXPECT_EQ(stored(40, "status"), QStringLiteral("paid"));
  send(statusQuery(41));
  auto unknown = nextFrame();
  ASSERT_TRUE(unknown);
  EXPECT_EQ(tag(*unknown, "A5"), QStringLiteral("4311"));
}

TEST_F(SberDemoTest, AClosedLinkCancelsAWaitingPurchase) {
  connectClient();
  send(purchase(50000, 50));
  ASSERT_TRUE(nextFrame());
  socket.reset();
  waitUntil([this]() { return stored(50, "status") == QStringLiteral("cancelled"); });
  EXPECT_EQ(stored(50, "status"), QStringLiteral("cancelled"));
}

TEST_F(SberDemoTest, ReversalsCheckTheirPurchase) {
  connectClient();
  send(purchase(90000, 90));
  ASSERT_TRUE(nextFrame());  // interim only: no final answer for 900.00
  send(reversal("VOI", 90000, 91, "000000000090", "12345678"));
  auto wrongTerminal = nextFrame();
  ASSERT_TRUE(wrongTerminal);
  EXPECT_EQ(tag(*wrongTerminal, "A5"), QStringLiteral("4118"));

  send(reversal("REF", 90000, 92, "000000000090", "99990002"));
  auto refused = nextFrame();
  ASSERT_TRUE(refused);
  EXPECT_EQ(tag(*refused, "A1"), QStringLiteral("N"));
  EXPECT_EQ(tag(*refused, "A0"), QStringLiteral("ТЕСТ: Банк отклонил отмену"));
  EXPECT_EQ(stored(90, "status"), QStringLiteral("paid"));

  send(purchase(12345, 93));
  ASSERT_TRUE(nextFrame());
  advance(1000);
  ASSERT_TRUE(nextFrame());
  send(reversal("VOI", 12345, 94, "000000000093", "99990002"));
  auto voided = nextFrame();
  ASSERT_TRUE(voided);
  EXPECT_EQ(tag(*voided, "A1"), QStringLiteral("Y"));
  EXPECT_EQ(stored(93, "status"), QStringLiteral("cancelled"));
}

TEST_F(SberDemoTest, TotalsAndTwoFramesInOneWrite) {
  connectClient();
  const QByteArray totals = request(tlv("01", "SRV") + tlv("02", "zelmoraPOS") + tlv("03", "00000000") + tlv("1A", "2"));
  send(totals + totals);
  auto first = nextFrame();
  ASSERT_TRUE(first);
  EXPECT_EQ(tag(*first, "81"), QStringLiteral("SRV"));
  EXPECT_EQ(tag(*first, "83"), QStringLiteral("00000000"));
  EXPECT_EQ(tag(*first, "A1"), QStringLiteral("Y"));
  EXPECT_EQ(tag(*first, "A0"), QStringLiteral("ТЕСТ: ОДОБРЕНО"));
  for (const char* absent : {"84", "98", "8C", "5F0A"}) EXPECT_FALSE(has(*first, absent)) << absent;
  EXPECT_FALSE(nextFrame(noFrameBound).has_value()) << "the second frame waits for more data";
  socket->write(request(tlv("01", "XYZ") + tlv("02", "zelmoraPOS") + tlv("5F0A", idBytes(3))));
  auto second = nextFrame();
  ASSERT_TRUE(second);
  EXPECT_EQ(tag(*second, "81"), QStringLiteral("SRV"));
}

TEST_F(SberDemoTest, OutagesDropsAndBadFramesCloseTheLink) {
  struct Case {
    const char* what;
    QByteArray bytes;
    bool interimFirst;
  };
  const Case cases[] = {
      {"80000: closed at once", purchase(80000, 80), false},
      {"30000: paid and closed", purchase(30000, 30), false},
      {"a frame that does not decode", request(QByteArray::fromHex("9F")), false},
  };
  for (const Case& c : cases) {
    connectClient();
    send(c.bytes);
    EXPECT_TRUE(closedByDemo()) << c.what;
    EXPECT_FALSE(nextFrame(noFrameBound).has_value()) << c.what;
  }
  EXPECT_EQ(stored(80, "status"), QStringLiteral("<none>"));
  EXPECT_EQ(stored(30, "status"), QStringLiteral("paid"));

  connectClient();
  send(purchase(60000, 60));
  EXPECT_TRUE(closedByDemo());
  connectClient();
  send(statusQuery(60));
  EXPECT_TRUE(closedByDemo()) << "out of service for a minute";
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(60001);
  connectClient();
  send(statusQuery(60));
  auto back = nextFrame();
  ASSERT_TRUE(back);
  EXPECT_EQ(tag(*back, "A1"), QStringLiteral("Y"));
}

}  // namespace
}  // namespace zelmora::bank::testing
