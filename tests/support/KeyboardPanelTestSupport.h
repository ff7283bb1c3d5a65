#pragma once
// What a keyboard panel shows: its four texts and which are lit, compared as
// one value; and how dark a label is really drawn.
#include "platform/desktop/KeyboardState.h"
#include "platform/desktop/KeyboardStatePanel.h"

#include <QImage>
#include <QLabel>
#include <QStringList>

#include <algorithm>
#include <ostream>

namespace keyboardtest {

struct PanelState
{
    QStringList texts;
    QList<bool> on; // not dimmed
    bool operator==(const PanelState&) const = default;
};

inline void PrintTo(const PanelState& s, std::ostream* os)
{
    *os << s.texts.join(' ').toStdString() << " on:";
    for (bool b : s.on) *os << ' ' << b;
}

inline PanelState StateOf(const TKeyboardStatePanel& panel)
{
    PanelState s;
    for (const QLabel* label : panel.Indicators()) {
        s.texts << label->text();
        s.on << label->isEnabled();
    }
    return s;
}

inline PanelState Expected(const TLockKeys& locks, bool overwrite)
{
    return {{"CAPS", "NUM", "SCRL", overwrite ? "OVR" : "INS"},
            {locks.CapsLock, locks.NumLock, locks.ScrollLock, overwrite}};
}

// The lightness of the darkest pixel of a label as the window draws it (with
// the background behind it): its text.
inline int DarkestLightness(QLabel* label)
{
    QWidget* window = label->window();
    const QImage image = window->grab(QRect(label->mapTo(window, QPoint()), label->size())).toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, image.pixelColor(x, y).lightness());
    return darkest;
}

} // namespace keyboardtest
