/*
 * Draws one settings card, animates its press and carries out its tap. A left press shrinks the
 * tile and the release grows it back; a release inside an enabled card goes on to onTap, which
 * tries the card's action, then its route, then the sign-out question. The animation runs on a
 * timer taken from the screen's state, and paintEvent reads the scale that each frame leaves.
 * Sign-out is static and works on guarded pointers, so it doesn't depend on the card that started
 * it.
 */
#include "screens/settings/settings_item.h"

#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/navigator.h"
#include "components/rebuild_events.h"
#include "components/theme.h"
#include "l10n/terminal_messages.h"
#include "screens/common/sign_out.h"
#include "screens/settings/settings_page_builders.h"
#include "state/app_state_model.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <qcoro/qcorotask.h>

#include <map>
#include <tuple>

namespace zelmora::ui {

namespace {

constexpr qint64 kSettingsPressMs = 120;
constexpr qreal kSettingsPressedScale = 0.8;

// A bundled picture rendered once per size and pixel ratio, not on every paint.
QPixmap settingsAssetPixmap(const QString& asset, int side, qreal devicePixelRatio) {
  using Key = std::tuple<QString, int, qint64>;
  // Shared by all cards for the life of the process and not locked, so it belongs to the thread
  // that paints.
  static std::map<Key, QPixmap> rendered;
  // The ratio is keyed as a whole number of thousandths, 1.25 as 1250, so equal ratios match
  // without comparing floating-point values.
  const Key key{asset, side, qRound64(devicePixelRatio * 1000)};
  if (const auto it = rendered.find(key); it != rendered.end()) return it->second;
  // The whole cache is dropped at 256 entries, which bounds its memory; pictures still in use are
  // rendered again on their next paint.
  if (rendered.size() >= 256) rendered.clear();
  QPixmap pm;
  QSvgRenderer svg(asset);
  if (svg.isValid()) {
    // The pixmap is sized in device pixels: side 40 at ratio 1.5 gives 60.
    const int px = qMax(1, qRound(side * devicePixelRatio));
    pm = QPixmap(px, px);
    pm.fill(theme::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, px, px));
    p.end();
    // Set only after painting, since the picture is rendered in device pixel coordinates up to
    // this point.
    pm.setDevicePixelRatio(devicePixelRatio);
  }
  // A picture that can't be read is cached as a null pixmap too, so it isn't parsed again on every
  // paint; the caller sees the null and draws the glyph.
  rendered.emplace(key, pm);
  return pm;
}

// A decelerating curve: fast at first, slow at the end.
qreal settingsPressCurve(qreal t) { return 1.0 - (1.0 - t) * (1.0 - t); }

}  // namespace

SettingsItem::SettingsItem(AppStateModel& model, SettingsCard card, RebuildEvents* rebuildEvents, QWidget* parent)
    : Screen(parent), _model(model), _card(std::move(card)), _rebuildEvents(rebuildEvents) {
  setObjectName(QStringLiteral("settingsItem"));
  setCursor(_card.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
  setAccessibleName(title());
  _animation = &state().timer();
}

bool settingsCardsLookTheSame(const SettingsCard& a, const SettingsCard& b) {
  // The action is left out because two std::function values can't be compared, and the
  // organization because it isn't drawn.
  return a.name == b.name && a.icon == b.icon && a.iconAsset == b.iconAsset && a.color == b.color && a.route == b.route &&
         a.disabled == b.disabled && a.notificationCount == b.notificationCount;
}

void SettingsItem::setCard(SettingsCard card) {
  const bool same = settingsCardsLookTheSame(_card, card);
  // Stored even when nothing visible changed, since the action or the organization may be new.
  _card = std::move(card);
  if (same) return;  // the new one acts the same; nothing shown changed
  setCursor(_card.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
  setAccessibleName(title());
  update();
}

QString SettingsItem::title() const { return l10n::localizeTerminalMessage(this, _card.name); }

bool SettingsItem::isPhoneLayout() const { return isShownOnPhone(*this); }

void SettingsItem::animateTo(qreal target) {
  // Starting from the current scale keeps a quick release from jumping: a press let go at 0.85
  // grows back from 0.85.
  _from = _scale;
  _target = target;
  _animationStartMs = appClock().monotonicMs();
  _animation->startPeriodic(16, [this] { frame(); });
}

void SettingsItem::frame() {
  const qint64 elapsed = appClock().monotonicMs() - _animationStartMs;
  // Progress comes from the clock and not from counting frames, so late ticks don't lengthen the
  // animation. Halfway through a press, at 60 ms, the curve gives 0.75 and the scale is 1 - 0.2 *
  // 0.75 = 0.85.
  const qreal t = qMin<qreal>(1.0, qreal(elapsed) / kSettingsPressMs);
  _scale = _from + (_target - _from) * settingsPressCurve(t);
  if (t >= 1.0) {
    // The exact target is set at the end so that no rounding remains, and the periodic timer stops
    // until the next press or release.
    _scale = _target;
    _animation->stop();
  }
  update();
}

void SettingsItem::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  animateTo(kSettingsPressedScale);
}

void SettingsItem::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  animateTo(1.0);
  // Sliding off the card before letting go cancels the tap, though the tile still grows back. The
  // disabled flag is tested only here, so a disabled card shrinks under a press as well.
  if (rect().contains(event->position().toPoint()) && !_card.disabled) onTap();
}

