/*
 * Collects the bottles for one write-off act by scanning, then files that act. Codes from the
 * camera and from the hardware scanner channel both end in proceedWithScannedBarcode(), whose
 * answer applyReply() turns into list entries and flags; writeOff() then checks the flags and lets
 * _file() send the list. _checking, _sending and _done keep a lookup and a filing from
 * overlapping, and rebuild() redraws both panels from the same flags. The page may be gone after a
 * co_await, so each coroutine tests a QPointer before it touches a member again.
 */
#include "screens/egais/egais_scan_writeoff_page.h"

#include "screens/egais/egais_scan_camera.h"
#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/camera_scanner_view.h"
#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/egais/egais_action_button.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/sound_player.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "screens/scanning/scan_beep.h"
#include "services/scanning/scanner_channel.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

// Hands the icon, spinner and text back through the reference parameters. When column is given it
// receives the outer layout, so the caller can put more under the row, as the list panel does with
// its button. The object name matters: rebuild() colours the box through a "#name" selector, so a
// renamed panel would lose its background.
QWidget* writeoffPanel(const char* name, QWidget* parent, QLabel*& icon, LoadingWidget*& spinner, QLabel*& text,
                       QVBoxLayout** column = nullptr) {
  auto* box = new QWidget(parent);
  box->setObjectName(QString::fromLatin1(name));
  auto* outer = new QVBoxLayout(box);
  outer->setContentsMargins(14, 10, 14, 10);
  outer->setSpacing(8);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  icon = new QLabel(box);
  row->addWidget(icon, 0, Qt::AlignTop);
  spinner = new LoadingWidget(20, std::nullopt, theme::white, box);
  row->addWidget(spinner, 0, Qt::AlignTop);
  text = new QLabel(box);
  text->setWordWrap(true);
  text->setObjectName(QString::fromLatin1(name) + QStringLiteral("Text"));
  row->addWidget(text, 1);
  outer->addLayout(row);
  if (column) *column = outer;
  box->hide();
  return box;
}

}  // namespace

// The panels, the button and the player must exist before the barcode listener is set up and
// rebuild() runs: a scan dereferences _player, and rebuild() uses the panel widgets without null
// checks.
EgaisScanWriteoffPage::EgaisScanWriteoffPage(AppStateModel& model, QString reason, QString type,
                                             QString organizationId, QString comment, DateTime instant,
                                             QWidget* parent)
    : PageScreen(parent), _model(model), _reason(std::move(reason)), _type(std::move(type)),
      _organizationId(std::move(organizationId)), _comment(std::move(comment)), _instant(instant),
      _repository(std::make_unique<egais::EgaisRepository>()) {
  setObjectName(QStringLiteral("EgaisScanWriteoffPage"));
  appBar()->setLeading(appBarBackButton(this));
  addEgaisCameraButtons(*appBar(), "egaisWriteoffTorch", "egaisWriteoffSwitch", _torch, _switch);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  _camera = new CameraScannerView(CameraCodeFormat::dataMatrix, body);
  _camera->setCornerRadius(0);
  _camera->switchButton()->hide();  // the bar holds the switch
  column->addWidget(_camera);
  setBody(body);

  _top = writeoffPanel("egaisWriteoffTop", this, _topIcon, _topSpinner, _topText);
  QVBoxLayout* listColumn = nullptr;
  _list = writeoffPanel("egaisWriteoffList", this, _listIcon, _listSpinner, _listText, &listColumn);
  _writeOff = new QPushButton(_list);
  _writeOff->setObjectName(QStringLiteral("egaisWriteoffSend"));
  _writeOff->setMinimumHeight(46);
  listColumn->addWidget(_writeOff);
  QPointer<EgaisScanWriteoffPage> self(this);
  connect(_writeOff, &QPushButton::clicked, this, [this] { writeOff(); });

  _player = new SoundPlayer(this);
  connectEgaisCameraButtons(this, _torch, _switch, _camera, [this] { rebuild(); });
  connect(_camera, &CameraScannerView::detected, this,
          [this](const std::vector<DetectedCode>& codes) { onDetected(codes); });
  // The callback holds a QPointer, so it does nothing if it runs after the page is destroyed.
  state().onRelease([self] {
    if (self) self->release();
  });
  initBarcodeListener();
  _camera->start();
  rebuild();
}

