/*
 * Shows a status card by laying out ordinary labels in a hidden child window and rendering that
 * window into the card through a scaled painter. The constructor settles the colours and builds
 * the content once, so a later switch between light and dark does not recolour an existing card.
 * Each resize sizes the hidden content, and each paint draws it at the current scale. Measuring,
 * placing and painting all start from the card width less the side margins, so the three must keep
 * using the same margins and the same natural width.
 */
#include "components/settings_status_card.h"

#include "components/theme.h"
#include "l10n/terminal_messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

constexpr int kStatusCardSideMargin = 14;
constexpr int kStatusCardVerticalMargin = 10;

QColor mixStatusColor(const QColor& from, const QColor& towards, qreal amount) {
  return QColor::fromRgbF(float(from.redF() + (towards.redF() - from.redF()) * amount),
                          float(from.greenF() + (towards.greenF() - from.greenF()) * amount),
                          float(from.blueF() + (towards.blueF() - from.blueF()) * amount), 1.0f);
}

// The label is created without a parent; the layout it is added to must hand it to a widget, which
// then owns it.
QLabel* statusCardLabel(const QString& text, int size, QFont::Weight weight, const QColor& color) {
  auto* label = new QLabel(text);
  QFont f = theme::font(size, weight);
  label->setFont(f);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
  return label;
}

// The square behind the icon, filled with the border colour.
class StatusIconSquare final : public QWidget {
 public:
  StatusIconSquare(SettingsGlyph glyph, const StatusCardColors& colors) : _glyph(glyph), _colors(colors) {
    setFixedSize(44, 44);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_colors.border);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    // The offset centres the picture: 8 + 28 + 8 = 44, the fixed side. Change one of these numbers
    // and the others must follow. The device pixel ratio keeps the picture sharp on scaled
    // screens.
    p.drawPixmap(8, 8, settingsGlyphPixmap(_glyph, 28, _colors.foreground, devicePixelRatioF()));
  }

 private:
  SettingsGlyph _glyph;
  StatusCardColors _colors;
};

}  // namespace

ColorSwatch ColorSwatch::orange() {
  // Filled by position as shade50, shade100, shade300, shade900, base; reordering the struct's
  // fields would swap colours without a compile error.
  return {theme::warningFill, theme::warningBorder, theme::warningLight, theme::warningText, theme::amber};
}

StatusCardColors statusCardColors(const std::optional<ColorSwatch>& swatch, bool dark) {
  const QColor base = swatch ? swatch->base : theme::green;
  const QColor darkSurface = theme::stockCardDark;
  if (dark) {
    // On dark, fill and border are only 8% and 16% of the base colour over the dark surface, while
    // the foreground takes a light shade to stay readable.
    return {swatch ? swatch->shade300 : mixStatusColor(theme::green, theme::white, 0.35), mixStatusColor(darkSurface, base, 0.08),
            mixStatusColor(darkSurface, base, 0.16)};
  }
  return {swatch ? swatch->shade900 : theme::green, swatch ? swatch->shade50 : mixStatusColor(theme::white, theme::green, 0.10),
          swatch ? swatch->shade100 : mixStatusColor(theme::white, theme::green, 0.20)};
}

