#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "finale/finale.h"
#include "platform/display.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_sprites.h"
#include "tests/support/show_records.h"

namespace {

// 43 columns (j from -21 to 21) times 33 rows (k from -16 to 16).
constexpr int tileCount = 1419;
// Number of tile (0, 0): 21 * 33 + 16 + 1 = 710.
constexpr int centreNumber = 710;
constexpr int noFadeMs = 1000000; // a duration the fixed test clock never reaches

// Tile (j, k) of the grid and its number, independent of the finale's own loops.
int tileNumber(int j, int k) {
    // Numbers run from 1, row by row within a column, so tile (-21, -16) is 1 and (21, 16) is
    // 1419. While nothing has been removed, a tile's index in tileList is its number minus one.
    return (j + 21) * 33 + (k + 16) + 1;
}

class Finale : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::reset();
        resetShowForTest();
        soundInit();
        soundLoad(4, "GFX\\ende.ogg");
        soundLoad(5, "GFX\\explode.ogg");
        // 60 is the level the tests later read back to show that the finale has not touched the
        // volumes yet, so both sounds must start from it.
        soundSetVolume(4, 60);
        soundSetVolume(5, 60);
        displayOpen(1024, 768, 32, "3D Velandor");
        // Picture 0 is what the set-up draws onto the background sprite, so it has to be captured
        // before setUpTileExplosion runs.
        imageCaptureDesktop(0);
        fake::setExaminationLimit(5000); // a finale that never ends fails instead of hanging
    }

    // Clears only the log, so that it starts with runExplosion's own calls. The set-up's other
    // traces stay: its one present is still counted and its 2000 ms pause is still on the clock.
    void setUpAndClearLog() {
        setUpTileExplosion();
        fake::clearLog();
    }

    // Runs exactly `passes` whole passes: the next pass stops at its keyboard refresh.
    void runPasses(int passes, int durationMs = noFadeMs) {
        // Replaces the limit of 5000 from SetUp.
        fake::setExaminationLimit(passes);
        // The exception is required, so a finale that ends by itself within the given passes fails
        // here instead of passing as a shorter run.
        EXPECT_THROW(runExplosion(durationMs), fake::LoopLimit);
    }

    // Searches by sprite number because indexes shift once tiles are removed. The pointer leads
    // into tileList and holds only until the list is changed; nullptr means that the tile has
    // left.
    const TileParticle* tileWithSprite(int sprite) {
        auto found = std::find_if(tileList.begin(), tileList.end(),
                                  [&](const TileParticle& t) { return t.sprite == sprite; });
        return found == tileList.end() ? nullptr : &*found;
    }
};

// The log split by keyboard refresh: entry p holds what pass p did after its
// refresh, up to the next pass's refresh (so also the next pass's present).
std::vector<std::vector<std::string>> logByPass() {
    // Starts with one empty entry for the calls made before the first refresh, which makes index p
    // match pass p counted from 1. The refresh lines themselves are not kept.
    std::vector<std::vector<std::string>> passes(1);
    for (const std::string& entry : fake::log()) {
        if (entry == "inputKeyboardRefresh")
            passes.emplace_back();
        else
            passes.back().push_back(entry);
    }
    return passes;
}

TEST_F(Finale, GridHoldsEveryTileInColumnOrderWithItsNumberAndStart) {
    setUpTileExplosion();
    ASSERT_EQ(tileList.size(), size_t(tileCount));
    // Advances with the inner loop and is not reset per column, so it follows the list through the
    // whole grid.
    size_t n = 0;
    for (int j = -21; j <= 21; ++j) {
        for (int k = -16; k <= 16; ++k, ++n) {
            const TileParticle& t = tileList[n];
            SCOPED_TRACE("j " + std::to_string(j) + " k " + std::to_string(k));
            EXPECT_EQ(t.sprite, tileNumber(j, k));
            // Columns run from right to left and rows from bottom to top as j and k grow: j = -21
            // gives 512 + 504 = 1016, and k = -16 gives 384 + 384 = 768.
            EXPECT_EQ(t.x, float(512 - 24 * j));
            EXPECT_EQ(t.y, float(384 - 24 * k));
            EXPECT_EQ(t.z, 0.0f);
            EXPECT_EQ(t.vz, 0.0f);
            EXPECT_EQ(t.alpha, 255.0f);
            EXPECT_EQ(t.fadeStep, 0.3f);
        }
    }
    EXPECT_EQ(tileList.front().x, 1016.0f);
    EXPECT_EQ(tileList.front().y, 768.0f);
    EXPECT_EQ(tileList.back().x, 8.0f);
    EXPECT_EQ(tileList.back().y, 0.0f);
    EXPECT_EQ(tileList.back().sprite, tileCount);
}

