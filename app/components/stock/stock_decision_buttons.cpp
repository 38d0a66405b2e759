/*
 * Builds the pair of buttons that decide a stock document. The factory turns the two running flags
 * into one shared enabled value and a busy mark for each button, and the constructor fixes
 * colours, content and size from them. Nothing here updates a button later, so a change of state
 * needs a new pair.
 */
#include "components/stock/stock_decision_buttons.h"

#include "components/loading_widget.h"
#include "components/stock/stock_document_card.h"
#include "components/stock/stock_theme.h"
#include "components/theme.h"
#include "l10n/localization.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zelmora::ui {

StockDecisionButton::StockDecisionButton(bool accept, bool busy, bool enabled, bool phonePortrait, bool dark,
                                         std::function<void()> onPress, QWidget* parent)
    : QPushButton(parent), _accept(accept), _busy(busy) {
  setObjectName(accept ? QStringLiteral("stockAcceptButton") : QStringLiteral("stockRejectButton"));
  const auto& t = l10n::l10n(this);
  const QString text = accept ? t.terminalc478a28006()   // "ПРИНЯТЬ"
                              : t.terminal8a171ef791();  // "ОТКЛОНИТЬ"
  setAccessibleName(text);
  const QColor fill = accept ? theme::green : (dark ? theme::redDark : theme::red);
  setEnabled(enabled);
  setCursor(Qt::PointingHandCursor);
  // The second colour is for the disabled state. A busy button from the factory shows it too,
  // because the factory enables neither button while a call runs.
  setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:10px;}"
                               "QPushButton:disabled{background:%2;}")
                    .arg(fill.name(), dark ? stock_theme::declineBorderDark.name() : theme::lineLight.name()));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 9, 16, 9);
  row->setSpacing(6);
  const QColor ink = enabled ? theme::white : (dark ? stock_theme::disabledInkDark : theme::grey);
  if (busy) {
    auto* progress = new LoadingWidget(22, 0, ink, this);
    progress->setObjectName(QStringLiteral("stockDecisionProgress"));
    row->addWidget(progress, 0, Qt::AlignCenter);
    // As wide as it is with its text, so the row does not jump.
    setMinimumWidth(QFontMetrics(theme::font(phonePortrait ? 12 : 14, QFont::DemiBold)).horizontalAdvance(text) + 56);
  } else {
    auto* icon = new StockGlyphView(accept ? StockGlyph::Tick : StockGlyph::Cross, 18, ink, this);
    // The icon and the text let mouse events through, so a press over them lands on the button
    // itself.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("stockDecisionText"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFont(theme::font(phonePortrait ? 12 : 14, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(ink.name()));
    row->addWidget(label);
  }
  setMinimumHeight(40);
  // A light haptic tick belongs here; terminals have no vibration motor.
  if (onPress) connect(this, &QPushButton::clicked, this, [run = std::move(onPress)] { run(); });
}

QSize StockDecisionButton::sizeHint() const {
  // The layout's hint already counts the margins. Expanding it brings in the minimum width set for
  // the busy state, where the layout holds only the small progress mark.
  QSize size = layout() ? layout()->sizeHint() : QPushButton::sizeHint();
  return size.expandedTo(QSize(minimumWidth(), 40));
}

std::vector<QWidget*> makeStockDecisionButtons(bool initiated, bool accepting, bool rejecting, bool phonePortrait,
                                               bool dark, std::function<void()> onAccept, std::function<void()> onReject,
                                               QWidget* parent) {
  if (!initiated) return {};
  // With accepting true, idle is false for both: reject is disabled with its icon and text, accept
  // is disabled with the progress mark.
  const bool idle = !accepting && !rejecting;
  return {new StockDecisionButton(false, rejecting, idle, phonePortrait, dark, std::move(onReject), parent),
          new StockDecisionButton(true, accepting, idle, phonePortrait, dark, std::move(onAccept), parent)};
}

}  // namespace zelmora::ui
