/*
 * Keeps two replaceable translation hooks and sends each text through the matching one, falling
 * back to the Russian text while that hook is empty.
 */
#include "components/ui_text.h"

namespace zelmora::ui {

namespace {
// Being a function-local static, the hook is constructed on first use, even when a setter runs
// during static initialization.
std::function<QString(const QString&)>& localizer() {
  static std::function<QString(const QString&)> fn;
  return fn;
}
std::function<QString(const char*, const QString&)>& catalog() {
  static std::function<QString(const char*, const QString&)> fn;
  return fn;
}
}  // namespace

QString localizeMessage(const QString& russian) { return localizer() ? localizer()(russian) : russian; }

QString catalogText(const char* key, const QString& russian) {
  return catalog() ? catalog()(key, russian) : russian;
}

void setMessageLocalizer(std::function<QString(const QString&)> fn) { localizer() = std::move(fn); }

void setCatalogLookup(std::function<QString(const char*, const QString&)> fn) { catalog() = std::move(fn); }

}  // namespace zelmora::ui
