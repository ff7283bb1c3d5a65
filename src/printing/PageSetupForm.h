#pragma once
// Page setup of printed documents: the four margins in whole millimetres, a
// header and a footer line (text, font, alignment, printed on the first page
// or not) and, through the printer set-up dialog, the printer and paper.
// Opened by the Page Setup command of the print document window and of the
// page preview.
//
// The values belong to the program, not to the dialog: SharedPrintSettings()
// holds them (read from the registry key "Print" on first use), the dialog
// copies them in when it opens and back on OK, saves them and re-paginates the
// open print document.
#include "app/settings/DialogSettings.h"
#include "platform/notes/NotePaginator.h"

#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;

// The program's print settings; loaded from the registry on first use.
TPrintSettings& SharedPrintSettings();
// Reads them from the registry again (the main window's font as the default).
void ReloadSharedPrintSettings();
// The printer whose paper and orientation every printout uses.
QPrinter& SharedPrinter();
// The paginator's page values for the shared settings on the shared paper.
TNotePageSetup NotePageSetupFrom(const TPrintSettings& settings);

class TPageSetupFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TPageSetupFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TPageSetupFrm() override;

    // The controls, for tests.
    QSpinBox* TopMargin() const { return m_margins[0]; }
    QSpinBox* BottomMargin() const { return m_margins[1]; }
    QSpinBox* LeftMargin() const { return m_margins[2]; }
    QSpinBox* RightMargin() const { return m_margins[3]; }
    QLineEdit* HeaderTextBox() const { return m_text[0]; }
    QLineEdit* FooterTextBox() const { return m_text[1]; }
    QCheckBox* HeaderOnFirstPage() const { return m_first[0]; }
    QCheckBox* FooterOnFirstPage() const { return m_first[1]; }
    // Alignment buttons of a group (0 header, 1 footer): 0 left, 1 centre, 2 right.
    QToolButton* AlignButton(int group, int index) const { return m_align[group][index]; }
    QFont WorkFont(int group) const { return m_workFont[group]; }

    void acceptPageSetup();     // OK
    void choosePaper();         // Paper...
    void chooseFont(int group); // Font of the header (0) or footer (1)

    // Font dialog hook for tests: returns the chosen font, or nothing for
    // Cancel. Unset: the real dialog.
    static std::function<std::optional<QFont>(QWidget*, const QFont&)> FontDialogHook;
    // Printer set-up hook for tests: true when confirmed. Unset: the real one.
    static std::function<bool(QWidget*, QPrinter&)> PaperDialogHook;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadPageSetupValues();
    void StorePageSetupValues();
    void Localize();
    void showWorkFont(int group);

    QScrollArea* m_scroll = nullptr; // the General page, scrolling on a low screen
    QSpinBox* m_margins[4] = {};
    QLineEdit* m_text[2] = {};
    QCheckBox* m_first[2] = {};
    QToolButton* m_align[2][3] = {};
    QFont m_workFont[2];
};

extern TPageSetupFrm* PageSetupFrm;

// The Page Setup command: shows the dialog modally over `over`; afterwards,
// whichever button closed it, an open page preview re-applies its zoom and
// refreshes its page counter. True when OK closed it.
bool ShowPageSetupDialog(QWidget* over);
