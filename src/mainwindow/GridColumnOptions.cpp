/*
 * Carries the column settings of the options window over to the main window's grid, and does
 * nothing until both windows exist.
 */
#include "mainwindow/GridColumnOptions.h"

#include "mainwindow/MainForm.h"
#include "mainwindow/RecordsGrid.h"
#include "mainwindow/RecordsGridModel.h"
#include "options/OptionsForm.h"

void ApplyGridColumns(bool mainGrid, bool dayPopup)
{
    (void)dayPopup;
    // A call with only dayPopup set ends here too, since just the main grid is handled below.
    if (!mainGrid || !MainFrm || !OptionsFrm) return;
    const auto& values = OptionsFrm->Values;
    TRecordsGrid& grid = *MainFrm->recordsGrid;
    grid.SetColumnVisible(TRecordsGridModel::TitleColumn, true);
    grid.SetColumnVisible(TRecordsGridModel::BeginColumn, values.Column1);
    grid.SetColumnVisible(TRecordsGridModel::EndColumn, values.Column2);
    grid.SetColumnVisible(TRecordsGridModel::CompletionColumn, values.Column3);
    grid.SetColumnModes(values.Column1Mode.ItemIndex(), values.Column2Mode.ItemIndex());
    if (MainFrm->isVisible()) grid.update();
    if (!MainFrm->Initializing) MainFrm->GridResized();
}
