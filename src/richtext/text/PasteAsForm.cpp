#include "richtext/text/PasteAsForm.h"

#include "richtext/RichTextEditServices.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteStream.h"
#include "platform/notes/RtfReader.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

TPasteSpecialFrm* PasteSpecialFrm = nullptr;

namespace {

constexpr TPasteKind AllKinds[] = {TPasteKind::NoteFormat, TPasteKind::RichText, TPasteKind::Text,
                                   TPasteKind::UnicodeText, TPasteKind::Bitmap, TPasteKind::Metafile,
                                   TPasteKind::Html};

const QStringList& rtfFormats()
{
    static const QStringList formats = {QStringLiteral("Rich text Format"), QStringLiteral("text/rtf"),
                                        QStringLiteral("application/rtf"), QStringLiteral("text/richtext")};
    return formats;
}

// Vector picture types, offered as a metafile when Qt has a reader for them.
const QStringList& vectorFormats()
{
    static const QStringList formats = {QStringLiteral("image/svg+xml"), QStringLiteral("image/x-wmf"),
                                        QStringLiteral("image/wmf"), QStringLiteral("image/x-emf"),
                                        QStringLiteral("image/emf")};
    return formats;
}

QString firstOf(const QMimeData* data, const QStringList& formats)
{
    for (const QString& f : formats)
        if (data->hasFormat(f)) return f;
    return QString();
}

QString readableVectorFormat(const QMimeData* data)
{
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& f : vectorFormats())
        if (data->hasFormat(f) && readable.contains(f.toLatin1())) return f;
    return QString();
}

bool hasPlainText(const QMimeData* data)
{
    for (const QString& f : data->formats())
        if (f == QLatin1String("text/plain") || f.startsWith(QLatin1String("text/plain;"))) return true;
    return false;
}

// Inserts every block of a document at the cursor, with its pictures.
void insertDocument(QTextCursor& cursor, const QTextDocument& source)
{
    // The pictures first, so the inserted objects are laid out at their size.
    CopyNotePictures(source, source, *cursor.document());
    cursor.insertFragment(QTextDocumentFragment(&source));
}

bool insertPicture(QTextCursor& cursor, const QImage& image, const QByteArray& bytes)
{
    QTextDocument* doc = cursor.document();
    QString name;
    if (!bytes.isEmpty()) name = AddNotePicture(*doc, bytes);
    if (name.isEmpty() && !image.isNull()) name = AddNotePictureImage(*doc, image);
    if (name.isEmpty()) return false;
    InsertNotePicture(cursor, name);
    return true;
}

} // namespace

QString PasteKindCaption(TPasteKind kind)
{
    const auto text = [](const char* english) {
        return TranslateRaw(QStringLiteral("Text Editor Miscellaneous"), QLatin1String(english), QLatin1String(english));
    };
    switch (kind) {
    case TPasteKind::NoteFormat: return text("RichView Format");
    case TPasteKind::RichText: return text("Rich text Format");
    case TPasteKind::Text: return text("Text");
    case TPasteKind::UnicodeText: return text("Unicode Text");
    case TPasteKind::Bitmap: return text("Bitmap Picture");
    case TPasteKind::Metafile: return text("Metafile Picture");
    case TPasteKind::Html: return text("HTML Format");
    }
    return QString();
}

QList<TPasteKind> AvailablePasteKinds(const QMimeData* data)
{
    QList<TPasteKind> kinds;
    if (!data) return kinds;
    for (TPasteKind kind : AllKinds) {
        bool present = false;
        switch (kind) {
        case TPasteKind::NoteFormat: present = data->hasFormat(NoteClipboardFormat); break;
        case TPasteKind::RichText: present = !firstOf(data, rtfFormats()).isEmpty(); break;
        // Plain text is always there in both forms when there is text at all.
        case TPasteKind::Text:
        case TPasteKind::UnicodeText: present = hasPlainText(data); break;
        case TPasteKind::Bitmap: present = data->hasImage(); break;
        case TPasteKind::Metafile: present = !readableVectorFormat(data).isEmpty(); break;
        case TPasteKind::Html: present = data->hasHtml(); break;
        }
        if (present) kinds << kind;
    }
    return kinds;
}

