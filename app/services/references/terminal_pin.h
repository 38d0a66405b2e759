#pragma once
// The terminal staff list keeps PINs only as salted hashes: the cloud's
// "terminalCode" of each entry becomes "terminalCodeHash" before the list is
// stored, and the PIN page compares hashes. Tokens an entry may carry are
// dropped too.

#include "utils/json.h"

#include <QString>

#include <memory>

namespace zelmora::references {

// The list with every entry's PIN replaced by its salted hash.
Json protectTerminalStaffList(const Json& list);
// True when the list still holds a PIN in clear (stored by an older version).
bool hasClearTerminalCodes(const Json& list);
// Whether `pin` is the entry's PIN (hash compared; a clear text "terminalCode"
// of an older list compared as text; a number never matches).
bool terminalPinMatches(const Json& entry, const QString& pin);
// The last entry of `list` whose PIN is `pin`, without its PIN hash; nullptr
// when none matches. A hash costs milliseconds: callers on the UI thread run
// this on a thread of their own.
std::shared_ptr<Json> terminalStaffEntryByPin(const Json& list, const QString& pin);
// "pbkdf2-sha256$<iterations>$<salt hex>$<digest hex>" of `pin` with a new salt.
QString hashTerminalPin(const QString& pin);

}  // namespace zelmora::references
