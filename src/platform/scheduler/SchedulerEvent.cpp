#include "platform/scheduler/SchedulerEvent.h"
#include "platform/core/SystemLocale.h"

#include "platform/scheduler/BlockPool.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QLocale>
#include <QStringDecoder>

namespace {
const char* const kCustomFieldNames[kCustomFieldCount] = {"HasAttachment", "Priority", "Completion", "Category",
                                                          "HasDescription"};
}

QString CustomFieldName(TCustomField field) { return QString::fromLatin1(kCustomFieldNames[int(field)]); }

namespace {
const TCustomFieldArray& nullFields()
{
    static const TCustomFieldArray fields;
    return fields;
}

const TCustomFieldArray& fieldsOf(const TSharedCustomFields& fields) { return fields ? *fields : nullFields(); }

// Same values of the same types: a field set as 100.0 stays a double.
bool sameFields(const TSharedCustomFields& a, const TSharedCustomFields& b)
{
    if (a == b) return true;
    const TCustomFieldArray &x = fieldsOf(a), &y = fieldsOf(b);
    for (int i = 0; i < kCustomFieldCount; ++i)
        if (x[size_t(i)].metaType() != y[size_t(i)].metaType() || x[size_t(i)] != y[size_t(i)]) return false;
    return true;
}

bool sameRecurrence(const std::shared_ptr<const TRecurrenceInfo>& a, const std::shared_ptr<const TRecurrenceInfo>& b)
{
    return a == b || (a && b && *a == *b);
}
} // namespace

const QString& TSchedulerEvent::Details::resourceText() const
{
    if (ResourceRowID > 0 && ResourceID.isNull()) ResourceID = QString::number(ResourceRowID);
    return ResourceID;
}

