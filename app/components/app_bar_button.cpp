/*
 * Makes the bar's buttons in layers: the icon and back buttons start from the plain square one and
 * add their content. The widgets are returned without a parent, so the caller must place them in a
 * layout or own them.
 */
#include "components/app_bar_button.h"

#include "components/navigator.h"
#include "components/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace zelmora::ui {

QPushButton* appBarButton(const char* objectName) {
  auto* b = new QPushButton;
  b->setObjectName(QString::fromLatin1(objectName));
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setFixedSize(theme::appBarButtonSide, theme::appBarButtonSide);
  b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; }"
                                  " QPushButton:pressed { background: %2; border-radius: 24px; }")
                       .arg(theme::white.name(), theme::glint(40).name(QColor::HexArgb)));
  return b;
}

QPushButton* appBarIconButton(const char* objectName, Icon icon, int iconSize) {
  QPushButton* b = appBarButton(objectName);
  b->setIcon(makeIcon(icon, iconSize, theme::white));
  b->setIconSize(QSize(iconSize, iconSize));
  return b;
}

QPushButton* appBarBackButton(QWidget* page) {
  QPushButton* b = appBarButton("backButton");
  b->setText(QStringLiteral("←"));
  b->setFont(theme::font(24));
  // The page may be destroyed before the button, and the guarded pointer then turns null instead
  // of dangling. The navigator is looked up at the click, so the page need not be inside one when
  // the button is made.
  QPointer<QWidget> target(page);
  QObject::connect(b, &QPushButton::clicked, b, [target] {
    if (!target) return;
    if (Navigator* nav = Navigator::of(target)) nav->maybePop();
  });
  return b;
}

QWidget* appBarActionRow(QWidget* button) {
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, theme::appBarTrailingInset, 0);
  row->addWidget(button);
  return actions;
}

}  // namespace zelmora::ui
