/*
 * Keeps a list of callbacks that restyle open windows, and applies the shared palette to a single
 * window. A LookRegistration puts its entry in the list on construction and takes it out on Reset
 * or destruction; ApplySkinToOpenForms runs the listed entries in order. ApplyWindowLook works on
 * the window it is given and never consults the list. List and id counter are shared without a
 * lock, so keep all calls on the GUI thread.
 */
#include "app/WindowLook.h"

#include "app/DrawPanel.h"
#include "app/SkinPalette.h"

#include <QFrame>
#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Entry
{
    uint64_t id;
    TLookSlot slot;
    std::function<void()> applyLook;
};

// A function-local static is built on first use, so even a registration made during static
// initialisation finds the list ready.
std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    return list;
}

// Starts at 1 because an id of 0 marks a registration that holds no entry.
uint64_t g_nextId = 1;

// The pointer is good only until the list next changes, since adding or erasing moves entries.
const Entry* find(uint64_t id)
{
    for (const Entry& e : entries())
        if (e.id == id) return &e;
    return nullptr;
}

// Children of the window itself, not of windows nested in it.
template <class T>
QList<T*> ownChildren(QWidget* window)
{
    QList<T*> result;
    for (T* w : window->findChildren<T*>())
        if (w->window() == window) result << w;
    return result;
}

bool isFrameShape(const QFrame* f)
{
    // An exact class match, not a cast: QLabel and other QFrame subclasses are left alone.
    if (f->metaObject() != &QFrame::staticMetaObject) return false;
    const QFrame::Shape s = f->frameShape();
    return s == QFrame::Box || s == QFrame::HLine || s == QFrame::VLine;
}

const char* const RibbonBandRemoved = "morvantaRibbonBandRemoved";

} // namespace

LookRegistration::LookRegistration(TLookSlot slot, std::function<void()> applyLook) : m_id(g_nextId++)
{
    entries().push_back({m_id, slot, std::move(applyLook)});
}

LookRegistration::~LookRegistration() { Reset(); }

LookRegistration::LookRegistration(LookRegistration&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}

LookRegistration& LookRegistration::operator=(LookRegistration&& other) noexcept
{
    if (this != &other) {
        // Drops the entry held so far; overwriting m_id first would leave that entry in the list
        // with no owner.
        Reset();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void LookRegistration::Reset()
{
    if (m_id == 0) return;
    std::erase_if(entries(), [this](const Entry& e) { return e.id == m_id; });
    m_id = 0;
}

void ApplySkinToOpenForms()
{
    // Work from a snapshot of the order: an ApplyLook may open or close windows.
    std::vector<std::pair<TLookSlot, uint64_t>> order;
    for (const Entry& e : entries()) order.emplace_back(e.slot, e.id);
    std::sort(order.begin(), order.end()); // ids grow with registration order
    for (const auto& [slot, id] : order) {
        // Looked up again by id, so an entry removed by an earlier callback is skipped. One added
        // during the run is not in the snapshot and waits for the next call.
        const Entry* e = find(id);
        if (!e || !e->applyLook) continue;
        const std::function<void()> applyLook = e->applyLook; // the entry may vanish while it runs
        applyLook();
    }
}

void ApplyWindowLook(QWidget* window, QWidget* ribbonStrip)
{
    if (!window) return;
    if (ribbonStrip) {
        ribbonStrip->setVisible(false);
        // The height is taken off once, and only before the window is shown. A 400 pixel window
        // with a 60 pixel strip becomes 340; a second call finds the property set and leaves it at
        // 340.
        if (!window->isVisible() && !window->property(RibbonBandRemoved).toBool()) {
            window->setProperty(RibbonBandRemoved, true);
            window->resize(window->width(), std::max(0, window->height() - ribbonStrip->height()));
        }
    }

    const QColor form = ToQColor(PaletteFormColor);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, form);
    window->setPalette(pal);
    window->setAutoFillBackground(true);

    const QColor frame = ToQColor(PaletteFrameColor);
    for (QFrame* f : ownChildren<QFrame>(window)) {
        if (!isFrameShape(f)) continue;
        QPalette fp = f->palette();
        fp.setColor(QPalette::WindowText, frame);
        f->setPalette(fp);
        f->setFrameShadow(QFrame::Plain);
        f->setLineWidth(1);
    }
    for (TMyDrawPanel* p : ownChildren<TMyDrawPanel>(window)) p->SetColor(PaletteFormColor);
}
