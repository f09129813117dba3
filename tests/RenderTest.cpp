/*
 * Checks drawing pixel by pixel, from single block copies through sprites to whole frames, and
 * then the bitmaps, icons and font that feed them. A typical test draws on one canvas, keeps an
 * untouched or separately built one beside it, and asks ChangedBlock where the two differ. The
 * sprite tests need the copy rules to hold, and the frame tests build their expected sky with the
 * same copy call, so a fault in copying shows up in all three. The later tests read the stored
 * files from the source tree, compare them with what is built into the program, and feed damaged
 * copies to the decoders.
 */
#include "TestSupport.h"

#include "platform/BmpDecoder.h"
#include "platform/Resources.h"
#include "platform/SystemFont.h"
#include "res/EmbeddedFiles.h"
#include "res/ResourceIds.h"
#include "session/FramePainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using Access = GameTestAccess;

// The smallest rectangle holding every pixel that differs between two
// bitmaps of one size; nothing when they agree.
std::optional<CRect> ChangedBlock(const CBitmap& before, const CBitmap& after)
{
    // All four edges are inclusive, so a single differing pixel gives left equal to right and top
    // equal to bottom. The loops run over the second bitmap's size, so the first must be at least
    // as large. A pixel rewritten with its old value doesn't count as changed.
    std::optional<CRect> block;
    for (int y = 0; y < after.Height(); ++y) {
        for (int x = 0; x < after.Width(); ++x) {
            if (before.At(x, y) == after.At(x, y))
                continue;
            if (!block)
                block = CRect{x, y, x, y};
            block->left = std::min(block->left, x);
            block->top = std::min(block->top, y);
            block->right = std::max(block->right, x);
            block->bottom = std::max(block->bottom, y);
        }
    }
    return block;
}

