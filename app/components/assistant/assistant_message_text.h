#pragma once
// The text of one assistant message: Markdown laid out by QTextDocument in
// the panel's style. Raw HTML inside the Markdown stays text, images show
// their alternative text, and nothing the answer names is ever loaded. A
// tapped link opens only when it is a plain https link to the documentation.

#include "utils/clock.h"

#include <QTextBrowser>
#include <QTextFormat>

#include <functional>

namespace zelmora::ui {

// Q_OBJECT so that findChildren tells it from other text browsers.
class AssistantMessageText final : public QTextBrowser {
  Q_OBJECT

 public:
  explicit AssistantMessageText(const QString& content = {}, QWidget* parent = nullptr);

  // Lays out again only when the text changed, at most every 60 ms while it
  // keeps changing (a streamed answer); the last text is always laid out.
  void setContent(const QString& content);
  const QString& content() const { return _content; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // How often any message asked for a resource (always answered with nothing).
  static int resourceRequests();

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void fitHeight();
  void paintDecorations(const QRect& area, bool under);
  void render();
  QString _content;
  QString _rendered;
  QString _settled;     // the start of the text whose blocks are laid out for good
  int _settledEnd = 0;  // the end of their last block in the document
  QTextBlockFormat _settledLastFormat;
  QTextCharFormat _settledLastCharFormat;
  qint64 _renderedAtMs = -1;
  ClockTimer _pending;
  QTextDocument* _owned = nullptr;
};

// The Markdown of a message as the document takes it: every single line
// break outside code blocks becomes a hard one.
QString assistantMarkdownWithLineBreaks(const QString& content);

// How much of a growing Markdown text no later text can change: up to the
// start of the last line that follows a blank line outside code and surely
// opens a block of its own (0: none yet).
qsizetype assistantMarkdownSettledLength(const QString& content);

}  // namespace zelmora::ui
