#pragma once
// The check editor shown in a window of its own over a servings fixture:
// show it, let it settle, find its parts by name and tap them.

#include "screens/check_editor/current_check_widget.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <memory>

namespace zelmora::testing {

template <typename Fixture>
class CurrentCheckView : public Fixture {
 protected:
  // A window of `width`×`height` with an empty layout the editor goes into.
  void openWindow(int width, int height) {
    window = std::make_unique<QWidget>();
    window->resize(width, height);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
  }
  void TearDown() override {
    window.reset();
    Fixture::TearDown();
  }
  void show() {
    editor = new ui::CurrentCheckWidget(*this->state, {}, window.get());
    window->layout()->addWidget(editor);
    window->show();
    settle();
  }
  void settle() {
    pumpEvents(settleTime);
    editor->repaintNow();
    pumpEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  template <typename T = QWidget>
  T* find(const QString& name) const {
    return editor->template findChild<T*>(name);
  }
  void tap(QAbstractButton* button) {
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    pumpEvents(settleTime);
    settle();
  }
  void tap(const QString& name) {
    auto* button = find<QAbstractButton>(name);
    ASSERT_TRUE(button) << name.toStdString();
    tap(button);
  }
  void shot(const char* name) { saveScreenshot(window.get(), QString::fromLatin1(name)); }

  std::chrono::milliseconds settleTime{20};
  std::unique_ptr<QWidget> window;
  ui::CurrentCheckWidget* editor = nullptr;
};

}  // namespace zelmora::testing
