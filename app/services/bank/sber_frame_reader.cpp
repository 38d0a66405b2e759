/*
 * Gathers the bytes of a terminal link and hands them out as whole length-prefixed frames to a
 * waiting coroutine. Device signals or feed add to a buffer in Core and wake the read, which
 * checks the buffer again and sleeps until the frame is complete, the stream ends or time runs
 * out. Reader and running read share Core, and one read may run at a time. The end is final: later
 * bytes and devices are ignored, though buffered frames can still be read.
 */
#include "services/bank/sber_frame_reader.h"

#include "services/cloud/plain_http_client.h"
#include "utils/clock.h"

#include <QAbstractSocket>
#include <QIODevice>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <optional>

namespace zelmora::bank {

namespace {
// The reason a read was woken. It is recorded at the first wake, and more bytes may arrive before
// the read resumes, so the read checks the buffer as well.
enum class ReaderWake { data, ended, timeout };
}  // namespace

// Shared by the reader and a waiting read, so a read suspended when the
// reader goes away still resumes (with the closed-connection error).
struct SberFrameReader::Core {
  QByteArray buffer;
  qsizetype head = 0;  // consumed bytes at the front, dropped in bulk
  bool ended = false;
  // Guards the single waiter slot below; a second read would overwrite the first one's handle.
  bool reading = false;
  std::coroutine_handle<> waiter;
  ReaderWake wake = ReaderWake::data;
  Clock::TimerId timer = 0;
  QObject context;  // posted resumes and timers die with the core
  QPointer<QIODevice> device;
  std::vector<QMetaObject::Connection> connections;
  // A wait on the terminal's link is one of the app's calls on their way until bytes, the end or the
  // time-out come: a fake clock in the tests stands meanwhile.
  std::optional<cloud::PlainHttpClient::CountedRequest> awaited;

  qsizetype available() const { return buffer.size() - head; }
  const quint8* data() const { return reinterpret_cast<const quint8*>(buffer.constData()) + head; }

  void append(const QByteArray& chunk) {
    if (ended || chunk.isEmpty()) return;
    // Drop the consumed front only once it outweighs what is left: each byte moves at most a few times.
    if (head > 0 && head >= available()) {
      // With 100 bytes consumed and 30 left the front is dropped; with 10 consumed and 90 left it
      // stays for now.
      buffer.remove(0, head);
      head = 0;
    }
    buffer.append(chunk);
    wakeUp(ReaderWake::data);
  }

  void consume(qsizetype n) {
    head += n;
    if (head >= buffer.size()) {
      buffer.clear();
      head = 0;
    }
  }

  void clear() {
    buffer.clear();
    head = 0;
  }

  void end() {
    if (ended) return;
    ended = true;
    detach();
    wakeUp(ReaderWake::ended);
  }

  void detach() {
    for (const auto& c : connections) QObject::disconnect(c);
    connections.clear();
    device.clear();
  }

  void wakeUp(ReaderWake why) {
    if (!waiter) return;
    std::coroutine_handle<> h = waiter;
    // Cleared before the resume is posted, so a further event in the meantime cannot resume the
    // same coroutine twice.
    waiter = {};
    awaited.reset();
    if (timer) {
      appClock().cancel(timer);
      timer = 0;
    }
    wake = why;
    // Resume from the event loop, never inside the socket's own signal.
    QMetaObject::invokeMethod(&context, [h]() { h.resume(); }, Qt::QueuedConnection);
  }

  // Suspends without checking the buffer, so the caller must test it first. Bytes already there
  // cause no wake.
  struct Awaiter {
    Core* core;
    std::optional<qint64> timeoutMs;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
      core->waiter = h;
      // Counted only with a device attached; a reader supplied through feed waits for no link.
      if (core->device) core->awaited.emplace();
      if (timeoutMs) {
        Core* c = core;
        // The callback may hold a plain pointer because the timer is bound to the core's context.
        core->timer = appClock().callAfter(
            *timeoutMs,
            [c]() {
              c->timer = 0;
              c->wakeUp(ReaderWake::timeout);
            },
            &core->context);
      }
    }
    ReaderWake await_resume() const noexcept { return core->wake; }
  };
};

namespace {

QCoro::Task<QByteArray> readSberFrameOn(std::shared_ptr<SberFrameReader::Core> core, std::optional<qint64> timeoutMs);

}  // namespace

SberFrameReader::SberFrameReader() : _core(std::make_shared<Core>()) {}

// Wakes a suspended read, whose own share of the core keeps it alive until it has finished.
SberFrameReader::~SberFrameReader() { _core->end(); }

