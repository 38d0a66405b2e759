/*
 * Finds a stored name in a table of (kind, name, key) rows by binary search and, on a hit, returns
 * the catalog's text for the row's key; a name without a row comes back unchanged. Both public
 * overloads share one template that takes the catalog as a callable, so the context overload looks
 * up its scope only after a hit.
 */
#include "l10n/default_names.h"

#include <algorithm>
#include <string_view>

#include "l10n/localization.h"
#include "l10n/message_tables.h"

namespace zelmora::l10n {

namespace {

// Length first, then code units: the order the generator sorts by.
int compareText(const char16_t* a, int aLength, QStringView b) {
  if (aLength != b.size()) return aLength < b.size() ? -1 : 1;
  const std::u16string_view x(a, size_t(aLength));
  const std::u16string_view y(b.utf16(), size_t(b.size()));
  return x.compare(y);
}

const char16_t* findKey(QStringView kind, QStringView name) {
  const auto less = [&](const detail::DefaultNameRow& row, int) {
    const int c = compareText(row.kind, row.kindLength, kind);
    if (c != 0) return c < 0;
    return compareText(row.name, row.nameLength, name) < 0;
  };
  const detail::DefaultNameRow* end = detail::kDefaultNameRows + detail::kDefaultNameRowCount;
  // The rows must be sorted by kind, then name, in compareText order, or the search misses
  // entries. The 0 is a dummy: the predicate takes the wanted pair from its captures.
  const detail::DefaultNameRow* it = std::lower_bound(detail::kDefaultNameRows, end, 0, less);
  // lower_bound gives the first row not below the wanted pair, which may be another pair, so
  // equality is checked here.
  if (it == end || compareText(it->kind, it->kindLength, kind) != 0 ||
      compareText(it->name, it->nameLength, name) != 0)
    return nullptr;
  return it->key;
}

template <typename Catalog>
QString localize(const Catalog& catalog, QStringView name, QStringView kind) {
  if (name.isEmpty()) return name.toString();
  if (const char16_t* key = findKey(kind, name)) return catalog().textForKey(QStringView(key));
  // Units are often written with a final dot ("шт."): try without it, one dot per level.
  if (kind == u"measurementItem" && name.endsWith(u'.')) {
    // With only "шт" in the table, "шт.." drops a dot on each of two levels, and each level puts
    // one back behind the translation.
    const QStringView shorter = name.chopped(1);
    const QString answer = localize(catalog, shorter, kind);
    // An answer equal to the shorter name means no row or an identical translation; either way the
    // unchanged name below is the same text.
    if (answer != shorter) return answer + QLatin1Char('.');
  }
  return name.toString();
}

}  // namespace

QString localizeDefaultName(const QObject* context, const std::optional<QString>& name, QStringView kind) {
  if (!name) return QStringLiteral("");
  return localize([context]() -> const AppLocalizations& { return l10n(context); }, *name, kind);
}

QString localizeDefaultName(const AppLocalizations& catalog, const std::optional<QString>& name,
                            QStringView kind) {
  if (!name) return QStringLiteral("");
  return localize([&catalog]() -> const AppLocalizations& { return catalog; }, *name, kind);
}

QString defaultNameKey(QStringView kind, QStringView name) {
  const char16_t* key = findKey(kind, name);
  return key ? QString::fromUtf16(key) : QString();
}

int defaultNameRowCount(QStringView kind) {
  int n = 0;
  for (int i = 0; i < detail::kDefaultNameRowCount; ++i)
    if (compareText(detail::kDefaultNameRows[i].kind, detail::kDefaultNameRows[i].kindLength, kind) == 0) ++n;
  return n;
}

}  // namespace zelmora::l10n
