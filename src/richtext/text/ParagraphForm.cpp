#include "richtext/text/ParagraphForm.h"

#include "app/language/LocalizationFunctions.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NotePainter.h"
#include "richtext/ColorPicker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

TParagraphFrm* ParagraphFrm = nullptr;

namespace {

constexpr std::array<int, 4> OffsetProps = {NoteProp::BorderSpacingTop, NoteProp::BorderSpacingBottom,
                                            NoteProp::BorderSpacingLeft, NoteProp::BorderSpacingRight};

int whole(qreal v) { return int(std::lround(v)); }

TParaAlign alignOf(const QTextBlockFormat& f)
{
    const Qt::Alignment a = f.alignment();
    if (a & Qt::AlignHCenter) return TParaAlign::Center;
    if (a & Qt::AlignJustify) return TParaAlign::Justify;
    if (a & Qt::AlignRight) return TParaAlign::Right;
    return TParaAlign::Left;
}

Qt::Alignment qtAlign(TParaAlign a)
{
    switch (a) {
    case TParaAlign::Center: return Qt::AlignHCenter;
    case TParaAlign::Right: return Qt::AlignRight;
    case TParaAlign::Justify: return Qt::AlignJustify;
    case TParaAlign::Left: break;
    }
    return Qt::AlignLeft;
}

// The line spacing of a paragraph in percent, or nothing for a fixed or
// minimum height (no percentage to show).
std::optional<int> lineSpacingOf(const QTextBlockFormat& f)
{
    switch (f.lineHeightType()) {
    case QTextBlockFormat::SingleHeight: return 100;
    case QTextBlockFormat::ProportionalHeight: return whole(f.lineHeight());
    default: return std::nullopt;
    }
}

TColor colorOf(const QTextFormat& f, int property, TColor absent)
{
    const QColor c = f.colorProperty(property);
    return c.isValid() ? FromQColor(c) : absent;
}

// A colour as stored: system colours resolved, clNone kept.
TColor plainColor(TColor c) { return c == clNone ? clNone : ColorToRGB(c); }

qreal number(const QTextFormat& f, int property) { return f.property(property).toReal(); }

// Sets a size unless it already rounds to the value (a fractional size read
// from a file stays as it was when the box was not changed).
void setSize(QTextBlockFormat& f, qreal current, int value, void (QTextBlockFormat::*set)(qreal))
{
    if (whole(current) != value) (f.*set)(value);
}

// The same for our own properties; an absent one counts as absent (its
// default), so a paragraph that had none does not gain it unchanged.
void setNumber(QTextBlockFormat& f, int property, int value, int absent)
{
    const int current = f.hasProperty(property) ? whole(number(f, property)) : absent;
    if (current != value) f.setProperty(property, value);
}

QList<QTextBlock> selectedBlocks(const QTextCursor& selection)
{
    QList<QTextBlock> blocks;
    const QTextDocument* doc = selection.document();
    if (!doc) return blocks;
    QTextBlock block = doc->findBlock(selection.selectionStart());
    const QTextBlock last = doc->findBlock(selection.selectionEnd());
    for (; block.isValid(); block = block.next()) {
        blocks << block;
        if (block == last) break;
    }
    return blocks;
}

template <class T>
void showFoldedSpin(QSpinBox* box, const TFolded<T>& v, int none)
{
    if (v.Mixed)
        TParagraphFrm::SetEmpty(box);
    else
        box->setValue(v.Any ? int(v.Value) : none);
}

const char* const SampleText = "Text text text text text. Text text text text text. Text text text text text. "
                               "Text text text text text. Text text text text text.";

} // namespace

