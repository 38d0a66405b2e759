/*
 * Shows an assistant chat as a panel of widgets and turns taps, keys and scrolling into calls on
 * an AssistantController, which holds the messages, the draft text, the attachments and the error
 * state. The widgets are made once in the constructor; after that rebuild() copies the
 * controller's state into them, run by change notices, by reported keys and when the compact
 * layout flips. syncEntries() matches one AssistantEntry to each message, and an entry remakes its
 * parts only when something other than its text changed. Two pieces of scroll state work against
 * each other: _followLatest keeps the view at the end, while _anchor holds a message in place as
 * earlier ones are put above it. Downloads and loads are coroutines that can outlive the widgets,
 * so they take QPointers and check them after each wait.
 */
#include "components/assistant/assistant_panel.h"

#include "components/assistant/assistant_attachment_file.h"
#include "components/assistant/assistant_message_text.h"
#include "components/assistant/assistant_small_views.h"
#include "components/assistant/assistant_theme.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "components/url_launcher.h"
#include "engine/plugins/file_selector_plugin.h"
#include "engine_bridge.h"
#include "keyboard/text_controller.h"
#include "keyboard/text_view.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmora::ui {

using assistant::AssistantController;

namespace {

// One picker shared by all panels of the process, kept as a function-local static so it exists on
// first use. While it is empty, attach() goes to the engine's file selector plugin.
std::function<QString(QWidget*)>& filePicker() {
  static std::function<QString(QWidget*)> picker;
  return picker;
}

// A missing key, a value that is not a string and an object that is not one all give an empty
// string, so callers can't tell these from a text that is really empty. syncEntries() therefore
// takes an empty id as no match.
QString textOf(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
}

// True only for a real JSON true: a number 1 or the string "true" counts as false.
bool flag(const Json& object, const char* key) {
  if (!object.is_object()) return false;
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Wraps by default, so a caller that needs a single line, such as the sender's name, turns
// wrapping off afterwards. The label has no parent until a layout takes it.
QLabel* plainLabel(const QString& text, int size, const QColor& color, QFont::Weight weight = QFont::Normal) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);  // what the server sends is shown as typed
  label->setWordWrap(true);
  label->setFont(theme::font(size, weight));
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
  return label;
}

// Gone at once, deleted when the loop comes round. The focus it held goes
// nowhere: passed on, it would scroll the list to whatever message takes it.
void dropWidget(QWidget* widget) {
  // This has to come before hide(): Qt hands the focus of a widget being hidden to the next one in
  // the tab order. The ancestor test covers focus held deeper inside, such as by the retry button
  // of a dropped entry.
  if (QWidget* focused = QApplication::focusWidget(); focused && (focused == widget || widget->isAncestorOf(focused))) {
    focused->clearFocus();
  }
  widget->hide();
  widget->deleteLater();
}

// A button shows its text as typed: "&" would mark a shortcut letter.
QString asButtonText(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

// An attachment's name in a message: whole when it fits the message, else
// shortened in the middle, so the extension stays in view.
class AssistantFileName final : public QLabel {
 public:
  // _name keeps the full name because text() may hold the shortened one.
  explicit AssistantFileName(const QString& name) : _name(name) {
    setObjectName(QStringLiteral("assistantAttachmentName"));
    setTextFormat(Qt::PlainText);
    setText(name);
  }
  const QString& name() const { return _name; }
  // Measured from _name and not from text(): a hint taken from the shortened text would shrink
  // with it, and the label would not grow back when the message gets wider.
  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(_name) + 2, metrics.height()};
  }
  // Room for four ellipses is enough, which lets the layout squeeze a long name; resizeEvent()
  // then shortens it to the width it got.
  QSize minimumSizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("…")) * 4, metrics.height()};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    const QString shown = QFontMetrics(font()).elidedText(_name, Qt::ElideMiddle, width());
    // Setting a label's text asks for a new layout, so it is set only when the shortened form
    // differs; otherwise each resize would cause another layout pass.
    if (shown != text()) setText(shown);
  }

 private:
  QString _name;
};

// A tappable attachment block: as large as what its layout holds, and able
// to shrink to the message's width (a button would not go below its hint).
class AssistantAttachmentBlock final : public QPushButton {
 public:
  AssistantAttachmentBlock() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum); }
  // The block's content sits in a layout, which a push button does not count in its own hint.
  // Without this override the block would be sized for an empty button text and cut off the
  // preview and the name.
  QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
  QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint(); }
};

QColor textColor() { return theme::isDarkMode() ? theme::white : assistant_theme::messageInk; }

// Goes by the file extension alone, in any case: "PDF" and "pdf" both give application/pdf. An
// extension not listed gives null, at which attach() stops before reading the file. The strings
// are literals, so the pointer stays valid.
const char* contentTypeOf(const QString& extension) {
  const QString e = extension.toLower();
  if (e == u"pdf") return "application/pdf";
  if (e == u"png") return "image/png";
  if (e == u"jpg" || e == u"jpeg") return "image/jpeg";
  if (e == u"webp") return "image/webp";
  if (e == u"gif") return "image/gif";
  return nullptr;
}

}  // namespace

// One message of the open chat.
class AssistantEntry final : public QFrame {
 public:
  AssistantEntry(AssistantPanel* panel, AssistantController* controller) : _panel(panel), _controller(controller) {
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(10, 8, 10, 8);
    _layout->setSpacing(4);
  }

