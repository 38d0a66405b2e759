#pragma once
// The customer display: on a terminal in display mode the home shows this
// page instead of its tabs. It has no controls; on every notice of the state
// object it shows the welcome screen, the check that the paired cashier
// terminal has open (tiles, the check's rows and the amount to pay) or, when
// that terminal has no check with lines, the idle playlist of pictures and
// videos.

#include "components/screen.h"
#include "records/sales_fwd.h"
#include "screens/display/display_theme.h"
#include "services/display/idle_playlist.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>

class QLabel;
class QMediaPlayer;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class QVideoSink;

namespace zelmora::display {
class IdleMediaFiles;
}

namespace zelmora::ui {
class CurrentCheckItemWidget;
}

namespace zelmora::ui::display {

class DisplayProductItem;
class DisplayTileGrid;
class IdleView;

class DisplayPage final : public Screen {
  Q_OBJECT

 public:
  enum class Shown { none, noOrganization, welcome, check, idle };

  explicit DisplayPage(AppStateModel& model, QWidget* parent = nullptr);
  ~DisplayPage() override;

  static bool checkHasProducts(const sales::Check* check);

  Shown shown() const { return _shown; }
  // What the parts show (tests and the benchmark read them).
  QString welcomeText() const;
  QString totalText() const;
  QString discountText() const;  // empty when the line is not shown
  QString bonusText() const;
  int tileColumns() const;
  std::vector<DisplayProductItem*> tiles() const;
  std::vector<CurrentCheckItemWidget*> rows() const;
  int tilesBuilt() const { return _tilesBuilt; }
  int rowsBuilt() const { return _rowsBuilt; }

  // The idle half.
  const ::zelmora::display::TranslationRecords& idlePlaylist() const { return _idlePlaylist; }
  int idleIndex() const { return _idleIndex; }
  ::zelmora::display::IdleMediaType idleMediaType() const { return _idleMediaType; }
  const std::optional<QString>& idleMediaPath() const { return _idleMediaPath; }
  bool switchTimerActive() const;
  int idleSyncsRun() const { return _idleSyncsRun; }
  int cleanupsStarted() const { return _cleanupsStarted; }
  QString idleScreenKey() const;
  bool idleCrossFading() const;
  bool idleVideoReady() const { return _idleVideoReady; }
  QMediaPlayer* idleVideoPlayer() const { return _idleVideoController; }
  const std::shared_ptr<::zelmora::display::IdleMediaFiles>& mediaFiles() const { return _files; }

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _showWelcome(const QString& text, bool withLogo);
  void _showCheck(const std::shared_ptr<sales::Check>& check);
  void _showIdle();
  void _setShown(Shown shown);
  void _buildCheckView();
  void _syncRows(const std::vector<std::shared_ptr<sales::Product>>& lines);

  // Idle playlist.
  void _scheduleIdleMediaSync(const ::zelmora::display::TranslationRecords& records);
  void _stopIdlePlaylist();
  void _restartIdlePlaylist();
  static QCoro::Task<void> _syncIdlePlaylistFromTranslations(QPointer<DisplayPage> page,
                                                             ::zelmora::display::TranslationRecords records);
  static QCoro::Task<void> _syncIdleMediaForCurrentTranslation(QPointer<DisplayPage> page);
  void _scheduleNextTranslationSwitch();
  void _setIdleVideo(const QString& path);
  void _disposeVideoController();
  static QCoro::Task<void> _cleanIdleMedia(QPointer<DisplayPage> page, ::zelmora::display::TranslationRecords records);
  void _showIdleMedium(std::optional<QString> path, ::zelmora::display::IdleMediaType type);
  void _updateIdleView();

  AppStateModel& _model;
  DisplayTheme _theme;
  Shown _shown = Shown::none;
  bool _showingCheck = false;
  std::optional<QString> _cloudPrefix;
  QString _spotName;

  QStackedLayout* _stack = nullptr;
  // Welcome.
  QWidget* _welcome = nullptr;
  QLabel* _welcomeLogo = nullptr;
  QLabel* _welcomeText = nullptr;
  // Check view.
  QWidget* _checkView = nullptr;
  QLabel* _checkLogo = nullptr;
  QLabel* _heading = nullptr;
  QScrollArea* _tileScroll = nullptr;
  DisplayTileGrid* _grid = nullptr;
  QScrollArea* _rowScroll = nullptr;
  QVBoxLayout* _rowColumn = nullptr;
  QWidget* _separator = nullptr;
  QLabel* _total = nullptr;
  QLabel* _discount = nullptr;
  QLabel* _bonus = nullptr;
  // What a row shows: its line as stored, whether it is the first, the theme it is drawn in.
  struct RowShown {
    Json line;
    bool first = false;
    QColor background;
    std::optional<QString> fontFamily;
    bool operator==(const RowShown&) const = default;
  };
  std::vector<std::pair<RowShown, CurrentCheckItemWidget*>> _rows;
  // What the check's heading and footer show: set again only when it changes.
  struct FrameShown {
    QColor tint;
    std::optional<QString> fontFamily;
    std::optional<QString> cloudPrefix;
    QString heading;
    QString total;
    QString discount;
    QString bonus;
    bool operator==(const FrameShown&) const = default;
  };
  std::optional<FrameShown> _frameShown;
  int _tilesBuilt = 0;
  int _rowsBuilt = 0;
  // Idle.
  IdleView* _idleView = nullptr;
  ::zelmora::display::TranslationRecords _idlePlaylist;
  int _idleIndex = 0;
  ::zelmora::display::PlaylistShown _playlistShown;                 // what the running playlist plays
  std::optional<::zelmora::display::PlaylistShown> _syncedPlaylist;  // what the last synchronisation took
  std::optional<QString> _currentMediaKey;
  std::optional<QString> _idleMediaPath;
  int _idleMediaIndex = 0;  // the record whose file is shown: the next one's download may still run
  ::zelmora::display::IdleMediaType _idleMediaType = ::zelmora::display::IdleMediaType::none;
  QMediaPlayer* _idleVideoController = nullptr;
  QVideoSink* _idleVideoSink = nullptr;
  QString _idleVideoPath;
  bool _idleVideoReady = false;
  bool _idleVideoFailed = false;
  std::unique_ptr<ClockTimer> _translationSwitchTimer;
  bool _idleSyncScheduled = false;
  int _idleSyncsRun = 0;
  int _cleanupsStarted = 0;
  std::shared_ptr<::zelmora::display::IdleMediaFiles> _files;
};

}  // namespace zelmora::ui::display
