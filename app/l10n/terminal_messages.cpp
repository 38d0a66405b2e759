/*
 * Translates a text by trying three sources in a fixed order: the exact table, the upper-case
 * table, then the message templates; the first hit decides. The tables hold catalog keys rather
 * than translations, so the same rows serve whichever catalog is passed in. The key functions at
 * the end run the same search without translating.
 */
#include "l10n/terminal_messages.h"

#include <algorithm>
#include <string_view>

#include "l10n/localization.h"
#include "l10n/message_tables.h"
#include "l10n/message_templates.h"

namespace zelmora::l10n {

namespace {

// Rows are sorted by length, then by UTF-16 code units.
const detail::TextRow* findRow(const detail::TextRow* rows, int count, QStringView text) {
  const std::u16string_view needle(text.utf16(), size_t(text.size()));
  const auto less = [](const detail::TextRow& row, std::u16string_view t) {
    // Length decides first, so "zz" sorts before "aaa". Rows in plain alphabetical order would
    // make the binary search miss texts that are there.
    if (row.length != qsizetype(t.size())) return row.length < qsizetype(t.size());
    return std::u16string_view(row.text, size_t(row.length)) < t;
  };
  const detail::TextRow* end = rows + count;
  const detail::TextRow* it = std::lower_bound(rows, end, needle, less);
  // lower_bound gives the first row not less than the text, which may be the end or another text,
  // so equality is checked here.
  if (it == end || it->length != qsizetype(needle.size()) ||
      std::u16string_view(it->text, size_t(it->length)) != needle)
    return nullptr;
  return it;
}

}  // namespace

QString localizeTerminalMessage(const QObject* context, const QString& text) {
  return localizeTerminalMessage(l10n(context), text);
}

QString localizeTerminalMessage(const AppLocalizations& catalog, const QString& text) {
  if (text.isEmpty()) return text;
  if (const detail::TextRow* row = findRow(detail::kExactRows, detail::kExactRowsCount, text))
    return catalog.textForKey(QStringView(row->key));
  // The row's key leads to the normal-case text, so the capitals are made after translation.
  if (const detail::TextRow* row = findRow(detail::kUpperRows, detail::kUpperRowsCount, text))
    return catalog.textForKey(QStringView(row->key)).toUpper();
  if (std::optional<QString> built = applyMessageTemplates(catalog, text)) return *built;
  return text;
}

int terminalExactRowCount() { return detail::kExactRowsCount; }
int terminalUpperRowCount() { return detail::kUpperRowsCount; }

QString terminalExactKey(QStringView text) {
  const detail::TextRow* row = findRow(detail::kExactRows, detail::kExactRowsCount, text);
  return row ? QString::fromUtf16(row->key) : QString();
}

QString terminalUpperKey(QStringView text) {
  const detail::TextRow* row = findRow(detail::kUpperRows, detail::kUpperRowsCount, text);
  return row ? QString::fromUtf16(row->key) : QString();
}

}  // namespace zelmora::l10n
