#pragma once
#include <span>
#include <string>
#include <vector>

#include "platform/toml.h"

// A settings file of the user's (show.conf, feedback.conf): TOML with keys at
// the top level only, each of one kind. Comments, quoting and escapes are
// TOML's. A fault reads "line N: what is wrong" (the caller puts the file in
// front), with the fix where it is plain: a line of the old unquoted form
// `screen = HDMI-1` gets `line 2: write the value in quotes: screen = "HDMI-1"`.

struct SettingsKey {
    const char* name;
    TomlKind kind;       // text, boolean or integer
    bool secret = false; // its value is never repeated in a fault (a password)
};

struct SettingsValue {
    int key;          // index into the keys given
    std::string text; // a text as written; a boolean "true" or "false"; an integer in decimal
    int line;         // where the key stands, from 1
};

// False with `fault` set for the first bad line: not TOML, an unknown key, a
// value of another kind than its key's. Values come in the order of their lines.
bool readSettingsText(const std::string& text, std::span<const SettingsKey> keys,
                      std::vector<SettingsValue>& values, std::string& fault);
