#pragma once
// What every childless item of a drawn table shares as a screen reader sees it
// (a day of the date navigator, a cell or a column header of the records
// grid): no object or children of its own, a text that cannot be set, and
// its widget's accessible table for a parent.
#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

class TAccessibleLeaf : public QAccessibleInterface
{
public:
    explicit TAccessibleLeaf(QWidget* table) : m_table(table) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_table ? m_table->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_table.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

private:
    QPointer<QWidget> m_table;
};
