/*
 * Builds the widgets of a document card from a `Fields` value, once, in the constructors; a change
 * of data or of the expanded mark means a new card. The header, optional amount strip, facts,
 * optional error and, when expanded, the rows are stacked in one column. A tap on the header is
 * recognised in eventFilter() and calls the owner's `onToggle`; replaceEgaisDocumentCard() is
 * there to swap the old card for a new one. Widgets passed in through `Fields` belong to the card
 * from then on.
 */
#include "components/egais/egais_document_card.h"

#include "components/egais/egais_document_presentation.h"
#include "components/egais/egais_theme.h"
#include "components/flow_layout.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "services/stock/stock_document_costs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

// Plain text format keeps a product name or server message holding "<" or "&" from being read as
// markup. The colour is written with its alpha, so a translucent colour stays translucent in the
// style sheet.
QLabel* egaisCardText(const QString& text, int size, QFont::Weight weight, const QColor& color, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setFont(theme::font(size, weight));
  l->setWordWrap(true);
  l->setTextFormat(Qt::PlainText);
  l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(color.name(QColor::HexArgb)));
  return l;
}

QColor egaisCardTextColor(bool dark) { return dark ? theme::white : stockTextColor(false); }

}  // namespace

EgaisFact::EgaisFact(QString labelText, QString valueText, QWidget* parent)
    : QWidget(parent), _label(std::move(labelText)), _value(std::move(valueText)) {
  setObjectName(QStringLiteral("egaisFact"));
  const bool dark = theme::isDarkMode();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  auto* l = egaisCardText(_label, 11, QFont::Normal, stockMutedColor(dark), this);
  // Without word wrap the label's size hint is the full width of its text, so a fact stays on one
  // line and the flow layout moves it as a whole.
  l->setWordWrap(false);
  auto* v = egaisCardText(_value, 13, QFont::DemiBold, egaisCardTextColor(dark), this);
  v->setObjectName(QStringLiteral("egaisFactValue"));
  v->setWordWrap(false);
  column->addWidget(l);
  column->addWidget(v);
}

// The optional labels `_note` and the bottle column exist only when their field is given, so
// noteLabel() can return null, while the name, price and total labels are made in every case.
EgaisDocumentItem::EgaisDocumentItem(const AppStateModel& model, Fields f, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("egaisDocumentItem"));
  const bool dark = theme::isDarkMode();
  const auto& t = l10n::l10n(parent ? parent : this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 6, 0, 6);
  outer->setSpacing(4);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  if (f.bottle) {
    f.bottle->setParent(this);
    row->addWidget(f.bottle, 0, Qt::AlignTop);
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  _name = egaisCardText(f.name, 14, QFont::Bold, egaisCardTextColor(dark), this);
  _name->setObjectName(QStringLiteral("egaisItemName"));
  top->addWidget(_name, 1);
  auto* quantity = egaisCardText(f.quantity, 14, QFont::DemiBold, egaisCardTextColor(dark), this);
  quantity->setObjectName(QStringLiteral("egaisItemQuantity"));
  quantity->setWordWrap(false);
  top->addWidget(quantity, 0, Qt::AlignTop);
  texts->addLayout(top);
  // An empty note is treated like a missing one; otherwise an empty label would still take up a
  // line and its spacing.
  if (f.note && !f.note->isEmpty()) {
    _note = egaisCardText(*f.note, 12, QFont::Normal, stockMutedColor(dark), this);
    _note->setObjectName(QStringLiteral("egaisItemNote"));
    texts->addWidget(_note);
  }
  auto* prices = new QHBoxLayout;
  prices->setSpacing(12);
  // The price line stays even without a price: egaisMoney() then gives "—", so rows keep the same
  // shape.
  _price = egaisCardText(t.terminal367e2792c1() + u' ' + egaisMoney(model, f.price), 12, QFont::Normal,  // "Цена"
                 stockMutedColor(dark), this);
  _price->setObjectName(QStringLiteral("egaisItemPrice"));
  _price->setWordWrap(false);
  _total = egaisCardText(t.terminal2ed07a2275(egaisMoney(model, f.total)), 12, QFont::DemiBold, egaisCardTextColor(dark), this);  // "Сумма {0}"
  _total->setObjectName(QStringLiteral("egaisItemTotal"));
  _total->setWordWrap(false);
  prices->addWidget(_price);
  prices->addWidget(_total);
  prices->addStretch(1);
  texts->addLayout(prices);
  row->addLayout(texts, 1);
  outer->addLayout(row);
  // Reparenting makes the row the owner of each child, and they are stacked at full width under
  // the name and prices in the order given.
  for (QWidget* child : f.children) {
    child->setParent(this);
    outer->addWidget(child);
  }
}

