// Guest bills and reports sent over TCP to the receipt-printer stand-in and
// compared byte for byte with golden files. ZELMORA_PRINTING_GOLDEN_WRITE=1
// writes the files from what the stand-in received instead.

#include "bill_reading.h"
#include "printers/escpos_printer.h"
#include "support/run_task.h"

#include "records/check.h"
#include "records/modifier.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "services/printing/pos_printing.h"
#include "utils/clock.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelmora::printing {
namespace {

using sales::Number;
using sales::Product;
using standin::EscPosPrinter;
using zelmora::testing::runTask;
using zelmora::testing::waitUntil;

// The directory comes from a macro set by the build. Writing and comparing both resolve names
// here, so a file written in one run is the file the next run reads.
QString goldenPath(const char* name) { return QDir(QStringLiteral(ZELMORA_PRINTING_GOLDEN_DIR)).filePath(QLatin1String(name)); }

// In write mode the bytes are stored and the function returns with nothing compared, so a passing
// run in that mode only shows that the file could be opened. The ASSERT macros leave this helper
// alone; the calling test carries on after them.
void expectGolden(const char* name, const QByteArray& received) {
  const QString path = goldenPath(name);
  if (qEnvironmentVariable("ZELMORA_PRINTING_GOLDEN_WRITE") == u"1") {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
    out.write(received);
    return;
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  const QByteArray golden = file.readAll();
  EXPECT_EQ(received.size(), golden.size()) << name;
  // The search stops at the shorter of the two lengths, which keeps both iterators in range. When
  // one array is a prefix of the other, say 100 bytes against 120, the reported position is 100
  // and the size check above shows the rest.
  EXPECT_TRUE(received == golden) << name << ": first difference at byte "
                                  << std::mismatch(received.begin(), received.begin() + std::min(received.size(), golden.size()),
                                                   golden.begin())
                                             .first -
                                         received.begin();
}

// Builds a bill line with only the fields these tests need. Without a guest, tablePersonNumber
// stays unset, and a discounted price or discount list has to be added by the caller.
std::shared_ptr<Product> item(const char* name, double quantity, double price, std::optional<int> guest = std::nullopt) {
  auto line = std::make_shared<Product>();
  line->name = QString::fromUtf8(name);
  line->setQuantity(sales::quantityNumber(quantity));
  line->price = Number(price);
  if (guest) line->tablePersonNumber = Number(*guest);
  return line;
}

// Leaving out the price keeps addPrice unset, which is not the same as zero: the table bill test
// expects such an option to print as a bare name with no amount.
std::shared_ptr<sales::ModifierOption> option(const char* name, double quantity, std::optional<double> price = std::nullopt) {
  auto o = std::make_shared<sales::ModifierOption>();
  o->name = QString::fromUtf8(name);
  o->appliedQuantity = Number(quantity);
  if (price) o->addPrice = Number(*price);
  return o;
}

class PosPrintingTest : public ::testing::Test {
 protected:
  // The environment variables and the clock reach beyond this object, so TearDown has to undo
  // them. A port of 0 counts as a failed listen, and the fatal assertion then keeps the test body
  // from running.
  void SetUp() override {
    qputenv("ZELMORA_TIPS_SITE_NAME", "tips.example");
    qputenv("ZELMORA_BANK_TIPS_PAGE_URL", "https://bank.example/tips");
    setClock(&clock);
    port = printer.listen();
    ASSERT_NE(port, 0);
  }
  // The clock is detached before the fixture's members are destroyed; otherwise the installed
  // pointer would outlive the FakeClock it points to.
  void TearDown() override {
    setClock(nullptr);
    qunsetenv("ZELMORA_TIPS_SITE_NAME");
    qunsetenv("ZELMORA_BANK_TIPS_PAGE_URL");
  }

  sales::PrinterDevice device(const char* encoding) const {
    sales::PrinterDevice d;
    d.type = QStringLiteral("POS_PRINTER");
    d.name = QStringLiteral("Бар");
    d.ipAddress = QStringLiteral("127.0.0.1");
    d.port = port;
    d.deviceEncoding = QString::fromLatin1(encoding);
    return d;
  }

  // The bytes of the one job the stand-in received.
  QByteArray onlyJob() {
    EXPECT_TRUE(waitUntil([&] { return printer.finishedJobs() == 1; }));
    EXPECT_EQ(printer.connections(), 1);
    // value(0) gives an empty array when no job arrived, so a failed wait shows up as failed
    // expectations and not as an out-of-range access.
    return printer.jobs().value(0);
  }

  // Draws a QR code into a PNG inside the temporary directory and returns its path. The file goes
  // away with the fixture, so the path must not be kept longer than the test.
  QString tipsQrPath() {
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(2).encode(std::string("https://tips.example/OLEG-42"), 0, 0);
    // Encoding with a size of 0 by 0 yields one matrix cell per QR module, and each module becomes
    // a 4 by 4 block of pixels. The integer division below does the mapping: pixels 0 to 3 read
    // module 0, pixels 4 to 7 read module 1.
    const int scale = 4;
    QImage image(matrix.width() * scale, matrix.height() * scale, QImage::Format_ARGB32);
    image.fill(Qt::transparent);  // the quiet zone is transparent and must print white
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (matrix.get(x / scale, y / scale)) image.setPixel(x, y, qRgb(0, 0, 0));
    const QString path = dir.filePath(QStringLiteral("tips-qr.png"));
    EXPECT_TRUE(image.save(path));
    return path;
  }

  // A fixed local time keeps whatever is read from the clock identical between runs, which a
  // byte-for-byte comparison depends on.
  FakeClock clock{DateTime::local(2026, 12, 15, 20, 30, 5).microsecondsSinceEpoch()};
  EscPosPrinter printer;
  quint16 port = 0;
  QTemporaryDir dir;
};

// Covers a bill split by guest: a plain line, a line with two discounts in sequence, and a line
// with a priced and an unpriced option.
TEST_F(PosPrintingTest, TableBillWithDiscountOptionsAndTips) {
  sales::Check check;
  check.checkHumanName = QStringLiteral("1042");
  check.checkTechnicalName = QStringLiteral("demo-check-1042");
  check.tableName = QStringLiteral("7");

  auto borscht = item("Борщ", 2, 150, 1);
  auto steak = item("Стейк рибай", 1, 1200, 1);
  steak->priceWithDiscounts = Number(1080);
  auto tenPercent = std::make_shared<sales::Discount>();
  tenPercent->name = QStringLiteral("День рождения");
  tenPercent->type = QStringLiteral("percentage");
  tenPercent->amount = Number(10);
  // Amounts are in cents: 10% of 1200.00 is 120.00, stored as 12000.
  tenPercent->appliedTotalCents = 12000;
  // The copy keeps the percentage type; its name, amount and total are then replaced. The second
  // discount works on the already reduced price: 5% of 1080.00 is 54.00, or 5400 cents.
  auto fivePercent = tenPercent->makeCopy();
  fivePercent->name = QStringLiteral("Карта гостя");
  fivePercent->amount = Number(5);
  fivePercent->appliedTotalCents = 5400;
  // 1200 less 120 less 54 leaves 1026, the figure expected as the line's own total in the printed
  // text.
  steak->priceWithDiscounts = Number(1026);
  steak->appliedDiscounts = sales::DiscountList{tenPercent, fivePercent};
  auto latte = item("Латте", 1, 220, 2);
  auto milk = std::make_shared<sales::Modifier>();
  milk->options = {option("Овсяное молоко", 1, 60), option("Без сахара", 1)};
  latte->modifiers = {milk};
  const sales::ProductList lines{borscht, steak, latte};
  // Borscht is 2 times 150, the steak counts at its discounted 1026, and the latte is 220 plus 60
  // for the oat milk, which makes 1606.
  const double total = 300 + 1026 + 280;

  auto printing = printPrecheckOnPosPrinter(check, 2, device("CP866"), lines, tipsQrPath(), total,
                                            QStringLiteral("Олег Официант"), QStringLiteral("OLEG-42"),
                                            QStringLiteral("OLEG-42"));
  const std::optional<QString> reply = runTask(std::move(printing));
  ASSERT_TRUE(reply);
  // The reply is compared as exact text, so the type counts: a bill answers with success as the
  // string "true", whereas the report answers with a JSON boolean.
  EXPECT_EQ(*reply, QStringLiteral(R"({"success":"true","checkTechnicalName":"demo-check-1042"})"));
  const QByteArray job = onlyJob();
  const QString text = testing::jobText(job);
  EXPECT_TRUE(text.contains(QStringLiteral("Борщ * 2шт. = 300.00 руб.")));
  // The full price comes first, then the discounts in list order with their cent totals as
  // roubles, and the reduced line total last.
  EXPECT_TRUE(text.contains(QStringLiteral("Стейк рибай * 1шт. = 1200.00 руб.\n  День рождения -10%: -120.00 руб.\n"
                                           "  Карта гостя -5%: -54.00 руб.\n  Итого: 1026.00 руб.")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Латте * 1шт. = 220.00 руб.\n  Овсяное молоко * 1шт. = 60.00 руб.\n  Без сахара\n"
                                           "Итого гость 2:\n 280.00 руб.")));
  EXPECT_TRUE(text.contains(QStringLiteral("К оплате: 1606.00 руб.")));
  // The printed dots read back as the waiter's QR code.
  const testing::ReadJob read = testing::readJob(job);
  // Fatal on purpose: the height below is divided by imageWidth, which means something only when
  // an image was read.
  ASSERT_GT(read.imageBands, 0);
  // There is one byte per dot, as the Lum format expects, so the dot count divided by the width
  // gives the number of rows.
  const int height = int(read.imageDots.size()) / read.imageWidth;
  const ZXing::Result scanned = ZXing::ReadBarcode(
      ZXing::ImageView(read.imageDots.data(), read.imageWidth, height, ZXing::ImageFormat::Lum));
  EXPECT_TRUE(scanned.isValid());
  const ZXing::ByteArray& content = scanned.bytes();
  EXPECT_EQ(std::string(content.begin(), content.end()), "https://tips.example/OLEG-42");
  expectGolden("table_bill_cp866.escpos", job);
}

// Covers a bill whose lines belong to numbered combos. Parts are regrouped by combo and then by
// category, whatever their order in the line list.
TEST_F(PosPrintingTest, QuickOrderWithTwoConstructorGroups) {
  sales::Check check;
  check.checkHumanName = QStringLiteral("88");
  check.checkTechnicalName = QStringLiteral("demo-check-88");
  check.electronicQueueNumber = Number(88);
  // Keys are combo numbers and values are how many of that combo were ordered: two of combo 1 and
  // one of combo 2.
  check.constructorQuantityMap = std::make_shared<Json>(Json{{"1", 2}, {"2", 1}});
  auto cola = item("Кола 0.5", 1, 120);
  // A part of combo `combo`, printed under `category`.
  auto part = [](const char* name, double quantity, double price, const char* combo, const char* category) {
    auto line = item(name, quantity, price);
    line->constructorId = QString::fromLatin1(combo);
    line->categoryNameForPrinting = QString::fromUtf8(category);
    return line;
  };
  // Line quantities cover all the ordered combos together, while the print shows the share of one.
  // Four noodles over two combos print as 2, and two chickens print as 1.
  auto noodles = part("Удон", 4, 250, "1", "Основа");
  auto chicken = part("Курица", 2, 90, "1", "Добавки");
  chicken->productComments = QStringLiteral("поострее");
  auto rice = part("Рис", 1, 150, "2", "Основа");
  auto sauce = part("Соус унаги", 1, 40, "2", "Соусы");
  // The cola belongs to no combo and sits between two parts of combo 1, so the expected text also
  // proves that it does not split the group.
  const sales::ProductList lines{noodles, cola, chicken, rice, sauce};

  auto printing = printPrecheckOnPosPrinter(check, 0, device(""), lines, std::nullopt, 1470, QStringLiteral("Анна Кассир"),
                                            std::nullopt, std::nullopt);
  const std::optional<QString> reply = runTask(std::move(printing));
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, QStringLiteral(R"({"success":"true","checkTechnicalName":"demo-check-88"})"));
  const QByteArray job = onlyJob();
  const QString text = testing::jobText(job);
  EXPECT_TRUE(text.contains(QStringLiteral("\n2 x Конструктор № 1:\n    \nОснова\n2 x Удон\n    \nДобавки\n1 x Курица\n"
                                           "    Коммент: поострее\n\n\n1 x Конструктор № 2:\n")))
      << text.toStdString();
  expectGolden("quick_order_cp866.escpos", job);
}

