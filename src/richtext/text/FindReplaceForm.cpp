#include "richtext/text/FindReplaceForm.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/ui/MessageBox.h"
#include "app/helpers/DialogRows.h"
#include "app/language/LocalizeWindows.h"
#include "richtext/RichTextActions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

TRVFindFrm* RVFindFrm = nullptr;

namespace {

QTextDocument::FindFlags findFlags(bool caseSensitive, bool wholeWords)
{
    QTextDocument::FindFlags flags;
    if (caseSensitive) flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords) flags |= QTextDocument::FindWholeWords;
    return flags;
}

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// The search state used while no action module exists (tests, early start).
TSearchSettings& privateSearch()
{
    static TSearchSettings settings;
    return settings;
}

void showNotFound()
{
    GuardedModal modal;
    ShowMessage(MessageText(QStringLiteral("Application message3"), QStringLiteral("The search text was not found.")),
                ProductName, TMsgIcon::Information, mbOK);
}

// The text of a selection up to its first line or paragraph break.
QString firstLine(const QString& selected)
{
    qsizetype end = selected.size();
    for (QChar stop : {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator), QChar(u'\r'), QChar(u'\n')}) {
        const qsizetype at = selected.indexOf(stop);
        if (at >= 0 && at < end) end = at;
    }
    return selected.left(end);
}

void setItems(QComboBox* box, const QStringList& items)
{
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

} // namespace

QTextCursor FindInDocument(const QTextDocument& doc, const QString& text, const QTextCursor& from, bool caseSensitive,
                           bool wholeWords)
{
    if (text.isEmpty()) return QTextCursor();
    return doc.find(text, from, findFlags(caseSensitive, wholeWords));
}

int ReplaceAllInDocument(QTextDocument& doc, const QString& text, const QString& replacement, bool caseSensitive,
                         bool wholeWords, QTextCursor* cursor)
{
    QTextCursor at(&doc);
    at.movePosition(QTextCursor::Start);
    if (text.isEmpty()) {
        if (cursor) *cursor = at;
        return 0;
    }
    int count = 0;
    QTextCursor block(&doc);
    block.beginEditBlock();
    for (;;) {
        QTextCursor match = FindInDocument(doc, text, at, caseSensitive, wholeWords);
        if (match.isNull()) break;
        match.insertText(replacement);
        // The search goes on after what was inserted, so a replacement that
        // holds the text is not found again.
        at = match;
        ++count;
    }
    block.endEditBlock();
    if (cursor) *cursor = at;
    return count;
}

TRVFindFrm::TRVFindFrm(QWidget* parent) : TRichTextDialog(parent, TLookSlot::RVFindFrm, 15)
{
    BindGlobal(RVFindFrm, this);
    setObjectName(QStringLiteral("RVFindFrm"));
    Search = RichTextActionsDM ? &RichTextActionsDM->SearchSettings : &privateSearch();
    SearchNext = [this](QTextEdit* editor, const QString& text) {
        if (RichTextActionsDM) return RichTextActionsDM->SearchNext(editor, text);
        const QTextCursor match =
            FindInDocument(*editor->document(), text, editor->textCursor(), Search->CaseSensitive, Search->WholeWords);
        if (match.isNull()) {
            showNotFound();
            return false;
        }
        editor->setTextCursor(match);
        return true;
    };

    pageTabs = new QTabWidget(contentPanel);
    PanelLayout()->addWidget(pageTabs);

    auto combo = [](QWidget* parent) {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(185);
        return box;
    };
    auto button = [](QWidget* parent) {
        auto* b = new QPushButton(parent);
        b->setMinimumSize(100, 23);
        b->setAutoDefault(false);
        return b;
    };
    auto check = [](QWidget* parent) { return new QCheckBox(parent); };
    // A text box with its label, which takes the focus to it.
    auto labelled = [&combo](QWidget* parent, QLabel*& label, QComboBox*& box) {
        label = new QLabel(parent);
        box = combo(parent);
        label->setBuddy(box);
    };

    auto* findPage = new QWidget;
    auto* fg = new QGridLayout(findPage);
    labelled(findPage, findTextLabel, findTextCombo);
    findWholeWordsCheck = check(findPage);
    findCaseSensitiveCheck = check(findPage);
    findNextButton = button(findPage);
    findCancelButton = button(findPage);
    AddGridRows(fg, {{findTextLabel, findTextCombo, findNextButton},
                     {nullptr, findWholeWordsCheck, findCancelButton},
                     {nullptr, findCaseSensitiveCheck}});
    fg->setRowStretch(3, 1);

    auto* replacePage = new QWidget;
    auto* rg = new QGridLayout(replacePage);
    labelled(replacePage, replaceFindTextLabel, replaceFindTextCombo);
    labelled(replacePage, replaceWithLabel, replaceWithCombo);
    replaceWholeWordsCheck = check(replacePage);
    replaceCaseSensitiveCheck = check(replacePage);
    replaceFindNextButton = button(replacePage);
    replaceButton = button(replacePage);
    replaceAllButton = button(replacePage);
    replaceCancelButton = button(replacePage);
    AddGridRows(rg, {{replaceFindTextLabel, replaceFindTextCombo, replaceFindNextButton},
                     {replaceWithLabel, replaceWithCombo, replaceButton},
                     {nullptr, replaceWholeWordsCheck, replaceAllButton},
                     {nullptr, replaceCaseSensitiveCheck, replaceCancelButton}});

    pageTabs->addTab(findPage, QString());
    pageTabs->addTab(replacePage, QString());

    connect(findTextCombo, &QComboBox::editTextChanged, this, [this] { UpdateFindButtons(); });
    connect(replaceFindTextCombo, &QComboBox::editTextChanged, this, [this] { UpdateFindButtons(); });
    connect(pageTabs, &QTabWidget::currentChanged, this, &TRVFindFrm::carryOverToPage);
    connect(findNextButton, &QPushButton::clicked, this, &TRVFindFrm::findNext);
    connect(replaceFindNextButton, &QPushButton::clicked, this, &TRVFindFrm::findNextFromReplacePage);
    connect(replaceButton, &QPushButton::clicked, this, &TRVFindFrm::replace);
    connect(replaceAllButton, &QPushButton::clicked, this, &TRVFindFrm::replaceAll);
    connect(findCancelButton, &QPushButton::clicked, this, &TRichTextDialog::cancel);
    connect(replaceCancelButton, &QPushButton::clicked, this, &TRichTextDialog::cancel);
    SetPage(0);
    SetDesignSize(451, 145);
    FormCreate();
}

