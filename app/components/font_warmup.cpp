#include "components/font_warmup.h"

#include "components/later_turns.h"
#include "components/theme.h"
#include "services/store/serial_queue.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStringList>

#include <iterator>
#include <memory>
#include <optional>

namespace zelmora::ui {

namespace {

// The texts of the terminal: Cyrillic, Latin, digits and the signs of prices and times, in parts small
// enough that one part of one font stays well under a frame.
const QStringList& sampleParts() {
  static const QStringList parts = {
      QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОП"), QStringLiteral("РСТУФХЦЧШЩЪЫЬЭЮЯ"), QStringLiteral("абвгдеёжзийклмноп"),
      QStringLiteral("рстуфхцчшщъыьэюя"),  QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
      QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QStringLiteral("0123456789"),
      QStringLiteral(" .,:;!?-+–—%№₽$€()«»\"'/")};
  return parts;
}

struct FontUse {
  int pixelSize;
  QFont::Weight weight;
};

// The sizes and weights of the loading page, the PIN page, the home bar and its first tabs, in the order they show.
constexpr FontUse kFirstScreensFonts[] = {
    {16, QFont::Normal},  {18, QFont::Light},    {22, QFont::DemiBold}, {34, QFont::ExtraBold}, {15, QFont::Normal},
    {36, QFont::DemiBold}, {10, QFont::Bold},    {20, QFont::DemiBold}, {14, QFont::DemiBold},  {11, QFont::Medium},
    {18, QFont::Normal},  {12, QFont::Medium},   {12, QFont::DemiBold}, {12, QFont::Normal},    {10, QFont::Medium},
    {14, QFont::Normal},  {13, QFont::DemiBold}, {14, QFont::Bold},     {14, QFont::Medium},    {17, QFont::Medium},
    {16, QFont::Black},   {16, QFont::Light},    {13, QFont::Bold},     {15, QFont::Bold},      {20, QFont::Bold},
    {13, QFont::Normal},  {26, QFont::Bold},     {15, QFont::Light},    {15, QFont::DemiBold},  {17, QFont::Normal},
    {17, QFont::DemiBold}, {16, QFont::DemiBold}, {16, QFont::Bold},    {18, QFont::Bold},      {15, QFont::Medium},
};

// Shapes and draws a text: the engine, its fallbacks for the text's script and the glyphs' images are made.
void warm(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  static QImage canvas(8, 8, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  painter.setFont(font);
  // A glyph's image is kept per quarter of a pixel it starts at: the text is drawn at each quarter.
  for (int quarter = 0; quarter < 4; ++quarter) painter.drawText(QPointF(quarter / 4.0, metrics.ascent()), text);
}

// One part of one font per turn.
void warmFrom(qsizetype next) {
  const qsizetype parts = sampleParts().size();
  if (next >= qsizetype(std::size(kFirstScreensFonts)) * parts) return;
  const FontUse& use = kFirstScreensFonts[next / parts];
  warm(theme::font(use.pixelSize, use.weight), sampleParts()[next % parts]);
  ui::runInALaterTurn(QCoreApplication::instance(), [next] { warmFrom(next + 1); });
}

}  // namespace

store::Pending<void> startFontWarmup() {
  static std::optional<store::Pending<void>> started;
  if (started) return *started;
  static const std::shared_ptr<store::SerialQueue> queue = store::SerialQueue::create();
  QPointer<QCoreApplication> app(QCoreApplication::instance());
  started = store::runOnQueue(*queue, app, [app] {
    QFontDatabase::families();
    // The database keeps the fallback families of a font too: a text of the terminal's scripts asks for the theme's.
    QFontMetrics(theme::font(theme::bodyTextSize)).horizontalAdvance(sampleParts().join(QString()));
    if (app) QMetaObject::invokeMethod(app, [] { warmFrom(0); }, Qt::QueuedConnection);
  });
  return *started;
}

}  // namespace zelmora::ui
