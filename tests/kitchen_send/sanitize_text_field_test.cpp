// The filter that ticket comments, names and addresses go through.

#include "services/checks/checks_repository.h"

#include <gtest/gtest.h>

namespace zelmora::checks {
namespace {

// Runs a table of strings through sanitizeTextField, which drops each character it does not accept
// and puts nothing in its place.
TEST(SanitizeTextField, KeepsLettersDigitsSpacesAndPlainMarks) {
  struct Case {
    QString in;
    QString out;
  };
  // Dropped characters leave no gap: "5/2" becomes "52", and words split by a line feed or tab run
  // together. Control bytes go while letters beside them stay, so "V" and "cut" survive as "Vcut".
  // Spaces are kept even when everything around them is dropped.
  const Case cases[] = {
      {QStringLiteral("Без лука, пожалуйста!"), QStringLiteral("Без лука, пожалуйста!")},
      {QStringLiteral("ЁЖИК ёжик Hello 42 - ok: да? ."), QStringLiteral("ЁЖИК ёжик Hello 42 - ok: да? .")},
      {QStringLiteral("ул. Ленина, д. 5/2 (код #12)"), QStringLiteral("ул. Ленина, д. 52 код 12")},
      {QStringLiteral("\x1b@\x1dV\x01" "cut\x7f"), QStringLiteral("Vcut")},
      {QStringLiteral("строка\nвторая\tтаб"), QStringLiteral("строкавтораятаб")},
      {QStringLiteral("Çà ß €😀"), QStringLiteral("  ")},
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.toStdString());
    EXPECT_EQ(ChecksRepository::sanitizeTextField(c.in), c.out);
  }
}

}  // namespace
}  // namespace zelmora::checks
