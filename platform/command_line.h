#pragma once
#include <string>
#include <vector>

// The command line's options in the GNU form: --name, --name=VALUE, --name VALUE
// and one-letter forms (-h). Any thread; keeps no state between calls.
enum class OptionValue {
    none,
    required,
    optional // --name=VALUE, or the next word when that is no option (does not begin with '-')
};
struct CommandLineOption {
    const char* longName; // without the leading "--"
    OptionValue value;
    char shortName; // 0: none; only for options without a value
};
struct CommandLineWord {
    int option;        // index into the table
    std::string value; // "" when none was given
};
enum class ScanProblem { none, unknownOrMissingValue, unexpectedArgument };
struct CommandLineScan {
    std::vector<CommandLineWord> words; // in the order given
    ScanProblem problem = ScanProblem::none;
    std::string word; // the word the problem is about
};
// Scans argv[1..argc-1] against `table`; stops at the first problem. A word
// left over after the options (no option, no option's value) is a problem.
CommandLineScan commandLineScan(int argc, char* const argv[],
                                const std::vector<CommandLineOption>& table);
