#pragma once
// Many short texts (the titles of a load) copied side by side into large
// blocks, so that a load makes one allocation per block instead of one heap
// string per text, and, when many texts are expected, touches a few huge
// pages instead of thousands of small ones. Each text kept holds a reference
// to its block: a block is freed when the last text in it is gone, whatever
// became of the arena.
// One thread at a time per arena; the texts themselves are read-only and may
// be copied anywhere.
#include <QByteArrayView>

#include <cstddef>
#include <memory>

// Bytes kept in an arena block (or nothing: no data).
struct TArenaText
{
    std::shared_ptr<const char> bytes; // points at the text, owns its block
    std::size_t size = 0;

    explicit operator bool() const { return bool(bytes); }
    QByteArrayView View() const { return QByteArrayView(bytes.get(), qsizetype(size)); }
};

class TTextArena
{
public:
    // Texts longer than this are not worth a place in a block.
    static constexpr std::size_t MaxTextSize = 4096;
    static constexpr std::size_t BlockSize = std::size_t(2) << 20;
    static constexpr std::size_t TypicalTextSize = 40; // an entry's title

    // A copy of the bytes in the current block (a new block when it is
    // full); nothing for a text longer than MaxTextSize.
    TArenaText Keep(QByteArrayView text);
    // About how many texts are coming: only for many do the blocks ask for
    // huge pages, which a few texts would not fill.
    void Expect(std::size_t texts) { m_hugePages = texts * TypicalTextSize >= BlockSize / 2; }
    // Starts the next text in a new block, so that the current one is freed
    // with the last of its texts.
    void Release() { m_block.reset(); }

private:
    std::shared_ptr<char> m_block;
    std::size_t m_used = 0;
    bool m_hugePages = false;
};
