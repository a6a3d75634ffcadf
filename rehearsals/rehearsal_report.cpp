#include "rehearsals/rehearsal_report.h"

#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "platform/i18n.h"
#include "rehearsals/rehearsal.h"
#include "rehearsals/rehearsal_table.h"
#include "talk/talk.h"
#include "talk/talk_file.h"

namespace {
constexpr int exitDone = 0;
constexpr int exitTalkFault = 2;
constexpr size_t recordMaxBytes = 4 << 20; // a record of thousands of stays is some hundred KB

bool isRecordName(const std::string& name) {
    const std::string suffix = ".toml";
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The last rehearsalTableRuns records, oldest first (their names sort by
// time); one that cannot be read is named on standard error and left out.
std::vector<RehearsalRun> lastRuns(const std::string& folder, int& total) {
    std::vector<std::string> names, records;
    fileListFolder(folder, names);
    for (const std::string& name : names)
        if (isRecordName(name)) records.push_back(name);
    total = int(records.size());
    std::vector<RehearsalRun> runs;
    size_t from =
        records.size() > size_t(rehearsalTableRuns) ? records.size() - rehearsalTableRuns : 0;
    for (size_t i = from; i < records.size(); ++i) {
        std::string text, path = folder + "/" + records[i];
        RehearsalRun run;
        run.number = int(i) + 1;
        if (fileReadText(path, text, recordMaxBytes) && readRehearsalRecord(text, run))
            runs.push_back(run);
        else
            std::fprintf(stderr, i18nText("rehearsals: %s is no rehearsal record; left out\n"),
                         path.c_str());
    }
    return runs;
}
} // namespace

int runRehearsals(const std::string& program, const std::string& talkFileShown) {
    Talk own;
    std::string fault;
    if (!readTalkFile(talkFileShown, own, fault) || own.source.empty()) {
        if (fault.empty())
            std::fprintf(stderr,
                         i18nText("%s: no %s: rehearsals are recorded for a talk file's talk\n"),
                         program.c_str(), talkFileShown.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", program.c_str(), fault.c_str());
        return exitTalkFault;
    }
    std::string folder = rehearsalFolder(own.title);
    int total = 0;
    std::vector<RehearsalRun> runs = lastRuns(folder, total);
    if (runs.empty()) {
        std::printf(i18nText("No rehearsals of \"%s\" recorded yet (in %s).\n"), own.title.c_str(),
                    folder.c_str());
        return exitDone;
    }
    std::printf("%s", rehearsalTable(own, runs, total).c_str());
    return exitDone;
}
