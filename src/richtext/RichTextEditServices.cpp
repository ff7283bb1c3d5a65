#include "richtext/RichTextEditServices.h"
#include "richtext/tables/TableLines.h"
#include "platform/core/SystemLocale.h"

#include "app/frame/ModalActive.h"
#include "app/frame/StandardException.h"
#include "app/language/LanguageCodePage.h"
#include "app/language/LocalizationFunctions.h"
#include "options/OptionsForm.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/RtfReader.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QLocale>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>

#include <stdexcept>

namespace {

QTextCharFormat FontFormat(const TFont& font)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{font.Name});
    f.setFontPointSize(font.Size > 0 ? font.Size : 10);
    f.setFontWeight(font.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font.Italic);
    f.setFontUnderline(font.Underline);
    f.setFontStrikeOut(font.StrikeOut);
    if (font.Color == clWindowText || font.Color == clNone || font.Color == clDefault)
        f.clearForeground();
    else
        f.setForeground(ToQColor(font.Color));
    return f;
}

// Applies a change to every run of the selection (or to what is typed next).
template <class Change>
void ChangeRuns(QTextEdit* editor, Change change)
{
    QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection()) {
        QTextCharFormat f = editor->currentCharFormat();
        change(f);
        editor->setCurrentCharFormat(f);
        return;
    }
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    cursor.beginEditBlock();
    QTextCursor run(editor->document());
    int pos = from;
    while (pos < to) {
        run.setPosition(pos);
        run.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        QTextCharFormat f = run.charFormat();
        // Extend over the characters that share the format.
        int end = run.position();
        while (end < to) {
            QTextCursor next(editor->document());
            next.setPosition(end);
            next.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            if (next.position() == end || next.charFormat() != f) break;
            end = next.position();
        }
        run.setPosition(pos);
        run.setPosition(end, QTextCursor::KeepAnchor);
        change(f);
        run.setCharFormat(f);
        pos = end > pos ? end : pos + 1;
    }
    cursor.endEditBlock();
}

qreal PointSize(const QTextEdit& editor, const QTextCharFormat& f)
{
    if (f.fontPointSize() > 0) return f.fontPointSize();
    const qreal base = editor.document()->defaultFont().pointSizeF();
    return base > 0 ? base : 10;
}

template <class Visit>
void ForSelectedBlocks(QTextEdit* editor, Visit visit)
{
    QTextCursor cursor = editor->textCursor();
    QTextBlock block = editor->document()->findBlock(cursor.selectionStart());
    const QTextBlock last = editor->document()->findBlock(cursor.selectionEnd());
    cursor.beginEditBlock();
    for (;;) {
        QTextCursor c(block);
        visit(c, block);
        if (block == last || !block.isValid()) break;
        block = block.next();
    }
    cursor.endEditBlock();
}

template <class Visit>
void ForSelectedCells(QTextEdit* editor, Visit visit)
{
    QTextTable* table = TableAtCaret(*editor);
    if (!table || editor->isReadOnly()) return;
    const TCellRange r = SelectedCells(*editor);
    QTextCursor edit = editor->textCursor();
    edit.beginEditBlock();
    for (int row = r.row; row < r.row + r.rows; ++row)
        for (int col = r.column; col < r.column + r.columns; ++col) {
            QTextTableCell cell = table->cellAt(row, col);
            // A cell covered by a merged one is visited through its first row and column.
            if (!cell.isValid() || cell.row() != row || cell.column() != col) continue;
            visit(cell);
        }
    edit.endEditBlock();
}

} // namespace

// --- Characters ------------------------------------------------------------

bool CharToggleState(const QTextEdit& editor, TCharToggle what)
{
    const QTextCharFormat f = editor.currentCharFormat();
    switch (what) {
    case TCharToggle::Bold: return f.fontWeight() > QFont::Medium;
    case TCharToggle::Italic: return f.fontItalic();
    case TCharToggle::Underline: return f.fontUnderline();
    case TCharToggle::StrikeOut: return f.fontStrikeOut();
    case TCharToggle::Subscript: return f.verticalAlignment() == QTextCharFormat::AlignSubScript;
    case TCharToggle::Superscript: return f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
    }
    return false;
}

