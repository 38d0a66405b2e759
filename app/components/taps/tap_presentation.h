#pragma once
// What the taps page, the tap cards, the tap form and the tap history show
// alike: the grid's column count, litre amounts, the displayed text of a
// failure and the write-off reasons.

#include <QString>

#include <exception>
#include <vector>

namespace zelmora::l10n {
class AppLocalizations;
}

namespace zelmora::ui {

// A tablet: the shortest side of the screen is at least 600 logical pixels.
bool tapTabletScreen(double width, double height);
// floor(width / 170), 2..6 on a tablet and 2..3 otherwise.
int tapGridColumns(bool tablet, double width);
// "12.5 l": up to three decimals in the interface locale, no grouping.
QString tapLitres(const l10n::AppLocalizations& t, double litres);

// The code of a failure: the message of a TapsRequestError, else empty.
QString tapErrorCode(std::exception_ptr error);
// The displayed text of a failure.
QString _tapError(const l10n::AppLocalizations& t, std::exception_ptr error);

struct TapWriteoffReason {
  QString code;
  QString text;
};
// In the order of the tap form's list of reasons.
std::vector<TapWriteoffReason> _tapWriteoffReasons(const l10n::AppLocalizations& t);

}  // namespace zelmora::ui
