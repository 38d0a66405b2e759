#pragma once
// Plays the app's sounds through the engine's audio player plug-in. Sounds
// are named as the sound tables name them ("order_notification_bell.mp3");
// the bundle holds each as a synthesised WAV of the same stem under
// ":/assets/sounds/". Tests install an observer to hear what would play.

#include <QObject>
#include <QUrl>

#include <functional>

namespace zelmora::ui {

// qrc:/assets/sounds/<stem>.wav for a table's asset name; invalid for a name
// with a folder or without a bundled file.
QUrl soundAssetUrl(const QString& assetName);

class SoundPlayer final : public QObject {
  Q_OBJECT

 public:
  explicit SoundPlayer(QObject* parent = nullptr);
  // Stops this player's sound when it goes (a page's preview ends with the page).
  ~SoundPlayer() override;

  // Starts `assetName` from its beginning; false when there is nothing to play
  // or nothing to play it on (no audio output).
  Q_INVOKABLE bool play(const QString& assetName);
  void stop();

  // Null restores the engine's plug-in.
  static void setPlayObserver(std::function<void(const QUrl&)> observer);

 private:
  bool _playing = false;
};

}  // namespace zelmora::ui
