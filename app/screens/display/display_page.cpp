#include "screens/display/display_page.h"

#include "components/account_currency.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "engine/plugins/video_player_plugin.h"
#include "engine_bridge.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/cloud_information.h"
#include "records/organization.h"
#include "records/product.h"
#include "records/translation.h"
#include "screens/check_editor/current_check_item_widget.h"
#include "screens/common/centred_scroll_column.h"
#include "screens/display/display_product_item.h"
#include "services/display/idle_media_files.h"
#include "services/pricing/pricing_engine.h"
#include "services/store/storage_cleanup.h"
#include "state/app_state_model.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace zelmora::ui::display {

using ::zelmora::display::IdleMediaFiles;
using ::zelmora::display::IdleMediaType;
using ::zelmora::display::TranslationRecords;
namespace idle = ::zelmora::display;

namespace {

constexpr int kTileGap = 8;
constexpr int kCrossFadeMs = 700;

QString money(double value) { return QString::number(value, 'f', 2); }


QLabel* centredLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// The tiles in rows of 3 (landscape) or 2 (portrait), 8 px apart. Tiles are
// kept by line: an unchanged line keeps its tile as it is.
class DisplayTileGrid final : public QWidget {
 public:
  explicit DisplayTileGrid(QWidget* parent) : QWidget(parent) {}

  void setColumns(int columns) {
    if (columns == _columns) return;
    _columns = columns;
    relayout();
  }
  int columns() const { return _columns; }

  // Answers how many tiles were made anew.
  int setLines(const std::vector<std::shared_ptr<sales::Product>>& lines, const DisplayTheme& theme) {
    int built = 0;
    std::vector<Entry> next;
    next.reserve(lines.size());
    std::vector<Entry> old = std::move(_tiles);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto& line = lines[i];
      const QString id = line->uniqueIdInCheck.value_or(QString()) + u'#' + line->realId.value_or(QString());
      // A changed line is told by its whole stored form.
      Json stored = line->toJson();
      auto it = std::find_if(old.begin(), old.end(), [&](const Entry& e) { return e.tile && e.id == id; });
      if (it != old.end()) {
        Entry e = std::move(*it);
        old.erase(it);
        if (e.line != stored || e.background != theme.background || e.tint != theme.theme) {
          e.tile->setLine(line, theme);
          e.line = std::move(stored);
          e.background = theme.background;
          e.tint = theme.theme;
        }
        next.push_back(std::move(e));
      } else {
        auto* tile = new DisplayProductItem(line, theme, this);
        tile->show();
        ++built;
        next.push_back(Entry{id, std::move(stored), theme.background, theme.theme, tile});
      }
    }
    for (Entry& e : old) delete e.tile;
    _tiles = std::move(next);
    relayout();
    return built;
  }

  std::vector<DisplayProductItem*> tiles() const {
    std::vector<DisplayProductItem*> out;
    for (const Entry& e : _tiles) out.push_back(e.tile);
    return out;
  }

  void relayout() {
    const int w = width();
    const int side = std::max(60, (w - kTileGap * (_columns - 1)) / std::max(1, _columns));
    for (std::size_t i = 0; i < _tiles.size(); ++i) {
      const int row = int(i) / _columns;
      const int col = int(i) % _columns;
      _tiles[i].tile->setGeometry(col * (side + kTileGap), row * (side + kTileGap), side, side);
    }
    const int rows = (int(_tiles.size()) + _columns - 1) / _columns;
    const int height = rows == 0 ? 0 : rows * side + (rows - 1) * kTileGap;
    if (minimumHeight() != height) setMinimumHeight(height);
  }

 protected:
  void resizeEvent(QResizeEvent*) override { relayout(); }

 private:
  struct Entry {
    QString id;
    Json line;
    QColor background;
    QColor tint;
    DisplayProductItem* tile = nullptr;
  };
  std::vector<Entry> _tiles;
  int _columns = 3;
};

