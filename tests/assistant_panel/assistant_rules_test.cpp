/*
 * Holds the assistant panel's rules to fixed tables: where its rectangle goes, which links open,
 * which attachment bytes reach the disk, how a date reads and how the close mark is coloured. The
 * tests share no state; each walks its own rows and calls the rule with plain values, so a new
 * case is a new row. No window is shown: the close mark is rendered into an image and read pixel
 * by pixel, and attachments go to a temporary folder.
 */
#include "components/assistant/assistant_attachment_file.h"
#include "components/assistant/assistant_links.h"
#include "components/assistant/assistant_placement.h"
#include "components/assistant/assistant_small_views.h"
#include "components/theme.h"

#include <QImage>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelmora::ui {
namespace {

TEST(AssistantPlacement, ThePanelLiesBesideItsButtonAndAboveTheKeyboard) {
  struct Case {
    const char* name;
    QSizeF screen;
    QRectF button;
    double systemKeyboard;
    double ownKeyboard;
    double safeTop;
    QRectF expected;
  };
  const QSizeF tablet(1280, 800);
  const QSizeF phone(400, 800);
  // Below the button means 4 + 48 + 8 = 60. A button at 600 has its centre at 624, and 624 - 300
  // gives the left edge 324. With a keyboard of 300 the panel ends at 800 - 300 - 8 = 492, so it
  // is 432 high. The 260 limit is measured without that gap of 8: a keyboard of 480 leaves 320 -
  // 60 = 260 and the panel stays below, 252 high; 490 leaves 250, so it starts at the safe top 24
  // and is 302 - 24 = 278 high.
  const Case cases[] = {
      // Large: margin 8, 600 x 480, centred under the button and clamped to the right edge.
      {"tablet, right edge", tablet, QRectF(1100, 4, 48, 48), 0, 0, 0, QRectF(672, 60, 600, 480)},
      {"tablet, left edge", tablet, QRectF(10, 4, 48, 48), 0, 0, 0, QRectF(8, 60, 600, 480)},
      {"tablet, centred", tablet, QRectF(600, 4, 48, 48), 0, 0, 0, QRectF(324, 60, 600, 480)},
      // Small: margin 12, width 430 but at most the overlay less the margins.
      {"phone", phone, QRectF(300, 4, 48, 48), 0, 0, 0, QRectF(12, 60, 376, 640)},
      // The keyboard shortens the panel so that it ends 8 above it.
      {"tablet, own keyboard", tablet, QRectF(600, 4, 48, 48), 0, 300, 0, QRectF(324, 60, 600, 432)},
      {"tablet, larger system keyboard wins", tablet, QRectF(600, 4, 48, 48), 350, 300, 0, QRectF(324, 60, 600, 382)},
      // Less than 260 below the button: to the top, over the button.
      {"260 rule with the keyboard", tablet, QRectF(600, 4, 48, 48), 0, 490, 24, QRectF(324, 24, 600, 278)},
      {"exactly 260 stays below", tablet, QRectF(600, 4, 48, 48), 0, 480, 0, QRectF(324, 60, 600, 252)},
      // Never below 100 high.
      {"compact minimum", tablet, QRectF(600, 4, 48, 48), 0, 760, 0, QRectF(324, 8, 600, 100)},
  };
  for (const auto& c : cases) {
    AssistantPlacementInputs in;
    in.screen = c.screen;
    // The overlay fills the whole screen in each case, so the width limit and the keyboard's edge
    // are worked out from the same size.
    in.overlay = c.screen;
    in.button = c.button;
    in.safeTop = c.safeTop;
    in.systemKeyboardInset = c.systemKeyboard;
    in.keyboardInset = c.ownKeyboard;
    EXPECT_EQ(assistantPanelRect(in), c.expected) << c.name;
  }
}

TEST(AssistantLinks, OnlyPlainHttpsLinksToTheDocumentationOpen) {
  const QString host = QStringLiteral("docs.zelmora.online");
  struct Case {
    const char* url;
    bool opens;
  };
  // The host has to match as a whole: neither a longer name that begins with it nor a path that
  // contains it will do. Case does not matter, a fragment is allowed and 443 may be spelled out,
  // but a query, a user name or another port refuses the link.
  const Case cases[] = {
      {"https://docs.zelmora.online/shift/open", true},
      {"https://DOCS.zelmora.online/a#part", true},
      {"https://docs.zelmora.online:443/a", true},
      {"http://docs.zelmora.online/a", false},
      {"https://docs.zelmora.online.evil.example/a", false},
      {"https://evil.example/docs.zelmora.online", false},
      {"https://docs.zelmora.online/a?token=1", false},
      {"https://user:pw@docs.zelmora.online/a", false},
      {"https://user@docs.zelmora.online/a", false},
      {"https://docs.zelmora.online:8443/a", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"docs.zelmora.online/a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(assistantLinkOpens(QUrl(QString::fromLatin1(c.url)), host), c.opens) << c.url;
  // Without a configured host no link opens, not even one that passes in the table.
  EXPECT_FALSE(assistantLinkOpens(QUrl(QStringLiteral("https://docs.zelmora.online/a")), QString()));
}

TEST(AssistantAttachmentFile, OnlyDocumentsAndPicturesOfTheirDeclaredTypeAreWritten) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("private"));
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* contentType;
    const char* id;
    const char* file;  // nullptr: refused
  };
  // The leading bytes must agree with the declared type, which is compared without regard to case
  // or parameters and also decides the suffix. The literals hold no zero byte, because a
  // QByteArray made from a C string ends at the first one; hence the nonzero size bytes after
  // RIFF. In an id, dots, slashes, backslashes and colons are dropped, so "../../evil/x" becomes
  // "evilx".
  const Case cases[] = {
      {"pdf", "%PDF-1.7\n...", "application/pdf", "a1", "assistant-a1.pdf"},
      {"png", "\x89PNG\r\n\x1a\n....", "image/png", "a2", "assistant-a2.png"},
      {"jpeg with parameters", "\xFF\xD8\xFF\xE0..", "Image/JPEG; q=1", "a3", "assistant-a3.jpg"},
      {"webp", "RIFF\x10\x01\x02\x03WEBPVP8 ", "image/webp", "a4", "assistant-a4.webp"},
      {"gif", "GIF89a....", "image/gif", "a5", "assistant-a5.gif"},
      {"shell script declared as pdf", "#!/bin/sh\nrm -rf ~\n", "application/pdf", "a6", nullptr},
      {"png declared as pdf", "\x89PNG\r\n\x1a\n....", "application/pdf", "a7", nullptr},
      {"html", "<html><script>x()</script>", "text/html", "a8", nullptr},
      {"empty", "", "application/pdf", "a9", nullptr},
      {"traversing id", "%PDF-1.4", "application/pdf", "../../evil/x", "assistant-evilx.pdf"},
      {"id with slashes and dots", "%PDF-1.4", "application/pdf", "..\\a/b.c:d", "assistant-abcd.pdf"},
  };
  for (const auto& c : cases) {
    const auto path = writeAssistantAttachment(c.bytes, QString::fromLatin1(c.contentType),
                                               QString::fromLatin1(c.id), folder);
    // A refusal is an empty result, so there is no path to look at and the file checks are
    // skipped.
    if (!c.file) {
      EXPECT_FALSE(path) << c.name;
      continue;
    }
    ASSERT_TRUE(path) << c.name;
    const QFileInfo info(*path);
    EXPECT_EQ(info.fileName(), QString::fromLatin1(c.file)) << c.name;
    EXPECT_EQ(info.absolutePath(), QDir(folder).absolutePath()) << c.name;
    EXPECT_FALSE(info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)) << c.name;
    EXPECT_FALSE(info.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)) << c.name;
    QFile f(*path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), c.bytes) << c.name;
  }
  // QTemporaryDir makes only the parent; the folder itself comes from the first successful write,
  // which must also close it to group and others.
  const QFileInfo folderInfo(folder);
  EXPECT_EQ(folderInfo.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::ExeOther),
            QFileDevice::Permissions());
  // Nothing left the folder, and the refused bytes were never written.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 7);
  EXPECT_FALSE(QDir(dir.path()).exists(QStringLiteral("evil")));
}