// Released while the page is whole: its release action calls back into it.
EgaisScanWriteoffPage::~EgaisScanWriteoffPage() {
  dispose();
  release();
}

// The body runs once, whether the state's release callback or the destructor gets here first.
// _released is set before the cleanup, so a scan, lookup answer or filing answer that arrives
// later stops at its own check.
void EgaisScanWriteoffPage::release() {
  if (_released) return;
  _released = true;
  // Only this page's own entry goes: whoever took the scans before has them again.
  scanning::ScannerChannel::pop(this);
  if (_camera) _camera->stop();
  if (_player) _player->stop();
}

void EgaisScanWriteoffPage::initBarcodeListener() {
  QPointer<EgaisScanWriteoffPage> self(this);
  // Codes from this channel are trimmed but not compared with _lastCode, so reading the same
  // bottle again with the hardware scanner starts a new lookup. onDetected() does make that
  // comparison.
  scanning::ScannerChannel::push(this, [self](const QString& code) {
    if (!self || self->isDisposed() || self->_released) return;
    self->proceedWithScannedBarcode(code.trimmed());
  });
}

void EgaisScanWriteoffPage::onDetected(const std::vector<DetectedCode>& codes) {
  if (isDisposed() || _released) return;
  for (const DetectedCode& code : codes) {
    // A bottle can stay in the camera's view for many frames; without this test it would be looked
    // up and beeped for again and again. Only the latest code is remembered: after A and then B, A
    // is looked up once more.
    if (code.text.isEmpty() || (_lastCode && *_lastCode == code.text)) continue;
    proceedWithScannedBarcode(code.text);
  }
}

// Redraws the page twice, first with the spinner and then with the answer. A code that comes
// during a lookup, during a filing or after success is dropped without a beep and is not queued.
QCoro::Task<void> EgaisScanWriteoffPage::proceedWithScannedBarcode(QString code) {
  if (_checking || _sending || _done) co_return;
  QPointer<EgaisScanWriteoffPage> self(this);
  _checking = true;
  _lastCode = code;
  _found = false;
  // This also brings the write-off button back after a refused filing, since rebuild() hides it
  // while _failed is set. _notFound and _alreadyWrittenOff may still hold old values here:
  // topPanel() tests _checking before them, and applyReply() then settles them or drops _lastCode.
  _failed = false;
  ++_lookups;
  rebuild();
  playScanBeep(_model, *_player);
  std::optional<Json> reply;
  try {
    QCoro::Task<std::optional<Json>> asking =
        _repository->getMarkInfo(_model.mobileApiHost(), code, _organizationId, _type);
    reply = co_await std::move(asking);
  } catch (...) {
    // A thrown error leaves reply empty, which applyReply() treats as no answer.
    debugLog(u"Could not look up an EGAIS mark: " + errorText(std::current_exception()));
  }
  // The pointer is tested first because _released is itself a member and cannot be read once the
  // page is destroyed.
  if (!self || _released) co_return;
  _checking = false;
  applyReply(reply);
  rebuild();
}

