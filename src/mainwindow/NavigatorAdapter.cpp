#include "mainwindow/NavigatorAdapter.h"

#include "platform/scheduler/SchedulerStorage.h"


TNavigatorAdapter::TNavigatorAdapter(TDateNavigator& navigator, TSchedulerStorage& storage)
    : m_navigator(navigator), m_storage(storage)
{
    m_navigator.SetBoldDaysSource(this);
    // Entries saved, moved, deleted or imported change which days are bold;
    // the shown months ask again at their next paint.
    m_changeListener = m_storage.AddChangeListener([this] { m_navigator.RefreshBoldDays(); });
}

TNavigatorAdapter::~TNavigatorAdapter()
{
    m_storage.RemoveChangeListener(m_changeListener);
    m_navigator.SetBoldDaysSource(nullptr);
}

void TNavigatorAdapter::SetDate(TDateTime date) { m_navigator.SetDate(date.Date()); }

void TNavigatorAdapter::SetNavigatorFont(const TFont& font) { m_navigator.SetNavigatorFont(font.ToQFont()); }

int TNavigatorAdapter::Width() const { return m_navigator.width(); }

QSize TNavigatorAdapter::MonthSize() const { return m_navigator.MonthSize(); }

QList<TDateTime> TNavigatorAdapter::SelectedDays() const
{
    QList<TDateTime> days;
    for (const QDate& d : m_navigator.SelectedDates()) days << TDateTime::FromQDate(d);
    return days;
}

std::vector<bool> TNavigatorAdapter::BoldDays(QDate first, QDate last) const
{
    return DaysWithEntries(m_storage, first, last);
}

std::vector<bool> TNavigatorAdapter::DaysWithEntries(const TSchedulerStorage& storage, QDate first, QDate last)
{
    if (!first.isValid() || !last.isValid() || last < first) return {};
    const int64_t count = first.daysTo(last) + 1;
    std::vector<bool> bold(size_t(count), false);
    // One bounded query per shown day: a day is bold as soon as one entry
    // touches it, however many occurrences of a long pattern do.
    TDateTime day = TDateTime::FromQDate(first);
    for (int64_t d = 0; d < count; ++d, day = day.AddDays(1)) {
        TSchedulerEventList list;
        storage.GetFirstEvents(list, day.AddMs(1), day.AddDays(1).AddMs(-1), 1);
        bold[size_t(d)] = list.Count() > 0;
    }
    return bold;
}
