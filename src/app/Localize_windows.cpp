/*
 * Keeps a list of callbacks that retranslate windows and runs them on request in slot order. A
 * LocalizeRegistration holds just an id; the callback itself sits in the shared list until the
 * handle is reset or destroyed. LocalizeOpenWindows walks a sorted copy of the ids and looks each
 * one up again before calling it.
 */
#include "app/Localize_windows.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Entry
{
    uint64_t id;
    TLocalizeSlot slot;
    std::function<void()> localize;
};

std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}

uint64_t g_nextId = 1;

// The pointer goes into the vector, so adding or removing a registration can invalidate it.
const Entry* find(uint64_t id)
{
    for (const Entry& e : entries())
        if (e.id == id) return &e;
    return nullptr;
}

} // namespace

LocalizeRegistration::LocalizeRegistration(TLocalizeSlot slot, std::function<void()> localize)
    : m_id(g_nextId++)
{
    entries().push_back({m_id, slot, std::move(localize)});
}

LocalizeRegistration::~LocalizeRegistration() { Reset(); }

LocalizeRegistration::LocalizeRegistration(LocalizeRegistration&& other) noexcept
    : m_id(std::exchange(other.m_id, 0))
{
}

LocalizeRegistration& LocalizeRegistration::operator=(LocalizeRegistration&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void LocalizeRegistration::Reset()
{
    if (m_id == 0) return;
    auto& list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Entry& e) { return e.id == m_id; }), list.end());
    m_id = 0;
}

void LocalizeOpenWindows()
{
    // Work from a snapshot of the order: a Localize may open or close windows.
    std::vector<std::pair<TLocalizeSlot, uint64_t>> order;
    for (const Entry& e : entries()) order.emplace_back(e.slot, e.id);
    // Pairs compare by slot first, then id: (2,1), (1,3), (1,2) run as ids 2, 3, 1.
    std::sort(order.begin(), order.end()); // ids grow with registration order
    for (const auto& [slot, id] : order) {
        const Entry* e = find(id);
        if (!e || !e->localize) continue;
        const std::function<void()> localize = e->localize; // the entry may vanish while it runs
        localize();
    }
}
