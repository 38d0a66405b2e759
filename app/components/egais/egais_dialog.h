#pragma once
// The EGAIS pages' dialog of two answers: a title, a text, a cancelling
// action that answers false and a confirming one that answers true. Only its
// buttons close it; false when no navigator shows `context`.

#include "utils/task_fwd.h"

#include <QColor>
#include <QString>

class QWidget;

namespace zelmora::ui {

struct EgaisDialogTexts {
  QString title;
  QString text;
  QString cancel;
  QColor cancelColor;
  QString confirm;
  QColor confirmColor;
};

QCoro::Task<bool> showEgaisChoiceDialog(QWidget* context, EgaisDialogTexts texts);

}  // namespace zelmora::ui
