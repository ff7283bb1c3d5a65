#include "entries/DeleteConfirmationForm.h"

#include "app/helpers/WindowPlacement.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "options/OptionSettings.h"
#include "options/OptionsForm.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

TDeleteConfirmationFrm* DeleteConfirmationFrm = nullptr;

namespace {

constexpr int ClientWidth = 327;
constexpr int ClientHeight = 166 - 24; // the ribbon strip is never shown
constexpr int LowerPartHeight = 7;

QString englishQuestion()
{
    return QStringLiteral("Are you sure that you want to delete the selected item(s)? "
                          "You won't be able to undo this operation.");
}

} // namespace

TDeleteConfirmationFrm::TDeleteConfirmationFrm(QWidget* parent) : QDialog(parent), m_global(DeleteConfirmationFrm, this)
{
    setObjectName(QStringLiteral("DeleteConfirmationFrm"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(ClientWidth, ClientHeight);

    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 0, ClientWidth, ClientHeight);
    Image4 = new QLabel(Panel1);
    Image4->setGeometry(8, 8, 32, 32);
    Image4->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(55, 8, 264, 53);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Shape4 = new QFrame(Panel1);
    Shape4->setFrameShape(QFrame::HLine);
    Shape4->setGeometry(8, 69, 311, 1);
    cxButton1 = new QPushButton(Panel1);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setGeometry(129, 78, 92, 25);
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(Panel1);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton2->setGeometry(227, 78, 92, 25);
    cxButton2->setAutoDefault(false);
    Shape1 = new QFrame(Panel1);
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setGeometry(8, 111, 311, 1);
    cxCheckBox1 = new QCheckBox(Panel1);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    cxCheckBox1->setGeometry(8, 118, 311, 19);
    connect(cxButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TDeleteConfirmationFrm::~TDeleteConfirmationFrm()
{
    // Released without closing: what the close does still happens.
    if (!m_closed) FormClose();
}

void TDeleteConfirmationFrm::FormCreate()
{
    ApplyLook();
    m_modal.Set();
    Localize();
}

void TDeleteConfirmationFrm::ApplyLook() { ApplyWindowLook(this); }

void TDeleteConfirmationFrm::Localize()
{
    setWindowTitle(Translate(QStringLiteral("Miscellaneous"), QStringLiteral("Confirmation"),
                             QStringLiteral("Confirmation")));
    cxButton1->setText(TranslateRaw(TText::ButtonOK));
    cxButton2->setText(TranslateRaw(TText::ButtonCancel));
    Label1->setText(Translate(QStringLiteral("Messages"), QStringLiteral("Records message12"), englishQuestion()));
    cxCheckBox1->setText(Translate(QStringLiteral("Backup and Restore"), QStringLiteral("Don't show this message again"),
                                   QStringLiteral("Don't show this message again")));
}

void TDeleteConfirmationFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TDeleteConfirmationFrm::FormShow()
{
    cxCheckBox1->setVisible(ShowDontAskAgain);
    Shape1->setVisible(ShowDontAskAgain);
    if (ShowDontAskAgain) {
        setFixedSize(ClientWidth, ClientHeight);
    } else {
        // The window ends just below the buttons.
        const int lower = LowerPartHeight * logicalDpiY() / 96;
        setFixedSize(ClientWidth, lower + Panel1->y() + cxButton1->y() + cxButton1->height());
    }
}

void TDeleteConfirmationFrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(11);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDeleteConfirmationFrm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TDeleteConfirmationFrm::FormClose()
{
    if (m_closed) return;
    m_closed = true;
    // OK or Cancel alike: the question is off from now on.
    if (!cxCheckBox1->isHidden() && cxCheckBox1->isChecked() && OptionsFrm) {
        OptionsFrm->Values.DeleteConfirmation = false;
        (void)SaveDeleteConfirmation(OptionsFrm->Values);
    }
    m_modal.Clear();
}

bool ConfirmEntryDeletion(QWidget* centreOver)
{
    QPointer<TDeleteConfirmationFrm> dialog = DeleteConfirmationFrm;
    if (!dialog) dialog = new TDeleteConfirmationFrm(centreOver && centreOver->isVisible() ? centreOver : nullptr);
    dialog->ShowDontAskAgain = true;
    dialog->setFixedSize(ClientWidth, ClientHeight);
    CentreWindowOver(dialog, centreOver);
    const int result = dialog->exec();
    delete dialog.data(); // released after every use
    return result == QDialog::Accepted;
}
