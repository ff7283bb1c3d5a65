// The choice tiles, the Text Wrapping dialog over a picture of a note and the
// Background dialog: each OK read back through the note stream, Cancel
// leaving the note as it was.
#include "NoteRoundTrip.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteFormats.h"
#include "platform/notes/NoteStream.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "richtext/NoteEditor.h"
#include "richtext/ColorPicker.h"
#include "richtext/pictures/BackgroundForm.h"
#include "richtext/pictures/ChoiceTiles.h"
#include "richtext/pictures/TextWrappingForm.h"
#include "support/ShippedLanguage.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextFrame>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Samples the left edge of the frame, 3 pixels in and halfway down: for the 50 by 50 picture used
// below that is (3, 25). It works only while the frame covers that column.
QColor FramePixel(const TChoiceTile& tile)
{
    return tile.Bitmap.pixelColor(3, tile.Bitmap.height() / 2);
}

TEST(ChoiceTiles, OneSelectedFramedAndAClickOnItIgnored)
{
    // Declared before the group, so it is destroyed after it; the tiles are created with this
    // widget as their parent.
    QWidget parent;
    TChoiceTiles tiles;
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // The values are 0, 10, 20 and 30 while the indexes are 0 to 3, so code that confuses a tile's
    // value with its place fails below.
    for (int v = 0; v < 4; ++v) tiles.Add(new TChoiceTile(picture, v * 10, &parent));
    // The spy listens before the first Select, so the count of 0 further down also shows that
    // selecting from code does not emit Chosen.
    QSignalSpy chosen(&tiles, &TChoiceTiles::Chosen);
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    // Looks at every tile, not just the selected one, so a frame left behind on the previous tile
    // is caught. With -1 no value matches, and all frames must be white.
    auto expectSelected = [&](int value) {
        EXPECT_EQ(tiles.Selected(), value);
        for (TChoiceTile* t : tiles.Tiles()) {
            SCOPED_TRACE(t->Value);
            EXPECT_EQ(t->Tag, t->Value == value ? 1 : 0);
            EXPECT_EQ(FramePixel(*t), t->Value == value ? highlight : QColor(Qt::white)) << "the frame is in the bitmap";
            EXPECT_EQ(t->Bitmap.pixelColor(25, 25), QColor(Qt::black)) << "the picture inside stays";
            EXPECT_EQ(t->Bitmap.pixelColor(0, 0), QColor(Qt::black)) << "outside the frame";
        }
    };
    tiles.Select(-1);
    expectSelected(-1);
    tiles.Select(20);
    expectSelected(20);

    // This copy keeps the old pixels even if the tile paints its bitmap again, so the later
    // comparison shows whether the ignored click altered the look.
    const QImage before = tiles.Tiles()[2]->Bitmap;
    Q_EMIT tiles.Tiles()[2]->Clicked(); // the selected one
    EXPECT_EQ(chosen.count(), 0);
    expectSelected(20);
    EXPECT_EQ(tiles.Tiles()[2]->Bitmap, before);

    // Index 3 holds the value 30, and it is the value that the signal carries.
    Q_EMIT tiles.Tiles()[3]->Clicked();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 30);
    expectSelected(30);
}

// A note "a<picture>b" with the picture in an alignment; the caret after it.
void PreparePicture(TNoteEditor& editor, NotePictureAlign align)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString name = AddNotePictureImage(*editor.document(), image);
    QTextCursor c(editor.document());
    c.insertText(QStringLiteral("a"));
    InsertNotePicture(c, name, align);
    c.insertText(QStringLiteral("b"));
    // The picture takes up one character, at position 1 between the two letters. Position 2 is
    // just behind it, where the cursor's character format is that of the picture.
    c.setPosition(2);
    editor.setTextCursor(c);
    // Drops the steps made by building the note, so that a later undo can take back only what the
    // dialog did.
    editor.document()->clearUndoRedoStacks();
}

