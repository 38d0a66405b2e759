// Seeded mutation of what the cloud sends about orders, reservations and their
// prepayments, EGAIS waybills and acts, taps and kegs, shipments, recognition
// operations, checklists, the schedule and attendance: every read ends in a
// record that its callers can use, or in the reader's own refusal.

#include "fuzz_support.h"

#include "cloud/attendance_endpoints.h"
#include "cloud/checklist_endpoints.h"
#include "cloud/demo_venue.h"
#include "cloud/egais_endpoints.h"
#include "cloud/order_endpoints.h"
#include "cloud/recognition_endpoints.h"
#include "cloud/schedule_endpoints.h"
#include "cloud/taps_endpoints.h"
#include "common/reservation_book.h"
#include "records/attendance_record.h"
#include "records/check.h"
#include "records/checklist.h"
#include "records/draft_tap.h"
#include "records/egais_ttn.h"
#include "records/egais_writeoff.h"
#include "records/order.h"
#include "records/organization.h"
#include "records/prepayment_attempt.h"
#include "records/recognition_operation.h"
#include "records/reservation.h"
#include "records/reservation_prepayment.h"
#include "records/schedule_item.h"
#include "records/shipment.h"
#include "records/tap_keg.h"
#include "services/checklists/checklists_repository.h"
#include "services/egais/egais_acceptance.h"
#include "services/orders/internal_order.h"
#include "services/orders/orders_repository.h"
#include "services/shipments/recognition_prefill.h"
#include "services/staff/attendance_journal.h"
#include "services/staff/schedule_rules.h"
#include "services/staff/staff_face_repository.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <cstring>

