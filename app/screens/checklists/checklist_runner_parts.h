#pragma once
// The runner's painted parts: the progress ring, a task's photo thumbnail,
// the task row, the camera preview and its shutter, and the photo dialog.

#include "components/cover_image_loader.h"
#include "records/checklist_item.h"
#include "utils/task_fwd.h"

#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace zelmora::ui {

class ChecklistRun;
class LoadingWidget;

// Uploaded task photos, fetched through the terminal's image cache.
class ChecklistPhotos final : public CoverImageLoader {
 public:
  static ChecklistPhotos& thumbnails();  // 160 × 160
  static ChecklistPhotos& large();       // 720 × 720

 private:
  ChecklistPhotos(int side, qint64 memoryCapBytes) : CoverImageLoader(side, memoryCapBytes) {}
};

// The ring of done tasks out of all, moving to a new value in 1 s; at the
// end the green check and "Checklist completed.".
class ChecklistProgressIndicator final : public QWidget {
  Q_OBJECT

 public:
  explicit ChecklistProgressIndicator(QWidget* parent = nullptr);
  void setCounts(int value, int total, const QString& completedText);
  bool showsCompleted() const { return _completed; }
  int value() const { return _value; }
  int total() const { return _total; }
  // The value the ring draws now (it moves toward `value`).
  double shownValue() const { return _shown; }
  QString centreText() const;
  QSize sizeHint() const override;

  static constexpr int moveMs = 1000;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _value = 0;
  int _total = 0;
  double _shown = 0;
  bool _completed = false;
  bool _placed = false;
  QString _completedText;
  QVariantAnimation _move;
};

// A task's photo: the local one, else the uploaded one, else a camera glyph,
// with the upload's veil or the camera badge over it.
class ChecklistPhotoThumbnail final : public QWidget {
  Q_OBJECT

 public:
  enum class Overlay { Badge, Uploading, Failed };
  explicit ChecklistPhotoThumbnail(QWidget* parent = nullptr);
  void set(int side, std::optional<QString> localPhoto, std::optional<QString> imageLink, Overlay overlay, bool enabled);
  Overlay overlay() const { return _overlay; }
  // What the square shows: "local", "uploaded" or "glyph".
  QString shows() const;
  int side() const { return _side; }
  std::function<void()> onTap;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int _side = 52;
  std::optional<QString> _local;
  QImage _localImage;
  QString _localImagePath;
  std::optional<QString> _link;
  Overlay _overlay = Overlay::Badge;
  bool _enabled = true;
  bool _pressed = false;
  LoadingWidget* _spinner = nullptr;
};

// One task (or sub-task) row.
class ChecklistTaskRow final : public QWidget {
  Q_OBJECT

 public:
  ChecklistTaskRow(std::shared_ptr<ChecklistRun> run, std::shared_ptr<checklists::ChecklistItem> task,
                   std::shared_ptr<checklists::ChecklistItem> parentItem, QWidget* parent = nullptr);
  void refresh();
  const std::shared_ptr<checklists::ChecklistItem>& task() const { return _task; }
  ChecklistPhotoThumbnail* thumbnail() const { return _thumbnail; }
  QLabel* textLabel() const { return _text; }
  QLabel* hintLabel() const { return _hint; }
  QLabel* staffLabel() const { return _staff; }
  // "spinner", "circle" or "check".
  QString mark() const;
  bool dimmed() const { return _dimmed; }
  bool tapEnabled() const;
  std::function<void()> onTap;
  std::function<void()> onThumbnailTap;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What the row shows: a refresh that finds the same sets nothing.
  struct Shown {
    int thumbSide = 0;
    std::optional<QString> localPhoto;
    std::optional<QString> imageLink;
    int overlay = 0;
    bool thumbnailEnabled = false;
    QString text;
    bool hint = false;
    std::optional<QString> staffName;
    std::optional<DateTime> doneAt;
    bool saving = false;
    bool done = false;
    bool dark = false;
    const void* texts = nullptr;  // the language's texts
    bool operator==(const Shown&) const = default;
  };
  std::optional<Shown> _shown;
  std::shared_ptr<ChecklistRun> _run;
  std::shared_ptr<checklists::ChecklistItem> _task;
  std::shared_ptr<checklists::ChecklistItem> _parent;
  ChecklistPhotoThumbnail* _thumbnail = nullptr;
  QLabel* _text = nullptr;
  QLabel* _hint = nullptr;
  QLabel* _staff = nullptr;
  QWidget* _markBox = nullptr;
  LoadingWidget* _spinner = nullptr;
  bool _dimmed = false;
  bool _pressed = false;
  int _thumbSide = 0;
};

// A done task's uploaded photo with "Take photo" and a close action;
// answers 0 for the first, 1 for the second, -1 when dismissed.
QCoro::Task<int> showChecklistPhotoDialog(QWidget* context, QString imageLink);

}  // namespace zelmora::ui
