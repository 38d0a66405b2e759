// A receipt printer's web page: the model from the first h3 of the first
// .header and the MAC from the last td of the first .subsection, both inside
// the first .maintable.

#include "lan_devices/lan_device_park.h"
#include "services/discovery/printer_page.h"

#include <gtest/gtest.h>

namespace zelmora::discovery {
namespace {

TEST(PrinterPageTest, ModelUpToItsDashAndTheMacWithoutSpaces) {
  struct Case {
    const char* name;
    QByteArray html;
    const char* model;
    const char* mac;
  };
  const Case cases[] = {
      {"the park's page", standin::LanDevicePark::printerPage(QStringLiteral("XP-80C Settings"), QStringLiteral("00 1A 2B 3C 4D 5E")),
       "XP", "001A2B3C4D5E"},
      {"no dash: the whole text, untrimmed", standin::LanDevicePark::printerPage(QStringLiteral(" RP326 "), QStringLiteral("AA:BB")),
       " RP326 ", "AA:BB"},
      {"a leading dash: no model", standin::LanDevicePark::printerPage(QStringLiteral("-80C"), QStringLiteral("1 2")), "", "12"},
      {"only the first maintable counts",
       "<div class='maintable'><p>empty</p></div><table class='maintable'><tr><td class='header'><h3>X-1</h3></td></tr></table>",
       "", ""},
      {"classes among others, nested h3 and the last td",
       "<div class='a maintable b'><div class='x header'><span><h3>TM-T20 II</h3></span><h3>Other-1</h3></div>"
       "<table class='subsection'><tr><td>MAC</td><td><b>00 11</b> 22</td></tr></table>"
       "<table class='subsection'><tr><td>later</td></tr></table></div>",
       "TM", "<b>0011</b>22"},
      {"the header outside the table does not count",
       "<div class='header'><h3>Out-1</h3></div><div class='maintable'><div class='subsection'><td>9</td></div></div>", "", "9"},
      {"an empty h3", "<div class='maintable'><div class='header'><h3></h3></div></div>", "", ""},
      {"no page at all", "", "", ""},
      {"not HTML", "\x01\x02garbage<<<", "", ""},
  };
  for (const Case& c : cases) {
    const PrinterPageInfo info = readPrinterPage(c.html);
    EXPECT_EQ(info.model, QString::fromUtf8(c.model)) << c.name;
    EXPECT_EQ(info.macAddress, QString::fromUtf8(c.mac)) << c.name;
  }
}

}  // namespace
}  // namespace zelmora::discovery
