#pragma once
// The history of a check or a reservation as timed lines: one line per entry
// (time, label, then its coloured text parts), a date line before each new
// local date when the entries span more than one, and a border above and
// below. Entries with no text are left out; no lines, no border.

#include "utils/json.h"

#include <QColor>
#include <QDateTime>
#include <QWidget>

#include <vector>

class QLabel;

namespace zelmora::ui {

class OperationHistory final : public QWidget {
  Q_OBJECT

 public:
  OperationHistory(QColor borderColor, bool darkMode, QString deviceMode, std::vector<Json> entries,
                   QWidget* parent = nullptr);

  // The lines as shown, date lines included (for tests): "HH:mm:ss text".
  QStringList lines() const { return _lines; }
  bool hasBorder() const { return _hasBorder; }

  // An entry's time in local time: a zone designator converts, none is local already.
  static QDateTime localTimeOf(const QString& isoText);
  // The whole text of an entry as drawn (label, parts, runs), empty when not drawn.
  static QString entryText(const Json& entry);
  // The rich text of the entry's line.
  static QString entryHtml(const Json& entry, bool darkMode);

 private:
  QStringList _lines;
  bool _hasBorder = false;
};

}  // namespace zelmora::ui
