#pragma once
// JSON values of the whole app. Objects keep their key order; integers and
// reals stay distinct kinds. Readers are strict: a missing required member or
// a member of the wrong kind fails the whole read with JsonReadError.

#include <nlohmann/json_fwd.hpp>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelmora {

using Json = nlohmann::ordered_json;

class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value nested deeper than a reader accepts, given to a writer.
class JsonWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Deepest nesting of arrays and objects that the readers accept, as the
// engine codec: deeper text is refused, not recursed. The writer allows twice
// as much, so a value read can still be wrapped (a check in a queued operation).
inline constexpr std::size_t maxJsonDepth = 512;
inline constexpr std::size_t maxJsonWriteDepth = 2 * maxJsonDepth;

QString qs(const std::string& utf8);
std::string u8(const QString& text);
// The text as a JSON string, or null when absent.
Json textOrNull(const std::optional<QString>& text);

// Text form of a value, compact, numbers in the app's number form, non-ASCII
// kept as UTF-8. This is the one writer every JSON body and stored value uses.
// A value nested deeper than maxJsonWriteDepth throws JsonWriteError.
std::string jsonText(const Json& value);
QByteArray jsonBytes(const Json& value);
// True exactly when jsonText(a) == jsonText(b), without writing either.
bool writesSameText(const Json& a, const Json& b);

// Parses UTF-8 JSON text; throws JsonReadError on malformed text and on
// nesting deeper than maxJsonDepth.
Json parseJson(std::string_view text);
Json parseJson(const QByteArray& text);
std::optional<Json> tryParseJson(std::string_view text);

namespace json {

// The member `key` of `object`, or nullptr when absent (a null member is
// returned as the null value). `object` that is not an object fails.
const Json* member(const Json& object, std::string_view key);
[[noreturn]] void fail(std::string_view key, std::string_view expected);

// Required members: absent, null or a wrong kind fails.
QString reqString(const Json& object, std::string_view key);
qint64 reqInt(const Json& object, std::string_view key);
double reqReal(const Json& object, std::string_view key);
double reqNum(const Json& object, std::string_view key);  // integer or real
bool reqBool(const Json& object, std::string_view key);
const Json& reqObject(const Json& object, std::string_view key);
const Json& reqArray(const Json& object, std::string_view key);

// Optional members: absent or null gives nullopt / nullptr; a wrong kind fails.
std::optional<QString> optString(const Json& object, std::string_view key);
std::optional<qint64> optInt(const Json& object, std::string_view key);
std::optional<double> optReal(const Json& object, std::string_view key);
std::optional<double> optNum(const Json& object, std::string_view key);
std::optional<bool> optBool(const Json& object, std::string_view key);
const Json* optObject(const Json& object, std::string_view key);
const Json* optArray(const Json& object, std::string_view key);

// Lenient members, for rows and replies from outside: absent, of another
// kind, or asked of a value that is no object, counts as absent, so one odd
// field never fails the rest.
std::optional<QString> lenientText(const Json& object, std::string_view key);
std::optional<bool> lenientFlag(const Json& object, std::string_view key);

// Kind checks of a bare value (list items and the like).
QString asString(const Json& value, std::string_view what = "value");
qint64 asInt(const Json& value, std::string_view what = "value");
double asNum(const Json& value, std::string_view what = "value");
bool asBool(const Json& value, std::string_view what = "value");

bool isInt(const Json& value);  // signed or unsigned integer kind
bool isNum(const Json& value);  // integer or real

}  // namespace json
}  // namespace zelmora
