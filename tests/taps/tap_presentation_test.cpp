// The grid's column count, litre texts in the interface language, the texts
// of failures and the order of the write-off reasons.

#include "components/taps/tap_presentation.h"
#include "l10n/app_localizations.h"
#include "services/taps/taps_repository.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelmora::ui {
namespace {

// Checks the functions that turn tap data into what the screens show, each through a table of
// inputs and expected results, without opening a window. Texts are compared with those of a
// localization object, so a change of wording does not break the failure tests. Column counts stay
// between 2 and 6 on a tablet and between 2 and 3 on a phone. The step from two to three columns
// lies between 509 and 510 pixels on both.
TEST(TapPresentation, GridColumnsFollowTheWidthWithinTheScreensLimits) {
  struct Case {
    bool tablet;
    double width;
    int columns;
  };
  const Case cases[] = {{true, 1000, 5}, {true, 1400, 6}, {true, 2000, 6}, {true, 339, 2}, {true, 0, 2},
                        {false, 600, 3}, {false, 339, 2}, {false, 510, 3}, {false, 1200, 3}, {true, 509, 2}};
  for (const Case& c : cases) EXPECT_EQ(tapGridColumns(c.tablet, c.width), c.columns) << c.tablet << " " << c.width;
  // One long side does not make a tablet: 599 by 1200 is still a phone, while a side of exactly
  // 600 is enough.
  EXPECT_TRUE(tapTabletScreen(1280, 600));
  EXPECT_FALSE(tapTabletScreen(599, 1200));
}

TEST(TapPresentation, LitresShowUpToThreeDecimalsInTheInterfaceLocale) {
  const l10n::AppLocalizationsEn en;
  const l10n::AppLocalizationsDe de;
  struct Case {
    const l10n::AppLocalizations* t;
    double litres;
    const char* text;
  };
  const Case cases[] = {{&en, 12.5, "12.5 l"},   {&en, 30, "30 l"},       {&en, 0.12345, "0.123 l"},
                        {&en, 1234.5, "1234.5 l"}, {&en, 0.0004, "0 l"},  {&en, 2.9996, "3 l"},
                        {&de, 12.5, "12,5 l"},   {&de, 1234.25, "1234,25 l"}};
  for (const Case& c : cases) EXPECT_EQ(tapLitres(*c.t, c.litres), QString::fromUtf8(c.text)) << c.litres;
}

// The type of the exception decides, not its text: a runtime_error whose text equals a known code
// still gets the general message. Unknown and empty codes and a null exception pointer fall back
// to that message too.
TEST(TapPresentation, FailuresShowTheTextOfTheirCode) {
  const l10n::AppLocalizationsEn t;
  struct Case {
    std::exception_ptr error;
    QString text;
  };
  auto code = [](const char* c) { return std::make_exception_ptr(taps::TapsRequestError(c)); };
  const Case cases[] = {
      {code("TAP_HAS_KEG_HISTORY"), t.tapsCannotDelete()},
      {code("CONFIRM_REMAINING_LOSS"), t.tapsChanged()},
      {code("KEG_NOT_AVAILABLE"), t.tapsKegUnavailable()},
      {code("KEG_EXPIRED"), t.tapsExpired()},
      {code("INSUFFICIENT_KEG_VOLUME"), t.tapsInvalidVolume()},
      {code("INVALID_REASON"), t.tapsReasonRequired()},
      {code("LOSS_COMMENT_REQUIRED"), t.tapsLossCommentRequired()},
      {code("INVALID_COMMENT"), t.tapsInvalidComment()},
      {code("INVALID_WRITEOFF_DETAILS"), t.tapsWriteoffDetailsRequired()},
      {code("CZ_NOT_CONNECTED"), t.tapsCzUnavailable()},
      {code("INVALID_TAP_NAME"), t.tapsCheckFields()},
      {code("INVALID_EXPIRY_DATE"), t.tapsCheckFields()},
      {code("REQUEST_FAILED"), t.tapsRequestFailed()},
      {code("SOMETHING_NEW"), t.tapsRequestFailed()},
      {code(""), t.tapsRequestFailed()},
      // A failure without a code: a network or decoding failure, a missing list.
      {std::make_exception_ptr(taps::TapsReplyError("no taps")), t.tapsRequestFailed()},
      {std::make_exception_ptr(std::runtime_error("TAP_HAS_KEG_HISTORY")), t.tapsRequestFailed()},
      {nullptr, t.tapsRequestFailed()},
  };
  for (const Case& c : cases) EXPECT_EQ(_tapError(t, c.error), c.text) << tapErrorCode(c.error).toStdString();
}

// The order is part of the expectation, so the codes are joined and compared as one text.
TEST(TapPresentation, WriteoffReasonsKeepTheFormsOrder) {
  const l10n::AppLocalizationsEn t;
  QStringList codes;
  for (const TapWriteoffReason& r : _tapWriteoffReasons(t)) {
    codes << r.code;
    EXPECT_FALSE(r.text.isEmpty()) << r.code.toStdString();
  }
  EXPECT_EQ(codes.join(u','), QStringLiteral("RETAIL,OWN_USE,PRODUCTION_USE,DONATION,STATE_CONTRACT,BEYOND_EEC_EXPORT,"
                                             "EAS_TRADE,LOSS,DESTRUCTION,CONFISCATION,OTHER,UTILIZATION,EXPIRATION,"
                                             "MISMATCH"));
  // Index 10 counts from zero and is OTHER, the eleventh reason, which ties the code to its own
  // text.
  EXPECT_EQ(_tapWriteoffReasons(t)[10].text, t.tapsLossOther());
}

}  // namespace
}  // namespace zelmora::ui
