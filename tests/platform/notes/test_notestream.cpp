// The stored note: every feature a note can hold survives a save and a load,
// a second save gives the same bytes, and damaged streams are refused cleanly.
#include "NoteTestSupport.h"
#include "platform/notes/NoteStream.h"

#include <QCborArray>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>

using namespace notetest;

namespace {

struct Feature
{
    const char* name;
    std::function<void(QTextDocument&, QTextCursor&)> build;
    std::function<void(const QTextDocument&)> check;
};

QTextCharFormat Char(std::function<void(QTextCharFormat&)> set)
{
    QTextCharFormat f;
    set(f);
    return f;
}

void TextWith(QTextCursor& c, const QString& text, const QTextCharFormat& f)
{
    c.insertText(QStringLiteral("before "));
    c.insertText(text, f);
    c.insertText(QStringLiteral(" after"), QTextCharFormat());
}

QTextBlockFormat BlockWith(std::function<void(QTextBlockFormat&)> set)
{
    QTextBlockFormat f;
    set(f);
    return f;
}

void Paragraph(QTextCursor& c, const QString& text, const QTextBlockFormat& f)
{
    c.insertBlock(f);
    c.insertText(text);
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("next"));
}

// Every feature: how a note gets it, and what must be there after the load.
const std::vector<Feature>& Features()
{
    static const std::vector<Feature> features = {
        {"bold italic underline strike",
         [](QTextDocument&, QTextCursor& c) {
             TextWith(c, "styled", Char([](auto& f) {
                          f.setFontWeight(QFont::Bold);
                          f.setFontItalic(true);
                          f.setFontUnderline(true);
                          f.setFontStrikeOut(true);
                      }));
         },
         [](const QTextDocument& d) {
             const QTextCharFormat f = FormatOfText(d, "styled");
             EXPECT_EQ(f.fontWeight(), QFont::Bold);
             EXPECT_TRUE(f.fontItalic());
             EXPECT_TRUE(f.fontUnderline());
             EXPECT_TRUE(f.fontStrikeOut());
         }},
        {"font family and size",
         [](QTextDocument&, QTextCursor& c) {
             TextWith(c, "font", Char([](auto& f) {
                          f.setFontFamilies({"DejaVu Serif", "Courier New"});
                          f.setFontPointSize(17.5);
                      }));
         },
         [](const QTextDocument& d) {
             const QTextCharFormat f = FormatOfText(d, "font");
             EXPECT_EQ(f.fontFamilies().toStringList(), QStringList({"DejaVu Serif", "Courier New"}));
             EXPECT_DOUBLE_EQ(f.fontPointSize(), 17.5);
         }},
        {"text and highlight colour",
         [](QTextDocument&, QTextCursor& c) {
             TextWith(c, "colour", Char([](auto& f) {
                          f.setForeground(QColor(0x12, 0x34, 0x56));
                          f.setBackground(QColor(0xFF, 0x66, 0x33));
                      }));
         },
         [](const QTextDocument& d) {
             const QTextCharFormat f = FormatOfText(d, "colour");
             EXPECT_EQ(f.foreground().color(), QColor(0x12, 0x34, 0x56));
             EXPECT_EQ(f.foreground().style(), Qt::SolidPattern);
             EXPECT_EQ(f.background().color(), QColor(0xFF, 0x66, 0x33));
         }},
        {"subscript and superscript",
         [](QTextDocument&, QTextCursor& c) {
             TextWith(c, "sub", Char([](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); }));
             TextWith(c, "sup", Char([](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }));
         },
         [](const QTextDocument& d) {
             EXPECT_EQ(FormatOfText(d, "sub").verticalAlignment(), QTextCharFormat::AlignSubScript);
             EXPECT_EQ(FormatOfText(d, "sup").verticalAlignment(), QTextCharFormat::AlignSuperScript);
         }},
        {"link with its item tag",
         [](QTextDocument&, QTextCursor& c) {
             TextWith(c, "link", Char([](auto& f) {
                          f.setAnchor(true);
                          f.setAnchorHref("https://example.org/a?b=c");
                          SetNoteItemTag(f, "https://example.org/a?b=c");
                      }));
         },
         [](const QTextDocument& d) {
             const QTextCharFormat f = FormatOfText(d, "link");
             EXPECT_TRUE(f.isAnchor());
             EXPECT_EQ(f.anchorHref(), "https://example.org/a?b=c");
             EXPECT_EQ(NoteItemTag(f), "https://example.org/a?b=c");
         }},
        {"text outside the basic plane and a line break",
         [](QTextDocument&, QTextCursor& c) { c.insertText(QString::fromUtf8("Привет \u2028 😀 ok")); },
         [](const QTextDocument& d) { EXPECT_EQ(d.begin().text(), QString::fromUtf8("Привет \u2028 😀 ok")); }},
        {"paragraph alignment, spacing, indents and line spacing",
         [](QTextDocument&, QTextCursor& c) {
             Paragraph(c, "para", BlockWith([](auto& f) {
                           f.setAlignment(Qt::AlignJustify);
                           f.setTopMargin(7);
                           f.setBottomMargin(9);
                           f.setLeftMargin(30);
                           f.setRightMargin(11);
                           f.setTextIndent(-12);
                           f.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
                           f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                       }));
         },
         [](const QTextDocument& d) {
             const QTextBlockFormat f = BlockOfText(d, "para").blockFormat();
             EXPECT_EQ(f.alignment(), Qt::AlignJustify);
             EXPECT_EQ(f.topMargin(), 7);
             EXPECT_EQ(f.bottomMargin(), 9);
             EXPECT_EQ(f.leftMargin(), 30);
             EXPECT_EQ(f.rightMargin(), 11);
             EXPECT_EQ(f.textIndent(), -12);
             EXPECT_EQ(f.lineHeight(), 150);
             EXPECT_EQ(f.lineHeightType(), QTextBlockFormat::ProportionalHeight);
             EXPECT_EQ(f.pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
         }},
        {"tab stops",
         [](QTextDocument&, QTextCursor& c) {
             Paragraph(c, "tabs", BlockWith([](auto& f) {
                           f.setTabPositions({QTextOption::Tab(40, QTextOption::LeftTab),
                                              QTextOption::Tab(120.5, QTextOption::DelimiterTab, QChar(u','))});
                       }));
         },
         [](const QTextDocument& d) {
             const auto tabs = BlockOfText(d, "tabs").blockFormat().tabPositions();
             ASSERT_EQ(tabs.size(), 2);
             EXPECT_EQ(tabs[0], QTextOption::Tab(40, QTextOption::LeftTab));
             EXPECT_EQ(tabs[1], QTextOption::Tab(120.5, QTextOption::DelimiterTab, QChar(u',')));
         }},
        {"paragraph border and shading",
         [](QTextDocument&, QTextCursor& c) {
             Paragraph(c, "boxed", BlockWith([](auto& f) {
                           f.setProperty(NoteProp::BorderStyle, int(NoteBorderStyle::Double));
                           f.setProperty(NoteProp::BorderWidth, 2);
                           f.setProperty(NoteProp::BorderColor, QColor(Qt::darkGreen));
                           f.setProperty(NoteProp::BorderSides, BorderTop | BorderLeft);
                           f.setProperty(NoteProp::BorderSpacingTop, 3);
                           f.setProperty(NoteProp::BorderSpacingBottom, 4);
                           f.setProperty(NoteProp::BorderSpacingLeft, 5);
                           f.setProperty(NoteProp::BorderSpacingRight, 6);
                           f.setProperty(NoteProp::Shading, QColor(0xEE, 0xEE, 0xAA));
                       }));
         },
         [](const QTextDocument& d) {
             const QTextBlockFormat f = BlockOfText(d, "boxed").blockFormat();
             EXPECT_EQ(NoteBorderStyleOf(f), NoteBorderStyle::Double);
             EXPECT_EQ(f.intProperty(NoteProp::BorderWidth), 2);
             EXPECT_EQ(f.colorProperty(NoteProp::BorderColor), QColor(Qt::darkGreen));
             EXPECT_EQ(NoteBorderSides(f), BorderTop | BorderLeft);
             EXPECT_EQ(f.intProperty(NoteProp::BorderSpacingTop), 3);
             EXPECT_EQ(f.intProperty(NoteProp::BorderSpacingBottom), 4);
             EXPECT_EQ(f.intProperty(NoteProp::BorderSpacingLeft), 5);
             EXPECT_EQ(f.intProperty(NoteProp::BorderSpacingRight), 6);
             EXPECT_EQ(f.colorProperty(NoteProp::Shading), QColor(0xEE, 0xEE, 0xAA));
         }},
        {"bullets and numbering, two lists side by side",
         [](QTextDocument&, QTextCursor& c) {
             c.insertText("intro");
             c.insertBlock();
             c.insertText("bullet one");
             c.createList(QTextListFormat::ListDisc);
             c.insertBlock();
             c.insertText("bullet two");
             c.insertBlock(QTextBlockFormat());
             c.insertText("number one");
             QTextListFormat numbers;
             numbers.setStyle(QTextListFormat::ListDecimal);
             numbers.setIndent(2);
             numbers.setNumberSuffix(")");
             c.createList(numbers);
             c.insertBlock();
             c.insertText("number two");
         },
         [](const QTextDocument& d) {
             QTextList* bullets = BlockOfText(d, "bullet one").textList();
             QTextList* numbers = BlockOfText(d, "number one").textList();
             ASSERT_TRUE(bullets && numbers);
             EXPECT_NE(bullets, numbers);
             EXPECT_EQ(bullets->count(), 2);
             EXPECT_EQ(BlockOfText(d, "bullet two").textList(), bullets);
             EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
             EXPECT_EQ(numbers->count(), 2);
             EXPECT_EQ(numbers->format().style(), QTextListFormat::ListDecimal);
             EXPECT_EQ(numbers->format().indent(), 2);
             EXPECT_EQ(numbers->format().numberSuffix(), ")");
             EXPECT_EQ(BlockOfText(d, "intro").textList(), nullptr);
         }},
        {"table with merged cells and cell formats",
         [](QTextDocument&, QTextCursor& c) {
             c.insertText("above");
             QTextTableFormat tf;
             tf.setBackground(Qt::white);
             tf.setBorder(1);
             tf.setBorderBrush(QColor(0xC0, 0xC0, 0xC0));
             tf.setCellPadding(2);
             tf.setCellSpacing(0);
             tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
             tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 50), QTextLength(QTextLength::PercentageLength, 30),
                                           QTextLength(QTextLength::VariableLength, 0)});
             tf.setProperty(NoteProp::TableBorderHSpacing, 3);
             tf.setProperty(NoteProp::TableCellVSpacing, 4);
             tf.setProperty(NoteProp::CellBorderColor, QColor(Qt::gray));
             QTextTable* t = c.insertTable(3, 3, tf);
             t->mergeCells(0, 0, 2, 2);
             for (int r = 0; r < 3; ++r)
                 for (int col = 0; col < 3; ++col) {
                     QTextTableCell cell = t->cellAt(r, col);
                     if (cell.row() != r || cell.column() != col) continue;
                     cell.firstCursorPosition().insertText(QStringLiteral("r%1c%2").arg(r).arg(col));
                 }
             QTextTableCell tinted = t->cellAt(2, 2);
             QTextTableCellFormat cf = tinted.format().toTableCellFormat();
             cf.setBackground(QColor(0xFF, 0x66, 0x33));
             cf.setVerticalAlignment(QTextCharFormat::AlignBottom);
             tinted.setFormat(cf);
             QTextCursor second = t->cellAt(2, 2).lastCursorPosition();
             second.insertBlock();
             second.insertText("second paragraph in a cell");
         },
         [](const QTextDocument& d) {
             QTextTable* t = nullptr;
             for (QTextFrame* f : d.rootFrame()->childFrames())
                 if ((t = qobject_cast<QTextTable*>(f))) break;
             ASSERT_TRUE(t);
             EXPECT_EQ(t->rows(), 3);
             EXPECT_EQ(t->columns(), 3);
             EXPECT_EQ(t->cellAt(1, 1).row(), 0);
             EXPECT_EQ(t->cellAt(0, 0).rowSpan(), 2);
             EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 2);
             EXPECT_EQ(t->cellAt(0, 2).firstCursorPosition().block().text(), "r0c2");
             EXPECT_EQ(t->cellAt(2, 1).firstCursorPosition().block().text(), "r2c1");
             EXPECT_EQ(t->cellAt(2, 2).format().background().color(), QColor(0xFF, 0x66, 0x33));
             EXPECT_EQ(t->cellAt(2, 2).format().verticalAlignment(), QTextCharFormat::AlignBottom);
             EXPECT_EQ(t->cellAt(2, 2).lastCursorPosition().block().text(), "second paragraph in a cell");
             const QTextTableFormat tf = t->format();
             EXPECT_EQ(tf.width(), QTextLength(QTextLength::PercentageLength, 100));
             EXPECT_EQ(tf.columnWidthConstraints().size(), 3);
             EXPECT_EQ(tf.columnWidthConstraints().value(1), QTextLength(QTextLength::PercentageLength, 30));
             EXPECT_EQ(tf.borderBrush().color(), QColor(0xC0, 0xC0, 0xC0));
             EXPECT_EQ(tf.intProperty(NoteProp::TableBorderHSpacing), 3);
             EXPECT_EQ(tf.intProperty(NoteProp::TableCellVSpacing), 4);
             EXPECT_EQ(tf.colorProperty(NoteProp::CellBorderColor), QColor(Qt::gray));
         }},
        {"table inside a table cell",
         [](QTextDocument&, QTextCursor& c) {
             QTextTable* outer = c.insertTable(1, 2);
             QTextCursor in = outer->cellAt(0, 1).firstCursorPosition();
             in.insertText("left of inner");
             QTextTable* inner = in.insertTable(2, 1);
             inner->cellAt(1, 0).firstCursorPosition().insertText("deep");
         },
         [](const QTextDocument& d) {
             const QTextBlock deep = BlockOfText(d, "deep");
             ASSERT_TRUE(deep.isValid());
             QTextCursor at(deep);
             QTextTable* inner = at.currentTable();
             ASSERT_TRUE(inner);
             EXPECT_EQ(inner->rows(), 2);
             ASSERT_TRUE(qobject_cast<QTextTable*>(inner->parentFrame()));
             EXPECT_EQ(qobject_cast<QTextTable*>(inner->parentFrame())->columns(), 2);
         }},
        {"frame",
         [](QTextDocument&, QTextCursor& c) {
             QTextFrameFormat ff;
             ff.setBorder(2);
             ff.setPadding(4);
             ff.setPosition(QTextFrameFormat::FloatRight);
             ff.setWidth(QTextLength(QTextLength::FixedLength, 120));
             QTextFrame* frame = c.insertFrame(ff);
             frame->firstCursorPosition().insertText("framed");
         },
         [](const QTextDocument& d) {
             const QTextBlock b = BlockOfText(d, "framed");
             ASSERT_TRUE(b.isValid());
             const QTextFrameFormat ff = QTextCursor(b).currentFrame()->frameFormat();
             EXPECT_EQ(ff.border(), 2);
             EXPECT_EQ(ff.position(), QTextFrameFormat::FloatRight);
             EXPECT_EQ(ff.width(), QTextLength(QTextLength::FixedLength, 120));
         }},
        {"png, jpeg and bmp pictures with sizes and alignment codes",
         [](QTextDocument& d, QTextCursor& c) {
             const QString png = AddNotePicture(d, PictureBytes("PNG", Qt::red));
             const QString jpeg = AddNotePicture(d, PictureBytes("JPEG", Qt::green));
             const QString bmp = AddNotePicture(d, PictureBytes("BMP", Qt::blue));
             c.insertText("pictures: ");
             InsertNotePicture(c, png, NotePictureAlign::AbsMiddle);
             InsertNotePicture(c, jpeg, NotePictureAlign::AbsBottom);
             QTextImageFormat sized;
             sized.setName(bmp);
             sized.setWidth(40);
             sized.setHeight(30);
             SetNotePictureAlign(sized, NotePictureAlign::Right);
             SetNoteItemTag(sized, "tagged picture");
             c.insertImage(sized);
         },
         [](const QTextDocument& d) {
             QList<QTextImageFormat> images;
             for (auto it = d.begin().begin(); !it.atEnd(); ++it)
                 if (it.fragment().charFormat().isImageFormat()) images.append(it.fragment().charFormat().toImageFormat());
             ASSERT_EQ(images.size(), 3);
             EXPECT_EQ(NotePictureAlignOf(images[0]), NotePictureAlign::AbsMiddle);
             EXPECT_EQ(NotePictureAlignOf(images[1]), NotePictureAlign::AbsBottom);
             EXPECT_EQ(NotePictureAlignOf(images[2]), NotePictureAlign::Right);
             EXPECT_EQ(NoteItemTag(images[2]), "tagged picture");
             EXPECT_EQ(images[2].width(), 40);
             EXPECT_EQ(images[2].height(), 30);
             EXPECT_EQ(NotePictureBytes(d, images[0].name()), PictureBytes("PNG", Qt::red));
             EXPECT_EQ(NotePictureBytes(d, images[1].name()), PictureBytes("JPEG", Qt::green));
             EXPECT_EQ(NotePictureBytes(d, images[2].name()), PictureBytes("BMP", Qt::blue));
             EXPECT_EQ(NotePictureFormat(d, images[1].name()), "jpeg");
             EXPECT_EQ(NotePictureImage(d, images[0].name()).pixelColor(0, 0), QColor(Qt::red));
             EXPECT_EQ(NotePictureImage(d, images[2].name()).size(), QSize(8, 6));
         }},
        {"gif picture byte for byte",
         [](QTextDocument& d, QTextCursor& c) {
             const QString gif = AddNotePicture(d, GifBytes());
             ASSERT_FALSE(gif.isEmpty());
             InsertNotePicture(c, gif);
         },
         [](const QTextDocument& d) {
             const QTextCharFormat f = FormatOfText(d, QString(QChar::ObjectReplacementCharacter));
             ASSERT_TRUE(f.isImageFormat());
             const QString name = f.toImageFormat().name();
             EXPECT_EQ(NotePictureBytes(d, name), GifBytes());
             EXPECT_EQ(NotePictureFormat(d, name), "gif");
             const QImage image = NotePictureImage(d, name);
             EXPECT_EQ(image.size(), QSize(2, 1));
             EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::blue));
         }},
        {"picture made in memory is kept as PNG",
         [](QTextDocument& d, QTextCursor& c) {
             QImage image(3, 3, QImage::Format_ARGB32);
             image.fill(QColor(10, 20, 30));
             InsertNotePicture(c, AddNotePictureImage(d, image));
         },
         [](const QTextDocument& d) {
             const QString name = FormatOfText(d, QString(QChar::ObjectReplacementCharacter)).toImageFormat().name();
             EXPECT_EQ(NotePictureFormat(d, name), "png");
             EXPECT_EQ(NotePictureImage(d, name).pixelColor(1, 1), QColor(10, 20, 30));
         }},
        {"check boxes, ticked and not",
         [](QTextDocument&, QTextCursor& c) {
             InsertNoteCheckBox(c, true);
             c.insertText(" done ");
             InsertNoteCheckBox(c, false);
             c.insertText(" to do");
         },
         [](const QTextDocument& d) {
             QList<bool> states;
             for (auto it = d.begin().begin(); !it.atEnd(); ++it)
                 if (IsNoteCheckBox(it.fragment().charFormat())) states.append(NoteCheckBoxChecked(it.fragment().charFormat()));
             EXPECT_EQ(states, QList<bool>({true, false}));
             EXPECT_EQ(d.begin().text(), QString(QChar::ObjectReplacementCharacter) + " done " + QChar::ObjectReplacementCharacter + " to do");
         }},
        {"horizontal line with colour and width",
         [](QTextDocument&, QTextCursor& c) {
             c.insertText("above the line");
             InsertNoteHorizontalLine(c, QColor(0xAA, 0x00, 0x55), 4);
             c.insertText("below the line");
         },
         [](const QTextDocument& d) {
             const QTextBlock line = BlockOfText(d, "above the line").next();
             ASSERT_EQ(line.text(), QString(QChar::ObjectReplacementCharacter));
             const QTextCharFormat f = line.begin().fragment().charFormat();
             EXPECT_TRUE(IsNoteHorizontalLine(f));
             EXPECT_EQ(NoteLineColor(f), QColor(0xAA, 0x00, 0x55));
             EXPECT_EQ(NoteLineWidth(f), 4);
             EXPECT_EQ(line.next().text(), "below the line");
         }},
        {"background colour, picture and position, margins",
         [](QTextDocument& d, QTextCursor& c) {
             c.insertText("on a background");
             SetNoteBackgroundColor(d, QColor(0xFA, 0xF0, 0xE6));
             SetNoteBackgroundPicture(d, AddNotePicture(d, GifBytes()), NoteBackgroundPosition::BottomRight);
             QTextFrameFormat root = d.rootFrame()->frameFormat();
             root.setTopMargin(5);
             root.setLeftMargin(12);
             d.rootFrame()->setFrameFormat(root);
         },
         [](const QTextDocument& d) {
             EXPECT_EQ(NoteBackgroundColor(d), QColor(0xFA, 0xF0, 0xE6));
             EXPECT_EQ(NoteBackgroundPositionOf(d), NoteBackgroundPosition::BottomRight);
             EXPECT_EQ(NotePictureBytes(d, NoteBackgroundPicture(d)), GifBytes());
             EXPECT_EQ(d.rootFrame()->frameFormat().topMargin(), 5);
             EXPECT_EQ(d.rootFrame()->frameFormat().leftMargin(), 12);
         }},
        {"empty note",
         [](QTextDocument&, QTextCursor&) {},
         [](const QTextDocument& d) {
             EXPECT_EQ(d.blockCount(), 1);
             EXPECT_TRUE(d.isEmpty());
         }},
    };
    return features;
}

