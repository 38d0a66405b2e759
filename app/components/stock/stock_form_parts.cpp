/*
 * Builds the widgets the stock forms share and runs the small steps around sending a document. A
 * form takes a frame from stockFormFrame, fills its column with headings, the date picker and
 * rows, and ends with finishStockForm, which adds the foot and hands the page its body. From then
 * on the same note label carries both the restored message and the outcome of a send. While a send
 * runs the form holds its page with holdStockFormPage, and once the document is recorded
 * closeStockFormLater takes the page off its navigator. The form keeps the values itself: the
 * parts here write back through the pointers and callbacks it passes in.
 */
#include "components/stock/stock_form_parts.h"

#include "components/app_bar.h"
#include "components/loading_button.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/page_screen.h"
#include "components/stock/stock_form_controls.h"
#include "components/stock/stock_theme.h"
#include "components/stock_document_presentation.h"
#include "components/theme.h"
#include "l10n/terminal_messages.h"
#include "utils/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelmora::ui {

// The arrows icon stays at its own size on the left, while the column of the two labels has the
// stretch and takes the remaining width. Both labels start empty, so a row calls showUnit once the
// box is built. The prefix keeps the object names of several kinds of rows apart: a prefix "abc"
// gives "abcUnitBox", "abcUnitName" and "abcUnitGrams".
StockUnitBox::StockUnitBox(const QString& prefix, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(48);
  setObjectName(prefix + QStringLiteral("UnitBox"));
  auto* unitRow = new QHBoxLayout(this);
  unitRow->setContentsMargins(10, 4, 10, 4);
  unitRow->setSpacing(6);
  unitRow->addWidget(new StockIconView(StockIcon::UpDown, 18, theme::grey), 0, Qt::AlignVCenter);
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  _name = new QLabel;
  _name->setObjectName(prefix + QStringLiteral("UnitName"));
  _grams = new QLabel;
  _grams->setObjectName(prefix + QStringLiteral("UnitGrams"));
  _grams->setFont(theme::font(12));
  names->addWidget(_name);
  names->addWidget(_grams);
  unitRow->addLayout(names, 1);
}

void StockUnitBox::showUnit(const StockUnitShown& shown) {
  _name->setText(shown.name);
  // A chosen name is bold at size 16 whatever `unsetSize` says; that size counts only while
  // nothing is chosen, 14 unless the row asks for another.
  _name->setFont(shown.chosen ? theme::font(16, QFont::Bold) : theme::font(shown.unsetSize));
  if (shown.color) {
    QPalette pal = _name->palette();
    pal.setColor(QPalette::WindowText, *shown.color);
    _name->setPalette(pal);
  }
  // A hidden label takes no room in the layout, so without grams the name alone is centred in the
  // box. Visibility is set on each call, because the same box can go from a portion to a unit
  // without grams.
  _grams->setVisible(shown.grams.has_value());
  if (shown.grams) _grams->setText(stockDocumentGrams(this, *shown.grams));
}

void StockUnitBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme::lightGrey, 1));
  p.setBrush(Qt::NoBrush);
  // The half-pixel inset puts the one-pixel pen on the middle of the edge pixels, so the frame is
  // neither cut off by the widget's border nor blurred over two pixels. A box of 100 by 48 draws
  // from 0.5 to 99.5 and from 0.5 to 47.5.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void StockUnitBox::mouseReleaseEvent(QMouseEvent* event) {
  // Accepting the release keeps it from travelling on to the parent widget, even when it does not
  // count as a tap. A finger that slides off the box before lifting cancels the tap, since the
  // release point is then outside rect().
  event->accept();
  if (isEnabled() && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

// Centres the column with a stretch of 1 on either side against its own 100. With `side` 16 and a
// width of 800, 768 pixels remain: the column stops at its maximum of 600 and the stretches share
// the other 168, 84 each. Below the maximum the column takes nearly the whole width. The canvas is
// not yet in the scroll area on return; finishStockForm puts it there after the form is filled.
StockFormFrame stockFormFrame(const QString& scrollName, const QString& columnName, int side) {
  StockFormFrame frame;
  frame.scroll = new QScrollArea;
  frame.scroll->setObjectName(scrollName);
  frame.scroll->setWidgetResizable(true);
  frame.scroll->setFrameShape(QFrame::NoFrame);
  frame.canvas = new QWidget;
  auto* centre = new QHBoxLayout(frame.canvas);
  centre->setContentsMargins(side, 16, side, 40);
  auto* column = new QWidget;
  column->setObjectName(columnName);
  column->setMaximumWidth(600);
  centre->addStretch(1);
  centre->addWidget(column, 100);
  centre->addStretch(1);
  frame.form = new QVBoxLayout(column);
  frame.form->setContentsMargins(0, 0, 0, 0);
  frame.form->setSpacing(10);
  return frame;
}

QLabel* stockFormHeading(const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(theme::font(20, QFont::Bold));
  label->setWordWrap(true);
  return label;
}

// The picker starts from the value `*date` has now, and the callback writes through both pointers
// later, so they must outlive the picker. `*valid` is not touched until the first change, so the
// form sets its first value itself.
StockDocumentDateTimePicker* stockFormDatePicker(DateTime* date, bool* valid, std::function<void()> changed) {
  return new StockDocumentDateTimePicker({.initialDateTime = *date,
                                          .isDarkMode = theme::isDarkMode(),
                                          .isEditable = true,
                                          .isCompact = true,
                                          .onChanged = [date, valid, changed = std::move(changed)](std::optional<DateTime> at) {
                                            *valid = at.has_value();
                                            // An incomplete time leaves the last whole one in
                                            // `*date`. If 10:30 was chosen and the minutes are
                                            // then cleared, `*valid` turns false while `*date`
                                            // still says 10:30, so a form must look at `*valid`
                                            // before it uses the date.
                                            if (at) *date = *at;
                                            // Runs after both values are stored, so the form's
                                            // handler already sees the new state.
                                            if (changed) changed();
                                          }});
}

QPushButton* stockAddRowButton(const QString& name, const QString& text) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  button->setMinimumHeight(44);
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(theme::font(16, QFont::Medium));
  button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1; "
                                       "border-radius: 10px; } QPushButton:disabled { color: %2; border-color: %2; }")
                            .arg(theme::green.name(), theme::lightGrey.name()));
  return button;
}

QLabel* stockFormNote(const QString& name) {
  auto* note = new QLabel;
  note->setObjectName(name);
  note->setWordWrap(true);
  note->setFont(theme::font(15));
  note->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 10px; }")
                          .arg(stock_theme::keptNoteFill.name(), stock_theme::keptNoteText.name()));
  // Hidden explicitly, so that showing the form does not bring the empty note up with it; it
  // appears when one of the show functions below gives it a text.
  note->hide();
  return note;
}

// Returned unhidden, unlike the note: a caller that adds it before the document is recorded has to
// hide it, as addStockFormFoot does.
QLabel* stockSuccessBox(const QString& name) {
  auto* box = new QLabel;
  box->setObjectName(name);
  box->setWordWrap(true);
  box->setAlignment(Qt::AlignCenter);
  box->setFont(theme::font(17, QFont::Medium));
  box->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 14px; padding: 18px; }")
                         .arg(theme::green.name(), theme::white.name()));
  return box;
}

// Returns the inner column, not the widget, so rows added to it later stay together in their place
// on the form, above whatever is appended after this call. The widget belongs to the form's parent
// and takes the column with it.
QVBoxLayout* addStockFormRows(QVBoxLayout* form, const QString& name) {
  auto* rows = new QWidget;
  rows->setObjectName(name);
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  form->addWidget(rows);
  return column;
}

// Appends to the form, so it comes after all the rows and fields. The order on screen is the note,
// the button and the success box; the closing stretch takes the spare height, which keeps the
// parts above it from being spread apart on a tall screen.
StockFormFoot addStockFormFoot(QVBoxLayout* form, const QString& noteName, const char* sendName, const QString& successName,
                               std::function<void()> onSend) {
  StockFormFoot foot;
  foot.note = stockFormNote(noteName);
  form->addWidget(foot.note);
  foot.send = new LoadingButton(sendName);
  foot.send->setMinimumHeight(52);
  // The button is also the context of the connection, so `onSend` lives as long as the button and
  // is dropped with it. What the callback captures must stay valid for that time.
  QObject::connect(foot.send, &QPushButton::clicked, foot.send, std::move(onSend));
  form->addWidget(foot.send);
  foot.success = stockSuccessBox(successName);
  foot.success->hide();
  form->addWidget(foot.success);
  form->addStretch(1);
  return foot;
}

