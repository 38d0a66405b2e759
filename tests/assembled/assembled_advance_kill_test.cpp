// A reservation's advance killed where money or a receipt is out of the
// terminal's hands: the assembled terminal in a child process against
// stand-in programs that outlive it takes 1500.00 from the due reservation's
// editor and is SIGKILLed, once the moment the Sber stand-in has approved the
// card (before the result is stored), once after the register printed the
// advance receipt and before its answer came. Started again on the same
// documents, the cashier continues from the advance's card: the bank is asked
// what became of its operation instead of charging again, and the receipt is
// printed again only on the cashier's word.

#include "assembled/reservation_advance_steps.h"

#include "screens/payment/payment_switch.h"
#include "services/payment/payment_page_state.h"

#include <QProcess>
#include <QThread>

#include <sys/prctl.h>
#include <csignal>
#include <cstdio>

namespace zelmora::testing {
namespace {

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

class AdvanceKillChild : public ReservationAdvanceSteps {};

// One life: the first takes the advance and is killed in it; the second continues it.
TEST_F(AdvanceKillChild, DISABLED_Life) {
  const QString life = qEnvironmentVariable("ZELMORA_ADVANCE_LIFE");
  const bool again = life == u"again" || life == u"receipt";
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Касса"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"), 30)) << screen();
  if (!again) {
    ASSERT_TRUE(openShiftsAt(QStringLiteral("guestTable_demo-table-4"))) << screen();
    ASSERT_TRUE(waitFor([&] {
      if (_finger->byName(QStringLiteral("tableMode"))) return true;
      tapTab(QStringLiteral("Касса"));
      pumpEvents(std::chrono::milliseconds(700));
      return _finger->byName(QStringLiteral("tableMode")) != nullptr;
    }, 20)) << screen();
  }
  ASSERT_TRUE(openEditorFromPlan()) << screen();
  if (life == u"receipt") {
    // Paid in cash, its receipt asked for before the kill: the terminal asks before printing again,
    // and the cashier, who finds it on the register's tape, says it is there.
    ASSERT_TRUE(tapInSection(QStringLiteral("prepaymentPrint"))) << sectionText().toStdString() << "\n" << screen();
    ASSERT_TRUE(waitForName(QStringLiteral("paymentMethods"), 20)) << screen();
    ASSERT_TRUE(tapPay()) << screen();
    QWidget* question = waitForName(QStringLiteral("advanceReceiptDialog"), 30);
    ASSERT_TRUE(question) << errorShown().toStdString() << "\n" << screen();
    shot(QStringLiteral("advance-receipt-question"));
    say("RECEIPT QUESTION");
    pumpEvents(_still);
    ASSERT_TRUE(tapName(QStringLiteral("choiceAction1"))) << screen();  // "Отмена"
    ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("advanceReceiptDialog")); }, 10)) << screen();
    pumpEvents(std::chrono::milliseconds(1500));
    EXPECT_TRUE(errorShown().isEmpty()) << errorShown().toStdString();
    say("RECEIPT LEFT");
    return;
  }
  if (!again) {
    ASSERT_TRUE(tapInSection(QStringLiteral("prepaymentAdd"))) << screen();
    ASSERT_TRUE(waitForName(QStringLiteral("paymentMethods"), 20)) << screen();
    pumpEvents(std::chrono::milliseconds(800));
    ASSERT_TRUE(tapName(QStringLiteral("paymentSplitSwitch"))) << screen();
    ASSERT_TRUE(waitFor([&] {
      auto* split = qobject_cast<ui::PaymentSwitch*>(_finger->byName(QStringLiteral("paymentSplitSwitch")));
      return split && split->isOn();
    })) << screen();
    const bool cash = life == u"cash";
    ASSERT_TRUE(tapName(cash ? QStringLiteral("paymentMethod_cash") : QStringLiteral("paymentMethod_card"))) << screen();
    for (const char* key : {"numberKey1", "numberKey5", "numberKey0", "numberKey0"}) ASSERT_TRUE(tapName(QString::fromLatin1(key))) << screen();
    // The kill lands here: the bank has approved, nothing of it is stored yet.
    payment::PaymentPageState::paymentStepHook = [](const QString& point) {
      if (point != u"advanceBankApproved") return;
      say("ADVANCE APPROVED");
      QThread::sleep(30);
    };
    ASSERT_TRUE(tapPay()) << screen();
    ASSERT_TRUE(waitFor([] { return false; }, 90)) << "the terminal was not killed";
    return;
  }
  // The advance stands unfinished on its card: continued, the bank asked what became of the card part.
  ASSERT_TRUE(tapInSection(QStringLiteral("prepaymentContinue"))) << sectionText().toStdString() << "\n" << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("paymentMethods"), 20)) << screen();
  shot(QStringLiteral("advance-continued"));
  ASSERT_TRUE(tapPay()) << screen();
  ASSERT_TRUE(waitForAdvanceToClose(120)) << errorShown().toStdString() << "\n" << screen();
  EXPECT_TRUE(errorShown().isEmpty()) << errorShown().toStdString();
  ASSERT_TRUE(waitFor([&] { return _finger->byName(QStringLiteral("prepaymentFiscalNumber")) != nullptr; }, 20))
      << sectionText().toStdString();
  ASSERT_TRUE(wheelIntoView([&]() -> QWidget* { return _finger->byName(QStringLiteral("prepaymentFiscalNumber")); })) << screen();
  shot(QStringLiteral("advance-after-the-kill"));
  say("ADVANCE DONE");
}

struct Life {
  QStringList lines;
  bool killed = false;
  int exitCode = -1;
};