class NoteStreamFeature : public ::testing::TestWithParam<size_t>
{};

TEST_P(NoteStreamFeature, SurvivesSaveAndLoadAndSavesTheSameBytesAgain)
{
    const Feature& feature = Features()[GetParam()];
    SCOPED_TRACE(feature.name);
    TNoteDocument original;
    QTextCursor cursor(&original);
    feature.build(original, cursor);
    feature.check(original); // the check itself sees the feature before saving

    const QByteArray first = WriteNoteStream(original);
    ASSERT_TRUE(LooksLikeNoteStream(first));
    TNoteDocument loaded;
    loaded.setPlainText("old content");
    QString error;
    ASSERT_TRUE(ReadNoteStream(first, loaded, &error)) << error.toStdString();
    EXPECT_EQ(loaded.toPlainText(), original.toPlainText());
    EXPECT_FALSE(loaded.isModified());
    EXPECT_FALSE(loaded.isUndoAvailable());
    feature.check(loaded);
    // The text-only reading gives the loaded document's text, markers and all.
    QString raw;
    ASSERT_TRUE(ReadNoteStreamRawText(first, raw, &error)) << error.toStdString();
    EXPECT_EQ(raw, loaded.toRawText());

    const QByteArray second = WriteNoteStream(loaded);
    EXPECT_EQ(second, first) << "second save differs";
    TNoteDocument again;
    ASSERT_TRUE(ReadNoteStream(second, again));
    EXPECT_EQ(WriteNoteStream(again), first);
}

