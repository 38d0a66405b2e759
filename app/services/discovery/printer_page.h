#pragma once
// What a receipt printer's own web page (GET /index1.html) tells about it:
// inside the first ".maintable", the model from the first "h3" of the first
// ".header" (up to its first "-") and the MAC address from the last "td" of
// the first ".subsection" (its markup without spaces).

#include <QByteArray>
#include <QString>

namespace zelmora::discovery {

struct PrinterPageInfo {
  QString model;       // empty when the page does not name one
  QString macAddress;  // empty when the page does not show one
};

// Parses with libxml2's lenient HTML parser; a page it cannot read gives empty values.
PrinterPageInfo readPrinterPage(const QByteArray& html);

}  // namespace zelmora::discovery
