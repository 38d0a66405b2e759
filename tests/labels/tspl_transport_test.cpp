#include "labels_clock.h"

#include "printers/tspl_printer.h"
#include "records/printer_device.h"
#include "services/labels/label_printer_failure.h"
#include "services/labels/label_raster.h"
#include "services/labels/product_labels.h"
#include "services/labels/sticker_printer_connection.h"
#include "services/labels/tspl_commands.h"
#include "support/closed_port.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using zelmora::labels::LabelPrinterAddressException;
using zelmora::labels::LabelPrinterFailure;
using zelmora::labels::ProductLabels;
using zelmora::labels::StickerPrinterConnection;
using zelmora::sales::PrinterDevice;
using zelmora::standin::TsplPrinter;
using Answer = zelmora::standin::TsplPrinter::Answer;
using zelmora::testing::closedPort;

namespace {

// Every seventh byte is replaced by the low byte of its index: index 7 holds 0x07 and index 259
// (0x103) holds 0x03. Since 7 and 256 share no factor, the pattern runs through all byte values,
// 0x00, CR and LF included (LF at index 266), so a receiver that split the bitmap at line ends or
// stopped at a zero would fail the comparisons.
QByteArray sampleBitmap() {
  QByteArray bitmap(zelmora::labels::kBitmapBytes, '\xFF');
  for (int i = 0; i < bitmap.size(); i += 7) bitmap[i] = char(i & 0xFF);
  return bitmap;
}

// Address and port are optional fields of the device; tests reset one of them afterwards to get a
// device that lacks it.
PrinterDevice labelPrinterAt(quint16 port) {
  PrinterDevice device;
  device.type = QStringLiteral("STICKER_PRINTER");
  device.ipAddress = QStringLiteral("127.0.0.1");
  device.port = port;
  return device;
}

// GoogleTest builds a new fixture for each test, so printer, counter and bitmap never carry over
// from one test to the next.
class TsplTransportTest : public zelmora::testing::LabelsClockTest {
 protected:
  void SetUp() override {
    LabelsClockTest::SetUp();
    // Port 0 lets the system pick a free port, so parallel runs don't collide. listen returns the
    // bound port, or 0 when it failed, and the fatal assertion then keeps the test body from
    // running.
    port = printer.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
  }

  // Prints one copy; the failure's text, or empty text on success.
  QString printCopy(bool statusOnly = false, const PrinterDevice* device = nullptr) {
    // Without a device the copy goes to the fixture's own printer.
    const PrinterDevice target = device ? *device : labelPrinterAt(port);
    auto counter = submitted;
    // A coroutine lambda reads its captures through the lambda object, not from its own frame, so
    // that object must outlive the coroutine. Here it is a local that lives until drive has
    // returned.
    auto onSubmitted = [counter, this]() -> QCoro::Task<void> {
      ++*counter;
      // This reads the fixture's printer even if the copy went to another device, so the value
      // means something only for copies sent to the default target.
      queriesAtSubmit = printer.statusQueries();
      co_return;
    };
    try {
      drive(ProductLabels::printCopy(target, bitmap, onSubmitted, statusOnly));
    } catch (const LabelPrinterFailure& e) {
      // Only this exception type becomes text. Anything else escapes and fails the test, so the
      // SocketException and ArgumentError texts expected further down must also arrive as a
      // LabelPrinterFailure.
      return e.text();
    }
    return {};
  }

