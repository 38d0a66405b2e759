#include "components/windowed_rows.h"

#include <QScrollBar>

#include <algorithm>

namespace zelmora::ui {

WindowedRows::WindowedRows(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("windowedRows"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  _content = new QWidget;
  _content->setAutoFillBackground(false);
  setWidget(_content);
  _content->setAutoFillBackground(false);  // the scroll area fills its widget otherwise
  _content->resize(100, 0);
}

QWidget* WindowedRows::builtRow(int index) const {
  const auto it = _built.find(index);
  return it == _built.end() ? nullptr : it->second;
}

namespace {

const void* windowedKeyOf(const QWidget* row) {
  return reinterpret_cast<const void*>(row->property("windowedKey").value<quintptr>());
}

// A row may be the one whose tap led here: it goes once the tap is over.
void dropWindowedRow(QWidget* row) {
  row->hide();
  row->deleteLater();
}

}  // namespace

void WindowedRows::setModel(Model model) {
  _model = std::move(model);
  _tops.resize(std::size_t(std::max(0, _model.count)));
  int y = 0;
  for (int i = 0; i < _model.count; ++i) {
    _tops[std::size_t(i)] = y;
    y += _model.height(i);
  }
  _total = y;
  // A built row whose key comes back in view is kept. Taken out first: hiding a dropped row can
  // reach back into the list while it is walked.
  const std::map<int, QWidget*> built = std::move(_built);
  _built.clear();
  for (const auto& [index, row] : built) {
    const void* key = windowedKeyOf(row);
    if (key && !_byKey.count(key)) {
      _byKey[key] = row;
    } else {
      dropWindowedRow(row);
    }
  }
  place();
}

void WindowedRows::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  place();
}

void WindowedRows::scrollContentsBy(int dx, int dy) {
  QScrollArea::scrollContentsBy(dx, dy);
  place();
}

void WindowedRows::scrollToRow(int index) {
  if (index < 0 || index >= _model.count) return;
  verticalScrollBar()->setValue(_tops[std::size_t(index)]);
  place();
}

void WindowedRows::place() {
  const int width = viewport()->width();
  if (_content->width() != width || _content->height() != _total) _content->resize(width, _total);
  const int top = verticalScrollBar()->value() - overscanPx;
  const int bottom = verticalScrollBar()->value() + std::max(viewport()->height(), 1) + overscanPx;
  int first = int(std::upper_bound(_tops.begin(), _tops.end(), std::max(0, top)) - _tops.begin()) - 1;
  first = std::max(0, first);
  std::map<int, QWidget*> next;
  for (int i = first; i < _model.count && _tops[std::size_t(i)] <= bottom; ++i) {
    const void* key = _model.key ? _model.key(i) : nullptr;
    QWidget* row = nullptr;
    if (const auto it = _built.find(i); it != _built.end() && windowedKeyOf(it->second) == key) {
      row = it->second;
      _built.erase(it);
    } else if (key) {
      if (const auto kept = _byKey.find(key); kept != _byKey.end()) {
        row = kept->second;
        _byKey.erase(kept);
        if (_model.reuse) _model.reuse(row, i);
      }
    }
    if (!row) {
      row = _model.build(i);
      row->setParent(_content);
      row->setProperty("windowedKey", quintptr(key));
    }
    row->setGeometry(0, _tops[std::size_t(i)], width, std::max(0, _model.height(i) - spacing));
    row->show();
    next[i] = row;
  }
  // Rows out of view go, and with them their timers.
  for (auto& [index, row] : _built) dropWindowedRow(row);
  for (auto& [key, row] : _byKey) dropWindowedRow(row);
  _byKey.clear();
  _built = std::move(next);
}

}  // namespace zelmora::ui
