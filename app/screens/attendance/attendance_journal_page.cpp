/*
 * Shows staff check-ins or check-outs as a strip of photo cards, with a table of latenesses under
 * the check-ins. One page class serves both lists, told apart by the flag given to its
 * constructor. Each load asks the model for records, and only the newest one may replace the cards
 * and the table; showState then chooses between spinner, strip and empty text. Cards take their
 * photos from one shared loader and repaint when their own image arrives. Session changes run
 * rebuild, which updates the title, the add button and the bottom bar but leaves the records
 * alone.
 */
#include "screens/attendance/attendance_journal_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/cover_image_loader.h"
#include "components/list_add_button.h"
#include "components/list_page_frame.h"
#include "components/loading_widget.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/navigator.h"
#include "components/stock/stock_document_card.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "l10n/localization.h"
#include "screens/attendance/attendance_page.h"
#include "screens/attendance/attendance_theme.h"
#include "services/staff/attendance_journal.h"
#include "services/stock/stock_document_costs.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"
#include "state/list_load_slot.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace zelmora::ui {

namespace {

// The card photos: 360-pixel squares through the terminal's image cache.
class AttendancePhotos final : public CoverImageLoader {
 public:
  // Created on first use and never deleted, so it outlives the cards that are connected to it, and
  // all of them share its images.
  static AttendancePhotos& instance() {
    static AttendancePhotos* photos = new AttendancePhotos;
    return *photos;
  }

 private:
  AttendancePhotos() : CoverImageLoader(360, 32LL * 1024 * 1024) {}
};

// The label starts without a parent; the layout it is added to gives it one, and with it an owner.
QLabel* journalWhiteLabel(const QString& text, bool bold) {
  auto* l = new QLabel(text);
  l->setFont(theme::font(15, bold ? QFont::Bold : QFont::Normal));
  l->setStyleSheet(QStringLiteral("color:%1;").arg(theme::white.name()));
  l->setWordWrap(true);
  return l;
}

}  // namespace

// Leaves the painter's pen and brush changed, so a caller that goes on drawing saves and restores
// the painter around it.
void drawAttendancePhotoPlaceholder(QPainter& p, const QRectF& box, bool dark) {
  p.fillRect(box, dark ? attendance_theme::photoWellDark : attendance_theme::photoWell);
  p.setPen(Qt::NoPen);
  p.setBrush(dark ? theme::mutedText : attendance_theme::photoGlyph);
  // All sizes follow the shorter side, so the figure keeps its shape in any box. In a box of 100
  // by 100 the head is a circle of radius 17 around (50, 38), and the shoulders start at y 60 and
  // would end at 110.
  const qreal s = std::min(box.width(), box.height());
  const QPointF c = box.center();
  p.drawEllipse(QPointF(c.x(), c.y() - s * 0.12), s * 0.17, s * 0.17);
  // The shoulders run out of the box; the caller clips to it.
  p.drawRoundedRect(QRectF(c.x() - s * 0.32, c.y() + s * 0.1, s * 0.64, s * 0.5), s * 0.24, s * 0.24);
}

QString attendanceTimeText(const DateTime& instant, const QString& languageTag) {
  // The wall-clock fields go to ICU as a GMT instant, so its zone cannot shift them.
  const DateTime local = instant.toLocal();
  // An instant of 04:05 UTC on 3 March, seen in a zone five hours ahead, has the local fields
  // 09:05. They are rebuilt as 09:05 GMT and formatted in GMT, which gives "09:05, 03 March" in
  // English.
  const DateTime wall =
      DateTime::utc(local.year(), local.month(), local.day(), local.hour(), local.minute(), local.second());
  UErrorCode status = U_ZERO_ERROR;
  // "en-US" becomes "en_US@numbers=latn". The keyword keeps the digits 0 to 9 in languages whose
  // locale would bring its own, and an empty tag falls back to Russian.
  QByteArray tag = languageTag.isEmpty() ? QByteArrayLiteral("ru") : languageTag.toLatin1();
  tag.replace('-', '_');
  tag += "@numbers=latn";
  icu::SimpleDateFormat format(icu::UnicodeString(u"HH:mm, dd MMMM"), icu::Locale(tag.constData()), status);
  // If ICU cannot build the format, the local time is still shown, in DateTime's own text form.
  if (U_FAILURE(status)) return local.toText();
  // The format takes ownership of the zone, so it is not deleted here.
  format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"GMT")));
  icu::UnicodeString out;
  format.format(double(wall.millisecondsSinceEpoch()), out);
  // Both sides hold UTF-16, so the cast converts nothing. The length is passed because ICU's
  // buffer need not end in a zero, and QString makes its own copy.
  return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

