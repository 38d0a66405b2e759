/*
 * Turns a product's ingredient batches into views with a text, a colour and the moment that colour
 * next changes, and shows them as pills or text lines. _rebuild is the centre: it drops the old
 * content and timer, reads the product from the model, computes the views, arms one timer for the
 * earliest change and fills the form chosen at construction. It runs at construction, when the
 * model answers a different product object, and when the timer reaches its moment. Batches, next
 * refresh and timer are replaced together there.
 */
#include "components/product_expiry_pills.h"

#include "components/product_expiry_theme.h"
#include "components/theme.h"
#include "l10n/default_names.h"
#include "l10n/formatting_locale.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "records/product.h"
#include "services/catalog/expiry_batches.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/sales_report_time.h"

#include <nlohmann/json.hpp>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmora::ui {

namespace {

// Used both to measure a pill and to paint it; the two must agree or the text no longer fits its
// fixed size.
constexpr int expiryPillTextSize = 13;

// "0.#########": up to nine decimals, no grouping, the locale's decimal sign.
QString expiryQuantityText(double quantity, const QLocale& locale) {
  QLocale plain = locale;
  // Without this 1500 could come out with a group separator, as "1 500".
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  QString text = plain.toString(quantity, 'f', 9);
  const QString point = plain.decimalPoint();
  if (const qsizetype at = text.indexOf(point); at >= 0) {
    // Trailing zeros go first: "1,500000000" becomes "1,5". The locale's own zero is compared, as
    // some locales write other digits.
    qsizetype end = text.size();
    while (end > at + point.size() && text[end - 1] == plain.zeroDigit()[0]) --end;
    // Nothing left after the sign means a whole number, so the sign goes too: "2,000000000" ends
    // as "2".
    if (end == at + point.size()) end = at;
    text.truncate(end);
  }
  return text;
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// "HH:mm, dd.MM.yy" of the fields of `t`.
QString expiryClockText(const DateTime& t) {
  // The double remainder keeps the year within 0 to 99 even when it is negative: 2024 gives 24, -1
  // gives 99.
  return twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u", " + twoDigits(t.day()) + u'.' +
         twoDigits(t.month()) + u'.' + twoDigits(((t.year() % 100) + 100) % 100);
}

// A missing key and a value that is not a string both give an empty text.
QString expiryText(const nlohmann::ordered_json& batch, const char* key) {
  const auto it = batch.find(key);
  return it != batch.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
}

// One batch: its ingredient on the first line, amount and expiry on the second.
class ExpiryPill final : public QWidget {
 public:
  // The wider of the two lines sets the width, each measured in the weight it is painted in. The
  // view is copied, so the pill does not depend on the caller's list.
  ExpiryPill(const ExpiryBatchView& view, QWidget* parent) : QWidget(parent), _view(view) {
    setObjectName(QStringLiteral("productExpiryPill"));
    const QFontMetrics top(theme::font(expiryPillTextSize, QFont::DemiBold));
    const QFontMetrics bottom(theme::font(expiryPillTextSize, QFont::Medium));
    const int width = std::max(top.horizontalAdvance(_view.ingredientName), bottom.horizontalAdvance(_second()));
    _size = QSize(width + 2 * padX, top.height() + bottom.height() + 2 * padY);
    setFixedSize(_size);
    setToolTip(_view.ingredientName + u'\n' + _second());
  }
  QSize sizeHint() const override { return _size; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_view.color);
    // Half a pixel inwards keeps the smoothed edge inside the widget; a radius of half the height
    // makes the ends round.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(_view.state == ExpiryBatchView::State::soon ? theme::black : theme::white);
    const QFont topFont = theme::font(expiryPillTextSize, QFont::DemiBold);
    const QFont bottomFont = theme::font(expiryPillTextSize, QFont::Medium);
    const int topHeight = QFontMetrics(topFont).height();
    p.setFont(topFont);
    p.drawText(QRect(padX, padY, width() - 2 * padX, topHeight), Qt::AlignCenter, _view.ingredientName);
    p.setFont(bottomFont);
    p.drawText(QRect(padX, padY + topHeight, width() - 2 * padX, height() - 2 * padY - topHeight), Qt::AlignCenter,
               _second());
  }

 private:
  static constexpr int padX = 16;
  static constexpr int padY = 7;
  QString _second() const { return _view.amountText + u" · " + _view.expiryText; }

  ExpiryBatchView _view;
  QSize _size;
};

}  // namespace

