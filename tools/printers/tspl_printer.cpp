/*
 * Takes label jobs and status queries over TCP and keeps every label that reaches its PRINT
 * command. onNewConnection makes a record for each socket; onData adds incoming bytes to that
 * record's buffer and passes them to answer or parseJob, whichever fits the parser's state. Since
 * data may break off anywhere, the buffer and the unfinished job stay in the record until more
 * arrives. Being switched off is played by pausing accepts and filling the listen queue.
 */
#include "printers/tspl_printer.h"

#include <QImage>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace zelmora::standin {

namespace {

const QByteArray kStatusQuery("\x1B!?", 3);

// One accepted connection and where its parser stands.
struct TsplConnection {
  // The socket deletes itself after disconnecting while the record stays for streams() and
  // connections(), so this pointer can be null and is checked before use.
  QPointer<QTcpSocket> socket;
  int number = 0;
  int queries = 0;
  QByteArray received;
  QByteArray buffer;
  bool inJob = false;
  TsplPrinter::Label job;
};

// The byte count of "BITMAP x,y,w,h,m," (up to the fifth comma), or -1 while
// it has not all arrived.
qsizetype bitmapHeaderLength(const QByteArray& buffer) {
  int commas = 0;
  for (qsizetype i = 0; i < buffer.size(); ++i) {
    // A line end before the fifth comma also gives -1; parseJob then sees the newline and takes
    // the line as an ordinary command.
    if (buffer[i] == '\r' || buffer[i] == '\n') return -1;
    // For "BITMAP 0,0,50,300,0," this returns 20, the offset of the first byte after the comma.
    if (buffer[i] == ',' && ++commas == 5) return i + 1;
  }
  return -1;
}

}  // namespace

struct TsplPrinter::Impl {
  TsplPrinter* owner = nullptr;
  QTcpServer server;
  QHostAddress address;
  bool switchedOff = false;
  QList<QTcpSocket*> fillers;  // hold the listen queue full while switched off
  QList<Answer> script;
  Answer otherwise = Answer::status(0x00);
  QList<Label> labels;
  QList<std::shared_ptr<TsplConnection>> connections;
  int statusQueries = 0;

  void onNewConnection();
  void onData(const std::shared_ptr<TsplConnection>& c);
  void answer(const std::shared_ptr<TsplConnection>& c);
  bool parseJob(const std::shared_ptr<TsplConnection>& c);
  void applySwitchedOff();
  void clearFillers();
};

TsplPrinter::TsplPrinter(QObject* parent) : QObject(parent), _impl(std::make_unique<Impl>()) {
  _impl->owner = this;
  QObject::connect(&_impl->server, &QTcpServer::newConnection, this, [this]() { _impl->onNewConnection(); });
}

// The sockets are children of this object and outlive _impl, which their handlers use, so they are
// aborted while it still exists.
TsplPrinter::~TsplPrinter() {
  _impl->clearFillers();
  for (const auto& c : _impl->connections) {
    if (c->socket) c->socket->abort();
  }
}

quint16 TsplPrinter::listen(const QHostAddress& address, quint16 port) {
  if (!address.isLoopback()) return 0;
  _impl->address = address;
  // Backlog 0: while switched off, one unaccepted connection fills the queue
  // and the system drops every further connection attempt unanswered.
  _impl->server.setListenBacklogSize(0);
  if (!_impl->server.listen(address, port)) return 0;
  // setSwitchedOff has no effect on a server that is not listening yet, so a state set earlier is
  // applied here.
  _impl->applySwitchedOff();
  return _impl->server.serverPort();
}

quint16 TsplPrinter::port() const { return _impl->server.isListening() ? _impl->server.serverPort() : 0; }

void TsplPrinter::close() {
  _impl->clearFillers();
  _impl->server.close();
  // Only the sockets are dropped; the records stay, so streams() still returns what was received.
  for (const auto& c : _impl->connections) {
    if (c->socket) c->socket->abort();
  }
}

