/*
 * Keeps the open routes in a vector, bottom first, and mirrors each change in the overlay host.
 * makeRoute wraps the content, show inserts it, and finish disposes the screens, takes the entry
 * away, completes the result and queues the deletion. Popping and replacing change the vector
 * first, then finish the leaving route, then recompute visibility and emit the navigator's
 * signals, so handlers see the new stack. Awaiters are resumed through the event loop as well.
 */
#include "components/navigator.h"

#include "components/modal_barrier.h"
#include "components/overlay_host.h"
#include "components/screen.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace zelmora::ui {

namespace {
// A QPointer, so root() gives null rather than a dangling pointer once that navigator is
// destroyed.
QPointer<Navigator>& rootNavigator() {
  static QPointer<Navigator> nav;
  return nav;
}
const char* const kNavigatorProperty = "zelmoraNavigator";

// Deletes on the next turn of the event loop (also outside a running loop,
// unlike deleteLater): the press that closed a route is still on the stack.
void deleteSoon(QObject* object) {
  // The QPointer covers an object that its parent deletes before the queued call runs: deleting
  // null does nothing.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [p = QPointer<QObject>(object)]() { delete p.data(); }, Qt::QueuedConnection);
}
}  // namespace

void RouteCompletion::complete(QVariant v) {
  // The first value wins. finish completes the route with the popped value, and the later call
  // from ~Route with null must not overwrite it.
  if (done) return;
  done = true;
  value = std::move(v);
  auto handles = std::move(waiters);
  waiters.clear();
  // Resume on a later turn: the awaiting flow must not run inside the button
  // press that closed the route, while its widgets are being torn down.
  for (auto h : handles) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [h]() { h.resume(); }, Qt::QueuedConnection);
  }
}

Route::Route(Navigator* navigator, QWidget* content, QWidget* entry, RouteOptions options)
    : QObject(navigator),
      _navigator(navigator),
      _content(content),
      _entry(entry),
      _options(std::move(options)),
      _completion(std::make_shared<RouteCompletion>()) {}

Route::~Route() { _completion->complete({}); }

Navigator::Navigator(OverlayHost* host, QObject* parent) : QObject(parent ? parent : host), _host(host) {
  // This property is what of() looks for when it walks up from a widget inside the host.
  if (host) host->setProperty(kNavigatorProperty, QVariant::fromValue(static_cast<QObject*>(this)));
  if (!rootNavigator()) rootNavigator() = this;
}

Navigator::~Navigator() {
  // Awaiters learn that their routes went; the widgets go with the host.
  auto routes = std::move(_routes);
  // Emptied before the screens are disposed and the awaiters told, so a handler that looks at
  // routes() finds no route that is going away. The Route objects are children of this navigator
  // and are deleted later by ~QObject.
  _routes.clear();
  for (Route* r : routes) {
    for (Screen* s : r->content() ? r->content()->findChildren<Screen*>() : QList<Screen*>()) s->dispose();
    if (auto* s = qobject_cast<Screen*>(r->content())) s->dispose();
    r->_completion->complete({});
    Q_EMIT r->finished({});
  }
  if (rootNavigator() == this) rootNavigator() = nullptr;
}

OverlayHost* Navigator::host() const { return _host.data(); }

Navigator* Navigator::root() { return rootNavigator(); }

void Navigator::setRootNavigator(Navigator* navigator) { rootNavigator() = navigator; }

Navigator* Navigator::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property(kNavigatorProperty);
    if (v.isValid())
      if (auto* nav = qobject_cast<Navigator*>(v.value<QObject*>())) return nav;
  }
  return root();
}

Route* Navigator::makeRoute(QWidget* content, const RouteOptions& options) {
  QWidget* entry = content;
  if (options.kind != RouteKind::Page) {
    const auto placement = options.kind == RouteKind::Dialog ? ModalBarrier::Placement::Center
                           : options.fullHeight             ? ModalBarrier::Placement::BottomFullHeight
                                                            : ModalBarrier::Placement::Bottom;
    entry = new ModalBarrier(content, placement);
  }
  auto* route = new Route(this, content, entry, options);
  if (auto* barrier = qobject_cast<ModalBarrier*>(entry)) {
    // The route is the context of the connection, so the lambda can't run after the route is
    // deleted.
    connect(barrier, &ModalBarrier::tappedOutside, route, [this, route]() {
      // A tap outside is a request to leave: a route that blocks leaving stays.
      if (route->barrierDismissible() && !route->blocksPop()) popRoute(route);
    });
  }
  return route;
}

