// A card number that every terminal stand-in puts into its answers reaches
// neither the log nor any box file.

#include "records/check.h"
#include "records/printer_device.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/inpas_exchange.h"
#include "services/bank/sber_frame_reader.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include "bank_terminals/inpas_terminal_stand_in.h"
#include "bank_terminals/kiosk_stand_in.h"
#include "bank_terminals/pbf_terminal_stand_in.h"
#include "bank_terminals/sber_terminal_stand_in.h"

#include <QDirIterator>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::bank {
namespace {

using testing::runTask;

// The last eight digits are searched for separately below, so they must not occur in the log for
// another reason.
const QString cardNumber = QStringLiteral("4276380012345678");

// The protocol name also serves as the device id, so terminals of different protocols have
// different ids.
sales::PrinterDevice terminalAt(quint16 port, const char* protocol) {
  sales::PrinterDevice d;
  d.type = QStringLiteral("BANK_TERMINAL");
  d.bankTerminalProtocol = QString::fromLatin1(protocol);
  d.ipAddress = QStringLiteral("127.0.0.1");
  d.port = port;
  d.cloudPrefix = QStringLiteral("zm2");
  d.organizationId = QStringLiteral("org1");
  d.id = QString::fromLatin1(protocol);
  return d;
}

TEST(CardData, NeverInTheLogNorInTheStore) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  store::Store store(dir.path());
  // The instance points at a local object, so it has to be cleared before this test's scope ends.
  store::Store::setInstance(&store);
  testing::runVoidTask(store::StorageCleanup::openBoxes(store));
  DebugLogCapture log;
  BankTerminalService service;

  // Sber: the answer's receipt tag carries the number.
  standin::SberTerminalStandIn sber;
  ASSERT_NE(sber.listen(), 0);
  sber.setCardNumber(cardNumber);
  const sales::PrinterDevice sberDevice = terminalAt(sber.port(), "sber");
  const quint32 id = *runTask(service.allocateDirectSberRequestId(sberDevice));
  {
    // The reader is declared after the socket it is attached to, so it is destroyed first, while
    // the socket still exists.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, sber.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    SberFrameReader reader;
    reader.attach(&socket);
    sales::Check check;
    check.checkHumanName = QStringLiteral("A-1");
    socket.write(service.createTLVMessageForTerminal(QStringLiteral("PUR"), check, sales::FiscalGroup(), 100, id));
    const TlvRecords records = service.decodeTLVStrict(*runTask(reader.readFrame(5000)));
    bool carried = false;
    // The decoded answer has to contain the number. Otherwise the searches at the end would prove
    // nothing about the Sber path.
    for (const TlvRecord& r : records) carried = carried || r.data.contains(cardNumber);
    EXPECT_TRUE(carried);  // it was there to leak
  }

  // InPas: the print data and the additional data carry it.
  standin::InPasTerminalStandIn inPas;
  ASSERT_NE(inPas.listen(), 0);
  inPas.setCardNumber(cardNumber);
  InPasRequest request;
  request.operationCode = QStringLiteral("1");
  request.amountKopecks = QStringLiteral("100");
  InPasExchange exchange(terminalAt(inPas.port(), "inpas"), request);
  std::optional<InPasResult> result;
  // The callback is set before the exchange starts, so the result cannot arrive unnoticed.
  exchange.onFinished = [&](const InPasResult& r) { result = r; };
  exchange.start();
  // A missing result stops the test here, before the next line would read an empty optional.
  ASSERT_TRUE(testing::waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(int(result->outcome), int(InPasOutcome::approved));

  // PBF and the kiosk: the receipt texts carry it.
  standin::PbfTerminalStandIn pbf;
  ASSERT_NE(pbf.start(), 0);
  pbf.setCardNumber(cardNumber);
  PbfRequestValues values;
  values.currencyCode = QStringLiteral("643");
  values.toPayWithBankTerminal = QStringLiteral("100");
  const PbfReply pbfReply = *runTask(service.sendPbfExchange(terminalAt(pbf.port(), "pbf"), QStringLiteral("sale"),
                                                             QStringLiteral("u1"), values));
  ASSERT_TRUE(pbfReply.body);
  // The second sale is answered with status 500, so the lines logged for a failed exchange are
  // searched as well. Its result does not matter and is dropped.
  pbf.queueScript(QStringLiteral("sale"), {standin::PbfTerminalStandIn::Reply::status500});
  (void)runTask(service.sendPbfExchange(terminalAt(pbf.port(), "pbf"), QStringLiteral("sale"), QStringLiteral("u2"), values));
  standin::KioskStandIn kiosk;
  ASSERT_NE(kiosk.start(), 0);
  kiosk.setCardNumber(cardNumber);
  sales::PrinterDevice kioskDevice = terminalAt(kiosk.port(), "sber");
  kioskDevice.type = QStringLiteral("KIOSK");
  // The arrow passes through runTask's own result to the one of the totals call, so the kiosk must
  // really have answered.
  ASSERT_TRUE(runTask(service.sberCheckTotalsThroughKiosk(kioskDevice))->has_value());

  // The lambda is kept in a named variable because its coroutine uses the captured store after the
  // first suspension. A temporary closure could be gone by then.
  auto flushAll = [&store]() -> QCoro::Task<void> {
    store::Write flush = store.box(QString::fromLatin1(store::boxes::cloudInformationBox))->flush();
    co_await std::move(flush);
  };
  // The flush comes before the directory scan, so that writes still pending are in the files when
  // they are read.
  testing::runVoidTask(flushAll());
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains(cardNumber)) << line.toStdString();
    // A mask that hid only the first eight digits would pass the check above but fail this one.
    // Showing just the last four, 5678, is allowed.
    EXPECT_FALSE(line.contains(QStringLiteral("12345678"))) << line.toStdString();  // not even its middle
  }
  QDirIterator files(dir.path(), QDir::Files, QDirIterator::Subdirectories);
  int scanned = 0;
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains(cardNumber.toLatin1())) << file.fileName().toStdString();
    // Text stored as UTF-16 would not match the Latin-1 search, so the same 16 digits are also
    // sought as 32 bytes in the machine's byte order.
    EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(cardNumber.utf16()), cardNumber.size() * 2)))
        << file.fileName().toStdString();
    ++scanned;
  }
  // If no file were found, the loop would check nothing and the test would pass without this line.
  EXPECT_GT(scanned, 0);
  store::Store::setInstance(nullptr);
}

}  // namespace
}  // namespace zelmora::bank
