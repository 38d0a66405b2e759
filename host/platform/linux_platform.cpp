/*
 * Implements the platform layer on a lock file, a local socket and the kernel's network tables. A
 * start first tries the lock; the holder then listens on the socket, and a start that finds the
 * lock taken can send one line there and wait for the answer. Lock and server last until
 * releaseSingleInstance, which the destructor also calls. The adapter listing is independent of
 * this: it joins getifaddrs, sysfs and the parsed route table by interface name.
 */
#include "host/platform/linux_platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora::host {

namespace {

const char* const lockName = "ZelmoraTerminal.lock";
const char* const socketName = "ZelmoraTerminal.socket";
const QByteArray activateRequest = "activate\n";

// An attribute that cannot be opened reads as empty, which callers treat as "not known". Trimming
// drops the newline that sysfs puts after the value, so plain comparisons work.
QByteArray readSysfs(const QString& interfaceName, const char* attribute) {
  QFile file(QStringLiteral("/sys/class/net/%1/%2").arg(interfaceName, QLatin1String(attribute)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().trimmed();
}

}  // namespace

std::unique_ptr<Platform> createPlatform() { return std::make_unique<LinuxPlatform>(); }

LinuxPlatform::LinuxPlatform() = default;

LinuxPlatform::~LinuxPlatform() { releaseSingleInstance(); }

QString LinuxPlatform::instanceFolder() {
  // Qt checks that the folder belongs to the user and is private to them, so no
  // other account can hold our lock or answer on our socket.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty()) return runtime;
  const QString folder = QDir::home().filePath(QStringLiteral(".zelmora-run"));
  ::mkdir(QFile::encodeName(folder).constData(), 0700);
  return folder;
}

InstanceLock LinuxPlatform::acquireSingleInstance() {
  // A repeated call must stop here: flock treats a second open of the file as another holder, so
  // the terminal would find itself already running.
  if (_lockFd >= 0) return InstanceLock::acquired;
  const QByteArray path = QFile::encodeName(QDir(instanceFolder()).filePath(QLatin1String(lockName)));
  // With O_CLOEXEC no program started from the terminal inherits the descriptor; an inherited copy
  // would keep the lock held after the terminal has ended.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return InstanceLock::failed;
  // The kernel drops the lock with the process, so a crashed terminal never blocks the next start.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may overwrite errno. EWOULDBLOCK alone means that another holder
    // has the lock.
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? InstanceLock::alreadyRunning : InstanceLock::failed;
  }
  _lockFd = fd;
  return InstanceLock::acquired;
}

void LinuxPlatform::releaseSingleInstance() {
  // The server goes before the lock. Closing it removes the socket file, and with the lock already
  // free that could be the file of a new instance.
  if (_server) {
    _server->close();
    delete _server;
    _server = nullptr;
  }
  if (_lockFd >= 0) {
    ::close(_lockFd);  // closing drops the lock
    _lockFd = -1;
  }
}

bool LinuxPlatform::listenForSecondStarts(std::function<void()> onSecondStart) {
  // The lock is a precondition: the socket file is removed below, and without the lock it could
  // belong to a live instance.
  if (_lockFd < 0) return false;
  const QString path = QDir(instanceFolder()).filePath(QLatin1String(socketName));
  delete _server;
  _server = new QLocalServer;
  _server->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(path);  // a socket left by a crashed instance; we hold the lock
  // After a failed listen the server object stays in _server, where the next call or the release
  // deletes it.
  if (!_server->listen(path)) return false;
  QObject::connect(_server, &QLocalServer::newConnection, _server, [this, onSecondStart] {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, onSecondStart] {
        // The request may arrive in pieces; until the newline is there, wait for the next
        // readyRead.
        if (!socket->canReadLine()) return;
        const QByteArray line = socket->readLine();
        // Runs before the answer is written, so a callback that takes longer than the other
        // start's two-second wait makes that start report failure. Any other line is answered too,
        // but triggers nothing.
        if (line == activateRequest && onSecondStart) onSecondStart();
        socket->write("ok\n");
        socket->disconnectFromServer();
      });
    }
  });
  return true;
}

// Uses blocking waits, so it needs no event loop. Each of the three steps has its own limit of two
// seconds, about six in the worst case.
bool LinuxPlatform::activateRunningInstance() {
  QLocalSocket socket;
  socket.connectToServer(QDir(instanceFolder()).filePath(QLatin1String(socketName)));
  if (!socket.waitForConnected(2000)) return false;
  socket.write(activateRequest);
  if (!socket.waitForBytesWritten(2000)) return false;
  // The answer says the running instance has handled it.
  return socket.waitForReadyRead(2000) && socket.readLine() == "ok\n";
}