bool PasteAs(QTextCursor& cursor, const QMimeData* data, TPasteKind kind)
{
    if (!data || !cursor.document() || !AvailablePasteKinds(data).contains(kind)) return false;
    // Read what is to be pasted before the document is touched, so a broken
    // clipboard content changes nothing.
    TNoteDocument source;
    QImage image;
    QByteArray pictureBytes;
    switch (kind) {
    case TPasteKind::NoteFormat:
        if (!ReadNoteStream(data->data(NoteClipboardFormat), source)) return false;
        break;
    case TPasteKind::RichText: {
        QTextCursor at(&source);
        if (!InsertRtf(at, data->data(firstOf(data, rtfFormats())), NoteRtfReadOptions()).ok) return false;
        break;
    }
    case TPasteKind::Text:
    case TPasteKind::UnicodeText: break;
    case TPasteKind::Bitmap:
        image = qvariant_cast<QImage>(data->imageData());
        if (image.isNull()) return false;
        break;
    case TPasteKind::Metafile:
        pictureBytes = data->data(readableVectorFormat(data));
        {
            QBuffer buffer(&pictureBytes);
            image = QImageReader(&buffer).read();
        }
        if (image.isNull()) return false;
        pictureBytes.clear(); // kept as the picture drawn from it
        break;
    case TPasteKind::Html:
        // The document refuses every resource it was not given: pictures the
        // HTML names are never fetched from files or the network.
        source.setHtml(data->html());
        break;
    }

    cursor.beginEditBlock();
    bool pasted = true;
    switch (kind) {
    case TPasteKind::NoteFormat:
    case TPasteKind::RichText:
    case TPasteKind::Html: insertDocument(cursor, source); break;
    case TPasteKind::Text:
    case TPasteKind::UnicodeText: cursor.insertText(data->text()); break;
    case TPasteKind::Bitmap:
    case TPasteKind::Metafile: pasted = insertPicture(cursor, image, pictureBytes); break;
    }
    cursor.endEditBlock();
    return pasted;
}

TPasteSpecialFrm::TPasteSpecialFrm(QWidget* parent) : TRichTextDialog(parent, TLookSlot::PasteSpecialFrm, 15)
{
    BindGlobal(PasteSpecialFrm, this);
    setObjectName(QStringLiteral("PasteSpecialFrm"));
    pasteAsLabel = new QLabel(contentPanel);
    formatList = new QListWidget(contentPanel);
    formatList->setMinimumSize(283, 189);
    pasteAsLabel->setBuddy(formatList);
    PanelLayout()->addWidget(pasteAsLabel);
    PanelLayout()->addWidget(formatList);
    AddButtonRow();
    connect(formatList, &QListWidget::itemDoubleClicked, this, &TPasteSpecialFrm::applyAndClose);
    SetDesignSize(297, 261);
    FormCreate();
}

TPasteSpecialFrm::~TPasteSpecialFrm() = default;

void TPasteSpecialFrm::Localize()
{
    TRichTextDialog::Localize();
    setWindowTitle(TranslateRaw(QStringLiteral("Text Editor Toolbars"), QStringLiteral("Paste Special"),
                                QStringLiteral("Paste Special")));
    pasteAsLabel->setText(EnsureColon(TranslateRaw(QStringLiteral("Text Editor Miscellaneous"), QStringLiteral("Paste as"),
                                             QStringLiteral("Paste as"))));
}

void TPasteSpecialFrm::FormShow() { FillFormatList(); }

void TPasteSpecialFrm::FillFormatList()
{
    formatList->clear();
    for (TPasteKind kind : AvailablePasteKinds(QApplication::clipboard()->mimeData())) {
        auto* item = new QListWidgetItem(PasteKindCaption(kind), formatList);
        item->setData(Qt::UserRole, int(kind));
    }
    if (formatList->count() > 0) formatList->setCurrentRow(0);
}

bool TPasteSpecialFrm::ApplyToEditor()
{
    // An empty list closes the window without pasting.
    const QListWidgetItem* item = formatList->currentItem();
    if (!Editor || !item) return true;
    QTextCursor cursor = Editor->textCursor();
    if (PasteAs(cursor, QApplication::clipboard()->mimeData(), TPasteKind(item->data(Qt::UserRole).toInt())))
        Editor->setTextCursor(cursor);
    return true;
}

bool ShowPasteSpecialDialog(QTextEdit* editor, QWidget* owner)
{
    return ExecRichTextDialog(PasteSpecialFrm, editor, owner);
}
