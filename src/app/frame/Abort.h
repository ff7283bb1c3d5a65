#pragma once
// The silent exception: the user has been told already (or needs no telling),
// the operation just stops. Handlers that show exceptions let it pass unseen.
#include <exception>

class EAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
