#pragma once
// The scratch folder "TmpFiles" of the program folder.

// Deletes every regular file directly inside "TmpFiles". Subfolders stay; a
// symbolic link is removed as a link, its target is never touched; a file that
// cannot be deleted stays, silently.
void ClearTmpFiles();
