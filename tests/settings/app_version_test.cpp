// The check of the cloud's latest terminal version against the installed one.

#include "utils/app_version.h"

#include <gtest/gtest.h>

namespace zelmora {
namespace {

TEST(AppVersion, TheInstalledVersionIsValid) {
  EXPECT_EQ(terminalVersion(), QStringLiteral("17.7.2"));
  EXPECT_EQ(parseTerminalVersion(terminalVersion()), (TerminalVersion{17, 7, 2}));
}

TEST(AppVersion, OnlyAValidGreaterVersionIsNew) {
  struct Case {
    const char* latest;  // nullptr: no version announced
    bool newer;
  };
  const Case cases[] = {
      {"17.7.3", true},
      {"17.8.0", true},
      {"18.0.0", true},
      {"  17.7.10 ", true},  // trimmed; 10 is a number, not a text
      {"017.007.003", true},  // leading zeros read as numbers
      {"17.7.2", false},
      {"17.7.1", false},
      {"17.6.99", false},
      {"9.99.99", false},
      {"17.7", false},
      {"17.7.2.1", false},
      {"v17.7.3", false},
      {"17.7.3-beta", false},
      {"17..3", false},
      {"17.7.3\n1", false},
      {"", false},
      {nullptr, false},
      {"17.7.99999999999999999999", false},  // beyond 64 bits
      {"17.7.9223372036854775807", true},    // the largest group that fits
      {"17.7.9223372036854775808", false},   // one more does not
      {"18.0.0                                    ", true},  // over 32 only before trimming
      {"111111111111111.111111111111111.1", false},         // 33 after trimming
      {"11111111111111.111111111111111.1", true},           // 32 after trimming
      {"１７.７.３", false},                                 // digits other than ASCII
  };
  for (const Case& c : cases) {
    const std::optional<QString> latest = c.latest ? std::optional<QString>(QString::fromUtf8(c.latest)) : std::nullopt;
    EXPECT_EQ(hasNewTerminalVersion(latest), c.newer) << (c.latest ? c.latest : "(none)");
  }
}

TEST(AppVersion, AnInvalidInstalledVersionNeverAnnouncesAnUpdate) {
  EXPECT_FALSE(hasNewTerminalVersion(QStringLiteral("99.0.0"), QStringLiteral("dev")));
  EXPECT_TRUE(hasNewTerminalVersion(QStringLiteral("1.0.1"), QStringLiteral("1.0.0")));
}

}  // namespace
}  // namespace zelmora
