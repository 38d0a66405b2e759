/*
 * Compares the exact bytes EscPosBuilder writes for texts, fonts, feeds, cuts and images with
 * commands spelled out in hex. The builder is made from a CapabilityProfile, which supplies the
 * code tables and the dots per line, and encodeToCodePage turns text into a table's bytes. The
 * builder collects bytes until they are read or taken, and it remembers the font of the previous
 * streamed text, so the order of calls changes the output.
 */
#include "services/printing/capability_profile.h"
#include "services/printing/code_page.h"
#include "services/printing/escpos_builder.h"
#include "services/printing/printing_error.h"
#include "utils/json.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zelmora::printing {
namespace {

// Adjacent string pieces join before decoding, so the expected bytes can be written one command to
// a piece.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// The profile is read as every outside text: nesting past the readers' bound is refused, not recursed.
TEST(EscPosBuilder, AProfileNestedPastTheBoundIsRefused) {
  const std::string deep = std::string(maxJsonDepth + 8, '[') + std::string(maxJsonDepth + 8, ']');
  // Left without its closing brace so that each check can add its own ending. The first check
  // proves the base itself is accepted, which leaves the nesting as the reason for the refusal in
  // the second.
  const QByteArray base = R"({"dotsPerLine":576,"codeTables":[{"name":"CP866","number":17,"converter":"ibm-866"}])";
  EXPECT_EQ(CapabilityProfile::fromJsonText(base + "}").requireCodeTable(QStringLiteral("CP866")).number, 17);
  EXPECT_THROW(CapabilityProfile::fromJsonText(base + ",\"x\":" + QByteArray::fromStdString(deep) + "}"), PrintingError);
}

// Alignment, bold and size are sent even at their defaults, so nothing carries over from the text
// before. Font and code table are sent when the style names them.
TEST(EscPosBuilder, StyledTextsSendAlignmentBoldSizeThenFontAndCodeTable) {
  const CapabilityProfile profile = CapabilityProfile::load();
  struct Case {
    EscPosStyle style;
    QString text;
    QByteArray expected;
  };
  // Size n is sent as n - 1 in both halves of the byte, for width and height: 2 gives 0x11 and 4
  // gives 0x33. Without a code table the text goes out as UTF-8, so "Чек" takes six bytes, against
  // three in CP866.
  const Case cases[] = {
      {{}, QStringLiteral("A"), hex("1b6100" "1b4500" "1d2100" "41" "0a")},
      {{EscPosAlign::center, 2, true, std::nullopt, std::nullopt}, QStringLiteral("A"),
       hex("1b6101" "1b4501" "1d2111" "41" "0a")},
      {{EscPosAlign::right, 4, false, EscPosFont::b, std::nullopt}, QStringLiteral("A"),
       hex("1b6102" "1b4500" "1d2133" "1b4d01" "41" "0a")},
      {{EscPosAlign::left, 1, false, EscPosFont::a, QStringLiteral("CP866")}, QStringLiteral("Чек"),
       hex("1b6100" "1b4500" "1d2100" "1b4d00" "1b7411" "97a5aa" "0a")},
      {{EscPosAlign::left, 1, false, std::nullopt, std::nullopt}, QStringLiteral("Чек"),
       hex("1b6100" "1b4500" "1d2100" "d0a7d0b5d0ba" "0a")},
  };
  for (const Case& c : cases) {
    // A new builder for each case, because bytes() returns everything collected so far.
    EscPosBuilder builder(profile);
    builder.text(c.text, c.style);
    EXPECT_EQ(builder.bytes().toHex(), c.expected.toHex()) << c.text.toStdString();
  }
}

// The two ways to move the paper differ: feed(1) sends one command with the count in it,
// lineFeeds(2) sends two newline bytes.
TEST(EscPosBuilder, PlainCommands) {
  const CapabilityProfile profile = CapabilityProfile::load();
  EscPosBuilder builder(profile);
  builder.reset();
  builder.setGlobalFont(EscPosFont::b);
  builder.setGlobalFont(EscPosFont::a);
  builder.feed(1);
  builder.lineFeeds(2);
  builder.fullCut();
  EXPECT_EQ(builder.bytes().toHex(), hex("1b40" "1b4d01" "1b4d00" "1b6401" "0a0a" "1d5600").toHex());
}

// Streamed texts send the font part when it differs from the previous text's:
// setting the global font is no text, so the next text in it still names it
// (a printer left in another font by an earlier job would print it wrong).
TEST(EscPosBuilder, StreamedTextsNameTheFontThatDiffersFromThePreviousText) {
  const CapabilityProfile profile = CapabilityProfile::load();
  struct Step {
    std::optional<EscPosFont> globalFont;  // set before the text
    // Wins over the global font for this one text; the next text without its own goes back to the
    // global one.
    std::optional<EscPosFont> ownFont;
    // When the step sets a global font, the command for that comes first here, ahead of the text's
    // own bytes.
    const char* expectedHex;  // ESC $ 0 0 … FS . of the text, then "41 0a"
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::optional<EscPosFont> none;
  const auto a = EscPosFont::a;
  const auto b = EscPosFont::b;
  // In the case "the same font again" the third step sets global B once more. That call sends
  // 1b4d01, but the text adds no font, because the text before it was in B already.
  const Case cases[] = {
      {"no font yet: nothing", {{none, none, "1b240000" "1c2e"}}},
      {"the first text in the global font names it", {{a, none, "1b4d00" "1b240000" "1b4d00" "1c2e"}}},
      {"a separator in A, then global B: the quantity names B",
       {{a, none, "1b4d00" "1b240000" "1b4d00" "1c2e"}, {b, none, "1b4d01" "1b240000" "1b4d01" "1c2e"}}},
      {"the same font again: nothing",
       {{b, none, "1b4d01" "1b240000" "1b4d01" "1c2e"}, {none, none, "1b240000" "1c2e"},
        {b, none, "1b4d01" "1b240000" "1c2e"}}},
      {"the previous text's font after a global font that differs: named again",
       {{b, none, "1b4d01" "1b240000" "1b4d01" "1c2e"}, {a, b, "1b4d00" "1b240000" "1b4d01" "1c2e"}}},
      {"an own font over the global one",
       {{a, none, "1b4d00" "1b240000" "1b4d00" "1c2e"}, {none, b, "1b240000" "1b4d01" "1c2e"},
        {none, none, "1b240000" "1b4d00" "1c2e"}}},
  };
  for (const Case& c : cases) {
    EscPosBuilder builder(profile);
    builder.reset();
    // Drops the reset's bytes so that the first step is compared alone. Taking the bytes empties
    // the buffer but keeps the remembered font, which is what the later steps rely on.
    builder.takeBytes();
    int i = 0;
    for (const Step& step : c.steps) {
      if (step.globalFont) builder.setGlobalFont(*step.globalFont);
      EscPosStyle style;
      style.font = step.ownFont;
      builder.streamedText(QStringLiteral("A"), style);
      EXPECT_EQ(builder.takeBytes().toHex(' ').toStdString(), QByteArray(hex(step.expectedHex) + "A\n").toHex(' ').toStdString())
          << c.name << ", text " << i;
      ++i;
    }
  }
}

// Table names match exactly, so "cp866" is refused. "UTF8" is no table either: a caller printing
// in UTF-8 has to leave the style's code table unset.
TEST(EscPosBuilder, ProfileHoldsTheCodeTablesAndRefusesOthers) {
  const CapabilityProfile profile = CapabilityProfile::load();
  // The number is what the printer is sent to select the table: CP866 goes out as 0x11, which is
  // 17.
  const std::pair<const char*, int> expected[] = {{"CP437", 0},  {"CP850", 2},   {"CP860", 3}, {"CP863", 4},
                                                  {"CP865", 5},  {"CP857", 13},  {"CP1252", 16}, {"CP866", 17},
                                                  {"CP852", 18}, {"CP858", 19}};
  for (const auto& [name, number] : expected) {
    const CodeTable* table = profile.codeTable(QString::fromLatin1(name));
    ASSERT_NE(table, nullptr) << name;
    EXPECT_EQ(table->number, number) << name;
    // Every table's converter exists and writes plain ASCII unchanged.
    EXPECT_EQ(encodeToCodePage(QStringLiteral("Total 12.50"), table->converter), QByteArray("Total 12.50")) << name;
  }
  EXPECT_EQ(profile.dotsPerLine(), 576);
  EscPosBuilder builder(profile);
  for (const char* name : {"cp866", "KOI8-R", "UTF8", ""})
    EXPECT_THROW(builder.text(QStringLiteral("x"), {EscPosAlign::left, 1, false, std::nullopt, QString::fromLatin1(name)}),
                 PrintingError)
        << name;
  // A refused text leaves nothing behind, not even its alignment or size commands.
  EXPECT_TRUE(builder.bytes().isEmpty());
}

// One character outside the page fails the whole text, with no question mark in its place. An
// unknown converter gives the same empty result, so a caller can't tell the two apart.
TEST(EscPosBuilder, CodePagesStopAtACharacterTheyCannotHold) {
  struct Case {
    const char* converter;
    QString text;
    std::optional<QByteArray> expected;
  };
  const Case cases[] = {
      {"ibm-866", QStringLiteral("Итого №"), QByteArray("\x88\xe2\xae\xa3\xae \xfc")},
      {"ibm-866", QStringLiteral("Café"), std::nullopt},
      {"ibm-866", QStringLiteral("Пицца 🍕"), std::nullopt},
      {"ibm-858", QStringLiteral("5 €"), QByteArray("5 \xd5")},
      {"ibm-437", QStringLiteral("Борщ"), std::nullopt},
      {"no-such-code-page", QStringLiteral("x"), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(encodeToCodePage(c.text, c.converter), c.expected) << c.converter << " " << c.text.toStdString();
}

TEST(EscPosBuilder, ImagesAreCentredBandsOfTwentyFourDots) {
  const CapabilityProfile profile = CapabilityProfile::load();
  // 2 columns × 26 rows: a band of 24 and one of 2 rows. Column 0 is black in
  // rows 0 and 25, column 1 mid-grey (printed) in row 9, light grey (not printed) in row 10.
  QImage image(2, 26, QImage::Format_ARGB32);
  image.fill(Qt::white);
  image.setPixel(0, 0, qRgb(0, 0, 0));
  image.setPixel(0, 25, qRgb(0, 0, 0));
  // 127 is the lightest grey that prints; 128 in the next row stays white.
  image.setPixel(1, 9, qRgb(127, 127, 127));
  image.setPixel(1, 10, qRgb(128, 128, 128));
  image.setPixel(1, 11, qRgba(0, 0, 0, 0));  // transparent stays white
  EscPosBuilder builder(profile);
  builder.image(image);
  // After centring and a line spacing of 24 dots, each band gives its column count, low byte
  // first, then three bytes a column with the top dot in the highest bit. Row 9 is the second bit
  // of the second byte: 00 40 00. Row 25 is row 1 of the second band: 40 00 00. The last command
  // restores the default line spacing, without which later text would be set too tight or too
  // loose.
  const QByteArray expected = hex("1b6101" "1b3318"
                                  "1b2a21" "0200" "800000" "004000" "0a"
                                  "1b2a21" "0200" "400000" "000000" "0a"
                                  "1b32");
  EXPECT_EQ(builder.bytes().toHex(), expected.toHex());
}

TEST(EscPosBuilder, WideImagesShrinkToTheLine) {
  const CapabilityProfile profile = CapabilityProfile::load();
  QImage image(1000, 48, QImage::Format_RGB32);
  image.fill(Qt::black);
  EscPosBuilder builder(profile);
  builder.image(image);
  const QByteArray& bytes = builder.bytes();
  // 1000 × 48 becomes 576 wide: "1B 2A 21 40 02" (576 = 0x240) heads the band.
  ASSERT_GE(bytes.size(), 11);
  // Six bytes are skipped: three for centring and three for the line spacing.
  EXPECT_EQ(bytes.mid(6, 5).toHex(), hex("1b2a214002").toHex());
  EXPECT_EQ(bytes.mid(11, 3).toHex(), "ffffff");
}

}  // namespace
}  // namespace zelmora::printing
