/*
 * Derives the direction from the language's primary subtag and sets it for the whole application.
 */
#include "components/layout_direction.h"

#include <QGuiApplication>

namespace zelmora::ui {

Qt::LayoutDirection layoutDirectionForLanguage(const QString& languageCode) {
  // Cut at the first hyphen or underscore: "ar-AE" and "AR_eg" both give "ar".
  const QString primary = languageCode.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
  return primary == QStringLiteral("ar") ? Qt::RightToLeft : Qt::LeftToRight;
}

void applyLayoutDirection(const QString& languageCode) {
  QGuiApplication::setLayoutDirection(layoutDirectionForLanguage(languageCode));
}

}  // namespace zelmora::ui
