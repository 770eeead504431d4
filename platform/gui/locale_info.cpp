/*
 * Keeps one program-wide LocaleInfo, built on first use; UserLocale hands out a live reference,
 * and nested ScopedLocale objects must end in reverse order.
 */
#include "platform/gui/locale_info.h"

namespace gui {

namespace {
LocaleInfo& Current() {
    static LocaleInfo locale;
    return locale;
}
}  // namespace

const LocaleInfo& UserLocale() { return Current(); }

void SetUserLocale(const LocaleInfo& locale) { Current() = locale; }

ScopedLocale::ScopedLocale(const LocaleInfo& locale) : saved_(Current()) { Current() = locale; }

ScopedLocale::~ScopedLocale() { Current() = saved_; }

}  // namespace gui