// Relies on the layout made by PreparePicture, with the picture as the second character, and so
// also works on a copy read back from the stream.
NotePictureAlign PictureAlign(const QTextDocument& doc)
{
    // QTextCursor accepts only a document that is not const; the cursor is used here just for
    // reading.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(2);
    EXPECT_TRUE(c.charFormat().isImageFormat());
    return NotePictureAlignOf(c.charFormat());
}

TEST(TextWrappingDialog, OpensOnTheAlignmentOfThePictureAndOkWritesTheChosenOne)
{
    // This list, the labels and the dialog's tiles are all indexed by the same i, so their orders
    // must agree. A new alignment has to go into the same place in each, and the 7 in the loop and
    // in the remainders must grow with it.
    const NotePictureAlign all[] = {NotePictureAlign::Baseline, NotePictureAlign::Middle,  NotePictureAlign::Left,
                                    NotePictureAlign::Right,    NotePictureAlign::AbsTop,  NotePictureAlign::AbsMiddle,
                                    NotePictureAlign::AbsBottom};
    const char* labels[] = {"Bottom to base line of text", "Middle to base line of text", "To left side", "To right side",
                            "Top to line top", "Middle to line middle", "Bottom to line bottom"};
    for (int i = 0; i < 7; ++i) {
        // Open on each alignment; OK without a click keeps it, a click on
        // the next tile writes that one.
        for (const bool click : {false, true}) {
            SCOPED_TRACE(testing::Message() << labels[i] << (click ? " then the next tile" : ""));
            TNoteEditor editor;
            PreparePicture(editor, all[i]);
            // The remainder wraps the last tile to the first: for i = 6 the next one is (6 + 1) %
            // 7 = 0, the base line alignment.
            const NotePictureAlign want = click ? all[(i + 1) % 7] : all[i];
            // Queued before the dialog opens, because the call that shows it does not return until
            // it closes. The dialog's own event loop then runs this code, which has to close the
            // dialog or the test would hang.
            QTimer::singleShot(0, [&, i] {
                ASSERT_NE(TextWrappingFrm, nullptr);
                TTextWrappingFrm& d = *TextWrappingFrm;
                EXPECT_EQ(d.GetSelectedVAlign(), all[i]);
                EXPECT_EQ(d.Tiles->Tiles()[i]->Tag, 1);
                EXPECT_EQ(d.Labels[i]->text(), QString::fromLatin1(labels[i]));
                if (click) Q_EMIT d.Tiles->Tiles()[(i + 1) % 7]->Clicked();
                d.applyAndClose();
            });
            ASSERT_TRUE(ShowTextWrappingDialog(&editor, nullptr));
            EXPECT_EQ(PictureAlign(*RoundTrip(*editor.document())), want) << "kept exactly by the stream";
            // Undo is tried only in the run with a click, where OK has changed the alignment and
            // there is a step to take back.
            if (click) {
                editor.document()->undo();
                EXPECT_EQ(PictureAlign(*editor.document()), all[i]) << "one undo step";
            }
        }
    }
}

TEST(TextWrappingDialog, CancelOrNoPictureChangesNothing)
{
    TNoteEditor editor;
    PreparePicture(editor, NotePictureAlign::AbsMiddle);
    QTimer::singleShot(0, [] {
        // The note opens on index 5, so choosing index 6 first gives Cancel a real change to throw
        // away.
        Q_EMIT TextWrappingFrm->Tiles->Tiles()[6]->Clicked();
        TextWrappingFrm->cancel();
    });
    EXPECT_FALSE(ShowTextWrappingDialog(&editor, nullptr));
    EXPECT_EQ(PictureAlign(*editor.document()), NotePictureAlign::AbsMiddle);

    // The caret next to plain text: nothing to align, no dialog.
    QTextCursor c = editor.textCursor();
    // At the end the caret stands behind "b", so the character before it is plain text and no
    // longer the picture.
    c.movePosition(QTextCursor::End);
    editor.setTextCursor(c);
    EXPECT_EQ(ObjectAtCaret(editor), -1);
    // No timer is queued to close a dialog this time, so the call must return at once by itself.
    EXPECT_FALSE(ShowTextWrappingDialog(&editor, nullptr));
    EXPECT_EQ(TextWrappingFrm, nullptr);
}