TEST_F(Finale, TileMovesOutwardsAtOnePixelPerPass) {
    setUpTileExplosion();
    // Each component of a unit vector along a diagonal, about 0.7071.
    const float d = 1.0f / std::sqrt(2.0f);
    struct Case {
        int j, k;
        float vx, vy;
    };
    // Signs are opposite to those of j and k, because positions subtract them. Tile (16, -16)
    // starts at (128, 768), left of and below the centre, so it moves by (-d, d).
    const Case cases[] = {
        {0, 5, 0, -1},  {0, -16, 0, 1}, {0, 16, 0, -1}, {7, 0, -1, 0},    {-21, 0, 1, 0},
        {21, 0, -1, 0}, {3, 3, -d, -d}, {-3, 3, d, -d}, {16, -16, -d, d}, {-1, -1, d, d},
    };
    for (const Case& c : cases) {
        const TileParticle& t = tileList[tileNumber(c.j, c.k) - 1];
        SCOPED_TRACE("j " + std::to_string(c.j) + " k " + std::to_string(c.k));
        EXPECT_NEAR(t.vx, c.vx, 1e-6);
        EXPECT_NEAR(t.vy, c.vy, 1e-6);
        // A tile on an axis must have exactly zero sideways speed. The tolerance above would
        // accept a tiny drift, which adds up over hundreds of passes.
        if (c.vx == 0) {
            EXPECT_EQ(t.vx, 0.0f);
        }
        if (c.vy == 0) {
            EXPECT_EQ(t.vy, 0.0f);
        }
    }
    for (const TileParticle& t : tileList) {
        // The centre tile starts at distance zero from the centre, so it has no outward direction
        // to check.
        if (t.sprite == centreNumber) continue;
        EXPECT_NEAR(std::hypot(t.vx, t.vy), 1.0, 1e-6);
        // Outwards: the velocity points the way the start lies from the centre.
        EXPECT_GT(t.vx * (t.x - 512) + t.vy * (t.y - 384), 0.0f);
    }
}

TEST_F(Finale, PointDistanceIsEuclidean) {
    EXPECT_EQ(pointDistance(3, 4, 0, 0), 5.0f);
    EXPECT_EQ(pointDistance(1, 1, 4, -3), 5.0f);
    EXPECT_EQ(pointDistance(-24, 0, 0, 0), 24.0f);
    EXPECT_EQ(pointDistance(7, 7, 7, 7), 0.0f);
}

TEST_F(Finale, SetUpMakesTileImageBackgroundAndSoundBeforeTilesThenPauses) {
    fake::clearLog();
    setUpTileExplosion();
    // Fourteen entries reach just as far as the creation of the first tile's sprite, which is
    // enough to prove that everything else comes before the tiles.
    const std::vector<std::string> head(fake::log().begin(), fake::log().begin() + 14);
    const std::vector<std::string> expected = {"imageCreate 1 24 24",
                                               "imageBeginDraw 1",
                                               "imageFillRect 0 0 24 24 0 0 0",
                                               "imageEndDraw",
                                               "displayPresent",
                                               "spriteSetTransparentColor 255 0 255",
                                               "spriteCreate 0 1024 1024",
                                               "spriteBeginDraw 0",
                                               "imageDraw 0 0 0 1024 768",
                                               "imageEndDraw",
                                               "sprite3dCreate 0",
                                               "sprite3dSetSize 0 1024 1024",
                                               "soundPlay 4 0",
                                               "spriteCreate 1 24 24"};
    EXPECT_EQ(head, expected);
    EXPECT_EQ(fake::log().back(), "clockSleep 2000");
    // The pause is the only thing that has moved the clock, so this also fixes the time at which
    // runExplosion would start.
    EXPECT_EQ(fake::clock(), 2000);
    EXPECT_EQ(fake::display().presents, 1);
    EXPECT_TRUE(fake::sound(4).playing);
    EXPECT_FALSE(fake::sound(5).playing);
    EXPECT_EQ(fake::transparentColor(), 0xFF00FF);

    const fake::SpriteRecord& background = fake::sprite(0);
    EXPECT_EQ(background.transparent, 0xFF00FF);
    EXPECT_EQ(background.width3d, 1024);
    EXPECT_EQ(background.height3d, 1024);
    // First, middle and last tile stand for the whole grid. Each gets its own sprite, but all
    // three are drawn from the same image 1.
    for (int number : {1, centreNumber, tileCount}) {
        const fake::SpriteRecord& s = fake::sprite(number);
        SCOPED_TRACE(number);
        EXPECT_TRUE(s.exists && s.has3d);
        EXPECT_EQ(s.width, 24);
        EXPECT_EQ(s.transparent, 0xFF00FF);
        EXPECT_EQ(s.drawn, std::vector<std::string>{"imageDraw 1 0 0 24 24"});
    }
    EXPECT_EQ(fake::image(1).drawn, std::vector<std::string>{"imageFillRect 0 0 24 24 0 0 0"});
}

