/*
 * Shows the availability of one organization's products and modifiers in three groups, stacked as
 * collapsible sections on a phone and side by side otherwise. A search, the stop list filter, a
 * section toggle and a model notice all lead to rebuild(), which settles the organization, the
 * bottom bar and the layout before fillGroups() loads the rows. _groupsShown remembers what each
 * list displays, so a pass that finds the same content refreshes the built rows instead of
 * replacing them. While the page is hidden its rows wait for showEvent(), and so does a bar that
 * was not made yet.
 */
#include "screens/goods_availability/goods_availability_page.h"

#include "components/app_bar.h"
#include "components/availability/availability_theme.h"
#include "components/availability/goods_item.h"
#include "components/leading_logo.h"
#include "components/menu_bottom_liquid.h"
#include "components/product_expiry_pills.h"
#include "components/resizing_body.h"
#include "components/theme.h"
#include "components/trailing_buttons.h"
#include "components/windowed_rows.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/modifier.h"
#include "records/organization.h"
#include "records/product.h"
#include "records/staff_member.h"
#include "state/app_state_model.h"
#include "utils/json.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zelmora::ui {

namespace {

// A stored but empty token counts as no token.
bool availabilityTokenPresent(const std::optional<QString>& token) { return token && !token->isEmpty(); }

// A style sheet set again re-polishes and repaints its label.
void setTextColor(QWidget* widget, const QString& color) {
  const QString sheet = QStringLiteral("color: %1;").arg(color);
  if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

// "Онлайн-наличие", "Остальные техкарты", "Модификаторы"
QString availabilityGroupTitle(const QObject* context, int group) {
  // `group` indexes the array unchecked, so it must be 0, 1 or 2, in the same order as the page's
  // lists and headers.
  static const QString titles[] = {QStringLiteral("Онлайн-наличие"), QStringLiteral("Остальные техкарты"),
                                   QStringLiteral("Модификаторы")};
  return l10n::localizeTerminalMessage(context, titles[group]);
}

// A line of text centred in its row ("На стопе ничего нет! 🤓").
QWidget* availabilityCentredText(const QString& text, int size) {
  auto* label = new QLabel(text);
  label->setObjectName(QStringLiteral("goodsAvailabilityEmpty"));
  label->setAlignment(Qt::AlignCenter);
  label->setFont(theme::font(size, QFont::Light));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(availability_theme::text().name()));
  return label;
}

// A rounded card behind a phone section.
class AvailabilitySectionCard final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = theme::isDarkMode();
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? availability_theme::sectionCardDark : availability_theme::sectionCard);
    p.drawRoundedRect(QRectF(rect()), 14, 14);
  }
};

