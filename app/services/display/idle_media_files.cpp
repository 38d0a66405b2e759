/*
 * Turns a media link into the path of a local file. fetch first waits out a running download of
 * the same name, then looks for the current name, then the legacy one, and only then starts
 * _download. The set of names under way is shared by the callers of one object: a later caller for
 * the same name sleeps on downloadEnded and looks at the disk again. The settings are
 * process-wide, and a download works on the copy it took at its start.
 */
#include "services/display/idle_media_files.h"

#include "services/cloud/plain_http_client.h"
#include "services/store/storage_cleanup.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

namespace zelmora::display {

namespace {

// A value that does not parse, or is zero or below, leaves the default standing: "abc" or "-5" as
// the time-out keeps 120000 ms.
IdleMediaSettings settingsFromEnvironment() {
  IdleMediaSettings s;
  s.folder = qEnvironmentVariable("ZELMORA_DISPLAY_MEDIA_DIR").trimmed();
  bool ok = false;
  const qint64 timeout = qEnvironmentVariable("ZELMORA_DISPLAY_MEDIA_TIMEOUT_MS").toLongLong(&ok);
  if (ok && timeout > 0) s.downloadTimeoutMs = timeout;
  const qint64 cap = qEnvironmentVariable("ZELMORA_DISPLAY_MEDIA_MAX_BYTES").toLongLong(&ok);
  if (ok && cap > 0) s.maxDownloadBytes = cap;
  return s;
}

// The static is built on first use, so a variable changed in the environment after that has no
// effect. A set call also triggers that read and then overwrites it.
IdleMediaSettings& currentSettings() {
  static IdleMediaSettings s = settingsFromEnvironment();
  return s;
}

}  // namespace

const IdleMediaSettings& idleMediaSettings() { return currentSettings(); }
void setIdleMediaSettings(IdleMediaSettings settings) { currentSettings() = std::move(settings); }

QString idleMediaFolder() {
  const QString& folder = idleMediaSettings().folder;
  return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder;
}

// The constructor is private, so std::make_shared could not reach it.
std::shared_ptr<IdleMediaFiles> IdleMediaFiles::create() {
  return std::shared_ptr<IdleMediaFiles>(new IdleMediaFiles);
}

IdleMediaFiles::IdleMediaFiles() : _network(new QNetworkAccessManager(this)) {}
IdleMediaFiles::~IdleMediaFiles() = default;

// `self` is taken by value: the coroutine frame then holds the object alive through each
// suspension, even if the caller drops its own pointer.
QCoro::Task<std::optional<QString>> IdleMediaFiles::fetch(std::shared_ptr<IdleMediaFiles> self, IdleMediaType kind,
                                                          QString link) {
  if (kind == IdleMediaType::none || link.isEmpty()) co_return std::nullopt;
  const bool video = kind == IdleMediaType::video;
  const QString folder = idleMediaFolder();
  if (folder.isEmpty()) co_return std::nullopt;
  const QString name = store::StorageCleanup::mediaFileName(link, video);
  const QString path = folder + u'/' + name;
  // A download of the same file under way: its result is ours too.
  while (self->_partial.contains(name)) {
    // The signal fires for whichever download ends, so the loop checks the name again after each
    // one. If the awaited download failed, the first waiter to go on starts its own and the others
    // wait for that.
    auto ended = qCoro(self.get(), &IdleMediaFiles::downloadEnded);
    co_await std::move(ended);
  }
  if (QFileInfo(path).isFile()) co_return path;
  const QString legacy = folder + u'/' + store::StorageCleanup::mediaFileName(link, video, true);
  if (QFileInfo(legacy).isFile()) {
    if (QFile::rename(legacy, path)) co_return path;
    debugLog(QStringLiteral("Could not move display media to its current name"));
  }
  if (!QDir().mkpath(folder)) co_return std::nullopt;
  // The set holds the bare final name, without folder or ".part". No await lies between the check
  // above and this insert.
  self->_partial.insert(name);
  ++self->_downloadsStarted;
  bool done = false;
  // An exception is turned into a plain failure so that the removal and the signal below still
  // run; otherwise the name would stay in the set and its waiters would never go on.
  try {
    QCoro::Task<bool> downloading = _download(self, link, path);
    done = co_await std::move(downloading);
  } catch (...) {
    done = false;
  }
  // Removed before the signal, because woken waiters test the set.
  self->_partial.remove(name);
  Q_EMIT self->downloadEnded(name);
  if (done) co_return path;
  co_return std::nullopt;
}

QCoro::Task<bool> IdleMediaFiles::_download(std::shared_ptr<IdleMediaFiles> self, QString link, QString path) {
  const QString partPath = partialName(path);
  QFile part(partPath);
  // Truncation discards whatever an interrupted run left under this name.
  if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) co_return false;
  const IdleMediaSettings limits = idleMediaSettings();

  const cloud::PlainHttpClient::CountedRequest counted;  // among the app's calls on their way, until the file is in
  QNetworkRequest request{QUrl(link)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  // The guarded pointer turns null if the reply is destroyed during the wait, hence the checks
  // after it.
  QPointer<QNetworkReply> reply = self->_network->get(request);
  bool failed = false;
  qint64 written = 0;
  // Aborting also finishes the reply, which ends the wait below; `failed` keeps the partial bytes
  // from being taken for a whole file.
  auto give_up = [&failed, reply] {
    failed = true;
    if (reply) reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&, reply] {
    // A server may leave the length out, so this only stops a declared oversize early; the running
    // count in readyRead holds the cap otherwise.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limits.maxDownloadBytes) give_up();
  });
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply] {
    if (failed) return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray chunk = reply->readAll();
    if (status != 200) return;  // the body of a refusal is not the medium
    if (written + chunk.size() > limits.maxDownloadBytes) return give_up();
    if (part.write(chunk) != chunk.size()) return give_up();
    written += chunk.size();
  });
  ClockTimer timeout;
  timeout.startSingleShot(limits.downloadTimeoutMs, give_up);
  if (!reply->isFinished()) {
    QCoro::Task<bool> waiting = qCoro(reply.data()).waitForFinished();
    co_await std::move(waiting);
  }
  timeout.stop();
  bool whole = false;
  if (reply && !failed && reply->error() == QNetworkReply::NoError &&
      reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
    // Picks up bytes not yet handed over by readyRead, under the same cap. A total equal to the
    // cap still passes. The flush brings write errors to light before the rename.
    const QByteArray rest = reply->readAll();
    whole = rest.size() + written <= limits.maxDownloadBytes && part.write(rest) == rest.size();
    whole = whole && part.flush();
  }
  if (reply) {
    // The handlers refer to locals of this coroutine, so they must be cut off before it ends.
    reply->disconnect();
    reply->deleteLater();
  }
  part.close();
  if (whole) {
    // QFile::rename does not overwrite, so a file already at the target has to go first.
    QFile::remove(path);
    whole = QFile::rename(partPath, path);
  }
  if (!whole) QFile::remove(partPath);
  co_return whole;
}

}  // namespace zelmora::display