// The idle screen: a picture or a video filling the screen (cropped), a
// progress indicator while a video starts, or the fallback (logo and
// welcome). A change of key cross-fades from the old screen over 700 ms.
class IdleView final : public QWidget {
 public:
  enum class Mode { fallback, image, video, loading };

  explicit IdleView(QWidget* parent) : QWidget(parent) {
    _spinner = new LoadingWidget(48, std::nullopt, std::nullopt, this);
    _spinner->hide();
    _fade = new QVariantAnimation(this);
    _fade->setDuration(kCrossFadeMs);
    _fade->setEasingCurve(QEasingCurve::InOutQuad);
    _fade->setStartValue(0.0);
    _fade->setEndValue(1.0);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant&) { update(); });
    connect(_fade, &QVariantAnimation::finished, this, [this] {
      _previous = QPixmap();
      update();
    });
  }

  void show(Mode mode, const QString& key, QImage image = {}) {
    if (key != _key) {
      if (!_key.isEmpty() && isVisible() && width() > 0 && height() > 0) {
        _fade->stop();
        _previous = grab();
        _fade->start();
      }
      _key = key;
      _frame = QImage();
    }
    _mode = mode;
    _image = std::move(image);
    _spinner->setVisible(mode == Mode::loading);
    placeSpinner();
    update();
  }
  void setVideoFrame(QImage frame) {
    _frame = std::move(frame);
    if (_mode == Mode::video) update();
  }
  void setFallback(QPixmap logo, QString text, QFont font, QColor textColor, QColor page) {
    _logo = std::move(logo);
    _text = std::move(text);
    _font = std::move(font);
    _textColor = std::move(textColor);
    _page = std::move(page);
  }
  const QString& key() const { return _key; }
  Mode mode() const { return _mode; }
  bool hasVideoFrame() const { return !_frame.isNull(); }
  bool isCrossFading() const { return _fade->state() == QAbstractAnimation::Running; }

 protected:
  void resizeEvent(QResizeEvent*) override { placeSpinner(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), _page);
    switch (_mode) {
      case Mode::image: drawCover(p, _image); break;
      case Mode::video: drawCover(p, _frame); break;
      case Mode::loading: break;
      case Mode::fallback: drawFallback(p); break;
    }
    if (!_previous.isNull()) {
      p.setOpacity(1.0 - _fade->currentValue().toReal());
      p.drawPixmap(rect(), _previous);
    }
  }

 private:
  void placeSpinner() {
    const QSize s = _spinner->sizeHint();
    _spinner->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
  }
  void drawCover(QPainter& p, const QImage& image) {
    if (image.isNull()) return;
    const QSize covered = image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - covered.width()) / 2, (height() - covered.height()) / 2), covered);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
  }
  void drawFallback(QPainter& p) {
    const int logoHeight = _logo.isNull() ? 0 : 140;
    const QFontMetrics fm(_font);
    const QRect textBox = fm.boundingRect(QRect(0, 0, std::max(100, width() - 80), 2000),
                                          Qt::AlignHCenter | Qt::TextWordWrap, _text);
    const int gap = logoHeight ? 24 : 0;
    int y = (height() - (logoHeight + gap + textBox.height())) / 2;
    if (logoHeight) {
      const QPixmap scaled = _logo.scaledToHeight(logoHeight * devicePixelRatioF(), Qt::SmoothTransformation);
      const qreal w = scaled.width() / devicePixelRatioF();
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawPixmap(QRectF((width() - w) / 2, y, w, logoHeight), scaled, QRectF(scaled.rect()));
      y += logoHeight + gap;
    }
    p.setFont(_font);
    p.setPen(_textColor);
    p.drawText(QRect(40, y, width() - 80, textBox.height()), Qt::AlignHCenter | Qt::TextWordWrap, _text);
  }

  Mode _mode = Mode::fallback;
  QString _key;
  QImage _image;
  QImage _frame;
  QPixmap _previous;
  QPixmap _logo;
  QString _text;
  QFont _font;
  QColor _textColor;
  QColor _page;
  LoadingWidget* _spinner = nullptr;
  QVariantAnimation* _fade = nullptr;
};

