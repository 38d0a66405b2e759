/*
 * Holds the key tables of the letter layouts and of the numeric and symbols pages, and picks which
 * layouts a language code offers. Each table is built on its first use and handed out by
 * reference. The order in a returned list matters, because its first layout is the one active at
 * the start.
 */
#include "keyboard/layouts.h"

namespace zelmora::keyboard {

namespace {
using A = VirtualKeyboardKeyAction;

// Shared by the letter layouts so their bottom row stays the same. The language key is there even
// when English is the only layout; the model then ignores its press.
QList<LayoutEntry> bottomLetterRow() { return {A::switchNumeric, A::switchLanguage, A::space, A::enter}; }

const LayoutTable& russianTable() {
  // A function-local static is built once, on the first call, and lives until the program ends, so
  // callers may hold the reference.
  static const LayoutTable t = {
      {u"й", u"ц", u"у", u"к", u"е", u"н", u"г", u"ш", u"щ", u"з", u"х"},
      {u"ф", u"ы", u"в", u"а", u"п", u"р", u"о", u"л", u"д", u"ж", u"э"},
      {A::shift, u"я", u"ч", u"с", u"м", u"и", u"т", u"ь", u"б", u"ю", A::backspace},
      bottomLetterRow(),
  };
  return t;
}

const LayoutTable& englishTable() {
  static const LayoutTable t = {
      {u"q", u"w", u"e", u"r", u"t", u"y", u"u", u"i", u"o", u"p"},
      {u"a", u"s", u"d", u"f", u"g", u"h", u"j", u"k", u"l"},
      {A::shift, u"z", u"x", u"c", u"v", u"b", u"n", u"m", A::backspace},
      bottomLetterRow(),
  };
  return t;
}

const LayoutTable& spanishTable() {
  // The accent row on top makes five rows where English has four, and the row count feeds into the
  // keyboard height.
  static const LayoutTable t = {
      {u"á", u"é", u"í", u"ó", u"ú", u"ü", u"¿", u"¡"},
      {u"q", u"w", u"e", u"r", u"t", u"y", u"u", u"i", u"o", u"p"},
      {u"a", u"s", u"d", u"f", u"g", u"h", u"j", u"k", u"l", u"ñ"},
      {A::shift, u"z", u"x", u"c", u"v", u"b", u"n", u"m", A::backspace},
      bottomLetterRow(),
  };
  return t;
}

const LayoutTable& arabicTable() {
  // An entry may hold more than one character: the lam-alef key types two code points in one
  // press. These letters have no case, so shift leaves their text unchanged.
  static const LayoutTable t = {
      {u"\u0630", u"\u0623", u"\u0625", u"\u0622", u"\u060C", u"\u061B", u"\u061F"},
      {u"\u0636", u"\u0635", u"\u062B", u"\u0642", u"\u0641", u"\u063A", u"\u0639", u"\u0647", u"\u062E", u"\u062D",
       u"\u062C"},
      {u"\u0634", u"\u0633", u"\u064A", u"\u0628", u"\u0644", u"\u0627", u"\u062A", u"\u0646", u"\u0645", u"\u0643",
       u"\u0637"},
      {A::shift, u"\u0626", u"\u0621", u"\u0624", u"\u0631", u"\u0644\u0627", u"\u0649", u"\u0629", u"\u0648",
       u"\u0632", u"\u0638", A::backspace},
      bottomLetterRow(),
  };
  return t;
}

const LayoutTable& frenchTable() {
  // Two accent rows bring this layout to six rows.
  static const LayoutTable t = {
      {u"é", u"è", u"ê", u"ë", u"à", u"â", u"ç", u"œ"},
      {u"î", u"ï", u"ô", u"ù", u"û", u"ü", u"æ", u"ÿ"},
      {u"a", u"z", u"e", u"r", u"t", u"y", u"u", u"i", u"o", u"p"},
      {u"q", u"s", u"d", u"f", u"g", u"h", u"j", u"k", u"l", u"m"},
      {A::shift, u"w", u"x", u"c", u"v", u"b", u"n", A::backspace},
      bottomLetterRow(),
  };
  return t;
}

const LayoutTable& germanTable() {
  // The sharp s gets its capital from a special case in uppercase, since the standard mapping
  // would type two letters.
  static const LayoutTable t = {
      {u"q", u"w", u"e", u"r", u"t", u"z", u"u", u"i", u"o", u"p", u"ü"},
      {u"a", u"s", u"d", u"f", u"g", u"h", u"j", u"k", u"l", u"ö", u"ä"},
      {A::shift, u"y", u"x", u"c", u"v", u"b", u"n", u"m", u"ß", A::backspace},
      bottomLetterRow(),
  };
  return t;
}

const LayoutTable& turkishTable() {
  // Dotted and dotless i are separate keys here, and uppercase must keep them apart while this
  // layout is active.
  static const LayoutTable t = {
      {u"q", u"w", u"e", u"r", u"t", u"y", u"u", u"\u0131", u"o", u"p", u"ğ", u"ü"},
      {u"a", u"s", u"d", u"f", u"g", u"h", u"j", u"k", u"l", u"ş", u"i"},
      {A::shift, u"z", u"x", u"c", u"v", u"b", u"n", u"m", u"ö", u"ç", A::backspace},
      bottomLetterRow(),
  };
  return t;
}

const LayoutTable& kazakhTable() {
  static const LayoutTable t = [] {
    // This extra row has 11 keys, as many as the longest Russian row, so the unit key width on
    // phones does not change.
    LayoutTable rows = {{u"\u04D9", u"\u0456", u"\u04A3", u"\u0493", u"\u04AF", u"\u04B1", u"\u049B", u"\u04E9",
                         u"\u04BB", u"\u0451", u"\u044A"}};
    // Appends copies of the Russian rows below the extra one, so a change to the Russian table
    // also shows up here.
    rows.append(russianTable());
    return rows;
  }();
  return t;
}
}  // namespace

const LayoutTable& layoutTable(VirtualKeyboardDefaultLayouts layout) {
  using L = VirtualKeyboardDefaultLayouts;
  switch (layout) {
    case L::russian:
      return russianTable();
    case L::english:
      return englishTable();
    case L::spanish:
      return spanishTable();
    case L::arabic:
      return arabicTable();
    case L::french:
      return frenchTable();
    case L::german:
      return germanTable();
    case L::turkish:
      return turkishTable();
    case L::kazakh:
      return kazakhTable();
  }
  // Reached only by a value outside the cases above; the function still returns a valid table.
  return englishTable();
}

const LayoutTable& numericTable() {
  static const LayoutTable t = {
      {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"0"},
      {u"-", u"/", u":", u";", u"(", u")", u"\u20BD", u"&", u"@", u"\""},
      {A::switchSymbols, u".", u",", u"?", u"!", u"'", A::backspace},
      {A::switchNumeric, A::space, A::enter},
  };
  return t;
}

const LayoutTable& symbolsTable() {
  // The two bottom rows match those of the numeric page, so the switch keys, punctuation and
  // backspace stay in place when the page changes.
  static const LayoutTable t = {
      {u"[", u"]", u"{", u"}", u"#", u"%", u"^", u"*", u"+", u"="},
      {u"_", u"\\", u"|", u"~", u"<", u">", u"$", u"\u20AC", u"\u00A3", u"\u2022"},
      {A::switchSymbols, u".", u",", u"?", u"!", u"'", A::backspace},
      {A::switchNumeric, A::space, A::enter},
  };
  return t;
}

QList<VirtualKeyboardDefaultLayouts> keyboardLayoutsForCloudLanguage(const std::optional<QString>& language) {
  using L = VirtualKeyboardDefaultLayouts;
  QString code;
  if (language) {
    // Case, outer spaces and the separator are evened out before the region is cut off: " de_AT "
    // becomes "de-at" and then "de".
    code = language->trimmed().toLower().replace(u'_', u'-');
    code = code.section(u'-', 0, 0);
  }
  if (code == u"ru") return {L::russian, L::english};
  if (code == u"es") return {L::spanish, L::english};
  if (code == u"ar") return {L::arabic, L::english};
  if (code == u"fr") return {L::french, L::english};
  if (code == u"de") return {L::german, L::english};
  if (code == u"tr") return {L::turkish, L::english};
  // Both codes give an equal list, so moving between them keeps the active layout in
  // updateLayouts.
  if (code == u"kk" || code == u"kz") return {L::kazakh, L::russian, L::english};
  // A missing, empty or unknown language ends here with a single layout, which turns language
  // switching off.
  return {L::english};
}

}  // namespace zelmora::keyboard
