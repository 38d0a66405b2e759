/*
 * Fills the app bar from the constructor's arguments and centres a single message between two
 * equal stretches. The two static methods supply the usual messages, and the constructor localizes
 * whichever text it receives.
 */
#include "screens/common/restricted_page.h"

#include "components/app_bar.h"
#include "components/leading_logo.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "components/ui_text.h"
#include "screens/common/page_message.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelmora::ui {

// Gives the Russian source text, not a translation: the constructor passes it through
// localizeMessage, so callers hand it over as it is.
QString RestrictedPage::noAccessMessage() {
  return QStringLiteral(
      "У Вас нет доступа к этому разделу приложения. Запросите доступ у администратора Вашего заведения.");
}

QString RestrictedPage::terminalOnlyMessage() {
  return QStringLiteral("Этот раздел приложения доступен только из кассового терминала.");
}

RestrictedPage::RestrictedPage(bool hideLogo, const QString& message, RebuildEvents* rebuildEvents,
                               const QString& staffName, QWidget* parent)
    : PageScreen(parent) {
  setObjectName(QStringLiteral("restrictedPage"));
  // The logo is created only when it is wanted; otherwise the bar's leading place is left
  // untouched.
  if (!hideLogo) appBar()->setLeading(new LeadingLogo);
  appBar()->setTitle(staffName);
  if (rebuildEvents) appBar()->setActions(new TrailingButtons(rebuildEvents));

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(100, 0, 100, 0);
  _message = makePageMessage(localizeMessage(message), "restrictedMessage");
  column->addStretch(1);
  column->addWidget(_message);
  column->addStretch(1);
  setBody(body);
}

}  // namespace zelmora::ui
