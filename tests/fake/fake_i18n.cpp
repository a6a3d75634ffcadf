#include <libintl.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake.h"
#include "fake_internal.h"
#include "platform/i18n.h"

// glibc's count of catalog changes: raised after LANGUAGE changes, as gettext's
// manual says, so that the next lookup reads the new language.
extern "C" int _nl_msg_cat_cntr;

namespace {
constexpr const char* textDomain = "velandor";
std::string languageNow;
std::string folderGiven;
bool bound = false;

// Once per process: C.UTF-8 is on every machine and lets LANGUAGE choose the catalog.
void bindCatalogs() {
    if (bound) return;
    bound = true;
    std::setlocale(LC_MESSAGES, "C.UTF-8");
    bindtextdomain(textDomain, VELANDOR_CATALOG_DIR);
    bind_textdomain_codeset(textDomain, "UTF-8");
    if (languageNow.empty()) fake::setLanguage("en");
}
} // namespace

namespace fake {
void setLanguage(const std::string& language) {
    bindCatalogs();
    languageNow = language;
    setenv("LANGUAGE", language.c_str(), 1);
    ++_nl_msg_cat_cntr;
}

const std::string& catalogFolderGiven() {
    return folderGiven;
}

namespace internal {
void resetLanguage() {
    folderGiven.clear();
    if (languageNow != "en") setLanguage("en");
}
} // namespace internal
} // namespace fake

void i18nStart(const std::string& catalogFolder) {
    folderGiven = catalogFolder;
}

const char* i18nText(const char* english) {
    if (!english || !*english) return "";
    bindCatalogs();
    return dgettext(textDomain, english);
}

const char* i18nPlural(const char* one, const char* many, unsigned long n) {
    bindCatalogs();
    return dngettext(textDomain, one, many, n);
}

// As the programs: the catalog of that language, the user's staying as it was.
const char* i18nTextIn(const char* language, const char* english) {
    if (languageNow == language) return i18nText(english);
    std::string was = languageNow;
    fake::setLanguage(language);
    const char* text = i18nText(english);
    fake::setLanguage(was);
    return text;
}

const char* i18nLanguage() {
    return languageNow == "de" ? "de" : "en";
}

std::string i18nTimeOfDay(int secondsOfDay) {
    int hour = secondsOfDay / 3600 % 24, minute = secondsOfDay / 60 % 60,
        second = secondsOfDay % 60;
    char text[32];
    if (languageNow == "de")
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d %s", hour % 12 == 0 ? 12 : hour % 12,
                      minute, second, hour < 12 ? "AM" : "PM");
    return text;
}

char i18nDecimalPoint() {
    return languageNow == "de" ? ',' : '.';
}