  // Lays out again only what changed: while an answer streams, only its text.
  // True when the message's parts were made anew.
  bool showMessage(const Json& message, bool last) {
    // Only the message that asked for an operator shows the waiting dots: the controller must be
    // waiting, and the chat's operatorRequestMessageId must equal this message's id. Other
    // messages with the handoff flag keep their text.
    const bool waitingHere = flag(message, "handoff") && _controller->waiting() && _controller->chat &&
                             textOf(*_controller->chat, "operatorRequestMessageId") == textOf(message, "id");
    const bool retry = last && !_controller->busy();
    // The shape is the message without its text, so a change of status, attachments or id makes
    // the parts anew, while a text growing from "Hel" to "Hello" goes only to setContent().
    Json shape = message;
    shape.erase("content");
    // The last two conditions matter at the first piece of an answer: the content goes from empty
    // to "Hi" with the same shape, but the entry still shows dots and _text is null, so the parts
    // must be made anew to put the text in their place.
    const bool sameShape = _built && shape == _shape && last == _last && waitingHere == _waitingHere &&
                           retry == _retry && !textOf(message, "content").isEmpty() && _text;
    if (sameShape) {
      _text->setContent(textOf(message, "content"));
      retryPreviews();
      return false;
    }
    // These are stored before build(), which reads _waitingHere and _retry to choose between dots
    // and text and to decide on the retry button.
    _shape = std::move(shape);
    _last = last;
    _waitingHere = waitingHere;
    _retry = retry;
    _built = true;
    build(message);
    // Shown now, not at the layout's next turn, so the list lays them out in this pass.
    for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // Parts just dropped by clear() are still children here, as deleteLater() has not run yet.
      // Their hide() set this attribute, so the test keeps them from being shown again beside the
      // new ones.
      if (!part->testAttribute(Qt::WA_WState_ExplicitShowHide)) part->show();
    }
    return true;
  }

  // A preview whose download failed keeps its spinner and is asked for again
  // at the next repaint (one download at a time per preview).
  void retryPreviews() {
    // Skips previews that already have their picture and those still downloading, so frequent
    // repaints during a streamed answer don't start a second download of the same image.
    for (const auto& preview : _pendingPreviews) {
      if (!preview->shown && !preview->inFlight) loadPreview(preview);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Only the user's own messages get a rounded background; answers and notices are drawn
    // straight on the panel. The flag is set by build().
    if (!_user) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::isDarkMode() ? assistant_theme::quoteBackgroundDark : assistant_theme::quoteBackground);
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 0), 14, 14);
  }

 private:
  // Deleting a layout item does not delete its widget, so widgets go through dropWidget(). The
  // recursion is needed for nested rows such as the waiting dots: their widgets are children of
  // the entry, not of the row, and would stay visible if only the row were removed.
  static void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
      if (QWidget* w = item->widget()) dropWidget(w);
      if (QLayout* inner = item->layout()) clearLayout(inner);
      delete item;  // a nested layout is its own item
    }
  }
  void clear() {
    clearLayout(_layout);
    // The old text widget is about to be deleted, and showMessage() tests this pointer to decide
    // whether it can simply pass on new text, so it must not outlive the widget.
    _text = nullptr;
    // A download under way holds its own shared reference to its Preview, so clearing the list
    // does not pull it away; the coroutine later finds the label gone and ends.
    _pendingPreviews.clear();
  }

  // Starts from an empty layout and adds parts from top to bottom: sender, attachments, then dots
  // or text, then the error line with its retry button. A system notice is one centred line and
  // returns early, leaving _text null.
  void build(const Json& message) {
    clear();
    const auto& t = l10n::l10n(this);
    const QString role = textOf(message, "role");
    _user = role == u"user";
    setContentsMargins(_user ? 48 : 0, 0, 0, 0);
    if (role == u"system") {
      QString content = textOf(message, "content");
      // Two exact Russian notices are replaced by the text in the interface language; any other
      // system text is shown as it came.
      if (content == QStringLiteral("Оператор присоединился к чату")) content = t.assistantJoined();
      else if (content == QStringLiteral("Оператор покинул чат")) content = t.assistantLeft();
      auto* notice = plainLabel(content, 12, theme::secondaryText);
      notice->setAlignment(Qt::AlignHCenter);
      _layout->addWidget(notice);
      update();
      return;
    }
    // contains() has to be asked first, because reading a missing key from a const JSON object
    // with the index operator is undefined. A null operatorName counts as none, so such a message
    // is signed with the assistant's name.
    const QString sender = _user ? t.assistantYou()
                           : message.contains("operatorName") && !message["operatorName"].is_null()
                               ? t.assistantOperator()
                               : t.assistantShortName();
    QLabel* senderLine = plainLabel(sender, 12, theme::secondaryText, QFont::DemiBold);
    senderLine->setWordWrap(false);
    _layout->addWidget(senderLine);
    if (message.contains("attachments") && message["attachments"].is_array()) {
      for (const auto& a : message["attachments"]) addAttachment(a);
    }
    const QString content = textOf(message, "content");
    const QString status = textOf(message, "status");
    // An answer that is still streaming but has no text yet shows "thinking" dots; once it ends
    // with an error, even an empty answer gets a text widget, with the error line below it.
    if (_waitingHere || (status == u"streaming" && content.isEmpty())) {
      auto* row = new QHBoxLayout;
      row->setSpacing(8);
      row->addWidget(new AssistantDots);
      row->addWidget(plainLabel(_waitingHere ? t.assistantWait() : t.assistantThinking(), 14, theme::secondaryText), 1);
      _layout->addLayout(row);
    } else {
      _text = new AssistantMessageText(content);
      _text->setObjectName(QStringLiteral("assistantMessageText"));
      _layout->addWidget(_text);
    }
    if (status == u"error" || status == u"stopped") {
      _layout->addWidget(plainLabel(t.assistantReplyError(), 12, theme::secondaryText));
      // _retry is true only for the last message while the controller is not busy, so an older
      // interrupted answer keeps its error line without a button.
      if (_retry) {
        auto* button = new QPushButton(t.assistantRetry());
        button->setObjectName(QStringLiteral("assistantRetry"));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:1px solid %1;border-radius:14px;"
                                             "padding:4px 12px;background:transparent;}").arg(theme::green.name()));
        // The handler has its own copy of the message and a guarded pointer, so a tap works on the
        // message the button was made for and does nothing once the controller is gone.
        QPointer<AssistantController> controller(_controller);
        const Json kept = message;
        connect(button, &QPushButton::clicked, this, [controller, kept]() {
          if (controller) auto retrying = controller->retry(kept);
        });
        _layout->addWidget(button, 0, Qt::AlignLeft);
      }
    }
    update();
  }

  void addAttachment(const Json& attachment) {
    // The column made below sets itself as the block's layout, which is what the block's size
    // hints are taken from.
    auto* block = new AssistantAttachmentBlock;
    block->setObjectName(QStringLiteral("assistantAttachment"));
    block->setAccessibleName(textOf(attachment, "name"));
    block->setFlat(true);
    block->setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    if (textOf(attachment, "contentType").startsWith(QLatin1String("image/"))) {
      auto* preview = new QLabel;
      preview->setObjectName(QStringLiteral("assistantPreview"));
      preview->setMinimumHeight(24);
      auto* spinner = new LoadingWidget(18);
      column->addWidget(spinner, 0, Qt::AlignLeft);
      column->addWidget(preview, 0, Qt::AlignLeft);
      // The label stays hidden until its picture is decoded; the spinner above it in the same
      // column stands in for it until loadPreview() swaps the two.
      preview->hide();
      // Shared between the entry and the running download, since either may end first.
      auto pending = std::make_shared<Preview>();
      pending->id = textOf(attachment, "id");
      pending->preview = preview;
      pending->spinner = spinner;
      _pendingPreviews.push_back(pending);
      loadPreview(pending);
    }
    auto* name = new AssistantFileName(textOf(attachment, "name"));
    QFont f = theme::font(13);
    f.setUnderline(true);
    name->setFont(f);
    QPalette p = name->palette();
    p.setColor(QPalette::WindowText, theme::green);
    name->setPalette(p);
    column->addWidget(name);
    const Json kept = attachment;
    QPointer<AssistantPanel> panel(_panel);
    // The entry is the context object, so the connection ends with it. The attachment is copied
    // because the message it came from may be replaced before the tap.
    connect(block, &QPushButton::clicked, this, [this, kept]() { open(kept); });
    _layout->addWidget(block, 0, Qt::AlignLeft);
  }

  // State of one image preview. The guarded pointers turn null when the entry is rebuilt, while
  // the struct itself lives on as long as a download holds it. An entry with neither flag set is
  // waiting to be asked for, or to be asked for again after a failure.
  struct Preview {
    QString id;
    QPointer<QLabel> preview;
    QPointer<QWidget> spinner;
    bool inFlight = false;
    bool shown = false;
  };

  void loadPreview(const std::shared_ptr<Preview>& pending) {
    // Without an open chat there is nothing to ask the repository for; the preview stays pending,
    // and retryPreviews() comes back to it.
    if (!_controller || !_controller->chatId) return;
    // Set before the coroutine starts, so a repaint that comes during the download finds it taken.
    pending->inFlight = true;
    // The lambda captures nothing and gets all it needs as by-value parameters: parameters are
    // copied into the coroutine's frame, while captures would live in the lambda object, which is
    // gone once this method returns.
    const auto body = [](QPointer<AssistantController> controller, QString chatId,
                         std::shared_ptr<Preview> pending) -> QCoro::Task<void> {
      QByteArray bytes;
      try {
        auto download = controller->repository().file(chatId, pending->id);
        // A failed download throws, and the empty handler below leaves bytes empty. The picture
        // then fails to decode, shown stays false, and the next repaint tries again.
        bytes = co_await std::move(download);
      } catch (...) {
      }
      // Cleared before any of the early returns below, or a failed preview would count as under
      // way and not be asked for again.
      pending->inFlight = false;
      // The entry may have been rebuilt or deleted during the download.
      if (!pending->preview) co_return;
      QPixmap picture;
      if (!picture.loadFromData(bytes)) co_return;  // the spinner stays
      pending->shown = true;
      // The height is fixed and the width follows: 800 by 600 becomes 160 by 120, and a small 60
      // by 40 picture is enlarged to 180 by 120.
      pending->preview->setPixmap(picture.scaledToHeight(120, Qt::SmoothTransformation));
      pending->preview->show();
      if (pending->spinner) pending->spinner->hide();
    };
    // QCoro runs the coroutine at once up to its first wait. Dropping the task here does not stop
    // it; it finishes by itself.
    auto loading = body(QPointer<AssistantController>(_controller), *_controller->chatId, pending);
  }

  void open(const Json& attachment);

  AssistantPanel* _panel;
  QPointer<AssistantController> _controller;
  QVBoxLayout* _layout;
  // Null while the entry shows dots or a system notice.
  AssistantMessageText* _text = nullptr;
  Json _shape;
  bool _built = false;
  bool _last = false;
  bool _waitingHere = false;
  bool _retry = false;
  bool _user = false;
  std::vector<std::shared_ptr<Preview>> _pendingPreviews;
  // Holds the tasks of attachments being opened, one more for each tap handled by open(). The
  // downloads of preview pictures are not kept here.
  std::vector<QCoro::Task<void>> _previews;
};