DisplayPage::DisplayPage(AppStateModel& model, QWidget* parent)
    : Screen(parent), _model(model), _translationSwitchTimer(std::make_unique<ClockTimer>()),
      _files(IdleMediaFiles::create()) {
  setAutoFillBackground(true);
  _stack = new QStackedLayout(this);
  _stack->setContentsMargins(0, 0, 0, 0);

  _welcome = new QWidget;
  auto* welcomeColumn = new QVBoxLayout(_welcome);
  welcomeColumn->addStretch(1);
  _welcomeLogo = centredLabel(_welcome);
  welcomeColumn->addWidget(_welcomeLogo);
  _welcomeText = centredLabel(_welcome);
  _welcomeText->setObjectName(QStringLiteral("displayWelcome"));
  welcomeColumn->addWidget(_welcomeText);
  welcomeColumn->addStretch(1);
  _stack->addWidget(_welcome);

  _idleView = new IdleView(nullptr);
  _stack->addWidget(_idleView);

  state().onRelease([this] {
    _translationSwitchTimer->stop();
    _disposeVideoController();
  });
  // The terminal's organization and the playlist's translations (references, session), the mirrored check
  // (checks; its syncs end with the tick's notice to all), its amounts (catalog, check editing) and the
  // currency (sync).
  listenTo(model, area::checks | area::references | area::session | area::catalog | area::checkEditing | area::sync);
  rebuild();
}

// Released here, while the timer and the player still exist.
DisplayPage::~DisplayPage() { dispose(); }

bool DisplayPage::checkHasProducts(const sales::Check* check) { return check && !check->productsOrdered.empty(); }

void DisplayPage::_setShown(Shown shown) {
  _shown = shown;
  QWidget* target = shown == Shown::check ? _checkView : shown == Shown::idle ? static_cast<QWidget*>(_idleView) : _welcome;
  if (target && _stack->currentWidget() != target) _stack->setCurrentWidget(target);
}

void DisplayPage::rebuild() {
  if (isDisposed()) return;
  // 1. Dark mode, organization and theme.
  const bool dark = theme::isDarkMode();
  std::shared_ptr<sales::Organization> organization;
  if (const auto id = _model.getTerminalOrganization()) organization = _model.getOrganizationById(*id);
  _cloudPrefix = organization ? std::optional<QString>(organization->cloudPrefix) : std::nullopt;
  _spotName = organization ? organization->spotName : QString();
  _theme = displayThemeFor(_cloudPrefix, dark);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, _theme.page);
  setPalette(pal);
  const l10n::AppLocalizations& t = l10n::l10n(this);

  // 2. No organization.
  if (!organization) {
    _stopIdlePlaylist();
    _showWelcome(t.terminalf955aa075a(), false);  // "Добро пожаловать!"
    _setShown(Shown::noOrganization);
    return;
  }
  // 3. Before the first active-check sync.
  if (!_model.activeCheckSyncBegun()) {
    _stopIdlePlaylist();
    _showWelcome(t.terminald52a8a8b02(_spotName), true);  // "Добро пожаловать в {0}!"
    _setShown(Shown::welcome);
    return;
  }
  // 4. The mirrored check with lines.
  const std::shared_ptr<sales::Check>& check = _model.displayedActiveCheck();
  if (checkHasProducts(check.get())) {
    if (!_showingCheck) _stopIdlePlaylist();
    _showingCheck = true;
    _showCheck(check);
    _setShown(Shown::check);
    return;
  }
  // 5. Idle.
  if (_showingCheck) _restartIdlePlaylist();
  _showingCheck = false;
  // Before the list is read its emptiness means nothing: a sync then would
  // clean away the stored media of every record.
  if (_model.translationsRead()) _scheduleIdleMediaSync(_model.translations());
  _showIdle();
  _setShown(Shown::idle);
}