// Sorts the answer into four cases: bottle found, mark not in stock, mark already written off, or
// nothing usable. The first three keep _lastCode, so the camera does not ask again at once; the
// last clears it, and the top panel disappears with it. The error cases leave _found alone because
// proceedWithScannedBarcode() has already cleared it.
void EgaisScanWriteoffPage::applyReply(const std::optional<Json>& reply) {
  const Json* body = reply && reply->is_object() ? &*reply : nullptr;
  const auto status = body ? body->find("statusCode") : Json::const_iterator();
  // The test of body must come first: without a body, status is a default iterator that may not be
  // compared or read. The status has to be a JSON number, so 200 and 200.0 pass, while the string
  // "200" falls through to the error checks.
  if (body && status != body->end() && status->is_number() && status->get<double>() == 200) {
    const auto positionIt = body->find("position");
    // value() throws on anything but a JSON object, hence the fallback to an empty object for the
    // reads below.
    const Json position = positionIt != body->end() && positionIt->is_object() ? *positionIt : Json::object();
    const Json mark = position.value("mark", Json());
    // Bottles are told apart by their mark. Scanning A, B and A again leaves two entries, yet the
    // third scan still reports the bottle as found.
    bool listed = false;
    for (const Json& b : _bottles)
      if (b.value("mark", Json()) == mark) listed = true;
    if (!listed) _bottles.push_back(position);
    const Json name = position.value("fullName", Json());
    _lastName = name.is_string() ? qs(name.get<std::string>()) : QString();
    _found = true;
    _notFound = false;
    _alreadyWrittenOff = false;
    return;
  }
  const auto errorIt = body ? body->find("error") : Json::const_iterator();
  const QString error = body && errorIt != body->end() && errorIt->is_string() ? qs(errorIt->get<std::string>()) : QString();
  if (error == u"NO_MARK_EXISTS") {
    _notFound = true;
    _alreadyWrittenOff = false;
    return;
  }
  if (error == u"WRITEOFF_ALREADY_DONE") {
    _alreadyWrittenOff = true;
    _notFound = false;
    return;
  }
  // No answer, or one that says nothing this page knows: the code may be read again.
  _lastCode.reset();
}

QCoro::Task<void> EgaisScanWriteoffPage::writeOff() {
  if (_sending || _done || _checking || _bottles.empty()) co_return;
  QPointer<EgaisScanWriteoffPage> self(this);
  if (_guard.needsConfirmation()) {
    // The last filing got no answer: it may have filed the act already.
    QCoro::Task<bool> asking = DialogManager::showMaterialConfirmationDialog(
        this, l10n::l10n(this).terminal05ed52888a(), [] {});  // "Списание могло уже пройти. Отправить его ещё раз?"
    const bool yes = co_await std::move(asking);
    // Nothing here stops scans while the dialog is open, so a lookup may have begun meanwhile and
    // the flags are tested again. _bottles needs no second test, as entries are only ever added to
    // it.
    if (!self || !yes || _sending || _done || _checking) co_return;
  }
  QCoro::Task<void> filing = _file();
  co_await std::move(filing);
}

QCoro::Task<void> EgaisScanWriteoffPage::_file() {
  QPointer<EgaisScanWriteoffPage> self(this);
  _sending = true;
  rebuild();
  Json positions = Json::array();
  // The request gets a copy; _bottles keeps its entries so that the same act can be sent again.
  for (const Json& b : _bottles) positions.push_back(b);
  std::optional<egais::EgaisWriteoffResult> result;
  try {
    QCoro::Task<egais::EgaisWriteoffResult> sending = _repository->egaisWriteoff(
        _model.mobileApiHost(), _comment, _organizationId, _reason, std::move(positions), _type, _instant);
    result = co_await std::move(sending);
  } catch (...) {
    debugLog(u"Could not file an EGAIS write-off: " + errorText(std::current_exception()));
  }
  if (!self || _released) co_return;
  _sending = false;
  // A thrown error leaves result empty and counts as refused. Only an explicit unknown outcome
  // arms the guard that makes the next writeOff() ask first.
  const auto outcome = result ? result->outcome : egais::EgaisWriteoffOutcome::refused;
  if (outcome == egais::EgaisWriteoffOutcome::filed) {
    _done = true;
    _guard.clear();
  } else if (outcome == egais::EgaisWriteoffOutcome::unknown) {
    _guard.markUnconfirmed();
  } else {
    // The guard stays as it was: if an earlier filing got no answer, a refusal of the second one
    // does not settle what happened to the first.
    _failed = true;
  }
  rebuild();
  if (!_done) co_return;
  // The pause leaves the success message on screen before the route closes with true as its
  // result. The page can be destroyed during the wait, so the pointer is tested once more.
  QCoro::Task<void> waiting = delay(2000);
  co_await std::move(waiting);
  if (!self) co_return;
  if (Navigator* nav = Navigator::of(this)) nav->popRoute(nav->routeOf(this), QVariant(true));
}

