/*
 * Turns the profile's JSON into a CapabilityProfile: load hands the resource's text to
 * fromJsonText, which checks values as it reads them, so a returned profile has a positive line
 * width and table numbers from 0 to 255.
 */
#include "services/printing/capability_profile.h"

#include "services/printing/printing_error.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <QFile>

namespace zelmora::printing {

CapabilityProfile CapabilityProfile::load() {
  QFile file(QStringLiteral(":/printing/escpos_profile.json"));
  if (!file.open(QIODevice::ReadOnly)) throw PrintingError("the printer profile cannot be read");
  return fromJsonText(file.readAll());
}

CapabilityProfile CapabilityProfile::fromJsonText(const QByteArray& text) {
  CapabilityProfile profile;
  try {
    const Json json = parseJson(text);
    // A missing width keeps the default of 576, while one of the wrong type throws into the
    // handler below.
    if (auto it = json.find("dotsPerLine"); it != json.end()) profile._dotsPerLine = it->get<int>();
    for (const Json& row : json.at("codeTables")) {
      CodeTable table;
      table.name = QString::fromStdString(row.at("name").get<std::string>());
      table.number = row.at("number").get<int>();
      table.converter = QByteArray::fromStdString(row.at("converter").get<std::string>());
      // The number is later sent as the single byte after ESC t, where 256 would arrive as 0.
      if (table.number < 0 || table.number > 255) throw PrintingError("a code-table number is out of range");
      profile._codeTables.push_back(std::move(table));
    }
  } catch (const nlohmann::json::exception& e) {
    throw PrintingError(std::string("the printer profile is malformed: ") + e.what());
  } catch (const JsonReadError& e) {
    throw PrintingError(std::string("the printer profile is malformed: ") + e.what());
  }
  if (profile._dotsPerLine <= 0) throw PrintingError("the printer profile has no line width");
  return profile;
}

// The first match wins if a name occurs twice. The pointer refers into this profile's vector, so
// it must not outlive the profile.
const CodeTable* CapabilityProfile::codeTable(const QString& name) const {
  for (const CodeTable& table : _codeTables)
    if (table.name == name) return &table;
  return nullptr;
}

const CodeTable& CapabilityProfile::requireCodeTable(const QString& name) const {
  const CodeTable* table = codeTable(name);
  if (!table) throw PrintingError("the printer profile has no code table " + name.toStdString());
  return *table;
}

}  // namespace zelmora::printing