TRVFindFrm::~TRVFindFrm() = default;

void TRVFindFrm::Localize()
{
    TRichTextDialog::Localize();
    setWindowTitle(RawLanguageText("Find and Replace", "Find and Replace"));
    pageTabs->setTabText(0, RawLanguageText("Toolbars", "Find"));
    pageTabs->setTabText(1, RawLanguageText("Text Editor Toolbars", "Replace"));
    replaceButton->setText(RawLanguageText("Text Editor Toolbars", "Replace"));
    findNextButton->setText(RawLanguageText("Text Editor Toolbars", "Find Next"));
    replaceFindNextButton->setText(findNextButton->text());
    findCancelButton->setText(RawLanguageText("Buttons", "Cancel"));
    replaceCancelButton->setText(findCancelButton->text());
    replaceAllButton->setText(RawLanguageText("Find and Replace", "Replace All"));
    findTextLabel->setText(EnsureColon(RawLanguageText("Find and Replace", "Text to find")));
    replaceFindTextLabel->setText(findTextLabel->text());
    replaceWithLabel->setText(EnsureColon(RawLanguageText("Find and Replace", "Replace with")));
    findWholeWordsCheck->setText(RawLanguageText("Find and Replace", "Whole words only"));
    replaceWholeWordsCheck->setText(findWholeWordsCheck->text());
    findCaseSensitiveCheck->setText(RawLanguageText("Find and Replace", "Case sensitive"));
    replaceCaseSensitiveCheck->setText(findCaseSensitiveCheck->text());
}

void TRVFindFrm::SetPage(int page)
{
    pageTabs->setCurrentIndex(page == 1 ? 1 : 0);
    m_page = pageTabs->currentIndex();
    findNextButton->setDefault(m_page == 0);
    replaceFindNextButton->setDefault(m_page == 1);
}

void TRVFindFrm::FormShow()
{
    FillFindControls();
    // What the user types first is the text to find (replacing the one shown).
    QComboBox* box = m_page == 1 ? replaceFindTextCombo : findTextCombo;
    box->setFocus(Qt::OtherFocusReason);
    if (box->lineEdit()) box->lineEdit()->selectAll();
}

void TRVFindFrm::FillFindControls()
{
    const QSignalBlocker pages(pageTabs);
    if (!Search->SearchStrings.isEmpty()) setItems(findTextCombo, itemsOf(findTextCombo) + Search->SearchStrings);
    findWholeWordsCheck->setChecked(Search->WholeWords);
    findCaseSensitiveCheck->setChecked(Search->CaseSensitive);
    QString text = Search->LastFindText;
    if (Editor && Editor->textCursor().hasSelection()) text = firstLine(Editor->textCursor().selectedText());
    findTextCombo->setEditText(text);
    setItems(replaceFindTextCombo, itemsOf(findTextCombo));
    replaceFindTextCombo->setEditText(findTextCombo->currentText());
    replaceWholeWordsCheck->setChecked(Search->WholeWords);
    replaceCaseSensitiveCheck->setChecked(Search->CaseSensitive);
    if (!Search->ReplaceStrings.isEmpty()) setItems(replaceWithCombo, itemsOf(replaceWithCombo) + Search->ReplaceStrings);
    replaceWithCombo->setEditText(Search->LastReplaceText);
    UpdateFindButtons();
}

