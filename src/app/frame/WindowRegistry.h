#pragma once
// A list of open windows to call back in a fixed order: each window kind has
// a slot, a window holds a Registration while it exists, and Run calls the
// registered callbacks slot by slot and, within a slot, in the order they
// were registered. The language and the look lists are built on it.
#include <cstdint>
#include <functional>
#include <vector>

class WindowRegistry
{
public:
    // A window's place in one registry; unregisters when it goes. A moved
    // registration keeps its place.
    class Registration
    {
    public:
        Registration() = default;
        Registration(WindowRegistry& registry, int slot, std::function<void()> callback);
        ~Registration();
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

        bool IsRegistered() const { return m_id != 0; }
        void Reset(); // unregisters now

    private:
        WindowRegistry* m_registry = nullptr;
        uint64_t m_id = 0;
    };

    // Calls every registered callback in order. A callback may open or close
    // windows: one that goes away before its turn is skipped.
    void Run();

private:
    struct Entry
    {
        uint64_t id;
        int slot;
        std::function<void()> callback;
    };

    uint64_t add(int slot, std::function<void()> callback);
    void remove(uint64_t id);
    const Entry* find(uint64_t id) const;

    std::vector<Entry> m_entries;
    uint64_t m_nextId = 1; // grows with registration order
};
