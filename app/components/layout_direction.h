#pragma once
// The window is laid out right to left for Arabic, left to right otherwise.

#include <QString>
#include <Qt>

namespace zelmora::ui {

// `languageCode` as the interface language names it: "ar", "ar-AE", "ru", "en-GB", …
Qt::LayoutDirection layoutDirectionForLanguage(const QString& languageCode);
// Sets the application's layout direction for the interface language.
void applyLayoutDirection(const QString& languageCode);

}  // namespace zelmora::ui
