// Where recognition photos are read back: the settings in force (the
// environment over a valid stored value over the default) and the two rows
// of the customization page that store them.

#include "components/navigator.h"
#include "components/overlay_host.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "screens/settings/customization_page.h"
#include "services/session/session_store.h"
#include "services/shipments/recognition_storage_settings.h"
#include "support/app_state_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QLabel>

namespace zelmora::ui {
namespace {

using shipments::RecognitionStorageSetting;
using shipments::RecognitionStorageSettings;

// A machine that has these variables set would change what the tests below see, so each test that
// looks at a stored or default value first pins the variable through ScopedVariable, even when it
// only wants it unset.
constexpr const char* kUrlVariable = "ZELMORA_OBJECT_STORAGE_PUBLIC_URL";
constexpr const char* kSuffixVariable = "ZELMORA_RECOGNITION_BUCKET_SUFFIX";

// Sets the variable for the scope (none: unset) and restores the machine's value.
class ScopedVariable {
 public:
  // The old value is read in the initializer list, before the body changes the variable. The name
  // is kept as a pointer and not copied, so it must outlive the object; the constants above do.
  ScopedVariable(const char* name, const char* value) : _name(name), _had(qEnvironmentVariableIsSet(name)), _was(qgetenv(name)) {
    if (value) qputenv(name, value);
    else qunsetenv(name);
  }
  // Runs also when an ASSERT leaves the test early, so a failed test does not pass its variable on
  // to the next one.
  ~ScopedVariable() {
    if (_had) qputenv(_name, _was);
    else qunsetenv(_name);
  }

