/*
 * Builds the check lines, modifier groups and servings used by the kitchen ticket tests, and the
 * exact bytes expected from the printing code. Text arguments are UTF-8 literals, turned into
 * QString for records and into CP866 for bytes. The byte helpers build on each other: a streamed
 * line is the command bytes from hex, then the encoded text, then its line feeds.
 */
#pragma once
// Small builders of check lines and the expected bytes of streamed texts.

#include "records/check.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "records/serving.h"
#include "services/printing/code_page.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace zelmora::kitchen::testing {

inline std::shared_ptr<sales::Product> line(const char* name, double quantity,
                                            std::optional<const char*> uniqueId = std::nullopt) {
  auto p = std::make_shared<sales::Product>();
  // The product id follows from the name, so two lines of the same name share it; only uniqueId
  // tells them apart.
  p->id = QStringLiteral("p-") + QString::fromUtf8(name);
  p->name = QString::fromUtf8(name);
  p->setQuantity(sales::quantityNumber(quantity));
  // Without a uniqueId the field stays unset, which is how tests get a line that cannot be
  // matched.
  if (uniqueId) p->uniqueIdInCheck = QString::fromUtf8(*uniqueId);
  return p;
}

inline std::shared_ptr<sales::Modifier> group(const char* name,
                                              std::initializer_list<std::pair<const char*, double>> options) {
  auto g = std::make_shared<sales::Modifier>();
  g->name = QString::fromUtf8(name);
  for (const auto& [optionName, applied] : options) {
    auto o = std::make_shared<sales::ModifierOption>();
    o->name = QString::fromUtf8(optionName);
    o->appliedQuantity = sales::quantityNumber(applied);
    g->options.push_back(o);
  }
  return g;
}

inline std::shared_ptr<sales::Serving> serving(int number, std::initializer_list<int> persons) {
  auto s = std::make_shared<sales::Serving>();
  s->servingNumber = number;
  // The list is reached through the field without a check, so a new Serving must already hold one.
  for (const int person : persons) s->tablePersonsNumbers->push_back(person);
  return s;
}

// QByteArray::fromHex skips characters that are not hex digits, so spaces may separate the
// commands in the literals.
inline QByteArray hex(const char* text) { return QByteArray::fromHex(text); }
inline QByteArray cp866(const char* text) {
  // Text that cannot be encoded becomes a lone "?", so the test fails on a byte comparison instead
  // of on an empty optional.
  return printing::encodeToCodePage(QString::fromUtf8(text), QByteArrayLiteral("ibm-866")).value_or(QByteArray("?"));
}

// ESC $ 0 0, the given style commands, FS ., ESC t 17 (CP866), the text and its line feeds.
inline QByteArray streamed(const char* styleHex, const char* text, int lineFeeds = 1) {
  // Order matters, as the bytes are compared as one run: position, style, FS ., code table, text.
  // The last byte of "1b7411" is hex 11, which is 17.
  return hex("1b240000") + hex(styleHex) + hex("1c2e" "1b7411") + cp866(text) + QByteArray(lineFeeds, '\n');
}
// The separator: no code table.
inline QByteArray separatorLine(const char* styleHex = "") {
  // Forty dashes and one line feed. The default empty style adds no bytes between the position and
  // FS . commands.
  return hex("1b240000") + hex(styleHex) + hex("1c2e") + QByteArray(40, '-') + '\n';
}

}  // namespace zelmora::kitchen::testing
