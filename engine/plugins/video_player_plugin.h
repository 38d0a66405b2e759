#pragma once
// Looping video (customer display), on QtMultimedia. The app gives the player
// its own video output.

#include "engine/plugin.h"

#include <QUrl>

class QMediaPlayer;

namespace zelmora::engine {

class VideoPlayerPlugin final : public Plugin {
  Q_OBJECT
 public:
  static QString staticPluginName() { return QStringLiteral("VideoPlayerPlugin"); }
  explicit VideoPlayerPlugin(QObject* parent = nullptr);

  // A player of `source`, owned by `owner`, not started; `looping` repeats it forever.
  QMediaPlayer* createPlayer(const QUrl& source, bool looping, QObject* owner) const;
};

}  // namespace zelmora::engine
