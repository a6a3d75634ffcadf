// TOML through toml++. The library reports a syntax error by throwing; the
// throw ends here and becomes the document's error.
#include "platform/toml.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include <toml++/toml.h>

namespace {
// Dates, times and whatever else has no case of its own fall to kind other.
TomlKind kindOf(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::string:
        return TomlKind::text;
    case toml::node_type::integer:
        return TomlKind::integer;
    case toml::node_type::floating_point:
        return TomlKind::number;
    case toml::node_type::boolean:
        return TomlKind::boolean;
    case toml::node_type::table:
        return TomlKind::table;
    case toml::node_type::array:
        return TomlKind::array;
    default:
        return TomlKind::other;
    }
}

TomlRow rowOf(const std::string& table, int index, const toml::key& key, const toml::node& node) {
    TomlRow row;
    row.table = table;
    row.index = index;
    row.key = std::string(key.str());
    row.kind = kindOf(node);
    if (const auto* text = node.as_string()) row.text = text->get();
    if (const auto* number = node.as_integer()) {
        row.integer = number->get();
        row.number = double(row.integer);
    }
    if (const auto* number = node.as_floating_point()) row.number = number->get();
    if (const auto* flag = node.as_boolean()) row.boolean = flag->get();
    row.line = int(key.source().begin.line);
    row.endLine = std::max(row.line, int(node.source().end.line));
    return row;
}

// A plain table ("[effects]") keeps its row at the top level, as before, and
// adds one row per key in it, named by the table with index -1.
void addTableKeys(const toml::key& name, const toml::table& table, TomlDocument& doc) {
    for (auto&& [key, node] : table)
        doc.rows.push_back(rowOf(std::string(name.str()), -1, key, node));
}

// An empty array is kept out, so "hold = []" becomes one ordinary row of kind array instead of
// vanishing without a row.
bool isArrayOfTables(const toml::node& node) {
    const toml::array* array = node.as_array();
    return array && !array->empty() && array->is_array_of_tables();
}

// The caller must have checked the array with isArrayOfTables: each element is dereferenced as a
// table without a further test. Two [[hold]] tables give an opening row and key rows with index 0,
// then the same with index 1.
void addArrayOfTables(const toml::key& name, const toml::array& array, TomlDocument& doc) {
    std::string table(name.str());
    for (int i = 0; i < int(array.size()); ++i) {
        const toml::table& element = *array[size_t(i)].as_table();
        TomlRow opening;
        opening.table = table;
        opening.index = i;
        opening.kind = TomlKind::table;
        opening.line = int(element.source().begin.line);
        doc.rows.push_back(opening);
        for (auto&& [key, node] : element)
            doc.rows.push_back(rowOf(table, i, key, node));
    }
}
} // namespace

bool tomlRead(const std::string& text, TomlDocument& doc) {
    // Clears what an earlier read left, so after a syntax error the document holds no rows, only
    // the error and its line.
    doc = TomlDocument{};
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& error) {
        doc.error = std::string(error.description());
        doc.errorLine = int(error.source().begin.line);
        return false;
    }
    // toml++ walks a table in the order of its keys, not of the text, so the rows come out
    // unsorted here. Only one level is opened: a table inside a table gets its row but not its
    // keys.
    for (auto&& [key, node] : root) {
        if (isArrayOfTables(node))
            addArrayOfTables(key, *node.as_array(), doc);
        else
            doc.rows.push_back(rowOf("", -1, key, node));
        if (const toml::table* table = node.as_table()) addTableKeys(key, *table, doc);
    }
    // The sort must be stable because rows can share a line: "effects = { b = 2, a = 1 }" keeps
    // the row of effects ahead of those of its keys.
    std::stable_sort(doc.rows.begin(), doc.rows.end(),
                     [](const TomlRow& a, const TomlRow& b) { return a.line < b.line; });
    return true;
}

// The library's default format may choose 'literal' quotes, so callers that need one fixed quote
// character use tomlDoubleQuoted.
std::string tomlQuoted(const std::string& text) {
    std::ostringstream out;
    out << toml::value<std::string>(text);
    return out.str();
}

std::string tomlDoubleQuoted(const std::string& text) {
    std::ostringstream out; // without the flag that allows 'literal strings'
    out << toml::toml_formatter(toml::value<std::string>(text), toml::format_flags::none);
    return out.str();
}

std::string tomlNumberText(float value) {
    char text[32];
    std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}
