#pragma once
// The customer display's media files in the application-support folder: a
// medium is fetched once, under the name derived from its link, and found
// there from then on (a file under the legacy name is moved, not fetched
// again). A download goes to a temporary name beside it and is renamed only
// once whole; it has a time-out and a size cap, so a stalled server or a huge
// file costs one record its medium, not the playlist or the disk.

#include "services/display/idle_playlist.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zelmora::display {

struct IdleMediaSettings {
  QString folder;                           // empty: the application-support folder
  qint64 downloadTimeoutMs = 120000;        // the whole download, on the app clock
  qint64 maxDownloadBytes = 512LL << 20;    // larger answers are dropped
};
// Read once from ZELMORA_DISPLAY_MEDIA_DIR, ZELMORA_DISPLAY_MEDIA_TIMEOUT_MS and
// ZELMORA_DISPLAY_MEDIA_MAX_BYTES over the defaults; tests set their own.
const IdleMediaSettings& idleMediaSettings();
void setIdleMediaSettings(IdleMediaSettings settings);
QString idleMediaFolder();

class IdleMediaFiles final : public QObject {
  Q_OBJECT

 public:
  static std::shared_ptr<IdleMediaFiles> create();
  ~IdleMediaFiles() override;

  // The local file of `link` for `kind`, fetched when missing; none when it cannot be had.
  static QCoro::Task<std::optional<QString>> fetch(std::shared_ptr<IdleMediaFiles> self, IdleMediaType kind,
                                                   QString link);
  // The temporary names of the downloads under way (a clean-up keeps them).
  const QSet<QString>& partialNames() const { return _partial; }
  // Downloads started by this object (each medium once).
  int downloadsStarted() const { return _downloadsStarted; }

  static QString partialName(const QString& fileName) { return fileName + QStringLiteral(".part"); }

 Q_SIGNALS:
  void downloadEnded(const QString& fileName);

 private:
  IdleMediaFiles();
  static QCoro::Task<bool> _download(std::shared_ptr<IdleMediaFiles> self, QString link, QString path);

  QNetworkAccessManager* _network = nullptr;
  QSet<QString> _partial;
  int _downloadsStarted = 0;
};

}  // namespace zelmora::display
