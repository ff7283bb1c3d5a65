// The RTF reader (paste, insert file): any bytes read without a crash, read
// past no end and end in a document that lays out; what it reads, written as
// RTF again, reads back to the same text.
#include "FuzzCheck.h"
#include "FuzzGuiApplication.h"
#include "platform/notes/RtfReader.h"
#include "platform/notes/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzGuiApplication();
    // The input is copied so that a read past its end is seen by the sanitizers.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    const RtfReadResult result = ReadRtf(doc, QByteArrayView(bytes));
    if (!result.ok) {
        FUZZ_CHECK(!result.error.isEmpty());
        FUZZ_CHECK(!LooksLikeRtf(bytes));
        return 0;
    }
    doc.setTextWidth(400);
    (void)doc.documentLayout()->documentSize();

    // Our own RTF of what was read reads back to the same text.
    const QByteArray again = WriteRtf(doc);
    QTextDocument back;
    FUZZ_CHECK(ReadRtf(back, again).ok);
    FUZZ_CHECK(back.toPlainText() == doc.toPlainText());

    // Pasting into the middle of a paragraph works as well.
    QTextDocument target;
    QTextCursor cursor(&target);
    cursor.insertText(QStringLiteral("[]"));
    cursor.setPosition(1);
    FUZZ_CHECK(InsertRtf(cursor, QByteArrayView(bytes)).ok);
    return 0;
}
