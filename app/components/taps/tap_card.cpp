/*
 * Builds the card of one tap and fills it from the shared record. The constructor creates the
 * lasting widgets once and ends with _fill, which writes what depends on the record, the clock,
 * the theme and the language. _fill runs again on a language change, so it must be repeatable.
 * Button clicks go out through the two callbacks given at construction.
 */
#include "components/taps/tap_card.h"

#include "components/elided_label.h"
#include "components/taps/tap_illustration.h"
#include "components/taps/tap_presentation.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "services/stock/stock_document_costs.h"
#include "utils/clock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

constexpr int tapDrawingHeight = 126;

// The tooltip doubles as the accessible name, because the button's own text is just a glyph.
QPushButton* tapCardButton(const char* name, const QString& glyph, const QString& tooltip, int side, QWidget* parent) {
  auto* b = new QPushButton(glyph, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(tooltip);
  b->setAccessibleName(tooltip);
  b->setFixedSize(side, side);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// The drawing with the connect button over its middle, laid out on every resize.
class TapDrawingArea final : public QWidget {
 public:
  explicit TapDrawingArea(QWidget* parent) : QWidget(parent) {}
  TapIllustration* drawing = nullptr;
  // Turns null by itself when the button is destroyed, so place() can test it at any time.
  QPointer<QPushButton> connectButton;

  void place() {
    if (drawing) drawing->setGeometry(rect());
    if (connectButton) {
      // QRect::center() rounds down for even sizes, hence the extra pixel. In an area 200 wide the
      // centre is 99, so a button of 44 starts at 99 - 22 + 1 = 78 and leaves 78 on either side.
      connectButton->move(rect().center() - QPoint(connectButton->width() / 2, connectButton->height() / 2) +
                          QPoint(1, 1));
      connectButton->raise();
    }
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
};

}  // namespace

// The missing keg is tested first, as the expiry test needs one. `now` is passed in, so a caller
// can judge colour and text at the same moment.
QColor TapCard::stateColorOf(const sales::DraftTap& tap, const DateTime& now) {
  if (!tap.currentKeg) return theme::grey;
  if (tap.currentKeg->expired(now)) return theme::red;
  return theme::green;
}

// `tap` must not be null, since it is read at once. Either callback may be empty; a click then
// does nothing.
TapCard::TapCard(std::shared_ptr<sales::DraftTap> tap, std::function<void()> onEdit, std::function<void()> onConnect,
                 QWidget* parent)
    : StockCardShell(parent), _tap(std::move(tap)), _onEdit(std::move(onEdit)), _onConnect(std::move(onConnect)) {
  setObjectName(QStringLiteral("tapCard"));
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 8, 12);
  column->setSpacing(4);

  auto* head = new QHBoxLayout();
  head->setSpacing(4);
  _name = new ElidedLabel(_tap->name, this);
  _name->setObjectName(QStringLiteral("tapName"));
  _name->setFont(theme::font(16, QFont::Bold));
  head->addWidget(_name, 1);
  _edit = tapCardButton("tapEdit", QStringLiteral("✎"), t.terminal9cbc586142(), 32, this);  // "РЕДАКТИРОВАТЬ"
  _edit->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;font-size:18px;color:%1}")
                           .arg(theme::grey.name()));
  connect(_edit, &QPushButton::clicked, this, [this] {
    if (_onEdit) _onEdit();
  });
  head->addWidget(_edit);
  column->addLayout(head);

  // The member holds a plain QWidget because this type is known only in this file. The casts in
  // _fill rely on the object made here.
  auto* area = new TapDrawingArea(this);
  _drawingArea = area;
  _drawingArea->setFixedHeight(tapDrawingHeight);
  // Starts as an empty tap; _fill sets the real values below.
  _illustration = new TapIllustration(0, false, _drawingArea);
  area->drawing = _illustration;
  column->addWidget(_drawingArea);

  _state = new QLabel(this);
  _state->setObjectName(QStringLiteral("tapState"));
  _state->setAlignment(Qt::AlignCenter);
  _state->setFont(theme::font(12, QFont::DemiBold));
  column->addWidget(_state);
  _litres = new QLabel(this);
  _litres->setObjectName(QStringLiteral("tapLitres"));
  _litres->setAlignment(Qt::AlignCenter);
  _litres->setFont(theme::font(24, QFont::Bold));
  column->addWidget(_litres);
  _product = new QLabel(this);
  _product->setObjectName(QStringLiteral("tapProduct"));
  _product->setAlignment(Qt::AlignCenter);
  _product->setWordWrap(true);
  _product->setFont(theme::font(13));
  // Room for two lines and 2 pixels more. This must come after setFont, because the line height is
  // taken from that font.
  _product->setMaximumHeight(_product->fontMetrics().lineSpacing() * 2 + 2);
  column->addWidget(_product);
  _demo = new QLabel(t.tapsDemo(), this);  // "CZ demo"
  _demo->setObjectName(QStringLiteral("tapDemo"));
  _demo->setAlignment(Qt::AlignCenter);
  _demo->setFont(theme::font(11));
  column->addWidget(_demo);
  column->addStretch(1);
  // Last, because _fill writes to the labels and the drawing created above.
  _fill();
}

