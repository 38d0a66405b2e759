/*
 * Builds a word-wrapping label that is put in no layout, so the caller has to place it as well as
 * show it.
 */
#include "components/list_empty_text.h"

#include "components/theme.h"

#include <QLabel>

namespace zelmora::ui {

QLabel* makeListEmptyText(QWidget* parent, const QString& objectName) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setFont(theme::font(20, QFont::DemiBold));
  label->hide();
  return label;
}

}  // namespace zelmora::ui
