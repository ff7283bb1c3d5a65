#include "richtext/text/HyperlinkForm.h"

#include "app/language/LocalizationFunctions.h"
#include "platform/notes/NoteFormats.h"
#include "platform/ui/CommandGuard.h"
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

// The target of a link; empty for any other text. Other items carry tags
// too (a printed report tags its filled-in fields "0"), and those are no
// link targets.
QString linkOf(const QTextCharFormat& f)
{
    if (!f.isAnchor() && f.anchorHref().isEmpty()) return {};
    const QString tag = NoteItemTag(f);
    return tag.isEmpty() ? f.anchorHref() : tag;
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
    auto* picture = new QLabel(contentPanel);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DirLinkIcon).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    explanationLabel = new QLabel(contentPanel);
    explanationLabel->setWordWrap(true);
    explanationLabel->setMinimumWidth(273);
    explanationLabel->setMinimumHeight(58);
    explanationLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(picture);
    top->addWidget(explanationLabel);
    PanelLayout()->addLayout(top);

    auto* grid = new QGridLayout;
    auto* textLabel = new QLabel(contentPanel);
    auto* linkLabel = new QLabel(contentPanel);
    m_labels << textLabel << linkLabel;
    linkTextEdit = new QLineEdit(contentPanel);
    linkEdit = new QLineEdit(contentPanel);
    for (QLineEdit* e : {linkTextEdit, linkEdit}) e->setMinimumWidth(236);
    textLabel->setBuddy(linkTextEdit);
    linkLabel->setBuddy(linkEdit);
    grid->addWidget(textLabel, 0, 0);
    grid->addWidget(linkTextEdit, 0, 1);
    grid->addWidget(linkLabel, 1, 0);
    grid->addWidget(linkEdit, 1, 1);
    PanelLayout()->addLayout(grid);
    auto* buttonsLine = new QFrame(contentPanel);
    buttonsLine->setFrameShape(QFrame::HLine);
    PanelLayout()->addWidget(buttonsLine);
    AddButtonRow();

    linkTypeMenu = new QMenu(this);
    webAddressAction = linkTypeMenu->addAction(QString());
    emailAddressAction = linkTypeMenu->addAction(QString());
    fileAction = linkTypeMenu->addAction(QString());
    folderAction = linkTypeMenu->addAction(QString());
    linkTypeMenu->addSeparator();
    removeLinkAction = linkTypeMenu->addAction(QString());
    QAction* typeButton = linkEdit->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::LeadingPosition);

    OnCommand(typeButton, this, [this] { openLinkTypeMenu(); });
    OnCommand(webAddressAction, this, [this] { startWebAddress(); });
    OnCommand(emailAddressAction, this, [this] { startEmailAddress(); });
    OnCommand(fileAction, this, [this] { chooseFile(); });
    OnCommand(folderAction, this, [this] { chooseFolder(); });
    OnCommand(removeLinkAction, this, [this] { removeLink(); });
    connect(linkTextEdit, &QLineEdit::textChanged, this, [this](const QString& text) { LastText = text; });
    connect(linkEdit, &QLineEdit::textChanged, this, &THyperlinkFrm::updateTextFromLink);
    SetDesignSize(335, 163);
    FormCreate();
}

THyperlinkFrm::~THyperlinkFrm() = default;

void THyperlinkFrm::Localize()
{
    TRichTextDialog::Localize();
    setWindowTitle(RawLanguageText("Text Editor Toolbars", "Hyperlink"));
    explanationLabel->setText(Translate(QStringLiteral("Hyperlinks"), QStringLiteral("Hyperlink text"),
                              QStringLiteral("Using this dialog box  you can create a hyperlink to a file, folder, URL, "
                                             "E-mail address or any entry in the program database.")));
    m_labels[0]->setText(EnsureColon(RawLanguageText("Page Setup", "Text")));
    m_labels[1]->setText(EnsureColon(RawLanguageText("Hyperlinks", "Link")));
    webAddressAction->setText(RawLanguageText("Hyperlinks", "Web Address"));
    emailAddressAction->setText(RawLanguageText("Hyperlinks", "E-mail Address"));
    fileAction->setText(EnsureEllipsis(RawLanguageText("Toolbars", "File")));
    folderAction->setText(EnsureEllipsis(RawLanguageText("Hyperlinks", "Folder")));
    removeLinkAction->setText(RawLanguageText("Hyperlinks", "Remove Link"));
}

void THyperlinkFrm::FormShow()
{
    ReadLinkFromEditor();
    LastText = linkTextEdit->text();
    LastLink = linkEdit->text();
    CaretToLinkEnd();
    removeLinkAction->setEnabled(linkEdit->text() != WebPrefix);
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
    const QSignalBlocker block(linkEdit);
    linkTextEdit->setText(text);
    linkEdit->setText(link);
}

void THyperlinkFrm::updateTextFromLink()
{
    // A text the user typed stays; a text that was the link follows it.
    if (LastText != LastLink && !linkTextEdit->text().isEmpty()) return;
    LastLink = linkEdit->text();
    linkTextEdit->setText(LastLink);
}

void THyperlinkFrm::CaretToLinkEnd()
{
    linkEdit->setFocus();
    linkEdit->deselect();
    linkEdit->setCursorPosition(int(linkEdit->text().size()));
}

void THyperlinkFrm::openLinkTypeMenu()
{
    linkTypeMenu->popup(linkEdit->mapToGlobal(QPoint(0, linkEdit->height())));
}

void THyperlinkFrm::startWebAddress()
{
    linkEdit->setText(WebPrefix);
    CaretToLinkEnd();
}

void THyperlinkFrm::startEmailAddress()
{
    linkEdit->setText(MailPrefix);
    CaretToLinkEnd();
}

void THyperlinkFrm::chooseFile()
{
    const QString file = PromptOpenFileName(this, QString(), QString(),
                                            QStringLiteral("Programs (*.exe *.pif *.bat *.com);;All files (*)"));
    if (!file.isEmpty()) linkEdit->setText(file);
    CaretToLinkEnd();
}

void THyperlinkFrm::chooseFolder()
{
    const QString folder = PromptFolder(this, QString(), QString());
    if (!folder.isEmpty()) linkEdit->setText(folder);
    CaretToLinkEnd();
}

void THyperlinkFrm::removeLink()
{
    linkEdit->clear();
    ApplyHyperlink();
    accept();
}

bool THyperlinkFrm::ApplyToEditor()
{
    if (!IsValidLinkTarget(linkEdit->text())) {
        ShowMessage(MessageText(QStringLiteral("Hyperlink message1"), QStringLiteral("The 'Link' value is not valid.")),
                    ProductName, TMsgIcon::Warning, mbOK);
        return false;
    }
    if (linkTextEdit->text().trimmed().isEmpty()) linkTextEdit->setText(linkEdit->text());
    ApplyHyperlink();
    return true;
}

void THyperlinkFrm::ApplyHyperlink()
{
    if (!Editor) return;
    QTextCursor cursor = Editor->textCursor();
    const QString link = linkEdit->text();
    if (!link.isEmpty()) {
        // Typing after the link goes on in the style that was current, never
        // as part of a link.
        const QTextCharFormat remembered = WithoutLink(Editor->currentCharFormat());
        cursor.beginEditBlock();
        cursor.insertText(linkTextEdit->text(), NoteLinkFormat(cursor.charFormat(), link));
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
