// The assembled terminal measured from outside: the host's window, engine and
// app in a child process on an X server of 1920×1080 (Xvfb), against the
// stand-in programs; the manager signed in on the floor plan. This program
// reads the child's CPU time and resident memory from /proc/<pid> while the
// child idles for a minute with an online order waiting for acceptance, for a
// minute with nothing waiting, for a minute with a bare window over it that
// repaints one item at the flicker's frame rate (the toolkit's floor for a
// frame), and then sells N checks in cash by touch (table, check, line,
// kitchen, bill, pay). With ZELMORA_BENCH_SETTINGS=1 it idles a minute on the
// floor plan with the order waiting, opens the settings page by touch and idles
// a minute there with the order still waiting, then ends: the two side by side.
//
//   bench_assembled_terminal
//   ZELMORA_BENCH_SETTINGS=1 bench_assembled_terminal
//   ZELMORA_BENCH_SALES=100 ZELMORA_BENCH_IDLE_S=60 ZELMORA_BENCH_DISPLAY=:0 bench_assembled_terminal
//   ZELMORA_BENCH_SALES_ONLY=1 ZELMORA_BENCH_END_HOLDING=1 ZELMORA_BENCH_WRAP="heaptrack -o /tmp/sales" bench_assembled_terminal
//
// Without ZELMORA_BENCH_DISPLAY it starts Xvfb on a free display of its own.

#include "assembled/assembled_terminal.h"

#include "screens/home/home_tab_bar.h"
#include "screens/home/platform_tab_scaffold.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace zelmora::testing {
namespace {

int benchSales() { return qEnvironmentVariableIsSet("ZELMORA_BENCH_SALES") ? qEnvironmentVariableIntValue("ZELMORA_BENCH_SALES") : 100; }
int benchIdleSeconds() {
  return qEnvironmentVariableIsSet("ZELMORA_BENCH_IDLE_S") ? qEnvironmentVariableIntValue("ZELMORA_BENCH_IDLE_S") : 60;
}

// A line the parent takes as a moment to measure at, after one with the heap's bytes in use.
void mark(const QString& event) {
  const struct mallinfo2 heap = ::mallinfo2();
  // Widgets alive tell pages and parts not deleted from data held.
  std::printf("heap at %s: %.1f MB in use, %.1f MB free in the heap, %lld widgets\n", qPrintable(event),
              double(heap.uordblks) / 1048576.0, double(heap.fordblks) / 1048576.0, qlonglong(QApplication::allWidgets().size()));
  std::printf("@bench %s\n", qPrintable(event));
  std::fflush(stdout);
}

// The event loop left to itself, as a terminal nobody touches.
void idleFor(int seconds) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::seconds(seconds), &loop, &QEventLoop::quit);
  loop.exec();
}

// Paint events of a widget, counted while it lives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// Paint events of every widget, counted while it lives: an idle's repaints.
class PaintTotal : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// Paint events of every widget by class and name (ZELMORA_BENCH_PAINTS=1): what an idle repaints.
class PaintCensus : public QObject {
 public:
  std::map<QString, int> paints;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType())
      ++paints[QString::fromLatin1(watched->metaObject()->className()) + u' ' + watched->objectName()];
    return QObject::eventFilter(watched, event);
  }
  void print(const char* phase) const {
    for (const auto& [widget, n] : paints) std::printf("paints in the %s idle: %5d  %s\n", phase, n, qPrintable(widget));
  }
};

// The toolkit's own cost of a frame: a window of the screen's size whose one
// item, the size of a tab, is repainted from a kept picture at the flicker's
// frame rate. What a frame of the flicker costs beyond this is the terminal's.
class BareFrameItem : public QWidget {
 public:
  explicit BareFrameItem(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    _picture = QPixmap(320, 72);
    _picture.fill(Qt::darkGreen);
  }
  void nextFrame() {
    _level = (_level + 1) % 5;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.fillRect(event->rect(), Qt::white);
    p.setOpacity(0.1 + 0.225 * _level);
    p.drawPixmap(0, 0, _picture);
  }

 private:
  QPixmap _picture;
  int _level = 0;
};