// The picture is 4 by 3 so that swapped sides would show in a size check, and PNG loses nothing,
// so the colour can be compared exactly after decoding.
QByteArray PngBytes(QColor color)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the format from, so it is given here.
    image.save(&buffer, "PNG");
    return bytes;
}

// A partial write counts as a failure too, since the number of bytes written must equal the length
// asked for.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(BackgroundDialog, PictureColourPositionAndPaddingReachTheNoteOnOk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteBytes(dir.filePath("back.png"), PngBytes(Qt::green)));
    ASSERT_TRUE(WriteBytes(dir.filePath("broken.png"), "no picture at all"));
    TNoteEditor editor;
    editor.setPlainText(QStringLiteral("text"));
    // Starts from the root frame's present format so that its other properties survive, and sets
    // all four margins to 5. The dialog shows these margins as padding; the sides it leaves alone
    // must still be 5 at the end.
    editor.document()->rootFrame()->setFrameFormat([&] {
        QTextFrameFormat f = editor.document()->rootFrame()->frameFormat();
        f.setTopMargin(5), f.setBottomMargin(5), f.setLeftMargin(5), f.setRightMargin(5);
        return f;
    }());
    editor.document()->clearUndoRedoStacks();
    // Taken after the margins are set and the undo history is cleared, so a single undo has to
    // lead back to exactly these bytes.
    const QByteArray before = WriteNoteStream(*editor.document());

    FileDialogAnswerer files;
    // The answers are used in order: the first openPicture gets the good file and the second the
    // broken one.
    files.AnswerPath(dir.filePath("back.png"));
    files.AnswerPath(dir.filePath("broken.png"));
    MessageAnswerer messages;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(BackgroundFrm, nullptr);
        TBackgroundFrm& d = *BackgroundFrm;
        EXPECT_EQ(d.Tiles->Selected(), -1) << "no picture, no position";
        EXPECT_FALSE(d.SaveButton->isEnabled());
        EXPECT_FALSE(d.ClearButton->isEnabled());
        EXPECT_EQ(d.topPaddingSpin->value(), 5);
        // No colour of the note's own: the editor's background is offered.
        EXPECT_EQ(ToQColor(d.backgroundColorCombo->Color()), editor.palette().color(QPalette::Base));
        d.openPicture();
        EXPECT_EQ(d.Tiles->Selected(), int(NoteBackgroundPosition::Tiles)) << "a picture without a position tiles";
        EXPECT_TRUE(d.SaveButton->isEnabled());
        // Index 7 must stand for BottomRight, which is the position expected from the note after
        // the round trip.
        Q_EMIT d.Tiles->Tiles()[7]->Clicked(); // Bottom Right
        d.openPicture(); // a file that is no picture: reported, the picture stays
        // A total of 1 also shows that opening the good picture reported nothing.
        EXPECT_EQ(messages.Shown().size(), 1);
        EXPECT_FALSE(d.PreviewPicture().isEmpty());
        d.backgroundColorCombo->chooseCellColor(clYellow);
        EXPECT_EQ(d.PreviewColor(), clYellow) << "the preview follows at once";
        // Only two sides change, top from 5 to 12 and right from 5 to 30, so mixed-up sides would
        // show in the margins read back.
        d.topPaddingSpin->setValue(12);
        d.rightPaddingSpin->setValue(30);
        d.applyAndClose();
    });
    ASSERT_TRUE(ShowBackgroundDialog(&editor, nullptr));
    EXPECT_TRUE(editor.document()->isModified());

    // The results are read from a copy that went through the stream, so they show what is stored
    // and not just what the editor holds.
    auto back = RoundTrip(*editor.document());
    EXPECT_EQ(NoteBackgroundColor(*back), ToQColor(clYellow));
    const QString picture = NoteBackgroundPicture(*back);
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(NotePictureImage(*back, picture).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(NoteBackgroundPositionOf(*back), NoteBackgroundPosition::BottomRight);
    const QTextFrameFormat root = back->rootFrame()->frameFormat();
    EXPECT_EQ(root.topMargin(), 12);
    EXPECT_EQ(root.bottomMargin(), 5);
    EXPECT_EQ(root.leftMargin(), 5);
    EXPECT_EQ(root.rightMargin(), 30);

    // Picture, position, colour and padding were all changed by one OK, and one undo must take
    // them back together.
    editor.document()->undo();
    EXPECT_EQ(WriteNoteStream(*editor.document()), before) << "one undo step";
}

