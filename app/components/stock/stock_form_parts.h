#pragma once
// The parts the stock forms (transfer, realization, production, write-off)
// build alike: the scrolled column, the unit box of a row, the add-row
// button, the note and the success box.

#include "services/stock/stock_document_submission.h"
#include "utils/date_time.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

class PageScreen;
class StockDocumentDateTimePicker;

// What a row's unit box shows: the unit's name, bold once one is chosen (else
// at `unsetSize`), in `color` when given, and the grams below for portions.
struct StockUnitShown {
  QString name;
  bool chosen = false;
  int unsetSize = 14;
  std::optional<double> grams;
  std::optional<QColor> color;
};

// The framed unit box of a stock form's row: the arrows, the unit's name and
// its grams below; a tap opens the unit sheet. Named `<prefix>UnitBox`, its
// labels `<prefix>UnitName` and `<prefix>UnitGrams`.
class StockUnitBox final : public QWidget {
 public:
  StockUnitBox(const QString& prefix, std::function<void()> onTap, QWidget* parent = nullptr);
  QLabel* nameLabel() const { return _name; }
  QLabel* gramsLabel() const { return _grams; }
  void showUnit(const StockUnitShown& shown);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> _onTap;
  QLabel* _name = nullptr;
  QLabel* _grams = nullptr;
};

// A form's scroll area over one column, at most 600 pixels wide, centred with
// `side` pixels either side. The caller fills `form` and then sets `canvas`
// as the scroll area's widget.
struct StockFormFrame {
  QScrollArea* scroll = nullptr;
  QWidget* canvas = nullptr;
  QVBoxLayout* form = nullptr;
};
StockFormFrame stockFormFrame(const QString& scrollName, const QString& columnName, int side);

// A heading of a form ("Общая информация", the rows' heading).
QLabel* stockFormHeading(const QString& text);
// The compact date picker of a form, editable, in the theme's mode, from
// `*date`: a change keeps the time chosen in `*date` and whether it is a whole
// one in `*valid`, then calls `changed`. Both belong to the form the picker is in.
StockDocumentDateTimePicker* stockFormDatePicker(DateTime* date, bool* valid, std::function<void()> changed);

// The outlined green button that adds a row; grey while disabled.
QPushButton* stockAddRowButton(const QString& name, const QString& text = QString());
// The amber note of a form (a kept document taken back, an unknown outcome); hidden.
QLabel* stockFormNote(const QString& name);
// The green box a form shows once its document is recorded.
QLabel* stockSuccessBox(const QString& name);

class LoadingButton;

// The rows' box of a stock form on `form`: a column without margins, 4 apart.
QVBoxLayout* addStockFormRows(QVBoxLayout* form, const QString& name);

// The foot the stock forms share, on `form`: the note, the send button (a
// press runs `onSend`), the hidden success box and the closing stretch.
struct StockFormFoot {
  QLabel* note;
  LoadingButton* send;
  QLabel* success;
};
StockFormFoot addStockFormFoot(QVBoxLayout* form, const QString& noteName, const char* sendName, const QString& successName,
                               std::function<void()> onSend);

// The note of a form filled again with a kept document: what is known of its send.
void showStockFormRestoredNote(QLabel* note, stock::KeptOrigin origin);
// After a send: the note that the cloud did not answer when its outcome is unknown, else none.
void showStockFormOutcomeNote(QLabel* note, bool outcomeUnknown);

// The end of a form's build: the foot on `frame.form` (see addStockFormFoot),
// the canvas in its scroll area, that as the page's body, and the restored note.
struct StockFormFootNames {
  QString note;
  const char* send;
  QString success;
};
StockFormFoot finishStockForm(PageScreen* page, const StockFormFrame& frame, const StockFormFootNames& names,
                              std::optional<stock::KeptOrigin> restored, std::function<void()> onSend);

// While a form sends, its page is not left: its route does not pop and the back button is off.
void holdStockFormPage(PageScreen* page, bool held);
// `delayMs` after its document is recorded, `onSaved`, then the page leaves its navigator.
void closeStockFormLater(PageScreen* page, qint64 delayMs, std::function<void()> onSaved);

}  // namespace zelmora::ui