bool Within(const CRect& inner, const CRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST(BitBlt, ChangesOnlyPixelsWhoseSourceLiesInsideTheSourceBitmap)
{
    Canvas target(100, 100);
    Canvas source(25, 35, kWhite);
    Canvas before(100, 100);
    // The copy asks for 50 x 70 from a source of 25 x 35, so it must end at column 10 + 25 - 1 =
    // 34 and row 20 + 35 - 1 = 54.
    target.surface.BitBlt(10, 20, 50, 70, source.surface, 0, 0, SRCCOPY);
    EXPECT_EQ(ChangedBlock(before.bitmap, target.bitmap), (CRect{10, 20, 34, 54}));
}

TEST(BitBlt, ClipsAtEveryEdgeOfTheDestination)
{
    Canvas target(40, 40);
    Canvas source(50, 50, kWhite);
    Canvas before(40, 40);
    // Columns -10 to 39 and rows 30 to 79 are covered by the source, and the target keeps columns
    // 0 to 39 and rows 30 to 39 of them.
    target.surface.BitBlt(-10, 30, 50, 70, source.surface, 0, 0, SRCCOPY);
    EXPECT_EQ(ChangedBlock(before.bitmap, target.bitmap), (CRect{0, 30, 39, 39}));
    target.surface.BitBlt(1000, 1000, 50, 70, source.surface, 0, 0, SRCCOPY);
    // Adding the width to this x would overflow an int, and the next call puts the source start at
    // the other extreme. Neither may write a pixel, so the block checked below is still that of
    // the first copy.
    target.surface.BitBlt(std::numeric_limits<int>::max(), 0, 50, 70, source.surface, 0, 0, SRCCOPY);
    target.surface.BitBlt(0, 0, 50, 70, source.surface, std::numeric_limits<int>::min(), 0, SRCCOPY);
    EXPECT_EQ(ChangedBlock(before.bitmap, target.bitmap), (CRect{0, 30, 39, 39}));
}

// One pixel of source and destination and what the operation must make of them; the test fills
// whole canvases with them and reads the middle pixel.
struct RasterCase {
    std::uint32_t op;
    Pixel source;
    Pixel destination;
    Pixel result;
};

class BitBltRasterOps : public testing::TestWithParam<RasterCase> {};

TEST_P(BitBltRasterOps, CombineBitwiseOnThePixelValue)
{
    const RasterCase& c = GetParam();
    Canvas target(3, 3, c.destination);
    Canvas source(3, 3, c.source);
    target.surface.BitBlt(0, 0, 3, 3, source.surface, 0, 0, c.op);
    EXPECT_EQ(target.bitmap.At(1, 1), c.result);
}

// The pairs are chosen so that AND and OR differ in each colour byte: 0x0F and 0x3C give 0x0C with
// AND and 0x3F with OR. The last two rows are what masking rests on: black blots the target out
// under AND and leaves it alone under OR.
INSTANTIATE_TEST_SUITE_P(Ops, BitBltRasterOps,
                         testing::Values(RasterCase{SRCCOPY, 0xFF123456, kMarker, 0xFF123456},
                                         RasterCase{SRCAND, 0xFF0F0F0F, 0xFF3C3C3C, 0xFF0C0C0C},
                                         RasterCase{SRCPAINT, 0xFF0F0F0F, 0xFF3C3C3C, 0xFF3F3F3F},
                                         RasterCase{SRCAND, kBlack, kMarker, kBlack},
                                         RasterCase{SRCPAINT, kBlack, kMarker, kMarker}));

TEST(BitBlt, TheSeventyFirstMaskRowNeverReachesTheTarget)
{
    Canvas target(50, 100);
    Canvas mask(50, 71, kWhite);
    // The last of the mask's 71 rows is black and the rest white. White under AND changes nothing,
    // so a copy that ran one row past the 70 asked for would show as a black line. The fighter's
    // mask files have this extra row too.
    std::fill_n(mask.bitmap.MutableRow(70), 50, kBlack);
    Canvas before(50, 100);
    target.surface.BitBlt(0, 0, 50, 70, mask.surface, 0, 0, SRCAND);
    EXPECT_EQ(ChangedBlock(before.bitmap, target.bitmap), std::nullopt);
}

TEST(BitBlt, AMaskedCopyOfALoadedBitmapLeavesTheResourceAlone)
{
    CBitmap first;
    CBitmap second;
    ASSERT_TRUE(first.LoadBitmap(IDB_MISSILE));
    // Both copies are loaded before either is drawn on, so pixels shared between them would turn
    // black in both.
    ASSERT_TRUE(second.LoadBitmap(IDB_MISSILE));
    CSurface surface;
    surface.SelectBitmap(&first);
    Canvas black(25, 35, kBlack);
    surface.BitBlt(0, 0, 25, 35, black.surface, 0, 0, SRCAND);
    EXPECT_EQ(first.At(12, 17), kBlack);
    EXPECT_NE(second.At(12, 17), kBlack);
}

// Sprites: what each kind may change on the target, and where.
struct SpriteCase {
    const char* name;
    bool missile;
    std::int32_t kind;
    int imageId;
    int footprintId;
    CRect block; // relative to (x, y + offset)
};

std::unique_ptr<CZelObject> Make(const SpriteCase& c)
{
    // The kind is ignored for missiles; the flag alone picks the class.
    if (c.missile)
        return std::make_unique<CMissile>();
    return std::make_unique<CFighter>(c.kind);
}

void DrawObject(CZelObject& object, CSurface& surface, int scroll)
{
    // Whatever is not a missile is taken to be a fighter without a check, which holds because Make
    // builds just these two.
    if (auto* missile = dynamic_cast<CMissile*>(&object))
        missile->Draw(surface, scroll);
    else
        static_cast<CFighter&>(object).Draw(surface, scroll);
}

class SpriteDrawing : public testing::TestWithParam<SpriteCase> {};

TEST_P(SpriteDrawing, ChangesOnlyItsOwnBlockAtHalfSizeFromThePosition)
{
    const SpriteCase& c = GetParam();
    // The offset is added to y alone: the player at (400, 300) with offset 250 may change columns
    // 375 to 424 and rows 525 to 594.
    for (const int offset : {0, 250}) {
        SCOPED_TRACE(offset);
        Canvas target(800, 1300);
        Canvas before(800, 1300);
        auto object = Make(c);
        object->SetPosition(400, 300);
        DrawObject(*object, target.surface, offset);
        const auto changed = ChangedBlock(before.bitmap, target.bitmap);
        ASSERT_TRUE(changed.has_value());
        const CRect block{400 + c.block.left, 300 + offset + c.block.top, 400 + c.block.right,
                          300 + offset + c.block.bottom};
        // The changes need only lie inside the block, since a silhouette doesn't have to touch its
        // edges. The check before this one keeps a sprite that draws nothing from passing.
        EXPECT_TRUE(Within(*changed, block));
        EXPECT_TRUE(object->IsAlive());
    }
}

TEST_P(SpriteDrawing, SilhouetteTakesTheImageExactlyAndTheRestIsUntouched)
{
    const SpriteCase& c = GetParam();
    const auto image = resources::Bitmap(c.imageId);
    const auto footprint = resources::Bitmap(c.footprintId);
    ASSERT_TRUE(image && footprint);
    Canvas target(200, 200);
    auto object = Make(c);
    object->SetPosition(100, 100);
    DrawObject(*object, target.surface, 0);
    // A snapshot of the first draw, kept for the comparison with the second one at the end.
    Canvas firstDraw(200, 200);
    firstDraw.surface.BitBlt(0, 0, 200, 200, target.surface, 0, 0, SRCCOPY);

    int silhouettePixels = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const Pixel shown = target.bitmap.At(100 + c.block.left + x, 100 + c.block.top + y);
            // Black in the footprint marks the sprite's solid part. The loops follow the image's
            // height, so the extra row of the fighter's 71-row footprint is not looked at.
            if (footprint->pixels[std::size_t(y) * footprint->width + x] == kBlack) {
                EXPECT_EQ(shown, image->pixels[std::size_t(y) * image->width + x]) << x << "," << y;
                ++silhouettePixels;
            } else {
                EXPECT_EQ(shown, kMarker) << x << "," << y;
            }
        }
    }
    // Guards against an almost empty footprint, with which the loop would pass having compared
    // hardly any image pixels. For the player more than 50 * 70 / 4 = 875 are needed.
    EXPECT_GT(silhouettePixels, image->width * image->height / 4);

    // The first draw blackened the image around the silhouette; a second
    // draw over the first gives the same pixels.
    DrawObject(*object, target.surface, 0);
    EXPECT_EQ(ChangedBlock(firstDraw.bitmap, target.bitmap), std::nullopt);
}