void DisplayPage::_showWelcome(const QString& text, bool withLogo) {
  _welcomeText->setFont(displayFont(_theme, 28, true));
  _welcomeText->setStyleSheet(QStringLiteral("color: %1;").arg(_theme.theme.name()));
  if (_welcomeText->text() != text) _welcomeText->setText(text);
  const QPixmap logo = withLogo ? displayLogo(_cloudPrefix) : QPixmap();
  if (logo.isNull()) {
    _welcomeLogo->clear();
    _welcomeLogo->hide();
  } else {
    _welcomeLogo->setPixmap(logo.scaledToHeight(140, Qt::SmoothTransformation));
    _welcomeLogo->show();
  }
}

QString DisplayPage::welcomeText() const { return _welcomeText->text(); }

// ---- Check view -------------------------------------------------------------

void DisplayPage::_buildCheckView() {
  _checkView = new QWidget;
  auto* row = new QHBoxLayout(_checkView);
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(16);

  auto* left = new QWidget;
  auto* leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(0, 0, 0, 0);
  leftColumn->setSpacing(8);
  _checkLogo = new QLabel;
  _checkLogo->setFixedHeight(80);
  _checkLogo->setAlignment(Qt::AlignCenter);
  leftColumn->addWidget(_checkLogo);
  _heading = centredLabel(left);
  _heading->setObjectName(QStringLiteral("displayHeading"));
  leftColumn->addWidget(_heading);
  _tileScroll = makeVerticalPageScrollArea();
  _grid = new DisplayTileGrid(nullptr);
  _tileScroll->setWidget(_grid);
  _grid->setAutoFillBackground(false);
  leftColumn->addWidget(_tileScroll, 1);
  row->addWidget(left, 4);

  auto* right = new QWidget;
  auto* rightColumn = new QVBoxLayout(right);
  rightColumn->setContentsMargins(0, 0, 0, 0);
  rightColumn->setSpacing(8);
  _rowScroll = makeVerticalPageScrollArea();
  auto* rowsHolder = new QWidget;
  rowsHolder->setAutoFillBackground(false);
  _rowColumn = new QVBoxLayout(rowsHolder);
  _rowColumn->setContentsMargins(0, 0, 0, 0);
  _rowColumn->setSpacing(0);
  _rowColumn->addStretch(1);
  _rowScroll->setWidget(rowsHolder);
  rightColumn->addWidget(_rowScroll, 1);
  _separator = new QWidget;
  _separator->setFixedHeight(1);
  _separator->setAutoFillBackground(true);
  rightColumn->addWidget(_separator);
  _total = centredLabel(right);
  _total->setObjectName(QStringLiteral("displayTotal"));
  _discount = centredLabel(right);
  _discount->setObjectName(QStringLiteral("displayDiscount"));
  _bonus = centredLabel(right);
  _bonus->setObjectName(QStringLiteral("displayBonus"));
  rightColumn->addWidget(_total);
  rightColumn->addWidget(_discount);
  rightColumn->addWidget(_bonus);
  row->addWidget(right, 3);
  _stack->addWidget(_checkView);
}

