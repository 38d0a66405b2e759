#pragma once
// The ESC/POS bytes of a kitchen ticket (header, serving header, line blocks,
// combos, cut) and of a change ticket or serving call, with the code-page
// tests of their texts. Pure: the check, the staff name, the present time and
// the printer profile come in; the bytes go out up to where the layout
// stopped, so a ticket that fails in a line block leaves the lines before it
// on the paper.

#include "records/check.h"
#include "records/product.h"
#include "utils/date_time.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelmora::printing {
class CapabilityProfile;
}

namespace zelmora::kitchen {

struct KitchenTicketLayoutInput {
  const sales::Check* check = nullptr;  // required
  std::optional<QString> staffName;     // none: nobody signed in
  QString currentTableName;             // full tickets test it with the header texts
  bool reservationMode = false;
  std::optional<QString> codeTable;     // none: UTF-8 texts and no code-table command
  DateTime printedAt;
  // The online-order automation's ticket (nobody stands at the printer): the
  // online line only with a phone, product comments small in font A, one
  // message for a modifier's group and option, every line printed (a line
  // whose constructor id names no combo prints plainly, a combo part without
  // a print category follows the combo's groups, a per-combo quantity that
  // does not divide evenly prints exactly), and nothing at all when any text
  // fails its test: never a partial ticket without a cut.
  bool automatic = false;
};

struct KitchenTicketLayout {
  enum class Outcome {
    printed,       // the whole ticket, cut included
    textRejected,  // a text failed its code-page test, or nobody is signed in: `message` tells
    buildFailed,   // the ticket could not be built: `error` says why
  };
  Outcome outcome = Outcome::printed;
  // Everything to write after the printer reset, up to where the layout stopped.
  QByteArray bytes;
  QString message;
  QString error;
};

// The code table of a device encoding: none for "UTF8", "CP866" when absent
// or empty, else the encoding itself.
std::optional<QString> kitchenCodeTable(const std::optional<QString>& deviceEncoding);

// A text from a check, its lines, staff or an order as it may be printed: the
// control characters (C0 but the line break, and DEL) taken out, so no text
// can carry a printer command.
QString kitchenTicketText(const QString& text);
QString kitchenTicketText(const std::optional<QString>& text);

// Whether the text converts to code page 866 ("ibm-866", stopping at the first
// character it lacks).
bool convertsToCp866(const QString& text);
// The message of a text that fails the test, naming the field.
QString cp866RejectedText(const QString& fieldLabel);
QString noStaffMemberText();

// The full ticket of `lines`; `servingNumber` is printed in the serving
// header of a check with servings.
KitchenTicketLayout layoutKitchenCheck(const KitchenTicketLayoutInput& input, std::optional<int> guestsNumber,
                                       const sales::ProductList& lines, std::optional<qint64> servingNumber,
                                       const printing::CapabilityProfile& profile);

// A change ticket or serving call: the short header, `title` and every line
// plainly.
KitchenTicketLayout layoutKitchenNotification(const KitchenTicketLayoutInput& input, int guestsNumber,
                                              const sales::ProductList& lines, const QString& title,
                                              const printing::CapabilityProfile& profile);

}  // namespace zelmora::kitchen
