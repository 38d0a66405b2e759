/*
 * Decides whether an attachment may be opened and stores it under a name built here.
 * writeAssistantAttachment runs the steps in order: type check, private folder, file name, write,
 * file permissions. Each failure ends in an empty result, so a returned path means that every step
 * succeeded.
 */
#include "components/assistant/assistant_attachment_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace zelmora::ui {

std::optional<QString> assistantAttachmentExtension(const QByteArray& bytes, const QString& contentType) {
  struct Type {
    const char* extension;
    const char* contentType;
    bool (*matches)(const QByteArray&);
  };
  static const Type types[] = {
      {"pdf", "application/pdf", [](const QByteArray& b) { return b.startsWith("%PDF-"); }},
      {"png", "image/png", [](const QByteArray& b) { return b.startsWith("\x89PNG\r\n\x1a\n"); }},
      {"jpg", "image/jpeg", [](const QByteArray& b) { return b.startsWith("\xFF\xD8\xFF"); }},
      {"webp", "image/webp",
       [](const QByteArray& b) { return b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP"; }},
      {"gif", "image/gif", [](const QByteArray& b) { return b.startsWith("GIF87a") || b.startsWith("GIF89a"); }},
  };
  // "image/jpeg; charset=…" and upper case still name the type.
  const QString declared = contentType.section(u';', 0, 0).trimmed().toLower();
  for (const auto& t : types) {
    if (t.matches(bytes)) {
      // The first signature that fits settles the answer: PNG bytes declared as image/jpeg are
      // refused without trying the other types.
      if (declared == QLatin1String(t.contentType)) return QString::fromLatin1(t.extension);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

QString assistantAttachmentFileName(const QString& attachmentId, const QString& extension) {
  QString id;
  // Dots and slashes are dropped, so the id cannot lead out of the folder: "../a1" becomes "a1".
  for (const QChar c : attachmentId) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-') {
      id += c;
    }
  }
  return QStringLiteral("assistant-") + id + u'.' + extension;
}

QString assistantAttachmentFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
      .filePath(QStringLiteral("zelmora-assistant-files"));
}

std::optional<QString> writeAssistantAttachment(const QByteArray& bytes, const QString& contentType,
                                                const QString& attachmentId, const QString& folder) {
  const auto extension = assistantAttachmentExtension(bytes, contentType);
  if (!extension) return std::nullopt;
  if (!QDir().mkpath(folder)) return std::nullopt;
  // The execute bit on a folder lets its owner enter it. The folder is closed to others before any
  // bytes are written into it.
  const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  if (!QFile::setPermissions(folder, ownerOnly)) return std::nullopt;
  const QString path = QDir(folder).filePath(assistantAttachmentFileName(attachmentId, *extension));
  // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves an
  // earlier file of that name as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return std::nullopt;
  }
  if (!file.commit()) return std::nullopt;
  // The file is already in place by now, so a failure here has to remove it.
  if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    QFile::remove(path);
    return std::nullopt;
  }
  return path;
}

}  // namespace zelmora::ui
