#pragma once
// The application's standard exception box: an error that no handler took is
// shown with its message, captioned with the product name. A database error
// shows its message without the SQL it ran (that goes to stderr), and one that
// found the disk full says so in the words the language room installs.
#include <QString>

#include <exception>
#include <functional>

void ShowException(const std::exception& e);

// The text for a database write that found the disk full; without one the
// error's own message is shown (which names the full disk in English).
void SetDiskFullExceptionText(std::function<QString()> text);