// A section's title row with its chevron.
class AvailabilitySectionHeader final : public QPushButton {
 public:
  explicit AvailabilitySectionHeader(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("goodsAvailabilitySection"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(48);
  }
  void setState(const QString& title, bool expanded) {
    // Each fill calls this for each phone section, so an unchanged header returns early and is not
    // repainted.
    if (title == _title && expanded == _expanded) return;
    _title = title;
    _expanded = expanded;
    setText(title);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor text = availability_theme::text();
    p.setPen(text);
    p.setFont(theme::font(16, QFont::Light));
    // The 44 pixels cut off on the right belong to the chevron. In a header 300 wide the title may
    // run from 16 to 256, and the chevron spans 270 to 282.
    const QRect r = rect().adjusted(16, 0, -44, 0);
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(_title, Qt::ElideRight, r.width()));
    const QPointF c(width() - 24, height() / 2.0);
    p.setPen(QPen(text, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The sign turns the chevron: 4 puts its middle point 4 pixels below its ends, so it points
    // down (collapsed), and -4 puts it above them, so it points up (expanded).
    const qreal s = _expanded ? -4 : 4;
    p.drawLine(QPointF(c.x() - 6, c.y() - s / 2), QPointF(c.x(), c.y() + s / 2));
    p.drawLine(QPointF(c.x(), c.y() + s / 2), QPointF(c.x() + 6, c.y() - s / 2));
  }

 private:
  QString _title;
  bool _expanded = false;
};

}  // namespace

// Chooses whose availability the page shows. The result is null when neither token is stored or
// when the lookup finds nothing, so callers have to handle a missing organization.
std::shared_ptr<sales::Organization> GoodsAvailabilityPage::pageOrganization(const AppStateModel& model) {
  std::shared_ptr<sales::Organization> organization;
  if (availabilityTokenPresent(model.getStaffToken())) organization = model.getSelectedOrganization();
  // The terminal's rule wins when both tokens are stored.
  if (availabilityTokenPresent(model.getTerminalToken())) {
    // A terminal limited to its own organization ignores the shared selection; one that may edit
    // all of them follows it, as a staff member does.
    organization = model.terminalCanEditAvailabilityForAllOrganizations()
                       ? model.getSelectedOrganization()
                       : model.getOrganizationById(model.getTerminalOrganization().value_or(QString()));
  }
  return organization;
}

// Hides the switch only for a terminal limited to its own organization, the case in which
// pageOrganization() doesn't read the selection and switching would have no effect here.
bool GoodsAvailabilityPage::showsOrganizationSwitch(const AppStateModel& model) {
  return !availabilityTokenPresent(model.getTerminalToken()) || model.terminalCanEditAvailabilityForAllOrganizations();
}

GoodsAvailabilityPage::GoodsAvailabilityPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : TabPage(rebuildEvents, parent), _model(model), _frame(this) {
  setObjectName(QStringLiteral("GoodsAvailabilityPage"));
  _frame.appBar()->setLeading(new LeadingLogo);
  _frame.appBar()->setActions(new TrailingButtons(rebuildEvents));
  _body = new ResizingBody([this] { layoutBody(); });
  _frame.setBody(_body);
  _notFound = new QLabel(_body);
  _notFound->setObjectName(QStringLiteral("goodsAvailabilityNotFound"));
  _notFound->setAlignment(Qt::AlignCenter);
  _notFound->setWordWrap(true);
  _notFound->setFont(theme::font(16, QFont::Light));
  // The products, modifiers and their availability (catalog), the organizations (references), the
  // staff member, tokens and rights (session, staff). A notice that changes no row keeps the rows;
  // the page's own paint is its background, the rows and labels repaint themselves.
  setRepaintsOnRebuild(false);
  listenTo(model, area::catalog | area::references | area::session | area::staff);
  rebuild();  // the rows follow when the page is first shown, in its window's mode
}

GoodsAvailabilityPage::~GoodsAvailabilityPage() = default;

MenuBottomLiquid* GoodsAvailabilityPage::menuBottom() const { return _menuBottom.data(); }

void GoodsAvailabilityPage::setSearchText(const QString& text) {
  _searchText = text;
  rebuild();
}

void GoodsAvailabilityPage::setStopListOnly(bool on) {
  _stopListOnly = on;
  rebuild();
}

void GoodsAvailabilityPage::toggleSection(int group) {
  _expanded.at(std::size_t(group)) = !_expanded.at(std::size_t(group));
  rebuild();
}

// isVisible() also depends on the parents, so this answers false while the page itself is hidden,
// even if nothing was found.
bool GoodsAvailabilityPage::showsNotFound() const { return _notFound->isVisible(); }

void GoodsAvailabilityPage::showEvent(QShowEvent* event) {
  TabPage::showEvent(event);
  // Qt already counts the widget as visible when it sends this event, so rebuild() now makes the
  // bar and loads the rows it had put off. Without either debt, showing the page again costs no
  // rebuild.
  if (!_menuBottom || _fillWhenShown) rebuild();
}

void GoodsAvailabilityPage::resizeEvent(QResizeEvent* event) {
  TabPage::resizeEvent(event);
  const QString mode = AppStateModel::getDeviceMode(window()->width(), window()->height());
  const bool phone = mode.startsWith(u"phone");
  // Only a change of layout class needs new widgets or row sizes. Turning a phone changes the
  // second condition alone, since both orientations are phone modes.
  if (phone != _phone || (mode == u"phonePortrait") != _phonePortrait) markNeedsRebuild();
}

void GoodsAvailabilityPage::buildLayout(bool phone) {
  // Deleting the container takes the old lists, headers, cards and built rows with it, so the
  // pointers into it have to be cleared before the new layout fills them.
  delete _content;
  _content = nullptr;
  _phoneScroll = nullptr;
  _lists = {nullptr, nullptr, nullptr};
  _sectionHeaders = {nullptr, nullptr, nullptr};
  _titles = {nullptr, nullptr, nullptr};
  _sectionCards = {nullptr, nullptr, nullptr};
  _content = new QWidget(_body);
  _content->setObjectName(QStringLiteral("goodsAvailabilityGroups"));
  if (phone) {
    auto* outer = new QVBoxLayout(_content);
    outer->setContentsMargins(0, 0, 0, 0);
    _phoneScroll = new QScrollArea(_content);
    _phoneScroll->setFrameShape(QFrame::NoFrame);
    _phoneScroll->setWidgetResizable(true);
    _phoneScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _phoneScroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(_phoneScroll);
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    // The bottom bar lies over the content, so the extra bottom margin lets the last section
    // scroll clear of it.
    stack->setContentsMargins(10, 10, 10, phoneEndSpace);
    stack->setSpacing(10);
    for (int g = 0; g < 3; ++g) {
      auto* card = new AvailabilitySectionCard(column);
      auto* inside = new QVBoxLayout(card);
      inside->setContentsMargins(4, 0, 4, 4);
      inside->setSpacing(0);
      auto* header = new AvailabilitySectionHeader(card);
      connect(header, &QPushButton::clicked, this, [this, g] { toggleSection(g); });
      inside->addWidget(header);
      auto* list = new WindowedRows(card);
      inside->addWidget(list);
      stack->addWidget(card);
      _sectionHeaders[std::size_t(g)] = header;
      _lists[std::size_t(g)] = list;
      _sectionCards[std::size_t(g)] = card;
    }
    stack->addStretch(1);
    _phoneScroll->setWidget(column);
  } else {
    auto* row = new QHBoxLayout(_content);
    row->setContentsMargins(10, 10, 10, 0);
    row->setSpacing(10);
    for (int g = 0; g < 3; ++g) {
      auto* column = new QVBoxLayout;
      column->setSpacing(8);
      auto* title = new QLabel(_content);
      title->setObjectName(QStringLiteral("goodsAvailabilityTitle"));
      title->setFont(theme::font(18, QFont::Light));
      // The ignored width keeps a long title from widening its column, so the three columns stay
      // equally wide.
      title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      column->addWidget(title);
      auto* list = new WindowedRows(_content);
      column->addWidget(list, 1);
      row->addLayout(column, 1);
      _titles[std::size_t(g)] = title;
      _lists[std::size_t(g)] = list;
    }
  }
  _content->show();
  _layoutBuilt = true;
  _groupsShown = {};
  // The empty id already stands for having no organization, so resetting to it could look
  // unchanged to fillGroups(). A line break differs from it and from any usual id.
  _builtOrganizationId = QStringLiteral("\n");  // every row is made anew
}

// Brings the whole page in line with the model and the page's own filters. The order matters: the
// layout must exist before fillGroups() uses its lists, and layoutBody() comes last because the
// bar may be new and its height is needed for placing the text.
void GoodsAvailabilityPage::rebuild() {
  const auto& staff = _model.getAuthenticatedStaffMember();
  _frame.appBar()->setTitle(staff ? staff->name : QString());
  _organization = pageOrganization(_model);

  const bool showOrganization = showsOrganizationSwitch(_model);
  MenuBottomLiquidOptions options;
  options.showSearch = true;
  // The callbacks are handed to the bar, so they hold guarded pointers and do nothing if they run
  // after the page is gone.
  options.onSearchChanged = [self = QPointer<GoodsAvailabilityPage>(this)](const QString& text) {
    if (self) self->setSearchText(text);
  };
  options.showStopListToggle = true;
  options.stopListOnly = _stopListOnly;
  options.onStopListChanged = [self = QPointer<GoodsAvailabilityPage>(this)](bool on) {
    if (self) self->setStopListOnly(on);
  };
  options.showOrganization = showOrganization;
  options.allowAllOrganizations = false;
  options.onOrganizationChanged = [self = QPointer<GoodsAvailabilityPage>(this)] {
    if (self) self->markNeedsRebuild();
  };
  // The bar is made once the page is first shown: making it aligns the shared
  // organization index, which a tab never opened must leave to the other tabs.
  if (!isVisible() && !_menuBottom) {
    // not shown yet
  } else if (!_menuBottom || _barShowsOrganization != showOrganization) {
    // Reached for the first bar, when the pointer is null and the delete does nothing, and
    // whenever the organization switch has to appear or go, which takes a new bar.
    delete _menuBottom.data();
    _barShowsOrganization = showOrganization;
    _menuBottom = new MenuBottomLiquid(_model, std::move(options), _body);
    _menuBottom->show();
  } else if (_menuBottom->options().stopListOnly != _stopListOnly) {
    // Passes the filter on when it was changed without the bar's options following, for example by
    // a direct call of setStopListOnly(). When both agree the bar is left alone.
    _menuBottom->setOptions(std::move(options));
  }

  const QString mode = AppStateModel::getDeviceMode(window()->width(), window()->height());
  const bool phone = mode.startsWith(u"phone");
  const bool phonePortrait = mode == u"phonePortrait";
  if (!_layoutBuilt || phone != _phone || phonePortrait != _phonePortrait) {
    _phone = phone;
    _phonePortrait = phonePortrait;
    buildLayout(phone);
  }

  const QString organizationId = _organization ? _organization->id : QString();
  const std::optional<QString> organizationArg = organizationId.isEmpty() ? std::nullopt : std::optional(organizationId);
  // The tests stop at the first that decides: modifiers are searched only when no product matches.
  // With the stop list filter on, a search without matches doesn't count as not found; the groups
  // stay visible and each shows its own empty text instead.
  const bool notFound = _model.organizations().empty() ||
                        (!_stopListOnly && !_model.searchFindsProducts(_searchText) &&
                         _model.searchModifiersForAvailability(organizationArg, _searchText, false).empty());
  _notFound->setText(l10n::l10n(this).terminale729a64552());  // "Не найдено ни одного товара или модификатора, либо они ещё загружаются."
  // "Не найдено ни одного товара или модификатора, либо они ещё загружаются."
  setTextColor(_notFound, availability_theme::text().name());
  _notFound->setVisible(notFound);
  _content->setVisible(!notFound);
  // Thousands of products are sorted and measured for the rows: not for a page nobody sees.
  _fillWhenShown = !notFound && !isVisible();
  // A skipped fill is remembered in _fillWhenShown, which showEvent() reads. When nothing was
  // found there are no rows to owe, so the flag stays false.
  if (!notFound && !_fillWhenShown) fillGroups();
  layoutBody();
}

// Gathers the content of each group, compares it with what the list already displays, and either
// refreshes the built rows or sets a new model. buildLayout() must have run for the current mode,
// because the lists, and on a phone the headers, are used without a null check.
void GoodsAvailabilityPage::fillGroups() {
  const QString organizationId = _organization ? _organization->id : QString();
  const std::optional<QString> organizationArg = organizationId.isEmpty() ? std::nullopt : std::optional(organizationId);
  AvailabilityRowSizes sizes{_phonePortrait, _phone};
  const bool organizationChanged = organizationId != _builtOrganizationId;
  _builtOrganizationId = organizationId;
  const auto repaint = [self = QPointer<GoodsAvailabilityPage>(this)] {
    if (self) self->markNeedsRebuild();
  };
  const QString emptyText = l10n::l10n(this).terminal5815f627b4();  // "На стопе ничего нет! 🤓"
  // A row's height depends only on its number of expiry lines: the usual counts measured once.
  const auto rowHeight = [sizes](int lines) { return GoodsItem::rowHeight(sizes, lines) + WindowedRows::spacing; };
  // The index is the number of expiry lines, from 0 to 3. The table is shared because the height
  // callback outlives this call.
  auto heightsByLines = std::make_shared<const std::array<int, 4>>(
      std::array<int, 4>{rowHeight(0), rowHeight(1), rowHeight(2), rowHeight(3)});
  // A phone section takes 52 percent of the window height but never less than the minimum: a
  // window 800 high gives 416, unless minSectionHeight is larger.
  const int sectionHeight = std::max(int(window()->height() * 0.52), minSectionHeight);

  for (int g = 0; g < 3; ++g) {
    WindowedRows* list = _lists[std::size_t(g)];
    std::optional<GroupShown>& built = _groupsShown[std::size_t(g)];
    if (organizationChanged) {
      list->setModel({});  // rows of another organization go
      built.reset();
    }
    if (_phone) {
      static_cast<AvailabilitySectionHeader*>(_sectionHeaders[std::size_t(g)])->setState(availabilityGroupTitle(this, g), _expanded[std::size_t(g)]);
      list->setVisible(_expanded[std::size_t(g)]);
      list->setFixedHeight(sectionHeight);
      if (!_expanded[std::size_t(g)]) {
        // A collapsed section gives up its rows and skips the search below. Clearing the record as
        // well makes the next expansion set a full model, since there is nothing left to compare
        // with.
        if (built) list->setModel({});
        built.reset();
        continue;
      }
    } else {
      _titles[std::size_t(g)]->setText(availabilityGroupTitle(this, g));
      setTextColor(_titles[std::size_t(g)], availability_theme::text().name());
    }

    // The group's rows: an optional text, the products or the modifier groups, the end space.
    WindowedRows::Model model;
    // The row builders run later, so they capture this reference to the app model and not the
    // page. The model has to outlive them.
    AppStateModel& state = _model;
    const auto organization = _organization;
    GroupShown shown;
    // The section height is compared too, so a different window height sets a new model even when
    // the content is equal.
    shown.sizes = {sizes.phonePortrait, sizes.phone, sectionHeight};
    shown.stopListOnly = _stopListOnly;
    shown.emptyText = emptyText;
    if (g != ModifiersGroup) {
      // Thousands of rows: a product and a height each, the widgets only for the rows in view.
      const std::shared_ptr<const AppStateModel::StopListRows> rows =
          _model.stopListRows(organizationArg, g == OnlineGroup, _searchText, _stopListOnly);
      shown.products = rows;
      // The same rows (the kept list, or a search that finds the same products): the rows stay
      // and read their values again.
      if (built && built->sameAs(shown)) {
        refreshBuiltRows(list);
        continue;
      }
      built = std::move(shown);
      // This pointer aims at the list inside `rows` but shares ownership of the whole result, so
      // the products stay alive as long as a callback or _products holds it.
      const std::shared_ptr<const sales::ProductList> products(rows, &rows->products);
      _products[std::size_t(g)] = products;
      const int lead = _stopListOnly && products->empty() ? 1 : 0;  // the empty text
      const int count = int(products->size());
      // Maps a row to its product and answers null for the empty text and the end space. The
      // returned address stays valid because the callback keeps the list alive.
      const auto productAt = [products, lead](int i) -> const std::shared_ptr<sales::Product>* {
        const int k = i - lead;
        return k >= 0 && k < int(products->size()) ? &(*products)[std::size_t(k)] : nullptr;
      };
      // The extra row is the end space. With 40 products the count is 41 and row 40 is the space;
      // with none under the stop list filter it is 2, the text in row 0 and the space in row 1.
      model.count = lead + count + 1;
      model.height = [rows, heightsByLines, rowHeight, lead, count](int i) {
        if (i < lead) return emptyRowHeight;
        if (i >= lead + count) return endSpace;
        const int lines = rows->expiryLines[std::size_t(i - lead)];
        // Two expiry lines read entry 2 of the table; five lie outside it and are measured on the
        // spot.
        return std::size_t(lines) < heightsByLines->size() ? (*heightsByLines)[std::size_t(lines)] : rowHeight(lines);
      };
      // Product rows are kept while they stay in view; the others are made anew.
      model.key = [productAt](int i) -> const void* {
        const auto* product = productAt(i);
        // The product's address is the row's identity, so a product that moves to another index is
        // still recognised. The text and the end space have no key.
        return product ? product->get() : nullptr;
      };
      model.build = [productAt, lead, &state, organization, repaint, sizes, emptyText](int i) -> QWidget* {
        if (const auto* product = productAt(i)) return new GoodsItem(state, organization, *product, repaint, sizes);
        if (i < lead) return availabilityCentredText(emptyText, 14);
        return new QWidget;
      };
    } else {
      // One row of the modifier list. A set `group` makes it a modifier with its options; without
      // one it is the empty text if `emptyText` is set, else plain space.
      struct Row {
        std::shared_ptr<sales::Modifier> group;
        std::vector<std::shared_ptr<sales::ModifierOption>> options;
        bool emptyText = false;
        int height = 0;
      };
      auto rows = std::make_shared<std::vector<Row>>();
      _modifierRows.clear();
      std::vector<Row> groups;
      for (const auto& group : _model.searchModifiersForAvailability(organizationArg, _searchText, _stopListOnly)) {
        auto options = _model.searchModifierOptionsForAvailability(*group, organizationArg, _searchText, _stopListOnly);
        // A group whose options are all filtered out gets no row, so it doesn't keep the empty
        // text from appearing either.
        if (options.empty()) continue;
        const int h = ModifierGoodsItem::rowHeight(sizes, int(options.size())) + WindowedRows::spacing;
        _modifierRows.push_back(group);
        // The height was taken first because the options are moved away here.
        groups.push_back({group, std::move(options), false, h});
      }
      if (_stopListOnly && groups.empty()) rows->push_back({nullptr, {}, true, emptyRowHeight});
      for (Row& r : groups) rows->push_back(std::move(r));
      for (const Row& r : *rows) {
        // Flattens the rows into one list for the comparison. Group A with options x and y, then
        // group B with z, become A, x, y, null, B, z, null, so an option that moves between groups
        // shows up as a difference.
        shown.modifiers.push_back(r.group);
        shown.modifiers.insert(shown.modifiers.end(), r.options.begin(), r.options.end());
        shown.modifiers.push_back(nullptr);  // the end of a row
      }
      if (built && built->sameAs(shown)) {
        refreshBuiltRows(list);
        continue;
      }
      built = std::move(shown);
      // The end space is the same for each fill, so it joins only after the comparison, but before
      // the row count is taken.
      rows->push_back({nullptr, {}, false, endSpace});
      model.count = int(rows->size());
      model.height = [rows](int i) { return (*rows)[std::size_t(i)].height; };
      model.build = [rows, &state, organization, repaint, sizes, emptyText](int i) -> QWidget* {
        const Row& r = (*rows)[std::size_t(i)];
        if (r.group) return new ModifierGoodsItem(state, r.group, r.options, organization, repaint, sizes);
        if (r.emptyText) return availabilityCentredText(emptyText, 14);
        return new QWidget;
      };
    }
    // Rows the list keeps under the new model still show older values, so they are refreshed on
    // reuse.
    model.reuse = [](QWidget* row, int) { refreshRow(row); };
    list->setModel(std::move(model));
  }
}

// The empty text and the end space match neither type and are left as they are.
void GoodsAvailabilityPage::refreshRow(QWidget* row) {
  if (auto* item = qobject_cast<GoodsItem*>(row)) item->refresh();
  else if (auto* modifier = qobject_cast<ModifierGoodsItem*>(row)) modifier->refresh();
}

void GoodsAvailabilityPage::refreshBuiltRows(WindowedRows* list) {
  // Only rows that exist as widgets need this; the others read current values when they are built.
  for (const auto& [index, row] : list->builtRows()) refreshRow(row);
}

// Tells whether a list can keep its rows. The two negations compare only whether each side has
// products, so a product group never equals a modifier group.
bool GoodsAvailabilityPage::GroupShown::sameAs(const GroupShown& other) const {
  if (sizes != other.sizes || stopListOnly != other.stopListOnly || emptyText != other.emptyText ||
      modifiers != other.modifiers || !products != !other.products)
    return false;
  // Covers the same kept result and also two modifier groups, where both pointers are null. Past
  // this line both are set, so they can be dereferenced.
  if (products == other.products) return true;
  // The pointer's type is erased, and fillGroups() stores nothing but StopListRows in it, which is
  // what makes the cast valid.
  const auto& a = *static_cast<const AppStateModel::StopListRows*>(products.get());
  const auto& b = *static_cast<const AppStateModel::StopListRows*>(other.products.get());
  // Separate search results can still hold the same rows. The expiry line counts belong to the
  // test because they set the row heights, which a refresh in place would not change in the list.
  return a.products == b.products && a.expiryLines == b.expiryLines;
}

// Places the three children by hand, since they overlap: the content fills the body and the bar is
// raised over its lower edge. In a body 800 high with a bar of 90, the bar starts at 710 and the
// not-found text is centred in the 710 above it. Before the first show there is no bar and its
// height counts as 0.
void GoodsAvailabilityPage::layoutBody() {
  const QRect r = _body->rect();
  int barHeight = 0;
  if (_menuBottom) {
    barHeight = _menuBottom->sizeHint().height();
    _menuBottom->setGeometry(0, r.height() - barHeight, r.width(), barHeight);
    _menuBottom->raise();
  }
  if (_content) {
    _content->setGeometry(r);
    _content->lower();
  }
  _notFound->setGeometry(r.adjusted(24, 0, -24, -barHeight));
}

}  // namespace zelmora::ui