// A JSON string is returned bare, without the quotes its JSON text would have; numbers and other
// kinds go through jsonText.
QString latenessValueText(const Json& value) {
  if (value.is_string()) return qs(value.get<std::string>());
  return qs(jsonText(value));
}

// ---- AttendanceCard ---------------------------------------------------------------------------

AttendanceCard::AttendanceCard(const staff::AttendanceRecord& record, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("attendanceCard"));
  setFixedSize(cardWidth, cardHeight);
  _name = record.name.value_or(QString());
  // The text is made once, in the language of that moment. A later change of language reaches it
  // when a load builds new cards.
  if (record.dateTime) _time = attendanceTimeText(*record.dateTime, l10n::l10n(this).localeName());
  _url = record.imageLink.value_or(QString());
  if (!_url.isEmpty()) {
    // The loader's signal reaches every waiting card, so each compares the url with its own. After
    // its image has come, the card disconnects and later images no longer wake it. Passing this as
    // the context ends the connection with the card.
    _photoReady = connect(&AttendancePhotos::instance(), &CoverImageLoader::imageReady, this, [this](const QString& url) {
      if (url != _url) return;
      disconnect(_photoReady);
      update();
    });
  }
}

// Asks the loader afresh, so the answer can turn from false to true while the card exists.
bool AttendanceCard::showsPhoto() const { return !_url.isEmpty() && !AttendancePhotos::instance().imageFor(_url).isNull(); }

void AttendanceCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const bool dark = theme::isDarkMode();
  const stock::StockCardFrame frame = stock::stockDocumentDecoration(dark, theme::green);
  paintStockCardFrame(p, QRectF(rect()).adjusted(1, 1, -1, -2), frame);
  const QRectF photoBox(2, 2, cardWidth - 4, photoHeight - 2);
  // The card keeps no image of its own; the repaint after imageReady picks it up here.
  const QImage image = _url.isEmpty() ? QImage() : AttendancePhotos::instance().imageFor(_url);
  p.save();
  // Rounded at the card's top only: the photo meets the name square.
  QPainterPath rounded;
  // The rounded rectangle reaches one radius below the photo, so the intersection cuts its lower
  // curves away. With a radius of 14 the curves are 13 high and begin 1 pixel under the photo.
  rounded.addRoundedRect(photoBox.adjusted(0, 0, 0, frame.radius), frame.radius - 1, frame.radius - 1);
  QPainterPath box;
  box.addRect(photoBox);
  p.setClipPath(rounded.intersected(box));
  if (!image.isNull()) {
    // Takes the full width of the image and a centred band of its height in the photo's
    // proportions, so nothing is stretched. For a 360-pixel square and a box of 180 by 120 the
    // band is 240 high and starts at row 60.
    p.drawImage(photoBox, image, QRectF(0, (image.height() - image.width() * photoBox.height() / photoBox.width()) / 2,
                                         image.width(), image.width() * photoBox.height() / photoBox.width()));
  } else {
    // No photo (none sent, still loading, or it cannot load): a grey figure, not a hole in the card.
    drawAttendancePhotoPlaceholder(p, photoBox, dark);
  }
  // Ends the clip as well; with it still set, the name and time below the photo would not appear.
  p.restore();
  const QColor ink = dark ? theme::white : theme::ink;
  QFont nameFont = theme::font(15, QFont::DemiBold);
  p.setFont(nameFont);
  p.setPen(ink);
  const QRectF nameBox(10, photoHeight + 8, cardWidth - 20, 22);
  p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(nameFont).elidedText(_name, Qt::ElideRight, int(nameBox.width())));
  if (!_time.isEmpty()) {
    // A record without its time shows no time line.
    p.setFont(theme::font(13));
    p.setPen(theme::grey);
    p.drawText(QRectF(10, photoHeight + 32, cardWidth - 20, 20), Qt::AlignLeft | Qt::AlignVCenter, _time);
  }
}

