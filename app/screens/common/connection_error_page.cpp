/*
 * Builds the page once, in its constructor: icon, message and retry button stand in one column
 * between two equal stretches, which keeps the group vertically centred at any window height. The
 * message passes through localizeMessage on its way into the label, and a click on the button runs
 * the callback given by the caller.
 */
#include "screens/common/connection_error_page.h"

#include "components/app_bar.h"
#include "components/icons.h"
#include "components/leading_logo.h"
#include "components/theme.h"
#include "components/ui_text.h"
#include "screens/common/page_message.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::ui {

ConnectionErrorPage::ConnectionErrorPage(const QString& message, std::function<void()> retry,
                                         const QString& staffName, QWidget* parent)
    : PageScreen(parent) {
  setObjectName(QStringLiteral("connectionErrorPage"));
  appBar()->setLeading(new LeadingLogo);
  appBar()->setTitle(staffName);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(100, 0, 100, 0);
  column->setSpacing(0);
  column->addStretch(1);
  column->addWidget(new IconView(Icon::WifiOff, 160, theme::lightGrey), 0, Qt::AlignHCenter);
  column->addSpacing(30);
  _message = makePageMessage(localizeMessage(message), "connectionErrorMessage");
  column->addWidget(_message);
  column->addSpacing(10);
  _retry = new QPushButton(catalogText("terminalcd72d76c9f", QStringLiteral("Повторить попытку")));
  _retry->setObjectName(QStringLiteral("retryButton"));
  _retry->setCursor(Qt::PointingHandCursor);
  _retry->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1.5px solid %1;"
                                       " border-radius: 4px; padding: 8px 16px; }")
                            .arg(theme::grey.name()));
  column->addWidget(_retry, 0, Qt::AlignHCenter);
  column->addStretch(1);
  setBody(body);
  // The callback is moved into the connection, which lives no longer than the page and the button.
  // An empty std::function is skipped, since calling one throws std::bad_function_call.
  connect(_retry, &QPushButton::clicked, this, [retry = std::move(retry)]() {
    if (retry) retry();
  });
}

}  // namespace zelmora::ui