std::vector<std::pair<QString, RouteInfo>> parseRouteTable(const QByteArray& text) {
  std::vector<std::pair<QString, RouteInfo>> routes;
  const QList<QByteArray> lines = text.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {  // the first line names the columns
    const QList<QByteArray> fields = lines[i].simplified().split(' ');
    // The metric is the seventh column. This also drops the empty piece after the last newline.
    if (fields.size() < 7) continue;
    const QString name = QString::fromLatin1(fields[0]);
    bool ok = false;
    // Hexadecimal in the kernel's byte order; it is only compared with zero, so no conversion is
    // needed.
    const uint destination = fields[1].toUInt(&ok, 16);
    if (!ok) continue;
    const uint flags = fields[3].toUInt(&ok, 16);
    if (!ok) continue;
    const uint metric = fields[6].toUInt(&ok, 10);
    if (!ok) continue;
    auto it = std::find_if(routes.begin(), routes.end(), [&](const auto& r) { return r.first == name; });
    if (it == routes.end()) it = routes.insert(routes.end(), {name, RouteInfo{}});
    RouteInfo& info = it->second;
    const bool isDefaultGateway = destination == 0 && (flags & 0x2u) != 0;  // RTF_GATEWAY
    // The metric of the default route counts; an interface without one takes its lowest route metric.
    if (isDefaultGateway) {
      // The first default route replaces whatever metric was there, even a lower one. Routes with
      // metric 100, then default 600, then 50 leave 600: the default overrides 100, and 50 is
      // ignored once a gateway is known.
      if (!info.hasGateway || metric < info.metric) info.metric = metric;
      info.hasGateway = true;
      info.hasMetric = true;
    } else if (!info.hasGateway && (!info.hasMetric || metric < info.metric)) {
      info.metric = metric;
      info.hasMetric = true;
    }
  }
  return routes;
}

std::optional<std::vector<NetworkAdapter>> LinuxPlatform::networkAdapters() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  QFile routeFile(QStringLiteral("/proc/net/route"));
  // Without a readable table the adapters are still listed, with no gateway and metric 0.
  const auto routes = routeFile.open(QIODevice::ReadOnly) ? parseRouteTable(routeFile.readAll())
                                                          : std::vector<std::pair<QString, RouteInfo>>{};
  // Runs parallel to `adapters`: the same index means the same interface. getifaddrs gives one
  // entry per address, so a name can come up several times.
  std::vector<QString> names;
  std::vector<NetworkAdapter> adapters;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_name) continue;
    const QString name = QString::fromLocal8Bit(entry->ifa_name);
    auto found = std::find(names.begin(), names.end(), name);
    // For a new name this is already the index it is about to get: with two names known, the third
    // gets 2. It is a number because push_back may invalidate the iterator.
    std::size_t index = static_cast<std::size_t>(found - names.begin());
    if (found == names.end()) {
      names.push_back(name);
      NetworkAdapter adapter;
      const QByteArray operstate = readSysfs(name, "operstate");
      // The interface flags count only when sysfs gives no state; any state other than "up", such
      // as "unknown", counts as down.
      adapter.up = operstate.isEmpty() ? (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING)
                                       : operstate == "up";
      const QByteArray type = readSysfs(name, "type");
      // Checked before the sysfs type. An interface matching neither branch stays `other`, which
      // the address choice passes over.
      if (entry->ifa_flags & IFF_LOOPBACK) {
        adapter.type = AdapterType::loopback;
      } else if (type == "1") {  // ARPHRD_ETHER: wired or wireless
        const bool wireless = QFileInfo::exists(QStringLiteral("/sys/class/net/%1/wireless").arg(name)) ||
                              QFileInfo::exists(QStringLiteral("/sys/class/net/%1/phy80211").arg(name));
        adapter.type = wireless ? AdapterType::wireless : AdapterType::ethernet;
      }
      for (const auto& [routeName, info] : routes) {
        if (routeName != name) continue;
        adapter.hasGateway = info.hasGateway;
        adapter.metric = info.metric;
      }
      adapters.push_back(adapter);
    }
    // ifa_addr can be null for an interface without an address. Such an adapter is still listed,
    // with an empty address list.
    if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      const std::uint32_t host = ntohl(in->sin_addr.s_addr);
      UnicastAddress address;
      address.bytes = {static_cast<std::uint8_t>(host >> 24), static_cast<std::uint8_t>(host >> 16),
                       static_cast<std::uint8_t>(host >> 8), static_cast<std::uint8_t>(host)};
      adapters[index].addresses.push_back(address);
    }
  }
  ::freeifaddrs(list);
  return adapters;
}

void LinuxPlatform::applySystemTheme(QWidget* window) {
  // The window manager draws the frame in the desktop's own theme; there is nothing to set from here.
  (void)window;
}

}  // namespace zelmora::host
