/*
 * Converts schedule days, single staff shifts and changed cells to JSON, and the first two back
 * from it. A day is read without decoding its staff entries: entry() hands out a pointer into the
 * stored map, and StaffShift::fromJson decodes one such entry on demand. Changes made through that
 * pointer are therefore what ScheduleItem::toJson writes next.
 */
#include "records/schedule_item.h"

#include "records/record_json.h"

namespace zelmora::staff {

namespace rj = sales::rj;

namespace {

// Whole numbers below 10 take a leading zero; a real keeps its own form (9.0).
QString paddedPart(const sales::Number& n) {
  const QString text = n.toString();
  return n.isInteger() ? text.rightJustified(2, u'0') : text;
}

}  // namespace

StaffShift StaffShift::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("staffShift", "a map");
  StaffShift s;
  s.cookingPlaceId = rj::optText(json, "cookingPlaceId");
  s.startHour = rj::optNumber(json, "startHour");
  s.startMinute = rj::optNumber(json, "startMinute");
  s.endHour = rj::optNumber(json, "endHour");
  s.endMinute = rj::optNumber(json, "endMinute");
  s.organizationId = rj::optText(json, "organizationId");
  s.vacation = rj::exactlyTrue(json, "vacation");
  s.leader = rj::exactlyTrue(json, "leader");
  s.selected = rj::exactlyTrue(json, "selected");
  return s;
}

Json StaffShift::toJson() const {
  rj::ObjectWriter w(9);
  w.put("cookingPlaceId", rj::text(cookingPlaceId));
  w.put("startHour", rj::number(startHour));
  w.put("startMinute", rj::number(startMinute));
  w.put("endHour", rj::number(endHour));
  w.put("endMinute", rj::number(endMinute));
  w.put("organizationId", rj::text(organizationId));
  w.put("vacation", vacation);
  w.put("leader", leader);
  w.put("selected", selected);
  return w.take();
}

QString StaffShift::toString() const {
  return u"startHour: " + rj::show(startHour) + u", startMinute: " + rj::show(startMinute) + u", endHour: " +
         rj::show(endHour) + u", endMinute: " + rj::show(endMinute);
}

QString StaffShift::timeText() const {
  // Presence is tested, not value, so a midnight start counts: 0, 0, 8 and 30 give "00:00-08:30",
  // while a missing end minute gives an empty text.
  if (!startHour || !startMinute || !endHour || !endMinute) return {};
  return paddedPart(*startHour) + u':' + paddedPart(*startMinute) + u'-' + paddedPart(*endHour) + u':' +
         paddedPart(*endMinute);
}

std::shared_ptr<ScheduleItem> ScheduleItem::fromJson(const Json& json, const QString& id) {
  if (!json.is_object()) json::fail("schedule", "a map");
  auto s = std::make_shared<ScheduleItem>();
  // The id is the caller's; an `_id` inside the map is not looked at.
  s->id = id;
  s->cloudPrefix = json::reqString(json, "cloudPrefix");
  const QString dateText = json::reqString(json, "date");
  const auto date = DateTime::tryParse(dateText);
  // The failure has to leave the function here, because the next line dereferences the date.
  if (!date) json::fail("date", "a date-time text");
  s->date = *date;
  s->staffShiftsMap = rj::optValue(json, "staffShiftsMap");
  return s;
}

Json ScheduleItem::toJson() const {
  rj::ObjectWriter w(4);
  w.put("_id", u8(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  // The zone letter is cut from the text without converting the time, so the stored calendar day
  // stays the one held in `date`.
  w.put("date", u8(date.toText().remove(u'Z')));
  w.put("staffShiftsMap", rj::value(staffShiftsMap));
  return w.take();
}

std::shared_ptr<ScheduleItem> ScheduleItem::makeCopy() const {
  auto s = std::make_shared<ScheduleItem>(*this);
  // Entries are changed in place, so the copy needs a map of its own; with the shared pointer an
  // edit to the copy would reach the original day.
  s->staffShiftsMap = rj::copyOf(staffShiftsMap);
  return s;
}

QString ScheduleItem::toString() const {
  return u"id: " + id + u", cloudPrefix: " + cloudPrefix + u", date: " + date.toText().remove(u'Z') +
         u", staffShiftsMap: " + rj::show(staffShiftsMap);
}

// The pointer leads into the map itself: use it before the map is replaced or gains or loses keys.
// A key holding JSON null still gives a pointer, and StaffShift::fromJson refuses that null.
const Json* ScheduleItem::entry(const QString& staffId) const {
  if (!staffShiftsMap || !staffShiftsMap->is_object()) return nullptr;
  const auto it = staffShiftsMap->find(u8(staffId));
  return it == staffShiftsMap->end() ? nullptr : &*it;
}

// Does not add a missing member; nullptr means there is nothing to change in place.
Json* ScheduleItem::entry(const QString& staffId) {
  if (!staffShiftsMap || !staffShiftsMap->is_object()) return nullptr;
  const auto it = staffShiftsMap->find(u8(staffId));
  return it == staffShiftsMap->end() ? nullptr : &*it;
}

// Leader and vacation are optional here, so an unset flag is written as null and stays distinct
// from false. StaffShift::fromJson would read both as false.
Json ScheduleChangedCell::toJson() const {
  rj::ObjectWriter w(10);
  w.put("_id", u8(id));
  w.put("staffId", u8(staffId));
  w.put("organizationId", rj::text(organizationId));
  w.put("startHour", rj::number(startHour));
  w.put("startMinute", rj::number(startMinute));
  w.put("endHour", rj::number(endHour));
  w.put("endMinute", rj::number(endMinute));
  w.put("leader", rj::flag(leader));
  w.put("cookingPlaceId", rj::text(cookingPlaceId));
  w.put("vacation", rj::flag(vacation));
  return w.take();
}

}  // namespace zelmora::staff
