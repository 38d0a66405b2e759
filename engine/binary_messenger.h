#pragma once
// One side of the engine's messenger. The host and the app each hold one side;
// a message sent on one side reaches the handler that the other side set for
// the channel. Delivery and replies are queued on the event loop, so a sender
// never runs the receiver inside its own call; messages are bytes, so nothing
// is shared between the two sides.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace zelmora::engine {

// Called once with the reply bytes; empty bytes mean that nobody answered.
using BinaryReply = std::function<void(const QByteArray& reply)>;
using BinaryMessageHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;

class BinaryMessenger final : public QObject {
  Q_OBJECT
 public:
  explicit BinaryMessenger(QObject* parent = nullptr);
  ~BinaryMessenger() override;

  // Joins two sides; each side's sends reach the other's handlers.
  static void connectSides(BinaryMessenger& a, BinaryMessenger& b);

  // Sends a message to the other side; `reply`, when given, is called later on
  // this thread. Without a handler there (or without another side) it gets empty bytes.
  void send(const QString& channel, const QByteArray& message, BinaryReply reply = {});

  // Sets (or with an empty function removes) the handler of messages that the
  // other side sends on `channel`.
  void setMessageHandler(const QString& channel, BinaryMessageHandler handler);
  bool hasMessageHandler(const QString& channel) const;

 private:
  void _deliver(const QString& channel, const QByteArray& message, BinaryReply reply);

  QPointer<BinaryMessenger> _peer;
  QHash<QString, BinaryMessageHandler> _handlers;
};

}  // namespace zelmora::engine
