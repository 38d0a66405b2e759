#include "host/scanner_capture.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zelmora::host {
namespace {

struct Key {
  char16_t character;
  std::uint32_t time;
};

// Types `text` one character every `step` ms from `start`; returns the time of the last one.
std::vector<Key> burst(const QString& text, std::uint32_t start, std::uint32_t step = 10) {
  std::vector<Key> keys;
  std::uint32_t t = start;
  for (const QChar c : text) {
    keys.push_back({c.unicode(), t});
    t += step;
  }
  return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

QStringList feed(const std::vector<Key>& keys) {
  ScannerState state;
  QStringList codes;
  for (const Key& key : keys) {
    const QString code = FeedScannerCharacter(state, key.character, key.time);
    if (!code.isEmpty()) codes << code;
  }
  return codes;
}

TEST(FeedScannerCharacter, RecognisesScannerBurstsOnly) {
  const QString gs(QChar(29));
  const QString marking = QStringLiteral("0104600439931256") + gs + QStringLiteral("21ABC") + gs + QStringLiteral("93x");
  struct Case {
    const char* name;
    std::vector<Key> keys;
    QStringList codes;
  };
  const Case cases[] = {
      {"twelve characters 10 ms apart then Enter", burst(QStringLiteral("460123456789\r"), 1000),
       {QStringLiteral("460123456789")}},
      {"line feed ends a code too", burst(QStringLiteral("ABCDEF\n"), 1000), {QStringLiteral("ABCDEF")}},
      {"five characters send nothing", burst(QStringLiteral("12345\r"), 1000), {}},
      {"six characters send the code", burst(QStringLiteral("123456\r"), 1000), {QStringLiteral("123456")}},
      {"exactly 50 ms apart is still one burst", burst(QStringLiteral("123456\r"), 1000, 50),
       {QStringLiteral("123456")}},
      {"a pause of 51 ms drops what came before it",
       burst(QStringLiteral("999"), 1000) + burst(QStringLiteral("1234567\r"), 1020 + 51), {QStringLiteral("1234567")}},
      {"a pause leaves too few characters", burst(QStringLiteral("123"), 1000) + burst(QStringLiteral("456\r"), 1100),
       {}},
      {"group separators stay in a marking code", burst(marking + QStringLiteral("\r"), 1000), {marking}},
      {"a tab discards what came before it", burst(QStringLiteral("1234567\t89\r"), 1000), {}},
      {"after a tab a new burst still counts", burst(QStringLiteral("1234567\t890123\r"), 1000),
       {QStringLiteral("890123")}},
      {"Enter more than 50 ms after the last character sends nothing",
       burst(QStringLiteral("1234567"), 1000) + std::vector<Key>{{u'\r', 1060 + 51}}, {}},
      {"two codes in a row", burst(QStringLiteral("AAAAAA\rBBBBBBB\r"), 1000),
       {QStringLiteral("AAAAAA"), QStringLiteral("BBBBBBB")}},
      {"a clock that wraps round is still a short gap",
       burst(QStringLiteral("123456\r"), std::numeric_limits<std::uint32_t>::max() - 25), {QStringLiteral("123456")}},
      {"slow typing never makes a code", burst(QStringLiteral("1234567\r"), 1000, 200), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(feed(c.keys), c.codes) << c.name;
}

TEST(FeedScannerCharacter, ABurstLongerThanTheBufferSendsNothing) {
  const QString full(4096, QChar(u'7'));
  EXPECT_EQ(feed(burst(full + QStringLiteral("\r"), 1000, 0)), QStringList{full});
  EXPECT_EQ(feed(burst(full + QStringLiteral("8\r"), 1000, 0)), QStringList{});
  // The overflowing character is dropped and the buffer starts again after it.
  EXPECT_EQ(feed(burst(full + QStringLiteral("8123456\r"), 1000, 0)), QStringList{QStringLiteral("123456")});
}

}  // namespace
}  // namespace zelmora::host
