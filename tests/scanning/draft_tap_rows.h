#pragma once
// A tap of the test venue (org1, cloud "demo") with a full 30-litre keg of
// lager on it, as the cloud sends its row.

#include "records/draft_tap.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace zelmora::testing {

inline std::shared_ptr<sales::DraftTap> lagerTap(const char* id, const char* kegId, const char* ingredient,
                                                 const char* cis) {
  return sales::DraftTap::fromJson({{"_id", id},
                                    {"cloudPrefix", "demo"},
                                    {"organizationId", "org1"},
                                    {"name", id},
                                    {"currentKeg",
                                     {{"_id", kegId},
                                      {"productName", "Светлое"},
                                      {"cis", cis},
                                      {"ingredientId", ingredient},
                                      {"businessUnitId", "bu1"},
                                      {"capacityLitres", 30},
                                      {"remainingLitres", 30},
                                      {"connectedDateTime", "2024-03-01T10:00:00Z"}}}});
}

}  // namespace zelmora::testing