// Downloads the attachment, writes it to the attachment folder and hands the local file to the
// system. A failed download, a file that could not be written and a file that could not be opened
// all end in the same "file" error, which rebuild() turns into the error line.
void AssistantEntry::open(const Json& attachment) {
  if (!_controller || !_controller->chatId) return;
  const auto body = [](QPointer<AssistantController> controller, QPointer<AssistantPanel> panel, QString chatId,
                       Json attachment) -> QCoro::Task<void> {
    std::optional<QString> path;
    try {
      auto download = controller->repository().file(chatId, textOf(attachment, "id"));
      const QByteArray bytes = co_await std::move(download);
      // The wait can outlast the panel or the controller; nothing is written to disk for a panel
      // that is gone.
      if (!panel || !controller) co_return;
      path = writeAssistantAttachment(bytes, textOf(attachment, "contentType"), textOf(attachment, "id"),
                                      assistantAttachmentFolder());
    } catch (...) {
    }
    // Tested again because an exception skips the test inside the try block.
    if (!panel || !controller) co_return;
    if (!path || !openExternalUrl(QUrl::fromLocalFile(*path))) {
      controller->error = QStringLiteral("file");
      controller->changed();
    }
  };
  _previews.push_back(body(_controller, QPointer<AssistantPanel>(_panel), *_controller->chatId, attachment));
}

void AssistantPanel::setFilePicker(std::function<QString(QWidget*)> picker) { filePicker() = std::move(picker); }

// The name serves both as tooltip and as accessible name, since these buttons carry no text. The
// button has no parent until a layout takes it.
QToolButton* AssistantPanel::icon(const QString& tooltip, const char* objectName) {
  auto* b = new QToolButton;
  b->setObjectName(QString::fromLatin1(objectName));
  b->setFixedSize(38, 38);
  b->setIconSize(QSize(21, 21));
  b->setToolTip(tooltip);
  b->setAccessibleName(tooltip);
  b->setCursor(Qt::PointingHandCursor);
  b->setAutoRaise(true);
  return b;
}

