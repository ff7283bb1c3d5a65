#pragma once
// The note's document written to the note stream and read back, as saving and
// opening a note does it.
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteStream.h"

#include <gtest/gtest.h>

#include <memory>

inline std::unique_ptr<TNoteDocument> RoundTrip(const QTextDocument& doc)
{
    auto copy = std::make_unique<TNoteDocument>();
    QString error;
    EXPECT_TRUE(ReadNoteStream(WriteNoteStream(doc), *copy, &error)) << error.toStdString();
    return copy;
}