void TRVFindFrm::UpdateFindButtons()
{
    findNextButton->setEnabled(!blank(findTextCombo->currentText()));
    replaceFindNextButton->setEnabled(!blank(replaceFindTextCombo->currentText()));
    // A note shown read-only can be searched but not changed.
    const bool writable = !Editor || !Editor->isReadOnly();
    replaceButton->setEnabled(replaceFindNextButton->isEnabled() && writable);
    replaceAllButton->setEnabled(replaceFindNextButton->isEnabled() && writable);
}

void TRVFindFrm::carryOverToPage(int page)
{
    // The page being entered takes the text, list and options of the other.
    if (page == m_page) return;
    m_page = page;
    // Enter is Find Next on either page.
    findNextButton->setDefault(page == 0);
    replaceFindNextButton->setDefault(page == 1);
    QComboBox* from = page == 1 ? findTextCombo : replaceFindTextCombo;
    QComboBox* to = page == 1 ? replaceFindTextCombo : findTextCombo;
    setItems(to, itemsOf(from));
    to->setEditText(from->currentText());
    (page == 1 ? replaceWholeWordsCheck : findWholeWordsCheck)
        ->setChecked((page == 1 ? findWholeWordsCheck : replaceWholeWordsCheck)->isChecked());
    (page == 1 ? replaceCaseSensitiveCheck : findCaseSensitiveCheck)
        ->setChecked((page == 1 ? findCaseSensitiveCheck : replaceCaseSensitiveCheck)->isChecked());
    UpdateFindButtons();
}

void TRVFindFrm::RefreshHistoryCombo(QStringList& history, QComboBox* box)
{
    const QString text = box->currentText();
    if (!AddToHistory(history, text)) return;
    setItems(box, history);
    if (box->currentText() != text) box->setEditText(text);
}

bool TRVFindFrm::RecordSearch(bool replacePage)
{
    QComboBox* findBox = replacePage ? replaceFindTextCombo : findTextCombo;
    if (blank(findBox->currentText())) return false;
    const QString findText = findBox->currentText();
    const QString replaceText = replaceWithCombo->currentText();
    RefreshHistoryCombo(Search->SearchStrings, findBox);
    if (replacePage && !blank(replaceText)) RefreshHistoryCombo(Search->ReplaceStrings, replaceWithCombo);
    Search->LastFindText = findText;
    if (replacePage) Search->LastReplaceText = replaceText;
    Search->CaseSensitive = (replacePage ? replaceCaseSensitiveCheck : findCaseSensitiveCheck)->isChecked();
    Search->WholeWords = (replacePage ? replaceWholeWordsCheck : findWholeWordsCheck)->isChecked();
    try {
        SaveSearchSettings(*Search);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()), ProductName, TMsgIcon::Warning, mbOK, this);
    }
    return true;
}

void TRVFindFrm::findNext()
{
    if (!RecordSearch(false) || !Editor) return;
    SearchNext(Editor, Search->LastFindText);
}

void TRVFindFrm::findNextFromReplacePage()
{
    if (!RecordSearch(true) || !Editor) return;
    SearchNext(Editor, Search->LastFindText);
}

void TRVFindFrm::replace()
{
    if (!replaceButton->isEnabled() || !RecordSearch(true) || !Editor) return;
    QTextCursor selection = Editor->textCursor();
    // The selection counts as the match under the search's own letter-case
    // option: a match found without regard to case is replaced, not skipped.
    const Qt::CaseSensitivity cs = Search->CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (selection.hasSelection() && selection.selectedText().compare(Search->LastFindText, cs) == 0) {
        selection.insertText(Search->LastReplaceText);
        Editor->setTextCursor(selection); // the caret after the inserted text
        return;
    }
    SearchNext(Editor, Search->LastFindText);
}

void TRVFindFrm::replaceAll()
{
    if (!replaceAllButton->isEnabled() || !RecordSearch(true) || !Editor) return;
    QTextCursor end;
    const int count = ReplaceAllInDocument(*Editor->document(), Search->LastFindText, Search->LastReplaceText,
                                           Search->CaseSensitive, Search->WholeWords, &end);
    Editor->setTextCursor(end);
    const QString english = QStringLiteral("Search completed. %s strings replaced.");
    QString text = Translate(QStringLiteral("Messages"), QStringLiteral("Application message5"), english);
    if (!text.contains(QLatin1String("%s"))) text = english;
    text.replace(text.indexOf(QLatin1String("%s")), 2, QString::number(count));
    ShowMessage(text, ProductName, TMsgIcon::Information, mbOK);
}


void ShowFindReplaceDialog(QTextEdit* editor, QWidget* owner, int page)
{
    ExecRichTextDialog(
        RVFindFrm, editor, owner, [page](TRVFindFrm& dialog) { dialog.SetPage(page); },
        TDialogPlacement::AtOwnerTopLeft);
}