namespace {
QIcon drawIcon(const char* which, const QColor& color);
// Drawn once per kind and colour.
QIcon drawnIcon(const char* which, const QColor& color) {
  // The key holds the kind as a std::string, so equal names match whatever pointer they come from.
  // The colour is part of the key because one kind may be drawn in several colours; rebuild() asks
  // for the send and stop icons on each pass, which then cost only a lookup.
  static std::map<std::pair<std::string, QRgb>, QIcon> icons;
  auto& icon = icons[{which, color.rgba()}];
  if (icon.isNull()) icon = drawIcon(which, color);
  return icon;
}
// Draws on a 42 by 42 canvas, twice the 21 by 21 icon size of the panel's tool buttons, so lines
// stay sharp on dense screens. Coordinates below are on that canvas. A name not listed gives an
// empty transparent icon.
QIcon drawIcon(const char* which, const QColor& color) {
  QPixmap pm(42, 42);
  pm.fill(theme::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const std::string w = which;
  if (w == "new") {  // a pencil on a page
    p.drawRoundedRect(QRectF(7, 9, 24, 26), 4, 4);
    p.drawLine(QPointF(22, 24), QPointF(36, 8));
  } else if (w == "history") {  // a clock with a return arrow
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
    // starts at 30 degrees and spans 300, ending at 330, which leaves a 60 degree gap on the
    // right.
    p.drawArc(QRectF(8, 8, 26, 26), 30 * 16, 300 * 16);
    p.drawLine(QPointF(21, 14), QPointF(21, 21));
    p.drawLine(QPointF(21, 21), QPointF(26, 24));
    p.drawLine(QPointF(8, 12), QPointF(10, 18));
  } else if (w == "attach") {  // a paper clip
    QPainterPath clip;
    clip.moveTo(27, 14);
    clip.lineTo(16, 27);
    clip.cubicTo(12, 32, 20, 38, 24, 32);
    clip.lineTo(34, 19);
    clip.cubicTo(39, 12, 29, 5, 24, 12);
    clip.lineTo(12, 26);
    p.drawPath(clip);
  } else if (w == "send") {  // an arrow up
    p.drawLine(QPointF(21, 32), QPointF(21, 10));
    p.drawLine(QPointF(12, 19), QPointF(21, 10));
    p.drawLine(QPointF(30, 19), QPointF(21, 10));
  } else if (w == "stop") {
    // The one filled shape: the outline pen is switched off and the brush carries the colour.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(13, 13, 16, 16), 3, 3);
  }
  return QIcon(pm);
}
}  // namespace

// Makes all widgets from top to bottom, connects them, and calls rebuild() last, because that
// touches nearly every widget made here. Texts set here are not set again later, except those
// rebuild() changes with the state.
AssistantPanel::AssistantPanel(AssistantController* controller, std::function<void(double)> onKeyboardHeight,
                               QWidget* parent)
    : QFrame(parent), _controller(controller), _onKeyboardHeight(std::move(onKeyboardHeight)) {
  setObjectName(QStringLiteral("assistantPanel"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(28);
  shadow->setOffset(0, 6);
  shadow->setColor(theme::shade(60));
  setGraphicsEffect(shadow);
  const auto& t = l10n::l10n(this);
  const QColor text = textColor();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);

  // Header.
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  _headerSprite = new PelkoSprite(42);
  header->addWidget(_headerSprite);
  _name = plainLabel(t.assistantName(), 16, text, QFont::DemiBold);
  _name->setWordWrap(false);
  header->addWidget(_name, 1);
  _historyIcon = icon(t.assistantHistory(), "assistantHistoryIcon");
  _historyIcon->setIcon(drawnIcon("history", theme::green));
  header->addWidget(_historyIcon);
  _newChat = icon(t.assistantNew(), "assistantNewChat");
  _newChat->setIcon(drawnIcon("new", theme::green));
  header->addWidget(_newChat);
  column->addLayout(header);
  auto divider = [&]() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    // HexArgb keeps the alpha of the colour in the style sheet; the default form of name() would
    // drop it and draw the line opaque.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(theme::shade(30).name(QColor::HexArgb)));
    return line;
  };
  column->addWidget(divider());

  // History row.
  _historyRow = new QWidget;
  auto* historyLayout = new QHBoxLayout(_historyRow);
  historyLayout->setContentsMargins(0, 0, 0, 0);
  _historyButton = new QPushButton;
  _historyButton->setObjectName(QStringLiteral("assistantHistoryButton"));
  _historyButton->setIcon(drawnIcon("history", theme::green));
  _historyButton->setFlat(true);
  _historyButton->setCursor(Qt::PointingHandCursor);
  _historyButton->setStyleSheet(
      QStringLiteral("QPushButton{color:%1;text-align:left;padding:2px 4px;}").arg(theme::green.name()));
  historyLayout->addWidget(_historyButton);
  historyLayout->addStretch(1);
  _operatorNote = plainLabel(t.assistantOperatorMode(), 12, theme::orange, QFont::DemiBold);
  _operatorNote->setWordWrap(false);
  _operatorNote->setObjectName(QStringLiteral("assistantOperatorNote"));
  historyLayout->addWidget(_operatorNote);
  column->addWidget(_historyRow);

  // Body.
  auto* bodyHost = new QWidget;
  _body = new QStackedLayout(bodyHost);
  _chatList = new QScrollArea;
  _chatList->setObjectName(QStringLiteral("assistantChatList"));
  _chatList->setWidgetResizable(true);
  _chatList->setFrameShape(QFrame::NoFrame);
  _chatListContent = new QWidget;
  // The layout installs itself on the widget; rebuildHistory() gets it back through layout() and
  // casts it to QVBoxLayout, so its type must stay the same.
  new QVBoxLayout(_chatListContent);
  _chatList->setWidget(_chatListContent);
  // Clears the viewport and the content widget too, so the rounded background painted by the panel
  // shows through the lists.
  const QString transparent = QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
  _chatList->setStyleSheet(transparent);
  _body->addWidget(_chatList);

  _messages = new QScrollArea;
  _messages->setObjectName(QStringLiteral("assistantMessages"));
  _messages->setWidgetResizable(true);
  _messages->setFrameShape(QFrame::NoFrame);
  _messages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _messagesContent = new QWidget;
  _entriesLayout = new QVBoxLayout(_messagesContent);
  _entriesLayout->setContentsMargins(0, 0, 4, 0);
  _entriesLayout->setSpacing(6);
  _olderButton = new QPushButton(t.assistantOlder());
  _olderButton->setObjectName(QStringLiteral("assistantOlderMessages"));
  _olderButton->setFlat(true);
  _olderButton->setStyleSheet(QStringLiteral("QPushButton{color:%1;}").arg(theme::green.name()));
  // The order in this layout matters: the button is item 0, the welcome block item 1, and the
  // stretch comes last. syncEntries() inserts entries from index 2 on, so an item added before
  // them would put the messages in the wrong place.
  _entriesLayout->addWidget(_olderButton, 0, Qt::AlignHCenter);
  _welcome = new QWidget;
  _welcome->setObjectName(QStringLiteral("assistantWelcome"));
  auto* welcome = new QVBoxLayout(_welcome);
  welcome->addStretch(1);
  welcome->addWidget(new PelkoSprite(90), 0, Qt::AlignHCenter);
  auto* welcomeTitle = plainLabel(t.assistantWelcome(), 18, text, QFont::DemiBold);
  welcomeTitle->setAlignment(Qt::AlignHCenter);
  welcome->addWidget(welcomeTitle);
  auto* intro = plainLabel(t.assistantIntro(), 14, theme::secondaryText);
  intro->setAlignment(Qt::AlignHCenter);
  welcome->addWidget(intro);
  welcome->addStretch(1);
  _entriesLayout->addWidget(_welcome);
  _entriesLayout->addStretch(1);
  _messages->setWidget(_messagesContent);
  _messages->setStyleSheet(transparent);
  _body->addWidget(_messages);

  _spinnerPage = new QWidget;
  auto* spinnerLayout = new QVBoxLayout(_spinnerPage);
  spinnerLayout->addWidget(new LoadingWidget(32), 0, Qt::AlignCenter);
  _body->addWidget(_spinnerPage);
  column->addWidget(bodyHost, 1);

  // A child of the scroll area but in no layout, so it floats above the messages; placeLatest()
  // gives it its position.
  _latest = new QPushButton(t.assistantLatest(), _messages);
  _latest->setObjectName(QStringLiteral("assistantLatest"));
  _latest->setCursor(Qt::PointingHandCursor);
  _latest->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border-radius:14px;padding:4px 12px;}")
                           .arg(theme::green.name(), theme::white.name()));
  _latest->hide();

  _errorLine = plainLabel(QString(), 13, theme::red);
  _errorLine->setObjectName(QStringLiteral("assistantErrorLine"));
  column->addWidget(_errorLine);
  column->addWidget(divider());
  _chips = new QWidget;
  new QHBoxLayout(_chips);
  _chips->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_chips);
  _uploadBar = new QProgressBar;
  // An empty range makes the bar run without end, as the upload reports no progress here, only
  // that it is under way.
  _uploadBar->setRange(0, 0);
  _uploadBar->setFixedHeight(3);
  _uploadBar->setTextVisible(false);
  column->addWidget(_uploadBar);

  // Composer.
  auto* composer = new QHBoxLayout;
  composer->setSpacing(6);
  _attach = icon(t.assistantAttach(), "assistantAttach");
  _attach->setIcon(drawnIcon("attach", theme::green));
  composer->addWidget(_attach, 0, Qt::AlignBottom);
  _text = new keyboard::KeyboardTextController(this);
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = _text;
  o.placeholder = t.assistantQuestion();
  o.minLines = 1;
  o.maxLines = 8;
  o.fontSize = 14;
  o.flat = true;
  o.showClearButton = false;
  // The keyboard reports a key after its debounce; the rebuild waits for that report.
  o.onChanged = [this](const QString&, const keyboard::TextValue&) {
    if (_controller) rebuild();
  };
  o.onClear = [this]() { _text->clear(); };
  o.onKeyboardHeightChanged = [this](double height) {
    if (_onKeyboardHeight) _onKeyboardHeight(height);
  };
  _field = new keyboard::VirtualKeyboardTextField(std::move(o));
  _field->setObjectName(QStringLiteral("assistantQuestion"));
  composer->addWidget(_field, 1);
  _send = new QPushButton;
  _send->setObjectName(QStringLiteral("assistantSend"));
  _send->setFixedSize(38, 38);
  _send->setIconSize(QSize(21, 21));
  _send->setCursor(Qt::PointingHandCursor);
  composer->addWidget(_send, 0, Qt::AlignBottom);
  column->addLayout(composer);
  _hint = plainLabel(t.assistantHint(), 11, theme::grey);
  _hint->setAlignment(Qt::AlignHCenter);
  column->addWidget(_hint);

  QPointer<AssistantPanel> self(this);
  connect(_newChat, &QToolButton::clicked, this, [this]() {
    _followLatest = true;
    if (_controller) _controller->newChat();
  });
  // Shared by the header icon and the button in the history row.
  auto toggleHistory = [this]() {
    if (_controller) auto toggling = _controller->showHistory();
  };
  connect(_historyIcon, &QToolButton::clicked, this, toggleHistory);
  connect(_historyButton, &QPushButton::clicked, this, toggleHistory);
  connect(_olderButton, &QPushButton::clicked, this, [this]() { olderMessages(); });
  connect(_latest, &QPushButton::clicked, this, [this]() {
    _followLatest = true;
    scrollToEnd();
  });
  connect(_attach, &QToolButton::clicked, this, [this]() { attach(); });
  // One button sends and stops. Stopping is tested first, so a tap while an answer can be stopped
  // does not send the draft.
  connect(_send, &QPushButton::clicked, this, [this]() {
    if (!_controller) return;
    if (_controller->canStop()) {
      _controller->stop();
      return;
    }
    _followLatest = true;
    auto sending = _controller->send();
  });
  // The range changes when the list gets taller or shorter, for example as earlier messages are
  // laid out; the anchored message is then put back in place.
  connect(_messages->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this]() { keepAnchor(); });
  connect(_messages->verticalScrollBar(), &QScrollBar::valueChanged, this, [this]() {
    // Only a scroll that keepAnchor() did not make, outside a load of older messages, releases the
    // anchor. Without the _keepingAnchor test, the first correction would release the very message
    // it holds.
    if (!_keepingAnchor && !_loadingOlder && _anchor) {
      _anchor->removeEventFilter(this);
      _anchor = nullptr;  // scrolled by hand or to the latest message
    }
    if (_loadingOlder) return;
    const QScrollBar* bar = _messages->verticalScrollBar();
    // Close to the end counts as the end: with a maximum of 1000, a value of 950 is 50 away and
    // keeps following, while 930 is 70 away, stops following and brings up the button. New text
    // then no longer moves the view.
    _followLatest = bar->maximum() - bar->value() < 64;
    _latest->setVisible(!_followLatest);
    placeLatest();
  });

  if (_controller) {
    // The field takes over the draft before the connection below exists, so filling it does not
    // write back to the controller.
    _text->setText(_controller->composerText);
    _listening = listen(*_controller, [this]() { changed(); });
    // Every key reaches the draft at once: a chat load or a send that lands inside the
    // keyboard's debounce would otherwise put back, or send, the text from before the key.
    connect(_text, &keyboard::KeyboardTextController::changed, this, [this]() {
      if (_controller) _controller->composerText = _text->text();
    });
  }
  rebuild();
}

