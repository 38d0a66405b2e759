#pragma once
// The check-in and check-out journals the settings cards "ЧЕКИНЫ" and
// "ЧЕКАУТЫ" open: the records of the date bar's period as a strip of cards
// with their photos, for check-ins the lateness of each member below it, and
// the add button that opens the check-in or check-out page on a terminal
// signed in to the cloud. A load that another list's load supersedes keeps
// the records shown and ends the loading view.

#include "components/list_page_frame.h"
#include "components/page_screen.h"
#include "records/attendance_record.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>
#include "utils/task_fwd.h"

#include <QPointer>
#include <QScrollArea>

#include <vector>

class QLabel;
class QPainter;
class QPushButton;

namespace zelmora::ui {

class LoadingWidget;
class MenuBottomLiquid;
class MenuTop;
class PullToRefresh;

// One record: its photo over the name and the local time.
class AttendanceCard final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int cardWidth = 180;
  static constexpr int cardHeight = 250;
  static constexpr int photoHeight = 180;

  AttendanceCard(const staff::AttendanceRecord& record, QWidget* parent = nullptr);
  const QString& nameText() const { return _name; }
  const QString& timeText() const { return _time; }
  const QString& photoUrl() const { return _url; }
  // The photo is loaded and drawn (else the placeholder is).
  bool showsPhoto() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString _name;
  QString _time;
  QString _url;
  QMetaObject::Connection _photoReady;
};

// The lateness panel: a header row and one row per member, or the empty text.
class LatenessPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit LatenessPanel(QWidget* parent = nullptr);
  void setLates(const Json& lates);
  // The rows as shown (the key, the count and the fine in their text forms).
  const std::vector<QStringList>& rows() const { return _rows; }
  QLabel* emptyLabel() const { return _empty; }

 private:
  std::vector<QStringList> _rows;
  QWidget* _table = nullptr;
  QLabel* _empty = nullptr;
};

class AttendanceJournalPage : public PageScreen {
  Q_OBJECT

 public:
  ~AttendanceJournalPage() override;

  QCoro::Task<void> load(bool showReload = false);
  bool isLoading() const { return _loading; }
  int loadCount() const { return _loads; }
  QPushButton* addButton() const { return _add; }
  MenuTop* menuTop() const { return _listFrame.dateBar(); }
  MenuBottomLiquid* menuBottom() const { return _listFrame.bottomBar(); }
  PullToRefresh* refresher() const { return _refresher; }
  std::vector<AttendanceCard*> cards() const;
  QLabel* emptyLabel() const { return _empty; }
  LatenessPanel* latenessPanel() const { return _lateness; }
  LoadingWidget* loadingIndicator() const { return _spinner; }

 protected:
  AttendanceJournalPage(bool checkins, AppStateModel& model, QWidget* parent);
  void rebuild() override;

 private:
  void openAddPage();
  void showState();

  const bool _checkins;
  AppStateModel& _model;
  bool _loading = true;
  int _loads = 0;
  quint64 _generation = 0;
  std::vector<staff::AttendanceRecord> _records;
  Json _lates = Json::object();

  ListPageFrame _listFrame;
  QScrollArea* _scroll = nullptr;
  QScrollArea* _strip = nullptr;
  QWidget* _stripContent = nullptr;
  QLabel* _empty = nullptr;
  LoadingWidget* _spinner = nullptr;
  LatenessPanel* _lateness = nullptr;
  PullToRefresh* _refresher = nullptr;
  QPushButton* _add = nullptr;
};

class CheckinsPage final : public AttendanceJournalPage {
  Q_OBJECT

 public:
  explicit CheckinsPage(AppStateModel& model, QWidget* parent = nullptr) : AttendanceJournalPage(true, model, parent) {}
};

class CheckoutsPage final : public AttendanceJournalPage {
  Q_OBJECT

 public:
  explicit CheckoutsPage(AppStateModel& model, QWidget* parent = nullptr)
      : AttendanceJournalPage(false, model, parent) {}
};

// The card's picture when it has no photo to show: a grey head and shoulders.
void drawAttendancePhotoPlaceholder(QPainter& p, const QRectF& box, bool dark);
// "HH:mm, dd MMMM" of the local time in the interface language.
QString attendanceTimeText(const DateTime& instant, const QString& languageTag);
// A lateness value in its plain text form: texts as they are, numbers as JSON writes them.
QString latenessValueText(const Json& value);

}  // namespace zelmora::ui
