#include "richtext/SpellingDialogs.h"

#include "app/frame/ModalActive.h"
#include "app/frame/StandardException.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/SpellCheckSettings.h"
#include "platform/spell/SpellChecker.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Laid out, centred over its owner and whole on the owner's screen.
void PlaceOnScreen(QDialog& dialog)
{
    dialog.adjustSize();
    CentreWindowOver(&dialog, dialog.parentWidget());
}

QDialogButtonBox* okCancel(QDialog* dialog, QPushButton** ok)
{
    auto* box = new QDialogButtonBox(dialog);
    *ok = box->addButton(Translate(TText::ButtonOK), QDialogButtonBox::AcceptRole);
    box->addButton(Translate(TText::ButtonCancel), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// Saves what the option windows changed; a failure is reported, the values
// stay in the checker and are saved again at exit.
void saveSpellSettings(const TSpellChecker& checker)
{
    try {
        SaveSpellingOptions(checker);
        SaveDictionaries(checker);
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

QString dictionaryTitle(const TSpellDictionaryInfo& info)
{
    const QString base = QFileInfo(info.DictionaryPath).completeBaseName();
    const QLocale locale(base);
    if (locale.language() == QLocale::C) return base;
    return QStringLiteral("%1 - %2").arg(LocaleTitle(locale), base);
}

} // namespace

// --- The spelling dialog -------------------------------------------------------

TSpellCheckDialog::TSpellCheckDialog(TSpellChecker& checker, QTextEdit* editor, QWidget* parent)
    : QDialog(parent), m_checker(checker), m_editor(editor)
{
    setObjectName(QStringLiteral("SpellCheckDialog"));
    auto* grid = new QGridLayout(this);
    NotInDictionaryLabel = new QLabel(this);
    NotInDictionary = new QTextEdit(this);
    NotInDictionary->setObjectName(QStringLiteral("NotInDictionary"));
    NotInDictionary->setAcceptRichText(false);
    NotInDictionary->setTabChangesFocus(true);
    NotInDictionary->setFixedHeight(NotInDictionary->fontMetrics().lineSpacing() * 4);
    auto* changeToLabel = new QLabel(this);
    changeToLabel->setObjectName(QStringLiteral("ChangeToLabel"));
    ChangeTo = new QLineEdit(this);
    changeToLabel->setBuddy(ChangeTo);
    auto* suggestionsLabel = new QLabel(this);
    suggestionsLabel->setObjectName(QStringLiteral("SuggestionsLabel"));
    Suggestions = new QListWidget(this);
    suggestionsLabel->setBuddy(Suggestions);
    NotInDictionaryLabel->setBuddy(NotInDictionary);

    IgnoreButton = new QPushButton(this);
    IgnoreAllButton = new QPushButton(this);
    AddButton = new QPushButton(this);
    ChangeButton = new QPushButton(this);
    ChangeAllButton = new QPushButton(this);
    OptionsButton = new QPushButton(this);
    CloseButton = new QPushButton(this);
    UndoLastButton = new QPushButton(this);
    UndoLastButton->setEnabled(false);

    grid->addWidget(NotInDictionaryLabel, 0, 0);
    grid->addWidget(NotInDictionary, 1, 0);
    grid->addWidget(changeToLabel, 2, 0);
    grid->addWidget(ChangeTo, 3, 0);
    grid->addWidget(suggestionsLabel, 4, 0);
    grid->addWidget(Suggestions, 5, 0, 4, 1);
    grid->addWidget(IgnoreButton, 1, 1);
    grid->addWidget(IgnoreAllButton, 2, 1);
    grid->addWidget(AddButton, 3, 1);
    grid->addWidget(ChangeButton, 5, 1);
    grid->addWidget(ChangeAllButton, 6, 1);
    grid->addWidget(UndoLastButton, 7, 1);
    grid->addWidget(OptionsButton, 8, 1);
    grid->addWidget(CloseButton, 9, 1);
    grid->setRowStretch(9, 1);

    connect(IgnoreButton, &QPushButton::clicked, this, &TSpellCheckDialog::ignore);
    connect(IgnoreAllButton, &QPushButton::clicked, this, &TSpellCheckDialog::ignoreAll);
    connect(AddButton, &QPushButton::clicked, this, &TSpellCheckDialog::addWord);
    connect(ChangeButton, &QPushButton::clicked, this, &TSpellCheckDialog::change);
    connect(ChangeAllButton, &QPushButton::clicked, this, &TSpellCheckDialog::changeAll);
    connect(OptionsButton, &QPushButton::clicked, this, &TSpellCheckDialog::showOptions);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(UndoLastButton, &QPushButton::clicked, this, &TSpellCheckDialog::undoLast);
    connect(NotInDictionary, &QTextEdit::textChanged, this, &TSpellCheckDialog::trackSentenceEdit);
    connect(Suggestions, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (Suggestions->currentItem() && (Suggestions->currentItem()->flags() & Qt::ItemIsSelectable))
            ChangeTo->setText(text);
    });
    connect(Suggestions, &QListWidget::itemDoubleClicked, this, [this] { change(); });
    ChangeButton->setDefault(true);
    Localize();

    // Checked from the start of the selection, or of the document.
    QTextDocument* document = editor->document();
    const QTextCursor cursor = editor->textCursor();
    m_selectionFirst = cursor.hasSelection();
    m_run = m_selectionFirst
                ? std::make_unique<TSpellCheckRun>(m_checker, document, cursor.selectionStart(), cursor.selectionEnd())
                : std::make_unique<TSpellCheckRun>(m_checker, document);
}

TSpellCheckDialog::~TSpellCheckDialog() = default;

void TSpellCheckDialog::Localize()
{
    setWindowTitle(Translate(TText::RibbonSpelling));
    findChild<QLabel*>(QStringLiteral("ChangeToLabel"))->setText(EnsureColon(Translate(TText::SpellChangeTo)));
    findChild<QLabel*>(QStringLiteral("SuggestionsLabel"))->setText(EnsureColon(Translate(TText::SpellSuggestions)));
    IgnoreButton->setText(m_edited ? Translate(QStringLiteral("Spelling"), QStringLiteral("Undo Edit"), QStringLiteral("Undo Edit"))
                                   : Translate(TText::SpellIgnore));
    UndoLastButton->setText(Translate(QStringLiteral("Spelling"), QStringLiteral("Undo Last"), QStringLiteral("Undo Last")));
    IgnoreAllButton->setText(Translate(TText::SpellIgnoreAll));
    AddButton->setText(Translate(TText::ButtonAdd));
    ChangeAllButton->setText(Translate(TText::SpellChangeAll));
    OptionsButton->setText(EnsureEllipsis(Translate(TText::Options)));
    CloseButton->setText(Translate(TText::ButtonCancel));
}

bool TSpellCheckDialog::Start()
{
    if (!m_checker.CanCheck()) {
        ShowMessage(MessageText(TText::SpellNoDictionaries), QString(), TMsgIcon::Information, mbOK, this);
        return false;
    }
    Advance();
    return m_run->Current().has_value();
}

void TSpellCheckDialog::Advance()
{
    for (;;) {
        if (m_run->Next()) {
            ShowError();
            if (!isVisible()) show();
            return;
        }
        if (m_selectionFirst) {
            m_selectionFirst = false;
            if (m_editor && ShowMessage(MessageText(TText::SpellContinueRemainder), QString(), TMsgIcon::Question,
                                        mbYesNo, this) == mrYes) {
                m_earlierChanges += m_run->Changes();
                m_run = std::make_unique<TSpellCheckRun>(m_checker, m_editor->document());
                continue;
            }
        }
        ShowMessage(MessageText(TText::SpellCheckComplete), QString(), TMsgIcon::Information, mbOK, this);
        accept();
        return;
    }
}

void TSpellCheckDialog::ShowError()
{
    const TSpellError& error = *m_run->Current();
    const bool repeated = error.kind == TSpellError::Repeated;
    NotInDictionaryLabel->setText(
        EnsureColon(Translate(repeated ? TText::SpellRepeatedWord : TText::SpellNotInDictionary)));
    ShowSentence(error);
    UndoLastButton->setEnabled(m_run->CanUndoLast());
    Suggestions->clear();
    if (repeated) {
        ChangeTo->clear();
    } else if (error.suggestions.isEmpty()) {
        auto* none = new QListWidgetItem(QStringLiteral("(%1)").arg(Translate(TText::SpellNoSuggestions)), Suggestions);
        none->setFlags(Qt::NoItemFlags);
        ChangeTo->setText(error.word);
    } else {
        Suggestions->addItems(error.suggestions);
        Suggestions->setCurrentRow(0);
        ChangeTo->setText(error.suggestions.front());
    }
    // A repeated word is deleted, not changed.
    ChangeButton->setText(Translate(repeated ? TText::SpellDelete : TText::SpellChange));
    AddButton->setEnabled(!repeated);
    ChangeAllButton->setEnabled(!repeated);
    IgnoreAllButton->setEnabled(!repeated);
    if (m_editor) {
        QTextCursor cursor(m_editor->document());
        cursor.setPosition(error.start);
        cursor.setPosition(error.end, QTextCursor::KeepAnchor);
        m_editor->setTextCursor(cursor);
        m_editor->ensureCursorVisible();
    }
}

bool TSpellCheckDialog::ConfirmUnknownReplacement(const QString& replacement)
{
    const QStringList words = replacement.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool known = std::all_of(words.cbegin(), words.cend(), [this](const QString& w) { return m_checker.IsWordCorrect(w); });
    if (known) return true;
    return ShowMessage(MessageText(TText::SpellUseUnknownWord), QString(), TMsgIcon::Question, mbYesNo, this) == mrYes;
}

QString TSpellCheckDialog::ShownWord() const
{
    return NotInDictionary->toPlainText().mid(m_wordOffset, m_wordLength);
}

// The sentence around the error, within its paragraph, with the word red.
void TSpellCheckDialog::ShowSentence(const TSpellError& error)
{
    QTextDocument* document = m_editor ? m_editor->document() : nullptr;
    m_sentenceFrom = error.start;
    m_sentenceTo = error.end;
    if (document) {
        const QTextBlock block = document->findBlock(error.start);
        const QString text = block.text();
        const int base = block.position();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
        finder.setPosition(error.start - base);
        const qsizetype from = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
        finder.setPosition(error.start - base);
        qsizetype to = finder.toNextBoundary();
        if (from >= 0 && to >= 0) {
            while (to > error.end - base && text.at(to - 1).isSpace()) --to;
            m_sentenceFrom = base + int(from);
            m_sentenceTo = base + int(to);
        }
        QTextCursor range(document);
        range.setPosition(m_sentenceFrom);
        range.setPosition(m_sentenceTo, QTextCursor::KeepAnchor);
        m_sentence = range.selectedText();
    } else {
        m_sentence = error.word;
    }
    m_wordOffset = error.start - m_sentenceFrom;
    m_wordLength = error.end - error.start;

    m_showing = true;
    NotInDictionary->setPlainText(m_sentence);
    QTextCursor word(NotInDictionary->document());
    word.setPosition(m_wordOffset);
    word.setPosition(m_wordOffset + m_wordLength, QTextCursor::KeepAnchor);
    QTextCharFormat red;
    red.setForeground(Qt::red);
    word.mergeCharFormat(red);
    NotInDictionary->document()->clearUndoRedoStacks();
    m_showing = false;
    m_edited = false;
    Localize();
}

void TSpellCheckDialog::trackSentenceEdit()
{
    if (m_showing) return;
    const bool edited = NotInDictionary->toPlainText() != m_sentence;
    if (edited == m_edited) return;
    m_edited = edited;
    Localize();
}

void TSpellCheckDialog::UndoEdit()
{
    if (const auto& error = m_run->Current()) ShowSentence(*error);
}

void TSpellCheckDialog::undoLast()
{
    if (!m_run->CanUndoLast()) return;
    if (const SpellResult result = m_run->UndoLast(); !result) {
        ShowMessage(result.message, QString(), TMsgIcon::Warning, mbOK, this);
        return;
    }
    ShowError();
}

void TSpellCheckDialog::ignore()
{
    if (!m_run->Current()) return;
    if (m_edited) {
        UndoEdit();
        return;
    }
    m_run->Ignore();
    Advance();
}

void TSpellCheckDialog::ignoreAll()
{
    if (!m_run->Current()) return;
    m_run->IgnoreAll();
    Advance();
}

void TSpellCheckDialog::addWord()
{
    if (!m_run->Current()) return;
    if (const SpellResult result = m_run->Add(); !result) {
        ShowMessage(result.message, QString(), TMsgIcon::Warning, mbOK, this);
        return;
    }
    Advance();
}

void TSpellCheckDialog::change()
{
    if (!m_run->Current()) return;
    if (m_edited) {
        // Only what differs from the sentence shown is replaced, so the
        // formats and objects of the rest stay as they are.
        const QString edited = NotInDictionary->toPlainText();
        qsizetype head = 0;
        while (head < edited.size() && head < m_sentence.size() && edited.at(head) == m_sentence.at(head)) ++head;
        qsizetype tail = 0;
        while (tail < edited.size() - head && tail < m_sentence.size() - head &&
               edited.at(edited.size() - 1 - tail) == m_sentence.at(m_sentence.size() - 1 - tail))
            ++tail;
        m_run->ReplaceText(m_sentenceFrom + int(head), m_sentenceTo - int(tail),
                           edited.mid(head, edited.size() - head - tail), m_sentenceFrom);
        Advance();
        return;
    }
    if (m_run->Current()->kind == TSpellError::Repeated) {
        if (ChangeTo->text().isEmpty()) m_run->Delete();
        else m_run->Change(ChangeTo->text());
    } else {
        const QString replacement = ChangeTo->text();
        if (replacement == m_run->Current()->word) {
            m_run->Ignore();
        } else {
            if (!ConfirmUnknownReplacement(replacement)) return;
            m_run->Change(replacement);
        }
    }
    Advance();
}

void TSpellCheckDialog::changeAll()
{
    if (!m_run->Current() || m_run->Current()->kind == TSpellError::Repeated) return;
    QString replacement = ChangeTo->text();
    if (m_edited) {
        // An edit of the word alone is its replacement everywhere; an edit
        // elsewhere in the sentence can only be taken by Change.
        const QString edited = NotInDictionary->toPlainText();
        const QString before = m_sentence.left(m_wordOffset), after = m_sentence.mid(m_wordOffset + m_wordLength);
        if (edited.size() < before.size() + after.size() || !edited.startsWith(before) || !edited.endsWith(after)) {
            ShowMessage(Translate(QStringLiteral("Spelling"), QStringLiteral("Spelling message3"),
                                  QStringLiteral("Change All option is not available because you modified text other "
                                                 "than the actual spelling error. Choose Change to modify only this "
                                                 "sentence, or Undo Edit to restore original sentence.")),
                        QString(), TMsgIcon::Information, mbOK, this);
            return;
        }
        replacement = edited.mid(before.size(), edited.size() - before.size() - after.size());
    }
    if (replacement != m_run->Current()->word && !ConfirmUnknownReplacement(replacement)) return;
    m_run->ChangeAll(replacement);
    Advance();
}

void TSpellCheckDialog::showOptions()
{
    TSpellingOptionsDialog options(m_checker, this);
    PlaceOnScreen(options);
    options.exec();
}

int RunSpellCheck(TSpellChecker& checker, QTextEdit* editor, QWidget* parent)
{
    GuardedModal modal;
    TSpellCheckDialog dialog(checker, editor, parent ? parent : editor->window());
    // Modal from its first showing: Start() shows it, and exec() would not
    // make a window already shown modal.
    dialog.setModal(true);
    PlaceOnScreen(dialog);
    if (dialog.Start()) dialog.exec();
    return dialog.Changes();
}

// --- Spelling options ------------------------------------------------------------

TSpellingOptionsDialog::TSpellingOptionsDialog(TSpellChecker& checker, QWidget* parent)
    : QDialog(parent), m_checker(checker)
{
    setObjectName(QStringLiteral("SpellingOptionsDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, Translate(TText::RibbonGeneral));
    auto* pageLayout = new QVBoxLayout(page);

    auto* options = new QGroupBox(Translate(TText::Options), page);
    auto* optionsLayout = new QGridLayout(options);
    QCheckBox** boxes[] = {&IgnoreUpperCase, &IgnoreMixedCase, &IgnoreNumbers, &IgnoreRepeated, &IgnoreEmails, &IgnoreUrls};
    for (int i = 0; i < 6; ++i) {
        *boxes[i] = new QCheckBox(options);
        optionsLayout->addWidget(*boxes[i], i % 3, i / 3);
    }
    pageLayout->addWidget(options);

    auto* custom = new QGroupBox(Translate(TText::SpellEditCustomDictionary), page);
    auto* customLayout = new QHBoxLayout(custom);
    customLayout->addWidget(new QLabel(Translate(TText::SpellEditDictionaryText), custom), 1);
    EditButton = new QPushButton(EnsureEllipsis(Translate(TText::SpellEdit)), custom);
    customLayout->addWidget(EditButton);
    pageLayout->addWidget(custom);

    auto* international = new QGroupBox(Translate(TText::SpellInternationalDictionaries), page);
    auto* internationalLayout = new QVBoxLayout(international);
    internationalLayout->addWidget(new QLabel(Translate(TText::SpellInternationalDictionariesText), international));
    Dictionaries = new QListWidget(international);
    internationalLayout->addWidget(Dictionaries);
    pageLayout->addWidget(international);

    auto* buttons = okCancel(this, &OKButton);
    layout->addWidget(buttons);
    connect(OKButton, &QPushButton::clicked, this, &TSpellingOptionsDialog::applyOptions);
    connect(EditButton, &QPushButton::clicked, this, &TSpellingOptionsDialog::editCustomDictionary);

    const TSpellingOptions& o = checker.Options();
    IgnoreUpperCase->setChecked(o.IgnoreUpperCaseWords);
    IgnoreMixedCase->setChecked(o.IgnoreMixedCaseWords);
    IgnoreNumbers->setChecked(o.IgnoreWordsWithNumbers);
    IgnoreRepeated->setChecked(o.IgnoreRepeatedWords);
    IgnoreEmails->setChecked(o.IgnoreEmails);
    IgnoreUrls->setChecked(o.IgnoreUrls);
    for (int i = 0; i < checker.DictionaryCount(); ++i) {
        auto* item = new QListWidgetItem(dictionaryTitle(checker.Dictionary(i)), Dictionaries);
        item->setToolTip(checker.Dictionary(i).DictionaryPath);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(checker.Dictionary(i).Enabled ? Qt::Checked : Qt::Unchecked);
    }
    EditButton->setEnabled(checker.User().IsOpen());
    UserWords = checker.User().Words();
    Localize();
}

void TSpellingOptionsDialog::Localize()
{
    setWindowTitle(Translate(TText::SpellingOptionsCaption));
    IgnoreUpperCase->setText(Translate(TText::SpellIgnoreUpperCase));
    IgnoreMixedCase->setText(Translate(TText::SpellIgnoreMixedCase));
    IgnoreNumbers->setText(Translate(TText::SpellIgnoreNumbers));
    IgnoreRepeated->setText(Translate(TText::SpellIgnoreRepeated));
    IgnoreEmails->setText(Translate(TText::SpellIgnoreEmails));
    IgnoreUrls->setText(Translate(TText::SpellIgnoreUrls));
}

void TSpellingOptionsDialog::editCustomDictionary()
{
    TCustomDictionaryDialog editor(UserWords, this);
    PlaceOnScreen(editor);
    if (editor.exec() != QDialog::Accepted) return;
    UserWords = editor.Words();
    m_userWordsEdited = true;
}

void TSpellingOptionsDialog::applyOptions()
{
    if (m_userWordsEdited) {
        if (const SpellResult result = m_checker.SetUserWords(UserWords); !result) {
            ShowMessage(result.message, QString(), TMsgIcon::Warning, mbOK, this);
            return; // the dialog stays open with the edited list
        }
    }
    TSpellingOptions& o = m_checker.Options();
    o.IgnoreUpperCaseWords = IgnoreUpperCase->isChecked();
    o.IgnoreMixedCaseWords = IgnoreMixedCase->isChecked();
    o.IgnoreWordsWithNumbers = IgnoreNumbers->isChecked();
    o.IgnoreRepeatedWords = IgnoreRepeated->isChecked();
    o.IgnoreEmails = IgnoreEmails->isChecked();
    o.IgnoreUrls = IgnoreUrls->isChecked();
    for (int i = 0; i < Dictionaries->count() && i < m_checker.DictionaryCount(); ++i)
        m_checker.SetDictionaryEnabled(i, Dictionaries->item(i)->checkState() == Qt::Checked);
    saveSpellSettings(m_checker);
    accept();
}

TCustomDictionaryDialog::TCustomDictionaryDialog(const QStringList& words, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomDictionaryDialog"));
    setWindowTitle(Translate(TText::SpellCustomDictionary));
    auto* layout = new QVBoxLayout(this);
    Text = new QPlainTextEdit(this);
    Text->setPlainText(words.join(QLatin1Char('\n')));
    layout->addWidget(Text);
    QPushButton* ok = nullptr;
    auto* buttons = okCancel(this, &ok);
    DeleteAllButton = buttons->addButton(Translate(TText::SpellDeleteAll), QDialogButtonBox::ResetRole);
    connect(DeleteAllButton, &QPushButton::clicked, Text, &QPlainTextEdit::clear);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QStringList TCustomDictionaryDialog::Words() const
{
    QStringList words;
    for (const QString& line : Text->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) words.append(line.trimmed());
    return words;
}

// --- Auto-correct options --------------------------------------------------------

TAutoCorrectOptionsDialog::TAutoCorrectOptionsDialog(TSpellChecker& checker, QWidget* parent)
    : QDialog(parent),
      ReplacementList(checker.ReplacementList()),
      FirstLetterExceptions(checker.FirstLetterExceptions()),
      InitialCapsExceptions(checker.InitialCapsExceptions()),
      m_checker(checker)
{
    setObjectName(QStringLiteral("AutoCorrectOptionsDialog"));
    auto* layout = new QVBoxLayout(this);
    Active = new QCheckBox(this);
    layout->addWidget(Active);

    auto* capitalize = new QGroupBox(Translate(TText::SpellCapitalize), this);
    auto* capLayout = new QGridLayout(capitalize);
    CorrectInitialCaps = new QCheckBox(capitalize);
    CapitalizeSentences = new QCheckBox(capitalize);
    CorrectCapsLock = new QCheckBox(capitalize);
    DisableCapsLock = new QCheckBox(capitalize);
    ExceptionsButton = new QPushButton(EnsureEllipsis(Translate(TText::SpellExceptions)), capitalize);
    capLayout->addWidget(CorrectInitialCaps, 0, 0);
    capLayout->addWidget(ExceptionsButton, 0, 1);
    capLayout->addWidget(CapitalizeSentences, 1, 0);
    capLayout->addWidget(CorrectCapsLock, 2, 0);
    capLayout->addWidget(DisableCapsLock, 3, 0);
    layout->addWidget(capitalize);

    auto* replace = new QGroupBox(Translate(TText::SpellAutoCorrect), this);
    auto* replaceLayout = new QGridLayout(replace);
    ReplaceAsYouType = new QCheckBox(replace);
    replaceLayout->addWidget(ReplaceAsYouType, 0, 0, 1, 3);
    auto* replaceLabel = new QLabel(EnsureColon(Translate(TText::SpellReplace)), replace);
    auto* withLabel = new QLabel(EnsureColon(Translate(TText::SpellWith)), replace);
    ReplaceEdit = new QLineEdit(replace);
    WithEdit = new QLineEdit(replace);
    replaceLabel->setBuddy(ReplaceEdit);
    withLabel->setBuddy(WithEdit);
    replaceLayout->addWidget(replaceLabel, 1, 0);
    replaceLayout->addWidget(withLabel, 1, 1);
    replaceLayout->addWidget(ReplaceEdit, 2, 0);
    replaceLayout->addWidget(WithEdit, 2, 1);
    Replacements = new QTreeWidget(replace);
    Replacements->setColumnCount(2);
    Replacements->setHeaderHidden(true);
    Replacements->setRootIsDecorated(false);
    replaceLayout->addWidget(Replacements, 3, 0, 1, 2);
    auto* listButtons = new QVBoxLayout;
    AddButton = new QPushButton(replace);
    DeleteButton = new QPushButton(Translate(TText::SpellDelete), replace);
    listButtons->addWidget(AddButton);
    listButtons->addWidget(DeleteButton);
    listButtons->addStretch();
    replaceLayout->addLayout(listButtons, 3, 2);
    UseSuggestions = new QCheckBox(replace);
    replaceLayout->addWidget(UseSuggestions, 4, 0, 1, 3);
    layout->addWidget(replace);

    layout->addWidget(okCancel(this, &OKButton));
    connect(OKButton, &QPushButton::clicked, this, &TAutoCorrectOptionsDialog::applyOptions);
    connect(AddButton, &QPushButton::clicked, this, &TAutoCorrectOptionsDialog::addReplacement);
    connect(DeleteButton, &QPushButton::clicked, this, &TAutoCorrectOptionsDialog::deleteReplacement);
    connect(ExceptionsButton, &QPushButton::clicked, this, &TAutoCorrectOptionsDialog::showExceptions);
    connect(ReplaceEdit, &QLineEdit::textChanged, this, &TAutoCorrectOptionsDialog::UpdateButtons);
    connect(WithEdit, &QLineEdit::textChanged, this, &TAutoCorrectOptionsDialog::UpdateButtons);
    connect(Replacements, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        ReplaceEdit->setText(item->text(0));
        WithEdit->setText(item->text(1));
    });

    const TSpellingOptions& o = checker.Options();
    Active->setChecked(o.AutoCorrectionActive);
    CorrectInitialCaps->setChecked(o.CorrectInitialCaps);
    CapitalizeSentences->setChecked(o.CorrectSentenceCaps);
    CorrectCapsLock->setChecked(o.CorrectCapsLock);
    DisableCapsLock->setChecked(o.DisableCapsLock);
    ReplaceAsYouType->setChecked(o.ReplaceTextAsYouType);
    UseSuggestions->setChecked(o.AutomaticallyUseSuggestions);
    FillReplacements();
    Localize();
    UpdateButtons();
}

void TAutoCorrectOptionsDialog::Localize()
{
    setWindowTitle(Translate(TText::AutoCorrectOptionsCaption));
    Active->setText(Translate(TText::SpellActive));
    CorrectInitialCaps->setText(Translate(TText::SpellCorrectInitialCaps));
    CapitalizeSentences->setText(Translate(TText::SpellCapitalizeSentences));
    CorrectCapsLock->setText(Translate(TText::SpellCorrectCapsLock));
    DisableCapsLock->setText(Translate(TText::SpellDisableCapsLock));
    ReplaceAsYouType->setText(Translate(TText::SpellReplaceAsYouType));
    UseSuggestions->setText(Translate(TText::SpellUseSuggestions));
}

void TAutoCorrectOptionsDialog::FillReplacements()
{
    Replacements->clear();
    for (const TAutoCorrectReplacement& r : ReplacementList.Items())
        new QTreeWidgetItem(Replacements, {r.Text, r.Replacement});
    Replacements->resizeColumnToContents(0);
}

void TAutoCorrectOptionsDialog::UpdateButtons()
{
    const QString text = ReplaceEdit->text();
    QString existing;
    const bool listed = ReplacementList.Find(text, &existing);
    AddButton->setText(Translate(listed ? TText::SpellReplace : TText::ButtonAdd));
    AddButton->setEnabled(!text.isEmpty() && !WithEdit->text().isEmpty() && (!listed || existing != WithEdit->text()));
    DeleteButton->setEnabled(listed);
}

void TAutoCorrectOptionsDialog::addReplacement()
{
    const QString text = ReplaceEdit->text();
    const QString with = WithEdit->text();
    if (text.isEmpty() || with.isEmpty()) return;
    QString existing;
    if (ReplacementList.Find(text, &existing) &&
        ShowMessage(MessageText(TText::SpellRedefineAutoCorrect, text), QString(), TMsgIcon::Question, mbYesNo,
                    this) != mrYes)
        return;
    if (!ReplacementList.Add(text, with)) return;
    FillReplacements();
    UpdateButtons();
}

void TAutoCorrectOptionsDialog::deleteReplacement()
{
    if (!ReplacementList.Remove(ReplaceEdit->text())) return;
    FillReplacements();
    ReplaceEdit->clear();
    WithEdit->clear();
    UpdateButtons();
}

void TAutoCorrectOptionsDialog::showExceptions()
{
    TAutoCorrectExceptionsDialog exceptions(FirstLetterExceptions, InitialCapsExceptions, this);
    PlaceOnScreen(exceptions);
    exceptions.exec();
}

void TAutoCorrectOptionsDialog::applyOptions()
{
    TSpellingOptions& o = m_checker.Options();
    o.AutoCorrectionActive = Active->isChecked();
    o.CorrectInitialCaps = CorrectInitialCaps->isChecked();
    o.CorrectSentenceCaps = CapitalizeSentences->isChecked();
    o.CorrectCapsLock = CorrectCapsLock->isChecked();
    o.DisableCapsLock = DisableCapsLock->isChecked();
    o.ReplaceTextAsYouType = ReplaceAsYouType->isChecked();
    o.AutomaticallyUseSuggestions = UseSuggestions->isChecked();
    m_checker.ReplacementList() = ReplacementList;
    m_checker.FirstLetterExceptions() = FirstLetterExceptions;
    m_checker.InitialCapsExceptions() = InitialCapsExceptions;
    saveSpellSettings(m_checker);
    accept();
}

TAutoCorrectExceptionsDialog::TAutoCorrectExceptionsDialog(TAutoCorrectWordList& firstLetter,
                                                           TAutoCorrectWordList& initialCaps, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AutoCorrectExceptionsDialog"));
    setWindowTitle(Translate(TText::SpellExceptions));
    Pages[0].words = &firstLetter;
    Pages[1].words = &initialCaps;
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(BuildPage(Pages[0]), Translate(TText::SpellAbbreviations));
    tabs->addTab(BuildPage(Pages[1]), Translate(TText::SpellTwoInitialCaps));
    // Both tabs' captions whole: the dialog is as wide as they need.
    tabs->tabBar()->setUsesScrollButtons(false);
    tabs->tabBar()->setElideMode(Qt::ElideNone);
    layout->addWidget(tabs);
    QPushButton* ok = nullptr;
    layout->addWidget(okCancel(this, &ok));
    connect(ok, &QPushButton::clicked, this, &TAutoCorrectExceptionsDialog::applyExceptions);
}

QWidget* TAutoCorrectExceptionsDialog::BuildPage(Page& page)
{
    page.working = *page.words;
    auto* widget = new QWidget(this);
    auto* grid = new QGridLayout(widget);
    page.edit = new QLineEdit(widget);
    page.list = new QListWidget(widget);
    page.add = new QPushButton(Translate(TText::ButtonAdd), widget);
    page.remove = new QPushButton(Translate(TText::SpellDelete), widget);
    grid->addWidget(page.edit, 0, 0);
    grid->addWidget(page.add, 0, 1);
    grid->addWidget(page.list, 1, 0, 2, 1);
    grid->addWidget(page.remove, 1, 1);
    page.list->addItems(page.working.Words());
    Page* p = &page;
    connect(page.add, &QPushButton::clicked, this, [p] {
        if (!p->working.Add(p->edit->text().trimmed())) return;
        p->list->addItem(p->edit->text().trimmed());
        p->edit->clear();
    });
    connect(page.remove, &QPushButton::clicked, this, [p] {
        QListWidgetItem* item = p->list->currentItem();
        if (!item || !p->working.Remove(item->text())) return;
        delete item;
    });
    connect(page.list, &QListWidget::currentTextChanged, page.edit, &QLineEdit::setText);
    return widget;
}

void TAutoCorrectExceptionsDialog::applyExceptions()
{
    for (Page& page : Pages) *page.words = page.working;
    accept();
}

void ShowSpellingOptions(TSpellChecker& checker, QWidget* parent)
{
    GuardedModal modal;
    TSpellingOptionsDialog dialog(checker, parent);
    PlaceOnScreen(dialog);
    dialog.exec();
}

void ShowAutoCorrectOptions(TSpellChecker& checker, QWidget* parent)
{
    GuardedModal modal;
    TAutoCorrectOptionsDialog dialog(checker, parent);
    PlaceOnScreen(dialog);
    dialog.exec();
}

