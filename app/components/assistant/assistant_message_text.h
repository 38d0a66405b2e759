#pragma once
// The text of one assistant message: Markdown laid out by QTextDocument in
// the panel's style. Raw HTML inside the Markdown stays text, images show
// their alternative text, and nothing the answer names is ever loaded. A
// tapped link opens only when it is a plain https link to the documentation.

#include "components/assistant/assistant_markdown_cuts.h"
#include "utils/clock.h"

#include <QTextBrowser>
#include <QTextFormat>

#include <functional>
#include <optional>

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
  void renderWhole();
  bool appendGrowth();
  QTextDocument* newDocument();

  // A cut of the text and where the document stood when it was laid out up to it.
  struct Checkpoint {
    MarkdownCut cut;
    int docPos = 0;
    int rows = -1;       // a table's next row: its rows then
    int tableAt = -1;    // and where it starts
    bool nothingBefore = false;  // only blank lines before it: the text is laid out anew from it
    QTextBlockFormat blockFormat;
    QTextCharFormat blockCharFormat;
  };
  std::optional<Checkpoint> checkpointAt(QTextDocument* doc, const MarkdownCut& cut) const;
  static bool cutBack(QTextDocument* doc, const Checkpoint& at);

  QString _content;
  QString _rendered;
  std::optional<Checkpoint> _cut;     // the last cut laid out: what follows it is laid out again per piece
  std::optional<Checkpoint> _anchor;  // the start of the paragraph or item the last cut lies in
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
