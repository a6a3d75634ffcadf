#include "platform/i18n.h"

#include <langinfo.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>

namespace {
constexpr const char* textDomain = "velandor";

const char* language = "en";     // written by i18nStart only
locale_t personLocale = nullptr; // the user's LC_TIME and LC_NUMERIC; null: not on this machine
// The German catalog whatever the locale, for i18nTextIn; written by i18nStart only.
std::unordered_map<std::string, std::string> germanTexts;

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
uint32_t word(const std::string& bytes, size_t at, bool swapped) {
    if (at + 4 > bytes.size()) return 0;
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
        w |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (swapped ? 24 - 8 * i : 8 * i);
    return w;
}

// Entry `i` of a table of (length, offset) pairs: its text up to the first NUL
// (a plural entry's singular); "" when it lies outside the file.
std::string moText(const std::string& bytes, uint32_t table, uint32_t i, bool swapped) {
    uint32_t length = word(bytes, table + 8 * size_t(i), swapped);
    uint32_t offset = word(bytes, table + 8 * size_t(i) + 4, swapped);
    if (size_t(offset) + length > bytes.size()) return "";
    std::string text = bytes.substr(offset, length);
    return text.substr(0, text.find('\0'));
}

// A compiled catalog (GNU .mo): magic, revision, count, originals' and translations' tables.
void readGermanCatalog(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    constexpr uint32_t magic = 0x950412de;
    bool swapped = word(bytes, 0, false) != magic;
    if (word(bytes, 0, swapped) != magic) return;
    uint32_t count = word(bytes, 8, swapped), originals = word(bytes, 12, swapped),
             translations = word(bytes, 16, swapped);
    for (uint32_t i = 0; i < count; ++i) {
        std::string english = moText(bytes, originals, i, swapped);
        if (!english.empty()) germanTexts[english] = moText(bytes, translations, i, swapped);
    }
}
} // namespace

void i18nStart(const std::string& catalogFolder) {
    chooseMessagesLocale();
    bindtextdomain(textDomain, catalogFolder.c_str());
    bind_textdomain_codeset(textDomain, "UTF-8"); // whatever LC_CTYPE says: we draw UTF-8
    language = catalogLanguage();
    personLocale = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, "", nullptr);
    readGermanCatalog(catalogFolder + "/de/LC_MESSAGES/" + textDomain + ".mo");
}

const char* i18nTextIn(const char* language, const char* english) {
    if (!english || std::strcmp(language, "de") != 0) return english ? english : "";
    auto found = germanTexts.find(english);
    return found == germanTexts.end() || found->second.empty() ? english : found->second.c_str();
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