AssistantPanel::~AssistantPanel() = default;

// The keyboard is hidden first, then whichever child still holds the focus lets go of it.
void AssistantPanel::releaseFocus() {
  if (_field) _field->hideKeyboard();
  if (QWidget* focused = focusWidget()) focused->clearFocus();
}

void AssistantPanel::changed() {
  if (!_controller) return;
  // Typing is copied to the draft at once, so the two differ only when the controller changed the
  // draft itself. Comparing first keeps an ordinary notice from resetting the field under the
  // user's hands.
  if (_controller->composerText != _text->text()) _text->setText(_controller->composerText);
  rebuild();
  if (_followLatest && !_loadingOlder) {
    QPointer<AssistantPanel> self(this);
    // The end is only known once the list has been laid out, and that can happen on a later turn
    // of the event loop. Scrolling on the next turn and once more on the one after catches a list
    // that grew in between.
    QTimer::singleShot(0, this, [self]() {
      if (!self) return;
      self->scrollToEnd();
      QTimer::singleShot(0, self, [self]() {
        if (self) self->scrollToEnd();
      });
    });
  }
}

// Over the bottom right of the list, also when a scroll by hand shows it.
void AssistantPanel::placeLatest() {
  if (!_latest->isVisible()) return;
  _latest->adjustSize();
  // Kept 12 from the right and 8 from the bottom: in a list of 400 by 300, a button of 100 by 28
  // goes to 288, 264. adjustSize() must come first, since the position depends on the button's
  // size.
  _latest->move(_messages->width() - _latest->width() - 12, _messages->height() - _latest->height() - 8);
  _latest->raise();
}

