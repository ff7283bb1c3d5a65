// The stored-note reader: any bytes are refused cleanly or give a document
// that lays out, and what was accepted saves to a stream that reads back and
// saves again to the same bytes.
#include "FuzzCheck.h"
#include "FuzzGuiApplication.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteStream.h"

#include <QAbstractTextDocumentLayout>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzGuiApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TNoteDocument doc;
    doc.setPlainText(QStringLiteral("before"));
    QString error;
    if (!ReadNoteStream(bytes, doc, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(doc.toPlainText() == QStringLiteral("before")); // untouched
        return 0;
    }
    doc.setTextWidth(600);
    (void)doc.documentLayout()->documentSize();

    const QByteArray first = WriteNoteStream(doc);
    TNoteDocument again;
    FUZZ_CHECK(ReadNoteStream(first, again, &error));
    FUZZ_CHECK(again.toPlainText() == doc.toPlainText());
    FUZZ_CHECK(WriteNoteStream(again) == first);
    return 0;
}