void ToggleChar(QTextEdit* editor, TCharToggle what)
{
    if (!editor || editor->isReadOnly()) return;
    const bool on = !CharToggleState(*editor, what);
    QTextCharFormat f;
    switch (what) {
    case TCharToggle::Bold: f.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case TCharToggle::Italic: f.setFontItalic(on); break;
    case TCharToggle::Underline: f.setFontUnderline(on); break;
    case TCharToggle::StrikeOut: f.setFontStrikeOut(on); break;
    case TCharToggle::Subscript:
        f.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
        break;
    case TCharToggle::Superscript:
        f.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
        break;
    }
    editor->mergeCurrentCharFormat(f);
}

void ChangeFontSize(QTextEdit* editor, int delta)
{
    if (!editor || editor->isReadOnly()) return;
    ChangeRuns(editor, [&](QTextCharFormat& f) { f.setFontPointSize(qMax<qreal>(1, PointSize(*editor, f) + delta)); });
}

void ChangeCharCase(QTextEdit* editor)
{
    if (!editor || editor->isReadOnly()) return;
    QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection()) cursor.select(QTextCursor::WordUnderCursor);
    if (!cursor.hasSelection()) return;
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    const QString text = cursor.selectedText();
    QString next;
    if (text == text.toLower() && text != text.toUpper()) {
        next = text.toUpper();
    } else if (text == text.toUpper() && text != text.toLower()) {
        next = text.toLower();
        bool wordStart = true;
        for (QChar& c : next) {
            if (c.isLetter() && wordStart) c = c.toUpper();
            wordStart = !c.isLetterOrNumber() && c != QLatin1Char('\'');
        }
    } else {
        next = text.toLower();
    }
    // Character by character, so every run keeps its format.
    cursor.beginEditBlock();
    QTextCursor c(editor->document());
    for (int i = 0; i < next.size() && from + i < to; ++i) {
        if (next.at(i) == text.at(i)) continue;
        c.setPosition(from + i);
        c.setPosition(from + i + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat f = c.charFormat();
        c.insertText(QString(next.at(i)), f);
    }
    cursor.endEditBlock();
    QTextCursor selection(editor->document());
    selection.setPosition(from);
    selection.setPosition(to, QTextCursor::KeepAnchor);
    editor->setTextCursor(selection);
}

void ApplyFontName(QTextEdit* editor, const QString& name)
{
    if (!editor || editor->isReadOnly() || name.isEmpty()) return;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name});
    editor->mergeCurrentCharFormat(f);
}

void ApplyFontSize(QTextEdit* editor, const QString& sizeText)
{
    if (!editor || editor->isReadOnly()) return;
    bool ok = false;
    int size = sizeText.trimmed().toInt(&ok);
    if (!ok || size <= 0) size = 10;
    QTextCharFormat f;
    f.setFontPointSize(size);
    editor->mergeCurrentCharFormat(f);
}

void ApplyFontColor(QTextEdit* editor, TColor color)
{
    if (!editor || editor->isReadOnly()) return;
    ChangeRuns(editor, [&](QTextCharFormat& f) {
        if (color == clWindowText || color == clNone || color == clDefault)
            f.clearForeground();
        else
            f.setForeground(ToQColor(color));
    });
}

void ApplyHighlightColor(QTextEdit* editor, TColor color)
{
    if (!editor || editor->isReadOnly()) return;
    ChangeRuns(editor, [&](QTextCharFormat& f) {
        if (color == clNone || color == clDefault)
            f.clearBackground();
        else
            f.setBackground(ToQColor(color));
    });
}

void ApplyDefaultFont(QTextEdit* editor, const TFont& font)
{
    if (!editor) return;
    const QTextCharFormat f = FontFormat(font);
    ChangeRuns(editor, [&](QTextCharFormat& run) {
        run.merge(f);
        if (!f.hasProperty(QTextFormat::ForegroundBrush)) run.clearForeground();
    });
}

