/*
 * Decides whether the receipt options entered by the cashier are complete, and finds the check
 * that a correction refers to. The validators are pure functions of their arguments, while
 * CorrectionSourceLookup keeps the sign, the search flag and the result together. Each of its
 * changes ends in the changed callback, after which a reader can take the new state from the
 * getters.
 */
#include "services/payment/receipt_options.h"

#include "records/check.h"

#include <QRegularExpression>

namespace zelmora::payment {

bool receiptPhoneTextAccepted(const QString& text) {
  static const QRegularExpression pattern(receiptPhonePattern);
  return pattern.match(text).hasMatch();
}

// Whatever is not a digit is dropped, so "900 123-45-67" becomes "+79001234567"; an empty field
// gives the bare prefix.
QString receiptClientPhone(const QString& typed) {
  QString digits;
  for (const QChar c : typed) {
    if (c.isDigit()) digits += c;
  }
  return receiptPhonePrefix + digits;
}

bool electronicCheckParamsAreValid(bool sendFiscalSMS, const QString& phone, bool sendFiscalEmail,
                                   const QString& email) {
  if (sendFiscalEmail && email.isEmpty()) return false;
  if (sendFiscalSMS && phone.isEmpty()) return false;
  return true;
}

bool fiscalCorrectionParamsAreValid(const CorrectionFields& f) {
  if (!f.correctionMode) return true;
  // While a search runs, sourceFound may still hold the previous sign's result, because edit
  // leaves it as it was.
  if (f.sourceSearching) return false;
  if (f.fiscalSign.isEmpty()) return false;
  if (f.correctionType != QLatin1String("0") && f.correctionType != QLatin1String("1")) return false;
  if (f.correctionType == QLatin1String("1") && f.fnsNumber.isEmpty()) return false;
  return f.sourceFound == CorrectionSourceFound::found;
}

CorrectionSourceLookup::CorrectionSourceLookup(Finder finder, std::function<void()> changed)
    : _finder(std::move(finder)), _changed(std::move(changed)) {}

void CorrectionSourceLookup::edit(const QString& fiscalSign) {
  _sign = fiscalSign;
  _entered = !fiscalSign.isEmpty();
  _searching = true;
  _source.reset();
  if (_changed) _changed();
  _timer.stop();
  _timer.startSingleShot(delayMs, [this] { _fire(); });
}

void CorrectionSourceLookup::lookUpNow(const QString& fiscalSign) {
  _timer.stop();
  _sign = fiscalSign;
  _entered = !fiscalSign.isEmpty();
  _fire();
}

void CorrectionSourceLookup::reset() {
  _timer.stop();
  _sign.clear();
  _entered = false;
  _searching = false;
  _found = CorrectionSourceFound::unset;
  _source.reset();
  if (_changed) _changed();
}

// An empty sign is passed to the finder too; without a finder the result is notFound.
void CorrectionSourceLookup::_fire() {
  _source = _finder ? _finder(_sign) : nullptr;
  _found = _source ? CorrectionSourceFound::found : CorrectionSourceFound::notFound;
  _searching = false;
  if (_changed) _changed();
}

}  // namespace zelmora::payment
