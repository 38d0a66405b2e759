#pragma once
// A navigator: a stack of routes shown in an overlay host. Page routes fill
// the pages layer (only the topmost page is visible); dialog and sheet routes
// lie in the modal layer above the pages under a barrier. Popping a route
// hides it at once, releases the screens inside it and deletes its widget on
// the next turn of the event loop. Anyone may await a route's result.
//
//   auto* nav = new Navigator(host);
//   nav->setRoot(new HomePage);
//   Route* r = nav->push(new SettingsPage, {.name = "/settings"});
//   QVariant v = co_await r->result();      // when popped (null when dismissed)

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace zelmora::ui {

class Navigator;
class OverlayHost;

enum class RouteKind { Page, Dialog, Sheet };

struct RouteOptions {
  QString name;
  RouteKind kind = RouteKind::Page;
  // Dialogs and sheets: a tap on the barrier pops the route. Off by default:
  // the standard dialogs close only through their own buttons.
  bool barrierDismissible = false;
  // The route refuses to be popped by a back or close request (a page that blocks leaving).
  bool blocksPop = false;
  // Sheets: take the whole height of the window instead of their own.
  bool fullHeight = false;
};

// The completion of one route, shared between the route and its awaiters.
class RouteCompletion final {
 public:
  bool done = false;
  QVariant value;
  std::vector<std::coroutine_handle<>> waiters;
  void complete(QVariant v);
};

class RouteResultAwaiter final {
 public:
  explicit RouteResultAwaiter(std::shared_ptr<RouteCompletion> c) : _c(std::move(c)) {}
  bool await_ready() const noexcept { return _c->done; }
  void await_suspend(std::coroutine_handle<> h) { _c->waiters.push_back(h); }
  QVariant await_resume() const { return _c->value; }

 private:
  std::shared_ptr<RouteCompletion> _c;
};

class Route final : public QObject {
  Q_OBJECT

 public:
  const QString& name() const { return _options.name; }
  RouteKind kind() const { return _options.kind; }
  bool isModal() const { return _options.kind != RouteKind::Page; }
  bool blocksPop() const { return _options.blocksPop; }
  void setBlocksPop(bool blocks) { _options.blocksPop = blocks; }
  bool barrierDismissible() const { return _options.barrierDismissible; }
  // The route's own content (for modal routes: the content inside the barrier).
  QWidget* content() const { return _content; }
  // What lies in the overlay host (the barrier for modal routes).
  QWidget* entry() const { return _entry; }
  Navigator* navigator() const { return _navigator; }
  bool isActive() const { return !_completion->done; }
  // Resumes the awaiting coroutine (on the next turn of the event loop) with
  // the value given to pop; null when the route was removed or its navigator went.
  RouteResultAwaiter result() const { return RouteResultAwaiter(_completion); }

 Q_SIGNALS:
  void finished(const QVariant& value);

 private:
  friend class Navigator;
  Route(Navigator* navigator, QWidget* content, QWidget* entry, RouteOptions options);
  ~Route() override;
  QPointer<Navigator> _navigator;
  QPointer<QWidget> _content;
  QPointer<QWidget> _entry;
  RouteOptions _options;
  std::shared_ptr<RouteCompletion> _completion;
};

class Navigator final : public QObject {
  Q_OBJECT

 public:
  explicit Navigator(OverlayHost* host, QObject* parent = nullptr);
  ~Navigator() override;

  OverlayHost* host() const;

  // The app's root navigator (the one dialogs without a context use).
  static Navigator* root();
  static void setRootNavigator(Navigator* navigator);
  // The navigator that shows `widget` (the root navigator when none does).
  static Navigator* of(const QWidget* widget);

  // Replaces the content of the bottom route (the home), keeping the routes
  // above it; pushes it when the stack is empty. The old content is deleted.
  Route* setRoot(QWidget* page, RouteOptions options = {});
  Route* push(QWidget* content, RouteOptions options = {});
  // Pops the top route unless it is the only one; false when nothing was popped.
  bool pop(const QVariant& value = {});
  // Pops the top route only when it allows it (close or back requests).
  bool maybePop(const QVariant& value = {});
  // Pops this route wherever it is in the stack (a dialog closing itself).
  bool popRoute(Route* route, const QVariant& value = {});
  // Pops routes from the top until `keep` accepts the top (never the bottom one).
  void popUntil(const std::function<bool(const Route&)>& keep);
  void popToRoot();
  // Puts `content` in the place of `old` (the top route when null); `old` completes with null.
  Route* replace(QWidget* content, RouteOptions options = {}, Route* old = nullptr);

  const std::vector<Route*>& routes() const { return _routes; }
  Route* top() const { return _routes.empty() ? nullptr : _routes.back(); }
  Route* rootRoute() const { return _routes.empty() ? nullptr : _routes.front(); }
  bool canPop() const { return _routes.size() > 1; }
  // True when no open route refuses to be popped.
  bool canExit() const;
  // The route whose content or entry holds `widget`.
  Route* routeOf(const QWidget* widget) const;

 Q_SIGNALS:
  void pushed(Route* route, Route* previous);
  void popped(Route* route, Route* previous);
  void replaced(Route* route, Route* old);
  void stackChanged();

 private:
  Route* makeRoute(QWidget* content, const RouteOptions& options);
  // Puts a new route for `content` in `slot`'s place and finishes the old one.
  Route* replaceIn(Route*& slot, QWidget* content, const RouteOptions& options);
  void show(Route* route);
  void finish(Route* route, const QVariant& value);
  void updateVisibility();
  QPointer<OverlayHost> _host;
  std::vector<Route*> _routes;
};

}  // namespace zelmora::ui