// The order of the tests decides what shows. A finished or failed filing hides the lookup result,
// as the list panel then carries the message. _checking comes before the result flags because
// those may still belong to the previous code.
EgaisScanWriteoffPage::TopPanel EgaisScanWriteoffPage::topPanel() const {
  if (!_lastCode || _done || _failed) return TopPanel::none;
  if (_checking) return TopPanel::checking;
  if (_found) return TopPanel::found;
  if (_notFound) return TopPanel::notFound;
  if (_alreadyWrittenOff) return TopPanel::alreadyWrittenOff;
  return TopPanel::none;
}

void EgaisScanWriteoffPage::rebuild() {
  const auto& t = l10n::l10n(this);
  appBar()->setTitle(t.terminal3087d066d7());  // "Сканируйте марки"
  const QString mode = windowDeviceMode(*this);
  showEgaisCamera(_camera, _torch, _switch, mode);
  const qreal ratio = devicePixelRatioF();
  const QColor ink(theme::white);
  const QFont font = theme::font(mode == u"phonePortrait" ? 14 : 16, QFont::Medium);

  const TopPanel top = topPanel();
  _top->setVisible(top != TopPanel::none);
  if (top != TopPanel::none) {
    // The checking case keeps this grey, and the two error cases keep the cross icon.
    QColor ground = theme::grey;
    QString text;
    EgaisButtonIcon icon = EgaisButtonIcon::CrossCircle;
    switch (top) {
      case TopPanel::checking:
        text = l10n::localizeTerminalMessage(this, QStringLiteral("Проверка марки..."));
        break;
      case TopPanel::found:
        ground = theme::green;
        icon = EgaisButtonIcon::TickCircle;
        text = l10n::localizeTerminalMessage(this, QStringLiteral("Марка найдена:")) + u' ' + _lastName;
        break;
      case TopPanel::notFound:
        ground = theme::red;
        text = l10n::localizeTerminalMessage(this, QStringLiteral("Эта марка не найдена на остатках!"));
        break;
      case TopPanel::alreadyWrittenOff:
        ground = theme::orange;
        text = l10n::localizeTerminalMessage(this, QStringLiteral("Эта марка уже была списана."));
        break;
      case TopPanel::none: break;
    }
    _top->setStyleSheet(QStringLiteral("#egaisWriteoffTop{background:%1;border-radius:14px;}").arg(ground.name()));
    _top->setProperty("panelColor", ground);
    _topSpinner->setVisible(top == TopPanel::checking);
    _topIcon->setVisible(top != TopPanel::checking);
    _topIcon->setPixmap(egaisButtonGlyph(icon, ink, ratio));
    _topText->setFont(font);
    _topText->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(theme::white.name()));
    _topText->setText(text);
  }

  const bool listShown = !_bottles.empty();
  _list->setVisible(listShown);
  if (listShown) {
    const bool unconfirmedNow = unconfirmed();
    // Red marks a refused or unanswered filing. Unlike a refusal, an unanswered one keeps the
    // button visible and puts a warning above the list, so the user can send the act again.
    const QColor ground = (_failed || unconfirmedNow) && !_done ? theme::red : theme::green;
    _list->setStyleSheet(QStringLiteral("#egaisWriteoffList{background:%1;border-radius:14px;}").arg(ground.name()));
    _list->setProperty("panelColor", ground);
    _listSpinner->setVisible(_checking);
    const bool glyph = !_checking && (_failed || _done);
    _listIcon->setVisible(glyph);
    if (glyph) _listIcon->setPixmap(egaisButtonGlyph(_done ? EgaisButtonIcon::Tick : EgaisButtonIcon::Cross, ink, ratio));
    QString text;
    if (_done) {
      text = l10n::localizeTerminalMessage(this, QStringLiteral("Списание проведено успешно!"));
    } else if (_failed) {
      text = l10n::localizeTerminalMessage(this, QStringLiteral("Не удалось провести списание. Попробуйте позже."));
    } else {
      if (unconfirmedNow) text = t.terminal2fc74aac53() + QStringLiteral("\n\n");  // "Нет подтверждения списания. …"
      text += l10n::localizeTerminalMessage(this, QStringLiteral("К списанию: "));
      // During a lookup the names are left out, and the panel shrinks to its heading and spinner.
      if (!_checking)
        for (const Json& b : _bottles) {
          const Json name = b.value("fullName", Json());
          text += QStringLiteral("\n* ") + (name.is_string() ? qs(name.get<std::string>()) : QString());
        }
    }
    _listText->setFont(font);
    _listText->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(theme::white.name()));
    _listText->setText(text);
    _writeOff->setVisible(!_checking && !_failed && !_done);
    _writeOff->setEnabled(!_sending);
    _writeOff->setText(_sending ? QStringLiteral("…") : t.terminal9d77d6f94c());  // "СПИСАТЬ"
    _writeOff->setFont(theme::font(16, QFont::Bold));
    _writeOff->setStyleSheet(
        _sending ? QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %2;border-radius:10px;}")
                       .arg(theme::green.name(), theme::white.name())
                 : QStringLiteral("QPushButton{background:%2;color:%1;border:none;border-radius:10px;}")
                       .arg(theme::green.name(), theme::white.name()));
  }
  // Texts and button visibility set the height a panel needs, so measuring comes last.
  placePanels();
}

