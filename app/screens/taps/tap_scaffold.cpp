/*
 * Fills the app bar of a tap page and builds the failure block shown inside one. The block takes
 * its text and callback at construction and has no setters, so a caller makes a new one when its
 * state changes.
 */
#include "screens/taps/tap_scaffold.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/theme.h"
#include "l10n/localization.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::ui {

_TapScaffold::_TapScaffold(QWidget* parent) : PageScreen(parent) { appBar()->setLeading(appBarBackButton(this)); }

void _TapScaffold::setTapTitle(const QString& title) { appBar()->setTitle(title); }

void _TapScaffold::setTapActions(QWidget* actions) {
  // Kept so that tapActions() can return it; the app bar is what shows it.
  _actions = actions;
  appBar()->setActions(actions);
}

_TapError::_TapError(const QString& text, std::function<void()> retry, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tapError"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  _text = new QLabel(text, this);
  _text->setObjectName(QStringLiteral("tapErrorText"));
  _text->setAlignment(Qt::AlignCenter);
  _text->setWordWrap(true);
  _text->setFont(theme::font(15));
  _text->setStyleSheet(QStringLiteral("color:%1").arg(theme::red.name()));
  column->addWidget(_text);
  _retry = new QPushButton(l10n::l10n(this).terminal9e506acb19(), this);  // "Повторить"
  _retry->setObjectName(QStringLiteral("tapRetry"));
  _retry->setCursor(Qt::PointingHandCursor);
  // An empty callback disables the button, which is how callers block a second retry while a
  // request runs.
  _retry->setEnabled(bool(retry));
  _retry->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:8px;padding:6px 16px;color:%1;"
                                       "background:transparent;font-weight:600}"
                                       "QPushButton:disabled{border-color:%2;color:%2}")
                            .arg(theme::green.name(), theme::lightGrey.name()));
  // The callback is copied into the connection because the parameter ends with the constructor. An
  // empty one is not connected, as calling it would throw.
  if (retry) connect(_retry, &QPushButton::clicked, this, [retry] { retry(); });
  column->addWidget(_retry, 0, Qt::AlignHCenter);
}

QString _TapError::text() const { return _text->text(); }

}  // namespace zelmora::ui
