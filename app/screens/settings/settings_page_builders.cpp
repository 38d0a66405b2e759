#include "screens/settings/settings_page_builders.h"

#include "screens/settings/settings_placeholder_page.h"

#include <map>

namespace zelmora::ui {

namespace {
std::map<QString, SettingsPageBuilder>& settingsPageTable() {
  static std::map<QString, SettingsPageBuilder> table;
  return table;
}
}  // namespace

void SettingsPageBuilders::set(const QString& page, SettingsPageBuilder builder) {
  if (builder) {
    settingsPageTable()[page] = std::move(builder);
  } else {
    settingsPageTable().erase(page);
  }
}

bool SettingsPageBuilders::has(const QString& page) { return settingsPageTable().count(page) > 0; }

QWidget* SettingsPageBuilders::build(const QString& page, const SettingsPageContext& context) {
  const auto it = settingsPageTable().find(page);
  if (it != settingsPageTable().end()) {
    if (QWidget* built = it->second(context)) return built;
  }
  return new SettingsPlaceholderPage(page, context.title);
}

QStringList SettingsPageBuilders::installedPages() {
  QStringList pages;
  for (const auto& [name, builder] : settingsPageTable()) pages << name;
  return pages;
}

}  // namespace zelmora::ui
