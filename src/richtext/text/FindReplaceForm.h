#pragma once
// The "Find and Replace" window of the note editors: searches one editor
// forward from its caret, replaces the current match or every match, and
// keeps the search history and options shared by every editor (the action
// module's search settings, saved after each command). Two pages, Find and
// Replace; the window stays open after each command.
#include "app/settings/DialogSettings.h"
#include "richtext/RichTextDialog.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;

// Searches doc forward from from (after its selection when it has one) for
// text; the match as a selection, or a null cursor. Nothing wraps.
QTextCursor FindInDocument(const QTextDocument& doc, const QString& text, const QTextCursor& from, bool caseSensitive,
                           bool wholeWords);

// Replaces every match of text in doc, searching from the start and going on
// after each inserted replacement (a replacement that holds the text is never
// replaced again), as one undo step. Returns the count; cursor (when given)
// ends after the last replacement, or at the start when there was none.
int ReplaceAllInDocument(QTextDocument& doc, const QString& text, const QString& replacement, bool caseSensitive,
                         bool wholeWords, QTextCursor* cursor = nullptr);

class TRVFindFrm : public TRichTextDialog
{
    Q_OBJECT
public:
    explicit TRVFindFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TRVFindFrm() override;

    // The shared search state: the action module's, or a private one while
    // there is no module. Set before showing.
    TSearchSettings* Search = nullptr;
    // Find Next: searches Editor from its caret with the shared options and
    // reports "The search text was not found." (the module's SearchNext by
    // default). True when found.
    std::function<bool(QTextEdit* editor, const QString& text)> SearchNext;

    void Localize() override;
    // 0 the Find page, 1 the Replace page.
    void SetPage(int page);

    QTabWidget* cxPageControl1 = nullptr;
    // Find page
    QLabel* Label3 = nullptr;
    QComboBox* cxComboBox3 = nullptr;
    QCheckBox* cxCheckBox3 = nullptr; // whole words
    QCheckBox* cxCheckBox4 = nullptr; // case
    QPushButton* cxButton5 = nullptr; // Find Next
    QPushButton* cxButton6 = nullptr; // Cancel
    // Replace page
    QLabel* Label1 = nullptr;
    QComboBox* cxComboBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cxComboBox2 = nullptr;
    QCheckBox* cxCheckBox1 = nullptr; // whole words
    QCheckBox* cxCheckBox2 = nullptr; // case
    QPushButton* cxButton1Find = nullptr; // Find Next
    QPushButton* cxButton2Replace = nullptr;
    QPushButton* cxButton3 = nullptr; // Replace All
    QPushButton* cxButton4 = nullptr; // Cancel

public Q_SLOTS:
    void cxButton5Click(); // Find Next, Find page
    void cxButton1FindClick(); // Find Next, Replace page
    void cxButton2ReplaceClick(); // Replace
    void cxButton3Click(); // Replace All
    void cxButton6Click(); // both Cancel buttons

protected:
    void FormShow() override;

private:
    void FillFindControls();
    void PageChanged(int page);
    void UpdateFindButtons();
    // The first steps of every command; false when the text to find is blank.
    bool RecordSearch(bool replacePage);
    void RefreshHistoryCombo(QStringList& history, QComboBox* box);

    int m_page = 0;
};

extern TRVFindFrm* RVFindFrm;

// The Find (page 0) and Replace (page 1) commands: the window with its
// top-left corner on the owner window's top-left corner.
void ShowFindReplaceDialog(QTextEdit* editor, QWidget* owner, int page);
