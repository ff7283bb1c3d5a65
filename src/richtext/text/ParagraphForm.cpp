#include "richtext/text/ParagraphForm.h"

#include "app/helpers/DialogRows.h"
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
    const QString sample =
        TranslateRaw(QStringLiteral("Paragraph"), QStringLiteral("Sample text"), QString::fromLatin1(SampleText));
    c.insertText(sample, grey);
    c.insertBlock(QTextBlockFormat(), black);
    c.insertText(sample, black);
    c.insertBlock(QTextBlockFormat(), grey);
    c.insertText(sample, grey);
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
    pageTabs = new QTabWidget(contentPanel);
    PanelLayout()->addWidget(pageTabs);

    auto spin = [](QWidget* parent, int min, int max) {
        auto* box = new QSpinBox(parent);
        // One step below the range stands for "no value" (mixed), shown empty.
        box->setRange(min - 1, max);
        box->setSpecialValueText(QStringLiteral(" "));
        box->setValue(min);
        return box;
    };
    auto tool = [](QWidget* parent, const char* icon, const char* text) {
        auto* b = new QToolButton(parent);
        b->setMinimumSize(22, 22);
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
    auto* indentsPage = new QWidget;
    auto* g1 = new QGridLayout(indentsPage);
    alignLeftButton = tool(indentsPage, "format-justify-left", "L");
    alignCenterButton = tool(indentsPage, "format-justify-center", "C");
    alignRightButton = tool(indentsPage, "format-justify-right", "R");
    justifyButton = tool(indentsPage, "format-justify-fill", "J");
    m_alignGroup = new QButtonGroup(this);
    for (QToolButton* b : {alignLeftButton, alignCenterButton, alignRightButton, justifyButton}) m_alignGroup->addButton(b);
    alignLeftButton->setChecked(true);
    auto* alignRow = new QHBoxLayout;
    alignRow->addWidget(label("alignmentLabel"));
    for (QToolButton* b : {alignLeftButton, alignCenterButton, alignRightButton, justifyButton}) alignRow->addWidget(b);
    alignRow->addSpacing(16);
    alignRow->addWidget(label("backgroundColorLabel"));
    backgroundColorCombo = new TRichTextColorBox(TColorMenuKind::HighlightColor, indentsPage);
    alignRow->addWidget(backgroundColorCombo);
    alignRow->addStretch();
    g1->addLayout(alignRow, 0, 0, 1, 2);

    spacingGroup = new QGroupBox(indentsPage);
    auto* sg = new QGridLayout(spacingGroup);
    spaceBeforeSpin = spin(spacingGroup, 0, 100);
    spaceAfterSpin = spin(spacingGroup, 0, 100);
    lineSpacingSpin = new QDoubleSpinBox(spacingGroup);
    lineSpacingSpin->setDecimals(2);
    lineSpacingSpin->setRange(0.5, 100.0);
    lineSpacingSpin->setSingleStep(0.5);
    lineSpacingSpin->setSpecialValueText(QStringLiteral(" "));
    lineSpacingSpin->setValue(1.0);
    AddGridRows(sg, {{label("spaceBeforeLabel"), spaceBeforeSpin},
                     {label("spaceAfterLabel"), spaceAfterSpin},
                     {label("lineSpacingLabel"), lineSpacingSpin}});
    g1->addWidget(spacingGroup, 1, 0);

    indentsGroup = new QGroupBox(indentsPage);
    auto* ig = new QGridLayout(indentsGroup);
    leftIndentSpin = spin(indentsGroup, 0, 100);
    rightIndentSpin = spin(indentsGroup, 0, 100);
    firstLineSpin = spin(indentsGroup, 0, 100);
    indentedButton = tool(indentsGroup, "format-indent-more", ">");
    hangingButton = tool(indentsGroup, "format-indent-less", "<");
    AddGridRows(ig, {{label("leftIndentLabel"), leftIndentSpin},
                     {label("rightIndentLabel"), rightIndentSpin},
                     {label("firstLineLabel"), firstLineSpin, indentedButton, hangingButton}});
    g1->addWidget(indentsGroup, 1, 1);
    g1->addWidget(label("indentsPreviewLabel"), 2, 0, 1, 2);
    indentsPreview = new TParagraphPreview(indentsPage);
    g1->addWidget(indentsPreview, 3, 0, 1, 2);
    // The page's spare height goes to the preview, not around its caption.
    g1->setRowStretch(3, 1);

    // Borders page
    auto* bordersPage = new QWidget;
    auto* g2 = new QGridLayout(bordersPage);
    borderTypeCombo = new QComboBox(bordersPage);
    for (int i = 0; i < 6; ++i) borderTypeCombo->addItem(QString());
    borderWidthSpin = spin(bordersPage, 1, 100);
    borderColorCombo = new TRichTextColorBox(TColorMenuKind::FontColor, bordersPage);
    borderColorCombo->SetColor(clGray);
    AddGridRows(g2, {{label("borderTypeLabel"), borderTypeCombo},
                     {label("borderWidthLabel"), borderWidthSpin},
                     {label("borderColorLabel"), borderColorCombo}});
    visibleBordersGroup = new QGroupBox(bordersPage);
    auto* vg = new QGridLayout(visibleBordersGroup);
    borderOffsetsGroup = new QGroupBox(bordersPage);
    auto* og = new QGridLayout(borderOffsetsGroup);
    const char* offsetLabels[] = {"topOffsetLabel", "bottomOffsetLabel", "leftOffsetLabel", "rightOffsetLabel"};
    for (int i = 0; i < 4; ++i) {
        SideBoxes[size_t(i)] = new QCheckBox(visibleBordersGroup);
        SideBoxes[size_t(i)]->setChecked(true);
        vg->addWidget(SideBoxes[size_t(i)], i / 2, i % 2);
        OffsetBoxes[size_t(i)] = spin(borderOffsetsGroup, 0, 100);
        og->addWidget(label(offsetLabels[i]), i / 2, (i % 2) * 2);
        og->addWidget(OffsetBoxes[size_t(i)], i / 2, (i % 2) * 2 + 1);
    }
    g2->addWidget(visibleBordersGroup, 3, 0, 1, 2);
    g2->addWidget(borderOffsetsGroup, 4, 0, 1, 2);
    g2->addWidget(label("bordersPreviewLabel"), 5, 0, 1, 2);
    bordersPreview = new TParagraphPreview(bordersPage);
    g2->addWidget(bordersPreview, 6, 0, 1, 2);
    g2->setRowStretch(6, 1);

    pageTabs->addTab(indentsPage, QString());
    pageTabs->addTab(bordersPage, QString());
    AddButtonRow();

    for (QToolButton* b : {alignLeftButton, alignCenterButton, alignRightButton, justifyButton})
        connect(b, &QToolButton::clicked, this, &TParagraphFrm::previewAlignment);
    for (QToolButton* b : {indentedButton, hangingButton})
        connect(b, &QToolButton::clicked, this, [this, b] { toggleFirstLineDirection(b); });
    for (QSpinBox* s : {spaceBeforeSpin, spaceAfterSpin, leftIndentSpin, rightIndentSpin, firstLineSpin, borderWidthSpin})
        connect(s, &QSpinBox::valueChanged, this, [this, s] { applyValueChange(s); });
    for (QSpinBox* s : OffsetBoxes)
        connect(s, &QSpinBox::valueChanged, this, [this, s] { applyValueChange(s); });
    connect(lineSpacingSpin, &QDoubleSpinBox::valueChanged, this, [this] { applyValueChange(lineSpacingSpin); });
    for (QCheckBox* c : SideBoxes)
        connect(c, &QCheckBox::toggled, this, [this, c] { applyValueChange(c); });
    connect(borderTypeCombo, &QComboBox::currentIndexChanged, this, &TParagraphFrm::applyBorderType);
    for (TRichTextColorBox* box : {backgroundColorCombo, borderColorCombo})
        connect(box, &TRichTextColorBox::ColorChosen, this, &TParagraphFrm::UpdatePreview);

    pageTabs->setCurrentIndex(0);
    SetDesignSize(427, 367);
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
    pageTabs->setTabText(0, indentations);
    pageTabs->setTabText(1, t("Paragraph", "Borders"));
    indentsGroup->setTitle(indentations);
    borderOffsetsGroup->setTitle(indentations);
    spacingGroup->setTitle(t("Paragraph", "Spacing"));
    visibleBordersGroup->setTitle(t("Paragraph", "Visible borders"));
    setLabel("alignmentLabel", t("Paragraph", "Alignment"));
    alignLeftButton->setToolTip(t("Text Editor Toolbars", "Align Left"));
    alignCenterButton->setToolTip(t("Text Editor Toolbars", "Align Center"));
    alignRightButton->setToolTip(t("Text Editor Toolbars", "Align Right"));
    justifyButton->setToolTip(t("Text Editor Toolbars", "Justify"));
    setLabel("backgroundColorLabel", t("Common", "Color"));
    setLabel("borderColorLabel", t("Common", "Color"));
    setLabel("spaceBeforeLabel", t("Paragraph", "Before"));
    setLabel("spaceAfterLabel", t("Paragraph", "After"));
    setLabel("lineSpacingLabel", t("Text Editor Toolbars", "Line Spacing"));
    const QString left = t("Options", "Left"), right = t("Options", "Right");
    const QString top = t("Options", "Top"), bottom = t("Options", "Bottom");
    setLabel("leftIndentLabel", left);
    setLabel("rightIndentLabel", right);
    setLabel("leftOffsetLabel", left);
    setLabel("rightOffsetLabel", right);
    setLabel("topOffsetLabel", top);
    setLabel("bottomOffsetLabel", bottom);
    SideBoxes[0]->setText(top);
    SideBoxes[1]->setText(bottom);
    SideBoxes[2]->setText(left);
    SideBoxes[3]->setText(right);
    setLabel("firstLineLabel", t("Paragraph", "First line"));
    indentedButton->setToolTip(t("Paragraph", "Indented"));
    hangingButton->setToolTip(t("Paragraph", "Hanging"));
    setLabel("bordersPreviewLabel", t("Buttons", "Preview"));
    setLabel("indentsPreviewLabel", t("Buttons", "Preview"));
    setLabel("borderTypeLabel", t("Paragraph", "Type"));
    setLabel("borderWidthLabel", t("Table Properties", "Border width"));
    const char* types[] = {"Single", "Double", "Triple", "Thick Inside", "Thick Outside"};
    borderTypeCombo->setItemText(0, t("Buttons", "None"));
    for (int i = 0; i < 5; ++i) borderTypeCombo->setItemText(i + 1, t("Paragraph", types[i]));
    backgroundColorCombo->Localize();
    borderColorCombo->Localize();
}

