#pragma once
// The products kind of the catalog sync, the product edits sent to the cloud
// (availability, barcodes) and the marking-code checks.

#include "records/product.h"
#include "services/catalog/catalog_kind_repository.h"

namespace zelmora::catalog {

class ProductsRepository final : public TypedCatalogKindRepository<sales::Product> {
 public:
  // Without a coordinator the repository makes a private one (screens that
  // only edit products or check marking codes).
  explicit ProductsRepository(CatalogRepository* catalogRepository = nullptr);
  ZELMORA_CATALOG_KIND_OPERATIONS(Products)

  // POST /product with {"product", "organizationId"}: the decoded answer of a
  // 200, else null.
  QCoro::Task<std::shared_ptr<Json>> updateProduct(QString apiHost, QString organizationId, Json product);
  // POST /productBarcodes: after a 200 the saved rows (maps) it carries, empty
  // when it carries none; none when the cloud refused or could not be reached.
  QCoro::Task<std::optional<std::vector<Json>>> updateBarcodes(QString apiHost, Json barcodes, QString organizationId);

  // The national marking service's check of one code: the decoded answer of a
  // 200, else null.
  QCoro::Task<std::shared_ptr<Json>> checkKmCodeAllowance(QString host, QString code, QString apiKey);
  // The relay box's local marking module: the first entry of its
  // `codesResponse`, else null.
  QCoro::Task<std::shared_ptr<Json>> checkKmCodeAllowanceTspiot(QString code, QString ipAddress, QString port);

  static constexpr qint64 tspiotDeadlineMs = 8000;
};

}  // namespace zelmora::catalog