TEST_F(Finale, DesktopOfAnySizeIsScaledIntoTheTopOfTheBackground) {
    fake::setDesktopSize(1920, 1200);
    // SetUp has already captured a desktop, so the new size counts only after another capture.
    imageCaptureDesktop(0);
    setUpTileExplosion();
    // The target stays 1024 by 768 whatever the source size, which leaves the lower 256 rows of
    // the 1024 by 1024 sprite without a picture.
    EXPECT_EQ(fake::sprite(0).drawn, std::vector<std::string>{"imageDraw 0 0 0 1024 768"});
}

TEST_F(Finale, TileWhoseSpriteCannotBeMadeKeepsItsPlaceAndIsNeverDrawn) {
    // Sprites 1, 500 and 1419 cover the front, the inside and the end of the list. Sprite 501 is
    // made but cannot be drawn on, which is a separate case: it keeps its number.
    fake::failures().spriteCreate = {1, 500, tileCount};
    fake::spriteFailures().spriteBeginDraw = {501};
    setUpTileExplosion();
    ASSERT_EQ(tileList.size(), size_t(tileCount));
    // A failed tile stays in the list with sprite -1, so the indexes of the tiles after it still
    // equal their number minus one.
    EXPECT_EQ(tileList[0].sprite, -1);
    EXPECT_EQ(tileList[1].sprite, 2);
    EXPECT_EQ(tileList[498].sprite, 499);
    EXPECT_EQ(tileList[499].sprite, -1);
    EXPECT_EQ(tileList[500].sprite, 501);
    EXPECT_EQ(tileList[tileCount - 1].sprite, -1);
    EXPECT_EQ(fake::logIndexOf("sprite3dCreate 500"), -1);
    EXPECT_NE(fake::logIndexOf("sprite3dCreate 501"), -1); // made also when drawing cannot start
    EXPECT_TRUE(fake::sprite(501).has3d);

    runPasses(1);
    for (const fake::SpriteDraw& d : fake::passDraws())
        EXPECT_NE(d.sprite, -1);
    // Tile 1 (bottom row) left in the first pass; nothing was released for it.
    EXPECT_EQ(tileList.front().sprite, 2);
    std::vector<int> released = fake::spritesReleased();
    // The tile without a sprite leaves like the others, but -1 must not reach spriteRelease.
    EXPECT_EQ(std::count(released.begin(), released.end(), -1), 0);
    EXPECT_EQ(fake::logIndexOf("spriteRelease -1"), -1);
}

