/*
 * Draws the state of a MarkingCodeCheck and passes the user's actions back to it. The panel and
 * the code list keep no copy of that state: each listens to the check's changed signal and reads
 * everything again in its refresh. Buttons and camera detections call the check, which changes its
 * members and so triggers the next refresh. The tap choice is a separate coroutine that shows a
 * bottom sheet and returns the chosen tap, or null.
 */
#include "screens/scanning/marking_panel.h"

#include "components/bottom_sheet.h"
#include "components/camera_scanner_view.h"
#include "components/icons.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/draft_tap.h"
#include "screens/scanning/marking_code_check.h"
#include "screens/scanning/scanning_theme.h"
#include "services/scanning/scanned_code_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

QPushButton* markingPanelButton(const QString& text, const QColor& color, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(40);
  b->setFont(theme::font(14, QFont::DemiBold));
  b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 8px; "
                                  "padding: 0 16px; } QPushButton:disabled { background: %2; }")
                       .arg(color.name(), theme::lightGrey.name(), theme::white.name()));
  return b;
}

// takeAt hands over the layout item, which is deleted here at once. The widget waits for the event
// loop, because a refresh can be running inside the click of a remove button in that very row.
void clearMarkingRows(QVBoxLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
}

}  // namespace

// Works on the text without parsing a date: "2025-03-14T00:00" becomes "14.03.25". Text that is
// shorter than ten characters or lacks the dashes at positions 4 and 7 is returned as it came.
QString markingExpiryText(const QString& expireDate) {
  if (expireDate.size() < 10 || expireDate.at(4) != u'-' || expireDate.at(7) != u'-') return expireDate;
  return expireDate.mid(8, 2) + u'.' + expireDate.mid(5, 2) + u'.' + expireDate.mid(2, 2);
}

// ---- Marking panel ----------------------------------------------------------------

MarkingPanel::MarkingPanel(MarkingCodeCheck& check, QWidget* parent) : QWidget(parent), _check(check) {
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(10);

  _status = new QLabel(this);
  _status->setObjectName(QStringLiteral("markingStatus"));
  _status->setWordWrap(true);
  _status->setFont(theme::font(14));
  column->addWidget(_status);

  _ignore = markingPanelButton(t.terminal47d09b5bb3(), theme::red, this);  // "ИГНОРИРОВАТЬ ПРОВЕРКУ"
  connect(_ignore, &QPushButton::clicked, this, [this] { _check.ignoreCheckError(); });
  column->addWidget(_ignore, 0, Qt::AlignLeft);

  _chooseTap = markingPanelButton(t.terminal18c6fedeef(), theme::green, this);  // "ВЫБРАТЬ КРАН"
  // Passing true allows the check to open the tap sheet when it cannot decide by itself. The
  // returned task is not kept, as a QCoro coroutine runs on without it.
  connect(_chooseTap, &QPushButton::clicked, this, [this] { _check.prepareConnectedKeg(true); });
  column->addWidget(_chooseTap, 0, Qt::AlignLeft);

  _ignored = new QLabel(t.terminalbb30c0cc46(), this);  // "Ошибка маркировки проигнорирована. Продажа товара будет НЕЗАКОННОЙ."
  _ignored->setWordWrap(true);
  _ignored->setFont(theme::font(14, QFont::Bold));
  _ignored->setStyleSheet(QStringLiteral("color: %1;").arg(theme::orange.name()));
  column->addWidget(_ignored);

  _progress = new LoadingWidget(32, 0, std::nullopt, this);
  column->addWidget(_progress, 0, Qt::AlignLeft);

  _camera = new CameraScannerView(CameraCodeFormat::ean13 | CameraCodeFormat::ean8 | CameraCodeFormat::dataMatrix, this);
  _camera->setFixedSize(320, 220);
  connect(_camera, &CameraScannerView::detected, this, [this](const std::vector<DetectedCode>& codes) {
    std::vector<QString> texts;
    // Each detection is turned into text from its raw bytes and its decoded text before it reaches
    // the check, which compares these texts with the code it handled last.
    for (const DetectedCode& code : codes) texts.push_back(scanning::cameraCodeText(code.rawBytes, code.text));
    _check.onCameraCodes(std::move(texts));
  });
  column->addWidget(_camera, 0, Qt::AlignLeft);

  connect(&_check, &MarkingCodeCheck::changed, this, &MarkingPanel::refresh);
  // The signal reports only later changes, so the first state has to be drawn by hand.
  refresh();
}

MarkingPanel::~MarkingPanel() = default;

