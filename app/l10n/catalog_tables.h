#pragma once
// Layout of the generated catalog tables (see generate_catalog.py). Internal to
// the catalog: screens use AppLocalizations.

#include <QtGlobal>

namespace zelmora::l10n::detail {

enum class KeyKind : quint8 { Plain, Format, Plural };

struct KeyInfo {
  const char* name;
  KeyKind kind;
  int argCount;  // 1 for a plural entry: its count
};

// A literal piece of a text (arg < 0) or the place of argument `arg`.
struct Segment {
  qint16 arg;
  quint16 length;
  const char16_t* text;
};

// The segments of one text; count 0 means "not in this table".
struct Entry {
  quint32 first;
  quint32 count;
};

// Forms in the order zero, one, two, few, many, other.
struct PluralEntry {
  Entry forms[6];
};

struct LanguageTable {
  const char16_t* language;  // "ru", "en", "en_US", ...: also names the plural rules
  const Segment* segments;
  const Entry* entries;       // one per key, in key order
  const PluralEntry* plurals;  // one per plural key, in key order
};

extern const KeyInfo kKeys[];
extern const int kKeyTableSize;

extern const LanguageTable kTable_ru;
extern const LanguageTable kTable_ar;
extern const LanguageTable kTable_de;
extern const LanguageTable kTable_en;
extern const LanguageTable kTable_enUS;
extern const LanguageTable kTable_es;
extern const LanguageTable kTable_fr;
extern const LanguageTable kTable_kk;
extern const LanguageTable kTable_tr;

}  // namespace zelmora::l10n::detail