namespace {

// A caption's UTF-8 bytes into `text` as QString::fromUtf8 reads them (empty,
// not null, for none; a leading byte-order mark dropped; a sequence cut short
// at the end a replacement character), reusing the text's buffer where it
// can.
void decodeCaptionInto(QString& text, QByteArrayView bytes)
{
    if (bytes.isEmpty()) {
        text = QStringLiteral("");
        return;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text.resize(bytes.size()); // never more characters than bytes
    text.truncate(decoder.appendToBuffer(text.data(), bytes) - text.constData());
}

} // namespace

void TSchedulerEvent::Details::decodeCaption() const
{
    decodeCaptionInto(Caption, PendingCaption.View());
    PendingCaption = TArenaText(); // the block may go once no other text needs it
}

void TSchedulerEvent::ReadCaption(QString& text) const
{
    const Details& details = *m_details;
    if (details.PendingCaption)
        decodeCaptionInto(text, details.PendingCaption.View());
    else
        text = details.Caption;
}

bool TSchedulerEvent::Details::operator==(const Details& o) const
{
    // Value blocks that share an undecoded caption (a copy made by an edit)
    // need not decode it to compare.
    const bool sameCaption =
        (PendingCaption && PendingCaption.bytes == o.PendingCaption.bytes && PendingCaption.size == o.PendingCaption.size) ||
        captionText() == o.captionText();
    const bool sameResource = ResourceRowID > 0 && o.ResourceRowID > 0 ? ResourceRowID == o.ResourceRowID
                                                                       : resourceText() == o.resourceText();
    return sameCaption && AllDay == o.AllDay && State == o.State && sameResource &&
           Reminder == o.Reminder && ReminderDate == o.ReminderDate &&
           ReminderMinutesBeforeStart == o.ReminderMinutesBeforeStart && sameFields(CustomFields, o.CustomFields) &&
           sameRecurrence(Recurrence, o.Recurrence);
}

std::optional<TCustomField> CustomFieldByName(const QString& name)
{
    for (int i = 0; i < kCustomFieldCount; ++i)
        if (name == QLatin1String(kCustomFieldNames[i])) return TCustomField(i);
    return std::nullopt;
}

TSchedulerEvent::TSchedulerEvent()
{
    // New events share one default block until their first change.
    static const std::shared_ptr<const Details> defaults = std::allocate_shared<Details>(TPooledAllocator<Details>());
    m_details = defaults;
}

TSchedulerEvent::TSchedulerEvent(Key, TSchedulerStorage* storage, int64_t id, const Snapshot& values)
    : m_storage(storage), m_id(id), m_core(values.core), m_details(values.details)
{
}

TSchedulerEvent::~TSchedulerEvent() = default;

namespace {
TBlockPool& eventPool() { return BlockPoolFor<sizeof(TSchedulerEvent), alignof(TSchedulerEvent)>(); }
} // namespace

void* TSchedulerEvent::operator new(std::size_t size)
{
    if (UseBlockPools && size == sizeof(TSchedulerEvent)) return eventPool().Allocate();
    return ::operator new(size);
}

void TSchedulerEvent::operator delete(void* event, std::size_t size) noexcept
{
    if (UseBlockPools && size == sizeof(TSchedulerEvent)) return eventPool().Free(event);
    ::operator delete(event);
}

TSchedulerEvent::Details& TSchedulerEvent::details()
{
    if (m_details.use_count() != 1) m_details = std::allocate_shared<Details>(TPooledAllocator<Details>(), *m_details);
    // Every block is made non-const by allocate_shared; sharing is what makes it read-only.
    return const_cast<Details&>(*m_details);
}

void TSchedulerEvent::restore(const Snapshot& s)
{
    m_core = s.core;
    m_details = s.details;
}

void TSchedulerEvent::resetForReuse()
{
    if (m_details.use_count() == 1)
        const_cast<Details&>(*m_details) = Details();
    else
        m_details = TSchedulerEvent().m_details;
    m_id = 0;
    m_postOrder = 0;
    m_core = Core();
    m_beforeEdit.reset();
    m_posted = false;
    m_editDepth = 0;
    m_indexedResourceID.clear();
    m_indexedPatternID = 0;
}

// A change outside an edit bracket of a stored event is an edit of its own.
template <class Change> void TSchedulerEvent::change(Change&& apply)
{
    const bool ownEdit = m_posted && m_editDepth == 0;
    if (ownEdit) BeginEditing();
    if (m_posted && !ownEdit) {
        // Queries see the values of an open edit at once: a moved time or a
        // new recurrence must reach the storage's range index now.
        const Core core = m_core;
        const std::shared_ptr<const TRecurrenceInfo> recurrence = m_details->Recurrence;
        apply();
        if (!(m_core == core) || !sameRecurrence(m_details->Recurrence, recurrence)) m_storage->rangeIndexStale();
    } else {
        apply();
    }
    if (ownEdit) EndEditing();
}

TEventValues TSchedulerEvent::Values() const
{
    const Details& d = *m_details;
    TEventValues v;
    v.EventType = m_core.EventType;
    v.Caption = d.captionText();
    v.Start = m_core.Start;
    v.Finish = m_core.Finish;
    v.AllDay = d.AllDay;
    v.State = d.State;
    v.ResourceID = d.resourceText();
    v.CustomFields = fieldsOf(d.CustomFields);
    v.Reminder = d.Reminder;
    v.ReminderDate = d.ReminderDate;
    v.ReminderMinutesBeforeStart = d.ReminderMinutesBeforeStart;
    if (d.Recurrence) v.Recurrence = *d.Recurrence;
    v.PatternID = m_core.PatternID;
    v.RecurrenceIndex = m_core.RecurrenceIndex;
    return v;
}

void TSchedulerEvent::SetValues(const TEventValues& v)
{
    change([&] {
        m_core = {v.EventType, v.Start, v.Finish, v.PatternID, v.RecurrenceIndex};
        details() = {v.Caption,
                     TArenaText(),
                     v.AllDay,
                     v.State,
                     v.ResourceID,
                     0,
                     std::make_shared<const TCustomFieldArray>(v.CustomFields),
                     v.Reminder,
                     v.ReminderDate,
                     v.ReminderMinutesBeforeStart,
                     v.Recurrence ? std::make_shared<const TRecurrenceInfo>(*v.Recurrence) : nullptr};
    });
}

void TSchedulerEvent::SetEventType(TEventType type)
{
    change([&] { m_core.EventType = type; });
}

void TSchedulerEvent::SetCaption(const QString& caption)
{
    change([&] {
        Details& d = details();
        d.Caption = caption;
        d.PendingCaption = TArenaText();
    });
}

void TSchedulerEvent::SetCaptionUtf8(QByteArrayView utf8)
{
    // Empty and long texts, and those of a free-standing event, are decoded
    // at once.
    TArenaText kept;
    if (m_storage && !utf8.isEmpty()) kept = m_storage->keepText(utf8);
    if (!kept) return SetCaption(utf8.isNull() ? QString() : QString::fromUtf8(utf8));
    change([&] {
        Details& d = details();
        d.Caption = QString();
        d.PendingCaption = std::move(kept);
    });
}

void TSchedulerEvent::SetStart(TDateTime start)
{
    change([&] { m_core.Start = start; });
}

void TSchedulerEvent::SetFinish(TDateTime finish)
{
    change([&] { m_core.Finish = finish; });
}

void TSchedulerEvent::SetAllDay(bool allDay)
{
    change([&] {
        details().AllDay = allDay;
        if (!allDay) return;
        m_core.Start = m_core.Start.DateOnly();
        m_core.Finish = m_core.Finish.DateOnly();
        if (m_core.Finish <= m_core.Start) m_core.Finish = m_core.Start.AddDays(1);
    });
}

void TSchedulerEvent::SetState(int state)
{
    change([&] { details().State = state; });
}

void TSchedulerEvent::SetResourceID(const QString& id)
{
    change([&] {
        Details& d = details();
        d.ResourceID = id;
        d.ResourceRowID = 0;
    });
}

void TSchedulerEvent::SetResourceRowID(int64_t rowId)
{
    if (rowId <= 0) return SetResourceID(QString::number(rowId));
    change([&] {
        Details& d = details();
        d.ResourceID = QString();
        d.ResourceRowID = rowId;
    });
}

const QVariant& TSchedulerEvent::CustomField(TCustomField field) const
{
    return fieldsOf(m_details->CustomFields)[size_t(field)];
}

void TSchedulerEvent::SetCustomField(TCustomField field, const QVariant& value)
{
    change([&] {
        auto fields = std::make_shared<TCustomFieldArray>(fieldsOf(m_details->CustomFields));
        (*fields)[size_t(field)] = value;
        details().CustomFields = std::move(fields);
    });
}

void TSchedulerEvent::SetCustomFields(TSharedCustomFields fields)
{
    change([&] { details().CustomFields = std::move(fields); });
}

void TSchedulerEvent::SetReminder(bool on)
{
    change([&] { details().Reminder = on; });
}

void TSchedulerEvent::SetReminderDate(TDateTime date)
{
    change([&] { details().ReminderDate = date; });
}

void TSchedulerEvent::SetReminderMinutesBeforeStart(int minutes)
{
    change([&] { details().ReminderMinutesBeforeStart = minutes; });
}

TRecurrenceInfo TSchedulerEvent::RecurrenceInfo() const
{
    return m_details->Recurrence ? *m_details->Recurrence : TRecurrenceInfo::DefaultFor(m_core.Start);
}

void TSchedulerEvent::SetRecurrenceInfo(const TRecurrenceInfo& info)
{
    change([&] {
        if (!m_details->Recurrence || !(*m_details->Recurrence == info))
            details().Recurrence =
                m_storage ? m_storage->keepRecurrence(info) : std::make_shared<const TRecurrenceInfo>(info);
    });
}

void TSchedulerEvent::SetRecurrenceIndex(int index)
{
    change([&] { m_core.RecurrenceIndex = index; });
}

TSchedulerEvent* TSchedulerEvent::Pattern() const
{
    if (!m_storage || m_core.EventType == TEventType::None || m_core.EventType == TEventType::Pattern) return nullptr;
    TSchedulerEvent* pattern = m_storage->FindByID(m_core.PatternID);
    return pattern && pattern->EventType() == TEventType::Pattern ? pattern : nullptr;
}

Qt::DayOfWeek TSchedulerEvent::WeekStart() const
{
    return m_storage ? m_storage->FirstDayOfWeek() : SystemLocale().firstDayOfWeek();
}

void TSchedulerEvent::BeginEditing()
{
    if (m_editDepth++ == 0) m_beforeEdit = std::make_unique<Snapshot>(snapshot());
}

bool TSchedulerEvent::EndEditing()
{
    if (m_editDepth == 0) return true;
    if (--m_editDepth > 0) return true;
    // Taken out first: the modified handler may open brackets of its own.
    const Snapshot before = std::move(*m_beforeEdit);
    m_beforeEdit.reset();
    if (!m_posted || before == snapshot()) return true;
    return m_storage->eventModified(*this, before) == TSchedulerStorage::EditOutcome::Kept;
}

void TSchedulerEvent::Cancel()
{
    if (m_editDepth == 0) return;
    restore(*m_beforeEdit);
    m_beforeEdit.reset();
    m_editDepth = 0;
    if (m_posted) m_storage->rangeIndexStale(); // a query may have seen the edited values
}
