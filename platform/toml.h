#pragma once
#include <cstdint>
#include <string>
#include <vector>

// TOML text read into plain rows. Any thread; reads no file. Every value
// becomes one row: a top-level key a row of table ""; each table of an array
// of tables ("[[hold]]") a row with an empty key on its header's line, then
// one row per key in it, with the array's name and the table's index from 0.
// A plain table ("[effects]") is a top-level row of kind table, then one row
// per key in it with the table's name and index -1. Rows are in the order of
// their lines.
enum class TomlKind { text, integer, number, boolean, table, array, other };
struct TomlRow {
    std::string table; // "" top level; else the name of the array of tables or table
    int index = -1;    // the table's place in that array, from 0; -1 top level or plain table
    std::string key;   // "" for the row that opens a table of an array
    TomlKind kind = TomlKind::other;
    std::string text;     // kind text
    int64_t integer = 0;  // kind integer
    double number = 0;    // kind number, and kind integer as a number
    bool boolean = false; // kind boolean
    int line = 0;         // where the key stands, from 1
    int endLine = 0;      // where its value ends (a multi-line text's last line), from 1
};
struct TomlDocument {
    std::vector<TomlRow> rows;
    std::string error; // why the text is not TOML, in words
    int errorLine = 0;
};
bool tomlRead(const std::string& text, TomlDocument& doc); // false: error and errorLine set
std::string tomlQuoted(const std::string& text);           // text as a TOML string, quotes included
std::string tomlDoubleQuoted(const std::string& text);     // the same, always in "double quotes"
std::string tomlNumberText(float value); // shortest text read back as value: "2", "0.5"