// `onToggle` is copied into both the card and its header: the header has it for its own toggle
// control, and the card calls its copy for a tap caught by the event filter.
EgaisDocumentCard::EgaisDocumentCard(const AppStateModel& model, Fields f, QWidget* parent)
    : StockCardShell(parent), _onToggle(f.onToggle) {
  setObjectName(QStringLiteral("egaisDocumentCard"));
  const bool dark = theme::isDarkMode();
  const QColor tone = egaisTone(f.status);
  setFrame(stock::stockDocumentDecoration(dark, tone));
  const auto& t = l10n::l10n(parent ? parent : this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(8);

  // The status row under the title.
  auto* statusRow = new QWidget;
  auto* statusLayout = new QHBoxLayout(statusRow);
  statusLayout->setContentsMargins(0, 0, 0, 0);
  statusLayout->setSpacing(5);
  _status = egaisCardText(f.statusLabel, 13, QFont::Medium, tone, statusRow);
  _status->setObjectName(QStringLiteral("egaisStatusLabel"));
  _status->setWordWrap(false);
  statusLayout->addWidget(_status);
  // The dot, glyph and marker text come as a group, so a document without a marker shows the bare
  // status and markerLabel() returns null.
  if (f.marker) {
    statusLayout->addWidget(egaisCardText(QStringLiteral("·"), 13, QFont::Medium, tone, statusRow));
    statusLayout->addWidget(new StockGlyphView(f.markerIcon, 14, tone, statusRow));
    _marker = egaisCardText(*f.marker, 12, QFont::Bold, tone, statusRow);
    _marker->setObjectName(QStringLiteral("egaisMarker"));
    _marker->setWordWrap(false);
    statusLayout->addWidget(_marker);
  }
  statusLayout->addStretch(1);

  StockDocumentHeader::Fields header;
  header.title = f.title;
  header.icon = egaisIcon(f.status);
  header.color = tone;
  header.isDark = dark;
  header.expanded = f.expanded;
  header.onToggle = f.onToggle;
  header.toggleTooltip = f.expanded ? t.terminal6fcb489d03() : t.terminal37d65536c4();  // "Свернуть позиции" / "Показать позиции"
  header.subtitleView = statusRow;
  _header = new StockDocumentHeader(std::move(header), this);
  // The filter sees the mouse events that reach the header widget, so the header's area acts as
  // the toggle and not just its button.
  _header->installEventFilter(this);
  _header->setCursor(Qt::PointingHandCursor);
  column->addWidget(_header);

  // Only a missing amount drops the strip. An amount of 0 is present and is shown as "0,00" with
  // the currency sign.
  if (f.amount) {
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("egaisAmountStrip"));
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("#egaisAmountStrip{background:%1;border-radius:10px;}")
                             .arg(dark ? egais_theme::cardFillDark.name() : egais_theme::cardFill.name()));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 8, 12, 8);
    auto* caption = egaisCardText(t.egaisAmount(), 12, QFont::Normal, stockMutedColor(dark), strip);  // "Сумма"
    caption->setWordWrap(false);
    stripRow->addWidget(caption);
    stripRow->addStretch(1);
    _amount = egaisCardText(egaisMoney(model, f.amount), 18, QFont::Bold, egaisCardTextColor(dark), strip);
    _amount->setObjectName(QStringLiteral("egaisAmount"));
    _amount->setWordWrap(false);
    stripRow->addWidget(_amount);
    column->addWidget(strip);
  }

  column->addWidget(makeStockDivider(dark, this));
  auto* factsBox = new QWidget(this);
  factsBox->setObjectName(QStringLiteral("egaisFacts"));
  // Facts wrap onto further lines when the card is narrow, which is why the card's height depends
  // on its width.
  auto* flow = new FlowLayout(factsBox, 22, 8, FlowLayout::ItemHeight::ForWidth);
  for (EgaisFact* fact : f.facts) {
    fact->setParent(factsBox);
    flow->addWidget(fact);
    _facts.push_back(fact);
  }
  column->addWidget(factsBox);

  if (f.error && !f.error->isEmpty()) {
    _error = egaisCardText(*f.error, 13, QFont::Medium, theme::red, this);
    _error->setObjectName(QStringLiteral("egaisError"));
    column->addWidget(_error);
  }

  // `_itemsShown` records the expanded mark, not the number of rows: hasItems() is true for an
  // expanded card with an empty list.
  if (f.expanded) {
    _itemsShown = true;
    column->addWidget(makeStockDivider(dark, this));
    for (QWidget* item : f.items) {
      item->setParent(this);
      column->addWidget(item);
      item->show();  // a kept item comes hidden from its last card
    }
  } else {
    // Ownership was taken with the fields, so a collapsed card deletes the rows it does not show;
    // the caller must not use those pointers afterwards.
    for (QWidget* item : f.items) delete item;
  }
}

// Wrapped labels and the facts' flow need more height as the width shrinks, so the layout is asked
// for the height at this very width.
int EgaisDocumentCard::heightForWidth(int width) const {
  return layout() ? layout()->totalHeightForWidth(width) : sizeHint().height();
}

// A tap is a left press followed by a release inside the header; pressing and then dragging off
// before release does nothing. Both events are consumed here. The pressed flag is cleared before
// the callback runs, and the callback runs from a local copy, so it stays alive even if the card
// holding the member goes away meanwhile.
bool EgaisDocumentCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _header) {
    if (event->type() == QEvent::MouseButtonPress) {
      _headerPressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      const bool tap = _headerPressed && _header->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
      _headerPressed = false;
      if (tap && _onToggle) {
        const auto toggle = _onToggle;  // the card may be rebuilt by it
        toggle();
      }
      return true;
    }
  }
  return StockCardShell::eventFilter(watched, event);
}

// `item` must already have a layout. The new card is appended at its end, so it takes the old
// one's place when the card is the last entry there. The old card is hidden at once so the two are
// not seen together, and its deletion is deferred because this may be running inside a click
// handler of that same card.
EgaisDocumentCard* replaceEgaisDocumentCard(EgaisDocumentCard* old, const AppStateModel& model,
                                            EgaisDocumentCard::Fields fields, QWidget* item) {
  auto* card = new EgaisDocumentCard(model, std::move(fields), item);
  item->layout()->addWidget(card);
  if (old) {
    item->layout()->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
  return card;
}

}  // namespace zelmora::ui
