/*
 * Turns the clear PINs of a staff list into self-describing hash strings and later finds the entry
 * that a typed PIN belongs to. Both directions meet in derive(): hashing writes scheme, iteration
 * count, salt and digest into one string, and matching splits that string and repeats the
 * derivation with the count and salt found there. The writer and the reader must therefore agree
 * on the order of the four "$" parts. The list functions work on copies and leave the caller's
 * list as it was.
 */
#include "services/references/terminal_pin.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace zelmora::references {

namespace {

// Used for new hashes; matching reads the count from the stored string, so a change here leaves
// stored hashes verifiable.
constexpr int kIterations = 1000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
constexpr const char* kScheme = "pbkdf2-sha256";
// Shared by the function that strips the keys and the one that looks for them: a key added here
// makes stored lists that carry it report true until they are protected again.
const char* const kDroppedKeys[] = {"terminalCode", "staffToken", "adminToken", "internalApiToken", "apiToken"};

QByteArray derive(const QString& pin, const QByteArray& salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, iterations,
                                            kDigestBytes);
}

QString hashWithSalt(const QString& pin, const QByteArray& salt, int iterations) {
  return QString::fromLatin1(kScheme) + u'$' + QString::number(iterations) + u'$' +
         QString::fromLatin1(salt.toHex()) + u'$' + QString::fromLatin1(derive(pin, salt, iterations).toHex());
}

// Collects the differences of all bytes before answering, so the time taken does not tell where
// the first difference lies. A length mismatch returns at once.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

QString hashTerminalPin(const QString& pin) {
  // The bytes start undefined, so the loop has to fill each one. With a new salt per call, hashing
  // one PIN twice gives two different strings: compare through terminalPinMatches, not string to
  // string.
  QByteArray salt(kSaltBytes, Qt::Uninitialized);
  for (char& c : salt) c = char(QRandomGenerator::system()->bounded(256));
  return hashWithSalt(pin, salt, kIterations);
}

Json protectTerminalStaffList(const Json& list) {
  if (!list.is_array()) return list;
  Json out = Json::array();
  for (const Json& entry : list) {
    if (!entry.is_object()) {
      out.push_back(entry);
      continue;
    }
    Json safe = entry;
    const auto code = entry.find("terminalCode");
    if (code != entry.end() && code->is_string()) {
      // A code that is not a string gets no hash but is still erased below. An entry that already
      // holds a hash and no clear code keeps its hash, so protecting a list twice does no harm.
      safe["terminalCodeHash"] = u8(hashTerminalPin(qs(code->get<std::string>())));
    }
    for (const char* key : kDroppedKeys) safe.erase(key);
    out.push_back(std::move(safe));
  }
  return out;
}

bool hasClearTerminalCodes(const Json& list) {
  if (!list.is_array()) return false;
  for (const Json& entry : list) {
    if (!entry.is_object()) continue;
    for (const char* key : kDroppedKeys) {
      // The key's presence is enough, whatever its value, and the token keys count as well as the
      // PIN.
      if (entry.contains(key)) return true;
    }
  }
  return false;
}

bool terminalPinMatches(const Json& entry, const QString& pin) {
  if (!entry.is_object()) return false;
  const auto hash = entry.find("terminalCodeHash");
  // A string hash decides alone: if it is malformed the answer is false, with no fallback to a
  // clear code beside it.
  if (hash != entry.end() && hash->is_string()) {
    const QStringList parts = qs(hash->get<std::string>()).split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme)) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The upper bound keeps a damaged count from holding the caller for very long. The lower one
    // matters because PBKDF2 with no iterations yields an empty key, which would equal an empty
    // stored digest.
    if (!ok || iterations < 1 || iterations > 1000000) return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    return constantTimeEqual(derive(pin, salt, iterations), expected);
  }
  const auto code = entry.find("terminalCode");
  return code != entry.end() && code->is_string() && qs(code->get<std::string>()) == pin;
}

std::shared_ptr<Json> terminalStaffEntryByPin(const Json& list, const QString& pin) {
  if (!list.is_array()) return nullptr;
  const Json* match = nullptr;
  for (const Json& entry : list) {
    // There is no early exit, so the cost is one derivation per well-formed hashed entry, even
    // after a match. The pointer refers into `list`; the caller gets a copy.
    if (terminalPinMatches(entry, pin)) match = &entry;  // the last match wins
  }
  if (!match) return nullptr;
  auto entry = std::make_shared<Json>(*match);
  entry->erase("terminalCodeHash");
  entry->erase("terminalCode");
  return entry;
}

}  // namespace zelmora::references
