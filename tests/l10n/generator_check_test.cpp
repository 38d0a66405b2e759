/*
 * Runs the Python generator in its check-only mode on a temporary copy of the catalog data and
 * looks at its exit code and error output. checkAltered does the work for both tests: it copies
 * the files, lets a callback change the parsed keys, Russian and German objects, writes them back
 * and starts the process. One test passes an edit that does nothing and expects acceptance; the
 * other makes one fault at a time and expects a refusal with a message that names it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

// Runs the generator's data check on a copy of the data altered by `edit`.
struct CheckResult {
  // The generator's own code, or -1 when it could not be started or did not finish in time. The
  // tests expect 0 or 1, so -1 fits neither verdict.
  int exitCode;
  QString errors;
};

CheckResult checkAltered(const std::function<void(QJsonObject& keys, QJsonObject& ru, QJsonObject& de)>& edit) {
  // The folder and everything in it are removed on return, so the edits never touch the real data.
  QTemporaryDir dir;
  const QDir source(QStringLiteral(ZELMORA_L10N_DATA_DIR));
  // Copies the JSON files directly in the data folder, not those in its subfolders.
  for (const QString& f : source.entryList({QStringLiteral("*.json")}, QDir::Files))
    QFile::copy(source.filePath(f), dir.filePath(f));
  auto read = [&](const char* name) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
  };
  auto write = [&](const char* name, const QJsonObject& o) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    // Truncate matters when an edit shortens the document: no tail of the old file may remain
    // after the new JSON.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QJsonDocument(o).toJson());
  };
  QJsonObject keys = read("keys.json"), ru = read("ru.json"), de = read("de.json");
  edit(keys, ru, de);
  write("keys.json", keys);
  write("ru.json", ru);
  write("de.json", de);
  QProcess p;
  // The output path also lies in the temporary folder, so a run leaves nothing behind elsewhere.
  p.start(QStringLiteral(ZELMORA_PYTHON), {QStringLiteral(ZELMORA_L10N_GENERATOR), QStringLiteral("--data"), dir.path(),
                                           QStringLiteral("--out"), dir.filePath(QStringLiteral("out")),
                                           QStringLiteral("--check-only")});
  if (!p.waitForStarted(30000) || !p.waitForFinished(60000)) return {-1, QStringLiteral("the generator did not run")};
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

TEST(CatalogDataCheck, AcceptsTheData) {
  // The three files are still parsed and written again, so this also shows that the round trip
  // alone causes no refusal.
  const CheckResult r = checkAltered([](QJsonObject&, QJsonObject&, QJsonObject&) {});
  EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
}

TEST(CatalogDataCheck, RefusesFaults) {
  struct Case {
    const char* what;
    std::function<void(QJsonObject&, QJsonObject&, QJsonObject&)> edit;
    // A part of the expected error output; the generator may print more around it.
    const char* message;
  };
  const Case cases[] = {
      {"edited Russian text of a digest key",
       [](QJsonObject&, QJsonObject& ru, QJsonObject&) { ru[u"terminalfe4b0c80f0"] = u"Выбрать "_qs; },
       "terminalfe4b0c80f0: its Russian source text digests to"},
      {"seed text of another kind",
       [](QJsonObject& keys, QJsonObject&, QJsonObject&) {
         // toObject() returns a copy, so the changed object has to be stored back under its key
         // two lines below.
         QJsonObject m = keys[u"seed206753aad7"].toObject();
         // The digest of a seed key covers its kind as well as its text, so changing the kind
         // alone breaks the match.
         m[u"kind"] = u"paymentMethod"_qs;
         keys[u"seed206753aad7"] = m;
       },
       "seed206753aad7: its Russian source text digests to"},
      {"translation that drops a placeholder",
       [](QJsonObject&, QJsonObject&, QJsonObject& de) { de[u"terminal5be67e0ecf"] = u"Ausstehend 🔄"_qs; },
       "de.json: terminal5be67e0ecf: placeholders"},
      {"key missing from a language",
       [](QJsonObject&, QJsonObject&, QJsonObject& de) { de.remove(u"terminalfe4b0c80f0"); },
       "de.json: key terminalfe4b0c80f0 is missing"},
      {"Russian text missing",
       [](QJsonObject&, QJsonObject& ru, QJsonObject&) { ru[u"tapsKeg"] = QJsonValue(); },
       "ru.json: tapsKeg has no Russian text"},
      {"plural without other",
       [](QJsonObject&, QJsonObject&, QJsonObject& de) {
         // Replaces the whole entry, leaving "one" as its only form.
         de[u"bonusUnit"] = QJsonObject{{u"one"_qs, u"Punkt"_qs}};
       },
       "de.json: bonusUnit: the form 'other' is required"},
  };
  for (const Case& c : cases) {
    const CheckResult r = checkAltered(c.edit);
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_TRUE(r.errors.contains(QString::fromUtf8(c.message))) << c.what << ": " << r.errors.toStdString();
  }
}