// --- Paragraphs ------------------------------------------------------------

Qt::Alignment ParagraphAlignment(const QTextEdit& editor)
{
    const Qt::Alignment a = editor.textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight || a & Qt::AlignTrailing) return Qt::AlignRight;
    if (a & Qt::AlignHCenter) return Qt::AlignHCenter;
    if (a & Qt::AlignJustify) return Qt::AlignJustify;
    return Qt::AlignLeft;
}

void SetParagraphAlignment(QTextEdit* editor, Qt::Alignment alignment)
{
    if (!editor || editor->isReadOnly()) return;
    editor->setAlignment(alignment | Qt::AlignAbsolute);
}

void ChangeIndent(QTextEdit* editor, int delta)
{
    if (!editor || editor->isReadOnly()) return;
    ForSelectedBlocks(editor, [&](QTextCursor& c, const QTextBlock& block) {
        QTextBlockFormat f = block.blockFormat();
        f.setLeftMargin(qBound<qreal>(0, f.leftMargin() + delta, kIndentMax));
        c.setBlockFormat(f);
    });
}

int LineSpacingPercent(const QTextEdit& editor)
{
    const QTextBlockFormat f = editor.textCursor().blockFormat();
    if (f.lineHeightType() != QTextBlockFormat::ProportionalHeight) return 100;
    return qRound(f.lineHeight());
}

void SetLineSpacing(QTextEdit* editor, int percent)
{
    if (!editor || editor->isReadOnly()) return;
    ForSelectedBlocks(editor, [&](QTextCursor& c, const QTextBlock& block) {
        QTextBlockFormat f = block.blockFormat();
        if (percent == 100)
            f.setLineHeight(0, QTextBlockFormat::SingleHeight);
        else
            f.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
        c.setBlockFormat(f);
    });
}

bool InListOfStyle(const QTextEdit& editor, bool numbered)
{
    const QTextList* list = editor.textCursor().currentList();
    if (!list) return false;
    const QTextListFormat::Style style = list->format().style();
    const bool isNumbered = style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
                            style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
                            style == QTextListFormat::ListUpperRoman;
    return numbered == isNumbered;
}

void ToggleList(QTextEdit* editor, bool numbered)
{
    if (!editor || editor->isReadOnly()) return;
    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    if (InListOfStyle(*editor, numbered)) {
        ForSelectedBlocks(editor, [](QTextCursor& c, const QTextBlock& block) {
            if (QTextList* list = block.textList()) list->remove(block);
            QTextBlockFormat f = block.blockFormat();
            f.setIndent(0);
            f.setObjectIndex(-1);
            c.setBlockFormat(f);
        });
    } else {
        QTextListFormat f;
        f.setStyle(numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        f.setIndent(1);
        cursor.createList(f);
    }
    cursor.endEditBlock();
}

void InsertPageBreak(QTextEdit* editor)
{
    if (!editor || editor->isReadOnly()) return;
    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    if (cursor.hasSelection()) cursor.removeSelectedText();
    QTextBlockFormat f = cursor.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(f);
    cursor.endEditBlock();
    editor->setTextCursor(cursor);
}

bool HasPageBreakAtCaret(const QTextEdit& editor)
{
    return editor.textCursor().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
}

void RemovePageBreak(QTextEdit* editor)
{
    if (!editor || editor->isReadOnly() || !HasPageBreakAtCaret(*editor)) return;
    QTextCursor cursor = editor->textCursor();
    QTextBlockFormat f = cursor.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreakFlags(int(f.pageBreakPolicy()) & ~int(QTextFormat::PageBreak_AlwaysBefore)));
    cursor.setBlockFormat(f);
}

void SetShowSpecialCharacters(QTextEdit* editor, bool on)
{
    if (!editor) return;
    QTextOption option = editor->document()->defaultTextOption();
    QTextOption::Flags flags = option.flags();
    flags.setFlag(QTextOption::ShowTabsAndSpaces, on);
    flags.setFlag(QTextOption::ShowLineAndParagraphSeparators, on);
    option.setFlags(flags);
    editor->document()->setDefaultTextOption(option);
}

