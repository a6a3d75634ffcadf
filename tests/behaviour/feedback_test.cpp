// The feedback window, the composed mail and its delivery, on the fake
// platform, its settings file and environment included.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "feedback/feedback_settings.h"
#include "feedback/feedback_window.h"
#include "platform/windows.h"
#include "show/objects.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/fake/fake.h"

namespace {
const std::string localFile = "/data/velandor/feedback.txt";
const std::string emptyMessage = "Sie können keine leeren Textnachrichten verschicken.";

const std::string settingsFile = "/config/velandor/feedback.conf";

class FeedbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::reset();
        fake::setLanguage("de"); // the messages as a German user reads them
        fake::setUserDirs("/config", "/data");
    }

    // Owner-only by default, as a file holding a password must be. Also after
    // a fake::reset: the folders are set again.
    static void writeSettings(const std::string& text, int mode = 0600) {
        fake::setUserDirs("/config", "/data");
        fake::addFile(settingsFile, text);
        fake::setFileMode(settingsFile, mode);
    }

    void writeFullSettings() {
        writeSettings("# feedback mail\nsmtpServer = \"mail.example.org:587\"\n"
                      "mailAddress=\"talks@example.org\"\n  login = 'talks'  \n"
                      "password = \"s3cret pw\" # the mail account's\n"
                      "caFile = '/etc/velandor/mail-ca.pem'\n");
    }

    // Each wait: the scripted event of that pass, if any.
    static void script(std::vector<std::function<void()>> passes) {
        fake::onWindowWait([passes](int wait) {
            if (wait <= int(passes.size()) && passes[wait - 1]) passes[wait - 1]();
        });
    }

    static std::function<void()> type(const std::string& text) {
        return [text] { fake::setControlText(feedbackEditor, text); };
    }
    static std::function<void()> press(int control) {
        return [control] { fake::queueWindowEvent(click(feedbackWindow, control)); };
    }
    static std::function<void()> typeAndSend(const std::string& text) {
        return [text] {
            fake::setControlText(feedbackEditor, text);
            fake::queueWindowEvent(click(feedbackWindow, sendButton));
        };
    }
    static std::function<void()> closeBox() {
        return [] { fake::queueWindowEvent(closeRequest(feedbackWindow)); };
    }
};

TEST_F(FeedbackTest, ClosesTheLauncherThenOpensTheWindowWithItsControls) {
    windowOpen(0, 360, 248, 650, 373, "3D Velandor.");
    fake::clearLog();
    script({closeBox()});
    EXPECT_EQ(showFeedbackWindow(), 0);
    std::vector<std::string> expected = {
        "windowClose 0",
        "windowOpen 1 452 280 587 446 Feedback",
        "windowAddLabel 1 4 10 20 560 90 Tragen Sie hier Ihre Kritik und/oder Lobesreden ein. "
        "\nWir "
        "freuen uns über jeden Kommentar ;) \nIhr Quorvel von Tarnwick.",
        "windowAddButton 1 5 200 380 190 50 Senden",
        "windowAddEditor 1 6 10 120 560 250",
        "windowWaitEvent 1000",
    };
    EXPECT_EQ(fake::log(), expected);
    EXPECT_TRUE(fake::windowOpenNow(1)) << "the window stays until the program ends";
}

TEST_F(FeedbackTest, WithoutLauncherNothingIsClosed) {
    script({closeBox()});
    showFeedbackWindow();
    EXPECT_TRUE(fake::logStartingWith("windowClose").empty());
}

TEST_F(FeedbackTest, WindowThatCannotOpenReturnsAtOnce) {
    fake::failures().windowOpens.insert(1);
    EXPECT_EQ(showFeedbackWindow(), 0);
    EXPECT_EQ(fake::windowWaits(), 0);
    EXPECT_TRUE(fake::logStartingWith("control").empty());
    EXPECT_TRUE(fake::messageBoxes().empty());
}

TEST_F(FeedbackTest, CloseBoxSendsAndKeepsNothingEvenWithText) {
    writeFullSettings();
    script({type("a comment never sent"), nullptr, closeBox()});
    showFeedbackWindow();
    EXPECT_EQ(fake::windowWaits(), 3);
    EXPECT_TRUE(fake::mailsSent().empty());
    EXPECT_TRUE(fake::appendedPaths().empty());
}

