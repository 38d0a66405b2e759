/*
 * Makes a centred, word-wrapped label in the theme's light font; it is returned without a parent,
 * so the caller has to place it in a layout or delete it.
 */
#include "screens/common/page_message.h"

#include "components/theme.h"

#include <QLabel>

namespace zelmora::ui {

QLabel* makePageMessage(const QString& text, const char* objectName) {
  auto* message = new QLabel(text);
  message->setObjectName(QString::fromLatin1(objectName));
  message->setWordWrap(true);
  message->setAlignment(Qt::AlignCenter);
  message->setFont(theme::font(18, QFont::Light));
  message->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
  return message;
}

}  // namespace zelmora::ui