// The rows hold lengths that strain the layout: a pair label too long to sit beside its value, a
// table label that has to break, and a six-digit count. The last row is an empty text.
const char* const kReportRows = R"([
  {"type": "text", "text": "ОТЧЁТ ПО СКИДКАМ", "alignment": "center"},
  {"type": "text", "text": "Смена №12   15.12.26"},
  {"type": "separator"},
  {"type": "pair", "text": "Выручка", "value": "48 250.00"},
  {"type": "pair", "text": "Скидки и наценки за смену по всем кассам заведения", "value": "-3 120.50"},
  {"type": "table", "text": "Скидка на второй капучино по будним дням", "count": "12", "value": "1500.00"},
  {"type": "table", "text": "Карта гостя", "count": "123456", "value": "20.00"},
  {"type": "separator"},
  {"type": "text", "text": ""}
])";

TEST_F(PosPrintingTest, ReportWithEveryRowKind) {
  const std::pair<const char*, const char*> encodings[] = {{"CP866", "report_cp866.escpos"}, {"UTF8", "report_utf8.escpos"}};
  for (const auto& [encoding, golden] : encodings) {
    // onlyJob expects exactly one job and one connection, so the counts have to start again for
    // each encoding.
    printer.clearJobs();
    auto printing = printDiscountReportOnPosPrinter(device(encoding), QString::fromUtf8(kReportRows));
    const std::optional<QString> reply = runTask(std::move(printing));
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, QStringLiteral(R"({"success":true})"));
    const QByteArray job = onlyJob();
    const bool utf8 = QLatin1String(encoding) == u"UTF8";
    const testing::ReadJob read = testing::readJob(job, utf8 ? "UTF-8" : "ibm-866");
    // A UTF-8 job must select no code table, while a CP866 job must select at least one.
    EXPECT_EQ(read.codeTables.empty(), utf8);
    // Both expected lines are 48 characters wide. Here a 28-character piece of the label, broken
    // at a word, is followed by 5 spaces, the count, 6 spaces and the value.
    EXPECT_TRUE(read.lines.contains(QStringLiteral("Скидка на второй капучино по     12      1500.00")));
    // The six-digit count gets a labelled line of its own: 13 characters, 30 spaces and 5 for the
    // value again make 48.
    EXPECT_TRUE(read.lines.contains(QStringLiteral("Чеков: 123456") + QString(30, u' ') + QStringLiteral("20.00")));
    expectGolden(golden, job);
  }
}

