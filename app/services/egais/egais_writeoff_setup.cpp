/*
 * Supplies the fixed choices of a write-off form and decides from its current fields whether the
 * act can be confirmed. The quantity stays as typed text and is parsed anew at each check.
 */
#include "services/egais/egais_writeoff_setup.h"

#include "services/egais/egais_repository.h"

#include <QRegularExpression>

namespace zelmora::egais {

const QStringList& egaisWriteoffReasons() {
  static const QStringList reasons{
      QStringLiteral("Реализация"), QStringLiteral("Пересортица"), QStringLiteral("Недостача"),
      QStringLiteral("Уценка"),     QStringLiteral("Порча"),       QStringLiteral("Потери"),
      QStringLiteral("Проверки"),   QStringLiteral("Арест"),       QStringLiteral("Иные цели")};
  return reasons;
}

const QStringList& egaisWriteoffTypes() {
  static const QStringList types{egaisMarkedType, egaisUnmarkedType};
  return types;
}

bool EgaisWriteoffSetup::unmarked() const { return type == egaisUnmarkedType; }

std::optional<qint64> EgaisWriteoffSetup::quantity() const {
  // Digits alone pass: toLongLong by itself would also take "-5" or " 5".
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
  if (!digits.match(quantityText).hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 value = quantityText.toLongLong(&ok);
  // Twenty nines pass the pattern but overflow qint64, so they end here as no quantity.
  if (!ok) return std::nullopt;
  return value;
}

bool EgaisWriteoffSetup::canConfirm() const {
  if (sending || success || type.isEmpty() || !reason || organizationId.isEmpty()) return false;
  // A marked act needs no product or quantity. For the unmarked type "0" parses, yet is refused.
  if (!unmarked()) return true;
  const auto q = quantity();
  return q && *q > 0 && productId && !productId->isEmpty();
}

}  // namespace zelmora::egais
