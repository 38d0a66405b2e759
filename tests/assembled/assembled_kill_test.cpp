// The sale killed mid-payment: the assembled terminal (host window, engine and
// app) in a child process against stand-in programs that outlive it, a check
// paid by card by touch, the child SIGKILLed at a seeded random moment of the
// pay flow and started again on the same documents. At the end the cashier
// pays again what the last kills left unpaid and prints from the checks
// journal the receipts a kill left unprinted. However the kills landed, every
// check ends unpaid with nothing charged or printed, or paid once: one
// approved bank operation, one fiscal receipt, and the local check holding
// the register's RRN and fiscal number.

#include "assembled/assembled_terminal.h"

#include "components/checks_list/checks_list_with_refresher.h"
#include "components/payment_method_item.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "screens/bank/bank_payment_sheet_state.h"
#include "screens/checks/check_list_item.h"
#include "services/checks/fiscal_reprint.h"
#include "services/payment/receipt_request_notes.h"
#include "support/kill_worker_runs.h"
#include "support/run_task.h"
#include "support/store_in_folder.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>
#include <map>
#include <set>

namespace zelmora::testing {
namespace {

void say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}
// A step of the life and when it began (shown when a life runs long).
void trace(const char* step) {
  static QElapsedTimer since = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  say(QStringLiteral("T+%1 %2").arg(since.elapsed()).arg(QLatin1String(step)));
}

// A card-paid check whose fiscal group is paid and not printed: the checks journal prints it later.
payment::FiscalGroupPtr unprintedPaidGroup(const sales::Check& check) {
  if (!check.tableId || !check.closedDateTime || !check.checkPaidTotal || check.deleted.value_or(false)) return nullptr;
  const auto groups = checks::fiscalGroupsToPrint(check);
  return groups.empty() ? nullptr : groups.front();
}

class KillChild : public TouchTerminal {
 protected:
  // Until the terminal has delivered what it queued (what a kill left is settled before that), at most `seconds`.
  void settle(int seconds) {
    AppStateModel* model = AppStateModel::instance();
    waitFor([&] { return model && model->getPendingOperations().empty(); }, seconds);
    pumpEvents(std::chrono::milliseconds(200));
  }

