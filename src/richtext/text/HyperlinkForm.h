#pragma once
// The "Hyperlink" window: creates, changes or removes a link in a note. A
// link is text whose format carries its target (a web or mail address, a
// file or a folder). With the caret in a link the whole link is selected and
// shown; OK replaces it, "Remove Link" turns it back into plain text.
//
// A target is kept as the user gave it and only ever opened as a document by
// the link follower; targets in a form that could start something other than
// a web page, a mail or a local file or folder are refused here.
#include "richtext/RichTextDialog.h"

#include <QString>

class QLabel;
class QLineEdit;
class QMenu;

// Whether a link box's content may become a link. Refused: blank, only "http://" or "mailto:", a control character, or a
// scheme other than http, https, ftp, mailto and file.
bool IsValidLinkTarget(const QString& target);

// The link around a document position: its first and last+1 positions and
// its target; an empty target when the position is in no link.
struct TLinkRange
{
    int Start = 0;
    int End = 0;
    QString Target;
};
TLinkRange LinkRangeAt(const QTextDocument& doc, int position);

class THyperlinkFrm : public TRichTextDialog
{
    Q_OBJECT
public:
    explicit THyperlinkFrm(QWidget* parent = nullptr); // runs FormCreate
    ~THyperlinkFrm() override;

    void Localize() override;

    // The boxes as last seen: while they are equal the text follows the link.
    QString LastText;
    QString LastLink;

    QLabel* explanationLabel = nullptr;
    QLineEdit* linkTextEdit = nullptr; // the text the link shows
    QLineEdit* linkEdit = nullptr;     // the link, with the link-type button
    QMenu* linkTypeMenu = nullptr;
    QAction* webAddressAction = nullptr;
    QAction* emailAddressAction = nullptr;
    QAction* fileAction = nullptr;
    QAction* folderAction = nullptr;
    QAction* removeLinkAction = nullptr;

public Q_SLOTS:
    void openLinkTypeMenu();
    void startWebAddress();
    void startEmailAddress();
    void chooseFile();
    void chooseFolder();
    void removeLink();

protected:
    void FormShow() override;
    bool ApplyToEditor() override;

private:
    void ReadLinkFromEditor();
    void CaretToLinkEnd();
    void ApplyHyperlink();
    void updateTextFromLink();

    QList<QLabel*> m_labels;
};

extern THyperlinkFrm* HyperlinkFrm;

// The Hyperlink command.
bool ShowHyperlinkDialog(QTextEdit* editor, QWidget* owner);
