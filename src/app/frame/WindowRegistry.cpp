/*
 * Runs window callbacks in a fixed order while windows may come and go. A Registration adds its
 * entry on construction and keeps just the registry pointer and an id; Reset, which the destructor
 * and move assignment also use, removes the entry by that id. The registry must outlive its
 * registrations, since Reset calls into it.
 */
#include "app/frame/WindowRegistry.h"

#include <algorithm>
#include <utility>

WindowRegistry::Registration::Registration(WindowRegistry& registry, int slot, std::function<void()> callback)
    : m_registry(&registry), m_id(registry.add(slot, std::move(callback)))
{
}

WindowRegistry::Registration::~Registration() { Reset(); }

WindowRegistry::Registration::Registration(Registration&& other) noexcept
    : m_registry(other.m_registry), m_id(std::exchange(other.m_id, 0))
{
}

WindowRegistry::Registration& WindowRegistry::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_registry = other.m_registry;
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void WindowRegistry::Registration::Reset()
{
    if (m_id == 0) return;
    m_registry->remove(m_id);
    m_id = 0;
}

uint64_t WindowRegistry::add(int slot, std::function<void()> callback)
{
    // Ids are not reused, so one in a Run snapshot can't match a later entry.
    const uint64_t id = m_nextId++;
    m_entries.push_back({id, slot, std::move(callback)});
    return id;
}

void WindowRegistry::remove(uint64_t id)
{
    std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
}

const WindowRegistry::Entry* WindowRegistry::find(uint64_t id) const
{
    for (const Entry& e : m_entries)
        if (e.id == id) return &e;
    return nullptr;
}

void WindowRegistry::Run()
{
    // Work from a snapshot of the order: a callback may open or close windows.
    std::vector<std::pair<int, uint64_t>> order;
    for (const Entry& e : m_entries) order.emplace_back(e.slot, e.id);
    // Pairs sort by slot, then id: (2,5), (1,9), (2,3) run as (1,9), (2,3), (2,5).
    std::sort(order.begin(), order.end()); // ids grow with registration order
    for (const auto& [slot, id] : order) {
        const Entry* e = find(id);
        if (!e || !e->callback) continue;
        const std::function<void()> callback = e->callback; // the entry may vanish while it runs
        callback();
    }
}