bool TParagraphFrm::IsEmpty(const QSpinBox* box) { return box->value() == box->minimum(); }
bool TParagraphFrm::IsEmpty(const QDoubleSpinBox* box) { return box->value() <= box->minimum(); }
void TParagraphFrm::SetEmpty(QSpinBox* box) { box->setValue(box->minimum()); }
void TParagraphFrm::SetEmpty(QDoubleSpinBox* box) { box->setValue(box->minimum()); }

void TParagraphFrm::FormShow()
{
    ReadParagraphProperties();
    applyBorderType();
}

void TParagraphFrm::ReadParagraphProperties()
{
    if (!Editor) return;
    m_loading = true;
    const TParagraphReading r = ReadParagraphs(Editor->textCursor());

    // A mixed alignment presses no button: it stays as each paragraph has it
    // unless the user picks one.
    if (r.Alignment.Single()) {
        QToolButton* const buttons[] = {alignLeftButton, alignCenterButton, alignRightButton, justifyButton};
        buttons[int(r.Alignment.Value)]->setChecked(true);
    } else if (r.Alignment.Mixed) {
        m_alignGroup->setExclusive(false);
        for (QAbstractButton* b : m_alignGroup->buttons()) b->setChecked(false);
        m_alignGroup->setExclusive(true);
    }
    showFoldedSpin(spaceBeforeSpin, r.SpaceBefore, 0);
    showFoldedSpin(spaceAfterSpin, r.SpaceAfter, 0);
    showFoldedSpin(leftIndentSpin, r.LeftIndent, 0);
    showFoldedSpin(rightIndentSpin, r.RightIndent, 0);
    if (r.LineSpacing.Mixed)
        SetEmpty(lineSpacingSpin);
    else
        lineSpacingSpin->setValue(r.LineSpacing.Any ? r.LineSpacing.Value / 100.0 : 1.0);
    indentedButton->setChecked(false);
    hangingButton->setChecked(false);
    if (r.FirstIndent.Mixed) {
        SetEmpty(firstLineSpin);
    } else {
        const int first = r.FirstIndent.Any ? r.FirstIndent.Value : 0;
        if (first > 0) indentedButton->setChecked(true);
        if (first < 0) hangingButton->setChecked(true);
        firstLineSpin->setValue(std::abs(first));
    }
    backgroundColorCombo->SetColor(r.Background.Single() ? r.Background.Value : clNone);
    backgroundColorCombo->SetMixed(r.Background.Mixed);
    borderColorCombo->SetColor(r.BorderColor.Mixed ? clNone : (r.BorderColor.Any ? r.BorderColor.Value : clGray));
    borderColorCombo->SetMixed(r.BorderColor.Mixed);
    showFoldedSpin(borderWidthSpin, r.BorderWidth, 1);
    for (size_t i = 0; i < 4; ++i) {
        showFoldedSpin(OffsetBoxes[i], r.Offsets[i], 0);
        SideBoxes[i]->setChecked(r.Sides[i].Single() ? r.Sides[i].Value : !r.Sides[i].Mixed);
        m_sideMixed[i] = r.Sides[i].Mixed;
    }
    borderTypeCombo->setCurrentIndex(r.BorderStyle.Single() && r.BorderStyle.Value > 0 ? r.BorderStyle.Value
                                 : r.BorderStyle.Single()                           ? 0
                                                                                    : -1);
    m_loading = false;
}