void DisplayPage::_showCheck(const std::shared_ptr<sales::Check>& check) {
  if (!_checkView) _buildCheckView();
  const l10n::AppLocalizations& t = l10n::l10n(this);
  const QString color = _theme.theme.name();
  const QPixmap logo = displayLogo(_cloudPrefix);
  if (logo.isNull()) {
    _checkLogo->clear();
  } else if (_checkLogo->property("prefix").toString() != _cloudPrefix.value_or(QString())) {
    _checkLogo->setPixmap(logo.scaledToHeight(80, Qt::SmoothTransformation));
    _checkLogo->setProperty("prefix", _cloudPrefix.value_or(QString()));
  }
  _grid->setColumns(width() > height() ? 3 : 2);
  _tilesBuilt += _grid->setLines(check->productsOrdered, _theme);
  _syncRows(check->productsOrdered);

  // Footer: the amount to pay, the discount (none for an online check) and the bonus.
  const pricing::PricingEngine engine = _model.checkEditingPricingEngine();
  const std::shared_ptr<sales::Check> copy = check->makeCopy();
  double total = 0;
  double discount = 0;
  try {
    total = engine.getCheckTotal(copy);
    if (check->online != true) discount = total - engine.getCheckTotalWithoutDiscounts(*check->makeCopy());
  } catch (const std::exception&) {
    // A check the engine refuses still shows its lines; the amount stays 0.
  }
  const double bonus = sales::valueOr0(check->appliedBonus);
  const QString symbol = accountCurrencySymbol(_model);
  FrameShown shown;
  shown.tint = _theme.theme;
  shown.fontFamily = _theme.fontFamily;
  shown.cloudPrefix = _cloudPrefix;
  shown.heading = t.terminal9fd896e81b();  // "Смотрите, что у Вас в заказе! ✨"
  shown.total = t.terminal5e86af9d85(money(total), symbol);  // "Итого:  {0} {1}"
  if (discount < 0) shown.discount = t.terminal38cd225238(money(discount), symbol);  // "Скидка: {0} {1}"
  if (bonus > 0) shown.bonus = t.terminal209cffec04(money(bonus), symbol);  // "Баллами: {0} {1}"
  // A notice that changes nothing of them sets no font, sheet or text again.
  if (_frameShown == shown) return;
  _heading->setFont(displayFont(_theme, 28, true));
  _heading->setStyleSheet(QStringLiteral("color: %1;").arg(color));
  if (_heading->text() != shown.heading) _heading->setText(shown.heading);

  QPalette sep = _separator->palette();
  sep.setColor(QPalette::Window, _theme.theme);
  _separator->setPalette(sep);

  const QString style = QStringLiteral("color: %1;").arg(color);
  _total->setFont(displayFont(_theme, 32, true));
  _total->setStyleSheet(style);
  _total->setText(shown.total);
  _discount->setFont(displayFont(_theme, 20));
  _discount->setStyleSheet(style);
  _discount->setVisible(!shown.discount.isEmpty());
  _discount->setText(shown.discount);
  _bonus->setFont(displayFont(_theme, 20));
  _bonus->setStyleSheet(style);
  _bonus->setVisible(!shown.bonus.isEmpty());
  _bonus->setText(shown.bonus);
  _frameShown = std::move(shown);
}

void DisplayPage::_syncRows(const std::vector<std::shared_ptr<sales::Product>>& lines) {
  // Rows are kept while their line (and its place as first row) stays the same.
  std::vector<std::pair<RowShown, CurrentCheckItemWidget*>> next;
  std::vector<std::pair<RowShown, CurrentCheckItemWidget*>> old = std::move(_rows);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    RowShown signature{lines[i]->toJson(), i == 0, _theme.background, _theme.fontFamily};
    auto it = std::find_if(old.begin(), old.end(), [&](const auto& e) { return e.first == signature; });
    if (it != old.end()) {
      next.push_back(*it);
      old.erase(it);
      continue;
    }
    CurrentCheckItemInputs inputs;
    inputs.line = lines[i];
    inputs.onTap = [](std::optional<QString>, std::shared_ptr<sales::Product>) {};
    inputs.firstLine = i == 0;
    inputs.displayMode = true;
    inputs.background = _theme.background;
    inputs.fontFamily = _theme.fontFamily;
    auto* row = new CurrentCheckItemWidget(_model, std::move(inputs));
    ++_rowsBuilt;
    next.emplace_back(std::move(signature), row);
  }
  for (auto& e : old) delete e.second;
  // Lay the rows out in line order, the stretch last.
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (_rowColumn->indexOf(next[i].second) != int(i)) {
      _rowColumn->removeWidget(next[i].second);
      _rowColumn->insertWidget(int(i), next[i].second);
    }
  }
  _rows = std::move(next);
}

