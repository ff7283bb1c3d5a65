#include "richtext/text/HyperlinkForm.h"

#include "app/language/LocalizationFunctions.h"
#include "platform/notes/NoteFormats.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "richtext/RichTextLinkServices.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>

THyperlinkFrm* HyperlinkFrm = nullptr;

namespace {

const QString WebPrefix = QStringLiteral("http://");
const QString MailPrefix = QStringLiteral("mailto:");

QString linkOf(const QTextCharFormat& f)
{
    const QString tag = NoteItemTag(f);
    if (!tag.isEmpty()) return tag;
    return f.isAnchor() ? f.anchorHref() : QString();
}

QString tr3(const char* section, const char* key)
{
    return TranslateRaw(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
}

} // namespace

bool IsValidLinkTarget(const QString& target)
{
    if (target.trimmed().isEmpty() || target == WebPrefix || target == MailPrefix) return false;
    for (QChar c : target)
        if (c.category() == QChar::Other_Control) return false;
    // A scheme decides what opens the target; only those that open a page, a
    // mail or a local document pass.
    static const QRegularExpression scheme(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const QRegularExpressionMatch m = scheme.match(target);
    if (!m.hasMatch()) return true; // a path or an address without scheme
    static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                        QStringLiteral("mailto"), QStringLiteral("file")};
    return allowed.contains(m.captured(1).toLower());
}

TLinkRange LinkRangeAt(const QTextDocument& doc, int position)
{
    TLinkRange range;
    const QTextBlock block = doc.findBlock(position);
    if (!block.isValid()) return range;
    // The fragments of the block with their link targets.
    struct Run
    {
        int start, end;
        QString target;
    };
    QList<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        runs.push_back({f.position(), f.position() + f.length(), linkOf(f.charFormat())});
    }
    // The run under the caret: the one it stands in, else the one it ends.
    qsizetype at = -1;
    for (qsizetype i = 0; i < runs.size(); ++i)
        if (!runs[i].target.isEmpty() && runs[i].start <= position && position < runs[i].end) at = i;
    if (at < 0)
        for (qsizetype i = 0; i < runs.size(); ++i)
            if (!runs[i].target.isEmpty() && runs[i].end == position) at = i;
    if (at < 0) return range;
    // A link whose text changes format part-way is still one link.
    qsizetype first = at, last = at;
    while (first > 0 && runs[first - 1].target == runs[at].target && runs[first - 1].end == runs[first].start) --first;
    while (last + 1 < runs.size() && runs[last + 1].target == runs[at].target && runs[last + 1].start == runs[last].end)
        ++last;
    range.Start = runs[first].start;
    range.End = runs[last].end;
    range.Target = runs[at].target;
    return range;
}

