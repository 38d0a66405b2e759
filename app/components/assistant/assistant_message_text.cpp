#include "components/assistant/assistant_message_text.h"

#include "components/assistant/assistant_links.h"
#include "components/theme.h"
#include "components/url_launcher.h"
#include "services/cloud/cloud_settings.h"

#include <QAbstractTextDocumentLayout>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace zelmora::ui {

namespace {

int requests = 0;

const QColor codeBackground = QColor::fromRgba(0xFFF1F3F2);
const QColor quoteBackground = QColor::fromRgba(0x1424AC5C);

void styleDocument(QTextDocument* doc, bool dark) {
  const QColor text = dark ? theme::white : QColor::fromRgba(0xFF1D1D1F);
  QTextCursor all(doc);
  all.select(QTextCursor::Document);
  QTextCharFormat base;
  base.setForeground(text);
  all.mergeCharFormat(base);
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    QTextCursor cursor(block);
    QTextBlockFormat bf = block.blockFormat();
    bf.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    const bool code = bf.hasProperty(QTextFormat::BlockCodeFence) || bf.nonBreakableLines();
    if (code) bf.setBackground(dark ? QColor::fromRgba(0xFF2C2C2E) : codeBackground);
    if (bf.property(QTextFormat::BlockQuoteLevel).toInt() > 0) {
      bf.setBackground(quoteBackground);
      bf.setLeftMargin(12);
    }
    cursor.setBlockFormat(bf);
    if (bf.headingLevel() > 0) {
      cursor.select(QTextCursor::BlockUnderCursor);
      QTextCharFormat heading;
      heading.setFontWeight(QFont::Bold);
      heading.setProperty(QTextFormat::FontPixelSize, 15);
      heading.setProperty(QTextFormat::FontSizeAdjustment, 0);
      cursor.mergeCharFormat(heading);
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QTextCharFormat cf = fragment.charFormat();
      QTextCursor piece(doc);
      piece.setPosition(fragment.position());
      piece.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      if (cf.isAnchor()) {
        QTextCharFormat link;
        link.setForeground(theme::green);
        link.setFontUnderline(true);
        piece.mergeCharFormat(link);
      }
      if (cf.fontFixedPitch() || cf.fontFamilies().toStringList().contains(QStringLiteral("monospace"))) {
        QTextCharFormat mono;
        mono.setFontFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        mono.setProperty(QTextFormat::FontPixelSize, 12);
        if (!code) mono.setBackground(dark ? QColor::fromRgba(0xFF2C2C2E) : codeBackground);
        piece.mergeCharFormat(mono);
      }
    }
  }
  // Tables: thin grey borders, 8 inside each cell, a bold head row.
  const auto frames = doc->rootFrame()->childFrames();
  for (QTextFrame* frame : frames) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) continue;
    QTextTableFormat tf = table->format();
    tf.setBorder(1);
    tf.setBorderBrush(theme::lightGrey);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(8);
    tf.setColumnWidthConstraints({});
    table->setFormat(tf);
    for (int column = 0; column < table->columns(); ++column) {
      QTextTableCell cell = table->cellAt(0, column);
      QTextCursor c = cell.firstCursorPosition();
      c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
      QTextCharFormat bold;
      bold.setFontWeight(QFont::Bold);
      c.mergeCharFormat(bold);
    }
  }
}

// Images never load: each is replaced by its alternative text.
void imagesAsText(QTextDocument* doc) {
  QList<QPair<int, QString>> images;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.isValid() && f.charFormat().isImageFormat()) {
        images.push_back({f.position(), f.charFormat().property(QTextFormat::ImageAltText).toString()});
      }
    }
  }
  for (auto it = images.rbegin(); it != images.rend(); ++it) {
    QTextCursor c(doc);
    c.setPosition(it->first);
    c.setPosition(it->first + 1, QTextCursor::KeepAnchor);
    c.insertText(it->second, QTextCharFormat());
  }
}

}  // namespace

QString assistantMarkdownWithLineBreaks(const QString& content) {
  const QStringList lines = content.split(u'\n');
  QString out;
  bool inFence = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("```")) || trimmed.startsWith(QLatin1String("~~~"))) inFence = !inFence;
    out += line;
    if (i + 1 < lines.size()) {
      const bool nextBlank = lines[i + 1].trimmed().isEmpty();
      const bool tableRow = trimmed.startsWith(u'|');
      if (!inFence && !trimmed.isEmpty() && !nextBlank && !tableRow) out += QLatin1String("  ");
      out += u'\n';
    }
  }
  return out;
}

int AssistantMessageText::resourceRequests() { return requests; }

AssistantMessageText::AssistantMessageText(const QString& content, QWidget* parent) : QTextBrowser(parent) {
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("background: transparent;"));
  document()->setDocumentMargin(0);
  document()->setDefaultFont(theme::font(14));
  connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
    if (assistantLinkOpens(url, cloud::cloudSettings().documentationHost)) openExternalUrl(url);
  });
  setContent(content);
}

void AssistantMessageText::setContent(const QString& content) {
  if (content == _content && _renderedAtMs >= 0) return;
  _content = content;
  const qint64 now = appClock().monotonicMs();
  constexpr qint64 minGapMs = 60;
  if (_renderedAtMs < 0 || now - _renderedAtMs >= minGapMs) {
    _pending.stop();
    render();
    return;
  }
  if (!_pending.isActive()) _pending.startSingleShot(minGapMs - (now - _renderedAtMs), [this]() { render(); });
}

void AssistantMessageText::render() {
  _renderedAtMs = appClock().monotonicMs();
  if (_content == _rendered && document() == _owned) return;
  _rendered = _content;
  // Prepared apart from the view, so no layout asks for an image before the
  // images have become their alternative text.
  QTextDocument staging;
  staging.setDocumentMargin(0);
  staging.setDefaultFont(theme::font(14));
  staging.setMarkdown(assistantMarkdownWithLineBreaks(_content),
                      QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
  imagesAsText(&staging);
  styleDocument(&staging, theme::isDarkMode());
  QTextDocument* previous = _owned;  // ours; the view's first document is its own to delete
  _owned = staging.clone(this);
  setDocument(_owned);
  delete previous;
  fitHeight();
}

QVariant AssistantMessageText::loadResource(int, const QUrl&) {
  ++requests;
  return {};
}

// The height follows the text at the current width (fitHeight); no other
// width is ever laid out, so a long chat is not laid out again per change.
QSize AssistantMessageText::sizeHint() const { return QSize(width() > 0 ? width() : 300, height()); }

QSize AssistantMessageText::minimumSizeHint() const { return QSize(50, sizeHint().height()); }

void AssistantMessageText::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  fitHeight();
}

void AssistantMessageText::fitHeight() {
  const int w = viewport()->width() > 0 ? viewport()->width() : 300;
  if (document()->textWidth() != w) document()->setTextWidth(w);
  const int h = int(std::ceil(document()->size().height()));
  if (minimumHeight() != h || maximumHeight() != h) setFixedHeight(h);
}

}  // namespace zelmora::ui
