#pragma once
// Reads the streamed answer of the assistant: server-sent events over UTF-8,
// fed in whatever pieces the link delivers. Lines end at LF, CR LF or CR (also
// when a piece ends between CR and LF); "data:" lines of one event are joined
// with LF and decoded as a JSON object; other lines are ignored. An "error"
// event fails with AssistantException; malformed UTF-8 or JSON fails with
// AssistantDecodeError.

#include "utils/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace zelmora::assistant {

class AssistantEventReader final {
 public:
  // Takes each event; false stops the reading (the rest is dropped).
  using Sink = std::function<bool(Json&&)>;

  // Hands on the events these bytes complete, in order; a failure comes
  // after the events before it were handed on. False once the sink stopped.
  bool feed(const QByteArray& bytes, const Sink& sink);
  // The end of the body: a last event without its blank line.
  bool finish(const Sink& sink);

 private:
  bool readLines(const QString& text, const Sink& sink);
  bool line(QStringView text, const Sink& sink);
  bool dispatch(const Sink& sink);

  QByteArray _carry;     // the start of a UTF-8 sequence cut by the piece's end
  QString _partialLine;  // text after the last line end
  bool _afterCr = false;  // the last piece ended with CR: a leading LF belongs to it
  bool _started = false;  // a character was read (a byte-order mark opens the stream only)
  bool _broken = false;   // malformed bytes were met: nothing more is read
  QStringList _data;
};

}  // namespace zelmora::assistant
