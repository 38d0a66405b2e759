#pragma once
// What a finger and a scanner do to the terminal's window: a tap at the
// middle of a widget found by object name or text lands on whatever is on
// top there; a scan is a fast burst of key events sent to the window.

#include "keyboard/key_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace zelmora::testing {

class Finger {
 public:
  explicit Finger(QWidget* window) : _window(window) { _clock.start(); }

  // The text a widget shows: a button's or label's, else its "text" property.
  static QString textOf(const QWidget* w) {
    if (auto* k = qobject_cast<const keyboard::KeyboardKeyButton*>(w)) return k->face().label;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    const QVariant v = w->property("text");
    return v.canConvert<QString>() ? v.toString() : QString();
  }

  // Visible widgets of the window (on screen and not clipped away), in creation order.
  QList<QWidget*> visible() const {
    QList<QWidget*> out;
    for (QWidget* w : _window->findChildren<QWidget*>())
      if (w->isVisible() && !w->visibleRegion().isEmpty()) out << w;
    return out;
  }
  QWidget* find(const std::function<bool(QWidget*)>& match) const {
    // The last match is the one made last: a dialog or sheet over the page.
    QWidget* found = nullptr;
    for (QWidget* w : visible())
      if (match(w)) found = w;
    return found;
  }
  QWidget* byName(const QString& name) const {
    return find([&](QWidget* w) { return w->objectName() == name; });
  }
  QWidget* byText(const QString& text) const {
    return find([&](QWidget* w) { return textOf(w).compare(text, Qt::CaseInsensitive) == 0; });
  }

  // Some point of `w` nothing covers.
  bool seen(QWidget* w) const {
    if (!w || !w->isVisible()) return false;
    for (int dy = 0; dy <= w->height() / 2; dy += 2)
      for (int sign : {-1, 1}) {
        QWidget* top = _window->childAt(w->mapTo(_window, QPoint(w->width() / 2, w->height() / 2 + sign * dy)));
        if (top && (top == w || w->isAncestorOf(top))) return true;
      }
    return false;
  }

