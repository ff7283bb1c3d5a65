// The paste special window: the forms listed for what the clipboard holds
// (in a fixed order), each form pasted as such in one undo step, an empty
// list, Cancel, and HTML that names outside pictures.
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteStream.h"
#include "richtext/text/PasteAsForm.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QImageReader>
#include <QListWidget>
#include <QMimeData>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using K = TPasteKind;

// Puts hand-made clipboard contents in front of the paste window and PasteAs, then reads the
// result back from the list or the document. Two tests compare what the window lists and pastes
// with tables of cases; the others cover closing without a paste and calling PasteAs directly. In
// the window tests the order matters: the clipboard is filled first, then the window is created,
// given its Editor if it is to paste, and shown. A window closed by OK or Cancel stays alive until
// the deferred deletes are sent.
QMimeData* mime(std::initializer_list<std::pair<const char*, QByteArray>> formats)
{
    // The caller gets a bare pointer and must hand it on: QClipboard::setMimeData takes ownership,
    // and the direct PasteAs calls wrap it in a unique_ptr.
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : formats) data->setData(QString::fromLatin1(format), bytes);
    return data;
}

QByteArray noteStreamWithBoldWord()
{
    TNoteDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Bold"), bold);
    return WriteNoteStream(doc);
}

QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reading SVG depends on an optional Qt image plugin, so the metafile case is added only where the
// reader reports that type.
bool svgReadable() { return QImageReader::supportedMimeTypes().contains("image/svg+xml"); }

const QByteArray Svg = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8' "
                       "fill='blue'/></svg>";

TEST(PasteSpecial, FormsAreListedInTheirOwnOrderWhateverTheClipboardsOrder)
{
    struct Case
    {
        const char* name;
        QMimeData* data;
        QList<K> expected;
    };
    auto* files = new QMimeData;
    // QMimeData::hasText() is also true for a list of URLs, so a list of forms built on that call
    // alone would offer text for copied files.
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.txt"))});
    auto* picture = new QMimeData;
    picture->setImageData(QImage(2, 2, QImage::Format_RGB32));
    picture->setText(QStringLiteral("caption"));
    // One plain text gives two rows, Text and UnicodeText. The mixed case adds HTML, RTF and the
    // note in that order and expects note, RTF, HTML; it gets no text rows, because HTML or RTF
    // alone does not count as text.
    const Case cases[] = {
        {"empty", new QMimeData, {}},
        {"only files", files, {}},
        {"text", mime({{"text/plain", "x"}}), {K::Text, K::UnicodeText}},
        {"utf-8 text", mime({{"text/plain;charset=utf-8", "x"}}), {K::Text, K::UnicodeText}},
        {"html before text", mime({{"text/html", "<b>x</b>"}, {"text/plain", "x"}}), {K::Text, K::UnicodeText, K::Html}},
        {"rtf, html and a note",
         mime({{"text/html", "<b>x</b>"}, {"text/rtf", "{\\rtf1 x}"}, {"application/x-morvanta-note", noteStreamWithBoldWord()}}),
         {K::NoteFormat, K::RichText, K::Html}},
        {"rtf under its registered name", mime({{"Rich text Format", "{\\rtf1 x}"}}), {K::RichText}},
        {"picture and text", picture, {K::Text, K::UnicodeText, K::Bitmap}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AvailablePasteKinds(c.data), c.expected);
        QApplication::clipboard()->setMimeData(c.data); // the clipboard owns it from here
        auto* dialog = new TPasteSpecialFrm;
        dialog->show();
        ASSERT_EQ(dialog->formatList->count(), c.expected.size());
        for (int i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(dialog->formatList->item(i)->text(), PasteKindCaption(c.expected[i]));
            EXPECT_EQ(dialog->formatList->item(i)->data(Qt::UserRole).toInt(), int(c.expected[i]));
        }
        EXPECT_EQ(dialog->formatList->currentRow(), c.expected.isEmpty() ? -1 : 0) << "the first form is chosen";
        delete dialog;
    }
    QApplication::clipboard()->clear();
}

