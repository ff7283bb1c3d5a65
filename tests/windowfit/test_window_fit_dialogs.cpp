// Small dialogs of the entry commands, each whole on the screen with every
// text shown.
#include "WindowFitSupport.h"

#include "entries/GoToDateForm.h"

#include <memory>

namespace windowfit {
namespace {

using WindowFit = WindowFitTest;

TEST_F(WindowFit, GoToDate)
{
    auto dialog = std::make_unique<TGoToDateFrm>();
    ExpectFits(dialog.get());
}

} // namespace
} // namespace windowfit
