// The movie's picture at its own shape on a monitor of any shape: the
// geometry, the start-up that sets the display and places the movies, the
// overlay on the picture and the finale over the whole display.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "finale/finale.h"
#include "overlay/overlay.h"
#include "platform/display.h"
#include "platform/images.h"
#include "show/picture_shape.h"
#include "show/show_state.h"
#include "tests/behaviour/show_fixture.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_sprites.h"
#include "tests/support/show_records.h"

namespace {

struct Size {
    int width, height;
};

struct ShapeCase {
    const char* name;
    Size base, movie, monitor;
    PictureShape expected;
};

bool operator==(const PictureShape& a, const PictureShape& b) {
    return a.screenWidth == b.screenWidth && a.screenHeight == b.screenHeight && a.x == b.x &&
           a.y == b.y && a.width == b.width && a.height == b.height;
}

void expectShape(const PictureShape& got, const PictureShape& expected, const char* name) {
    EXPECT_TRUE(got == expected) << name << ": " << got.screenWidth << "x" << got.screenHeight
                                 << " picture " << got.x << "," << got.y << " " << got.width << "x"
                                 << got.height;
}

TEST(PictureShape, KeepsTheMovieShapeAndTheMonitorShape) {
    const Size design{1024, 768}, low{800, 600};
    const ShapeCase cases[] = {
        {"4:3 on 4:3", design, {1024, 768}, {1024, 768}, {1024, 768, 0, 0, 1024, 768}},
        {"4:3 small, 4:3", design, {640, 480}, {1600, 1200}, {1024, 768, 0, 0, 1024, 768}},
        {"16:9 on 16:9", design, {1920, 1080}, {1920, 1080}, {1365, 768, 0, 0, 1365, 768}},
        {"4:3 on 16:9", design, {1024, 768}, {1920, 1080}, {1365, 768, 170, 0, 1024, 768}},
        {"4:3 on 16:10", design, {720, 540}, {1920, 1200}, {1229, 768, 102, 0, 1024, 768}},
        {"16:9 on 4:3", design, {1280, 720}, {1024, 768}, {1365, 1024, 0, 128, 1365, 768}},
        {"9:16 on 16:9", design, {1080, 1920}, {3840, 2160}, {1365, 768, 466, 0, 432, 768}},
        {"low, 16:9", low, {1920, 1080}, {1920, 1080}, {1067, 600, 0, 0, 1067, 600}},
        {"low, 4:3", low, {800, 600}, {1024, 768}, {800, 600, 0, 0, 800, 600}},
        {"no movie size", design, {0, 0}, {1920, 1080}, {1024, 768, 0, 0, 1024, 768}},
        {"no monitor size", design, {1920, 1080}, {0, 0}, {1024, 768, 0, 0, 1024, 768}},
    };
    for (const ShapeCase& c : cases)
        expectShape(fitPicture(c.base.width, c.base.height, c.movie.width, c.movie.height,
                               c.monitor.width, c.monitor.height),
                    c.expected, c.name);
}

TEST(PictureShape, AMovieWithinARectangleKeepsItsShapeCentred) {
    struct Case {
        const char* name;
        Size movie;
        PictureShape expected;
    };
    const Case cases[] = {
        {"same shape", {1365, 768}, {1365, 768, 0, 0, 1365, 768}},
        {"narrower", {1024, 768}, {1365, 768, 170, 0, 1024, 768}},
        {"wider", {2560, 1080}, {1365, 768, 0, 96, 1365, 576}},
        {"unknown", {0, 0}, {1365, 768, 0, 0, 1365, 768}},
    };
    for (const Case& c : cases)
        expectShape(fitWithin(0, 0, 1365, 768, c.movie.width, c.movie.height), c.expected, c.name);
}

TEST(PictureShape, TheOverlayStandsOnThePicture) {
    prepareShow();
    show.pictureX = 170;
    show.pictureY = 128;
    show.overlayVisible = 1;
    drawOverlay();
    const std::vector<std::string>& texts = fake::display().lastTexts;
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].rfind("180 138 FPS: ", 0), 0u) << texts[0];
    EXPECT_EQ(texts[3].rfind("180 193 Movie Status: ", 0), 0u) << texts[3];
}

// The finale on a display of another shape than the picture's: the desktop
// over the whole display, the grid over the picture, the tiles leaving at the
// display's edges.
class WideFinale : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::reset();
        resetShowForTest();
        displayOpen(1365, 768, 32, "3D Velandor");
        fake::setDesktopSize(1920, 1080);
        imageCaptureDesktop(0);
        fake::setExaminationLimit(5000);
    }
    // The display and its picture; the monitor of the display's size (a scale of 1).
    void shape(int screenWidth, int screenHeight, int x, int y, int width, int height) {
        fake::setScreenSize(screenWidth, screenHeight);
        show.screenWidth = screenWidth;
        show.screenHeight = screenHeight;
        show.pictureX = x;
        show.pictureY = y;
        show.pictureWidth = width;
        show.pictureHeight = height;
    }
    float extreme(bool horizontal, bool lowest) {
        float value = lowest ? 1e9f : -1e9f;
        for (const TileParticle& t : tileList) {
            float v = horizontal ? t.x : t.y;
            value = lowest ? std::min(value, v) : std::max(value, v);
        }
        return value;
    }
};