TEST_F(FeedbackTest, IdleWaitsAndOtherControlsChangeNothing) {
    script({nullptr, nullptr, press(4), press(6),
            [] {
                fake::queueWindowEvent({WindowEventKind::other, 0, 0});
            },
            closeBox()});
    showFeedbackWindow();
    EXPECT_EQ(fake::windowWaits(), 6);
    EXPECT_TRUE(fake::messageBoxes().empty());
    EXPECT_TRUE(fake::mailsSent().empty());
}

TEST_F(FeedbackTest, EmptyTextIsRefusedAsOftenAsSentThenATextGoes) {
    writeFullSettings();
    script({press(sendButton), press(sendButton), press(sendButton), typeAndSend("Danke!")});
    showFeedbackWindow();
    ASSERT_EQ(fake::messageBoxes().size(), 3u);
    for (const fake::MessageBoxRecord& box : fake::messageBoxes()) {
        EXPECT_EQ(box.title, "Velandor");
        EXPECT_EQ(box.text, emptyMessage);
        EXPECT_EQ(box.icon, MessageIcon::information);
    }
    ASSERT_EQ(fake::mailsSent().size(), 1u);
    EXPECT_EQ(fake::mailsSent()[0].body, "Danke!");
}

struct BodyCase {
    const char* name;
    std::string text;
};

class FeedbackBody : public FeedbackTest, public ::testing::WithParamInterface<BodyCase> {};

