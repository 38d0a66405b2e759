#pragma once
// A signed-in terminal whose cloud is the loopback stand-in with the journal
// endpoints, and builders of journal checks.

#include "checks/checks_cloud_fixture.h"
#include "cloud/checks_journal_endpoints.h"
#include "services/checks/checks_repository.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {

// A check closed `minutesAgo` before noon of the fixture's day (2024-03-05), with one line.
inline CheckPtr journalCheck(const QString& name, int minutesAgo, bool closed = true) {
  CheckPtr c = makeCheck(name, 1);
  c->id = QStringLiteral("id_") + name;
  const DateTime at = DateTime::local(2024, 3, 5, 12, 0).addMinutes(-minutesAgo);
  c->createdDateTime = at.addMinutes(-1);
  if (closed) c->closedDateTime = at;
  c->productsOrdered.push_back(line(QStringLiteral("Борщ")));
  return c;
}

inline standin::CloudJournal::Json asCloudCheck(const CheckPtr& c) {
  standin::CloudJournal::Json j = c->toJson();
  if (c->id) j["_id"] = c->id->toStdString();
  return j;
}

inline QStringList namesOf(const std::vector<CheckPtr>& checks) {
  QStringList out;
  for (const CheckPtr& c : checks) out.push_back(c->checkTechnicalName);
  return out;
}

class JournalCloudFixture : public ChecksCloudFixture {
 protected:
  void SetUp() override {
    ChecksCloudFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(startLoopbackCloud());
  }
  standin::CloudJournal& journal() { return standin::cloudJournal(mobile); }
  void putCloud(const CheckPtr& c) { journal().checks.push_back(asCloudCheck(c)); }
  int journalRequests() { return int(mobile.http().requestsTo(QStringLiteral("/checksV2")).size()); }
  // Query keys of the last /checksV2 request, in order.
  QStringList lastJournalQueryKeys() {
    const auto requests = mobile.http().requestsTo(QStringLiteral("/checksV2"));
    QStringList keys;
    if (requests.isEmpty()) return keys;
    // The cloud client's own key comes first.
    for (const auto& item : requests.back().query.queryItems()) {
      if (item.first != QStringLiteral("targetCloudPrefix")) keys.push_back(item.first);
    }
    return keys;
  }
};

}  // namespace zelmora::testing
