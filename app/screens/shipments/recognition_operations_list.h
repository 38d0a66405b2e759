#pragma once
// The reception hub's scrolling body: the staff's recognition operations,
// one card per operation in the cloud's order, above the hub's introduction
// parts. It loads after its first frame with the pull indicator, on a pull,
// after a card's action and when the hub asks; nothing polls.
//
// A load asked while one runs waits and runs when it ends, so the list
// always shows the latest; a load the shared list-load slot cancelled keeps
// the cards shown and ends as any other. A failed load keeps the cards of
// the last good one and shows the error text under them.
//
// A card keeps its expanded mark and its finishing state across reloads
// that still list its operation (cards are kept by the operation's `_id`).
// Its buttons follow the status: create a shipment for a recognised one,
// close or stop for all but one whose shipment is saved. Stopping asks first.

#include "components/screen.h"
#include "records/recognition_operation.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::stock {
class RecognitionOperationsRepository;
}

namespace zelmora::ui {

class PullToRefresh;
class StockDocumentHeader;
class StockCardShell;

class RecognitionOperationListItem final : public Screen {
  Q_OBJECT

 public:
  RecognitionOperationListItem(AppStateModel& model, std::shared_ptr<const stock::RecognitionOperation> operation,
                               std::function<void()> onChanged, QWidget* parent = nullptr);
  ~RecognitionOperationListItem() override;

  const std::shared_ptr<const stock::RecognitionOperation>& recognitionOperation() const { return _operation; }
  // A reload's copy of the same operation: the card shows it, its state stays.
  void setRecognitionOperation(std::shared_ptr<const stock::RecognitionOperation> operation);
  bool isExpanded() const { return _isExpanded; }
  bool isFinishing() const { return _isFinishing; }
  void toggle();

  // Sends the operation as it was loaded, then reloads the list whatever the answer.
  QCoro::Task<void> finishRecognition();
  // Asks first; only "Да" finishes.
  QCoro::Task<void> askToFinish();
  // The shipment form filled from the operation, in a page of its own.
  void openShipmentCreation();
  // Whether the PDF was opened (only https links are).
  bool openPdf();

  StockCardShell* card() const { return _card; }
  StockDocumentHeader* header() const { return _header; }
  QPushButton* createButton() const { return _create; }
  QPushButton* finishButton() const { return _finish; }
  QPushButton* pdfLink() const { return _pdf; }
  // The metadata texts, left to right.
  QStringList metadataTexts() const { return _metadata; }
  // Cards made since the item was (tests count them).
  int cardBuilds() const { return _cardBuilds; }

 protected:
  void rebuild() override;

 private:
  // What the card shows: the operation as loaded, its marks, the language, theme and width class.
  struct Shown {
    const void* operation = nullptr;
    const void* texts = nullptr;
    bool dark = false;
    bool expanded = false;
    bool finishing = false;
    bool narrow = false;
    bool operator==(const Shown&) const = default;
  };
  AppStateModel& _model;
  std::shared_ptr<const stock::RecognitionOperation> _operation;
  std::function<void()> _onChanged;
  std::unique_ptr<stock::RecognitionOperationsRepository> _repository;
  bool _isExpanded = false;
  bool _isFinishing = false;
  StockCardShell* _card = nullptr;
  StockDocumentHeader* _header = nullptr;
  QPushButton* _create = nullptr;
  QPushButton* _finish = nullptr;
  QPushButton* _pdf = nullptr;
  QStringList _metadata;
  std::optional<Shown> _shown;
  int _cardBuilds = 0;
};

class RecognitionOperationsList final : public Screen {
  Q_OBJECT

 public:
  // `children` (the hub's introduction parts) is shown under the cards and taken over.
  RecognitionOperationsList(AppStateModel& model, QWidget* children, QWidget* parent = nullptr);
  ~RecognitionOperationsList() override;

  // With `showReload` the pull indicator comes up and runs the load.
  QCoro::Task<void> loadRecognitionOperations(bool showReload = false);

  bool isLoading() const { return _isLoading; }
  bool hasError() const { return _hasError; }
  bool reloadQueued() const { return _reloadQueued; }
  int loadCount() const { return _loads; }
  const stock::RecognitionOperationList& recognitionOperations() const { return _operations; }
  std::vector<RecognitionOperationListItem*> cards() const;
  RecognitionOperationListItem* cardOf(const QString& id) const;
  PullToRefresh* refresher() const { return _refresher; }
  QScrollArea* scrollArea() const { return _scroll; }
  QWidget* headerBox() const { return _headerBox; }
  QLabel* errorLabel() const { return _error; }
  QLabel* emptyLabel() const { return _empty; }
  QWidget* children() const { return _children; }

 protected:
  void rebuild() override;

 private:
  QCoro::Task<void> runLoads();
  void placeCards();

  AppStateModel& _model;
  stock::RecognitionOperationList _operations;
  bool _isLoading = false;
  bool _hasError = false;
  bool _reloadQueued = false;
  int _loads = 0;
  QScrollArea* _scroll = nullptr;
  PullToRefresh* _refresher = nullptr;
  QWidget* _headerBox = nullptr;
  QLabel* _headerTitle = nullptr;
  QVBoxLayout* _cardsLayout = nullptr;
  QWidget* _gap = nullptr;
  QLabel* _error = nullptr;
  QLabel* _empty = nullptr;
  QWidget* _children = nullptr;
  std::map<QString, QPointer<RecognitionOperationListItem>> _cards;  // by the operation's key
};

}  // namespace zelmora::ui