TParagraphReading ReadParagraphs(const QTextCursor& selection)
{
    TParagraphReading r;
    for (const QTextBlock& block : selectedBlocks(selection)) {
        const QTextBlockFormat f = block.blockFormat();
        r.Alignment.Add(alignOf(f));
        r.SpaceBefore.Add(whole(f.topMargin()));
        r.SpaceAfter.Add(whole(f.bottomMargin()));
        r.LeftIndent.Add(whole(f.leftMargin()));
        r.RightIndent.Add(whole(f.rightMargin()));
        if (const std::optional<int> spacing = lineSpacingOf(f)) {
            r.LineSpacing.Add(*spacing);
        } else {
            r.LineSpacing.Any = r.LineSpacing.Mixed = true;
        }
        r.FirstIndent.Add(whole(f.textIndent()));
        r.Background.Add(colorOf(f, NoteProp::Shading, clNone));
        r.BorderStyle.Add(int(NoteBorderStyleOf(f)));
        if (!r.BorderStyle.Single() || r.BorderStyle.Value < 1 || r.BorderStyle.Value > 5) continue;
        r.BorderWidth.Add(f.hasProperty(NoteProp::BorderWidth) ? whole(number(f, NoteProp::BorderWidth)) : 1);
        const int sides = NoteBorderSides(f);
        for (size_t i = 0; i < 4; ++i) {
            r.Sides[i].Add((sides & ParagraphSides[i]) != 0);
            r.Offsets[i].Add(whole(number(f, OffsetProps[i])));
        }
        r.BorderColor.Add(colorOf(f, NoteProp::BorderColor, clGray));
    }
    return r;
}

QTextBlockFormat ChangedParagraphFormat(QTextBlockFormat f, const TParagraphChange& c)
{
    if (c.Alignment && alignOf(f) != *c.Alignment) f.setAlignment(qtAlign(*c.Alignment));
    if (c.SpaceBefore) setSize(f, f.topMargin(), *c.SpaceBefore, &QTextBlockFormat::setTopMargin);
    if (c.SpaceAfter) setSize(f, f.bottomMargin(), *c.SpaceAfter, &QTextBlockFormat::setBottomMargin);
    if (c.LeftIndent) setSize(f, f.leftMargin(), *c.LeftIndent, &QTextBlockFormat::setLeftMargin);
    if (c.RightIndent) setSize(f, f.rightMargin(), *c.RightIndent, &QTextBlockFormat::setRightMargin);
    if (c.FirstIndent) setSize(f, f.textIndent(), *c.FirstIndent, &QTextBlockFormat::setTextIndent);
    if (c.LineSpacing && lineSpacingOf(f) != *c.LineSpacing)
        f.setLineHeight(*c.LineSpacing, QTextBlockFormat::ProportionalHeight);
    if (c.Background && colorOf(f, NoteProp::Shading, clNone) != plainColor(*c.Background)) {
        if (*c.Background == clNone)
            f.clearProperty(NoteProp::Shading);
        else
            f.setProperty(NoteProp::Shading, ToQColor(ColorToRGB(*c.Background)));
    }
    if (c.BorderStyle) {
        if (*c.BorderStyle == 0) {
            f.clearProperty(NoteProp::BorderStyle);
            return f;
        }
        f.setProperty(NoteProp::BorderStyle, *c.BorderStyle);
    }
    int sides = NoteBorderSides(f);
    bool sidesChanged = false;
    for (size_t i = 0; i < 4; ++i) {
        if (c.Sides[i]) {
            sides = *c.Sides[i] ? (sides | ParagraphSides[i]) : (sides & ~ParagraphSides[i]);
            sidesChanged = true;
        }
        if (c.Offsets[i]) setNumber(f, OffsetProps[i], *c.Offsets[i], 0);
    }
    if (sidesChanged) {
        if (sides == BorderAllSides)
            f.clearProperty(NoteProp::BorderSides);
        else
            f.setProperty(NoteProp::BorderSides, sides);
    }
    if (c.BorderColor && *c.BorderColor != clNone && colorOf(f, NoteProp::BorderColor, clGray) != plainColor(*c.BorderColor))
        f.setProperty(NoteProp::BorderColor, ToQColor(ColorToRGB(*c.BorderColor)));
    if (c.BorderWidth) setNumber(f, NoteProp::BorderWidth, *c.BorderWidth, 1);
    return f;
}

