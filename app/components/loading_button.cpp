/*
 * A push button with a spinner laid over its face. The page drives it through setState, which
 * swaps label and spinner and refreshes the colours when the theme has changed.
 */
#include "components/loading_button.h"

#include "components/loading_widget.h"
#include "components/theme.h"

#include <QHBoxLayout>
#include <QStackedLayout>

namespace zelmora::ui {

LoadingButton::LoadingButton(const char* objectName, QWidget* parent) : QPushButton(parent) {
  setObjectName(QString::fromLatin1(objectName));
  setMinimumHeight(50);
  setCursor(Qt::PointingHandCursor);
  setFont(theme::font(17, QFont::DemiBold));
  auto* stack = new QStackedLayout(this);
  // All layers stay visible together, so the spinner box lies over the button instead of taking
  // turns with other pages.
  stack->setStackingMode(QStackedLayout::StackAll);
  _spinnerBox = new QWidget;
  _spinnerBox->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(_spinnerBox);
  row->setContentsMargins(0, 0, 0, 0);
  _spinner = new LoadingWidget(36, std::nullopt, theme::white);
  // Clicks on the spinner reach the button itself.
  _spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(_spinner, 0, Qt::AlignCenter);
  stack->addWidget(_spinnerBox);
  _spinnerBox->setVisible(false);
  applyStyle();
}

// The label is not stored while loading, so the caller passes it again afterwards. The enabled
// state is not touched here; that is up to the caller.
void LoadingButton::setState(const QString& label, bool loading) {
  _loading = loading;
  setText(loading ? QString() : label);
  _spinnerBox->setVisible(loading);
  _spinner->setVisible(loading);
  // The theme is compared only here, so a switch shows at the next setState; an unchanged theme
  // spares a new style sheet.
  if (theme::isDarkMode() != _dark) applyStyle();
}

void LoadingButton::applyStyle() {
  _dark = theme::isDarkMode();
  const QString disabledBackground = _dark ? theme::darkControl.name() : theme::lightGrey.name();
  const QString disabledText = _dark ? theme::grey.name() : theme::white.name();
  setStyleSheet(QStringLiteral("QPushButton { color: %4; background: %1; border: none; border-radius: 10px; }"
                               " QPushButton:disabled { background: %2; color: %3; }")
                    .arg(theme::green.name(), disabledBackground, disabledText, theme::white.name()));
}

}  // namespace zelmora::ui
