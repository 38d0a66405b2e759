/*
 * Checks the compiled text catalogs against the JSON data in the source tree, and the ways code
 * gets hold of a catalog. The data is read at run time from the tree that ZELMORA_SOURCE_DIR
 * names, merged across the area folders and compared key by key with what textForKey answers.
 * Later tests follow the other route: a Locale picks a catalog, a LocalizationScope holds it for a
 * tree of QObjects, and l10n() finds that scope from a context object. The last test scans the
 * application's sources and compares the Russian texts quoted in comments with the data.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <memory>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "every_catalog.h"

using namespace zelmora::l10n;
using zelmora::l10n::testing::allCatalogs;

namespace {

// A file that cannot be opened marks the test as failed but does not stop it: parsing the empty
// bytes gives an empty object, and the caller carries on with that.
QJsonObject readDataFile(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return QJsonDocument::fromJson(f.readAll()).object();
}

// The main file followed by the same file of every area folder, as the generator merges them.
QJsonObject dataFile(const char* name) {
  const QString root = qEnvironmentVariable("ZELMORA_SOURCE_DIR") + u"/app/l10n/data/";
  QJsonObject merged = readDataFile(root + QString::fromLatin1(name));
  // Sorting by name fixes the merge order, so the result does not depend on how the file system
  // lists the folders.
  const QStringList areas = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& area : areas) {
    const QString path = root + area + u'/' + QString::fromLatin1(name);
    // An area folder need not hold every file; one without this name adds nothing.
    if (!QFile::exists(path)) continue;
    const QJsonObject part = readDataFile(path);
    // insert() replaces an existing value, so a key present in two files ends up with the text of
    // the one merged last.
    for (auto it = part.begin(); it != part.end(); ++it) merged.insert(it.key(), it.value());
  }
  return merged;
}

// Builds a key from the prefix and the first ten hex digits of the SHA-1 of the UTF-8 text:
// "terminal" with "Выбрать" gives terminalfe4b0c80f0. One changed character or blank in the text
// gives another key.
QString digestKey(const QString& prefix, const QString& text) {
  return prefix + QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
}

}  // namespace

TEST(Catalog, EveryKeyAnswersInEveryCatalog) {
  // A lower bound with ASSERT: with a key index that came out short, the loop below would check
  // little and still pass.
  ASSERT_GE(AppLocalizations::keyCount(), 1790);
  // The same six values go to every key, whatever number of parameters its text takes.
  const QStringList args = {u"x"_qs, u"y"_qs, u"z"_qs, u"u"_qs, u"v"_qs, u"w"_qs};
  for (const auto& c : allCatalogs()) {
    for (int i = 0; i < AppLocalizations::keyCount(); ++i) {
      const QString key = AppLocalizations::keyName(i);
      EXPECT_FALSE(c->textForKey(key, args).isEmpty()) << key.toStdString() << " in " << c->localeName().toStdString();
    }
  }
}

// Each argument is passed as its own placeholder, "{0}", "{1}" and so on, so a parameterised text
// renders back to its template and can be compared with the JSON string directly.
TEST(Catalog, RussianTextsAreTheDataByteForByte) {
  const QJsonObject ru = dataFile("ru.json");
  const QJsonObject keys = dataFile("keys.json");
  // Equal counts catch keys that exist only in the catalog, which the loop over the JSON entries
  // would not visit.
  ASSERT_EQ(ru.size(), AppLocalizations::keyCount());
  const AppLocalizationsRu catalog;
  for (auto it = ru.begin(); it != ru.end(); ++it) {
    // Plural entries are objects of forms rather than one string, so there is no single text to
    // compare.
    if (!it.value().isString()) continue;
    // Only the length of the array is used. A key without "args" yields an empty array and is
    // called with no arguments.
    const QJsonArray argTypes = keys.value(it.key()).toObject().value(u"args").toArray();
    QStringList args;
    QString expected = it.value().toString();
    for (int i = 0; i < argTypes.size(); ++i) args.append(u"{" + QString::number(i) + u"}");
    EXPECT_EQ(catalog.textForKey(it.key(), args), expected) << it.key().toStdString();
  }
}

TEST(Catalog, NamedKeysMatchTheDigestOfTheirSourceText) {
  EXPECT_EQ(digestKey(u"terminal"_qs, u"Выбрать"_qs), u"terminalfe4b0c80f0");
  // A seed key digests the kind and the text joined by a colon, while the catalog entry holds only
  // the text after it, here "кг".
  EXPECT_EQ(digestKey(u"seed"_qs, u"measurementItem:кг"_qs), u"seed206753aad7");
  const AppLocalizationsRu ru;
  EXPECT_EQ(ru.terminalfe4b0c80f0(), u"Выбрать");
  EXPECT_EQ(ru.seed206753aad7(), u"кг");
}

TEST(Catalog, ExactTexts) {
  const AppLocalizationsRu ru;
  const AppLocalizationsEn en;
  EXPECT_EQ(ru.terminalf830de93e9(), u"К оплате:  ");        // two trailing blanks
  EXPECT_EQ(en.terminalf830de93e9(), u"Amount due:  ");
  EXPECT_EQ(ru.terminal2cb1034b58(), u"Cмены");              // Latin C
  // Latin C (U+0043) and Cyrillic С (U+0421) look alike on screen, so the first character is also
  // compared by its code.
  EXPECT_EQ(ru.terminal2cb1034b58().at(0), QChar(u'C'));
  EXPECT_EQ(ru.terminalf6cc72c224(), u"Списания проведены!\nБлагодарим за внимательность! 🙏😉");
  EXPECT_EQ(ru.terminal76f196c802(), u"Юрлицо");
  EXPECT_EQ(en.terminal76f196c802(), u"Legal entity");
  // The blank at the end belongs to the text; the comparison is exact and fails if it is trimmed.
  EXPECT_EQ(en.terminalaf60281649(), u"TAKE PAYMENT ");
  EXPECT_EQ(ru.terminald11a479bff(u"123"_qs, u"Чай"_qs),
            u"Набор штрихкодов содержит дубликат: 123 - Чай. Штрихкоды должны быть уникальными.");
}

// Every language carries its own text for every entry: nothing is shown in
// Russian by fallback, and plural entries give every form the language needs.
TEST(Catalog, EveryLanguageHasEveryEntry) {
  const QJsonObject keys = dataFile("keys.json");
  const struct {
    const char* file;
    const char* icuLocale;
  } languages[] = {{"ar.json", "ar"}, {"de.json", "de"}, {"en.json", "en"}, {"es.json", "es"},
                   {"fr.json", "fr"}, {"kk.json", "kk"}, {"tr.json", "tr"}};
  // Owns the catalogs; the raw pointers from catalogNamed below are valid only while this vector
  // lives.
  const auto all = allCatalogs();
  // The bound is the number of rows in the table above and has to change together with it.
  for (int l = 0; l < 7; ++l) {
    const AppLocalizations* catalog = zelmora::l10n::testing::catalogNamed(all, QString::fromLatin1(languages[l].icuLocale));
    // ASSERT rather than EXPECT, because the pointer is dereferenced in the loop below.
    ASSERT_NE(catalog, nullptr) << languages[l].icuLocale;
    const QJsonObject data = dataFile(languages[l].file);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(languages[l].icuLocale), status));
    ASSERT_TRUE(U_SUCCESS(status));
    std::unique_ptr<icu::StringEnumeration> categories(rules->getKeywords(status));
    // ICU names the plural categories of the language: one and other for English, but zero, one,
    // two, few, many and other for Arabic. The required forms come from these rules, not from a
    // list kept here.
    QStringList needed;
    while (const char* c = categories->next(nullptr, status)) needed << QString::fromLatin1(c);
    for (auto it = keys.begin(); it != keys.end(); ++it) {
      const QJsonObject meta = it.value().toObject();
      // An entry marked sameAs is exempt from both checks: neither a text of its own in the
      // catalog nor a value in the language file is asked for.
      if (meta.contains(u"sameAs"_qs)) continue;
      // A missing key gives an undefined value, which converts to an empty object or string, so it
      // is reported below as an empty text.
      const QJsonValue value = data.value(it.key());
      // Asked separately from the JSON checks because a non-empty answer from a catalog does not
      // show whose text it is.
      EXPECT_TRUE(catalog->hasOwnText(it.key())) << languages[l].file << " " << it.key().toStdString();
      if (meta.contains(u"plural"_qs)) {
        for (const QString& c : needed) {
          EXPECT_FALSE(value.toObject().value(c).toString().isEmpty())
              << languages[l].file << " " << it.key().toStdString() << " lacks the form " << c.toStdString();
        }
      } else {
        EXPECT_FALSE(value.toString().isEmpty()) << languages[l].file << " " << it.key().toStdString();
      }
    }
  }
}

// Each row is checked in three catalogs: plain and British English must give the British text,
// American English the American one. The keys of the table then serve twice more, as the exact
// content expected of en_US.json and as the exceptions in the sweep over all keys.
TEST(Catalog, AmericanEnglishOverridesOnlyItsKeys) {
  struct Case {
    const char* key;
    const char16_t* british;
    const char16_t* american;
  };
  // Values are passed as "{0}", so a parameterised text shows its template.
  const Case cases[] = {
      {"terminalc06ecefec8", u"Table colour:", u"Table color:"},
      {"terminal1da51f23eb", u"Amount in roubles", u"Amount in rubles"},
      {"terminalacacd1da84", u"This device is offline. No operations are awaiting synchronisation.",
       u"This device is offline. No operations are awaiting synchronization."},
      {"terminald8bd2a8f94", u"Bills with items found! Finalise or clear them before closing.",
       u"Bills with items found! Finalize or clear them before closing."},
      {"terminalca25d9c93e", u"Takeaway", u"Takeout"},
      {"terminal5c87c10d07", u"Flat / office", u"Apartment / office"},
      {"seedc22c178ef1", u"litre", u"liter"},
      {"terminal0388b38ab5", u"Recognising", u"Recognizing"},
      {"terminal5be67e0ecf", u"Awaiting synchronisation: {0} 🔄", u"Awaiting synchronization: {0} 🔄"},
      {"terminal59acb7aae9",
       u"Could not load the closed session’s data. Check the connection and retry after synchronisation.",
       u"Could not load the closed session’s data. Check the connection and retry after synchronization."},
      {"terminal4610f4e756", u"Please wait for operations to synchronise.", u"Please wait for operations to synchronize."},
      {"terminal48b493a19d", u"Organisation", u"Organization"},
      {"terminal23d67140f3", u"SYNCHRONISED", u"SYNCHRONIZED"},
      {"seede96ae0cf40", u"Crockery and cutlery", u"Tableware and utensils"},
  };
  const AppLocalizationsEnUs us;
  const AppLocalizationsEnGb gb;
  const AppLocalizationsEn en;
  const QStringList placeholder = {u"{0}"_qs};
  QSet<QString> table;
  for (const Case& c : cases) {
    const QString key = QString::fromLatin1(c.key);
    table.insert(key);
    // Both sides are compared as UTF-8 std::string, which gtest prints as text when they differ.
    EXPECT_EQ(en.textForKey(key, placeholder).toStdString(), QString::fromUtf16(c.british).toStdString());
    EXPECT_EQ(gb.textForKey(key, placeholder).toStdString(), QString::fromUtf16(c.british).toStdString());
    EXPECT_EQ(us.textForKey(key, placeholder).toStdString(), QString::fromUtf16(c.american).toStdString());
  }
  EXPECT_EQ(us.terminal5be67e0ecf(u"3"_qs), u"Awaiting synchronization: 3 🔄");

  // The override file holds exactly these keys; American English keeps the
  // British wording everywhere else, "cancelled" and "holiday" included.
  const QJsonObject overrides = dataFile("en_US.json");
  QStringList overridden = overrides.keys();
  QStringList expected(table.begin(), table.end());
  // A QSet has no defined order, so both lists are sorted before they are compared.
  overridden.sort();
  expected.sort();
  EXPECT_EQ(overridden.join(u' ').toStdString(), expected.join(u' ').toStdString());
  EXPECT_EQ(us.terminald8b20a8432(u"12"_qs).toStdString(), "Cancelling the guest bill in check no. 12");
  EXPECT_EQ(us.terminalfbb7b3d965().toStdString(), "HOLIDAY");
  // This key is not in the table, so the sweep below also requires plain English to spell it
  // "recognize".
  EXPECT_EQ(us.staffFaceUnknown().toStdString(), "We could not recognize you. Choose your name.");
  const QStringList args = {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs, u"f"_qs};
  for (int i = 0; i < AppLocalizations::keyCount(); ++i) {
    const QString key = AppLocalizations::keyName(i);
    // British English may not differ from plain English in any key; American English may differ
    // only in the keys of the table.
    EXPECT_EQ(gb.textForKey(key, args), en.textForKey(key, args)) << key.toStdString();
    if (!table.contains(key)) {
      EXPECT_EQ(us.textForKey(key, args).toStdString(), en.textForKey(key, args).toStdString()) << key.toStdString();
    }
  }
}

// Checks pairs of keys that must read the same. The pairs inside the condition leave Russian out:
// there "Удалить" and "УДАЛИТЬ" differ in case, while the other catalogs use one text for both.
// The pairs after it hold in Russian too.
TEST(Catalog, EntriesThatRepeatAnotherKey) {
  for (const auto& c : allCatalogs()) {
    if (c->localeName() != u"ru") {
      EXPECT_EQ(c->statusAccepted(), c->egaisAccepted());
      EXPECT_EQ(c->deleteAction(), c->terminal8a9c96e1e2());
    }
    EXPECT_EQ(c->amountLabel(), c->egaisAmount());
    EXPECT_EQ(c->scanSoundLabel(), c->terminalf0ac698a74());
    EXPECT_EQ(c->paymentMethodCash(), c->seed17755bdba2());
  }
  const AppLocalizationsRu ru;
  EXPECT_EQ(ru.deleteAction(), u"Удалить");
  EXPECT_EQ(ru.terminal8a9c96e1e2(), u"УДАЛИТЬ");
}

// Only English has regional catalogs here: en_GB and en_US get their own, en_AU falls back to en,
// and ru_KZ, ar_AE and es_MX are answered by their language alone. The takeaway text shows that
// the chosen catalog also has the matching content.
TEST(Catalog, LookupByLocale) {
  struct Case {
    Locale locale;
    const char16_t* localeName;
    const char16_t* takeaway;
  };
  const Case cases[] = {
      {Locale(u"en"_qs, u"GB"_qs), u"en_GB", u"Takeaway"}, {Locale(u"en"_qs, u"US"_qs), u"en_US", u"Takeout"},
      {Locale(u"en"_qs, u"AU"_qs), u"en", u"Takeaway"},    {Locale(u"en"_qs), u"en", u"Takeaway"},
      {Locale(u"ru"_qs, u"KZ"_qs), u"ru", u"С собой"},     {Locale(u"kk"_qs, u"KZ"_qs), u"kk", u"Өзімен алып кету"},
      {Locale(u"ar"_qs, u"AE"_qs), u"ar", u"سفري"},        {Locale(u"es"_qs, u"MX"_qs), u"es", u"Para llevar"},
  };
  for (const Case& c : cases) {
    const auto catalog = lookupAppLocalizations(c.locale);
    EXPECT_EQ(catalog->localeName(), QStringView(c.localeName)) << c.locale.name().toStdString();
    EXPECT_EQ(catalog->terminalca25d9c93e(), QStringView(c.takeaway)) << c.locale.name().toStdString();
  }
  // British and plain English give the same texts, so the class of the returned object is checked
  // as well.
  EXPECT_NE(dynamic_cast<AppLocalizationsEnGb*>(lookupAppLocalizations(Locale(u"en"_qs, u"GB"_qs)).get()), nullptr);
  EXPECT_NE(dynamic_cast<AppLocalizationsEnUs*>(lookupAppLocalizations(Locale(u"en"_qs, u"US"_qs)).get()), nullptr);

  const Locale ptBr(u"pt"_qs, u"BR"_qs);
  EXPECT_FALSE(AppLocalizationsDelegate::instance().isSupported(ptBr));
  EXPECT_TRUE(AppLocalizationsDelegate::instance().isSupported(Locale(u"kk"_qs)));
  // EXPECT_THROW would check only the type; catching the error by hand lets the start of its
  // message be compared too. The failure line is reached only when nothing was thrown.
  try {
    lookupAppLocalizations(ptBr);
    ADD_FAILURE() << "no error for pt_BR";
  } catch (const UnsupportedLocaleError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
        u"AppLocalizations.delegate failed to load unsupported locale \"pt_BR\"."_qs));
  }
  EXPECT_THROW(AppLocalizationsDelegate::instance().load(ptBr), UnsupportedLocaleError);
  EXPECT_FALSE(AppLocalizationsDelegate::instance().shouldReload(AppLocalizationsDelegate::instance()));
}

TEST(Catalog, AccessorFallsBackToRussianOutsideAScope) {
  QObject outside;
  const AppLocalizations& a = l10n(&outside);
  const AppLocalizations& b = l10n(nullptr);
  // Comparing addresses shows that an object without a scope and a null context share one Russian
  // catalog instance.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.localeName(), u"ru");
  EXPECT_EQ(TerminalLocalization::l10n(&outside).terminalca25d9c93e(), u"С собой");
}

// Follows one scope through its life: no locale, a locale set, the same one set again, another, an
// unsupported one, and finally deletion. Contexts one and two levels below the host are used, so
// the lookup has to climb through the parents.
TEST(Catalog, AccessorReadsTheScopeOfTheContext) {
  QObject root;
  auto* child = new QObject(&root);
  auto* grandChild = new QObject(child);
  auto* scope = new LocalizationScope(&root);
  EXPECT_EQ(l10n(grandChild).localeName(), u"ru");  // no locale yet
  int changes = 0;
  // The lambda counts through a reference to changes, which outlives the connection because the
  // scope is deleted before the test ends.
  QObject::connect(scope, &LocalizationScope::localizationsChanged, [&] { ++changes; });
  scope->setLocale(Locale(u"en"_qs, u"US"_qs));
  const AppLocalizations& us = l10n(grandChild);
  EXPECT_EQ(us.localeName(), u"en_US");
  EXPECT_EQ(LocalizationScope::of(grandChild), scope);
  scope->setLocale(Locale(u"en"_qs, u"US"_qs));  // same locale: kept
  // The same address as before shows that no new catalog was made, and the count of 1 that no
  // second signal was sent.
  EXPECT_EQ(&l10n(child), &us);
  EXPECT_EQ(changes, 1);
  scope->setLocale(Locale(u"fr"_qs, u"FR"_qs));
  EXPECT_EQ(l10n(grandChild).localeName(), u"fr");
  EXPECT_EQ(us.terminalca25d9c93e(), u"Takeout");  // an earlier catalog stays usable
  // A refused locale leaves the scope as it was: it throws, and the French catalog still answers.
  EXPECT_THROW(scope->setLocale(Locale(u"pt"_qs, u"BR"_qs)), UnsupportedLocaleError);
  EXPECT_EQ(l10n(grandChild).localeName(), u"fr");
  delete scope;
  EXPECT_EQ(l10n(grandChild).localeName(), u"ru");
}

TEST(Catalog, TheNearestScopeAnswersUntilItsHostGoes) {
  QObject root;
  auto* inner = new QObject(&root);
  auto* inside = new QObject(inner);
  auto* beside = new QObject(&root);
  // Being declared after root, outer is destroyed before the object it is attached to.
  LocalizationScope outer(&root);
  outer.setLocale(Locale(u"en"_qs, u"US"_qs));
  auto* nearer = new LocalizationScope(inner);
  nearer->setLocale(Locale(u"fr"_qs, u"FR"_qs));
  EXPECT_EQ(LocalizationScope::of(inside), nearer);
  // A scope answers for its host itself, not only for the objects below it.
  EXPECT_EQ(LocalizationScope::of(inner), nearer);
  EXPECT_EQ(LocalizationScope::of(beside), &outer);
  EXPECT_EQ(l10n(beside).localeName(), u"en_US");
  delete inner;  // its scope goes with it
  // A context created after the inner scope is gone shows that the outer one still answers and
  // nothing refers to the deleted scope.
  auto* after = new QObject(&root);
  EXPECT_EQ(LocalizationScope::of(after), &outer);
  EXPECT_EQ(l10n(after).localeName(), u"en_US");
}

namespace {

// A comment's quote stands for `russian` when it is that text, its placeholders
// (a run of them) written as anything or nothing; a quote ending in an ellipsis
// stands for a beginning of it, one starting with an ellipsis for its end.
bool quoteStandsFor(QString quote, const QString& russian) {
  // A comment spells a line break as a backslash and an n; the Russian text from the JSON holds a
  // real newline.
  quote.replace(u"\\n"_qs, u"\n"_qs);
  static const QRegularExpression placeholders(u"\\{\\d+\\}(?:\\s*\\{\\d+\\})*"_qs);
  QString pattern;
  qsizetype at = 0;
  // Turns the Russian text into a pattern: the literal parts are escaped and each run of
  // placeholders becomes a lazy wildcard that also spans newlines. "Гостей: {0}" thus accepts
  // "Гостей: 4" as well as "Гостей: " with nothing after it.
  for (auto it = placeholders.globalMatch(russian); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    pattern += QRegularExpression::escape(russian.mid(at, m.capturedStart() - at)) + u"[\\s\\S]*?";
    at = m.capturedEnd();
  }
  // Adds what follows the last placeholder, or the whole text if it has none.
  pattern += QRegularExpression::escape(russian.mid(at));
  const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
  if (whole.match(quote).hasMatch()) return true;
  for (const QString& ellipsis : {u"…"_qs, u"..."_qs}) {
    if (quote.endsWith(ellipsis)) {
      // A partial match means the quote ran out while the pattern could still go on, which is what
      // a beginning is: "Комментарий должен…" stands for a longer sentence starting with those
      // words.
      const QRegularExpressionMatch m = whole.match(quote.chopped(ellipsis.size()), 0, QRegularExpression::PartialPreferFirstMatch);
      if (m.hasMatch() || m.hasPartialMatch()) return true;
    }
    // The end is compared literally, not by pattern, so texts with placeholders are left out.
    // Blanks around the rest of the quote are ignored.
    if (quote.startsWith(ellipsis) && !russian.contains(u'{') && russian.endsWith(quote.mid(ellipsis.size()).trimmed()))
      return true;
  }
  return false;
}

}  // namespace

// A digest key tells a reader nothing, so the comment beside its use quotes its
// Russian text; a quote that is not that text misleads exactly that reader.
TEST(Catalog, AQuotedTextBesideADigestKeyIsItsRussianText) {
  const QJsonObject ru = dataFile("ru.json");
  // Matches calls made with a dot; those made with an arrow are not picked up.
  static const QRegularExpression call(u"\\.([a-z][A-Za-z0-9_]*)\\("_qs);
  // Allows backslash escapes inside the quotes, so an escaped quotation mark does not end the text
  // early.
  static const QRegularExpression quoted(u"\"((?:[^\"\\\\]|\\\\.)*)\""_qs);
  static const QRegularExpression digest(u"^terminal[0-9a-f]{10}$"_qs);
  const QString root = qEnvironmentVariable("ZELMORA_SOURCE_DIR") + u"/app";
  int checked = 0;
  QDirIterator files(root, {u"*.cpp"_qs, u"*.h"_qs}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    int lineNumber = 0;
    while (!file.atEnd()) {
      const QString line = QString::fromUtf8(file.readLine());
      ++lineNumber;
      const qsizetype slashes = line.indexOf(u"//");
      if (slashes < 0) continue;
      QStringList keys;
      for (auto it = call.globalMatch(line.left(slashes)); it.hasNext();) {
        const QString name = it.next().captured(1);
        // Keeps only names that have a plain Russian string, which drops ordinary method calls and
        // plural entries.
        if (ru.value(name).isString()) keys << name;
      }
      QStringList quotes;
      for (auto it = quoted.globalMatch(line.mid(slashes)); it.hasNext();) quotes << it.next().captured(1);
      // Quotes pair with the texts called on the line in order; a comment that quotes fewer or more says something else.
      if (keys.isEmpty() || keys.size() != quotes.size()) continue;
      for (qsizetype i = 0; i < keys.size(); ++i) {
        // Readable and seed keys still count when quotes are paired with calls, but only terminal
        // digest keys have their quote compared.
        if (!digest.match(keys[i]).hasMatch()) continue;
        ++checked;
        const QString russian = ru.value(keys[i]).toString();
        // Three characters before the end of root is where "app" begins, so the message shows a
        // path like app/l10n/x.cpp.
        EXPECT_TRUE(quoteStandsFor(quotes[i], russian))
            << path.mid(root.size() - 3).toStdString() << ":" << lineNumber << " quotes \"" << quotes[i].toStdString()
            << "\" beside " << keys[i].toStdString() << " (\"" << russian.toStdString() << "\")";
      }
    }
  }
  // Without this, a wrong root or patterns that match nothing would let the test pass having
  // compared nothing.
  EXPECT_GT(checked, 0) << "no quoted text found under " << root.toStdString();
}