class BenchTerminal : public TouchTerminal {
 protected:
  ui::HomeTabBar* bar() const { return qobject_cast<ui::HomeTabBar*>(_finger->byName(QStringLiteral("btm_app_bar"))); }
  bool flickering() const {
    ui::HomeTabBar* b = bar();
    return b && b->hasFlickeringItem();
  }
  // An online order waits for acceptance at the cloud stand-in.
  bool orderWaitsAtTheCloud() const {
    const Json listed = _standIns->cloudJson(QStringLiteral("/standIn/orders"));
    for (const Json& order : listed.value("orders", Json::array())) {
      const std::string state = order.value("orderState", std::string());
      if (state == "Создан" || state == "Оплачен") return true;
    }
    return false;
  }
  // Every online order waiting for acceptance moved on to cooking at the cloud stand-in.
  void acceptWaitingOrdersAtTheCloud() {
    const Json listed = _standIns->cloudJson(QStringLiteral("/standIn/orders"));
    for (Json order : listed.value("orders", Json::array())) {
      const std::string state = order.value("orderState", std::string());
      if (state != "Создан" && state != "Оплачен") continue;
      order["orderState"] = "Готовится";
      _standIns->cloudJson(QStringLiteral("/standIn/placeOrder"), Json{{"order", order}});
    }
  }
  // A minute with an online order waiting for acceptance, then a minute with none.
  void idlePhases() {
    // The first full passes bring the online orders; one waits for acceptance and its tab flickers.
    ASSERT_TRUE(waitFor([&] { return flickering(); }, 90)) << "no tab flickers: no online order waits";
    pumpEvents(std::chrono::seconds(20));  // the first passes done and their pages drawn
    const QPointer<ui::HomeTabBar> tabs(bar());
    idleMinute("waiting", tabs, [tabs] { return tabs ? tabs->directFrames().presented() : 0; });
    if (qEnvironmentVariableIsSet("ZELMORA_BENCH_SETTINGS")) {
      settingsPhase();
      return;
    }

    acceptWaitingOrdersAtTheCloud();
    ASSERT_TRUE(waitFor([&] { return !flickering(); }, 90)) << "a tab still flickers with no order waiting";
    pumpEvents(std::chrono::seconds(20));
    ASSERT_TRUE(_finger->byName(QStringLiteral("tableMode"))) << screen();
    idleMinute("quiet", nullptr);
    bareFrames();
  }
  // One idle between its two marks; the paints of `counted` are its frames, with the
  // frames `direct` shows without a paint.
  void idleMinute(const char* phase, QWidget* counted, std::function<int()> direct = {}) {
    PaintCounter frames;
    QPointer<QWidget> watched(counted);
    if (watched) watched->installEventFilter(&frames);
    const int directBefore = direct ? direct() : 0;
    PaintCensus census;
    if (qEnvironmentVariableIsSet("ZELMORA_BENCH_PAINTS")) qApp->installEventFilter(&census);
    PaintTotal total;
    qApp->installEventFilter(&total);
    mark(QStringLiteral("idle-%1-begin").arg(QLatin1String(phase)));
    idleFor(benchIdleSeconds());
    mark(QStringLiteral("idle-%1-end").arg(QLatin1String(phase)));
    qApp->removeEventFilter(&total);
    qApp->removeEventFilter(&census);
    std::printf("@paints %s %d\n", phase, total.paints);
    census.print(phase);
    if (watched) watched->removeEventFilter(&frames);
    const int directFrames = direct ? direct() - directBefore : 0;
    if (directFrames > 0) std::printf("frames shown without a paint in the %s idle: %d\n", phase, directFrames);
    if (counted) std::printf("@frames %s %d\n", phase, frames.paints + directFrames);
    std::fflush(stdout);
  }
  // The settings page opened as a manager opens it, its cards in, then a minute there with the
  // order still waiting (its tab flickers under the page, not seen).
  void settingsPhase() {
    ASSERT_TRUE(tapName(QStringLiteral("settingsButton"))) << screen();
    QWidget* grid = waitForName(QStringLiteral("settingsGrid"), 30);
    ASSERT_TRUE(grid) << screen();
    ASSERT_TRUE(waitFor([&] {
      int shown = 0;
      for (QWidget* w : grid->findChildren<QWidget*>(QStringLiteral("settingsItem")))
        if (w->isVisible()) ++shown;
      return shown >= 10;
    }, 30)) << screen();
    pumpEvents(std::chrono::seconds(20));  // the page's own loads done and drawn
    ASSERT_TRUE(orderWaitsAtTheCloud()) << "the order no longer waits";
    idleMinute("settings", _finger->byName(QStringLiteral("settingsGrid")));
    EXPECT_TRUE(orderWaitsAtTheCloud()) << "the order was taken meanwhile";
  }
  // The quiet terminal again, with a bare window over it repainting one item at the flicker's rate.
  void bareFrames() {
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(_window->geometry());
    auto* item = new BareFrameItem(&window);
    item->setGeometry(0, window.height() - 72, 320, 72);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed(); }));
    pumpEvents(std::chrono::seconds(2));
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, item, &BareFrameItem::nextFrame);
    timer.start(int(ui::PlatformTabScaffold::flickerFrameMs));
    idleMinute("bare", item);
  }
  // One cash sale at `table`, as a cashier does it; ends on the floor plan.
  bool cashSale(const QString& table) {
    if (!tapName(QStringLiteral("guestTable_") + table)) return false;
    if (!waitFor([&] { return _finger->byName(QStringLiteral("openCheckButton")) || _finger->byName(QStringLiteral("checkSelector")); }))
      return false;
    pumpEvents(_still);
    if (_finger->byName(QStringLiteral("openCheckButton"))) {
      if (!tapName(QStringLiteral("openCheckButton")) || !waitForName(QStringLiteral("checkSelector"))) return false;
    }
    if (!tapTile(QStringLiteral("Супы")) || !tapTile(QStringLiteral("Борщ с говядиной"))) return false;
    if (!tapName(QStringLiteral("confirmLineButton"))) return false;
    if (!waitFor([&] { return footerTotal().contains(QStringLiteral("390")); })) return false;
    if (!tapName(QStringLiteral("sendToKitchenButton"))) return false;
    if (!waitFor([&] {
          QWidget* b = _finger->byName(QStringLiteral("precheckButton"));
          return _finger->byName(QStringLiteral("payButton")) || (b && b->isEnabled());
        }, 60))
      return false;
    if (!_finger->byName(QStringLiteral("payButton")) && !tapName(QStringLiteral("precheckButton"))) return false;
    if (!tapName(QStringLiteral("payButton"), 30) || !waitForName(QStringLiteral("paymentMethods"))) return false;
    if (!tapName(QStringLiteral("paymentMethod_cash")) || !waitForName(QStringLiteral("payButton"))) return false;
    // Back on the floor plan with the table free again.
    const auto paid = [&] { return _finger->byName(QStringLiteral("tableMode")) && !_finger->byName(QStringLiteral("paymentMethods")); };
    // A slow frame (a profiler) may take the tap: tapped again once the page has stayed a while.
    for (int attempt = 0; attempt < 3; ++attempt) {
      pumpEvents(_still);
      if (!_finger->tap(_finger->byName(QStringLiteral("payButton")))) return paid();
      if (waitFor(paid, 30)) return true;
    }
    return false;
  }
};

