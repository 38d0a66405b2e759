#pragma once
// The large grey message in the middle of a page that has nothing else to
// show (no connection, no access).

#include <QString>

class QLabel;

namespace zelmora::ui {

QLabel* makePageMessage(const QString& text, const char* objectName);

}  // namespace zelmora::ui
