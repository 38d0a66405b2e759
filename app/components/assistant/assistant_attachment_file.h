#pragma once
// Opening an attachment of the assistant's chat. The bytes, the name and the
// id come from the server, so only documents and pictures are opened: the
// bytes must be PDF, PNG, JPEG, WebP or GIF by their leading bytes and agree
// with the declared content type. The file goes into the app's own private
// folder, named from the id (reduced to [A-Za-z0-9_-]) and the extension of
// the detected type, never the server's name, and is not executable.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelmora::ui {

// "pdf", "png", "jpg", "webp" or "gif" when the bytes are of that type and
// `contentType` names it; none otherwise.
std::optional<QString> assistantAttachmentExtension(const QByteArray& bytes, const QString& contentType);
// "assistant-" + the id reduced to [A-Za-z0-9_-] + "." + extension.
QString assistantAttachmentFileName(const QString& attachmentId, const QString& extension);
// The owner-only folder of opened attachments under the temporary folder (made when missing).
QString assistantAttachmentFolder();

// Writes the file for opening; its path, or none (nothing written) when the
// bytes are refused or the folder cannot be made private.
std::optional<QString> writeAssistantAttachment(const QByteArray& bytes, const QString& contentType,
                                                const QString& attachmentId, const QString& folder);

}  // namespace zelmora::ui
