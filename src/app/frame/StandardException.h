#pragma once
// The application's standard exception box: an error that no handler took is
// shown with its message, captioned with the product name.
#include <exception>

void ShowException(const std::exception& e);
