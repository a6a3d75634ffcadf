#include "show/settings_file.h"

#include <sstream>

#include "show/user_config.h"

namespace {
std::string lineWords(int line) {
    return "line " + std::to_string(line) + ": ";
}

std::string lineAt(const std::string& text, int number) {
    std::istringstream lines(text);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n)
        if (n == number) return line;
    return "";
}

bool bareKey(const std::string& name) {
    return !name.empty() &&
           name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "abcdefghijklmnopqrstuvwxyz0123456789_-") == std::string::npos;
}

// A line read as the old hand-made reader read it: "key = value", the value
// ending where a "#" after a blank starts a comment. False for a line that is
// not of that form with a bare key.
bool oldFormLine(const std::string& line, std::string& key, std::string& value) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    key = trimmedText(line.substr(0, equals));
    value = line.substr(equals + 1);
    for (size_t hash = value.find('#'); hash != std::string::npos; hash = value.find('#', hash + 1))
        if (hash == 0 || value[hash - 1] == ' ' || value[hash - 1] == '\t') {
            value.resize(hash);
            break;
        }
    value = trimmedText(value);
    return bareKey(key);
}

int keyIndex(std::span<const SettingsKey> keys, const std::string& name) {
    for (int i = 0; i < int(keys.size()); ++i)
        if (name == keys[i].name) return i;
    return -1;
}

std::string unknownKey(std::span<const SettingsKey> keys, const std::string& name) {
    std::string known;
    for (const SettingsKey& key : keys)
        known += (known.empty() ? "" : ", ") + std::string(key.name);
    return "unknown key '" + name + "'; the keys are " + known;
}

// A value of another kind than its key's, as written on its line, with the fix.
std::string wrongValue(const SettingsKey& key, const std::string& written) {
    std::string name = key.name;
    if (key.kind == TomlKind::boolean) return "'" + name + "' must be true or false, unquoted";
    if (key.kind == TomlKind::integer) return "'" + name + "' must be a whole number, unquoted";
    return "write the value in quotes: " + name + " = " +
           (key.secret ? std::string("\"...\"") : tomlDoubleQuoted(written));
}

// Text that is not TOML. On a line "key = value" the key is checked and the
// fix for its value given; elsewhere the library's words stand.
std::string syntaxFault(const std::string& text, std::span<const SettingsKey> keys,
                        const TomlDocument& doc) {
    std::string key, value;
    std::string where = lineWords(doc.errorLine);
    if (!oldFormLine(lineAt(text, doc.errorLine), key, value)) return where + doc.error;
    int k = keyIndex(keys, key);
    if (k < 0) return where + unknownKey(keys, key);
    bool quoteTrouble = value.empty() || value[0] == '"' || value[0] == '\'';
    if (keys[k].kind == TomlKind::text && quoteTrouble) return where + doc.error;
    return where + wrongValue(keys[k], value);
}

std::string valueText(const TomlRow& row) {
    if (row.kind == TomlKind::boolean) return row.boolean ? "true" : "false";
    if (row.kind == TomlKind::integer) return std::to_string(row.integer);
    return row.text;
}

bool readRow(const std::string& text, std::span<const SettingsKey> keys, const TomlRow& row,
             std::vector<SettingsValue>& values, std::string& fault) {
    // The rows of an array of tables: its name is the key that is not known.
    int k = row.table.empty() ? keyIndex(keys, row.key) : -1;
    if (k < 0) {
        fault = lineWords(row.line) + unknownKey(keys, row.table.empty() ? row.key : row.table);
        return false;
    }
    if (row.kind != keys[k].kind) {
        std::string key, written;
        oldFormLine(lineAt(text, row.line), key, written);
        fault = lineWords(row.line) + wrongValue(keys[k], written);
        return false;
    }
    values.push_back(SettingsValue{k, valueText(row), row.line});
    return true;
}
} // namespace

bool readSettingsText(const std::string& text, std::span<const SettingsKey> keys,
                      std::vector<SettingsValue>& values, std::string& fault) {
    TomlDocument doc;
    if (!tomlRead(text, doc)) {
        fault = syntaxFault(text, keys, doc);
        return false;
    }
    for (const TomlRow& row : doc.rows)
        if (!readRow(text, keys, row, values, fault)) return false;
    return true;
}