TEST_F(BenchTerminal, DISABLED_IdleAndSales) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Касса"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"), 30)) << screen();
  if (!qEnvironmentVariableIsSet("ZELMORA_BENCH_SALES_ONLY")) idlePhases();
  if (HasFatalFailure() || qEnvironmentVariableIsSet("ZELMORA_BENCH_SETTINGS")) return;
  ASSERT_TRUE(openShiftsAt(QStringLiteral("guestTable_demo-table-1"))) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Касса"))) << screen();  // the second tap leaves the table
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"), 30)) << screen();
  mark(QStringLiteral("sales-begin"));
  const QStringList tables{QStringLiteral("demo-table-1"), QStringLiteral("demo-table-2"), QStringLiteral("demo-table-3"),
                           QStringLiteral("demo-table-4")};
  for (int sale = 1; sale <= benchSales(); ++sale) {
    ASSERT_TRUE(cashSale(tables[(sale - 1) % tables.size()])) << "sale " << sale << "\n" << screen();
    mark(QStringLiteral("sale %1").arg(sale));
  }
  ASSERT_TRUE(_window->isVisible());
  // For a heap profiler: what the terminal holds after the sales, not released by an orderly end.
  if (qEnvironmentVariableIsSet("ZELMORA_BENCH_END_HOLDING")) {
    std::fflush(stdout);
    ::_exit(0);
  }
}

