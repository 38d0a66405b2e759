/*
 * Keeps one replaceable provider for the whole application, made on the first request if none was
 * set.
 */
#include "components/text_field_provider.h"

#include "keyboard/text_controller.h"

#include <QPointer>

namespace zelmora::ui {

namespace {
// The QPointer turns null when the provider is destroyed, so instance() makes a new one instead of
// returning a dangling pointer.
QPointer<TextFieldProvider>& installed() {
  static QPointer<TextFieldProvider> provider;
  return provider;
}
}  // namespace

TextFieldProvider::TextFieldProvider(QObject* parent)
    : ChangeNotifier(parent), _controller(new keyboard::KeyboardTextController(this)) {}

TextFieldProvider::~TextFieldProvider() = default;

TextFieldProvider* TextFieldProvider::instance() {
  if (!installed()) installed() = new TextFieldProvider;  // kept for the whole run
  return installed();
}

void TextFieldProvider::setInstance(TextFieldProvider* provider) { installed() = provider; }

}  // namespace zelmora::ui