QString TapCard::litresText() const { return _litres->text(); }

void TapCard::_fill() {
  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  const auto& keg = _tap->currentKeg;
  // Read once, so that colour, text and visibility cannot disagree when the keg expires during the
  // fill.
  const DateTime now = appClock().now();
  _stateColor = stateColorOf(*_tap, now);
  // Same order of cases as stateColorOf, so text and colour name the same state.
  _stateText = !keg ? t.tapsFree() : keg->expired(now) ? t.tapsExpired() : t.tapsRemaining();
  const stock::StockCardFrame frame = stock::stockDocumentDecoration(dark, _stateColor);
  setFrame(frame);
  // The drawing fills its own box, so it needs the same fill as the card's frame to blend in.
  _illustration->setBackground(frame.fill);
  _illustration->setValues(keg ? keg->remainingFraction() : 0, keg != nullptr);
  _name->setStyleSheet(QStringLiteral("color:%1").arg(dark ? theme::white.name() : theme::black.name()));

  // The check of _connect keeps a repeated fill from adding a second button over the first.
  if (!keg && !_connect) {
    _connect = tapCardButton("tapConnect", QStringLiteral("+"), t.tapsConnect(), 44, _drawingArea);  // "Connect keg"
    _connect->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:22px;background:%1;color:%2;"
                                           "font-size:26px;font-weight:bold}")
                                .arg(theme::green.name(), theme::white.name()));
    connect(_connect, &QPushButton::clicked, this, [this] {
      if (_onConnect) _onConnect();
    });
    static_cast<TapDrawingArea*>(_drawingArea)->connectButton = _connect;
    // Adding a button does not resize the area, so it is positioned here instead of waiting for
    // the next resize.
    static_cast<TapDrawingArea*>(_drawingArea)->place();
  }
  // For a keg still in date the line is hidden, but _stateText stays set, as stateText() and the
  // accessible name use it.
  _state->setVisible(!keg || keg->expired(now));
  _state->setText(_stateText);
  _state->setStyleSheet(QStringLiteral("color:%1").arg(_stateColor.name()));
  _litres->setText(keg ? tapLitres(t, keg->remainingLitres) : QStringLiteral("—"));
  _litres->setStyleSheet(QStringLiteral("color:%1").arg(dark ? theme::white.name() : theme::black.name()));
  _product->setVisible(keg != nullptr);
  if (keg) _product->setText(keg->productName);
  _product->setStyleSheet(QStringLiteral("color:%1").arg(theme::grey.name()));
  _demo->setVisible(keg && keg->demo());
  _demo->setStyleSheet(QStringLiteral("color:%1").arg(theme::grey.name()));

  // Two parts for a free tap, name and state; with a keg the litres follow as a third, so _litres
  // must already be filled.
  QString label = _tap->name + QStringLiteral(", ") + _stateText;
  if (keg) label += QStringLiteral(", ") + _litres->text();
  setAccessibleName(label);
}

void TapCard::changeEvent(QEvent* event) {
  StockCardShell::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) _fill();
}

}  // namespace zelmora::ui
