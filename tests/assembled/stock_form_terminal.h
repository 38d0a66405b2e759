#pragma once
// What the assembled runs of the stock forms (transfer, production, write-off)
// share: the stand-in's control calls, the settings card that opens a page,
// the finger's steps on a form's rows, and the lives of the kill harness.

#include "assembled/assembled_terminal.h"

#include "components/long_list_selector.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

namespace zelmora::testing {

// A line for the kill harness, which reads the child's output as it comes.
inline void sayToHarness(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// The object names of a form and of its rows' controls (`%1` the row).
struct StockFormNames {
  QString page;
  QString picker;
  QString quantity;
  QString unit;
  int margin = 120;         // kept free below a control scrolled into view
  bool nameStarts = false;  // the picker's name runs on (its stock after it)
};

template <typename Form>
class StockFormTerminal : public TouchTerminal {
 protected:
  explicit StockFormTerminal(StockFormNames names) : _names(std::move(names)) {}

  Json standIn(const QByteArray& method, const QString& path, const Json& body = Json()) {
    return standInCall(_standIns->mobilePort, method, path, body);
  }

  Form* form() const { return qobject_cast<Form*>(_finger->byName(_names.page)); }
  void scrollTo(QWidget* w) {
    form()->scrollArea()->ensureWidgetVisible(w, 20, _names.margin);
    pumpEvents(_still);
  }
  // The form shown on the screen, scrolled to `name`, then tapped.
  bool tapInForm(const QString& name, int seconds = 20) {
    if (!waitFor([&] { return form() && form()->template findChild<QWidget*>(name); }, seconds)) return false;
    if (QWidget* w = form()->template findChild<QWidget*>(name)) form()->scrollArea()->ensureWidgetVisible(w, 20, _names.margin);
    pumpEvents(_still);
    return tapName(name, seconds);
  }
  bool choose(const QString& box, const QString& id) { return tapInForm(box) && tapName(QStringLiteral("stockChoice_") + id); }
  // Picks `name` in the row's sheet.
  bool pick(int row, const QString& name) {
    return tapInForm(_names.picker.arg(row)) &&
           pickInSheetWhere([&](const QString& text) { return _names.nameStarts ? text.startsWith(name) : text == name; });
  }
  bool typeQuantity(int row, const QString& text) {
    const QString field = _names.quantity.arg(row);
    if (QWidget* w = form()->template findChild<QWidget*>(field)) form()->scrollArea()->ensureWidgetVisible(w, 20, _names.margin);
    pumpEvents(_still);
    const bool typed = typeInto(field, text);
    closeKeyboard();
    return typed;
  }
  bool unit(int row, const QString& russian) { return tapInForm(_names.unit.arg(row)) && tapText(russian); }

  const StockFormNames _names;
};

// The 1920×1080 screen of the harness's lives, written into `folder`; empty when it could not be.
inline QString writeScreenConfig(const QTemporaryDir& folder) {
  const QString path = folder.filePath(QStringLiteral("screen.json"));
  QFile config(path);
  if (!config.open(QIODevice::WriteOnly)) return QString();
  config.write(R"({"screens":[{"name":"terminal","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  return path;
}

// One life of the terminal in a child process on `documents`, running `test` (`Fixture.Test`) in `language`
// under the system locale `locale`; killed when it prints `killAt`.
inline bool liveInChild(const StandInPrograms& standIns, const QString& documents, const QString& screenConfig,
                        const QString& test, const char* killAt, const QProcessEnvironment& extra = {},
                        const char* language = "ru", const char* locale = "ru_RU.UTF-8") {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screenConfig);
  env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
  env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
  env.remove(QStringLiteral("LANGUAGE"));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_LANGUAGE"), QString::fromLatin1(language));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_DOCUMENTS"), documents);
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_MOBILE_PORT"), QString::number(standIns.mobilePort));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_PUBLIC_PORT"), QString::number(standIns.publicPort));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_ADDRESS"), standIns.address());
  env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/zelmora-no-sound"));
  env.insert(extra);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test});
  if (!child.waitForStarted(5000)) return false;
  QElapsedTimer since;
  since.start();
  QByteArray out;
  bool killed = false;
  while (child.state() != QProcess::NotRunning && since.elapsed() < 8 * 60 * 1000) {
    child.waitForReadyRead(20);
    const QByteArray chunk = child.readAllStandardOutput();
    std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stdout);
    out += chunk;
    if (killAt && out.contains(QByteArray(QByteArray(killAt) + '\n'))) {
      child.kill();  // SIGKILL, at the step the life printed
      killed = true;
      break;
    }
  }
  child.waitForFinished(10000);
  if (killAt) return killed;
  return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

}  // namespace zelmora::testing
