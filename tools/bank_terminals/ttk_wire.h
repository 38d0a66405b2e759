#pragma once
// The Sber stand-in's own reading and writing of TTK2 frames: a two-byte
// big-endian length, a two-byte marker, then BER-TLV fields. Kept apart from
// the app's codec on purpose.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace zelmora::standin::ttk {

using Field = QPair<QByteArray, QByteArray>;  // tag bytes, value bytes

// A reply frame (marker 97 F2) of the fields in order.
QByteArray replyFrame(const QList<Field>& fields);
// Fields of one frame; nullopt when it does not read.
std::optional<QList<Field>> readFields(const QByteArray& frame);
QByteArray tag(const char* hex);
// The value of the first field with the tag.
std::optional<QByteArray> value(const QList<Field>& fields, const char* hex);
// Windows-1251 for the few Cyrillic letters the stand-in writes, ASCII as is.
QByteArray cp1251(const QString& text);
QByteArray idBytes(quint32 id);  // little-endian

}  // namespace zelmora::standin::ttk
