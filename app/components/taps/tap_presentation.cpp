/*
 * Gives the taps screens their layout limits and localized texts. For a failed request, _tapError
 * gets the code from tapErrorCode, looks it up in a table built once, and falls back to a general
 * message. The other functions compute their result from the arguments alone.
 */
#include "components/taps/tap_presentation.h"

#include "l10n/app_localizations.h"
#include "services/taps/taps_repository.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>

namespace zelmora::ui {

// The shorter side decides, so turning the device changes nothing: 800 × 600 and 600 × 800 both
// count.
bool tapTabletScreen(double width, double height) { return std::min(width, height) >= 600; }

// One column per full 170 of width, within limits. A width of 900 gives 5, which a tablet keeps
// and a phone cuts to 3; a width of zero or less gives 2.
int tapGridColumns(bool tablet, double width) {
  const int columns = width > 0 ? int(std::floor(width / 170)) : 0;
  return std::clamp(columns, 2, tablet ? 6 : 3);
}

QString tapLitres(const l10n::AppLocalizations& t, double litres) {
  QLocale locale(t.localeName());
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  const double rounded = std::round(litres * 1000) / 1000;
  // Rounding -0.0004 gives negative zero, which equals 0; writing 0.0 instead avoids a minus sign
  // before the zero.
  QString text = locale.toString(rounded == 0 ? 0.0 : rounded, 'f', 3);
  const QString point = locale.decimalPoint();
  // Zeros are cut only behind a decimal separator, which also stops the loop: 12.500 becomes 12.5,
  // and 10.000 becomes 10, not 1.
  if (text.contains(point)) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(point)) text.chop(point.size());
  }
  return text + QLatin1Char(' ') + t.egaisLitres();
}

// A null pointer must be turned away first, as rethrowing it is undefined. Exceptions of other
// types also give an empty code.
QString tapErrorCode(std::exception_ptr error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const taps::TapsRequestError& e) {
    return e.code();
  } catch (...) {
  }
  return {};
}

QString _tapError(const l10n::AppLocalizations& t, std::exception_ptr error) {
  using Text = QString (l10n::AppLocalizations::*)() const;
  // Holds pointers to the text methods, not the texts, so the table can be built once and still
  // answer in the language of each call's `t`.
  static const std::map<QString, Text> texts = [] {
    std::map<QString, Text> m;
    auto put = [&m](std::initializer_list<const char*> codes, Text text) {
      for (const char* code : codes) m[QString::fromLatin1(code)] = text;
    };
    // Several codes may share one message; each becomes its own key.
    put({"TAP_OCCUPIED", "KEG_NOT_CONNECTED", "KEG_ALREADY_CONNECTED", "KEG_OR_OPERATION_ALREADY_EXISTS",
         "OPERATION_ALREADY_USED", "CONFIRM_REMAINING_LOSS"},
        &l10n::AppLocalizations::tapsChanged);
    put({"KEG_NOT_AVAILABLE"}, &l10n::AppLocalizations::tapsKegUnavailable);
    put({"KEG_EXPIRED"}, &l10n::AppLocalizations::tapsExpired);
    put({"INVALID_QUANTITY", "INVALID_KEG_CAPACITY", "INSUFFICIENT_KEG_VOLUME"},
        &l10n::AppLocalizations::tapsInvalidVolume);
    put({"LOSS_REASON_REQUIRED", "INVALID_REASON"}, &l10n::AppLocalizations::tapsReasonRequired);
    put({"LOSS_COMMENT_REQUIRED"}, &l10n::AppLocalizations::tapsLossCommentRequired);
    put({"INVALID_COMMENT"}, &l10n::AppLocalizations::tapsInvalidComment);
    put({"INVALID_WRITEOFF_DETAILS"}, &l10n::AppLocalizations::tapsWriteoffDetailsRequired);
    put({"TAP_HAS_KEG_HISTORY"}, &l10n::AppLocalizations::tapsCannotDelete);
    put({"CZ_PLACE_NOT_CONFIGURED", "CZ_NOT_CONNECTED"}, &l10n::AppLocalizations::tapsCzUnavailable);
    put({"INVALID_TAP", "INVALID_KEG", "INVALID_TAP_NAME", "INVALID_GTIN", "INVALID_BUSINESS_UNIT",
         "INVALID_INGREDIENT", "INVALID_CONNECTION_DATE", "INVALID_EXPIRY_DATE"},
        &l10n::AppLocalizations::tapsCheckFields);
    return m;
  }();
  const auto it = texts.find(tapErrorCode(error));
  // An empty or unlisted code is not in the table and gets the general message.
  return it == texts.end() ? t.tapsRequestFailed() : (t.*(it->second))();
}

// Each entry pairs a fixed code, the same in every language, with its label from `t`. The list is
// built anew on each call, so the labels follow the language passed in.
std::vector<TapWriteoffReason> _tapWriteoffReasons(const l10n::AppLocalizations& t) {
  return {{QStringLiteral("RETAIL"), t.tapsWriteoffRetail()},
          {QStringLiteral("OWN_USE"), t.tapsWriteoffOwnUse()},
          {QStringLiteral("PRODUCTION_USE"), t.tapsWriteoffProductionUse()},
          {QStringLiteral("DONATION"), t.tapsWriteoffDonation()},
          {QStringLiteral("STATE_CONTRACT"), t.tapsWriteoffStateContract()},
          {QStringLiteral("BEYOND_EEC_EXPORT"), t.tapsWriteoffExport()},
          {QStringLiteral("EAS_TRADE"), t.tapsWriteoffEasTrade()},
          {QStringLiteral("LOSS"), t.tapsLossLost()},
          {QStringLiteral("DESTRUCTION"), t.tapsLossDestruction()},
          {QStringLiteral("CONFISCATION"), t.tapsWriteoffConfiscation()},
          {QStringLiteral("OTHER"), t.tapsLossOther()},
          {QStringLiteral("UTILIZATION"), t.tapsLossUtilization()},
          {QStringLiteral("EXPIRATION"), t.tapsLossExpiration()},
          {QStringLiteral("MISMATCH"), t.tapsWriteoffMismatch()}};
}

}  // namespace zelmora::ui
