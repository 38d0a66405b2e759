#pragma once
// The receipt options of the payment screen as plain logic: the electronic
// receipt (SMS, e-mail) and the correction receipt with the lookup of the
// corrected check by its fiscal sign, 500 ms after the last edit.

#include "records/sales_fwd.h"
#include "utils/clock.h"

#include <QString>

#include <functional>
#include <memory>

namespace zelmora::payment {

// The pattern the on-screen keyboard holds the phone field to.
inline const QString receiptPhonePattern = QStringLiteral("^\\+?[0-9]*$");
inline const QString receiptPhonePrefix = QStringLiteral("+7");
bool receiptPhoneTextAccepted(const QString& text);
// The check's clientPhone from the field: "+7" and the digits typed.
QString receiptClientPhone(const QString& typed);

bool electronicCheckParamsAreValid(bool sendFiscalSMS, const QString& phone, bool sendFiscalEmail,
                                   const QString& email);

enum class CorrectionSourceFound { unset, found, notFound };

struct CorrectionFields {
  bool correctionMode = false;
  QString correctionType;
  QString fnsNumber;
  QString fiscalSign;
  bool sourceSearching = false;
  CorrectionSourceFound sourceFound = CorrectionSourceFound::unset;
};
bool fiscalCorrectionParamsAreValid(const CorrectionFields& fields);
// The order field is shown only for a correction on the tax authority's order.
inline bool fnsNumberFieldShown(const CorrectionFields& fields) {
  return fields.correctionMode && fields.correctionType == QLatin1String("1");
}

// The lookup of the corrected check: each edit of the fiscal sign marks it
// searching and (re)starts a 500 ms wait on the app clock; then the finder
// is asked for the local check holding that sign.
class CorrectionSourceLookup final {
 public:
  static constexpr int delayMs = 500;
  using Finder = std::function<std::shared_ptr<sales::Check>(const QString& fiscalSign)>;

  CorrectionSourceLookup(Finder finder, std::function<void()> changed);
  CorrectionSourceLookup(const CorrectionSourceLookup&) = delete;
  CorrectionSourceLookup& operator=(const CorrectionSourceLookup&) = delete;

  void edit(const QString& fiscalSign);
  // Sets the sign and looks it up at once (the payment change's source).
  void lookUpNow(const QString& fiscalSign);
  // The correction switch went off.
  void reset();

  bool fiscalSignEntered() const { return _entered; }
  bool searching() const { return _searching; }
  CorrectionSourceFound found() const { return _found; }
  const std::shared_ptr<sales::Check>& sourceCheck() const { return _source; }
  bool timerPending() const { return _timer.isActive(); }

 private:
  void _fire();

  Finder _finder;
  std::function<void()> _changed;
  QString _sign;
  bool _entered = false;
  bool _searching = false;
  CorrectionSourceFound _found = CorrectionSourceFound::unset;
  std::shared_ptr<sales::Check> _source;
  ClockTimer _timer;
};

}  // namespace zelmora::payment