// A note with a background picture in the top-left position and a colour.
void PrepareBackground(TNoteEditor& editor)
{
    editor.setPlainText(QStringLiteral("text"));
    const QString name = AddNotePicture(*editor.document(), PngBytes(Qt::blue));
    SetNoteBackgroundPicture(*editor.document(), name, NoteBackgroundPosition::TopLeft);
    SetNoteBackgroundColor(*editor.document(), QColor(Qt::cyan));
    editor.document()->clearUndoRedoStacks();
    // Comes last because the edits above mark the document as modified; from here on the flag
    // tells only of what the dialog did.
    editor.document()->setModified(false);
}

TEST(BackgroundDialog, ClearNoneAndCancel)
{
    // One row is an action in the open dialog and the state expected afterwards: ok chooses
    // between OK and Cancel, picture and position say whether each is still stored, and an invalid
    // color means none. The modified value stands for the undo step as well.
    struct Case
    {
        const char* name;
        std::function<void(TBackgroundFrm&)> act;
        bool ok;
        bool picture;
        QColor color;
        bool position;
        bool modified = true;
    } cases[] = {
        {"unchanged", [](TBackgroundFrm&) {}, true, true, QColor(Qt::cyan), true, false},
        {"padding set to what it was",
         [](TBackgroundFrm& d) {
             // The value goes up by 3 and back again, so the field was edited but ends where it
             // began. OK must judge by the final values and leave the note unmodified.
             const int top = d.topPaddingSpin->value();
             d.topPaddingSpin->setValue(top + 3);
             d.topPaddingSpin->setValue(top);
         },
         true, true, QColor(Qt::cyan), true, false},
        {"clear", [](TBackgroundFrm& d) { d.clearPicture(); }, true, false, QColor(Qt::cyan), false},
        {"none", [](TBackgroundFrm& d) { d.backgroundColorCombo->chooseAutomaticOrNone(); }, true, true, QColor(), true},
        {"clear, then a position without a picture",
         [](TBackgroundFrm& d) {
             // Clearing alone also removes the position, as the "clear" row shows. A tile clicked
             // afterwards stores a position again, even though there is no picture to place.
             d.clearPicture();
             Q_EMIT d.Tiles->Tiles()[2]->Clicked();
         },
         true, false, QColor(Qt::cyan), true},
        {"cancel",
         [](TBackgroundFrm& d) {
             // Two pending changes, the picture and the padding, are both to be dropped by Cancel.
             d.clearPicture();
             d.topPaddingSpin->setValue(40);
         },
         false, true, QColor(Qt::cyan), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNoteEditor editor;
        PrepareBackground(editor);
        const QByteArray before = WriteNoteStream(*editor.document());
        // Capturing the row and the editor by reference works because the dialog opens and closes
        // within this same pass of the loop.
        QTimer::singleShot(0, [&] {
            ASSERT_NE(BackgroundFrm, nullptr);
            TBackgroundFrm& d = *BackgroundFrm;
            EXPECT_EQ(d.Tiles->Selected(), int(NoteBackgroundPosition::TopLeft));
            EXPECT_TRUE(d.ClearButton->isEnabled());
            EXPECT_EQ(ToQColor(d.backgroundColorCombo->Color()), QColor(Qt::cyan));
            c.act(d);
            if (c.ok) d.applyAndClose();
            else d.cancel();
        });
        EXPECT_EQ(ShowBackgroundDialog(&editor, nullptr), c.ok);
        // After Cancel the whole stream is compared, which covers everything stored, so the row's
        // other expected values are not looked at.
        if (!c.ok) {
            EXPECT_EQ(WriteNoteStream(*editor.document()), before);
            EXPECT_FALSE(editor.document()->isModified());
            continue;
        }
        EXPECT_EQ(editor.document()->isModified(), c.modified);
        // An OK that changes nothing must not leave an empty undo step behind either.
        EXPECT_EQ(editor.document()->isUndoAvailable(), c.modified);
        auto back = RoundTrip(*editor.document());
        EXPECT_EQ(NoteBackgroundPicture(*back).isEmpty(), !c.picture);
        EXPECT_EQ(NoteBackgroundColor(*back), c.color);
        // Tests for the property itself, so a position that is absent is told apart from one that
        // is stored with some default value.
        EXPECT_EQ(back->rootFrame()->frameFormat().hasProperty(NoteProp::BackgroundPosition), c.position);
    }
}

TEST(BackgroundDialog, SavedPictureIsABitmapOfThePicture)
{
    QTemporaryDir dir;
    TNoteEditor editor;
    PrepareBackground(editor);
    // A plain file is put where the second path needs a folder, so creating something below it
    // fails whatever rights the test runs with.
    ASSERT_TRUE(WriteBytes(dir.filePath("file"), "x"));
    FileDialogAnswerer files;
    // The name is given without an ending, and the picture is expected as saved.bmp below.
    files.AnswerPath(dir.filePath("saved"));
    files.AnswerPath(dir.filePath("file/under-a-file.bmp")); // cannot be created, also as root
    MessageAnswerer messages;
    QTimer::singleShot(0, [] {
        // The first save uses the good path and the second the impossible one, so exactly one
        // message is expected in all.
        BackgroundFrm->savePicture();
        BackgroundFrm->savePicture();
        BackgroundFrm->cancel();
    });
    ShowBackgroundDialog(&editor, nullptr);
    ASSERT_EQ(messages.Shown().size(), 1) << "a failed save is reported";
    EXPECT_TRUE(messages.Shown()[0].text.contains(QStringLiteral("under-a-file.bmp")));
    const QImage saved(dir.filePath("saved.bmp"), "BMP");
    ASSERT_FALSE(saved.isNull());
    // These are the size and colour that PngBytes gave the background, so the file holds the
    // note's picture and not a scaled preview.
    EXPECT_EQ(saved.size(), QSize(4, 3));
    EXPECT_EQ(saved.pixelColor(1, 1), QColor(Qt::blue));
}

// With Russian chosen, a picture that cannot be saved or read is told in Russian.
TEST(BackgroundDialog, APictureThatCannotBeSavedOrReadIsToldInTheChosenLanguage)
{
    QTemporaryDir dir;
    TNoteEditor editor;
    PrepareBackground(editor);
    ASSERT_TRUE(WriteBytes(dir.filePath("file"), "x"));
    ASSERT_TRUE(WriteBytes(dir.filePath("broken.png"), "no picture at all"));
    const QString cannotSave = dir.filePath("file/under-a-file.bmp"); // cannot be created, also as root
    FileDialogAnswerer files;
    // The save path must come first, because the timer below calls savePicture before openPicture;
    // the messages are checked in the same order.
    files.AnswerPath(cannotSave);
    files.AnswerPath(dir.filePath("broken.png"));
    MessageAnswerer messages;
    // Set before the dialog opens and kept until the test ends, so it is in force when both
    // messages are made.
    const testsupport::ScopedShippedLanguage russian(QStringLiteral("Russian"));
    QTimer::singleShot(0, [] {
        BackgroundFrm->savePicture();
        BackgroundFrm->openPicture();
        BackgroundFrm->cancel();
    });
    ShowBackgroundDialog(&editor, nullptr);
    ASSERT_EQ(messages.Shown().size(), 2);
    EXPECT_EQ(messages.Shown()[0].text, "Не удаётся создать файл \"" + cannotSave + "\".");
    // Only the beginning is compared, since more text may follow the sentence; the message about
    // saving has to match in full.
    EXPECT_TRUE(messages.Shown()[1].text.startsWith("Не удаётся загрузить рисунок \"" + dir.filePath("broken.png") +
                                                    "\"."))
        << messages.Shown()[1].text.toStdString();
}

} // namespace
