#include "platform/command_line.h"

#include <getopt.h>

namespace {
// getopt_long answers a long option with its value: the row's index past every
// character, so that no row is taken for a letter, '?' or ':'.
constexpr int firstRowValue = 256;

// getopt_long's table, built from ours.
std::vector<option> longOptions(const std::vector<CommandLineOption>& table) {
    std::vector<option> out;
    for (size_t i = 0; i < table.size(); ++i)
        out.push_back(option{table[i].longName,
                             table[i].value == OptionValue::optional   ? optional_argument
                             : table[i].value == OptionValue::required ? required_argument
                                                                       : no_argument,
                             nullptr, firstRowValue + int(i)});
    out.push_back(option{nullptr, 0, nullptr, 0});
    return out;
}

// "+": the scan stops at the first word that is no option.
std::string shortOptions(const std::vector<CommandLineOption>& table) {
    std::string letters = "+";
    for (const CommandLineOption& row : table)
        if (row.shortName != 0) letters += row.shortName;
    return letters;
}

int rowOfShort(const std::vector<CommandLineOption>& table, int letter) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].shortName != 0 && table[i].shortName == letter) return int(i);
    return -1;
}

// An optional value is the next word when that is no option: "--mark MOVIE" as
// well as "--mark=MOVIE". The index moves past a word taken.
std::string optionalValue(int argc, char* const argv[], const char* given) {
    if (given) return given;
    if (optind < argc && argv[optind][0] != '-') return argv[optind++];
    return "";
}
} // namespace

CommandLineScan commandLineScan(int argc, char* const argv[],
                                const std::vector<CommandLineOption>& table) {
    std::vector<option> longs = longOptions(table);
    std::string shorts = shortOptions(table);
    CommandLineScan scan;
    optind = 0; // a fresh scan, also when called again
    opterr = 0; // the message is the caller's
    int index = 0;
    for (;;) {
        int c = getopt_long(argc, argv, shorts.c_str(), longs.data(), &index);
        if (c == -1) break;
        int row = c >= firstRowValue ? c - firstRowValue : rowOfShort(table, c);
        if (row < 0) {
            scan.problem = ScanProblem::unknownOrMissingValue;
            scan.word = argv[optind - 1];
            return scan;
        }
        std::string value = table[size_t(row)].value == OptionValue::optional
                                ? optionalValue(argc, argv, optarg)
                                : std::string(optarg ? optarg : "");
        scan.words.push_back(CommandLineWord{row, value});
    }
    if (optind < argc) {
        scan.problem = ScanProblem::unexpectedArgument;
        scan.word = argv[optind];
    }
    return scan;
}