void AssistantPanel::scrollToEnd() {
  QScrollBar* bar = _messages->verticalScrollBar();
  bar->setValue(bar->maximum());
}

// The message at the top of the view stays where it is while the earlier
// ones are laid out above it: its place is set again whenever the list's
// layout changes, not once after a guessed number of frames.
void AssistantPanel::olderMessages() {
  if (!_controller) return;
  QScrollBar* bar = _messages->verticalScrollBar();
  // The event filter of a former anchor is removed before another entry is chosen, so that only
  // one entry reports its moves.
  if (_anchor) _anchor->removeEventFilter(this);
  _anchor = nullptr;
  for (AssistantEntry* entry : _entries) {
    // Picks the first entry that reaches into the view. Scrolled to 250, an entry covering 0 to
    // 199 is passed over and one at 206 to 405 is taken, with an offset of 206 - 250 = -44. Entry
    // positions and the scroll value share the list's coordinates, so they can be subtracted.
    if (entry->geometry().bottom() >= bar->value()) {
      _anchor = entry;
      _anchorOffset = entry->y() - bar->value();
      entry->installEventFilter(this);
      break;
    }
  }
  // Set before the load starts: while it is true, scroll changes neither release the anchor nor
  // alter _followLatest, and changed() does not jump to the end.
  _loadingOlder = true;
  QPointer<AssistantPanel> self(this);
  const auto body = [](QPointer<AssistantPanel> self, QPointer<AssistantController> controller) -> QCoro::Task<void> {
    if (controller) {
      auto loading = controller->older();
      co_await std::move(loading);
    }
    if (!self) co_return;
    // The anchor itself outlives the load, as later layout passes can still move the message; it
    // is released by the next scroll that keepAnchor() did not make.
    self->_loadingOlder = false;
    self->keepAnchor();
  };
  auto running = body(self, _controller);
}

void AssistantPanel::keepAnchor() {
  if (!_anchor) return;
  QScrollBar* bar = _messages->verticalScrollBar();
  // Undoes the offset: if the entry moved from 206 to 1206 and the offset is -44, the new value is
  // 1250, and the message looks unmoved. The clamp covers a list that is not yet tall enough; a
  // later range change corrects the value again.
  const int value = std::clamp(_anchor->y() - _anchorOffset, bar->minimum(), bar->maximum());
  if (bar->value() == value) return;
  // Tells the valueChanged handler, which runs inside setValue(), that this scroll is not the
  // user's.
  _keepingAnchor = true;
  bar->setValue(value);
  _keepingAnchor = false;
}

bool AssistantPanel::eventFilter(QObject* watched, QEvent* event) {
  // Catches moves of the anchored entry that leave the scroll range as it was. The event is passed
  // on, not consumed.
  if (watched == _anchor && event->type() == QEvent::Move) keepAnchor();
  return QFrame::eventFilter(watched, event);
}

