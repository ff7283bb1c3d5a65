#pragma once
// The commands of the read-only note viewers (the details popup, the update
// result window): copy, select all, and saving the text, a picture or the
// background picture, with the popup menu's enabled states.
class QAction;
class QPoint;
class QTextEdit;

// A right click at a point of the viewer's viewport: the picture there (if
// any) becomes the module's PictureUnderMouse.
void ViewerMouseDown(QTextEdit* viewer, const QPoint& viewportPos);
// The popup menu's states; any of the commands may be null.
void UpdateViewerPopup(const QTextEdit* viewer, QAction* saveToFile, QAction* saveBackground, QAction* savePicture,
                       QAction* copy);
void CopySelection(QTextEdit* viewer);
void SelectAllText(QTextEdit* viewer);
// Each asks for a file (starting with the module's "Untitled" text) and
// writes it; a failed write is reported. owner: the window the dialog belongs to.
void SavePictureAs(QTextEdit* viewer);
void SaveBackgroundAs(QTextEdit* viewer);
void SaveViewerText(QTextEdit* viewer);