SettingsStatusCard::SettingsStatusCard(QString title, QString value, QString text, std::optional<QString> detail,
                                       SettingsGlyph icon, SettingsGlyph detailIcon, std::optional<ColorSwatch> color,
                                       std::function<void()> action, QWidget* parent)
    : QWidget(parent), _colors(statusCardColors(color, theme::isDarkMode())), _action(std::move(action)) {
  setObjectName(QStringLiteral("settingsStatusCard"));
  // The same test guards the click in mouseReleaseEvent, so a card without an action neither looks
  // like a button nor takes focus.
  if (_action) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(QStringLiteral("button"));
    setFocusPolicy(Qt::StrongFocus);
  }
  // The content is laid out in a window of its own that never shows: the card
  // paints it, scaled down when the card is narrower than the content.
  _content = new QWidget(this, Qt::Window);
  _content->setAttribute(Qt::WA_DontShowOnScreen);
  // Without this the content would bring its own backdrop and cover the fill painted by the card.
  _content->setAttribute(Qt::WA_TranslucentBackground);
  _content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addWidget(new StatusIconSquare(icon, _colors), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  _title = statusCardLabel(l10n::localizeTerminalMessage(this, title), 12, QFont::Normal, _colors.foreground);
  _title->setObjectName(QStringLiteral("statusCardTitle"));
  _value = statusCardLabel(value, 24, QFont::Bold, _colors.foreground);
  _value->setObjectName(QStringLiteral("statusCardValue"));
  QFont vf = _value->font();
  vf.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
  _value->setFont(vf);
  texts->addWidget(_title);
  texts->addWidget(_value);
  row->addLayout(texts, 1);
  column->addLayout(row);
  column->addSpacing(8);
  _line = statusCardLabel(text, 12, QFont::Normal, _colors.foreground);
  _line->setObjectName(QStringLiteral("statusCardLine"));
  column->addWidget(_line);
  if (detail) {
    column->addSpacing(8);
    _detail = new QWidget;
    _detail->setObjectName(QStringLiteral("statusCardDetail"));
    auto* detailRow = new QHBoxLayout(_detail);
    detailRow->setContentsMargins(0, 0, 0, 0);
    detailRow->setSpacing(6);
    detailRow->addWidget(new SettingsGlyphView(detailIcon, 16, _colors.foreground));
    detailRow->addWidget(
        statusCardLabel(l10n::localizeTerminalMessage(this, *detail), 13, QFont::DemiBold, _colors.foreground), 1);
    column->addWidget(_detail);
  }
  // Fonts and style sheets must be applied before the size hints are read, or the natural width
  // would be measured with the wrong metrics.
  _content->ensurePolished();
  _content->show();
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString SettingsStatusCard::titleText() const { return _title->text(); }
QString SettingsStatusCard::valueText() const { return _value->text(); }
QString SettingsStatusCard::lineText() const { return _line->text(); }

// A 228 wide card has 228 - 28 = 200 inside; content needing 250 is drawn at 0.8. With no inner
// width at all it answers 1, so the painter never gets a zero or negative scale.
qreal SettingsStatusCard::contentScale() const {
  const int inner = width() - 2 * kStatusCardSideMargin;
  const int natural = _content->minimumSizeHint().width();
  if (inner <= 0 || natural <= inner) return 1.0;
  return qreal(inner) / natural;
}

QSize SettingsStatusCard::sizeHint() const {
  const QSize content = _content->sizeHint();
  return {content.width() + 2 * kStatusCardSideMargin, content.height() + 2 * kStatusCardVerticalMargin};
}

// Deliberately far below the content's own width, at 28 + 20 = 48, so that a parent layout can
// narrow the card and let scaling do the rest.
QSize SettingsStatusCard::minimumSizeHint() const { return {2 * kStatusCardSideMargin + 20, heightForWidth(2 * kStatusCardSideMargin + 20)}; }

// Repeats the scale calculation for a proposed width instead of the current one. With content 250
// wide and 91 high, width 228 gives 91 * 0.8 = 72.8, rounded up to 73 so the last pixel row is not
// cut, plus 20 for the margins: 93.
int SettingsStatusCard::heightForWidth(int width) const {
  const int inner = width - 2 * kStatusCardSideMargin;
  const int natural = _content->minimumSizeHint().width();
  const qreal scale = (inner <= 0 || natural <= inner) ? 1.0 : qreal(inner) / natural;
  const int layoutWidth = qMax(inner, natural);
  const int contentHeight = _content->layout()->hasHeightForWidth()
                                ? _content->layout()->heightForWidth(layoutWidth)
                                : _content->sizeHint().height();
  return int(std::ceil(contentHeight * scale)) + 2 * kStatusCardVerticalMargin;
}

void SettingsStatusCard::placeContent() {
  const int inner = width() - 2 * kStatusCardSideMargin;
  const int natural = _content->minimumSizeHint().width();
  const int layoutWidth = qMax(inner, natural);
  const int contentHeight = _content->layout()->hasHeightForWidth()
                                ? _content->layout()->heightForWidth(layoutWidth)
                                : _content->sizeHint().height();
  // The content never gets narrower than its natural width; only the painter shrinks it.
  _content->resize(layoutWidth, contentHeight);
}

void SettingsStatusCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeContent();
  updateGeometry();
}

void SettingsStatusCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(_colors.border, 1));
  p.setBrush(_colors.fill);
  // The half pixel inset keeps the one pixel outline wholly inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  const qreal scale = contentScale();
  // Translating before scaling keeps the margins at full size when the content shrinks.
  p.translate(kStatusCardSideMargin, kStatusCardVerticalMargin);
  p.scale(scale, scale);
  _content->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
}

void SettingsStatusCard::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the card cancels the click. Whatever is not a click goes to QWidget, which
  // ignores it so the parent can handle it.
  if (_action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    _action();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace zelmora::ui