THyperlinkFrm::THyperlinkFrm(QWidget* parent) : TRichTextDialog(parent, TLookSlot::HyperlinkFrm, 15)
{
    BindGlobal(HyperlinkFrm, this);
    setObjectName(QStringLiteral("HyperlinkFrm"));
    auto* top = new QHBoxLayout;
    auto* picture = new QLabel(Panel1);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DirLinkIcon).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setFixedWidth(273);
    Label1->setMinimumHeight(58);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(picture);
    top->addWidget(Label1);
    PanelLayout()->addLayout(top);

    auto* grid = new QGridLayout;
    auto* label2 = new QLabel(Panel1);
    label2->setObjectName(QStringLiteral("Label2"));
    auto* label5 = new QLabel(Panel1);
    label5->setObjectName(QStringLiteral("Label5"));
    m_labels << label2 << label5;
    cxTextEdit1 = new QLineEdit(Panel1);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxButtonEdit1 = new QLineEdit(Panel1);
    cxButtonEdit1->setObjectName(QStringLiteral("cxButtonEdit1"));
    for (QLineEdit* e : {cxTextEdit1, cxButtonEdit1}) e->setFixedWidth(236);
    label2->setBuddy(cxTextEdit1);
    label5->setBuddy(cxButtonEdit1);
    grid->addWidget(label2, 0, 0);
    grid->addWidget(cxTextEdit1, 0, 1);
    grid->addWidget(label5, 1, 0);
    grid->addWidget(cxButtonEdit1, 1, 1);
    PanelLayout()->addLayout(grid);
    auto* shape3 = new QFrame(Panel1);
    shape3->setObjectName(QStringLiteral("Shape3"));
    shape3->setFrameShape(QFrame::HLine);
    PanelLayout()->addWidget(shape3);
    AddButtonRow();

    dxBarPopupMenuHyperlink = new QMenu(this);
    dxBarPopupMenuHyperlink->setObjectName(QStringLiteral("dxBarPopupMenuHyperlink"));
    dxBarButtonWebAddressLink = dxBarPopupMenuHyperlink->addAction(QString());
    dxBarButtonEmailAddressLink = dxBarPopupMenuHyperlink->addAction(QString());
    dxBarButtonFileLink = dxBarPopupMenuHyperlink->addAction(QString());
    dxBarButtonFolderLink = dxBarPopupMenuHyperlink->addAction(QString());
    dxBarPopupMenuHyperlink->addSeparator();
    dxBarButtonRemoveLink = dxBarPopupMenuHyperlink->addAction(QString());
    QAction* typeButton = cxButtonEdit1->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::LeadingPosition);

    connect(typeButton, &QAction::triggered, this, &THyperlinkFrm::cxButtonEdit1PropertiesButtonClick);
    connect(dxBarButtonWebAddressLink, &QAction::triggered, this, &THyperlinkFrm::WebAddressClick);
    connect(dxBarButtonEmailAddressLink, &QAction::triggered, this, &THyperlinkFrm::EmailAddressClick);
    connect(dxBarButtonFileLink, &QAction::triggered, this, &THyperlinkFrm::FileClick);
    connect(dxBarButtonFolderLink, &QAction::triggered, this, &THyperlinkFrm::FolderClick);
    connect(dxBarButtonRemoveLink, &QAction::triggered, this, &THyperlinkFrm::dxBarButtonRemoveLinkClick);
    connect(cxTextEdit1, &QLineEdit::textChanged, this, [this](const QString& text) { LastText = text; });
    connect(cxButtonEdit1, &QLineEdit::textChanged, this, &THyperlinkFrm::linkChanged);
    FormCreate();
}

THyperlinkFrm::~THyperlinkFrm() = default;

void THyperlinkFrm::Localize()
{
    TRichTextDialog::Localize();
    setWindowTitle(tr3("Text Editor Toolbars", "Hyperlink"));
    Label1->setText(Translate(QStringLiteral("Hyperlinks"), QStringLiteral("Hyperlink text"),
                              QStringLiteral("Using this dialog box  you can create a hyperlink to a file, folder, URL, "
                                             "E-mail address or any entry in the program database.")));
    m_labels[0]->setText(EnsureColon(tr3("Page Setup", "Text")));
    m_labels[1]->setText(EnsureColon(tr3("Hyperlinks", "Link")));
    dxBarButtonWebAddressLink->setText(tr3("Hyperlinks", "Web Address"));
    dxBarButtonEmailAddressLink->setText(tr3("Hyperlinks", "E-mail Address"));
    dxBarButtonFileLink->setText(EnsureEllipsis(tr3("Toolbars", "File")));
    dxBarButtonFolderLink->setText(EnsureEllipsis(tr3("Hyperlinks", "Folder")));
    dxBarButtonRemoveLink->setText(tr3("Hyperlinks", "Remove Link"));
}

void THyperlinkFrm::FormShow()
{
    ReadLinkFromEditor();
    LastText = cxTextEdit1->text();
    LastLink = cxButtonEdit1->text();
    CaretToLinkEnd();
    dxBarButtonRemoveLink->setEnabled(cxButtonEdit1->text() != WebPrefix);
}

void THyperlinkFrm::ReadLinkFromEditor()
{
    QString text, link;
    if (Editor) {
        QTextCursor caret = Editor->textCursor();
        const TLinkRange range = LinkRangeAt(*Editor->document(), caret.position());
        if (!range.Target.isEmpty()) {
            // The whole link is selected, so that applying replaces all of it.
            caret.setPosition(range.Start);
            caret.setPosition(range.End, QTextCursor::KeepAnchor);
            Editor->setTextCursor(caret);
            text = caret.selectedText();
            link = range.Target;
        } else {
            link = WebPrefix;
            if (caret.hasSelection()) text = caret.selectedText();
            if (text.isEmpty()) text = link;
        }
    } else {
        text = link = WebPrefix;
    }
    const QSignalBlocker block(cxButtonEdit1);
    cxTextEdit1->setText(text);
    cxButtonEdit1->setText(link);
}

