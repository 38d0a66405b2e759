#pragma once
// The demo venue's stock master data (data/stock.json): warehouses,
// counteragents, shipment and write-off categories and draught taps with
// their hashes in the cloud information, each warehouse's latest leftovers
// report and the moves of an item. A test can make a path answer late, with
// an error status or with a body that is not JSON, and replace a list.

#include <nlohmann/json.hpp>

#include <QString>

namespace zelmora::standin::stock {

struct StockFault {
  int delayMs = 0;
  int status = 200;
  bool malformed = false;  // "{" instead of the JSON body
  bool dropConnection = false;
};

// Every answer of `path` ("/warehouse", "/warehouseLatestReport", ...) until cleared.
void setStockFault(const QString& path, StockFault fault);
void clearStockFaults();

// Replaces the rows of a list ("warehouses", "counteragents", ...) and, when
// given, its hash in the cloud information; resetStockData restores the file's.
// The rows of a list as the stand-in holds them now (without the cloud prefix).
nlohmann::ordered_json stockList(const char* listName);
void setStockList(const char* listName, nlohmann::ordered_json rows, const char* latestHash = nullptr);
void resetStockData();

}  // namespace zelmora::standin::stock