 private:
  const char* _name;
  // Kept apart from _was because qgetenv returns an empty array both for an unset variable and for
  // one set to nothing.
  bool _had;
  QByteArray _was;
};

// resolve() gets both stored values as arguments, so no store or page takes part. Each table
// passes std::nullopt for the other setting and reads only its own field of the result.
TEST(RecognitionStorageSettings, TheEnvironmentWinsOverAValidStoredValueWhichWinsOverTheDefault) {
  struct Case {
    const char* environment;
    const char* stored;
    const char* inForce;
  };
  // The second row is trimmed before it is used. The third has a stored value of the wrong scheme,
  // which counts as nothing stored: the default is in force, not the ftp address.
  const Case urls[] = {
      {nullptr, nullptr, "https://storage.zelmora.online"},
      {nullptr, "  https://files.example/base  ", "https://files.example/base"},
      {nullptr, "ftp://files.example", "https://storage.zelmora.online"},
      {"https://env.example", "https://files.example", "https://env.example"},
  };
  for (const Case& c : urls) {
    SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
    // Declared inside the loop, so the variable is back to the machine's value before the next row
    // sets its own.
    const ScopedVariable variable(kUrlVariable, c.environment);
    const auto stored = c.stored ? std::optional<QString>(QString::fromUtf8(c.stored)) : std::nullopt;
    EXPECT_EQ(RecognitionStorageSettings::resolve(stored, std::nullopt).publicBaseUrl, QString::fromUtf8(c.inForce));
  }
  // "-OCR" differs from "-ocr" only in case and is refused, so that row falls back to
  // "-recognition".
  const Case suffixes[] = {
      {nullptr, nullptr, "-recognition"},
      {nullptr, "-ocr", "-ocr"},
      {nullptr, "-OCR", "-recognition"},
      {"-env", "-ocr", "-env"},
  };
  for (const Case& c : suffixes) {
    SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
    const ScopedVariable variable(kSuffixVariable, c.environment);
    const auto stored = c.stored ? std::optional<QString>(QString::fromUtf8(c.stored)) : std::nullopt;
    EXPECT_EQ(RecognitionStorageSettings::resolve(std::nullopt, stored).bucketSuffix, QString::fromUtf8(c.inForce));
  }
}

// The two validators are asked directly here. A text they refuse is what makes resolve() fall back
// to the default and the customization page show its note.
TEST(RecognitionStorageSettings, OnlyAnHttpAddressWithAHostAndABucketNamesCharactersAreTaken) {
  for (const char* good : {"https://s.example", "http://10.0.0.5:9000/base/", "HTTPS://S.example/x"})
    EXPECT_TRUE(RecognitionStorageSettings::isValidBaseUrl(QString::fromUtf8(good))) << good;
  // In turn: no host, no scheme, two schemes other than http, a user name with a password, a
  // query, a fragment and a space inside the host.
  for (const char* bad : {"https://", "s.example", "file:///etc", "javascript:alert(1)", "https://u:p@s.example",
                          "https://s.example/?sig=1", "https://s.example/#x", "https://s ex.example"})
    EXPECT_FALSE(RecognitionStorageSettings::isValidBaseUrl(QString::fromUtf8(bad))) << bad;
  for (const char* good : {"-recognition", "photos.ocr-2", "x"})
    EXPECT_TRUE(RecognitionStorageSettings::isValidSuffix(QString::fromUtf8(good))) << good;
  for (const char* bad : {"", "-Rec", "-rec/../x", "-rec?a", "-фото"})
    EXPECT_FALSE(RecognitionStorageSettings::isValidSuffix(QString::fromUtf8(bad))) << bad;
  // Each of the 64 letters is allowed on its own, so only the length can be the reason for the
  // refusal.
  EXPECT_FALSE(RecognitionStorageSettings::isValidSuffix(QString(64, u'a')));
}

// Puts a CustomizationPage over the fixture's state into a navigator. The tests act through type()
// and compare what the page shows with what stored() reads back from the session store.
class CustomizationStorageTest : public zelmora::testing::AppStateFixture {
 protected:
  // The navigator takes the host, so the host comes first. The plain root widget gives pop()
  // something to return to when a test closes the page and opens it again.
  void SetUp() override {
    AppStateFixture::SetUp();
    host = std::make_unique<OverlayHost>();
    host->resize(800, 1000);
    nav = std::make_unique<Navigator>(host.get());
    nav->setRoot(new QWidget);
  }
  // The navigator was given a pointer to the host and so goes before it. Events are pumped while
  // the state still stands, and the base comes last.
  void TearDown() override {
    nav.reset();
    host.reset();
    zelmora::testing::pumpEvents();
    AppStateFixture::TearDown();
  }
  // The host must be shown: Qt reports isVisible() as false for a child of a hidden window, and
  // the tests ask that of the notes.
  CustomizationPage* open() {
    auto* page = new CustomizationPage(*state);
    nav->push(page);
    host->show();
    zelmora::testing::pumpEvents();
    return page;
  }
  // What the keyboard does: the controller changes, then the field reports it.
  static void type(keyboard::VirtualKeyboardTextField* field, const QString& text) {
    // The controller is set before the callback is called, since value() in the next line has to
    // describe the new text already.
    field->options().controller->setText(text);
    field->options().onChanged(text, field->options().controller->value());
    zelmora::testing::pumpEvents();
  }
  // Reads the store and not the field, so a text that is merely typed is told apart from one that
  // was saved. Nothing stored gives std::nullopt.
  std::optional<QString> stored(RecognitionStorageSetting setting) {
    return shipments::storedRecognitionStorageSetting(state->sessionStore(), setting);
  }

