/*
 * Gives windows the colours of the shared palette and repeats this for all registered windows on
 * request. Each LookRegistration puts a callback into one common registry, and
 * ApplySkinToOpenForms runs them. ApplyWindowLook reads the palette as it stands, so
 * UpdateSkinColors has to run first.
 */
#include "app/look/WindowLook.h"

#include "app/look/DrawPanel.h"
#include "app/look/SkinPalette.h"

#include <QFrame>
#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace {

// Built on first use, so it is ready however early the first window registers.
WindowRegistry& lookWindows()
{
    static WindowRegistry registry;
    return registry;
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
    // Only exact QFrame objects pass; subclasses such as QLabel keep their own frames.
    if (f->metaObject() != &QFrame::staticMetaObject) return false;
    const QFrame::Shape s = f->frameShape();
    return s == QFrame::Box || s == QFrame::HLine || s == QFrame::VLine;
}

const char* const RibbonBandRemoved = "morvantaRibbonBandRemoved";

} // namespace

LookRegistration::LookRegistration(TLookSlot slot, std::function<void()> applyLook)
    : Registration(lookWindows(), static_cast<int>(slot), std::move(applyLook))
{
}

void ApplySkinToOpenForms() { lookWindows().Run(); }

void ApplyWindowLook(QWidget* window, QWidget* ribbonStrip)
{
    if (!window) return;
    if (ribbonStrip) {
        ribbonStrip->setVisible(false);
        // The property records that the height was given up: a window 400 high with a strip of 100
        // becomes 300 once, and later calls leave it there.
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