// Each status query, on whichever connection, uses up one answer; once the list is empty, the
// answer after the script is repeated.
void TsplPrinter::setStatusScript(const QList<Answer>& answers) { _impl->script = answers; }
void TsplPrinter::setAnswerAfterScript(const Answer& otherwise) { _impl->otherwise = otherwise; }

void TsplPrinter::setSwitchedOff(bool off) {
  _impl->switchedOff = off;
  _impl->applySwitchedOff();
}

const QList<TsplPrinter::Label>& TsplPrinter::labels() const { return _impl->labels; }
int TsplPrinter::statusQueries() const { return _impl->statusQueries; }
int TsplPrinter::connections() const { return int(_impl->connections.size()); }

QList<QByteArray> TsplPrinter::streams() const {
  QList<QByteArray> out;
  for (const auto& c : _impl->connections) out.push_back(c->received);
  return out;
}

QImage TsplPrinter::labelImage(const Label& label) {
  QImage image(label.widthBytes * 8, label.heightRows, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 0; y < label.heightRows; ++y) {
    for (int x = 0; x < label.widthBytes * 8; ++x) {
      const qsizetype at = qsizetype(y) * label.widthBytes + x / 8;
      // If the raster is shorter than its stated size, the missing pixels stay white.
      if (at >= label.bitmap.size()) continue;
      // A set bit is blank and a clear bit is black, highest bit first: x = 10 is read from byte 1
      // of its row with a shift of 5.
      const bool blank = (quint8(label.bitmap[at]) >> (7 - x % 8)) & 1;
      if (!blank) image.setPixel(x, y, qRgb(0, 0, 0));
    }
  }
  return image;
}

bool TsplPrinter::savePng(int index, const QString& path) const {
  if (index < 0 || index >= _impl->labels.size()) return false;
  return labelImage(_impl->labels[index]).save(path, "PNG");
}