// May run often, since the check reports every step of a scan. It only sets properties on widgets
// made once in the constructor, so the camera view is not rebuilt between steps.
void MarkingPanel::refresh() {
  const bool statusShown = _check.showsStatusLine();
  _status->setVisible(statusShown);
  if (statusShown) {
    _status->setText(l10n::localizeTerminalMessage(this, scanning::cleanString(_check.statusLineText())));
    _status->setStyleSheet(
        QStringLiteral("color: %1;").arg((_check.statusLineIsGrey() ? theme::grey : theme::red).name()));
  }
  _ignore->setVisible(_check.showsIgnoreButton());
  _chooseTap->setVisible(_check.showsChooseTapButton());
  _ignored->setVisible(_check.ignoreMarkCheckError);
  _progress->setVisible(_check.showsProgress());
  const bool cameraShown = _check.showsCamera();
  _camera->setVisible(cameraShown);
  // There are three cases: wanted and on screen starts the camera, not wanted stops it, and wanted
  // while the panel is still hidden does nothing, because showEvent will start it.
  if (cameraShown && isVisible())
    _camera->start();
  else if (!cameraShown)
    _camera->stop();
}

// Covers the refresh made in the constructor, when the panel was not visible yet and the camera
// was left off.
void MarkingPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_check.showsCamera()) _camera->start();
}

// Stops the camera even if the check still wants it, so it does not go on scanning for a panel
// nobody sees.
void MarkingPanel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _camera->stop();
}

// ---- Checked codes -----------------------------------------------------------------

MarkingSystemBadge::MarkingSystemBadge(QWidget* parent) : QWidget(parent) { setFixedSize(88, 26); }

void MarkingSystemBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel is taken off each side, which leaves 87 by 25 inside the fixed 88 by 26.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(scanning_theme::markingBadge);
  p.drawRoundedRect(box, 6, 6);
  // A tick in a square: the code is known to the marking system.
  const QRectF mark(6, 5, 16, 16);
  p.setBrush(scanning_theme::markingMark);
  p.drawRoundedRect(mark, 3, 3);
  p.setPen(QPen(scanning_theme::markingBadge, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath tick;
  // With the square from (6, 5) to (22, 21) the tick runs (9.5, 13), (13, 17), (19, 9). It is
  // drawn in the badge colour, so it looks cut out of the square; moving the square moves the tick
  // with it.
  tick.moveTo(mark.left() + 3.5, mark.center().y());
  tick.lineTo(mark.left() + 7, mark.bottom() - 4);
  tick.lineTo(mark.right() - 3, mark.top() + 4);
  p.drawPath(tick);
  p.setPen(theme::white);
  p.setFont(theme::font(8, QFont::Bold));
  // The text starts at 26, four pixels right of the square, and has 60 by 24 pixels for its two
  // lines. A longer caption needs a larger fixed size.
  p.drawText(QRectF(26, 1, width() - 28, height() - 2), Qt::AlignVCenter | Qt::AlignLeft,
             QStringLiteral("ЧЕСТНЫЙ\nЗНАК"));
}

CheckedCodesList::CheckedCodesList(MarkingCodeCheck& check, QWidget* parent) : QWidget(parent), _check(check) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(8);
  auto* heading = new QLabel(l10n::l10n(this).terminal6899dab5e6(), this);  // "Проверенные коды маркировки:"
  heading->setFont(theme::font(14, QFont::Bold));
  heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme::green.name()));
  column->addWidget(heading);
  // The rows have a layout of their own, so that clearing them in refresh leaves the heading in
  // place.
  _rows = new QVBoxLayout;
  _rows->setSpacing(6);
  column->addLayout(_rows);
  connect(&_check, &MarkingCodeCheck::changed, this, &CheckedCodesList::refresh);
  refresh();
}

