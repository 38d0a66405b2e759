#pragma once
// Shows a Russian text that the app, the cloud or a device produced in the
// interface language: an exact text, its upper-case form (buttons that
// upper-case their label), or a message with variable parts (templates). A
// text none of them knows comes back unchanged.

#include <QString>
#include <QStringView>

class QObject;

namespace zelmora::l10n {

class AppLocalizations;

// Through the catalog of the context's scope (Russian when none is installed).
QString localizeTerminalMessage(const QObject* context, const QString& text);
QString localizeTerminalMessage(const AppLocalizations& catalog, const QString& text);

// The tables behind the translation (catalog keys of the rows), for tests and tools.
int terminalExactRowCount();
int terminalUpperRowCount();
// The key of the row whose text equals `text`, or a null QString.
QString terminalExactKey(QStringView text);
QString terminalUpperKey(QStringView text);

}  // namespace zelmora::l10n