// The chosen file is checked for size, then type, and only then read whole into memory for the
// upload. A file that is too large or can't be opened sets the "file" error and notifies, so the
// error line appears.
void AssistantPanel::attach() {
  if (!_controller) return;
  QPointer<AssistantPanel> self(this);
  QString path;
  if (filePicker()) {
    path = filePicker()(this);
  } else if (engine::AppContext* context = appEngine()) {
    if (const auto* plugin = context->plugin<engine::FileSelectorPlugin>()) {
      path = plugin->openFile(this, l10n::l10n(this).assistantAttach(),
                              {QStringLiteral("(*.pdf *.png *.jpg *.jpeg *.webp *.gif)")});
    }
  }
  // An empty path means nothing was chosen. The panel and the controller are tested again because
  // they may have gone while the user was choosing.
  if (path.isEmpty() || !self || !_controller) return;
  const QFileInfo info(path);
  if (info.size() > AssistantController::maxAttachmentBytes) {
    _controller->error = QStringLiteral("file");
    _controller->changed();
    return;
  }
  const char* type = contentTypeOf(info.suffix());
  if (!type) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    _controller->error = QStringLiteral("file");
    _controller->changed();
    return;
  }
  auto uploading = _controller->upload(info.fileName(), QString::fromLatin1(type), file.readAll());
}

// Sets every changing part from the controller's present state, without relying on what was shown
// before, so it can run at any time and any number of times.
void AssistantPanel::rebuild() {
  if (!_controller) return;
  AssistantController& c = *_controller;
  const auto& t = l10n::l10n(this);
  const bool small = compact();
  const bool busy = c.busy();
  _headerSprite->setVisible(!small);
  _historyIcon->setVisible(small);
  _historyRow->setVisible(!small);
  _hint->setVisible(!small);
  const int fieldLines = small ? 4 : 8;
  // The field's line limit is touched only when the layout flips between compact and full, not on
  // each key.
  if (_fieldLines != fieldLines) {
    _fieldLines = fieldLines;
    _field->textView()->setLines(1, fieldLines);
  }
  _newChat->setEnabled(!busy);
  const QString historyText = c.historyShown ? t.assistantBack() : t.assistantHistory();
  _historyButton->setText(historyText);
  _historyIcon->setToolTip(historyText);
  _historyButton->setEnabled(!c.sending && !c.uploading);
  _historyIcon->setEnabled(!c.sending && !c.uploading);
  _operatorNote->setVisible(c.isOperatorMode());

  if (c.historyShown) {
    rebuildHistory();
    // The spinner page is only for a list that is still empty; loading more chats keeps the ones
    // already shown in view.
    _body->setCurrentWidget(c.loading && c.chats.empty() ? _spinnerPage : _chatList);
  } else if (!c.loading || !c.messages.empty()) {
    _body->setCurrentWidget(_messages);
    _olderButton->setVisible(c.hasMore);
    _olderButton->setEnabled(!busy);
    // The welcome is held back after a failed load, where an empty list does not mean a new chat.
    // With no error set, the empty optional compares unequal to "load", so the welcome may show.
    _welcome->setVisible(c.messages.empty() && !c.loading && c.error != u"load");
    syncEntries();
  } else {
    _body->setCurrentWidget(_spinnerPage);
  }
  _latest->setVisible(!_followLatest && _body->currentWidget() == _messages);
  placeLatest();

  // The error line, unless the interrupted answer shows it itself.
  QString error;
  if (c.error) {
    const Json* last = c.messages.empty() ? nullptr : &c.messages.back();
    // build() already puts the error text under an answer that ended with error or stopped. The
    // line below the list would say the same again, so it is left for cases where the last message
    // is not such an answer.
    const bool shownByMessage = *c.error == u"reply" && last && textOf(*last, "role") == u"assistant" &&
                                (textOf(*last, "status") == u"error" || textOf(*last, "status") == u"stopped");
    if (*c.error == u"file") error = t.assistantFileError();
    else if (*c.error == u"load") error = t.assistantLoadError();
    else if (*c.error == u"reply" && !shownByMessage) error = t.assistantReplyError();
  }
  _errorLine->setText(error);
  _errorLine->setVisible(!error.isEmpty());

  // Attachments waiting.
  auto* chipsLayout = static_cast<QHBoxLayout*>(_chips->layout());
  while (QLayoutItem* item = chipsLayout->takeAt(0)) {
    if (item->widget()) {
      // Deletion is deferred because a tap on a chip changes the controller and can bring control
      // here while that chip's own click is still being handled.
      item->widget()->hide();
      item->widget()->deleteLater();
    }
    delete item;
  }
  const bool chipsEnabled = !c.loading && !c.sending && !c.uploading && !(c.chat && flag(*c.chat, "busy"));
  for (size_t i = 0; i < c.attachments.size(); ++i) {
    // The button text doubles each ampersand, so "R&D.pdf" shows as typed; the accessible name
    // below takes the name unchanged.
    auto* chip = new QPushButton(asButtonText(textOf(c.attachments[i], "name")) + QStringLiteral("  ✕"));
    chip->setObjectName(QStringLiteral("assistantChip"));
    chip->setEnabled(chipsEnabled);
    chip->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:12px;padding:3px 10px;}")
                            .arg(theme::lightGrey.name()));
    chip->setAccessibleName(textOf(c.attachments[i], "name"));
    const QString id = textOf(c.attachments[i], "id");
    // Holds the id and not the index, which could point at another attachment by the time of the
    // tap.
    connect(chip, &QPushButton::clicked, this, [this, id]() {
      if (!_controller) return;
      std::erase_if(_controller->attachments, [&](const Json& a) { return textOf(a, "id") == id; });
      _controller->changed();
    });
    chipsLayout->addWidget(chip);
  }
  chipsLayout->addStretch(1);
  _chips->setVisible(!c.attachments.empty());
  _uploadBar->setVisible(c.uploading);

  // Composer.
  _attach->setEnabled(!busy && int(c.attachments.size()) < AssistantController::maxAttachments);
  _field->setEnabled(!busy);
  const bool canStop = c.canStop();
  // Attachments alone are enough to send, while a draft of only spaces is not.
  const bool canSend = !busy && (!c.composerText.trimmed().isEmpty() || !c.attachments.empty());
  _send->setEnabled(canStop || canSend);
  _send->setToolTip(canStop ? t.assistantStop() : t.assistantSend());
  _send->setAccessibleName(_send->toolTip());
  _send->setIcon(drawnIcon(canStop ? "stop" : "send", canStop ? theme::green : theme::white));
  const QString sendStyle =
      canStop ? QStringLiteral("QPushButton{border:2px solid %1;border-radius:19px;background:%2;}")
                    .arg(theme::green.name(), theme::white.name())
              : QStringLiteral("QPushButton{border:none;border-radius:19px;background:%1;}")
                    .arg((canSend ? theme::green : theme::lightGrey).name());
  // A new style sheet makes Qt restyle the button, so it is set only when it changed; this method
  // runs on every reported key.
  if (_send->styleSheet() != sendStyle) _send->setStyleSheet(sendStyle);
}

