#include "screens/settings/settings_placeholder_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/theme.h"

#include <QLabel>

namespace zelmora::ui {

SettingsPlaceholderPage::SettingsPlaceholderPage(QString page, QString title, QWidget* parent)
    : PageScreen(parent), _page(std::move(page)) {
  setObjectName(QStringLiteral("settingsPlaceholderPage"));
  appBar()->setLeading(appBarBackButton(this));
  appBar()->setTitle(title);
  _label = new QLabel(title);
  _label->setObjectName(QStringLiteral("settingsPlaceholderTitle"));
  _label->setAlignment(Qt::AlignCenter);
  _label->setWordWrap(true);
  _label->setFont(theme::font(22, QFont::Light));
  _label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
  setBody(_label);
}

QString SettingsPlaceholderPage::title() const { return _label->text(); }

void SettingsPlaceholderPage::setTitleText(const QString& title) {
  appBar()->setTitle(title);
  _label->setText(title);
}

}  // namespace zelmora::ui
