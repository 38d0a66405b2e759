// The demo venue's printers on loopback: the ESC/POS receipt printer and the
// TSPL label printer. With ZELMORA_PRINTS_DIR set, every receipt job is also
// written there as receipt-<n>.escpos (with its texts in receipt-<n>.txt) and
// every label as label-<n>.png. ZELMORA_RECEIPT_PRINTER_MODE makes the receipt
// printer fail as a printer does: "refuse", "never-read" or "close-after:<bytes>".
// They listen at ZELMORA_STANDIN_ADDRESS (a loopback address) or 127.0.0.1.

#include "common/stand_in_address.h"
#include "printers/escpos_printer.h"
#include "printers/escpos_reading.h"
#include "printers/printer_ports.h"
#include "printers/tspl_printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace zelmora::standin;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString printsDir = qEnvironmentVariable("ZELMORA_PRINTS_DIR");
  if (!printsDir.isEmpty()) QDir().mkpath(printsDir);

  EscPosPrinter receipt;
  const QString mode = qEnvironmentVariable("ZELMORA_RECEIPT_PRINTER_MODE");
  if (mode == u"refuse") {
    receipt.setMode(EscPosPrinter::Mode::Refuse);
  } else if (mode == u"never-read") {
    receipt.setMode(EscPosPrinter::Mode::NeverRead);
  } else if (mode.startsWith(u"close-after:")) {
    receipt.setMode(EscPosPrinter::Mode::CloseEarly);
    receipt.setCloseAfterBytes(mode.section(u':', 1).toLongLong());
  }
  const QHostAddress address = standInAddress();
  const QByteArray host = address.toString().toLatin1();
  if (receipt.listen(address, receiptPrinterPort) == 0) {
    std::fprintf(stderr, "standin_printers: cannot listen on %s:%u\n", host.constData(), unsigned(receiptPrinterPort));
    return 1;
  }
  QObject::connect(&receipt, &EscPosPrinter::jobFinished, &app, [&](int index) {
    const QByteArray job = receipt.jobs().value(index);
    std::printf("receipt printer: job %d, %lld bytes\n", index + 1, static_cast<long long>(job.size()));
    std::fflush(stdout);
    if (printsDir.isEmpty()) return;
    QFile file(QDir(printsDir).filePath(QStringLiteral("receipt-%1.escpos").arg(index + 1)));
    if (file.open(QIODevice::WriteOnly)) file.write(job);
    QFile texts(QDir(printsDir).filePath(QStringLiteral("receipt-%1.txt").arg(index + 1)));
    if (texts.open(QIODevice::WriteOnly)) texts.write(readEscPos(job).textLines().join(u'\n').toUtf8() + '\n');
  });

  TsplPrinter label;
  if (label.listen(address, labelPrinterPort) == 0) {
    std::fprintf(stderr, "standin_printers: cannot listen on %s:%u\n", host.constData(), unsigned(labelPrinterPort));
    return 1;
  }
  QObject::connect(&label, &TsplPrinter::labelPrinted, &app, [&](int index) {
    std::printf("label printer: label %d\n", index + 1);
    std::fflush(stdout);
    if (!printsDir.isEmpty()) label.savePng(index, QDir(printsDir).filePath(QStringLiteral("label-%1.png").arg(index + 1)));
  });

  std::printf("receipt printer on %s:%u, label printer on %s:%u\n", host.constData(), unsigned(receiptPrinterPort),
              host.constData(), unsigned(labelPrinterPort));
  std::fflush(stdout);
  return app.exec();
}