void TsplPrinter::Impl::onNewConnection() {
  // One signal can stand for several waiting connections, so the queue is emptied here.
  while (QTcpSocket* socket = server.nextPendingConnection()) {
    auto c = std::make_shared<TsplConnection>();
    c->socket = socket;
    c->number = int(connections.size()) + 1;
    connections.push_back(c);
    socket->setParent(owner);
    QObject::connect(socket, &QTcpSocket::readyRead, owner, [this, c]() { onData(c); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void TsplPrinter::Impl::onData(const std::shared_ptr<TsplConnection>& c) {
  if (!c->socket) return;
  const QByteArray data = c->socket->readAll();
  c->received += data;
  c->buffer += data;
  for (;;) {
    if (!c->inJob) {
      if (c->buffer.isEmpty()) return;
      // Queries are looked for only between jobs, so the same three bytes inside a raster are not
      // answered.
      if (c->buffer.startsWith(kStatusQuery)) {
        c->buffer.remove(0, kStatusQuery.size());
        answer(c);
        if (!c->socket) return;
        continue;
      }
      // The test is reversed on purpose: a buffer holding only the first one or two bytes of a
      // query must wait, or it would start a job.
      if (kStatusQuery.startsWith(c->buffer)) return;  // the rest of a query is on its way
      c->inJob = true;
      c->job = Label{};
      c->job.connection = c->number;
      c->job.queriesBefore = c->queries;
    }
    // False means the job needs more data, and inJob stays set for the next call. After a finished
    // job the loop goes on, as the buffer may already hold a query or another label.
    if (!parseJob(c)) return;
  }
}

// Consumes what it can of the job in the buffer; true when the job ended.
bool TsplPrinter::Impl::parseJob(const std::shared_ptr<TsplConnection>& c) {
  Label& job = c->job;
  for (;;) {
    if (c->buffer.startsWith("BITMAP ")) {
      const qsizetype header = bitmapHeaderLength(c->buffer);
      if (header < 0) {
        // No newline yet means the header is still arriving. With one, the line is no complete
        // BITMAP header and is read below as plain text.
        if (!c->buffer.contains('\n')) return false;
      } else {
        const QByteArray text = c->buffer.left(header);
        const QList<QByteArray> params = text.mid(7).split(',');
        const int width = params.value(2).toInt();
        const int height = params.value(3).toInt();
        // Widening before the multiplication keeps a large width times height from overflowing
        // int.
        const qsizetype bytes = qsizetype(width) * height;
        // The device card's test sticker ends the BITMAP line with CR LF before its raster.
        if (c->buffer.size() < header + 2) return false;
        const qsizetype lineEnd = c->buffer.mid(header, 2) == "\r\n" ? 2 : 0;
        // The raster is taken by length, since it may contain CR LF itself. A 20-byte header with
        // width 50 and height 300 waits for 20 + 15000 + 2 bytes, or two more if a line end
        // precedes the raster.
        if (c->buffer.size() < header + lineEnd + bytes + 2) return false;
        job.commands.push_back(QString::fromLatin1(text));
        job.widthBytes = width;
        job.heightRows = height;
        job.bitmap = c->buffer.mid(header + lineEnd, bytes);
        qsizetype used = header + lineEnd + bytes;
        if (c->buffer.mid(used, 2) == "\r\n") used += 2;  // the line end of the BITMAP command
        // The stream gets the exact bytes, line ends included, before they leave the buffer.
        job.stream += c->buffer.left(used);
        c->buffer.remove(0, used);
        continue;
      }
    }
    const qsizetype end = c->buffer.indexOf("\r\n");
    if (end < 0) return false;
    const QByteArray line = c->buffer.left(end);
    job.stream += c->buffer.left(end + 2);
    c->buffer.remove(0, end + 2);
    // An empty line is kept in the stream but is not listed as a command.
    if (line.isEmpty()) continue;
    job.commands.push_back(QString::fromLatin1(line));
    if (line.startsWith("PRINT")) {
      c->inJob = false;
      // The label is stored before the signal, so a slot can already read it by the index it is
      // given.
      labels.push_back(job);
      Q_EMIT owner->labelPrinted(int(labels.size()) - 1);
      return true;
    }
  }
}

void TsplPrinter::Impl::answer(const std::shared_ptr<TsplConnection>& c) {
  ++c->queries;
  ++statusQueries;
  const Answer a = script.isEmpty() ? otherwise : script.takeFirst();
  Q_EMIT owner->statusQueried(statusQueries);
  // A slot on statusQueried may have removed the socket, so it is checked again before the answer
  // is sent.
  if (!c->socket) return;
  switch (a.kind) {
    case Answer::Kind::Bytes:
      c->socket->write(a.bytes);
      break;
    // The query is counted but nothing is sent, and the connection stays open, so the peer waits.
    case Answer::Kind::Silence:
      break;
    case Answer::Kind::Close:
      c->socket->disconnectFromHost();
      break;
  }
}

void TsplPrinter::Impl::applySwitchedOff() {
  if (!server.isListening()) return;
  if (!switchedOff) {
    clearFillers();
    server.resumeAccepting();
    return;
  }
  server.pauseAccepting();
  // One filler is enough, so switching off twice does not open another.
  if (!fillers.isEmpty()) return;
  auto* filler = new QTcpSocket();
  filler->connectToHost(address, server.serverPort());
  // The system completes the handshake without an accept, so this can succeed while accepting is
  // paused; the wait is at most one second.
  filler->waitForConnected(1000);
  fillers.push_back(filler);
}

// Fillers have no parent, so they are deleted by hand; this runs on switching on, on close and on
// destruction.
void TsplPrinter::Impl::clearFillers() {
  for (QTcpSocket* f : fillers) {
    f->abort();
    delete f;
  }
  fillers.clear();
}

}  // namespace zelmora::standin