void ApplyParagraphChange(const QTextCursor& selection, const TParagraphChange& change)
{
    const QList<QTextBlock> blocks = selectedBlocks(selection);
    if (blocks.isEmpty()) return;
    QTextCursor edit(blocks.front());
    edit.beginEditBlock();
    for (const QTextBlock& block : blocks) {
        const QTextBlockFormat before = block.blockFormat();
        const QTextBlockFormat after = ChangedParagraphFormat(before, change);
        if (after != before) QTextCursor(block).setBlockFormat(after);
    }
    edit.endEditBlock();
}

// --- preview -----------------------------------------------------------------

TParagraphPreview::TParagraphPreview(QWidget* parent) : QWidget(parent), m_document(new TNoteDocument(this))
{
    m_document->setDocumentMargin(4);
    QFont font(QStringLiteral("Small Fonts"));
    font.setPointSize(6);
    m_document->setDefaultFont(font);
    QTextCursor c(m_document);
    QTextCharFormat grey, black;
    grey.setForeground(QColor(192, 192, 192));
    black.setForeground(Qt::black);
    c.insertText(QString::fromLatin1(SampleText), grey);
    c.insertBlock(QTextBlockFormat(), black);
    c.insertText(QString::fromLatin1(SampleText), black);
    c.insertBlock(QTextBlockFormat(), grey);
    c.insertText(QString::fromLatin1(SampleText), grey);
    RegisterNoteObjects(*m_document);
}

void TParagraphPreview::SetSampleFormat(const QTextBlockFormat& format)
{
    QTextCursor(m_document->findBlockByNumber(1)).setBlockFormat(format);
    update();
}

QTextBlockFormat TParagraphPreview::SampleFormat() const { return m_document->findBlockByNumber(1).blockFormat(); }

void TParagraphPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    m_document->setTextWidth(width());
    PaintNote(painter, *m_document, QRectF(rect()), QAbstractTextDocumentLayout::PaintContext());
}

// --- dialog ------------------------------------------------------------------

