// The window and its pages: the preview, the four tabs, the option tree with
// its sub-pages, and every control named after the option catalogue's control
// of its field. Texts are put on by ApplyTexts (OptionsTexts.cpp).
#include "options/OptionsForm.h"

#include "app/helpers/WindowPlacement.h"
#include "app/look/CustomPainting.h"
#include "app/look/PopupPanels.h"
#include "options/HotKeyBox.h"
#include "options/OptionsPreviewPanel.h"
#include "options/OptionsWidgets.h"
#include "platform/ui/ColorPopup.h"
#include "platform/ui/PaintBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

template <class W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QLabel* label(QWidget* parent, const QString& name) { return named(new QLabel(parent), name); }
QCheckBox* check(QWidget* parent, const QString& name) { return named(new QCheckBox(parent), name); }
QRadioButton* radio(QWidget* parent, const QString& name) { return named(new QRadioButton(parent), name); }
QComboBox* combo(QWidget* parent, const QString& name) { return named(new QComboBox(parent), name); }
QSpinBox* spin(QWidget* parent, const QString& name)
{
    auto* box = named(new QSpinBox(parent), name);
    box->setMinimumWidth(64);
    return box;
}
TColorBox* colorBox(QWidget* parent, const QString& name) { return named(new TColorBox(PopupColorTable, parent), name); }
QLabel* boldLabel(QWidget* parent, const QString& name)
{
    QLabel* l = label(parent, name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
QFrame* sunkenLine(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// The option tree. It shows no expand marks, so the indent before a child
// is plain tree background, also on the selected row (the style would fill it
// with its own selection colour beside the look's).
class TOptionTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex&) const override
    {
        painter->fillRect(rect, palette().base());
    }
};

// A sub-page's heading strip in the look's colours; its hint is the page's
// name (set with the texts).
TPaintBox* pageTitle(QWidget* parent, const QString& name)
{
    auto* box = named(new TPaintBox(parent), name);
    box->setFixedHeight(box->fontMetrics().height() + 10);
    box->OnPaint = [](TPaintBox& self, QPainter& canvas) { DrawOptionsPageTitle(canvas, self, {}, -1); };
    return box;
}

// Label and field in one row of a grid.
void addRow(QGridLayout* grid, QWidget* label, QWidget* field)
{
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    if (auto* l = qobject_cast<QLabel*>(label)) l->setBuddy(field);
}

} // namespace