// ---- LatenessPanel ----------------------------------------------------------------------------

LatenessPanel::LatenessPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("latenessPanel"));
  // A plain QWidget subclass does not paint a style sheet background without this attribute. The
  // selector by object name keeps the green box and its rounding off the labels inside.
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("#latenessPanel{background:%1;border-radius:14px;}").arg(theme::green.name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 14, 18, 14);
  _empty = journalWhiteLabel(l10n::l10n(this).terminal4d3bc60aeb(), true);  // "Опозданий за этот период нет."
  _empty->setObjectName(QStringLiteral("latenessEmpty"));
  column->addWidget(_empty);
  _table = new QWidget;
  column->addWidget(_table);
  // The layout installs itself on the table, where setLates finds it again.
  new QGridLayout(_table);
}

// Rebuilds the whole table from a map of name to details: {"cook": {"count": 2, "fine_amount":
// 500}} gives one row with cook, 2 and 500. Anything that is not a map gives no rows, and the
// empty text shows.
void LatenessPanel::setLates(const Json& lates) {
  _rows.clear();
  if (lates.is_object()) {
    for (auto it = lates.begin(); it != lates.end(); ++it) {
      const Json& v = it.value();
      // The key is looked for first because operator[] on a const JSON object must not be given a
      // missing key. An entry without it keeps its row, with a null value in this column.
      const Json count = v.is_object() && v.contains("count") ? v["count"] : Json();
      const Json fine = v.is_object() && v.contains("fine_amount") ? v["fine_amount"] : Json();
      _rows.push_back({qs(it.key()), latenessValueText(count), latenessValueText(fine)});
    }
  }
  auto* grid = static_cast<QGridLayout*>(_table->layout());
  // takeAt hands over the layout item but leaves its widget a child of the table, so both are
  // deleted; otherwise old labels would stay on screen under the new ones.
  while (QLayoutItem* item = grid->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const auto& t = l10n::l10n(this);
  if (!_rows.empty()) {
    grid->addWidget(journalWhiteLabel(t.terminalaee78fe860(), true), 0, 0);  // "Имя"
    grid->addWidget(journalWhiteLabel(t.terminaleb34599085(), true), 0, 1);  // "Опозданий"
    grid->addWidget(journalWhiteLabel(t.terminale1ba655d1d(), true), 0, 2);  // "Штраф"
    // Row 0 holds the headings, so the entry with index 0 goes to row 1.
    for (std::size_t i = 0; i < _rows.size(); ++i)
      for (int c = 0; c < 3; ++c) grid->addWidget(journalWhiteLabel(_rows[i][c], false), int(i) + 1, c);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
  }
  _empty->setVisible(_rows.empty());
  _table->setVisible(!_rows.empty());
}

// ---- AttendanceJournalPage --------------------------------------------------------------------

AttendanceJournalPage::AttendanceJournalPage(bool checkins, AppStateModel& model, QWidget* parent)
    : PageScreen(parent), _checkins(checkins), _model(model), _listFrame(model) {
  setObjectName(checkins ? QStringLiteral("CheckinsPage") : QStringLiteral("CheckoutsPage"));
  appBar()->setLeading(appBarBackButton(this));
  // White with a terminal token, grey without.
  _add = new ListAddButton(QStringLiteral("attendanceAddButton"), ListAddButton::Badge::Circle);
  connect(_add, &QPushButton::clicked, this, [this] { openAddPage(); });
  appBar()->setActions(listAddActions(_add));

  _scroll = makeListScroll(QStringLiteral("attendanceScroll"), _listFrame.body());
  _listFrame.setContent({_scroll});
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(12, 72, 12, 110);
  column->setSpacing(16);
  auto* stripBox = new QWidget;
  // Strip, empty text and spinner share this box of fixed height, so switching between them does
  // not move the lateness panel below.
  stripBox->setFixedHeight(AttendanceCard::cardHeight + 24);
  auto* stripLayout = new QVBoxLayout(stripBox);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  _strip = new QScrollArea;
  _strip->setObjectName(QStringLiteral("attendanceStrip"));
  _strip->setFrameShape(QFrame::NoFrame);
  _strip->setWidgetResizable(true);
  _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _strip->viewport()->setAutoFillBackground(false);
  _stripContent = new QWidget;
  _stripContent->setAutoFillBackground(false);
  new QHBoxLayout(_stripContent);
  _stripContent->layout()->setContentsMargins(0, 4, 0, 4);
  static_cast<QHBoxLayout*>(_stripContent->layout())->setSpacing(10);
  _strip->setWidget(_stripContent);
  stripLayout->addWidget(_strip);
  _empty = new QLabel(checkins ? l10n::l10n(this).terminal7ee0ff5e29() : l10n::l10n(this).checkoutsEmpty());  // "Чекинов нет 🤓"
  _empty->setObjectName(QStringLiteral("attendanceEmpty"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setFont(theme::font(24, QFont::Bold));
  stripLayout->addWidget(_empty);
  _spinner = new LoadingWidget(40);
  stripLayout->addWidget(_spinner, 0, Qt::AlignCenter);
  column->addWidget(stripBox);
  _lateness = new LatenessPanel;
  _lateness->setVisible(checkins);
  column->addWidget(_lateness);
  column->addStretch(1);
  _scroll->setWidget(content);

  // The callbacks below can run after the page is gone, so they hold a guarded pointer, which
  // turns null with the page, and test it before each use.
  QPointer<AttendanceJournalPage> self(this);
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    const QPointer<AttendanceJournalPage> page = self;  // the frame's own copy: the lambda may go first
    if (!page) co_return;
    QCoro::Task<void> loading = page->load(false);
    co_await std::move(loading);
  });
  // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
  _listFrame.addDateBar([self] {
    if (self) self->load(true);
  });
  setBody(_listFrame.body());
  // Its widgets repaint themselves when set to something new.
  setRepaintsOnRebuild(false);
  // The tokens and the language; the records come only with a load.
  listenTo(_model, area::session);
  // Called directly so that the title, button and visibility are set before any session change is
  // heard.
  rebuild();
  showState();
  markNeedsRebuild();
  // The first load waits for the event loop, when the constructor has finished; the context object
  // cancels the timer if the page goes first.
  QTimer::singleShot(0, this, [self] {
    if (self) self->load(false);
  });
}

AttendanceJournalPage::~AttendanceJournalPage() = default;

// Reads the cards back from the strip's direct children, which stand in order of creation and so
// in the order of the records.
std::vector<AttendanceCard*> AttendanceJournalPage::cards() const {
  std::vector<AttendanceCard*> out;
  for (AttendanceCard* card : _stripContent->findChildren<AttendanceCard*>(Qt::FindDirectChildrenOnly)) out.push_back(card);
  return out;
}

void AttendanceJournalPage::rebuild() {
  const auto& t = l10n::l10n(this);
  appBar()->setTitle(_checkins ? t.terminala57abf2709() : t.checkoutsTitle());  // "Чекины сотрудников" / "Checkouts"
  // Its colour follows the token: repainted only when that changes.
  const bool enabled = presentListPageToken(_model.getTerminalToken());
  if (_add->isEnabled() != enabled) {
    _add->setEnabled(enabled);
    _add->update();
  }
  const bool staffToken = hasStaffToken(_model);
  if (_listFrame.ensureBottomBar(staffToken, [&](MenuBottomLiquidOptions& options) {
        options.showOrganization = staffToken;
        options.allowAllOrganizations = staffToken;
        options.alignEnd = true;
        // Kept in the options and called later, hence the guarded pointer. Another organization
        // means other records, so the spinner replaces the old ones meanwhile.
        options.onOrganizationChanged = [self = QPointer<AttendanceJournalPage>(this)] {
          if (self) self->load(true);
        };
        return true;
      }))
    _listFrame.layout();
}

void AttendanceJournalPage::openAddPage() {
  // The token is looked up again at the click, since the button shows only what the last rebuild
  // saw.
  if (!presentListPageToken(_model.getTerminalToken())) return;
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  QPointer<AttendanceJournalPage> self(this);
  // Given to the pushed page to call back. It loads without the spinner, so the present cards stay
  // until the new ones are there.
  const auto reload = [self] {
    if (self) self->load(false);
  };
  QWidget* page = _checkins ? static_cast<QWidget*>(new CheckinPage(_model, reload))
                            : static_cast<QWidget*>(new CheckoutPage(_model, reload));
  nav->push(page, {.name = _checkins ? QStringLiteral("/checkin") : QStringLiteral("/checkout")});
}

// With showReload the spinner takes the place of the cards at once; without it the old records
// stay visible until the answer arrives.
QCoro::Task<void> AttendanceJournalPage::load(bool showReload) {
  QPointer<AttendanceJournalPage> alive(this);
  // Loads can overlap. If one gets number 5 and the next 6, the first finds 6 in the member after
  // its wait and leaves, whichever answer comes first.
  const quint64 generation = ++_generation;
  ++_loads;
  if (showReload) {
    _loading = true;
    showState();
  }
  std::vector<staff::AttendanceRecord> records;
  Json lates = Json::object();
  bool cancelled = false;
  if (_checkins) {
    QCoro::Task<ListLoad<staff::CheckinsAnswer>> loading = _model.loadCheckinsAndLates();
    ListLoad<staff::CheckinsAnswer> answer = co_await std::move(loading);
    cancelled = answer.cancelled;
    records.assign(answer.value.checkins.begin(), answer.value.checkins.end());
    lates = std::move(answer.value.lates);
  } else {
    QCoro::Task<ListLoad<staff::CheckoutsAnswer>> loading = _model.loadCheckouts();
    ListLoad<staff::CheckoutsAnswer> answer = co_await std::move(loading);
    cancelled = answer.cancelled;
    records.assign(answer.value.checkouts.begin(), answer.value.checkouts.end());
  }
  // The page may have been deleted or disposed of during the wait. This test has to precede the
  // next one, which already reads a member.
  if (!alive || alive->isDisposed()) co_return;
  if (generation != _generation) co_return;  // a newer load of this page answers instead
  // An outdated load has left above without touching the loading flag, so the spinner stays until
  // the newest one gets here.
  if (!cancelled) {
    _records = std::move(records);
    _lates = std::move(lates);
    auto* strip = static_cast<QHBoxLayout*>(_stripContent->layout());
    // The closing stretch is an item without a widget; deleting its null pointer does nothing.
    while (QLayoutItem* item = strip->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    for (const staff::AttendanceRecord& r : _records) strip->addWidget(new AttendanceCard(r, _stripContent));
    strip->addStretch(1);
    _lateness->setLates(_lates);
  }
  // Superseded by another list's load: the records shown stay, the loading view goes.
  _loading = false;
  showState();
}

// Derives all visibility from the loading flag and the records, so it has to run after either
// changes. While loading, only the spinner shows; afterwards either the strip or the empty text
// does. The lateness panel appears for check-ins even when there are no cards, and never for
// check-outs.
void AttendanceJournalPage::showState() {
  _listFrame.dateBar()->setLoading(_loading);
  _spinner->setVisible(_loading);
  _strip->setVisible(!_loading && !_records.empty());
  _empty->setVisible(!_loading && _records.empty());
  _lateness->setVisible(_checkins && !_loading);
}

}  // namespace zelmora::ui
