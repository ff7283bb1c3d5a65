#include "richtext/text/FindReplaceForm.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/ui/MessageBox.h"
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

QString tr3(const char* section, const char* key)
{
    return TranslateRaw(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
}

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

    cxPageControl1 = new QTabWidget(Panel1);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    PanelLayout()->addWidget(cxPageControl1);

    auto combo = [](QWidget* parent, const char* name) {
        auto* box = new QComboBox(parent);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(185);
        return box;
    };
    auto button = [](QWidget* parent, const char* name) {
        auto* b = new QPushButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(100, 23);
        b->setAutoDefault(false);
        return b;
    };
    auto check = [](QWidget* parent, const char* name) {
        auto* c = new QCheckBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };

    auto* findPage = new QWidget;
    findPage->setObjectName(QStringLiteral("cxTabSheet1"));
    auto* fg = new QGridLayout(findPage);
    Label3 = new QLabel(findPage);
    cxComboBox3 = combo(findPage, "cxComboBox3");
    Label3->setBuddy(cxComboBox3);
    cxCheckBox3 = check(findPage, "cxCheckBox3");
    cxCheckBox4 = check(findPage, "cxCheckBox4");
    cxButton5 = button(findPage, "cxButton5");
    cxButton6 = button(findPage, "cxButton6");
    fg->addWidget(Label3, 0, 0);
    fg->addWidget(cxComboBox3, 0, 1);
    fg->addWidget(cxButton5, 0, 2);
    fg->addWidget(cxCheckBox3, 1, 1);
    fg->addWidget(cxButton6, 1, 2);
    fg->addWidget(cxCheckBox4, 2, 1);
    fg->setRowStretch(3, 1);

    auto* replacePage = new QWidget;
    replacePage->setObjectName(QStringLiteral("cxTabSheet2"));
    auto* rg = new QGridLayout(replacePage);
    Label1 = new QLabel(replacePage);
    cxComboBox1 = combo(replacePage, "cxComboBox1");
    Label1->setBuddy(cxComboBox1);
    Label2 = new QLabel(replacePage);
    cxComboBox2 = combo(replacePage, "cxComboBox2");
    Label2->setBuddy(cxComboBox2);
    cxCheckBox1 = check(replacePage, "cxCheckBox1");
    cxCheckBox2 = check(replacePage, "cxCheckBox2");
    cxButton1Find = button(replacePage, "cxButton1");
    cxButton2Replace = button(replacePage, "cxButton2");
    cxButton3 = button(replacePage, "cxButton3");
    cxButton4 = button(replacePage, "cxButton4");
    rg->addWidget(Label1, 0, 0);
    rg->addWidget(cxComboBox1, 0, 1);
    rg->addWidget(cxButton1Find, 0, 2);
    rg->addWidget(Label2, 1, 0);
    rg->addWidget(cxComboBox2, 1, 1);
    rg->addWidget(cxButton2Replace, 1, 2);
    rg->addWidget(cxCheckBox1, 2, 1);
    rg->addWidget(cxButton3, 2, 2);
    rg->addWidget(cxCheckBox2, 3, 1);
    rg->addWidget(cxButton4, 3, 2);

    cxPageControl1->addTab(findPage, QString());
    cxPageControl1->addTab(replacePage, QString());

    connect(cxComboBox3, &QComboBox::editTextChanged, this, [this] { UpdateFindButtons(); });
    connect(cxComboBox1, &QComboBox::editTextChanged, this, [this] { UpdateFindButtons(); });
    connect(cxPageControl1, &QTabWidget::currentChanged, this, &TRVFindFrm::PageChanged);
    connect(cxButton5, &QPushButton::clicked, this, &TRVFindFrm::cxButton5Click);
    connect(cxButton1Find, &QPushButton::clicked, this, &TRVFindFrm::cxButton1FindClick);
    connect(cxButton2Replace, &QPushButton::clicked, this, &TRVFindFrm::cxButton2ReplaceClick);
    connect(cxButton3, &QPushButton::clicked, this, &TRVFindFrm::cxButton3Click);
    connect(cxButton6, &QPushButton::clicked, this, &TRVFindFrm::cxButton6Click);
    connect(cxButton4, &QPushButton::clicked, this, &TRVFindFrm::cxButton6Click);
    SetPage(0);
    FormCreate();
}

TRVFindFrm::~TRVFindFrm() = default;

void TRVFindFrm::Localize()
{
    TRichTextDialog::Localize();
    setWindowTitle(tr3("Find and Replace", "Find and Replace"));
    cxPageControl1->setTabText(0, tr3("Toolbars", "Find"));
    cxPageControl1->setTabText(1, tr3("Text Editor Toolbars", "Replace"));
    cxButton2Replace->setText(tr3("Text Editor Toolbars", "Replace"));
    cxButton5->setText(tr3("Text Editor Toolbars", "Find Next"));
    cxButton1Find->setText(cxButton5->text());
    cxButton6->setText(tr3("Buttons", "Cancel"));
    cxButton4->setText(cxButton6->text());
    cxButton3->setText(tr3("Find and Replace", "Replace All"));
    Label3->setText(EnsureColon(tr3("Find and Replace", "Text to find")));
    Label1->setText(Label3->text());
    Label2->setText(EnsureColon(tr3("Find and Replace", "Replace with")));
    cxCheckBox3->setText(tr3("Find and Replace", "Whole words only"));
    cxCheckBox1->setText(cxCheckBox3->text());
    cxCheckBox4->setText(tr3("Find and Replace", "Case sensitive"));
    cxCheckBox2->setText(cxCheckBox4->text());
}

