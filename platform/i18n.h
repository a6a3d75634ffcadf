#pragma once
#include <string>

// The program's own texts in the user's language, by gettext; the texts are written in English.
// Mark a new text as i18nText("English text") where shown (i18nMark("...") in a table read later);
// its German goes into po/de.po: msgid "English text", msgstr "German" (i18n.catalogs checks it).
//
// The language is gettext's: LANGUAGE, then LC_ALL, LC_MESSAGES, LANG; German for de_*,
// English (the texts as written) otherwise. Only the messages follow the locale: numbers in
// files, on the network and in every machine-read output stay as the C locale writes them.

// Once, first thing, before any thread: the locale's language and the folder of the catalogs
// (FOLDER/de/LC_MESSAGES/velandor.mo).
void i18nStart(const std::string& catalogFolder);
// The text in the user's language; a text the catalog lacks comes back as given, "" as "".
// Any thread after i18nStart. A printf format stays one: the compiler checks its arguments.
[[gnu::format_arg(1)]] const char* i18nText(const char* english);
// `one` or `many` by n, in the user's language.
[[gnu::format_arg(1)]] [[gnu::format_arg(2)]] const char*
i18nPlural(const char* one, const char* many, unsigned long n);
// Marks a text that a table keeps and i18nText translates where it is shown.
constexpr const char* i18nMark(const char* english) {
    return english;
}
const char* i18nLanguage(); // the texts' language: "de" or "en"; any thread
// The text in `language` ("de" or "en") whatever the user's, for a reader that names its own
// (a browser's Accept-Language); the text as given where the catalog lacks it. Any thread.
[[gnu::format_arg(2)]] const char* i18nTextIn(const char* language, const char* english);

// Where a person reads them, as the locale writes them.
std::string i18nTimeOfDay(int secondsOfDay); // "16:42:07"; "04:42:07 PM" in en_US
char i18nDecimalPoint();                     // ',' in German, '.' in English