namespace {

std::vector<const Json*> expiryShownBatches(const sales::Product& product, const QString& organizationId) {
  if (organizationId.isEmpty()) return {};
  return catalog::shownExpiryBatches(product, u8(organizationId));
}

// The text lines: one per batch, in the batch's colour, a small gap above and below.
class ExpiryTextLines final : public QWidget {
 public:
  // The Ignored width policy keeps a long line from widening the parent; paintEvent shortens the
  // text to the width it gets.
  ExpiryTextLines(int fontSize, QWidget* parent) : QWidget(parent), _fontSize(fontSize) {
    setObjectName(QStringLiteral("productExpiryLines"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  void set(std::vector<std::pair<QString, QColor>> lines) {
    _lines = std::move(lines);
    // Without lines the height must be 0, as textLinesHeight(0) would still count the two gaps.
    setFixedHeight(_lines.empty() ? 0 : ProductExpiryPills::textLinesHeight(int(_lines.size()), _fontSize));
    update();
  }
  const std::vector<std::pair<QString, QColor>>& lines() const { return _lines; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(theme::font(_fontSize));
    const int lineHeight = p.fontMetrics().height();
    int y = ProductExpiryPills::textLinesGap;
    for (const auto& [text, color] : _lines) {
      p.setPen(color);
      const QRect r(0, y, width(), lineHeight);
      p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(text, Qt::ElideRight, width()));
      y += lineHeight;
    }
  }

 private:
  int _fontSize;
  std::vector<std::pair<QString, QColor>> _lines;
};

}  // namespace

int productExpiryBatchCount(const sales::Product& product, const QString& organizationId) {
  return organizationId.isEmpty() ? 0 : productExpiryBatchCount(product, u8(organizationId));
}

int productExpiryBatchCount(const sales::Product& product, const std::string& organizationKey) {
  return catalog::shownExpiryBatchCount(product, organizationKey);
}

// Only the soon state on a light background departs from the batch's own colour.
QColor expiryTextLineColor(const ExpiryBatchView& view, bool dark) {
  if (view.state == ExpiryBatchView::State::soon && !dark) return expiry_theme::soonTextLight;
  return view.color;
}

// Must match the steps of ExpiryTextLines::paintEvent. With a font 15 px high, three lines take 3
// * 15 + 2 * 2 = 49 px.
int ProductExpiryPills::textLinesHeight(int lines, int fontSize) {
  return lines * QFontMetrics(theme::font(fontSize)).height() + 2 * textLinesGap;
}

std::vector<ExpiryBatchView> productExpiryBatches(const sales::Product& product, const QString& organizationId,
                                                  const DateTime& now, const std::optional<QString>& timeZone,
                                                  const QObject* context) {
  std::vector<ExpiryBatchView> out;
  const std::vector<const Json*> batches = expiryShownBatches(product, organizationId);
  if (batches.empty()) return out;

  const auto& t = l10n::l10n(context);
  const QLocale locale = l10n::formattingLocale(context);
  for (const Json* shown : batches) {
    const Json& batch = *shown;
    // Dereferenced below without a test, so this relies on shownExpiryBatches choosing only
    // batches that have a numeric quantity.
    const auto quantity = batch.find("quantity");

    ExpiryBatchView view;
    std::optional<DateTime> expiry;
    // A date that cannot be parsed leaves expiry empty, so the batch counts as undated, just like
    // one with no date.
    if (const QString at = expiryText(batch, "expiresAt"); !at.isEmpty()) expiry = DateTime::tryParse(at);
    if (!expiry) {
      view.state = ExpiryBatchView::State::undated;
      view.color = expiry_theme::undated;
      view.expiryText = t.productExpiryUnknown();  // "Срок годности неизвестен"
    } else if (*expiry <= now) {
      // An expiry equal to now already counts as expired. nextChange stays empty, since time alone
      // changes nothing more.
      view.state = ExpiryBatchView::State::expired;
      view.color = expiry_theme::expired;
      view.expiryText = t.productExpiryExpired();  // "Срок годности истёк!"
    } else {
      // The comparison is strict: with exactly six hours left the batch is still fine.
      const bool soon = expiry->differenceUs(now) < expirySoonUs;
      view.state = soon ? ExpiryBatchView::State::soon : ExpiryBatchView::State::fine;
      view.color = soon ? expiry_theme::soon : expiry_theme::fine;
      // The zone affects only the printed clock; the state was decided on the instants themselves.
      const DateTime wall = timeZone ? salesReportTime(*expiry, timeZone) : expiry->toLocal();
      view.expiryText = t.tapsExpires() + u' ' + expiryClockText(wall);  // "Годен до"
      // A batch that expires at 18:00 is fine at 10:00 and next changes at 12:00; from then on its
      // next change is 18:00 itself.
      view.nextChange = soon ? *expiry : expiry->addMicroseconds(-expirySoonUs);
    }
    const std::optional<QString> unit =
        batch.contains("measurementName") && batch["measurementName"].is_string()
            ? std::optional<QString>(qs(batch["measurementName"].get<std::string>()))
            : std::nullopt;
    const QString amount = expiryQuantityText(quantity->get<double>(), locale) + u' ' +
                           l10n::localizeDefaultName(context, unit, u"measurementItem");
    // An empty unit name would otherwise leave a space after the number.
    view.amountText = amount.trimmed();
    view.ingredientName = expiryText(batch, "ingredientName");
    out.push_back(std::move(view));
  }
  return out;
}

ProductExpiryPills::ProductExpiryPills(AppStateModel& model, QString productRealId, QString organizationId,
                                       QWidget* parent, Form form, int fontSize)
    : QWidget(parent),
      _model(model),
      _productRealId(std::move(productRealId)),
      _organizationId(std::move(organizationId)),
      _form(form),
      _fontSize(fontSize) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Only the widgets of the chosen form are made. The pointers of the other form stay null, and
  // eventFilter and _rebuild test for that.
  if (_form == Form::TextLines) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _lines = new ExpiryTextLines(_fontSize, this);
    column->addWidget(_lines);
  } else {
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Dragged sideways like a touch list; no bar takes room under the pills.
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The pills do not handle the mouse, so a press on one travels up to the viewport and reaches
    // this filter.
    _scroll->viewport()->installEventFilter(this);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _row = new QWidget;
    _rowLayout = new QHBoxLayout(_row);
    _rowLayout->setContentsMargins(0, 0, 0, 0);
    _rowLayout->setSpacing(8);
    _scroll->setWidget(_row);
    column->addWidget(_scroll);
  }
  // The product is compared by address, so most model notices cost only a lookup; a record changed
  // in place would not be noticed here.
  _subscription = Subscription(&_model, _model.addListener([this] {
    // Only a different product record changes what is shown.
    if (_model.getProductByRealId(_productRealId).get() != _shownProduct) _rebuild();
  }));
  _rebuild();
}

