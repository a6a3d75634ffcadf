"""What the programs show and what the demo talk holds, in one place for the
real-program tests, the benchmark, its mpv peer and the demo generator.

Titles and labels are the programs' own texts, byte for byte (an X window is
found by its exact title). The hold frames are the built-in talk's: the demo
movies are drawn for them, and the programs hold on them. Plain values and
the standard library only, so every script can import this. The values the
C++ sources also hold are compared with them by tests/facts/test_show_facts.py."""

# ---- windows and message boxes ------------------------------------------------

DISPLAY_TITLE = "3D Velandor"  # the show's display, under the built-in talk's title
LAUNCHER_TITLE = "3D Velandor."
FEEDBACK_TITLE = "Feedback"
CONSOLE_TITLE = "Velandor Konsole"  # the presenter console on a second monitor
CHOOSER_TITLE = "Talk folder"  # the folder chooser of --choose-talk, in English as the tests run

# Message box titles.
MOVIE_ERROR_TITLE = "Velandor 3.0 -Error"  # a movie that cannot be loaded
ERROR_TITLE = "error"  # no display or sound device, a faulty talk.toml, too little memory
FEEDBACK_MESSAGE_TITLE = "Velandor"  # the feedback window's messages (empty text, not sent)
FEEDBACK_SUBJECT = "Velandor - Feedback"  # the subject of the mail and of the kept copy

# Where the launcher and the feedback window open (client top-left, without a
# window manager) and their client sizes, in pixels.
LAUNCHER_AT = (360, 248)
LAUNCHER_SIZE = (650, 373)
FEEDBACK_AT = (452, 280)
FEEDBACK_SIZE = (587, 446)

# The launcher's controls: client rectangles (x, y, width, height), pixels.
START_BUTTON = (230, 310, 200, 50)  # "Referat Starten"
LOW_QUALITY_BOX = (105, 200, 345, 15)  # the low-quality movie's check box


def centre(rect):
    """Client position of the centre of a control's rectangle."""
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


# ---- the built-in talk ----------------------------------------------------------

HOLDS = [
    (749, "Gliederung"), (855, "Gliederung2"), (941, "Atomhüllemodell"),
    (1021, "Welt ohne Götter?"), (1100, "4 Elemente (Plasma fest flüssig gas"),
    (1202, "Statistik Energieressourcen"), (1609, "Kernfusion simulation knapp vorher"),
    (1658, "Kernfusion simulaton"), (1696, "Massendeffekt simmulation knapp vorher"),
    (1770, "massendeffekt sim."), (1889, "Sonnendaten"), (2015, "Reaktor obenansicht"),
    (2087, "Tokamak innen"), (2148, "Stellarator-plakat1"), (2184, "Trägheitseinschluss bilder"),
    (2227, "Trägheitseinschluss Hallen-gebäude"), (2305, "Pendrauk Sonolumineszenz"),
    (2330, "Gesamtbild Sonolumineszenz"), (2359, "Sonolum. 1 u. 2 (auf gr. plakat..)"),
    (2379, "Sonolum 3456 (auf gr. Plakat)."), (2403, "Sonolum Groß-mittebild. (auf gr. Plakat)"),
    (2447, "Vorteile"), (2477, "Nachteile"), (2511, "Techniken"), (3396, "Abspann-ende"),
    (3403, "Ende.."),
]
END_FRAME = 3394  # the show ends with the first frame past it
# The holds the show stands on, 0 to 23; the last two lie past the end frame.
HOLD_FRAMES = [frame for frame, _ in HOLDS if frame <= END_FRAME]
ZERO_KEY_HOLD = 23  # digit 0 jumps to this hold, the last of the talk proper
BACK_FRAMES = 3  # Back moves the movie this many frames before the hold and plays on to it
FINALE_FROM_FRAME = 2610  # Escape plays the finale from this frame on, before it ends at once

# ---- --mark ---------------------------------------------------------------------------

MARK_STRIP_HEIGHT = 56  # display pixels below the movie: the frame, its time, the timeline

# ---- the show's timing --------------------------------------------------------------

ADVANCE_WAIT = 3.5  # seconds a hold stands before the kiosk moves on
MAIN_START_GAP = 2.3  # seconds from the end of the intro phase to the main movie

# ---- the demo talk's movies -------------------------------------------------------

MAIN_FRAMES = 3440  # past the last hold (3403)
INTRO_FRAMES = 75
# The frame code (drawn by demo_talk.py, read by the tests' harness): 14 square
# blocks of BLOCK pixels in a 1024 x 768 frame, left edges at CODE_LEFT + BLOCK i,
# tops at CODE_TOP; block 0 white, blocks 1-12 the frame number (most significant
# first, white = 1), block 13 the even parity of those bits. The intro's frames
# carry INTRO_CODES + their number.
CODE_BITS = 12
CODE_BLOCKS = CODE_BITS + 2
BLOCK = 64
CODE_LEFT = 64
CODE_TOP = 656
INTRO_CODES = 4000