// CPU seconds (user and system) and resident kilobytes of a process.
struct Usage {
  double cpuSeconds = 0;
  qint64 rssKb = 0;
};

Usage usageOf(qint64 pid) {
  Usage u;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (stat.open(QIODevice::ReadOnly)) {
    const QByteArray line = stat.readAll();
    // The fields after the program's name, which may hold spaces: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 13) u.cpuSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
  }
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& l : status.readAll().split('\n'))
      if (l.startsWith("VmRSS:")) u.rssKb = l.mid(6).trimmed().split(' ').value(0).toLongLong();
  return u;
}

// An X server of 1920×1080 on the first free display from :90.
class VirtualScreen {
 public:
  bool start() {
    for (int n = 90; n < 140; ++n) {
      if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) continue;
      _display = QStringLiteral(":%1").arg(n);
      _server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
      _server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      _server.start(QStringLiteral("Xvfb"), {_display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
      if (!_server.waitForStarted(5000)) return false;
      return waitUntil([&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || _server.state() == QProcess::NotRunning; },
                       std::chrono::seconds(10)) &&
             _server.state() == QProcess::Running;
    }
    return false;
  }
  ~VirtualScreen() {
    if (_server.state() == QProcess::NotRunning) return;
    _server.terminate();
    if (!_server.waitForFinished(3000)) _server.kill();
    _server.waitForFinished(1000);
  }
  const QString& display() const { return _display; }

 private:
  QProcess _server;
  QString _display;
};

int runParent() {
  if (!qEnvironmentVariableIsSet("ZELMORA_BUILD_DIR"))
    qputenv("ZELMORA_BUILD_DIR", QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath().toUtf8());
  QTemporaryDir folder;
  VirtualScreen screen;
  QString display = qEnvironmentVariable("ZELMORA_BENCH_DISPLAY");
  if (display.isEmpty()) {
    if (!screen.start()) {
      std::fprintf(stderr, "could not start Xvfb\n");
      return 1;
    }
    display = screen.display();
  }
  StandInPrograms standIns(qEnvironmentVariable("ZELMORA_BENCH_ADDRESS", QStringLiteral("127.0.0.71")), folder.filePath(QStringLiteral("prints")));
  if (!standIns.start()) {
    std::fprintf(stderr, "could not start the stand-ins\n");
    return 1;
  }
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZELMORA_BENCH_CHILD"), QStringLiteral("1"));
  env.insert(QStringLiteral("DISPLAY"), display);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
  env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
  env.remove(QStringLiteral("LANGUAGE"));
  env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/zelmora-no-sound"));
  env.insert(QStringLiteral("ZELMORA_LOOPBACK_ONLY"), QStringLiteral("1"));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_DOCUMENTS"), folder.filePath(QStringLiteral("documents")));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_MOBILE_PORT"), QString::number(standIns.mobilePort));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_PUBLIC_PORT"), QString::number(standIns.publicPort));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_ADDRESS"), standIns.address());
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  const QStringList arguments{QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=BenchTerminal.DISABLED_IdleAndSales")};
  // ZELMORA_BENCH_WRAP runs the terminal under a tool ("heaptrack -o /tmp/sales"); its figures are then the tool's.
  QStringList wrap = qEnvironmentVariable("ZELMORA_BENCH_WRAP").split(u' ', Qt::SkipEmptyParts);
  if (wrap.isEmpty())
    child.start(QCoreApplication::applicationFilePath(), arguments);
  else
    child.start(wrap.takeFirst(), wrap + QStringList{QCoreApplication::applicationFilePath()} + arguments);
  if (!child.waitForStarted(5000)) return 1;
  const qint64 pid = child.processId();
  std::map<QString, Usage> at;
  std::map<QString, int> frames;
  std::map<QString, int> paints;
  QByteArray pending;
  while (child.state() != QProcess::NotRunning) {
    child.waitForReadyRead(100);
    pending += child.readAllStandardOutput();
    for (qsizetype nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n')) {
      const QByteArray line = pending.left(nl);
      pending.remove(0, nl + 1);
      if (line.startsWith("@frames ") || line.startsWith("@paints ")) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3) (words[0] == "@frames" ? frames : paints)[QString::fromUtf8(words[1])] = words[2].toInt();
        continue;
      }
      if (!line.startsWith("@bench ")) {
        std::printf("%s\n", line.constData());
        continue;
      }
      const QString event = QString::fromUtf8(line.mid(7));
      at[event] = usageOf(pid);
      QFile loadavg(QStringLiteral("/proc/loadavg"));
      const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().split(' ').value(0) : QByteArray("?");
      std::printf("%-20s cpu %8.2f s  rss %8.1f MB  load %s\n", qPrintable(event), at[event].cpuSeconds, at[event].rssKb / 1024.0,
                  load.constData());
      std::fflush(stdout);
    }
  }
  const int sales = benchSales();
  const auto has = [&](const QString& e) { return at.count(e) > 0; };
  const double idleMinutes = benchIdleSeconds() / 60.0;
  std::printf("\n");
  // The CPU seconds of an idle between its two marks.
  const auto idleCpu = [&](const char* kind) -> std::optional<double> {
    const QString begin = QStringLiteral("idle-%1-begin").arg(QLatin1String(kind));
    const QString end = QStringLiteral("idle-%1-end").arg(QLatin1String(kind));
    if (!has(begin) || !has(end)) return std::nullopt;
    return at[end].cpuSeconds - at[begin].cpuSeconds;
  };
  for (const char* kind : {"waiting", "settings", "quiet"}) {
    if (const auto cpu = idleCpu(kind)) {
      const double perMinute = *cpu / idleMinutes;
      const char* what = std::strcmp(kind, "waiting") == 0    ? "floor plan, an order waiting"
                         : std::strcmp(kind, "settings") == 0 ? "settings page, an order waiting"
                                                              : "floor plan, nothing waiting";
      std::printf("idle, %s: %.2f CPU s per minute (%.2f %% of a core), %d repaints a minute\n", what, perMinute,
                  perMinute / 60.0 * 100.0, int(paints[QLatin1String(kind)] / idleMinutes));
    }
  }
  // A frame's cost: what the phase cost above the quiet terminal, over its frames.
  const auto perFrameMs = [&](const char* kind) -> std::optional<double> {
    const int n = frames.count(QLatin1String(kind)) ? frames[QLatin1String(kind)] : 0;
    const auto cpu = idleCpu(kind);
    const auto quiet = idleCpu("quiet");
    if (!cpu || !quiet || n <= 0) return std::nullopt;
    return (*cpu - *quiet) * 1000.0 / n;
  };
  if (const auto flicker = perFrameMs("waiting"))
    std::printf("a frame of the flicker: %.3f ms of CPU (%d frames a minute)\n", *flicker, int(frames["waiting"] / idleMinutes));
  if (const auto bare = perFrameMs("bare"))
    std::printf("a bare frame of the toolkit (one item of a tab's size in a window of the screen's): %.3f ms of CPU (%d frames a minute)\n",
                *bare, int(frames["bare"] / idleMinutes));
  const QString last = QStringLiteral("sale %1").arg(sales);
  if (has(QStringLiteral("sales-begin")) && has(last))
    std::printf("CPU per sale: %.3f s (mean of %d)\n", (at[last].cpuSeconds - at[QStringLiteral("sales-begin")].cpuSeconds) / sales, sales);
  if (has(QStringLiteral("sale 10")))
    std::printf("RSS after 10 sales: %.1f MB\n", at[QStringLiteral("sale 10")].rssKb / 1024.0);
  if (has(last)) std::printf("RSS after %d sales: %.1f MB\n", sales, at[last].rssKb / 1024.0);
  if (has(QStringLiteral("sale 10")) && has(last))
    std::printf("RSS growth from sale 10 to %d: %.1f MB\n", sales, (at[last].rssKb - at[QStringLiteral("sale 10")].rssKb) / 1024.0);
  const bool settingsRun = qEnvironmentVariableIsSet("ZELMORA_BENCH_SETTINGS");
  const bool complete = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                        (settingsRun ? has(QStringLiteral("idle-settings-end")) : has(last));
  if (!complete) std::printf("the run did not complete (exit %d)\n", child.exitCode());
  return complete ? 0 : 1;
}

}  // namespace
}  // namespace zelmora::testing

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("ZELMORA_BENCH_CHILD")) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
  }
  QCoreApplication app(argc, argv);
  return zelmora::testing::runParent();
}