  // A finger laid on `from`, moved to `to` in steps of 16 ms, and lifted (points in the window).
  void drag(QPoint from, QPoint to, int steps = 12) {
    // The list may build its rows anew under the finger: the touch then ends where it is.
    QPointer<QWidget> target = _window->childAt(from);
    if (!target) return;
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(_window, from));
    for (int i = 1; i <= steps && target; ++i) {
      const QPoint at = from + (to - from) * i / steps;
      QMouseEvent move(QEvent::MouseMove, QPointF(target->mapFrom(_window, at)), QPointF(_window->mapToGlobal(at)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &move);
      QTest::qWait(16);
    }
    if (target) QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(_window, to));
  }

  // A tap at `w`'s middle: pressed and released on the widget on top at that point.
  // Where the widget can be seen: its middle, else the point nearest to it that nothing covers.
  // A widget that lets taps through (a pill's label) is tapped on what holds it, as a finger would.
  bool tap(QWidget* w) {
    if (!w) return false;
    // Taps through the widget, or through any of its holders that lets them through, land on the one below.
    QWidget* takes = w;
    for (QWidget* a = w; a && a != _window; a = a->parentWidget())
      if (a->testAttribute(Qt::WA_TransparentForMouseEvents) && a->parentWidget()) takes = a->parentWidget();
    const auto seen = [&](QPoint p) {
      QWidget* top = _window->childAt(w->mapTo(_window, p));
      return top && (top == w || w->isAncestorOf(top) || top == takes || takes->isAncestorOf(top));
    };
    QPoint at = w->rect().center();
    if (!seen(at)) {
      bool found = false;
      for (int dy = 0; dy <= w->height() / 2 && !found; dy += 2)
        for (int sign : {-1, 1})
          if (!found && seen(QPoint(w->width() / 2, w->height() / 2 + sign * dy))) {
            at = QPoint(w->width() / 2, w->height() / 2 + sign * dy);
            found = true;
          }
      if (!found) return false;
    }
    return tapAt(w->mapTo(_window, at));
  }
  // A finger held still at the point for `ms` of real time, then lifted.
  bool longPressAt(QPoint inWindow, int ms = 800) {
    QPointer<QWidget> target = _window->childAt(inWindow);
    if (!target) return false;
    const QPoint local = target->mapFrom(_window, inWindow);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    QTest::qWait(ms);
    if (target) QTest::mouseRelease(target, Qt::LeftButton, {}, local);
    return true;
  }
  bool tapAt(QPoint inWindow) {
    QWidget* target = _window->childAt(inWindow);
    if (!target) return false;
    // A tap makes the window under it the active one, as the window manager does on the terminal;
    // without one, a popup that closed leaves no window active and no field can take the focus.
    if (QApplication::activeWindow() != _window->window()) {
      _window->window()->activateWindow();
      QCoreApplication::processEvents();
    }
    const QPoint local = target->mapFrom(_window, inWindow);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    QTest::mouseRelease(target, Qt::LeftButton, {}, local, 40);
    return true;
  }

  // Types `text` on the keys of `panel` (the field's own: another field's panel may be open beside it),
  // switching its layouts to find each character.
  bool typeOnKeyboard(const QString& text, QWidget* panel) {
    using keyboard::KeyboardKeyButton;
    using Action = keyboard::VirtualKeyboardKeyAction;
    const QPointer<QWidget> on(panel);
    const auto find = [&](const std::function<bool(QWidget*)>& match) -> QWidget* {
      return on ? this->find([&](QWidget* w) { return on->isAncestorOf(w) && match(w); }) : nullptr;
    };
    for (const QChar c : text) {
      if (!on) return false;  // the panel went
      // The space bar is an action key of every layout.
      if (c == u' ') {
        if (!tapKey(Action::space, on)) return false;
        continue;
      }
      bool typed = false;
      const Action switches[] = {Action::switchNumeric, Action::switchSymbols, Action::switchLanguage,
                                 Action::switchNumeric, Action::switchLanguage, Action::switchSymbols,
                                 Action::switchLanguage};
      for (int attempt = 0; attempt <= int(std::size(switches)) && !typed; ++attempt) {
        auto* key = qobject_cast<KeyboardKeyButton*>(find([&](QWidget* w) {
          auto* k = qobject_cast<KeyboardKeyButton*>(w);
          return k && k->key().keyType == keyboard::VirtualKeyboardKeyType::string && k->face().label == QString(c);
        }));
        // The panel shows the other case of the letter: shift turns it (a capital
        // wanted on small letters as much as a small one on capitals).
        const bool otherCase = !key && c.toUpper() != c.toLower() && find([&](QWidget* w) {
          auto* k = qobject_cast<KeyboardKeyButton*>(w);
          return k && k->key().keyType == keyboard::VirtualKeyboardKeyType::string &&
                 k->face().label == QString(c.isLower() ? c.toUpper() : c.toLower());
        });
        if (otherCase) {
          tap(find([&](QWidget* w) {
            auto* k = qobject_cast<KeyboardKeyButton*>(w);
            return k && k->key().isAction(Action::shift);
          }));
          QTest::qWait(60);
          continue;
        }
        if (key && tap(key)) {
          QTest::qWait(60);
          typed = true;
          break;
        }
        if (attempt == int(std::size(switches))) break;
        auto* change = find([&](QWidget* w) {
          auto* k = qobject_cast<KeyboardKeyButton*>(w);
          return k && k->key().isAction(switches[attempt]);
        });
        if (change) tap(change);
        QTest::qWait(250);
      }
      if (!typed) return false;
    }
    return true;
  }

  // A tap on the key of that action (the erase key, enter) of `panel`.
  bool tapKey(keyboard::VirtualKeyboardKeyAction action, QWidget* panel) {
    const QPointer<QWidget> on(panel);
    QWidget* key = on ? find([&](QWidget* w) {
      auto* k = qobject_cast<keyboard::KeyboardKeyButton*>(w);
      return k && k->key().isAction(action) && on->isAncestorOf(w);
    }) : nullptr;
    const bool tapped = tap(key);
    QTest::qWait(60);
    return tapped;
  }

  // A scanner's burst: every character 5 ms after the one before, then Enter.
  void scan(const QString& code) {
    std::uint32_t t = std::uint32_t(_clock.elapsed()) + 1000;
    for (const QChar c : code) key(c == QChar(29) ? 0 : int(c.toUpper().unicode()), QString(c), t += 5);
    key(Qt::Key_Return, QStringLiteral("\r"), t += 5);
  }
  void key(int code, const QString& text, std::uint32_t time) {
    QWindow* handle = _window->windowHandle();
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    press.setTimestamp(time);
    QCoreApplication::sendEvent(handle, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    release.setTimestamp(time);
    QCoreApplication::sendEvent(handle, &release);
  }

  // Every visible widget with its class, name, text and place (for a failure's message).
  QString dump() const {
    QString out;
    for (QWidget* w : visible()) {
      const QRect r(w->mapTo(_window, QPoint()), w->size());
      const QString text = textOf(w).left(60).replace(u'\n', u' ');
      if (w->objectName().isEmpty() && text.isEmpty()) continue;
      out += QStringLiteral("%1 '%2' '%3' %4,%5 %6x%7\n")
                 .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
                 .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return out;
  }

 private:
  QWidget* _window;
  QElapsedTimer _clock;
};

}  // namespace zelmora::testing