bool ShowsSpecialCharacters(const QTextEdit& editor)
{
    return editor.document()->defaultTextOption().flags() & QTextOption::ShowTabsAndSpaces;
}

// --- Insertions ------------------------------------------------------------

QString DateText(const QDateTime& now) { return SystemDateText(now.date()); }
QString TimeText(const QDateTime& now) { return SystemTimeText(now.time()); }
QString DateTimeText(const QDateTime& now) { return DateText(now) + QLatin1Char(' ') + TimeText(now); }

void InsertText(QTextEdit* editor, const QString& text)
{
    if (!editor || editor->isReadOnly()) return;
    editor->textCursor().insertText(text);
}

void InsertCheckBox(QTextEdit* editor)
{
    if (!editor || editor->isReadOnly()) return;
    QTextCursor cursor = editor->textCursor();
    InsertNoteCheckBox(cursor);
    editor->setTextCursor(cursor);
}

bool InsertPictureFile(QTextEdit* editor, const QString& fileName, QString* error)
{
    if (!editor || editor->isReadOnly()) return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    const QString name = AddNotePicture(*editor->document(), bytes, error);
    if (name.isEmpty()) return false;
    QTextCursor cursor = editor->textCursor();
    InsertNotePicture(cursor, name, NotePictureAlign::Baseline);
    editor->setTextCursor(cursor);
    return true;
}

bool InsertTextFile(QTextEdit* editor, const QString& fileName, QString* error)
{
    if (!editor || editor->isReadOnly()) return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    QTextCursor cursor = editor->textCursor();
    if (LooksLikeRtf(bytes)) {
        cursor.beginEditBlock();
        const RtfReadResult result = InsertRtf(cursor, bytes, NoteRtfReadOptions());
        cursor.endEditBlock();
        editor->setTextCursor(cursor);
        const QString problem = RtfInsertProblem(result);
        if (error) *error = problem;
        return problem.isEmpty();
    }
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        text = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                              QStringDecoder::Flag::Stateless)(bytes.mid(2));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(bytes);
        if (utf8.hasError()) {
            QStringDecoder ansi(LanguageFileCodePage().constData());
            text = ansi.isValid() ? ansi(bytes) : QString::fromLatin1(bytes);
        }
    }
    const QString suffix = fileName.section(QLatin1Char('.'), -1).toLower();
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html")) {
        // The note document never loads a resource it was not given, so an
        // HTML file's pictures and styles are not fetched.
        cursor.insertFragment(QTextDocumentFragment::fromHtml(text, editor->document()));
    } else {
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        cursor.insertText(text);
    }
    editor->setTextCursor(cursor);
    return true;
}

RtfReadOptions NoteRtfReadOptions()
{
    QByteArray digits;
    for (const char c : LanguageFileCodePage())
        if (c >= '0' && c <= '9') digits += c;
    RtfReadOptions options;
    if (digits.toInt() > 0) options.defaultCodePage = digits.toInt();
    return options;
}

QString RtfInsertProblem(const RtfReadResult& result)
{
    QStringList problems;
    if (!result.ok)
        problems << MessageText(QStringLiteral("RTF refused"), QStringLiteral("The text cannot be inserted: %s"),
                                result.error);
    if (result.droppedGroups > 0)
        problems << MessageText(QStringLiteral("RTF too deep"),
                                QStringLiteral("Part of the text is nested too deeply to be read and was not inserted."));
    if (result.skippedPictures > 0)
        problems << MessageText(QStringLiteral("RTF pictures skipped"),
                                QStringLiteral("Pictures not inserted: %s. Their format cannot be shown in a note, or "
                                               "they are damaged or too large."),
                                QString::number(result.skippedPictures));
    return problems.join(QLatin1Char('\n'));
}

// --- Tables ----------------------------------------------------------------

