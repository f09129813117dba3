#pragma once

#include "game/Game.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace script {

// The numbers a state line is made of, taken from a game after a step: what
// a check hands to a thread of its own to write and hash the line there.
class StateNumbers {
public:
    class Object {
    public:
        CPoint GetPosition() const { return position; }
        bool IsAlive() const { return alive; }
        CPoint position;
        bool alive;
    };
    class List {
    public:
        template <typename Visit>
        void ForEach(Visit&& visit) const
        {
            for (const Object& object : objects)
                visit(&object);
        }
        std::vector<Object> objects;
    };

    // Takes them from `game` after step `tick`, keeping the lists' memory.
    void Take(std::uint64_t tick, const CGame& game);

    std::uint64_t Tick() const { return m_tick; }
    std::int32_t GetScore() const { return m_score; }
    const Object& GetFighter() const { return m_fighter; }
    CPoint GetTarget() const { return m_target; }
    const List& GetEnemies() const { return m_enemies; }
    const List& GetPlayerMissiles() const { return m_playerMissiles; }
    const List& GetEnemyMissiles() const { return m_enemyMissiles; }

private:
    std::uint64_t m_tick = 0;
    std::int32_t m_score = 0;
    Object m_fighter{};
    CPoint m_target{};
    List m_enemies;
    List m_playerMissiles;
    List m_enemyMissiles;
};

// The digest of the state line those numbers make.
std::uint64_t StateDigest(const StateNumbers& numbers);

// One line of JSON with the state of `game` after step `tick`.
std::string StateLine(std::uint64_t tick, const CGame& game);
// The same line, written over `line`, whose memory is kept for the next.
void WriteStateLine(std::uint64_t tick, const CGame& game, std::string& line);

// The 64-bit FNV-1a hash of a state line, which a recording keeps after
// each step so that a replay can prove it reached the same game.
std::uint64_t Digest(std::string_view stateLine);
// The digest of the state line of `game` after step `tick`, taken without
// writing the line out.
std::uint64_t StateDigest(std::uint64_t tick, const CGame& game);

// The digest as it is written: 16 lowercase hex digits.
std::string DigestText(std::uint64_t digest);

} // namespace script