TParagraphFrm::TParagraphFrm(QWidget* parent) : TRichTextDialog(parent, TLookSlot::ParagraphFrm, 15)
{
    BindGlobal(ParagraphFrm, this);
    setObjectName(QStringLiteral("ParagraphFrm"));
    cxPageControl1 = new QTabWidget(Panel1);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    PanelLayout()->addWidget(cxPageControl1);

    auto spin = [](QWidget* parent, const char* name, int min, int max) {
        auto* box = new QSpinBox(parent);
        box->setObjectName(QString::fromLatin1(name));
        // One step below the range stands for "no value" (mixed), shown empty.
        box->setRange(min - 1, max);
        box->setSpecialValueText(QStringLiteral(" "));
        box->setValue(min);
        return box;
    };
    auto tool = [](QWidget* parent, const char* name, const char* icon, const char* text) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(22, 22);
        b->setCheckable(true);
        b->setAutoRaise(true);
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(icon));
        if (themed.isNull())
            b->setText(QString::fromLatin1(text));
        else
            b->setIcon(themed);
        return b;
    };

    // Indentations page
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("cxTabSheet1"));
    auto* g1 = new QGridLayout(page1);
    BtnLeft = tool(page1, "BtnLeft", "format-justify-left", "L");
    BtnCenter = tool(page1, "BtnCenter", "format-justify-center", "C");
    BtnRight = tool(page1, "BtnRight", "format-justify-right", "R");
    BtnJustify = tool(page1, "BtnJustify", "format-justify-fill", "J");
    m_alignGroup = new QButtonGroup(this);
    for (QToolButton* b : {BtnLeft, BtnCenter, BtnRight, BtnJustify}) m_alignGroup->addButton(b);
    BtnLeft->setChecked(true);
    auto* alignRow = new QHBoxLayout;
    alignRow->addWidget(label("Label1"));
    for (QToolButton* b : {BtnLeft, BtnCenter, BtnRight, BtnJustify}) alignRow->addWidget(b);
    alignRow->addSpacing(16);
    alignRow->addWidget(label("Label2"));
    cxColorComboBox1 = new TRichTextColorBox(TColorMenuKind::HighlightColor, page1);
    cxColorComboBox1->setObjectName(QStringLiteral("cxColorComboBox1"));
    alignRow->addWidget(cxColorComboBox1);
    alignRow->addStretch();
    g1->addLayout(alignRow, 0, 0, 1, 2);

    auto* spacing = new QGroupBox(page1);
    spacing->setObjectName(QStringLiteral("cxGroupBox1"));
    auto* sg = new QGridLayout(spacing);
    cxSpinEdit1 = spin(spacing, "cxSpinEdit1", 0, 100);
    cxSpinEdit2 = spin(spacing, "cxSpinEdit2", 0, 100);
    cxSpinEdit3 = new QDoubleSpinBox(spacing);
    cxSpinEdit3->setObjectName(QStringLiteral("cxSpinEdit3"));
    cxSpinEdit3->setDecimals(2);
    cxSpinEdit3->setRange(0.5, 100.0);
    cxSpinEdit3->setSingleStep(0.5);
    cxSpinEdit3->setSpecialValueText(QStringLiteral(" "));
    cxSpinEdit3->setValue(1.0);
    sg->addWidget(label("Label3"), 0, 0);
    sg->addWidget(cxSpinEdit1, 0, 1);
    sg->addWidget(label("Label4"), 1, 0);
    sg->addWidget(cxSpinEdit2, 1, 1);
    sg->addWidget(label("Label5"), 2, 0);
    sg->addWidget(cxSpinEdit3, 2, 1);
    g1->addWidget(spacing, 1, 0);

    auto* indents = new QGroupBox(page1);
    indents->setObjectName(QStringLiteral("cxGroupBox2"));
    auto* ig = new QGridLayout(indents);
    cxSpinEdit4 = spin(indents, "cxSpinEdit4", 0, 100);
    cxSpinEdit5 = spin(indents, "cxSpinEdit5", 0, 100);
    cxSpinEdit6 = spin(indents, "cxSpinEdit6", 0, 100);
    BtnIndented = tool(indents, "BtnIndented", "format-indent-more", ">");
    BtnHanging = tool(indents, "BtnHanging", "format-indent-less", "<");
    ig->addWidget(label("Label6"), 0, 0);
    ig->addWidget(cxSpinEdit4, 0, 1);
    ig->addWidget(label("Label7"), 1, 0);
    ig->addWidget(cxSpinEdit5, 1, 1);
    ig->addWidget(label("Label8"), 2, 0);
    ig->addWidget(cxSpinEdit6, 2, 1);
    ig->addWidget(BtnIndented, 2, 2);
    ig->addWidget(BtnHanging, 2, 3);
    g1->addWidget(indents, 1, 1);
    g1->addWidget(label("Label17"), 2, 0, 1, 2);
    RichView1 = new TParagraphPreview(page1);
    RichView1->setObjectName(QStringLiteral("RichView1"));
    g1->addWidget(RichView1, 3, 0, 1, 2);

    // Borders page
    auto* page2 = new QWidget;
    page2->setObjectName(QStringLiteral("cxTabSheet2"));
    auto* g2 = new QGridLayout(page2);
    cxComboBox1 = new QComboBox(page2);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    for (int i = 0; i < 6; ++i) cxComboBox1->addItem(QString());
    cxSpinEdit7 = spin(page2, "cxSpinEdit7", 1, 100);
    cxColorComboBox2 = new TRichTextColorBox(TColorMenuKind::FontColor, page2);
    cxColorComboBox2->setObjectName(QStringLiteral("cxColorComboBox2"));
    cxColorComboBox2->SetColor(clGray);
    g2->addWidget(label("Label9"), 0, 0);
    g2->addWidget(cxComboBox1, 0, 1);
    g2->addWidget(label("Label10"), 1, 0);
    g2->addWidget(cxSpinEdit7, 1, 1);
    g2->addWidget(label("Label11"), 2, 0);
    g2->addWidget(cxColorComboBox2, 2, 1);
    auto* visible = new QGroupBox(page2);
    visible->setObjectName(QStringLiteral("cxGroupBox3"));
    auto* vg = new QGridLayout(visible);
    auto* offsets = new QGroupBox(page2);
    offsets->setObjectName(QStringLiteral("cxGroupBox4"));
    auto* og = new QGridLayout(offsets);
    const char* sideNames[] = {"cxCheckBox1", "cxCheckBox2", "cxCheckBox3", "cxCheckBox4"};
    const char* offsetNames[] = {"cxSpinEdit8", "cxSpinEdit9", "cxSpinEdit10", "cxSpinEdit11"};
    const char* offsetLabels[] = {"Label12", "Label13", "Label14", "Label15"};
    for (int i = 0; i < 4; ++i) {
        SideBoxes[size_t(i)] = new QCheckBox(visible);
        SideBoxes[size_t(i)]->setObjectName(QString::fromLatin1(sideNames[i]));
        SideBoxes[size_t(i)]->setChecked(true);
        vg->addWidget(SideBoxes[size_t(i)], i / 2, i % 2);
        OffsetBoxes[size_t(i)] = spin(offsets, offsetNames[i], 0, 100);
        og->addWidget(label(offsetLabels[i]), i / 2, (i % 2) * 2);
        og->addWidget(OffsetBoxes[size_t(i)], i / 2, (i % 2) * 2 + 1);
    }
    g2->addWidget(visible, 3, 0, 1, 2);
    g2->addWidget(offsets, 4, 0, 1, 2);
    g2->addWidget(label("Label16"), 5, 0, 1, 2);
    RichView2 = new TParagraphPreview(page2);
    RichView2->setObjectName(QStringLiteral("RichView2"));
    g2->addWidget(RichView2, 6, 0, 1, 2);

    cxPageControl1->addTab(page1, QString());
    cxPageControl1->addTab(page2, QString());
    AddButtonRow();

    for (QToolButton* b : {BtnLeft, BtnCenter, BtnRight, BtnJustify})
        connect(b, &QToolButton::clicked, this, &TParagraphFrm::BtnLeftClick);
    for (QToolButton* b : {BtnIndented, BtnHanging})
        connect(b, &QToolButton::clicked, this, [this, b] { BtnIndentedClick(b); });
    for (QSpinBox* s : {cxSpinEdit1, cxSpinEdit2, cxSpinEdit4, cxSpinEdit5, cxSpinEdit6, cxSpinEdit7})
        connect(s, &QSpinBox::valueChanged, this, [this, s] { cxSpinEdit1PropertiesChange(s); });
    for (QSpinBox* s : OffsetBoxes)
        connect(s, &QSpinBox::valueChanged, this, [this, s] { cxSpinEdit1PropertiesChange(s); });
    connect(cxSpinEdit3, &QDoubleSpinBox::valueChanged, this, [this] { cxSpinEdit1PropertiesChange(cxSpinEdit3); });
    for (QCheckBox* c : SideBoxes)
        connect(c, &QCheckBox::toggled, this, [this, c] { cxSpinEdit1PropertiesChange(c); });
    connect(cxComboBox1, &QComboBox::currentIndexChanged, this, &TParagraphFrm::cxComboBox1PropertiesChange);
    for (TRichTextColorBox* box : {cxColorComboBox1, cxColorComboBox2})
        connect(box, &TRichTextColorBox::ColorChosen, this, &TParagraphFrm::UpdatePreview);

    cxPageControl1->setCurrentIndex(0);
    FormCreate();
}