TEST_F(WideFinale, GridCoversThePictureAndTheDesktopTheDisplay) {
    struct Case {
        const char* name;
        int screenWidth, screenHeight, x, y, width, height;
        size_t tiles;
        float left, right, top, bottom; // the outermost tiles' top-left corners
        int backWidth, backHeight;      // the background
    };
    const Case cases[] = {
        {"4:3 pillarboxed", 1365, 768, 170, 0, 1024, 768, 1419, 178, 1186, 0, 768, 1365, 768},
        {"16:9 filling", 1365, 768, 0, 0, 1365, 768, 59 * 33, -14, 1378, 0, 768, 1365, 768},
        {"16:9 letterboxed", 1365, 1024, 0, 128, 1365, 768, 59 * 33, -14, 1378, 128, 896, 1365,
         1024},
        {"low quality 16:9", 1067, 600, 0, 0, 1067, 600, 59 * 33, -13, 1379, 0, 768, 1366, 768},
    };
    for (const Case& c : cases) {
        SetUp();
        shape(c.screenWidth, c.screenHeight, c.x, c.y, c.width, c.height);
        setUpTileExplosion();
        EXPECT_EQ(tileList.size(), c.tiles) << c.name;
        EXPECT_EQ(extreme(true, true), c.left) << c.name;
        EXPECT_EQ(extreme(true, false), c.right) << c.name;
        EXPECT_EQ(extreme(false, true), c.top) << c.name;
        EXPECT_EQ(extreme(false, false), c.bottom) << c.name;
        FinaleArea area = finaleArea();
        std::string whole =
            "imageDraw 0 0 0 " + std::to_string(area.width) + " " + std::to_string(area.height);
        EXPECT_EQ(fake::sprite(0).drawn, std::vector<std::string>{whole}) << c.name;
        EXPECT_EQ(fake::sprite(0).width3d, c.backWidth) << c.name;
        EXPECT_EQ(fake::sprite(0).height3d, c.backHeight) << c.name;
    }
}

// On a monitor larger than the display the finale draws at the monitor's own
// pixels: the display takes its size, the tiles are as large and as fast, in
// its pixels, as the design's are in the display's.
TEST_F(WideFinale, OnALargerMonitorTheFinaleDrawsAtTheMonitorsPixels) {
    shape(1365, 768, 170, 0, 1024, 768);
    fake::setScreenSize(1920, 1080);
    setUpTileExplosion();
    EXPECT_EQ(fake::logStartingWith("displaySetSize"),
              std::vector<std::string>{"displaySetSize 1920 1080"});
    EXPECT_EQ(fake::display().width, 1920);
    EXPECT_EQ(tileList.size(), 1419u);
    EXPECT_EQ(extreme(true, true), 245.0f); // about the picture's centre (959, 540), 34 apart
    EXPECT_EQ(extreme(true, false), 1673.0f);
    EXPECT_EQ(extreme(false, true), -4.0f);
    EXPECT_EQ(extreme(false, false), 1084.0f);
    EXPECT_EQ(fake::sprite(1).width, 34);
    EXPECT_EQ(fake::sprite(1).drawn, std::vector<std::string>{"imageDraw 1 0 0 34 34"});
    EXPECT_EQ(fake::sprite(0).drawn, std::vector<std::string>{"imageDraw 0 0 0 1920 1080"});
    const TileParticle* right = nullptr; // (j, k) = (-1, 0): one tile right of the centre
    for (const TileParticle& t : tileList)
        if (t.x == 993.0f && t.y == 540.0f) right = &t;
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->vx, 1.40625f);
    EXPECT_EQ(right->vy, 0.0f);
}

// A tile beyond the picture but on the display flies on until it leaves the display.
TEST_F(WideFinale, TilesLeaveAtTheDisplaysEdgesNotThePictures) {
    shape(1365, 768, 170, 0, 1024, 768);
    setUpTileExplosion();
    tileList.clear();
    TileParticle beyondPicture{1300, 300, 0, 1, 0, 0, 255, 0.3f, 1};
    TileParticle atEdge{1365, 300, 0, 1, 0, 0, 255, 0.3f, 2};
    tileList = {beyondPicture, atEdge};
    fake::setExaminationLimit(1);
    EXPECT_THROW(runExplosion(1000000), fake::LoopLimit);
    ASSERT_EQ(tileList.size(), 1u);
    EXPECT_EQ(tileList[0].sprite, 1);
    EXPECT_EQ(tileList[0].x, 1301.0f);
}

} // namespace
