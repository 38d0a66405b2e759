#pragma once
// The demo venue's transfers, realizations and production documents
// (data/stock_documents.json): GET /transfer, /realization and /production
// for a period, POST /transferAccept,
// /transferReject, /realizationAccept and /realizationReject, which stamp
// the decision on the stored document, and POST /transfer, /realization and
// /production, which store a new one. Documents are dated relative to the moment the
// stand-in starts, so the demo's are today's. A test can make a path answer
// late, with an error status, with a 200 whose `statusCode` refuses, or drop
// the link, and can say whether an accepted realization comes back paid. A
// refused or failed create stores nothing; a late answer or a dropped link
// comes after the document is stored. A test outside the program sets faults
// with POST /standIn/stockDocumentFault {"path", "delayMs", "status",
// "statusCode", "dropConnection"} ({"path", "clear": true} clears one) and
// reads GET /standIn/stockDocuments?list=transfers (or realizations or
// productionResults: the stored and the posted).

#include "cloud/stand_in_fault.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace zelmora::standin::stock_documents {

using StockDocumentFault = StandInFault;

// Every answer of `path` ("/transferAccept", "/realization", ...) until cleared;
// the creates' faults go under "POST /transfer" and "POST /realization", apart
// from their lists' GET.
void setStockDocumentFault(const QString& path, StockDocumentFault fault);
// The `paid` of the next realization accepts (none: the stored document's own).
void setRealizationPaidOnAccept(std::optional<bool> paid);
// Replaces the rows of "transfers", "realizations" or "productionResults" (written as the cloud keeps them).
void setStockDocuments(const char* listName, nlohmann::ordered_json rows);
nlohmann::ordered_json stockDocuments(const char* listName);
// The bodies posted to `path`, oldest first.
std::vector<nlohmann::ordered_json> postedBodies(const QString& path);
// The file's documents again, no faults, nothing posted.
void resetStockDocuments();
// Rows with `createdMinutesAgo` dated from `now`, all within the device's day of `now`.
nlohmann::ordered_json datedDocuments(const nlohmann::ordered_json& rows, const QDateTime& now);

}  // namespace zelmora::standin::stock_documents
