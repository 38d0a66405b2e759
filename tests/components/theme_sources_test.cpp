// The colours that carry a meaning are written once, in the palette the theme
// is built from; a widget that wants the green asks for `theme::green`. The
// check reads the sources under app/ for every way a value can be spelled.

#include "components/theme.h"
#include "utils/palette.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

namespace zelmora::ui {
namespace {

// The spellings of `rgba` in code and style sheets: 0xFF24AC5C, #24AC5C, QColor(0x24, 0xAC, 0x5C).
QRegularExpression spellingsOf(QRgb rgba) {
  const QString hex = QStringLiteral("%1").arg(rgba & 0xFFFFFF, 6, 16, QLatin1Char('0'));
  QStringList bytes;
  for (int i = 0; i < 3; ++i) bytes << QStringLiteral("0x") + hex.mid(2 * i, 2);
  const QString pattern = QStringLiteral("0x%1%2\\b|#%2\\b|%3")
                              .arg(QStringLiteral("%1").arg(qAlpha(rgba), 2, 16, QLatin1Char('0')), hex,
                                   bytes.join(QStringLiteral(",\\s*")));
  return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

TEST(ThemeSources, TheMeaningColoursAreWrittenOnlyInThePalette) {
  const QString root = qEnvironmentVariable("ZELMORA_SOURCE_DIR") + u"/app";
  ASSERT_TRUE(QFile::exists(root + u"/utils/palette.h")) << "ZELMORA_SOURCE_DIR: " << root.toStdString();
  struct Case {
    const char* name;
    QRgb value;
  };
  const Case cases[] = {{"green", palette::green}, {"red", palette::red}, {"orange", palette::orange},
                        {"blue", palette::blue}, {"purple", palette::purple}};
  for (const Case& c : cases) {
    const QRegularExpression spelled = spellingsOf(c.value);
    QStringList found;
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      const QString relative = path.mid(root.size() + 1);
      if (relative == u"utils/palette.h") continue;
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      int lineNumber = 0;
      while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        ++lineNumber;
        if (spelled.match(line).hasMatch()) found << relative + u':' + QString::number(lineNumber);
      }
    }
    EXPECT_TRUE(found.isEmpty()) << c.name << " written again, name it theme::" << c.name << ": "
                                 << found.join(QStringLiteral(", ")).toStdString();
  }
  EXPECT_EQ(theme::green.rgba(), palette::green);
}

// A style sheet takes its colours from the theme too (`.arg(theme::white.name())`): a colour written
// into the sheet's text ("color: white", "#BDBDBD", "rgba(255,255,255,40)") escapes the check above.
TEST(ThemeSources, StyleSheetsSpellNoColour) {
  const QString root = qEnvironmentVariable("ZELMORA_SOURCE_DIR") + u"/app";
  ASSERT_TRUE(QFile::exists(root + u"/utils/palette.h")) << "ZELMORA_SOURCE_DIR: " << root.toStdString();
  // Folders and files whose sheets are still being named by their owners.
  const QStringList notYetNamed = {QStringLiteral("screens/login")};
  // A colour property of a sheet and its value up to the next ';', '}' or the end of the literal.
  const QRegularExpression property(QStringLiteral(R"re((?:color|background|border(?:-[a-z]+)*)\s*:\s*([^;}"]*))re"));
  const QRegularExpression spelled(
      QStringLiteral(R"re(\b(?:white|black|grey|gray|red|green|blue|orange|yellow|purple)\b|#[0-9a-f]{3,8}\b|rgba?\(\s*\d)re"),
      QRegularExpression::CaseInsensitiveOption);
  // A colour word handed to a sheet as a whole argument: .arg(QStringLiteral("white")).
  const QRegularExpression wordArgument(QStringLiteral(R"re(QStringLiteral\("(?:white|black|grey|gray)"\))re"));
  QStringList found;
  QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    const QString relative = path.mid(root.size() + 1);
    if (std::any_of(notYetNamed.begin(), notYetNamed.end(), [&](const QString& p) { return relative.startsWith(p); }))
      continue;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    int lineNumber = 0;
    while (!file.atEnd()) {
      const QString line = QString::fromUtf8(file.readLine());
      ++lineNumber;
      if (line.trimmed().startsWith(u"//") || !line.contains(u'"')) continue;
      bool colour = wordArgument.match(line).hasMatch();
      for (auto it = property.globalMatch(line); !colour && it.hasNext();)
        colour = spelled.match(it.next().captured(1)).hasMatch();
      if (colour) found << relative + u':' + QString::number(lineNumber);
    }
  }
  EXPECT_TRUE(found.isEmpty()) << "colours spelled in style sheets, pass the theme's name(): "
                               << found.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
}  // namespace zelmora::ui
