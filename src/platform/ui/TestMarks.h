#pragma once
// Test hooks for programs that watch this one from another process: a named
// moment that cannot be seen from outside (a window painted the result of a
// search) becomes one line on stderr, the mark's name, when the name is
// listed in MORVANTA_TEST_MARKS (names separated by commas). Unlisted, a mark
// costs one look at the environment and writes nothing.
#include <QByteArrayView>

class QWidget;

namespace testmarks {

// Whether the mark `name` is asked for.
bool Wanted(QByteArrayView name);

// Writes the mark when it is asked for, once the event being handled has
// returned: a paint reaches the window only after its paint event.
void Write(const char* name);

// Writes the mark after the next paint of `widget` (its own paint event,
// children's not included), when it is asked for. One paint only.
void AfterNextPaint(QWidget* widget, const char* name);

} // namespace testmarks
