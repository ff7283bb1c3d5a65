/*
 * Turns a QTextDocument into RTF bytes. The walk goes from frames to blocks and tables, down to
 * cells and text fragments, and appends to one body buffer. On the way, fonts, colours and lists
 * are numbered on first use, and the body refers to them by these numbers. RTF wants the tables
 * behind the numbers ahead of the text, so the body is built first and the header is put before it
 * afterwards. A selection is first copied into a temporary document with its pictures and then
 * takes the same path.
 */
#include "platform/notes/RtfWriter.h"

#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteFormats.h"
#include "platform/notes/RtfCodePages.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <cmath>

namespace {

// Document units are pixels at 96 dpi; RTF measures in twips (1/1440 inch).
constexpr double TwipsPerPixel = 15.0;
// Width given to tables whose columns have no width of their own.
constexpr int DefaultTableTwips = 9000;
// Qt indents a list by the document's indent width per level (40 pixels).
constexpr int ListIndentTwips = 600;

// Rounds to the nearest twip: 40 pixels give 600, and 1.5 pixels (22.5 twips) give 23.
int Twips(double pixels) { return int(std::lround(pixels * TwipsPerPixel)); }

// Good for a single Write(): the body and the tables are only ever appended to, so a second call
// would repeat the text. The document is held by reference and must outlive the writer.
class Writer
{
public:
    Writer(const QTextDocument& doc, const RtfWriteOptions& options) : m_doc(doc), m_codePage(options.codePage)
    {
        // A code page without a converter is replaced here, before anything is written, so that
        // \ansicpg, the font charset and the fallback bytes all speak of the same page.
        if (RtfCodePages::ConverterName(m_codePage).isEmpty()) m_codePage = 1252;
        // Font 0 has to be the document's default family: \deff0 names it, charProps falls back to
        // it and writeListText uses \f0.
        m_fonts.append(familyOf(doc.defaultFont()));
        m_colors.append(QColor()); // index 0: automatic colour
    }

    QByteArray Write()
    {
        // Must run before the header is put together, because it fills m_fonts, m_colors, m_lists
        // and the list tables that are printed below.
        writeFrame(m_doc.rootFrame(), 0);

        QByteArray out;
        out.reserve(m_body.size() + 4096);
        out += "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(m_codePage) + "\\deff0\\uc1\n";
        out += "{\\fonttbl";
        const int charset = RtfCodePages::CharsetForCodePage(m_codePage);
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + QByteArray::number(charset) + ' ';
            // Family names can hold braces or non-ASCII letters too, so they are escaped like body
            // text.
            appendText(out, m_fonts.at(i));
            out += ";}";
        }
        // The lone semicolon is the empty entry 0, the automatic colour. The loop therefore starts
        // at 1, which keeps positions in the table equal to those in m_colors.
        out += "}\n{\\colortbl;";
        for (qsizetype i = 1; i < m_colors.size(); ++i) {
            const QColor& c = m_colors.at(i);
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                   QByteArray::number(c.blue()) + ';';
        }
        out += "}\n";
        if (!m_lists.isEmpty()) {
            out += "{\\*\\listtable" + m_listTable + "}\n{\\*\\listoverridetable" + m_listOverrides + "}\n";
        }
        out += "\\viewkind4";
        const QColor background = NoteBackgroundColor(m_doc);
        if (background.isValid()) {
            // The shape property wants red in the lowest byte: the colour 255, 128, 0 becomes 255
            // + 128 * 256 = 33023.
            const int bgr = background.red() | (background.green() << 8) | (background.blue() << 16);
            out += "\\viewbksp1\n{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv " +
                   QByteArray::number(bgr) + "}}{\\sp{\\sn fFilled}{\\sv 1}}}}}";
        }
        out += '\n';
        out += m_body;
        out += "}\n";
        return out;
    }

private:
    static QString familyOf(const QFont& font)
    {
        const QStringList families = font.families();
        return families.isEmpty() ? font.family() : families.first();
    }

