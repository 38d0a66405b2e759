/*
 * Works out the present sign-in from the cloud information box and decides whether rows or cloud
 * answers belong to it. current finds the box and fromBox builds the scope from it. key turns the
 * scope into the text stored beside cached rows, and acceptsResponse checks the envelope before
 * leaving the rows to acceptsRows.
 */
#include "services/references/settings_scope.h"

#include "services/store/store.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>

#include <set>

namespace zelmora::references {

namespace {

// A non-empty stored text, else none.
std::optional<QString> nonEmptyText(const store::Box& box, const char* key) {
  const Json v = box.getJson(store::Key(key));
  if (!v.is_string()) return std::nullopt;
  QString text = qs(v.get<std::string>());
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// Unlike nonEmptyText this keeps an empty text, which key then writes as "" rather than null.
std::optional<QString> storedText(const store::Box& box, const char* key) {
  const Json v = box.getJson(store::Key(key));
  if (!v.is_string()) return std::nullopt;
  return qs(v.get<std::string>());
}

}  // namespace

QString sha256Hex(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<SettingsScope> SettingsScope::current() {
  store::Store* s = store::Store::instance();
  if (!s) return std::nullopt;
  store::Box* box = s->box(QString::fromLatin1(store::boxes::cloudInformationBox));
  if (!box || !box->isOpen()) return std::nullopt;
  return fromBox(*box);
}

std::optional<SettingsScope> SettingsScope::fromBox(const store::Box& box) {
  const auto cloudPrefix = nonEmptyText(box, "cloudPrefix");
  if (!cloudPrefix) return std::nullopt;
  // The terminal token when one is stored, else the staff token.
  const Json terminalToken = box.getJson(store::Key("terminalToken"));
  // Any stored value other than null selects the terminal, so an empty or non-text terminalToken
  // gives no scope instead of falling back to staffToken.
  const bool terminal = !terminalToken.is_null();
  const auto token = terminal ? nonEmptyText(box, "terminalToken") : nonEmptyText(box, "staffToken");
  if (!token) return std::nullopt;
  SettingsScope scope;
  scope.cloudPrefix = *cloudPrefix;
  // Only the digest goes into the scope, so key and the cache entries built from it do not hold
  // the token itself.
  scope.tokenDigest = sha256Hex(*token);
  // A staff sign-in leaves both ids unset, which also turns off the organization check in
  // acceptsRows.
  if (terminal) {
    scope.terminalId = storedText(box, "terminalId");
    scope.organizationId = storedText(box, "terminalOrganization");
  }
  return scope;
}

// Cache entries are matched on this whole text, so changing a member name or the form of a value
// makes existing entries unusable.
QString SettingsScope::key() const {
  Json map = Json::object();
  map["cloudPrefix"] = u8(cloudPrefix);
  map["token"] = u8(tokenDigest);
  map["terminalId"] = terminalId ? Json(u8(*terminalId)) : Json(nullptr);
  map["organizationId"] = organizationId ? Json(u8(*organizationId)) : Json(nullptr);
  return qs(jsonText(map));
}

// One bad row rejects the whole list, while an empty list is accepted.
bool SettingsScope::acceptsRows(const QString& listName, const Json& value) const {
  if (!value.is_array()) return false;
  const bool byOrganization = (listName == u"devices" || listName == u"taps") && organizationId.has_value();
  const std::string prefix = u8(cloudPrefix);
  const std::string organization = organizationId ? u8(*organizationId) : std::string();
  std::set<std::string> seen;
  for (const Json& row : value) {
    if (!row.is_object()) return false;
    const auto p = row.find("cloudPrefix");
    if (p == row.end() || !p->is_string() || p->get_ref<const std::string&>() != prefix) return false;
    const auto id = row.find("_id");
    if (id == row.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return false;
    // insert reports false for a repeat: ids 1, 2, 1 fail at the third row.
    if (!seen.insert(id->get<std::string>()).second) return false;
    if (byOrganization) {
      const auto o = row.find("organizationId");
      if (o == row.end() || !o->is_string() || o->get_ref<const std::string&>() != organization) return false;
    }
  }
  return true;
}

bool SettingsScope::acceptsResponse(const QString& listName, const Json& answer) const {
  if (!answer.is_object()) return false;
  const auto error = answer.find("error");
  if (error != answer.end() && !error->is_null()) return false;
  const auto status = answer.find("statusCode");
  // The status is compared as a number, so 200.0 passes and the text "200" does not.
  if (status == answer.end() || !status->is_number() || status->get<double>() != 200) return false;
  const auto rows = answer.find(u8(listName));
  return rows != answer.end() && acceptsRows(listName, *rows);
}

}  // namespace zelmora::references
