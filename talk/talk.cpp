#include "talk/talk.h"

#include "platform/i18n.h"

#include <iterator>

namespace {
// Frames rise strictly with the index. The last two lie past the end frame:
// they are never held, but make the controller play the closing credits.
// A hold's frame and label; the built-in holds have nothing more.
struct BuiltInHold {
    int32_t frame;
    const char* label;
};

const BuiltInHold builtInHolds[] = {
    {749, "Gliederung"},
    {855, "Gliederung2"},
    {941, "Atomhüllemodell"},
    {1021, "Welt ohne Götter?"},
    {1100, "4 Elemente (Plasma fest flüssig gas"},
    {1202, "Statistik Energieressourcen"},
    {1609, "Kernfusion simulation knapp vorher"},
    {1658, "Kernfusion simulaton"},
    {1696, "Massendeffekt simmulation knapp vorher"},
    {1770, "massendeffekt sim."},
    {1889, "Sonnendaten"},
    {2015, "Reaktor obenansicht"},
    {2087, "Tokamak innen"},
    {2148, "Stellarator-plakat1"},
    {2184, "Trägheitseinschluss bilder"},
    {2227, "Trägheitseinschluss Hallen-gebäude"},
    {2305, "Pendrauk Sonolumineszenz"},
    {2330, "Gesamtbild Sonolumineszenz"},
    {2359, "Sonolum. 1 u. 2 (auf gr. plakat..)"},
    {2379, "Sonolum 3456 (auf gr. Plakat)."},
    {2403, "Sonolum Groß-mittebild. (auf gr. Plakat)"},
    {2447, "Vorteile"},
    {2477, "Nachteile"},
    {2511, "Techniken"},
    {3396, "Abspann-ende"},
    {3403, "Ende.."},
};

const TalkCue builtInCues[] = {
    {0, "background01.ogg", 30},
    {495, "GFX\\background_2.ogg", 35},
    {1138, "GFX\\background_3.ogg", 20},
    {2593, "GFX\\background_4_lang.ogg", 40},
};

// The launcher's and the feedback window's texts of the built-in talk.
constexpr const char* builtInInstructions =
    "Benötigt für das Anzeigen des Referates wird:\n   Der XVID-Video Codec (liegt im Ordner). "
    "\n\n\n,\nWICHTIG:!! \nDrücke ESC zum beenden\n Drücke BILD UP oder PFEIL LINKS zum "
    "seitenweiterschalten.\n\n Viel Spaß beim Anschauen, Euer Quorvel ;) ";
constexpr const char* builtInFeedbackText =
    "Tragen Sie hier Ihre Kritik und/oder Lobesreden ein. \nWir "
    "freuen uns über jeden Kommentar ;) \nIhr Quorvel von Tarnwick.";

// A talk file's texts when it names none: its title and the keys, no names.
// In the user's language (i18nText), as is every other text of its windows.
constexpr const char* ownInstructions = i18nMark("\n\nKeys during the talk:\n"
                                                 "   Page Up, arrow keys or Enter: next\n"
                                                 "   Page Down or Backspace: back\n"
                                                 "   1 to 9: to hold 1 to 9 (hold 0 is the first)\n"
                                                 "   B: black screen, Space: music quieter\n"
                                                 "   Esc: quit");
constexpr const char* ownStartButton = i18nMark("Start the talk");
constexpr const char* ownFeedbackText =
    i18nMark("How did you like the talk? We look forward to your comment.");

constexpr int builtInEndFrame = 3394;        // between hold 23 (2511) and hold 24 (3396)
constexpr int builtInFinaleFromFrame = 2610; // 99 frames past the last hold of the talk
constexpr int builtInZeroKeyHold = 23;       // "Techniken", the last hold of the talk proper
} // namespace

Talk talk = builtInTalk();

Talk builtInTalk() {
    Talk t;
    t.title = "3D Velandor";
    t.intro = "intro.mpg";
    t.movie = "Cinematics.avi";
    t.movieLow = "Cinematics 800600.avi";
    t.endFrame = builtInEndFrame;
    t.finaleFromFrame = builtInFinaleFromFrame;
    t.zeroKeyHold = builtInZeroKeyHold;
    for (const BuiltInHold& h : builtInHolds)
        t.holds.push_back(talkHold(h.frame, h.label));
    t.music.assign(std::begin(builtInCues), std::end(builtInCues));
    t.texts = TalkTexts{"3D Velandor.", builtInInstructions, "Referat Starten", "Feedback",
                        builtInFeedbackText};
    t.effects = defaultEffects();
    return t;
}

TalkTexts ownTalkTexts(const std::string& title) {
    return TalkTexts{title, title + i18nText(ownInstructions), i18nText(ownStartButton),
                     i18nText("Feedback: ") + title, i18nText(ownFeedbackText)};
}

const char* talkWindowText(const char* builtIn, const char* english) {
    return talk.source.empty() ? builtIn : i18nText(english);
}

TalkEffects defaultEffects() {
    return TalkEffects{};
}

const std::string& talkHoldNotes(int index) {
    static const std::string none;
    if (index < 0 || index >= int(talk.holds.size())) return none;
    return talk.holds[size_t(index)].notes;
}

TalkHold talkHold(int32_t frame, const std::string& label, int line) {
    TalkHold hold;
    hold.frame = frame;
    hold.label = label;
    hold.line = line;
    return hold;
}

std::vector<double> talkPlanMinutes() {
    std::vector<double> minutes;
    for (const TalkHold& hold : talk.holds)
        minutes.push_back(hold.minutes);
    return minutes;
}
