#pragma once
// Short sounds, on QtMultimedia.

#include "engine/plugin.h"

#include <QUrl>

class QMediaPlayer;
class QAudioOutput;

namespace zelmora::engine {

class AudioPlayerPlugin final : public Plugin {
  Q_OBJECT
 public:
  static QString staticPluginName() { return QStringLiteral("AudioPlayerPlugin"); }
  explicit AudioPlayerPlugin(QObject* parent = nullptr);

  // Starts `source` from its beginning, stopping what was playing.
  void play(const QUrl& source, float volume = 1.0f);
  void stop();

 private:
  QMediaPlayer* _player = nullptr;
  QAudioOutput* _output = nullptr;
};

}  // namespace zelmora::engine
