/*
 * Lets tests drive the scanning screens by pushing pictures and reading back what was shown or
 * played. SetUp installs process-wide hooks before any screen exists: the camera factory records
 * the newest source in lastSource, and the sound observer collects URLs in played. A test then
 * opens its widgets under home, pushes an image and pumps events until the screen reacts. The
 * hooks capture the fixture, so TearDown must clear them before it is gone.
 */
#pragma once
// The marking venue in a window with an overlay host and a root navigator
// whose home route is "/", pictures for the camera instead of a camera,
// and what the scan beep would play.

#include "marking_fixture.h"

#include "components/camera_frame_source.h"
#include "components/dialog_manager.h"
#include "components/navigator.h"
#include "components/overlay_host.h"
#include "components/sound_player.h"
#include "support/code_picture.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace zelmora::testing {

// A counter seen by the camera: no code in it.
inline QImage counterScene() {
  QImage scene(640, 360, QImage::Format_RGB32);
  QPainter p(&scene);
  QLinearGradient wall(0, 0, 0, 360);
  wall.setColorAt(0, QColor(0x6d, 0x5a, 0x4a));
  wall.setColorAt(1, QColor(0x3b, 0x30, 0x28));
  p.fillRect(scene.rect(), wall);
  p.setBrush(QColor(0xc8, 0xb8, 0x9a));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRect(180, 90, 280, 190), 18, 18);
  p.setBrush(QColor(0xe9, 0x6a, 0x3c));
  p.drawEllipse(QRect(250, 130, 140, 110));
  return scene;
}

class ScanScreenFixture : public MarkingFixture {
 protected:
  void SetUp() override {
    MarkingFixture::SetUp();
    ui::CameraFrameSource::setFactory([this](QObject* owner) {
      // cameras is read when a source is made, so a test that wants another count sets it before
      // opening the screen.
      auto* source = new ui::PictureFrameSource(owner, cameras);
      lastSource = source;
      return static_cast<ui::CameraFrameSource*>(source);
    });
    ui::SoundPlayer::setPlayObserver([this](const QUrl& url) { played.push_back(url.toString()); });
    window = std::make_unique<QWidget>();
    window->resize(1024, 768);
    host = new ui::OverlayHost(window.get());
    nav = new ui::Navigator(host);
    ui::Navigator::setRootNavigator(nav);
    ui::DialogManager::setNavigator(nav);
    home = new QWidget;
    nav->setRoot(home, {.name = QStringLiteral("/")});
    window->show();
  }
  void TearDown() override {
    // The window goes while the navigator and the hooks are still set, because its widgets may use
    // them as they close. The rest is then undone in the reverse order of SetUp.
    window.reset();
    pumpEvents();
    ui::DialogManager::setNavigator(nullptr);
    ui::Navigator::setRootNavigator(nullptr);
    ui::SoundPlayer::setPlayObserver(nullptr);
    ui::CameraFrameSource::setFactory(nullptr);
    MarkingFixture::TearDown();
  }

  // Empty when the top route is not a dialog or has no label of that name.
  QString dialogMessage() const {
    ui::Route* r = nav->top();
    QWidget* d = r && r->kind() == ui::RouteKind::Dialog ? r->content() : nullptr;
    auto* label = d ? d->findChild<QLabel*>(QStringLiteral("dialogMessage")) : nullptr;
    return label ? label->text() : QString();
  }
  void closeDialog() {
    while (nav->top() && nav->top()->kind() == ui::RouteKind::Dialog) nav->pop();
    pumpEvents();
  }
  // Lines of the stored current check.
  std::vector<std::shared_ptr<sales::Product>> currentLines() {
    auto current = state->getCurrentCheck();
    return current ? current->productsOrdered : std::vector<std::shared_ptr<sales::Product>>{};
  }
  void advance(qint64 ms) {
    // Calls are awaited before the clock moves, and events are pumped after it so that work now
    // due can run.
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(ms);
    pumpEvents();
  }

  int cameras = 1;
  // Turns null when the source is destroyed with its screen, so check it before pushing.
  QPointer<ui::PictureFrameSource> lastSource;
  std::vector<QString> played;
  std::unique_ptr<QWidget> window;
  ui::OverlayHost* host = nullptr;
  ui::Navigator* nav = nullptr;
  QWidget* home = nullptr;
};

}  // namespace zelmora::testing