QString DisplayPage::totalText() const { return _total ? _total->text() : QString(); }
QString DisplayPage::discountText() const { return _discount && !_discount->isHidden() ? _discount->text() : QString(); }
QString DisplayPage::bonusText() const { return _bonus && !_bonus->isHidden() ? _bonus->text() : QString(); }
int DisplayPage::tileColumns() const { return _grid ? _grid->columns() : 0; }
std::vector<DisplayProductItem*> DisplayPage::tiles() const {
  return _grid ? _grid->tiles() : std::vector<DisplayProductItem*>{};
}
std::vector<CurrentCheckItemWidget*> DisplayPage::rows() const {
  std::vector<CurrentCheckItemWidget*> out;
  for (const auto& e : _rows) out.push_back(e.second);
  return out;
}

void DisplayPage::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  if (_grid && _shown == Shown::check) _grid->setColumns(width() > height() ? 3 : 2);
}

// ---- Idle playlist ----------------------------------------------------------

bool DisplayPage::switchTimerActive() const { return _translationSwitchTimer->isActive(); }

void DisplayPage::_stopIdlePlaylist() { _translationSwitchTimer->stop(); }

void DisplayPage::_restartIdlePlaylist() {
  _idleIndex = 0;
  _currentMediaKey.reset();
  _syncedPlaylist.reset();
}

void DisplayPage::_scheduleIdleMediaSync(const TranslationRecords& records) {
  if (_idleSyncScheduled) return;
  const idle::PlaylistShown shown = idle::playlistShown(idle::idlePlaylist(records));
  if (shown == _playlistShown && !_showingCheck && !_idlePlaylist.empty() &&
      _translationSwitchTimer->isActive())
    return;
  // With fewer than two records there is no timer to tell a running playlist:
  // a repaint of the list already taken neither synchronises nor cleans again.
  if (_syncedPlaylist == shown && !_showingCheck && _idlePlaylist.size() < 2) return;
  _idleSyncScheduled = true;
  QPointer<DisplayPage> page(this);
  QTimer::singleShot(0, this, [page, records] {
    if (!page || page->isDisposed()) return;
    page->_idleSyncScheduled = false;
    _syncIdlePlaylistFromTranslations(page, records);
  });
}

QCoro::Task<void> DisplayPage::_syncIdlePlaylistFromTranslations(QPointer<DisplayPage> page, TranslationRecords records) {
  if (!page) co_return;
  ++page->_idleSyncsRun;
  TranslationRecords playlist = idle::idlePlaylist(records);
  idle::PlaylistShown shown = idle::playlistShown(playlist);
  page->_syncedPlaylist = shown;
  if (!playlist.empty()) {
    if (shown != page->_playlistShown) {
      page->_playlistShown = std::move(shown);
      page->_idlePlaylist = std::move(playlist);
      page->_idleIndex = 0;
      page->_currentMediaKey.reset();
    }
    QCoro::Task<void> current = _syncIdleMediaForCurrentTranslation(page);
    co_await std::move(current);
    if (!page || page->isDisposed()) co_return;
    if (!page->_showingCheck) page->_scheduleNextTranslationSwitch();
    _cleanIdleMedia(page, std::move(records));
    co_return;
  }
  page->_playlistShown.clear();
  page->_idlePlaylist.clear();
  page->_idleIndex = 0;
  page->_translationSwitchTimer->stop();
  page->_currentMediaKey.reset();
  page->_disposeVideoController();
  if (page->isVisible() || !page->isDisposed()) {
    page->_showIdleMedium(std::nullopt, IdleMediaType::none);
    _cleanIdleMedia(page, std::move(records));
  }
}

