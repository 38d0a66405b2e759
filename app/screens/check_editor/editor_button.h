#pragma once
// The check editor's filled buttons: a coloured face with a bold text, or a
// small spinner in its place; faded when disabled.

#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

namespace zelmora::ui {

QPushButton* editorButton(QWidget* parent, const char* name, const QColor& colour, const QString& text, bool spinning,
                          bool enabled, int horizontalPadding);

}  // namespace zelmora::ui