  TsplPrinter printer;
  quint16 port = 0;
  QByteArray bitmap = sampleBitmap();
  std::shared_ptr<int> submitted = std::make_shared<int>(0);
  // Stays -1 until the submit callback runs, which tells "never submitted" from "submitted after 0
  // queries".
  int queriesAtSubmit = -1;
};

TEST_F(TsplTransportTest, StatusAnswersDecideTheCopy) {
  const QByteArray busy(1, '\x20');
  // One scripted conversation. labels counts the jobs the printer received and submitted the
  // callback runs; both are 1 even in a failing case if the failure came after the job was sent.
  struct Case {
    const char* name;
    QList<Answer> script;
    QString failure;
    int labels;
    int submitted;
  };
  const QList<Answer> busyThenIdle = {Answer::status(0x20), Answer::status(0x20), Answer::status(0x20),
                                      Answer::status(0x00)};
  const Case cases[] = {
      {"busy three times, then idle", busyThenIdle, {}, 1, 1},
      {"not interpreted bit waits", {Answer::status(0x40), Answer::status(0x00)}, {}, 1, 1},
      {"out of labels", {Answer::status(0x04)}, "Exception: Закончились этикетки", 0, 0},
      {"failure bit wins over busy", {Answer::status(0x24)}, "Exception: Закончились этикетки", 0, 0},
      {"lowest listed bit first", {Answer::status(0x11)}, "Exception: Открыта крышка принтера", 0, 0},
      {"paper jam", {Answer::status(0x02)}, "Exception: Замятие бумаги", 0, 0},
      {"ribbon", {Answer::status(0x08)}, "Exception: Закончилась красящая лента", 0, 0},
      {"paused", {Answer::status(0x10)}, "Exception: Принтер приостановлен", 0, 0},
      {"other error", {Answer::status(0xA0)}, "Exception: Ошибка принтера", 0, 0},
      {"first byte of a chunk answers", {Answer::chunk(QByteArray("\x00\x04\x04", 3))}, {}, 1, 1},
      {"first byte of a chunk fails", {Answer::chunk(QByteArray("\x04\x00", 2))}, "Exception: Закончились этикетки", 0, 0},
      {"no answer", {Answer::silence()}, "Exception: Принтер не отвечает", 0, 0},
      {"printer hangs up", {Answer::close()}, "Exception: Принтер разорвал соединение", 0, 0},
      {"failure after the label", {Answer::status(0x00), Answer::status(0x01)}, "Exception: Открыта крышка принтера", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A printer per case keeps scripts and received labels apart.
    TsplPrinter local;
    const quint16 localPort = local.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(localPort, 0);
    local.setStatusScript(c.script);
    // The submit counter belongs to the fixture and would add up over the cases, so it is set back
    // before each copy.
    const PrinterDevice device = labelPrinterAt(localPort);
    *submitted = 0;
    EXPECT_EQ(printCopy(false, &device), c.failure);
    EXPECT_EQ(local.labels().size(), c.labels);
    EXPECT_EQ(*submitted, c.submitted);
  }
}

TEST_F(TsplTransportTest, LabelFollowsTheFirstIdleAnswerAndIsConfirmedAfterTheSettle) {
  printer.setStatusScript({Answer::status(0x20), Answer::status(0x20), Answer::status(0x20), Answer::status(0x00)});
  ASSERT_EQ(printCopy(), QString());
  ASSERT_EQ(printer.labels().size(), 1);
  const TsplPrinter::Label& label = printer.labels().front();
  EXPECT_EQ(label.queriesBefore, 4);
  // Still 4, not 5: the callback runs once the job is sent and before the confirmation is asked
  // for, so a failed confirmation can't undo a submit.
  EXPECT_EQ(queriesAtSubmit, 4);
  EXPECT_EQ(printer.statusQueries(), 5);  // the confirmation after the settle
  // Nothing but the four queries before the job, then the job, then one query.
  const QByteArray query = zelmora::labels::tsplStatusQuery();
  // Index 0 is the first connection, so queries, job and confirmation must all share it. value()
  // yields an empty array when there was no connection, which fails the comparison instead of
  // reading out of range.
  const QByteArray stream = printer.streams().value(0);
  EXPECT_EQ(stream, query.repeated(4) + label.stream + query);
  // Three 500 ms pauses, the one-second settle, answers in no time.
  EXPECT_GE(elapsedMs, 2500);
  // 3 x 500 + 1000 gives 2500 ms; the upper bound would catch three more pauses of 500 ms.
  EXPECT_LT(elapsedMs, 4000);
}

TEST_F(TsplTransportTest, LabelJobStreamIsHeaderBitmapAndTrailer) {
  ASSERT_EQ(printCopy(), QString());
  ASSERT_EQ(printer.labels().size(), 1);
  const TsplPrinter::Label& label = printer.labels().front();
  // The commands up to and including "BITMAP 0,0,48,230,0," take 82 bytes, the bitmap 48 x 230 =
  // 11040, and the trailer 13 with its leading line end: 82 + 11040 + 13 = 11135.
  EXPECT_EQ(label.stream.size(), 11135);
  EXPECT_EQ(label.stream, QByteArray("SIZE 58 mm,30 mm\r\nDENSITY 8\r\nDIRECTION 1\r\nREFERENCE 0,0\r\nCLS\r\n"
                                     "BITMAP 0,0,48,230,0,") +
                              bitmap + QByteArray("\r\nPRINT 1,1\r\n"));
  EXPECT_EQ(label.bitmap, bitmap);
  EXPECT_EQ(label.commands, (QStringList{"SIZE 58 mm,30 mm", "DENSITY 8", "DIRECTION 1", "REFERENCE 0,0", "CLS",
                                         "BITMAP 0,0,48,230,0,", "PRINT 1,1"}));
}

TEST_F(TsplTransportTest, PrinterBusyForTwentyQueriesAfterPrintingTimesOut) {
  QList<Answer> script{Answer::status(0x00)};
  // One idle answer lets the job out, then twenty busy ones use up the confirmation.
  for (int i = 0; i < 20; ++i) script.push_back(Answer::status(0x20));
  printer.setStatusScript(script);
  EXPECT_EQ(printCopy(), QStringLiteral("TimeoutException: Принтер не завершил печать"));
  EXPECT_EQ(printer.labels().size(), 1);
  // The copy counts as submitted although it ends in a timeout, because the label has already gone
  // to the printer.
  EXPECT_EQ(*submitted, 1);
  // One query before the job and twenty after it; a query more would mean the limit had moved.
  EXPECT_EQ(printer.statusQueries(), 21);
}

TEST_F(TsplTransportTest, StatusOnlySendsNothingButTheQuery) {
  EXPECT_EQ(printCopy(true), QString());
  // Comparing the whole list also proves that there was a single connection and a single query on
  // it.
  EXPECT_EQ(printer.streams(), QList<QByteArray>{zelmora::labels::tsplStatusQuery()});
  EXPECT_EQ(*submitted, 0);
}

TEST_F(TsplTransportTest, NoAnswerFailsAfterThreeSeconds) {
  printer.setStatusScript({Answer::silence()});
  EXPECT_EQ(printCopy(), QStringLiteral("Exception: Принтер не отвечает"));
  // The wait for an answer ends after three seconds. The upper bound leaves no room for a second
  // attempt, which would take about six.
  EXPECT_GE(elapsedMs, 3000);
  EXPECT_LT(elapsedMs, 3500);
}

TEST_F(TsplTransportTest, ConnectionFailuresPassThrough) {
  const PrinterDevice refused = labelPrinterAt(closedPort());
  const QString text = printCopy(false, &refused);
  // Only the prefix is compared, since the rest of the text may differ between systems; the full
  // text is printed on a failure.
  EXPECT_TRUE(text.startsWith(QStringLiteral("SocketException: "))) << text.toStdString();

  PrinterDevice noAddress = labelPrinterAt(port);
  // The port still belongs to a listening printer, so the zero connections below show that a
  // missing address is refused before any connection is tried.
  noAddress.ipAddress.reset();
  EXPECT_TRUE(printCopy(false, &noAddress).startsWith(QStringLiteral("ArgumentError: ")));
  EXPECT_EQ(printer.connections(), 0);
}

TEST_F(TsplTransportTest, DeviceWithoutPortIsReachedOnPort9100) {
  TsplPrinter standard;
  const QHostAddress address(QStringLiteral("127.0.0.91"));
  if (standard.listen(address, 9100) == 0) GTEST_SKIP() << "127.0.0.91:9100 is taken";
  PrinterDevice device = labelPrinterAt(port);
  device.ipAddress = address.toString();
  device.port.reset();
  EXPECT_EQ(printCopy(false, &device), QString());
  EXPECT_EQ(standard.labels().size(), 1);
}

TEST_F(TsplTransportTest, StickerIsSentAndClosedWithoutStatusQueries) {
  StickerPrinterConnection connection;
  drive(connection.printSticker(QStringLiteral("127.0.0.1"), port, bitmap));
  ASSERT_EQ(printer.labels().size(), 1);
  const TsplPrinter::Label& label = printer.labels().front();
  // Six bytes more than the kitchen label's 11135: the sticker job has an extra "HOME" line with
  // its CR LF.
  EXPECT_EQ(label.stream.size(), 11141);
  EXPECT_EQ(label.commands.mid(0, 7), (QStringList{"SIZE 58 mm,30 mm", "DENSITY 8", "DIRECTION 1", "REFERENCE 0,0",
                                                   "CLS", "HOME", "BITMAP 0,0,48,230,0,"}));
  // The connection carried the job and nothing else.
  EXPECT_EQ(printer.streams().value(0), label.stream);
  EXPECT_EQ(printer.statusQueries(), 0);
  EXPECT_FALSE(connection.holdsConnection());
  EXPECT_GE(elapsedMs, 1000);  // the pause after closing
}

TEST_F(TsplTransportTest, StickerPrinterSwitchedOffIsPassedOverWithinFiveSeconds) {
  TsplPrinter off;
  const quint16 offPort = off.listen(QHostAddress::LocalHost, 0);
  ASSERT_NE(offPort, 0);
  off.setSwitchedOff(true);
  StickerPrinterConnection connection;
  // No exception is expected: an unreachable printer is passed over, where printCopy would report
  // a failure.
  drive(connection.printSticker(QStringLiteral("127.0.0.1"), offPort, bitmap));
  EXPECT_GE(elapsedMs, 5000);  // the connection attempt hung until its limit
  EXPECT_LE(elapsedMs, 5050);
  EXPECT_TRUE(off.labels().isEmpty());
  EXPECT_FALSE(connection.holdsConnection());

  // A refused connection is passed over at once, and the run goes on.
  drive(connection.printSticker(QStringLiteral("127.0.0.1"), closedPort(), bitmap));
  // The refused attempt also skips the one-second pause that follows a sent sticker.
  EXPECT_LT(elapsedMs, 1000);
  // The same connection object must still print after two failed attempts.
  drive(connection.printSticker(QStringLiteral("127.0.0.1"), port, bitmap));
  EXPECT_EQ(printer.labels().size(), 1);
}

TEST_F(TsplTransportTest, StickerWithoutAddressFailsToThePage) {
  StickerPrinterConnection connection;
  // A missing port is an error here, with no fallback to 9100 as in printCopy. Incomplete
  // addresses throw, while printers that can't be reached are passed over.
  EXPECT_THROW(drive(connection.printSticker(QStringLiteral("127.0.0.1"), std::nullopt, bitmap)),
               LabelPrinterAddressException);
  EXPECT_THROW(drive(connection.printSticker(QString(), port, bitmap)), LabelPrinterAddressException);
  EXPECT_EQ(printer.connections(), 0);
}

// The pictures the printer received, saved for a look when asked.
TEST_F(TsplTransportTest, PrintedLabelAndStickerPictures) {
  const QByteArray label = ProductLabels::render(
      {QStringLiteral("Цезарь с курицей"), QStringLiteral("Изготовлено: 12:40, 15.12.26"),
       QStringLiteral("Годен до: 18:40, 15.12.26"), QStringLiteral("Стол 4, гость 2"),
       QStringLiteral("Состав: салат романо, курица, сыр пармезан, сухарики, соус цезарь")});
  const zelmora::labels::ProductionStickerTexts texts{
      QStringLiteral("Соус томатный, 500г."), QStringLiteral("Дата изготовления: 10:00, 15.12.26"),
      QStringLiteral("Годен до: 10:00, 18.12.26"), QStringLiteral("Усл. хранения: от +2 до +6°C"),
      QStringLiteral("Состав: томаты, лук репчатый, чеснок, масло оливковое, соль, сахар, базилик"),
      QStringLiteral("Пищевая ценность на 100г: 80.0 ккал, белки 1.5 г, жиры 4.2 г, углеводы 9.1 г.")};
  // The sticker is drawn in RGBA and then reduced to one bit per pixel, the form the BITMAP
  // command carries.
  const QByteArray sticker = zelmora::labels::_rgbaToTspl1bpp(zelmora::labels::renderStickerRgba(texts));
  {
    // printCopy sends the fixture's bitmap, so the rendered label has to replace the sample first.
    // The label goes before the sticker, which fixes the indexes 0 and 1 below.
    bitmap = label;
    ASSERT_EQ(printCopy(), QString());
    StickerPrinterConnection connection;
    drive(connection.printSticker(QStringLiteral("127.0.0.1"), port, sticker));
  }
  ASSERT_EQ(printer.labels().size(), 2);
  EXPECT_EQ(printer.labels()[0].bitmap, label);
  EXPECT_EQ(printer.labels()[1].bitmap, sticker);
  const QImage picture = TsplPrinter::labelImage(printer.labels()[0]);
  // 48 bytes per row of 8 dots each make 384 dots, over 230 rows.
  EXPECT_EQ(picture.size(), QSize(384, 230));

  const QString dir = qEnvironmentVariable("ZELMORA_SCREENSHOT_DIR");
  // With the variable unset or empty the test ends here, after its checks and without writing a
  // file.
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  EXPECT_TRUE(printer.savePng(0, QDir(dir).filePath(QStringLiteral("labels_kitchen_label.png"))));
  EXPECT_TRUE(printer.savePng(1, QDir(dir).filePath(QStringLiteral("labels_production_sticker.png"))));
  // Reading the file back shows that the saved picture has one pixel per printer dot.
  EXPECT_EQ(QImage(QDir(dir).filePath(QStringLiteral("labels_kitchen_label.png"))).size(), QSize(384, 230));
}

}  // namespace