// Goes through failures before, during and after connecting. A refused connection gives a bill its
// own message, and the other bill failures here share another; the report has a single message for
// all of them.
TEST_F(PosPrintingTest, FailuresGiveTheirReplies) {
  printer.setMode(EscPosPrinter::Mode::Refuse);
  sales::Check check;
  check.checkTechnicalName = QStringLiteral("x");
  auto refusedBill = printPrecheckOnPosPrinter(check, 1, device("CP866"), {}, std::nullopt, 0, std::nullopt,
                                               std::nullopt, std::nullopt);
  EXPECT_EQ(runTask(std::move(refusedBill)).value_or(QString()),
            QStringLiteral(R"({"errorString":"Нет соединения с принтером Бар!\n ПРЕЧЕК НЕ БЫЛ НАПЕЧАТАН!\n"})"));
  auto refusedReport = printDiscountReportOnPosPrinter(device("CP866"), QString::fromUtf8(kReportRows));
  const QString reportFailure =
      QStringLiteral(R"({"errorString":"Не удалось отправить отчет по скидкам на принтер Бар. Проверьте связь с принтером."})");
  EXPECT_EQ(runTask(std::move(refusedReport)).value_or(QString()), reportFailure);

  printer.setMode(EscPosPrinter::Mode::Print);
  const QString billFailure = QStringLiteral(
      R"({"errorString":"Не удалось послать пречек на принтер Бар!\n ЧЕК НЕ БЫЛ НАПЕЧАТАН!\n Проинформируйте сотрудников цеха и свяжитесь с администратором."})");
  // Malformed rows, an unknown encoding: nothing is sent.
  auto malformed = printDiscountReportOnPosPrinter(device("CP866"), QStringLiteral(R"([{"type":"pair","text":1}])"));
  EXPECT_EQ(runTask(std::move(malformed)).value_or(QString()), reportFailure);
  auto withoutValue = printDiscountReportOnPosPrinter(device("CP866"), QStringLiteral(R"([{"type":"pair","text":"a"}])"));
  EXPECT_EQ(runTask(std::move(withoutValue)).value_or(QString()), reportFailure);
  auto unknownEncoding = printDiscountReportOnPosPrinter(device("KOI8-R"), QString::fromUtf8(kReportRows));
  EXPECT_EQ(runTask(std::move(unknownEncoding)).value_or(QString()), reportFailure);
  // Counts from the start of the test, so it covers the refused attempts as well as the rejected
  // reports.
  EXPECT_EQ(printer.connections(), 0);

  // A device without a port, a text the code page cannot hold, an unreadable tips image.
  sales::PrinterDevice noPort = device("CP866");
  noPort.port.reset();
  auto withoutPort = printPrecheckOnPosPrinter(check, 1, noPort, {}, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(runTask(std::move(withoutPort)).value_or(QString()), billFailure);
  auto unencodable = printPrecheckOnPosPrinter(check, 1, device("CP866"), {item("Crème brûlée 🍮", 1, 300)}, std::nullopt, 300,
                                               std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(runTask(std::move(unencodable)).value_or(QString()), billFailure);
  check.tableName = QStringLiteral("3");
  auto unreadableImage = printPrecheckOnPosPrinter(check, 1, device("CP866"), {}, dir.filePath(QStringLiteral("missing.png")), 0,
                                                   std::nullopt, QStringLiteral("OLEG-42"), std::nullopt);
  EXPECT_EQ(runTask(std::move(unreadableImage)).value_or(QString()), billFailure);
  // These cases are allowed to open a connection before they fail, as long as no byte goes out.
  // Waiting until every opened connection is finished makes sure the loop below sees all the jobs.
  EXPECT_TRUE(waitUntil([&] { return printer.finishedJobs() == printer.connections(); }));
  for (const QByteArray& job : printer.jobs()) EXPECT_TRUE(job.isEmpty());

  // A file that is not a picture is left off; the bill still prints.
  const QString notAPicture = dir.filePath(QStringLiteral("broken.png"));
  QFile broken(notAPicture);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  // Closing flushes the bytes to disk before the printing code opens the same path.
  broken.close();
  // The failed bills above may have left connections behind, and onlyJob would count them.
  printer.clearJobs();
  auto skippedImage = printPrecheckOnPosPrinter(check, 1, device("CP866"), {}, notAPicture, 0, std::nullopt,
                                                QStringLiteral("OLEG-42"), std::nullopt);
  EXPECT_EQ(runTask(std::move(skippedImage)).value_or(QString()),
            QStringLiteral(R"({"success":"true","checkTechnicalName":"x"})"));
  const QByteArray job = onlyJob();
  EXPECT_EQ(testing::readJob(job).imageBands, 0);
  // The cashless tips heading still prints without its picture. Compare the missing file above: a
  // path that cannot be opened fails the whole bill, while content that cannot be decoded only
  // costs the image.
  EXPECT_TRUE(testing::jobText(job).contains(QStringLiteral("БЕЗНАЛИЧНЫЕ ЧАЕВЫЕ")));
}

// A printer that takes the connection and never reads: the job cannot be
// flushed, and the reply says so once the flush time is up.
TEST_F(PosPrintingTest, PrinterThatNeverReadsFailsTheFlush) {
  printer.setMode(EscPosPrinter::Mode::NeverRead);
  Json rows = Json::array();
  // The job has to be larger than the socket buffers on both ends can absorb, or the flush would
  // succeed without a reader. The text is 41 characters, so at one byte each 120000 rows come to
  // about 4.9 million bytes.
  for (int i = 0; i < 120000; ++i) rows.push_back({{"type", "text"}, {"text", "Строка отчёта, которую принтер не прочтёт"}});
  auto printing = printDiscountReportOnPosPrinter(device("CP866"), QString::fromStdString(rows.dump()));
  // The limit keeps a stuck flush from hanging the run, and value_or turns a missing reply into an
  // empty string that fails the comparison.
  EXPECT_EQ(runTask(std::move(printing), std::chrono::seconds(30)).value_or(QString()),
            QStringLiteral(R"({"errorString":"Не удалось отправить отчет по скидкам на принтер Бар. Проверьте связь с принтером."})"));
  // The message is the same as for a refused connection, so the count is what shows that the
  // printer was reached.
  EXPECT_EQ(printer.connections(), 1);
}

}  // namespace
}  // namespace zelmora::printing