// Only the exactly empty text is refused; the body is the feedbackEditor's text as is.
TEST_P(FeedbackBody, AnyNonEmptyTextIsTheBodyAsTyped) {
    writeFullSettings();
    script({typeAndSend(GetParam().text)});
    showFeedbackWindow();
    EXPECT_TRUE(fake::messageBoxes().empty());
    ASSERT_EQ(fake::mailsSent().size(), 1u);
    EXPECT_EQ(fake::mailsSent()[0].body, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, FeedbackBody,
                         ::testing::Values(BodyCase{"singleSpace", " "},
                                           BodyCase{"singleLineBreak", "\n"},
                                           BodyCase{"spacesAndBreaks", "  \n \n"},
                                           BodyCase{"umlautsAndLines", "Grüße\nzweite Zeile ;)"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Utf8Case {
    const char* name;
    std::string typed;
    std::string sent;
};

class FeedbackUtf8 : public FeedbackTest, public ::testing::WithParamInterface<Utf8Case> {};

// Bytes that are not UTF-8 (pasted from a file in another encoding) become one
// U+FFFD per ill-formed piece, in the mail and in the local file alike; every
// well-formed character around them is kept.
TEST_P(FeedbackUtf8, BytesThatAreNotUtf8BecomeReplacementMarks) {
    writeFullSettings();
    script({typeAndSend(GetParam().typed)});
    showFeedbackWindow();
    EXPECT_TRUE(fake::messageBoxes().empty());
    ASSERT_EQ(fake::mailsSent().size(), 1u);
    EXPECT_EQ(fake::mailsSent()[0].body, GetParam().sent);

    fake::reset();
    writeSettings("");
    script({typeAndSend(GetParam().typed)});
    showFeedbackWindow();
    std::string kept = fake::appendedText(localFile);
    EXPECT_NE(kept.find("\n" + GetParam().sent + "\n"), std::string::npos) << kept;
}

const std::string mark = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Texts, FeedbackUtf8,
    ::testing::Values(
        Utf8Case{"wellFormedStays", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x80\x93 \xF0\x9F\x98\x80",
                 "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x80\x93 \xF0\x9F\x98\x80"},
        Utf8Case{"latin1Umlaut", "Gr\xFC\xDF\x65", "Gr" + mark + mark + "e"},
        Utf8Case{"bytesNeverInUtf8", "a\xFF\xFE\xC0\xC1z", "a" + mark + mark + mark + mark + "z"},
        Utf8Case{"loneContinuation", "a\x80\xBFz", "a" + mark + mark + "z"},
        Utf8Case{"cutCharacterThenText", "a\xE2\x82 z", "a" + mark + " z"},
        Utf8Case{"cutCharacterAtTheEnd", "ende\xF0\x9F\x98", "ende" + mark},
        Utf8Case{"overlongSlash", "\xE0\x80\xAF", mark + mark + mark},
        Utf8Case{"surrogate", "\xED\xA0\x80", mark + mark + mark},
        Utf8Case{"aboveTheLastCodePoint", "\xF4\x90\x80\x80", mark + mark + mark + mark},
        Utf8Case{"onlyBadBytesIsNotEmpty", "\xFF", mark}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FeedbackTest, MailGoesFromTheAddressToItselfWithTheFixedSubjectAndTheLogin) {
    writeFullSettings();
    script({typeAndSend("Gut gemacht")});
    showFeedbackWindow();
    ASSERT_EQ(fake::mailsSent().size(), 1u);
    const MailMessage& m = fake::mailsSent()[0];
    EXPECT_EQ(m.server, "mail.example.org:587");
    EXPECT_EQ(m.sender, "talks@example.org");
    EXPECT_EQ(m.recipient, "talks@example.org");
    EXPECT_EQ(m.subject, "Velandor - Feedback");
    EXPECT_EQ(m.login, "talks");
    EXPECT_EQ(m.password, "s3cret pw");
    EXPECT_EQ(m.caFile, "/etc/velandor/mail-ca.pem");
}

TEST_F(FeedbackTest, PasswordFromTheEnvironmentWinsOverTheFile) {
    writeFullSettings();
    fake::setEnvironment("VELANDOR_FEEDBACK_PASSWORD", "from-env");
    EXPECT_EQ(readFeedbackSettings().password, "from-env");
}

struct SettingsCase {
    const char* name;
    std::string text;
    // smtpServer|mailAddress|login|password|caFile, or the fault after the file's name
    std::string read;
};

class FeedbackSettingsText : public FeedbackTest,
                             public ::testing::WithParamInterface<SettingsCase> {};

// feedback.conf is TOML: comments, quotes and escapes are the library's. A bad
// line is named with the file, its number and the fix, and then no setting
// is used; a password is never repeated.
TEST_P(FeedbackSettingsText, AreReadOrNamedWithTheLine) {
    writeSettings(GetParam().text);
    FeedbackSettings s = readFeedbackSettings();
    std::string read = s.fault.empty() ? s.smtpServer + "|" + s.mailAddress + "|" + s.login + "|" +
                                             s.password + "|" + s.caFile
                                       : s.fault;
    std::string expected = GetParam().read;
    if (expected.rfind("line ", 0) == 0) expected = settingsFile + ": " + expected;
    EXPECT_EQ(read, expected);
    if (!s.fault.empty()) {
        EXPECT_EQ(s.smtpServer + s.mailAddress + s.login + s.password + s.caFile, "");
    }
    EXPECT_EQ(s.fault.find("hunter"), std::string::npos) << "the password was repeated";
}

const std::string keysAre = "; the keys are smtpServer, mailAddress, login, password, caFile";

INSTANTIATE_TEST_SUITE_P(
    Cases, FeedbackSettingsText,
    ::testing::Values(
        SettingsCase{"guideExample", operatorGuideExample("## Feedback mail"),
                     "mail.example.org:587|talks@example.org|talks|...|/path/to/ca.pem"},
        SettingsCase{"empty", "", "||||"},
        SettingsCase{"literalAndEscapedTexts",
                     "password = 'hunter#2 \"x\"'  # literal\nlogin = \"a\\\\b\\u00e4\"\n",
                     "||a\\b\xC3\xA4|hunter#2 \"x\"|"},
        SettingsCase{"oldReadmeForm",
                     "smtpServer  = mail.example.org:587   # host[:port]; port 465 or smtps://\n"
                     "mailAddress = talks@example.org      # sender and recipient\n",
                     "line 1: write the value in quotes: smtpServer = \"mail.example.org:587\""},
        SettingsCase{"oldFormOnALaterLine",
                     "smtpServer = \"mail.example.org\"\n# the account\nlogin = talks\n",
                     "line 3: write the value in quotes: login = \"talks\""},
        SettingsCase{"oldFormPassword", "smtpServer = \"m\"\npassword = hunter#2 secret\n",
                     "line 2: write the value in quotes: password = \"...\""},
        SettingsCase{"passwordAsNumber", "password = 1234567\n# hunter\n",
                     "line 1: write the value in quotes: password = \"...\""},
        SettingsCase{"loginAsNumber", "login = 42\n",
                     "line 1: write the value in quotes: login = \"42\""},
        SettingsCase{"unknownKey", "smtpserver = \"mail.example.org\"\n",
                     "line 1: unknown key 'smtpserver'" + keysAre},
        SettingsCase{"aTable", "[mail]\nsmtpServer = \"m\"\n",
                     "line 1: unknown key 'mail'" + keysAre}),
    [](const auto& info) { return std::string(info.param.name); });

// A bad settings file is named in a message with its line and the fix, and on
// standard error; nothing is mailed, the comment is kept locally, and the
// password its text may hold is guarded as if it had been read.
TEST_F(FeedbackTest, BadSettingsAreToldAndTheCommentIsKept) {
    writeSettings("smtpServer = \"mail.example.org\"\nmailAddress = talks@example.org\n"
                  "password = \"hunter2\"\n");
    script({typeAndSend("trotzdem da")});
    ::testing::internal::CaptureStderr();
    showFeedbackWindow();
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string fault =
        settingsFile + ": line 2: write the value in quotes: mailAddress = \"talks@example.org\"";
    EXPECT_TRUE(fake::mailsSent().empty());
    ASSERT_EQ(fake::messageBoxes().size(), 1u);
    EXPECT_EQ(fake::messageBoxes()[0].text,
              "Die Einstellungsdatei ist fehlerhaft und wird nicht verwendet:\n" + fault +
                  "\nDer Kommentar wird nur lokal gespeichert.");
    EXPECT_EQ(err, "feedback: settings not used: " + fault + "\n");
    EXPECT_NE(fake::appendedText(localFile).find("\ntrotzdem da\n"), std::string::npos);
    EXPECT_TRUE(fake::secretKept());
}

TEST_F(FeedbackTest, SettingsWithoutAFileAreAllEmpty) {
    FeedbackSettings s = readFeedbackSettings();
    EXPECT_EQ(s.smtpServer + s.mailAddress + s.login + s.password + s.caFile, "");
}

struct FallbackCase {
    const char* name;
    std::string settings;
    bool serverAccepts;
    int mailsTried;
};

class FeedbackFallback : public FeedbackTest, public ::testing::WithParamInterface<FallbackCase> {};

// Nothing typed is lost: without a server, or when it refuses, the comment is
// appended to the local feedback file, without any credential.
TEST_P(FeedbackFallback, CommentIsKeptLocallyWithoutThePassword) {
    const FallbackCase& c = GetParam();
    writeSettings(c.settings);
    fake::setMailAccepts(c.serverAccepts);
    script({typeAndSend("Bitte lauter sprechen.\nZeile 2")});
    showFeedbackWindow();
    EXPECT_EQ(int(fake::mailsSent().size()), c.mailsTried);
    EXPECT_EQ(fake::appendedPaths(), std::vector<std::string>{localFile});
    std::string kept = fake::appendedText(localFile);
    EXPECT_NE(kept.find("Bitte lauter sprechen.\nZeile 2\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("Velandor - Feedback"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("s3cret"), std::string::npos) << "no credential in the local file";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FeedbackFallback,
    ::testing::Values(FallbackCase{"noSettings", "", true, 0},
                      FallbackCase{"noServer", "mailAddress = \"a@b.c\"\npassword = \"s3cret\"\n",
                                   true, 0},
                      FallbackCase{"serverRefuses",
                                   "smtpServer = \"mail.example.org\"\nmailAddress = \"a@b.c\"\n"
                                   "login = \"a\"\npassword = \"s3cret\"\n",
                                   false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

const std::string sentMark = "----- verschickt: Velandor - Feedback | ";
const std::string notDelivered = "Die Nachricht konnte nicht verschickt werden: RCPT failed: "
                                 "550. Der Kommentar ist gespeichert.";

// The comment is in the local file before the mail is tried, so a kill during
// a long delivery loses nothing; an accepted mail marks its entry as sent.
TEST_F(FeedbackTest, CommentIsKeptBeforeTheMailAndMarkedOnceAccepted) {
    writeFullSettings();
    script({typeAndSend("Gut gemacht")});
    showFeedbackWindow();
    int kept = fake::logIndexOf("fileAppendWhole " + localFile);
    int mailed = fake::logIndexOf("mailSend mail.example.org:587");
    ASSERT_GE(kept, 0);
    ASSERT_GE(mailed, 0);
    EXPECT_LT(kept, mailed);
    std::string text = fake::appendedText(localFile);
    size_t entry = text.find("\nGut gemacht\n");
    size_t mark = text.find(sentMark);
    ASSERT_NE(entry, std::string::npos) << text;
    ASSERT_NE(mark, std::string::npos) << text;
    EXPECT_LT(entry, mark);
    std::string stamp = text.substr(text.find(" | ") + 3, 23); // the entry's time names it
    EXPECT_NE(text.find(stamp, mark), std::string::npos) << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
}

// A mail the server refused is told, with its reason, in a message and in one
// line on standard error; the comment stays in the local file, unmarked, and
// the window's step ends after the message.
TEST_F(FeedbackTest, RefusedMailIsToldAndTheEntryStaysUnmarked) {
    writeFullSettings();
    fake::setMailAccepts(false);
    script({typeAndSend("nicht angenommen")});
    ::testing::internal::CaptureStderr();
    showFeedbackWindow();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fake::mailsSent().size(), 1u);
    EXPECT_NE(fake::appendedText(localFile).find("\nnicht angenommen\n"), std::string::npos);
    EXPECT_EQ(fake::appendedText(localFile).find(sentMark), std::string::npos);
    ASSERT_EQ(fake::messageBoxes().size(), 1u);
    EXPECT_EQ(fake::messageBoxes()[0].title, "Velandor");
    EXPECT_EQ(fake::messageBoxes()[0].text, notDelivered);
    EXPECT_EQ(err, "feedback: mail not delivered: RCPT failed: 550; the comment is kept in " +
                       localFile + "\n");
    EXPECT_EQ(fake::windowWaits(), 1);
    int mailed = fake::logIndexOf("mailSend mail.example.org:587");
    EXPECT_GE(mailed, 0);
    EXPECT_GT(fake::logIndexOf("windowMessageBox Velandor / " + notDelivered + " / information"),
              mailed);
}

// The mail runs on its own thread: the window is serviced meanwhile and its
// button says that it is sending; "Senden" comes back once it is done.
TEST_F(FeedbackTest, WindowShowsSendingWhileTheMailIsOnItsWay) {
    writeFullSettings();
    fake::holdThreads(true);
    std::vector<std::string> buttonWhileWaiting;
    fake::onWindowWait([&](int wait) {
        if (wait == 1) typeAndSend("unterwegs")();
        if (wait < 2) return;
        buttonWhileWaiting.push_back(fake::controlTextOf(sendButton));
        if (wait == 4) fake::finishThreads();
    });
    showFeedbackWindow();
    EXPECT_EQ(buttonWhileWaiting, std::vector<std::string>(3, "Wird gesendet ..."));
    EXPECT_EQ(std::count(fake::log().begin(), fake::log().end(), "windowWaitEvent 100"), 3);
    EXPECT_EQ(fake::controlTextOf(sendButton), "Senden");
    EXPECT_NE(fake::appendedText(localFile).find(sentMark), std::string::npos);
}

// Closing the window while the mail is on its way ends the step at once: the
// comment is already in the local file, unmarked.
TEST_F(FeedbackTest, CloseBoxWhileSendingEndsWithTheCommentKept) {
    writeFullSettings();
    fake::holdThreads(true);
    script({typeAndSend("schnell weg"), closeBox()});
    ::testing::internal::CaptureStderr();
    showFeedbackWindow();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fake::windowWaits(), 2);
    EXPECT_NE(fake::appendedText(localFile).find("\nschnell weg\n"), std::string::npos);
    EXPECT_EQ(fake::appendedText(localFile).find(sentMark), std::string::npos);
    EXPECT_TRUE(fake::messageBoxes().empty()) << "not known to have failed";
    EXPECT_EQ(err, "feedback: closed before the mail server answered; the comment is kept in " +
                       localFile + "\n");
}

// A stop request while the mail is on its way ends the step without a message.
TEST_F(FeedbackTest, StopWhileSendingShowsNoMessage) {
    writeFullSettings();
    fake::holdThreads(true);
    script({typeAndSend("gestoppt"), [] { fake::requestStop(0); }});
    showFeedbackWindow();
    EXPECT_EQ(fake::windowWaits(), 2);
    EXPECT_TRUE(fake::messageBoxes().empty());
    EXPECT_NE(fake::appendedText(localFile).find("\ngestoppt\n"), std::string::npos);
}

struct NotSavedCase {
    const char* name;
    std::string settings;
    bool serverAccepts;
    std::string mailLine;           // the first message's line on the mail, "" for none
    std::vector<std::string> later; // the messages of the second "Senden", which keeps the text
};

class FeedbackNotSaved : public FeedbackTest, public ::testing::WithParamInterface<NotSavedCase> {};

// Neither mailed nor written (a read-only or full data folder): a message
// names the file and the problem, and the window stays open with the text,
// which a later "Senden" tries again.
TEST_P(FeedbackNotSaved, MessageNamesTheProblemAndTheTextStays) {
    writeSettings(GetParam().settings);
    fake::setMailAccepts(GetParam().serverAccepts);
    fake::failAppend(true);
    script({typeAndSend("nicht verlieren"), nullptr, [] {
                fake::failAppend(false);
                fake::queueWindowEvent(click(feedbackWindow, sendButton));
            }});
    showFeedbackWindow();
    std::vector<std::string> texts;
    for (const fake::MessageBoxRecord& box : fake::messageBoxes())
        texts.push_back(box.text);
    ASSERT_EQ(texts.size(), 1 + GetParam().later.size());
    EXPECT_EQ(texts[0], "Der Kommentar konnte weder verschickt noch gespeichert werden.\n" +
                            GetParam().mailLine + localFile +
                            ": Read-only file system\nDer Text bleibt im Fenster; bitte später "
                            "erneut senden.");
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()), GetParam().later);
    EXPECT_EQ(fake::windowWaits(), 3) << "the window stayed open after the message";
    EXPECT_EQ(fake::controlTextOf(feedbackEditor), "nicht verlieren");
    EXPECT_NE(fake::appendedText(localFile).find("\nnicht verlieren\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FeedbackNotSaved,
    ::testing::Values(NotSavedCase{"noServer", "", true, "", {}},
                      NotSavedCase{"serverRefuses",
                                   "smtpServer = \"mail.example.org\"\nmailAddress = \"a@b.c\"\n",
                                   false,
                                   "Mail: RCPT failed: 550\n",
                                   {notDelivered}}),
    [](const auto& info) { return std::string(info.param.name); });

// A password that group or others can read is refused with the file and the
// fix named; nothing is mailed, the comment is kept locally.
TEST_F(FeedbackTest, SettingsReadableByOthersAreRefusedWithTheFix) {
    for (int loose : {040, 004}) { // group, others
        fake::reset();
        writeSettings("smtpServer = \"mail.example.org\"\nmailAddress = \"a@b.c\"\n"
                      "password = \"s3cret\"\n",
                      0600 | loose);
        script({typeAndSend("lokal bitte")});
        showFeedbackWindow();
        EXPECT_TRUE(fake::mailsSent().empty());
        ASSERT_EQ(fake::messageBoxes().size(), 1u);
        const std::string& text = fake::messageBoxes()[0].text;
        EXPECT_NE(text.find(settingsFile), std::string::npos) << text;
        EXPECT_NE(text.find("chmod 600"), std::string::npos) << text;
        EXPECT_NE(fake::appendedText(localFile).find("\nlokal bitte\n"), std::string::npos);
        EXPECT_TRUE(fake::secretKept()) << "the password was in memory";
    }
}

TEST_F(FeedbackTest, SettingsWithoutPasswordMayBeReadableByOthers) {
    writeSettings("smtpServer = \"mail.example.org\"\nmailAddress = \"a@b.c\"\n", 0644);
    EXPECT_EQ(readFeedbackSettings().smtpServer, "mail.example.org");
    EXPECT_EQ(readFeedbackSettings().refusedFile, "");
    EXPECT_FALSE(fake::secretKept());
}

TEST_F(FeedbackTest, PasswordLoadedMakesTheProcessUndumpable) {
    writeFullSettings();
    readFeedbackSettings();
    EXPECT_TRUE(fake::secretKept());
}

// A stop request from outside while the window is open: what is typed is
// kept locally, nothing is mailed, the step ends.
TEST_F(FeedbackTest, StopRequestKeepsTheTypedText) {
    writeFullSettings();
    script({type("halb fertig"), [] { fake::requestStop(0); }});
    showFeedbackWindow();
    EXPECT_EQ(fake::windowWaits(), 2);
    EXPECT_TRUE(fake::mailsSent().empty());
    EXPECT_NE(fake::appendedText(localFile).find("\nhalb fertig\n"), std::string::npos);
}

TEST_F(FeedbackTest, StopRequestWithAnEmptyEditorKeepsNothing) {
    script({[] { fake::requestStop(0); }});
    showFeedbackWindow();
    EXPECT_TRUE(fake::appendedPaths().empty());
}
} // namespace
