#pragma once
// The text a list shows over its empty scroll area: centred, wrapped, in the
// large semi-bold face, hidden until the list finds it has nothing to show.

class QLabel;
class QString;
class QWidget;

namespace zelmora::ui {

QLabel* makeListEmptyText(QWidget* parent, const QString& objectName);

}  // namespace zelmora::ui