INSTANTIATE_TEST_SUITE_P(AllFeatures, NoteStreamFeature, ::testing::Range<size_t>(0, Features().size()),
                         [](const auto& info) {
                             std::string name = Features()[info.param].name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// All features in one note: the parts must not disturb each other.
QByteArray EverythingStream(TNoteDocument& doc)
{
    QTextCursor cursor(&doc);
    for (const Feature& f : Features()) {
        f.build(doc, cursor);
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
    }
    return WriteNoteStream(doc);
}

TEST(NoteStream, AllFeaturesTogetherRoundTrip)
{
    TNoteDocument doc;
    const QByteArray bytes = EverythingStream(doc);
    TNoteDocument loaded;
    QString error;
    ASSERT_TRUE(ReadNoteStream(bytes, loaded, &error)) << error.toStdString();
    EXPECT_EQ(loaded.toPlainText(), doc.toPlainText());
    EXPECT_EQ(WriteNoteStream(loaded), bytes);
    QString raw;
    ASSERT_TRUE(ReadNoteStreamRawText(bytes, raw));
    EXPECT_EQ(raw, loaded.toRawText());
}

// --- damaged streams --------------------------------------------------------

void ExpectRefusedAndUntouched(const QByteArray& bytes, const char* what, const QString& reason = {})
{
    TNoteDocument doc;
    doc.setPlainText("kept");
    doc.setModified(true);
    QString error;
    EXPECT_FALSE(ReadNoteStream(bytes, doc, &error)) << what;
    EXPECT_FALSE(error.isEmpty()) << what;
    if (!reason.isEmpty()) {
        EXPECT_TRUE(error.contains(reason)) << what << ": " << error.toStdString();
    }
    EXPECT_EQ(doc.toPlainText(), "kept") << what;
    EXPECT_TRUE(doc.isModified()) << what;
    // The text-only reading refuses it too, for the same reason.
    QString raw = QStringLiteral("kept"), textError;
    EXPECT_FALSE(ReadNoteStreamRawText(bytes, raw, &textError)) << what;
    EXPECT_EQ(textError, error) << what;
}

TEST(NoteStreamDamaged, EveryTruncationIsRefused)
{
    TNoteDocument doc;
    const QByteArray bytes = EverythingStream(doc);
    ASSERT_GT(bytes.size(), 200);
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        ExpectRefusedAndUntouched(bytes.left(n), "truncated");
        if (HasFailure()) break;
    }
}

TEST(NoteStreamDamaged, WrongMagicFutureVersionAndTrailingData)
{
    TNoteDocument doc;
    QTextCursor(&doc).insertText("text");
    const QByteArray good = WriteNoteStream(doc);
    // The stream opens with the array header, then the magic as a 32-bit integer, then the version.
    ASSERT_EQ(quint8(good[1]), 0x1A);
    ASSERT_EQ(quint8(good[6]), NoteStreamVersion);

    QByteArray magic = good;
    magic[2] = char(magic[2] ^ 0x01);
    EXPECT_FALSE(LooksLikeNoteStream(magic));
    ExpectRefusedAndUntouched(magic, "wrong magic", "not a note");

    QByteArray future = good;
    future[6] = char(NoteStreamVersion + 1);
    EXPECT_TRUE(LooksLikeNoteStream(future));
    ExpectRefusedAndUntouched(future, "future version", "newer version");

    QByteArray zero = good;
    zero[6] = 0;
    ExpectRefusedAndUntouched(zero, "version 0", "unknown");

    ExpectRefusedAndUntouched(good + QByteArray(1, '\0'), "trailing data");
    ExpectRefusedAndUntouched("plain text, not a note", "plain text", "not a note");
    ExpectRefusedAndUntouched({}, "empty");
}

// Builds a stream by hand around the given parts.
QByteArray Stream(const QCborArray& formats, const QCborArray& pictures, const QCborArray& lists, qint64 root,
                  const QCborArray& content)
{
    return QCborValue(QCborArray{NoteStreamMagic, NoteStreamVersion, formats, pictures, lists, root, content}).toCbor();
}

const QCborArray BaseFormats{
    QCborArray{QTextFormat::FrameFormat, QCborArray{}}, // 0 root
    QCborArray{QTextFormat::BlockFormat, QCborArray{}}, // 1 block
    QCborArray{QTextFormat::CharFormat, QCborArray{}},  // 2 char
    QCborArray{QTextFormat::FrameFormat, QCborArray{QTextFormat::ObjectType, 2, QTextFormat::TableObject}}, // 3 table
};

QCborArray Block(const QString& text, qint64 charFormat = 2) { return {0, 1, -1, 0, QCborArray{text, charFormat}}; }

QCborArray Table(qint64 rows, qint64 columns, const QCborArray& cells) { return {1, 3, rows, columns, cells}; }

QCborArray CellOf(qint64 rs, qint64 cs, const QCborArray& content = {}) { return {rs, cs, 2, content}; }

TEST(NoteStreamDamaged, HandMadeStreamsAreCheckedBeforeUse)
{
    // The well-formed base is read; every case below spoils one thing.
    {
        TNoteDocument doc;
        QString error;
        ASSERT_TRUE(ReadNoteStream(Stream(BaseFormats, {}, {}, 0,
                                          {Block("a"), Table(2, 2, {CellOf(1, 2), QCborValue(nullptr), CellOf(1, 1), CellOf(1, 1)}),
                                           Block("b")}),
                                   doc, &error))
            << error.toStdString();
        EXPECT_EQ(QTextCursor(&doc).document()->rootFrame()->childFrames().size(), 1);
    }
    const QCborValue null(nullptr);
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    QCborArray withObjectIndex = BaseFormats;
    withObjectIndex.append(QCborArray{QTextFormat::CharFormat, QCborArray{QTextFormat::ObjectIndex, 2, 0}});
    QCborArray withNaN = BaseFormats;
    withNaN.append(QCborArray{QTextFormat::CharFormat, QCborArray{QTextFormat::FontPointSize, 3, std::nan("")}});
    QCborArray withHugeFont = BaseFormats;
    withHugeFont.append(QCborArray{QTextFormat::CharFormat, QCborArray{QTextFormat::FontPointSize, 3, 1e5}});
    QCborArray withUnknownType = BaseFormats;
    withUnknownType.append(QCborArray{QTextFormat::CharFormat, QCborArray{QTextFormat::FontWeight, 99, 1}});
    QCborArray withUnsortedIds = BaseFormats;
    withUnsortedIds.append(QCborArray{QTextFormat::CharFormat, QCborArray{QTextFormat::FontWeight, 2, 700, QTextFormat::FontItalic, 1, true}});
    QCborArray withUnknownFormatType = BaseFormats;
    withUnknownFormatType.append(QCborArray{42, QCborArray{}});
    QCborArray withImage = BaseFormats;
    withImage.append(QCborArray{QTextFormat::CharFormat, QCborArray{QTextFormat::ObjectType, 2, QTextFormat::ImageObject}});
    QCborArray deep = {Block("x")};
    for (int i = 0; i < 70; ++i) deep = {Block("x"), Table(1, 1, {CellOf(1, 1, deep)}), Block("y")};

    const Case cases[] = {
        {"format reference out of range", Stream(BaseFormats, {}, {}, 0, {Block("a", 9)})},
        {"negative format reference", Stream(BaseFormats, {}, {}, 0, {Block("a", -2)})},
        {"block format used as character format", Stream(BaseFormats, {}, {}, 0, {Block("a", 1)})},
        {"root format of the wrong kind", Stream(BaseFormats, {}, {}, 1, {Block("a")})},
        {"object index from outside", Stream(withObjectIndex, {}, {}, 0, {Block("a", 4)})},
        {"font size not a number", Stream(withNaN, {}, {}, 0, {Block("a", 4)})},
        {"absurd font size", Stream(withHugeFont, {}, {}, 0, {Block("a", 4)})},
        {"unknown value type", Stream(withUnknownType, {}, {}, 0, {Block("a", 4)})},
        {"property ids out of order", Stream(withUnsortedIds, {}, {}, 0, {Block("a", 4)})},
        {"unknown format type", Stream(withUnknownFormatType, {}, {}, 0, {Block("a")})},
        {"paragraph separator inside text", Stream(BaseFormats, {}, {}, 0, {Block("a\nb")})},
        {"frame marker inside text", Stream(BaseFormats, {}, {}, 0, {Block(QString(QChar(0xFDD0)))})},
        {"empty text", Stream(BaseFormats, {}, {}, 0, {Block("")})},
        {"object format on plain text", Stream(withImage, {}, {}, 0, {Block("abc", 4)})},
        {"list number without a list", Stream(BaseFormats, {}, {}, 0, {QCborArray{0, 1, -1, 1, QCborArray{}}})},
        {"unknown item kind", Stream(BaseFormats, {}, {}, 0, {QCborArray{7, 1}})},
        {"cell count does not match", Stream(BaseFormats, {}, {}, 0, {Table(2, 2, {CellOf(1, 1)})})},
        {"span beyond the table", Stream(BaseFormats, {}, {}, 0, {Table(1, 2, {CellOf(1, 3), null})})},
        {"overlapping spans", Stream(BaseFormats, {}, {}, 0, {Table(2, 2, {CellOf(2, 2), CellOf(1, 1), null, null})})},
        {"covered cell with no owner", Stream(BaseFormats, {}, {}, 0, {Table(1, 2, {CellOf(1, 1), null})})},
        {"too many cells", Stream(BaseFormats, {}, {}, 0, {Table(1000, 1000, {})})},
        {"nested too deeply", Stream(BaseFormats, {}, {}, 0, deep)},
        {"picture without a name", Stream(BaseFormats, {QCborArray{"", QByteArray("x")}}, {}, 0, {Block("a")})},
        {"missing parts", QCborValue(QCborArray{NoteStreamMagic, NoteStreamVersion, BaseFormats}).toCbor()},
    };
    for (const Case& c : cases) ExpectRefusedAndUntouched(c.bytes, c.what);
}

// Declared lengths far beyond the data: refused before anything the size of
// the declaration is allocated (the sanitizers would stop a huge allocation).
TEST(NoteStreamDamaged, HugeDeclaredLengthsAreRefusedWithoutAllocating)
{
    const auto head = [](QCborStreamWriter& w) {
        w.startArray(7);
        w.append(quint64(NoteStreamMagic));
        w.append(quint64(NoteStreamVersion));
    };
    struct Case
    {
        const char* what;
        std::function<void(QCborStreamWriter&)> write;
    };
    const Case cases[] = {
        {"format list", [&](QCborStreamWriter& w) { head(w); w.startArray(quint64(1) << 60); }},
        {"picture bytes",
         [&](QCborStreamWriter& w) {
             head(w);
             w.startArray(0);
             w.endArray();
             w.startArray(1);
             w.startArray(2);
             w.append(QStringLiteral("p"));
             w.appendByteString("", 0); // placeholder, replaced below
         }},
        {"text", [&](QCborStreamWriter& w) { head(w); w.startArray(1); w.startArray(2); w.append(qint64(2)); w.startArray(3); w.append(qint64(1)); w.append(qint64(4)); }},
    };
    for (const Case& c : cases) {
        QByteArray bytes;
        {
            QCborStreamWriter w(&bytes);
            c.write(w);
        }
        if (QByteArray(c.what) == "picture bytes") {
            bytes.chop(1);
            bytes.append(char(0x5B)); // byte string, 64-bit length
            for (int i = 0; i < 8; ++i) bytes.append(char(i == 0 ? 0x10 : 0));
            bytes.append("short");
        } else if (QByteArray(c.what) == "text") {
            bytes.append(char(0x7B)); // text string, 64-bit length
            for (int i = 0; i < 8; ++i) bytes.append(char(i == 0 ? 0x7F : 0xFF));
            bytes.append("short");
        }
        ExpectRefusedAndUntouched(bytes, c.what);
    }
}

// Random damage anywhere: every outcome is a clean refusal or a document.
TEST(NoteStreamDamaged, RandomByteDamageNeverCrashes)
{
    TNoteDocument source;
    const QByteArray good = EverythingStream(source);
    QRandomGenerator random(20261214);
    for (int round = 0; round < 1000; ++round) {
        QByteArray bytes = good;
        const int flips = 1 + int(random.bounded(4));
        for (int i = 0; i < flips; ++i) bytes[int(random.bounded(int(bytes.size())))] = char(random.bounded(256));
        TNoteDocument doc;
        QString error;
        const bool read = ReadNoteStream(bytes, doc, &error);
        if (read)
            (void)WriteNoteStream(doc); // whatever was accepted can be saved again
        else
            EXPECT_FALSE(error.isEmpty());
        // The text-only reading accepts exactly the same streams, with the same text.
        QString raw;
        ASSERT_EQ(ReadNoteStreamRawText(bytes, raw), read) << round;
        if (read) {
            EXPECT_EQ(raw, doc.toRawText()) << round;
        }
    }
}

// Shapes the writer never makes but a stream may hold: the text-only reading
// still gives what the document built from them holds.
TEST(NoteStreamText, HandMadeShapesGiveTheDocumentsText)
{
    QCborArray formats = BaseFormats;
    formats.append(QCborArray{QTextFormat::FrameFormat, QCborArray{}}); // 4 plain frame
    const QCborValue null(nullptr);
    // One item in a list: braces around a single array would copy it instead.
    const auto one = [](const QCborArray& item) { return QCborArray{QCborValue(item)}; };
    const QCborArray frame{2, 4, one(Block("in frame"))};
    struct Case
    {
        const char* what;
        QCborArray content;
    };
    const Case cases[] = {
        {"nothing at all", {}},
        {"two tables with no block between",
         {Table(1, 1, one(CellOf(1, 1, one(Block("a"))))), Table(1, 1, one(CellOf(1, 1)))}},
        {"a table first in a cell",
         one(Table(1, 2, {CellOf(1, 1, {Table(1, 1, one(CellOf(1, 1, one(Block("deep"))))), Block("after")}), CellOf(1, 1)}))},
        {"spans over rows and columns",
         {Block("x"), Table(3, 3, {CellOf(2, 2, one(Block("big"))), null, CellOf(1, 1, one(Block("c"))), null, null,
                                   CellOf(2, 1, one(Block("tall"))), CellOf(1, 2, one(Block("wide"))), null, null})}},
        {"a frame between blocks and in a cell", {Block("a"), frame, Block("b"), Table(1, 1, one(CellOf(1, 1, one(frame))))}},
        {"blocks of several fragments", one(QCborArray{0, 1, -1, 0, QCborArray{"one ", 2, QString(QChar(0x2028)), 2, "two", 2}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = Stream(formats, {}, {}, 0, c.content);
        TNoteDocument doc;
        QString error, raw;
        ASSERT_TRUE(ReadNoteStream(bytes, doc, &error)) << error.toStdString();
        ASSERT_TRUE(ReadNoteStreamRawText(bytes, raw, &error)) << error.toStdString();
        EXPECT_EQ(raw, doc.toRawText());
    }
}

// A note of plain paragraphs written without a document: the same bytes as
// the document the lines are typed into gives, for every kind of line.
TEST(NoteStreamPlain, GivesTheBytesOfTheDocumentTypedLineByLine)
{
    const auto typed = [](const QStringList& lines) {
        TNoteDocument doc;
        QTextCursor cursor(&doc);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) cursor.insertBlock();
            cursor.insertText(lines[i]);
        }
        return WriteNoteStream(doc);
    };
    QString manyWords;
    for (int i = 0; i < 20000; ++i) manyWords += QStringLiteral("word%1 ").arg(i);
    QStringList manyLines;
    for (int i = 0; i < 500; ++i) manyLines << (i % 7 == 0 ? QString() : QStringLiteral("line %1").arg(i));
    struct Case
    {
        const char* what;
        QStringList lines;
    };
    const Case cases[] = {
        {"no lines", {}},
        {"one empty line", {QString()}},
        {"one line", {QStringLiteral("Call Anna")}},
        {"several lines", {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}},
        {"empty lines first, between and last", {QString(), QStringLiteral("a"), QString(), QString(), QStringLiteral("b"), QString()}},
        {"tabs and blanks", {QStringLiteral("\tindented"), QStringLiteral("a\tb\t"), QStringLiteral("   ")}},
        {"quotes and separators", {QStringLiteral("\"quoted\", a, b; c")}},
        {"non-ASCII", {QStringLiteral("Zürich, Ærø, Москва, 東京"), QStringLiteral("€ – ✓")}},
        {"beyond the BMP and a lone surrogate",
         {QString::fromUtf8("\xF0\x9F\x98\x80 smile"), QString(QChar(0xD800)) + QStringLiteral("x")}},
        {"characters a document keeps in the line",
         {QString(QChar(QChar::LineSeparator)) + QStringLiteral("soft"), QString(QChar(QChar::ObjectReplacementCharacter)),
          QString(QChar(QChar::Nbsp)) + QChar(0x0001) + QChar(0xFFFE)}},
        {"a very long line", {manyWords}},
        {"many lines", manyLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QByteArray> plain = WritePlainNoteStream(c.lines);
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(*plain, typed(c.lines));
        TNoteDocument read;
        QString error;
        ASSERT_TRUE(ReadNoteStream(*plain, read, &error)) << error.toStdString();
        EXPECT_EQ(read.blockCount(), std::max<qsizetype>(1, c.lines.size()));
        EXPECT_EQ(WriteNoteStream(read), *plain) << "read back and saved again, the same bytes";
    }
}

// Reading the text keeps the start of the last stream read, so notes saved
// alike skip their formats: every note still reads as its document, and a
// damaged one after a good one with the same start is refused as alone.
TEST(NoteStreamPlain, NotesSavedAlikeReadAsTheirDocumentsAndDamageIsStillRefused)
{
    std::vector<QByteArray> notes;
    for (const QStringList& lines : {QStringList{QStringLiteral("one")}, QStringList{QStringLiteral("two"), QString()},
                                     QStringList{QString(), QStringLiteral("a\tb"), QStringLiteral("Zürich")}})
        notes.push_back(*WritePlainNoteStream(lines));
    TNoteDocument formatted;
    QTextCursor cursor(&formatted);
    cursor.insertText(QStringLiteral("bold"), Char([](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); }));
    notes.push_back(WriteNoteStream(formatted)); // another start between them
    notes.push_back(notes.front());
    for (const QByteArray& note : notes) {
        TNoteDocument doc;
        QString text;
        ASSERT_TRUE(ReadNoteStream(note, doc));
        ASSERT_TRUE(ReadNoteStreamRawText(note, text));
        EXPECT_EQ(text, doc.toRawText());
    }
    const QByteArray& good = notes[2];
    std::vector<QByteArray> damaged;
    for (qsizetype size = 0; size < good.size(); ++size) damaged.push_back(good.left(size));
    damaged.push_back(good + '\0');
    for (qsizetype at = 0; at < good.size(); ++at) {
        QByteArray flipped = good;
        flipped[at] = char(flipped[at] ^ 0x5A);
        damaged.push_back(flipped);
    }
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        QString text, alone, error, errorAlone;
        ASSERT_TRUE(ReadNoteStreamRawText(good, text)); // the start of `good` is kept now
        const bool read = ReadNoteStreamRawText(bytes, text, &error);
        ASSERT_TRUE(ReadNoteStreamRawText(notes[3], alone)); // another start is kept
        const bool readAlone = ReadNoteStreamRawText(bytes, alone, &errorAlone);
        EXPECT_EQ(read, readAlone);
        EXPECT_EQ(error, errorAlone);
        if (read) EXPECT_EQ(text, alone);
        TNoteDocument doc;
        EXPECT_EQ(read, ReadNoteStream(bytes, doc));
    }
}

// A line with a character that starts a paragraph in a document is left to
// the document: writing it as one paragraph would give other bytes.
TEST(NoteStreamPlain, LeavesLinesThatBreakParagraphsToTheDocument)
{
    for (const char16_t breaking : {u'\n', u'\r', char16_t(QChar::ParagraphSeparator), char16_t(0xFDD0), char16_t(0xFDD1)}) {
        SCOPED_TRACE(int(breaking));
        const QStringList lines{QStringLiteral("fine"), QStringLiteral("a") + QChar(breaking) + QStringLiteral("b")};
        EXPECT_FALSE(WritePlainNoteStream(lines).has_value());
    }
}

} // namespace

