#include "richtext/LiveSpelling.h"

#include "app/language/LocalizationFunctions.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/MessageBox.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"
#include "richtext/SpellCheckRun.h"
#include "richtext/SpellingDialogs.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTextBlock>
#include <QTimer>

namespace {

// How long one slice of checking may hold the event loop.
constexpr qint64 kSliceMilliseconds = 8;
// Suggestions the menu over a misspelt word offers.
constexpr int kMenuSuggestions = 5;

// The words Ignore All was chosen for. They belong to the module whose
// checker they were ignored in: a new module starts with none.
QSet<QString>& ignoredWords()
{
    static QSet<QString> words;
    static QPointer<TRichTextActionsDM> owner;
    if (owner != RichTextActionsDM) {
        words.clear();
        owner = RichTextActionsDM;
    }
    return words;
}

class TLiveSpeller;
// Every live speller, so that a word ignored or added is unmarked everywhere.
QList<TLiveSpeller*>& spellers()
{
    static QList<TLiveSpeller*> all;
    return all;
}

std::function<void(QMenu&)>& menuHook()
{
    static std::function<void(QMenu&)> hook;
    return hook;
}

// The live spelling of one editor: its marks are the editor's extra
// selections (drawn over the text, not stored in it), so the document sees no
// edit and its signals do not fire. Paragraphs waiting to be checked are kept
// as ranges whose cursors move with the edits.
class TLiveSpeller : public QObject
{
public:
    explicit TLiveSpeller(TNoteEditor* editor) : QObject(editor), m_editor(editor)
    {
        setObjectName(QStringLiteral("LiveSpeller"));
        m_slice.setSingleShot(true);
        m_slice.setInterval(0);
        connect(&m_slice, &QTimer::timeout, this, &TLiveSpeller::checkSlice);
        // The entry editor gives one of its editors the other's document.
        connect(editor, &QTextEdit::textChanged, this, [this] {
            if (m_editor->document() != m_document) attach();
        });
        attach();
        spellers().append(this);
    }
    ~TLiveSpeller() override { spellers().removeAll(this); }

    // The marked word that covers a document position (at its end too: a
    // click on the right half of the last letter), or a null cursor.
    QTextCursor MarkAt(int position) const
    {
        for (const QTextEdit::ExtraSelection& mark : m_marks)
            if (mark.cursor.hasSelection() && mark.cursor.selectionStart() <= position &&
                position <= mark.cursor.selectionEnd())
                return mark.cursor;
        return {};
    }

    // Takes the marks away (the editor is still whole: not from the destructor,
    // which may run while the editor itself is being destroyed).
    void Clear()
    {
        m_slice.stop();
        m_pending.clear();
        m_marks.clear();
        m_editor->setExtraSelections({});
    }

    // Checks the whole document again (the checker may know other words now).
    void CheckAll()
    {
        m_pending.clear();
        QTextCursor all(m_document);
        all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        m_pending.append(all);
        m_slice.start();
    }

private:
    void attach()
    {
        if (m_document) disconnect(m_document, nullptr, this, nullptr);
        m_document = m_editor->document();
        m_marks.clear();
        m_editor->setExtraSelections({});
        connect(m_document, &QTextDocument::contentsChange, this, &TLiveSpeller::contentsChange);
        CheckAll();
    }

    void contentsChange(int from, int /*removed*/, int added)
    {
        // Layout-only updates report an unchanged length over text already
        // checked; they are checked again too, which is cheap for a paragraph.
        QTextCursor range(m_document);
        range.setPosition(m_document->findBlock(from).position());
        const QTextBlock last = m_document->findBlock(qMin(from + added, m_document->characterCount() - 1));
        range.setPosition(last.isValid() ? last.position() + last.length() - 1 : from, QTextCursor::KeepAnchor);
        m_pending.append(range);
        m_slice.start();
    }

