/*
 * Builds one styled push button that shows either a text or a spinner.
 */
#include "screens/check_editor/editor_button.h"

#include "components/loading_widget.h"
#include "components/theme.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace zelmora::ui {

// Spinning and enabled are independent: a spinning button still takes clicks unless the caller
// disables it too. While it spins no text is set, so look it up by object name.
QPushButton* editorButton(QWidget* parent, const char* name, const QColor& colour, const QString& text, bool spinning,
                          bool enabled, int horizontalPadding) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setMinimumHeight(48);
  button->setEnabled(enabled);
  QColor face = colour;
  // Fades only the face; the text keeps its full colour.
  if (!enabled) face.setAlpha(110);
  // Black texts on the buttons in dark mode, white in light mode.
  const QColor textColour = theme::isDarkMode() ? theme::black : theme::white;
  // HexArgb keeps the alpha: a disabled #00aa00 becomes #6e00aa00, since 110 is 6e in hexadecimal.
  button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;"
                                       "padding:0 %3px;font-weight:bold;font-size:15px;}")
                            .arg(face.name(QColor::HexArgb), textColour.name())
                            .arg(horizontalPadding));
  if (spinning) {
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new LoadingWidget(20, 0, textColour, button), 0, Qt::AlignCenter);
  } else {
    button->setText(text);
  }
  return button;
}

}  // namespace zelmora::ui
