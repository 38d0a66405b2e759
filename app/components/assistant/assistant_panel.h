#pragma once
// The assistant's floating chat panel: the header, the chat list or the open
// chat with its messages, the error line, the attachments waiting, and the
// composer with attach, the question field and send or stop. It repaints on
// every notice of its controller; a streamed answer lays out only its own
// message. Texts from the server go into plain-text labels or the message
// text, which shows Markdown without interpreting anything.

#include "keyboard/keyboard_fwd.h"
#include "services/assistant/assistant_controller.h"
#include "utils/change_notifier.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace zelmora::ui {

class AssistantEntry;

class AssistantPanel final : public QFrame {
 public:
  AssistantPanel(assistant::AssistantController* controller, std::function<void(double)> onKeyboardHeight,
                 QWidget* parent = nullptr);
  ~AssistantPanel() override;

  // The file-open dialog (tests put their own): the chosen path, or empty.
  static void setFilePicker(std::function<QString(QWidget*)> picker);

  bool compact() const { return height() < 360; }
  bool followLatest() const { return _followLatest; }
  QScrollArea* messageList() const { return _messages; }
  keyboard::VirtualKeyboardTextField* field() const { return _field; }
  void releaseFocus();
  // The panel's parts by role, for tests and screenshots.
  QPushButton* sendButton() const { return _send; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void changed();
  void rebuild();
  void rebuildHistory();
  void syncEntries();
  void layOutList();
  void syncComposer();
  void scrollToEnd();
  void placeLatest();
  void attach();
  void openAttachment(const Json& attachment);
  void olderMessages();
  void keepAnchor();
  bool eventFilter(QObject* watched, QEvent* event) override;
  QToolButton* icon(const QString& tooltip, const char* objectName);

  QPointer<assistant::AssistantController> _controller;
  std::function<void(double)> _onKeyboardHeight;
  Subscription _listening;
  bool _followLatest = true;
  bool _loadingOlder = false;
  bool _compactShown = false;
  int _fieldLines = 8;  // the question field grows to these many lines

  QWidget* _headerSprite;
  QLabel* _name;
  QToolButton* _historyIcon;
  QToolButton* _newChat;
  QWidget* _historyRow;
  QPushButton* _historyButton;
  QLabel* _operatorNote;
  QStackedLayout* _body;
  QScrollArea* _chatList;
  QWidget* _chatListContent;
  QScrollArea* _messages;
  QWidget* _messagesContent;
  QVBoxLayout* _entriesLayout;
  QPushButton* _olderButton;
  QWidget* _welcome;
  QWidget* _spinnerPage;
  QPushButton* _latest;
  QLabel* _errorLine;
  QWidget* _chips;
  QProgressBar* _uploadBar;
  QToolButton* _attach;
  keyboard::KeyboardTextController* _text;
  keyboard::VirtualKeyboardTextField* _field;
  QPushButton* _send;
  QLabel* _hint;
  std::vector<AssistantEntry*> _entries;
  std::vector<QString> _entryIds;  // the id of the message each entry shows
  // The message kept in its place while earlier ones are laid out above it,
  // until the list is scrolled otherwise.
  QPointer<QWidget> _anchor;
  int _anchorOffset = 0;  // its top less the scroll offset
  bool _keepingAnchor = false;
};

}  // namespace zelmora::ui