void SettingsItem::onTap() {
  Q_EMIT tapped();
  if (_card.onTap) {
    _card.onTap(this);
    return;
  }
  if (!_card.route.isEmpty()) {
    Navigator* nav = Navigator::of(this);
    if (!nav) return;
    // The page receives the translated title but is looked up, and named in the navigator, by its
    // untranslated route.
    SettingsPageContext context{_model, _rebuildEvents, title(), _card.organization};
    nav->push(SettingsPageBuilders::build(_card.route, context), {.name = _card.route});
    return;
  }
  // The grid rebuilds its cards on every notice, so this card may be gone by
  // the time the answer comes: the pages are closed through the navigator.
  QPointer<Navigator> navigator = Navigator::of(this);
  // The lambda refers to the model itself, not to the card's member, so the model has to outlive
  // the dialog but the card needn't.
  AppStateModel& model = _model;
  QPointer<RebuildEvents> events = _rebuildEvents;
  DialogManager::showMaterialConfirmationDialog(this, cloudExitQuestion(),
                                                [navigator, &model, events] { logoutUser(navigator, model, events); });
}

QCoro::Task<void> SettingsItem::logoutUser(QPointer<Navigator> navigator, AppStateModel& model,
                                           QPointer<RebuildEvents> rebuildEvents) {
  // "Пожалуйста, дождитесь синхронизации операций."
  if (refuseSignOutWhileOperationsWait(model)) co_return;
  if (navigator) {
    navigator->pop();
    // The first pop may have left only the bottom page, so the second one asks again.
    if (navigator->canPop()) navigator->pop();
  }
  // Read after the pages are closed: if the object was destroyed meanwhile, the guarded pointer
  // yields null.
  RebuildEvents* events = rebuildEvents;
  co_await signOutOfCloud(model, events);
}

void SettingsItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (_card.disabled) p.setOpacity(0.3);
  const QRectF cell(rect());
  // Moving the centre to the origin before scaling and back afterwards makes the tile shrink
  // towards its middle.
  p.translate(cell.center());
  p.scale(_scale, _scale);
  p.translate(-cell.center());

  const QRectF tile = cell.adjusted(5, 1, -5, -1);
  // A faint shadow under the tile.
  p.setPen(Qt::NoPen);
  p.setBrush(theme::shade(28));
  p.drawRoundedRect(tile.translated(0, 1.5), 12, 12);
  p.setBrush(_card.color);
  p.drawRoundedRect(tile, 12, 12);

  const bool phone = isPhoneLayout();
  const QFont titleFont = theme::font(phone ? 9 : 12, QFont::ExtraBold);
  const qreal pictureSide = 40;
  const qreal titleHeight = 40;
  const qreal contentHeight = pictureSide + 10 + titleHeight;
  // Picture, gap and title need 40 + 10 + 40 = 90. A tile 96 high starts them 3 below its top; one
  // lower than 90 starts them right at its top.
  const qreal top = tile.top() + qMax<qreal>(0, (tile.height() - contentHeight) / 2);
  const QRectF picture(tile.center().x() - pictureSide / 2, top, pictureSide, pictureSide);

  // The saved state confines the rounded clip to the picture; without the restore the title below
  // would be clipped away.
  p.save();
  QPainterPath clip;
  clip.addRoundedRect(picture, 10, 10);
  p.setClipPath(clip, Qt::IntersectClip);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPixmap pm;
  if (!_card.iconAsset.isEmpty()) pm = settingsAssetPixmap(_card.iconAsset, int(pictureSide), devicePixelRatioF());
  if (pm.isNull()) pm = settingsGlyphPixmap(_card.icon, int(pictureSide), theme::white, devicePixelRatioF());
  // The source rectangle is in the pixmap's own pixels and the target in logical units, so
  // high-density pictures still fill the 40-unit square.
  p.drawPixmap(picture, pm, QRectF(pm.rect()));
  p.restore();

  const QRectF titleBox(tile.left() + 12, picture.bottom() + 10, tile.width() - 24, titleHeight);
  p.setFont(titleFont);
  p.setPen(theme::white);
  p.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title());
}

}  // namespace zelmora::ui
