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

    QTabWidget* pageTabs = nullptr;
    // Find page
    QLabel* findTextLabel = nullptr;
    QComboBox* findTextCombo = nullptr;
    QCheckBox* findWholeWordsCheck = nullptr;
    QCheckBox* findCaseSensitiveCheck = nullptr;
    QPushButton* findNextButton = nullptr;
    QPushButton* findCancelButton = nullptr;
    // Replace page
    QLabel* replaceFindTextLabel = nullptr;
    QComboBox* replaceFindTextCombo = nullptr;
    QLabel* replaceWithLabel = nullptr;
    QComboBox* replaceWithCombo = nullptr;
    QCheckBox* replaceWholeWordsCheck = nullptr;
    QCheckBox* replaceCaseSensitiveCheck = nullptr;
    QPushButton* replaceFindNextButton = nullptr;
    QPushButton* replaceButton = nullptr;
    QPushButton* replaceAllButton = nullptr;
    QPushButton* replaceCancelButton = nullptr;

public Q_SLOTS:
    void findNext(); // the Find page's Find Next
    void findNextFromReplacePage();
    void replace();
    void replaceAll();
    // Both Cancel buttons close the window through the frame's cancel().

protected:
    void FormShow() override;

private:
    void FillFindControls();
    void carryOverToPage(int page);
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
