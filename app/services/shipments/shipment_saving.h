#pragma once
// Saving a new shipment exactly once: one attempt of the cloud client, the
// shipment kept in the local store while its outcome is open (so the form
// survives a restart), and an unknown outcome looked up in the cloud's
// shipments of its day before anything is said or sent again. A duplicate
// refusal after an unknown outcome is looked up the same way: it may be our
// own shipment.
//
//   ShipmentSaving saving;
//   const ShipmentSaveReply reply = co_await saving.save(host, cloudPrefix, shipmentJson, photoPath);

#include "services/shipments/shipment_form.h"
#include "services/stock/stock_document_submission.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace zelmora::stock {
class ShipmentsRepository;
}  // namespace zelmora::stock

namespace zelmora::shipments {

class ShipmentSaving final {
 public:
  static constexpr auto keptKind = "shipment";

  ShipmentSaving();
  ~ShipmentSaving();
  ShipmentSaving(const ShipmentSaving&) = delete;
  ShipmentSaving& operator=(const ShipmentSaving&) = delete;

  // `photoPath`: the document photo sent along in Base64 (left out when it
  // cannot be read).
  QCoro::Task<ShipmentSaveReply> save(QString host, QString cloudPrefix, Json shipment,
                                      std::optional<QString> photoPath);

  // The kept form of a shipment: {"createdDateTime": its date, "shipment", "photoPath"}.
  static Json keptDocument(const Json& shipment, const std::optional<QString>& photoPath);
  // The oldest shipment of the cloud prefix kept before a restart, or none.
  static std::optional<Json> keptShipment(const QString& cloudPrefix);
  // Takes over a kept shipment (the form filled with it): saved under its key, after a look-up.
  void adopt(const stock::KeptDocument& kept);

  // The look-up of a kept shipment in the cloud's shipments of its day.
  static stock::StockDocumentSubmission::Calls lookUpCalls(stock::ShipmentsRepository* repository);

  // The Base64 of the file, none when it cannot be read.
  static std::optional<QByteArray> photoBase64(const QString& path);

  stock::ShipmentsRepository& repository() { return *_repository; }

 private:
  struct Shared;
  void renewSubmission();

  std::shared_ptr<Shared> _shared;
  std::unique_ptr<stock::ShipmentsRepository> _repository;
  std::unique_ptr<stock::StockDocumentSubmission> _submission;
};

}  // namespace zelmora::shipments
