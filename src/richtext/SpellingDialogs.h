#pragma once
// The spelling windows of the program's spell checker: the spelling dialog
// that walks a note's misspelt words, the spelling options (what is never
// looked up, the custom dictionary, which dictionaries take part) and the
// auto-correct options (the switches, the replacement list and its two
// exception lists). The option windows edit copies and hand them to the
// checker on OK, which then saves them; Cancel leaves the checker as it was.
#include "platform/spell/AutoCorrectLists.h"
#include "platform/spell/SpellingOptions.h"
#include "richtext/SpellCheckRun.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class TSpellChecker;

// The spelling dialog over one editor. Start() finds the first error and
// shows the dialog (modeless; RunSpellCheck makes it modal); each button
// moves to the next error, and after the last one the completion message
// closes it. With a selection only the selection is checked first, then the
// user is asked about the rest of the document.
class TSpellCheckDialog : public QDialog
{
    Q_OBJECT
public:
    TSpellCheckDialog(TSpellChecker& checker, QTextEdit* editor, QWidget* parent = nullptr);
    ~TSpellCheckDialog() override;

    // False when there was nothing to do: no dictionary (reported) or no
    // error (the completion message shown).
    bool Start();
    const std::optional<TSpellError>& CurrentError() const { return m_run->Current(); }
    // Words changed or deleted so far.
    int Changes() const { return m_earlierChanges + m_run->Changes(); }

    // The sentence of the error with the word marked in red. The user may
    // edit it: Change then puts the edited sentence in the document, and
    // Ignore becomes Undo Edit, which brings the sentence back.
    QTextEdit* NotInDictionary = nullptr;
    // The word as the sentence box shows it.
    QString ShownWord() const;
    bool SentenceEdited() const { return m_edited; }
    QLabel* NotInDictionaryLabel = nullptr;
    QLineEdit* ChangeTo = nullptr;
    QListWidget* Suggestions = nullptr;
    QPushButton* IgnoreButton = nullptr;
    QPushButton* IgnoreAllButton = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* ChangeButton = nullptr;
    QPushButton* ChangeAllButton = nullptr;
    QPushButton* OptionsButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* UndoLastButton = nullptr; // takes back the last action, back on its word

public Q_SLOTS:
    void ignore(); // "Undo Edit" while the sentence is edited
    void ignoreAll();
    void addWord();
    void change(); // "Delete" for a repeated word with nothing to change to
    void changeAll();
    void showOptions();
    void undoLast();

private:
    void Localize();
    void ShowError();
    void Advance();
    bool ConfirmUnknownReplacement(const QString& replacement);
    void ShowSentence(const TSpellError& error);
    void trackSentenceEdit();
    void UndoEdit();

    TSpellChecker& m_checker;
    QPointer<QTextEdit> m_editor;
    std::unique_ptr<TSpellCheckRun> m_run;
    bool m_selectionFirst = false;
    int m_earlierChanges = 0; // of the selection's run, once the rest is checked
    // The sentence shown: its document range, its text, the word's place in it.
    int m_sentenceFrom = 0, m_sentenceTo = 0;
    QString m_sentence;
    int m_wordOffset = 0, m_wordLength = 0;
    bool m_edited = false;
    bool m_showing = false; // the box is being filled, not edited
};

// Runs the spelling check of an editor modally, taking ModalActive while it
// is free. Returns the number of words changed.
int RunSpellCheck(TSpellChecker& checker, QTextEdit* editor, QWidget* parent = nullptr);

class TSpellingOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    TSpellingOptionsDialog(TSpellChecker& checker, QWidget* parent = nullptr);

    // The six "ignore" switches, in the order of TSpellingOptions.
    QCheckBox* IgnoreUpperCase = nullptr;
    QCheckBox* IgnoreMixedCase = nullptr;
    QCheckBox* IgnoreNumbers = nullptr;
    QCheckBox* IgnoreRepeated = nullptr;
    QCheckBox* IgnoreEmails = nullptr;
    QCheckBox* IgnoreUrls = nullptr;
    QPushButton* EditButton = nullptr;
    QListWidget* Dictionaries = nullptr; // checked = enabled
    QPushButton* OKButton = nullptr;

    // The custom dictionary's words as the editor left them; applied on OK.
    QStringList UserWords;

public Q_SLOTS:
    void editCustomDictionary();
    void applyOptions();

private:
    void Localize();
    TSpellChecker& m_checker;
    bool m_userWordsEdited = false;
};

// The custom dictionary editor: one word per line.
class TCustomDictionaryDialog : public QDialog
{
    Q_OBJECT
public:
    TCustomDictionaryDialog(const QStringList& words, QWidget* parent = nullptr);
    QStringList Words() const;
    QPlainTextEdit* Text = nullptr;
    QPushButton* DeleteAllButton = nullptr;
};

class TAutoCorrectOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    TAutoCorrectOptionsDialog(TSpellChecker& checker, QWidget* parent = nullptr);

    QCheckBox* Active = nullptr;
    QCheckBox* CorrectInitialCaps = nullptr;
    QCheckBox* CapitalizeSentences = nullptr;
    QCheckBox* CorrectCapsLock = nullptr;
    QCheckBox* DisableCapsLock = nullptr;
    QCheckBox* ReplaceAsYouType = nullptr;
    QCheckBox* UseSuggestions = nullptr;
    QPushButton* ExceptionsButton = nullptr;
    QLineEdit* ReplaceEdit = nullptr;
    QLineEdit* WithEdit = nullptr;
    QTreeWidget* Replacements = nullptr;
    QPushButton* AddButton = nullptr; // "Replace" when the typed text is listed
    QPushButton* DeleteButton = nullptr;
    QPushButton* OKButton = nullptr;

    // The working copies, handed to the checker on OK.
    TAutoCorrectReplacementList ReplacementList;
    TAutoCorrectWordList FirstLetterExceptions;
    TAutoCorrectWordList InitialCapsExceptions;

public Q_SLOTS:
    void addReplacement();
    void deleteReplacement();
    void showExceptions();
    void applyOptions();

private:
    void Localize();
    void FillReplacements();
    void UpdateButtons();
    TSpellChecker& m_checker;
};

// The two exception lists of auto-correct, one page each.
class TAutoCorrectExceptionsDialog : public QDialog
{
    Q_OBJECT
public:
    TAutoCorrectExceptionsDialog(TAutoCorrectWordList& firstLetter, TAutoCorrectWordList& initialCaps,
                                 QWidget* parent = nullptr);
    struct Page
    {
        QLineEdit* edit = nullptr;
        QListWidget* list = nullptr;
        QPushButton* add = nullptr;
        QPushButton* remove = nullptr;
        TAutoCorrectWordList* words = nullptr;
        TAutoCorrectWordList working;
    };
    Page Pages[2]; // abbreviations, then words with two initial capitals

public Q_SLOTS:
    void applyExceptions();

private:
    QWidget* BuildPage(Page& page);
};

// The main window's Spelling Options and AutoCorrect Options commands: the
// dialog, modal, with ModalActive taken while it is free.
void ShowSpellingOptions(TSpellChecker& checker, QWidget* parent = nullptr);
void ShowAutoCorrectOptions(TSpellChecker& checker, QWidget* parent = nullptr);