void EgaisScanWriteoffPage::resizeEvent(QResizeEvent* event) {
  PageScreen::resizeEvent(event);
  placePanels();
}

// Stacks the visible panels upward from 20 pixels above the bottom edge. _top is placed first, so
// the list sits above it with a gap of 10.
void EgaisScanWriteoffPage::placePanels() {
  if (!_top || !_list) return;
  // A page 800 wide gives panels of 360; one 390 wide gives 350, with 20 free on each side. A page
  // narrower than 40 gives 0, not a negative width.
  const int width = std::min(360, std::max(0, this->width() - 40));
  int bottom = this->height() - 20;
  for (QWidget* panel : {_top, _list}) {
    if (!panel->isVisible()) continue;
    panel->setFixedWidth(width);
    // Measured from the wrapped text itself: the layout's own answer came
    // out a few lines short for a long text.
    const bool list = panel == _list;
    QLabel* text = list ? _listText : _topText;
    QWidget* icon = list ? _listIcon : _topIcon;
    QWidget* spinner = list ? _listSpinner : _topSpinner;
    // 28 is the left and right margin of 14 from writeoffPanel(), and the 10 below is the row's
    // spacing. In a 360 wide panel with one visible icon 20 wide, the text is measured at 360 - 28
    // - 30 = 302.
    int textWidth = width - 28;
    int side = 0;
    for (QWidget* w : {icon, spinner})
      if (w && !w->isHidden()) {
        textWidth -= w->sizeHint().width() + 10;
        side = std::max(side, w->sizeHint().height());
      }
    int h = 20 + std::max(side, text ? text->heightForWidth(std::max(1, textWidth)) : 0);
    // 8 and 46 repeat the outer layout's spacing and the button's minimum height, so they must
    // change together with those.
    if (list && _writeOff && !_writeOff->isHidden()) h += 8 + std::max(46, _writeOff->sizeHint().height());
    // A panel takes at most half the page: on a page 600 high, a text that needs 380 gets 300.
    const int height = std::min(this->height() / 2, h);
    panel->setFixedHeight(height);
    bottom -= height;
    panel->move((this->width() - width) / 2, bottom);
    panel->raise();
    bottom -= 10;
  }
}

}  // namespace zelmora::ui
