#pragma once
// The rules of a write-off act being set up: the nine reasons, the two
// product types, when the act may be confirmed and how an unknown outcome of
// a filing is remembered so that the act never goes out twice unasked.

#include <QString>
#include <QStringList>

#include <optional>

namespace zelmora::egais {

// The reasons in their order, as the cloud keeps them.
const QStringList& egaisWriteoffReasons();
// "Маркированный", "Немаркированный (пиво)".
const QStringList& egaisWriteoffTypes();

struct EgaisWriteoffSetup {
  QString organizationId;
  QString type;  // one of egaisWriteoffTypes()
  std::optional<QString> reason;
  std::optional<QString> productId;
  QString quantityText;
  bool sending = false;
  bool success = false;

  bool unmarked() const;
  // The quantity text as a whole number; none when it is not one.
  std::optional<qint64> quantity() const;
  bool canConfirm() const;
};

// A filing whose answer was lost may have filed the act: the next filing of
// the same act needs the user's yes.
class EgaisFilingGuard {
 public:
  // After an unknown outcome.
  void markUnconfirmed() { _unconfirmed = true; }
  // After the act was filed: a refusal or a request that never left says
  // nothing of the attempt whose answer was lost.
  void clear() { _unconfirmed = false; }
  bool needsConfirmation() const { return _unconfirmed; }

 private:
  bool _unconfirmed = false;
};

}  // namespace zelmora::egais
