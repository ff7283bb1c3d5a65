/*
 * Serves the popup menu of a read-only viewer. ViewerMouseDown has to run before the menu opens:
 * it stores the picture under the mouse in RichTextActionsDM, where UpdateViewerPopup and
 * SavePictureAs find it. The background and the text are read from the viewer's document when they
 * are needed. The three save commands share one path: check that there is something to save, ask
 * for a name, return silently on cancel, write, and report a failure.
 */
#include "richtext/RichTextViewerServices.h"

#include "app/frame/ModalActive.h"
#include "app/frame/StandardException.h"
#include "app/language/LanguageCodePage.h"
#include "platform/notes/LongParagraphs.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteSaves.h"
#include "platform/ui/FileDialogs.h"
#include "richtext/RichTextActions.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

#include <memory>
#include <stdexcept>

namespace {

QString UntitledName()
{
    // Serves as the proposed file name, so it must not depend on the module being there.
    return RichTextActionsDM ? RichTextActionsDM->UntitledText : QStringLiteral("Untitled");
}

void Report(const QString& fileName, const QString& error)
{
    GuardedModal modal;
    // The error is shown through the program's exception display, which takes an exception object;
    // this one is made only to carry the text and is not thrown.
    ShowException(std::runtime_error((fileName + QStringLiteral(": ") + error).toStdString()));
}

// The picture as a bitmap: its pixels over white, without transparency.
bool WriteBitmap(const QImage& image, const QString& fileName, QString* error)
{
    // A format without alpha, filled with white first: transparent parts of the picture would
    // otherwise show whatever the new image's memory held.
    QImage bitmap(image.size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    {
        // The inner scope ends the painter before the bitmap is saved.
        QPainter p(&bitmap);
        p.drawImage(0, 0, image);
    }
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !bitmap.save(&file, "BMP") || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool WriteBytes(const QByteArray& bytes, const QString& fileName, QString* error)
{
    QSaveFile file(fileName);
    // A short write counts as a failure too, and commit is then not reached.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool IsEmptyDocument(const QTextDocument& doc)
{
    // A frame or table counts as content even when it holds no text.
    return doc.isEmpty() && doc.rootFrame()->childFrames().isEmpty();
}

} // namespace

void ViewerMouseDown(QTextEdit* viewer, const QPoint& viewportPos)
{
    if (!RichTextActionsDM || !viewer) return;
    // Cleared before the hit test, so that a click beside a picture leaves nothing of an earlier
    // click to be saved. Image, bytes and format describe one picture and change together.
    RichTextActionsDM->PictureUnderMouse = QImage();
    RichTextActionsDM->PictureUnderMouseBytes.clear();
    RichTextActionsDM->PictureUnderMouseFormat.clear();
    const QPointF p = QPointF(viewportPos) +
                      QPointF(viewer->horizontalScrollBar()->value(), viewer->verticalScrollBar()->value());
    QTextDocument* doc = viewer->document();
    const int pos = doc->documentLayout()->hitTest(p, Qt::ExactHit);
    if (pos < 0) return;
    // The hit position is the one nearest the point: the picture may stand on
    // either side of it.
    for (const int at : {pos, pos - 1}) {
        // Other embedded objects use the same placeholder character, so the format is checked
        // below as well. At position 0 the second candidate is -1 and is passed over.
        if (at < 0 || doc->characterAt(at) != QChar::ObjectReplacementCharacter) continue;
        QTextCursor c(doc);
        // The one-character selection puts the cursor behind the placeholder, where charFormat
        // gives the placeholder's own format.
        c.setPosition(at);
        c.setPosition(at + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat f = c.charFormat();
        if (!f.isImageFormat()) continue;
        const QString name = f.toImageFormat().name();
        const QImage image = NotePictureImage(*doc, name);
        // A picture that cannot be shown does not end the search: the other side of the hit is
        // still tried.
        if (image.isNull()) continue;
        RichTextActionsDM->PictureUnderMouse = image;
        // The stored bytes are kept beside the decoded image because SavePictureAs writes a GIF
        // from them unchanged.
        RichTextActionsDM->PictureUnderMouseBytes = NotePictureBytes(*doc, name);
        RichTextActionsDM->PictureUnderMouseFormat = NotePictureFormat(*doc, name);
        return;
    }
}

void UpdateViewerPopup(const QTextEdit* viewer, QAction* saveToFile, QAction* saveBackground, QAction* savePicture,
                       QAction* copy)
{
    if (!viewer) return;
    const QTextDocument& doc = *viewer->document();
    if (copy) copy->setEnabled(viewer->textCursor().hasSelection());
    // Reads what the last ViewerMouseDown left, whichever viewer it was called for.
    if (savePicture) savePicture->setEnabled(RichTextActionsDM && !RichTextActionsDM->PictureUnderMouse.isNull());
    if (saveBackground) {
        const QString name = NoteBackgroundPicture(doc);
        // A name alone is not enough: the picture must also load, the same condition under which
        // SaveBackgroundAs goes on.
        saveBackground->setEnabled(!name.isEmpty() && !NotePictureImage(doc, name).isNull());
    }
    if (saveToFile) saveToFile->setEnabled(!IsEmptyDocument(doc));
}

void CopySelection(QTextEdit* viewer)
{
    // Without a selection the clipboard keeps what it has.
    if (viewer && viewer->textCursor().hasSelection()) viewer->copy();
}

void SelectAllText(QTextEdit* viewer)
{
    if (!viewer) return;
    viewer->selectAll();
    viewer->viewport()->update();
}

void SavePictureAs(QTextEdit* viewer)
{
    if (!RichTextActionsDM || RichTextActionsDM->PictureUnderMouse.isNull()) return;
    // GIF is offered only when the stored bytes are there to be written. The decoded image holds a
    // single frame, so an animation survives only through its bytes.
    const bool gif = RichTextActionsDM->PictureUnderMouseFormat.compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0 &&
                     !RichTextActionsDM->PictureUnderMouseBytes.isEmpty();
    QString fileName;
    bool asGif = false;
    {
        GuardedModal modal;
        int filterIndex = 1;
        // The order of the filters gives the index its meaning: index 1 is GIF in the first list
        // but Bitmap in the second, so asGif below needs gif as well as the index.
        const QString filter = gif ? QStringLiteral("GIF (*.gif);;Bitmap (*.bmp)") : QStringLiteral("Bitmap (*.bmp)");
        const QString chosen =
            PromptSaveFileName(viewer ? viewer->window() : nullptr, QString(), UntitledName(), filter, &filterIndex);
        if (!chosen.isEmpty()) {
            asGif = gif && filterIndex == 1;
            fileName = WithExtension(chosen, asGif ? QStringLiteral(".gif") : QStringLiteral(".bmp"));
        }
    }
    if (fileName.isEmpty()) return;
    QString error;
    // Only the bitmap path draws the picture anew; the GIF path copies bytes.
    const bool ok = asGif ? WriteBytes(RichTextActionsDM->PictureUnderMouseBytes, fileName, &error)
                          : WriteBitmap(RichTextActionsDM->PictureUnderMouse, fileName, &error);
    if (!ok) Report(fileName, error);
}

void SaveBackgroundAs(QTextEdit* viewer)
{
    if (!viewer) return;
    const QTextDocument& doc = *viewer->document();
    const QString name = NoteBackgroundPicture(doc);
    const QImage image = name.isEmpty() ? QImage() : NotePictureImage(doc, name);
    // No background, or one that does not load: there is nothing to ask a name for.
    if (image.isNull()) return;
    QString fileName;
    {
        GuardedModal modal;
        int filterIndex = 1;
        const QString chosen =
            PromptSaveFileName(viewer->window(), QString(), UntitledName(), QStringLiteral("Bitmap (*.bmp)"), &filterIndex);
        if (!chosen.isEmpty()) fileName = WithExtension(chosen, QStringLiteral(".bmp"));
    }
    if (fileName.isEmpty()) return;
    QString error;
    if (!WriteBitmap(image, fileName, &error)) Report(fileName, error);
}

void SaveViewerText(QTextEdit* viewer)
{
    if (!viewer || IsEmptyDocument(*viewer->document())) return;
    QString fileName;
    // Declared outside the dialog's scope because the chosen filter also picks the writer below: 1
    // is RTF, 2 plain text, 3 Unicode text.
    int filterIndex = 1;
    {
        GuardedModal modal;
        const QString chosen = PromptSaveFileName(
            viewer->window(), QString(), UntitledName(),
            QStringLiteral("RTF Files (*.rtf);;Text Files (*.txt);;Text Files - Unicode (*.txt)"), &filterIndex);
        // Both text filters end in .txt, so the extension cannot tell them apart later; only
        // filterIndex can.
        if (!chosen.isEmpty())
            fileName = WithExtension(chosen, filterIndex == 1 ? QStringLiteral(".rtf") : QStringLiteral(".txt"));
    }
    if (fileName.isEmpty()) return;
    NoteSaveOptions options;
    const QByteArray page = LanguageFileCodePage();
    QByteArray digits;
    // Keeps the digits of the page's name: "cp1251" would give 1251. Without digits, or with a
    // number too large for an int, toInt gives 0 and the default code page of the options stays.
    for (const char c : page)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.toInt() > 0) options.codePage = digits.toInt();
    // The note as stored: paragraphs cut for showing are saved whole.
    const QTextDocument* text = viewer->document();
    // Owns the joined copy until the function returns, since text points into it while saving. The
    // viewer's own document is not changed.
    std::unique_ptr<QTextDocument> joined;
    if (HasCutParagraphs(*text)) {
        joined.reset(text->clone());
        JoinCutParagraphs(*joined);
        text = joined.get();
    }
    QString error;
    bool ok = false;
    switch (filterIndex) {
    case 2: ok = SaveNoteText(*text, fileName, options, &error); break;
    // Takes no options: the code page matters only to the other two writers.
    case 3: ok = SaveNoteUnicodeText(*text, fileName, &error); break;
    default: ok = SaveNoteRtf(*text, fileName, options, &error); break;
    }
    if (!ok) Report(fileName, error);
}
