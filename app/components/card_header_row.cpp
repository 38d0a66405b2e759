/*
 * Arranges a card's header in one row and gives its parts fixed object names; the badge, title and
 * toggle must be set, while both subtitle fields may be null.
 */
#include "components/card_header_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelmora::ui {

void layOutCardHeader(QWidget& header, const CardHeaderParts& parts) {
  header.setObjectName(QStringLiteral("stockDocumentHeader"));
  auto* row = new QHBoxLayout(&header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  parts.badge->setObjectName(QStringLiteral("stockDocumentBadge"));
  row->addWidget(parts.badge, 0, parts.sideAlignment);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(1);
  parts.title->setObjectName(QStringLiteral("stockDocumentTitle"));
  texts->addWidget(parts.title);
  // The caller's view wins when both are given, and the plain subtitle is then neither named nor
  // added to the layout.
  if (parts.subtitleView) {
    texts->addWidget(parts.subtitleView);
  } else if (parts.subtitle) {
    parts.subtitle->setObjectName(QStringLiteral("stockDocumentSubtitle"));
    texts->addWidget(parts.subtitle);
  }
  row->addLayout(texts, 1);
  parts.toggle->setObjectName(QStringLiteral("stockDocumentToggle"));
  row->addWidget(parts.toggle, 0, parts.sideAlignment);
}

}  // namespace zelmora::ui
