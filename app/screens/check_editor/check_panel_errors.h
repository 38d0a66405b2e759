/*
 * Turns a caught exception into user text by rethrowing it and letting the first matching handler
 * choose the wording.
 */
#pragma once
// The text a refused check change shows to the user.

#include "services/checks/check_guards.h"
#include "services/pricing/pricing_error.h"

#include <QString>

#include <exception>

namespace zelmora::ui {

inline QString userTextOfCheckPanels(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const checks::CheckBlockedException& e) {
    return e.userText();
  } catch (const checks::CheckStateError& e) {
    return e.userText();
  } catch (const pricing::PricingError& e) {
    return e.userText();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    // A thrown value that is not a std::exception has no message to read, so the result is a null
    // QString.
    return QString();
  }
}

}  // namespace zelmora::ui