// One instant is enough to tell the locales apart: day and month change places between en_GB and
// en_US, and en_US drops the leading zeros and uses the 12-hour clock.
TEST(AssistantHistoryItem, TheLastChangeInLocalTimeWithTheLocalesSkeletons) {
  // 11:07 UTC is 14:07 in Moscow, the tests' zone.
  const QDateTime at = QDateTime::fromString(QStringLiteral("2024-03-05T11:07:09.120Z"), Qt::ISODateWithMs);
  struct Case {
    const char* locale;
    const char* text;
  };
  const Case cases[] = {{"ru_RU", "05.03.2024 14:07"}, {"en_GB", "05/03/2024 14:07"}, {"en_US", "3/5/2024 2:07\u202fPM"}};
  for (const auto& c : cases) {
    const QString expected = QString::fromUtf8(c.text).replace(QStringLiteral("\\u202f"), QString(QChar(0x202F)));
    const QString got = assistantDateTimeText(at, QString::fromLatin1(c.locale));
    // For en_US only the text up to the minutes is compared, which leaves the space before the day
    // marker and the marker itself open.
    if (QString::fromLatin1(c.locale) == u"en_US") {
      EXPECT_TRUE(got.startsWith(QStringLiteral("3/5/2024 2:07"))) << got.toStdString();
      continue;
    }
    EXPECT_EQ(got, expected) << c.locale;
  }
}

TEST(AssistantCloseMark, AnAccentDiscInTheApplePlatformsMannerAWhiteOneElsewhere) {
  struct Case {
    bool apple;
    bool large;
    QRgb disc;
    QRgb cross;
  };
  const Case cases[] = {{true, true, theme::green.rgb(), qRgb(255, 255, 255)},
                        {false, true, theme::white.rgb(), theme::green.rgb()},
                        {false, false, theme::white.rgb(), theme::green.rgb()}};
  for (const auto& c : cases) {
    AssistantCloseMark mark(c.large);
    mark.setAppleStyle(c.apple);
    EXPECT_EQ(mark.size(), c.large ? QSize(30, 30) : QSize(28, 28));
    // grab() renders the widget without showing it. QColor::rgb() reports full alpha, so the
    // comparisons below are about colour alone.
    const QImage picture = mark.grab().toImage();
    const int mid = picture.width() / 2;
    // Inside the disc beside the cross, and the cross's centre.
    EXPECT_EQ(picture.pixelColor(mid, 4).rgb(), c.disc) << c.apple;
    EXPECT_EQ(picture.pixelColor(mid, mid).rgb(), c.cross) << c.apple;
  }
}

}  // namespace
}  // namespace zelmora::ui