  // On the table's check (a new one with a borscht, or the one a kill left unpaid), the card payment up to the tap.
  void payByCard(const QString& table, const QString& wanted = {}) {
    trace("table");
    ASSERT_TRUE(tapName(QStringLiteral("guestTable_") + table)) << screen();
    ASSERT_TRUE(waitFor([&] {
      return _finger->byName(QStringLiteral("openCheckButton")) || _finger->byName(QStringLiteral("checkSelector"));
    })) << screen();
    pumpEvents(_still);
    trace("table shown");
    if (_finger->byName(QStringLiteral("openCheckButton"))) {
      ASSERT_TRUE(tapName(QStringLiteral("openCheckButton"))) << screen();
      ASSERT_TRUE(waitForName(QStringLiteral("checkSelector"))) << screen();
      trace("check open");
      ASSERT_TRUE(tapTile(QStringLiteral("Супы"))) << screen();
      trace("category");
      ASSERT_TRUE(tapTile(QStringLiteral("Борщ с говядиной"))) << screen();
      trace("product");
      ASSERT_TRUE(tapName(QStringLiteral("confirmLineButton"))) << screen();
      ASSERT_TRUE(waitFor([&] { return footerTotal().contains(QStringLiteral("390")); })) << screen();
      trace("line");
      ASSERT_TRUE(tapName(QStringLiteral("sendToKitchenButton"))) << screen();
    } else {
      say(QStringLiteral("RESUMING"));  // the table still holds the check a kill left unpaid: the cashier pays it again
      const auto title = [&] {
        auto* label = qobject_cast<QLabel*>(_finger->byName(QStringLiteral("selectorTitle")));
        return label ? label->text() : QString();
      };
      if (!wanted.isEmpty() && !title().contains(wanted)) {
        // The table holds more than one check: the one the bank terminal named is chosen from the table's list.
        ASSERT_TRUE(tapName(QStringLiteral("selectorList"))) << screen();
        ASSERT_TRUE(tapFound([&]() -> QWidget* {
          return _finger->find([&](QWidget* w) {
            auto* row = qobject_cast<QAbstractButton*>(w);
            return row && row->isVisible() && row->text().contains(wanted);
          });
        })) << screen();
        ASSERT_TRUE(waitFor([&] { return title().contains(wanted); }, 20)) << screen();
      }
      say(QStringLiteral("CHECK ") + title());
    }
    // To the kitchen and the guest's bill, as the sale goes: then the check takes a payment.
    ASSERT_TRUE(waitFor([&] {
      QWidget* b = _finger->byName(QStringLiteral("precheckButton"));
      return _finger->byName(QStringLiteral("payButton")) || (b && b->isEnabled());
    }, 60)) << screen();
    trace("sent");
    if (!_finger->byName(QStringLiteral("payButton"))) {
      ASSERT_TRUE(tapName(QStringLiteral("precheckButton"))) << screen();
    }
    trace("bill");
    ASSERT_TRUE(tapName(QStringLiteral("payButton"), 30)) << screen();
    ASSERT_TRUE(waitForName(QStringLiteral("paymentMethods"))) << screen();
    // The table's open check: a payment the bank approved before a kill may come back and close it
    // without the success sheet.
    QString paying;
    QString payingNumber;
    for (const auto& check : AppStateModel::instance()->getLocalChecks())
      if (check && check->tableId == table && !check->closedDateTime && (wanted.isEmpty() || check->checkHumanName == wanted)) {
        paying = check->checkTechnicalName;
        payingNumber = check->checkHumanName;
      }
    const auto closed = [&] {
      for (const auto& check : AppStateModel::instance()->getLocalChecks())
        if (check && check->checkTechnicalName == paying) return check->closedDateTime.has_value();
      return false;
    };
    const auto row = [&](const char* name) {
      return dynamic_cast<ui::PaymentMethodItem*>(_finger->byName(QStringLiteral("paymentMethod_") + QLatin1String(name)));
    };
    // A check whose card payment the bank approved before the kill opens on that operation, never on cash.
    bool approvedAtBank = false;
    if (!paying.isEmpty())
      for (const Json& op : _standIns->bankOperations().value("sber", Json::array()))
        if (op.value("approved", false) && !op.value("cancelled", false) &&
            QString::fromStdString(op.value("ern", std::string())) == payingNumber.left(10))
          approvedAtBank = true;
    if (approvedAtBank) {
      say(QStringLiteral("APPROVED BEFORE THE KILL ") + payingNumber);
      ASSERT_TRUE(waitFor([&] {
        if (closed() || _finger->byName(QStringLiteral("bankPaymentSheet"))) return true;
        auto* card = row("card");
        auto* cash = row("cash");
        return card && card->selected() && (!cash || (!cash->selected() && cash->amountText() == QStringLiteral("0.00")));
      }, 10)) << "the payment screen offers cash for a charged check\n" << screen();
      if (auto* cash = row("cash")) {
        ASSERT_FALSE(cash->selected()) << screen();
      }
    }
    // The screen settles an approved operation by itself; otherwise the cashier pays once the card row shows chosen.
    const auto settling = [&] { return approvedAtBank && (closed() || _finger->byName(QStringLiteral("bankPaymentSheet"))); };
    if (!settling()) {
      ASSERT_TRUE(tapNameUntil(QStringLiteral("paymentMethod_card"), [&] {
        auto* card = row("card");
        return settling() || (card && card->selected());
      })) << screen();
    }
    if (!settling()) {
      ASSERT_TRUE(waitForName(QStringLiteral("payButton"))) << screen();
      pumpEvents(_still);
    }
    // The bank sheet settles an operation an earlier kill left open first; where that leaves the terminal free
    // it asks the cashier to close the sheet and pay again.
    const auto payAgainAsked = [&] {
      for (QLabel* line : _window->findChildren<QLabel*>(QStringLiteral("bankSheetLine")))
        if (line->isVisible() && line->text().contains(QStringLiteral("закройте окно и повторите оплату"))) return true;
      return false;
    };
    // Where the bank approved another check's payment before a kill, that check is to be finished first.
    const auto blockedBy = [&]() -> QString {
      static const QRegularExpression other(QStringLiteral("операцию по чеку №(\\d+)\\. Откройте этот чек"));
      for (QLabel* line : _window->findChildren<QLabel*>(QStringLiteral("bankSheetLine")))
        if (line->isVisible())
          if (const auto match = other.match(line->text()); match.hasMatch()) return match.captured(1);
      return QString();
    };
    const auto paid = [&] { return byText(tr(QStringLiteral("Успешная оплата!"))) || (!paying.isEmpty() && closed()); };
    say(QStringLiteral("PAYING"));
    if (!settling()) {
      ASSERT_TRUE(tapName(QStringLiteral("payButton"))) << screen();  // once: it charges
    }
    for (int attempt = 0;; ++attempt) {
      ASSERT_TRUE(waitFor([&] { return paid() || payAgainAsked() || !blockedBy().isEmpty(); }, 60)) << screen();
      if (paid()) break;
      if (const QString other = blockedBy(); !other.isEmpty()) {
        say(QStringLiteral("BLOCKED BY ") + other);
        _blockedBy = other;
        ASSERT_TRUE(tapName(QStringLiteral("bankSheetClose"))) << screen();
        ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("bankPaymentSheet")); }, 20)) << screen();
        return;
      }
      ASSERT_LT(attempt, 3) << screen();
      say(QStringLiteral("PAYING AGAIN"));
      ASSERT_TRUE(tapName(QStringLiteral("bankSheetClose"))) << screen();
      ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("bankPaymentSheet")); }, 20)) << screen();
      ASSERT_TRUE(tapName(QStringLiteral("payButton"), 30)) << screen();  // once it takes the press: it charges
    }
    say(QStringLiteral("PAID"));
    ASSERT_TRUE(waitForName(QStringLiteral("tableMode"), 30)) << screen();
  }
  QString _blockedBy;  // the number of the check the bank terminal asked to finish first

  // Back to the floor plan from wherever the cashier is, by the back button or the till's tab.
  bool backToPlan() {
    return waitFor([&] {
      if (_finger->byName(QStringLiteral("tableMode"))) return true;
      if (QWidget* back = _finger->byName(QStringLiteral("backButton")))
        _finger->tap(back);
      else
        tapTab(QStringLiteral("Касса"));
      pumpEvents(std::chrono::milliseconds(700));
      return _finger->byName(QStringLiteral("tableMode")) != nullptr;
    }, 30);
  }

  // Draws the journal by a finger, a stroke at a time, until `target` (looked up anew after each stroke:
  // the list builds its cards as they come near) stands in the list's view with nothing over it.
  bool bringIntoView(const std::function<QWidget*()>& target) {
    auto* list = _window->findChild<ui::ChecksListWithRefresher*>();
    if (!list) return false;
    for (int stroke = 0; stroke < 60; ++stroke) {
      QWidget* w = target();
      const QRect view(list->mapTo(_window.get(), QPoint()), list->size());
      int direction = -1;  // up: towards older checks
      if (w && w->isVisible()) {
        const QRect at(w->mapTo(_window.get(), QPoint()), w->size());
        const QRect inner = view.adjusted(0, 80, 0, -100);  // clear of the edge pills and the bottom bar
        if (inner.contains(at) && _finger->seen(w)) return true;
        direction = at.center().y() < inner.center().y() ? 1 : -1;
      }
      const QPoint middle = view.center();
      const int length = w ? std::clamp(std::abs(w->mapTo(_window.get(), QPoint()).y() - middle.y()), 60, 300) : 300;
      _finger->drag(middle, middle + QPoint(0, direction * length));
      pumpEvents(std::chrono::milliseconds(700));  // the list comes to rest
    }
    return false;
  }

  // The checks journal's "ФИСК. ЧЕК" of every paid check whose receipt is not printed, as the cashier does it:
  // the check found by its number in the search, its card opened, the button tapped. Where the terminal asks
  // whether the register printed it already, the cashier looks at the register's tape (its journal) and answers.
  void reprintFromJournal() {
    AppStateModel* model = AppStateModel::instance();
    ASSERT_TRUE(model);
    std::set<QString> atRegister;
    for (const Json& r : _standIns->registerJournal().value("receipts", Json::array()))
      if (r.value("path", std::string()) == "/printFiscalCheck")
        atRegister.insert(QString::fromStdString(r.value("checkTechnicalName", std::string())));
    std::vector<std::shared_ptr<sales::Check>> unprinted;
    int closed = 0;
    for (const auto& check : model->getLocalChecks()) {
      if (check && unprintedPaidGroup(*check)) unprinted.push_back(check);
      if (check && check->closedDateTime) ++closed;
    }
    say(QStringLiteral("JOURNAL %1 local checks, %2 closed, %3 without their receipt")
            .arg(model->getLocalChecks().size()).arg(closed).arg(unprinted.size()));
    if (unprinted.empty()) return;
    ASSERT_TRUE(tapTab(QStringLiteral("Чеки"))) << screen();
    ASSERT_TRUE(waitForName(QStringLiteral("checksPage"))) << screen();
    for (const auto& found : unprinted) {
      const QString name = found->checkTechnicalName;
      const QString number = found->checkHumanName;
      const bool printed = atRegister.count(name) > 0;
      const bool asked = payment::receiptRequested(*found, *unprintedPaidGroup(*found));
      say(QStringLiteral("REPRINT %1 %2 register %3 note %4").arg(name, number).arg(printed).arg(asked));
      // The journal drawn by a finger until the check's card shows whole enough to open.
      ASSERT_TRUE(bringIntoView([&]() -> QWidget* {
        auto* list = _window->findChild<ui::ChecksListWithRefresher*>();
        auto* card = list ? list->card(name) : nullptr;
        return card ? card->findChild<QWidget*>(QStringLiteral("checkCardHeader")) : nullptr;
      })) << "the card of " << number.toStdString() << " cannot be reached\n" << screen();
      pumpEvents(_still);
      // The list may have built its cards anew meanwhile: the card is looked up again.
      const auto header = [&]() -> QWidget* {
        auto* list = _window->findChild<ui::ChecksListWithRefresher*>();
        auto* now = list ? list->card(name) : nullptr;
        return now ? now->findChild<QWidget*>(QStringLiteral("checkCardHeader")) : nullptr;
      };
      const auto fiscalButton = [&]() -> QWidget* {
        auto* list = _window->findChild<ui::ChecksListWithRefresher*>();
        auto* now = list ? list->card(name) : nullptr;
        return now ? now->findChild<QWidget*>(QStringLiteral("checkActionFiscal")) : nullptr;
      };
      // The header opens the card; a tap the list's rebuild took is made again.
      const bool offered = tapUntil(header, [&] {
        QWidget* button = fiscalButton();
        return button && button->isVisible();
      }, 10);
      shot(QStringLiteral("journal-reprint"));
      ASSERT_TRUE(offered) << "no fiscal reprint offered for " << number.toStdString() << "\n" << screen();
      // The register printed it and the terminal does not know it may have: a second document on offer.
      ASSERT_TRUE(!printed || asked) << "a reprint offered for " << number.toStdString()
                                     << " whose receipt the register printed";
      ASSERT_TRUE(bringIntoView(fiscalButton)) << screen();
      ASSERT_TRUE(tapFound(fiscalButton)) << screen();  // once: it prints
      if (asked) {
        ASSERT_TRUE(waitForName(QStringLiteral("confirmationDialog"))) << screen();
        shot(QStringLiteral("journal-reprint-question"));
        ASSERT_TRUE(tapText(printed ? QStringLiteral("Нет, отмена") : QStringLiteral("Да"))) << screen();
      }
      if (printed) {
        say(QStringLiteral("DECLINED ") + name);
        pumpEvents(std::chrono::milliseconds(500));
        continue;
      }
      ASSERT_TRUE(waitFor([&] {
        for (const auto& check : model->getLocalChecks())
          if (check && check->checkTechnicalName == name) return !unprintedPaidGroup(*check);
        return false;
      }, 30)) << "the reprint of " << number.toStdString() << " did not print\n" << screen();
      shot(QStringLiteral("journal-reprinted"));
      say(QStringLiteral("REPRINTED ") + name);
    }
    settle(20);
  }
};

