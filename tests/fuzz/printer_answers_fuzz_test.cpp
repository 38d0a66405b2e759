// What printers answer: a label printer's status bytes, in every value and in
// chunks of noise, and a receipt printer's web page, damaged or piled deep.
// Each ends as its reader says: ready, busy, a named failure, or empty values.

#include "fuzz_support.h"

#include "labels/labels_clock.h"
#include "lan_devices/lan_device_park.h"
#include "printers/tspl_printer.h"
#include "records/printer_device.h"
#include "services/discovery/printer_page.h"
#include "services/labels/label_printer_failure.h"
#include "services/labels/product_labels.h"
#include "services/labels/tspl_commands.h"

#include <gtest/gtest.h>

namespace zelmora::fuzz {
namespace {

using labels::ProductLabels;
using standin::TsplPrinter;
using Answer = TsplPrinter::Answer;
using Verdict = ProductLabels::StatusVerdict;

// Builds the expected verdict from a table of its own and compares it with judgeStatus for all 256
// values, so a changed test order, message or busy bit shows up here.
TEST(PrinterAnswersFuzz, EveryStatusByteHasOneVerdict) {
  // The failure bits in the order they are tested; 0x20 and 0x40 only mean busy.
  const std::pair<quint8, const char*> bits[] = {
      {0x01, labels::printerMessages::coverOpen},   {0x02, labels::printerMessages::paperJam},
      {0x04, labels::printerMessages::outOfLabels}, {0x08, labels::printerMessages::outOfRibbon},
      {0x10, labels::printerMessages::paused},      {0x80, labels::printerMessages::printerError}};
  for (int status = 0; status < 256; ++status) {
    SCOPED_TRACE(status);
    const Verdict v = ProductLabels::judgeStatus(quint8(status));
    const char* expected = nullptr;
    for (const auto& [mask, message] : bits) {
      // The first match in table order wins: 0x05 carries both 0x01 and 0x04 and must report the
      // open cover, and 0xA0 is a failure although its busy bit is set.
      if (status & mask) {
        expected = message;
        break;
      }
    }
    if (expected) {
      EXPECT_EQ(v.kind, Verdict::Kind::Failure);
      EXPECT_STREQ(v.message, expected);
    } else {
      // With no failure bit set only 0x20 and 0x40 can remain, so 0x20, 0x40 and 0x60 are Busy and
      // 0 alone is Ready.
      EXPECT_EQ(v.kind, status == 0 ? Verdict::Kind::Ready : Verdict::Kind::Busy);
      EXPECT_EQ(v.message, nullptr);
    }
  }
}

// What a status walk over `script` from `next` ends in: empty text when the
// printer reported idle, else the failure's text.
QString walk(const QList<Answer>& script, int& next) {
  for (int query = 0; query < ProductLabels::kMaxQueries; ++query) {
    // A script that has run out counts as idle. `next` moves on with every query and is left
    // behind the answer that ended the walk, so a second walk carries on from there.
    const Answer a = next < script.size() ? script[next] : Answer::status(0x00);
    ++next;
    if (a.kind == Answer::Kind::Silence) return QStringLiteral("Exception: ") + labels::printerMessages::notResponding;
    if (a.kind == Answer::Kind::Close) return QStringLiteral("Exception: ") + labels::printerMessages::connectionDropped;
    // Only the first byte of a chunk is judged; the script builder below puts one in front of the
    // noise, so the chunk is never empty here.
    const Verdict v = ProductLabels::judgeStatus(quint8(a.bytes[0]));
    if (v.kind == Verdict::Kind::Failure) return QStringLiteral("Exception: ") + QString::fromUtf8(v.message);
    // Busy falls through to the next query; the timeout below is reached only when every query was
    // answered busy.
    if (v.kind == Verdict::Kind::Ready) return {};
  }
  return QStringLiteral("TimeoutException: ") + labels::printerMessages::notFinished;
}

class LabelStatusFuzz : public testing::LabelsClockTest {};

// Each round predicts the outcome with walk(), then runs printCopy against a listening TsplPrinter
// with the same script and compares the failure text and the number of labels.
TEST_F(LabelStatusFuzz, ChunksOfNoiseAnswerWithTheirFirstByte) {
  Random random(seed(20261226));
  QByteArray bitmap(labels::kBitmapBytes, '\xFF');
  // The share of 50 divides the count asked: 5000 gives 100 rounds, while 500 would give 10 and
  // stays at 16.
  const int count = rounds(16, 50);  // each input is a connection with its pauses
  for (int round = 0; round < count; ++round) {
    QList<Answer> script;
    for (int i = 1 + random.below(5); i-- > 0;) {
      const int kind = random.below(40);
      if (kind == 0) {
        script.push_back(Answer::silence());
      } else if (kind == 1) {
        script.push_back(Answer::close());
      } else {
        QByteArray chunk = random.bytes(15);
        // Kinds 2 to 15 give a busy byte (0x20 or 0x60), 16 to 21 an idle one, the rest any byte.
        // Only 4 of 256 byte values are free of failure bits, so without these weights nearly
        // every walk would end at its first answer.
        chunk.prepend(kind < 16 ? char(0x20 | (random.byte() & 0x40)) : kind < 22 ? char(0) : random.byte());
        script.push_back(Answer::chunk(chunk));
      }
    }
    const bool statusOnly = !random.oneIn(4);
    int next = 0;
    QString expected = walk(script, next);
    const bool prints = expected.isEmpty() && !statusOnly;
    // A print is followed by a second walk over the rest of the script. `prints` is settled before
    // it: for 0x00 then 0x01 the open cover is expected as the failure, and still one label.
    if (prints) expected = walk(script, next);

    TsplPrinter printer;
    const quint16 port = printer.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    printer.setStatusScript(script);
    sales::PrinterDevice device;
    device.type = QStringLiteral("STICKER_PRINTER");
    device.ipAddress = QStringLiteral("127.0.0.1");
    device.port = port;
    QString got;
    try {
      drive(ProductLabels::printCopy(device, bitmap, {}, statusOnly));
    } catch (const labels::LabelPrinterFailure& e) {
      // Without an exception `got` stays empty, which is what walk() returns for idle.
      got = e.text();
    }
    EXPECT_EQ(got, expected) << "round " << round;
    EXPECT_EQ(printer.labels().size(), prints ? 1 : 0) << "round " << round;
  }
}

TEST(PrinterAnswersFuzz, ReceiptPrinterPagesOfAnyDamage) {
  const QByteArray page = standin::LanDevicePark::printerPage(QStringLiteral("XP-80C Settings"),
                                                              QStringLiteral("00:11:62:2A:3B:4C"));
  const discovery::PrinterPageInfo read = discovery::readPrinterPage(page);
  ASSERT_EQ(read.model, QStringLiteral("XP"));  // up to the first "-"
  ASSERT_EQ(read.macAddress, QStringLiteral("00:11:62:2A:3B:4C"));
  // The seeds also serve as donors, so pieces of one page end up inside another.
  const std::vector<QByteArray> seeds = {page, standin::LanDevicePark::printerPage(QStringLiteral("Модель"), QString()),
                                         "<table class=\"maintable header subsection\"><td><h3>A-B</h3></td></table>"};
  Random random(seed(20261227));
  const int count = rounds(1500);
  for (int round = 0; round < count; ++round) {
    const QByteArray html = mutateBytes(random, random.pick(seeds), seeds);
    const discovery::PrinterPageInfo info = discovery::readPrinterPage(html);
    // Damage may leave any text or none, so only the form is checked: a model cut at its first "-"
    // cannot contain one.
    EXPECT_FALSE(info.model.contains(u'-'));
    EXPECT_FALSE(info.macAddress.contains(u' '));
  }
}

// A page piled deeper than any printer writes: read without running out of stack.
TEST(PrinterAnswersFuzz, DeeplyNestedPages) {
  for (const char* tag : {"div", "table", "td"}) {
    SCOPED_TRACE(tag);
    const QByteArray open = QByteArray("<") + tag + ">";
    // The 20000 opening tags are never closed, so the cells that follow sit at the bottom of the
    // pile.
    QByteArray html = "<table class=\"maintable\">" + open.repeated(20000) +
                      "<td class=\"subsection\"><td>00:11</td></td><h3>XP</h3>";
    // Returning at all is the check; no values are asserted.
    const discovery::PrinterPageInfo info = discovery::readPrinterPage(html);
    (void)info;
  }
}

}  // namespace
}  // namespace zelmora::fuzz
