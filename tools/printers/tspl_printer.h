#pragma once
// A loopback stand-in of a network TSPL label printer. It answers each status
// query (ESC "!" "?") from a script, splits every job it receives into its
// command lines and its bitmap, and keeps each printed label, which it can
// save as a picture of the label.
//
// Needs Qt6::Network and Qt6::Gui (the picture).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QImage;

namespace zelmora::standin {

class TsplPrinter final : public QObject {
  Q_OBJECT
 public:
  // How the printer meets one status query.
  struct Answer {
    enum class Kind { Bytes, Silence, Close };
    Kind kind = Kind::Bytes;
    QByteArray bytes;  // sent in one write: a single status byte or a longer chunk

    static Answer status(quint8 byte) { return {Kind::Bytes, QByteArray(1, char(byte))}; }
    static Answer chunk(const QByteArray& bytes) { return {Kind::Bytes, bytes}; }
    static Answer silence() { return {Kind::Silence, {}}; }
    static Answer close() { return {Kind::Close, {}}; }
  };

  // One job as received: every command line (without CR LF) in order, the
  // raw bitmap bytes, and the job's bytes exactly as they came.
  struct Label {
    QStringList commands;  // the BITMAP line reads "BITMAP 0,0,48,230,0,"
    QByteArray bitmap;     // width in bytes × height rows
    int widthBytes = 0;
    int heightRows = 0;
    QByteArray stream;
    int connection = 0;          // counted from 1, in order of arrival
    int queriesBefore = 0;       // status queries on that connection before the job began
  };

  explicit TsplPrinter(QObject* parent = nullptr);
  ~TsplPrinter() override;

  // Listens on a loopback address (port 0 picks a free one); returns the
  // port, or 0 when it cannot listen.
  quint16 listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
  quint16 port() const;
  void close();

  // Answers of the coming status queries, one a query, in order (across
  // connections); once the script is used up every query gets `otherwise`
  // (idle, 0x00, unless set).
  void setStatusScript(const QList<Answer>& answers);
  void setAnswerAfterScript(const Answer& otherwise);
  // A printer that is switched off: connection attempts get no answer at all
  // (they hang until the caller gives up) instead of being accepted.
  void setSwitchedOff(bool off);

  const QList<Label>& labels() const;
  int statusQueries() const;   // over all connections
  int connections() const;     // accepted so far
  // Every byte received, per connection, in order of arrival.
  QList<QByteArray> streams() const;

  // The label as the printer prints it: 1 bits blank (white), 0 bits dots.
  static QImage labelImage(const Label& label);
  // Saves label `index` as a PNG of width × height dots; false when it fails.
  bool savePng(int index, const QString& path) const;

 Q_SIGNALS:
  void labelPrinted(int index);
  void statusQueried(int count);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace zelmora::standin