TEST_F(Finale, EveryPassPresentsFirstAndDrawsBackgroundThenEachTileOnceInListOrder) {
    setUpAndClearLog();
    // Numbers are copied before the run, because the pass removes tiles from the list.
    std::vector<int> before;
    for (const TileParticle& t : tileList)
        before.push_back(t.sprite);
    runPasses(1);
    std::vector<std::vector<std::string>> passes = logByPass();
    // Keys from before the first pass are dropped as it begins.
    EXPECT_EQ(passes[0], (std::vector<std::string>{"soundPlay 5 0", "inputKeyboardDiscard",
                                                   "displayPresent"}));
    // Entry 0 is the background, so the tiles start at index 1.
    const std::vector<fake::SpriteDraw>& draws = fake::passDraws();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].sprite, 0);
    EXPECT_EQ(draws[0].x, 0);
    EXPECT_EQ(draws[0].y, 0);
    EXPECT_EQ(draws[0].alpha, 8);
    std::vector<int> drawn;
    for (size_t i = 1; i < draws.size(); ++i)
        drawn.push_back(draws[i].sprite);
    std::vector<int> expected = before;
    // The centre tile is removed without being drawn, unlike the bottom row, whose tiles are drawn
    // once more in the pass in which they leave.
    expected.erase(std::find(expected.begin(), expected.end(), centreNumber));
    EXPECT_EQ(drawn, expected);     // every tile once, none skipped by a removal before it
    EXPECT_EQ(draws[1].alpha, 255); // 254.7 to the nearest
}

TEST_F(Finale, BottomRowAndCentreTileLeaveInTheFirstPass) {
    setUpAndClearLog();
    runPasses(1);
    // Releases follow list order. In column 0 the bottom tile 694 comes before the centre tile
    // 710, which is why the centre is added after it.
    std::vector<int> expectedReleases;
    for (int j = -21; j <= 21; ++j) {
        expectedReleases.push_back(tileNumber(j, -16));
        if (j == 0) expectedReleases.push_back(centreNumber);
    }
    EXPECT_EQ(fake::spritesReleased(), expectedReleases);
    // 43 tiles of the bottom row and the centre tile make 44.
    EXPECT_EQ(tileList.size(), size_t(tileCount - 44));
    for (const fake::SpriteDraw& d : fake::passDraws()) {
        if (d.sprite == 0) continue;
        // k = -16 is the first row of each column, so those numbers are 1, 34, 67 and so on.
        bool bottom = (d.sprite - 1) % 33 == 0;
        if (bottom) {
            // These tiles start at y 768 and move down, so one step already takes them past the
            // bound.
            EXPECT_GE(d.y, 768) << d.sprite; // drawn once, just below the display
        }
    }
    EXPECT_EQ(tileWithSprite(centreNumber), nullptr);
    EXPECT_EQ(tileList.front().sprite, tileNumber(-21, -15));
}

// Tile (3, 2) shows why 553 is the limit: it starts at x 440 and moves left by about 0.83205 per
// pass. After 552 passes it is at about -19.29, still inside the left bound of -20, and after 553
// at about -20.12.
TEST_F(Finale, AllTilesHaveLeftAfter553Passes) {
    setUpAndClearLog();
    runPasses(552);
    EXPECT_FALSE(tileList.empty());
    for (const TileParticle& t : tileList)
        EXPECT_GT(t.alpha, 89.0f);
    fake::reset();
    SetUp();
    setUpAndClearLog();
    runPasses(553);
    EXPECT_TRUE(tileList.empty());
    EXPECT_EQ(fake::spritesReleased().size(), size_t(tileCount));
}

// A tile leaves by its top-left corner: wholly outside at the right and bottom,
// while still partly seen at the top (y < -10) and left (x < -20).
TEST_F(Finale, TileLeavesAtEachEdgeInThePassItCrossesTheBound) {
    struct Case {
        const char* edge;
        float x, y, vx, vy;
        int lastPassInList; // the tile is in tileList after this many passes, gone after one more
    };
    // Standing exactly on a bound still counts as inside. The right tile goes 1022, 1023, 1024 and
    // leaves at 1025; the slow one reaches -20.0 after two passes and leaves at -20.25. NAN
    // compares false with any bound, so a plain test for being outside would keep that tile for
    // good.
    const Case cases[] = {
        {"right", 1021, 100, 1, 0, 3},           {"left", -17, 100, -1, 0, 3},
        {"bottom", 100, 765, 0, 1, 3},           {"top", 100, -7, 0, -1, 3},
        {"left, slow", -19.5f, 0, -0.25f, 0, 2}, {"not a number", NAN, 0, 0, 0, 0},
    };
    auto tile = [](const Case& c) {
        return TileParticle{.x = c.x,
                            .y = c.y,
                            .z = 0,
                            .vx = c.vx,
                            .vy = c.vy,
                            .vz = 0,
                            .alpha = 255,
                            .fadeStep = 0.3f,
                            .sprite = 7};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        // The tile that is not a number leaves in the first pass, so it has no earlier state to
        // check.
        if (c.lastPassInList > 0) {
            SetUp();
            setUpAndClearLog();
            tileList = {tile(c)};
            runPasses(c.lastPassInList);
            EXPECT_EQ(tileList.size(), 1u);
        }
        // Starts afresh instead of adding one pass, since the run above has already moved the tile
        // and used up its limit.
        SetUp();
        setUpAndClearLog();
        tileList = {tile(c)};
        runPasses(c.lastPassInList + 1);
        EXPECT_TRUE(tileList.empty());
        EXPECT_EQ(fake::spritesReleased(), std::vector<int>{7});
    }
}

