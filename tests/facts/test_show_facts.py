"""tools/show_facts.py against the C++ sources: every value both hold is the
same in each. The C++ values are read from their definitions as written, so a
change on either side without the other fails here."""
import os
import re
import sys
import unittest

SOURCE_DIR = os.environ.get("SOURCE_DIR",
                            os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tools"))
import show_facts  # noqa: E402


def source(path):
    with open(os.path.join(SOURCE_DIR, path), encoding="utf-8") as f:
        return f.read()


def constant(path, name):
    """The integer a `constexpr int name = N;` of the file defines."""
    found = re.findall(r"constexpr\s+int\s+" + name + r"\s*=\s*(-?\d+)\s*;", source(path))
    if len(found) != 1:
        raise AssertionError(f"{path}: {len(found)} definitions of {name}")
    return int(found[0])


def one(pattern, path, flags=0):
    """The groups of the one match of pattern in the file."""
    found = re.findall(pattern, source(path), flags)
    if len(found) != 1:
        raise AssertionError(f"{path}: {len(found)} matches of {pattern}")
    return found[0]


def window(path):
    """Position and size of the windowOpen call of the file."""
    x, y, w, h = one(r'windowOpen\(\w+,\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+),', path)
    return (int(x), int(y)), (int(w), int(h))


def built_in_texts():
    """The built-in talk's launcher title, start button and feedback title."""
    return one(r'TalkTexts\{"([^"]*)",\s*\w+,\s*"([^"]*)",\s*"([^"]*)",', "talk/talk.cpp")


class ShowFacts(unittest.TestCase):
    def test_the_built_in_talk(self):
        table = one(r"builtInHolds\[\] = \{(.*?)\n\};", "talk/talk.cpp", re.S)
        holds = [(int(f), label) for f, label in re.findall(r'\{(\d+),\s*"([^"]*)"\}', table)]
        self.assertEqual(holds, show_facts.HOLDS)
        self.assertEqual(constant("talk/talk.cpp", "builtInEndFrame"), show_facts.END_FRAME)
        self.assertEqual(constant("talk/talk.cpp", "builtInZeroKeyHold"), show_facts.ZERO_KEY_HOLD)
        self.assertEqual(constant("talk/talk.cpp", "builtInFinaleFromFrame"),
                         show_facts.FINALE_FROM_FRAME)
        self.assertEqual(one(r't\.title = "([^"]*)";', "talk/talk.cpp"), show_facts.DISPLAY_TITLE)

    def test_the_mark_strip(self):
        self.assertEqual(constant("authoring/mark_mode.h", "markStripHeight"),
                         show_facts.MARK_STRIP_HEIGHT)

    def test_the_timing(self):
        self.assertEqual(constant("playback/hold_controller.h", "advanceWaitMs"),
                         round(show_facts.ADVANCE_WAIT * 1000))
        self.assertEqual(constant("shell/main_loop.h", "mainStartGapMs"),
                         round(show_facts.MAIN_START_GAP * 1000))
        self.assertEqual(constant("playback/presenter_keys.h", "backLeadFrames"),
                         show_facts.BACK_FRAMES)

    def test_the_windows(self):
        self.assertEqual(window("shell/launcher.cpp"), (show_facts.LAUNCHER_AT, show_facts.LAUNCHER_SIZE))
        self.assertEqual(window("feedback/feedback_window.cpp"),
                         (show_facts.FEEDBACK_AT, show_facts.FEEDBACK_SIZE))
        launcher_title, _, feedback_title = built_in_texts()
        self.assertEqual((launcher_title, feedback_title),
                         (show_facts.LAUNCHER_TITLE, show_facts.FEEDBACK_TITLE))
        button = one(r"windowAddButton\(launcherWindow,\s*startButton,\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)",
                     "shell/launcher.cpp")
        self.assertEqual(tuple(map(int, button)), show_facts.START_BUTTON)
        box = one(r"windowAddCheckBox\(launcherWindow,\s*lowQualityBox,\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)",
                  "shell/launcher.cpp")
        self.assertEqual(tuple(map(int, box)), show_facts.LOW_QUALITY_BOX)

    def test_the_message_titles(self):
        self.assertEqual(one(r'movieErrorTitle = "([^"]*)";', "shell/startup.cpp"),
                         show_facts.MOVIE_ERROR_TITLE)
        self.assertEqual(one(r'deviceErrorTitle = "([^"]*)";', "shell/startup.cpp"), show_facts.ERROR_TITLE)
        self.assertEqual(one(r'messageTitle = "([^"]*)";', "feedback/feedback_window.cpp"),
                         show_facts.FEEDBACK_MESSAGE_TITLE)
        self.assertEqual(one(r'mail\.subject = "([^"]*)";', "feedback/feedback_window.cpp"),
                         show_facts.FEEDBACK_SUBJECT)
        self.assertEqual(one(r'consoleTitle = "([^"]*)";', "platform/sdl2/console.cpp"),
                         show_facts.CONSOLE_TITLE)
        self.assertEqual(one(r'chooserTitle = i18nMark\("([^"]*)"\);', "talk/talk_chooser.cpp"),
                         show_facts.CHOOSER_TITLE)


if __name__ == "__main__":
    unittest.main()
