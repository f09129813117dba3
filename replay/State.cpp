/*
 * Turns the state of a game at one step into a line of text, or straight into a 64-bit FNV-1a
 * digest of that same text. Both go through PutState, which hands its pieces to a BlockSink whose
 * flush either appends to a string or carries the hash on, so a game's digest equals Digest() of
 * its line. StateNumbers::Take copies the numbers out of a game, and StateDigest can then hash
 * them without it.
 */
#include "State.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

namespace script {
namespace {

// A state line is composed in a block on the stack, which goes whole to
// where the line goes when it fills and at the end: text into a string, or
// bytes into the digest, which a check needs without the text. Its many
// short pieces then cost a copy each rather than a string's append.
template <typename Flush>
class BlockSink {
public:
    explicit BlockSink(Flush flush) : m_flush(std::move(flush)) {}
    ~BlockSink() { m_flush(std::string_view(m_block, m_used)); }
    BlockSink(const BlockSink&) = delete;
    BlockSink& operator=(const BlockSink&) = delete;

    // A piece is never split over two blocks, so it must be no longer than kBlockBytes.
    void Put(std::string_view text)
    {
        MakeRoom(text.size());
        std::memcpy(m_block + m_used, text.data(), text.size());
        m_used += text.size();
    }

    template <typename Integer>
    void PutNumber(Integer value)
    {
        MakeRoom(kNumberBytes);
        m_used = std::size_t(std::to_chars(m_block + m_used, m_block + m_used + kNumberBytes, value).ptr - m_block);
    }

private:
    // Room for any 64-bit integer in decimal, which takes at most 20 characters with its sign, so
    // to_chars cannot run short.
    static constexpr std::size_t kNumberBytes = 24;
    static constexpr std::size_t kBlockBytes = 1024;

    void MakeRoom(std::size_t bytes)
    {
        // With 1000 bytes used, a number's 24 still fit exactly; with 1001 the block is flushed
        // first.
        if (m_used + bytes > kBlockBytes) {
            m_flush(std::string_view(m_block, m_used));
            m_used = 0;
        }
    }

    Flush m_flush;
    char m_block[kBlockBytes];
    std::size_t m_used = 0;
};

// Starts from the hash so far, so a line fed in blocks gives the same result wherever the blocks
// were cut.
std::uint64_t Fnv1a(std::uint64_t hash, std::string_view bytes)
{
    for (const char c : bytes) {
        // Without the cast, a negative char would be sign-extended and change the upper bits of
        // the hash too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;

template <typename Sink, typename Object>
void PutObject(Sink& sink, const Object& object)
{
    sink.Put("[");
    sink.PutNumber(object.GetPosition().x);
    sink.Put(",");
    sink.PutNumber(object.GetPosition().y);
    sink.Put(object.IsAlive() ? ",1]" : ",0]");
}

// Two enemies, the second no longer alive, come out as ,"enemies":[[1,2,1],[3,4,0]] and an empty
// list as []. Objects are written in ForEach's order, so the same objects in another order give
// another text.
template <typename Sink, typename List>
void PutList(Sink& sink, std::string_view key, const List& list)
{
    sink.Put(",\"");
    sink.Put(key);
    sink.Put("\":[");
    bool first = true;
    list.ForEach([&](const auto* object) {
        if (!first)
            sink.Put(",");
        first = false;
        PutObject(sink, *object);
    });
    sink.Put("]");
}

// The one definition of a state line's bytes, for both sinks, from a game
// or from the numbers taken from one.
template <typename Sink, typename Game>
void PutState(Sink& sink, std::uint64_t tick, const Game& game)
{
    sink.Put("{\"tick\":");
    sink.PutNumber(tick);
    sink.Put(",\"score\":");
    sink.PutNumber(game.GetScore());
    sink.Put(",\"fighter\":");
    PutObject(sink, game.GetFighter());
    sink.Put(",\"target\":[");
    sink.PutNumber(game.GetTarget().x);
    sink.Put(",");
    sink.PutNumber(game.GetTarget().y);
    sink.Put("]");
    PutList(sink, "enemies", game.GetEnemies());
    PutList(sink, "playerMissiles", game.GetPlayerMissiles());
    PutList(sink, "enemyMissiles", game.GetEnemyMissiles());
    sink.Put("}");
}

void TakeList(StateNumbers::List& numbers, const ObjectList& list)
{
    // Drops the objects of the previous take, which would otherwise stay in front of the new ones.
    numbers.objects.clear();
    list.ForEach([&numbers](const CZelObject* object) {
        numbers.objects.push_back(StateNumbers::Object{object->GetPosition(), object->IsAlive()});
    });
}

template <typename Game>
std::uint64_t DigestOf(std::uint64_t tick, const Game& game)
{
    std::uint64_t hash = kFnvOffset;
    {
        // The sink's destructor hashes the last partial block, so the inner braces must end its
        // life before hash is returned.
        BlockSink sink([&hash](std::string_view block) { hash = Fnv1a(hash, block); });
        PutState(sink, tick, game);
    }
    return hash;
}

} // namespace

void StateNumbers::Take(std::uint64_t tick, const CGame& game)
{
    m_tick = tick;
    m_score = game.GetScore();
    m_fighter = Object{game.GetFighter().GetPosition(), game.GetFighter().IsAlive()};
    m_target = game.GetTarget();
    TakeList(m_enemies, game.GetEnemies());
    TakeList(m_playerMissiles, game.GetPlayerMissiles());
    TakeList(m_enemyMissiles, game.GetEnemyMissiles());
}

std::uint64_t StateDigest(const StateNumbers& numbers)
{
    return DigestOf(numbers.Tick(), numbers);
}

std::string StateLine(std::uint64_t tick, const CGame& game)
{
    std::string line;
    WriteStateLine(tick, game, line);
    return line;
}

void WriteStateLine(std::uint64_t tick, const CGame& game, std::string& line)
{
    line.clear();
    BlockSink sink([&line](std::string_view block) { line += block; });
    PutState(sink, tick, game);
}

std::uint64_t Digest(std::string_view stateLine)
{
    return Fnv1a(kFnvOffset, stateLine);
}

std::uint64_t StateDigest(std::uint64_t tick, const CGame& game)
{
    return DigestOf(tick, game);
}

std::string DigestText(std::uint64_t digest)
{
    char text[17];
    // Zero-padded to 16 digits, with one byte more for the terminator: 255 becomes
    // 00000000000000ff. The script parser accepts a digest only at this length and in lowercase.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

} // namespace script