TParagraphChange TParagraphFrm::CurrentChange() const
{
    TParagraphChange c;
    if (alignCenterButton->isChecked()) c.Alignment = TParaAlign::Center;
    else if (alignRightButton->isChecked()) c.Alignment = TParaAlign::Right;
    else if (justifyButton->isChecked()) c.Alignment = TParaAlign::Justify;
    else if (alignLeftButton->isChecked()) c.Alignment = TParaAlign::Left;
    auto value = [](const QSpinBox* box) { return IsEmpty(box) ? std::nullopt : std::optional<int>(box->value()); };
    c.SpaceBefore = value(spaceBeforeSpin);
    c.SpaceAfter = value(spaceAfterSpin);
    c.LeftIndent = value(leftIndentSpin);
    c.RightIndent = value(rightIndentSpin);
    if (const std::optional<int> first = value(firstLineSpin)) c.FirstIndent = hangingButton->isChecked() ? -*first : *first;
    if (!IsEmpty(lineSpacingSpin)) c.LineSpacing = int(std::lround(lineSpacingSpin->value() * 100));
    if (!backgroundColorCombo->Mixed()) c.Background = backgroundColorCombo->Color();
    if (borderTypeCombo->currentIndex() >= 0) c.BorderStyle = borderTypeCombo->currentIndex();
    if (c.BorderStyle != 0) {
        for (size_t i = 0; i < 4; ++i) {
            if (!m_sideMixed[i]) c.Sides[i] = SideBoxes[i]->isChecked();
            c.Offsets[i] = value(OffsetBoxes[i]);
        }
        if (!borderColorCombo->Mixed() && borderColorCombo->Color() != clNone) c.BorderColor = borderColorCombo->Color();
        c.BorderWidth = value(borderWidthSpin);
    }
    return c;
}