// Each block is as large as its image: columns -25 to 24 and rows -25 to 44 make the player's 50 x
// 70. The case with kind 0 expects any such fighter to look like an enemy.
INSTANTIATE_TEST_SUITE_P(
    Sets, SpriteDrawing,
    testing::Values(SpriteCase{"Player", false, KIND_PLAYER, IDB_FIGHTER, IDB_FIGHTER_FOOTPRINT, {-25, -25, 24, 44}},
                    SpriteCase{"Enemy", false, KIND_ENEMY, IDB_ENEMY, IDB_ENEMY_FOOTPRINT, {-20, -20, 19, 19}},
                    SpriteCase{"OtherKind", false, 0, IDB_ENEMY, IDB_ENEMY_FOOTPRINT, {-20, -20, 19, 19}},
                    SpriteCase{"Missile", true, 0, IDB_MISSILE, IDB_MISSILE_FOOTPRINT, {-15, -15, 9, 19}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpriteDrawing, AnObjectOnItsLimitIsDrawnAndOnePastItDiesUndrawn)
{
    Canvas target(900, 700);
    Canvas before(900, 700);
    CFighter onEdge(KIND_ENEMY);
    onEdge.SetPosition(800, 300);
    onEdge.Draw(target.surface, 0);
    EXPECT_TRUE(onEdge.IsAlive());
    EXPECT_TRUE(ChangedBlock(before.bitmap, target.bitmap).has_value());

    Canvas untouched(900, 700);
    CFighter past(KIND_ENEMY);
    past.SetPosition(800, 300);
    // The position stays the same and the right limit moves to 799, so 800 is now one past it.
    // Drawing is what applies the limit: it marks the object dead and leaves the target alone.
    past.SetLimits(CRect{0, 0, 799, 600});
    past.Draw(untouched.surface, 0);
    EXPECT_FALSE(past.IsAlive());
    EXPECT_EQ(ChangedBlock(before.bitmap, untouched.bitmap), std::nullopt);
}

// Frames: one paint of the view on an 800 x 600 target.
class FrameTest : public testing::Test {
protected:
    FrameTest() : m_target(frame::kWidth, frame::kHeight) {}

    // The scroll goes in by reference and moves on before the sky is drawn, so after a call
    // m_scrollY is the first background row on show.
    void Paint() { frame::Paint(m_game, m_scrollY, m_target.surface); }

    // The rows of the background that the view shows from `firstRow`.
    static std::unique_ptr<Canvas> BackgroundFrom(int firstRow)
    {
        // The expected sky comes straight from the background resource, so a frame with nothing on
        // it must equal it in every pixel.
        auto expected = std::make_unique<Canvas>(frame::kWidth, frame::kHeight);
        CBitmap background;
        background.LoadBitmap(IDB_BACKGROUND);
        CSurface source;
        source.SelectBitmap(&background);
        expected->surface.BitBlt(0, 0, frame::kWidth, frame::kHeight, source, 0, firstRow, SRCCOPY);
        return expected;
    }

    // A dead fighter is not drawn, which leaves the sky bare for comparison.
    void HideFighter() { Access::Fighter(m_game).SetAlive(false); }
    void CheckScoreLineShowsOnlyWithAMissile();

    CGame m_game;
    std::int32_t m_scrollY = 0;
    Canvas m_target;
};

TEST_F(FrameTest, ScrollRunsTenRowsAPaintThroughASeventyPaintCycle)
{
    HideFighter();
    for (int paint = 1; paint <= 71; ++paint) {
        Paint();
        // Paint 1 shows row 10, paint 69 row 690, paint 70 wraps to 0 and paint 71 is back at 10.
        // At 690 the view ends on row 1289, still inside the background's 1300.
        const int firstRow = (paint * 10) % 700;
        ASSERT_EQ(m_scrollY, firstRow);
        if (paint == 1 || paint == 69 || paint == 70 || paint == 71) {
            SCOPED_TRACE(paint);
            EXPECT_EQ(ChangedBlock(BackgroundFrom(firstRow)->bitmap, m_target.bitmap), std::nullopt);
        }
    }
}

TEST_F(FrameTest, ObjectsLandAtTheirGameCoordinatesWhateverTheScroll)
{
    Access::AddEnemy(m_game, CPoint{200, 300});
    HideFighter();
    for (const int scroll : {0, 290, 680}) {
        SCOPED_TRACE(scroll);
        m_scrollY = scroll;
        Paint();
        const auto changed = ChangedBlock(BackgroundFrom(m_scrollY)->bitmap, m_target.bitmap);
        ASSERT_TRUE(changed.has_value());
        // The enemy at (200, 300) fills the same block at all three scrolls, 20 pixels to each
        // side of it. Were the scroll added to its y, it would move down the view.
        EXPECT_TRUE(Within(*changed, CRect{180, 280, 219, 319}));
    }
}

TEST_F(FrameTest, EverPaintStartsFromAnUnmarkedSky)
{
    Paint();
    HideFighter();
    // Puts the scroll back so that the second paint shows the same rows as the first, where any
    // trace of the fighter drawn into the background itself would be seen.
    m_scrollY = 0;
    Paint();
    EXPECT_EQ(ChangedBlock(BackgroundFrom(10)->bitmap, m_target.bitmap), std::nullopt);
}

TEST_F(FrameTest, ScoreLineShowsOnlyWhileAPlayerMissileIsInTheList)
{
    for (const int score : {0, 1230}) {
        SCOPED_TRACE(score);
        m_game.AddScore(0, true);
        m_game.AddScore(score, false);
        // The helper removes the missile it adds, so the second score starts from an empty list as
        // the first did.
        CheckScoreLineShowsOnlyWithAMissile();
    }
}

void FrameTest::CheckScoreLineShowsOnlyWithAMissile()
{
    HideFighter();
    const CRect scoreArea{10, 10, 200, 40};
    // The helper paints three times: with no missile, with a dead one, and after its removal.
    // Since each paint moves the scroll on, the expected sky is built anew from m_scrollY.
    Paint();
    EXPECT_EQ(ChangedBlock(BackgroundFrom(m_scrollY)->bitmap, m_target.bitmap), std::nullopt);

    // A dead missile still in the list is not drawn, but the score is.
    Access::AddMissile(Access::PlayerMissiles(m_game), CPoint{700, 500}, false);
    Paint();
    const auto changed = ChangedBlock(BackgroundFrom(m_scrollY)->bitmap, m_target.bitmap);
    ASSERT_TRUE(changed.has_value());
    // The missile lies at (700, 500), far from the score area, so drawing it would break this
    // check.
    EXPECT_TRUE(Within(*changed, scoreArea));
    // The text starts at (10, 10); the slack allows for blank columns and rows before the first
    // ink.
    EXPECT_LE(changed->left, 12);
    EXPECT_LE(changed->top, 14);
    // Drawn in the system font, over the sky: the changed pixels are its ink.
    const std::string line = "SCORE: " + std::to_string(m_game.GetScore());
    // The line is drawn once more on a white bitmap, where black pixels can only be ink. The frame
    // must be black at exactly those places and show the sky at the others.
    CBitmap expected;
    expected.Create(frame::kWidth, frame::kHeight, kWhite);
    CSystemFont::Default().Draw(expected, CPoint{10, 10}, line, false);
    const auto sky = BackgroundFrom(m_scrollY);
    for (int y = 0; y < frame::kHeight; ++y)
        for (int x = 0; x < frame::kWidth; ++x)
            ASSERT_EQ(m_target.bitmap.At(x, y), expected.At(x, y) == kBlack ? kBlack : sky->bitmap.At(x, y))
                << x << ", " << y;

    m_game.RemoveDead();
    Paint();
    EXPECT_EQ(ChangedBlock(BackgroundFrom(m_scrollY)->bitmap, m_target.bitmap), std::nullopt);
}

// Two games are needed, because the missile hides the centre of the enemy under it: the first
// shows a missile over the rest, the second, without missiles, an enemy over the fighter.
TEST_F(FrameTest, LaterListsCoverEarlierOnes)
{
    // Fighter, enemy, enemy missile and player missile all at one place: the
    // player missile's centre must show on top.
    Access::PlaceFighter(m_game, CPoint{400, 400});
    Access::AddEnemy(m_game, CPoint{400, 400});
    Access::AddMissile(Access::EnemyMissiles(m_game), CPoint{400, 400});
    Paint();
    const auto enemyMissile = resources::Bitmap(IDB_MISSILE);
    // A missile's corner lies 15 pixels left of and above its position, so (400, 400) shows row
    // 15, column 15 of an image 25 wide. For the enemy below it is row 20, column 20 of 40.
    EXPECT_EQ(m_target.bitmap.At(400, 400), enemyMissile->pixels[15 * 25 + 15]);

    Canvas withoutMissiles(frame::kWidth, frame::kHeight);
    CGame enemyOverFighter;
    Access::PlaceFighter(enemyOverFighter, CPoint{400, 400});
    Access::AddEnemy(enemyOverFighter, CPoint{400, 400});
    std::int32_t scroll = 0;
    frame::Paint(enemyOverFighter, scroll, withoutMissiles.surface);
    const auto enemy = resources::Bitmap(IDB_ENEMY);
    EXPECT_EQ(withoutMissiles.bitmap.At(400, 400), enemy->pixels[20 * 40 + 20]);
}

// Both sides' missiles share one sprite, so the player's is drawn a few rows
// lower: where the two overlap with different colours, the player's shows.
TEST_F(FrameTest, PlayerMissilesCoverEnemyMissiles)
{
    HideFighter();
    constexpr int kShift = 6;
    Access::AddMissile(Access::EnemyMissiles(m_game), CPoint{400, 400});
    Access::AddMissile(Access::PlayerMissiles(m_game), CPoint{400, 400 + kShift});
    Paint();
    const auto image = resources::Bitmap(IDB_MISSILE);
    const auto footprint = resources::Bitmap(IDB_MISSILE_FOOTPRINT);
    // A sprite's corner lies 15 pixels left of and above its centre.
    constexpr int kHalf = 15;
    const int width = image->width;
    int compared = 0;
    for (int row = kShift; row < image->height; ++row) {
        // Both indexes name the same screen pixel in the middle column. For row 10 the screen row
        // is 395: the enemy's sprite is at its row 10, index 265, and the player's, six rows
        // lower, at its row 4, index 115.
        const int enemyAt = row * width + kHalf;
        const int playerAt = (row - kShift) * width + kHalf;
        const bool bothSolid = footprint->pixels[enemyAt] == kBlack && footprint->pixels[playerAt] == kBlack;
        // Where either sprite is see-through or both have the same colour, the pixel can't tell
        // which one is on top.
        if (!bothSolid || image->pixels[enemyAt] == image->pixels[playerAt])
            continue;
        ++compared;
        EXPECT_EQ(m_target.bitmap.At(400, 400 - kHalf + row), image->pixels[playerAt]) << "row " << row;
    }
    // Without one telling row the loop would have proved nothing.
    EXPECT_GT(compared, 0);
}

// The stored bitmap files themselves.
struct StoredBitmap {
    // The name must begin with the resource id, which one of the tests reads from it.
    const char* file;
    int width;
    int height;
    int bitsPerPixel;
};

class BitmapFiles : public testing::TestWithParam<StoredBitmap> {};

std::vector<std::uint8_t> ReadSourceFile(const std::string& path)
{
    // A file that can't be opened gives an empty vector rather than an error, so tests that need
    // its bytes check the size first.
    std::ifstream in(std::string(ZELVORA_SOURCE_DIR) + "/" + path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_P(BitmapFiles, AreUncompressedWithTheirSizeAndDepth)
{
    const StoredBitmap& c = GetParam();
    const auto bytes = ReadSourceFile(std::string("res/bitmaps/") + c.file);
    ASSERT_GE(bytes.size(), 54u);
    // Builds a number from four bytes, lowest first. The length check above covers the furthest
    // read here, which ends at byte 33.
    auto u32 = [&](int at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24; };
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32(18), c.width);
    EXPECT_EQ(u32(22), c.height);
    EXPECT_EQ(bytes[28] | bytes[29] << 8, c.bitsPerPixel);
    EXPECT_EQ(u32(30), 0);
    const auto decoded = DecodeBmp(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, c.width);
    EXPECT_EQ(decoded->height, c.height);
}

// The game draws the pixels that the build decoded from these files, from
// the start of a cache line.
TEST_P(BitmapFiles, AreBuiltIntoTheProgramDecoded)
{
    const StoredBitmap& c = GetParam();
    const auto decoded = DecodeBmp(ReadSourceFile(std::string("res/bitmaps/") + c.file));
    // The conversion stops at the first character that isn't a digit, so "132-fighter.bmp" asks
    // for resource 132.
    const auto built = resources::Bitmap(std::stoi(c.file));
    ASSERT_TRUE(decoded && built);
    ASSERT_EQ(built->width, decoded->width);
    ASSERT_EQ(built->height, decoded->height);
    // The built-in pixels come without a length of their own; the size checks before this keep the
    // comparison inside them.
    EXPECT_TRUE(std::equal(decoded->pixels.begin(), decoded->pixels.end(), built->pixels));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(built->pixels) % 64, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Set, BitmapFiles,
    testing::Values(StoredBitmap{"132-fighter.bmp", 50, 70, 4}, StoredBitmap{"133-fighter-cutout.bmp", 50, 71, 1},
                    StoredBitmap{"134-fighter-footprint.bmp", 50, 71, 8}, StoredBitmap{"135-missile.bmp", 25, 35, 4},
                    StoredBitmap{"136-missile-footprint.bmp", 25, 35, 8},
                    StoredBitmap{"137-missile-cutout.bmp", 25, 35, 8}, StoredBitmap{"138-enemy.bmp", 40, 40, 24},
                    StoredBitmap{"139-enemy-cutout.bmp", 40, 40, 8}, StoredBitmap{"140-enemy-footprint.bmp", 40, 40, 8},
                    StoredBitmap{"143-background.bmp", 800, 1300, 8},
                    StoredBitmap{"144-system-font.bmp", 149, 16, 1}));

// The icons are built into the program as their files are.
TEST(BitmapFiles, IconsAreEmbeddedByteForByte)
{
    const auto embedded = resources::FindEmbedded("icon/128");
    ASSERT_TRUE(embedded.has_value());
    const auto source = ReadSourceFile("res/icons/128-zelvora.ico");
    // Both ends are given for both ranges, so a difference in length fails as well as one in
    // content.
    EXPECT_TRUE(std::equal(source.begin(), source.end(), embedded->begin(), embedded->end()));
    EXPECT_FALSE(resources::FindEmbedded("icon/999").has_value());
    EXPECT_FALSE(resources::Bitmap(999).has_value());
}

TEST(BitmapFiles, MasksAreComplementsOfOneSilhouette)
{
    const std::pair<int, int> pairs[] = {{IDB_FIGHTER_FOOTPRINT, IDB_FIGHTER_CUTOUT},
                                         {IDB_MISSILE_FOOTPRINT, IDB_MISSILE_CUTOUT},
                                         {IDB_ENEMY_FOOTPRINT, IDB_ENEMY_CUTOUT}};
    for (const auto& [footprintId, cutoutId] : pairs) {
        const auto footprint = resources::Bitmap(footprintId);
        const auto cutout = resources::Bitmap(cutoutId);
        ASSERT_TRUE(footprint && cutout);
        for (std::size_t i = 0; i < std::size_t(footprint->width) * std::size_t(footprint->height); ++i) {
            ASSERT_TRUE(footprint->pixels[i] == kBlack || footprint->pixels[i] == kWhite);
            // Every colour bit differs, so where one mask is black the other is white, while the
            // top byte is the same in both. The loop uses the footprint's size for both masks,
            // which the table of stored files shows to be equal in each pair.
            ASSERT_EQ(footprint->pixels[i] ^ cutout->pixels[i], 0x00FFFFFFu);
        }
    }
}

// A file cut down to its first `keepBytes` bytes, then with the byte at
// `patchAt`, if any, changed to `patchValue`.
struct Damage {
    const char* name;
    std::size_t keepBytes;
    int patchAt;
    std::uint8_t patchValue;

    std::vector<std::uint8_t> AppliedTo(std::vector<std::uint8_t> bytes) const
    {
        // A keepBytes beyond the file's end leaves it whole, which is how the cases with 5000
        // change a byte without cutting. The patched byte must lie within what is kept, as no
        // check is made; -1 means no patch.
        bytes.resize(std::min(bytes.size(), keepBytes));
        if (patchAt >= 0)
            bytes[std::size_t(patchAt)] = patchValue;
        return bytes;
    }
};

std::string DamageName(const testing::TestParamInfo<Damage>& info)
{
    return info.param.name;
}

class BmpDecoderRejects : public testing::TestWithParam<Damage> {};

TEST_P(BmpDecoderRejects, DamagedOrUnsupportedFiles)
{
    EXPECT_FALSE(DecodeBmp(GetParam().AppliedTo(ReadSourceFile("res/bitmaps/135-missile.bmp"))).has_value());
}

// The cut at 600 falls inside the pixels: 25 pixels of 4 bits take 16 bytes a row with padding, so
// 35 rows and the 54 header bytes need at least 614. Byte 21 is the width's highest, which turns
// 25 into 0x7F000019, still a positive number.
INSTANTIATE_TEST_SUITE_P(Cases, BmpDecoderRejects,
                         testing::Values(Damage{"Empty", 0, -1, 0}, Damage{"HeaderOnly", 54, -1, 0},
                                         Damage{"Truncated", 600, -1, 0}, Damage{"NotBmp", 5000, 0, 'X'},
                                         Damage{"RunLength", 5000, 30, 2}, Damage{"SixteenBits", 5000, 28, 16},
                                         Damage{"HugeWidth", 5000, 21, 0x7F}),
                         DamageName);

class IconDecoderRejects : public testing::TestWithParam<Damage> {};

// The window icon's file: a six-byte directory header, one sixteen-byte
// entry whose image starts at byte 22 with its info header, 32 x 32 pixels
// of 24 bits, then the mask, which ends the file.
TEST_P(IconDecoderRejects, DamagedOrUnsupportedFiles)
{
    const auto bytes = ReadSourceFile("res/icons/128-zelvora.ico");
    ASSERT_EQ(bytes.size(), 3262u);
    // The undamaged file must decode first, so that a refusal below is due to the damage. Its size
    // adds up as 22 + 40 + 32 * 32 * 3 + 32 * 4 = 3262.
    ASSERT_TRUE(DecodeIcon(bytes).has_value());
    EXPECT_FALSE(DecodeIcon(GetParam().AppliedTo(bytes)).has_value());
}

// Byte 21 is the highest of the image's offset, so that case points far past the end. An icon's
// stored height counts the picture and its mask together, 64 here, so an odd 63 can't be halved.
// The mask ends the file, so one byte less cuts it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IconDecoderRejects,
    testing::Values(Damage{"Empty", 0, -1, 0}, Damage{"DirectoryOnly", 22, -1, 0}, Damage{"Cursor", 5000, 2, 2},
                    Damage{"NoImages", 5000, 4, 0}, Damage{"ImageBeyondTheFile", 5000, 6 + 15, 0x7F},
                    Damage{"MaskCutShort", 3261, -1, 0}, Damage{"OddHeight", 5000, 22 + 8, 63},
                    Damage{"Compressed", 5000, 22 + 16, 1}),
    DamageName);

// The system font: every character of the score line has a cell; text is
// black ink and nothing else over the sky, or ink on white in an opaque
// box; it is cut at the target's edges; unknown characters are left out.
TEST(SystemFont, DrawsTheScoreLinesCharactersInOneBitInk)
{
    const CSystemFont& font = CSystemFont::Default();
    ASSERT_GT(font.Height(), 8);
    for (const char character : CSystemFont::kCharacters)
        EXPECT_GT(font.Width(std::string(1, character)), 0) << character;
    // Widths simply add up, with no extra space between characters, and a character without a cell
    // adds nothing.
    EXPECT_EQ(font.Width("SCORE: 10"), font.Width("SCORE: ") + font.Width("1") + font.Width("0"));
    EXPECT_EQ(font.Width("S?C"), font.Width("SC"));

    const Pixel sky = Rgb(0x60, 0x90, 0xD0);
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque);
        Canvas target(200, 40, sky);
        font.Draw(target.bitmap, CPoint{10, 10}, "SCORE: 0", opaque);
        // The last column and row are inclusive, hence the two subtractions of 1.
        const CRect box{10, 10, 10 + font.Width("SCORE: 0") - 1, 10 + font.Height() - 1};
        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x) {
                const Pixel pixel = target.bitmap.At(x, y);
                const bool inBox = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
                if (!inBox)
                    ASSERT_EQ(pixel, sky) << x << ", " << y;
                else if (pixel == kBlack)
                    ++ink;
                else
                    ASSERT_EQ(pixel, opaque ? kWhite : sky) << x << ", " << y;
            }
        // The loop alone would accept a box without any ink.
        EXPECT_GT(ink, 40);
    }

    // Half off every edge: only what lands inside changes, nothing wraps.
    Canvas small(30, 8, sky);
    for (const CPoint at : {CPoint{-20, -5}, CPoint{25, 4}, CPoint{-100, 0}, CPoint{0, 100}})
        font.Draw(small.bitmap, at, "SCORE: 9", true);
    // The reference gets just the two draws that overlap the canvas. Equality shows that the other
    // two, off to the left and below, left no pixel behind.
    Canvas once(30, 8, sky);
    font.Draw(once.bitmap, CPoint{-20, -5}, "SCORE: 9", true);
    font.Draw(once.bitmap, CPoint{25, 4}, "SCORE: 9", true);
    EXPECT_EQ(ChangedBlock(small.bitmap, once.bitmap), std::nullopt);
}

// A strip that does not mark one cell a character, or is missing, makes a
// font that draws nothing rather than wrong glyphs.
TEST(SystemFont, AStripWithoutItsCellsDrawsNothing)
{
    // The first id is a real bitmap that isn't a font strip, the second has no resource. Loading
    // gives a usable font object in both cases, one whose text has no width.
    for (const int id : {IDB_FIGHTER_CUTOUT, 999}) {
        SCOPED_TRACE(id);
        const auto font = CSystemFont::Load(id);
        EXPECT_EQ(font->Width("SCORE: 0"), 0);
        Canvas target(100, 30, kWhite);
        font->Draw(target.bitmap, CPoint{0, 0}, "SCORE: 0", true);
        Canvas untouched(100, 30, kWhite);
        EXPECT_EQ(ChangedBlock(untouched.bitmap, target.bitmap), std::nullopt);
    }
}

} // namespace
