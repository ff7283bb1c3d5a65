#pragma once
// The many small values of a load (the titles, the recurrence of each
// recurring entry) copied side by side into large blocks, so that a load
// makes one allocation per block instead of one heap block per value, and,
// when many values are expected, touches a few huge pages instead of
// thousands of small ones. Each value kept holds a reference to its block: a
// block is freed when the last value in it is gone, whatever became of the
// arena. One thread at a time per arena; the values themselves are read-only
// and may be copied anywhere.
#include <QByteArrayView>

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

// Bytes kept in an arena block (or nothing: no data).
struct TArenaText
{
    std::shared_ptr<const char> bytes; // points at the text, owns its block
    std::size_t size = 0;

    explicit operator bool() const { return bool(bytes); }
    QByteArrayView View() const { return QByteArrayView(bytes.get(), qsizetype(size)); }
};

class TValueArena
{
public:
    // Values longer than this are not worth a place in a block.
    static constexpr std::size_t MaxValueSize = 4096;
    static constexpr std::size_t BlockSize = std::size_t(2) << 20;
    static constexpr std::size_t TypicalValueSize = 40; // an entry's title

    // A copy of the bytes in the current block (a new block when it is
    // full); nothing for a text longer than MaxValueSize.
    TArenaText Keep(QByteArrayView text);
    // A copy of a value that needs no destructor (the block is freed as bytes).
    template <class T>
    std::shared_ptr<const T> KeepValue(const T& value)
    {
        static_assert(std::is_trivially_destructible_v<T> && sizeof(T) <= MaxValueSize &&
                      alignof(T) <= alignof(std::max_align_t));
        const T* kept = new (place(sizeof(T), alignof(T))) T(value);
        return std::shared_ptr<const T>(m_block, kept);
    }
    // About how many values are coming: only for many do the blocks ask for
    // huge pages, which a few values would not fill.
    void Expect(std::size_t values) { m_hugePages = values * TypicalValueSize >= BlockSize / 2; }
    // Starts the next value in a new block, so that the current one is freed
    // with the last of its values.
    void Release() { m_block.reset(); }

private:
    // Room for size bytes aligned to alignment in the current block.
    char* place(std::size_t size, std::size_t alignment);

    std::shared_ptr<char> m_block;
    std::size_t m_used = 0;
    bool m_hugePages = false;
};