  // Members are destroyed in reverse order, so the navigator, declared second, also goes before
  // the host when TearDown has not reset them.
  std::unique_ptr<OverlayHost> host;
  std::unique_ptr<Navigator> nav;
};

TEST_F(CustomizationStorageTest, ARowStoresAValidTextKeepsTheLastOneOverAnInvalidAndAnEmptyOneRemovesIt) {
  // With either variable set, its row would be disabled and the ASSERT on the enabled field would
  // stop the test.
  const ScopedVariable url(kUrlVariable, nullptr);
  const ScopedVariable suffix(kSuffixVariable, nullptr);
  struct Case {
    RecognitionStorageSetting setting;
    const char* valid;
    const char* invalid;
    const char* error;
  };
  const Case cases[] = {
      {RecognitionStorageSetting::publicBaseUrl, "https://files.example", "files.example",
       "Адрес должен начинаться с https:// или http:// и содержать имя сервера."},
      {RecognitionStorageSetting::bucketSuffix, "-ocr", "-OCR",
       "Допустимы только строчные латинские буквы, цифры, точки и дефисы."},
  };
  CustomizationPage* page = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.valid);
    const bool isUrl = c.setting == RecognitionStorageSetting::publicBaseUrl;
    keyboard::VirtualKeyboardTextField* field = isUrl ? page->storageUrlField() : page->bucketSuffixField();
    QLabel* note = isUrl ? page->storageUrlNote() : page->bucketSuffixNote();
    // The widget's own enabled flag and the one in its options are separate, and both must allow
    // typing.
    ASSERT_TRUE(field->isEnabled() && field->options().enabled);
    EXPECT_EQ(field->options().placeholder, isUrl ? u"https://storage.zelmora.online"_qs : u"-recognition"_qs)
        << "an empty field shows the value in force";
    type(field, QString::fromUtf8(c.valid));
    // The value reaches the store some time after the callback, so it is waited for. The checks on
    // the invalid text compare against it, hence the ASSERT.
    ASSERT_TRUE(zelmora::testing::waitUntil([&] { return stored(c.setting) == QString::fromUtf8(c.valid); }));
    EXPECT_FALSE(note->isVisible());
    type(field, QString::fromUtf8(c.invalid));
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QString::fromUtf8(c.error));
    zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
    EXPECT_EQ(stored(c.setting), QString::fromUtf8(c.valid)) << "an invalid text is not stored";
  }
  zelmora::testing::saveScreenshot(host.get(), u"customization_storage_rows_error"_qs);
  // Opened again, the page shows what is stored.
  nav->pop();
  zelmora::testing::pumpEvents();
  // A new page object, so the texts read below can only come from the store and not from what was
  // typed into the old fields.
  page = open();
  EXPECT_EQ(page->storageUrlField()->options().controller->text(), u"https://files.example"_qs);
  EXPECT_EQ(page->bucketSuffixField()->options().controller->text(), u"-ocr"_qs);
  EXPECT_EQ(shipments::recognitionStorageSettings(state->sessionStore()).publicBaseUrl, u"https://files.example"_qs);
  type(page->storageUrlField(), QString());
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return !stored(RecognitionStorageSetting::publicBaseUrl); }));
  EXPECT_EQ(shipments::recognitionStorageSettings(state->sessionStore()).publicBaseUrl, u"https://storage.zelmora.online"_qs);
}

TEST_F(CustomizationStorageTest, AValueTheEnvironmentSetsIsShownAndNotEdited) {
  // Only the address comes from the environment. The suffix is explicitly unset, so its row can
  // show that one variable does not lock the other setting.
  const ScopedVariable url(kUrlVariable, "https://env.example");
  const ScopedVariable suffix(kSuffixVariable, nullptr);
  CustomizationPage* page = open();
  EXPECT_FALSE(page->storageUrlField()->options().enabled);
  EXPECT_TRUE(page->storageUrlNote()->isVisible());
  EXPECT_EQ(page->storageUrlNote()->text(), u"Задано переменной окружения: https://env.example"_qs);
  EXPECT_TRUE(page->bucketSuffixField()->options().enabled) << "the other row is the device's";
  EXPECT_FALSE(page->bucketSuffixNote()->isVisible());
  zelmora::testing::saveScreenshot(host.get(), u"customization_storage_rows_environment"_qs);
  // type() calls the field's callback itself and so gets past the disabled field. That nothing is
  // stored afterwards shows the page refuses the text too, not only the widget.
  type(page->storageUrlField(), u"https://files.example"_qs);
  zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
  EXPECT_FALSE(stored(RecognitionStorageSetting::publicBaseUrl));
}

}  // namespace
}  // namespace zelmora::ui
