#include "screens/writeoffs/writeoff_add_page.h"

#include "l10n/localization.h"
#include "screens/settings/settings_placeholder_page.h"

namespace zelmora::ui {

namespace {
WriteoffAddPageBuilder& writeoffAddBuilder() {
  static WriteoffAddPageBuilder builder;
  return builder;
}
}  // namespace

void setWriteoffAddPageBuilder(WriteoffAddPageBuilder builder) { writeoffAddBuilder() = std::move(builder); }

QWidget* buildWriteoffAddPage(const WriteoffAddPageContext& context) {
  if (writeoffAddBuilder()) return writeoffAddBuilder()(context);
  auto* page = new SettingsPlaceholderPage(QStringLiteral("WriteoffAddPage"), QString());
  page->setObjectName(QStringLiteral("WriteoffAddPage"));  // found by the name of the form it stands for
  page->setTitleText(l10n::l10n(page).terminale087cc81c5());  // "Списания"
  return page;
}

}  // namespace zelmora::ui
