/*
 * Keeps the registry of boxes under their lower-cased names and passes opening and closing on to
 * them. A box enters the registry on its first openBox and stays until the store is destroyed,
 * which is why being registered does not mean being open. The free functions at the end reach
 * boxes through the app's current store.
 */
#include "services/store/store.h"

#include "services/store/box_file.h"

#include <QDir>
#include <QFileInfo>

namespace zelmora::store {

namespace {
Store* g_instance = nullptr;
}

Store::Store(QString folder) : _folder(QDir::cleanPath(QDir(folder).absolutePath())) {}

Store::~Store() {
  // Another store may have been set since; its registration must survive.
  if (g_instance == this) g_instance = nullptr;
  _boxes.clear();  // each box finishes its file work and releases its lock
}

QCoro::Task<Box*> Store::openBox(const QString& name, OpenOptions options) {
  const QString lower = name.toLower();
  // Registered before the open is awaited, so an overlapping call for the same name gets the same
  // Box. A failed open leaves it registered.
  auto& slot = _boxes[lower];
  if (!slot) slot.reset(new Box(lower, _folder));
  Box* box = slot.get();
  QCoro::Task<void> opening = box->open(std::move(options));
  co_await opening;
  co_return box;
}

Box* Store::box(const QString& name) const {
  auto it = _boxes.find(name.toLower());
  return it == _boxes.end() ? nullptr : it->second.get();
}

bool Store::isBoxOpen(const QString& name) const {
  Box* b = box(name);
  return b && b->isOpen();
}

bool Store::boxExists(const QString& name) const {
  const QString lower = name.toLower();
  // Any one of the three files is enough, even when the data file itself is absent.
  return QFileInfo::exists(BoxFile::dataPath(_folder, lower)) ||
         QFileInfo::exists(BoxFile::compactionPath(_folder, lower)) ||
         QFileInfo::exists(BoxFile::lockPath(_folder, lower));
}

QCoro::Task<void> Store::closeBox(const QString& name) {
  // An unknown name is no error. The Box object stays registered after closing, so pointers to it
  // remain valid.
  Box* b = box(name);
  if (!b) co_return;
  QCoro::Task<void> closing = b->close();
  co_await closing;
}

Store* Store::instance() { return g_instance; }
void Store::setInstance(Store* store) { g_instance = store; }

Box* openedBox(const char* name) {
  Store* s = Store::instance();
  Box* box = s ? s->box(QString::fromLatin1(name)) : nullptr;
  return box && box->isOpen() ? box : nullptr;
}

Box& requireOpenedBox(const char* name) {
  Box* box = openedBox(name);
  if (!box) throw BoxClosedError();
  return *box;
}

}  // namespace zelmora::store