// Runs a life of the child; kills it (SIGKILL) when it prints `killAt`.
Life live(const StandInPrograms& standIns, const QString& documents, const QString& screenConfig, const char* life,
          const QString& killAt, const std::function<bool()>& killWhen = {}) {
  Life out;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screenConfig);
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
  env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
  env.remove(QStringLiteral("LANGUAGE"));
  env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/zelmora-no-sound"));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_DOCUMENTS"), documents);
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_MOBILE_PORT"), QString::number(standIns.mobilePort));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_PUBLIC_PORT"), QString::number(standIns.publicPort));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_ADDRESS"), standIns.address());
  env.insert(QStringLiteral("ZELMORA_ADVANCE_LIFE"), QString::fromLatin1(life));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=AdvanceKillChild.DISABLED_Life")});
  EXPECT_TRUE(child.waitForStarted(5000));
  QElapsedTimer since, polled;
  since.start();
  polled.start();
  QByteArray pending;
  while (child.state() != QProcess::NotRunning && since.elapsed() < 300000 && !out.killed) {
    child.waitForReadyRead(5);
    if (killWhen && polled.elapsed() > 100) {
      polled.restart();
      if (killWhen()) {
        child.kill();
        out.killed = true;
        break;
      }
    }
    pending += child.readAllStandardOutput();
    for (qsizetype nl = pending.indexOf('\n'); nl >= 0 && !out.killed; nl = pending.indexOf('\n')) {
      out.lines << QString::fromUtf8(pending.left(nl));
      pending.remove(0, nl + 1);
      std::printf("  %s\n", qPrintable(out.lines.last()));
      if (!killAt.isEmpty() && out.lines.last() == killAt) {
        child.kill();
        out.killed = true;
      }
    }
  }
  if (child.state() != QProcess::NotRunning && !out.killed) {
    ADD_FAILURE() << "the child did not finish in time";
    child.kill();
  }
  child.waitForFinished(10000);
  pending += child.readAllStandardOutput();
  for (const QByteArray& line : pending.split('\n'))
    if (!line.isEmpty()) out.lines << QString::fromUtf8(line);
  out.exitCode = out.killed ? -1 : child.exitCode();
  return out;
}

int approvedPurchases(const StandInPrograms& standIns) {
  int n = 0;
  for (const auto& op : standIns.bankOperations().value("sber", StandInPrograms::Json::array()))
    if (op.value("operation", std::string()) == "PUR" && op.value("approved", false) && !op.value("cancelled", false)) ++n;
  return n;
}
int advanceReceipts(const StandInPrograms& standIns) {
  int n = 0;
  for (const auto& r : standIns.registerJournal().value("receipts", StandInPrograms::Json::array()))
    if (r.value("path", std::string()) == "/printFiscalCheck") ++n;
  return n;
}

}  // namespace

TEST(AssembledTerminal, AdvanceKilledAfterTheBankApprovedIsNeverChargedTwice) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  StandInPrograms standIns(QStringLiteral("127.0.0.148"), folder.filePath(QStringLiteral("prints")));
  ASSERT_TRUE(standIns.start());
  const QString screenConfig = folder.filePath(QStringLiteral("screen.json"));
  {
    QFile config(screenConfig);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"screens":[{"name":"terminal","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  }
  const QString documents = folder.filePath(QStringLiteral("documents"));

  const Life first = live(standIns, documents, screenConfig, "first", QStringLiteral("ADVANCE APPROVED"));
  ASSERT_TRUE(first.killed) << first.lines.join(u'\n').toStdString();
  ASSERT_EQ(approvedPurchases(standIns), 1) << standIns.bankOperations().dump();
  EXPECT_EQ(advanceReceipts(standIns), 0);

  const Life again = live(standIns, documents, screenConfig, "again", QString());
  ASSERT_EQ(again.exitCode, 0) << again.lines.join(u'\n').toStdString();
  ASSERT_TRUE(again.lines.contains(QStringLiteral("ADVANCE DONE"))) << again.lines.join(u'\n').toStdString();
  EXPECT_EQ(approvedPurchases(standIns), 1) << "charged again after the restart: " << standIns.bankOperations().dump();
  EXPECT_EQ(advanceReceipts(standIns), 1) << standIns.registerJournal().dump();
}

TEST(AssembledTerminal, AdvanceReceiptKilledBeforeItsAnswerIsNotPrintedAgainUnasked) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  StandInPrograms standIns(QStringLiteral("127.0.0.149"), folder.filePath(QStringLiteral("prints")));
  ASSERT_TRUE(standIns.start());
  const QString screenConfig = folder.filePath(QStringLiteral("screen.json"));
  {
    QFile config(screenConfig);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"screens":[{"name":"terminal","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  }
  const QString documents = folder.filePath(QStringLiteral("documents"));
  // The register prints at once and answers late: the kill lands in between.
  ASSERT_EQ(standIns.relayBoxPost(QStringLiteral("/standIn/receiptScript"), StandInPrograms::Json{{"delayMs", 15000}})
                .value("queued", 0),
            1);

  const Life first = live(standIns, documents, screenConfig, "cash", QString(), [&] { return advanceReceipts(standIns) == 1; });
  ASSERT_TRUE(first.killed) << first.lines.join(u'\n').toStdString();
  ASSERT_EQ(advanceReceipts(standIns), 1);

  const Life again = live(standIns, documents, screenConfig, "receipt", QString());
  ASSERT_EQ(again.exitCode, 0) << again.lines.join(u'\n').toStdString();
  EXPECT_TRUE(again.lines.contains(QStringLiteral("RECEIPT QUESTION"))) << again.lines.join(u'\n').toStdString();
  EXPECT_EQ(advanceReceipts(standIns), 1) << "printed again unasked: " << standIns.registerJournal().dump();
  EXPECT_EQ(approvedPurchases(standIns), 0);
}

}  // namespace zelmora::testing
