// Captions set as UTF-8 bytes: kept in the storage's value blocks and
// decoded when first read, they read, copy, compare and change exactly as
// captions set as text; a block lives as long as any caption or recurrence
// in it. Also the value blocks and the huge-page arrays of the storage's
// lists on their own.
#include "SchedulerTestSupport.h"

#include "platform/scheduler/BlockPool.h"
#include "platform/scheduler/ValueArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace schedtest;

namespace {

struct CaptionCase {
    const char* name;
    QByteArrayView bytes;
};

const QByteArray kLong(int(TValueArena::MaxValueSize) + 1, 'x');

// What the program's rows may hold; each must read as QString::fromUtf8
// reads it, and no bytes (a NULL column) as a null caption.
const CaptionCase kCaptions[] = {
    {"NoBytes", QByteArrayView()},
    {"Empty", QByteArrayView("")},
    {"Plain", QByteArrayView("Dentist")},
    {"NonLatin", QByteArrayView("Z\xc3\xbcrich \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0 \xf0\x9f\x8e\x82")},
    {"InvalidBytes", QByteArrayView("\xff\xfe abc \xc3")},
    {"ByteOrderMark", QByteArrayView("\xef\xbb\xbfTitle")},
    {"EmbeddedNul", QByteArrayView("a\0b", 3)},
    {"LongerThanTheBlocksKeep", QByteArrayView(kLong)},
};

QString expectedCaption(QByteArrayView bytes) { return bytes.isNull() ? QString() : QString::fromUtf8(bytes); }

TEST(EventCaptions, BytesReadAsTheirUtf8Text)
{
    TSchedulerStorage storage(Qt::Monday);
    for (const CaptionCase& c : kCaptions) {
        SCOPED_TRACE(c.name);
        const QString expected = expectedCaption(c.bytes);
        auto stored = storage.CreateEvent();
        stored->SetCaptionUtf8(c.bytes);
        TSchedulerEvent freeStanding;
        freeStanding.SetCaptionUtf8(c.bytes);
        for (const TSchedulerEvent* event : {stored.get(), &freeStanding}) {
            EXPECT_EQ(event->Caption(), expected);
            EXPECT_EQ(event->Caption().isNull(), expected.isNull());
            EXPECT_EQ(event->Values().Caption, expected);
        }
        // Read without keeping the decoded text, into a buffer that held
        // something else (longer and shorter) or nothing: the same text, and
        // the caption still reads the same afterwards.
        auto pending = storage.CreateEvent();
        pending->SetCaptionUtf8(c.bytes);
        for (QString into : {QString(), QString(500, QLatin1Char('#')), QStringLiteral("#")}) {
            pending->ReadCaption(into);
            EXPECT_EQ(into, expected);
            EXPECT_EQ(into.isNull(), expected.isNull());
        }
        QString shared = QStringLiteral("shared text");
        const QString other = shared;
        pending->ReadCaption(shared);
        EXPECT_EQ(shared, expected);
        EXPECT_EQ(other, "shared text") << "a text sharing the buffer keeps its own";
        EXPECT_EQ(pending->Caption(), expected);
        QString decoded;
        pending->ReadCaption(decoded);
        EXPECT_EQ(decoded, expected) << "after the caption was decoded and kept";
    }
}

TEST(EventCaptions, ReadCopiedChangedAndRefusedAsTextCaptions)
{
    TSchedulerStorage storage(Qt::Monday);
    int modified = 0;
    bool refuse = false;
    storage.SetOnEventModified([&](TSchedulerStorage&, TSchedulerEvent&, bool& handled) {
        ++modified;
        handled = refuse;
    });
    auto made = storage.CreateEvent();
    made->SetStart(At("2024-05-05 10:00"));
    made->SetFinish(At("2024-05-05 11:00"));
    made->SetCaptionUtf8("Dentist");
    TSchedulerEvent* event = storage.Post(made);
    ASSERT_NE(event, nullptr);
    modified = 0;

    // The same text, as bytes kept again or as text, is no change.
    event->SetCaptionUtf8("Dentist");
    event->SetCaption(QStringLiteral("Dentist"));
    EXPECT_EQ(modified, 0);

    // An edit replaces the kept bytes; another event's copy keeps the old text.
    TSchedulerEvent copy;
    copy.SetValues(event->Values());
    event->SetCaption(QStringLiteral("Doctor"));
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(event->Caption(), QStringLiteral("Doctor"));
    EXPECT_EQ(copy.Caption(), QStringLiteral("Dentist"));
    event->SetCaptionUtf8("Dentist, moved");
    EXPECT_EQ(modified, 2);
    EXPECT_EQ(event->Caption(), QStringLiteral("Dentist, moved"));

    // A refused edit puts the undecoded caption back.
    event->SetCaptionUtf8("Kept");
    refuse = true;
    event->BeginEditing();
    event->SetCaption(QStringLiteral("Refused"));
    EXPECT_FALSE(event->EndEditing());
    EXPECT_EQ(event->Caption(), QStringLiteral("Kept"));
    event->BeginEditing();
    event->SetCaptionUtf8("Refused too");
    event->Cancel();
    EXPECT_EQ(event->Caption(), QStringLiteral("Kept"));
}

// Captions outlive their storage's load: generated occurrences, a copy of a
// caption and a copied event read them after the storage was emptied and
// refilled, and after it is gone (the sanitizer build sees any freed block).
TEST(EventCaptions, OutliveTheLoadThatKeptThem)
{
    auto storage = std::make_unique<TSchedulerStorage>(Qt::Monday);
    storage->BeginUpdate();
    auto made = storage->CreateEvent();
    made->SetStart(At("2024-05-06 08:00"));
    made->SetFinish(At("2024-05-06 09:00"));
    made->SetEventType(TEventType::Pattern);
    made->SetRecurrenceInfo(EndAfter(Daily(1), 3));
    made->SetCaptionUtf8("Daily stand-up");
    ASSERT_NE(storage->Post(made), nullptr);
    std::vector<TSchedulerEvent*> singles;
    for (int i = 0; i < 200; ++i) {
        auto single = storage->CreateEvent();
        single->SetStart(At("2024-05-07 10:00"));
        single->SetFinish(At("2024-05-07 11:00"));
        single->SetCaptionUtf8(QByteArray("Single ") + QByteArray::number(i));
        singles.push_back(storage->Post(single));
    }
    storage->EndUpdate();

    TSchedulerEventList occurrences;
    const Range days = Days("2024-05-06", "2024-05-08");
    storage->GetEvents(occurrences, days.start, days.finish);
    ASSERT_EQ(occurrences.Count(), 203);
    const QString read = singles[7]->Caption();
    TSchedulerEvent copied;
    copied.SetValues(singles[8]->Values());

    // Reload: the stored events are reused for other captions.
    storage->BeginUpdate();
    storage->RemoveAll();
    for (int i = 0; i < 200; ++i) {
        auto single = storage->CreateEvent();
        single->SetCaptionUtf8(QByteArray("Reloaded ") + QByteArray::number(i));
        storage->Post(single);
    }
    storage->EndUpdate();
    EXPECT_EQ(storage->Events()[5]->Caption(), QStringLiteral("Reloaded 5"));
    storage.reset();

    EXPECT_EQ(occurrences[0]->Caption(), QStringLiteral("Daily stand-up"));
    EXPECT_EQ(occurrences[0]->RecurrenceInfo(), EndAfter(Daily(1), 3));
    EXPECT_EQ(occurrences[2]->Caption(), QStringLiteral("Daily stand-up"));
    EXPECT_EQ(read, QStringLiteral("Single 7"));
    EXPECT_EQ(copied.Caption(), QStringLiteral("Single 8"));
}

TEST(ValueArena, KeepsValuesSideBySideAndFreesABlockWithItsLastValue)
{
    TValueArena arena;
    TArenaText a = arena.Keep("first");
    TArenaText b = arena.Keep("second");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a.View(), QByteArrayView("first"));
    EXPECT_EQ(b.View(), QByteArrayView("second"));
    EXPECT_EQ(b.bytes.get(), a.bytes.get() + 5);
    EXPECT_FALSE(arena.Keep(kLong)); // not worth a place
    // A value after an odd-sized text is aligned for its type.
    const TRecurrenceInfo weekly = EndOn(Weekly(2, weekdays::Monday | weekdays::Friday), At("2024-12-31 00:00"));
    std::shared_ptr<const TRecurrenceInfo> kept = arena.KeepValue(weekly);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(kept.get()) % alignof(TRecurrenceInfo), 0u);
    EXPECT_EQ(*kept, weekly);

    const std::weak_ptr<const char> block = a.bytes;
    arena.Release();
    a = TArenaText();
    b = TArenaText();
    EXPECT_FALSE(block.expired());
    EXPECT_EQ(*kept, weekly);
    kept.reset();
    EXPECT_TRUE(block.expired());

    // Past the end of a block the texts go on in a new one, none cut.
    std::vector<TArenaText> texts;
    const QByteArray text(int(TValueArena::MaxValueSize), 't');
    const std::size_t count = TValueArena::BlockSize / text.size() + 10;
    for (std::size_t i = 0; i < count; ++i) {
        QByteArray numbered = text;
        numbered.replace(0, 8, QByteArray::number(qulonglong(10'000'000 + i)));
        texts.push_back(arena.Keep(numbered));
    }
    const std::weak_ptr<const char> firstBlock = texts.front().bytes;
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(texts[i].size, text.size()) << i;
        ASSERT_EQ(texts[i].View().first(8), QByteArray::number(qulonglong(10'000'000 + i))) << i;
        ASSERT_EQ(texts[i].View().back(), 't') << i;
    }
    const bool twoBlocks = firstBlock.owner_before(texts.back().bytes) || texts.back().bytes.owner_before(firstBlock);
    EXPECT_TRUE(twoBlocks);
    texts.clear();
    arena.Release();
    EXPECT_TRUE(firstBlock.expired());
}

TEST(HugePageArrays, SmallAndLargeArraysHoldTheirValues)
{
    for (const std::size_t count : {std::size_t(10), HugeArrayMinSize / sizeof(uint64_t) + 1, std::size_t(3) << 20}) {
        SCOPED_TRACE(count);
        std::vector<uint64_t, THugePageAllocator<uint64_t>> values;
        values.reserve(count / 2);
        for (std::size_t i = 0; i < count; ++i) values.push_back(i * 7); // grows past the reserve
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % alignof(uint64_t), 0u);
        bool intact = true;
        for (std::size_t i = 0; i < count; ++i) intact = intact && values[i] == i * 7;
        EXPECT_TRUE(intact);
        values.resize(5);
        values.shrink_to_fit(); // back to the ordinary heap
        EXPECT_EQ(values.back(), 28u);
    }
}

} // namespace