// One entry per batch in the order of _batches; _rebuild pairs these by index with textLineColors.
QStringList ProductExpiryPills::textLines() const {
  QStringList out;
  for (const ExpiryBatchView& view : _batches) out << view.amountText + u" · " + view.expiryText;
  return out;
}

std::vector<QColor> ProductExpiryPills::textLineColors() const {
  std::vector<QColor> out;
  const bool dark = theme::isDarkMode();
  for (const ExpiryBatchView& view : _batches) out.push_back(expiryTextLineColor(view, dark));
  return out;
}

ProductExpiryPills::~ProductExpiryPills() { _cancelTimer(); }

bool ProductExpiryPills::eventFilter(QObject* watched, QEvent* event) {
  // In the text form there is no scroll area, so everything goes to the base class.
  if (!_scroll || watched != _scroll->viewport()) return QWidget::eventFilter(watched, event);
  QScrollBar* bar = _scroll->horizontalScrollBar();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) break;
      _dragFromX = e->position().x();
      _dragFromValue = bar->value();
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (!_dragFromX || !(e->buttons() & Qt::LeftButton)) break;
      // Measured from the press and not from the last move, so rounding does not add up. Pressed
      // at x 200 with the bar at 50 and dragged to 150, it gives 50 + 50 = 100: the row follows
      // the finger.
      bar->setValue(_dragFromValue - int(e->position().x() - *_dragFromX));
      return true;
    }
    case QEvent::MouseButtonRelease:
      _dragFromX.reset();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// A _timer of 0 means none is pending. _nextRefresh goes with it, so that _rebuild looks for the
// earliest change afresh.
void ProductExpiryPills::_cancelTimer() {
  if (_timer) appClock().cancel(_timer);
  _timer = 0;
  _nextRefresh.reset();
}