namespace zelmora::fuzz {
namespace {

using sales::ReservationFormatError;

// A file that does not open gives null, which jsonReaders leaves out of its seeds. Content that is
// not JSON throws out of parseJson instead.
Json fileJson(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  return parseJson(file.readAll());
}

// Overwrites every run of `text` shaped like `shape` ('9' a digit, else itself) with `with`.
void overwriteShaped(std::string& text, const char* shape, const char* with) {
  // `with` must be as long as `shape`: the scan moves on by one character after a replacement and
  // counts on the rest of the text staying in place. Writing at + n <= size, not size - n, keeps a
  // text shorter than the shape from wrapping the unsigned subtraction.
  const std::size_t n = std::strlen(shape);
  for (std::size_t at = 0; at + n <= text.size(); ++at) {
    bool fits = true;
    for (std::size_t i = 0; i < n && fits; ++i) {
      const char c = text[at + i];
      fits = shape[i] == '9' ? c >= '0' && c <= '9' : c == shape[i];
    }
    if (fits) text.replace(at, n, with);
  }
}

// The stand-ins date their demo rows by the real clock: every date and time
// of day is fixed here, so a seed gives the same inputs on any day.
Json fixedDates(Json value) {
  // The nodes point into `value`, the function's own copy. Only strings are assigned and nothing
  // is added or removed, so the pointers stay valid through the loop. Object keys are not nodes
  // and keep their text.
  for (Json* node : nodesOf(value)) {
    if (!node->is_string()) continue;
    std::string text = node->get<std::string>();
    // For example "2025-11-30T08:09:10Z" becomes "2024-03-05T08:09:10Z" here and
    // "2024-03-05T10:20:30Z" after the next line. Fractions of a second and zone marks stay as
    // they were.
    overwriteShaped(text, "9999-99-99", "2024-03-05");
    overwriteShaped(text, "99:99:99", "10:20:30");
    *node = text;
  }
  return value;
}

// Anything but an array gives an empty list. For a reader's only source of seeds this shows up in
// the test, which asserts that there are some.
std::vector<Json> elements(const Json& list) {
  std::vector<Json> out;
  if (list.is_array()) {
    for (const Json& row : list) out.push_back(fixedDates(row));
  }
  return out;
}

// Kept as JSON text and parsed in jsonReaders, which tries each one on each prepayment of
// attemptPrepayments and keeps the pairs that apply. An operation added here that fits neither
// prepayment is dropped without a message.
const char* const attemptOperations[] = {
    R"({"action":"start_payment","requestId":"A","paymentMethod":"card","shiftTechnicalName":"s1","businessUnitNds":20})",
    R"({"action":"payment_result","requestId":"C","paymentMethod":"cash","status":"confirmed","evidence":{"source":"manual","amountCents":1000}})",
    R"({"action":"start_fiscal","requestId":"pp1"})",
    R"({"action":"start_refund","requestId":"r1","paymentMethodsCents":{"cash":1500},"terminalId":"t1"})",
    R"({"action":"refund","requestId":"r1","paymentMethodsCents":{"cash":100},"evidence":{"source":"manual","amountCents":100}})",
    R"({"action":"refund","requestId":"r2","paymentMethodsCents":{"cash":100},"evidence":{"source":"bank","amountCents":100,"reference":"x"}})",
};

// Prepayments an attempt step starts from: tracked and pending, or confirmed in cash without tracking.
std::vector<Json> attemptPrepayments() {
  // The parts by method add up to the amount, 1000 + 2000 = 3000. Both variants below keep that
  // sum, so a change to the amount has to reach the confirmed one's cash too.
  const Json base = parseJson(std::string_view(R"({"prepaymentTechnicalName":"pp1","businessUnitId":"bu1",
    "businessUnitInn":"7701","amountCents":3000,"currency":"RUB","status":"pending",
    "createdDateTime":"2024-03-05T10:00:00.000Z","paymentMethodsCents":{"cash":1000,"card":2000}})"));
  Json tracked = base;
  // An empty object and a missing key are different states: here results are tracked but none has
  // come yet, while the confirmed variant has no such key.
  tracked["paymentResults"] = Json::object();
  tracked["fiscalization"] = true;
  tracked["fiscalStatus"] = "pending";
  Json confirmed = base;
  confirmed["status"] = "confirmed";
  confirmed["paymentMethodsCents"] = Json{{"cash", 3000}};
  return {tracked, confirmed};
}

// The sums agree and should stay so when edited. refundedCents 500 is r1's 300 plus the 200 that
// r3 has confirmed by card; each refund's methods add up to its own amount, as 400 + 100 = 500 in
// r2. Together the refunds cover a finished one, an uncertain one and a cancelled one that was
// partly paid out.
Json prepaymentWithRefunds() {
  return parseJson(std::string_view(R"({"prepaymentTechnicalName":"pp1","businessUnitId":"bu1","businessUnitInn":"7701",
    "amountCents":3000,"currency":"RUB","status":"confirmed","createdDateTime":"2024-03-05T10:00:00.000Z",
    "paymentMethodsCents":{"cash":1000,"card":2000},"appliedCents":500,"appliedChecks":{"c1":500},
    "refundedCents":500,"refunds":[
      {"requestId":"r1","amountCents":300,"paymentMethodsCents":{"cash":300},"evidence":{"source":"manual","amountCents":300}},
      {"requestId":"r2","amountCents":500,"paymentMethodsCents":{"card":400,"cash":100},"status":"uncertain",
       "paymentResults":{"card":{"requestId":"x","status":"uncertain"}}},
      {"requestId":"r3","amountCents":250,"paymentMethodsCents":{"card":200,"cash":50},"status":"uncertain","cancelled":true,
       "paymentResults":{"card":{"requestId":"y","status":"confirmed"},"cash":{"requestId":"z","status":"failed"}}}],
    "paymentResults":{"cash":{"requestId":"a","status":"confirmed"},"card":{"requestId":"b","status":"confirmed"}},
    "fiscalization":true,"fiscalStatus":"pending"})"));
}

// The demo holds check-ins only; its check-outs are them at the end of the day.
std::vector<Json> checkouts() {
  std::vector<Json> out;
  for (Json row : elements(standin::attendance::attendances("checkin"))) {
    // The prefix keeps the ids apart from those of the check-ins the rows were copied from.
    row["_id"] = "out-" + row.value("_id", std::string());
    row["type"] = "checkout";
    // Copied before the check-in time is erased below; a row without one gets null.
    row["checkoutDateTime"] = row.value("checkinDateTime", Json());
    row.erase("checkinDateTime");
    out.push_back(row);
  }
  return out;
}

// The number's parity picks the type: 17 makes a DOCUMENT and 18 a CHECK, so the two rows that the
// readers ask for cover both.
Json recognitionRow(qint64 number) {
  Json row{{"_id", "ro-" + std::to_string(number)}, {"cloudPrefix", "demo"}, {"operationNumber", number},
           {"status", "ocr_ok"},  {"imageStrings", Json::array({"x"})},   {"sourceImageLinks", Json::array({"https://s/1.jpg"})},
           {"ocrResult", nullptr}, {"staffId", "st"},                    {"staffName", "Мария"},
           {"createdDateTime", "2024-03-05T10:20:00Z"},                  {"fnsCheckString", nullptr},
           {"type", number % 2 ? "DOCUMENT" : "CHECK"}};
  const Json result = standin::recognition::demoRecognitionResult(number, 1709633000000);
  // Keys of the result replace those set above, so a value such as the null ocrResult holds only
  // if the result does not bring its own.
  for (const auto& [key, value] : result.items()) row[key] = value;
  return row;
}

// How callers use a read shipment row of the recognition: merged, unit looked up, priced.
void useRecognition(const stock::RecognitionOperation& op) {
  // One name is known and all others are not, so a row passes both through the branch with a unit
  // found and the one without.
  const shipments::UnitIdByName units = [](const QString& name) -> std::optional<QString> {
    if (name == QStringLiteral("кг")) return QStringLiteral("mi-kg");
    return std::nullopt;
  };
  const shipments::OffersUnit offers = [](const std::optional<QString>&, const QString&) { return true; };
  const Json rows = shipments::getRecognitionIngredients(&op, units);
  for (const Json& row : rows) (void)jsonText(shipments::recognisedShipmentLine(row, offers));
  (void)op.operationNumberText();
  (void)stock::RecognitionOperation::objectId(op.counteragent);
  (void)jsonText(op.makeCopy()->toJson());
  (void)op.toString();
}

// The results are dropped: what counts is that no call throws on a waybill that was read. jsonText
// is there so that the copy must also be fit to be written out.
void useTtn(const egais::EgaisTTN& ttn) {
  egais::EgaisReceivedTexts typed;
  for (const auto& p : ttn.positions) {
    (void)egais::egaisFactor(p);
    (void)egais::egaisExpected(p);
    (void)egais::egaisReceivedMarks(p);
    const QString start = egais::egaisInitialReceivedText(p);
    (void)egais::egaisReceivedTextAllowed(p, start);
    (void)p.fullyScanned();
    (void)p.toString();
    // The texts are those the positions start with, so the acceptance below is worked out as if
    // the user had changed nothing.
    typed.insert(p.positionNumber, start);
  }
  (void)egais::egaisAcceptance(ttn, typed);
  (void)jsonText(egais::egaisAcceptedPositions(ttn, typed));
  (void)ttn.shipperName();
  (void)jsonText(ttn.makeCopy()->toJson());
  (void)ttn.toString();
}

// Only a record that fromJson accepted gets here, so each of these calls has to cope with whatever
// optional or odd values the reader let through.
void useWriteoff(const egais::EgaisWriteoff& act) {
  (void)act.productNames();
  (void)act.beerSaleAmount();
  (void)act.beerUnitPrice();
  (void)act.saleTotal();
  (void)act.quantityValue();
  (void)jsonText(act.makeCopy()->toJson());
  (void)act.toString();
}

void useSchedule(const staff::ScheduleList& days) {
  for (const auto& day : days) {
    (void)jsonText(day->makeCopy()->toJson());
    (void)day->toString();
    // The map is kept as raw JSON and may be absent or of another type, and its entries may be
    // too. Both are checked before items() and StaffShift::fromJson, so damage there skips the
    // shifts but not the calls after the loop.
    if (day->staffShiftsMap && day->staffShiftsMap->is_object()) {
      for (const auto& [staffId, entry] : day->staffShiftsMap->items()) {
        if (!entry.is_object()) continue;
        const staff::StaffShift shift = staff::StaffShift::fromJson(entry);
        (void)shift.timeText();
        (void)jsonText(shift.toJson());
        (void)staff::scheduleCellSelected(*day, qs(staffId));
      }
    }
  }
  (void)staff::scheduleTodayRow(days, QDate(2024, 3, 5));
  (void)staff::anyScheduleCellSelected(days);
  const auto cells = staff::selectedScheduleCells(days);
  (void)staff::prefilledScheduleForm(cells);
}

// A damaged root need not be an array: iterating null gives no days, an object gives its values,
// and a lone string or number gives itself once. One day that throws refuses the whole list.
staff::ScheduleList scheduleFrom(const Json& days) {
  staff::ScheduleList out;
  for (const Json& day : days) out.push_back(staff::ScheduleItem::fromJson(day, json::reqString(day, "_id")));
  return out;
}

void useReservation(const sales::Reservation& r) {
  (void)r.availablePrepaymentCents();
  (void)r.appliedPrepaymentCents();
  (void)r.refundedPrepaymentCents();
  (void)r.receivedPrepaymentCents();
  // The prepayments come through the same call for every reservation, so one whose prepayments
  // were damaged or removed goes the same way as an intact one.
  for (const auto& p : sales::reservationPrepayments(r)) {
    (void)p->availableCents();
    (void)p->refundableMethodsCents();
    (void)p->operations();
  }
  (void)jsonText(r.makeCopy()->toJson());
  (void)r.toString();
}

void usePrepayment(const sales::ReservationPrepayment& p) {
  (void)p.receivedCents();
  (void)p.collectedCents();
  (void)p.reservedRefundCents();
  (void)p.availableCents();
  (void)p.refundableMethodsCents();
  // Refunds stay raw JSON inside the prepayment, and the static helpers are given each one singly,
  // cancelled and uncertain ones included.
  for (const Json& refund : p.refunds) {
    (void)sales::ReservationPrepayment::refundPendingCents(refund);
    (void)sales::ReservationPrepayment::refundCollectedCents(refund);
  }
  (void)p.operations();
  (void)jsonText(p.toJson());
}

// One row of the test table. The rows are filled by position, so the order of the members matters:
// a row that sets ciRounds has to give formatErrors first, as in "false, 150".
struct Reader {
  const char* name;
  std::vector<Json> seeds;
  std::function<void(const Json&)> read;  // reads, then uses the record as its callers do
  // Left false, a ReservationFormatError from this reader is reported as a failure.
  bool formatErrors = false;              // ReservationFormatError is a refusal of its own
  int ciRounds = 600;
};

// A body reader takes the reply's bytes: its seeds are the bodies' JSON.
struct BodyReader {
  const char* name;
  std::vector<Json> seeds;
  std::function<void(const QByteArray&)> read;
  int ciRounds = 600;
};

std::vector<Reader> jsonReaders() {
  // The same day that fixedDates writes and that the test's clock shows.
  const QDate today(2024, 3, 5);
  std::vector<Json> orders = elements(Json(standin::demoOnlineOrders(today)));
  for (const char* name : {"assistant", "cancelled", "guest_app", "internal", "kiosk", "marketplace", "third_party",
                           "web_page"}) {
    const Json order = fileJson(QStringLiteral(ZELMORA_FUZZ_RECORDS_DATA_DIR "/orders/%1.json").arg(name));
    // A data file that cannot be opened is passed over, and the demo orders then make up the seeds
    // alone.
    if (!order.is_null()) orders.push_back(fixedDates(order));
  }
  const Json venue = standin::ReservationBook::demoVenueToday("demo", "demo-org-1", "Зельмора");
  std::vector<Json> reservations = elements(venue);
  // The first demo reservation again, with its prepayments replaced by the one with refunds, so
  // that reservation reading also meets refunds.
  Json withPrepayments = reservations.empty() ? Json::object() : reservations.front();
  withPrepayments["prepayments"] = Json::array({prepaymentWithRefunds()});
  reservations.push_back(withPrepayments);
  std::vector<Json> attempts;  // the steps that apply to their prepayment
  for (const Json& p : attemptPrepayments()) {
    for (const char* op : attemptOperations) {
      const Json operation = parseJson(std::string_view(op));
      try {
        (void)sales::applyAttemptOperation(sales::ReservationPrepayment::fromJson(p), operation, DateTime::utc(2024, 3, 5, 12));
        // Reached only if the step did not throw. Two prepayments and six operations make twelve
        // pairs to try; those refused with a ReservationFormatError are left out, because every
        // seed must read undamaged.
        attempts.push_back(Json{{"prepayment", p}, {"operation", operation}});
      } catch (const ReservationFormatError&) {
      }
    }
  }
  const Json stock = standin::demo::readDataFile("stock.json");
  std::vector<Json> taps = elements(stock.value("taps", Json()));
  for (const Json& t : elements(stock.value("zm2Taps", Json()))) taps.push_back(t);
  std::vector<Json> kegs;
  for (const Json& t : taps) {
    // The check comes first because operator[] on a const object requires the key to exist. Taps
    // without a keg stay seeds of the tap reader only.
    if (t.value("currentKeg", Json()).is_object()) kegs.push_back(t["currentKeg"]);
  }
  std::vector<Json> shipments = elements(standin::demo::readDataFile("shipments.json").value("shipments", Json()));
  for (Json& row : shipments) {  // dated and prefixed as the stand-in answers them
    for (const char* key : {"shipment", "payment", "updated"}) {
      // The file holds ages in minutes and the record wants dates: shipmentMinutesAgo turns into
      // shipmentDate. A row without the age gets no date, so unpaid or unchanged shipments stay
      // so.
      if (!row.contains(std::string(key) + "MinutesAgo")) continue;
      row.erase(std::string(key) + "MinutesAgo");
      // updatedDate has a blank between date and time and no zone mark, unlike the other two,
      // which are written with T and Z.
      row[std::string(key) + "Date"] = key[0] == 'u' ? "2024-03-05 10:20:30.000" : "2024-03-05T10:20:30.000Z";
    }
    row.erase("createdMinutesAgo");
    row["cloudPrefix"] = standin::demo::cloudPrefix;
  }
  std::vector<Json> recognitions;
  for (qint64 n : {17, 18}) recognitions.push_back(recognitionRow(n));
  std::vector<Json> checklists = elements(standin::checklists::demoChecklists());
  // One document, not split by elements: the schedule reader takes the whole list of days, so
  // damage can hit the list itself.
  const Json days = fixedDates(standin::schedule::demoScheduleDays(today));
  standin::attendance::resetAttendance();

  return {
      {"order", orders,
       [](const Json& j) {
         const auto o = sales::Order::fromJson(j);
         (void)o->amountDue();
         (void)o->takeawayKind();
         (void)jsonText(o->makeCopy()->toJson());
         (void)o->toString();
       }},
      {"order list", {Json(orders)},
       [](const Json& j) {
         // The seed is the whole array, so one mutation can disturb several orders at once. Fewer
         // rounds are asked for, as each reads them all.
         const sales::OrderList archive = orders::ordersFromList(j);
         sales::Organization venue;
         venue.id = QStringLiteral("demo-org-1");
         venue.deliveryMinimumForCourier = sales::Number(qint64(3));
         for (const auto& o : archive) {
           // courierApplied is optional raw JSON, so the object, the key and the string type are
           // tested in turn before the id is taken.
           if (o->courierApplied && o->courierApplied->is_object() && o->courierApplied->contains("id") &&
               (*o->courierApplied)["id"].is_string()) {
             (void)orders::courierDeliveries(archive, qs((*o->courierApplied)["id"].get<std::string>()), &venue);
           }
         }
       },
       false, 150},
      {"reservation", reservations,
       [](const Json& j) { useReservation(*sales::Reservation::fromJson(j, json::optString(j, "_id"))); }, true, 600},
      {"prepayment", {prepaymentWithRefunds()},
       [](const Json& j) { usePrepayment(*sales::ReservationPrepayment::fromJson(j)); }, true, 600},
      {"prepayment attempt", attempts,
       [](const Json& j) {
         // Prepayment and operation are mutated as one document, so damage may hit either or both.
         // A step that no longer applies throws ReservationFormatError, which this row allows.
         const auto p = sales::ReservationPrepayment::fromJson(json::reqObject(j, "prepayment"));
         usePrepayment(*sales::applyAttemptOperation(p, json::reqObject(j, "operation"), DateTime::utc(2024, 3, 5, 12)));
       },
       true, 600},
      {"EGAIS waybill", elements(standin::egais::demoEgaisTtns()),
       [](const Json& j) { useTtn(*egais::EgaisTTN::fromJson(j, json::optString(j, "_id"))); }},
      {"EGAIS act", elements(standin::egais::demoEgaisWriteoffs()),
       [](const Json& j) { useWriteoff(*egais::EgaisWriteoff::fromJson(j, json::optString(j, "_id"))); }},
      {"tap", taps,
       [](const Json& j) {
         const auto t = sales::DraftTap::fromJson(j);
         // A tap may have no keg; the fixed time keeps the expiry answer independent of the day
         // the test runs.
         if (t->currentKeg) {
           (void)t->currentKeg->remainingFraction();
           (void)t->currentKeg->expired(DateTime::utc(2024, 3, 5, 12));
         }
         (void)jsonText(t->makeCopy()->toJson());
       }},
      {"connected keg", kegs,
       [](const Json& j) {
         const auto k = sales::TapKeg::fromJson(j);
         (void)k->remainingFraction();
         (void)k->demo();
         (void)jsonText(k->makeCopy()->toJson());
       }},
      {"offered keg", elements(standin::taps::markingSystemKegs()),
       [](const Json& j) {
         // The fixed barcode literal is split after each \x1D because a hex escape in C++ takes in
         // all hex digits that follow it, and the next part begins with digits.
         const auto k = sales::ImportedTapKeg::fromJson(j);
         (void)k.expired(DateTime::utc(2024, 3, 5, 12));
         (void)k.matchesBarcode(k.cis);
         (void)k.matchesBarcode(QStringLiteral("]C1\x1D" "0104600000000022215DEMO\x1D" "93abcd"));
       }},
      {"shipment", shipments,
       [](const Json& j) {
         const auto s = stock::Shipment::fromRow(j);
         (void)s->documentTotal();
         (void)s->statusLabel();
         (void)jsonText(s->makeCopy()->toJson());
         (void)s->toString();
       }},
      {"recognition operation", recognitions,
       [](const Json& j) { useRecognition(*stock::RecognitionOperation::fromJson(j, json::optString(j, "_id"))); }},
      {"recognised number", {Json("1 234,5|"), Json("540,00"), Json(12.5)},
       [](const Json& j) { (void)shipments::readRecognisedNumber(j); (void)shipments::recognisedUnitName(j); }, false, 300},
      {"checklist", checklists,
       [](const Json& j) {
         const auto c = checklists::Checklist::fromJson(j, json::optString(j, "_id"));
         (void)jsonText(c->toJson());
         (void)c->toString();
       }},
      {"schedule days", {days}, [](const Json& j) { useSchedule(scheduleFrom(j)); }, false, 300},
      {"check-in", elements(standin::attendance::attendances("checkin")),
       [](const Json& j) {
         const auto c = staff::Checkin::fromJson(j);
         (void)jsonText(c.makeCopy().toJson());
         (void)c.toString();
       }},
      {"face identify reply",
       {standin::attendance::matchedReply("demo-staff-manager"), standin::attendance::statusReply("unknown")},
       [](const Json& j) { (void)staff::staffFaceStatus(j); }, false, 300},
      {"check-out", checkouts(),
       [](const Json& j) {
         const auto c = staff::Checkout::fromJson(j);
         (void)jsonText(c.makeCopy().toJson());
         (void)c.toString();
       }},
  };
}

// Whole replies, with the list inside an envelope next to its statusCode, so damage can also reach
// the envelope. The readers take bytes and do their own parsing, unlike those of jsonReaders.
std::vector<BodyReader> bodyReaders() {
  // Needed here as well: either test may run alone or first.
  standin::attendance::resetAttendance();
  const Json lates = Json{{"Олег", Json{{"count", 1}, {"fine_amount", 500}}}};
  return {
      {"checklists answer", {Json{{"statusCode", 200}, {"checklists", fixedDates(standin::checklists::demoChecklists())}}},
       [](const QByteArray& body) {
         // The same body goes through both readers. If the first refuses it, the second is not
         // called for that body.
         for (const auto& c : checklists::checklistsFromAnswer(body)) (void)jsonText(c->toJson());
         (void)checklists::checklistRowsFromAnswer(body);
       }},
      {"check-ins answer",
       {Json{{"statusCode", 200}, {"checkins", fixedDates(standin::attendance::attendances("checkin"))}, {"lates", lates}}},
       [](const QByteArray& body) { (void)staff::decodeCheckinsReply(body); }},
      {"check-outs answer", {Json{{"statusCode", 200}, {"checkouts", checkouts()}}},
       [](const QByteArray& body) { (void)staff::decodeCheckoutsReply(body); }},
      {"recognition list", {Json{{"statusCode", 200}, {"recognitionOperations", Json::array({recognitionRow(17), recognitionRow(18)})}}},
       [](const QByteArray& body) {
         for (const auto& op : stock::readRecognitionOperations(body)) useRecognition(*op);
       }},
  };
}

// Keeps failure messages readable. The cut is made by bytes and may split a character, which
// affects only the message.
std::string shown(const std::string& text) { return text.size() > 3000 ? text.substr(0, 3000) + "…" : text; }

// Puts a fixed clock in place for each test, so readers that ask for the current time get the same
// answer on every run.
class CloudRecordsFuzz : public ::testing::Test {
 protected:
  // The global clock points at a member of the fixture, so TearDown must clear it before the
  // fixture is destroyed.
  void SetUp() override { setClock(&clock); }
  void TearDown() override { setClock(nullptr); }
  // The same day as the fixed dates in the seeds, late enough to be after their 10:20:30.
  FakeClock clock{DateTime::local(2024, 3, 5, 17, 50).microsecondsSinceEpoch()};
};

TEST_F(CloudRecordsFuzz, MutatedRecordsEndInARecordOrTheirRefusal) {
  for (const Reader& r : jsonReaders()) {
    SCOPED_TRACE(r.name);
    ASSERT_FALSE(r.seeds.empty());
    // Undamaged seeds have to read, or the refusals counted below could come from a bad seed. A
    // failure here prints the seed.
    for (const Json& s : r.seeds) ASSERT_NO_THROW(r.read(parseJson(jsonText(s)))) << shown(jsonText(s));
    // A new generator for each reader, so adding or reordering rows does not change the inputs of
    // the others.
    Random random(seed(20261217));
    int read = 0;
    const int count = rounds(r.ciRounds);
    for (int round = 0; round < count; ++round) {
      Json j = random.pick(r.seeds);
      mutateJson(random, j, r.seeds);
      // The document is written out and parsed again, so the reader gets what parsing yields and
      // not the mutated tree itself.
      const std::string text = wireText(j);
      Json input;
      try {
        input = parseJson(text);
      } catch (const JsonReadError&) {
        continue;  // deeper than any reader is handed
      }
      try {
        // Reading and use share one try, so a JsonReadError thrown while the record is used passes
        // as a refusal too.
        r.read(input);
        ++read;
      } catch (const JsonReadError&) {
      } catch (const ReservationFormatError& e) {
        // This handler must stand before the one for std::exception, since the first that matches
        // is taken.
        if (!r.formatErrors) ADD_FAILURE() << "not a read error: " << e.what() << "\n" << shown(text);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "not a read error: " << e.what() << "\n" << shown(text);
      }
    }
    // If every mutation were refused, the use of the records would go untested.
    EXPECT_GT(read, 0) << "the mutations also reach records that read";
  }
}

// Odd rounds damage the bytes, so the body is often no longer JSON; even rounds damage the tree
// and write it out again, so the harm gets past the parser to the decoding of the envelope and its
// rows.
TEST_F(CloudRecordsFuzz, MutatedBodiesEndInRecordsOrAReadError) {
  for (const BodyReader& r : bodyReaders()) {
    SCOPED_TRACE(r.name);
    std::vector<QByteArray> texts;
    for (const Json& s : r.seeds) texts.push_back(jsonBytes(s));
    // As with the records, an intact body must read before any damaged one is tried.
    for (const QByteArray& t : texts) ASSERT_NO_THROW(r.read(t));
    Random random(seed(20261218));
    const int count = rounds(r.ciRounds);
    for (int round = 0; round < count; ++round) {
      QByteArray body;
      if (round % 2) {
        body = mutateBytes(random, random.pick(texts), texts);
      } else {
        Json j = random.pick(r.seeds);
        mutateJson(random, j, r.seeds);
        body = QByteArray::fromStdString(wireText(j));
      }
      try {
        // A JsonReadError is the one refusal a body reader has; other standard exceptions are
        // reported along with the body.
        r.read(body);
      } catch (const JsonReadError&) {
      } catch (const std::exception& e) {
        ADD_FAILURE() << "not a read error: " << e.what() << "\n" << shown(body.toStdString());
      }
    }
  }
}

}  // namespace
}  // namespace zelmora::fuzz