TEST_F(Finale, RemovalsAnywhereInTheListNeitherSkipNorRepeatTheNextTile) {
    const TileParticle stays{100, 100, 0, 1, 0, 0, 255, 0.3f, 0};
    // Starts on the bottom bound, so its first step to y 769 removes it.
    const TileParticle leaves{100, 768, 0, 0, 1, 0, 255, 0.3f, 0};
    struct Case {
        std::vector<bool> leaving;
    };
    // Covers removal at the front, in the middle and at the end, two neighbours in a row, and the
    // whole list. Neighbours matter most: the second one is missed if the loop steps on after an
    // erase.
    const Case cases[] = {{{true, false, false}},       {{false, true, false}},
                          {{false, false, true}},       {{true, true, false, true}},
                          {{false, true, true, false}}, {{true, true, true}}};
    for (const Case& c : cases) {
        SetUp();
        setUpAndClearLog();
        std::vector<TileParticle> tiles; // in place of the set-up's
        std::vector<int> drawnExpected = {0}, kept, released;
        for (size_t i = 0; i < c.leaving.size(); ++i) {
            TileParticle t = c.leaving[i] ? leaves : stays;
            t.sprite = int(i) + 1;
            tiles.push_back(t);
            // Leaving tiles are expected here too, because the draw comes before the removal.
            drawnExpected.push_back(t.sprite);
            (c.leaving[i] ? released : kept).push_back(t.sprite);
        }
        tileList = tiles;
        runPasses(1);
        std::vector<int> drawn, left;
        for (const fake::SpriteDraw& d : fake::passDraws())
            drawn.push_back(d.sprite);
        for (const TileParticle& t : tileList)
            left.push_back(t.sprite);
        EXPECT_EQ(drawn, drawnExpected);
        EXPECT_EQ(left, kept);
        EXPECT_EQ(fake::spritesReleased(), released);
    }
}

TEST_F(Finale, PositionAndAlphaAreDrawnToTheNearestWithHalvesToEven) {
    setUpAndClearLog();
    tileList = {TileParticle{.x = 10,
                             .y = 20,
                             .z = 0,
                             .vx = 0.5f,
                             .vy = -0.5f,
                             .vz = 0,
                             .alpha = 102.5f,
                             .fadeStep = 1.0f,
                             .sprite = 3}};
    // The first drawn value already includes one step, so the sequence starts at 10.5 and not at
    // 10. Halves go to the even neighbour: 10.5 gives 10, but 11.5 gives 12.
    const int expectedX[] = {10, 11, 12, 12, 12};    // 10.5 11 11.5 12 12.5
    const int expectedY[] = {20, 19, 18, 18, 18};    // 19.5 19 18.5 18 17.5
    const int expectedA[] = {102, 100, 100, 98, 98}; // 101.5 100.5 99.5 98.5 97.5
    std::vector<fake::SpriteDraw> seen;
    fake::onExamination([&](int e) {
        // At examination e the draws still belong to pass e - 1, so the first examination has
        // nothing to collect. Index 1 skips the background.
        if (e > 1) seen.push_back(fake::passDraws().at(1));
    });
    runPasses(5);
    // The refresh after pass 5 throws before the callback can collect that pass, so its draw is
    // taken here.
    seen.push_back(fake::passDraws().at(1));
    ASSERT_EQ(seen.size(), 5u);
    for (int pass = 0; pass < 5; ++pass) {
        SCOPED_TRACE(pass + 1);
        EXPECT_EQ(seen[pass].sprite, 3);
        EXPECT_EQ(seen[pass].x, expectedX[pass]);
        EXPECT_EQ(seen[pass].y, expectedY[pass]);
        EXPECT_EQ(seen[pass].alpha, expectedA[pass]);
    }
}