void ProductExpiryPills::_armTimer() {
  if (!_nextRefresh) return;
  const DateTime now = appClock().now();
  // Microseconds are rounded up to whole milliseconds and one is added, so the timer is aimed past
  // the change: 1500 us gives 2 + 1 = 3 ms. At the exact six-hour mark a batch would still be
  // fine. A moment already past gives 1 ms.
  const qint64 delayMs = std::max<qint64>(0, (_nextRefresh->differenceUs(now) + 999) / 1000) + 1;
  // A change further off than the platform timer reaches is waited for in steps.
  const bool step = delayMs > expiryTimerStepMs;
  // One step is about 24.8 days, so a change 60 days off takes two full steps and a last wait of
  // about ten days. _nextRefresh is kept between steps, and each one computes the rest from the
  // clock.
  _timer = appClock().callAfter(
      step ? expiryTimerStepMs : delayMs,
      [this, step] {
        // Cleared first, because this timer has fired and _rebuild would otherwise try to cancel
        // it.
        _timer = 0;
        if (step) {
          _armTimer();
        } else {
          _rebuild();
        }
      },
      this);
}

void ProductExpiryPills::_rebuild() {
  _cancelTimer();
  if (_rowLayout) {
    // takeAt gives up ownership of the item, so both it and its pill are deleted here. The
    // stretches have no widget.
    while (QLayoutItem* item = _rowLayout->takeAt(0)) {
      if (QWidget* w = item->widget()) delete w;
      delete item;
    }
  }
  const std::shared_ptr<sales::Product> product = _model.getProductByRealId(_productRealId);
  // Kept as an address to compare with and not read through, since the shared pointer is released
  // when this method returns.
  _shownProduct = product.get();
  _batches.clear();
  if (product && !_organizationId.isEmpty()) {
    const DateTime now = appClock().now();
    std::optional<QString> zone;
    if (const auto organization = _model.getOrganizationById(_organizationId); organization && organization->timezone)
      zone = organization->timezone;
    _batches = productExpiryBatches(*product, _organizationId, now, zone, this);
    for (const ExpiryBatchView& view : _batches) {
      // The earliest change wins: with 12:00 and 15:00 the timer waits for 12:00, and the rebuild
      // then finds 15:00.
      if (view.nextChange && (!_nextRefresh || *view.nextChange < *_nextRefresh)) _nextRefresh = view.nextChange;
    }
    _armTimer();
  }
  if (_form == Form::TextLines) {
    std::vector<std::pair<QString, QColor>> lines;
    const QStringList texts = textLines();
    const std::vector<QColor> colors = textLineColors();
    for (qsizetype i = 0; i < texts.size(); ++i) lines.emplace_back(texts[i], colors[std::size_t(i)]);
    static_cast<ExpiryTextLines*>(_lines)->set(std::move(lines));
    setFixedHeight(_batches.empty() ? 0 : textLinesHeight(int(_batches.size()), _fontSize));
    setVisible(!_batches.empty());
  } else if (_batches.empty()) {
    setVisible(false);
  } else {
    // Equal stretches on both sides centre the pills while the row has room to spare.
    _rowLayout->addStretch(1);
    for (const ExpiryBatchView& view : _batches) _rowLayout->addWidget(new ExpiryPill(view, _row));
    _rowLayout->addStretch(1);
    setVisible(true);
  }
  updateGeometry();
}

QSize ProductExpiryPills::sizeHint() const {
  if (_batches.empty()) return {0, 0};
  // The width is nominal, as the horizontal policy of this form is Ignored.
  if (_form == Form::TextLines) return {100, textLinesHeight(int(_batches.size()), _fontSize)};
  // The row's height is that of its tallest pill; the stretches answer no widget and are skipped.
  int height = 0;
  for (int i = 0; i < _rowLayout->count(); ++i)
    if (QWidget* w = _rowLayout->itemAt(i)->widget()) height = std::max(height, w->sizeHint().height());
  return {_rowLayout->sizeHint().width(), height};
}

// Width 0 lets a parent make this narrower than its content, which then scrolls or is shortened;
// the height is kept in full.
QSize ProductExpiryPills::minimumSizeHint() const {
  const QSize hint = sizeHint();
  return {0, hint.height()};
}

}  // namespace zelmora::ui
