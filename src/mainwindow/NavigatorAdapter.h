#pragma once
// The date navigator as the shared helpers and the entry store see it
// (IDateNavigator, IDateSelection), and the source of its bold days: the days
// of the shown months on which the scheduler storage has an entry or an
// occurrence (the storage's filter applies, as in the grid), asked again
// whenever the storage changes.
#include "app/frame/MainWindowParts.h"
#include "platform/ui/DateNavigator.h"
#include "store/EntryViews.h"

#include <QDate>
#include <vector>

class TSchedulerStorage;

class TNavigatorAdapter : public IDateNavigator, public IDateSelection, public IDateNavigatorBoldDays
{
public:
    TNavigatorAdapter(TDateNavigator& navigator, TSchedulerStorage& storage);
    ~TNavigatorAdapter() override;

    // IDateNavigator
    void SetDate(TDateTime date) override;
    void SetNavigatorFont(const TFont& font) override;
    int Width() const override;
    QSize MonthSize() const override;

    // IDateSelection
    QList<TDateTime> SelectedDays() const override;

    // IDateNavigatorBoldDays
    std::vector<bool> BoldDays(QDate first, QDate last) const override;

    // The days with entries of a range: one flag per day, first to last.
    static std::vector<bool> DaysWithEntries(const TSchedulerStorage& storage, QDate first, QDate last);

private:
    TDateNavigator& m_navigator;
    TSchedulerStorage& m_storage;
    int m_changeListener = 0;
};