QTextTable* TableAtCaret(const QTextEdit& editor)
{
    return editor.textCursor().currentTable();
}

TCellRange SelectedCells(const QTextEdit& editor)
{
    const QTextCursor cursor = editor.textCursor();
    TCellRange r;
    if (cursor.hasComplexSelection()) {
        cursor.selectedTableCells(&r.row, &r.rows, &r.column, &r.columns);
        return r;
    }
    QTextTable* table = cursor.currentTable();
    if (!table) return r;
    const QTextTableCell first = table->cellAt(cursor.selectionStart());
    const QTextTableCell last = table->cellAt(cursor.selectionEnd());
    if (!first.isValid()) return r;
    r.row = qMin(first.row(), last.isValid() ? last.row() : first.row());
    r.column = qMin(first.column(), last.isValid() ? last.column() : first.column());
    const QTextTableCell end = last.isValid() ? last : first;
    r.rows = qMax(first.row() + first.rowSpan(), end.row() + end.rowSpan()) - r.row;
    r.columns = qMax(first.column() + first.columnSpan(), end.column() + end.columnSpan()) - r.column;
    return r;
}

QTextTable* InsertTableOfSize(QTextEdit* editor, int columns, int rows, const TFont& defaultFont)
{
    if (!editor || editor->isReadOnly() || columns < 1 || rows < 1) return nullptr;
    QTextTableFormat f;
    f.setBackground(QColor(Qt::white));
    f.setBorder(1);
    f.setBorderBrush(QColor(0xC0, 0xC0, 0xC0));
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setCellPadding(2);
    f.setCellSpacing(0);
    f.setBorderCollapse(true);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    f.setProperty(NoteProp::TableBorderHSpacing, 0);
    f.setProperty(NoteProp::TableBorderVSpacing, 0);
    f.setProperty(NoteProp::TableCellHSpacing, 0);
    f.setProperty(NoteProp::TableCellVSpacing, 0);
    f.setProperty(NoteProp::CellBorderWidth, 1);
    f.setProperty(NoteProp::CellBorderColor, QColor(0xC0, 0xC0, 0xC0));
    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    QTextTable* table = cursor.insertTable(rows, columns, f);
    // Every cell's text uses the options' default font.
    const QTextCharFormat font = [&] {
        QTextCharFormat c;
        c.setFontFamilies(QStringList{defaultFont.Name});
        c.setFontPointSize(defaultFont.Size > 0 ? defaultFont.Size : 10);
        c.setFontWeight(defaultFont.Bold ? QFont::Bold : QFont::Normal);
        c.setFontItalic(defaultFont.Italic);
        c.setFontUnderline(defaultFont.Underline);
        c.setFontStrikeOut(defaultFont.StrikeOut);
        if (defaultFont.Color != clWindowText && defaultFont.Color != clNone) c.setForeground(ToQColor(defaultFont.Color));
        return c;
    }();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
            cell.mergeBlockCharFormat(font);
            cell.mergeCharFormat(font);
        }
    cursor.endEditBlock();
    editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    editor->mergeCurrentCharFormat(font);
    return table;
}

namespace {

// Inserts or removes whole rows (columns) with the merged cells split
// meanwhile (see TableLines.h), as one undo step.
void ChangeLines(QTextEdit* editor, bool columns, bool remove)
{
    QTextTable* table = editor ? TableAtCaret(*editor) : nullptr;
    if (!table || editor->isReadOnly()) return;
    const TCellRange r = SelectedCells(*editor);
    const int first = columns ? r.column : r.row, count = columns ? r.columns : r.rows;
    if (first < 0 || count < 1) return;
    QTextCursor edit = editor->textCursor();
    edit.beginEditBlock();
    if (remove && first == 0 && count >= (columns ? table->columns() : table->rows())) {
        columns ? table->removeColumns(0, table->columns()) : table->removeRows(0, table->rows()); // takes the table
    } else {
        TTableLines lines(*table);
        if (remove)
            lines.Remove(columns, first, count);
        else
            lines.Insert(columns, first + count, 1);
        lines.Finish();
    }
    edit.endEditBlock();
}

} // namespace

