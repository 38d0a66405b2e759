// When a write-off act may be confirmed.

#include "services/egais/egais_repository.h"
#include "services/egais/egais_writeoff_setup.h"

#include <gtest/gtest.h>

namespace zelmora::egais {
namespace {

// Checks the rule that lets a write-off act be confirmed, as a table of form states run through
// canConfirm. The first row is a complete marked act, and the marked rows after it each change one
// thing, so a wrong answer points at one condition. The beer rows do the same around a product and
// 3 pieces. After the table come the number read from the quantity text, the count of reasons and
// the type codes.
TEST(EgaisWriteoffSetup, ConfirmNeedsVenueReasonAndForBeerAProductAndPieces) {
  struct Case {
    const char* what;
    QString organization;
    QString type;
    // No value means nothing chosen yet. A missing product stops only beer; the complete marked
    // act has none either.
    std::optional<QString> reason;
    std::optional<QString> product;
    // The text as typed, so it may be empty, signed, mixed with letters or too long for an
    // integer; all of these block a beer act.
    QString quantity;
    bool sending;
    bool success;
    bool ok;
  };
  const QString org = QStringLiteral("o1");
  const QString reason = QStringLiteral("Порча");
  const QString beer = QStringLiteral("p1");
  const Case cases[] = {
      {"marked, all set", org, egaisMarkedType, reason, std::nullopt, QString(), false, false, true},
      {"no venue", QString(), egaisMarkedType, reason, std::nullopt, QString(), false, false, false},
      {"no reason", org, egaisMarkedType, std::nullopt, std::nullopt, QString(), false, false, false},
      {"sending", org, egaisMarkedType, reason, std::nullopt, QString(), true, false, false},
      {"filed", org, egaisMarkedType, reason, std::nullopt, QString(), false, true, false},
      {"beer, 3 pieces", org, egaisUnmarkedType, reason, beer, QStringLiteral("3"), false, false, true},
      {"beer, 0 pieces", org, egaisUnmarkedType, reason, beer, QStringLiteral("0"), false, false, false},
      {"beer, no pieces", org, egaisUnmarkedType, reason, beer, QString(), false, false, false},
      {"beer, not a number", org, egaisUnmarkedType, reason, beer, QStringLiteral("3a"), false, false, false},
      {"beer, a sign", org, egaisUnmarkedType, reason, beer, QStringLiteral("-3"), false, false, false},
      {"beer, no product", org, egaisUnmarkedType, reason, std::nullopt, QStringLiteral("3"), false, false, false},
      {"beer, too many digits", org, egaisUnmarkedType, reason, beer, QStringLiteral("99999999999999999999"), false,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled by position, so the order here must follow the order of the struct's members.
    EgaisWriteoffSetup s{c.organization, c.type, c.reason, c.product, c.quantity, c.sending, c.success};
    EXPECT_EQ(s.canConfirm(), c.ok);
  }
  // Leading zeros are accepted and do not change the value.
  EXPECT_EQ((EgaisWriteoffSetup{.quantityText = QStringLiteral("007")}).quantity(), 7);
  EXPECT_EQ(egaisWriteoffReasons().size(), 9);
  EXPECT_EQ(egaisWriteoffTypeCode(egaisMarkedType), QStringLiteral("marked"));
  EXPECT_EQ(egaisWriteoffTypeCode(egaisUnmarkedType), QStringLiteral("unmarked"));
}

}  // namespace
}  // namespace zelmora::egais
