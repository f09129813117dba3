#pragma once

#include "Fighter.h"
#include "Missile.h"
#include "ObjectList.h"
#include "platform/Runtime.h"

#include <cstdint>
#include <memory>

// One running game: the player's fighter, the enemies, the missiles of both
// sides, the point the fighter steers toward, and the score. It owns every
// game object, and nothing outside it creates or deletes one. It reads the
// time from its runtime, which seeds the random generator at every step,
// and writes its trace lines there.
class CGame {
public:
    static constexpr CPoint kStartPoint{480, 500};
    static constexpr CPoint kRespawnPoint{380, 500};
    static constexpr int kEnemyCount = 5;

    // A game on the system's clock, without trace.
    CGame();
    // A game on `runtime`, which must outlive it.
    explicit CGame(const CRuntime& runtime);
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;
    virtual ~CGame();

    // A pointer move (flags 0) or a left-button press (its key-state flags).
    void OnMouse(CPoint point, std::uint32_t flags);

    // One tick of the game; always true, meaning "repaint".
    bool Step();
    void CheckCollisions();
    void AddScore(std::int32_t points, bool reset);
    void RemoveDead();

    // Draws every live object, and the score while a player missile flies,
    // `scroll` rows below its game position.
    void Draw(CSurface& surface, std::int32_t scroll);

    std::int32_t GetScore() const { return m_score; }
    CPoint GetTarget() const { return m_target; }
    CPoint GetFighterPos() const { return m_fighterPos; }
    const CFighter& GetFighter() const { return *m_fighter; }
    const ObjectList& GetEnemies() const { return *m_enemies; }
    const ObjectList& GetPlayerMissiles() const { return *m_playerMissiles; }
    const ObjectList& GetEnemyMissiles() const { return *m_enemyMissiles; }

private:
    // Lets the tests lay out a field object by object.
    friend struct GameTestAccess;

    void PlaceFighter(CPoint position);

    CPoint m_target = kStartPoint;
    CPoint m_fighterPos = kStartPoint;
    std::unique_ptr<ObjectList> m_playerMissiles;
    std::unique_ptr<ObjectList> m_enemyMissiles;
    std::unique_ptr<ObjectList> m_enemies;
    std::unique_ptr<CFighter> m_fighter;
    std::int32_t m_score = 0;
    const CRuntime& m_runtime;
};
