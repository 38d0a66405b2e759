#pragma once
// A loopback stand-in of the object storage behind presigned URLs, over TLS
// with the cloud stand-in's certificate. A PUT to a presigned address (see
// common/presigned_url.h) is stored when its signature and expiry hold and it
// carries exactly the headers a presigned upload may: Content-Type (the type
// signed) and Content-Length (the body's size), besides Host and Connection.
// Anything else is refused with 403, as a storage refuses an unsigned header.
// A stored object is served back by GET at its public address, with its
// type. A test can make PUTs fail as a storage does: refuse with a status,
// stall (accept and never answer) or cut the connection.

#include "common/http_stand_in.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace zelmora::standin {

class ObjectStorageStandIn {
 public:
  struct StoredObject {
    QByteArray bytes;
    QByteArray contentType;
  };
  struct PutFault {
    int status = 200;  // another status refuses the PUT
    bool stall = false;
    bool dropConnection = false;
    int delayMs = 0;
  };

  ObjectStorageStandIn();
  ~ObjectStorageStandIn();
  ObjectStorageStandIn(const ObjectStorageStandIn&) = delete;
  ObjectStorageStandIn& operator=(const ObjectStorageStandIn&) = delete;

  // Listens on 127.0.0.1 with TLS (port 0 picks a free one); the port or 0.
  quint16 start(quint16 port = 0);
  QString origin() const;  // "https://127.0.0.1:PORT"

  // Every PUT from now on, until cleared.
  void setPutFault(PutFault fault) { _fault = fault; }
  void clearFaults() { _fault.reset(); }

  // Stored objects by path ("/bucket/key").
  std::optional<StoredObject> object(const QString& path) const;
  const std::map<QString, StoredObject>& objects() const { return _objects; }
  void putObject(const QString& path, StoredObject object) { _objects[path] = std::move(object); }
  void clearObjects() { _objects.clear(); }

  HttpStandIn& http() { return _http; }

  // The demo venue's write-off, checklist and check-in photos, drawn here:
  // "/demo-writeoffs/<name>", "/demo-checklists/<name>", "/demo-attendance/<name>".
  void seedDemoPhotos();
  static QByteArray demoPhotoJpeg(int variant, int side = 480);
  // A member's face as the front camera sees it.
  static QByteArray demoPortraitJpeg(int variant, int side = 480);

 private:
  HttpAnswer answer(const HttpRequest& request);
  HttpAnswer acceptPut(const HttpRequest& request);

  HttpStandIn _http;
  std::map<QString, StoredObject> _objects;
  std::optional<PutFault> _fault;
};

}  // namespace zelmora::standin
