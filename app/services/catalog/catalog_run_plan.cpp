/*
 * Keeps a manifest as an ordered list of slots and works out which listed items still have to be
 * fetched. Ids are added first; taking in the stored list then matches items to slots and fills
 * the pending positions, from which batches are drawn. Applying a batch's outcome updates slots,
 * hashes and pending together and returns a record that can roll it all back. Slots keep their
 * position once added, since the id index, the pending set and the duplicate counts all refer to
 * slots by position.
 */
#include "services/catalog/catalog_run_plan.h"

namespace zelmora::catalog {

bool CatalogRunPlan::add(const QString& id, const QString& hash) {
  if (_position.contains(id)) return false;
  _position.insert(id, qsizetype(_slots.size()));
  _slots.push_back(Slot{id, hash, {}, true});
  ++_present;
  // The new slot is not in the pending set yet, so the next takeIn must do its full pass.
  _takenIn = false;
  return true;
}

std::vector<std::pair<QString, QString>> CatalogRunPlan::entries() const {
  std::vector<std::pair<QString, QString>> out;
  out.reserve(size_t(_present));
  for (const Slot& slot : _slots)
    if (slot.present) out.emplace_back(slot.id, slot.hash);
  return out;
}

// Holding an item is not enough: its stored hash must also equal the manifest's, so a missing hash
// counts as outdated.
bool CatalogRunPlan::isCurrent(const Slot& slot) const {
  if (!slot.item) return false;
  const auto h = _hashes.constFind(slot.id);
  return h != _hashes.cend() && *h == slot.hash;
}

// Recognises the list this plan produced itself by comparing item pointers in slot order; an
// extra, absent or reordered item forces the full pass.
bool CatalogRunPlan::answeredLast(const CatalogItems& stored, const SyncHashes& hashes) const {
  // The answered hashes are handed on shared, never edited: the same table
  // means the same hashes.
  if (!_takenIn || !hashes.isSharedWith(_hashes)) return false;
  size_t next = 0;
  for (const Slot& slot : _slots) {
    if (!slot.present || !slot.item) continue;
    if (next >= stored.size() || stored[next].get() != slot.item.get()) return false;
    ++next;
  }
  return next == stored.size();
}

void CatalogRunPlan::takeIn(const CatalogItems& stored, const SyncHashes& hashes, const IdOf& idOf) {
  _duplicates.clear();
  _dropped.clear();
  _droppedCount = 0;
  _removed = 0;
  // Items, hashes and pending positions already match here, and such a list has no duplicates or
  // unlisted ids, so the zeroed counts are right.
  if (answeredLast(stored, hashes)) return;

  for (Slot& slot : _slots) slot.item.reset();
  for (const CatalogItem& item : stored) {
    const QString id = idOf(item);
    const auto at = _position.constFind(id);
    if (at == _position.cend()) {
      ++_dropped[id];
      ++_droppedCount;
      continue;
    }
    Slot& slot = _slots[size_t(*at)];
    if (slot.item) {
      qint64& copies = _duplicates[*at];
      // The first repeat records 2, counting the copy already in the slot; a third copy makes it
      // 3.
      copies = copies ? copies + 1 : 2;
    }
    slot.item = item;  // the last copy of an id wins
  }
  _hashes = hashes;
  // Ids are collected first because removing from the hash while iterating over it would
  // invalidate the iterator.
  std::vector<QString> unheld;
  for (auto it = _hashes.cbegin(); it != _hashes.cend(); ++it) {
    const auto at = _position.constFind(it.key());
    if (at == _position.cend() || !_slots[size_t(*at)].item) unheld.push_back(it.key());
  }
  for (const QString& id : unheld) _hashes.remove(id);
  _pending.clear();
  for (size_t i = 0; i < _slots.size(); ++i)
    if (_slots[i].present && !isCurrent(_slots[i])) _pending.insert(_pending.end(), qsizetype(i));
  _takenIn = true;
}

// Pending positions ascend, so ids come out in manifest order; they stay pending until apply
// touches them.
std::vector<QString> CatalogRunPlan::toFetch(qsizetype limit) const {
  std::vector<QString> out;
  for (auto it = _pending.cbegin(); it != _pending.cend() && qsizetype(out.size()) < limit; ++it)
    out.push_back(_slots[size_t(*it)].id);
  return out;
}

qint64 CatalogRunPlan::storedCopies(qsizetype position) const {
  const auto d = _duplicates.constFind(position);
  if (d != _duplicates.cend()) return *d;
  return _slots[size_t(position)].item ? 1 : 0;
}

CatalogRunPlan::Undo CatalogRunPlan::apply(const std::vector<Delivered>& delivered,
                                           const std::vector<QString>& missing) {
  Undo change;
  change.slotCount = _slots.size();
  change.present = _present;
  change.hashes = _hashes;
  auto touch = [&](qsizetype position) -> Slot& {
    Slot& slot = _slots[size_t(position)];
    // Saves the slot before it changes and takes it off the pending set, remembering whether it
    // was there.
    change.touched.push_back({position, slot.item, slot.hash, slot.present, _pending.erase(position) > 0});
    return slot;
  };
  qint64 heldAgain = 0;
  for (const Delivered& d : delivered) {
    const auto at = _position.constFind(d.id);
    if (at == _position.cend()) {
      // An id the manifest did not list: it joins at the end.
      _position.insert(d.id, qsizetype(_slots.size()));
      _slots.push_back(Slot{d.id, d.hash, d.item, true});
      ++_present;
      heldAgain += _dropped.value(d.id);
    } else {
      Slot& slot = touch(*at);
      slot.item = d.item;
      slot.hash = d.hash;
    }
    _hashes.insert(d.id, d.hash);
  }
  qint64 gone = 0;
  for (const QString& id : missing) {
    const auto at = _position.constFind(id);
    if (at == _position.cend()) continue;
    const qsizetype position = *at;
    // Counted before the item is reset, or a single stored copy would count as 0.
    gone += storedCopies(position);
    Slot& slot = touch(position);
    slot.item.reset();
    // The slot stays as a gap so that later positions remain valid.
    slot.present = false;
    _position.remove(id);
    --_present;
    _hashes.remove(id);
  }
  // Stored copies that leave the list: with A, A, X stored and only A listed, X is dropped (1);
  // delivering X and missing A gives 1 - 1 + 2 = 2.
  _removed = _droppedCount - heldAgain + gone;
  return change;
}

void CatalogRunPlan::undo(Undo&& change) {
  // Runs backwards so that a slot touched twice ends with its earliest saved state.
  for (auto it = change.touched.rbegin(); it != change.touched.rend(); ++it) {
    Slot& slot = _slots[size_t(it->position)];
    slot.item = std::move(it->item);
    slot.hash = std::move(it->hash);
    if (it->present && !slot.present) _position.insert(slot.id, it->position);
    slot.present = it->present;
    if (it->wasPending) _pending.insert(it->position);
  }
  // Appended ids leave the index while their slots still exist to name them.
  for (size_t i = change.slotCount; i < _slots.size(); ++i) _position.remove(_slots[i].id);
  _slots.resize(change.slotCount);
  _present = change.present;
  _hashes = std::move(change.hashes);
  _removed = 0;
}

CatalogItems CatalogRunPlan::items() const {
  CatalogItems out;
  out.reserve(size_t(_present));
  for (const Slot& slot : _slots)
    if (slot.present && slot.item) out.push_back(slot.item);
  return out;
}

}  // namespace zelmora::catalog
