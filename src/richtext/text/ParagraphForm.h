#pragma once
// The "Paragraph" window: alignment, spacing, line spacing, indents,
// background colour and border of the selected paragraphs (or the caret's),
// with a live preview at half scale. A value that differs between the
// selected paragraphs shows empty (or flagged as mixed) and stays as each
// paragraph has it unless the user sets it. OK changes the editor as one
// undo step.
#include "platform/core/TColor.h"
#include "platform/notes/NoteFormats.h"
#include "richtext/RichTextDialog.h"

#include <QTextBlockFormat>

#include <array>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TNoteDocument;
class TRichTextColorBox;

enum class TParaAlign { Left, Center, Right, Justify };

// One property folded over the selected paragraphs: nothing read yet, one
// common value, or mixed.
template <class T>
struct TFolded
{
    bool Any = false;
    bool Mixed = false;
    T Value{};
    void Add(const T& v)
    {
        if (!Any) {
            Any = true;
            Value = v;
        } else if (!Mixed && !(Value == v)) {
            Mixed = true;
        }
    }
    bool Single() const { return Any && !Mixed; }
};

// Sides in the order of the boxes: top, bottom, left, right.
constexpr std::array<int, 4> ParagraphSides = {BorderTop, BorderBottom, BorderLeft, BorderRight};

struct TParagraphReading
{
    TFolded<TParaAlign> Alignment;
    TFolded<int> SpaceBefore, SpaceAfter, LeftIndent, RightIndent, FirstIndent;
    // Percent of a single line; a paragraph with a fixed or minimum line
    // height counts as mixed (it has no percentage to show).
    TFolded<int> LineSpacing;
    TFolded<TColor> Background; // clNone: no background
    TFolded<int> BorderStyle;   // 0 none, 1..5
    // Read only from paragraphs while the border style so far is a real one.
    TFolded<int> BorderWidth;
    std::array<TFolded<bool>, 4> Sides;
    std::array<TFolded<int>, 4> Offsets; // top, bottom, left, right
    TFolded<TColor> BorderColor;
};

// What OK writes; an empty optional leaves each paragraph's own value.
struct TParagraphChange
{
    std::optional<TParaAlign> Alignment;
    std::optional<int> SpaceBefore, SpaceAfter, LeftIndent, RightIndent;
    std::optional<int> FirstIndent; // negative: hanging
    std::optional<int> LineSpacing; // percent
    std::optional<TColor> Background; // clNone removes it
    std::optional<int> BorderStyle;   // 0 none (then no other border value is written)
    std::optional<int> BorderWidth;
    std::array<std::optional<bool>, 4> Sides;
    std::array<std::optional<int>, 4> Offsets;
    std::optional<TColor> BorderColor;
};

// The paragraphs of the selection, or the caret's paragraph.
TParagraphReading ReadParagraphs(const QTextCursor& selection);
// The format a paragraph takes under a change.
QTextBlockFormat ChangedParagraphFormat(QTextBlockFormat format, const TParagraphChange& change);
// Gives each paragraph of the selection its changed format, as one undo step.
void ApplyParagraphChange(const QTextCursor& selection, const TParagraphChange& change);

// The preview: three sample paragraphs, the middle one in the format shown.
class TParagraphPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TParagraphPreview(QWidget* parent = nullptr);
    void SetSampleFormat(const QTextBlockFormat& format);
    QTextBlockFormat SampleFormat() const;
    QSize sizeHint() const override { return {180, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TNoteDocument* m_document;
};

class TParagraphFrm : public TRichTextDialog
{
    Q_OBJECT
public:
    explicit TParagraphFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TParagraphFrm() override;

    void ApplyLook() override;
    void Localize() override;

    // The values the dialog's controls stand for now (what OK writes).
    TParagraphChange CurrentChange() const;

    QTabWidget* pageTabs = nullptr;
    QToolButton *alignLeftButton = nullptr, *alignCenterButton = nullptr, *alignRightButton = nullptr,
                *justifyButton = nullptr;
    QToolButton *indentedButton = nullptr, *hangingButton = nullptr; // the first line's direction
    TRichTextColorBox* backgroundColorCombo = nullptr;
    QGroupBox* spacingGroup = nullptr;
    QSpinBox* spaceBeforeSpin = nullptr;
    QSpinBox* spaceAfterSpin = nullptr;
    QDoubleSpinBox* lineSpacingSpin = nullptr; // in lines
    QGroupBox* indentsGroup = nullptr;
    QSpinBox* leftIndentSpin = nullptr;
    QSpinBox* rightIndentSpin = nullptr;
    QSpinBox* firstLineSpin = nullptr;
    QComboBox* borderTypeCombo = nullptr;
    QSpinBox* borderWidthSpin = nullptr;
    TRichTextColorBox* borderColorCombo = nullptr;
    QGroupBox* visibleBordersGroup = nullptr;
    std::array<QCheckBox*, 4> SideBoxes{}; // top, bottom, left, right
    QGroupBox* borderOffsetsGroup = nullptr;
    std::array<QSpinBox*, 4> OffsetBoxes{}; // top, bottom, left, right
    TParagraphPreview* indentsPreview = nullptr;
    TParagraphPreview* bordersPreview = nullptr;

    // A spin box shows nothing for a mixed value; typing a value sets it.
    static bool IsEmpty(const QSpinBox* box);
    static bool IsEmpty(const QDoubleSpinBox* box);
    static void SetEmpty(QSpinBox* box);
    static void SetEmpty(QDoubleSpinBox* box);
    // The mixed flag of a side box.
    bool SideMixed(int side) const { return m_sideMixed[size_t(side)]; }

public Q_SLOTS:
    void previewAlignment();
    void toggleFirstLineDirection(QToolButton* button);
    void applyValueChange(QObject* sender);
    void applyBorderType();
    void UpdatePreview();

protected:
    void FormShow() override;
    bool ApplyToEditor() override;

private:
    void ReadParagraphProperties();
    QLabel* label(const char* name);

    QButtonGroup* m_alignGroup = nullptr;
    std::array<bool, 4> m_sideMixed{};
    bool m_loading = false;
    QList<QLabel*> m_labels;
};

extern TParagraphFrm* ParagraphFrm;

// The Paragraph command: the dialog centred over the owner's window.
bool ShowParagraphDialog(QTextEdit* editor, QWidget* owner);