QCoro::Task<void> DisplayPage::_syncIdleMediaForCurrentTranslation(QPointer<DisplayPage> page) {
  if (page->_idlePlaylist.empty()) {
    page->_currentMediaKey.reset();
    page->_disposeVideoController();
    page->_showIdleMedium(std::nullopt, IdleMediaType::none);
    co_return;
  }
  if (page->_idleIndex >= int(page->_idlePlaylist.size())) page->_idleIndex = 0;
  const std::shared_ptr<sales::Translation> record = page->_idlePlaylist[std::size_t(page->_idleIndex)];
  const idle::IdleMedium medium = idle::idleMediumOf(*record);
  const QString key = idle::idleMediaKey(*record);
  if (page->_currentMediaKey == key) {
    page->_updateIdleView();
    co_return;
  }
  page->_currentMediaKey = key;
  if (medium.link.isEmpty()) {
    page->_disposeVideoController();
    page->_showIdleMedium(std::nullopt, IdleMediaType::none);
    co_return;
  }
  std::shared_ptr<IdleMediaFiles> files = page->_files;
  QCoro::Task<std::optional<QString>> fetching = IdleMediaFiles::fetch(files, medium.type, medium.link);
  const std::optional<QString> path = co_await std::move(fetching);
  if (!page || page->isDisposed()) co_return;
  if (page->_currentMediaKey != key) co_return;  // a newer record took over meanwhile
  if (!path) {
    page->_disposeVideoController();
    page->_showIdleMedium(std::nullopt, IdleMediaType::none);
    co_return;
  }
  if (medium.type == IdleMediaType::video) {
    page->_setIdleVideo(*path);
    if (page->_idleVideoFailed) {
      page->_showIdleMedium(std::nullopt, IdleMediaType::none);
      co_return;
    }
  } else {
    page->_disposeVideoController();
  }
  page->_showIdleMedium(*path, medium.type);
}

void DisplayPage::_scheduleNextTranslationSwitch() {
  _translationSwitchTimer->stop();
  if (_idlePlaylist.size() < 2) return;
  const int index = std::clamp(_idleIndex, 0, int(_idlePlaylist.size()) - 1);
  const qint64 ms = qint64(idle::switchSeconds(*_idlePlaylist[std::size_t(index)])) * 1000;
  QPointer<DisplayPage> page(this);
  _translationSwitchTimer->startSingleShot(ms, [page] {
    if (!page || page->isDisposed() || page->_idlePlaylist.empty() || page->_showingCheck) return;
    page->_idleIndex = (page->_idleIndex + 1) % int(page->_idlePlaylist.size());
    auto step = [](QPointer<DisplayPage> p) -> QCoro::Task<void> {
      QCoro::Task<void> current = _syncIdleMediaForCurrentTranslation(p);
      co_await std::move(current);
      if (p && !p->isDisposed() && !p->_showingCheck) p->_scheduleNextTranslationSwitch();
    };
    step(page);
  });
}

void DisplayPage::_setIdleVideo(const QString& path) {
  if (_idleVideoController && _idleVideoPath == path && _idleVideoReady) return;
  _disposeVideoController();
  const engine::VideoPlayerPlugin* plugin = nullptr;
  if (engine::AppContext* context = appEngine()) plugin = context->plugin<engine::VideoPlayerPlugin>();
  static const engine::VideoPlayerPlugin fallbackPlugin;  // tests that run without a host
  if (!plugin) plugin = &fallbackPlugin;
  _idleVideoController = plugin->createPlayer(QUrl::fromLocalFile(path), true, this);
  _idleVideoSink = new QVideoSink(_idleVideoController);
  _idleVideoController->setVideoSink(_idleVideoSink);  // no audio output: the video plays muted
  _idleVideoPath = path;
  _idleVideoReady = false;
  _idleVideoFailed = false;
  QPointer<DisplayPage> page(this);
  QMediaPlayer* player = _idleVideoController;
  connect(_idleVideoSink, &QVideoSink::videoFrameChanged, this, [page, player](const QVideoFrame& frame) {
    if (!page || page->_idleVideoController != player) return;
    page->_idleView->setVideoFrame(frame.toImage());
  });
  connect(player, &QMediaPlayer::mediaStatusChanged, this, [page, player](QMediaPlayer::MediaStatus status) {
    if (!page || page->_idleVideoController != player) return;
    if (status == QMediaPlayer::LoadedMedia && !page->_idleVideoReady) {
      // A damaged file can still load: no picture to show and no length is no video.
      if (!player->hasVideo() || player->duration() <= 0 || player->error() != QMediaPlayer::NoError) {
        page->_idleVideoFailed = true;
        page->_showIdleMedium(std::nullopt, IdleMediaType::none);
        return;
      }
      page->_idleVideoReady = true;
      player->setLoops(QMediaPlayer::Infinite);
      player->play();
      page->_updateIdleView();
    } else if (status == QMediaPlayer::InvalidMedia) {
      page->_idleVideoFailed = true;
      page->_showIdleMedium(std::nullopt, IdleMediaType::none);
    }
  });
  connect(player, &QMediaPlayer::errorOccurred, this, [page, player](QMediaPlayer::Error error, const QString&) {
    if (!page || page->_idleVideoController != player || error == QMediaPlayer::NoError) return;
    page->_idleVideoFailed = true;
    page->_showIdleMedium(std::nullopt, IdleMediaType::none);
  });
  // The player may have failed on the file before these connections existed.
  if (player->error() != QMediaPlayer::NoError || player->mediaStatus() == QMediaPlayer::InvalidMedia) {
    _idleVideoFailed = true;
  }
}

