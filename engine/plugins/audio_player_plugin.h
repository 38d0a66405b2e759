#pragma once
// Short sounds, on QtMultimedia. A machine without an audio output (no sound
// card, no sound server) or with one that fails plays nothing: a sound is
// never worth the terminal. Every sound asked for is reported (the signal and
// one log line), whether an output took it or not, so a run without sound
// and a test without an audio device still see what rang.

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

  // Starts `source` from its beginning, stopping what was playing; false when
  // there is no audio output to play it on.
  bool play(const QUrl& source, float volume = 1.0f);
  void stop();
  // A player is open on an output now (false without an output, or after it failed).
  bool hasPlayer() const { return _player != nullptr; }

 Q_SIGNALS:
  // `source` was asked for; `audible` when an output started playing it.
  void soundStarted(const QUrl& source, bool audible);

 private:
  void _release();
  void _report(const QUrl& source, bool audible);

  QMediaPlayer* _player = nullptr;
  QAudioOutput* _output = nullptr;
};

}  // namespace zelmora::engine