void TParagraphFrm::previewAlignment() { UpdatePreview(); }

void TParagraphFrm::toggleFirstLineDirection(QToolButton* button)
{
    // The two buttons: at most one down; raising the pressed one sets no indent.
    if (button->isChecked()) (button == indentedButton ? hangingButton : indentedButton)->setChecked(false);
    if (indentedButton->isChecked() || hangingButton->isChecked())
        UpdatePreview();
    else
        firstLineSpin->setValue(0);
}

void TParagraphFrm::applyValueChange(QObject* sender)
{
    if (m_loading) return;
    if (sender == firstLineSpin && !IsEmpty(firstLineSpin)) {
        const bool down = indentedButton->isChecked() || hangingButton->isChecked();
        if (firstLineSpin->value() > 0 && !down) indentedButton->setChecked(true);
        if (firstLineSpin->value() == 0 && down) {
            indentedButton->setChecked(false);
            hangingButton->setChecked(false);
        }
    }
    for (size_t i = 0; i < 4; ++i)
        if (sender == SideBoxes[i]) m_sideMixed[i] = false;
    UpdatePreview();
}

void TParagraphFrm::applyBorderType()
{
    const bool enabled = borderTypeCombo->currentIndex() != 0;
    borderWidthSpin->setEnabled(enabled);
    borderColorCombo->setEnabled(enabled);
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
    if (borderColorCombo->Mixed()) c.BorderColor = clWhite;
    const QTextBlockFormat sample = ChangedParagraphFormat(QTextBlockFormat(), c);
    indentsPreview->SetSampleFormat(sample);
    bordersPreview->SetSampleFormat(sample);
}

bool TParagraphFrm::ApplyToEditor()
{
    if (Editor) ApplyParagraphChange(Editor->textCursor(), CurrentChange());
    return true;
}

bool ShowParagraphDialog(QTextEdit* editor, QWidget* owner) { return ExecRichTextDialog(ParagraphFrm, editor, owner); }