void DisplayPage::_disposeVideoController() {
  if (_idleVideoController) {
    QMediaPlayer* player = _idleVideoController;
    _idleVideoController = nullptr;
    _idleVideoSink = nullptr;
    player->stop();
    player->deleteLater();
  }
  _idleVideoReady = false;
  _idleVideoPath.clear();
}

QCoro::Task<void> DisplayPage::_cleanIdleMedia(QPointer<DisplayPage> page, TranslationRecords records) {
  if (!page) co_return;
  ++page->_cleanupsStarted;
  const idle::PlaylistShown remembered = page->_playlistShown;
  QSet<QString> keep = idle::idleMediaKeepSet(records, page->_idleMediaPath);
  for (const QString& partial : page->_files->partialNames()) keep.insert(IdleMediaFiles::partialName(partial));
  const std::shared_ptr<IdleMediaFiles> files = page->_files;
  auto canClean = [page, remembered, files] {
    if (!page || page->isDisposed() || page->_playlistShown != remembered) return false;
    return true;
  };
  QCoro::Task<void> cleaning = store::StorageCleanup::cleanDisplayMedia(idle::idleMediaFolder(), keep, canClean);
  co_await std::move(cleaning);
}

void DisplayPage::_showIdleMedium(std::optional<QString> path, IdleMediaType type) {
  _idleMediaPath = std::move(path);
  _idleMediaIndex = _idleIndex;
  _idleMediaType = _idleMediaPath ? type : IdleMediaType::none;
  _updateIdleView();
}

QString DisplayPage::idleScreenKey() const { return _idleView->key(); }
bool DisplayPage::idleCrossFading() const { return _idleView->isCrossFading(); }

void DisplayPage::_showIdle() { _updateIdleView(); }

void DisplayPage::_updateIdleView() {
  const l10n::AppLocalizations& t = l10n::l10n(this);
  _idleView->setFallback(displayLogo(_cloudPrefix), t.terminald52a8a8b02(_spotName), displayFont(_theme, 28, true),  // "Добро пожаловать в {0}!"
                         _theme.theme, _theme.page);
  // The shown file's own record: a notice while the next record downloads shows the same picture, not a new one.
  const QString index = QString::number(_idleMediaIndex);
  if (_idleMediaType == IdleMediaType::image && _idleMediaPath && QFileInfo(*_idleMediaPath).isFile()) {
    const QString key = u"image_" + index + u'_' + *_idleMediaPath;
    if (_idleView->key() != key) {
      QImage image(*_idleMediaPath);
      if (!image.isNull()) {
        _idleView->show(IdleView::Mode::image, key, std::move(image));
        return;
      }
    } else {
      _idleView->update();
      return;
    }
  } else if (_idleMediaType == IdleMediaType::video && _idleMediaPath && _idleVideoController && !_idleVideoFailed) {
    const QString key = u"video_" + index + u'_' + *_idleMediaPath;
    _idleView->show(_idleVideoReady ? IdleView::Mode::video : IdleView::Mode::loading, key);
    return;
  }
  _idleView->show(IdleView::Mode::fallback, QStringLiteral("idle_fallback"));
}

}  // namespace zelmora::ui::display