TParagraphFrm::~TParagraphFrm() = default;

QLabel* TParagraphFrm::label(const char* name)
{
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    m_labels << l;
    return l;
}

void TParagraphFrm::ApplyLook()
{
    TRichTextDialog::ApplyLook();
}

void TParagraphFrm::Localize()
{
    TRichTextDialog::Localize();
    auto t = [](const char* section, const char* key) {
        return TranslateRaw(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key));
    };
    auto setLabel = [this](const char* name, const QString& text) {
        for (QLabel* l : m_labels)
            if (l->objectName() == QLatin1String(name)) l->setText(EnsureColon(text));
    };
    setWindowTitle(t("Text Editor Toolbars", "Paragraph"));
    const QString indentations = t("Paragraph", "Indentations");
    cxPageControl1->setTabText(0, indentations);
    cxPageControl1->setTabText(1, t("Paragraph", "Borders"));
    findChild<QGroupBox*>(QStringLiteral("cxGroupBox2"))->setTitle(indentations);
    findChild<QGroupBox*>(QStringLiteral("cxGroupBox4"))->setTitle(indentations);
    findChild<QGroupBox*>(QStringLiteral("cxGroupBox1"))->setTitle(t("Paragraph", "Spacing"));
    findChild<QGroupBox*>(QStringLiteral("cxGroupBox3"))->setTitle(t("Paragraph", "Visible borders"));
    setLabel("Label1", t("Paragraph", "Alignment"));
    BtnLeft->setToolTip(t("Text Editor Toolbars", "Align Left"));
    BtnCenter->setToolTip(t("Text Editor Toolbars", "Align Center"));
    BtnRight->setToolTip(t("Text Editor Toolbars", "Align Right"));
    BtnJustify->setToolTip(t("Text Editor Toolbars", "Justify"));
    setLabel("Label2", t("Common", "Color"));
    setLabel("Label11", t("Common", "Color"));
    setLabel("Label3", t("Paragraph", "Before"));
    setLabel("Label4", t("Paragraph", "After"));
    setLabel("Label5", t("Text Editor Toolbars", "Line Spacing"));
    const QString left = t("Options", "Left"), right = t("Options", "Right");
    const QString top = t("Options", "Top"), bottom = t("Options", "Bottom");
    setLabel("Label6", left);
    setLabel("Label7", right);
    setLabel("Label14", left);
    setLabel("Label15", right);
    setLabel("Label12", top);
    setLabel("Label13", bottom);
    SideBoxes[0]->setText(top);
    SideBoxes[1]->setText(bottom);
    SideBoxes[2]->setText(left);
    SideBoxes[3]->setText(right);
    setLabel("Label8", t("Paragraph", "First line"));
    BtnIndented->setToolTip(t("Paragraph", "Indented"));
    BtnHanging->setToolTip(t("Paragraph", "Hanging"));
    setLabel("Label16", t("Buttons", "Preview"));
    setLabel("Label17", t("Buttons", "Preview"));
    setLabel("Label9", t("Paragraph", "Type"));
    setLabel("Label10", t("Table Properties", "Border width"));
    const char* types[] = {"Single", "Double", "Triple", "Thick Inside", "Thick Outside"};
    cxComboBox1->setItemText(0, t("Buttons", "None"));
    for (int i = 0; i < 5; ++i) cxComboBox1->setItemText(i + 1, t("Paragraph", types[i]));
    cxColorComboBox1->Localize();
    cxColorComboBox2->Localize();
}

