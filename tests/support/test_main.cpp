// One Qt application object for the whole test binary, so that coroutines,
// timers, sockets and widgets work in tests.

#include "utils/loopback_only.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// This binary's own third octet (tests/CMakeLists.txt numbers the binaries from 42): its
// address is 127.0.<octet>.1, so its sweeps and stand-ins never meet another binary's.
extern const int zelmoraTestSubnetOctet;

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Local time in tests is fixed, so date-time texts do not depend on the machine.
  if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", "Europe/Moscow");
  ::tzset();
  // Every sweep of a test stays on loopback: the terminal's address is this binary's own, and
  // nothing is dialled beyond loopback even while a test changes that address.
  qputenv(zelmora::localIpSettingName, "127.0." + QByteArray::number(zelmoraTestSubnetOctet) + ".1");
  qputenv(zelmora::loopbackOnlySettingName, "1");
  if (!qEnvironmentVariableIsSet("ZELMORA_QUIET_LOG")) qputenv("ZELMORA_QUIET_LOG", "1");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
