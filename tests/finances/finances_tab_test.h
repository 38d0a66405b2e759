#pragma once
// The whole terminal signed in by phone as the demo venue's manager (shift
// finances and finance rights) against the stand-in cloud on a fake clock
// standing at noon of 2024-03-05; the finances and statistics tabs opened
// once they come.

#include "ui/terminal_tab_test.h"

#include "cloud/checks_journal_endpoints.h"
#include "cloud/demo_venue.h"
#include "cloud/shift_endpoints.h"
#include "cloud/shift_report_endpoints.h"
#include "screens/home/home_tab_bar.h"

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {

// '_' stands for a no-break space.
inline QString nb(const char* text) { return QString::fromUtf8(text).replace(u'_', QChar(0x00A0)); }

class StaffTabTest : public TerminalTabTest {
 protected:
  void signInByPhone(QSize size = {1280, 800}, const char* language = "ru") {
    put("cloudPrefix", standin::demo::cloudPrefix);
    put("staffToken", standin::demo::managerStaffToken);
    put("interfaceLanguage", language);
    startApp(size);
    ASSERT_TRUE(waitWhileTicking([&] { return shown() == Shown::Tabs; }, 200));
    ASSERT_TRUE(waitWhileTicking([&] { return state->organizations().size() >= 2 && !state->getPaymentMethods().empty(); }));
  }
  standin::CloudShifts& cloudShifts() { return standin::cloudShifts(mobile); }
  standin::CloudJournal& journal() { return standin::cloudJournal(mobile); }
  int requestsTo(const char* path) { return int(mobile.http().requestsTo(QString::fromLatin1(path)).size()); }
};

}  // namespace zelmora::ui::testing