bool TParagraphFrm::IsEmpty(const QSpinBox* box) { return box->value() == box->minimum(); }
bool TParagraphFrm::IsEmpty(const QDoubleSpinBox* box) { return box->value() <= box->minimum(); }
void TParagraphFrm::SetEmpty(QSpinBox* box) { box->setValue(box->minimum()); }
void TParagraphFrm::SetEmpty(QDoubleSpinBox* box) { box->setValue(box->minimum()); }

void TParagraphFrm::FormShow()
{
    ReadParagraphProperties();
    cxComboBox1PropertiesChange();
}

void TParagraphFrm::ReadParagraphProperties()
{
    if (!Editor) return;
    m_loading = true;
    const TParagraphReading r = ReadParagraphs(Editor->textCursor());

    // A mixed alignment presses no button: it stays as each paragraph has it
    // unless the user picks one.
    if (r.Alignment.Single()) {
        QToolButton* const buttons[] = {BtnLeft, BtnCenter, BtnRight, BtnJustify};
        buttons[int(r.Alignment.Value)]->setChecked(true);
    } else if (r.Alignment.Mixed) {
        m_alignGroup->setExclusive(false);
        for (QAbstractButton* b : m_alignGroup->buttons()) b->setChecked(false);
        m_alignGroup->setExclusive(true);
    }
    showFoldedSpin(cxSpinEdit1, r.SpaceBefore, 0);
    showFoldedSpin(cxSpinEdit2, r.SpaceAfter, 0);
    showFoldedSpin(cxSpinEdit4, r.LeftIndent, 0);
    showFoldedSpin(cxSpinEdit5, r.RightIndent, 0);
    if (r.LineSpacing.Mixed)
        SetEmpty(cxSpinEdit3);
    else
        cxSpinEdit3->setValue(r.LineSpacing.Any ? r.LineSpacing.Value / 100.0 : 1.0);
    BtnIndented->setChecked(false);
    BtnHanging->setChecked(false);
    if (r.FirstIndent.Mixed) {
        SetEmpty(cxSpinEdit6);
    } else {
        const int first = r.FirstIndent.Any ? r.FirstIndent.Value : 0;
        if (first > 0) BtnIndented->setChecked(true);
        if (first < 0) BtnHanging->setChecked(true);
        cxSpinEdit6->setValue(std::abs(first));
    }
    cxColorComboBox1->SetColor(r.Background.Single() ? r.Background.Value : clNone);
    cxColorComboBox1->SetMixed(r.Background.Mixed);
    cxColorComboBox2->SetColor(r.BorderColor.Mixed ? clNone : (r.BorderColor.Any ? r.BorderColor.Value : clGray));
    cxColorComboBox2->SetMixed(r.BorderColor.Mixed);
    showFoldedSpin(cxSpinEdit7, r.BorderWidth, 1);
    for (size_t i = 0; i < 4; ++i) {
        showFoldedSpin(OffsetBoxes[i], r.Offsets[i], 0);
        SideBoxes[i]->setChecked(r.Sides[i].Single() ? r.Sides[i].Value : !r.Sides[i].Mixed);
        m_sideMixed[i] = r.Sides[i].Mixed;
    }
    cxComboBox1->setCurrentIndex(r.BorderStyle.Single() && r.BorderStyle.Value > 0 ? r.BorderStyle.Value
                                 : r.BorderStyle.Single()                           ? 0
                                                                                    : -1);
    m_loading = false;
}