void TRVFindFrm::SetPage(int page)
{
    cxPageControl1->setCurrentIndex(page == 1 ? 1 : 0);
    m_page = cxPageControl1->currentIndex();
    cxButton5->setDefault(m_page == 0);
    cxButton1Find->setDefault(m_page == 1);
}

void TRVFindFrm::FormShow() { FillFindControls(); }

void TRVFindFrm::FillFindControls()
{
    const QSignalBlocker pages(cxPageControl1);
    if (!Search->SearchStrings.isEmpty()) setItems(cxComboBox3, itemsOf(cxComboBox3) + Search->SearchStrings);
    cxCheckBox3->setChecked(Search->WholeWords);
    cxCheckBox4->setChecked(Search->CaseSensitive);
    QString text = Search->LastFindText;
    if (Editor && Editor->textCursor().hasSelection()) text = firstLine(Editor->textCursor().selectedText());
    cxComboBox3->setEditText(text);
    setItems(cxComboBox1, itemsOf(cxComboBox3));
    cxComboBox1->setEditText(cxComboBox3->currentText());
    cxCheckBox1->setChecked(Search->WholeWords);
    cxCheckBox2->setChecked(Search->CaseSensitive);
    if (!Search->ReplaceStrings.isEmpty()) setItems(cxComboBox2, itemsOf(cxComboBox2) + Search->ReplaceStrings);
    cxComboBox2->setEditText(Search->LastReplaceText);
    UpdateFindButtons();
}

void TRVFindFrm::UpdateFindButtons()
{
    cxButton5->setEnabled(!blank(cxComboBox3->currentText()));
    cxButton1Find->setEnabled(!blank(cxComboBox1->currentText()));
    // A note shown read-only can be searched but not changed.
    const bool writable = !Editor || !Editor->isReadOnly();
    cxButton2Replace->setEnabled(cxButton1Find->isEnabled() && writable);
    cxButton3->setEnabled(cxButton1Find->isEnabled() && writable);
}

void TRVFindFrm::PageChanged(int page)
{
    // The page being entered takes the text, list and options of the other.
    if (page == m_page) return;
    m_page = page;
    // Enter is Find Next on either page.
    cxButton5->setDefault(page == 0);
    cxButton1Find->setDefault(page == 1);
    QComboBox* from = page == 1 ? cxComboBox3 : cxComboBox1;
    QComboBox* to = page == 1 ? cxComboBox1 : cxComboBox3;
    setItems(to, itemsOf(from));
    to->setEditText(from->currentText());
    (page == 1 ? cxCheckBox1 : cxCheckBox3)->setChecked((page == 1 ? cxCheckBox3 : cxCheckBox1)->isChecked());
    (page == 1 ? cxCheckBox2 : cxCheckBox4)->setChecked((page == 1 ? cxCheckBox4 : cxCheckBox2)->isChecked());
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
    QComboBox* findBox = replacePage ? cxComboBox1 : cxComboBox3;
    if (blank(findBox->currentText())) return false;
    const QString findText = findBox->currentText();
    const QString replaceText = cxComboBox2->currentText();
    RefreshHistoryCombo(Search->SearchStrings, findBox);
    if (replacePage && !blank(replaceText)) RefreshHistoryCombo(Search->ReplaceStrings, cxComboBox2);
    Search->LastFindText = findText;
    if (replacePage) Search->LastReplaceText = replaceText;
    Search->CaseSensitive = (replacePage ? cxCheckBox2 : cxCheckBox4)->isChecked();
    Search->WholeWords = (replacePage ? cxCheckBox1 : cxCheckBox3)->isChecked();
    try {
        SaveSearchSettings(*Search);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()), ProductName, TMsgIcon::Warning, mbOK, this);
    }
    return true;
}

void TRVFindFrm::cxButton5Click()
{
    if (!RecordSearch(false) || !Editor) return;
    SearchNext(Editor, Search->LastFindText);
}

void TRVFindFrm::cxButton1FindClick()
{
    if (!RecordSearch(true) || !Editor) return;
    SearchNext(Editor, Search->LastFindText);
}

void TRVFindFrm::cxButton2ReplaceClick()
{
    if (!cxButton2Replace->isEnabled() || !RecordSearch(true) || !Editor) return;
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

void TRVFindFrm::cxButton3Click()
{
    if (!cxButton3->isEnabled() || !RecordSearch(true) || !Editor) return;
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

void TRVFindFrm::cxButton6Click() { reject(); }

void ShowFindReplaceDialog(QTextEdit* editor, QWidget* owner, int page)
{
    ExecRichTextDialog(
        RVFindFrm, editor, owner, [page](TRVFindFrm& dialog) { dialog.SetPage(page); },
        TDialogPlacement::AtOwnerTopLeft);
}