// --- check boxes as edits ---------------------------------------------------

TEST(NoteCheckBox, ToggleIsAnUndoableEdit)
{
    TNoteDocument doc;
    QTextCursor c(&doc);
    c.insertText("x ");
    InsertNoteCheckBox(c);
    doc.setModified(false);
    const int box = 2;
    const auto checked = [&] {
        QTextCursor at(&doc);
        at.setPosition(box + 1);
        return NoteCheckBoxChecked(at.charFormat());
    };
    ASSERT_FALSE(checked());
    ASSERT_TRUE(ToggleNoteCheckBox(doc, box));
    EXPECT_TRUE(checked());
    EXPECT_TRUE(doc.isModified());
    doc.undo();
    EXPECT_FALSE(checked());
    doc.redo();
    EXPECT_TRUE(checked());
    EXPECT_TRUE(ToggleNoteCheckBox(doc, box));
    EXPECT_FALSE(checked());
    EXPECT_FALSE(ToggleNoteCheckBox(doc, 0)) << "plain text is no check box";
    EXPECT_FALSE(ToggleNoteCheckBox(doc, -1));
    EXPECT_FALSE(ToggleNoteCheckBox(doc, 100));
    EXPECT_EQ(doc.toPlainText(), QString("x ") + QChar::ObjectReplacementCharacter);
}

