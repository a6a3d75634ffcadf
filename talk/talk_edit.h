#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "talk/talk.h"

// Marks put into a talk.toml a speaker wrote: the file is edited as text, not
// written anew, so their labels, comments, order and every other key stay.

// What marking sets in a talk: the frames it holds on, its music cues, its end.
struct TalkMarks {
    std::vector<int32_t> holds; // rising
    std::vector<int32_t> loops; // each hold's loop_from by index, -1: none; missing: none
    std::vector<TalkCue> music; // rising by frame; the lines are not used
    int32_t endFrame = 0;
    int32_t finaleFromFrame = 0;
};

TalkMarks talkMarks(const Talk& t);                      // the marks the talk has
int32_t markLoopOf(const TalkMarks& marks, size_t hold); // hold's loop_from; -1: none
// A new hold's label: "Hold N" in the user's language, N its index from 0.
std::string markHoldLabel(int index);

// oldText (a talk.toml that reads as a talk) with the marks put in. Every line
// stays but these: a kept hold's loop_from is set, added after its frame or
// taken out as its mark says (the line's comment stays when set); the table of
// a hold whose frame is no longer held, or of a
// cue no longer there with its frame, file and volume, goes with the comment
// lines right above it; the values of end_frame and finale_from_frame change
// when they do. A new hold or cue is a table of its own before the first table
// of its kind with a later frame (after the last one when there is none).
std::string talkEditText(const std::string& oldText, const TalkMarks& marks);