// Rebuilds all rows on each change, so row numbers always match the positions in scannedCodes.
void CheckedCodesList::refresh() {
  clearMarkingRows(_rows);
  const auto& t = l10n::l10n(this);
  // Codes can be taken off one by one only while codes are added to a line already in the check;
  // the keg code of a tap sale is replaced by choosing another tap.
  const bool removable = _check.markingOnly() && !_check.tapSaleEnabled();
  for (int i = 0; i < int(_check.scannedCodes.size()); ++i) {
    const auto& code = _check.scannedCodes[size_t(i)];
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new MarkingSystemBadge(row));
    line->addWidget(new IconView(Icon::CheckCircle, 20, theme::green, row));
    // Only the shown text is cleaned; the check keeps the code as it was, which its duplicate test
    // and the save rely on.
    QString text = scanning::cleanString(code->code);
    if (code->expireDate) text += t.terminal7e6f8e5b01(markingExpiryText(*code->expireDate));  // ", годен до: {0}"
    auto* label = new QLabel(text, row);
    label->setObjectName(QStringLiteral("checkedCode"));
    label->setWordWrap(true);
    label->setFont(theme::font(13));
    line->addWidget(label, 1);
    if (removable) {
      auto* remove = new QPushButton(row);
      remove->setObjectName(QStringLiteral("removeCode"));
      remove->setFixedSize(32, 32);
      remove->setIcon(makeIcon(Icon::Close, 18, theme::white));
      remove->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 16px; } "
                                           "QPushButton:disabled { background: %2; }")
                                .arg(theme::red.name(), theme::lightGrey.name()));
      // Mirrors the guard in removeScannedCode, so the button does not look usable while a press
      // would be ignored.
      remove->setEnabled(!_check.isCheckingCode && !_check.isSaving);
      // The captured index stays right because each removal reports a change and rebuilds the
      // rows: after row 0 of three goes, the former row 1 is made anew with index 0.
      connect(remove, &QPushButton::clicked, this, [this, i] { _check.removeScannedCode(i); });
      line->addWidget(remove);
    }
    _rows->addWidget(row);
  }
  // Hides the heading together with the rows when no code is left.
  setVisible(!_check.scannedCodes.empty());
}

// Counts layout items, so rows that were cleared but still wait for deletion are not included.
int CheckedCodesList::rowCount() const { return _rows->count(); }

// An index outside the list gives an empty string, because itemAt returns null for it.
QString CheckedCodesList::rowText(int index) const {
  QLayoutItem* item = _rows->itemAt(index);
  auto* label = item && item->widget() ? item->widget()->findChild<QLabel*>(QStringLiteral("checkedCode")) : nullptr;
  return label ? label->text() : QString();
}

// Null for an index outside the list and also for a row that was built without a remove button.
QPushButton* CheckedCodesList::removeButton(int index) const {
  QLayoutItem* item = _rows->itemAt(index);
  return item && item->widget() ? item->widget()->findChild<QPushButton*>(QStringLiteral("removeCode")) : nullptr;
}

// ---- Tap choice ------------------------------------------------------------------

QCoro::Task<std::shared_ptr<sales::DraftTap>> chooseTapSheet(QWidget* context,
                                                             std::vector<std::shared_ptr<sales::DraftTap>> taps) {
  // Without a navigator the choice counts as dismissed, so callers need to handle only one empty
  // result.
  Navigator* navigator = context ? Navigator::of(context) : Navigator::root();
  if (!navigator) co_return std::shared_ptr<sales::DraftTap>();
  auto* sheet = new QWidget;
  sheet->setObjectName(QStringLiteral("tapChoiceSheet"));
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(16, 16, 16, 24);
  column->setSpacing(4);
  auto* title = new QLabel(l10n::l10n(context).terminal73944a7ef4(), sheet);  // "Выберите кран"
  title->setAlignment(Qt::AlignCenter);
  title->setFont(theme::font(theme::dialogTitleSize, QFont::DemiBold));
  column->addWidget(title);
  column->addSpacing(8);
  // Declared before the buttons and captured by reference, because they are built into the sheet
  // before its route exists. A click that finds it null does nothing.
  Route* route = nullptr;
  for (int i = 0; i < int(taps.size()); ++i) {
    auto* b = new QPushButton(taps[size_t(i)]->name, sheet);
    b->setObjectName(QStringLiteral("tapChoice"));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(48);
    b->setFont(theme::font(16, QFont::Bold));
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                    "border-bottom: 1px solid %2; }")
                         .arg(theme::green.name(), theme::divider.name(QColor::HexArgb)));
    // The button's position travels as the route's result and is turned back into a tap after the
    // wait.
    QObject::connect(b, &QPushButton::clicked, sheet, [&route, navigator, i] {
      if (route) navigator->popRoute(route, i);
    });
    column->addWidget(b);
  }
  route = showModalBottomSheet(navigator, sheet);
  // The list was taken by value, so the index still refers to the same taps however long the sheet
  // stays open.
  const QVariant chosen = co_await route->result();
  route = nullptr;
  // An invalid value means the sheet was closed without a choice. It must be tested before toInt,
  // which would turn it into 0 and pick the first tap.
  if (!chosen.isValid()) co_return std::shared_ptr<sales::DraftTap>();
  const int index = chosen.toInt();
  if (index < 0 || index >= int(taps.size())) co_return std::shared_ptr<sales::DraftTap>();
  co_return taps[size_t(index)];
}

}  // namespace zelmora::ui