// Makes all rows anew on each call. It uses the controller without a test, so it may only be
// called after one, as rebuild() does.
void AssistantPanel::rebuildHistory() {
  AssistantController& c = *_controller;
  const auto& t = l10n::l10n(this);
  auto* layout = static_cast<QVBoxLayout*>(_chatListContent->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (item->widget()) {
      item->widget()->hide();
      item->widget()->deleteLater();
    }
    delete item;
  }
  const bool enabled = !c.loading && !c.sending && !c.uploading;
  const auto* scope = l10n::LocalizationScope::of(this);
  const QString localeName = scope ? scope->locale().name() : QStringLiteral("ru_RU");
  for (const auto& chat : c.chats) {
    const QString id = textOf(chat, "id");
    QString title = textOf(chat, "title");
    if (title.isEmpty()) title = t.assistantNew();
    std::function<void()> onPressed;
    if (enabled) {
      // Takes the id by value because the chat list may be replaced before the tap. Opening a chat
      // starts at its latest message.
      onPressed = [this, id]() {
        _followLatest = true;
        if (_controller) auto selecting = _controller->select(id);
      };
    }
    auto* row = new AssistantHistoryItem(title, c.chatId == id, textOf(chat, "updatedAt"), localeName, onPressed);
    row->setObjectName(QStringLiteral("assistantChat-") + id);
    layout->addWidget(row);
  }
  if (c.nextCursor) {
    auto* more = new QPushButton(t.assistantOlder());
    more->setObjectName(QStringLiteral("assistantMoreChats"));
    more->setFlat(true);
    more->setEnabled(!c.loading);
    connect(more, &QPushButton::clicked, this, [this]() {
      if (_controller) auto loading = _controller->moreChats();
    });
    layout->addWidget(more);
  }
  layout->addStretch(1);
}

// Keeps _entries and _entryIds in step with the controller's messages, index for index. Existing
// entries are reused, and showMessage() decides which of them need new parts. Like
// rebuildHistory(), it needs a controller that has been tested before.
void AssistantPanel::syncEntries() {
  AssistantController& c = *_controller;
  const size_t count = c.messages.size();
  // Earlier messages put before the shown ones get entries of their own, so
  // the shown entries keep their messages and their layout.
  const size_t held = _entries.size();
  // Messages count as put in front when the list grew and its tail is exactly what was shown. With
  // b and c shown and x, a, b, c now in the list, the difference is 2, so b is compared with
  // message 2 and c with message 3. One differing or empty id drops this case, and missing entries
  // are added at the end instead.
  bool prepended = count > held && held > 0;
  for (size_t i = 0; prepended && i < held; ++i) {
    const QString& id = _entryIds[i];
    prepended = !id.isEmpty() && textOf(c.messages[count - held + i], "id") == id;
  }
  bool resized = _entries.size() != count;
  if (prepended) {
    for (size_t i = 0; i < count - held; ++i) {
      auto* entry = new AssistantEntry(this, &c);
      entry->setObjectName(QStringLiteral("assistantEntry"));
      // After the older-messages button and the welcome block.
      _entriesLayout->insertWidget(int(i) + 2, entry);
      // _entryIds is not shifted here, as it is no longer read in this pass and is filled again
      // from the messages below.
      _entries.insert(_entries.begin() + std::ptrdiff_t(i), entry);
    }
  }
  while (_entries.size() > count) {
    // The pointer is still valid for the two lines below, because dropWidget() only schedules the
    // deletion.
    dropWidget(_entries.back());
    _entriesLayout->removeWidget(_entries.back());
    _entries.pop_back();
  }
  while (_entries.size() < count) {
    auto* entry = new AssistantEntry(this, &c);
    entry->setObjectName(QStringLiteral("assistantEntry"));
    // After the older-messages button and the welcome block, before the stretch.
    _entriesLayout->insertWidget(int(_entries.size()) + 2, entry);
    _entries.push_back(entry);
  }
  _entryIds.resize(count);
  for (size_t i = 0; i < count; ++i) {
    // The bitwise form matters: with a short-circuit "or", the entries after the first change
    // would not get their new message. An entry reused for another message is made anew because
    // the id belongs to its shape.
    resized |= _entries[i]->showMessage(c.messages[i], i + 1 == count);
    _entryIds[i] = textOf(c.messages[i], "id");
    _entries[i]->show();
  }
  // Text that only grew does not count as resized, so the common step of a streamed answer skips
  // this extra layout pass.
  if (resized) layOutList();
}

// The list takes the height of its entries in this pass. Left to the layouts'
// posted requests, the scroll area would hear of it a turn later, and the
// window would be painted meanwhile with every entry squeezed into the list's
// old height, texts running out of their bubbles.
void AssistantPanel::layOutList() {
  if (!_messages->isVisible()) return;  // laid out when shown
  _entriesLayout->activate();  // the entries take the list's width, their texts fit it
  for (AssistantEntry* entry : _entries) entry->layout()->activate();  // and they tell the list their heights
  // sendEvent() delivers at once and does not take ownership, so the event can live on the stack;
  // a posted one would arrive a turn later.
  QEvent request(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(_messages, &request);  // the scroll area sizes the list to them
  // Run again because the scroll area has just resized the list, and the entries must be placed in
  // its new height before the next paint.
  _entriesLayout->activate();
}

// The widget is translucent, so it paints its own surface; the area outside the rounded corners
// stays see-through.
void AssistantPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::isDarkMode() ? theme::darkSurface : theme::white);
  p.drawRoundedRect(QRectF(rect()), 20, 20);
}

void AssistantPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Most resizes stay on the same side of the compact limit and need only the layouts; the state
  // is rebuilt when it flips. The new value is stored first, so a resize caused by rebuild() does
  // not start another one.
  if (compact() != _compactShown) {
    _compactShown = compact();
    rebuild();
  }
}

}  // namespace zelmora::ui
