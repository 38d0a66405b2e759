/*
 * Answers text keys from a chain of up to three constant tables, searched in order until one holds
 * the key. An entry with a count of zero means that the table lacks the text, so the search moves
 * on. build then joins the entry's segments, either literal text or a numbered argument, into the
 * result. Plural keys go through _pluralText, which first picks a form by the count. textForKey
 * reaches the same paths from a key's name, using the kind stored in kKeys.
 */
#include "l10n/app_localizations.h"

#include <QHash>

#include "l10n/catalog_tables.h"
#include "l10n/plural_rules.h"

namespace zelmora::l10n {

using detail::Entry;
using detail::KeyKind;
using detail::LanguageTable;
using detail::Segment;

namespace {

QStringView segmentText(const Segment& s) { return QStringView(s.text, s.length); }

// A negative `arg` marks literal text; otherwise it is an index into `args`, and an index past
// argCount adds nothing.
QString build(const LanguageTable& table, const Entry& e, const QString* const* args, int argCount) {
  const Segment* segs = table.segments + e.first;
  // The returned string points into the table's memory and copies it only when someone modifies
  // it, so the table has to outlive it.
  if (e.count == 1 && segs[0].arg < 0) {
    // Static data: no copy, no allocation.
    return QString::fromRawData(reinterpret_cast<const QChar*>(segs[0].text), segs[0].length);
  }
  // The length is summed first so that the appends need no further allocation: "Hi ", an argument
  // "Ann" and "!" reserve 3 + 3 + 1 = 7.
  qsizetype size = 0;
  for (quint32 i = 0; i < e.count; ++i) {
    const Segment& s = segs[i];
    if (s.arg < 0)
      size += s.length;
    else if (s.arg < argCount)
      size += args[s.arg]->size();
  }
  QString out;
  out.reserve(size);
  for (quint32 i = 0; i < e.count; ++i) {
    const Segment& s = segs[i];
    if (s.arg < 0)
      out.append(segmentText(s));
    else if (s.arg < argCount)
      out.append(*args[s.arg]);
  }
  return out;
}

// Built once, on the first lookup by name, and only read afterwards.
const QHash<QString, int>& keyIndexMap() {
  static const QHash<QString, int> map = [] {
    QHash<QString, int> m;
    m.reserve(detail::kKeyTableSize);
    for (int i = 0; i < detail::kKeyTableSize; ++i) m.insert(QString::fromLatin1(detail::kKeys[i].name), i);
    return m;
  }();
  return map;
}

// Plural entries are numbered among themselves, in key order. With the kinds Plain, Plural,
// Format, Plural, key 3 has plural index 1. This scans all earlier keys on each call.
int pluralIndexOf(int key) {
  int n = 0;
  for (int i = 0; i < key; ++i)
    if (detail::kKeys[i].kind == KeyKind::Plural) ++n;
  return n;
}

}  // namespace

static_assert(AppLocalizations::kKeyCount > 0);

AppLocalizations::AppLocalizations(QString localeName, const LanguageTable* primary, const LanguageTable* secondary)
    : _localeName(std::move(localeName)) {
  _chain[_chainSize++] = primary;
  if (secondary) _chain[_chainSize++] = secondary;
  // Russian ends every chain, but is not added twice when it is already the primary table. The
  // longest chain, American English, fills all three slots: its overrides, English, Russian.
  if (primary != &detail::kTable_ru) _chain[_chainSize++] = &detail::kTable_ru;
}

QString AppLocalizations::_text(int key) const {
  for (int i = 0; i < _chainSize; ++i) {
    const Entry& e = _chain[i]->entries[key];
    // Without arguments the count is 0, so build never reads the null pointer.
    if (e.count) return build(*_chain[i], e, nullptr, 0);
  }
  return {};
}

QString AppLocalizations::_format(int key, const L10nArg* const* args, int count) const {
  const QString* texts[8];
  const int n = qMin(count, 8);
  // Only the addresses of the texts are kept, so the arguments must live until build returns.
  // Arguments beyond the eighth are dropped.
  for (int i = 0; i < n; ++i) texts[i] = &args[i]->text();
  for (int i = 0; i < _chainSize; ++i) {
    const Entry& e = _chain[i]->entries[key];
    if (e.count) return build(*_chain[i], e, texts, n);
  }
  return {};
}

QString AppLocalizations::_plural(int pluralKey, double count) const {
  return _pluralText(pluralKey, count, numberText(count));
}

QString AppLocalizations::_plural(int pluralKey, qint64 count) const {
  // The shown number comes from the integer itself; the double, inexact for large values above
  // 2^53, serves only to choose the form.
  return _pluralText(pluralKey, double(count), numberText(count));
}

QString AppLocalizations::_pluralText(int pluralKey, double count, const QString& countText) const {
  for (int i = 0; i < _chainSize; ++i) {
    const LanguageTable& table = *_chain[i];
    if (!table.plurals) continue;
    const detail::PluralEntry& p = table.plurals[pluralKey];
    // A table counts as holding a plural only if its Other form has text; any further forms are
    // optional.
    if (!p.forms[int(PluralCategory::Other)].count) continue;
    // One bit for each form with text: forms 1 and 5 give 2 + 32 = 34.
    unsigned available = 0;
    for (int f = 0; f < 6; ++f)
      if (p.forms[f].count) available |= 1u << f;
    // The forms of a fallback table follow that table's language.
    const QStringView rules = i == 0 ? QStringView(_localeName) : QStringView(table.language);
    const PluralCategory form = choosePluralForm(rules, count, available);
    // The count's text is the only argument, so it fills the segments with index 0.
    const QString* args[] = {&countText};
    return build(table, p.forms[int(form)], args, 1);
  }
  return {};
}

QString AppLocalizations::textForKey(QStringView key, const QStringList& args) const {
  const int index = keyIndex(key);
  if (index < 0) return {};
  const detail::KeyInfo& info = detail::kKeys[index];
  switch (info.kind) {
    case KeyKind::Plain:
      return _text(index);
    case KeyKind::Format: {
      QList<L10nArg> values;
      values.reserve(info.argCount);
      for (int i = 0; i < info.argCount; ++i) values.append(L10nArg(i < args.size() ? args[i] : QString()));
      const L10nArg* ptrs[8];
      // Pointers are taken only after the list is full, since appending could move its elements.
      for (int i = 0; i < info.argCount && i < 8; ++i) ptrs[i] = &values[i];
      return _format(index, ptrs, qMin(info.argCount, 8));
    }
    case KeyKind::Plural: {
      const QString countText = args.value(0);
      bool isInt = false;
      const qint64 asInt = countText.toLongLong(&isInt);
      // "5" takes the integer path and "1.5" the double one. A missing or non-numeric count fails
      // both conversions and is treated as 0.
      if (isInt) return _plural(pluralIndexOf(index), asInt);
      return _plural(pluralIndexOf(index), countText.toDouble());
    }
  }
  return {};
}

// For American English both the overrides and the shared English table count as its own. A Russian
// catalog has its table at position 0, so the check below does not exclude it.
bool AppLocalizations::hasOwnText(QStringView key) const {
  const int index = keyIndex(key);
  if (index < 0) return false;
  const bool plural = detail::kKeys[index].kind == KeyKind::Plural;
  const int pluralKey = plural ? pluralIndexOf(index) : 0;
  for (int i = 0; i < _chainSize; ++i) {
    const LanguageTable& t = *_chain[i];
    // Russian answers for everyone else only as the fallback.
    if (&t == &detail::kTable_ru && i > 0) break;
    if (plural ? (t.plurals && t.plurals[pluralKey].forms[int(PluralCategory::Other)].count)
               : t.entries[index].count != 0)
      return true;
  }
  return false;
}

int AppLocalizations::keyCount() { return detail::kKeyTableSize; }

QString AppLocalizations::keyName(int index) {
  if (index < 0 || index >= detail::kKeyTableSize) return {};
  return QString::fromLatin1(detail::kKeys[index].name);
}

int AppLocalizations::keyIndex(QStringView key) { return keyIndexMap().value(key.toString(), -1); }

namespace detail {

const LanguageTable* languageTable(CatalogLanguage language) {
  switch (language) {
    case CatalogLanguage::ar: return &kTable_ar;
    case CatalogLanguage::de: return &kTable_de;
    case CatalogLanguage::es: return &kTable_es;
    case CatalogLanguage::fr: return &kTable_fr;
    case CatalogLanguage::kk: return &kTable_kk;
    case CatalogLanguage::ru: return &kTable_ru;
    case CatalogLanguage::tr: return &kTable_tr;
  }
  return &kTable_ru;
}

// The table's language code must end in a zero character, as no length is passed.
QString languageCode(CatalogLanguage language) { return QString::fromUtf16(languageTable(language)->language); }

}  // namespace detail

AppLocalizationsEn::AppLocalizationsEn(QString localeName)
    : AppLocalizations(std::move(localeName), &detail::kTable_en) {}
AppLocalizationsEn::AppLocalizationsEn(QString localeName, const LanguageTable* overrides)
    : AppLocalizations(std::move(localeName), overrides, &detail::kTable_en) {}
// Uses the same tables as plain English; only the locale name differs, and with it the name given
// to the plural rules.
AppLocalizationsEnGb::AppLocalizationsEnGb() : AppLocalizationsEn(QStringLiteral("en_GB")) {}
AppLocalizationsEnUs::AppLocalizationsEnUs() : AppLocalizationsEn(QStringLiteral("en_US"), &detail::kTable_enUS) {}

}  // namespace zelmora::l10n
