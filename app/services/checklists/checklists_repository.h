#pragma once
// The staff checklists of the cloud: the list, a task's completion, a task's
// photo; and the open checklists that gate a shift's opening and closing.
// The shift queries answer the decoded body of a 200 reply, or the text
// "CONNECTION_ERROR" for any other status, a time-out or any failure; the
// task calls answer the decoded reply or {"error": "CONNECTION_ERROR"}.
// Nothing is raised to the caller.

#include "records/checklist.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::checklists {

// The object that names a task to the cloud: the checklist's id, the task
// (`checklistItem`, its text plus `extra` keys), the parent's text and
// position for a sub-task, the task's position (-1 when not found).
Json checklistTaskBody(const Checklist& checklist, const ChecklistItem& task, const ChecklistItem* parent,
                       Json checklistItem);
// The checklists of a 200 reply's body, in order; an unreadable body, or any
// checklist in it that cannot be read, gives an empty list.
ChecklistList checklistsFromAnswer(const QByteArray& body);
// The same for rows already decoded (each read with its own `_id`).
ChecklistList checklistsFromRows(const Json& rows);
// The rows of a 200 reply's body that all read as checklists; else an empty list.
Json checklistRowsFromAnswer(const QByteArray& body);

class ChecklistsRepository final {
 public:
  ChecklistsRepository();
  ~ChecklistsRepository();
  ChecklistsRepository(const ChecklistsRepository&) = delete;
  ChecklistsRepository& operator=(const ChecklistsRepository&) = delete;

  static constexpr qint64 timeoutMs = 5000;

  QCoro::Task<Json> fetchOpenCheklistsForShiftOpeningByOrganizationId(QString host, QString organizationId);
  QCoro::Task<Json> fetchOpenCheklistsForShiftClosingByOrganizationId(QString host, QString organizationId);

  // Every checklist of the cloud, in reply order; empty on any failure.
  QCoro::Task<ChecklistList> loadChecklistsByToken(QString host);
  // The same as the cloud's rows (the state object's list load keeps rows).
  QCoro::Task<Json> loadChecklistRowsByToken(QString host);
  // Records `task` done by the given staff member. The body is built before
  // this returns: the task may change while the request runs.
  QCoro::Task<Json> updateChecklistItem(QString host, const Checklist& checklist, const ChecklistItem& task,
                                        const ChecklistItem* parent, std::optional<QString> staffId,
                                        std::optional<QString> staffName);
  // The upload key, the PUT of the file's bytes as stored (bounded by the
  // presigned-upload helper), then the photo's record. A key reply whose
  // `statusCode` is not 200 is the answer itself, and no PUT is made.
  QCoro::Task<Json> uploadChecklistPhoto(QString host, const Checklist& checklist, const ChecklistItem& task,
                                         QString photoPath, const ChecklistItem* parent);

  cloud::InterceptorHttpClient& client() { return *_client; }

 private:
  QCoro::Task<Json> _post(QString host, QString path, QString organizationId);
  QCoro::Task<Json> _postTask(QString host, QByteArray body);
  QCoro::Task<Json> _upload(QString host, Json keyBody, QString photoPath);

  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::checklists