void SberFrameReader::attach(QIODevice* device) {
  // Runs even for a null device, so attach(nullptr) just lets go of the old one. Bytes already
  // buffered are kept.
  _core->detach();
  if (!device || _core->ended) return;
  _core->device = device;
  Core* core = _core.get();
  auto take = [core]() {
    if (!core->device) return;
    const QByteArray chunk = core->device->readAll();
    core->append(chunk);
  };
  _core->connections.push_back(QObject::connect(device, &QIODevice::readyRead, &_core->context, take));
  _core->connections.push_back(
      QObject::connect(device, &QIODevice::aboutToClose, &_core->context, [core]() { core->end(); }));
  if (auto* socket = qobject_cast<QAbstractSocket*>(device)) {
    _core->connections.push_back(QObject::connect(socket, &QAbstractSocket::disconnected, &_core->context, [core]() {
      // Drains the device before ending, since append ignores bytes after the end. A last frame
      // that arrives together with the disconnect is thus still delivered.
      if (core->device) core->append(core->device->readAll());
      core->end();
    }));
    _core->connections.push_back(QObject::connect(socket, &QAbstractSocket::errorOccurred, &_core->context,
                                                  [core](QAbstractSocket::SocketError) {
                                                    if (core->device) core->append(core->device->readAll());
                                                    core->end();
                                                  }));
  }
  // The device can no longer be read at this point, so the stream ends without a drain.
  _core->connections.push_back(QObject::connect(device, &QObject::destroyed, &_core->context, [core]() {
    core->device.clear();
    core->end();
  }));
  // Bytes that came before the handlers were connected may bring no further readyRead, so they are
  // fetched now.
  if (device->bytesAvailable() > 0) take();
}

void SberFrameReader::feed(const QByteArray& chunk) { _core->append(chunk); }

void SberFrameReader::endStream() { _core->end(); }

void SberFrameReader::cancel() { _core->end(); }

qsizetype SberFrameReader::buffered() const { return _core->available(); }

void SberFrameReader::clearBuffer() { _core->clear(); }

bool SberFrameReader::hasEnded() const { return _core->ended; }

// Passes a share of the core, not the reader, so the read does not depend on this object staying
// alive.
QCoro::Task<QByteArray> SberFrameReader::readFrame(std::optional<qint64> timeoutMs) {
  return readSberFrameOn(_core, timeoutMs);
}

namespace {

struct SberReadingMark {
  SberFrameReader::Core* core;
  ~SberReadingMark() { core->reading = false; }
};

QCoro::Task<QByteArray> readSberFrameOn(std::shared_ptr<SberFrameReader::Core> core, std::optional<qint64> timeoutMs) {
  // Thrown before the mark exists, so a refused second read does not reset the flag of the first.
  if (core->reading) throw TerminalSocketError(QStringLiteral("Sber terminal stream is already being read"));
  core->reading = true;
  SberReadingMark mark{core.get()};
  while (core->available() < 2) {
    if (core->ended) throw TerminalSocketError(QStringLiteral("Sber terminal connection was closed"));
    const ReaderWake why = co_await SberFrameReader::Core::Awaiter{core.get(), timeoutMs};
    // The time-out applies to each wait, not to the whole frame: every new chunk starts it afresh.
    // Bytes received so far stay buffered, and the next read continues with them.
    if (why == ReaderWake::timeout && core->available() < 2) {
      throw TerminalTimeoutError(QStringLiteral("Sber terminal did not answer in time"));
    }
  }
  const qint64 announced = qint64(core->data()[0]) * 256 + core->data()[1];
  // After a bad length there is no telling where the next frame starts, so the whole buffer is
  // discarded.
  if (announced < 2 || announced > SberFrameReader::maxFrameLength) {
    core->clear();
    throw TtkFormatError(QStringLiteral("Invalid TTK2 message length: %1").arg(announced));
  }
  const qsizetype whole = qsizetype(announced) + 2;
  // Bytes are tested before the end flag, so a complete frame is returned even if the link has
  // since closed.
  while (core->available() < whole) {
    if (core->ended) {
      throw TerminalSocketError(QStringLiteral("Sber terminal connection was closed before complete TTK2 frame"));
    }
    const ReaderWake why = co_await SberFrameReader::Core::Awaiter{core.get(), timeoutMs};
    if (why == ReaderWake::timeout && core->available() < whole) {
      throw TerminalTimeoutError(QStringLiteral("Sber terminal did not answer in time"));
    }
  }
  // Copied before consume, which may clear the buffer. The frame includes its two length bytes: 00
  // 05 yields 7 bytes, and anything after them stays for the next read.
  QByteArray frame(reinterpret_cast<const char*>(core->data()), whole);
  core->consume(whole);
  co_return frame;
}

}  // namespace

// A null reader is reported as TerminalSocketError, so callers handle it like a lost connection.
QCoro::Task<QByteArray> readDirectSberFrame(SberFrameReader* reader, std::optional<qint64> timeoutMs) {
  if (!reader) throw TerminalSocketError(QStringLiteral("Sber terminal stream is not available"));
  QCoro::Task<QByteArray> read = reader->readFrame(timeoutMs);
  co_return co_await std::move(read);
}

}  // namespace zelmora::bank