// One life of the child: signs in (the PIN only, once the terminal knows its cloud), lets the terminal
// settle what a kill left, then pays a check by card on the table given, or ends as the cashier does at the
// end of the day: every paid check without its receipt printed from the checks journal.
TEST_F(KillChild, DISABLED_PayRound) {
  _still = std::chrono::milliseconds(qEnvironmentVariableIntValue("ZELMORA_KILL_STILL_MS"));
  trace("window");
  ASSERT_TRUE(signIn()) << screen();
  trace("signed in");
  ASSERT_TRUE(tapTab(QStringLiteral("Касса"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"), 30)) << screen();
  if (qEnvironmentVariableIsSet("ZELMORA_KILL_SETUP")) {
    ASSERT_TRUE(openShiftsAt(QStringLiteral("guestTable_demo-table-1"))) << screen();
    settle(5);
    say(QStringLiteral("SETUP DONE"));
    return;
  }
  trace("floor plan");
  settle(qEnvironmentVariableIntValue("ZELMORA_KILL_SETTLE_S"));
  say(QStringLiteral("SETTLED"));
  if (qEnvironmentVariableIsSet("ZELMORA_KILL_REPRINT")) {
    // The stored checks come in with the first pass of the cloud sync.
    const auto expected = std::size_t(qEnvironmentVariableIntValue("ZELMORA_KILL_REPRINT"));
    ASSERT_TRUE(waitFor([&] { return AppStateModel::instance()->getLocalChecks().size() >= expected; }, 60))
        << AppStateModel::instance()->getLocalChecks().size() << " of " << expected << " checks";
    // The checks the last kills left unpaid paid again at their tables (a charge the bank approved comes back
    // without a new one), then the receipts printed from the journal.
    // The check the bank approved last goes first: the bank terminal takes no other payment before it is settled.
    std::set<QString> charged;
    for (const Json& op : _standIns->bankOperations().value("sber", Json::array()))
      if (op.value("approved", false) && !op.value("cancelled", false)) charged.insert(QString::fromStdString(op.value("ern", std::string())));
    QStringList tables;
    for (const auto& check : AppStateModel::instance()->getLocalChecks())
      if (check && check->tableId && !check->closedDateTime && !check->productsOrdered.empty() && !check->deleted.value_or(false)) {
        if (charged.count(check->checkHumanName.left(10)))
          tables.prepend(*check->tableId);
        else
          tables << *check->tableId;
      }
    std::set<QString> paidAgain;
    for (const QString& table : tables) {
      if (paidAgain.count(table)) continue;
      payByCard(table);
      if (HasFatalFailure()) return;
      if (!_blockedBy.isEmpty()) {
        // The check whose payment the bank approved is paid first at its own table, then this one.
        QString first;
        for (const auto& check : AppStateModel::instance()->getLocalChecks())
          if (check && check->checkHumanName == _blockedBy && check->tableId) first = *check->tableId;
        ASSERT_FALSE(first.isEmpty()) << "no table holds check " << _blockedBy.toStdString();
        const QString number = _blockedBy;
        _blockedBy.clear();
        ASSERT_TRUE(backToPlan()) << screen();
        payByCard(first, number);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(_blockedBy.isEmpty()) << "check " << _blockedBy.toStdString() << " also waits to be finished";
        say(QStringLiteral("PAID AGAIN ") + first);
        paidAgain.insert(first);
        ASSERT_TRUE(backToPlan()) << screen();
        payByCard(table);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(_blockedBy.isEmpty()) << screen();
      }
      say(QStringLiteral("PAID AGAIN ") + table);
      paidAgain.insert(table);
    }
    reprintFromJournal();
    say(QStringLiteral("REPRINTS DONE"));
    return;
  }
  if (qEnvironmentVariableIsSet("ZELMORA_KILL_AT_APPROVAL")) {
    // The kill lands where the bank's approval has arrived and nothing of it is stored yet.
    bank::BankPaymentSheetState::directSberStepHook = [](const QString& point) {
      if (point != u"answered") return;
      say(QStringLiteral("BANK APPROVED"));
      ::raise(SIGKILL);
    };
  }
  payByCard(qEnvironmentVariable("ZELMORA_KILL_TABLE"));
}

class AssembledKill : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_folder.isValid());
    _documents = _folder.filePath(QStringLiteral("documents"));
    _standIns = std::make_unique<StandInPrograms>(qEnvironmentVariable("ZELMORA_KILL_ADDRESS", QStringLiteral("127.0.0.63")), _folder.filePath(QStringLiteral("prints")));
    ASSERT_TRUE(_standIns->start());
    _screenConfig = _folder.filePath(QStringLiteral("screen.json"));
    QFile config(_screenConfig);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"screens":[{"name":"terminal","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  }

  struct Life {
    QStringList lines;
    bool killed = false;
    int exitCode = -1;
    qint64 lifeMs = 0;
    qint64 payingToPaidMs = -1;
    bool has(const char* line) const { return lines.contains(QString::fromLatin1(line)); }
    // The child's own failure first (a shortened log keeps its head), then the whole life.
    std::string story() const {
      QStringList head;
      for (qsizetype i = 0; i < lines.size() && head.size() < 150; ++i)
        if (!head.isEmpty() || lines[i].contains(u": Failure")) head << lines[i];
      return (head.isEmpty() ? QString() : head.join(u'\n') + QStringLiteral("\n-- the whole life:\n")).toStdString() +
             lines.join(u'\n').toStdString();
    }
  };

  // Runs the child once; `killAfterPayingMs` >= 0 kills it that long after it taps pay.
  Life live(const QProcessEnvironment& extra, qint64 killAfterPayingMs, qint64 limitMs = 120000) {
    Life life;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + _screenConfig);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("ZELMORA_ASSEMBLED_DOCUMENTS"), _documents);
    env.insert(QStringLiteral("ZELMORA_ASSEMBLED_MOBILE_PORT"), QString::number(_standIns->mobilePort));
    env.insert(QStringLiteral("ZELMORA_ASSEMBLED_PUBLIC_PORT"), QString::number(_standIns->publicPort));
    env.insert(QStringLiteral("ZELMORA_ASSEMBLED_ADDRESS"), _standIns->address());
    env.insert(QStringLiteral("ZELMORA_KILL_STILL_MS"), QString::number(stillMs));
    env.insert(extra);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    const QStringList arguments{QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=KillChild.DISABLED_PayRound")};
    // ZELMORA_KILL_DEBUG_LAST: the last life runs under gdb, which shows where it crashed.
    if (extra.contains(QStringLiteral("ZELMORA_KILL_REPRINT")) && qEnvironmentVariableIsSet("ZELMORA_KILL_DEBUG_LAST"))
      child.start(QStringLiteral("gdb"), QStringList{QStringLiteral("-batch"), QStringLiteral("-return-child-result"), QStringLiteral("-ex"), QStringLiteral("run"),
                                                     QStringLiteral("-ex"), QStringLiteral("bt 40"), QStringLiteral("--args"),
                                                     QCoreApplication::applicationFilePath()} + arguments);
    else
      child.start(QCoreApplication::applicationFilePath(), arguments);
    EXPECT_TRUE(child.waitForStarted(5000));
    QElapsedTimer since, paying;
    since.start();
    QByteArray pending;
    while (child.state() != QProcess::NotRunning && since.elapsed() < limitMs) {
      child.waitForReadyRead(5);
      pending += child.readAllStandardOutput();
      for (qsizetype nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n')) {
        life.lines << QString::fromUtf8(pending.left(nl));
        pending.remove(0, nl + 1);
        if (life.lines.last() == u"PAYING") paying.start();
        if (life.lines.last() == u"PAID" && paying.isValid()) life.payingToPaidMs = paying.elapsed();
      }
      if (killAfterPayingMs >= 0 && paying.isValid() && paying.elapsed() >= killAfterPayingMs) {
        child.kill();  // SIGKILL
        life.killed = true;
        break;
      }
    }
    if (child.state() != QProcess::NotRunning && !life.killed) {
      ADD_FAILURE() << "the child did not finish in time";
      child.kill();
    }
    child.waitForFinished(10000);
    pending += child.readAllStandardOutput();
    for (const QByteArray& line : pending.split('\n'))
      if (!line.isEmpty()) life.lines << QString::fromUtf8(line);
    life.exitCode = life.killed ? -1 : child.exitCode();
    if (!life.killed && child.exitStatus() == QProcess::CrashExit) life.lines << QStringLiteral("THE TERMINAL CRASHED");
    life.lifeMs = since.elapsed();
    for (const QString& line : life.lines)
      if (line.startsWith(u"APPROVED BEFORE THE KILL ")) ++_openedOnCard;
    return life;
  }

  // What must hold at every check once the terminal has been restarted over it;
  // `settled` false: only what never may happen (a second charge or document).
  // `declined`: checks whose receipt the register printed while the terminal never heard its answer, the
  // cashier having said so at the journal's question: their local group stays without the number.
  void expectEveryCheckSound(bool settled, const std::set<std::string>& declined = {}) {
    std::unique_ptr<store::Store> store;
    std::unique_ptr<AppStateModel> state;
    reopenTerminalWithChecks(store, state, _documents);
    _localChecks = int(state->getLocalChecks().size());
    const Json journal = _standIns->registerJournal();
    const Json bank = _standIns->bankOperations();
    std::map<std::string, std::vector<Json>> receiptsOf;  // check technical name → receipts
    for (const Json& r : journal.value("receipts", Json::array()))
      if (r.value("path", std::string()) == "/printFiscalCheck") receiptsOf[r.value("checkTechnicalName", std::string())].push_back(r);
    std::map<std::string, std::vector<Json>> chargesOf;  // ERN (the check's human name) → approved purchases not cancelled
    for (const Json& op : bank.value("sber", Json::array()))
      if (op.value("operation", std::string()) == "PUR" && op.value("approved", false) && !op.value("cancelled", false))
        chargesOf[op.value("ern", std::string())].push_back(op);
    std::set<std::string> seenReceipts, seenCharges;
    for (const auto& check : state->getLocalChecks()) {
      if (!check->tableId) continue;
      const std::string technical = check->checkTechnicalName.toStdString();
      const std::string ern = check->checkHumanName.left(10).toStdString();
      const auto& receipts = receiptsOf[technical];
      const auto& charges = chargesOf[ern];
      seenReceipts.insert(technical);
      seenCharges.insert(ern);
      std::string local = check->fiscalGroups.empty() ? std::string("no fiscal group") : check->fiscalGroups.front()->toJson().dump();
      const std::string where = "check " + technical + " (" + ern + ") local group " + local + "\n" + journal.dump() + "\n" + bank.dump();
      EXPECT_LE(receipts.size(), 1u) << "printed twice: " << where;
      EXPECT_LE(charges.size(), 1u) << "charged twice: " << where;
      if (!settled) continue;
      const bool paid = check->checkPaidTotal.has_value();
      if (!paid) {
        EXPECT_EQ(charges.size(), 0u) << "charged but not paid: " << where;
        EXPECT_EQ(receipts.size(), 0u) << "printed but not paid: " << where;
        continue;
      }
      ++_paid;
      EXPECT_EQ(check->state(), sales::CheckState::closed) << where;
      EXPECT_EQ(charges.size(), 1u) << "paid without one charge: " << where;
      EXPECT_EQ(receipts.size(), 1u) << "paid without one receipt: " << where;
      if (charges.size() != 1 || receipts.size() != 1 || check->fiscalGroups.empty()) continue;
      const auto& group = check->fiscalGroups.front();
      EXPECT_EQ(group->bankPaymentRRN.value_or(QString()).toStdString(), charges.front().value("rrn", std::string())) << where;
      if (declined.count(technical)) {
        // The outcome the terminal could not learn stays open: the note that the receipt was asked for stands.
        EXPECT_FALSE(group->fiscalPrinted.value_or(false)) << where;
        EXPECT_TRUE(payment::receiptRequested(*check, *group)) << where;
        ++_unknownOutcomes;
        continue;
      }
      EXPECT_TRUE(group->fiscalPrinted.value_or(false)) << where;
      EXPECT_EQ(group->fiscalNumber.value_or(QString()).toStdString(),
                std::to_string(receipts.front().value("documentNumber", 0))) << where;
    }
    // Nothing charged or printed for a check the terminal does not know.
    std::string known;
    for (const auto& check : state->getLocalChecks())
      if (check) known += " " + check->checkTechnicalName.toStdString() + (check->deleted.value_or(false) ? " (deleted)" : "");
    for (const auto& [technical, receipts] : receiptsOf)
      EXPECT_TRUE(receipts.empty() || seenReceipts.count(technical))
          << "a receipt of no local check: " << technical << "\nlocal checks:" << known << "\n" << journal.dump();
    for (const auto& [ern, charges] : chargesOf)
      EXPECT_TRUE(charges.empty() || seenCharges.count(ern)) << "a charge of no local check: " << ern;
    closeTerminalStore(state, store);
  }

  // ZELMORA_KILL_KEEP keeps the lives' documents for a look after a failure.
  QTemporaryDir _folder = [] {
    QTemporaryDir folder;
    folder.setAutoRemove(!qEnvironmentVariableIsSet("ZELMORA_KILL_KEEP"));
    if (!folder.autoRemove()) std::printf("documents kept in %s\n", qPrintable(folder.path()));
    return folder;
  }();
  QString _documents;
  QString _screenConfig;
  std::unique_ptr<StandInPrograms> _standIns;
  int _paid = 0;
  int _unknownOutcomes = 0;
  int _openedOnCard = 0;  // checks the bank approved before a kill whose payment screen opened on the card
  int _localChecks = 0;
  int stillMs = 150;
};

// ZELMORA_KILL_SEED repeats a run's kill moments, ZELMORA_KILL_ROUNDS sets how many kills.
TEST_F(AssembledKill, PaymentKilledAtRandomMomentsIsNeverLostNorDoubled) {
  const quint32 seed = qEnvironmentVariableIsSet("ZELMORA_KILL_SEED") ? qEnvironmentVariable("ZELMORA_KILL_SEED").toUInt()
                                                                      : QRandomGenerator::global()->generate();
  const int rounds = qEnvironmentVariableIsSet("ZELMORA_KILL_ROUNDS") ? qEnvironmentVariableIntValue("ZELMORA_KILL_ROUNDS") : 30;
  std::printf("kill harness seed %u (ZELMORA_KILL_SEED=%u repeats it), %d rounds\n", seed, seed, rounds);
  QRandomGenerator random(seed);
  QElapsedTimer harness;
  harness.start();

  QProcessEnvironment setup;
  setup.insert(QStringLiteral("ZELMORA_KILL_SETUP"), QStringLiteral("1"));
  const Life first = live(setup, -1);
  ASSERT_TRUE(first.has("SETUP DONE") && first.exitCode == 0) << first.story();

  const QStringList tables{QStringLiteral("demo-table-1"), QStringLiteral("demo-table-2"), QStringLiteral("demo-table-3"),
                           QStringLiteral("demo-table-4"), QStringLiteral("demo-table-bar")};
  {
    // Killed between the bank's approval and its save: after the restart the check opens on the card
    // operation (never on cash) and settles it without a second charge.
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZELMORA_KILL_TABLE"), tables[0]);
    env.insert(QStringLiteral("ZELMORA_KILL_SETTLE_S"), QStringLiteral("3"));
    env.insert(QStringLiteral("ZELMORA_KILL_AT_APPROVAL"), QStringLiteral("1"));
    const Life killed = live(env, -1);
    ASSERT_TRUE(killed.has("BANK APPROVED") && killed.exitCode != 0) << killed.story();
    expectEveryCheckSound(false);
    env.remove(QStringLiteral("ZELMORA_KILL_AT_APPROVAL"));
    const int openedBefore = _openedOnCard;
    const Life resumed = live(env, -1);
    ASSERT_TRUE(resumed.has("RESUMING") && resumed.has("PAID") && resumed.exitCode == 0) << resumed.story();
    EXPECT_EQ(_openedOnCard, openedBefore + 1) << "the check did not open on the approved card operation\n"
                                               << resumed.story();
    expectEveryCheckSound(false);
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (int round = 0; round < rounds; ++round) {
    // The bank's answer, the commit and the fiscal receipt take some 100 ms after the tap: most kills land
    // inside them, the others up to well after the success shows.
    const qint64 delay = qint64(random.bounded(3) < 2 ? random.bounded(250) : random.bounded(2500));
    std::printf("round %d: table %s, kill %lld ms after the pay tap\n", round, qPrintable(tables[round % tables.size()]),
                static_cast<long long>(delay));
    std::fflush(stdout);
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZELMORA_KILL_TABLE"), tables[round % tables.size()]);
    env.insert(QStringLiteral("ZELMORA_KILL_SETTLE_S"), QStringLiteral("3"));
    const Life life = live(env, delay);
    std::printf("round %d: %s%s, the life took %lld ms\n", round, life.has("RESUMING") ? "the unpaid check paid again, " : "",
                life.payingToPaidMs >= 0 ? qPrintable(QStringLiteral("paid %1 ms after the tap").arg(life.payingToPaidMs))
                                         : "killed before the success showed",
                static_cast<long long>(life.lifeMs));
    if (life.lifeMs > 10000)
      for (const QString& line : life.lines)
        if (line.startsWith(u"T+")) std::printf("  %s\n", qPrintable(line));
    ASSERT_TRUE(life.has("PAYING")) << "round " << round << " (seed " << seed << ") did not reach the payment:\n"
                                    << life.story();
    if (!life.killed) {
      ASSERT_EQ(life.exitCode, 0) << life.story();
    }
    expectEveryCheckSound(false);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // The last kill settled by a restart, the receipts a kill left unprinted printed from the journal;
  // then every check as it must end.
  QProcessEnvironment last;
  last.insert(QStringLiteral("ZELMORA_KILL_SETTLE_S"), QStringLiteral("20"));
  last.insert(QStringLiteral("ZELMORA_KILL_REPRINT"), QString::number(_localChecks));
  const Life end = live(last, -1);
  ASSERT_TRUE(end.has("REPRINTS DONE") && end.exitCode == 0) << end.story();
  std::set<std::string> declined;
  int reprinted = 0;
  for (const QString& line : end.lines) {
    if (line.startsWith(u"DECLINED ")) declined.insert(line.mid(9).toStdString());
    if (line.startsWith(u"REPRINTED ")) ++reprinted;
    if (line.startsWith(u"REPRINT ") || line.startsWith(u"PAID AGAIN ") || line.startsWith(u"JOURNAL ")) std::printf("%s\n", qPrintable(line));
  }
  expectEveryCheckSound(true, declined);
  std::printf("kill harness: %d rounds, %d checks paid, %d receipts printed from the journal, %d left to the cashier "
              "(printed while the terminal was killed before the answer), %d approved before a kill opened on the "
              "card, %lld s\n",
              rounds, _paid, reprinted, _unknownOutcomes, _openedOnCard, static_cast<long long>(harness.elapsed() / 1000));
}

}  // namespace
}  // namespace zelmora::testing
