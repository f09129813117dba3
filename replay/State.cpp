#include "State.h"

#include <cstdio>

namespace script {
namespace {

void AppendObject(std::string& out, const CZelObject& object)
{
    out += '[';
    out += std::to_string(object.GetPosition().x);
    out += ',';
    out += std::to_string(object.GetPosition().y);
    out += object.IsAlive() ? ",1]" : ",0]";
}

void AppendList(std::string& out, const char* key, const ObjectList& list)
{
    out += ",\"";
    out += key;
    out += "\":[";
    bool first = true;
    list.ForEach([&](const CZelObject* object) {
        if (!first)
            out += ',';
        first = false;
        AppendObject(out, *object);
    });
    out += ']';
}

} // namespace

std::string StateLine(std::uint64_t tick, const CGame& game)
{
    std::string out = "{\"tick\":" + std::to_string(tick) + ",\"score\":" + std::to_string(game.GetScore()) +
                      ",\"fighter\":";
    AppendObject(out, game.GetFighter());
    out += ",\"target\":[" + std::to_string(game.GetTarget().x) + ',' + std::to_string(game.GetTarget().y) + ']';
    AppendList(out, "enemies", game.GetEnemies());
    AppendList(out, "playerMissiles", game.GetPlayerMissiles());
    AppendList(out, "enemyMissiles", game.GetEnemyMissiles());
    out += '}';
    return out;
}

std::uint64_t Digest(std::string_view stateLine)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : stateLine) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string DigestText(std::uint64_t digest)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

} // namespace script