void InsertRowBelow(QTextEdit* editor)
{
    ChangeLines(editor, false, false);
}

void InsertColumnRight(QTextEdit* editor)
{
    ChangeLines(editor, true, false);
}

void DeleteSelectedRows(QTextEdit* editor)
{
    ChangeLines(editor, false, true);
}

void DeleteSelectedColumns(QTextEdit* editor)
{
    ChangeLines(editor, true, true);
}

bool CanMergeCells(const QTextEdit& editor)
{
    if (editor.isReadOnly()) return false;
    const TCellRange r = SelectedCells(editor);
    return TableAtCaret(editor) && editor.textCursor().hasComplexSelection() && (r.rows > 1 || r.columns > 1);
}

void MergeSelectedCells(QTextEdit* editor)
{
    if (!editor || !CanMergeCells(*editor)) return;
    TableAtCaret(*editor)->mergeCells(editor->textCursor());
}

void SplitSelectedCells(QTextEdit* editor, bool vertically)
{
    QTextTable* table = editor ? TableAtCaret(*editor) : nullptr;
    if (!table || editor->isReadOnly()) return;
    const TCellRange sel = SelectedCells(*editor);
    const int first = vertically ? sel.column : sel.row, count = vertically ? sel.columns : sel.rows;
    const int across = vertically ? sel.row : sel.column, acrossCount = vertically ? sel.rows : sel.columns;
    QTextCursor edit = editor->textCursor();
    edit.beginEditBlock();
    TTableLines lines(*table);
    // From the last selected column (row) back, so the ones before keep their
    // index: a new column (row) after it, and every cell outside the
    // selection (by its first row or column) that ended there spans the new
    // one too. No new line where merged cells already span the next one.
    for (int line = first + count - 1; line >= first; --line) {
        if (line + 1 < lines.Count(vertically) && !lines.CellStartsIn(line + 1, vertically)) continue;
        lines.Insert(vertically, line + 1, 1);
        for (TCellBox& cell : lines.Cells()) {
            const int start = cell.Start(!vertically);
            const bool selected = start >= across && start < across + acrossCount;
            if (!selected && cell.Start(vertically) + cell.Span(vertically) == line + 1) cell.Span(vertically) += 1;
        }
        lines.DropCoveredCells();
    }
    lines.Finish();
    edit.endEditBlock();
}

void SetCellsVerticalAlignment(QTextEdit* editor, Qt::Alignment alignment)
{
    if (!editor) return;
    const QTextCharFormat::VerticalAlignment v = alignment & Qt::AlignBottom   ? QTextCharFormat::AlignBottom
                                                 : alignment & Qt::AlignVCenter ? QTextCharFormat::AlignMiddle
                                                                                : QTextCharFormat::AlignTop;
    ForSelectedCells(editor, [&](QTextTableCell& cell) {
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        f.setVerticalAlignment(v);
        cell.setFormat(f);
    });
}

Qt::Alignment CellVerticalAlignment(const QTextEdit& editor)
{
    QTextTable* table = TableAtCaret(editor);
    if (!table) return Qt::AlignTop;
    const QTextTableCell cell = table->cellAt(editor.textCursor());
    switch (cell.format().verticalAlignment()) {
    case QTextCharFormat::AlignMiddle: return Qt::AlignVCenter;
    case QTextCharFormat::AlignBottom: return Qt::AlignBottom;
    default: return Qt::AlignTop;
    }
}