// Every case starts from "[x]" with the x selected. The brackets show that the paste replaced just
// the selection, and a single undo must bring the x back.
TEST(PasteSpecial, EachFormPastesAsItselfInOneUndoStep)
{
    struct Case
    {
        const char* name;
        // A function and not a pointer, because the clipboard takes ownership of what it is given;
        // the data is built when its case runs.
        std::function<QMimeData*()> data;
        K kind;
        std::function<void(const QTextDocument&)> check;
    };
    const auto textIs = [](const char* text) {
        return [text](const QTextDocument& doc) { EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(text)); };
    };
    const auto hasPicture = [](const QTextDocument& doc) {
        QTextBlock block = doc.firstBlock();
        bool found = false;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                found = true;
                EXPECT_FALSE(NotePictureImage(doc, it.fragment().charFormat().toImageFormat().name()).isNull());
            }
        EXPECT_TRUE(found);
    };
    const auto boldWord = [](const QTextDocument& doc) {
        EXPECT_EQ(doc.toPlainText(), "[Bold]");
        QTextCursor c(const_cast<QTextDocument*>(&doc));
        // charFormat() describes the character before the cursor, so position 3 in "[Bold]" looks
        // at index 2, the "o".
        c.setPosition(3);
        EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    };
    // The note, RTF and HTML cases also carry the text "plain", so falling back to text would give
    // "[plain]" and fail. The fourth case turns this round: RTF is on offer, but Text is asked for
    // and must win.
    const QList<Case> cases = {
        {"note", [] { return mime({{"application/x-morvanta-note", noteStreamWithBoldWord()}, {"text/plain", "plain"}}); },
         K::NoteFormat, boldWord},
        {"rtf", [] { return mime({{"text/rtf", "{\\rtf1\\ansi {\\b Bold}}"}, {"text/plain", "plain"}}); }, K::RichText,
         boldWord},
        {"html", [] { return mime({{"text/html", "<b>Bold</b>"}, {"text/plain", "plain"}}); }, K::Html, boldWord},
        {"text of an rtf clipboard", [] { return mime({{"text/rtf", "{\\rtf1 {\\b Bold}}"}, {"text/plain", "plain"}}); },
         K::Text, textIs("[plain]")},
        {"unicode text", [] { return mime({{"text/plain;charset=utf-8", QStringLiteral("привет").toUtf8()}}); },
         K::UnicodeText, textIs("[привет]")},
        {"bitmap",
         [] {
             auto* d = new QMimeData;
             d->setImageData(QImage::fromData(pngBytes()));
             return d;
         },
         K::Bitmap, hasPicture},
    };
    QList<Case> all = cases;
    if (svgReadable()) all.push_back({"metafile", [] { return mime({{"image/svg+xml", Svg}}); }, K::Metafile, hasPicture});
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        TNoteDocument doc;
        QTextEdit editor;
        editor.setDocument(&doc);
        editor.setPlainText(QStringLiteral("[x]"));
        doc.clearUndoRedoStacks();
        QTextCursor sel(&doc);
        sel.setPosition(1);
        sel.setPosition(2, QTextCursor::KeepAnchor); // the pasted form replaces the selection
        editor.setTextCursor(sel);
        QApplication::clipboard()->setMimeData(c.data());
        auto* dialog = new TPasteSpecialFrm;
        dialog->Editor = &editor;
        dialog->show();
        const QList<QListWidgetItem*> items = dialog->formatList->findItems(PasteKindCaption(c.kind), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        dialog->formatList->setCurrentItem(items[0]);
        if (c.kind != K::Bitmap && c.kind != K::Metafile) {
            dialog->applyAndClose();
            c.check(doc);
        } else {
            dialog->applyAndClose();
            // Four characters are "[", the picture's single object character, "]" and the
            // paragraph end that characterCount() includes.
            EXPECT_EQ(doc.characterCount(), 4) << "the picture took the place of the selection";
            QTextCursor cursor(&doc);
            // Position 2 lies just after the picture, whose format charFormat() therefore returns.
            cursor.setPosition(2);
            EXPECT_TRUE(cursor.charFormat().isImageFormat());
        }
        doc.undo();
        EXPECT_EQ(doc.toPlainText(), "[x]");
        EXPECT_FALSE(doc.isUndoAvailable()) << "one undo step";
        // The pointer is checked before the deferred delete is sent, so closing itself must have
        // cleared it.
        EXPECT_EQ(PasteSpecialFrm, nullptr);
        // No event loop runs in this test, so the pending deletion is delivered by hand before
        // editor and doc leave scope.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QApplication::clipboard()->clear();
}

TEST(PasteSpecial, EmptyListOkAndCancelLeaveTheEditorAlone)
{
    // With an empty list OK has no form to paste and must still close; with text two forms are
    // listed, and Cancel must use neither.
    for (bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty clipboard, OK" : "text, Cancel");
        TNoteDocument doc;
        QTextEdit editor;
        editor.setDocument(&doc);
        editor.setPlainText(QStringLiteral("keep"));
        doc.clearUndoRedoStacks();
        if (empty)
            QApplication::clipboard()->clear();
        else
            QApplication::clipboard()->setText(QStringLiteral("pasted"));
        auto* dialog = new TPasteSpecialFrm;
        dialog->Editor = &editor;
        dialog->show();
        EXPECT_EQ(dialog->formatList->count(), empty ? 0 : 2);
        if (empty)
            dialog->applyAndClose();
        else
            dialog->cancel();
        // The window can still be asked after closing, because its deletion waits for the posted
        // events sent at the end of the loop.
        EXPECT_FALSE(dialog->isVisible()) << "the window closes either way";
        EXPECT_EQ(doc.toPlainText(), "keep");
        EXPECT_FALSE(doc.isUndoAvailable());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(PasteSpecial, BrokenContentAndOutsidePicturesChangeNothingOutside)
{
    TNoteDocument doc;
    QTextCursor cursor(&doc);
    // A note stream that is not one, and RTF that is not RTF: nothing pasted.
    std::unique_ptr<QMimeData> broken(mime({{"application/x-morvanta-note", "MVNT garbage"}, {"text/rtf", "not rtf"}}));
    EXPECT_FALSE(PasteAs(cursor, broken.get(), K::NoteFormat));
    EXPECT_FALSE(PasteAs(cursor, broken.get(), K::RichText));
    EXPECT_FALSE(PasteAs(cursor, broken.get(), K::Text)) << "a form the data does not hold";
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_FALSE(doc.isUndoAvailable());

    // HTML naming a local file as a picture: the text comes, the file is never read.
    std::unique_ptr<QMimeData> html(mime({{"text/html", "before<img src=\"file:///etc/hostname\">after"}}));
    EXPECT_TRUE(PasteAs(cursor, html.get(), K::Html));
    EXPECT_TRUE(doc.toPlainText().startsWith("before"));
    // QTextDocument::resource() asks loadResource() for what it does not hold, so this checks the
    // lookup as well as the paste.
    EXPECT_FALSE(doc.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname"))).isValid());
}

} // namespace