void Navigator::show(Route* route) {
  if (!_host || !route->entry()) return;
  _host->insert(route->entry(), route->isModal() ? OverlayLayer::Modal : OverlayLayer::Pages);
  if (route->isModal()) route->entry()->setFocus(Qt::OtherFocusReason);
}

Route* Navigator::setRoot(QWidget* page, RouteOptions options) {
  if (_routes.empty()) return push(page, std::move(options));
  return replaceIn(_routes.front(), page, options);
}

// slot refers to an element of _routes. It is written before finish runs, because handlers called
// from there may push routes and move the vector's storage.
Route* Navigator::replaceIn(Route*& slot, QWidget* content, const RouteOptions& options) {
  Route* old = slot;
  Route* route = makeRoute(content, options);
  slot = route;
  show(route);
  finish(old, {});
  updateVisibility();
  Q_EMIT replaced(route, old);
  Q_EMIT stackChanged();
  return route;
}

Route* Navigator::push(QWidget* content, RouteOptions options) {
  Route* previous = top();
  Route* route = makeRoute(content, options);
  _routes.push_back(route);
  show(route);
  updateVisibility();
  Q_EMIT pushed(route, previous);
  Q_EMIT stackChanged();
  return route;
}

bool Navigator::pop(const QVariant& value) {
  if (_routes.size() < 2) return false;
  return popRoute(_routes.back(), value);
}

bool Navigator::maybePop(const QVariant& value) {
  if (_routes.size() < 2 || _routes.back()->blocksPop()) return false;
  return pop(value);
}

bool Navigator::popRoute(Route* route, const QVariant& value) {
  auto it = std::find(_routes.begin(), _routes.end(), route);
  // Refuses the bottom route, and also a route that has already left the stack, so a second pop of
  // the same dialog returns false.
  if (it == _routes.end() || it == _routes.begin()) return false;
  _routes.erase(it);
  finish(route, value);
  updateVisibility();
  // top() is the route now on top. After a pop from the middle of the stack that isn't the route
  // which lay beneath the popped one.
  Q_EMIT popped(route, top());
  Q_EMIT stackChanged();
  return true;
}

void Navigator::popUntil(const std::function<bool(const Route&)>& keep) {
  while (_routes.size() > 1 && !keep(*_routes.back())) pop();
}

void Navigator::popToRoot() {
  while (_routes.size() > 1) pop();
}

Route* Navigator::replace(QWidget* content, RouteOptions options, Route* old) {
  if (!old) old = top();
  auto it = std::find(_routes.begin(), _routes.end(), old);
  // Reached when old has already left the stack or the stack is empty: the content then goes on
  // top.
  if (it == _routes.end()) return push(content, std::move(options));
  return replaceIn(*it, content, options);
}

bool Navigator::canExit() const {
  return std::none_of(_routes.begin(), _routes.end(), [](const Route* r) { return r->blocksPop(); });
}

Route* Navigator::routeOf(const QWidget* widget) const {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    for (Route* r : _routes)
      if (r->content() == w || r->entry() == w) return r;
  }
  return nullptr;
}

void Navigator::finish(Route* route, const QVariant& value) {
  // Release what the route's screens own now, not when the widgets are deleted.
  if (QWidget* c = route->content()) {
    for (Screen* s : c->findChildren<Screen*>()) s->dispose();
    if (auto* s = qobject_cast<Screen*>(c)) s->dispose();
  }
  if (QWidget* e = route->entry()) {
    // Removed and hidden at once, while the deletion waits, since the call may come from a handler
    // of a widget inside this entry.
    if (_host) _host->remove(e);
    e->hide();
    deleteSoon(e);
  }
  route->_completion->complete(value);
  Q_EMIT route->finished(value);
  deleteSoon(route);
}

void Navigator::updateVisibility() {
  // Only the topmost page is drawn; modal routes above it leave it visible.
  bool pageSeen = false;
  // Walks from the top down. With page A, dialog D, page B and sheet S, bottom to top, S and B are
  // visible, while D and A are hidden because a page has been seen above them.
  for (auto it = _routes.rbegin(); it != _routes.rend(); ++it) {
    Route* r = *it;
    if (!r->entry()) continue;
    if (r->isModal()) {
      r->entry()->setVisible(!pageSeen);
      continue;
    }
    r->entry()->setVisible(!pageSeen);
    pageSeen = true;
  }
}

}  // namespace zelmora::ui
