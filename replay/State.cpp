#include "State.h"

#include <charconv>
#include <cstdio>

namespace script {
namespace {

// Where a state line goes as it is written: text into a string, or bytes
// into the digest, which a check needs without the text.
struct TextSink {
    std::string& out;
    void Put(std::string_view text) { out += text; }
};

struct DigestSink {
    std::uint64_t hash = 14695981039346656037ull;
    void Put(std::string_view text)
    {
        for (const char c : text) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    }
};

template <typename Sink, typename Integer>
void PutNumber(Sink& sink, Integer value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    sink.Put(std::string_view(digits, std::size_t(end - digits)));
}

template <typename Sink>
void PutObject(Sink& sink, const CZelObject& object)
{
    sink.Put("[");
    PutNumber(sink, object.GetPosition().x);
    sink.Put(",");
    PutNumber(sink, object.GetPosition().y);
    sink.Put(object.IsAlive() ? ",1]" : ",0]");
}

template <typename Sink>
void PutList(Sink& sink, std::string_view key, const ObjectList& list)
{
    sink.Put(",\"");
    sink.Put(key);
    sink.Put("\":[");
    bool first = true;
    list.ForEach([&](const CZelObject* object) {
        if (!first)
            sink.Put(",");
        first = false;
        PutObject(sink, *object);
    });
    sink.Put("]");
}

// The one definition of a state line's bytes, for both sinks.
template <typename Sink>
void PutState(Sink& sink, std::uint64_t tick, const CGame& game)
{
    sink.Put("{\"tick\":");
    PutNumber(sink, tick);
    sink.Put(",\"score\":");
    PutNumber(sink, game.GetScore());
    sink.Put(",\"fighter\":");
    PutObject(sink, game.GetFighter());
    sink.Put(",\"target\":[");
    PutNumber(sink, game.GetTarget().x);
    sink.Put(",");
    PutNumber(sink, game.GetTarget().y);
    sink.Put("]");
    PutList(sink, "enemies", game.GetEnemies());
    PutList(sink, "playerMissiles", game.GetPlayerMissiles());
    PutList(sink, "enemyMissiles", game.GetEnemyMissiles());
    sink.Put("}");
}

} // namespace

std::string StateLine(std::uint64_t tick, const CGame& game)
{
    std::string line;
    WriteStateLine(tick, game, line);
    return line;
}

void WriteStateLine(std::uint64_t tick, const CGame& game, std::string& line)
{
    line.clear();
    TextSink sink{line};
    PutState(sink, tick, game);
}

std::uint64_t Digest(std::string_view stateLine)
{
    DigestSink sink;
    sink.Put(stateLine);
    return sink.hash;
}

std::uint64_t StateDigest(std::uint64_t tick, const CGame& game)
{
    DigestSink sink;
    PutState(sink, tick, game);
    return sink.hash;
}

std::string DigestText(std::uint64_t digest)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

} // namespace script
