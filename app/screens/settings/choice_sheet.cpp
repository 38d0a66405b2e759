/*
 * Builds a tappable row that shows a current value, and a column of buttons that reports which
 * entry was pressed. Neither widget stores a setting: the row emits tapped(), the sheet emits
 * chosen() with the entry's position in the list it was given. The owner opens and closes the
 * sheet, saves the choice and puts the new text back with setValue().
 */
#include "screens/settings/choice_sheet.h"

#include "components/settings_icons.h"
#include "components/theme.h"
#include "screens/common/centred_scroll_column.h"
#include "screens/settings/settings_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {
// Muted text is grey in both themes; only the normal colour follows dark mode.
QColor selectorTextColor(bool muted) {
  if (muted) return theme::grey;
  return theme::isDarkMode() ? theme::white : theme::black;
}
}  // namespace

SelectorRow::SelectorRow(SettingsGlyph glyph, QString leadingText, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("selectorRow"));
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(52);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 8, 12, 8);
  row->setSpacing(12);
  // The picture slot is settled here for the life of the row: _leadingText exists only if the
  // first text is not empty.
  if (!leadingText.isEmpty()) {
    _leadingText = new QLabel(leadingText);
    _leadingText->setObjectName(QStringLiteral("selectorFlag"));
    _leadingText->setFont(theme::font(24));
    row->addWidget(_leadingText);
  } else {
    row->addWidget(new SettingsGlyphView(glyph, 24, theme::grey));
  }
  _value = new QLabel;
  _value->setObjectName(QStringLiteral("selectorValue"));
  _value->setFont(theme::font(16));
  // Keeps QLabel from guessing rich text, so a value such as "<b>" shows as typed.
  _value->setTextFormat(Qt::PlainText);
  // The stretch of 1 gives the value all spare width and holds the chevron at the far edge.
  row->addWidget(_value, 1);
  row->addWidget(new SettingsGlyphView(SettingsGlyph::ChevronDown, 22, theme::grey));
}

// The colour is fixed into the style sheet at the time of the call, so after a switch of theme the
// owner must call this again. The box itself needs no call, as paintEvent() reads the theme on
// each paint.
void SelectorRow::setValue(const QString& text, bool muted) {
  _muted = muted;
  _value->setText(text);
  _value->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(selectorTextColor(muted).name()));
}

// Has no effect on a row built with an empty leading text, which holds a glyph instead.
void SelectorRow::setLeadingText(const QString& text) {
  if (_leadingText) _leadingText->setText(text);
}

QString SelectorRow::value() const { return _value->text(); }

void SelectorRow::paintEvent(QPaintEvent*) {
  const bool dark = theme::isDarkMode();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(dark ? theme::black : theme::lightGrey, 1));
  p.setBrush(dark ? theme::black : theme::white);
  // The half-pixel inset centres the 1-pixel pen inside the widget: at a width of 300 the outline
  // runs from 0.5 to 299.5 and is not clipped.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void SelectorRow::mouseReleaseEvent(QMouseEvent* event) {
  // A press that is dragged off the row and released outside does not count as a tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Q_EMIT tapped();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

ChoiceSheet::ChoiceSheet(const QString& title, const QStringList& entries, std::optional<int> defaultEntry,
                         QWidget* parent)
    : QWidget(parent), _default(defaultEntry) {
  setObjectName(QStringLiteral("choiceSheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(8);
  _title = new QLabel(title);
  _title->setObjectName(QStringLiteral("choiceSheetTitle"));
  _title->setAlignment(Qt::AlignCenter);
  _title->setWordWrap(true);
  _title->setFont(theme::font(18));
  column->addWidget(_title);

  auto* list = new QWidget;
  auto* listColumn = new QVBoxLayout(list);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(6);
  const QString style = QStringLiteral(
      "QPushButton { color: %1; background: %2; border: none; border-radius: 10px; padding: 12px; }"
      " QPushButton:pressed { background: %3; }");
  for (int i = 0; i < entries.size(); ++i) {
    auto* b = new QPushButton(entries[i]);
    b->setObjectName(QStringLiteral("choiceSheetEntry"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(theme::font(17, QFont::Bold));
    // Positions count from 0, so a default of 2 tints the third button; with no default no button
    // is tinted.
    const bool isDefault = defaultEntry && *defaultEntry == i;
    b->setProperty("defaultAction", isDefault);
    // The current choice stands out by its tinted background.
    b->setStyleSheet(style.arg(theme::green.name(), (isDefault ? settings_theme::currentChoice : theme::plainButtonFill).name(),
                               theme::plainButtonPressed.name()));
    connect(b, &QPushButton::clicked, this, [this, i] { Q_EMIT chosen(i); });
    listColumn->addWidget(b);
    _entries << b;
  }
  QScrollArea* scroll = makeVerticalPageScrollArea();
  scroll->setWidget(list);
  list->adjustSize();
  // Short lists get their full height and long ones stop at 560 and scroll: a hint of 250 gives
  // 250, one of 900 gives 560.
  scroll->setMinimumHeight(qMin(list->sizeHint().height(), 560));
  column->addWidget(scroll);
}

QString ChoiceSheet::title() const { return _title->text(); }

}  // namespace zelmora::ui
