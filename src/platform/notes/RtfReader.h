#pragma once
// Reads RTF into a note, for Paste and Insert File and for opening an RTF
// file: text in any of the Windows code pages RTF names (\ansicpg, \fcharset,
// \cpg) and \uN with its fallback skipped as \ucN says, fonts, colours,
// character and paragraph formats, lists (\listtable and the older \pn form),
// tables with merged cells and nested tables, PNG and JPEG pictures (other
// picture kinds are skipped and counted), HYPERLINK fields, the background
// colour, and the check boxes and lines RtfWriter writes.
//
// The input is outside data: the reader never reads past its end, keeps no
// recursion the input can deepen (groups are a stack in memory, nested groups
// beyond MaxGroupDepth and tables beyond MaxTableDepth are skipped or
// flattened), and bounds what it keeps (pictures, tables, font and colour
// tables).
#include <QByteArrayView>
#include <QColor>
#include <QString>

class QTextCursor;
class QTextDocument;

struct RtfReadOptions
{
    // Code page of \'xx bytes when the file names none (RTF's own default is
    // 1252).
    int defaultCodePage = 1252;
};

struct RtfReadResult
{
    bool ok = false;
    QString error;            // why the input was refused (ok false)
    int skippedPictures = 0;  // pictures left out: formats a note cannot show (WMF, EMF, bitmaps), damaged, too large
    int droppedGroups = 0;    // groups nested deeper than MaxGroupDepth, left out with all they hold
    QColor background;        // the document's background colour; invalid when none
};

namespace RtfLimits {
inline constexpr int MaxGroupDepth = 256;
inline constexpr int MaxTableDepth = 8;
inline constexpr int MaxTableColumns = 64;
inline constexpr qsizetype MaxTableCells = 200000; // per document
inline constexpr qsizetype MaxPictureBytes = 64ll << 20;
inline constexpr int MaxTableEntries = 8192; // fonts, colours, lists
} // namespace RtfLimits

// True when the bytes start like RTF ("{\rtf", leading white space allowed).
bool LooksLikeRtf(QByteArrayView bytes);

// Inserts the RTF at the cursor (paste, insert file). The first paragraph
// joins the cursor's paragraph; the document's background is returned, not
// applied.
RtfReadResult InsertRtf(QTextCursor& cursor, QByteArrayView rtf, const RtfReadOptions& options = {});

// Replaces the document's content by the RTF and applies its background.
RtfReadResult ReadRtf(QTextDocument& doc, QByteArrayView rtf, const RtfReadOptions& options = {});
