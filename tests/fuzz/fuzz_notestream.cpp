// The stored-note reader: any bytes are refused cleanly or give a document
// that lays out, and what was accepted saves to a stream that reads back and
// saves again to the same bytes.
#include "FuzzCheck.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteStream.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

namespace {

// Documents need fonts, and fonts need the application object.
void EnsureApplication()
{
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_notestream";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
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