TParagraphChange TParagraphFrm::CurrentChange() const
{
    TParagraphChange c;
    if (BtnCenter->isChecked()) c.Alignment = TParaAlign::Center;
    else if (BtnRight->isChecked()) c.Alignment = TParaAlign::Right;
    else if (BtnJustify->isChecked()) c.Alignment = TParaAlign::Justify;
    else if (BtnLeft->isChecked()) c.Alignment = TParaAlign::Left;
    auto value = [](const QSpinBox* box) { return IsEmpty(box) ? std::nullopt : std::optional<int>(box->value()); };
    c.SpaceBefore = value(cxSpinEdit1);
    c.SpaceAfter = value(cxSpinEdit2);
    c.LeftIndent = value(cxSpinEdit4);
    c.RightIndent = value(cxSpinEdit5);
    if (const std::optional<int> first = value(cxSpinEdit6)) c.FirstIndent = BtnHanging->isChecked() ? -*first : *first;
    if (!IsEmpty(cxSpinEdit3)) c.LineSpacing = int(std::lround(cxSpinEdit3->value() * 100));
    if (!cxColorComboBox1->Mixed()) c.Background = cxColorComboBox1->Color();
    if (cxComboBox1->currentIndex() >= 0) c.BorderStyle = cxComboBox1->currentIndex();
    if (c.BorderStyle != 0) {
        for (size_t i = 0; i < 4; ++i) {
            if (!m_sideMixed[i]) c.Sides[i] = SideBoxes[i]->isChecked();
            c.Offsets[i] = value(OffsetBoxes[i]);
        }
        if (!cxColorComboBox2->Mixed() && cxColorComboBox2->Color() != clNone) c.BorderColor = cxColorComboBox2->Color();
        c.BorderWidth = value(cxSpinEdit7);
    }
    return c;
}