TEST_F(Finale, PassThatCannotBeginMovesNothingButTheLevelGoesOn) {
    setUpAndClearLog();
    const std::vector<TileParticle> before = tileList;
    fake::spriteFailures().passesFailing = 3;
    // A duration of 0 starts the fade at once, so the level falls in each of the three passes even
    // though none of them can draw.
    runPasses(3, 0);
    ASSERT_EQ(tileList.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(tileList[i].x, before[i].x);
    EXPECT_EQ(fake::passesBegun(), 0);
    // 100 less three steps of 0.5. The volume rounds this half down to the even 98.
    EXPECT_EQ(finale.level, 98.5f);
    EXPECT_EQ(fake::sound(4).volume, 98);
}

// Volume at a level of 100 - n/2, to the nearest with halves to even.
int volumeAfterSteps(int n) {
    // Works in half units to stay with whole numbers. An odd value is a half: n = 3 gives 197,
    // below is 98 and even, so 98; n = 1 gives 199, below is 99 and odd, so 100.
    int twice = 200 - n;
    if (twice % 2 == 0) return twice / 2;
    int below = (twice - 1) / 2;
    return below % 2 == 0 ? below : below + 1;
}

// With 16 ms per pass and 10100 ms: volumes go to 100 in the first pass at or
// after entry + 10000 ms (pass 625), the level falls from the first pass at or
// after entry + 10100 ms (pass 632), and the 200th falling pass ends the finale.
TEST_F(Finale, VolumesHold60ThenRiseTo100AndFadeToZeroOver200Passes) {
    setUpAndClearLog();
    fake::setAutoAdvance(16);
    // Read after the set-up's pause, because endAt counts from the start of runExplosion.
    const int entry = fake::clock();
    EXPECT_EQ(runExplosion(10100), 0);
    EXPECT_EQ(finale.endAt, entry + 10100);
    EXPECT_EQ(finale.level, 0.0f);
    EXPECT_EQ(finale.done, 1);
    std::vector<std::vector<std::string>> passes = logByPass();
    // 631 passes before the fade, 200 within it, and entry 0 for the calls before the first
    // refresh.
    ASSERT_EQ(passes.size(), size_t(631 + 200 + 1));
    for (size_t pass = 1; pass < passes.size(); ++pass) {
        std::vector<std::string> volumes;
        for (const std::string& e : passes[pass])
            if (e.rfind("soundSetVolume", 0) == 0) volumes.push_back(e);
        // Pass 625 falls at 625 * 16 = 10000 ms. Pass 631 is at 10096 ms, still too early for the
        // fade, and pass 632 at 10112 ms takes the first step.
        int expected = pass < 625 ? -1 : pass < 632 ? 100 : volumeAfterSteps(int(pass) - 631);
        SCOPED_TRACE("pass " + std::to_string(pass));
        if (expected < 0) {
            EXPECT_TRUE(volumes.empty());
            continue;
        }
        std::string v = " " + std::to_string(expected);
        EXPECT_EQ(volumes,
                  (std::vector<std::string>{"soundSetVolume 4" + v, "soundSetVolume 5" + v}));
    }
    EXPECT_EQ(fake::sound(4).volume, 0);
    EXPECT_EQ(fake::sound(5).volume, 0);
    EXPECT_EQ(volumeAfterSteps(1), 100); // 99.5
    EXPECT_EQ(volumeAfterSteps(3), 98);  // 98.5
    EXPECT_EQ(volumeAfterSteps(5), 98);  // 97.5
    EXPECT_EQ(fake::sound(5).playCount, 1);
}

TEST_F(Finale, ShortDurationSetsVolumesInTheFirstPass) {
    struct Case {
        int durationMs;
        int firstPassVolume; // -1: none set
        float levelAfter;
    };
    // The rise comes 100 ms before the end. With the clock standing at the start, 101 ms leaves it
    // 1 ms away, 100 ms meets it exactly, and 0 also takes the first fade step, to 99.5, which
    // still rounds to 100.
    const Case cases[] = {{101, -1, 100.0f}, {100, 100, 100.0f}, {1, 100, 100.0f}, {0, 100, 99.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.durationMs);
        SetUp();
        setUpAndClearLog();
        runPasses(1, c.durationMs);
        EXPECT_EQ(finale.level, c.levelAfter);
        EXPECT_EQ(fake::sound(4).volume, c.firstPassVolume < 0 ? 60 : c.firstPassVolume);
        EXPECT_EQ(fake::sound(5).volume, c.firstPassVolume < 0 ? 60 : c.firstPassVolume);
    }
}

TEST_F(Finale, FullRunWithoutClockEndsWithThe200thFadePassWhichStillDraws) {
    setUpAndClearLog();
    runExplosion(0);
    EXPECT_EQ(fake::keyboardExaminations(), 200);
    // One present comes from the set-up and one from each pass.
    EXPECT_EQ(fake::display().presents, 1 + 200);
    EXPECT_FALSE(tileList.empty());      // 200 passes are too few for every tile to leave
    EXPECT_EQ(fake::passesBegun(), 200); // the pass that reaches 0 still draws
}

TEST_F(Finale, EscapeEndsOnlyOnANewPressAndRelease) {
    setUpAndClearLog();
    fake::scriptIdleExaminations(2);
    fake::tapKeys({key::escape}); // held at examination 3, up at 4
    EXPECT_EQ(runExplosion(10100), 0);
    EXPECT_EQ(fake::keyboardExaminations(), 4);
    // The pass that sees the release still draws before the finale ends.
    EXPECT_EQ(fake::passesBegun(), 4);
    EXPECT_EQ(fake::releasesReported(), std::vector<int>{key::escape});
    EXPECT_EQ(fake::sound(4).volume, 60); // left as they were
}

TEST_F(Finale, EscapeTakenBeforeOrPressedOnlyDuringThePauseDoesNotEndIt) {
    // The press that started the finale: its release was already taken.
    inputKeyboardInit();
    // Press and release are each seen by a refresh and the release is asked for, so it is used up
    // before the finale starts.
    fake::keyDown(key::escape);
    inputKeyboardRefresh();
    EXPECT_FALSE(inputKeyReleased(key::escape));
    fake::keyUp(key::escape);
    inputKeyboardRefresh();
    EXPECT_TRUE(inputKeyReleased(key::escape));
    setUpTileExplosion();
    // A quick tap within the pause, which the keyboard's events still hold.
    fake::tapUnseen(key::escape);
    fake::clearLog();
    // runExplosion discards waiting keyboard events before its first pass, which drops the tap.
    // Without that, the finale would end at once instead of running its 200 fade passes.
    runExplosion(0);
    EXPECT_EQ(finale.done, 1);
    EXPECT_EQ(std::count(fake::log().begin(), fake::log().end(), "inputKeyboardRefresh"), 200);
    EXPECT_TRUE(fake::releasesReported() == std::vector<int>{key::escape}); // only the first
}

// The same quick tap between two passes is the speaker's: it ends the finale.
TEST_F(Finale, QuickEscapeTapBetweenTwoPassesEndsIt) {
    setUpAndClearLog();
    fake::onExamination([](int examination) {
        if (examination == 3) fake::tapUnseen(key::escape);
    });
    runExplosion(10100);
    EXPECT_EQ(fake::keyboardExaminations(), 4);
    EXPECT_EQ(fake::releasesReported(), std::vector<int>{key::escape});
    // done stays 0 when Escape ends the finale; it becomes 1 only when the fade has run out.
    EXPECT_EQ(finale.done, 0);
}

TEST_F(Finale, EscapeIsNotTestedInThePassThatEndsTheFade) {
    setUpAndClearLog();
    fake::scriptIdleExaminations(198);
    fake::tapKeys({key::escape}); // held at 199, up at 200: the last pass
    runExplosion(0);
    EXPECT_EQ(fake::keyboardExaminations(), 200);
    // The release is there in pass 200, but the finished fade ends the loop before the key is
    // asked for.
    EXPECT_TRUE(fake::releasesReported().empty());
}

} // namespace