namespace {

qreal CellBorderOf(const QTextTableCellFormat& f, TCellBorder side)
{
    switch (side) {
    case CellLeft: return f.leftBorder();
    case CellTop: return f.topBorder();
    case CellRight: return f.rightBorder();
    case CellBottom: return f.bottomBorder();
    default: return 0;
    }
}

void SetCellBorder(QTextTableCellFormat& f, TCellBorder side, bool on)
{
    const qreal width = on ? 1 : 0;
    const QTextFrameFormat::BorderStyle style = on ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None;
    const QBrush brush(on ? QColor(Qt::black) : QColor(Qt::transparent));
    switch (side) {
    case CellLeft: f.setLeftBorder(width), f.setLeftBorderStyle(style), f.setLeftBorderBrush(brush); break;
    case CellTop: f.setTopBorder(width), f.setTopBorderStyle(style), f.setTopBorderBrush(brush); break;
    case CellRight: f.setRightBorder(width), f.setRightBorderStyle(style), f.setRightBorderBrush(brush); break;
    case CellBottom: f.setBottomBorder(width), f.setBottomBorderStyle(style), f.setBottomBorderBrush(brush); break;
    default: break;
    }
}

} // namespace

bool CellsHaveBorder(const QTextEdit& editor, TCellBorder side)
{
    QTextTable* table = TableAtCaret(editor);
    if (!table) return false;
    const TCellRange r = SelectedCells(editor);
    bool any = false;
    for (int row = r.row; row < r.row + r.rows; ++row)
        for (int col = r.column; col < r.column + r.columns; ++col) {
            const QTextTableCell cell = table->cellAt(row, col);
            if (!cell.isValid() || cell.row() != row || cell.column() != col) continue;
            any = true;
            if (CellBorderOf(cell.format().toTableCellFormat(), side) <= 0) return false;
        }
    return any;
}

void SetCellsBorder(QTextEdit* editor, int sides)
{
    if (!editor) return;
    ForSelectedCells(editor, [&](QTextTableCell& cell) {
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        for (TCellBorder side : {CellLeft, CellTop, CellRight, CellBottom}) SetCellBorder(f, side, sides & side);
        cell.setFormat(f);
    });
}

void ToggleCellsBorder(QTextEdit* editor, TCellBorder side)
{
    if (!editor) return;
    const bool on = !CellsHaveBorder(*editor, side);
    ForSelectedCells(editor, [&](QTextTableCell& cell) {
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        SetCellBorder(f, side, on);
        cell.setFormat(f);
    });
}

void SetSelectedCellsColor(QTextEdit* editor, TColor color)
{
    if (!editor) return;
    ForSelectedCells(editor, [&](QTextTableCell& cell) {
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        if (color == clNone || color == clDefault)
            f.clearBackground();
        else
            f.setBackground(ToQColor(color));
        cell.setFormat(f);
    });
}

// --- Ruler tabs ------------------------------------------------------------

bool SetRulerTabType(QTextEdit* editor, int index, QTextOption::TabType type)
{
    if (!editor || editor->isReadOnly()) return false;
    QTextCursor cursor = editor->textCursor();
    QTextBlockFormat f = cursor.blockFormat();
    QList<QTextOption::Tab> tabs = f.tabPositions();
    if (index < 0 || index >= tabs.size()) return false;
    tabs[index].type = type;
    tabs[index].delimiter = type == QTextOption::DelimiterTab ? QLocale().decimalPoint().at(0) : QChar();
    f.setTabPositions(tabs);
    cursor.setBlockFormat(f);
    return true;
}

bool RemoveRulerTab(QTextEdit* editor, int index)
{
    if (!editor || editor->isReadOnly()) return false;
    QTextCursor cursor = editor->textCursor();
    QTextBlockFormat f = cursor.blockFormat();
    QList<QTextOption::Tab> tabs = f.tabPositions();
    if (index < 0 || index >= tabs.size()) return false;
    tabs.removeAt(index);
    f.setTabPositions(tabs);
    cursor.setBlockFormat(f);
    return true;
}

// --- Editor windows --------------------------------------------------------

QAction* FindBarButtonByShortCut(const QList<QAction*>& buttons, int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X)) return nullptr;
    const QKeyCombination wanted(mods, Qt::Key(key));
    for (QAction* action : buttons) {
        if (!action || action->shortcut().isEmpty()) continue;
        if (action->shortcut().count() == 1 && action->shortcut()[0] == wanted) return action;
    }
    return nullptr;
}