void THyperlinkFrm::linkChanged()
{
    // A text the user typed stays; a text that was the link follows it.
    if (LastText != LastLink && !cxTextEdit1->text().isEmpty()) return;
    LastLink = cxButtonEdit1->text();
    cxTextEdit1->setText(LastLink);
}

void THyperlinkFrm::CaretToLinkEnd()
{
    cxButtonEdit1->setFocus();
    cxButtonEdit1->deselect();
    cxButtonEdit1->setCursorPosition(int(cxButtonEdit1->text().size()));
}

void THyperlinkFrm::cxButtonEdit1PropertiesButtonClick()
{
    dxBarPopupMenuHyperlink->popup(cxButtonEdit1->mapToGlobal(QPoint(0, cxButtonEdit1->height())));
}

void THyperlinkFrm::WebAddressClick()
{
    cxButtonEdit1->setText(WebPrefix);
    CaretToLinkEnd();
}

void THyperlinkFrm::EmailAddressClick()
{
    cxButtonEdit1->setText(MailPrefix);
    CaretToLinkEnd();
}

void THyperlinkFrm::FileClick()
{
    const QString file = PromptOpenFileName(this, QString(), QString(),
                                            QStringLiteral("Programs (*.exe *.pif *.bat *.com);;All files (*)"));
    if (!file.isEmpty()) cxButtonEdit1->setText(file);
    CaretToLinkEnd();
}

void THyperlinkFrm::FolderClick()
{
    const QString folder = PromptFolder(this, QString(), QString());
    if (!folder.isEmpty()) cxButtonEdit1->setText(folder);
    CaretToLinkEnd();
}

void THyperlinkFrm::dxBarButtonRemoveLinkClick()
{
    cxButtonEdit1->clear();
    ApplyHyperlink();
    accept();
}

bool THyperlinkFrm::ApplyToEditor()
{
    if (!IsValidLinkTarget(cxButtonEdit1->text())) {
        ShowMessage(MessageText(QStringLiteral("Hyperlink message1"), QStringLiteral("The 'Link' value is not valid.")),
                    ProductName, TMsgIcon::Warning, mbOK);
        return false;
    }
    if (cxTextEdit1->text().trimmed().isEmpty()) cxTextEdit1->setText(cxButtonEdit1->text());
    ApplyHyperlink();
    return true;
}

void THyperlinkFrm::ApplyHyperlink()
{
    if (!Editor) return;
    QTextCursor cursor = Editor->textCursor();
    const QString link = cxButtonEdit1->text();
    if (!link.isEmpty()) {
        // Typing after the link goes on in the style that was current, never
        // as part of a link.
        const QTextCharFormat remembered = WithoutLink(Editor->currentCharFormat());
        cursor.beginEditBlock();
        cursor.insertText(cxTextEdit1->text(), NoteLinkFormat(cursor.charFormat(), link));
        cursor.endEditBlock();
        Editor->setTextCursor(cursor);
        Editor->setCurrentCharFormat(remembered);
        return;
    }
    // Removal: only a selection that holds link text changes.
    if (!cursor.hasSelection()) return;
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    QList<QPair<int, int>> runs;
    for (QTextBlock b = Editor->document()->findBlock(start); b.isValid() && b.position() < end; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int s = std::max(start, f.position()), e = std::min(end, f.position() + f.length());
            if (s < e && !linkOf(f.charFormat()).isEmpty()) runs.push_back({s, e});
        }
    if (runs.isEmpty()) return;
    QTextCursor edit(Editor->document());
    edit.beginEditBlock();
    for (const auto& [s, e] : runs) {
        QTextCursor run(Editor->document());
        run.setPosition(s);
        run.setPosition(e, QTextCursor::KeepAnchor);
        run.setCharFormat(WithoutLink(run.charFormat()));
    }
    edit.endEditBlock();
}

bool ShowHyperlinkDialog(QTextEdit* editor, QWidget* owner) { return ExecRichTextDialog(HyperlinkFrm, editor, owner); }
