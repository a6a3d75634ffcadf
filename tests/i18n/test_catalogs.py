"""The catalogs against the sources: every text marked for translation has its
entry in each catalog, and the German that users saw before the texts were
marked is still what they see (german_before.json: msgid -> German)."""
import gettext
import json
import os
import subprocess
import tempfile
import unittest

BUILD = os.environ["BUILD_DIR"]
SOURCE = os.environ["SOURCE_DIR"]
POT = os.path.join(BUILD, "po", "velandor.pot")
CATALOG = os.path.join(BUILD, "share", "locale", "{}", "LC_MESSAGES", "velandor.mo")


def pot_msgids():
    """The msgids of the gathered texts (a plural entry by its singular)."""
    with tempfile.TemporaryDirectory() as tmp:
        mo = os.path.join(tmp, "all.mo")
        english = subprocess.run(["msgen", POT], capture_output=True, check=True).stdout
        english = english.replace(b"charset=CHARSET", b"charset=UTF-8")
        # With a plural entry the template's header holds placeholders for the plural rule.
        english = english.replace(b"nplurals=INTEGER; plural=EXPRESSION;",
                                  b"nplurals=2; plural=(n != 1);")
        subprocess.run(["msgfmt", "-o", mo, "-"], input=english, check=True)
        with open(mo, "rb") as f:
            catalog = gettext.GNUTranslations(f)._catalog
    return sorted({k[0] if isinstance(k, tuple) else k for k in catalog if k})


class Catalogs(unittest.TestCase):
    def test_every_marked_text_has_an_entry_in_each_catalog(self):
        self.assertGreater(len(pot_msgids()), 0, "no marked text gathered")
        for po in (os.path.join(SOURCE, "po", "de.po"), os.path.join(BUILD, "po", "en.po")):
            run = subprocess.run(["msgcmp", po, POT], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, f"{po} lacks marked texts:\n{run.stderr}")

    def test_the_german_texts_of_before_are_unchanged(self):
        with open(os.path.join(SOURCE, "tests", "i18n", "german_before.json"), encoding="utf-8") as f:
            before = json.load(f)
        marked = set(pot_msgids())
        with open(CATALOG.format("de"), "rb") as f:
            german = gettext.GNUTranslations(f)
        for msgid, text in before.items():
            with self.subTest(msgid=msgid):
                self.assertIn(msgid, marked, "no longer marked in the sources")
                self.assertEqual(german.gettext(msgid), text)

    def test_the_english_catalog_is_the_source_texts(self):
        with open(CATALOG.format("en"), "rb") as f:
            english = gettext.GNUTranslations(f)
        for msgid in pot_msgids():
            with self.subTest(msgid=msgid):
                self.assertEqual(english.gettext(msgid), msgid)


if __name__ == "__main__":
    unittest.main()
