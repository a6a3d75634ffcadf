// The feedback window, the composed mail and its delivery, on the fake
// platform. Settings are read from a real scratch folder named by the
// environment, as the program reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "feedback/feedback_delivery.h"
#include "feedback/feedback_settings.h"
#include "feedback/feedback_window.h"
#include "platform/windows.h"
#include "tests/fake/fake.h"

namespace {
constexpr int sendButton = 5;
constexpr int editor = 6;
const std::string localFile = "/data/velandor/feedback.txt";
const std::string emptyMessage = "Sie können keine leeren Textnachrichten verschicken.";

WindowEvent click(int control) {
    return {WindowEventKind::control, 1, control};
}
WindowEvent closeRequest() {
    return {WindowEventKind::close, 1, 0};
}

class FeedbackTest : public ::testing::Test {
  protected:
    std::filesystem::path config;

    void SetUp() override {
        fake::reset();
        config = std::filesystem::temp_directory_path() /
                 ("velandor-feedback-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(config / "velandor");
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_DATA_HOME", "/data", 1);
        unsetenv("VELANDOR_FEEDBACK_PASSWORD");
    }

    void TearDown() override {
        std::filesystem::remove_all(config);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        unsetenv("VELANDOR_FEEDBACK_PASSWORD");
    }

    void writeSettings(const std::string& text) {
        std::ofstream(config / "velandor" / "feedback.conf") << text;
    }

    void writeFullSettings() {
        writeSettings("# feedback mail\nsmtpServer = mail.example.org:587\n"
                      "mailAddress=talks@example.org\n  login = talks  \npassword = s3cret pw\n"
                      "caFile = /etc/velandor/mail-ca.pem\n");
    }

    // Each wait: the scripted event of that pass, if any.
    static void script(std::vector<std::function<void()>> passes) {
        fake::onWindowWait([passes](int wait) {
            if (wait <= int(passes.size()) && passes[wait - 1]) passes[wait - 1]();
        });
    }

    static std::function<void()> type(const std::string& text) {
        return [text] { fake::setControlText(editor, text); };
    }
    static std::function<void()> press(int control) {
        return [control] { fake::queueWindowEvent(click(control)); };
    }
    static std::function<void()> typeAndSend(const std::string& text) {
        return [text] {
            fake::setControlText(editor, text);
            fake::queueWindowEvent(click(sendButton));
        };
    }
    static std::function<void()> closeBox() {
        return [] { fake::queueWindowEvent(closeRequest()); };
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
        "controlLabel 1 4 10 20 560 90 Tragen Sie hier Ihre Kritik und/oder Lobesreden ein. \nWir "
        "freuen uns über jeden Kommentar ;) \nIhr Quorvel von Tarnwick.",
        "controlButton 1 5 200 380 190 50 Senden",
        "controlEditor 1 6 10 120 560 250",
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

// Only the exactly empty text is refused; the body is the editor's text as is.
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
    EXPECT_TRUE(fake::appendedPaths().empty()) << "a mailed comment is not kept locally";
}

TEST_F(FeedbackTest, PasswordFromTheEnvironmentWinsOverTheFile) {
    writeFullSettings();
    setenv("VELANDOR_FEEDBACK_PASSWORD", "from-env", 1);
    EXPECT_EQ(readFeedbackSettings().password, "from-env");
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
                      FallbackCase{"noServer", "mailAddress = a@b.c\npassword = s3cret\n", true, 0},
                      FallbackCase{"serverRefuses",
                                   "smtpServer = mail.example.org\nmailAddress = a@b.c\n"
                                   "login = a\npassword = s3cret\n",
                                   false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FeedbackTest, DeliveryReportsWhereTheCommentWent) {
    FeedbackMail mail{
        "mail.example.org", "a@b.c", "a@b.c", "Velandor - Feedback", "hi", "", "", ""};
    FeedbackSettings settings{"mail.example.org", "a@b.c", "", "", ""};
    EXPECT_EQ(deliverFeedback(mail, settings), FeedbackOutcome::mailed);
    fake::setMailAccepts(false);
    EXPECT_EQ(deliverFeedback(mail, settings), FeedbackOutcome::keptLocally);
    fake::failAppend(true);
    EXPECT_EQ(deliverFeedback(mail, settings), FeedbackOutcome::lost);
}
} // namespace