    // Checks waiting paragraphs until the slice's time is up, then gives the
    // event loop back and goes on later.
    void checkSlice()
    {
        if (!RichTextActionsDM) return;
        const TSpellChecker& checker = RichTextActionsDM->spellChecker;
        QElapsedTimer clock;
        clock.start();
        const QSet<QString>& ignored = ignoredWords();
        bool changed = false;
        while (!m_pending.isEmpty() && !clock.hasExpired(kSliceMilliseconds)) {
            QTextCursor& range = m_pending.front();
            const int start = range.selectionStart(), end = range.selectionEnd();
            QTextBlock block = m_document->findBlock(start);
            const int regionStart = block.isValid() ? block.position() : start;
            int regionEnd = regionStart;
            QList<QTextEdit::ExtraSelection> found;
            while (block.isValid() && block.position() <= end && !clock.hasExpired(kSliceMilliseconds)) {
                for (const TWordSpan& word : MisspeltWordsOf(checker, block.text())) {
                    if (ignored.contains(block.text().mid(word.start, word.end - word.start))) continue;
                    QTextEdit::ExtraSelection mark;
                    mark.cursor = QTextCursor(m_document);
                    mark.cursor.setPosition(block.position() + word.start);
                    mark.cursor.setPosition(block.position() + word.end, QTextCursor::KeepAnchor);
                    // What is inserted where the word ends stays out of the
                    // mark. A word that ends its paragraph ends where a table
                    // after it starts: a first cell put back there (an undo)
                    // would otherwise pull the mark's end into the table, and
                    // Qt reads a cell for the mark's other end when it paints.
                    mark.cursor.setKeepPositionOnInsert(true);
                    mark.format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
                    mark.format.setUnderlineColor(Qt::red);
                    // A mark is drawn only with a text colour: the word's own.
                    QTextCursor first(m_document);
                    first.setPosition(block.position() + word.start + 1);
                    const QBrush own = first.charFormat().foreground();
                    mark.format.setForeground(own.style() != Qt::NoBrush ? own : m_editor->palette().text());
                    found.append(mark);
                }
                regionEnd = block.position() + block.length();
                block = block.next();
            }
            // The marks of the checked paragraphs are replaced; a mark whose
            // word was deleted has shrunk to nothing and goes too.
            QList<QTextEdit::ExtraSelection> kept;
            kept.reserve(m_marks.size() + found.size());
            for (const QTextEdit::ExtraSelection& mark : std::as_const(m_marks)) {
                const int at = mark.cursor.selectionStart();
                if (mark.cursor.hasSelection() && (at < regionStart || at >= regionEnd)) kept.append(mark);
            }
            kept.append(found);
            m_marks = std::move(kept);
            changed = true;
            if (!block.isValid() || block.position() > end) {
                m_pending.removeFirst();
            } else { // the slice ran out inside the range: the rest waits
                range.setPosition(block.position());
                range.setPosition(end, QTextCursor::KeepAnchor);
            }
        }
        if (changed) m_editor->setExtraSelections(m_marks);
        if (!m_pending.isEmpty()) m_slice.start();
    }

