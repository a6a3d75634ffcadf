#include "platform/i18n.h"

#include <langinfo.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {
constexpr const char* textDomain = "velandor";

const char* language = "en";     // written by i18nStart only
locale_t personLocale = nullptr; // the user's LC_TIME and LC_NUMERIC; null: not on this machine

// The first of LC_ALL, LC_MESSAGES, LANG that is set, as setlocale reads them.
std::string messagesLocaleAsked() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "";
}

// A locale that is named but not generated on this machine fails setlocale, and gettext
// would then speak the source texts: C.UTF-8 (always there) lets LANGUAGE count, and a
// de_* name asks for German through it.
void chooseMessagesLocale() {
    if (std::setlocale(LC_MESSAGES, "")) return;
    std::setlocale(LC_MESSAGES, "C.UTF-8");
    const char* given = std::getenv("LANGUAGE");
    if ((!given || !*given) && messagesLocaleAsked().rfind("de", 0) == 0)
        setenv("LANGUAGE", "de", 1);
}

// The catalog found first names its language in its header; none found: the source texts.
const char* catalogLanguage() {
    const char* header = dgettext(textDomain, "");
    const char* at = header ? std::strstr(header, "Language: ") : nullptr;
    return at && std::strncmp(at + 10, "de", 2) == 0 ? "de" : "en";
}
} // namespace

void i18nStart(const std::string& catalogFolder) {
    chooseMessagesLocale();
    bindtextdomain(textDomain, catalogFolder.c_str());
    bind_textdomain_codeset(textDomain, "UTF-8"); // whatever LC_CTYPE says: we draw UTF-8
    language = catalogLanguage();
    personLocale = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, "", nullptr);
}

const char* i18nText(const char* english) {
    if (!english || !*english) return "";
    return dgettext(textDomain, english);
}

const char* i18nPlural(const char* one, const char* many, unsigned long n) {
    return dngettext(textDomain, one, many, n);
}

const char* i18nLanguage() {
    return language;
}

std::string i18nTimeOfDay(int secondsOfDay) {
    std::tm at{};
    at.tm_hour = secondsOfDay / 3600 % 24;
    at.tm_min = secondsOfDay / 60 % 60;
    at.tm_sec = secondsOfDay % 60;
    char text[64] = "";
    if (personLocale)
        strftime_l(text, sizeof text, "%X", &at, personLocale);
    else
        std::strftime(text, sizeof text, "%H:%M:%S", &at);
    return text;
}

char i18nDecimalPoint() {
    const char* point = personLocale ? nl_langinfo_l(RADIXCHAR, personLocale) : nullptr;
    if (point && *point && !point[1]) return *point;
    return std::strcmp(language, "de") == 0 ? ',' : '.';
}
