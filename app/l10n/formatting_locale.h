#pragma once
// The locale dates and numbers of a screen are written in: that of the
// screen's localization scope once its catalog is loaded, else Russian
// (Russia), the language the texts fall back to.

#include <QLocale>

class QObject;

namespace zelmora::l10n {

QLocale formattingLocale(const QObject* context);

}  // namespace zelmora::l10n