    TNoteEditor* m_editor; // the parent
    QPointer<QTextDocument> m_document;
    QList<QTextEdit::ExtraSelection> m_marks;
    QList<QTextCursor> m_pending;
    QTimer m_slice;
};

TLiveSpeller* spellerOf(const TNoteEditor* editor)
{
    return editor ? editor->findChild<TLiveSpeller*>(QStringLiteral("LiveSpeller"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

// The editors that follow the switch. Focus moving to a pop-up (the context
// menu) or to another window is not leaving the editor.
class TSwitchFollower : public QObject
{
public:
    using QObject::QObject;

    void Follow(TNoteEditor* editor)
    {
        for (const QPointer<TNoteEditor>& known : std::as_const(m_editors))
            if (known == editor) return;
        m_editors.append(editor);
        editor->installEventFilter(this);
    }

    void Apply()
    {
        const bool on = AutomaticSpellCheckingOn();
        m_editors.removeAll(nullptr);
        for (const QPointer<TNoteEditor>& editor : std::as_const(m_editors)) SetLiveSpellChecking(editor, on);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
        if (AutomaticSpellCheckingOn())
            SetLiveSpellChecking(static_cast<TNoteEditor*>(watched), event->type() == QEvent::FocusIn);
        return false;
    }

private:
    QList<QPointer<TNoteEditor>> m_editors;
};

TSwitchFollower& follower()
{
    static TSwitchFollower instance;
    return instance;
}

} // namespace

void SetLiveSpellChecking(TNoteEditor* editor, bool on)
{
    if (!editor) return;
    TLiveSpeller* speller = spellerOf(editor);
    if (on) {
        if (speller) speller->CheckAll();
        else new TLiveSpeller(editor);
    } else if (speller) {
        speller->Clear();
        delete speller;
    }
}

bool IsLiveSpellChecking(const TNoteEditor* editor) { return spellerOf(editor) != nullptr; }

void FollowAutomaticSpellChecking(TNoteEditor* editor)
{
    if (!editor) return;
    follower().Follow(editor);
    if (editor->hasFocus() && AutomaticSpellCheckingOn()) SetLiveSpellChecking(editor, true);
}

bool AutomaticSpellCheckingOn()
{
    return RichTextActionsDM && RichTextActionsDM->spellChecker.Options().CheckAsYouType;
}

void ApplyAutomaticSpellChecking() { follower().Apply(); }

namespace {

// The checker knows other words now: every editor is checked again.
void recheckEveryEditor()
{
    for (TLiveSpeller* speller : std::as_const(spellers())) speller->CheckAll();
}

// Puts a suggestion in place of the marked word as one undo step, unless the
// word was edited while the menu was open.
void replaceWord(const QPointer<TNoteEditor>& editor, QTextCursor word, const QString& original,
                 const QString& replacement)
{
    if (!editor || word.selectedText() != original) return;
    word.setKeepPositionOnInsert(false); // the mark's own cursor keeps still; the caret goes after the word
    word.beginEditBlock();
    word.insertText(replacement);
    word.endEditBlock();
    editor->setTextCursor(word);
}

} // namespace

bool ShowMisspeltWordMenuAt(TNoteEditor* editor, int position, const QPoint& globalPos)
{
    const TLiveSpeller* speller = spellerOf(editor);
    if (!speller || !RichTextActionsDM || position < 0) return false;
    const QTextCursor word = speller->MarkAt(position);
    if (word.isNull()) return false;

    TSpellChecker& checker = RichTextActionsDM->spellChecker;
    const QString text = word.selectedText();
    const QStringList suggestions = checker.Suggestions(text).mid(0, kMenuSuggestions);
    const QPointer<TNoteEditor> target(editor);
    const auto caption = [](QString s) { return s.replace(QLatin1Char('&'), QStringLiteral("&&")); };

    QMenu menu(editor);
    menu.setObjectName(QStringLiteral("MisspeltWordMenu"));
    if (suggestions.isEmpty())
        menu.addAction(QStringLiteral("(%1)").arg(Translate(TText::SpellNoSuggestions)))->setEnabled(false);
    for (const QString& suggestion : suggestions)
        OnCommand(menu.addAction(caption(suggestion)), editor,
                  [=] { replaceWord(target, word, text, suggestion); });
    menu.addSeparator();
    OnCommand(menu.addAction(Translate(TText::SpellIgnoreAll)), editor, [text] {
        ignoredWords().insert(text);
        recheckEveryEditor();
    });
    OnCommand(menu.addAction(Translate(TText::ButtonAdd)), editor, [target, text] {
        if (!RichTextActionsDM) return;
        if (const SpellResult added = RichTextActionsDM->spellChecker.AddWord(text); !added) {
            ShowMessage(added.message, QString(), TMsgIcon::Warning, mbOK, target);
            return;
        }
        recheckEveryEditor();
    });
    // The entry is kept with the checker's lists, which are saved with the
    // program's settings.
    QMenu* autoCorrect = menu.addMenu(Translate(TText::SpellAutoCorrect));
    for (const QString& suggestion : suggestions)
        OnCommand(autoCorrect->addAction(caption(suggestion)), editor, [=] {
            if (!RichTextActionsDM) return;
            TAutoCorrectReplacementList& list = RichTextActionsDM->spellChecker.ReplacementList();
            QString existing;
            if (list.Find(text, &existing) &&
                ShowMessage(MessageText(TText::SpellRedefineAutoCorrect, text), QString(), TMsgIcon::Question,
                            mbYesNo, target) != mrYes)
                return;
            list.Add(text, suggestion);
            replaceWord(target, word, text, suggestion);
        });
    autoCorrect->menuAction()->setEnabled(!suggestions.isEmpty());
    menu.addSeparator();
    OnCommand(menu.addAction(EnsureEllipsis(Translate(TText::RibbonSpelling))), editor, [target] {
        if (target && RichTextActionsDM) RunSpellCheck(RichTextActionsDM->spellChecker, target, target->window());
    });

    if (menuHook()) menuHook()(menu);
    else menu.exec(globalPos);
    return true;
}

void SetMisspeltWordMenuHook(std::function<void(QMenu&)> hook) { menuHook() = std::move(hook); }
