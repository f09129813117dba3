#pragma once

#include "game/Fighter.h"
#include "game/Game.h"
#include "game/GameCodes.h"
#include "game/Missile.h"
#include "platform/Runtime.h"
#include "platform/Surface.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

// Reaches into a game to lay out a field for a test.
struct GameTestAccess {
    static ObjectList& Enemies(CGame& game) { return *game.m_enemies; }
    static ObjectList& PlayerMissiles(CGame& game) { return *game.m_playerMissiles; }
    static ObjectList& EnemyMissiles(CGame& game) { return *game.m_enemyMissiles; }
    static CFighter& Fighter(CGame& game) { return *game.m_fighter; }
    static void SetTarget(CGame& game, CPoint target) { game.m_target = target; }
    static void PlaceFighter(CGame& game, CPoint position) { game.PlaceFighter(position); }

    static CFighter* AddEnemy(CGame& game, CPoint at, bool alive = true)
    {
        auto* enemy = new CFighter(KIND_ENEMY);
        enemy->SetPosition(at);
        enemy->SetAlive(alive);
        game.m_enemies->AddTail(enemy);
        return enemy;
    }
    static CMissile* AddMissile(ObjectList& list, CPoint at, bool alive = true)
    {
        auto* missile = new CMissile();
        missile->SetPosition(at);
        missile->SetAlive(alive);
        list.AddTail(missile);
        return missile;
    }
};

// A colour that no art holds, so that a pixel nothing drew on shows.
constexpr Pixel kMarker = Rgb(0x80, 0x40, 0x20);

// A target surface of one colour, with its own bitmap.
struct Canvas {
    CBitmap bitmap;
    CSurface surface;

    Canvas(int width, int height, Pixel fill = kMarker)
    {
        bitmap.Create(width, height, fill);
        surface.SelectBitmap(&bitmap);
    }
};

// A runtime for a test: its clock stands at a given second until it is set
// again, and its trace is kept.
class TestRuntime : public CRuntime {
public:
    explicit TestRuntime(std::int64_t seconds = 0)
        : CRuntime([this] { return m_seconds; }, [this](std::string_view text) { m_trace += text; }),
          m_seconds(seconds)
    {
    }
    TestRuntime(const TestRuntime&) = delete;
    TestRuntime& operator=(const TestRuntime&) = delete;

    void SetClock(std::int64_t seconds) { m_seconds = seconds; }
    const std::string& TraceText() const { return m_trace; }
    void ClearTrace() { m_trace.clear(); }

private:
    std::int64_t m_seconds;
    std::string m_trace;
};

inline int CountOf(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}