TEST(NoteDocument, NeverReadsAPictureNameAsAFile)
{
    // A stored note naming a local file must not show (nor later save) that file.
    QTemporaryDir dir;
    const QString path = dir.filePath("secret.png");
    ASSERT_TRUE(QImage::fromData(PictureBytes("PNG")).save(path));
    TNoteDocument doc;
    QTextCursor c(&doc);
    QTextImageFormat f;
    f.setName(path);
    c.insertImage(f);
    EXPECT_TRUE(NotePictureImage(doc, path).isNull());
    EXPECT_TRUE(NotePictureImage(doc, QUrl::fromLocalFile(path).toString()).isNull());
    TNoteDocument loaded;
    ASSERT_TRUE(ReadNoteStream(WriteNoteStream(doc), loaded));
    EXPECT_TRUE(NotePictureImage(loaded, path).isNull());

    // Nor does a plain document filled from a stream.
    QTextDocument plain;
    ASSERT_TRUE(ReadNoteStream(WriteNoteStream(doc), plain));
    EXPECT_TRUE(NotePictureImage(plain, path).isNull());
}

TEST(NoteDocument, SamePictureTwiceSharesOneName)
{
    TNoteDocument doc;
    const QString a = AddNotePicture(doc, GifBytes());
    EXPECT_EQ(AddNotePicture(doc, GifBytes()), a);
    EXPECT_NE(AddNotePicture(doc, PictureBytes("PNG")), a);
    QString error;
    EXPECT_TRUE(AddNotePicture(doc, "not a picture", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// The longest run of the text without a place a line may break at, in a few
// shapes; and how a note lays out the over-long ones.
TEST(NoteOverlongWords, OnlyRunsWithoutABreakOfTheLimitsLengthCount)
{
    const QString limit(OverlongWordLength, QLatin1Char('x'));
    const QString below(OverlongWordLength - 1, QLatin1Char('x'));
    const struct
    {
        const char* what;
        QString text;
        bool overlong;
    } cases[] = {
        {"ordinary words", QStringLiteral("plans, people and places ").repeated(200), false},
        {"one run just below", QStringLiteral("a ") + below + QStringLiteral(" b"), false},
        {"one run of the limit", QStringLiteral("a ") + limit + QStringLiteral(" b"), true},
        {"a run at the very end", QStringLiteral("start ") + limit, true},
        {"a long address with slashes", QStringLiteral("http://example.org/") + QStringLiteral("part/").repeated(600), false},
        {"joined by non-breaking spaces", QString(below).replace(500, 1, QChar::Nbsp) + QChar::Nbsp + QStringLiteral("yy"), true},
        {"a hyphenated run", QString(below).replace(500, 1, QLatin1Char('-')) + QStringLiteral("yy"), false},
        {"empty", QString(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasOverlongWord(c.text), c.overlong) << c.what;
}

// The widest line of the document, laid out.
qreal WidestLine(QTextDocument& doc)
{
    doc.size(); // lays out what is not laid out yet
    qreal widest = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (int i = 0; i < b.layout()->lineCount(); ++i) widest = qMax(widest, b.layout()->lineAt(i).naturalTextWidth());
    return widest;
}

// A note wraps an over-long word at the box's width, in whatever document it
// is read into (the editors' and the details popup's plain one), and goes
// back to word wrapping when the word is gone; typing or pasting one in turns
// the mode on before the layout sees it.
TEST(NoteOverlongWords, AreWrappedAtTheBoxWidth)
{
    const QString run = QString(4 * OverlongWordLength, QLatin1Char('7'));
    const QByteArray stored = *WritePlainNoteStream({QStringLiteral("before"), run, QStringLiteral("after it")});
    TNoteDocument note;
    QTextDocument plain;
    for (QTextDocument* doc : {static_cast<QTextDocument*>(&note), &plain}) {
        SCOPED_TRACE(doc == &note ? "note document" : "plain document");
        doc->setTextWidth(300);
        ASSERT_TRUE(ReadNoteStream(stored, *doc));
        EXPECT_EQ(doc->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
        const QTextBlock block = doc->begin().next();
        ASSERT_EQ(block.text(), run);
        const qreal widest = WidestLine(*doc);
        EXPECT_GT(block.layout()->lineCount(), 10);
        const qreal inner = 300 - 2 * doc->documentMargin();
        EXPECT_LE(widest, inner);
        EXPECT_GT(block.layout()->lineAt(0).naturalTextWidth(), inner * 0.8) << "lines fill the box";

        // The word removed: words wrap at their boundaries again.
        QTextCursor c(block);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        EXPECT_EQ(doc->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        // One pasted into a paragraph of words: wrapped anywhere again.
        c.insertText(QStringLiteral("some words ") + run);
        EXPECT_EQ(doc->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
        EXPECT_LE(WidestLine(*doc), inner);
    }

    // A note without one keeps word wrapping; a document set not to wrap
    // stays so.
    TNoteDocument words;
    ASSERT_TRUE(ReadNoteStream(*WritePlainNoteStream({QStringLiteral("plain words ").repeated(100)}), words));
    EXPECT_EQ(words.defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextDocument unwrapped;
    QTextOption noWrap;
    noWrap.setWrapMode(QTextOption::NoWrap);
    unwrapped.setDefaultTextOption(noWrap);
    ASSERT_TRUE(ReadNoteStream(stored, unwrapped));
    EXPECT_EQ(unwrapped.defaultTextOption().wrapMode(), QTextOption::NoWrap);
}
