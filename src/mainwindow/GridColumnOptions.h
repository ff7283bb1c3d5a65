#pragma once
// Shows or hides the optional columns of the records grids from the options
// window's boxes: Start, End and Completion (Title is always shown). The
// main window's grid with mainGrid, the day popup's with dayPopup (it does
// not exist yet). During the main window's creation the columns are not
// fitted; afterwards they are.
void ApplyGridColumns(bool mainGrid, bool dayPopup);