// Each origin has its own wording because the user has to know what happened: not sent at all, or
// sent and not confirmed, before a restart or in this run. There is no default branch, so an
// origin added to the enum needs a case here, or the text stays empty.
void showStockFormRestoredNote(QLabel* note, stock::KeptOrigin origin) {
  QString text;
  switch (origin) {
    case stock::KeptOrigin::NotSentBeforeRestart:
      text = QStringLiteral("Документ не был отправлен до перезапуска терминала. Проверьте значения и отправьте его ещё раз.");
      break;
    case stock::KeptOrigin::UnconfirmedBeforeRestart:
      text = QStringLiteral("Облако не подтвердило документ до перезапуска терминала, и в облаке его нет. Проверьте значения и "
                            "отправьте его ещё раз.");
      break;
    case stock::KeptOrigin::UnconfirmedThisRun:
      text = QStringLiteral("Облако не подтвердило документ, и в облаке его нет. Проверьте значения и отправьте его ещё раз.");
      break;
  }
  note->setText(l10n::localizeTerminalMessage(note, text));
  note->show();
}

// Works on the same label as the restored note, so a send with a known outcome also takes the
// restored message away. The unknown outcome's text tells the user that the values are still in
// the form, so a caller must not clear them in that case.
void showStockFormOutcomeNote(QLabel* note, bool outcomeUnknown) {
  if (!outcomeUnknown) {
    note->hide();
    return;
  }
  note->setText(l10n::localizeTerminalMessage(
      note, QStringLiteral("Облако не ответило: возможно, документ уже сохранён. Все значения остались в форме; перед новой "
                           "отправкой терминал проверит, есть ли документ в облаке.")));
  note->show();
}

StockFormFoot finishStockForm(PageScreen* page, const StockFormFrame& frame, const StockFormFootNames& names,
                              std::optional<stock::KeptOrigin> restored, std::function<void()> onSend) {
  const StockFormFoot foot = addStockFormFoot(frame.form, names.note, names.send, names.success, std::move(onSend));
  // The canvas goes in after its layout is complete: QScrollArea expects the layout to be there
  // when the widget is set. The scroll area owns the canvas from here on.
  frame.scroll->setWidget(frame.canvas);
  page->setBody(frame.scroll);
  // Comes last, when the note already has a parent. Calling show() on a label without one would
  // open it as a window of its own.
  if (restored) showStockFormRestoredNote(foot.note, *restored);
  return foot;
}

// Call it with true before a send and with false on each way out of it, or the page stays closed
// to leaving. A page without a navigator or route just has its back button switched; the app bar,
// however, must exist.
void holdStockFormPage(PageScreen* page, bool held) {
  Navigator* nav = Navigator::of(page);
  if (Route* route = nav ? nav->routeOf(page) : nullptr) route->setBlocksPop(held);
  if (QWidget* back = page->appBar()->findChild<QWidget*>(QStringLiteral("backButton"))) back->setEnabled(!held);
}

void closeStockFormLater(PageScreen* page, qint64 delayMs, std::function<void()> onSaved) {
  // The page can be closed while the delay runs, so the callback holds it weakly and does nothing
  // once it is gone, `onSaved` included.
  QPointer<PageScreen> self(page);
  appClock().callAfter(delayMs, [self, onSaved = std::move(onSaved)] {
    if (!self) return;
    if (onSaved) onSaved();
    // Checked a second time because `onSaved` is the form's own code and may itself remove the
    // page.
    if (!self) return;
    Navigator* nav = Navigator::of(self);
    // Pops this page's own route rather than whichever is on top, and does nothing if the page is
    // no longer in a navigator.
    if (Route* route = nav ? nav->routeOf(self) : nullptr) nav->popRoute(route);
  }, page);
}

}  // namespace zelmora::ui