    // The position in m_fonts is the N of \fN. Entries are only appended, so numbers already
    // written to the body stay right.
    int fontIndex(const QString& family)
    {
        qsizetype i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts.append(family);
            i = m_fonts.size() - 1;
        }
        return int(i);
    }

    // Gives the position in the colour table, adding the colour when it is new. Alpha plays no
    // part, since rgb() compares and the table stores opaque values only.
    int colorIndex(const QColor& color)
    {
        const QColor rgb = color.toRgb();
        // Starts at 1 because the invalid colour at index 0 also reads as black through rgb();
        // black text would otherwise turn into automatic colour.
        for (qsizetype i = 1; i < m_colors.size(); ++i)
            if (m_colors.at(i).rgb() == rgb.rgb()) return int(i);
        m_colors.append(rgb);
        return int(m_colors.size() - 1);
    }

    // Text in RTF: ASCII as is (with the three escapes), the rest as \uN with
    // an ANSI fallback.
    void appendText(QByteArray& out, const QString& text)
    {
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            // The continue statements in the cases go on with the next character of the loop. The
            // space after \tab and \line ends the control word and is not text.
            switch (u) {
            case '\\': out += "\\\\"; continue;
            case '{': out += "\\{"; continue;
            case '}': out += "\\}"; continue;
            case '\t': out += "\\tab "; continue;
            case 0x2028: out += "\\line "; continue;
            case 0x00A0: out += "\\~"; continue;
            case 0x00AD: out += "\\-"; continue;
            case 0x2011: out += "\\_"; continue;
            case 0xFFFC: continue; // object characters are written from their format
            default: break;
            }
            // Other control characters, raw line feeds among them, are dropped.
            if (u < 0x20) continue;
            if (u < 0x80) {
                out += char(u);
                continue;
            }
            // RTF takes the number as a signed 16-bit value: U+20AC is written as 8364, but U+F020
            // (61472) as -4064.
            out += "\\u" + QByteArray::number(int(qint16(u)));
            char fallback = '?';
            if (RtfCodePages::EncodeChar(m_codePage, u, fallback) && uchar(fallback) >= 0x80) {
                static const char hex[] = "0123456789abcdef";
                out += "\\'";
                out += hex[uchar(fallback) >> 4];
                out += hex[uchar(fallback) & 15];
            } else {
                // "?" as an escape: some readers drop the character after a
                // literal fallback.
                out += "\\'3f";
            }
        }
    }

    // The depth counts the tables around the content, not the frames. A plain frame passes its
    // depth on unchanged, so its paragraphs simply join the surrounding text.
    void writeFrame(QTextFrame* frame, int depth)
    {
        for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    writeTable(table, depth + 1);
                else
                    writeFrame(child, depth);
            } else if (it.currentBlock().isValid()) {
                writeBlock(it.currentBlock(), depth, "\\par");
            }
        }
    }

    // --- paragraphs ---------------------------------------------------------

    QByteArray paragraphStart(const QTextBlock& block, int depth)
    {
        // Returns only the paragraph's control words, without a closing space, so that writeBlock
        // can repeat them or add more. Asking for list and colour numbers here may add entries to
        // the tables.
        const QTextBlockFormat f = block.blockFormat();
        // RTF paragraphs inherit from the one before, so both paragraph and character formats are
        // reset first. Below, only what differs from the defaults needs to be written.
        QByteArray p = "\\pard\\plain";
        if (depth > 0) {
            p += "\\intbl";
            // \intbl alone already means the first table level; only nested tables need the level
            // spelled out.
            if (depth > 1) p += "\\itap" + QByteArray::number(depth);
        }
        const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter) p += "\\qc";
        else if (align & Qt::AlignJustify) p += "\\qj";
        else if (align & Qt::AlignRight) p += "\\qr";
        if (f.layoutDirection() == Qt::RightToLeft) p += "\\rtlpar";

        int left = Twips(f.leftMargin()) + int(f.indent()) * ListIndentTwips;
        if (QTextList* list = block.textList()) {
            // RTF lists have nine levels, and listIndex defines just these, so deeper lists share
            // the last one. The level counts from 1 here and \ilvl from 0: an indent of 2 gives
            // \ilvl1 and adds 1200 twips to the left.
            const int level = qBound(1, list->format().indent(), 9);
            left += level * ListIndentTwips;
            // The first line hangs 300 twips to the left to make room for the number or bullet, as
            // in the list table. It takes the place of the block's own text indent.
            p += "\\fi-300\\li" + QByteArray::number(left) + "\\ls" + QByteArray::number(listIndex(list)) + "\\ilvl" +
                 QByteArray::number(level - 1);
        } else {
            if (f.textIndent() != 0) p += "\\fi" + QByteArray::number(Twips(f.textIndent()));
            if (left != 0) p += "\\li" + QByteArray::number(left);
        }
        if (f.rightMargin() != 0) p += "\\ri" + QByteArray::number(Twips(f.rightMargin()));
        if (f.topMargin() != 0) p += "\\sb" + QByteArray::number(Twips(f.topMargin()));
        if (f.bottomMargin() != 0) p += "\\sa" + QByteArray::number(Twips(f.bottomMargin()));
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // With \slmult1 the value counts 240ths of a single line, hence the factor 2.4: 150
            // percent gives \sl360. At 100 percent nothing is needed.
            if (f.lineHeight() > 0 && f.lineHeight() != 100)
                p += "\\sl" + QByteArray::number(int(std::lround(f.lineHeight() * 2.4))) + "\\slmult1";
            break;
        case QTextBlockFormat::FixedHeight:
            // The sign tells the two cases apart: a negative \sl is an exact height, the positive
            // one below a minimum. 20 pixels fixed give \sl-300.
            p += "\\sl-" + QByteArray::number(Twips(f.lineHeight())) + "\\slmult0";
            break;
        case QTextBlockFormat::MinimumHeight:
            p += "\\sl" + QByteArray::number(Twips(f.lineHeight())) + "\\slmult0";
            break;
        default: break;
        }
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) p += "\\pagebb";

        // Borders: each side of the mask, with its spacing.
        const NoteBorderStyle style = NoteBorderStyleOf(f);
        if (style != NoteBorderStyle::None) {
            const int sides = NoteBorderSides(f);
            QByteArray kind;
            switch (style) {
            case NoteBorderStyle::Double: kind = "\\brdrdb"; break;
            case NoteBorderStyle::Triple: kind = "\\brdrtriple"; break;
            case NoteBorderStyle::ThickInside: kind = "\\brdrtnthmg"; break;
            case NoteBorderStyle::ThickOutside: kind = "\\brdrthtnmg"; break;
            default: kind = "\\brdrs"; break;
            }
            // A missing or tiny width is raised to one twip, so that the border does not get a
            // width of 0.
            const int width = qMax(1, Twips(f.doubleProperty(NoteProp::BorderWidth)));
            const QColor color = f.colorProperty(NoteProp::BorderColor);
            const struct { int side; const char* word; int spacing; } kSides[] = {
                {BorderTop, "\\brdrt", NoteProp::BorderSpacingTop},
                {BorderLeft, "\\brdrl", NoteProp::BorderSpacingLeft},
                {BorderBottom, "\\brdrb", NoteProp::BorderSpacingBottom},
                {BorderRight, "\\brdrr", NoteProp::BorderSpacingRight},
            };
            for (const auto& s : kSides) {
                if (!(sides & s.side)) continue;
                p += s.word + kind + "\\brdrw" + QByteArray::number(width);
                if (color.isValid()) p += "\\brdrcf" + QByteArray::number(colorIndex(color));
                const int spacing = Twips(f.doubleProperty(s.spacing));
                if (spacing > 0) p += "\\brsp" + QByteArray::number(spacing);
            }
        }
        // The note's own shading property wins over the block's background brush, which is used
        // only when the property holds no valid colour.
        QColor shading = f.colorProperty(NoteProp::Shading);
        if (!shading.isValid() && f.background().style() != Qt::NoBrush) shading = f.background().color();
        if (shading.isValid()) p += "\\cbpat" + QByteArray::number(colorIndex(shading));
        return p;
    }

    // Writes one paragraph and ends it with the given mark: \par in running text, \cell or
    // \nestcell for the last paragraph of a table cell.
    void writeBlock(const QTextBlock& block, int depth, const QByteArray& terminator)
    {
        // Kept for the whole method, because a horizontal line splits the block and the parts
        // after it need the same paragraph format again.
        const QByteArray start = paragraphStart(block, depth);
        m_body += start;
        m_body += ' ';
        if (QTextList* list = block.textList()) writeListText(list, block);

        // Target of the link field that is open, empty when there is none. Neighbouring fragments
        // with the same target, such as a link with one bold word, thus share one field.
        QString openLink;
        auto closeLink = [&] {
            // Closes three groups: the inner and outer group of \fldrslt and the \field around
            // them.
            if (!openLink.isEmpty()) m_body += "}}}";
            openLink.clear();
        };
        bool wroteContent = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            QTextBlock::iterator next = it;
            ++next;
            // Tells the horizontal line branch whether text follows that needs a new paragraph.
            const bool lastFragment = next.atEnd();
            const QTextCharFormat f = fragment.charFormat();
            const QString href = f.isAnchor() ? f.anchorHref() : QString();
            if (href != openLink) {
                closeLink();
                if (!href.isEmpty()) {
                    m_body += "{\\field{\\*\\fldinst{HYPERLINK \"";
                    QString target = href;
                    // A bare quote would end the address inside the field instruction, and a
                    // backslash has a meaning of its own there, so both are percent-encoded.
                    target.replace('"', QLatin1String("%22"))
                        .replace('\\', QLatin1String("%5C"));
                    appendText(m_body, target);
                    m_body += "\"}}{\\fldrslt{";
                    openLink = href;
                }
            }
            const QString text = fragment.text();
            if (f.isImageFormat()) {
                // Neighbouring characters of equal format come as one fragment, so the same
                // picture twice in a row is one fragment of two object characters. Check boxes and
                // lines below are counted in the same way.
                for (qsizetype i = 0; i < text.size(); ++i) writePicture(f.toImageFormat());
            } else if (IsNoteCheckBox(f)) {
                for (qsizetype i = 0; i < text.size(); ++i) {
                    const bool checked = NoteCheckBoxChecked(f);
                    // The box's own format stands before the field too: readers
                    // take no format from a result they do not show.
                    m_body += '{' + charProps(f) + "\\field{\\*\\fldinst{\\*\\mvcheckbox" + QByteArray(checked ? "1" : "0") +
                              "}}{\\fldrslt{" + charProps(f) + ' ' + (checked ? "\\u9746?" : "\\u9744?") + "}}}";
                }
            } else if (IsNoteHorizontalLine(f)) {
                // A paragraph of its own: end the current one, write the line,
                // and go on in a paragraph of the same format.
                for (qsizetype i = 0; i < text.size(); ++i) {
                    closeLink();
                    // Only needed when the open paragraph already holds something. For text, line,
                    // text the block becomes three paragraphs; a line at the start of the block,
                    // or right after another line, uses the paragraph that is already open.
                    if (wroteContent) m_body += "\\par\n" + start;
                    m_body += "\\brdrb\\brdrs\\brdrw" + QByteArray::number(Twips(NoteLineWidth(f))) + "\\brdrcf" +
                              QByteArray::number(colorIndex(NoteLineColor(f))) + "{\\*\\mvhline}";
                    wroteContent = false;
                    // After the very last character no new paragraph is started: the terminator at
                    // the end then closes the line's own paragraph, and no empty one is left
                    // behind.
                    if (!(lastFragment && i + 1 == text.size())) m_body += "\\par\n" + start + ' ';
                }
                // Skips the assignment after the branches, since the paragraph just opened is
                // still empty.
                continue;
            } else {
                // Each fragment gets a group of its own, so its character format ends with the
                // brace and does not run into the next one.
                m_body += '{' + charProps(f) + ' ';
                appendText(m_body, text);
                m_body += '}';
            }
            wroteContent = true;
        }
        // The link must be closed before the terminator, or the paragraph or cell mark would land
        // inside the field.
        closeLink();
        m_body += terminator;
        m_body += '\n';
    }

    // Builds the character control words without a trailing space. The caller puts them inside a
    // group and adds the space before text.
    QByteArray charProps(const QTextCharFormat& f)
    {
        QByteArray p;
        // The family list is asked first, then the single-family property; with neither, the text
        // takes font 0.
        QString family = f.fontFamilies().toStringList().value(0);
        if (family.isEmpty() && f.hasProperty(QTextFormat::FontFamily)) family = f.stringProperty(QTextFormat::FontFamily);
        p += "\\f" + QByteArray::number(family.isEmpty() ? 0 : fontIndex(family));
        // The size is 0 when the fragment sets none. A default font measured in pixels has a point
        // size of -1, and then no size is written.
        double size = f.fontPointSize();
        if (size <= 0) size = m_doc.defaultFont().pointSizeF();
        // \fs counts half points: 10.5 points give \fs21.
        if (size > 0) p += "\\fs" + QByteArray::number(int(std::lround(size * 2)));
        if (f.fontWeight() >= QFont::DemiBold) p += "\\b";
        if (f.fontItalic()) p += "\\i";
        if (f.fontUnderline() || f.underlineStyle() != QTextCharFormat::NoUnderline) {
            switch (f.underlineStyle()) {
            case QTextCharFormat::DotLine: p += "\\uld"; break;
            case QTextCharFormat::DashUnderline: p += "\\uldash"; break;
            case QTextCharFormat::WaveUnderline: p += "\\ulwave"; break;
            default: p += "\\ul"; break;
            }
        }
        if (f.fontStrikeOut()) p += "\\strike";
        if (f.fontCapitalization() == QFont::AllUppercase) p += "\\caps";
        else if (f.fontCapitalization() == QFont::SmallCaps) p += "\\scaps";
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) p += "\\super";
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) p += "\\sub";
        // Only spacing given as a length can be put into twips; spacing in percent is left out.
        if (f.hasProperty(QTextFormat::FontLetterSpacing) && f.fontLetterSpacingType() == QFont::AbsoluteSpacing &&
            f.fontLetterSpacing() != 0)
            p += "\\expndtw" + QByteArray::number(Twips(f.fontLetterSpacing()));
        if (f.foreground().style() != Qt::NoBrush) p += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
        if (f.background().style() != Qt::NoBrush)
            p += "\\chshdng0\\chcbpat" + QByteArray::number(colorIndex(f.background().color()));
        return p;
    }

    // --- pictures -----------------------------------------------------------

    void writePicture(const QTextImageFormat& f)
    {
        const QString name = f.name();
        QByteArray bytes = NotePictureBytes(m_doc, name);
        QString format = NotePictureFormat(m_doc, name).toLower();
        // The decoded image serves two ends: its pixel size for \picw and \pich, and as the source
        // for a new PNG when the stored bytes cannot be used. The document's resources are asked
        // when this gives none.
        QImage image = NotePictureImage(m_doc, name);
        if (image.isNull()) {
            const QVariant v = m_doc.resource(QTextDocument::ImageResource, QUrl(name));
            if (v.userType() == QMetaType::QImage) image = v.value<QImage>();
            else if (v.userType() == QMetaType::QByteArray) image.loadFromData(v.toByteArray());
        }
        // PNG and JPEG bytes go out as they are, so a JPEG is not compressed a second time.
        const bool keep = !bytes.isEmpty() && (format == "png" || format == "jpeg" || format == "jpg");
        if (!keep) {
            if (image.isNull()) return; // nothing a reader could show
            bytes.clear();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG")) return;
            format = QStringLiteral("png");
        }
        // Kept bytes may be ones Qt cannot decode; one by one pixel then stands in for the unknown
        // size.
        const QSize pixels = image.isNull() ? QSize(1, 1) : image.size();
        // The size set in the note wins over the pixel size. A picture of 400 pixels shown at 200
        // gets \picw400 and \picwgoal3000.
        const double width = f.width() > 0 ? f.width() : pixels.width();
        const double height = f.height() > 0 ? f.height() : pixels.height();
        m_body += '{';
        m_body += charProps(f);
        m_body += "{\\pict";
        if (f.hasProperty(NoteProp::PictureAlign))
            m_body += "{\\*\\mvpicalign" + QByteArray::number(int(NotePictureAlignOf(f))) + '}';
        m_body += format == "png" ? "\\pngblip" : "\\jpegblip";
        m_body += "\\picw" + QByteArray::number(pixels.width()) + "\\pich" + QByteArray::number(pixels.height()) +
                  "\\picwgoal" + QByteArray::number(Twips(width)) + "\\pichgoal" + QByteArray::number(Twips(height)) +
                  '\n';
        const QByteArray hex = bytes.toHex();
        // Breaks the hex digits into lines of 128, which is 64 bytes each. The last piece is cut
        // to what is left, as sliced() must stay within the array.
        for (qsizetype i = 0; i < hex.size(); i += 128) {
            m_body += QByteArrayView(hex).sliced(i, qMin<qsizetype>(128, hex.size() - i));
            m_body += '\n';
        }
        m_body += "}}";
    }

    // --- lists --------------------------------------------------------------

    static int levelNumberFormat(QTextListFormat::Style style)
    {
        // These are the RTF numbers for \levelnfc. 23 means a bullet and takes in all remaining
        // styles; listIndex and writeListText also test for it to choose between bullet and
        // number.
        switch (style) {
        case QTextListFormat::ListDecimal: return 0;
        case QTextListFormat::ListUpperRoman: return 1;
        case QTextListFormat::ListLowerRoman: return 2;
        case QTextListFormat::ListUpperAlpha: return 3;
        case QTextListFormat::ListLowerAlpha: return 4;
        default: return 23;
        }
    }

    static QByteArray bulletOf(QTextListFormat::Style style)
    {
        switch (style) {
        case QTextListFormat::ListCircle: return "\\u9702?";
        case QTextListFormat::ListSquare: return "\\u9642?";
        default: return "\\u8226?";
        }
    }

    // The first call for a list writes its entries in both list tables; later calls only look the
    // number up. The same number serves as template id, list id and \ls, so the three must stay in
    // step.
    int listIndex(QTextList* list)
    {
        if (auto it = m_lists.constFind(list); it != m_lists.constEnd()) return *it;
        // Counts from 1, as the size is read before the list is inserted.
        const int index = int(m_lists.size()) + 1;
        m_lists.insert(list, index);
        const QTextListFormat::Style style = list->format().style();
        const int nfc = levelNumberFormat(style);
        m_listTable += "{\\list\\listtemplateid" + QByteArray::number(index) + "\\listhybrid";
        // A QTextList has one format, so all nine levels get the same one; the paragraph picks its
        // level by \ilvl.
        for (int level = 0; level < 9; ++level) {
            m_listTable += "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\levelnfcn" + QByteArray::number(nfc) +
                           "\\leveljc0\\levelfollow0\\levelstartat1";
            // The first byte of \leveltext is its length. A bullet is one character; a number is
            // two, a placeholder holding the level and a full stop, and \levelnumbers gives the
            // placeholder's position, 1.
            if (nfc == 23)
                m_listTable += "{\\leveltext\\'01" + bulletOf(style) + ";}{\\levelnumbers;}";
            else
                m_listTable += "{\\leveltext\\'02\\'0" + QByteArray::number(level) + ".;}{\\levelnumbers\\'01;}";
            // Matches the left indent of paragraphStart for a block without margins: 600 twips at
            // the first level, 1200 at the second.
            m_listTable += "\\fi-300\\li" + QByteArray::number((level + 1) * ListIndentTwips) + '}';
        }
        m_listTable += "\\listid" + QByteArray::number(index) + "}\n";
        m_listOverrides += "{\\listoverride\\listid" + QByteArray::number(index) + "\\listoverridecount0\\ls" +
                           QByteArray::number(index) + '}';
        return index;
    }

    // What readers without list support show before the paragraph.
    void writeListText(QTextList* list, const QTextBlock& block)
    {
        m_body += "{\\listtext\\f0 ";
        const QTextListFormat::Style style = list->format().style();
        if (levelNumberFormat(style) == 23) m_body += bulletOf(style);
        else appendText(m_body, list->itemText(block));
        m_body += "\\tab}";
    }

    // --- tables -------------------------------------------------------------

    QByteArray rowDefinition(QTextTable* table, int row, const QList<int>& edges, const QList<double>& percents)
    {
        // Describes one row: first the row's own words, then one run of words per column closed by
        // \cellx. The edges are right borders in twips; when they are empty, the columns share the
        // default width evenly.
        const QTextTableFormat tf = table->format();
        QByteArray d = "\\trowd\\trgaph" + QByteArray::number(Twips(tf.cellPadding())) + "\\trleft0";
        if (tf.cellSpacing() > 0) {
            // Spacing is set per side and adds up between two neighbours, so each side gets half:
            // 4 pixels are 60 twips, 30 on each side.
            const QByteArray s = QByteArray::number(Twips(tf.cellSpacing()) / 2);
            d += "\\trspdl" + s + "\\trspdt" + s + "\\trspdr" + s + "\\trspdb" + s +
                 "\\trspdfl3\\trspdft3\\trspdfr3\\trspdfb3";
        }
        if (percents.isEmpty() && edges.isEmpty()) d += "\\trautofit1";
        if (tf.alignment() & Qt::AlignHCenter) d += "\\trqc";
        else if (tf.alignment() & Qt::AlignRight) d += "\\trqr";
        if (tf.headerRowCount() > row) d += "\\trhdr";
        const int columns = table->columns();
        const double border = tf.border();
        const QColor borderColor = tf.borderBrush().style() != Qt::NoBrush ? tf.borderBrush().color() : QColor();
        const int fallbackWidth = DefaultTableTwips / qMax(1, columns);
        for (int c = 0; c < columns; ++c) {
            // For a position inside a merged cell cellAt gives the covering cell, so comparing its
            // row and column with the position shows whether the cell starts here. In a cell of
            // two by two, the lower right position gets both \clvmrg and \clmrg.
            const QTextTableCell cell = table->cellAt(row, c);
            // Merged cells: the first row (column) of a cell, and the ones it covers.
            if (cell.row() != row) d += "\\clvmrg";
            else if (cell.rowSpan() > 1) d += "\\clvmgf";
            if (cell.column() != c) d += "\\clmrg";
            else if (cell.columnSpan() > 1) d += "\\clmgf";
            if (border > 0) {
                for (const char* side : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"}) {
                    d += side;
                    d += "\\brdrs\\brdrw" + QByteArray::number(qMax(1, Twips(border)));
                    if (borderColor.isValid()) d += "\\brdrcf" + QByteArray::number(colorIndex(borderColor));
                }
            }
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            // The cell's own background comes first, then that of the table.
            QColor background = cf.background().style() != Qt::NoBrush ? cf.background().color() : QColor();
            if (!background.isValid() && tf.background().style() != Qt::NoBrush) background = tf.background().color();
            if (background.isValid()) d += "\\clcbpat" + QByteArray::number(colorIndex(background));
            if (cf.verticalAlignment() == QTextCharFormat::AlignMiddle) d += "\\clvertalc";
            else if (cf.verticalAlignment() == QTextCharFormat::AlignBottom) d += "\\clvertalb";
            // Width type 2 counts fiftieths of a percent: 25 percent gives 1250.
            if (!percents.isEmpty())
                d += "\\clftsWidth2\\clwWidth" + QByteArray::number(int(std::lround(percents.value(c) * 50)));
            // \cellx ends the description of the cell, so everything about it has to come before.
            // The value is the right edge from the row's start, not a width: three columns without
            // widths end at 3000, 6000 and 9000.
            d += "\\cellx" + QByteArray::number(edges.isEmpty() ? fallbackWidth * (c + 1) : edges.at(c));
        }
        return d;
    }

    void writeTable(QTextTable* table, int depth)
    {
        const QTextTableFormat tf = table->format();
        const QList<QTextLength> widths = tf.columnWidthConstraints();
        const int columns = table->columns();
        QList<int> edges;
        QList<double> percents;
        // Both tests need one constraint per column and the same kind throughout. A mixture fails
        // both, leaves the two lists empty and so gives an autofit table.
        bool fixed = widths.size() == columns;
        bool percentage = widths.size() == columns;
        for (const QTextLength& w : widths) {
            fixed = fixed && w.type() == QTextLength::FixedLength;
            percentage = percentage && w.type() == QTextLength::PercentageLength;
        }
        if (fixed) {
            int edge = 0;
            // The edges are running sums: columns of 100 and 50 pixels give 1500 and 2250. The
            // minimum of one twip keeps them rising even for a column of width 0.
            for (const QTextLength& w : widths) edges.append(edge += qMax(1, Twips(w.rawValue())));
        } else if (percentage) {
            int edge = 0;
            for (const QTextLength& w : widths) {
                percents.append(w.rawValue());
                // Readers that take only \cellx still see the proportions: 25 and 75 percent give
                // edges at 2250 and 9000.
                edges.append(edge += qMax(1, int(DefaultTableTwips * w.rawValue() / 100)));
            }
        }
        for (int r = 0; r < table->rows(); ++r) {
            const QByteArray definition = rowDefinition(table, r, edges, percents);
            // An outer row is described before its cells, a nested one after them, inside
            // \nesttableprops further down.
            if (depth == 1) m_body += definition + '\n';
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                const QByteArray terminator = depth == 1 ? "\\cell" : "\\nestcell";
                // A covered position has no content of its own but still needs an empty cell with
                // its mark, because readers match cell marks to the \cellx entries by order.
                if (cell.row() != r || cell.column() != c) {
                    m_body += "\\pard\\plain\\intbl";
                    if (depth > 1) m_body += "\\itap" + QByteArray::number(depth);
                    m_body += ' ' + terminator + '\n';
                    continue;
                }
                writeCell(cell, depth, terminator);
            }
            if (depth == 1) {
                m_body += "\\row\n";
            } else {
                // The group \nonesttables is for readers that do not know nested tables: they get
                // a paragraph break where the row ends.
                m_body += "{\\*\\nesttableprops" + definition + "\\nestrow}{\\nonesttables\\par}\n";
            }
        }
    }

    void writeCell(const QTextTableCell& cell, int depth, const QByteArray& terminator)
    {
        // The last paragraph of a cell ends with the cell mark.
        QList<QTextFrame::iterator> items;
        // Collected first so that the last item is known when it is written; it alone carries the
        // cell mark.
        for (QTextFrame::iterator it = cell.begin(); it != cell.end(); ++it) items.append(it);
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QTextFrame::iterator& it = items.at(i);
            const bool last = i + 1 == items.size();
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* nested = qobject_cast<QTextTable*>(child)) writeTable(nested, depth + 1);
                else writeFrame(child, depth);
                // After a table or frame no paragraph is open that could carry the mark, so an
                // empty one at this cell's depth is added. The explicit \itap leads back from the
                // nested level.
                if (last) m_body += "\\pard\\plain\\intbl\\itap" + QByteArray::number(depth) + ' ' + terminator + '\n';
            } else if (it.currentBlock().isValid()) {
                writeBlock(it.currentBlock(), depth, last ? terminator : QByteArray("\\par"));
            }
        }
        // Even a cell without any item must write its mark, or the following cells would move one
        // column to the left.
        if (items.isEmpty()) m_body += "\\pard\\plain\\intbl\\itap" + QByteArray::number(depth) + ' ' + terminator + '\n';
    }

    const QTextDocument& m_doc;
    int m_codePage;
    QStringList m_fonts;
    QList<QColor> m_colors;
    // Keyed by the list's address, which holds because the document is not changed while it is
    // written.
    QHash<QTextList*, int> m_lists;
    QByteArray m_listTable;
    QByteArray m_listOverrides;
    QByteArray m_body;
};

} // namespace

QByteArray WriteRtf(const QTextDocument& doc, const RtfWriteOptions& options)
{
    return Writer(doc, options).Write();
}

QByteArray WriteRtfSelection(const QTextCursor& selection, const RtfWriteOptions& options)
{
    const QTextDocument* source = selection.document();
    // A cursor without a document still gives a complete RTF file with an empty text.
    if (!source) return WriteRtf(QTextDocument(), options);
    QTextDocument part;
    // Has to match the source, because font 0 and the size of text that sets none are taken from
    // the document's default font.
    part.setDefaultFont(source->defaultFont());
    QTextCursor(&part).insertFragment(selection.selection());
    // Pictures live in the source document's resources.
    for (QTextBlock b = part.begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            CopyNotePicture(*source, part, f.toImageFormat().name());
        }
    }
    // Blocks inside tables are reached by the walk over all blocks above.
    return WriteRtf(part, options);
}