void TParagraphFrm::BtnLeftClick() { UpdatePreview(); }

void TParagraphFrm::BtnIndentedClick(QToolButton* button)
{
    // The two buttons: at most one down; raising the pressed one sets no indent.
    if (button->isChecked()) (button == BtnIndented ? BtnHanging : BtnIndented)->setChecked(false);
    if (BtnIndented->isChecked() || BtnHanging->isChecked())
        UpdatePreview();
    else
        cxSpinEdit6->setValue(0);
}

void TParagraphFrm::cxSpinEdit1PropertiesChange(QObject* sender)
{
    if (m_loading) return;
    if (sender == cxSpinEdit6 && !IsEmpty(cxSpinEdit6)) {
        const bool down = BtnIndented->isChecked() || BtnHanging->isChecked();
        if (cxSpinEdit6->value() > 0 && !down) BtnIndented->setChecked(true);
        if (cxSpinEdit6->value() == 0 && down) {
            BtnIndented->setChecked(false);
            BtnHanging->setChecked(false);
        }
    }
    for (size_t i = 0; i < 4; ++i)
        if (sender == SideBoxes[i]) m_sideMixed[i] = false;
    UpdatePreview();
}

void TParagraphFrm::cxComboBox1PropertiesChange()
{
    const bool enabled = cxComboBox1->currentIndex() != 0;
    cxSpinEdit7->setEnabled(enabled);
    cxColorComboBox2->setEnabled(enabled);
    for (QCheckBox* c : SideBoxes) c->setEnabled(enabled);
    for (QSpinBox* s : OffsetBoxes) s->setEnabled(enabled);
    UpdatePreview();
}

void TParagraphFrm::UpdatePreview()
{
    if (m_loading || !isVisible()) return;
    // The sample paragraph at half size; the border width is not halved.
    TParagraphChange c = CurrentChange();
    if (!c.Alignment) c.Alignment = TParaAlign::Left;
    for (std::optional<int>* v : {&c.SpaceBefore, &c.SpaceAfter, &c.LeftIndent, &c.RightIndent, &c.FirstIndent})
        if (*v) **v /= 2;
    for (std::optional<int>& v : c.Offsets)
        if (v) *v /= 2;
    if (c.BorderColor && *c.BorderColor == clNone) c.BorderColor = clWhite;
    if (cxColorComboBox2->Mixed()) c.BorderColor = clWhite;
    const QTextBlockFormat sample = ChangedParagraphFormat(QTextBlockFormat(), c);
    RichView1->SetSampleFormat(sample);
    RichView2->SetSampleFormat(sample);
}

bool TParagraphFrm::ApplyToEditor()
{
    if (Editor) ApplyParagraphChange(Editor->textCursor(), CurrentChange());
    return true;
}

bool ShowParagraphDialog(QTextEdit* editor, QWidget* owner) { return ExecRichTextDialog(ParagraphFrm, editor, owner); }
