#pragma once

#include "game/Fighter.h"
#include "game/Game.h"
#include "game/GameCodes.h"
#include "game/Missile.h"
#include "platform/Clock.h"
#include "platform/Surface.h"
#include "platform/Trace.h"

#include <cstdint>
#include <string>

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

// Collects the trace while it lives.
class TraceCapture {
public:
    TraceCapture()
    {
        trace::SetSink([this](std::string_view text) { m_text += text; });
    }
    ~TraceCapture() { trace::SetSink({}); }
    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
};

// The calendar clock stands at a given second while it lives.
class FixedClock {
public:
    explicit FixedClock(std::int64_t seconds) : m_seconds(seconds)
    {
        calendar_clock::SetSource([this] { return m_seconds; });
    }
    ~FixedClock() { calendar_clock::SetSource({}); }
    void Set(std::int64_t seconds) { m_seconds = seconds; }

private:
    std::int64_t m_seconds;
};

inline int CountOf(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}
