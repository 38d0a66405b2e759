#pragma once
// The fiscal registers attached to a relay box stand-in: known by serial
// number and type, each with its cash in the drawer, paper and cover; the box
// numbers every fiscal document and records each register command it took.
// Tests change it directly; scripted answers (HttpStandIn::queue) come first,
// so a slow, silent, failing or garbled box is one queued answer away.

#include "relay_box/relay_box_stand_in.h"

#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace zelmora::standin {

struct RelayBoxRegisters {
  using Json = nlohmann::ordered_json;

  struct Register {
    QString serialNumber;
    QString type;  // "ATOL" or "SHTRIKH"
    double cash = 0.0;
    bool hasPaper = true;
    bool coverClosed = true;
    // The register's fiscal shift: /openShift opens it, /closeShift closes it.
    bool shiftOpen = false;
    // What the fiscal shift's receipts took, by tender (returns count negative);
    // cash also goes into (or out of) the drawer. A new fiscal shift starts at nothing.
    std::map<QString, double> shiftSales;
    // Keys of its entry in /connectRegistratorAndGetInformation's "registrars", over the
    // defaults the box derives (a value of another kind than text, …); "-key": null drops a default.
    Json information = Json::object();
  };
  // An X report or the closing (Z) report as the register printed it.
  struct ShiftReport {
    QString path;  // "/printXReport" or "/closeShift"
    QString serialNumber;
    std::map<QString, double> sales;
    double cash = 0.0;
  };
  struct Command {
    QByteArray method;
    QString path;
    QString query;  // as it came, encoded
    std::optional<QString> deviceType;
    std::optional<QString> serialNumber;
    Json body;  // null for a GET
  };

  std::vector<Register> registers;
  std::vector<Command> commands;  // in the order they came
  std::vector<ShiftReport> shiftReports;
  qint64 validationResult = 1;    // the answer to a marking-code check of a code not listed below
  std::map<QString, qint64> validationResultByCode;  // kmCode → the register's answer
  qint64 lastFiscalDocumentNumber = 0;
  // path → how many of the next commands to it the register does (prints,
  // moves the cash) before the box drops the link without answering, as a
  // box that loses its network or restarts mid-answer does.
  std::map<QString, int> linkDropsAfterCommand;
  // path → interim heads (100 Continue, 102 Processing) the box writes before every answer to it.
  std::map<QString, QList<int>> interimHeads;

  // ---- Fiscal receipts (checks and corrections): the journal of printed
  // documents and scripted outcomes, one script taken per receipt command ----
  enum class ReceiptOutcome {
    printed,      // {"lastPrintedCheckJsonString": ...}
    errorString,  // {"errorString": script.errorString}, nothing printed
    fail,         // the text "FAIL", nothing printed
    silence,      // no answer at all
  };
  struct ReceiptScript {
    ReceiptOutcome outcome = ReceiptOutcome::printed;
    int delayMs = 0;             // before the answer (past 25 s the terminal has given up)
    bool printsAnyway = false;   // silence or a late answer after the document was printed
    QString errorString;
    // The printed document's number and fiscal sign as the register sends them
    // back (zeros in front kept); none: the box's next ones.
    std::optional<QString> documentNumber;
    std::optional<QString> fiscalSign;
  };
  struct PrintedReceipt {
    QString path;  // "/printFiscalCheck", "/printFiscalReturn" or "/printFiscalCorrection"
    QString checkTechnicalName;
    QString serialNumber;
    qint64 documentNumber = 0;
    QString fiscalSign;  // as sent back, with leading zeros
    Json body;
  };
  // Off: a receipt command gets the plain {"success", "fiscalDocumentNumber"} as before.
  bool printsReceipts = false;
  std::deque<ReceiptScript> receiptScripts;
  std::vector<PrintedReceipt> printedReceipts;
  qint64 lastFiscalSign = 12340;
  std::vector<PrintedReceipt> receiptsOf(const QString& checkTechnicalName) const;

  // Every document the registers numbered (receipts, shift openings and
  // closings, cash in and out, test checks) and every report they ran, in
  // order: what GET /standIn/registerJournal lists for a test or a person.
  struct FiscalDocument {
    QString path;
    QString serialNumber;
    qint64 documentNumber = 0;
    QString checkTechnicalName;  // receipts only
  };
  struct Report {
    QString kind;  // "X" (printXReport) or "Z" (closeShift)
    QString serialNumber;
    qint64 documentNumber = 0;  // the Z report's; 0 for an X report
  };
  std::vector<FiscalDocument> fiscalDocuments;
  std::vector<Report> reports;
  Json journal() const;

  Register& add(const QString& serialNumber, const QString& type, double cash = 0.0);
  Register* find(const QString& serialNumber);
  std::vector<Command> commandsTo(const QString& path) const;
};

// The registers of a started stand-in (one set per relay box).
RelayBoxRegisters& relayBoxRegisters(RelayBoxStandIn& box);

}  // namespace zelmora::standin