QPixmap PaintColorBar(const QPixmap& picture, TColor color)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return picture;
    QColor c = ToQColor(color);
    c.setAlpha(255);
    {
        QPainter p(&image);
        const QRect strip(0, image.height() - 4, image.width(), 4);
        p.fillRect(strip, c);
        p.setPen(QPen(c, 1));
        p.drawRect(strip.adjusted(0, 0, -1, -1));
    }
    return QPixmap::fromImage(image);
}

QComboBox* NewFontSizeBox(const QString& objectName, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) box->addItem(QString::number(size));
    return box;
}

void UpdateFontControls(const QTextEdit& editor, QComboBox* fontBox, QComboBox* sizeBox)
{
    const QTextCharFormat f = editor.currentCharFormat();
    const QStringList families = f.fontFamilies().toStringList();
    const QString name = families.isEmpty() ? editor.document()->defaultFont().family() : families.first();
    const qreal size = f.fontPointSize() > 0 ? f.fontPointSize() : editor.document()->defaultFont().pointSizeF();
    if (fontBox) fontBox->setCurrentText(name);
    if (sizeBox && size > 0) sizeBox->setCurrentText(QString::number(qRound(size)));
}

// --- New notes -------------------------------------------------------------

TNoteDefaults NoteDefaultsFromOptions()
{
    TNoteDefaults d;
    if (!OptionsFrm) return d;
    const TOptionValues& v = OptionsFrm->Values;
    d.TextEditorFont = v.TextEditorFont;
    d.AddBackground = v.AddBackground;
    d.AddBackgroundColor = v.AddBackgroundColor;
    d.BackgroundColor = v.NoteBackgroundColor;
    d.AddBackgroundPicture = v.AddBackgroundPicture;
    d.BackgroundPicture = v.BackgroundPicture;
    d.PicturePosition = v.PicturePosition;
    d.PTop = v.PTop;
    d.PBottom = v.PBottom;
    d.PLeft = v.PLeft;
    d.PRight = v.PRight;
    return d;
}

void PrepareEditor(QTextEdit* editor, bool fixedMargins, const TNoteDefaults& defaults)
{
    if (!editor) return;
    QTextDocument* doc = editor->document();
    editor->document()->setDefaultFont(defaults.TextEditorFont.ToQFont());
    ApplyDefaultFont(editor, defaults.TextEditorFont);
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    if (fixedMargins) {
        root.setTopMargin(5), root.setBottomMargin(5), root.setLeftMargin(5), root.setRightMargin(5);
        doc->rootFrame()->setFrameFormat(root);
    } else {
        root.setTopMargin(qBound(0, defaults.PTop, 100)), root.setBottomMargin(qBound(0, defaults.PBottom, 100));
        root.setLeftMargin(qBound(0, defaults.PLeft, 100)), root.setRightMargin(qBound(0, defaults.PRight, 100));
        doc->rootFrame()->setFrameFormat(root);
        if (defaults.AddBackground) {
            if (defaults.AddBackgroundColor && defaults.BackgroundColor != clNone)
                SetNoteBackgroundColor(*doc, ToQColor(defaults.BackgroundColor));
            if (defaults.AddBackgroundPicture && !defaults.BackgroundPicture.isEmpty() &&
                QFile::exists(defaults.BackgroundPicture)) {
                QFile file(defaults.BackgroundPicture);
                QString error;
                QString name;
                if (file.open(QIODevice::ReadOnly))
                    name = AddNotePicture(*doc, file.readAll(), &error);
                else
                    error = file.errorString();
                if (name.isEmpty()) {
                    GuardedModal modal;
                    ShowException(std::runtime_error(
                        (defaults.BackgroundPicture + QStringLiteral(": ") + error).toStdString()));
                } else {
                    SetNoteBackgroundPicture(*doc, name, NoteBackgroundPosition(qBound(0, defaults.PicturePosition, 7)));
                }
            }
        }
    }
    // Defaults are not an edit of the note.
    doc->clearUndoRedoStacks();
    doc->setModified(false);
}
