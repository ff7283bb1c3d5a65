#include "platform/notes/SlicedLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

// The slicer is found by its name: it has no meta-object of its own for
// findChild to tell it from the layout's other children.
const QLatin1String SlicerName("LayoutSlicer");

// Watches the document's layout: its own timer steps are held back while
// the slices run; removes itself once the document is laid out.
class TSlicer : public QObject
{
public:
    TSlicer(QTextDocument& doc, std::function<void(QSizeF, qreal)> sliced, int sliceMs)
        : QObject(doc.documentLayout()), m_doc(&doc), m_sliced(std::move(sliced)), m_sliceMs(sliceMs)
    {
        setObjectName(SlicerName);
        m_layout = doc.documentLayout();
        m_layout->installEventFilter(this);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &TSlicer::slice);
        m_timer.start();
    }

    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }

private:
    void slice()
    {
        if (!m_doc || m_doc->documentLayout() != m_layout) {
            deleteLater();
            return;
        }
        qreal bottom = LayOutStretch(*m_doc, m_position, m_sliceMs);
        const bool done = m_position >= m_doc->characterCount();
        if (done) {
            m_timer.stop();
            m_layout->removeEventFilter(this);
            // What is left after the last paragraph, and Qt's own timers
            // find nothing more to do.
            bottom = m_layout->documentSize().height();
        }
        if (m_sliced)
            m_sliced(QSizeF(m_doc->textWidth(), bottom),
                     done ? 1.0 : qreal(m_position) / qreal(std::max(1, m_doc->characterCount())));
        // Views size their scroll bars by this signal.
        QMetaObject::invokeMethod(m_layout, "documentSizeChanged", Q_ARG(QSizeF, QSizeF(m_doc->textWidth(), bottom)));
        if (done) deleteLater();
    }

    QPointer<QTextDocument> m_doc;
    QAbstractTextDocumentLayout* m_layout = nullptr;
    std::function<void(QSizeF, qreal)> m_sliced;
    int m_sliceMs;
    int m_position = 0;
    QTimer m_timer;
};

} // namespace

qreal LayOutStretch(QTextDocument& doc, int& position, int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    // Asking where a paragraph lies lays the document out as far as it;
    // what is laid out already answers at once.
    constexpr int Step = 1500;
    const int end = doc.characterCount();
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    qreal bottom = 0;
    while (position < end && clock.elapsed() < budgetMs) {
        position = std::min(end, position + Step);
        bottom = std::max(bottom, layout->blockBoundingRect(doc.findBlock(std::max(0, position - 1))).bottom());
    }
    return bottom;
}

void LayOutInSlices(QTextDocument& doc, std::function<void(QSizeF, qreal)> sliced, int sliceMs)
{
    // One at a time for a document.
    if (doc.documentLayout()->findChild<QObject*>(SlicerName, Qt::FindDirectChildrenOnly)) return;
    new TSlicer(doc, std::move(sliced), sliceMs);
}
