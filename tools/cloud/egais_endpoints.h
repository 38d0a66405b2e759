#pragma once
// The EGAIS waybills of the demo venue and of the demo cloud "zm2": GET
// /egaisTtn for a period, POST /egaisTtn (one scanned mark, saved once however
// often it comes) and POST /egaisTtnOperation (accept, accept with
// differences, reject, the demo supplier's answers), which moves the waybill
// to the status a test scripts ("Pending" unless told). Every body posted is
// kept. A test can make a path answer 500, a 200 whose `statusCode` is 400,
// stall, or apply the request and then drop the link.
//
// The write-off acts: GET /egaisWriteoff for a period (acts in every
// status), POST /egaisGetMarkInfo over the venue's EGAIS stock (found with
// its position map, "NO_MARK_EXISTS", "WRITEOFF_ALREADY_DONE" for a mark
// filed before, "MARK_FORMAT_INVALID" for a code starting "BAD-") and POST
// /egaisWriteoff, which files the act; its marks then leave the stock. The
// fault paths are "/egaisWriteoff" (list), "POST /egaisWriteoff" and
// "/egaisGetMarkInfo".
//
// Control routes for tests in another process:
//   POST /standIn/egaisFault {"path", "status", "statusCode", "delayMs", "dropConnection"}
//     (path "/egaisTtn" for the list, "POST /egaisTtn" for the mark save, "/egaisTtnOperation")
//   POST /standIn/egaisOperationStatus {"status"}
//   GET  /standIn/egaisPosted?path=/egaisTtnOperation (or "POST /egaisTtn") → {"bodies": [...]}
//   GET  /standIn/egaisTtns → {"egaisTtns": [...]}
//   GET  /standIn/egaisWriteoffs → {"egaisWriteoffs": [...]}
//   (posted paths also "POST /egaisWriteoff" and "/egaisGetMarkInfo")
//   POST /standIn/egaisReset

#include "cloud/stand_in_fault.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <vector>

namespace zelmora::standin::egais {

// A dropped link comes after the request is applied.
using EgaisFault = StandInFault;

void setEgaisFault(const QString& path, EgaisFault fault);
// The status an accepted operation moves its waybill to.
void setOperationStatus(const QString& status);
nlohmann::ordered_json egaisTtns();
void setEgaisTtns(nlohmann::ordered_json rows);
std::vector<nlohmann::ordered_json> postedEgaisBodies(const QString& path);
void resetEgais();
nlohmann::ordered_json egaisWriteoffs();
void setEgaisWriteoffs(nlohmann::ordered_json rows);
// The marks of the venue's EGAIS stock with their position maps.
nlohmann::ordered_json egaisStock();
// The demo acts, dated `now` minus their offsets.
nlohmann::ordered_json demoEgaisWriteoffs();
// Marks of the demo stock: "DEMO-STOCK-" and a number from 001 to 012.
QString demoStockMark(int number);
// The demo waybills, dated `now` minus their offsets.
nlohmann::ordered_json demoEgaisTtns();

}  // namespace zelmora::standin::egais