void TOptionsFrm::BuildWindow()
{
    setSizeGripEnabled(false);
    auto* main = new QVBoxLayout(this);

    // The pages scroll where the screen is lower than they are; the buttons
    // stay below them, always on the screen.
    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_preview = new TOptionsPreviewPanel(Values, content);
    contentLayout->addWidget(m_preview, 0, Qt::AlignHCenter);

    optionTabs = named(new QTabWidget(content), QStringLiteral("cxPageControl1"));
    optionTabs->addTab(BuildGeneralTab(), QString());
    optionTabs->addTab(BuildDesktopTab(), QString());
    optionTabs->addTab(BuildCalendarTab(), QString());
    optionTabs->addTab(BuildFontsTab(), QString());
    contentLayout->addWidget(optionTabs);
    m_scroll = named(MakeScrollingContents(this, content), QStringLiteral("OptionsScrollArea"));
    main->addWidget(m_scroll, 1);
    content->installEventFilter(this);
    for (const char* title : {"GeneralOptionsPB", "CalendarOptionsPB", "TextEditorOptionsPB", "FontOptionsPB"})
        m_pageTitles << findChild<TPaintBox*>(QLatin1String(title));

    m_buttonBox = new QDialogButtonBox(this);
    okButton = named(new QPushButton(this), QStringLiteral("cxButton1"));
    cancelButton = named(new QPushButton(this), QStringLiteral("cxButton2"));
    applyButton = named(new QPushButton(this), QStringLiteral("cxButton3"));
    m_buttonBox->addButton(okButton, QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(cancelButton, QDialogButtonBox::RejectRole);
    m_buttonBox->addButton(applyButton, QDialogButtonBox::ApplyRole);
    okButton->setDefault(true);
    cancelButton->setAutoDefault(false);
    applyButton->setAutoDefault(false);
    main->addWidget(m_buttonBox);

    connect(okButton, &QPushButton::clicked, this, &TOptionsFrm::confirmOptions);
    connect(cancelButton, &QPushButton::clicked, this, &TOptionsFrm::cancel);
    connect(applyButton, &QPushButton::clicked, this, &TOptionsFrm::applyChanges);
    connect(optionTabs, &QTabWidget::currentChanged, this, &TOptionsFrm::followTab);
    connect(m_preview->CalendarAreaPB, &TCalendarAreaBox::Dragged, this, &TOptionsFrm::MarkChanged);
    SetTabOrder();
}

void TOptionsFrm::SizeToScreen()
{
    // The pages' whole size where the screen has room, else the screen's
    // available area (less the window frame) with the pages scrolling. A
    // page shown later may need more than the first (its texts, the rows it
    // shows): the window grows for it and keeps that size for the others.
    SizeScrollingWindow(this, m_scroll, m_grownTo);
    m_grownTo = m_grownTo.expandedTo(size());
}

void TOptionsFrm::FitShownPage()
{
    if (!isVisible()) return;
    SizeToScreen();
    FitWindowToScreen(this);
}

QWidget* TOptionsFrm::BuildGeneralTab()
{
    auto* tab = new QWidget;
    auto* layout = new QHBoxLayout(tab);
    optionTree = named(new TOptionTree(tab), QStringLiteral("cxTreeView1"));
    optionTree->setHeaderHidden(true);
    optionTree->setRootIsDecorated(false);
    optionTree->setFixedWidth(150);
    // The selected node keeps the look's colours while the tree has no focus.
    optionTree->setItemDelegate(new TOptionsTreeItemDelegate(optionTree));
    auto* root = new QTreeWidgetItem(optionTree);
    for (int i = 0; i < 4; ++i) new QTreeWidgetItem(root);
    optionTree->expandAll();
    layout->addWidget(optionTree);

    generalPages = new QStackedWidget(tab);
    generalPages->addWidget(BuildGeneralPage());
    generalPages->addWidget(BuildCalendarPage());
    generalPages->addWidget(BuildTextEditorPage());
    generalPages->addWidget(BuildFontsPage());
    layout->addWidget(generalPages, 1);
    connect(optionTree, &QTreeWidget::currentItemChanged, this, [this] { showTreePage(); });
    connect(generalPages, &QStackedWidget::currentChanged, this, &TOptionsFrm::FitShownPage);
    return tab;
}

QWidget* TOptionsFrm::BuildGeneralPage()
{
    auto* page = named(new QWidget, QStringLiteral("cxTabSheet5"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(pageTitle(page, QStringLiteral("GeneralOptionsPB")));
    for (const char* name : {"cxCheckBox1", "cxCheckBox2", "cxCheckBox3"}) v->addWidget(check(page, name));
    v->addWidget(sunkenLine(page));
    for (const char* name : {"cxCheckBox6", "cxCheckBox29", "cxCheckBox4"}) v->addWidget(check(page, name));
    v->addWidget(sunkenLine(page));
    auto* hot = new QHBoxLayout;
    QLabel* hotKeyLabel = label(page, QStringLiteral("Label2"));
    auto* hotKeyEdit = named(new THotKeyBox(page), QStringLiteral("cxTextEdit1"));
    hotKeyLabel->setBuddy(hotKeyEdit);
    hot->addWidget(hotKeyLabel);
    hot->addWidget(hotKeyEdit, 1);
    v->addLayout(hot);
    v->addWidget(sunkenLine(page));
    v->addWidget(check(page, QStringLiteral("cxCheckBox31")));
    v->addWidget(check(page, QStringLiteral("cxCheckBox32")));
    auto* proxy = new QHBoxLayout;
    QLabel* addressLabel = label(page, QStringLiteral("Label1"));
    auto* addressEdit = named(new QLineEdit(page), QStringLiteral("cxTextEdit2"));
    addressLabel->setBuddy(addressEdit);
    QLabel* portLabel = label(page, QStringLiteral("Label33"));
    QSpinBox* portSpin = spin(page, QStringLiteral("cxSpinEdit13"));
    portSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    portSpin->setMinimumWidth(90);
    portLabel->setBuddy(portSpin);
    proxy->addWidget(addressLabel);
    proxy->addWidget(addressEdit, 1);
    proxy->addWidget(portLabel);
    proxy->addWidget(portSpin);
    v->addLayout(proxy);
    v->addStretch(1);
    return page;
}

QWidget* TOptionsFrm::BuildCalendarPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(pageTitle(page, QStringLiteral("CalendarOptionsPB")));
    calendarTabs = new QTabWidget(page);

    auto* week = named(new QWidget, QStringLiteral("cxTabSheetCalendar"));
    auto* wv = new QVBoxLayout(week);
    wv->addWidget(label(week, QStringLiteral("Label27")));
    for (int i = 19; i <= 25; ++i) wv->addWidget(check(week, QStringLiteral("cxCheckBox%1").arg(i)));
    wv->addStretch(1);
    calendarTabs->addTab(week, QString());

    auto* grid = named(new QWidget, QStringLiteral("cxTabSheetCalendarGrid"));
    auto* g = new QGridLayout(grid);
    g->addWidget(boldLabel(grid, QStringLiteral("Label30")), 0, 0, 1, 2);
    QCheckBox* title = check(grid, QStringLiteral("cxCheckBox26"));
    title->setEnabled(false);
    g->addWidget(title, 1, 0);
    g->addWidget(check(grid, QStringLiteral("cxCheckBox27")), 2, 0);
    g->addWidget(combo(grid, QStringLiteral("cxComboBox5")), 2, 1);
    g->addWidget(check(grid, QStringLiteral("cxCheckBox28")), 3, 0);
    g->addWidget(combo(grid, QStringLiteral("cxComboBox7")), 3, 1);
    g->addWidget(check(grid, QStringLiteral("cxCheckBox33")), 4, 0);
    g->setRowStretch(5, 1);
    g->setColumnStretch(2, 1);
    calendarTabs->addTab(grid, QString());
    v->addWidget(calendarTabs, 1);
    return page;
}

QWidget* TOptionsFrm::BuildTextEditorPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(pageTitle(page, QStringLiteral("TextEditorOptionsPB")));
    v->addWidget(boldLabel(page, QStringLiteral("Label34")));
    auto* fontRow = new QHBoxLayout;
    QLabel* fontLabel = label(page, QStringLiteral("Label22"));
    auto* font = new TButtonEdit(QStringLiteral("cxButtonEdit6"), true, page);
    fontLabel->setBuddy(font->Edit);
    fontRow->addWidget(fontLabel);
    fontRow->addWidget(font, 1);
    v->addLayout(fontRow);
    v->addWidget(sunkenLine(page));
    v->addWidget(boldLabel(page, QStringLiteral("Label23")));
    v->addWidget(check(page, QStringLiteral("cxCheckBox15")));
    auto* bg = new QGridLayout;
    bg->addWidget(check(page, QStringLiteral("cxCheckBox17")), 0, 0);
    TColorBox* noteColour = colorBox(page, QStringLiteral("cxColorComboBox7"));
    noteColour->SetNoneOffered(true);
    bg->addWidget(noteColour, 0, 1, Qt::AlignLeft);
    bg->addWidget(check(page, QStringLiteral("cxCheckBox18")), 1, 0);
    bg->addWidget(new TButtonEdit(QStringLiteral("cxButtonEdit7"), false, page), 1, 1);
    QLabel* positionLabel = label(page, QStringLiteral("Label24"));
    QComboBox* position = combo(page, QStringLiteral("cxComboBox8"));
    positionLabel->setBuddy(position);
    bg->addWidget(positionLabel, 2, 0);
    bg->addWidget(position, 2, 1, Qt::AlignLeft);
    v->addLayout(bg);
    v->addWidget(sunkenLine(page));
    v->addWidget(boldLabel(page, QStringLiteral("Label21")));
    auto* padding = new QGridLayout;
    const std::pair<const char*, const char*> pads[] = {
        {"Label25", "cxSpinEdit9"}, {"Label26", "cxSpinEdit10"}, {"Label28", "cxSpinEdit11"}, {"Label29", "cxSpinEdit12"}};
    int i = 0;
    for (const auto& [l, s] : pads) {
        QLabel* lab = label(page, l);
        QSpinBox* box = spin(page, s);
        lab->setBuddy(box);
        padding->addWidget(lab, i / 2, (i % 2) * 2);
        padding->addWidget(box, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    v->addLayout(padding);
    v->addStretch(1);
    return page;
}

QWidget* TOptionsFrm::BuildFontsPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(pageTitle(page, QStringLiteral("FontOptionsPB")));
    v->addWidget(boldLabel(page, QStringLiteral("Label43")));
    auto* g = new QGridLayout;
    addRow(g, label(page, QStringLiteral("Label31")), new TButtonEdit(QStringLiteral("cxButtonEdit8"), true, page));
    addRow(g, label(page, QStringLiteral("Label32")), new TButtonEdit(QStringLiteral("cxButtonEdit11"), true, page));
    v->addLayout(g);
    v->addStretch(1);
    return page;
}

QWidget* TOptionsFrm::BuildDesktopTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    auto* background = named(new QGroupBox(tab), QStringLiteral("cxGroupBox1"));
    auto* g = new QGridLayout(background);
    auto* modes = new QButtonGroup(background);
    // Made in reading order, which Tab follows: each choice, then its box.
    QRadioButton* none = radio(background, QStringLiteral("cxRadioButton1"));
    QRadioButton* picture = radio(background, QStringLiteral("cxRadioButton2"));
    auto* pictureEdit = new TButtonEdit(QStringLiteral("cxButtonEdit1"), false, background);
    QRadioButton* folder = radio(background, QStringLiteral("cxRadioButton3"));
    auto* folderEdit = new TButtonEdit(QStringLiteral("cxButtonEdit2"), false, background);
    for (QRadioButton* r : {none, picture, folder}) modes->addButton(r);
    g->addWidget(none, 0, 0);
    g->addWidget(picture, 1, 0);
    g->addWidget(pictureEdit, 1, 1, 1, 3);
    g->addWidget(folder, 2, 0);
    g->addWidget(folderEdit, 2, 1, 1, 3);
    QLabel* currentPictureLabel = label(background, QStringLiteral("Label8"));
    currentPictureEdit = new TFolderPictureBox(background);
    currentPictureLabel->setBuddy(currentPictureEdit->Edit);
    g->addWidget(currentPictureLabel, 3, 0);
    g->addWidget(currentPictureEdit, 3, 1, 1, 3);
    QLabel* colourLabel = label(background, QStringLiteral("Label17"));
    TColorBox* colour = colorBox(background, QStringLiteral("cxColorComboBox6"));
    colourLabel->setBuddy(colour);
    g->addWidget(colourLabel, 4, 0);
    g->addWidget(colour, 4, 1);
    QLabel* positionLabel = label(background, QStringLiteral("Label20"));
    QComboBox* position = combo(background, QStringLiteral("cxComboBox3"));
    positionLabel->setBuddy(position);
    g->addWidget(positionLabel, 4, 2);
    g->addWidget(position, 4, 3);
    g->setColumnStretch(1, 1);
    v->addWidget(background);

    auto* bottom = new QHBoxLayout;
    auto* changer = named(new QGroupBox(tab), QStringLiteral("cxGroupBox3"));
    auto* c = new QHBoxLayout(changer);
    c->addWidget(check(changer, QStringLiteral("cxCheckBox5")));
    c->addWidget(spin(changer, QStringLiteral("cxSpinEdit1")));
    c->addWidget(combo(changer, QStringLiteral("cxComboBox2")));
    c->addStretch(1);
    bottom->addWidget(changer, 1);
    auto* monitors = named(new QGroupBox(tab), QStringLiteral("cxGroupBox2"));
    auto* m = new QVBoxLayout(monitors);
    auto* monitorGroup = new QButtonGroup(monitors);
    QRadioButton* primary = radio(monitors, QStringLiteral("cxRadioButton4"));
    QRadioButton* secondary = radio(monitors, QStringLiteral("cxRadioButton5"));
    monitorGroup->addButton(primary);
    monitorGroup->addButton(secondary);
    m->addWidget(primary);
    m->addWidget(secondary);
    bottom->addWidget(monitors, 1);
    v->addLayout(bottom);
    v->addStretch(1);
    return tab;
}

QWidget* TOptionsFrm::BuildCalendarTab()
{
    auto* tab = new QWidget;
    auto* h = new QHBoxLayout(tab);
    auto* cells = named(new QGroupBox(tab), QStringLiteral("cxGroupBox4"));
    auto* g = new QGridLayout(cells);
    auto* modes = new QButtonGroup(cells);
    // Made in reading order, which Tab follows: each choice, then its box.
    QRadioButton* skin = radio(cells, QStringLiteral("cxRadioButton7"));
    QComboBox* skinBox = combo(cells, QStringLiteral("cxComboBox9"));
    QRadioButton* image = radio(cells, QStringLiteral("cxRadioButton8"));
    auto* imageEdit = new TButtonEdit(QStringLiteral("cxButtonEdit3"), false, cells);
    QRadioButton* colour = radio(cells, QStringLiteral("cxRadioButton9"));
    TColorBox* colourBox = colorBox(cells, QStringLiteral("cxColorComboBox1"));
    for (QRadioButton* r : {skin, image, colour}) modes->addButton(r);
    g->addWidget(skin, 0, 0);
    g->addWidget(skinBox, 0, 1, 1, 3);
    g->addWidget(image, 1, 0);
    g->addWidget(imageEdit, 1, 1, 1, 3);
    g->addWidget(colour, 2, 0);
    g->addWidget(colourBox, 2, 1);
    g->addWidget(check(cells, QStringLiteral("cxCheckBox30")), 3, 0, 1, 4);
    const std::pair<const char*, const char*> numbers[] = {
        {"Label3", "cxSpinEdit2"}, {"Label4", "cxSpinEdit3"}, {"Label5", "cxSpinEdit4"}, {"Label6", "cxSpinEdit5"}};
    // One number a row: two a row make the page wider than a small screen
    // in languages with long words.
    int i = 0;
    for (const auto& [l, s] : numbers) {
        QLabel* lab = label(cells, l);
        QSpinBox* box = spin(cells, s);
        lab->setBuddy(box);
        g->addWidget(lab, 4 + i, 0);
        g->addWidget(box, 4 + i, 1);
        ++i;
    }
    h->addWidget(cells, 3);

    auto* shadows = named(new QGroupBox(tab), QStringLiteral("cxGroupBox5"));
    auto* s = new QGridLayout(shadows);
    s->addWidget(check(shadows, QStringLiteral("cxCheckBox16")), 0, 0, 1, 2);
    addRow(s, label(shadows, QStringLiteral("Label9")), spin(shadows, QStringLiteral("cxSpinEdit6")));
    addRow(s, label(shadows, QStringLiteral("Label11")), spin(shadows, QStringLiteral("cxSpinEdit7")));
    addRow(s, label(shadows, QStringLiteral("Label7")), colorBox(shadows, QStringLiteral("cxColorComboBox2")));
    addRow(s, label(shadows, QStringLiteral("Label10")), spin(shadows, QStringLiteral("cxSpinEdit8")));
    h->addWidget(shadows, 2);
    return tab;
}

QWidget* TOptionsFrm::BuildFontsTab()
{
    auto* tab = new QWidget;
    auto* h = new QHBoxLayout(tab);
    const auto group = [&](const char* box, const char* fontLabel, const char* fontName, const char* sizeLabel,
                           const char* size, const char* colourLabel, const char* colour, const char* shadowed,
                           const char* bold, const char* italic, const char* underline) {
        auto* gb = named(new QGroupBox(tab), box);
        auto* g = new QGridLayout(gb);
        auto* name = named(new QFontComboBox(gb), fontName);
        name->setMaximumWidth(180);
        addRow(g, label(gb, fontLabel), name);
        addRow(g, label(gb, sizeLabel), combo(gb, size));
        addRow(g, label(gb, colourLabel), colorBox(gb, colour));
        // Two by two: in one row the four styles make the page wider than a
        // small screen in languages with long words.
        auto* styles = new QGridLayout;
        int at = 0;
        for (const char* c : {shadowed, bold, italic, underline}) {
            styles->addWidget(check(gb, c), at / 2, at % 2);
            ++at;
        }
        g->addLayout(styles, g->rowCount(), 0, 1, 2);
        return gb;
    };
    QGroupBox* captions = group("cxGroupBox6", "Label19", "cxFontNameComboBox1", "Label13", "cxComboBox4", "Label12",
                                "cxColorComboBox3", "cxCheckBox7", "cxCheckBox8", "cxCheckBox9", "cxCheckBox10");
    // The holidays colour sits with the captions.
    auto* g = static_cast<QGridLayout*>(captions->layout());
    QLabel* holidaysLabel = label(captions, QStringLiteral("Label14"));
    TColorBox* holidays = colorBox(captions, QStringLiteral("cxColorComboBox4"));
    holidaysLabel->setBuddy(holidays);
    g->addWidget(holidaysLabel, g->rowCount(), 0);
    g->addWidget(holidays, g->rowCount() - 1, 1);
    h->addWidget(captions);
    h->addWidget(group("cxGroupBox7", "Label15", "cxFontNameComboBox2", "Label18", "cxComboBox6", "Label16",
                       "cxColorComboBox5", "cxCheckBox11", "cxCheckBox12", "cxCheckBox13", "cxCheckBox14"));
    return tab;
}

void TOptionsFrm::SetTabOrder()
{
    // Within a page the order of creation is the reading order; the buttons
    // come after the tabs.
    QWidget::setTabOrder(optionTabs, okButton);
    QWidget::setTabOrder(okButton, cancelButton);
    QWidget::setTabOrder(cancelButton, applyButton);
}
