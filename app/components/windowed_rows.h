#pragma once
// A scrolling column of rows of known heights that builds only the rows in
// view (and a little beyond): a list of thousands costs what the screen shows,
// and a row that scrolls away is deleted with its timers. Rows are kept while
// they stay in view across a new model when their key is the same.

#include <QScrollArea>

#include <functional>
#include <map>
#include <vector>

namespace zelmora::ui {

class WindowedRows final : public QScrollArea {
  Q_OBJECT

 public:
  struct Model {
    int count = 0;
    std::function<int(int index)> height;              // of row `index`, spacing included
    std::function<const void*(int index)> key;          // the same key keeps a built row
    std::function<QWidget*(int index)> build;           // a new row widget
    std::function<void(QWidget* row, int index)> reuse;  // a kept row reads its values again
  };
  static constexpr int spacing = 6;
  // Rows are built this far beyond the visible part.
  static constexpr int overscanPx = 200;

  explicit WindowedRows(QWidget* parent = nullptr);
  void setModel(Model model);
  const Model& model() const { return _model; }
  // The rows built now, by index.
  const std::map<int, QWidget*>& builtRows() const { return _built; }
  QWidget* builtRow(int index) const;
  int contentHeight() const { return _total; }
  // Scrolls so that row `index` is at the top (and builds it).
  void scrollToRow(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void place();

  Model _model;
  QWidget* _content;
  std::vector<int> _tops;
  int _total = 0;
  std::map<int, QWidget*> _built;
  std::map<const void*, QWidget*> _byKey;
};

}  // namespace zelmora::ui
