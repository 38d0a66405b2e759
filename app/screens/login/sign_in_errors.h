#pragma once
// The error lines of the sign-in pages, chosen by the error code of the last
// attempt, in the interface language of `context`.

#include <QString>

class QLabel;
class QObject;

namespace zelmora::ui {

// The sign-in page: eight named codes, any other code the general line.
QString signInErrorLine(const QObject* context, const QString& code);
// True when `code` is set and none of the sign-in page's eight named codes.
bool isUnknownSignInError(const QString& code);

// The SMS-code page: four named codes, any other code the general line.
QString smsCodeErrorLine(const QObject* context, const QString& code);
bool isUnknownSmsCodeError(const QString& code);

// The red line under a sign-in page's entry that shows its error (empty until there is one).
QLabel* makeSignInErrorLabel(const char* objectName);

}  // namespace zelmora::ui
