#pragma once
// The cloud's recognition operations, on a cloud client of its own: the
// list, starting one, finishing one and the upload address of one photo.
// Only an HTTP 200 counts; nothing but a malformed 200 raises.

#include "records/recognition_operation.h"
#include "services/references/reference_repository.h"

#include <QString>

#include <optional>

namespace zelmora::stock {

class RecognitionOperationsRepository final : public references::ReferenceRepository {
 public:
  RecognitionOperationsRepository() = default;
  ~RecognitionOperationsRepository();

  // GET /recognitionOperation: the operations in reply order; an empty list
  // for any status but 200. A 200 that cannot be read fails the whole load
  // with JsonReadError.
  QCoro::Task<RecognitionOperationList> loadRecognitionOperationsByToken(QString host);
  // The same load as the cloud's rows, each one checked to read (the lists
  // read them again with RecognitionOperation::fromJson and their `_id`).
  QCoro::Task<Json> loadRecognitionOperationRowsByToken(QString host);
  // POST /recognitionOperation {"recognitionOperation": operation}: true on 200.
  QCoro::Task<bool> startRecognitionOperation(QString host, RecognitionOperation operation);
  // DELETE /recognitionOperation with the same body: true on 200.
  QCoro::Task<bool> finishRecognitionOperation(QString host, RecognitionOperation operation);
  // GET /recognitionOperationGetUploadKey?objectKey=…: the reply's map on 200
  // (`presignedUrl`, optionally `publicUrl`), none otherwise. A 200 whose body
  // is not a JSON map raises JsonReadError.
  QCoro::Task<std::optional<Json>> loadUploadPresignedKey(QString host, QString objectKey);

 private:
  QCoro::Task<bool> sendOperation(QByteArray method, QString host, RecognitionOperation operation);
};

}  // namespace zelmora::stock
