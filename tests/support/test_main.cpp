// One Qt application object for the whole test binary, so that coroutines,
// timers, sockets and widgets work in tests.

#include "utils/loopback_only.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Local time in tests is fixed, so date-time texts do not depend on the machine.
  if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", "Europe/Moscow");
  ::tzset();
  // Every sweep of a test stays on loopback: a value that is not a loopback address is replaced.
  if (!zelmora::keepsToLoopback()) qputenv(zelmora::localIpSettingName, "127.0.0.1");
  if (!qEnvironmentVariableIsSet("ZELMORA_QUIET_LOG")) qputenv("ZELMORA_QUIET_LOG", "1");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
